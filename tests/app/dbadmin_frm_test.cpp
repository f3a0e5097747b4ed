// The backup, restore and upgrade windows on a copy of the built program
// folder, with scripted boxes, choosers and clock.
#include "tests/app/startup_fixture.h"
#include "tests/support/dbfixture.h"
#include "tests/support/testenv.h"

#include "app/Desktop.h"
#include "app/app_windows.h"
#include "app/chgdb_frm.h"
#include "app/dbadmin.h"
#include "app/sm_backup_mtn_frm.h"
#include "app/sm_restore_mtn_frm.h"
#include "contract/master/master_windows.h"
#include "controls/QvCheckBoxTreeView.h"
#include "controls/QvMenus.h"
#include "core/files/desktop_settings.h"
#include "core/files/inifile.h"
#include "core/records/recordset.h"
#include "core/sql/connstr.h"
#include "core/sql/dbcreate.h"
#include "core/sql/dbguard.h"
#include "core/sql/dpo_connect.h"
#include "core/sql/sqlexec.h"
#include "core/sql/sqlitebackup.h"
#include "core/sql/tablescript.h"
#include "core/ui/QvForm.h"
#include "core/utl_public.h"
#include "ui_chgdb_frm.h"
#include "ui_configdb_frm.h"
#include "ui_sm_backup_mtn_frm.h"
#include "ui_sm_restore_mtn_frm.h"

#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QTest>
#include <QToolButton>
#include <QUuid>
#include <sqlite3.h>

namespace {

// Builds on StartupTest, whose program_ folder, dir_, fake_ services, answers queue and
// offeredName list the tests here use. Each test starts from the embedded database file of a
// copied program folder.
class DbAdminWindowTest : public qvtest::StartupTest {
protected:
    // Windows are registered before any is opened by job name. The database kind is set to
    // embedded, and the settings file names dbtype 1, the value the backup test later finds
    // unchanged.
    void SetUp() override {
        StartupTest::SetUp();
        RegisterAppWindows();
        gl_defines.DatabaseKind = qv::KindEmbedded;
        dbFile_ = program_ + QStringLiteral("/Console/inidb/qvipact.db");
        // The file is made readable and writable by its owner, so tests that later change these
        // bits start from a known state.
        QFile::setPermissions(dbFile_, QFile::ReadOwner | QFile::WriteOwner);
        writeIni(QStringLiteral("[Station]\r\ndbtype=1\r\n"));
    }
    void TearDown() override {
        // The program run is ended first, before the base teardown.
        run_.reset();
        StartupTest::TearDown();
    }

    // The upgrade window as the operator goes through it: 确定, then the
    // login as postgres on this machine.
    static int upgradeAsPostgres(Tfrm_chgdb& w) {
        // The configuration dialog is answered in code: the named login as postgres, then OK. The
        // value returned is the dialog's own result.
        w.ExecConfigDB = [](Tfrm_ConfigDB& d) {
            d.ui->rb_default->setChecked(true);
            d.ui->edt_name->setText(QStringLiteral("postgres"));
            d.ui->btn_OK->click();
            return d.result();
        };
        // Clicking OK on the upgrade window starts the upgrade, and the window's result tells
        // whether it was accepted.
        w.ui->btn_ok->click();
        return w.result();
    }
    // The table scripts of the program folder.
    QString scripts() const { return program_ + QStringLiteral("/Console/InitData/Sql/CreateSql/"); }
    // ClientPath and SvrPath end in a slash, and DBConnStr names the embedded qvipact database in
    // the program folder.
    QVariant bag() const {
        TQvParameters b;
        b.SetParam(QStringLiteral("ClientPath"), QString(program_ + QLatin1Char('/')));
        b.SetParam(QStringLiteral("SvrPath"), QString(program_ + QLatin1Char('/')));
        b.SetParam(QStringLiteral("DBConnStr"), qv::makeConnectionString(qv::KindEmbedded, program_, QString(),
                                                                         QString(), QString(), QStringLiteral("qvipact")));
        return b.GetData();
    }
    // The global bag must be set before Init runs.
    template <class W> std::unique_ptr<W> window() {
        auto w = std::make_unique<W>();
        w->SetGlobalParamstr(bag());
        w->Init();
        return w;
    }
    // The names in rid order, joined by commas, so any changed name changes the text; each call
    // opens a new connection.
    QString oprNames() const {
        Tdpo_connect conn(qv::makeConnectionString(qv::KindEmbedded, program_, QString(), QString(), QString(),
                                                   QStringLiteral("qvipact")));
        const qv::RecordSetPtr rows =
            qv::readSql(conn.GetConnection(), QStringLiteral("SELECT name FROM sm_opr ORDER BY rid"));
        QStringList names;
        for (rows->first(); !rows->eof(); rows->next()) names << rows->value(0).toString();
        return names.join(QLatin1Char(','));
    }
    // Every operator gets the name 'changed', so a restore shows by bringing the old names back.
    void renameOperators() const {
        Tdpo_connect conn(qv::makeConnectionString(qv::KindEmbedded, program_, QString(), QString(), QString(),
                                                   QStringLiteral("qvipact")));
        qv::execSql(conn.GetConnection(), QStringLiteral("update sm_opr set name = 'changed'"));
    }

    // A run logged in as "admin", whose login dialog answers once more; on
    // the server database of that name when one is given.
    Tfrm_DeskTop* loginTwice(const QString& serverDatabase = QString()) {
        // Two login answers are queued: one for the start and one for the login that a restore or
        // an upgrade runs again. Returns null when the start fails.
        TDeskTopSetup s = setup();
        if (!serverDatabase.isEmpty()) s.DatabaseName = serverDatabase;
        run_ = std::make_unique<TProgramRun>(s);
        answers << qvtest::LoginAnswer{QStringLiteral("admin"), QString()}
                << qvtest::LoginAnswer{QStringLiteral("admin"), QString()};
        return run_->Start() ? run_->MainWindow() : nullptr;
    }

    // The program folder's database moved to a new server database, which
    // the settings file names for the next start; its name.
    QString serverProgram() {
        // The first 16 characters of the UUID's braceless form make the name unique per call.
        const QString database =
            QStringLiteral("qvsrv_") + QUuid::createUuid().toString(QUuid::Id128).left(16);
        const QString server = QStringLiteral("127.0.0.1:") + QString::number(qvtest::pgPort());
        // The file's data goes into the new server database, which is built through the table
        // scripts of the program folder.
        qv::upgradeEmbeddedToServer(
            dbFile_,
            qv::makeConnectionString(qv::KindServer, QString(), server, QStringLiteral("postgres"),
                                     QStringLiteral("pw"), database),
            program_ + QStringLiteral("/Console/") + QLatin1String(qv::kCreateSqlFolder));
        // The settings now name the server, the postgres user, the enciphered password and dbtype
        // 2, so the next start opens the server database.
        writeIni(QStringLiteral("[Station]\r\nnameorip=") + server +
                 QStringLiteral("\r\nusername=postgres\r\npassword=") + EncryptString(QStringLiteral("pw")) +
                 QStringLiteral("\r\ndbtype=2\r\n"));
        return database;
    }
    // Read from the running desktop's global bag, so it follows any switch the run has made.
    QString runConnStr() const {
        return g_DeskTop->GlobalParams.GetParam(QStringLiteral("DBConnStr")).toString();
    }
    void execOn(const QString& connStr, const QString& sql) const {
        Tdpo_connect conn(connStr);
        qv::execBatch(conn.GetConnection(), sql);
    }
    QString oprNamesOn(const QString& connStr) const {
        Tdpo_connect conn(connStr);
        const qv::RecordSetPtr rows =
            qv::readSql(conn.GetConnection(), QStringLiteral("SELECT name FROM sm_opr ORDER BY rid"));
        QStringList names;
        for (rows->first(); !rows->eof(); rows->next())
            names << rows->value(0).toString();
        return names.join(QLatin1Char(','));
    }
    // The run's next use after a colleague's restore: one box says so, and
    // the login runs again; the run then works on the restored database.
    void expectNoticedOnNextUse(Tfrm_DeskTop* main, const QString& restoredNames) {
        fake_->messages.clear();
        // A click on the company button is the run's next use of the database.
        QTest::mouseClick(main->Button(QStringLiteral("btn_company")), Qt::LeftButton);
        // The notice and the second login run from queued events, so the event loop is processed
        // several times.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        EXPECT_EQ(texts().count(qv::databaseReplacedText()), 1)
            << texts().join(QLatin1Char('|')).toStdString();
        // The login dialog is offered twice: at the start and after the notice.
        EXPECT_EQ(offeredName.size(), 2);
        EXPECT_EQ(oprNamesOn(runConnStr()), restoredNames);
        // A second click after the new login brings no further notice.
        QTest::mouseClick(main->Button(QStringLiteral("btn_company")), Qt::LeftButton);
        EXPECT_EQ(texts().count(qv::databaseReplacedText()), 1);
    }

    QString dbFile_;
    std::unique_ptr<TProgramRun> run_;
};

// UsualUmask gives the file mode check a known starting mask.
TEST_F(DbAdminWindowTest, BackupWindowWritesADatedCopyAndKeepsItsSettingsOnlyWhenBothFieldsHoldText) {
    const qvtest::UsualUmask umask;
    auto w = window<Tfrm_sm_backup_mtn>();
    // The defaults are the program's Databasebak folder and the name kelstationdb.
    EXPECT_EQ(QDir::fromNativeSeparators(w->ui->edt_backupdir->text()), program_ + QStringLiteral("/Databasebak"));
    EXPECT_EQ(w->ui->edt_backupfile->text(), QStringLiteral("kelstationdb"));

    w->ui->btn_backup->click();
    // The copy goes into a folder named by the scripted clock's day, under a name carrying that
    // day and time, with the AAccess extension.
    const QString file =
        program_ + QStringLiteral("/Databasebak/2025-01-12/kelstationdb(2025-01-12_14-05-09).AAccess");
    ASSERT_TRUE(QFileInfo::exists(file)) << fake_->lastText().toStdString();
    EXPECT_EQ(fake_->lastText(), QStringLiteral("备份成功！备份数据库文件名:") + QDir::toNativeSeparators(file));
    // The copy is checked as a SQLite file holding the program's tables.
    EXPECT_TRUE(qv::isProgramSqliteFile(file, scripts()));
    // Every operator's password cipher and every contract: the owner's only.
    EXPECT_EQ(qvtest::modeOf(file), 0600);

    // A folder that cannot be made: the warning and the failure, nothing written.
    QFile blocker(dir_.filePath(QStringLiteral("blocker")));
    // A plain file stands where the backup folder should be, so the day's folder below it cannot
    // be made.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    w->ui->edt_backupdir->setText(blocker.fileName());
    fake_->messages.clear();
    w->ui->btn_backup->click();
    // Two messages: the missing folder, naming the full path with the day, and then the failure.
    ASSERT_EQ(fake_->messages.size(), 2);
    EXPECT_EQ(fake_->messages[0].text,
              QStringLiteral("备份文件夹") + QDir::toNativeSeparators(blocker.fileName() + QStringLiteral("/2025-01-12/")) +
                  QStringLiteral("不存在！"));
    EXPECT_EQ(fake_->messages[1].text, QStringLiteral("备份数据库失败."));

    const QString iniBefore = iniText();
    // With the file field empty, Cancel writes no settings.
    w->ui->edt_backupfile->clear();
    w->ui->btnCancel->click();
    EXPECT_EQ(iniText(), iniBefore);

    auto again = window<Tfrm_sm_backup_mtn>();
    // The folder name holds a space, an apostrophe and Chinese text, and the file name is one
    // character; both must come back unchanged from the settings file.
    again->ui->edt_backupdir->setText(dir_.filePath(QStringLiteral("备份 it's")));
    again->ui->edt_backupfile->setText(QStringLiteral("库"));
    again->ui->btnCancel->click();
    const qv::IniFile ini(qv::desktopIniPath(program_));
    EXPECT_EQ(ini.readString(QStringLiteral("Option"), u"AutobackDBDir"), dir_.filePath(QStringLiteral("备份 it's")));
    EXPECT_EQ(ini.readString(QStringLiteral("Option"), u"AutobackDBFile"), QStringLiteral("库"));
    // Cancel with both fields filled also switches automatic backup on and leaves dbtype as it
    // was.
    EXPECT_EQ(ini.readInteger(QStringLiteral("Option"), u"AutobackDB", 0), 1);
    EXPECT_EQ(ini.readInteger(QStringLiteral("Station"), u"dbtype", 0), 1);
}

TEST_F(DbAdminWindowTest, RestoreWindowChecksFileAndQuestionBeforeAnythingChanges) {
    const QString backup = dir_.filePath(QStringLiteral("b.AAccess"));
    // The backup is taken before the operators are renamed, so a restore shows by giving back the
    // names held in before.
    qv::backupSqliteDatabase(dbFile_, backup);
    const QString before = oprNames();
    renameOperators();
    const QString changed = oprNames();

    auto w = window<Tfrm_sm_restore_mtn>();
    int restored = 0;
    // Counts the restores that the window reports as done.
    w->OnRestored = [&] { ++restored; };
    // The chooser offers the embedded kind's backups, in the backup folder.
    ASSERT_TRUE(QDir().mkpath(program_ + QStringLiteral("/Databasebak")));
    // The chooser returns an empty name, after which no message appears and nothing changes.
    fake_->fileAnswers = {QString()};
    w->ui->btn_Restore->click();
    ASSERT_EQ(fake_->fileRequests.size(), 1);
    EXPECT_EQ(fake_->fileRequests[0].filter, QStringLiteral("SQLite备份文件 (*.AAccess)"));
    EXPECT_EQ(QDir(fake_->fileRequests[0].directory), QDir(program_ + QStringLiteral("/Databasebak")));
    EXPECT_TRUE(fake_->messages.isEmpty());
    // The notes read as two paragraphs, wrapped by the box, not by hand.
    EXPECT_EQ(w->ui->M_Safe->toPlainText().split(u'\n').size(), 2);
    EXPECT_FALSE(w->ui->M_Safe->toPlainText().contains(QStringLiteral("\n\n")));

    const QString text = dir_.filePath(QStringLiteral("t.AAccess"));
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("no database");
    f.close();
    // A backup cut short by a byte.
    const QString cut = dir_.filePath(QStringLiteral("cut.AAccess"));
    ASSERT_TRUE(QFile::copy(backup, cut));
    // Removing the last byte leaves a database file that the restore must find incomplete.
    ASSERT_TRUE(QFile::resize(cut, QFileInfo(cut).size() - 1));
    struct Case {
        const char* what;
        QString file;
        QList<int> answers;
        QString lastMessage;
    };
    // Each case gives a file, the answers to the questions it meets and the last message expected.
    // The missing file is refused before any question, the cancelled one at the question, and the
    // other two after OK.
    const std::vector<Case> refused = {
        {"missing file", dir_.filePath(QStringLiteral("gone.AAccess")), {}, dir_.filePath(QStringLiteral("gone.AAccess")) + QStringLiteral("不存在")},
        {"question cancelled", backup, {qv::IdCancel},
         QDir::toNativeSeparators(backup) + QStringLiteral("\n\n系统还原后将不可恢复，是否继续!!")},
        {"no database",
         text,
         {qv::IdOk},
         QStringLiteral("不是本系统的数据库备份文件，未还原: ") + QDir::toNativeSeparators(text) +
             QStringLiteral("（文件不是数据库）")},
        {"cut short",
         cut,
         {qv::IdOk},
         QStringLiteral("备份文件已损坏，未还原: ") + QDir::toNativeSeparators(cut) +
             QStringLiteral("（文件不完整，数据库已损坏）")},
    };
    // Whatever the refusal, the operators keep their changed names and no restore is reported.
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        fake_->fileAnswers = {c.file};
        fake_->answers = c.answers;
        w->ui->btn_Restore->click();
        EXPECT_EQ(fake_->lastText(), c.lastMessage);
        EXPECT_EQ(oprNames(), changed);
        EXPECT_EQ(restored, 0);
    }

    fake_->fileAnswers = {backup};
    fake_->answers = {qv::IdOk};
    fake_->messages.clear();
    int barAtSuccess = -1;
    // The handler is replaced so that it reads the bar, as a percentage of its maximum, at the
    // moment the success is reported.
    w->OnRestored = [&] {
        barAtSuccess = w->ui->pgb_restore->value() * 100 / w->ui->pgb_restore->maximum();
        ++restored;
    };
    w->ui->btn_Restore->click();
    EXPECT_EQ(oprNames(), before);
    // Exactly two messages: the question before the restore and the success after it.
    ASSERT_EQ(fake_->messages.size(), 2);
    // The one step that cannot be undone is asked under a warning naming the file.
    EXPECT_EQ(fake_->messages[0].caption, QStringLiteral("警告!"));
    EXPECT_EQ(fake_->messages[0].icon, qv::MsgIcon::Warning);
    EXPECT_TRUE(fake_->messages[0].text.startsWith(QDir::toNativeSeparators(backup)));
    EXPECT_EQ(fake_->messages[1].text, QStringLiteral("数据还原已成功，将重新登录"));
    // The bar stood full when the success was told.
    EXPECT_EQ(barAtSuccess, 100);
    // The second status panel shows the finished text.
    EXPECT_EQ(w->stb_status[1]->text(), QStringLiteral("还原完成"));
    EXPECT_EQ(restored, 1);
}

TEST_F(DbAdminWindowTest, BackupToNamesTheFileAndRefusesUnreadableSourcesAndReadOnlyTargets) {
    const qvtest::UsualUmask umask;
    auto w = window<Tfrm_sm_restore_mtn>();
    // The chooser answers with a name that has no extension, and the AAccess extension is added.
    fake_->fileAnswers = {dir_.filePath(QStringLiteral("copy"))};
    w->BackupTo(QStringLiteral("sqlite"));
    const QString file = dir_.filePath(QStringLiteral("copy.AAccess"));
    // The same mode check and SQLite-with-tables check as for the backup window's copy.
    EXPECT_TRUE(qv::isProgramSqliteFile(file, scripts()));
    EXPECT_EQ(qvtest::modeOf(file), 0600);
    EXPECT_EQ(fake_->lastText(), QStringLiteral("备份完成,文件已经保存为") + QDir::toNativeSeparators(file));
    EXPECT_EQ(fake_->fileRequests.last().filter, QStringLiteral("SQLite备份文件 (*.AAccess)"));

    // Decided by the permission bits, so that it holds for root too.
    QFile::setPermissions(file, QFile::ReadOwner);
    fake_->fileAnswers = {file};
    w->BackupTo(QStringLiteral("Access"));
    EXPECT_EQ(fake_->lastText(), QStringLiteral("系统数据文件是只读的"));
    // The source now has no permission bits at all, so it cannot be read, and no target file may
    // appear.
    QFile::setPermissions(dbFile_, QFileDevice::Permissions());
    fake_->fileAnswers = {dir_.filePath(QStringLiteral("other.AAccess"))};
    w->BackupTo(QStringLiteral("SQLite"));
    EXPECT_EQ(fake_->lastText(), QStringLiteral("读备份数据文件失败"));
    EXPECT_FALSE(QFileInfo::exists(dir_.filePath(QStringLiteral("other.AAccess"))));
    // Back to owner read and write for the rest of the test.
    QFile::setPermissions(dbFile_, QFile::ReadOwner | QFile::WriteOwner);

    // The server kind: an existing file is kept when the question is cancelled.
    fake_->messages.clear();
    fake_->fileAnswers = {file};
    fake_->answers = {qv::IdCancel};
    // The SQL kind meets the existing file with an overwrite question; cancelling leaves the
    // SQLite copy as it was.
    w->BackupTo(QStringLiteral("SQL"));
    ASSERT_EQ(fake_->messages.size(), 1);
    EXPECT_EQ(fake_->messages[0].text, QStringLiteral("该目录下已经存在一个相同的文件,是否覆盖?"));
    EXPECT_EQ(fake_->fileRequests.last().filter, QStringLiteral("SQL备份文件 (*.ASQL)"));
    EXPECT_TRUE(qv::isProgramSqliteFile(file, scripts()));

    // A kind that is neither reports the end at once.
    w->BackupTo(QStringLiteral("Oracle"));
    // The closing message comes with no file name after it.
    EXPECT_EQ(fake_->lastText(), QStringLiteral("备份完成,文件已经保存为"));
}

TEST_F(DbAdminWindowTest, ARestoreClosesEveryWindowAndLogsInAgainOnTheRestoredDatabase) {
    const QString backup = dir_.filePath(QStringLiteral("b.AAccess"));
    qv::backupSqliteDatabase(dbFile_, backup);
    // Logged in as admin, with the second answer kept for the login that the restore starts.
    Tfrm_DeskTop* main = loginTwice();
    ASSERT_NE(main, nullptr);
    // The program is offered under 系统管理 to the administrator of a new database.
    EXPECT_FALSE(main->tv_role->findItems(QStringLiteral("升级到PostgreSQL"), Qt::MatchExactly | Qt::MatchRecursive)
                     .isEmpty());

    renameOperators();
    // Opened through the main window by job name, the way the menu opens it.
    auto* w = qobject_cast<Tfrm_sm_restore_mtn*>(main->OpenProgram(
        QStringLiteral("还原数据库"), QStringLiteral("frm_sm_restore_mtn"), QVariant(), QString(), false, true));
    ASSERT_NE(w, nullptr);
    fake_->fileAnswers = {backup};
    fake_->answers = {qv::IdOk};
    w->ui->btn_Restore->click();
    // Closing the windows and the new login run from queued events.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // The login dialog was offered twice, so the login ran again.
    EXPECT_EQ(offeredName.size(), 2);
    EXPECT_NE(oprNames(), QStringLiteral("changed"));
    // Every window of the old login is gone.
    for (QMdiSubWindow* sub : main->MdiArea()->subWindowList())
        EXPECT_EQ(qobject_cast<Tfrm_sm_restore_mtn*>(sub->widget()), nullptr);
    // The new login is admin's, taken from the queued answer.
    EXPECT_EQ(g_DeskTop->GlobalParams.GetParam(QStringLiteral("LoginName")).toString(), QStringLiteral("admin"));
}

// ---- two programs on one database ----

// A colleague's program restores the embedded file under the running program:
// its next use tells its operator once and logs in again, instead of
// reconnecting silently to the restored file.
TEST_F(DbAdminWindowTest, AColleaguesRestoreOfTheFileIsNoticedOnTheNextUse) {
    const QString backup = dir_.filePath(QStringLiteral("b.AAccess"));
    qv::backupSqliteDatabase(dbFile_, backup);
    const QString before = oprNames();
    Tfrm_DeskTop* main = loginTwice();
    ASSERT_NE(main, nullptr);
    renameOperators();
    // The restore is made directly on the file, as another program would make it, while this run
    // stays logged in.
    qv::restoreEmbeddedDatabase(backup, dbFile_, scripts()); // the colleague's program
    expectNoticedOnNextUse(main, before);
}

// On the server: before a restore the operator is asked, naming those who
// work on the database (each program names its operator in its sessions); a
// colleague's restore is noticed on the next use as on the embedded file.
TEST_F(DbAdminWindowTest, OnTheServerARestoreNamesWhoWorksAndIsNoticedByTheirPrograms) {
    QVTEST_REQUIRE_PG();
    // The program folder's file becomes a new server database before the run starts on it.
    const QString database = serverProgram();
    Tfrm_DeskTop* main = loginTwice(database);
    ASSERT_NE(main, nullptr);
    ASSERT_EQ(gl_defines.DatabaseKind, qv::KindServer);
    const QString cs = runConnStr();
    // Operator 99 is added before the dump, so the restored data contains him.
    execOn(cs,
           QStringLiteral("insert into sm_opr (rid, orderno, code, name) values (99, 99, 'lisi', '李四')"));
    const QString dump = dir_.filePath(QStringLiteral("b.ASQL"));
    qv::dumpServerDatabase(cs, dump);
    const QString before = oprNamesOn(cs);

    // 李四's program works on the database: its session names him.
    {
        // A second connection plays the colleague's program. Its application_name ends in rid 99,
        // and otherOperatorsOnDatabase answers with that operator's name.
        const qv::ConnectionParams p = qv::parseConnectionString(cs);
        QSqlDatabase lisi =
            QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("lisi-program"));
        lisi.setHostName(p.host);
        lisi.setPort(p.port);
        lisi.setUserName(p.user);
        lisi.setPassword(p.password);
        lisi.setDatabaseName(p.database);
        lisi.setConnectOptions(QStringLiteral("application_name=qvipact:colleague:99"));
        ASSERT_TRUE(lisi.open());
        EXPECT_EQ(qv::otherOperatorsOnDatabase(cs), QStringList{QStringLiteral("李四")});
        auto* w = qobject_cast<Tfrm_sm_restore_mtn*>(main->OpenProgram(QStringLiteral("还原数据库"),
                                                                       QStringLiteral("frm_sm_restore_mtn"),
                                                                       QVariant(), QString(), false, true));
        ASSERT_NE(w, nullptr);
        // An empty OnRestored, so this restore starts no new login in the run.
        w->OnRestored = [] {};
        // Every name except operator 99's changes, so the restore shows by bringing them back.
        execOn(cs, QStringLiteral("update sm_opr set name = 'changed' where rid <> 99"));
        fake_->fileAnswers = {dump};
        // Cancelled at the first question, which lists the operators working on the database;
        // nothing is restored.
        fake_->answers = {qv::IdCancel};
        fake_->messages.clear();
        w->ui->btn_Restore->click();
        ASSERT_EQ(fake_->messages.size(), 1);
        EXPECT_EQ(
            fake_->messages[0].text,
            QStringLiteral("以下操作员正在使用数据库: 李四。\n还原后他们在备份之后所做的修改将全部丢失，"
                           "他们的程序将重新登录。是否继续还原?"));
        EXPECT_NE(oprNamesOn(cs), before);
        fake_->fileAnswers = {dump};
        // Two OKs: the question naming who is working, then the restore's own question.
        fake_->answers = {qv::IdOk, qv::IdOk};
        w->ui->btn_Restore->click();
        EXPECT_EQ(fake_->lastText(), QStringLiteral("数据还原已成功，将重新登录"));
        EXPECT_EQ(oprNamesOn(cs), before);
        lisi.close();
    }
    // The connection can be removed only after lisi has been closed and has gone out of scope.
    QSqlDatabase::removeDatabase(QStringLiteral("lisi-program"));
    // The restoring program is not told of its own restore.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    // The restoring run gets no replaced-database notice of its own.
    EXPECT_FALSE(texts().contains(qv::databaseReplacedText()));
    qv::noteLoggedInDatabase(cs);

    // A colleague's restore under this program.
    execOn(cs, QStringLiteral("update sm_opr set name = 'changed'"));
    // The colleague's restore, made directly on the server.
    qv::restoreServerDatabase(cs, dump, scripts());
    expectNoticedOnNextUse(main, before);
    // The run is ended and idle connections are closed before the drop, because PostgreSQL does
    // not drop a database that still has open connections.
    run_.reset();
    qv::closeIdleConnections();
    qvtest::dropPgDatabase(database);
}

// ---- the login within a run ----

// 李四 works in a program folder whose last exit was admin's, on either
// database. A colleague's restore is told (his save was not saved) and the
// login comes; then the upgrade's login. Each offers 李四, neither lets admin
// in with the empty password admin has; a wrong password is refused as ever,
// and 李四's own password logs him in again.
class LoginWithinARunTest : public DbAdminWindowTest, public ::testing::WithParamInterface<qvtest::Backend> {};

TEST_P(LoginWithinARunTest, EachLoginOffersTheWorkingOperatorAndAnotherNeedsHisOwnPassword) {
    // The same test runs on the file and on the server, chosen by the parameter.
    const bool server = GetParam() == qvtest::Backend::Postgres;
    if (server) QVTEST_REQUIRE_PG();
    // Operator 99, with the enciphered password pw4, is written into the file first, so
    // serverProgram's copy to the server holds him too.
    execOn(qv::makeConnectionString(qv::KindEmbedded, program_, QString(), QString(), QString(),
                                    QStringLiteral("qvipact")),
           QStringLiteral("insert into sm_opr (rid, orderno, code, name, passwd) values (99, 99, 'lisi', '李四', '") +
               EncryptString(QStringLiteral("pw4")) + QStringLiteral("')"));
    TDeskTopSetup s = setup();
    if (server) {
        s.DatabaseName = serverProgram();
        // LastLoginUser=admin makes admin the name the start offers.
        writeIni(iniText() + QStringLiteral("[Option]\r\nLastLoginUser=admin\r\n"));
    } else {
        writeIni(QStringLiteral("[Station]\r\ndbtype=1\r\n[Option]\r\nLastLoginUser=admin\r\n"));
    }
    const QString lisiLogin = QStringLiteral("lisi"), pw = QStringLiteral("pw4");
    // The start's login itself is answered as lisi with his password.
    answers << qvtest::LoginAnswer{lisiLogin, pw};
    run_ = std::make_unique<TProgramRun>(s);
    ASSERT_TRUE(run_->Start());
    Tfrm_DeskTop* main = run_->MainWindow();
    EXPECT_EQ(offeredName, QStringList{QStringLiteral("admin")}); // the start offers who left last
    const QString cs = runConnStr();
    // The backup is taken while operator 99 is in the data, in the format of the current kind.
    const QString backup = dir_.filePath(server ? QStringLiteral("b.ASQL") : QStringLiteral("b.AAccess"));
    if (server)
        qv::dumpServerDatabase(cs, backup);
    else
        qv::backupSqliteDatabase(dbFile_, backup);

    const QString refusal = QStringLiteral("重新登录时更换操作员，必须输入操作员admin的密码!");
    // Checks the login name and the operator name of the run: the lisi login must show operator
    // 99's name, any other login the administrator's.
    const auto loggedInAs = [&](const QString& name) {
        EXPECT_EQ(g_DeskTop->GlobalParams.GetParam(QStringLiteral("LoginName")).toString(), name);
        EXPECT_EQ(g_DeskTop->OprName, name == lisiLogin ? QStringLiteral("李四") : QStringLiteral("系统管理员"));
    };

    // The colleague's restore, met at 李四's next action.
    execOn(cs, QStringLiteral("update sm_opr set name = 'changed' where rid <> 99"));
    // The restore undoes the renaming made just above.
    if (server)
        qv::restoreServerDatabase(cs, backup, scripts());
    else
        qv::restoreEmbeddedDatabase(backup, dbFile_, scripts());
    // The first answer, admin with the empty password, is refused; the second logs lisi in.
    answers << qvtest::LoginAnswer{QStringLiteral("admin"), QString()} << qvtest::LoginAnswer{lisiLogin, pw};
    fake_->messages.clear();
    QTest::mouseClick(main->Button(QStringLiteral("btn_company")), Qt::LeftButton);
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    // Exactly the notice, and then the refusal of admin.
    EXPECT_EQ(texts(), (QStringList{QStringLiteral("数据库已被其他操作员还原：您刚才的操作没有执行，正在保存的修改没有保存。"
                                                   "您在还原之前看到的数据已经过时，本程序将重新登录，请在登录后重新输入未保存的修改。"),
                                    refusal}));
    // The start offered admin; each login after the notice offers lisi.
    EXPECT_EQ(offeredName, (QStringList{QStringLiteral("admin"), lisiLogin, lisiLogin}));
    loggedInAs(lisiLogin);
    EXPECT_EQ(oprNamesOn(runConnStr()).contains(QStringLiteral("changed")), false);

    // The upgrade's login, the same way; a wrong password is refused as ever.
    answers << qvtest::LoginAnswer{QStringLiteral("ADMIN"), QString()}
            << qvtest::LoginAnswer{QStringLiteral("admin"), QStringLiteral("guess")}
            << qvtest::LoginAnswer{QStringLiteral("LiSi"), pw};
    // The upgrade window is not shown, and the upgrade counts as accepted.
    main->ExecUpgrade = [](Tfrm_chgdb&) { return int(QDialog::Accepted); };
    fake_->messages.clear();
    main->N_DBChgClick();
    QCoreApplication::processEvents();
    // ADMIN with an empty password is refused, and the refusal names the login as it was typed.
    // admin with a wrong password gets the wrong-password message, and LiSi in mixed case logs in.
    EXPECT_EQ(texts(), (QStringList{QStringLiteral("数据库升级完毕."),
                                    QStringLiteral("重新登录时更换操作员，必须输入操作员ADMIN的密码!"),
                                    QStringLiteral("用户密码输入错误！")}));
    // The first three offers are the ones checked above.
    EXPECT_EQ(offeredName.mid(3), (QStringList{lisiLogin, lisiLogin, lisiLogin}));
    EXPECT_EQ(g_DeskTop->OprName, QStringLiteral("李四"));
    run_.reset();
    if (server) {
        qv::closeIdleConnections();
        qvtest::dropPgDatabase(s.DatabaseName);
    }
}

// backendName gives each instance the name of its database.
INSTANTIATE_TEST_SUITE_P(Db, LoginWithinARunTest,
                         ::testing::Values(qvtest::Backend::Sqlite, qvtest::Backend::Postgres),
                         qvtest::backendName);

// ---- upgrade window ----

class UpgradeWindowTest : public DbAdminWindowTest {
protected:
    void SetUp() override {
        DbAdminWindowTest::SetUp();
        // A unique database name per test, so a leftover database cannot interfere.
        database_ = QStringLiteral("qvchg_") + QUuid::createUuid().toString(QUuid::Id128).left(16);
        TDeskTopSetup s = setup();
        s.DatabaseName = QStringLiteral("qvipact");
        // The desktop starts on qvipact and is then renamed, so the configuration read below finds
        // the file copied under the new name.
        desk_ = std::make_unique<TQvDeskTop>(s);
        // The embedded file under the name the run gives the database.
        desk_->DatabaseName = database_;
        QFile::copy(dbFile_, desk_->EmbeddedDatabaseFile());
        desk_->ReadConfiguration();
    }
    void TearDown() override {
        desk_.reset();
        // The server database is dropped only when a server port is known.
        if (qvtest::pgPort() != 0) qvtest::dropPgDatabase(database_);
        qunsetenv("PGPORT");
        DbAdminWindowTest::TearDown();
    }
    std::unique_ptr<Tfrm_chgdb> window(bool* dialogShown = nullptr) {
        auto w = std::make_unique<Tfrm_chgdb>(desk_.get());
        w->Init();
        // When dialogShown is given, it records that the dialog ran. The password holds a
        // semicolon and a double quote, which must survive both the connection string and the
        // settings file.
        w->ExecConfigDB = [dialogShown](Tfrm_ConfigDB& d) {
            if (dialogShown) *dialogShown = true;
            d.ui->rb_default->setChecked(true);
            d.ui->edt_name->setText(QStringLiteral("postgres"));
            d.ui->edt_key->setText(QStringLiteral("secret;\"x"));
            d.ui->btn_OK->click();
            return d.result();
        };
        return w;
    }

    QString database_;
    std::unique_ptr<TQvDeskTop> desk_;
};

TEST_F(UpgradeWindowTest, TheUpgradeCopiesTheDatabaseAndSwitchesRunAndNextStartToIt) {
    QVTEST_REQUIRE_PG();
    // PGPORT points the local connection at the test server.
    qputenv("PGPORT", QByteArray::number(qvtest::pgPort()));
    auto w = window();
    // The first status panel names the current kind.
    EXPECT_EQ(w->stb_status[0]->text(), QStringLiteral("当前数据库:SQLite"));
    w->ui->btn_ok->click();
    EXPECT_EQ(w->result(), QDialog::Accepted) << fake_->lastText().toStdString();
    // The first message is the question asked before the upgrade.
    EXPECT_EQ(fake_->messages[0].text,
              QStringLiteral("在升级到PostgreSQL数据库之前请做好Sql数据库备份,是否现在就开始将系统数据库升级到PostgreSQL?"));

    const QString connStr = desk_->GlobalParams.GetParam(QStringLiteral("DBConnStr")).toString();
    // The run now names the new database on the server, and its kind is SQL.
    EXPECT_TRUE(connStr.contains(QStringLiteral("Initial Catalog=") + database_)) << connStr.toStdString();
    EXPECT_EQ(desk_->GlobalParams.GetParam(QStringLiteral("DBType")).toString(), QStringLiteral("SQL"));
    EXPECT_EQ(gl_defines.DatabaseKind, qv::KindServer);
    const qv::DesktopSettings s = qv::readDesktopSettings(program_);
    EXPECT_EQ(s.dbType, 2);
    // The stored server is localhost with the test port, and the password decrypts to exactly what
    // was typed.
    EXPECT_EQ(s.nameOrIp, QStringLiteral("localhost:") + QString::number(qvtest::pgPort()));
    EXPECT_EQ(s.userName, QStringLiteral("postgres"));
    EXPECT_EQ(DecryptString(s.password), QStringLiteral("secret;\"x"));

    // The next start opens the server database with the operators of the file.
    TDeskTopSetup next = setup();
    next.DatabaseName = database_;
    // A fresh desktop reads the settings as a new start would.
    TQvDeskTop nextRun(next);
    nextRun.ReadConfiguration();
    const QString nextConnStr = nextRun.GlobalParams.GetParam(QStringLiteral("DBConnStr")).toString();
    EXPECT_TRUE(qv::parseConnectionString(nextConnStr).isServer());
    Tdpo_connect conn(nextConnStr);
    const qv::RecordSetPtr rows = qv::readSql(conn.GetConnection(), QStringLiteral("SELECT name FROM sm_opr ORDER BY rid"));
    QStringList names;
    for (rows->first(); !rows->eof(); rows->next()) names << rows->value(0).toString();
    // The server holds the same operator names as the file.
    EXPECT_EQ(names.join(QLatin1Char(',')), oprNames());
}

TEST_F(UpgradeWindowTest, CancelledQuestionOrDialogAndARefusedDatabaseChangeNothing) {
    const QString ini = iniText();
    const QString connStr = desk_->GlobalParams.GetParam(QStringLiteral("DBConnStr")).toString();
    // Checks that the settings file, the connection string, DBType ACCESS and the embedded kind
    // are all as before.
    const auto unchanged = [&] {
        EXPECT_EQ(iniText(), ini);
        EXPECT_EQ(desk_->GlobalParams.GetParam(QStringLiteral("DBConnStr")).toString(), connStr);
        EXPECT_EQ(desk_->GlobalParams.GetParam(QStringLiteral("DBType")).toString(), QStringLiteral("ACCESS"));
        EXPECT_EQ(gl_defines.DatabaseKind, qv::KindEmbedded);
    };
    bool shown = false;
    auto w = window(&shown);
    // Cancelling the first question ends the upgrade before the dialog opens.
    fake_->answers = {qv::IdCancel};
    EXPECT_FALSE(w->Upgrade(w->CurrentKind()));
    EXPECT_FALSE(shown);
    unchanged();

    // The name field stays disabled until the named login is chosen, and rejecting the dialog
    // changes nothing.
    w->ExecConfigDB = [](Tfrm_ConfigDB& d) {
        EXPECT_FALSE(d.ui->edt_name->isEnabled());
        d.ui->rb_default->setChecked(true);
        EXPECT_TRUE(d.ui->edt_name->isEnabled());
        EXPECT_TRUE(d.ui->edt_key->isEnabled());
        return int(QDialog::Rejected);
    };
    EXPECT_FALSE(w->Upgrade(w->CurrentKind()));
    unchanged();

    // Without a server the rest of the test is skipped.
    if (qvtest::pgPort() == 0) return;
    qputenv("PGPORT", QByteArray::number(qvtest::pgPort()));
    {
        // The target database is created first, with an sm_opr table, so the upgrade finds it
        // already there.
        Tdpo_connect master(qv::makeConnectionString(qv::KindServer, QString(),
                                                     QStringLiteral("127.0.0.1:") + QString::number(qvtest::pgPort()),
                                                     QStringLiteral("postgres"), QString(), QStringLiteral("master")));
        qv::execBatch(master.GetConnection(), QStringLiteral("CREATE DATABASE \"") + database_ + QLatin1Char('"'));
    }
    {
        Tdpo_connect existing(qv::makeConnectionString(qv::KindServer, QString(),
                                                       QStringLiteral("127.0.0.1:") + QString::number(qvtest::pgPort()),
                                                       QStringLiteral("postgres"), QString(), database_));
        qv::execBatch(existing.GetConnection(), QStringLiteral("create table sm_opr (rid integer)"));
    }
    auto refused = window();
    fake_->messages.clear();
    EXPECT_FALSE(refused->Upgrade(refused->CurrentKind()));
    // The refusal says that the database exists and cannot be overwritten.
    EXPECT_EQ(fake_->lastText(), QStringLiteral("工作站数据库已经存在,不能覆盖现有数据库！"));
    unchanged();
}

// The login asks for the server too, as 数据库登录设置 left it, and a login
// that does not reach it says why; nothing is switched.
TEST_F(UpgradeWindowTest, TheLoginNamesTheServerAndAFailedLoginSaysWhy) {
    if (!qv::serverDriverAvailable()) GTEST_SKIP() << "no PostgreSQL driver";
    // The settings name an unreachable port, the user lisi and an enciphered password.
    writeIni(QStringLiteral("[Station]\r\nnameorip=127.0.0.1:1\r\nusername=lisi\r\npassword=") +
             EncryptString(QStringLiteral("密码")) + QStringLiteral("\r\ndbtype=1\r\n"));
    const QString ini = iniText();
    auto w = window();
    QStringList shown;
    w->ExecConfigDB = [&](Tfrm_ConfigDB& d) {
        shown << d.ui->edt_server->text() << d.ui->edt_name->text() << d.ui->edt_key->text();
        EXPECT_TRUE(d.ui->rb_default->isChecked());
        EXPECT_TRUE(d.ui->edt_server->isEnabled());
        d.ui->btn_OK->click();
        return d.result();
    };
    fake_->messages.clear();
    w->ui->btn_ok->click();
    // The dialog shows the settings' server, user and password in clear text.
    EXPECT_EQ(shown,
              (QStringList{QStringLiteral("127.0.0.1:1"), QStringLiteral("lisi"), QStringLiteral("密码")}));
    EXPECT_NE(w->result(), QDialog::Accepted);
    ASSERT_FALSE(fake_->messages.isEmpty());
    const QString said = fake_->lastText();
    EXPECT_TRUE(said.startsWith(QStringLiteral("连接服务器失败: "))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("127.0.0.1:1"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("服务器无法访问"))) << said.toStdString();
    // The progress bar did not move, and the settings file is unchanged.
    EXPECT_EQ(w->ui->pgs_table->value(), 0);
    EXPECT_EQ(iniText(), ini);
    EXPECT_EQ(gl_defines.DatabaseKind, qv::KindEmbedded);
}

// A login that did not reach the server leaves what was typed for the next
// try in the window: the way of logging in, the server, the user and the
// password, not the settings' login again.
TEST_F(UpgradeWindowTest, ATryThatDidNotConnectKeepsWhatWasTypedForTheNext) {
    if (!qv::serverDriverAvailable()) GTEST_SKIP() << "no PostgreSQL driver";
    // The settings name a server but no user, so the first dialog offers the integrated login.
    writeIni(QStringLiteral("[Station]\r\nnameorip=127.0.0.1:3\r\ndbtype=1\r\n"));
    auto w = window();
    QList<QStringList> shown;
    w->ExecConfigDB = [&](Tfrm_ConfigDB& d) {
        // Records each dialog's login way, server, user and password; only the first call types
        // new values.
        shown << QStringList{d.ui->rb_default->isChecked() ? QStringLiteral("named") : QStringLiteral("integrated"),
                             d.ui->edt_server->text(), d.ui->edt_name->text(), d.ui->edt_key->text()};
        if (shown.size() == 1) {
            d.ui->rb_default->setChecked(true);
            d.ui->edt_server->setText(QStringLiteral("127.0.0.1:1"));
            d.ui->edt_name->setText(QStringLiteral("wangwu"));
            d.ui->edt_key->setText(QStringLiteral("口令"));
        }
        d.ui->btn_OK->click();
        return d.result();
    };
    for (int i = 0; i < 2; ++i) {
        w->ui->btn_ok->click();
        EXPECT_NE(w->result(), QDialog::Accepted);
        EXPECT_TRUE(fake_->lastText().startsWith(QStringLiteral("连接服务器失败: "))) << fake_->lastText().toStdString();
    }
    // The second dialog shows exactly what the first try typed.
    EXPECT_EQ(shown, (QList<QStringList>{
                         {QStringLiteral("integrated"), QStringLiteral("127.0.0.1:3"), QString(), QString()},
                         {QStringLiteral("named"), QStringLiteral("127.0.0.1:1"), QStringLiteral("wangwu"),
                          QStringLiteral("口令")}}));
    EXPECT_EQ(gl_defines.DatabaseKind, qv::KindEmbedded);
}

TEST_F(UpgradeWindowTest, OnTheServerOnlyTheKindIsRecorded) {
    // With the server kind already current, the upgrade asks nothing.
    gl_defines.DatabaseKind = qv::KindServer;
    const QString ini = iniText();
    auto w = window();
    EXPECT_EQ(w->stb_status[0]->text(), QStringLiteral("当前数据库:PostgreSQL"));
    EXPECT_TRUE(w->Upgrade(w->CurrentKind()));
    EXPECT_TRUE(fake_->messages.isEmpty());
    EXPECT_EQ(desk_->GlobalParams.GetParam(QStringLiteral("DBType")).toString(), QStringLiteral("SQL"));
    // Only DBType changes; the settings file stays the same.
    EXPECT_EQ(iniText(), ini);
}

} // namespace

namespace {

// On the server the backup window writes a dump the restore accepts; a dump
// that fails shows the tool's message and leaves no file.
TEST_F(DbAdminWindowTest, BackupWindowOnTheServerWritesADumpOrNothing) {
    QVTEST_REQUIRE_PG();
    const qvtest::UsualUmask umask;
    gl_defines.DatabaseKind = qv::KindServer;
    // createPgDatabase returns the name of the database it made.
    const QString database = qvtest::createPgDatabase(QStringLiteral("qvbkw"));
    const auto connStr = [](const QString& db) {
        return qv::makeConnectionString(qv::KindServer, QString(),
                                        QStringLiteral("127.0.0.1:") + QString::number(qvtest::pgPort()),
                                        QStringLiteral("postgres"), QStringLiteral("pw"), db);
    };
    {
        // A database of the program (its tables, an operator who can log
        // in): a restore takes no other.
        Tdpo_connect conn(connStr(database));
        // Every sql*.txt script of the program runs, and then an admin operator is added, so the
        // database is one the restore accepts.
        for (const QString& f : qv::listMatchingFiles(scripts(), QStringLiteral("sql*.txt"))) {
            QFile script(scripts() + f);
            ASSERT_TRUE(script.open(QIODevice::ReadOnly));
            qv::runTableScript(conn, QString::fromUtf8(script.readAll()));
        }
        qv::execBatch(conn.GetConnection(), QStringLiteral("insert into sm_opr (rid, code, passwd) values (1, 'admin', '')"));
    }
    struct Case {
        const char* what;
        QString database;
        bool written;
    };
    // The second case names a database that does not exist, so its dump fails.
    for (const Case& c : {Case{"dump", database, true}, Case{"failing dump", QStringLiteral("qv_no_such_db"), false}}) {
        SCOPED_TRACE(c.what);
        Tfrm_sm_backup_mtn w;
        TQvParameters b;
        b.SetData(bag());
        b.SetParam(QStringLiteral("DBConnStr"), connStr(c.database));
        w.SetGlobalParamstr(b.GetData());
        w.Init();
        // Each case gets its own folder, whose name holds a space and an apostrophe.
        const QString folder = dir_.filePath(QStringLiteral("服务器 备份'") + QLatin1String(c.what));
        w.ui->edt_backupdir->setText(folder);
        fake_->messages.clear();
        w.ui->btn_backup->click();
        // The same day folder and file name as on the file database, with the ASQL extension.
        const QString file = folder + QStringLiteral("/2025-01-12/kelstationdb(2025-01-12_14-05-09).ASQL");
        EXPECT_EQ(QFileInfo::exists(file), c.written);
        // The dump holds the data as the embedded file does: its owner's only.
        if (c.written) EXPECT_EQ(qvtest::modeOf(file), 0600);
        ASSERT_EQ(fake_->messages.size(), 1);
        if (c.written) {
            EXPECT_EQ(fake_->lastText(), QStringLiteral("备份成功！备份数据库文件名:") + QDir::toNativeSeparators(file));
            // The written dump passes the server dump check against the scripts.
            EXPECT_NO_THROW(qv::checkServerDump(file, scripts()));
        } else {
            // The failure message names the missing database, and no file, hidden or not, remains
            // in the day folder.
            EXPECT_TRUE(fake_->lastText().contains(QStringLiteral("qv_no_such_db"))) << fake_->lastText().toStdString();
            EXPECT_TRUE(QDir(folder + QStringLiteral("/2025-01-12")).entryList(QDir::Files | QDir::Hidden).isEmpty());
        }
    }
    qvtest::dropPgDatabase(database);
}

} // namespace

namespace {

// The program "升级到PostgreSQL" opens the upgrade modally; unless it was
// cancelled, the end is announced and the login runs again.
TEST_F(DbAdminWindowTest, TheUpgradeProgramRunsModallyAndLogsInAgainUnlessCancelled) {
    Tfrm_DeskTop* main = loginTwice();
    ASSERT_NE(main, nullptr);
    struct Case {
        int result;
        QStringList messages;
        int logins;
    };
    // Rejected gives no done message and one login; Accepted gives the done message and a second
    // login.
    for (const Case& c : {Case{QDialog::Rejected, {}, 1}, Case{QDialog::Accepted, {QStringLiteral("数据库升级完毕.")}, 2}}) {
        QString shownKind;
        // The upgrade window is not shown: the handler records its status text and returns the
        // case's result.
        main->ExecUpgrade = [&](Tfrm_chgdb& w) {
            shownKind = w.stb_status[0]->text();
            return c.result;
        };
        fake_->messages.clear();
        // OpenProgram returns null, because the upgrade opens no MDI window.
        EXPECT_EQ(main->OpenProgram(QStringLiteral("升级到PostgreSQL"), QStringLiteral("frm_chgdb"), QVariant(),
                                    QString(), false, true),
                  nullptr);
        EXPECT_EQ(shownKind, QStringLiteral("当前数据库:SQLite"));
        QStringList texts;
        for (const auto& m : fake_->messages)
            if (m.text == QStringLiteral("数据库升级完毕.")) texts << m.text;
        EXPECT_EQ(texts, c.messages);
        // The login runs once the event that opened the upgrade is over.
        QCoreApplication::processEvents();
        EXPECT_EQ(offeredName.size(), c.logins);
    }
}

// The whole upgrade as the operator runs it, from 系统管理 → 升级到PostgreSQL
// to the login box: it ends in the main window logged in on the server, and
// the program goes on taking clicks and keys.
TEST_F(DbAdminWindowTest, TheUpgradeFromTheMenuEndsLoggedInOnTheServerAndGoesOn) {
    QVTEST_REQUIRE_PG();
    // The master windows are registered so that the company window can open at the end.
    RegisterMasterWindows();
    const QString database = QStringLiteral("qvchg_") + QUuid::createUuid().toString(QUuid::Id128).left(16);
    TDeskTopSetup s = setup();
    s.DatabaseName = database;
    // The file is copied under the new name, so the run starts on it.
    ASSERT_TRUE(QFile::copy(dbFile_, qv::embeddedDatabasePath(program_, database)));
    int upgradeWindowsAtLogin = -1;
    const auto login = s.ExecLogin;
    // The wrapped login counts the upgrade windows still alive at every login after the first. A
    // count of 0 means the upgrade window was gone before the login ran.
    s.ExecLogin = [&, login](Tfrm_login& dialog) {
        if (!offeredName.isEmpty()) {
            upgradeWindowsAtLogin = 0;
            for (QWidget* w : QApplication::allWidgets())
                upgradeWindowsAtLogin += qobject_cast<Tfrm_chgdb*>(w) != nullptr;
        }
        return login(dialog);
    };
    answers << qvtest::LoginAnswer{QStringLiteral("admin"), QString()}
            << qvtest::LoginAnswer{QStringLiteral("admin"), QString()};
    run_ = std::make_unique<TProgramRun>(s);
    ASSERT_TRUE(run_->Start());
    Tfrm_DeskTop* main = run_->MainWindow();
    qputenv("PGPORT", QByteArray::number(qvtest::pgPort()));
    main->ExecUpgrade = upgradeAsPostgres;
    TQvMenuItem* entry = nullptr;
    // Finds the menu item of frm_chgdb; if several match, the last one found is kept.
    for (TQvMenuItem* item : main->findChildren<TQvMenuItem*>())
        if (item->JobName() == QLatin1String("frm_chgdb")) entry = item;
    ASSERT_NE(entry, nullptr);
    QMenu* menu = nullptr;
    // The item's QMenu is found among the objects its action belongs to.
    for (QObject* o : entry->associatedObjects())
        if (auto* m = qobject_cast<QMenu*>(o)) menu = m;
    ASSERT_NE(menu, nullptr);
    menu->popup(main->mapToGlobal(QPoint(20, 20)));
    // Clicks the centre of the entry's own rectangle in the popped-up menu.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    qunsetenv("PGPORT");

    EXPECT_TRUE(texts().contains(QStringLiteral("数据库升级完毕.")))
        << texts().join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(offeredName.size(), 2);
    // No upgrade window remained when the login ran.
    EXPECT_EQ(upgradeWindowsAtLogin, 0);
    EXPECT_EQ(gl_defines.DatabaseKind, qv::KindServer);
    // The main window is the same object as before.
    ASSERT_EQ(run_->MainWindow(), main);
    // The third status panel names the logged-in operator.
    EXPECT_TRUE(main->stb_state[2]->text().contains(QStringLiteral("操作员")))
        << main->stb_state[2]->text().toStdString();
    // Clicks and keys reach the rebuilt window: the menu again, then a program
    // window on the server's rows.
    QTest::keyClick(main, Qt::Key_Tab);
    QTest::mouseClick(main->menuBar(), Qt::LeftButton, {}, QPoint(5, 5));
    // Escape goes to the open popup, if there is one, and otherwise to the main window.
    QTest::keyClick(QApplication::activePopupWidget() ? QApplication::activePopupWidget() : main,
                    Qt::Key_Escape);
    QToolButton* company = main->Button(QStringLiteral("btn_company"));
    ASSERT_NE(company, nullptr);
    QTest::mouseClick(company, Qt::LeftButton);
    bool companyOpen = false;
    // The company window must be among the MDI windows, recognised by its class name.
    for (QMdiSubWindow* w : main->MdiArea()->subWindowList())
        if (auto* form = qobject_cast<TQvForm*>(w->widget()))
            companyOpen = companyOpen || form->ClassName() == QLatin1String("Tfrm_ht_company_mtn");
    EXPECT_TRUE(companyOpen);
    run_.reset();
    qv::closeIdleConnections();
    qvtest::dropPgDatabase(database);
}

// The embedded file as an earlier version left it: the credit limits of the
// counterparties hold the amounts themselves, 甲一's with the binary noise of
// a sum of doubles, 乙二's a text another program wrote.
void makeEarlierVersionsFile(const QString& file) {
    // Each call opens its own sqlite3 handle on the file, runs its statements and closes it; a
    // failed ASSERT leaves only the lambda.
    const auto run = [&](std::initializer_list<const char*> statements) {
        sqlite3* h = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &h), SQLITE_OK);
        for (const char* sql : statements)
            EXPECT_EQ(sqlite3_exec(h, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql << ": " << sqlite3_errmsg(h);
        sqlite3_close(h);
    };
    // writable_schema allows the stored CREATE text of ht_company to be edited, turning its
    // money_e4 columns into numeric(19,4).
    run({"PRAGMA writable_schema = ON",
         "UPDATE sqlite_master SET sql = replace(sql, 'money_e4', 'numeric(19,4)') WHERE name = 'ht_company'",
         "PRAGMA writable_schema = OFF"});
    // Row 1 gets a double carrying floating-point noise, and row 2 gets the text 'abc'.
    run({"DELETE FROM ht_company",
         "INSERT INTO ht_company (rid, orderno, hname, credit) VALUES (1, 1, '甲一', 1234.5600000000002), "
         "(2, 2, '乙二', 'abc')"});
}

// A program folder whose database an earlier version left: the first start
// converts its amounts and tells the operator once how many were rounded and
// how many read as empty, with the list beside the file; the upgrade takes
// the text over as an empty amount, and its end says so.
TEST_F(DbAdminWindowTest, AnEarlierVersionsAmountsAreToldOnceAndTheirTextUpgradesAsEmpty) {
    QVTEST_REQUIRE_PG();
    const QString database = QStringLiteral("qvchg_") + QUuid::createUuid().toString(QUuid::Id128).left(16);
    TDeskTopSetup s = setup();
    s.DatabaseName = database;
    const QString file = qv::embeddedDatabasePath(program_, database);
    ASSERT_TRUE(QFile::copy(dbFile_, file));
    // The file gets these changes before the run starts.
    makeEarlierVersionsFile(file);
    answers << qvtest::LoginAnswer{QStringLiteral("admin"), QString()}
            << qvtest::LoginAnswer{QStringLiteral("admin"), QString()};
    run_ = std::make_unique<TProgramRun>(s);
    ASSERT_TRUE(run_->Start());
    // The list lies next to the file and is named after the database.
    const QString list = QFileInfo(file).absolutePath() + QLatin1Char('/') + database + QStringLiteral("_金额转换记录.txt");
    const QString told = QStringLiteral("数据库文件 ") + file +
                         QStringLiteral(" 的金额已转换为精确格式: 1 个金额四舍五入到四位小数, 1 个金额超出范围或不是数字, "
                                        "读作空值.\n明细见 ") +
                         list;
    // The start reports once: one amount rounded to four places and one read as empty, followed by
    // the path of the list.
    EXPECT_EQ(texts().count(told), 1) << texts().join(QLatin1Char('|')).toStdString();
    QFile listed(list);
    ASSERT_TRUE(listed.open(QIODevice::ReadOnly));
    const QString lines = QString::fromUtf8(listed.readAll());
    // The lines are tab-separated: table, rid, column, the stored value and what it became, for
    // example 1234.5600000000002 becoming 1234.5600.
    EXPECT_TRUE(lines.contains(QStringLiteral("\nht_company\t1\tcredit\t1234.5600000000002\t1234.5600\n")))
        << lines.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("\nht_company\t2\tcredit\tabc\t空值 (不是数字, 原样保留)\n")))
        << lines.toStdString();

    Tfrm_DeskTop* main = run_->MainWindow();
    qputenv("PGPORT", QByteArray::number(qvtest::pgPort()));
    main->ExecUpgrade = upgradeAsPostgres;
    main->N_DBChgClick();
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    qunsetenv("PGPORT");
    // The upgrade's closing message names the text amount as upgraded empty, giving its table, rid
    // and column.
    EXPECT_TRUE(texts().contains(QStringLiteral(
        "数据库升级完毕.\n1 个金额不是有效的金额, 已作为空值升级: 表 ht_company, 记录 rid=2, 列 credit")))
        << texts().join(QLatin1Char('|')).toStdString();
    // The login after the upgrade tells nothing again.
    EXPECT_EQ(texts().count(told), 1);
    ASSERT_EQ(offeredName.size(), 2);
    EXPECT_EQ(gl_defines.DatabaseKind, qv::KindServer);
    {
        Tdpo_connect server(g_DeskTop->GlobalParams.GetParam(QStringLiteral("DBConnStr")).toString());
        const qv::RecordSetPtr rows = qv::readSql(
            server.GetConnection(),
            QStringLiteral("SELECT coalesce(CAST(credit AS varchar), '<null>') FROM ht_company ORDER BY rid"));
        QStringList credits;
        for (rows->first(); !rows->eof(); rows->next())
            credits << rows->value(0).toString();
        // On the server the credit 1234.5600 is kept, and the text became null.
        EXPECT_EQ(credits, (QStringList{QStringLiteral("1234.5600"), QStringLiteral("<null>")}));
    }
    run_.reset();
    qv::closeIdleConnections();
    qvtest::dropPgDatabase(database);
}

} // namespace
