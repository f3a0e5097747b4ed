// The upgrade of the embedded database to the server: one table of 1,000,000
// rows moved by the program's upgrade, beside the databases' own clients
// doing the same (`sqlite3 -csv` piped into psql's `\copy`, into the same
// table made by the same script). A timed tool: it prints both wall times and
// their ratio; the goal is the upgrade within 2x of the clients.
//
// Usage: dbupgrade_bench [rows]
//
// PostgreSQL: with QVBENCH_PG_PORT set, the bench uses the server on
// 127.0.0.1 at that port (user postgres, no password); otherwise it starts a
// throwaway cluster with tools/pg-cluster.sh and stops it at the end. The
// SQLite file is generated in the temporary folder (qvbench-upgrade-<uid>)
// and kept between runs.
#include "app/dbadmin.h"
#include "core/connstr.h"
#include "core/dbcreate.h"
#include "core/dpo_connect.h"
#include "core/sqlexec.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <cstdio>
#include <iostream>
#include <unistd.h>

namespace {

const char* const kScript =
    "create table bench_rows (rid integer not null, code varchar(20), name varchar(60), amt numeric(19,4), "
    "qty integer, price float, day varchar(10), flag bit, remark varchar(100), primary key (rid));\n"
    "create index ix_bench_rows_code on bench_rows (code);\n";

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
        const qv::RecordSetPtr n = qv::readSql(c.GetConnection(), QStringLiteral("select count(*) from bench_rows"));
        n->first();
        if (n->value(0).toInt() == rows) return;
    } catch (...) {
    }
    QFile::remove(file);
    qv::createEmbeddedDatabase(connStr);
    Tdpo_connect c(connStr);
    qv::runTableScript(c, QString::fromUtf8(kScript));
    qv::execBatch(c.GetConnection(), QStringLiteral(R"(
        insert into bench_rows
        with recursive s(g) as (select 1 union all select g + 1 from s where g < %1)
        select g, 'HT' || printf('%08d', g), '上海' || (g % 991) || '号客户有限公司',
               round((g * 7919 % 10000000) / 100.0, 2), g % 1000, (g % 313) * 0.37,
               date('2021-01-01', '+' || (g % 1500) || ' days'), g % 2,
               case when g % 4 = 0 then null else 'a remark, with "quotes" ' || g end
        from s;)")
                                         .arg(rows));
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
    qv::closeIdleConnections();
    timer.restart();
    // The flag column is boolean on the server: the clients' pipe casts it
    // in the query, as a hand-made move would have to.
    const int rc = sh(QStringLiteral("sqlite3 -csv '%1' \"select rid, code, name, amt, qty, price, day, "
                                     "case flag when 1 then 't' else 'f' end, remark from bench_rows\" | "
                                     "psql -X -q -h 127.0.0.1 -p %2 -U postgres -d qvbench_clients "
                                     "-c '\\copy bench_rows from stdin csv'")
                          .arg(file)
                          .arg(port));
    const double clients = timer.nsecsElapsed() / 1e9;

    std::printf("rows                          %d\n", rows);
    std::printf("upgrade (program)             %.2f s\n", upgrade);
    std::printf("sqlite3 -csv | psql \\copy     %.2f s%s\n", clients, rc == 0 ? "" : " (failed)");
    std::printf("ratio                         %.2f\n", upgrade / clients);

    dropDatabase(QStringLiteral("qvbench_upgrade"));
    dropDatabase(QStringLiteral("qvbench_clients"));
    if (!stateDir.isEmpty()) sh(QStringLiteral(QV_SOURCE_DIR "/tools/pg-cluster.sh stop '%1'").arg(stateDir));
    return 0;
}
