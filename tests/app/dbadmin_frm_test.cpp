// The backup, restore and upgrade windows on a copy of the built program
// folder, with scripted boxes, choosers and clock.
#include "tests/app/startup_fixture.h"
#include "tests/support/testenv.h"

#include "app/Desktop.h"
#include "app/app_windows.h"
#include "app/chgdb_frm.h"
#include "app/sm_backup_mtn_frm.h"
#include "app/sm_restore_mtn_frm.h"
#include "controls/QvCheckBoxTreeView.h"
#include "core/connstr.h"
#include "core/desktop_settings.h"
#include "core/dpo_connect.h"
#include "core/inifile.h"
#include "core/recordset.h"
#include "core/sqlexec.h"
#include "core/sqlitebackup.h"
#include "core/utl_public.h"
#include "app/dbadmin.h"
#include "ui_chgdb_frm.h"
#include "ui_configdb_frm.h"
#include "ui_sm_backup_mtn_frm.h"
#include "ui_sm_restore_mtn_frm.h"

#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QUuid>

namespace {

class DbAdminWindowTest : public qvtest::StartupTest {
protected:
    void SetUp() override {
        StartupTest::SetUp();
        RegisterAppWindows();
        gl_defines.DatabaseKind = qv::KindEmbedded;
        dbFile_ = program_ + QStringLiteral("/Console/inidb/qvipact.db");
        QFile::setPermissions(dbFile_, QFile::ReadOwner | QFile::WriteOwner);
        writeIni(QStringLiteral("[Station]\r\ndbtype=1\r\n"));
    }
    void TearDown() override {
        run_.reset();
        StartupTest::TearDown();
    }

    QVariant bag() const {
        TQvParameters b;
        b.SetParam(QStringLiteral("ClientPath"), QString(program_ + QLatin1Char('/')));
        b.SetParam(QStringLiteral("SvrPath"), QString(program_ + QLatin1Char('/')));
        b.SetParam(QStringLiteral("DBConnStr"), qv::makeConnectionString(qv::KindEmbedded, program_, QString(),
                                                                         QString(), QString(), QStringLiteral("qvipact")));
        return b.GetData();
    }
    template <class W> std::unique_ptr<W> window() {
        auto w = std::make_unique<W>();
        w->SetGlobalParamstr(bag());
        w->Init();
        return w;
    }
    QString oprNames() const {
        Tdpo_connect conn(qv::makeConnectionString(qv::KindEmbedded, program_, QString(), QString(), QString(),
                                                   QStringLiteral("qvipact")));
        const qv::RecordSetPtr rows =
            qv::readSql(conn.GetConnection(), QStringLiteral("SELECT name FROM sm_opr ORDER BY rid"));
        QStringList names;
        for (rows->first(); !rows->eof(); rows->next()) names << rows->value(0).toString();
        return names.join(QLatin1Char(','));
    }
    void renameOperators() const {
        Tdpo_connect conn(qv::makeConnectionString(qv::KindEmbedded, program_, QString(), QString(), QString(),
                                                   QStringLiteral("qvipact")));
        qv::execSql(conn.GetConnection(), QStringLiteral("update sm_opr set name = 'changed'"));
    }

    // A run logged in as "admin", whose login dialog answers once more.
    Tfrm_DeskTop* loginTwice() {
        run_ = std::make_unique<TProgramRun>(setup());
        answers << qvtest::LoginAnswer{QStringLiteral("admin"), QString()}
                << qvtest::LoginAnswer{QStringLiteral("admin"), QString()};
        return run_->Start() ? run_->MainWindow() : nullptr;
    }

    QString dbFile_;
    std::unique_ptr<TProgramRun> run_;
};

TEST_F(DbAdminWindowTest, BackupWindowWritesADatedCopyAndKeepsItsSettingsOnlyWhenBothFieldsHoldText) {
    auto w = window<Tfrm_sm_backup_mtn>();
    EXPECT_EQ(QDir::fromNativeSeparators(w->ui->edt_backupdir->text()), program_ + QStringLiteral("/Databasebak"));
    EXPECT_EQ(w->ui->edt_backupfile->text(), QStringLiteral("kelstationdb"));

    w->ui->btn_backup->click();
    const QString file =
        program_ + QStringLiteral("/Databasebak/2025-01-12/kelstationdb(2025-01-12_14-05-09).AAccess");
    ASSERT_TRUE(QFileInfo::exists(file)) << fake_->lastText().toStdString();
    EXPECT_EQ(fake_->lastText(), QStringLiteral("备份成功！备份数据库文件名:") + QDir::toNativeSeparators(file));
    EXPECT_TRUE(qv::isProgramSqliteFile(file));

    // A folder that cannot be made: the warning and the failure, nothing written.
    QFile blocker(dir_.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    w->ui->edt_backupdir->setText(blocker.fileName());
    fake_->messages.clear();
    w->ui->btn_backup->click();
    ASSERT_EQ(fake_->messages.size(), 2);
    EXPECT_EQ(fake_->messages[0].text,
              QStringLiteral("备份文件夹") + QDir::toNativeSeparators(blocker.fileName() + QStringLiteral("/2025-01-12/")) +
                  QStringLiteral("不存在！"));
    EXPECT_EQ(fake_->messages[1].text, QStringLiteral("备份数据库失败."));

    const QString iniBefore = iniText();
    w->ui->edt_backupfile->clear();
    w->ui->btnCancel->click();
    EXPECT_EQ(iniText(), iniBefore);

    auto again = window<Tfrm_sm_backup_mtn>();
    again->ui->edt_backupdir->setText(dir_.filePath(QStringLiteral("备份 it's")));
    again->ui->edt_backupfile->setText(QStringLiteral("库"));
    again->ui->btnCancel->click();
    const qv::IniFile ini(qv::desktopIniPath(program_));
    EXPECT_EQ(ini.readString(QStringLiteral("Option"), u"AutobackDBDir"), dir_.filePath(QStringLiteral("备份 it's")));
    EXPECT_EQ(ini.readString(QStringLiteral("Option"), u"AutobackDBFile"), QStringLiteral("库"));
    EXPECT_EQ(ini.readInteger(QStringLiteral("Option"), u"AutobackDB", 0), 1);
    EXPECT_EQ(ini.readInteger(QStringLiteral("Station"), u"dbtype", 0), 1);
}

TEST_F(DbAdminWindowTest, RestoreWindowChecksFileAndQuestionBeforeAnythingChanges) {
    const QString backup = dir_.filePath(QStringLiteral("b.AAccess"));
    qv::backupSqliteDatabase(dbFile_, backup);
    const QString before = oprNames();
    renameOperators();
    const QString changed = oprNames();

    auto w = window<Tfrm_sm_restore_mtn>();
    int restored = 0;
    w->OnRestored = [&] { ++restored; };
    // The chooser offers the embedded kind's backups, in the backup folder.
    ASSERT_TRUE(QDir().mkpath(program_ + QStringLiteral("/Databasebak")));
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
    struct Case {
        const char* what;
        QString file;
        QList<int> answers;
        QString lastMessage;
    };
    const std::vector<Case> refused = {
        {"missing file", dir_.filePath(QStringLiteral("gone.AAccess")), {}, dir_.filePath(QStringLiteral("gone.AAccess")) + QStringLiteral("不存在")},
        {"question cancelled", backup, {qv::IdCancel},
         QDir::toNativeSeparators(backup) + QStringLiteral("\n\n系统还原后将不可恢复，是否继续!!")},
        {"no database", text, {qv::IdOk}, QStringLiteral("不是本系统的数据库备份文件: ") + QDir::toNativeSeparators(text)},
    };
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
    w->OnRestored = [&] {
        barAtSuccess = w->ui->pgb_restore->value() * 100 / w->ui->pgb_restore->maximum();
        ++restored;
    };
    w->ui->btn_Restore->click();
    EXPECT_EQ(oprNames(), before);
    ASSERT_EQ(fake_->messages.size(), 2);
    // The one step that cannot be undone is asked under a warning naming the file.
    EXPECT_EQ(fake_->messages[0].caption, QStringLiteral("警告!"));
    EXPECT_EQ(fake_->messages[0].icon, qv::MsgIcon::Warning);
    EXPECT_TRUE(fake_->messages[0].text.startsWith(QDir::toNativeSeparators(backup)));
    EXPECT_EQ(fake_->messages[1].text, QStringLiteral("数据还原已成功，将重新登录"));
    // The bar stood full when the success was told.
    EXPECT_EQ(barAtSuccess, 100);
    EXPECT_EQ(w->stb_status[1]->text(), QStringLiteral("还原完成"));
    EXPECT_EQ(restored, 1);
}

TEST_F(DbAdminWindowTest, BackupToNamesTheFileAndRefusesUnreadableSourcesAndReadOnlyTargets) {
    auto w = window<Tfrm_sm_restore_mtn>();
    fake_->fileAnswers = {dir_.filePath(QStringLiteral("copy"))};
    w->BackupTo(QStringLiteral("sqlite"));
    const QString file = dir_.filePath(QStringLiteral("copy.AAccess"));
    EXPECT_TRUE(qv::isProgramSqliteFile(file));
    EXPECT_EQ(fake_->lastText(), QStringLiteral("备份完成,文件已经保存为") + QDir::toNativeSeparators(file));
    EXPECT_EQ(fake_->fileRequests.last().filter, QStringLiteral("SQLite备份文件 (*.AAccess)"));

    // Decided by the permission bits, so that it holds for root too.
    QFile::setPermissions(file, QFile::ReadOwner);
    fake_->fileAnswers = {file};
    w->BackupTo(QStringLiteral("Access"));
    EXPECT_EQ(fake_->lastText(), QStringLiteral("系统数据文件是只读的"));
    QFile::setPermissions(dbFile_, QFileDevice::Permissions());
    fake_->fileAnswers = {dir_.filePath(QStringLiteral("other.AAccess"))};
    w->BackupTo(QStringLiteral("SQLite"));
    EXPECT_EQ(fake_->lastText(), QStringLiteral("读备份数据文件失败"));
    EXPECT_FALSE(QFileInfo::exists(dir_.filePath(QStringLiteral("other.AAccess"))));
    QFile::setPermissions(dbFile_, QFile::ReadOwner | QFile::WriteOwner);

    // The server kind: an existing file is kept when the question is cancelled.
    fake_->messages.clear();
    fake_->fileAnswers = {file};
    fake_->answers = {qv::IdCancel};
    w->BackupTo(QStringLiteral("SQL"));
    ASSERT_EQ(fake_->messages.size(), 1);
    EXPECT_EQ(fake_->messages[0].text, QStringLiteral("该目录下已经存在一个相同的文件,是否覆盖?"));
    EXPECT_EQ(fake_->fileRequests.last().filter, QStringLiteral("SQL备份文件 (*.ASQL)"));
    EXPECT_TRUE(qv::isProgramSqliteFile(file));

    // A kind that is neither reports the end at once.
    w->BackupTo(QStringLiteral("Oracle"));
    EXPECT_EQ(fake_->lastText(), QStringLiteral("备份完成,文件已经保存为"));
}

TEST_F(DbAdminWindowTest, ARestoreClosesEveryWindowAndLogsInAgainOnTheRestoredDatabase) {
    const QString backup = dir_.filePath(QStringLiteral("b.AAccess"));
    qv::backupSqliteDatabase(dbFile_, backup);
    Tfrm_DeskTop* main = loginTwice();
    ASSERT_NE(main, nullptr);
    // The program is offered under 系统管理 to the administrator of a new database.
    EXPECT_FALSE(main->tv_role->findItems(QStringLiteral("升级到PostgreSQL"), Qt::MatchExactly | Qt::MatchRecursive)
                     .isEmpty());

    renameOperators();
    auto* w = qobject_cast<Tfrm_sm_restore_mtn*>(main->OpenProgram(
        QStringLiteral("还原数据库"), QStringLiteral("frm_sm_restore_mtn"), QVariant(), QString(), false, true));
    ASSERT_NE(w, nullptr);
    fake_->fileAnswers = {backup};
    fake_->answers = {qv::IdOk};
    w->ui->btn_Restore->click();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(offeredName.size(), 2);
    EXPECT_NE(oprNames(), QStringLiteral("changed"));
    // Every window of the old login is gone.
    for (QMdiSubWindow* sub : main->MdiArea()->subWindowList())
        EXPECT_EQ(qobject_cast<Tfrm_sm_restore_mtn*>(sub->widget()), nullptr);
    EXPECT_EQ(g_DeskTop->GlobalParams.GetParam(QStringLiteral("LoginName")).toString(), QStringLiteral("admin"));
}

// ---- upgrade window ----

class UpgradeWindowTest : public DbAdminWindowTest {
protected:
    void SetUp() override {
        DbAdminWindowTest::SetUp();
        database_ = QStringLiteral("qvchg_") + QUuid::createUuid().toString(QUuid::Id128).left(16);
        TDeskTopSetup s = setup();
        s.DatabaseName = QStringLiteral("qvipact");
        desk_ = std::make_unique<TQvDeskTop>(s);
        // The embedded file under the name the run gives the database.
        desk_->DatabaseName = database_;
        QFile::copy(dbFile_, desk_->EmbeddedDatabaseFile());
        desk_->ReadConfiguration();
    }
    void TearDown() override {
        desk_.reset();
        if (qvtest::pgPort() != 0) qvtest::dropPgDatabase(database_);
        qunsetenv("PGPORT");
        DbAdminWindowTest::TearDown();
    }
    std::unique_ptr<Tfrm_chgdb> window(bool* dialogShown = nullptr) {
        auto w = std::make_unique<Tfrm_chgdb>(desk_.get());
        w->Init();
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
    qputenv("PGPORT", QByteArray::number(qvtest::pgPort()));
    auto w = window();
    EXPECT_EQ(w->stb_status[0]->text(), QStringLiteral("当前数据库:SQLite"));
    w->ui->btn_ok->click();
    EXPECT_EQ(w->result(), QDialog::Accepted) << fake_->lastText().toStdString();
    EXPECT_EQ(fake_->messages[0].text,
              QStringLiteral("在升级到PostgreSQL数据库之前请做好Sql数据库备份,是否现在就开始将系统数据库升级到PostgreSQL?"));

    const QString connStr = desk_->GlobalParams.GetParam(QStringLiteral("DBConnStr")).toString();
    EXPECT_TRUE(connStr.contains(QStringLiteral("Initial Catalog=") + database_)) << connStr.toStdString();
    EXPECT_EQ(desk_->GlobalParams.GetParam(QStringLiteral("DBType")).toString(), QStringLiteral("SQL"));
    EXPECT_EQ(gl_defines.DatabaseKind, qv::KindServer);
    const qv::DesktopSettings s = qv::readDesktopSettings(program_);
    EXPECT_EQ(s.dbType, 2);
    EXPECT_EQ(s.nameOrIp, QStringLiteral("localhost:") + QString::number(qvtest::pgPort()));
    EXPECT_EQ(s.userName, QStringLiteral("postgres"));
    EXPECT_EQ(DecryptString(s.password), QStringLiteral("secret;\"x"));

    // The next start opens the server database with the operators of the file.
    TDeskTopSetup next = setup();
    next.DatabaseName = database_;
    TQvDeskTop nextRun(next);
    nextRun.ReadConfiguration();
    const QString nextConnStr = nextRun.GlobalParams.GetParam(QStringLiteral("DBConnStr")).toString();
    EXPECT_TRUE(qv::parseConnectionString(nextConnStr).isServer());
    Tdpo_connect conn(nextConnStr);
    const qv::RecordSetPtr rows = qv::readSql(conn.GetConnection(), QStringLiteral("SELECT name FROM sm_opr ORDER BY rid"));
    QStringList names;
    for (rows->first(); !rows->eof(); rows->next()) names << rows->value(0).toString();
    EXPECT_EQ(names.join(QLatin1Char(',')), oprNames());
}

TEST_F(UpgradeWindowTest, CancelledQuestionOrDialogAndARefusedDatabaseChangeNothing) {
    const QString ini = iniText();
    const QString connStr = desk_->GlobalParams.GetParam(QStringLiteral("DBConnStr")).toString();
    const auto unchanged = [&] {
        EXPECT_EQ(iniText(), ini);
        EXPECT_EQ(desk_->GlobalParams.GetParam(QStringLiteral("DBConnStr")).toString(), connStr);
        EXPECT_EQ(desk_->GlobalParams.GetParam(QStringLiteral("DBType")).toString(), QStringLiteral("ACCESS"));
        EXPECT_EQ(gl_defines.DatabaseKind, qv::KindEmbedded);
    };
    bool shown = false;
    auto w = window(&shown);
    fake_->answers = {qv::IdCancel};
    EXPECT_FALSE(w->Upgrade(w->CurrentKind()));
    EXPECT_FALSE(shown);
    unchanged();

    w->ExecConfigDB = [](Tfrm_ConfigDB& d) {
        EXPECT_FALSE(d.ui->edt_name->isEnabled());
        d.ui->rb_default->setChecked(true);
        EXPECT_TRUE(d.ui->edt_name->isEnabled());
        EXPECT_TRUE(d.ui->edt_key->isEnabled());
        return int(QDialog::Rejected);
    };
    EXPECT_FALSE(w->Upgrade(w->CurrentKind()));
    unchanged();

    if (qvtest::pgPort() == 0) return;
    qputenv("PGPORT", QByteArray::number(qvtest::pgPort()));
    {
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
    EXPECT_EQ(fake_->lastText(), QStringLiteral("工作站数据库已经存在,不能覆盖现有数据库！"));
    unchanged();
}

TEST_F(UpgradeWindowTest, OnTheServerOnlyTheKindIsRecorded) {
    gl_defines.DatabaseKind = qv::KindServer;
    const QString ini = iniText();
    auto w = window();
    EXPECT_EQ(w->stb_status[0]->text(), QStringLiteral("当前数据库:PostgreSQL"));
    EXPECT_TRUE(w->Upgrade(w->CurrentKind()));
    EXPECT_TRUE(fake_->messages.isEmpty());
    EXPECT_EQ(desk_->GlobalParams.GetParam(QStringLiteral("DBType")).toString(), QStringLiteral("SQL"));
    EXPECT_EQ(iniText(), ini);
}

} // namespace

namespace {

// On the server the backup window writes a dump the restore accepts; a dump
// that fails shows the tool's message and leaves no file.
TEST_F(DbAdminWindowTest, BackupWindowOnTheServerWritesADumpOrNothing) {
    QVTEST_REQUIRE_PG();
    gl_defines.DatabaseKind = qv::KindServer;
    const QString database = qvtest::createPgDatabase(QStringLiteral("qvbkw"));
    const auto connStr = [](const QString& db) {
        return qv::makeConnectionString(qv::KindServer, QString(),
                                        QStringLiteral("127.0.0.1:") + QString::number(qvtest::pgPort()),
                                        QStringLiteral("postgres"), QStringLiteral("pw"), db);
    };
    struct Case {
        const char* what;
        QString database;
        bool written;
    };
    for (const Case& c : {Case{"dump", database, true}, Case{"failing dump", QStringLiteral("qv_no_such_db"), false}}) {
        SCOPED_TRACE(c.what);
        Tfrm_sm_backup_mtn w;
        TQvParameters b;
        b.SetData(bag());
        b.SetParam(QStringLiteral("DBConnStr"), connStr(c.database));
        w.SetGlobalParamstr(b.GetData());
        w.Init();
        const QString folder = dir_.filePath(QStringLiteral("服务器 备份'") + QLatin1String(c.what));
        w.ui->edt_backupdir->setText(folder);
        fake_->messages.clear();
        w.ui->btn_backup->click();
        const QString file = folder + QStringLiteral("/2025-01-12/kelstationdb(2025-01-12_14-05-09).ASQL");
        EXPECT_EQ(QFileInfo::exists(file), c.written);
        ASSERT_EQ(fake_->messages.size(), 1);
        if (c.written) {
            EXPECT_EQ(fake_->lastText(), QStringLiteral("备份成功！备份数据库文件名:") + QDir::toNativeSeparators(file));
            EXPECT_NO_THROW(qv::checkServerDump(file));
        } else {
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
    for (const Case& c : {Case{QDialog::Rejected, {}, 1}, Case{QDialog::Accepted, {QStringLiteral("数据库升级完毕.")}, 2}}) {
        QString shownKind;
        main->ExecUpgrade = [&](Tfrm_chgdb& w) {
            shownKind = w.stb_status[0]->text();
            return c.result;
        };
        fake_->messages.clear();
        EXPECT_EQ(main->OpenProgram(QStringLiteral("升级到PostgreSQL"), QStringLiteral("frm_chgdb"), QVariant(),
                                    QString(), false, true),
                  nullptr);
        EXPECT_EQ(shownKind, QStringLiteral("当前数据库:SQLite"));
        QStringList texts;
        for (const auto& m : fake_->messages)
            if (m.text == QStringLiteral("数据库升级完毕.")) texts << m.text;
        EXPECT_EQ(texts, c.messages);
        EXPECT_EQ(offeredName.size(), c.logins);
    }
}

} // namespace
