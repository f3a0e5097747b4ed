// The program's start: settings and connection string, the instance lock,
// the login loop and the exit with its backup.
#include "tests/app/startup_fixture.h"

#include "app/Desktop.h"
#include "app/dbadmin.h"
#include "core/files/desktop_settings.h"
#include "core/records/recordset.h"
#include "core/sql/connstr.h"
#include "core/sql/sqlexec.h"
#include "core/sql/sqlitebackup.h"
#include "core/sql/tablescript.h"
#include "core/utl_public.h"

#include <QApplication>
#include <QHostInfo>
#include <QLockFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSysInfo>
#include <optional>
#include <vector>

using qvtest::StartupTest;

namespace {

// Reads one value of the desk's global bag as text; a missing name gives an invalid QVariant,
// whose toString() is empty.
QString bagText(const TQvDeskTop& d, const char* name) {
    return d.GlobalParams.GetParam(QString::fromLatin1(name)).toString();
}

} // namespace

// ---- settings -------------------------------------------------------------------------------

TEST_F(StartupTest, SettingsGiveTheConnectionStringOfTheirDatabaseKind) {
    // The settings file holds the password enciphered; the quote and semicolon in it check that
    // the connection string carries them so parseConnectionString returns them unchanged.
    const QString cipher = EncryptString(QStringLiteral("s;e\"cret"));
    struct Case {
        const char* name;
        QString ini; // empty: no settings file
        QString driver;
        QString host;
        QString user;
        bool integrated;
    };
    // No file gives a server connection with integrated login; a missing dbtype or dbtype 1 gives
    // the embedded SQLite file; dbtype 2 uses the server only when a user name is set. Section and
    // key names change letter case between rows, so the reader is expected to match them without
    // case.
    const Case cases[] = {
        {"no file: local server login", QString(), QStringLiteral("QPSQL"), QString(), QString(), true},
        {"dbtype missing: embedded", QStringLiteral("[Station]\nnameorip=db1\n"), QStringLiteral("QSQLITE"), {}, {},
         false},
        {"dbtype 1: embedded", QStringLiteral("[Station]\ndbtype=1\n"), QStringLiteral("QSQLITE"), {}, {}, false},
        {"dbtype 2 with server and user",
         QStringLiteral("[station]\nNameOrIp=db1:5433\nusername=qv\npassword=%1\nDBTYPE=2\n").arg(cipher),
         QStringLiteral("QPSQL"), QStringLiteral("db1"), QStringLiteral("qv"), false},
        {"dbtype 2 without user: the server is not used", QStringLiteral("[Station]\nnameorip=db1\ndbtype=2\n"),
         QStringLiteral("QPSQL"), QString(), QString(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts with no settings file and fresh gl_defines, because the session sets
        // DatabaseKind there and a previous row's file would otherwise still be read.
        QFile::remove(program_ + QStringLiteral("/QV_Desktop.ini"));
        if (!c.ini.isEmpty()) writeIni(c.ini);
        gl_defines = TRunSettings();
        TDeskTopSetup s = setup();
        // The same name picks the embedded file, Console/inidb/qv_own.db under the program folder,
        // or the database on the server.
        s.DatabaseName = QStringLiteral("qv_own");
        TQvDeskTop desk(s);
        ASSERT_TRUE(desk.InitializeSession());
        const qv::ConnectionParams p = qv::parseConnectionString(bagText(desk, "DBconnStr"));
        EXPECT_EQ(p.driver, c.driver);
        if (p.isEmbedded()) {
            EXPECT_EQ(p.filePath, program_ + QStringLiteral("/Console/inidb/qv_own.db"));
            EXPECT_EQ(gl_defines.DatabaseKind, 1);
        } else {
            EXPECT_EQ(p.database, QStringLiteral("qv_own"));
            EXPECT_EQ(p.host, c.host);
            EXPECT_EQ(p.user, c.user);
            EXPECT_EQ(p.integrated, c.integrated);
            EXPECT_EQ(gl_defines.DatabaseKind, 0);
            // db1:5433 in NameOrIp is split into host db1 and port 5433, and the password comes
            // back deciphered.
            if (!c.user.isEmpty()) {
                EXPECT_EQ(p.port, 5433);
                EXPECT_EQ(p.password, QStringLiteral("s;e\"cret"));
            }
        }
    }
}

// Without a settings file the bag holds both paths with a trailing slash, the scripted clock's
// date as ServerDate and a fixed DBType text, while station and option values such as wid or
// Company are absent rather than empty.
TEST_F(StartupTest, GlobalBagHoldsTheDefaultsAndTheFileValues) {
    {
        QFile::remove(program_ + QStringLiteral("/QV_Desktop.ini"));
        TQvDeskTop desk(setup());
        ASSERT_TRUE(desk.InitializeSession());
        EXPECT_EQ(bagText(desk, "SvrPath"), program_ + QLatin1Char('/'));
        EXPECT_EQ(bagText(desk, "ClientPath"), program_ + QLatin1Char('/'));
        EXPECT_EQ(bagText(desk, "ServerDate"), QStringLiteral("2025-01-12"));
        EXPECT_EQ(bagText(desk, "DBType"), QStringLiteral("ACCESS"));
        EXPECT_EQ(bagText(desk, "Http"), qv::productHttp());
        EXPECT_EQ(bagText(desk, "Email"), qv::productEmail());
        for (const char* absent : {"WName", "wid", "Product", "Company", "Caption", "Server", "Client"})
            EXPECT_FALSE(desk.GlobalParams.GetParam(QString::fromLatin1(absent)).isValid()) << absent;
    }
    // LastLoginUser is already read when the desk is built, as the check before InitializeSession
    // shows; the station and option values are checked in the bag after it.
    writeIni(QStringLiteral("[Station]\ndbtype=1\nwid=3\nWName=前台\n[Option]\nLastLoginUser=lee\nCompany=某公司\n"));
    TQvDeskTop desk(setup());
    EXPECT_EQ(desk.LastLoginUser, QStringLiteral("lee"));
    ASSERT_TRUE(desk.InitializeSession());
    EXPECT_EQ(bagText(desk, "wid"), QStringLiteral("3"));
    EXPECT_EQ(bagText(desk, "WName"), QStringLiteral("前台"));
    EXPECT_EQ(bagText(desk, "Company"), QStringLiteral("某公司"));
    EXPECT_EQ(bagText(desk, "Product"), QStringLiteral("Vemra合同"));
    EXPECT_EQ(desk.WorkstationText, QStringLiteral("工作站: ") + GetLocalHostName());
}

TEST_F(StartupTest, SettingsThatCannotBeReadEndTheStartWithTheirMessage) {
    // A password value that cannot be deciphered ends Start with one critical box before any login
    // dialog, and afterwards the run holds no instance lock.
    writeIni(QStringLiteral("[Station]\ndbtype=2\nnameorip=db\nusername=u\npassword=%%%\n"));
    TProgramRun run(setup());
    EXPECT_FALSE(run.Start());
    ASSERT_EQ(fake_->messages.size(), 1);
    EXPECT_TRUE(fake_->messages[0].text.startsWith(QStringLiteral("初始化时发生错误，错误信息:")));
    EXPECT_EQ(fake_->messages[0].caption, QStringLiteral("错误!"));
    EXPECT_EQ(fake_->messages[0].icon, qv::MsgIcon::Critical);
    EXPECT_TRUE(offeredName.isEmpty());
    EXPECT_FALSE(run.HoldsInstanceLock());
}

// ---- one instance ----------------------------------------------------------------------------

namespace {

// Lets go of a lock while the run waits its second.
class ReleasingServices : public qv::ScriptedServices {
public:
    // The lock to let go of; while it is null, wait behaves as in ScriptedServices.
    QLockFile* held = nullptr;
    void wait(int ms) override {
        ScriptedServices::wait(ms);
        // The lock is freed after the scripted wait, so the run finds it free when it tries again
        // after waiting.
        if (held) held->unlock();
    }
};

} // namespace

// Another holder of qvipact.lock makes Start wait 1000 ms and then give up with the
// already-running box; no login is offered, and the settings file keeps the LastLoginUser=admin of
// the copied program folder.
TEST_F(StartupTest, ASecondRunEndsWithItsMessageAfterOneSecondsWait) {
    QDir().mkpath(lockFolder_);
    QLockFile other(lockFolder_ + QStringLiteral("/qvipact.lock"));
    ASSERT_TRUE(other.tryLock(0));
    TProgramRun run(setup());
    EXPECT_FALSE(run.Start());
    EXPECT_EQ(fake_->waitedMs, 1000);
    ASSERT_EQ(texts(), QStringList{QStringLiteral("Vemra合同 正在运行，系统在一台机器只能运行一个实例.")});
    EXPECT_EQ(fake_->messages[0].caption, QStringLiteral("信息!"));
    EXPECT_TRUE(offeredName.isEmpty());
    // The first run's lock is untouched and the settings file too.
    EXPECT_TRUE(other.isLocked());
    EXPECT_TRUE(iniText().contains(QStringLiteral("LastLoginUser=admin")));
}

TEST_F(StartupTest, ARunThatEndsDuringTheWaitLetsTheNextOneIn) {
    QDir().mkpath(lockFolder_);
    QLockFile other(lockFolder_ + QStringLiteral("/qvipact.lock"));
    ASSERT_TRUE(other.tryLock(0));
    // installServices hands back the object it replaces, which is put back after the inner block
    // so later tests see the fixture's ScriptedServices again; fake_ still points at that replaced
    // object.
    auto releasing = std::make_unique<ReleasingServices>();
    releasing->held = &other;
    auto previous = qv::installServices(std::move(releasing));
    {
        TProgramRun run(setup());
        // Start is false only because the login gets no answer; the dialog being offered once
        // shows the run got past the lock freed during the wait.
        EXPECT_FALSE(run.Start()); // the login dialog is left
        EXPECT_EQ(offeredName.size(), 1);
        // Messages are read from the installed ReleasingServices, not through fake_.
        EXPECT_TRUE(static_cast<qv::ScriptedServices&>(qv::services()).messages.isEmpty());
    }
    qv::installServices(std::move(previous));
}

TEST_F(StartupTest, ALockLeftByACrashedRunDoesNotBlock) {
    QDir().mkpath(lockFolder_);
    // What QLockFile leaves behind when its process dies: a process number
    // that no process has, with this program's name and host.
    QFile stale(lockFolder_ + QStringLiteral("/qvipact.lock"));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write(QByteArray::number(0x7ffffff0) + '\n' + QCoreApplication::applicationName().toUtf8() + '\n' +
                QSysInfo::machineHostName().toUtf8() + '\n');
    stale.close();
    TProgramRun run(setup());
    answers << qvtest::LoginAnswer{QStringLiteral("admin"), QString()};
    // QLockFile takes over a lock whose process no longer exists on this host, so the run starts
    // without the one-second wait and keeps the lock.
    ASSERT_TRUE(run.Start());
    EXPECT_EQ(fake_->waitedMs, 0);
    EXPECT_TRUE(run.HoldsInstanceLock());
}

// ---- login loop ------------------------------------------------------------------------------

TEST_F(StartupTest, AdminWithAnEmptyPasswordReachesTheMainWindow) {
    TProgramRun run(setup());
    answers << qvtest::LoginAnswer{QStringLiteral("admin"), QString()};
    ASSERT_TRUE(run.Start());
    ASSERT_NE(run.MainWindow(), nullptr);
    EXPECT_TRUE(run.MainWindow()->isVisible());
    // The dialog offers the last login name from the copied settings (admin) and the operator
    // names from the database, here admin alone.
    EXPECT_EQ(offeredName, QStringList{QStringLiteral("admin")});
    EXPECT_EQ(offeredList.value(0), QStringList{QStringLiteral("admin")});
    ASSERT_NE(g_DeskTop, nullptr);
    // Opr holds the operator's id as text and OprName the operator's display name; the empty
    // password is kept on the desk.
    EXPECT_EQ(bagText(*g_DeskTop, "Opr"), QStringLiteral("1"));
    EXPECT_EQ(bagText(*g_DeskTop, "LoginName"), QStringLiteral("admin"));
    EXPECT_EQ(bagText(*g_DeskTop, "OprName"), QStringLiteral("系统管理员"));
    EXPECT_EQ(g_DeskTop->Password, QString());
    // The contract window opens after the login; until it is built the
    // launcher says so.
    EXPECT_EQ(texts(), QStringList{QStringLiteral("[(销售/采购)合同设置] 功能未注册!")});
}

TEST_F(StartupTest, AWrongPasswordShowsItsMessageAndTheDialogAgainWithTheLastLoginName) {
    writeIni(QStringLiteral("[Station]\ndbtype=1\n[Option]\nLastLoginUser=nobody\n"));
    TProgramRun run(setup());
    // A wrong password, then an unknown name, then the name in other letter case: each failure
    // raises its box and the dialog again, which each time offers the name from the settings
    // (nobody), not the one last typed.
    answers << qvtest::LoginAnswer{QStringLiteral("admin"), QStringLiteral("x")}
            << qvtest::LoginAnswer{QStringLiteral("ghost"), QString()}
            << qvtest::LoginAnswer{QStringLiteral("ADMIN"), QString()};
    ASSERT_TRUE(run.Start());
    EXPECT_EQ(offeredName, QStringList(3, QStringLiteral("nobody")));
    // At least two, because boxes raised after the login may follow the two failure boxes.
    ASSERT_GE(fake_->messages.size(), 2);
    EXPECT_EQ(fake_->messages[0].text, QStringLiteral("用户密码输入错误！"));
    EXPECT_EQ(fake_->messages[0].caption, QStringLiteral("信息"));
    EXPECT_EQ(fake_->messages[1].text, QStringLiteral("用户名输入错误！"));
    // The login code matches without letter case; the name given is the one kept.
    EXPECT_EQ(bagText(*g_DeskTop, "LoginName"), QStringLiteral("ADMIN"));
}

// A database that cannot be opened is said in one error box naming the file
// or the server and the reason, and the run ends with a failure status; the
// file is left as it was (a missing one is never created).
TEST_F(StartupTest, ADatabaseThatCannotBeOpenedIsSaidAndEndsTheRunWithAFailure) {
    // The real database is read first so the truncated row can be cut from it.
    const QString path = program_ + QStringLiteral("/Console/inidb/qvipact.db");
    QFile original(path);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray database = original.readAll();
    original.close();
    struct Case {
        const char* what;
        std::optional<QByteArray> bytes; // nullopt: no file
        QString why;
    };
    // Each row gives the expected reason: no file, bytes that are not a SQLite database, a file
    // cut to half its size, and an empty file each have their own text after the shared
    // start-error prefix.
    const std::vector<Case> cases = {
        {"missing file", std::nullopt, QStringLiteral("无法打开数据库文件 %1: 文件不存在").arg(path)},
        {"random bytes", QByteArray(8192, '\x9c'),
         QStringLiteral("无法打开数据库文件 %1: 文件不是数据库").arg(path)},
        {"text file", QByteArray("合同\n"),
         QStringLiteral("无法打开数据库文件 %1: 文件不是数据库").arg(path)},
        {"truncated file", database.left(database.size() / 2),
         QStringLiteral("无法打开数据库文件 %1: 文件不完整，数据库已损坏").arg(path)},
        {"0-byte file", QByteArray(),
         QStringLiteral("无法打开数据库文件 %1: 文件是空的，不是数据库").arg(path)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fake_->messages.clear();
        QFile::remove(path);
        if (c.bytes) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(*c.bytes);
        }
        {
            // The run is destroyed before the checks, so the file is looked at after the run let
            // it go and g_DeskTop after the run is gone.
            TProgramRun run(setup());
            EXPECT_FALSE(run.Start());
            EXPECT_EQ(run.ExitCode(), 1);
        }
        EXPECT_TRUE(offeredName.isEmpty());
        ASSERT_EQ(fake_->messages.size(), 1);
        EXPECT_EQ(fake_->messages[0].text, QStringLiteral("启动时发生错误，错误信息:") + c.why);
        EXPECT_EQ(fake_->messages[0].caption, QStringLiteral("错误!"));
        QFile after(path);
        // The file must still exist exactly when it existed before, and its bytes are compared so
        // opening it neither created, repaired nor shortened it.
        EXPECT_EQ(after.exists(), c.bytes.has_value());
        if (c.bytes && after.open(QIODevice::ReadOnly)) {
            EXPECT_EQ(after.readAll(), *c.bytes);
        }
        EXPECT_EQ(g_DeskTop, nullptr);
    }

    // A server that does not answer, through the whole run.
    fake_->messages.clear();
    // Port 1 on the loopback address is expected to refuse the connection; RunProgram goes through
    // the whole run and gives back its exit code.
    writeIni(QStringLiteral("[Station]\nnameorip=127.0.0.1:1\nusername=qv\npassword=%1\ndbtype=2\n")
                 .arg(EncryptString(QStringLiteral("x"))));
    TDeskTopSetup s = setup();
    s.DatabaseName = QStringLiteral("qv_none");
    EXPECT_EQ(RunProgram(s), 1);
    ASSERT_EQ(fake_->messages.size(), 1);
    EXPECT_EQ(fake_->messages[0].text,
              QStringLiteral("启动时发生错误，错误信息:无法连接数据库服务器 127.0.0.1:1(数据库 qv_none): "
                             "服务器无法访问，请检查服务器名称、端口和网络连接"));
}

// With no answers the dialog gives Rejected at once: exit code 0, no box, the settings file
// unchanged, no backup folder and g_DeskTop cleared.
TEST_F(StartupTest, LeavingTheLoginEndsTheRunWithoutWritingAnything) {
    const QString before = iniText();
    {
        TProgramRun run(setup());
        EXPECT_FALSE(run.Start());
        EXPECT_EQ(run.ExitCode(), 0);
    }
    EXPECT_EQ(offeredName.size(), 1);
    EXPECT_TRUE(fake_->messages.isEmpty());
    EXPECT_EQ(iniText(), before);
    EXPECT_FALSE(QDir(program_ + QStringLiteral("/Databasebak")).exists());
    EXPECT_EQ(g_DeskTop, nullptr);
    // The lock is gone with the run.
    QLockFile next(lockFolder_ + QStringLiteral("/qvipact.lock"));
    // tryLock(0) succeeding shows the lock file was let go when the run was destroyed.
    EXPECT_TRUE(next.tryLock(0));
}

// ---- exit -------------------------------------------------------------------------------------

TEST_F(StartupTest, ExitAsksAndOnNoKeepsRunning) {
    TProgramRun run(setup());
    answers << qvtest::LoginAnswer{QStringLiteral("admin"), QString()};
    ASSERT_TRUE(run.Start());
    fake_->messages.clear();
    // The scripted No to the exit question makes close() return false and keeps the desk and
    // writes no backup.
    fake_->answers << qv::IdNo;
    EXPECT_FALSE(run.MainWindow()->close());
    ASSERT_EQ(texts(), QStringList{QStringLiteral("请确认退出Vemra合同软件!")});
    EXPECT_EQ(fake_->messages[0].caption, QStringLiteral("确认!"));
    EXPECT_EQ(fake_->messages[0].icon, qv::MsgIcon::Question);
    EXPECT_NE(g_DeskTop, nullptr);
    EXPECT_FALSE(QDir(program_ + QStringLiteral("/Databasebak")).exists());
}

TEST_F(StartupTest, ExitOnTheEmbeddedDatabaseWritesADatedConsistentBackupAndTheLoginName) {
    const QString bak = program_ + QStringLiteral("/Databasebak/");
    // Before exit the dated folders are 2024-12-31, 2025-01-01 and 2025-01-02; after it the test
    // expects 2025-01-02, the new 2025-01-12 of the scripted clock and notadate, so the two oldest
    // dated folders go and a name that is not a date stays.
    for (const char* d : {"2025-01-01", "2025-01-02", "2024-12-31", "notadate"}) QDir().mkpath(bak + QLatin1String(d));
    writeIni(QStringLiteral("[Station]\ndbtype=1\n[Option]\nLastLoginUser=nobody\n"));
    TProgramRun run(setup());
    answers << qvtest::LoginAnswer{QStringLiteral("admin"), QString()};
    ASSERT_TRUE(run.Start());
    fake_->messages.clear();
    QStringList statuses;
    // Set after Start so only the exit's status texts are collected.
    g_DeskTop->OnStatus = [&](int, const QString& t) { statuses << t; };
    EXPECT_TRUE(run.MainWindow()->close());
    EXPECT_EQ(g_DeskTop, nullptr);
    EXPECT_EQ(statuses, (QStringList{QStringLiteral("正在备份数据库，请稍候......"), QStringLiteral("正在退出，请稍候......")}));

    EXPECT_EQ(QDir(bak).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("2025-01-02"), QStringLiteral("2025-01-12"), QStringLiteral("notadate")}));
    // The copy's name joins the database base name with the scripted clock, 2025-01-12 14:05:09
    // written as 2025-01-12_14-05-09, and the .AAccess suffix.
    const QString copy = bak + QStringLiteral("2025-01-12/qvipact(2025-01-12_14-05-09).AAccess");
    ASSERT_TRUE(QFile::exists(copy));
    // Hidden files are listed too, so no journal or temporary file may stay beside the copy.
    EXPECT_EQ(QDir(bak + QStringLiteral("2025-01-12")).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("qvipact(2025-01-12_14-05-09).AAccess")});
    {
        // Opening the copy on its own connection and reading the operator code shows it is a
        // usable database; the block ends db and the query before removeDatabase, which Qt warns
        // about while a connection is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bakcheck"));
        db.setDatabaseName(copy);
        ASSERT_TRUE(db.open());
        QSqlQuery q(QStringLiteral("select code from sm_opr"), db);
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), QStringLiteral("admin"));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bakcheck"));
    EXPECT_TRUE(iniText().contains(QStringLiteral("LastLoginUser=admin")));
    EXPECT_EQ(texts(), QStringList{QStringLiteral("请确认退出Vemra合同软件!")});
}

TEST_F(StartupTest, ABackupFolderThatCannotBeMadeIsReportedAndTheExitGoesOn) {
    // A plain file named blocked makes a backup folder under it impossible to create; the warning
    // comes as the second box after the exit question, and LastLoginUser is still written.
    QFile blocker(program_ + QStringLiteral("/blocked"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    writeIni(QStringLiteral("[Station]\ndbtype=1\n[Option]\nAutobackDBDir=%1/blocked/bak\n").arg(program_));
    TProgramRun run(setup());
    answers << qvtest::LoginAnswer{QStringLiteral("admin"), QString()};
    ASSERT_TRUE(run.Start());
    fake_->messages.clear();
    EXPECT_TRUE(run.MainWindow()->close());
    ASSERT_EQ(fake_->messages.size(), 2);
    EXPECT_EQ(fake_->messages[1].text,
              QStringLiteral("备份文件夹") + program_ + QStringLiteral("/blocked/bak/2025-01-12/不存在！"));
    EXPECT_EQ(fake_->messages[1].icon, qv::MsgIcon::Warning);
    EXPECT_TRUE(iniText().contains(QStringLiteral("LastLoginUser=admin")));
}

// The embedded database holds every operator's password cipher and every
// contract. A file an earlier version made readable to all is its owner's
// from the start on, and so are the journals SQLite makes beside it while the
// program runs, and the exit copy.
TEST_F(StartupTest, TheDatabaseItsJournalsAndTheExitCopyAreTheirOwnersOnly) {
    const qvtest::UsualUmask umask;
    writeIni(QStringLiteral("[Station]\ndbtype=1\n"));
    const QString live = program_ + QStringLiteral("/Console/inidb/qvipact.db");
    // The file is first made readable by group and others, so the 0600 seen after Start shows the
    // start narrowed it.
    ASSERT_TRUE(QFile::setPermissions(live, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                                QFile::ReadOther));
    TProgramRun run(setup());
    answers << qvtest::LoginAnswer{QStringLiteral("admin"), QString()};
    ASSERT_TRUE(run.Start());
    EXPECT_EQ(qvtest::modeOf(live), 0600);
    EXPECT_EQ(qvtest::modeOf(live + QStringLiteral("-wal")), 0600);
    EXPECT_EQ(qvtest::modeOf(live + QStringLiteral("-shm")), 0600);
    EXPECT_TRUE(run.MainWindow()->close());
    EXPECT_EQ(
        qvtest::modeOf(program_ + QStringLiteral("/Databasebak/2025-01-12/qvipact(2025-01-12_14-05-09).AAccess")),
        0600);
}

// What killed jobs left beside the embedded database file goes with a
// restore, a backup and a start: under this version's names and under those
// earlier versions gave them (a restore of those left a copy with two dots in
// front), each with its journals. The files of a job whose process still runs
// (a second program on the same folder, in the middle of a restore) stay, and
// so does every name no version made.
TEST_F(StartupTest, LeftoversOfKilledJobsOfEveryVersionGoWithARestoreABackupAndAStart) {
    writeIni(QStringLiteral("[Station]\ndbtype=1\n"));
    const QString inidb = program_ + QStringLiteral("/Console/inidb/");
    const QString live = inidb + QStringLiteral("qvipact.db");
    // A backup taken before any leftovers are written serves as the restore's source.
    const QString backup = dir_.path() + QStringLiteral("/b.AAccess");
    qv::backupSqliteDatabase(live, backup);
    // A process number no process has, and this process's own.
    const QString dead = QStringLiteral("2147480000");
    const QString alive = QString::number(QCoreApplication::applicationPid());
    const QString id32 = QStringLiteral("0123456789abcdef0123456789abcdef");
    QStringList gone;
    // Five part names with a dead process number or the older forms with only a 12- or 32-digit
    // hex id, including the double-dot names a restore of those left, each bare and with -journal,
    // -wal and -shm: 20 files to be removed.
    for (const QString& part : QStringList{".qvipact.db." + dead + "-0123456789ab.part", ".qvipact.db.0123456789ab.part",
                                           ".qvipact.db." + id32 + ".part",
                                           "..qvipact.db." + dead + "-0123456789ab.part." + dead + "-456789abcdef.part",
                                           "..qvipact.db.0123456789ab.part." + id32 + ".part"})
        for (const char* journal : {"", "-journal", "-wal", "-shm"})
            gone << part + QLatin1String(journal);
    // Kept: names carrying this process's number, two parts with different process numbers, three
    // leading dots, a double dot with one part, upper-case hex, extra suffixes such as .bak or
    // -wal2, a word for the id, and .bak before the id.
    QStringList kept = {
        "..qvipact.db." + alive + "-0123456789ab.part." + alive + "-456789abcdef.part",
        "..qvipact.db." + alive + "-0123456789ab.part." + alive + "-456789abcdef.part-journal",
        ".qvipact.db." + alive + "-fedcba987654.part-wal",
        "..qvipact.db." + dead + "-0123456789ab.part.2147480001-456789abcdef.part",
        "...qvipact.db." + dead + "-0123456789ab.part." + dead + "-456789abcdef.part",
        "..qvipact.db." + dead + "-0123456789ab.part",
        ".qvipact.db." + dead + "-0123456789AB.part",
        ".qvipact.db." + dead + "-0123456789ab.part.bak",
        ".qvipact.db." + dead + "-0123456789ab.part-wal2",
        ".qvipact.db.notes.part",
        ".qvipact.db.bak." + dead + "-0123456789ab.part",
    };
    // Sorted to match the sorted folder listing below.
    kept.sort();
    const std::vector<std::pair<const char*, std::function<void()>>> jobs = {
        {"restore",
         [&] {
             qv::restoreEmbeddedDatabase(backup, live,
                                         program_ + QStringLiteral("/Console/") + QLatin1String(qv::kCreateSqlFolder));
         }},
        {"backup", [&] { qv::backupSqliteDatabase(live, dir_.path() + QStringLiteral("/c.AAccess")); }},
        // Up to the login, which is left.
        {"start", [&] { EXPECT_FALSE(TProgramRun(setup()).Start()); }},
    };
    for (const auto& [what, job] : jobs) {
        SCOPED_TRACE(what);
        // Every job starts from all 31 files written anew, since the previous job removed the 20
        // that must go.
        for (const QString& name : gone + kept) {
            QFile f(inidb + name);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("left");
        }
        job();
        qv::closeIdleConnections();
        // Only names starting with a dot are listed, so the live database and its own journals are
        // left out; QDir::Hidden is needed because such names are hidden files on Unix.
        QStringList left = QDir(inidb).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden);
        left.sort();
        // Joined into single strings so a failure prints both whole lists.
        EXPECT_EQ(left.join(QLatin1Char('\n')).toStdString(), kept.join(QLatin1Char('\n')).toStdString());
    }
}

// On the server database: the login from the settings' server section, and
// nothing backed up at exit.
TEST_F(StartupTest, ServerDatabaseLogsInAndBacksNothingUp) {
    // The test needs a PostgreSQL server and is skipped without one.
    QVTEST_REQUIRE_PG();
    const QString name = qvtest::createPgDatabase(QStringLiteral("startup"));
    const QString server = QStringLiteral("127.0.0.1:%1").arg(qvtest::pgPort());
    // Kind 0 is the server kind, as the DatabaseKind check below expects; the console prepares the
    // new database before the run.
    const QString connStr = qv::makeConnectionString(0, program_, server, QStringLiteral("postgres"), QString(), name);
    ASSERT_TRUE(qvtest::makeConsole(connStr)->Initialize());
    writeIni(QStringLiteral("[Station]\nnameorip=%1\nusername=postgres\npassword=\ndbtype=2\n[Option]\nLastLoginUser=x\n")
                 .arg(server));
    {
        TDeskTopSetup s = setup();
        s.DatabaseName = name;
        TProgramRun run(s);
        answers << qvtest::LoginAnswer{QStringLiteral("admin"), QString()};
        ASSERT_TRUE(run.Start());
        EXPECT_EQ(offeredList.value(0), QStringList{QStringLiteral("admin")});
        EXPECT_EQ(gl_defines.DatabaseKind, 0);
        EXPECT_TRUE(run.MainWindow()->close());
    }
    // No Databasebak folder shows nothing was backed up for the server database, while the login
    // name is still written.
    EXPECT_FALSE(QDir(program_ + QStringLiteral("/Databasebak")).exists());
    EXPECT_TRUE(iniText().contains(QStringLiteral("LastLoginUser=admin")));
    qvtest::dropPgDatabase(name);
}
