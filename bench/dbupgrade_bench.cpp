// The upgrade of the embedded database to the server and the restores of
// both databases, each beside the databases' own tools doing the same work:
//  - upgrade: one table of 1,000,000 rows moved by the program's upgrade,
//    beside `sqlite3 -csv` piped into psql's `\copy` (into the same table
//    made by the same script); the goal is the upgrade within 2x of the clients;
//  - embedded restore: the program's restore of a backup of that file (a
//    checked copy renamed into place), beside `sqlite3 <file> ".restore …"`;
//  - server restore: the program's restore of a dump of the upgraded database
//    (restored beside it, checked, then swapped in), beside `pg_restore
//    --single-transaction` into a new database.
// A timed tool: it prints the wall times and their ratios.
//
// Usage: dbupgrade_bench [rows]
//
// PostgreSQL: with QVBENCH_PG_PORT set, the bench uses the server on
// 127.0.0.1 at that port (user postgres, no password); otherwise it starts a
// throwaway cluster with tools/pg-cluster.sh and stops it at the end. The
// SQLite file is generated in the temporary folder (qvbench-upgrade-<uid>)
// and kept between runs.
#include "app/dbadmin.h"
#include "core/records/podarray.h"
#include "core/sql/connstr.h"
#include "core/sql/dbcreate.h"
#include "core/sql/dpo_connect.h"
#include "core/sql/sqlexec.h"
#include "core/sql/sqlitebackup.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <cstdio>
#include <iostream>
#include <unistd.h>

namespace {

// The rows, and an operator who can log in (a restore refuses a file that is
// not a database of the program: every table and column of the scripts and
// such an operator).
const char* const kScript =
    "create table bench_rows (rid integer not null, code varchar(20), name varchar(60), amt numeric(19,4), "
    "qty integer, price float, day varchar(10), flag bit, remark varchar(100), primary key (rid));\n"
    "create index ix_bench_rows_code on bench_rows (code);\n"
    "create table sm_opr (rid integer not null, code varchar(20), passwd varchar(255), primary key (rid));\n"
    "create table sm_subsystem (rid integer not null, primary key (rid));\n"
    "create table sm_pgm (rid integer not null, primary key (rid));\n"
    "create table sm_opr_subsystem (rid integer not null, primary key (rid));\n";

// Whether the file's money columns hold ten-thousandths (this version) or the
// amounts themselves (earlier ones).
bool moneyAsCount(Tdpo_connect& c) {
    const qv::RecordSetPtr t =
        qv::readSql(c.GetConnection(),
                    QStringLiteral("select type from pragma_table_info('bench_rows') where name = 'amt'"));
    t->first();
    return t->value(0).toString().compare(QLatin1String("money_e4"), Qt::CaseInsensitive) == 0;
}

QString folder() {
    const QString dir = QDir::tempPath() + QStringLiteral("/qvbench-upgrade-") + QString::number(getuid());
    QDir().mkpath(dir + QStringLiteral("/scripts"));
    return dir;
}

int port = 0;
QString stateDir;

QString serverConnStr(const QString& db) {
    return qv::makeConnectionString(qv::KindServer, {}, QStringLiteral("127.0.0.1:%1").arg(port),
                                    QStringLiteral("postgres"), {}, db);
}

int sh(const QString& command) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(QStringLiteral("sh"), {QStringLiteral("-c"), command});
    p.waitForFinished(-1);
    return p.exitCode();
}

void makeSource(const QString& file, int rows) {
    const QString connStr = QStringLiteral("Provider=QSQLITE;Data Source=") + file + QLatin1Char(';');
    try {
        Tdpo_connect c(connStr);
        const qv::RecordSetPtr n =
            qv::readSql(c.GetConnection(), QStringLiteral("select count(passwd) from sm_opr, "
                                                          "(select count(*) from bench_rows)"));
        n->first();
        if (n->value(1).toInt() == rows) return;
    } catch (...) {
    }
    QFile::remove(file);
    qv::createEmbeddedDatabase(connStr);
    Tdpo_connect c(connStr);
    qv::runTableScript(c, QString::fromUtf8(kScript));
    // Amounts of up to 100,000 with two decimals, as counts or as amounts.
    const QString amount = moneyAsCount(c) ? QStringLiteral("(g * 7919 % 10000000) * 100")
                                           : QStringLiteral("round((g * 7919 % 10000000) / 100.0, 2)");
    qv::execBatch(c.GetConnection(), QStringLiteral(R"(
        insert into sm_opr values (1, 'admin', '');
        insert into bench_rows
        with recursive s(g) as (select 1 union all select g + 1 from s where g < %1)
        select g, 'HT' || printf('%08d', g), '上海' || (g % 991) || '号客户有限公司',
               %2, g % 1000, (g % 313) * 0.37,
               date('2021-01-01', '+' || (g % 1500) || ' days'), g % 2,
               case when g % 4 = 0 then null else 'a remark, with "quotes" ' || g end
        from s;)")
                                         .arg(rows)
                                         .arg(amount));
}

void startServer() {
    if (qEnvironmentVariableIsSet("QVBENCH_PG_PORT")) {
        port = qEnvironmentVariableIntValue("QVBENCH_PG_PORT");
        return;
    }
    stateDir = folder() + QStringLiteral("/pgstate");
    if (sh(QStringLiteral(QV_SOURCE_DIR "/tools/pg-cluster.sh start '%1' >/dev/null").arg(stateDir)) != 0) return;
    QFile f(stateDir + QStringLiteral("/port"));
    if (f.open(QIODevice::ReadOnly)) port = f.readAll().trimmed().toInt();
}

void dropDatabase(const QString& name) {
    qv::closeIdleConnections();
    Tdpo_connect master(serverConnStr(QStringLiteral("postgres")));
    qv::execBatch(master.GetConnection(), QStringLiteral("drop database if exists %1 with (force)").arg(name));
}

} // namespace

int main(int argc, char** argv) {
    // The heap as the program sets it up.
    qv::podarray::setHeapThresholds();
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
    startServer();
    if (port == 0) {
        std::cerr << "no PostgreSQL cluster\n";
        return 1;
    }
    const QString dir = folder();
    const QString file = dir + QStringLiteral("/qvipact.db");
    {
        QFile script(dir + QStringLiteral("/scripts/sql_bench_rows.txt"));
        script.open(QIODevice::WriteOnly);
        script.write(kScript);
    }
    makeSource(file, rows);

    dropDatabase(QStringLiteral("qvbench_upgrade"));
    QElapsedTimer timer;
    timer.start();
    qv::upgradeEmbeddedToServer(file, serverConnStr(QStringLiteral("qvbench_upgrade")), dir + QStringLiteral("/scripts"));
    const double upgrade = timer.nsecsElapsed() / 1e9;

    dropDatabase(QStringLiteral("qvbench_clients"));
    {
        Tdpo_connect master(serverConnStr(QStringLiteral("postgres")));
        qv::execBatch(master.GetConnection(), QStringLiteral("create database qvbench_clients"));
        Tdpo_connect c(serverConnStr(QStringLiteral("qvbench_clients")));
        qv::runTableScript(c, QString::fromUtf8(kScript));
    }
    bool counts = false;
    {
        Tdpo_connect c(QStringLiteral("Provider=QSQLITE;Data Source=") + file + QLatin1Char(';'));
        counts = moneyAsCount(c);
    }
    qv::closeIdleConnections();
    timer.restart();
    // The flag column is boolean on the server: the clients' pipe casts it
    // in the query, as a hand-made move would have to; so are amounts kept
    // as counts written as amounts.
    const QString amt =
        counts ? QStringLiteral("printf('%d.%04d', amt / 10000, amt % 10000)") : QStringLiteral("amt");
    const int rc = sh(QStringLiteral("sqlite3 -csv '%1' \"select rid, code, name, %3, qty, price, day, "
                                     "case flag when 1 then 't' else 'f' end, remark from bench_rows\" | "
                                     "psql -X -q -h 127.0.0.1 -p %2 -U postgres -d qvbench_clients "
                                     "-c '\\copy bench_rows from stdin csv'")
                          .arg(file)
                          .arg(port)
                          .arg(amt));
    const double clients = timer.nsecsElapsed() / 1e9;

    // Embedded restore: a backup of the file over a copy of it.
    const QString backup = dir + QStringLiteral("/backup.AAccess");
    const QString live = dir + QStringLiteral("/live.db");
    qv::backupSqliteDatabase(file, backup);
    qv::backupSqliteDatabase(file, live);
    timer.restart();
    qv::restoreEmbeddedDatabase(backup, live, dir + QStringLiteral("/scripts"));
    const double embedded = timer.nsecsElapsed() / 1e9;
    qv::backupSqliteDatabase(file, live);
    timer.restart();
    const int rcSqlite = sh(QStringLiteral("sqlite3 '%1' \".restore '%2'\"").arg(live, backup));
    const double sqliteRestore = timer.nsecsElapsed() / 1e9;

    // Server restore: a dump of the upgraded database over it.
    const QString dump = dir + QStringLiteral("/dump.ASQL");
    qv::dumpServerDatabase(serverConnStr(QStringLiteral("qvbench_upgrade")), dump);
    timer.restart();
    qv::restoreServerDatabase(serverConnStr(QStringLiteral("qvbench_upgrade")), dump, dir + QStringLiteral("/scripts"));
    const double server = timer.nsecsElapsed() / 1e9;
    dropDatabase(QStringLiteral("qvbench_pgrestore"));
    timer.restart();
    const int rcPg = sh(QStringLiteral("createdb -h 127.0.0.1 -p %1 -U postgres qvbench_pgrestore && "
                                       "pg_restore -h 127.0.0.1 -p %1 -U postgres --no-owner --no-privileges "
                                       "--exit-on-error --single-transaction -d qvbench_pgrestore '%2'")
                            .arg(port)
                            .arg(dump));
    const double pgRestore = timer.nsecsElapsed() / 1e9;

    std::printf("rows                          %d\n", rows);
    std::printf("upgrade (program)             %.2f s\n", upgrade);
    std::printf("sqlite3 -csv | psql \\copy     %.2f s%s\n", clients, rc == 0 ? "" : " (failed)");
    std::printf("ratio                         %.2f\n", upgrade / clients);
    std::printf("embedded restore (program)    %.2f s\n", embedded);
    std::printf("sqlite3 .restore              %.2f s%s\n", sqliteRestore, rcSqlite == 0 ? "" : " (failed)");
    std::printf("ratio                         %.2f\n", embedded / sqliteRestore);
    std::printf("server restore (program)      %.2f s\n", server);
    std::printf("createdb + pg_restore         %.2f s%s\n", pgRestore, rcPg == 0 ? "" : " (failed)");
    std::printf("ratio                         %.2f\n", server / pgRestore);

    dropDatabase(QStringLiteral("qvbench_pgrestore"));
    dropDatabase(QStringLiteral("qvbench_upgrade"));
    dropDatabase(QStringLiteral("qvbench_clients"));
    if (!stateDir.isEmpty()) sh(QStringLiteral(QV_SOURCE_DIR "/tools/pg-cluster.sh stop '%1'").arg(stateDir));
    return 0;
}
