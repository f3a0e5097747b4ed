// The database work of the administration windows without the windows: the
// upgrade of the embedded database to the server, the server's dump and
// restore, and the restore of the embedded file. Each finishes whole or
// leaves the database as it was.
#include "app/dbadmin.h"
#include "core/records/QvParameters.h"
#include "core/records/variant.h"
#include "core/sql/connstr.h"
#include "core/sql/dbcreate.h"
#include "core/sql/dpo_connect.h"
#include "core/sql/sqlexec.h"
#include "core/sql/sqlitebackup.h"
#include "core/sql/tablescript.h"
#include "core/utl_public.h"
#include "sysmgmt/rights/sm_opr.h"
#include "tests/support/dbfixture.h"
#include "tests/support/testenv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace qvtest;

namespace {

QString builtDatabase() {
    return QStringLiteral(QV_BUILT_PROGRAM_DIR) + QStringLiteral("/Console/inidb/qvipact.db");
}

QString scriptFolder() {
    return sourceProgramFolder() + QStringLiteral("/Console/InitData/Sql/CreateSql/");
}

QString serverConnStr(const QString& database) {
    return qv::makeConnectionString(qv::KindServer, QString(), QStringLiteral("127.0.0.1:") + QString::number(pgPort()),
                                    QStringLiteral("postgres"), QStringLiteral("pw"), database);
}

QString embeddedConnStr(const QString& file) {
    return QStringLiteral("Provider=QSQLITE;Data Source=") + qv::quoteConnectionValue(file) + QLatin1Char(';');
}

QString uniqueName(const char* prefix) {
    return QLatin1String(prefix) + QUuid::createUuid().toString(QUuid::Id128).left(16);
}

QString cellText(const QVariant& v) {
    if (!v.isValid() || v.isNull() || v.metaType() == QMetaType::fromType<std::nullptr_t>()) return QStringLiteral("<null>");
    if (v.metaType() == QMetaType::fromType<qv::Currency>()) return v.value<qv::Currency>().toString(4);
    if (v.metaType().id() == QMetaType::Double) return QString::number(v.toDouble(), 'g', 17);
    if (v.metaType().id() == QMetaType::QByteArray) return QStringLiteral("0x") + QString::fromLatin1(v.toByteArray().toHex());
    return v.toString();
}

// Every row of a table as text, by rid.
QStringList tableRows(const QString& connStr, const QString& table) {
    Tdpo_connect conn(connStr);
    const qv::RecordSetPtr rows = qv::readSql(conn.GetConnection(), QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" ORDER BY rid"));
    QStringList out;
    const QStringList names = rows->fieldNames();
    for (rows->first(); !rows->eof(); rows->next()) {
        QStringList cells;
        for (const QString& n : names) cells << n.toLower() + QLatin1Char('=') + cellText(rows->value(n));
        cells.sort();
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

QStringList tables(const QString& connStr) {
    Tdpo_connect conn(connStr);
    QStringList names;
    for (const QString& n : conn.GetTableNames()) names << n.toLower();
    names.sort();
    return names;
}

int count(const QString& connStr, const QString& sql) {
    Tdpo_connect conn(connStr);
    const qv::RecordSetPtr r = qv::readSql(conn.GetConnection(), sql);
    r->first();
    return r->value(0).toInt();
}

// A copy of the shipped tables and scripts plus a table of awkward values.
class UpgradeTest : public ::testing::Test {
public:
    void SetUp() override {
        QVTEST_REQUIRE_PG();
        ASSERT_TRUE(dir_.isValid());
        scripts_ = dir_.filePath(QStringLiteral("scripts"));
        QDir().mkpath(scripts_);
        for (const QString& f : QDir(scriptFolder()).entryList(QDir::Files))
            QFile::copy(scriptFolder() + f, scripts_ + QLatin1Char('/') + f);
        writeScript(QStringLiteral("sql_zz_values.txt"),
                    "create table zz_values (rid integer not null, t varchar(60), m numeric(19,4), f float, "
                    "d varchar(20), b image, n integer, later varchar(10) default 'x', primary key (rid));");
        fresh();
    }
    // A new copy of the shipped database with the value table, and a new
    // server database name.
    void fresh() {
        file_ = dir_.filePath(uniqueName("qvipact_") + QStringLiteral(".db"));
        ASSERT_TRUE(QFile::copy(builtDatabase(), file_));
        QFile::setPermissions(file_, QFile::ReadOwner | QFile::WriteOwner);
        // The file was made before the column "later" was added.
        Tdpo_connect conn(embeddedConnStr(file_));
        qv::runTableScript(conn, QStringLiteral("create table zz_values (rid integer not null, t varchar(60), "
                                                "m numeric(19,4), f float, d varchar(20), b image, n integer, "
                                                "primary key (rid));"));
        database_ = uniqueName("qvup_");
    }
    void TearDown() override {
        if (!database_.isEmpty() && pgPort() != 0) dropPgDatabase(database_);
    }

    void writeScript(const QString& name, const QByteArray& text) {
        QFile f(scripts_ + QLatin1Char('/') + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    void insertValue(const qv::SqlParams& params) {
        Tdpo_connect conn(embeddedConnStr(file_));
        qv::execSql(conn.GetConnection(),
                    QStringLiteral("insert into zz_values (rid, t, m, f, d, b, n) values (:rid, :t, :m, :f, :d, :b, :n)"),
                    params);
    }
    bool serverDatabaseExists() const { return qv::serverDatabaseExists(serverConnStr(QStringLiteral("postgres")), database_); }

    QTemporaryDir dir_;
    QString file_;
    QString scripts_;
    QString database_;
};

TEST_F(UpgradeTest, EveryTableArrivesWithItsValuesExactlyAndAdminLogsInAsBefore) {
    struct Row {
        int rid;
        QVariant t, m, f, d, b, n;
    };
    const QVariant null = QVariant::fromValue(nullptr);
    const std::vector<Row> rows = {
        {1, QStringLiteral("O'Brien \"q\" \\ tab\there\r\nline"), QVariant::fromValue(qv::Currency::fromRaw(12345678)),
         0.1, QStringLiteral("2024-03-05"), QByteArray("\x00\x01\xff\\\n\t", 6), 42},
        {2, QString(""), QVariant::fromValue(qv::Currency::fromRaw(1)), -1.5e-300, QString(""), QByteArray(""), 0},
        {3, null, null, null, null, null, null},
        {4, QStringLiteral("堃喆镕 GBK之外无"), QVariant::fromValue(qv::Currency::fromRaw(999999999999999999LL)), 1e300,
         QStringLiteral("2024-12-31 23:59:59"), QByteArray(1000, '\xab'), -2147483647},
        {5, QStringLiteral("\\N"), QVariant::fromValue(qv::Currency::fromRaw(-5000)), 3.0,
         QStringLiteral("\\."), null, 7},
        // Money at the limits and at 10^11 … 10^14, a ten-thousandth either side.
        {6, null, QVariant::fromValue(qv::Currency::fromRaw(INT64_MAX)), null, null, null, null},
        {7, null, QVariant::fromValue(qv::Currency::fromRaw(-INT64_MAX)), null, null, null, null},
        {8, null, QVariant::fromValue(qv::Currency::fromRaw(12345678901234567)), null, null, null, null},
    };
    int rid = 100;
    std::int64_t p = 1000000000000000; // 10^11 in ten-thousandths
    for (int k = 11; k <= 14; ++k, p *= 10)
        for (std::int64_t d : {-1, 0, 1})
            insertValue({{QStringLiteral(":rid"), ++rid},
                         {QStringLiteral(":m"), QVariant::fromValue(qv::Currency::fromRaw(p + d))}});
    for (const Row& r : rows)
        insertValue({{QStringLiteral(":rid"), r.rid}, {QStringLiteral(":t"), r.t}, {QStringLiteral(":m"), r.m},
                     {QStringLiteral(":f"), r.f}, {QStringLiteral(":d"), r.d}, {QStringLiteral(":b"), r.b},
                     {QStringLiteral(":n"), r.n}});

    int tableCalls = 0;
    qv::UpgradeProgress progress;
    progress.onTable = [&](int, int, const QString&) { ++tableCalls; };
    qv::upgradeEmbeddedToServer(file_, serverConnStr(database_), scripts_, progress);

    const QString source = embeddedConnStr(file_);
    const QString target = serverConnStr(database_);
    const QStringList names = tables(source);
    EXPECT_EQ(tables(target), names);
    EXPECT_EQ(tableCalls, names.size());
    for (const QString& table : names) {
        SCOPED_TRACE(table.toStdString());
        QStringList want = tableRows(source, table);
        const QStringList got = tableRows(target, table);
        if (table == QLatin1String("zz_values")) {
            // The column the file lacks took its default.
            for (QString& row : want) row.replace(QLatin1String("|m="), QLatin1String("|later=x|m="));
        }
        EXPECT_EQ(got, want);
    }
    EXPECT_GT(count(target, QStringLiteral("SELECT count(*) FROM sm_pgm")), 10);

    // The operator logs in on the server with the password he had.
    Tcio_sm_opr opr{QString()};
    TQvParameters env;
    env.SetParam(QStringLiteral("DBConnStr"), target);
    TQvParameters login;
    login.SetParam(QStringLiteral("loginname"), QStringLiteral("admin"));
    login.SetParam(QStringLiteral("passwd"), EncryptString(QString()));
    login.SetParam(QStringLiteral("wid"), 0);
    int errCode = -1;
    QString errMsg;
    QVariant result;
    ASSERT_EQ(opr.Login(env.GetData(), login.GetData(), errCode, errMsg, result), 1) << errMsg.toStdString();
    EXPECT_EQ(errCode, 0) << errMsg.toStdString();
}

// Whatever stops an upgrade leaves no database behind it (or the one that was
// there untouched) and names where it stopped.
TEST_F(UpgradeTest, AFailureRollsBackDropsTheNewDatabaseAndNamesTableRidAndColumn) {
    struct Case {
        const char* what;
        std::function<void(UpgradeTest&)> arrange;
        QStringList expected; // parts of the message
    };
    const std::vector<Case> cases = {
        {"a text too long for its column",
         [](UpgradeTest& t) {
             t.insertValue({{QStringLiteral(":rid"), 1}, {QStringLiteral(":t"), QStringLiteral("ok")}});
             t.insertValue({{QStringLiteral(":rid"), 17}, {QStringLiteral(":d"), QString(30, QLatin1Char('x'))}});
         },
         {QStringLiteral("zz_values"), QStringLiteral("rid=17"), QStringLiteral("列 d")}},
        {"a number column holding text",
         [](UpgradeTest& t) { t.insertValue({{QStringLiteral(":rid"), 9}, {QStringLiteral(":n"), QStringLiteral("abc")}}); },
         {QStringLiteral("zz_values"), QStringLiteral("rid=9"), QStringLiteral("列 n")}},
        {"a column the scripts lack",
         [](UpgradeTest& t) {
             Tdpo_connect conn(embeddedConnStr(t.file_));
             qv::execSql(conn.GetConnection(), QStringLiteral("alter table zz_values add column extra integer"));
         },
         {QStringLiteral("zz_values"), QStringLiteral("列 extra")}},
        {"a table the scripts lack",
         [](UpgradeTest& t) {
             Tdpo_connect conn(embeddedConnStr(t.file_));
             qv::execSql(conn.GetConnection(), QStringLiteral("create table zz_orphan (rid integer)"));
         },
         {QStringLiteral("zz_orphan")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        c.arrange(*this);
        try {
            qv::upgradeEmbeddedToServer(file_, serverConnStr(database_), scripts_);
            ADD_FAILURE() << "the upgrade went through";
        } catch (const qv::DbError& e) {
            for (const QString& part : c.expected) EXPECT_TRUE(e.message().contains(part)) << e.message().toStdString();
        }
        EXPECT_FALSE(serverDatabaseExists());
    }
}

// A money cell the conversion of an earlier version's file kept as it stood
// (a text, bytes: it reads as empty in every window) no longer stops the
// upgrade: it arrives as Null and the upgrade names it; the amount beside
// it arrives exactly.
TEST_F(UpgradeTest, MoneyCellsThatReadAsEmptyArriveAsNullAndAreNamed) {
    insertValue({{QStringLiteral(":rid"), 1}, {QStringLiteral(":m"), QVariant::fromValue(qv::Currency::fromRaw(125000))}});
    insertValue({{QStringLiteral(":rid"), 28}, {QStringLiteral(":t"), QStringLiteral("text")}});
    insertValue({{QStringLiteral(":rid"), 29}, {QStringLiteral(":t"), QStringLiteral("bytes")}});
    {
        // Past the program, as the conversion left them.
        sqlite3* h = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(file_).constData(), &h), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(h, "update zz_values set m = 'abc' where rid = 28; "
                                  "update zz_values set m = x'00ff' where rid = 29",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(h);
    }
    const qv::UpgradeSummary summary = qv::upgradeEmbeddedToServer(file_, serverConnStr(database_), scripts_);
    EXPECT_EQ(summary.emptiedAmounts, (QStringList{QStringLiteral("表 zz_values, 记录 rid=28, 列 m"),
                                                   QStringLiteral("表 zz_values, 记录 rid=29, 列 m")}));
    EXPECT_EQ(qv::upgradeSummaryText(summary),
              QStringLiteral("2 个金额不是有效的金额, 已作为空值升级: 表 zz_values, 记录 rid=28, 列 m; 表 zz_values, 记录 rid=29, 列 m"));
    Tdpo_connect conn(serverConnStr(database_));
    const qv::RecordSetPtr rows = qv::readSql(
        conn.GetConnection(), QStringLiteral("SELECT rid, coalesce(CAST(m AS varchar), '<null>') FROM zz_values ORDER BY rid"));
    QStringList got;
    for (rows->first(); !rows->eof(); rows->next())
        got << rows->value(0).toString() + QLatin1Char('=') + rows->value(1).toString();
    EXPECT_EQ(got, (QStringList{QStringLiteral("1=12.5000"), QStringLiteral("28=<null>"), QStringLiteral("29=<null>")}));

    // A file of many such cells: the first ten by name.
    qv::UpgradeSummary many;
    for (int rid = 1; rid <= 12; ++rid)
        many.emptiedAmounts << QStringLiteral("表 t, 记录 rid=%1, 列 m").arg(rid);
    const QString text = qv::upgradeSummaryText(many);
    EXPECT_TRUE(text.startsWith(QStringLiteral("12 个金额不是有效的金额, 已作为空值升级: 表 t, 记录 rid=1, 列 m; ")))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("表 t, 记录 rid=10, 列 m 等"))) << text.toStdString();
    EXPECT_TRUE(qv::upgradeSummaryText({}).isEmpty());
}

// A connection the server ends while the rows flow names the table and the
// cause in the program's words, not a row that is not at fault.
TEST_F(UpgradeTest, AConnectionEndedDuringTheCopyNamesTheTableAndTheCauseNotARow) {
    {
        Tdpo_connect conn(embeddedConnStr(file_));
        conn.BeginTrans(qv::TxMode::Write);
        for (int rid = 1; rid <= 12000; ++rid)
            qv::execSql(conn.GetConnection(),
                        QStringLiteral("insert into zz_values (rid, t) values (:rid, 'x')"),
                        {{QStringLiteral(":rid"), rid}});
        conn.CommitTrans();
    }
    qv::UpgradeProgress progress;
    bool ended = false;
    progress.onRows = [&](qint64 rows, qint64) {
        if (ended || rows < 10000) return;
        ended = true;
        Tdpo_connect master(serverConnStr(QStringLiteral("postgres")));
        qv::readSql(
            master.GetConnection(),
            QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = :d"),
            {{QStringLiteral(":d"), database_}});
    };
    try {
        qv::upgradeEmbeddedToServer(file_, serverConnStr(database_), scripts_, progress);
        ADD_FAILURE() << "the upgrade went through";
    } catch (const qv::DbError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("升级数据库失败: 表 zz_values: ")))
            << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("连接"))) << e.message().toStdString();
        EXPECT_FALSE(e.message().contains(QStringLiteral("rid="))) << e.message().toStdString();
    }
    EXPECT_TRUE(ended);
    qv::closeIdleConnections();
    EXPECT_FALSE(serverDatabaseExists());
}

// The database of an upgrade that was killed stays marked as unfinished; the
// next upgrade removes it and goes through. A database without the mark is
// the administrator's and is kept.
TEST_F(UpgradeTest, TheLeftoverOfAKilledUpgradeIsRemovedByTheNextOne) {
    Tdpo_connect master(serverConnStr(QStringLiteral("postgres")));
    qv::execBatch(master.GetConnection(),
                  QStringLiteral("CREATE DATABASE \"") + database_ + QLatin1Char('"'));
    qv::execBatch(master.GetConnection(), QStringLiteral("COMMENT ON DATABASE \"") + database_ +
                                              QStringLiteral("\" IS 'qvipact: upgrade unfinished'"));
    {
        Tdpo_connect left(serverConnStr(database_));
        // Even a table of the program in it does not make it someone's database.
        qv::execBatch(left.GetConnection(), QStringLiteral("create table sm_opr (rid integer)"));
    }
    qv::closeIdleConnections();
    qv::upgradeEmbeddedToServer(file_, serverConnStr(database_), scripts_);
    EXPECT_GT(count(serverConnStr(database_), QStringLiteral("SELECT count(*) FROM sm_pgm")), 10);
    const qv::RecordSetPtr note = qv::readSql(
        master.GetConnection(),
        QStringLiteral("SELECT coalesce(shobj_description(oid, 'pg_database'), '') FROM pg_database "
                       "WHERE datname = :d"),
        {{QStringLiteral(":d"), database_}});
    EXPECT_EQ(note->value(0).toString(), QString()) << "a finished database carries no mark";
}

TEST_F(UpgradeTest, AnExistingDatabaseWithTheProgramsTablesIsRefusedAndKept) {
    Tdpo_connect master(serverConnStr(QStringLiteral("postgres")));
    qv::execBatch(master.GetConnection(), QStringLiteral("CREATE DATABASE \"") + database_ + QLatin1Char('"'));
    {
        Tdpo_connect existing(serverConnStr(database_));
        qv::execBatch(existing.GetConnection(), QStringLiteral("create table sm_opr (rid integer); insert into sm_opr values (77)"));
    }
    EXPECT_THROW(qv::upgradeEmbeddedToServer(file_, serverConnStr(database_), scripts_), qv::UpgradeRefused);
    EXPECT_EQ(tables(serverConnStr(database_)), QStringList{QStringLiteral("sm_opr")});
    EXPECT_EQ(count(serverConnStr(database_), QStringLiteral("SELECT rid FROM sm_opr")), 77);

    // An empty database made for the program is filled.
    qv::closeIdleConnections();
    dropPgDatabase(database_);
    qv::execBatch(master.GetConnection(), QStringLiteral("CREATE DATABASE \"") + database_ + QLatin1Char('"'));
    qv::upgradeEmbeddedToServer(file_, serverConnStr(database_), scripts_);
    EXPECT_GT(count(serverConnStr(database_), QStringLiteral("SELECT count(*) FROM sm_opr")), 0);
}

TEST(UpgradeLogin, StringOfTheLoginDialog) {
    qunsetenv("PGPORT");
    EXPECT_EQ(qv::upgradeLoginString(true, QStringLiteral("db1"), QStringLiteral("x"), QStringLiteral("y")),
              QStringLiteral("Provider=QPSQL;Integrated Security=SSPI;Persist Security Info=False;"));
    EXPECT_EQ(
        qv::upgradeLoginString(false, QString(), QStringLiteral("sa"), QString()),
        QStringLiteral(
            "Provider=QPSQL;Persist Security Info=True;User ID = sa;Password=\"\";Data Source=localhost;"));
    qputenv("PGPORT", "5439");
    const QString s =
        qv::upgradeLoginString(false, QString(), QStringLiteral("a;b"), QStringLiteral("p\"w;"));
    // A server typed in the dialog: another machine, its own port.
    const QString named = qv::upgradeLoginString(false, QStringLiteral("db.example:6543"),
                                                 QStringLiteral("sa"), QStringLiteral("pw"));
    qunsetenv("PGPORT");
    const qv::ConnectionParams p = qv::parseConnectionString(s + QStringLiteral("Initial Catalog=qvipact;"));
    EXPECT_EQ(p.user, QStringLiteral("a;b"));
    EXPECT_EQ(p.password, QStringLiteral("p\"w;"));
    EXPECT_EQ(p.host, QStringLiteral("localhost"));
    EXPECT_EQ(p.port, 5439);
    EXPECT_EQ(p.database, QStringLiteral("qvipact"));
    const qv::ConnectionParams n = qv::parseConnectionString(named);
    EXPECT_EQ(n.host, QStringLiteral("db.example"));
    EXPECT_EQ(n.port, 6543);
    EXPECT_EQ(
        qv::parseConnectionString(qv::upgradeLoginString(false, QString(), QStringLiteral("sa"), QString()))
            .password,
        QString());
}

// ---- server backup and restore ----

// The tables of the program's table scripts, empty.
void makeProgramTables(const QString& connStr) {
    Tdpo_connect conn(connStr);
    for (const QString& f : qv::listMatchingFiles(scriptFolder(), QStringLiteral("sql*.txt"))) {
        QFile script(scriptFolder() + f);
        ASSERT_TRUE(script.open(QIODevice::ReadOnly));
        qv::runTableScript(conn, QString::fromUtf8(script.readAll()));
    }
}

class ServerBackupTest : public ::testing::Test {
protected:
    void SetUp() override {
        QVTEST_REQUIRE_PG();
        ASSERT_TRUE(dir_.isValid());
        database_ = createPgDatabase(QStringLiteral("qvbk"));
        connStr_ = serverConnStr(database_);
        makeProgramTables(connStr_);
        exec(QStringLiteral("insert into sm_opr (rid, code, name, passwd) values (1, 'zs', '张三', ''), "
                            "(2, 'ob', 'O''Brien', '')"));
    }
    // A dump of a database made by `sql`.
    QString dumpOf(const char* name, const QString& sql) {
        const QString other = createPgDatabase(QStringLiteral("qvfo"));
        others_ << other;
        if (!sql.isEmpty()) {
            Tdpo_connect conn(serverConnStr(other));
            qv::execBatch(conn.GetConnection(), sql);
        }
        const QString file = dir_.filePath(QString::fromLatin1(name));
        qv::dumpServerDatabase(serverConnStr(other), file);
        return file;
    }
    QStringList databasesLike(const QString& pattern) const {
        Tdpo_connect master(serverConnStr(QStringLiteral("postgres")));
        const qv::RecordSetPtr r =
            qv::readSql(master.GetConnection(),
                        QStringLiteral("SELECT datname FROM pg_database WHERE datname LIKE :p "
                                       "ORDER BY datname"),
                        {{QStringLiteral(":p"), pattern}});
        QStringList names;
        for (r->first(); !r->eof(); r->next())
            names << r->value(0).toString();
        return names;
    }
    void TearDown() override {
        if (!database_.isEmpty()) dropPgDatabase(database_);
        for (const QString& o : others_)
            dropPgDatabase(o);
    }
    QStringList rows() const { return tableRows(connStr_, QStringLiteral("sm_opr")); }
    QStringList others_;
    void exec(const QString& sql) const {
        Tdpo_connect conn(connStr_);
        qv::execBatch(conn.GetConnection(), sql);
    }

    QTemporaryDir dir_;
    QString database_;
    QString connStr_;
};

TEST_F(ServerBackupTest, BackUpChangeRestoreGivesTheRowsBack) {
    // A folder with a quote, blanks and Chinese in its name.
    const QString folder = dir_.filePath(QStringLiteral("备份 it's"));
    QDir().mkpath(folder);
    const QString file = folder + QStringLiteral("/db(2025-01-12_14-05-09).ASQL");
    const QStringList before = rows();
    qv::dumpServerDatabase(connStr_, file);
    ASSERT_TRUE(QFileInfo::exists(file));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(file).fileName()});
    qv::checkServerDump(file, scriptFolder());

    exec(QStringLiteral("delete from sm_opr where rid = 1; insert into sm_opr (rid, code, name, passwd) values (3, 'new', 'new', '')"));
    // A session still open on the database does not stop the restore.
    Tdpo_connect open(connStr_);
    qv::restoreServerDatabase(connStr_, file, scriptFolder());
    EXPECT_EQ(rows(), before);
    // No database of the restore is left behind.
    Tdpo_connect master(serverConnStr(QStringLiteral("postgres")));
    const qv::RecordSetPtr left = qv::readSql(master.GetConnection(),
                                              QStringLiteral("SELECT datname FROM pg_database WHERE datname LIKE :p"),
                                              {{QStringLiteral(":p"), QVariant(database_ + QStringLiteral("_%"))}});
    EXPECT_EQ(left->recordCount(), 0);
}

TEST_F(ServerBackupTest, RefusedFilesAndFailingToolsChangeNothing) {
    const QString notADump = dir_.filePath(QStringLiteral("x.ASQL"));
    {
        QFile f(notADump);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("SQLite format 3\0 not a dump", 27);
    }
    exec(QStringLiteral("insert into sm_opr (rid, code, name) values (9, 'after', 'after')"));
    const QStringList before = rows();
    EXPECT_THROW(qv::checkServerDump(notADump, scriptFolder()), qv::DbError);
    EXPECT_THROW(qv::restoreServerDatabase(connStr_, notADump, scriptFolder()), qv::DbError);
    EXPECT_EQ(rows(), before);

    // A dump that does not run leaves no file under the backup's name and
    // says what the tool said.
    const QString file = dir_.filePath(QStringLiteral("gone.ASQL"));
    try {
        qv::dumpServerDatabase(serverConnStr(QStringLiteral("no_such_database_qv")), file);
        ADD_FAILURE() << "the dump went through";
    } catch (const qv::DbError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("no_such_database_qv"))) << e.message().toStdString();
    }
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("x.ASQL")});
}

// A dump that is not the program's, or that cannot be read whole, is refused
// in the program's words before the database is touched; nothing is left. A
// database of the program has every table and column of the table scripts and
// an operator who can log in: four empty tables of the right names, a
// database lacking one column, or one where nobody can log in are refused,
// naming what is missing.
TEST_F(ServerBackupTest, ForeignEmptyAndTruncatedDumpsAreRefusedAndTheDatabaseKept) {
    const auto programDump = [&](const char* name, const QString& sql) {
        const QString other = createPgDatabase(QStringLiteral("qvfo"));
        others_ << other;
        makeProgramTables(serverConnStr(other));
        Tdpo_connect conn(serverConnStr(other));
        qv::execBatch(conn.GetConnection(), sql);
        const QString file = dir_.filePath(QString::fromLatin1(name));
        qv::dumpServerDatabase(serverConnStr(other), file);
        return file;
    };
    const QString own = dir_.filePath(QStringLiteral("own.ASQL"));
    qv::dumpServerDatabase(connStr_, own);
    const QString cut = dir_.filePath(QStringLiteral("cut.ASQL"));
    ASSERT_TRUE(QFile::copy(own, cut));
    ASSERT_TRUE(QFile::resize(cut, QFileInfo(own).size() / 2));
    struct Case {
        const char* what;
        QString file;
        QString expected;   // the message's start
        QStringList named = {}; // in the message
    };
    const QString foreign = QStringLiteral("不是本系统的数据库备份文件，未还原: ");
    const std::vector<Case> cases = {
        {"one foreign table",
         dumpOf("foreign.ASQL",
                QStringLiteral("create table parts (id integer); insert into parts values (1)")),
         QStringLiteral("不是本系统的数据库备份文件，未还原: ")},
        {"no table at all", dumpOf("empty.ASQL", QString()),
         QStringLiteral("不是本系统的数据库备份文件，未还原: ")},
        {"the program's tables in another schema",
         dumpOf("schema.ASQL", QStringLiteral("create schema other; create table other.sm_opr (rid integer); "
                                              "create table other.sm_subsystem (rid integer); "
                                              "create table other.sm_pgm (rid integer); "
                                              "create table other.sm_opr_subsystem (rid integer)")),
         QStringLiteral("不是本系统的数据库备份文件，未还原: ")},
        {"cut in half", cut, QStringLiteral("备份文件已损坏，未还原: "),
         {QStringLiteral("文件已损坏或不完整（pg_restore: ")}},
        {"the four table names and nothing else",
         dumpOf("four.ASQL", QStringLiteral("create table sm_opr (rid integer); create table sm_subsystem (rid integer); "
                                            "create table sm_pgm (rid integer); create table sm_opr_subsystem (rid integer)")),
         foreign, {QStringLiteral("缺少表 ht_company"), QStringLiteral(" 等，共")}},
        {"one column the program reads missing",
         programDump("column.ASQL", QStringLiteral("alter table ht_pact drop column tmoney; "
                                                   "insert into sm_opr (rid, code, passwd) values (1, 'admin', '')")),
         foreign, {QStringLiteral("缺少列 ht_pact.tmoney，共1项")}},
        {"no operator who can log in",
         programDump("nobody.ASQL", QStringLiteral("insert into sm_opr (rid, code, passwd) values (1, '', ''), "
                                                   "(2, 'x', 'not a cipher text!')")),
         foreign, {QStringLiteral("没有可以登录的操作员")}},
    };
    exec(QStringLiteral("insert into sm_opr (rid, code, name) values (9, 'after', 'after')"));
    const QStringList before = rows();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            qv::restoreServerDatabase(connStr_, c.file, scriptFolder());
            ADD_FAILURE() << "restored";
        } catch (const qv::DbError& e) {
            EXPECT_TRUE(e.message().startsWith(c.expected + c.file)) << e.message().toStdString();
            for (const QString& part : c.named)
                EXPECT_TRUE(e.message().contains(part)) << e.message().toStdString();
        }
        EXPECT_EQ(rows(), before);
        EXPECT_EQ(databasesLike(database_ + QStringLiteral("\\_%")), QStringList());
    }
    // Another table and column beside the program's do not matter.
    const QString more = programDump("more.ASQL", QStringLiteral("create table zz_more (rid integer); "
                                                                 "alter table ht_pact add column zz integer; "
                                                                 "insert into sm_opr (rid, code, passwd) values (1, 'a', '')"));
    qv::restoreServerDatabase(connStr_, more, scriptFolder());
    EXPECT_EQ(rows().size(), 1);
}

// What a killed restore left (the restored database that never took the
// name, the old one that was not dropped) goes with the next restore; one a
// restore is still filling stays.
TEST_F(ServerBackupTest, LeftoversOfKilledRestoresGoWithTheNextOne) {
    const QString file = dir_.filePath(QStringLiteral("db.ASQL"));
    qv::dumpServerDatabase(connStr_, file);
    Tdpo_connect master(serverConnStr(QStringLiteral("postgres")));
    const QString restoring = database_ + QStringLiteral("_restore_aaaaaaaaaaaa");
    const QString old = database_ + QStringLiteral("_old_bbbbbbbbbbbb");
    const QString busy = database_ + QStringLiteral("_restore_cccccccccccc");
    for (const QString& name : {restoring, old, busy})
        qv::execBatch(master.GetConnection(), QStringLiteral("CREATE DATABASE \"") + name + QLatin1Char('"'));
    others_ << busy;
    {
        Tdpo_connect running(serverConnStr(busy));
        qv::restoreServerDatabase(connStr_, file, scriptFolder());
        EXPECT_EQ(databasesLike(database_ + QStringLiteral("\\_%")), QStringList{busy});
    }
    EXPECT_EQ(rows().size(), 2);
}

// ---- embedded restore ----

// A copy of the shipped database in dir, as the live file of a restore.
QString liveCopy(const QTemporaryDir& dir) {
    const QString target = dir.filePath(QStringLiteral("qvipact.db"));
    QFile::copy(builtDatabase(), target);
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    return target;
}

TEST(EmbeddedRestore, RestoresACopyAndAppliesNoLogOfTheOldFile) {
    QTemporaryDir dir;
    const QString target = liveCopy(dir);
    const QString conn = embeddedConnStr(target);
    const QString backup = dir.filePath(QStringLiteral("b(1).AAccess"));
    qv::backupSqliteDatabase(target, backup);
    const QStringList before = tableRows(conn, QStringLiteral("sm_opr"));

    // A change still in the old file's log when the restore runs.
    {
        Tdpo_connect c(conn);
        qv::execSql(c.GetConnection(), QStringLiteral("update sm_opr set name = 'changed'"));
        qv::execSql(c.GetConnection(), QStringLiteral("delete from sm_opr_subsystem"));
    }
    EXPECT_NE(tableRows(conn, QStringLiteral("sm_opr")), before);
    EXPECT_TRUE(qv::isProgramSqliteFile(backup, scriptFolder()));
    qv::restoreEmbeddedDatabase(backup, target, scriptFolder());
    EXPECT_EQ(tableRows(conn, QStringLiteral("sm_opr")), before);
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral("-wal")) &&
                 QFileInfo(target + QStringLiteral("-wal")).size() > 0);

    // Files that are no backup of the program are refused before anything changes.
    const QString text = dir.filePath(QStringLiteral("t.AAccess"));
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("hello");
    f.close();
    const QString other = dir.filePath(QStringLiteral("o.AAccess"));
    qv::createEmbeddedDatabase(embeddedConnStr(other));
    for (const QString& refused : {text, other, dir.filePath(QStringLiteral("missing.AAccess"))}) {
        SCOPED_TRACE(refused.toStdString());
        EXPECT_FALSE(qv::isProgramSqliteFile(refused, scriptFolder()));
        EXPECT_THROW(qv::restoreEmbeddedDatabase(refused, target, scriptFolder()), qv::DbError);
        EXPECT_EQ(tableRows(conn, QStringLiteral("sm_opr")), before);
    }
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden), QStringList());
}

// A file another program works on is not replaced under it: the restore
// says so in the program's words and the file stays as it was.
TEST(EmbeddedRestore, AFileAnotherProgramHoldsOpenIsRefusedAndKept) {
    QTemporaryDir dir;
    const QString target = liveCopy(dir);
    const QString conn = embeddedConnStr(target);
    const QString backup = dir.filePath(QStringLiteral("b(1).AAccess"));
    qv::backupSqliteDatabase(target, backup);
    {
        Tdpo_connect c(conn);
        qv::execSql(c.GetConnection(), QStringLiteral("update sm_opr set name = 'changed'"));
    }
    const QStringList before = tableRows(conn, QStringLiteral("sm_opr"));
    // The other program: its own connection, which this one cannot close.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(target).constData(), &other, SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "select count(*) from sm_opr", nullptr, nullptr, nullptr), SQLITE_OK);
    try {
        qv::restoreEmbeddedDatabase(backup, target, scriptFolder());
        ADD_FAILURE() << "restored under the other program";
    } catch (const qv::DbError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("未还原: 数据库正被其他程序使用，请先退出其他使用此数据库的程序，再还原: ") +
                                   QDir::toNativeSeparators(target));
    }
    EXPECT_EQ(tableRows(conn, QStringLiteral("sm_opr")), before);
    sqlite3_close(other);
    // The other program gone, the same restore goes through.
    qv::restoreEmbeddedDatabase(backup, target, scriptFolder());
    EXPECT_NE(tableRows(conn, QStringLiteral("sm_opr")), before);
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden), QStringList());
}

QByteArray bytesOf(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A backup cut short or torn inside is refused before anything changes: the
// live file stays as it was, byte for byte.
TEST(EmbeddedRestore, ADamagedBackupIsRefusedAndTheLiveFileStaysByteForByte) {
    QTemporaryDir dir;
    const QString target = liveCopy(dir);
    const QString conn = embeddedConnStr(target);
    {
        // A few thousand rows with an index, so that the file spans many pages.
        Tdpo_connect c(conn);
        qv::execSql(c.GetConnection(),
                    QStringLiteral("create table zz_many (rid integer primary key, t varchar(60))"));
        qv::execSql(c.GetConnection(), QStringLiteral("create index ix_zz_many_t on zz_many (t)"));
        c.BeginTrans(qv::TxMode::Write);
        for (int rid = 1; rid <= 3000; ++rid)
            qv::execSql(c.GetConnection(), QStringLiteral("insert into zz_many values (:r, :t)"),
                        {{QStringLiteral(":r"), rid},
                         {QStringLiteral(":t"), QStringLiteral("往来单位 %1").arg(rid)}});
        c.CommitTrans();
    }
    const QString backup = dir.filePath(QStringLiteral("b.AAccess"));
    qv::backupSqliteDatabase(target, backup);
    qv::closeIdleConnections();
    const QByteArray good = bytesOf(backup);
    const int pageSize = (quint8(good[16]) << 8) | quint8(good[17]);
    ASSERT_GE(good.size(), 20 * pageSize);
    const QByteArray live = bytesOf(target);

    // A page in the middle with other bytes, the file as long as it should be.
    QByteArray torn = good;
    const qsizetype page = (good.size() / pageSize / 2) * pageSize;
    for (qsizetype i = 0; i < pageSize; ++i)
        torn[page + i] = char(i * 7);
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    const std::vector<Case> cases = {
        {"1 byte short", good.left(good.size() - 1)},
        {"4095 bytes short", good.left(good.size() - 4095)},
        {"a whole page short", good.left(good.size() - pageSize)},
        {"a torn page", torn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString damaged = dir.filePath(QStringLiteral("damaged.AAccess"));
        {
            QFile f(damaged);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(c.bytes);
        }
        try {
            qv::restoreEmbeddedDatabase(damaged, target, scriptFolder());
            ADD_FAILURE() << "restored";
        } catch (const qv::DbError& e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("备份文件已损坏，未还原: ") + damaged))
                << e.message().toStdString();
        }
        EXPECT_EQ(bytesOf(target), live);
        EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral("-wal")));
        EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden),
                  QStringList());
    }
    // The sound backup goes through.
    qv::restoreEmbeddedDatabase(backup, target, scriptFolder());
    EXPECT_EQ(count(conn, QStringLiteral("SELECT count(*) FROM zz_many")), 3000);
}

// The same on the embedded database: a file of four empty tables of the
// right names, a copy lacking one column, or one where nobody can log in is
// refused naming what is missing, and the live file stays byte for byte.
TEST(EmbeddedRestore, FilesThatAreNoWholeDatabaseOfTheProgramAreRefused) {
    QTemporaryDir dir;
    const QString target = liveCopy(dir);
    const QString conn = embeddedConnStr(target);
    const auto copyWith = [&](const char* name, const QString& sql) {
        const QString file = dir.filePath(QString::fromLatin1(name));
        qv::backupSqliteDatabase(builtDatabase(), file);
        Tdpo_connect c(embeddedConnStr(file));
        qv::execBatch(c.GetConnection(), sql);
        return file;
    };
    const QString four = dir.filePath(QStringLiteral("four.AAccess"));
    {
        qv::createEmbeddedDatabase(embeddedConnStr(four));
        Tdpo_connect c(embeddedConnStr(four));
        qv::execBatch(c.GetConnection(),
                      QStringLiteral("create table sm_opr (rid integer); create table sm_subsystem (rid integer); "
                                     "create table sm_pgm (rid integer); create table sm_opr_subsystem (rid integer)"));
    }
    struct Case {
        const char* what;
        QString file;
        QString named; // in the refusal
    };
    const std::vector<Case> cases = {
        {"the four table names and nothing else", four, QStringLiteral("缺少表 ht_company")},
        {"one column the program reads missing",
         copyWith("column.AAccess", QStringLiteral("alter table ht_pact drop column tmoney")),
         QStringLiteral("缺少列 ht_pact.tmoney，共1项")},
        {"no operator who can log in",
         copyWith("nobody.AAccess", QStringLiteral("update sm_opr set passwd = 'not a cipher text!'")),
         QStringLiteral("没有可以登录的操作员")},
    };
    qv::closeIdleConnections();
    const QByteArray live = bytesOf(target);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(qv::isProgramSqliteFile(c.file, scriptFolder()));
        try {
            qv::restoreEmbeddedDatabase(c.file, target, scriptFolder());
            ADD_FAILURE() << "restored";
        } catch (const qv::DbError& e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("不是本系统的数据库备份文件，未还原: ") + c.file))
                << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(c.named)) << e.message().toStdString();
        }
        EXPECT_EQ(bytesOf(target), live);
    }
    // Another table and column beside the program's do not matter, nor an
    // operator with a password.
    const QString more = copyWith("more.AAccess",
                                  QStringLiteral("create table zz_more (rid integer); "
                                                 "alter table ht_pact add column zz integer; "
                                                 "update sm_opr set passwd = '") +
                                      EncryptString(QStringLiteral("口令1")) + QStringLiteral("'"));
    qv::restoreEmbeddedDatabase(more, target, scriptFolder());
    EXPECT_EQ(count(conn, QStringLiteral("SELECT count(*) FROM zz_more")), 0);
}

// ---- a restore takes what the table scripts make ----

// A database of the program with 20,000 counterparties as the live one of a
// restore, on either database, and backups of one like it that another hand
// changed afterwards.
class RestoreMakeTest : public ::testing::TestWithParam<Backend> {
protected:
    bool server() const { return GetParam() == Backend::Postgres; }
    void SetUp() override {
        if (server()) QVTEST_REQUIRE_PG();
        ASSERT_TRUE(dir_.isValid());
        if (server()) {
            live_ = serverConnStr(programDatabase());
        } else {
            liveFile_ = liveCopy(dir_);
            live_ = embeddedConnStr(liveFile_);
            fill(live_);
        }
    }
    void TearDown() override {
        qv::closeIdleConnections();
        for (const QString& d : databases_)
            dropPgDatabase(d);
    }
    // A new server database of the program with an operator and the counterparties.
    QString programDatabase() {
        const QString name = createPgDatabase(QStringLiteral("qvmk"));
        databases_ << name;
        makeProgramTables(serverConnStr(name));
        Tdpo_connect c(serverConnStr(name));
        qv::execBatch(c.GetConnection(),
                      QStringLiteral("insert into sm_opr (rid, code, passwd) values (1, 'admin', '')"));
        fill(serverConnStr(name));
        return name;
    }
    void fill(const QString& connStr) const {
        Tdpo_connect c(connStr);
        qv::execBatch(c.GetConnection(),
                      server()
                          ? QStringLiteral("insert into ht_company (rid, hname, credit) "
                                           "select g, '往来单位' || g, 12.5 from generate_series(1, 20000) g")
                          : QStringLiteral("insert into ht_company (rid, hname, credit) "
                                           "with recursive s(g) as (select 1 union all select g + 1 from s "
                                           "where g < 20000) select g, '往来单位' || g, 125000 from s"));
    }
    // A backup of a database like the live one, changed by `sql` (on the
    // embedded file by another program working on the backup).
    QString backupWith(const char* name, const QString& sql) {
        const QString file = dir_.filePath(QString::fromLatin1(name));
        if (server()) {
            // A copy of the live database as it was made.
            if (base_.isEmpty()) base_ = programDatabase();
            qv::closeIdleConnections();
            const QString other = uniqueName("qvmk_");
            {
                Tdpo_connect master(serverConnStr(QStringLiteral("postgres")));
                qv::execBatch(master.GetConnection(), QStringLiteral("CREATE DATABASE ") + other +
                                                          QStringLiteral(" TEMPLATE ") + base_);
            }
            databases_ << other;
            if (!sql.isEmpty()) {
                Tdpo_connect c(serverConnStr(other));
                qv::execBatch(c.GetConnection(), sql);
            }
            qv::dumpServerDatabase(serverConnStr(other), file);
        } else {
            qv::backupSqliteDatabase(liveFile_, file);
            sqlite3* h = nullptr;
            EXPECT_EQ(
                sqlite3_open_v2(QFile::encodeName(file).constData(), &h, SQLITE_OPEN_READWRITE, nullptr),
                SQLITE_OK);
            char* error = nullptr;
            EXPECT_EQ(sqlite3_exec(h, sql.toUtf8().constData(), nullptr, nullptr, &error), SQLITE_OK)
                << error;
            sqlite3_free(error);
            sqlite3_close(h);
        }
        return file;
    }
    // The embedded statements that make `table` again with one piece of its
    // definition replaced, its rows copied.
    static QString remade(const QString& table, const QString& from, const QString& to) {
        sqlite3* h = nullptr;
        sqlite3_open_v2(QFile::encodeName(builtDatabase()).constData(), &h, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h, "select sql from sqlite_master where name = ?1", -1, &st, nullptr);
        const QByteArray name = table.toUtf8();
        sqlite3_bind_text(st, 1, name.constData(), -1, SQLITE_TRANSIENT);
        QString sql = sqlite3_step(st) == SQLITE_ROW
                          ? QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)))
                          : QString();
        sqlite3_finalize(st);
        sqlite3_close(h);
        EXPECT_TRUE(sql.contains(from)) << sql.toStdString();
        sql.replace(from, to);
        return QStringLiteral("alter table %1 rename to zz_old; %2; insert into %1 select * from zz_old; "
                              "drop table zz_old;")
            .arg(table, sql);
    }
    void restore(const QString& file) const {
        if (server())
            qv::restoreServerDatabase(live_, file, scriptFolder());
        else
            qv::restoreEmbeddedDatabase(file, liveFile_, scriptFolder());
    }
    // The live data as it lies: the file's bytes, or the text of every row
    // of the tables the backups change.
    QByteArray liveData() const {
        qv::closeIdleConnections();
        if (!server()) return bytesOf(liveFile_);
        Tdpo_connect c(live_);
        const qv::RecordSetPtr r = qv::readSql(
            c.GetConnection(),
            QStringLiteral("select (select string_agg(t::text, E'\\n' order by rid) from ht_company t) || "
                           "(select string_agg(t::text, E'\\n' order by rid) from sm_opr t)"));
        r->first();
        return r->value(0).toString().toUtf8();
    }

    QTemporaryDir dir_;
    QString live_, liveFile_;
    QString base_;
    QStringList databases_;
};

// A file or dump holding what acts on the rows beside the tables (a trigger,
// a view, a rule, a function of its own …), or a column of the program made
// with another type (the amounts as text) is no database of the program: it
// is refused naming the causes, and the live data stays as it was. The
// backups the program makes itself, and those of databases an earlier version
// made (narrower texts, amounts kept as doubles), still restore.
TEST_P(RestoreMakeTest, AFileMadeOtherwiseThanTheTableScriptsMakeItIsRefusedAndTheLiveDataKept) {
    struct Case {
        const char* what;
        QString sql;
        QStringList named; // in the refusal
    };
    const QString money = server() ? QStringLiteral("numeric(19,4)") : QStringLiteral("money_e4");
    std::vector<Case> cases = {
        {"a trigger that empties the counterparties on the next insert",
         server()
             ? QStringLiteral("create function wipe() returns trigger language plpgsql as $$ begin delete "
                              "from ht_company where rid <> new.rid; return new; end $$; create trigger wipe "
                              "after insert on ht_company for each row execute function wipe()")
             : QStringLiteral("create trigger wipe after insert on ht_company begin delete from ht_company "
                              "where rid<>new.rid; end;"),
         {QStringLiteral("表脚本没有的触发器 wipe")}},
        {"the credit re-made as a text column holding 一百万",
         (server() ? QStringLiteral("alter table ht_company alter column credit type text;")
                   : remade(QStringLiteral("ht_company"), QStringLiteral("credit money_e4"),
                            QStringLiteral("credit text"))) +
             QStringLiteral("update ht_company set credit = '一百万' where rid = 1"),
         {QStringLiteral("列 ht_company.credit 的类型是 ") +
          (server() ? QStringLiteral("text") : QStringLiteral("TEXT")) + QStringLiteral(" 而不是 ") + money +
          QStringLiteral("，共1项")}},
        {"a view over the counterparties",
         QStringLiteral("create view v_company as select * from ht_company"),
         {QStringLiteral("表脚本没有的视图 v_company，共1项")}},
        {"a trigger on a table of no concern of the program",
         server() ? QStringLiteral("create table zz (rid integer); create function zz_wipe() returns trigger "
                                   "language plpgsql as $$ begin delete from ht_company; return new; end $$; "
                                   "create trigger zz_wipe after insert on zz execute function zz_wipe()")
                  : QStringLiteral(
                        "create table zz (rid integer); create trigger zz_wipe after insert on zz begin "
                        "delete from ht_company; end;"),
         {QStringLiteral("表脚本没有的触发器 zz_wipe")}},
    };
    if (server()) {
        cases.push_back({"the trigger's function alone, which the trigger is then made from",
                         QStringLiteral("create function wipe() returns trigger language plpgsql as $$ begin "
                                        "delete from ht_company; return new; end $$"),
                         {QStringLiteral("表脚本没有的函数 wipe，共1项")}});
        cases.push_back(
            {"an event trigger, run by the schema step of the next login",
             QStringLiteral("create function on_ddl() returns event_trigger language plpgsql as $$ "
                            "begin delete from ht_company; end $$; create event trigger on_ddl on "
                            "ddl_command_end execute function on_ddl()"),
             {QStringLiteral("表脚本没有的事件触发器 on_ddl")}});
        cases.push_back({"a rule that deletes a row where it is saved",
                         QStringLiteral("create rule keep as on update to ht_company do instead delete from "
                                        "ht_company where rid = old.rid"),
                         {QStringLiteral("表脚本没有的规则 keep，共1项")}});
        cases.push_back({"a materialized view",
                         QStringLiteral("create materialized view m_company as select rid from ht_company"),
                         {QStringLiteral("表脚本没有的物化视图 m_company，共1项")}});
        cases.push_back(
            {"an operator that answers a comparison of texts the other way round",
             QStringLiteral("create function ne(varchar, varchar) returns boolean language sql as "
                            "$$ select $1::text <> $2::text $$; create operator = (leftarg = varchar, "
                            "rightarg = varchar, function = ne)"),
             {QStringLiteral("表脚本没有的运算符 ="), QStringLiteral("表脚本没有的函数 ne")}});
        cases.push_back(
            {"a foreign key that deletes the counterparties with an operator",
             QStringLiteral("alter table ht_company add constraint fk_company_opr foreign key (orderno) "
                            "references sm_opr (rid) on delete cascade"),
             {QStringLiteral("表脚本没有的外键 fk_company_opr，共1项")}});
        cases.push_back({"a default the scripts do not give",
                         QStringLiteral("alter table ht_company alter column hname set default current_user"),
                         {QStringLiteral("列 ht_company.hname 的默认值与表脚本不同，共1项")}});
        cases.push_back(
            {"amounts of two decimals",
             QStringLiteral("alter table ht_company alter column credit type numeric(19,2)"),
             {QStringLiteral("列 ht_company.credit 的类型是 numeric(19,2) 而不是 numeric(19,4)")}});
        cases.push_back({"an unlogged table, emptied by a crash of the server",
                         QStringLiteral("alter table ht_company set unlogged"),
                         {QStringLiteral("表 ht_company 带有表脚本没有的 UNLOGGED，共1项")}});
        if (count(live_,
                  QStringLiteral("select count(*) from pg_available_extensions where name = 'dblink'")) == 1)
            cases.push_back({"an extension, whose functions reach other databases",
                             QStringLiteral("create extension dblink"),
                             {QStringLiteral("表脚本没有的扩展 dblink")}});
    } else {
        cases.push_back({"a conflict clause that deletes the row in the way of a save",
                         remade(QStringLiteral("ht_company"), QStringLiteral("primary key (rid)"),
                                QStringLiteral("primary key (rid) on conflict replace")),
                         {QStringLiteral("表 ht_company 带有表脚本没有的 ON CONFLICT REPLACE，共1项")}});
    }
    const QString sound = backupWith("sound.bak", QString());
    const QByteArray before = liveData();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = backupWith("changed.bak", c.sql);
        if (!server()) EXPECT_FALSE(qv::isProgramSqliteFile(file, scriptFolder()));
        try {
            restore(file);
            ADD_FAILURE() << "restored";
        } catch (const qv::DbError& e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("不是本系统的数据库备份文件，未还原: ") + file))
                << e.message().toStdString();
            for (const QString& part : c.named)
                EXPECT_TRUE(e.message().contains(part)) << e.message().toStdString();
        }
        EXPECT_EQ(liveData(), before);
        QFile::remove(file);
    }

    // What the program's own backups hold, and a text column of the width an
    // earlier version's scripts gave it, restore.
    const QString narrower =
        backupWith("narrower.bak",
                   server() ? QStringLiteral("alter table sm_opr alter column name type varchar(30); "
                                             "update ht_company set hname = 'narrower' where rid = 7")
                            : remade(QStringLiteral("sm_opr"), QStringLiteral("name varchar(40)"),
                                     QStringLiteral("name varchar(30)")) +
                                  QStringLiteral("update ht_company set hname = 'narrower' where rid = 7"));
    restore(narrower);
    EXPECT_EQ(count(live_, QStringLiteral("select count(*) from ht_company where hname = 'narrower'")), 1);
    EXPECT_EQ(count(live_, QStringLiteral("select count(*) from ht_company")), 20000);
    restore(sound);
    EXPECT_EQ(count(live_, QStringLiteral("select count(*) from ht_company where hname = 'narrower'")), 0);
    EXPECT_EQ(count(live_, QStringLiteral("select count(*) from ht_company")), 20000);
}

INSTANTIATE_TEST_SUITE_P(Db, RestoreMakeTest, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         backendName);

// A file of an earlier version, whose money columns the table scripts made
// as they stand and which holds the amounts themselves, is the program's:
// it restores, and the program converts its amounts when it opens it.
TEST(EmbeddedRestore, AnEarlierVersionsFileWithItsAmountsAsDoublesRestores) {
    QTemporaryDir dir;
    const QString target = liveCopy(dir);
    const QString old = dir.filePath(QStringLiteral("old.AAccess"));
    {
        sqlite3* h = nullptr;
        ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(old).constData(), &h,
                                  SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
                  SQLITE_OK);
        for (const QString& statement : qv::folderStatements(scriptFolder()))
            ASSERT_EQ(sqlite3_exec(h, statement.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK)
                << statement.toStdString();
        ASSERT_EQ(sqlite3_exec(
                      h,
                      "insert into sm_opr (rid, code, passwd) values (1, 'admin', '');"
                      "insert into ht_company (rid, hname, credit) values (1, 'a', 1234.56), (2, 'b', 12.5)",
                      nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(h);
    }
    EXPECT_TRUE(qv::isProgramSqliteFile(old, scriptFolder()));
    qv::restoreEmbeddedDatabase(old, target, scriptFolder());
    Tdpo_connect c(embeddedConnStr(target));
    const qv::RecordSetPtr r =
        qv::readSql(c.GetConnection(), QStringLiteral("select credit from ht_company order by rid"));
    ASSERT_EQ(r->recordCount(), 2);
    r->first();
    EXPECT_EQ(r->value(0).value<qv::Currency>().raw(), 12345600);
    r->next();
    EXPECT_EQ(r->value(0).value<qv::Currency>().raw(), 125000);
}

// What jobs that were killed left beside their files (their temporary copies
// and the journals of those) goes with the next run of the same job; the file
// of a job still running stays.
TEST(EmbeddedRestore, LeftoversOfKilledJobsGoWithTheNextRun) {
    QTemporaryDir dir;
    const QString target = liveCopy(dir);
    const QString backup = dir.filePath(QStringLiteral("b(1).AAccess"));
    const auto leave = [&](const QString& beside, const QStringList& names) {
        for (const QString& n : names) {
            QFile f(QFileInfo(beside).absolutePath() + QLatin1Char('/') + n);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("left");
        }
    };
    // A process number no process has, and this process's own.
    const QString dead = QStringLiteral("2147480000");
    const QString alive = QString::number(QCoreApplication::applicationPid());
    const QStringList gone = {".b(1).AAccess." + dead + "-0123456789ab.part",
                              ".b(1).AAccess." + dead + "-0123456789ab.part-journal",
                              ".b(1).AAccess.0123456789abcdef0123456789abcdef.part"};
    leave(backup, gone + QStringList{".b(1).AAccess." + alive + "-fedcba987654.part"});
    qv::backupSqliteDatabase(target, backup);
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral(".b(1)*")}, QDir::Files | QDir::Hidden),
              QStringList{".b(1).AAccess." + alive + "-fedcba987654.part"});

    leave(target,
          {".qvipact.db." + dead + "-0123456789ab.part", ".qvipact.db." + dead + "-0123456789ab.part-wal"});
    qv::restoreEmbeddedDatabase(backup, target, scriptFolder());
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral(".qvipact*")}, QDir::Files | QDir::Hidden),
              QStringList());
}

// The restored file holds every operator's password cipher and every
// contract: its owner's only, whatever the file it replaces let others do (an
// earlier version made it readable to all). A file its group may write is
// shared on purpose, and the restored one is shared with that group too.
TEST(EmbeddedRestore, TheRestoredFileIsItsOwnersAndAGroupsThatWroteTheOldOne) {
    const qvtest::UsualUmask umask;
    QTemporaryDir dir;
    const QString target = liveCopy(dir);
    const QByteArray path = QFile::encodeName(target);
    const QString backup = dir.filePath(QStringLiteral("b.AAccess"));
    qv::backupSqliteDatabase(target, backup);
    const gid_t mine = ::getegid();
    // A group this user is not in by default: root may give a file any group.
    const gid_t shared = ::geteuid() == 0 ? gid_t(65534) : mine;
    struct Case {
        int before;
        gid_t group;
        int after;
    };
    for (const Case c : {Case{0600, mine, 0600}, Case{0644, mine, 0600}, Case{0664, mine, 0660},
                         Case{0660, shared, 0660}, Case{0640, shared, 0600}}) {
        SCOPED_TRACE(QString::number(c.before, 8).toStdString() + " group " + std::to_string(c.group));
        ASSERT_EQ(::chown(path.constData(), uid_t(-1), c.group), 0);
        ASSERT_EQ(::chmod(path.constData(), mode_t(c.before)), 0);
        qv::restoreEmbeddedDatabase(backup, target, scriptFolder());
        qv::closeIdleConnections();
        EXPECT_EQ(qvtest::modeOf(target), c.after);
        struct stat st;
        ASSERT_EQ(::stat(path.constData(), &st), 0);
        if (c.after & 0060) EXPECT_EQ(st.st_gid, c.group);
    }
}

// A restore (and a backup) killed at many points while it writes its copy
// leaves nothing beside the files that the next run of the same job does not
// remove. The child is this test program (KillChild.RunsTheJob), which dies
// of its file-size limit when its copy reaches the byte given: a kill at that
// point of the copy, without a hook in the job.
TEST(EmbeddedRestore, KilledRestoresAndBackupsLeaveNothingTheNextRunKeeps) {
    QTemporaryDir dir;
    const QString target = liveCopy(dir);
    {
        // Rows enough for a copy of many pages.
        Tdpo_connect c(embeddedConnStr(target));
        qv::execSql(c.GetConnection(), QStringLiteral("create table zz_many (rid integer primary key, t varchar(200))"));
        c.BeginTrans(qv::TxMode::Write);
        for (int rid = 1; rid <= 4000; ++rid)
            qv::execSql(c.GetConnection(), QStringLiteral("insert into zz_many values (:r, :t)"),
                        {{QStringLiteral(":r"), rid}, {QStringLiteral(":t"), QString(150, QChar(u'合'))}});
        c.CommitTrans();
    }
    const QString backup = dir.filePath(QStringLiteral("b(1).AAccess"));
    qv::backupSqliteDatabase(target, backup);
    qv::closeIdleConnections();
    const qint64 size = QFileInfo(backup).size();
    ASSERT_GT(size, 1 << 20);
    const auto hidden = [&] { return QDir(dir.path()).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden); };
    for (const char* job : {"restore", "backup"}) {
        constexpr int kPoints = 16;
        for (int k = 1; k <= kPoints; ++k) {
            SCOPED_TRACE(std::string(job) + " killed at " + std::to_string(k) + "/" + std::to_string(kPoints + 1));
            QProcess child;
            QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
            e.insert(QStringLiteral("QV_KILL_CHILD"),
                     QStringList{QLatin1String(job), backup, target, QString::number(size * k / (kPoints + 1))}
                         .join(QLatin1Char('\n')));
            child.setProcessEnvironment(e);
            child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=KillChild.RunsTheJob")});
            ASSERT_TRUE(child.waitForFinished(120000));
            EXPECT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAllStandardOutput().toStdString();
            EXPECT_FALSE(hidden().isEmpty()) << "the kill left no copy behind";
            // The next run of the job.
            if (QLatin1String(job) == QLatin1String("restore"))
                qv::restoreEmbeddedDatabase(backup, target, scriptFolder());
            else
                qv::backupSqliteDatabase(target, backup);
            qv::closeIdleConnections();
            EXPECT_EQ(hidden(), QStringList());
            EXPECT_EQ(count(embeddedConnStr(target), QStringLiteral("SELECT count(*) FROM zz_many")), 4000);
            qv::closeIdleConnections();
        }
    }
}

TEST(KillChild, RunsTheJob) {
    const QStringList args = qEnvironmentVariable("QV_KILL_CHILD").split(QLatin1Char('\n'));
    if (args.size() != 4) GTEST_SKIP() << "the child process of KilledRestoresAndBackupsLeaveNothingTheNextRunKeeps";
    const rlim_t limit = rlim_t(args[3].toLongLong());
    const rlimit noCore{0, 0};
    const rlimit fileSize{limit, limit};
    setrlimit(RLIMIT_CORE, &noCore);
    setrlimit(RLIMIT_FSIZE, &fileSize);
    if (args[0] == QLatin1String("restore"))
        qv::restoreEmbeddedDatabase(args[1], args[2], scriptFolder());
    else
        qv::backupSqliteDatabase(args[2], args[1]);
    ADD_FAILURE() << "the job ran to its end";
}

} // namespace
