// Reading a list window's rows: a generated table of 100,000 and 1,000,000
// rows read through the generic query into a record set, on SQLite and on
// PostgreSQL, beside the databases' own command-line clients writing the same
// rows to /dev/null (on PostgreSQL also as COPY to standard output), and
// beside a plain QtSql loop for comparison.
//
// Usage:
//   dbread_bench [benchmark flags]   timings (wall time)
//   dbread_bench --memory            steady and peak memory of each read, in a
//                                    fresh process each, against the raw data
//                                    (the size of the rows as `sqlite3 -csv`)
//   dbread_bench --first-read [runs] the first read of a fresh process (and
//                                    its page faults) beside the client run
//                                    as a process, alternating; medians of
//                                    `runs` (default 1)
//
// PostgreSQL: see bench_server.h; database "qvbench" is created and filled
// when missing.
//
// The generated data is kept in the temporary folder (qvbench-<uid>) between
// runs; delete the folder to generate it again.
#include "bench/bench_memory.h"
#include "bench_server.h"
#include "core/records/QvParameters.h"
#include "core/records/podarray.h"
#include "core/sql/blo_sm_sql_query.h"
#include "core/sql/connstr.h"
#include "core/sql/dpo_connect.h"
#include "core/sql/sqlexec.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <iostream>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using namespace qvbench;

QString pgConnStr() {
    return qvbench::pgConnStr(QStringLiteral("qvbench"));
}

constexpr int kMaxRows = 1000000;

QString sqliteFile() {
    return dataFolder() + QStringLiteral("/Console/inidb/qvipact.db");
}
QString csvFile() {
    return dataFolder() + QStringLiteral("/rows.csv");
}

QString selectSql(int rows) {
    return QStringLiteral("select * from bench_rows where rid <= %1").arg(rows);
}

QString sqliteConnStr() {
    return qv::makeConnectionString(qv::KindEmbedded, dataFolder(), {}, {}, {}, QStringLiteral("qvipact"));
}

qlonglong count(const QString& connStr) {
    try {
        Tdpo_connect c(connStr);
        return qv::readSql(c.GetConnection(), QStringLiteral("select count(*) from bench_rows"))
            ->value(0)
            .toLongLong();
    } catch (...) {
        return -1;
    }
}

// A list window's row: codes, names in Chinese, money, numbers, a date kept as
// text, a flag and a remark that is often empty.
void makeSqliteData() {
    if (count(sqliteConnStr()) == kMaxRows) return;
    QFile::remove(sqliteFile());
    QDir().mkpath(QFileInfo(sqliteFile()).path());
    qv::createEmbeddedDatabase(sqliteConnStr());
    Tdpo_connect c(sqliteConnStr());
    qv::execBatch(c.GetConnection(), QStringLiteral(R"(
        create table bench_rows (rid integer not null primary key, code varchar(20), name varchar(60),
            amt numeric(19,4), qty integer, price float, day varchar(10), flag bit, remark varchar(100));
        insert into bench_rows
        with recursive s(g) as (select 1 union all select g + 1 from s where g < %1)
        select g, 'HT' || printf('%08d', g), '北京' || (g % 997) || '号客户有限公司',
               round((g * 7919 % 10000000) / 100.0, 2), g % 1000, (g % 313) * 0.37,
               date('2020-01-01', '+' || (g % 2000) || ' days'), g % 2,
               case when g % 3 = 0 then null else 'remark text number ' || g end
        from s;)")
                                         .arg(kMaxRows));
}

void makePgData() {
    if (pgPort == 0 || count(pgConnStr()) == kMaxRows) return;
    {
        Tdpo_connect admin(qvbench::pgConnStr(QStringLiteral("postgres")));
        qv::execBatch(admin.GetConnection(), QStringLiteral("drop database if exists qvbench"));
        qv::execBatch(admin.GetConnection(), QStringLiteral("create database qvbench"));
    }
    {
        Tdpo_connect c(pgConnStr());
        qv::execBatch(
            c.GetConnection(),
            QStringLiteral("create table bench_rows (rid integer not null primary key, code varchar(20), "
                           "name varchar(60), amt numeric(19,4), qty integer, price float, day varchar(10), "
                           "flag boolean, remark varchar(100))"));
    }
    // The same rows as the SQLite file.
    run(QStringLiteral("sh"),
        {QStringLiteral("-c"),
         QStringLiteral("sqlite3 -csv '%1' 'select * from bench_rows' > '%2'").arg(sqliteFile(), csvFile())});
    run(QStringLiteral("psql"),
        {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-h"), QStringLiteral("127.0.0.1"),
         QStringLiteral("-p"), QString::number(pgPort), QStringLiteral("-U"), QStringLiteral("postgres"),
         QStringLiteral("-d"), QStringLiteral("qvbench"), QStringLiteral("-c"),
         QStringLiteral("\\copy bench_rows from '%1' csv").arg(csvFile())});
    Tdpo_connect c(pgConnStr());
    qv::execBatch(c.GetConnection(), QStringLiteral("vacuum analyze bench_rows"));
}



QVariant envFor(const QString& connStr) {
    TQvParameters bag;
    bag.SetParam(QStringLiteral("DBconnStr"), connStr);
    return bag.GetData();
}

// One read through the generic query; the record set lives until the next.
qv::RecordSetPtr genericQuery(const QVariant& env, int rows) {
    int errCode = 0;
    QString errMsg;
    QVariant result;
    if (sm_sql_query(env, selectSql(rows), errCode, errMsg, result) != 1) {
        std::cerr << errMsg.toStdString() << "\n";
        std::abort();
    }
    return qv::recordSetFrom(result);
}

void BM_GenericQuery(benchmark::State& state, bool pg) {
    if (pg && pgPort == 0) {
        state.SkipWithError("no PostgreSQL");
        return;
    }
    const int rows = int(state.range(0));
    const QVariant env = envFor(pg ? pgConnStr() : sqliteConnStr());
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    for (auto _ : state) {
        qv::RecordSetPtr rs = genericQuery(env, rows);
        if (rs->recordCount() != rows) std::abort();
        benchmark::DoNotOptimize(rs);
    }
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    // Page faults and the system's time per read: the kernel's share of it.
    const double n = double(state.iterations());
    state.counters["faults"] = double(after.ru_minflt - before.ru_minflt) / n;
    state.counters["sys_ms"] =
        ((after.ru_stime.tv_sec - before.ru_stime.tv_sec) * 1e3 + (after.ru_stime.tv_usec - before.ru_stime.tv_usec) / 1e3) / n;
    state.SetItemsProcessed(state.iterations() * rows);
}

// The databases' own clients writing the rows to /dev/null.
void BM_Client(benchmark::State& state, bool pg) {
    if (pg && pgPort == 0) {
        state.SkipWithError("no PostgreSQL");
        return;
    }
    const int rows = int(state.range(0));
    const QString program = pg ? QStringLiteral("psql") : QStringLiteral("sqlite3");
    const QStringList args =
        pg ? QStringList{QStringLiteral("-X"),    QStringLiteral("-A"),        QStringLiteral("-t"),
                         QStringLiteral("-h"),    QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
                         QString::number(pgPort), QStringLiteral("-U"),        QStringLiteral("postgres"),
                         QStringLiteral("-d"),    QStringLiteral("qvbench"),   QStringLiteral("-c"),
                         selectSql(rows)}
           : QStringList{sqliteFile(), selectSql(rows)};
    for (auto _ : state)
        run(program, args);
    state.SetItemsProcessed(state.iterations() * rows);
}

// PostgreSQL's own fastest way out: COPY of the same rows to psql's standard
// output, written to /dev/null.
void BM_Copy(benchmark::State& state) {
    if (pgPort == 0) {
        state.SkipWithError("no PostgreSQL");
        return;
    }
    const int rows = int(state.range(0));
    const QStringList args{QStringLiteral("-X"),    QStringLiteral("-q"),        QStringLiteral("-h"),
                           QStringLiteral("127.0.0.1"), QStringLiteral("-p"),    QString::number(pgPort),
                           QStringLiteral("-U"),    QStringLiteral("postgres"),  QStringLiteral("-d"),
                           QStringLiteral("qvbench"), QStringLiteral("-c"),
                           QStringLiteral("copy (%1) to stdout").arg(selectSql(rows))};
    for (auto _ : state)
        run(QStringLiteral("psql"), args);
    state.SetItemsProcessed(state.iterations() * rows);
}

// QtSql's own path into the same record set, value by value: what the native
// readers replace.
void BM_QtSqlLoop(benchmark::State& state, bool pg) {
    if (pg && pgPort == 0) {
        state.SkipWithError("no PostgreSQL");
        return;
    }
    const int rows = int(state.range(0));
    Tdpo_connect conn(pg ? pgConnStr() : sqliteConnStr());
    const qv::FieldDefs defs =
        qv::readSql(conn.GetConnection(), selectSql(0))->fieldDefs(); // the same kinds as the native reader
    for (auto _ : state) {
        QSqlQuery q(conn.GetConnection());
        q.setForwardOnly(true);
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
        q.exec(selectSql(rows));
        qv::RecordSetPtr rs = qv::RecordSet::create(defs);
        const int n = int(defs.size());
        while (q.next()) {
            const qv::Bookmark b = rs->appendRow();
            for (int c = 0; c < n; ++c)
                rs->setCellValue(b, c, q.isNull(c) ? qv::Null() : q.value(c));
        }
        benchmark::DoNotOptimize(rs);
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

// One operation's connection: opened, a transaction begun and committed,
// closed. "Fresh" empties the cache of idle server connections first, which
// is what every operation would cost without it.
void BM_Connect(benchmark::State& state, bool pg, bool fresh) {
    if (pg && pgPort == 0) {
        state.SkipWithError("no PostgreSQL");
        return;
    }
    const QString cs = pg ? pgConnStr() : sqliteConnStr();
    for (auto _ : state) {
        if (fresh) qv::closeIdleConnections();
        Tdpo_connect c(cs);
        c.BeginTrans(qv::TxMode::Read);
        c.CommitTrans();
    }
}

void registerAll() {
    benchmark::RegisterBenchmark("Connect/SQLite", BM_Connect, false, false)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("Connect/PostgreSQL", BM_Connect, true, false)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("ConnectFresh/PostgreSQL", BM_Connect, true, true)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    for (bool pg : {false, true}) {
        const std::string db = pg ? "PostgreSQL" : "SQLite";
        for (auto* b :
             {benchmark::RegisterBenchmark(("GenericQuery/" + db).c_str(), BM_GenericQuery, pg),
              benchmark::RegisterBenchmark(((pg ? "psql -A -t/" : "sqlite3/") + db).c_str(), BM_Client, pg),
              benchmark::RegisterBenchmark(("QtSqlLoop/" + db).c_str(), BM_QtSqlLoop, pg)})
            b->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
    }
    benchmark::RegisterBenchmark("psql COPY to stdout/PostgreSQL", BM_Copy)
        ->Arg(100000)
        ->Arg(1000000)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(2.0);
}

// ---- Memory -----------------------------------------------------------------

// In a fresh process: baseline, then one read kept alive; prints
// "steadyKb peakKb" above the baseline.
int measureOne(bool pg, int rows) {
    const QVariant env = envFor(pg ? pgConnStr() : sqliteConnStr());
    genericQuery(env, 10); // drivers loaded, caches warm
    const qint64 base = benchmem::statusKb("VmRSS:");
    benchmem::resetPeak();
    qv::RecordSetPtr rs = genericQuery(env, rows);
    const qint64 steady = benchmem::statusKb("VmRSS:") - base;
    const qint64 peak = benchmem::statusKb("VmHWM:") - base;
    std::printf("%lld %lld\n", steady, peak);
    return rs->recordCount() == rows ? 0 : 1;
}

int memoryReport(const QString& self) {
    std::printf("%-11s %9s %12s %12s %12s %8s %8s\n", "database", "rows", "raw data MB", "steady MB",
                "peak MB", "steady/raw", "peak/raw");
    for (bool pg : {false, true}) {
        if (pg && pgPort == 0) continue;
        for (int rows : {100000, 1000000}) {
            QByteArray csv;
            run(QStringLiteral("sqlite3"), {QStringLiteral("-csv"), sqliteFile(), selectSql(rows)}, &csv);
            QByteArray out;
            QProcess p;
            QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
            e.insert(QStringLiteral("QVBENCH_PG_PORT"), QString::number(pgPort));
            p.setProcessEnvironment(e);
            p.start(self, {QStringLiteral("--measure-one"),
                           pg ? QStringLiteral("pg") : QStringLiteral("sqlite"), QString::number(rows)});
            p.waitForFinished(-1);
            const QList<QByteArray> kb = p.readAllStandardOutput().trimmed().split(' ');
            const double raw = csv.size() / 1048576.0;
            const double steady = kb.value(0).toDouble() / 1024.0;
            const double peak = kb.value(1).toDouble() / 1024.0;
            std::printf("%-11s %9d %12.1f %12.1f %12.1f %8.2f %8.2f\n", pg ? "PostgreSQL" : "SQLite", rows,
                        raw, steady, peak, steady / raw, peak / raw);
        }
    }
    return 0;
}

// ---- The first read of a process ----------------------------------------------

// In a fresh process: the first read of `rows` (its connection included);
// prints "ms minorFaults".
int readOnce(bool pg, int rows) {
    const QVariant env = envFor(pg ? pgConnStr() : sqliteConnStr());
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    QElapsedTimer t;
    t.start();
    qv::RecordSetPtr rs = genericQuery(env, rows);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    std::printf("%.1f %ld\n", ms, after.ru_minflt - before.ru_minflt);
    return rs->recordCount() == rows ? 0 : 1;
}

// The first read of a process beside the database's own client run as a
// process of its own, alternating, `runs` times each: what opening a list
// costs in a program just started, where no earlier read left its memory.
int firstReadReport(const QString& self, int runs) {
    std::printf("%-11s %9s %14s %10s %14s %8s\n", "database", "rows", "first read ms", "faults", "client ms",
                "ratio");
    for (bool pg : {false, true}) {
        if (pg && pgPort == 0) continue;
        for (int rows : {100000, 1000000}) {
            QList<double> reads, clients;
            long faults = 0;
            for (int i = 0; i < runs; ++i) {
                QProcess p;
                QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
                e.insert(QStringLiteral("QVBENCH_PG_PORT"), QString::number(pgPort));
                p.setProcessEnvironment(e);
                p.start(self, {QStringLiteral("--read-once"), pg ? QStringLiteral("pg") : QStringLiteral("sqlite"),
                               QString::number(rows)});
                p.waitForFinished(-1);
                const QList<QByteArray> out = p.readAllStandardOutput().trimmed().split(' ');
                reads << out.value(0).toDouble();
                faults = out.value(1).toLong();
                QElapsedTimer t;
                t.start();
                if (pg)
                    run(QStringLiteral("psql"),
                        {QStringLiteral("-X"), QStringLiteral("-A"), QStringLiteral("-t"), QStringLiteral("-h"),
                         QStringLiteral("127.0.0.1"), QStringLiteral("-p"), QString::number(pgPort),
                         QStringLiteral("-U"), QStringLiteral("postgres"), QStringLiteral("-d"),
                         QStringLiteral("qvbench"), QStringLiteral("-c"), selectSql(rows)});
                else
                    run(QStringLiteral("sqlite3"), {sqliteFile(), selectSql(rows)});
                clients << double(t.nsecsElapsed()) / 1e6;
            }
            std::sort(reads.begin(), reads.end());
            std::sort(clients.begin(), clients.end());
            const double read = reads[reads.size() / 2], client = clients[clients.size() / 2];
            std::printf("%-11s %9d %14.1f %10ld %14.1f %8.2f\n", pg ? "PostgreSQL" : "SQLite", rows, read, faults,
                        client, read / client);
            std::fflush(stdout);
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // The heap as the program sets it up.
    qv::podarray::setHeapThresholds();
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.value(1) == QLatin1String("--measure-one")) {
        pgPort = qEnvironmentVariableIntValue("QVBENCH_PG_PORT");
        return measureOne(args.value(2) == QLatin1String("pg"), args.value(3).toInt());
    }
    if (args.value(1) == QLatin1String("--read-once")) {
        pgPort = qEnvironmentVariableIntValue("QVBENCH_PG_PORT");
        return readOnce(args.value(2) == QLatin1String("pg"), args.value(3).toInt());
    }
    startPg();
    makeSqliteData();
    makePgData();
    int rc = 0;
    if (args.contains(QLatin1String("--memory"))) {
        rc = memoryReport(app.applicationFilePath());
    } else if (const qsizetype i = args.indexOf(QLatin1String("--first-read")); i >= 0) {
        rc = firstReadReport(app.applicationFilePath(), std::max(1, args.value(i + 1).toInt()));
    } else {
        registerAll();
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    stopPg();
    return rc;
}
