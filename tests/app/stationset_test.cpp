// The database login of the settings window without the window: what it
// builds from its fields, how it tests a server or the embedded file, and the
// console run that creates a new database.
#include "app/stationset.h"
#include "app/uGlobal.h"
#include "core/files/desktop_settings.h"
#include "core/files/gl_defines.h"
#include "core/records/QvParameters.h"
#include "core/sql/connstr.h"
#include "core/sql/dbcreate.h"
#include "core/sql/dpo_connect.h"
#include "core/sql/sqlexec.h"
#include "core/ui/services.h"
#include "core/utl_public.h"
#include "tests/app/dbcreate_fixture.h"
#include "tests/support/dbfixture.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

using namespace qvtest;

namespace {

// Builds the loopback address in the "host:port" form that Data Source takes, with the port of the
// test cluster, so the server tests reach the same cluster as the fixtures.
QString serverHost() {
    return QStringLiteral("127.0.0.1:") + QString::number(pgPort());
}

// A bag as the launcher hands it over: the program folder.
QVariant programBag(const QString& folder) {
    // Both paths get a trailing slash, so code that appends file names to them finds the copied
    // InitData; GetData turns the bag into the QVariant form that createStationDatabase takes.
    TQvParameters bag;
    bag.SetParam(QStringLiteral("SvrPath"), QString(folder + QLatin1Char('/')));
    bag.SetParam(QStringLiteral("ClientPath"), QString(folder + QLatin1Char('/')));
    return bag.GetData();
}

// A database name of this test alone on the shared cluster.
QString uniqueDatabaseName() {
    // Id128 gives 32 hex digits with no braces or hyphens, so the name needs no quoting, and each
    // call gives a new name, so runs that share the cluster never meet an older database.
    return QStringLiteral("qvstation_") + QUuid::createUuid().toString(QUuid::Id128);
}

// The connection string the next start builds from the folder's settings.
QString nextStartConnStr(const QString& folder, const QString& databaseName) {
    // The global run settings are saved and put back after reading the configuration, so each case
    // and later test starts from the same globals whatever the start-up reading changed.
    const TRunSettings saved = gl_defines;
    TDeskTopSetup setup;
    setup.ProgramFolder = folder;
    setup.LockFolder = folder + QStringLiteral("/lock");
    setup.DatabaseName = databaseName;
    // The start-up object is built on the temporary folder and its lock subfolder, and
    // ReadConfiguration turns the written [Station] keys into DBConnStr in GlobalParams.
    TQvDeskTop next(setup);
    next.ReadConfiguration();
    gl_defines = saved;
    return next.GlobalParams.GetParam(QStringLiteral("DBConnStr")).toString();
}

// Opens its own connection and counts the rows that the query returns; the create test uses it to
// see the seeded operator and subsystem rows.
int rowCount(const QString& connStr, const QString& sql) {
    Tdpo_connect conn(connStr);
    return qv::readSql(conn.GetConnection(), sql)->recordCount();
}

} // namespace

// Kind texts match without regard to case ("postgresql" is the server); an empty or unknown text
// gives kind -1 and settings code 1, the same code as SQLite, and code 0 is also shown as SQLite.
TEST(StationKinds, DropDownTextsAndSettingsCodes) {
    EXPECT_EQ(qv::stationKinds(), (QStringList{QStringLiteral("PostgreSQL"), QStringLiteral("SQLite")}));
    struct Case {
        QString text;
        int kind;
        int dbType;
    };
    for (const Case& c : {Case{QStringLiteral("PostgreSQL"), qv::KindServer, 2},
                          Case{QStringLiteral("postgresql"), qv::KindServer, 2},
                          Case{QStringLiteral("SQLite"), qv::KindEmbedded, 1},
                          Case{QString(), -1, 1}, Case{QStringLiteral("MS SQLServer"), -1, 1}}) {
        EXPECT_EQ(qv::stationKindOf(c.text), c.kind) << c.text.toStdString();
        EXPECT_EQ(qv::stationDbType(c.text), c.dbType) << c.text.toStdString();
    }
    EXPECT_EQ(qv::stationKindText(2), QStringLiteral("PostgreSQL"));
    EXPECT_EQ(qv::stationKindText(1), QStringLiteral("SQLite"));
    EXPECT_EQ(qv::stationKindText(0), QStringLiteral("SQLite"));
}

// What the window tests is what the next start connects with: the fields
// written to [Station] and read back as the start-up reads them give the same
// connection string.
TEST(StationConnectionString, IsWhatTheNextStartBuildsFromTheWrittenSettings) {
    QTemporaryDir folder;
    struct Case {
        const char* what;
        QString kind, server, user, password;
        QString expected; // empty: only the round trip is checked
    };
    // The embedded case expects this file path in the string whatever server, user and password
    // the fields hold.
    const QString dbFile = qv::embeddedDatabasePath(folder.path(), QStringLiteral("qvipact"));
    const std::vector<Case> cases = {
        {"server login", QStringLiteral("PostgreSQL"), QStringLiteral("db.local:5433"), QStringLiteral("sa"),
         QStringLiteral("pw"),
         QStringLiteral("Provider=QPSQL;Password=pw;Persist Security Info=False;User ID=sa;Initial "
                        "Catalog=qvipact;Data Source=db.local:5433")},
        {"all empty: the operating-system user on the local socket", QStringLiteral("PostgreSQL"), {}, {}, {},
         QStringLiteral(
             "Provider=QPSQL;Integrated Security=SSPI;Persist Security Info=False;Initial Catalog=qvipact")},
        {"a server without a user is not used", QStringLiteral("PostgreSQL"), QStringLiteral("srv"), {},
         QStringLiteral("pw"),
         QStringLiteral(
             "Provider=QPSQL;Integrated Security=SSPI;Persist Security Info=False;Initial Catalog=qvipact")},
        {"password with separators and Chinese", QStringLiteral("PostgreSQL"), QStringLiteral("srv"),
         QStringLiteral("张三"), QStringLiteral(" a;b\"c=密 "), {}},
        {"embedded file whatever the fields say", QStringLiteral("SQLite"), QStringLiteral("srv"),
         QStringLiteral("sa"), QStringLiteral("pw"),
         QStringLiteral("Provider=QSQLITE;Data Source=") + dbFile + QStringLiteral(";Persist Security Info=False;")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The same folder is reused, so each case's write replaces the previous case's login
        // before the round trip reads it back.
        const QString built = qv::stationConnectionString(c.kind, folder.path(), c.server, c.user, c.password,
                                                          QStringLiteral("qvipact"));
        if (!c.expected.isEmpty()) {
            EXPECT_EQ(built, c.expected);
        }
        // The dbtype written comes from the kind text, so the SQLite case stores 1 and the next
        // start builds the embedded string from it.
        ASSERT_TRUE(qv::writeStationLogin(folder.path(), {c.server, c.user, c.password, qv::stationDbType(c.kind)}));
        const qv::DesktopSettings s = qv::readDesktopSettings(folder.path());
        // The password is stored enciphered, and DecryptString must give back exactly the typed
        // text, including the leading and trailing blanks and the separators.
        EXPECT_EQ(DecryptString(s.password), c.password);
        // For an empty password it compares with "x" instead, so the check can only fail when a
        // non-empty password is stored as plain text.
        EXPECT_NE(s.password, c.password.isEmpty() ? QStringLiteral("x") : c.password) << "stored enciphered";
        // This is the key check: the start-up reading of the written file must give the same
        // string that the window builds and tests.
        EXPECT_EQ(nextStartConnStr(folder.path(), QStringLiteral("qvipact")), built);
        const qv::ConnectionParams p = qv::parseConnectionString(built);
        // Integrated and embedded strings carry no password, so only an explicit server login is
        // parsed back; the case with ";", '"' and '=' shows the string quotes them so that parsing
        // gives the whole password.
        if (p.isServer() && !p.integrated) {
            EXPECT_EQ(p.password, c.password);
        }
    }
    // A kind that is neither offered text gives an empty string, which the server check treats as
    // unreachable.
    EXPECT_EQ(qv::stationConnectionString(QStringLiteral("Oracle"), folder.path(), QStringLiteral("s"),
                                          QStringLiteral("u"), QStringLiteral("p"), QStringLiteral("qvipact")),
              QString());
}

// Writing the login keeps the other keys and sections of the file.
TEST(StationConnectionString, WritingTheLoginKeepsTheRestOfTheFile) {
    QTemporaryDir folder;
    QFile f(qv::desktopIniPath(folder.path()));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file is written by hand with CRLF line ends, a Chinese station name and a second
    // section, to show that rewriting the login keeps these keys as they are.
    f.write("[Station]\r\ndbtype=1\r\nwid=7\r\nWName=前台\r\n[Option]\r\nLastLoginUser=zhang\r\n");
    f.close();
    // Writing dbtype 2 must replace the 1 already in the file and leave wid, WName and
    // LastLoginUser alone.
    ASSERT_TRUE(qv::writeStationLogin(
        folder.path(), {QStringLiteral("srv"), QStringLiteral("sa"), QStringLiteral("pw"), 2}));
    const qv::DesktopSettings s = qv::readDesktopSettings(folder.path());
    EXPECT_EQ(s.dbType, 2);
    EXPECT_EQ(s.wid, 7);
    EXPECT_EQ(s.wName, QStringLiteral("前台"));
    EXPECT_EQ(s.lastLoginUser, QStringLiteral("zhang"));
    EXPECT_EQ(s.nameOrIp, QStringLiteral("srv"));
    EXPECT_EQ(s.userName, QStringLiteral("sa"));
    // Comparing with EncryptString of the same text holds only because enciphering "pw" gives the
    // same result each time.
    EXPECT_EQ(s.password, EncryptString(QStringLiteral("pw")));
}

// The short connection tests keep their time-out on the maintenance database
// too.
TEST(StationServerCheck, TheTimeOutReachesTheMaintenanceDatabase) {
    // makeConnectionString is given no folder because a server login does not use one; the
    // time-out is then added to the finished string.
    const QString timed = qv::withConnectTimeout(
        qv::makeConnectionString(qv::KindServer, QString(), QStringLiteral("srv"), QStringLiteral("sa"),
                                 QStringLiteral("pw"), QStringLiteral("qvipact")),
        qv::kStationConnectTimeout);
    // The maintenance string swaps the catalog for "postgres" but must keep the short time-out, or
    // a check against a dead server would wait for the default.
    const qv::ConnectionParams master = qv::parseConnectionString(qv::maintenanceConnStr(timed));
    EXPECT_EQ(master.database, QStringLiteral("postgres"));
    EXPECT_EQ(qv::connectTimeoutOf(master), qv::kStationConnectTimeout);
    // A string with no time-out reports 0.
    EXPECT_EQ(qv::connectTimeoutOf(qv::parseConnectionString(QStringLiteral("Provider=QPSQL;"))), 0);
}

// Mode 0 asks only whether the server answers; mode 1 also asks whether the named database is
// there, so a missing name is reachable under 0 but missing under 1.
TEST(StationServerCheck, ServerAnswersDatabaseMissingOrThere) {
    QVTEST_REQUIRE_PG();
    TempDatabase pg(Backend::Postgres);
    const QString missing = uniqueDatabaseName();
    const QString login = qv::stationConnectionString(QStringLiteral("PostgreSQL"), QString(), serverHost(),
                                                      QStringLiteral("postgres"), QStringLiteral("pw"), missing);
    EXPECT_EQ(qv::checkStationServer(login, missing, 0), qv::StationReachable);
    EXPECT_EQ(qv::checkStationServer(login, missing, 1), qv::StationDatabaseMissing);
    // testStationConnection opens the named database itself, so it fails for a missing database
    // even though the server answers.
    EXPECT_FALSE(qv::testStationConnection(login));
    EXPECT_EQ(qv::checkStationServer(login, pg.name(), 1), qv::StationReachable);
    EXPECT_TRUE(qv::testStationConnection(pg.connStr()));

    // Port 1 on the loopback refuses at once, so both modes report unreachable without waiting for
    // the time-out.
    const QString refused =
        qv::stationConnectionString(QStringLiteral("PostgreSQL"), QString(), QStringLiteral("127.0.0.1:1"),
                                    QStringLiteral("postgres"), QStringLiteral("pw"), pg.name());
    for (int mode : {0, 1})
        EXPECT_EQ(qv::checkStationServer(refused, pg.name(), mode), qv::StationUnreachable);
    EXPECT_FALSE(qv::testStationConnection(refused));
    // An empty connection string counts as unreachable in place of an error.
    EXPECT_EQ(qv::checkStationServer(QString(), pg.name(), 0), qv::StationUnreachable);
    EXPECT_FALSE(qv::testStationConnection(QString()));
}

// The program folder plays the server of the embedded file: it always answers;
// the database is there when the file exists and opens; testing never makes
// the file.
TEST(StationServerCheck, EmbeddedFileMissingThereOrBroken) {
    QTemporaryDir folder;
    const QString connStr = qv::stationConnectionString(QStringLiteral("SQLite"), folder.path(), {}, {}, {},
                                                        QStringLiteral("qvipact"));
    const QString file = qv::embeddedDatabasePath(folder.path(), QStringLiteral("qvipact"));
    EXPECT_EQ(qv::checkStationServer(connStr, QStringLiteral("qvipact"), 0), qv::StationReachable);
    EXPECT_EQ(qv::checkStationServer(connStr, QStringLiteral("qvipact"), 1), qv::StationDatabaseMissing);
    EXPECT_FALSE(qv::testStationConnection(connStr));
    // The checks above must not create the file as a side effect of opening it.
    EXPECT_FALSE(QFileInfo::exists(file));

    // The parent folder is created first; 4096 bytes of 'x' are not a SQLite file, so opening
    // fails and mode 1 reports unreachable instead of missing.
    QDir().mkpath(QFileInfo(file).absolutePath());
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    }
    EXPECT_EQ(qv::checkStationServer(connStr, QStringLiteral("qvipact"), 1), qv::StationUnreachable);
    EXPECT_FALSE(qv::testStationConnection(connStr));

    // The broken file is removed so that createEmbeddedDatabase makes a real one that then opens.
    QFile::remove(file);
    qv::createEmbeddedDatabase(connStr);
    EXPECT_EQ(qv::checkStationServer(connStr, QStringLiteral("qvipact"), 1), qv::StationReachable);
    EXPECT_TRUE(qv::testStationConnection(connStr));
}

// The console run creates and initialises a missing database and refuses an
// existing one, which keeps its data: on the server and, as well, for the
// embedded file, which the table step would otherwise empty.
class StationCreate : public ::testing::TestWithParam<Backend> {};

TEST_P(StationCreate, CreatesAMissingDatabaseAndNeverOverwritesOne) {
    const bool server = GetParam() == Backend::Postgres;
    if (server) QVTEST_REQUIRE_PG();
    // Scripted services collect the messages that would go to dialogs, so the run can be checked
    // without a user.
    qv::ScopedScriptedServices ui;
    QTemporaryDir folder;
    // The shipped InitData is copied into the temporary folder, and the bag points the run at this
    // folder.
    copyShippedFolder(QStringLiteral("Console/InitData"), folder.path());
    // The SQLite file lives in the per-test temporary folder, so a fixed name is enough; the
    // server needs a fresh name.
    const QString name = server ? uniqueDatabaseName() : QStringLiteral("qvipact");
    const QString connStr = qv::stationConnectionString(
        server ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite"), folder.path(),
        server ? serverHost() : QString(), server ? QStringLiteral("postgres") : QString(),
        server ? QStringLiteral("pw") : QString(), name);

    // On failure, the message count and the last text show where the run stopped.
    ASSERT_TRUE(qv::createStationDatabase(programBag(folder.path()), connStr, name))
        << ui->messages.size() << " " << ui->lastText().toStdString();
    EXPECT_EQ(ui->lastText(), QStringLiteral("初始化完成, 默认登录用户为: Admin, 密码为空 !"));
    EXPECT_EQ(rowCount(connStr, QStringLiteral("select rid from sm_opr where code='admin'")), 1);
    EXPECT_GT(rowCount(connStr, QStringLiteral("select rid from sm_opr_subsystem")), 0);

    // The messages are cleared so that the refused second run is judged on its own messages alone.
    ui->messages.clear();
    EXPECT_FALSE(qv::createStationDatabase(programBag(folder.path()), connStr, name));
    ASSERT_EQ(ui->messages.size(), 2);
    EXPECT_EQ(ui->messages[0].text, QStringLiteral("工作站数据库已经存在,不能覆盖现有数据库！"));
    EXPECT_EQ(ui->messages[1].text, QStringLiteral("建立数据库:") + name + QStringLiteral("失败，现在退出."));
    EXPECT_EQ(ui->messages[1].caption, QStringLiteral("信息!"));
    // One admin row after the refused run shows the existing data was kept and not seeded again.
    EXPECT_EQ(rowCount(connStr, QStringLiteral("select rid from sm_opr where code='admin'")), 1);
    // Pooled connections are closed first, since PostgreSQL will not drop a database that still
    // has sessions on it.
    qv::closeIdleConnections();
    if (server) dropPgDatabase(name);
}

// Runs the create test once per backend, named by backendName; the PostgreSQL run is skipped when
// no server is available.
INSTANTIATE_TEST_SUITE_P(Db, StationCreate, ::testing::Values(Backend::Sqlite, Backend::Postgres), backendName);
