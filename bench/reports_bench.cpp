// The contract reports' computations on the embedded database: the two
// receivable detail lists over 1,000 contracts (each with receivables,
// payables, receipts and payments), beside the same figures taken with one
// sum statement per figure and contract; and the statements of one contract
// with 10,000 receivables (overview, settlement statement, statement of
// account with its arrears).
//
// Each case runs on SQLite (argument 0) and, when QVBENCH_PG_PORT names a
// running PostgreSQL server (user postgres on 127.0.0.1), on it too
// (argument 1, database qvrptbench, made anew).
//
// Run: build/bench/reports_bench [--contracts=N] [--receivables=N] [--benchmark_filter=…]
#include "contract/arap/arap_tables.h"
#include "contract/master/master_tables.h"
#include "contract/pact/pact_tables.h"
#include "contract/reports/ht_araplist_rows.h"
#include "contract/reports/ht_ardtl_rows.h"
#include "contract/reports/ht_billandar_rows.h"
#include "contract/reports/ht_exchange_rows.h"
#include "core/records/QvParameters.h"
#include "core/records/podarray.h"
#include "core/sql/connstr.h"
#include "core/sql/dpo_connect.h"
#include "core/sql/sqlexec.h"
#include "sysmgmt/refdata/entity/entity_ddl.h"
#include "sysmgmt/refdata/tables/refdata_tables.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

namespace {

// Defaults, replaced by --contracts= and --receivables= in main before any database is filled.
int g_contracts = 1000;
int g_receivables = 10000;
// Indexed by the benchmark argument; an entry left invalid (PostgreSQL with no server) makes envOf
// skip the case.
QVariant g_envs[2]; // SQLite, PostgreSQL
// The connection strings, for the case that runs its own SQL on a fresh connection.
QString g_connStrs[2];
// Filled by fill() with contracts 1 to g_contracts.
QList<int> g_listed; // the contracts of the detail lists
int g_big = 0;       // the contract with many receivables

// Picked by i % 7: indices 0 and 1 both start with 设备 and match LIKE '设备%', index 2 matches '安装%',
// and indices 3 to 6 fall in the figures that match neither.
const char* const kTypes[] = {"设备款", "设备安装", "安装费", "调试费", "服务费", "运费", "培训费"};

// Creates every table of the four groups in the connection's SQL dialect, then inserts all rows
// inside one transaction.
void fill(const QString& connStr) {
    Tdpo_connect c(connStr);
    for (const qv::TableDesc* t : refdataTables() + masterTables() + pactTables() + arapTables())
        for (const QString& sql : qv::createTableStatements(*t, qv::SqlDialect::of(c.GetConnection())))
            qv::execSql(c.GetConnection(), sql);
    c.BeginTrans();
    // Row ids run on across all contracts, so each table's rid stays unique; orderno takes the
    // same value.
    int aparRid = 0, feeincRid = 0, feeRid = 0;
    // Turns raw units into a currency QVariant for binding.
    const auto money = [](int units) { return QVariant::fromValue(qv::Currency::fromRaw(units)); };
    // A receivable row fills inctype and armoney; a payable row fills feetype and apmoney, leaving
    // the other of each pair empty or zero. The month is 1 + i % 12, so i = 13 gives month 02.
    const auto addApar = [&](int vocno, bool receivable, int i) {
        ++aparRid;
        qv::execSql(
            c.GetConnection(),
            QStringLiteral("insert into ht_pactapar(rid, orderno, vocno, rectype, feetype, inctype, hname, "
                           "armoney, apmoney, tdate, rate) values(:r, :r, :v, :k, :ft, :it, '款项', :am, "
                           ":pm, :d, '')"),
            {{"r", aparRid},
             {"v", vocno},
             {"k", receivable ? QStringLiteral("应收帐款") : QStringLiteral("应付帐款")},
             {"ft", receivable ? QString() : QString::fromUtf8(kTypes[i % 7])},
             {"it", receivable ? QString::fromUtf8(kTypes[i % 7]) : QString()},
             {"am", money(receivable ? 1000000 + i * 37 : 0)},
             {"pm", money(receivable ? 0 : 500000 + i * 13)},
             {"d", QStringLiteral("2007-%1-15").arg(1 + i % 12, 2, 10, QLatin1Char('0'))}});
    };
    // The received and paid rows mirror addApar: received rows carry inctype, incmoney and a fixed
    // incvocmoney; paid rows carry feetype, feemoney and a fixed feevocmoney.
    const auto addFeeinc = [&](int vocno, bool received, int i) {
        ++feeincRid;
        qv::execSql(
            c.GetConnection(),
            QStringLiteral("insert into ht_pactfeeinc(rid, orderno, vocno, rectype, feetype, inctype, "
                           "relapar, tdate, hname, incmoney, feemoney, incvocmoney, feevocmoney) values(:r, "
                           ":r, :v, :k, :ft, :it, 0, :d, '', :im, :fm, :iv, :fv)"),
            {{"r", feeincRid},
             {"v", vocno},
             {"k", received ? QStringLiteral("已收") : QStringLiteral("已付")},
             {"ft", received ? QString() : QString::fromUtf8(kTypes[i % 7])},
             {"it", received ? QString::fromUtf8(kTypes[i % 7]) : QString()},
             {"im", money(received ? 300000 + i : 0)},
             {"fm", money(received ? 0 : 200000 + i)},
             {"iv", money(received ? 100000 : 0)},
             {"fv", money(received ? 0 : 50000)},
             {"d", QStringLiteral("2007-%1-20").arg(1 + i % 12, 2, 10, QLatin1Char('0'))}});
    };
    // One contract more than g_contracts: the last one is the big contract.
    for (int p = 1; p <= g_contracts + 1; ++p) {
        qv::execSql(c.GetConnection(),
                    QStringLiteral(
                        "insert into ht_pact(rid, orderno, vocno, voctype, vocstate, tmoney) values(:r, :r, "
                        ":n, '销售合同', '执行', 100000000)"),
                    {{"r", p}, {"n", QStringLiteral("HT-%1").arg(p)}});
        const bool big = p == g_contracts + 1;
        // An ordinary contract gets 6 receivables, 3 payables, 3 receipts, 3 payments and 2 fees.
        // The big one gets g_receivables receivables, half that many of each of the next three
        // kinds and 20 fees; by default that is 10,000 and then 5,000 of each.
        const int receivables = big ? g_receivables : 6;
        for (int i = 0; i < receivables; ++i)
            addApar(p, true, i);
        for (int i = 0; i < (big ? g_receivables / 2 : 3); ++i) {
            addApar(p, false, i);
            addFeeinc(p, true, i);
            addFeeinc(p, false, i);
        }
        for (int i = 0; i < (big ? 20 : 2); ++i)
            qv::execSql(c.GetConnection(),
                        QStringLiteral(
                            "insert into ht_pactfee(rid, orderno, vocno, feetype, feemoney) values(:r, :r, "
                            ":v, :t, 10000)"),
                        {{"r", ++feeRid}, {"v", p}, {"t", QString::fromUtf8(kTypes[i % 7])}});
        // The big contract stays out of the detail lists, so the lists cover contracts 1 to
        // g_contracts only.
        if (big)
            g_big = p;
        else if (g_listed.size() < g_contracts)
            g_listed << p;
    }
    // One commit for all rows, so the fill is not paid per statement.
    c.CommitTrans();
}

// Besides filling the database, keeps its connection string and a parameter bag carrying it as
// DBconnStr, which the report functions receive as env.
void makeDatabase(int at, const QString& connStr) {
    fill(connStr);
    g_connStrs[at] = connStr;
    TQvParameters env;
    env.SetParam(QStringLiteral("DBconnStr"), connStr);
    g_envs[at] = env.GetData();
}

// The bag of the case's database; skips the case when it has none.
bool envOf(benchmark::State& state, QVariant& env) {
    // Argument 0 is SQLite and 1 is PostgreSQL.
    env = g_envs[state.range(0)];
    if (!env.isValid()) state.SkipWithError("no PostgreSQL server (set QVBENCH_PG_PORT)");
    return env.isValid();
}

// Both detail lists take every listed contract and a cut-off date written as text.
void BM_ArdtlRows(benchmark::State& state) {
    QVariant env;
    if (!envOf(state, env)) return;
    for (auto _ : state)
        benchmark::DoNotOptimize(ht_ardtl_rows(env, g_listed, QStringLiteral("2007-06-30")));
    state.counters["contracts"] = double(g_listed.size());
}

void BM_ArapdtlRows(benchmark::State& state) {
    QVariant env;
    if (!envOf(state, env)) return;
    for (auto _ : state)
        benchmark::DoNotOptimize(ht_arapdtl_rows(env, g_listed, QStringLiteral("2007-06-30")));
    state.counters["contracts"] = double(g_listed.size());
}

// The same list with one SUM statement per figure and contract (twelve per
// contract), as a measure of what reading the contracts in slices saves.
void BM_ArdtlOneSumPerFigure(benchmark::State& state) {
    QVariant env;
    if (!envOf(state, env)) return;
    // Twelve sums per contract: the first six split receivables and receipts up to the date by the
    // LIKE categories, the seventh takes receivables after it, and the last five take totals with
    // no date. Those last three keep :d in the text as ":d = :d", so the same two bindings fit
    // every statement.
    const QStringList sums = {
        "SELECT SUM(armoney) FROM ht_pactapar WHERE vocno=:v AND inctype LIKE '设备%' AND tdate <= :d AND "
        "rectype='应收帐款'",
        "SELECT SUM(armoney) FROM ht_pactapar WHERE vocno=:v AND inctype LIKE '安装%' AND tdate <= :d AND "
        "rectype='应收帐款'",
        "SELECT SUM(armoney) FROM ht_pactapar WHERE vocno=:v AND inctype NOT LIKE '安装%' AND inctype NOT "
        "LIKE '设备%' AND tdate <= :d AND rectype='应收帐款'",
        "SELECT SUM(incmoney) FROM ht_pactfeeinc WHERE vocno=:v AND inctype LIKE '设备%' AND tdate <= :d AND "
        "rectype='已收'",
        "SELECT SUM(incmoney) FROM ht_pactfeeinc WHERE vocno=:v AND inctype LIKE '安装%' AND tdate <= :d AND "
        "rectype='已收'",
        "SELECT SUM(incmoney) FROM ht_pactfeeinc WHERE vocno=:v AND inctype NOT LIKE '安装%' AND inctype NOT "
        "LIKE '设备%' AND tdate <= :d AND rectype='已收'",
        "SELECT SUM(armoney) FROM ht_pactapar WHERE vocno=:v AND tdate > :d AND rectype='应收帐款'",
        "SELECT SUM(incvocmoney) FROM ht_pactfeeinc WHERE vocno=:v AND rectype='已收' AND inctype LIKE "
        "'设备%'",
        "SELECT SUM(incvocmoney) FROM ht_pactfeeinc WHERE vocno=:v AND rectype='已收' AND inctype NOT LIKE "
        "'设备%'",
        "SELECT SUM(armoney) FROM ht_pactapar WHERE vocno=:v AND inctype LIKE '设备%' AND rectype='应收帐款' "
        "AND :d = :d",
        "SELECT SUM(armoney) FROM ht_pactapar WHERE vocno=:v AND inctype LIKE '安装%' AND rectype='应收帐款' "
        "AND :d = :d",
        "SELECT SUM(armoney) FROM ht_pactapar WHERE vocno=:v AND inctype NOT LIKE '安装%' AND inctype NOT "
        "LIKE '设备%' AND rectype='应收帐款' AND :d = :d",
    };
    for (auto _ : state) {
        // A new connection each iteration, counted in the time; with 1,000 contracts an iteration
        // runs 12,000 statements.
        Tdpo_connect c(g_connStrs[state.range(0)]);
        for (int rid : g_listed)
            for (const QString& sql : sums)
                benchmark::DoNotOptimize(
                    qv::readSql(c.GetConnection(), sql, {{"v", rid}, {"d", QStringLiteral("2007-06-30")}}));
    }
    state.counters["contracts"] = double(g_listed.size());
}

// The overview, settlement and account statements all run on the one big contract.
void BM_AraplistOverview(benchmark::State& state) {
    QVariant env;
    if (!envOf(state, env)) return;
    for (auto _ : state)
        benchmark::DoNotOptimize(ht_araplist_rows(env, g_big));
    state.counters["receivables"] = g_receivables;
}

void BM_ExchangeStatement(benchmark::State& state) {
    QVariant env;
    if (!envOf(state, env)) return;
    for (auto _ : state)
        benchmark::DoNotOptimize(ht_exchange_rows(env, g_big));
    state.counters["receivables"] = g_receivables;
}

void BM_ExchangeTotals(benchmark::State& state) {
    QVariant env;
    if (!envOf(state, env)) return;
    // The clause comes from a default filter and goes in with -1 in place of a contract id; it is
    // built once, outside the timed loop.
    const QString where = BuildTotalsWhere(ExchangeFilter{});
    for (auto _ : state)
        benchmark::DoNotOptimize(ht_exchange_rows(env, -1, where));
}

void BM_BillandarStatement(benchmark::State& state) {
    QVariant env;
    if (!envOf(state, env)) return;
    for (auto _ : state) {
        // Each iteration takes both the statement rows and the arrears up to the same cut-off
        // date.
        benchmark::DoNotOptimize(ht_billandar_rows(env, g_big));
        benchmark::DoNotOptimize(ht_billandar_arrears(env, g_big, QDate(2007, 6, 30)));
    }
    state.counters["receivables"] = g_receivables;
}

} // namespace

// DenseRange(0, 1) registers each case once on SQLite and once on PostgreSQL.
BENCHMARK(BM_ArdtlRows)->Unit(benchmark::kMillisecond)->DenseRange(0, 1);
BENCHMARK(BM_ArapdtlRows)->Unit(benchmark::kMillisecond)->DenseRange(0, 1);
// Twelve statements per contract make this one slow, so it runs a single iteration.
BENCHMARK(BM_ArdtlOneSumPerFigure)->Unit(benchmark::kMillisecond)->Iterations(1)->DenseRange(0, 1);
BENCHMARK(BM_AraplistOverview)->Unit(benchmark::kMillisecond)->DenseRange(0, 1);
BENCHMARK(BM_ExchangeStatement)->Unit(benchmark::kMillisecond)->DenseRange(0, 1);
BENCHMARK(BM_ExchangeTotals)->Unit(benchmark::kMillisecond)->DenseRange(0, 1);
BENCHMARK(BM_BillandarStatement)->Unit(benchmark::kMillisecond)->DenseRange(0, 1);

int main(int argc, char** argv) {
    // The heap as the program sets it up.
    qv::podarray::setHeapThresholds();
    for (int i = 1; i < argc; ++i) {
        // These flags are read before the databases are filled, since fill() sizes the data by
        // them; atoi turns text that is not a number into 0.
        if (std::strncmp(argv[i], "--contracts=", 12) == 0) g_contracts = std::atoi(argv[i] + 12);
        if (std::strncmp(argv[i], "--receivables=", 14) == 0) g_receivables = std::atoi(argv[i] + 14);
    }
    QCoreApplication app(argc, argv);
    // The SQLite file lives in the temporary directory and goes when main returns.
    QTemporaryDir dir;
    const QString sqlite =
        QStringLiteral("Provider=QSQLITE;Data Source=%1/reports.db;Persist Security Info=False;")
            .arg(dir.path());
    // The embedded database file is created before fill() opens it.
    qv::createEmbeddedDatabase(sqlite);
    makeDatabase(0, sqlite);
    if (qEnvironmentVariableIsSet("QVBENCH_PG_PORT")) {
        // The port comes from the variable; text that is not a number reads as 0.
        const QString server =
            QStringLiteral("127.0.0.1:%1").arg(qEnvironmentVariableIntValue("QVBENCH_PG_PORT"));
        {
            // The admin connection goes to the postgres database, since qvrptbench is dropped
            // here; it closes at the end of this block, before the new database is filled.
            Tdpo_connect admin(qv::makeConnectionString(
                qv::KindServer, {}, server, QStringLiteral("postgres"), {}, QStringLiteral("postgres")));
            qv::execBatch(admin.GetConnection(), QStringLiteral("drop database if exists qvrptbench"));
            qv::execBatch(admin.GetConnection(), QStringLiteral("create database qvrptbench"));
        }
        // The same server and user, now on the database just made.
        makeDatabase(1, qv::makeConnectionString(qv::KindServer, {}, server, QStringLiteral("postgres"), {},
                                                 QStringLiteral("qvrptbench")));
    }
    // The benchmarks run only after both databases are filled, so filling is never timed.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
