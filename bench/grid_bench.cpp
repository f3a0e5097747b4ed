// A list window's refresh at a million rows: the grid composes its SQL from a
// definition, the generic query runs it on the embedded database and the rows
// are loaded into the grid; beside it, sqlite3 reading the same rows through
// its own interface and as the `sqlite3 -csv` shell. Then sorting and
// filtering the loaded grid; the sort of the name column whose texts share a
// long company prefix is held against SQLite's ORDER BY on it, in this process. Memory is reported steady (what the loaded grid
// keeps) and at its peak during the refresh, against the raw data: the size of
// the rows as `sqlite3 -csv` writes them.
//
// Run: build/bench/grid_bench [--rows=N] [--benchmark_filter=…]
#include "bench/bench_memory.h"
#include "core/files/ufo_QvDbGrid.h"
#include "core/records/QvParameters.h"
#include "core/records/podarray.h"
#include "grid/dbgridqvdata.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <memory>
#include <sys/resource.h>

namespace {

int g_rows = 1000000;
QString g_db;
QVariant g_env;
double g_csvMB = 0;
std::unique_ptr<TDBGridQvData> g_grid; // loaded once for the sort and filter runs

const char* const kSelect = "SELECT rid, code, name, amount, tdate, remark, hname FROM bench_rows ORDER BY rid";

// The window's grid definition over the generated table.
QByteArray definition() {
    auto column = [](const char* name, const char* type, const char* field) {
        return QStringLiteral(
                   "<column><name>%1</name><datatype>%2</datatype><length>40</length><field>%3</field>"
                   "<querywhere>%3 = '$Columnparam'</querywhere></column>")
            .arg(QString::fromUtf8(name), QString::fromUtf8(type), QString::fromUtf8(field));
    };
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><grid><columns>") +
            column("rid", "整形", "b.rid") + column("code", "字符", "b.code") +
            column("name", "字符", "b.name") + column("amount", "货币", "b.amount") +
            column("tdate", "字符", "b.tdate") + column("remark", "字符", "b.remark") +
            column("hname", "字符", "b.hname") +
            QStringLiteral(
                "</columns><queryview><sqlstring>SELECT $Columns FROM bench_rows b$Wherestr ORDER BY "
                "b.rid</sqlstring><usesumrow>真</usesumrow></queryview></grid>"))
        .toUtf8();
}

// ---- memory ---------------------------------------------------------------------------------

using benchmem::resetPeak;
using benchmem::statusKb;

double mb(long kb) {
    return double(kb) / 1024.0;
}

// ---- data -----------------------------------------------------------------------------------

void check(int rc, sqlite3* db) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
}

// The table of the benchmark: made once per row count and kept beside the program.
void makeDatabase() {
    g_db = QDir::current().absoluteFilePath(QStringLiteral("grid_bench_v2_%1.db").arg(g_rows));
    if (QFile::exists(g_db)) return;
    const QString part = g_db + QStringLiteral(".part");
    QFile::remove(part);
    sqlite3* db = nullptr;
    check(sqlite3_open(part.toUtf8().constData(), &db), db);
    check(
        sqlite3_exec(db,
                     "CREATE TABLE bench_rows (rid integer PRIMARY KEY, code varchar(12), name varchar(40), "
                     "amount numeric(18,4), tdate varchar(10), remark varchar(60), hname varchar(60));BEGIN",
                     nullptr, nullptr, nullptr),
        db);
    sqlite3_stmt* st = nullptr;
    check(sqlite3_prepare_v2(db, "INSERT INTO bench_rows VALUES (?,?,?,?,?,?,?)", -1, &st, nullptr), db);
    const char* const names[] = {"华东电子",     "北京建设工程", "上海贸易",
                                 "深圳科技发展", "中信集团",     "Acme Trading"};
    char buf[96];
    for (int i = 1; i <= g_rows; ++i) {
        const unsigned h = unsigned(i) * 2654435761u;
        sqlite3_bind_int64(st, 1, i);
        std::snprintf(buf, sizeof buf, "C%07d", int(h % 10000000));
        sqlite3_bind_text(st, 2, buf, -1, SQLITE_TRANSIENT);
        std::snprintf(buf, sizeof buf, "%s有限公司%d", names[h % 6], int(h % 997));
        sqlite3_bind_text(st, 3, buf, -1, SQLITE_TRANSIENT);
        std::snprintf(buf, sizeof buf, "%d.%02d", int(h % 1000000), int(h % 100));
        sqlite3_bind_text(st, 4, buf, -1, SQLITE_TRANSIENT); // numeric affinity keeps the number
        std::snprintf(buf, sizeof buf, "20%02d-%02d-%02d", int(h % 25), int(h % 12) + 1, int(h % 28) + 1);
        sqlite3_bind_text(st, 5, buf, -1, SQLITE_TRANSIENT);
        if (h % 7 == 0)
            sqlite3_bind_null(st, 6);
        else {
            std::snprintf(buf, sizeof buf, "合同备注 第%d行 pending", i);
            sqlite3_bind_text(st, 6, buf, -1, SQLITE_TRANSIENT);
        }
        // A contract-like party name: one long company prefix (far beyond
        // sixteen bytes) and a number, so the texts differ only at their end.
        std::snprintf(buf, sizeof buf, "北京华夏恒通科技发展有限公司%s分公司%07d", (h >> 7) % 3 ? "" : "Beijing ",
                      int((h >> 3) % 10000000));
        sqlite3_bind_text(st, 7, buf, -1, SQLITE_TRANSIENT);
        check(sqlite3_step(st), db);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    sqlite3_close(db);
    QFile::rename(part, g_db);
}

// The sqlite3 shell writing the rows with -csv: its time, and the size of what
// it writes (the raw data the memory figures are held against).
double runShell(qint64* bytes) {
    const QByteArray cmd = "sqlite3 -csv '" + g_db.toUtf8() + "' '" + kSelect + "'";
    QElapsedTimer t;
    t.start();
    FILE* p = popen(cmd.constData(), "r");
    if (!p) return 0;
    char buf[1 << 16];
    *bytes = 0;
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;)
        *bytes += qint64(n);
    pclose(p);
    return double(t.nsecsElapsed()) / 1e9;
}

// ---- benchmarks -------------------------------------------------------------------------------

// The floor: sqlite3 stepping through the same rows and reading every value.
void BM_Sqlite3Read(benchmark::State& state) {
    sqlite3* db = nullptr;
    check(sqlite3_open_v2(g_db.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), db);
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        check(sqlite3_prepare_v2(db, kSelect, -1, &st, nullptr), db);
        std::int64_t sum = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            sum += sqlite3_column_int64(st, 0);
            for (int c : {1, 2, 4, 5, 6})
                sum += sqlite3_column_bytes(st, c) + (sqlite3_column_text(st, c) ? 1 : 0);
            sum += std::int64_t(sqlite3_column_double(st, 3));
        }
        sqlite3_finalize(st);
        benchmark::DoNotOptimize(sum);
    }
    sqlite3_close(db);
    state.counters["rows"] = g_rows;
}

// The sqlite3 shell reading the same rows (and writing them as CSV).
void BM_Sqlite3Shell(benchmark::State& state) {
    qint64 bytes = 0;
    for (auto _ : state)
        state.SetIterationTime(runShell(&bytes));
    state.counters["csv_MB"] = double(bytes) / (1024.0 * 1024.0);
}

// A list refresh: compose, run through the generic query, load into the grid.
void BM_GridComposeRunLoad(benchmark::State& state) {
    auto grid = std::make_unique<TDBGridQvData>();
    grid->LoadGridDefinition(definition());
    double steady = 0;
    double peak = 0;
    // Against the process before its first rows: the room the previous rows
    // leave is kept for the next read (core/records/podarray.cpp), and counts as
    // the rows' own.
    malloc_trim(0);
    const long before = statusKb("VmRSS:");
    rusage from{};
    getrusage(RUSAGE_SELF, &from);
    for (auto _ : state) {
        // The previous rows go, as in a window's refresh.
        state.PauseTiming();
        grid->ClearData();
        malloc_trim(0);
        resetPeak();
        state.ResumeTiming();
        grid->ClearConditions();
        QString sql;
        grid->GetComposedSql(sql);
        QVariant result;
        if (!RunGridQuery(g_env, sql, result)) state.SkipWithError("the generic query failed");
        grid->LoadRecordset(result);
        result = QVariant();
        state.PauseTiming();
        peak = mb(statusKb("VmHWM:") - before);
        malloc_trim(0); // what the allocator keeps from freed blocks is not the grid's
        steady = mb(statusKb("VmRSS:") - before);
        if (grid->GetRecordCount() != g_rows) state.SkipWithError("rows missing");
        state.ResumeTiming();
    }
    state.counters["rows"] = g_rows;
    state.counters["steady_MB"] = steady;
    state.counters["peak_MB"] = peak;
    state.counters["csv_MB"] = g_csvMB;
    state.counters["steady_per_csv"] = steady / g_csvMB;
    state.counters["peak_per_csv"] = peak / g_csvMB;
    rusage to{};
    getrusage(RUSAGE_SELF, &to);
    state.counters["faults"] = double(to.ru_minflt - from.ru_minflt) / double(state.iterations());
}

// The generic query alone: the composed text run, its rows read into a record set.
void BM_GenericQuery(benchmark::State& state) {
    auto grid = std::make_unique<TDBGridQvData>();
    grid->LoadGridDefinition(definition());
    const QString sql = grid->ComposeSql();
    for (auto _ : state) {
        QVariant result;
        if (!RunGridQuery(g_env, sql, result)) state.SkipWithError("the generic query failed");
        benchmark::DoNotOptimize(result);
    }
    state.counters["rows"] = g_rows;
}

// The grid's part alone: a query result taken into the grid's rows.
void BM_GridLoadRecordset(benchmark::State& state) {
    QVariant result;
    RunGridQuery(g_env, QString::fromUtf8(kSelect), result);
    auto grid = std::make_unique<TDBGridQvData>();
    grid->LoadGridDefinition(definition());
    for (auto _ : state) {
        grid->ClearData();
        grid->LoadRecordset(result);
    }
    state.counters["rows"] = g_rows;
}

TDBGridQvData& loadedGrid() {
    if (!g_grid) {
        g_grid = std::make_unique<TDBGridQvData>();
        g_grid->LoadGridDefinition(definition());
        QVariant result;
        RunGridQuery(g_env, g_grid->ComposeSql(), result);
        g_grid->LoadRecordset(result);
    }
    return *g_grid;
}

// SQLite's own ORDER BY on the long-prefix name column, every sorted row
// stepped through: the mark the grid's sort of that column is held against.
void BM_Sqlite3OrderByName(benchmark::State& state) {
    sqlite3* db = nullptr;
    check(sqlite3_open_v2(g_db.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), db);
    const char* sql = state.range(0) ? "SELECT rid FROM bench_rows ORDER BY hname DESC"
                                     : "SELECT rid FROM bench_rows ORDER BY hname";
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        check(sqlite3_prepare_v2(db, sql, -1, &st, nullptr), db);
        std::int64_t sum = 0;
        while (sqlite3_step(st) == SQLITE_ROW)
            sum += sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
        benchmark::DoNotOptimize(sum);
    }
    sqlite3_close(db);
    state.SetLabel(state.range(0) ? "hname DESC" : "hname ASC");
}

// A title click's sort on one column, and back to row order.
void BM_GridSort(benchmark::State& state) {
    static const char* const names[] = {"name", "amount", "tdate", "hname"};
    const QString name = QString::fromLatin1(names[state.range(0)]);
    TDBGridQvData& grid = loadedGrid();
    for (auto _ : state) {
        grid.SortByColumn(state.range(1) ? smDownEh : smUpEh, name);
        state.PauseTiming();
        grid.SortByColumn(smNoneEh, name);
        state.ResumeTiming();
    }
    state.SetLabel(name.toStdString() + (state.range(1) ? " DESC" : " ASC"));
}

void BM_GridFilter(benchmark::State& state) {
    static const char* const filters[] = {"amount > 500000", "name LIKE '*上海*'",
                                          "tdate >= '2020-01-01' AND amount < 1000"};
    const QString filter = QString::fromUtf8(filters[state.range(0)]);
    TDBGridQvData& grid = loadedGrid();
    int shown = 0;
    for (auto _ : state) {
        grid.SetFilter(filter);
        shown = grid.GetRecordCount();
        state.PauseTiming();
        grid.SetFilter(QString());
        state.ResumeTiming();
    }
    state.counters["shown"] = shown;
    state.SetLabel(filter.toStdString());
}

// The footer row's sums after a change: one pass over the shown rows.
void BM_GridFooterSum(benchmark::State& state) {
    TDBGridQvData& grid = loadedGrid();
    const TColumnQv* amount = grid.Columns()->GetColumn(3);
    grid.Columns()->GetColumn(3)->Footer()->setValueType(fvtSum);
    QString text;
    for (auto _ : state) {
        grid.SumList()->SumListChanged();
        text = grid.FormatFooterValue(0, amount);
    }
    state.SetLabel(text.toStdString());
}

} // namespace

BENCHMARK(BM_Sqlite3Read)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Sqlite3Shell)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_GridComposeRunLoad)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GenericQuery)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GridLoadRecordset)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Sqlite3OrderByName)->Unit(benchmark::kMillisecond)->Iterations(3)->DenseRange(0, 1);
BENCHMARK(BM_GridSort)->Unit(benchmark::kMillisecond)->Iterations(3)->ArgsProduct({{0, 1, 2, 3}, {0, 1}});
BENCHMARK(BM_GridFilter)->Unit(benchmark::kMillisecond)->Iterations(3)->DenseRange(0, 2);
BENCHMARK(BM_GridFooterSum)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
    // The heap as the program sets it up.
    qv::podarray::setHeapThresholds();
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--rows=", 7) == 0) g_rows = std::atoi(argv[i] + 7);
    QCoreApplication app(argc, argv);
    makeDatabase();
    qint64 csvBytes = 0;
    runShell(&csvBytes);
    g_csvMB = double(csvBytes) / (1024.0 * 1024.0);
    TQvParameters env;
    env.SetParam(QStringLiteral("DBconnStr"),
                 QStringLiteral("Provider=QSQLITE;Data Source=%1;Persist Security Info=False;").arg(g_db));
    g_env = env.GetData();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    g_grid.reset();
    benchmark::Shutdown();
    return 0;
}
