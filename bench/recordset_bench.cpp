// One million rows of eight mixed columns: loading them into the record set
// through the fast path, then sorting, filtering and locating on them; beside
// that, the sqlite3 shell reading the same rows, and the record set's memory
// against the raw data (the rows as `sqlite3 -csv` writes them). The text
// sorts (Latin "name", Chinese "cname" in pinyin order) stand beside SQLite's
// ORDER BY of the same column in the same collation.
//
// Run: build/bench/recordset_bench [--rows=N] [--benchmark_filter=…]
#include "bench/bench_memory.h"
#include "core/records/podarray.h"
#include "core/records/recordset.h"
#include "core/sql/sqlnative.h"
#include "core/text/textorder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace qv;

namespace {

// `--rows=N` in main overrides this before any data is generated.
int g_rows = 1000000;
QString g_dir;
QString g_db;
// The size of the `sqlite3 -csv` export is the "raw" figure that memory is divided by.
qint64 g_csvBytes = 0;
RecordSetPtr g_rs; // the loaded set the sort, filter and locate benchmarks work on

// This is the SplitMix64 step: it adds the golden-ratio increment and then does two
// multiply-xorshift rounds. Neighbouring i give unrelated bits, and the same i always gives the
// same row. That is what lets later code rebuild row 12345 or the last row to find it.
std::uint64_t mix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// Prefixes alternate between upper and lower case initials, so text sorts and case-insensitive
// matches meet both.
const char* const Prefixes[] = {"Acme", "beta", "Cobalt", "delta", "Echo", "Foxtrot", "golf", "Hotel"};
// Common characters of company names (UTF-8, three bytes each).
const char* const Han[] = {"华", "中", "国", "建", "设", "工", "程", "有", "限", "公", "司",
                           "科", "技", "发", "展", "贸", "易", "集", "团", "股", "份", "信",
                           "息", "电", "子", "商", "务", "北", "京", "上", "海", "深"};
// Words mix Chinese and Latin, and 已审核 and pending make up the contains-filter's pattern.
const char* const Words[] = {"合同", "付款", "delivery", "invoice", "备注", "check", "已审核", "pending"};

// One generated row, as the database would hand it over.
struct Row {
    std::int64_t id;
    // Fits the longest name: "Foxtrot", "-" and five digits make 13 bytes plus the terminator.
    char name[32];
    int nameLen;
    // Holds at most five three-byte characters, which is 15 bytes, and carries no terminator;
    // `cnameLen` gives the length.
    char cname[40];
    int cnameLen;
    double price;
    std::int64_t amountRaw; // ten-thousandths
    std::int64_t julianDay;
    bool active;
    // Holds at most seven words of up to nine bytes plus a space each, which is 70 bytes.
    char note[96];
    int noteLen; // -1: null
};

// Every field is cut from different bits of the one hash, so the fields vary independently of each
// other.
void makeRow(int i, Row& r) {
    const std::uint64_t h = mix(std::uint64_t(i));
    r.id = i + 1;
    // `%05u` pads to five digits; for example, prefix index 0 and number 42 give "Acme-00042".
    r.nameLen = std::snprintf(r.name, sizeof r.name, "%s-%05u", Prefixes[h % 8], unsigned((h >> 8) % 100000));
    r.cnameLen = 0;
    // Builds 2 to 5 characters. Each character takes five bits of the hash starting at bit 28 +
    // 5k, to index the 32 entries of Han.
    const int chars = 2 + int((h >> 24) % 4);
    for (int k = 0; k < chars; ++k) {
        std::memcpy(r.cname + r.cnameLen, Han[(h >> (28 + 5 * k)) % 32], 3);
        r.cnameLen += 3;
    }
    // Prices run from 0 to 99999.99 in steps of 0.01.
    r.price = double((h >> 12) % 10000000) / 100.0;
    // Multiplying by 100 leaves the last two of the four decimal places at zero, so every amount
    // has two decimals.
    r.amountRaw = std::int64_t((h >> 20) % 100000000) * 100; // up to 999999.99
    // The 9000 days from 2000-01-01 run into 2024.
    r.julianDay = 2451545 + std::int64_t((h >> 40) % 9000);  // from 2000-01-01
    r.active = (h >> 50) & 1;
    // One row in ten, those with h % 10 == 0, has a null note.
    if (h % 10 == 0) {
        r.noteLen = -1;
    } else {
        r.noteLen = 0;
        // Uses 2 to 7 words, each picked by three bits from bit 3k. Each word is followed by a
        // space.
        const int words = 2 + int((h >> 33) % 6);
        for (int k = 0; k < words; ++k) {
            const char* w = Words[(h >> (3 * k)) % 8];
            const int len = int(std::strlen(w));
            std::memcpy(r.note + r.noteLen, w, std::size_t(len));
            r.noteLen += len;
            r.note[r.noteLen++] = ' ';
        }
        // Removes the space after the last word.
        r.noteLen--;
    }
}

// The field order matches table t and Row, so the cell indices 0 to 7 below, and the column index
// in `loadFromSqlite`, refer to the same column.
FieldDefs benchFields() {
    return {{"id", FieldKind::Integer},     {"name", FieldKind::Text, 40},   {"cname", FieldKind::Text, 40},
            {"price", FieldKind::Float},    {"amount", FieldKind::Currency}, {"day", FieldKind::Date},
            {"active", FieldKind::Boolean}, {"note", FieldKind::Memo}};
}

// Knows the row count in advance, so it reserves once and hands each cell over through its typed
// setter. A null note is simply left unset.
RecordSetPtr loadFastPath(int rows) {
    auto rs = RecordSet::create(benchFields());
    rs->reserveRows(rows);
    Row r;
    for (int i = 0; i < rows; ++i) {
        makeRow(i, r);
        const Bookmark b = rs->appendRow();
        rs->setCellInt(b, 0, r.id);
        rs->setCellText(b, 1, std::string_view(r.name, std::size_t(r.nameLen)));
        rs->setCellText(b, 2, std::string_view(r.cname, std::size_t(r.cnameLen)));
        rs->setCellDouble(b, 3, r.price);
        rs->setCellCurrency(b, 4, r.amountRaw);
        rs->setCellDate(b, 5, QDate::fromJulianDay(r.julianDay));
        rs->setCellBool(b, 6, r.active);
        if (r.noteLen >= 0) rs->setCellText(b, 7, std::string_view(r.note, std::size_t(r.noteLen)));
    }
    // Both loaders squeeze before returning, so the memory figures in main compare the same
    // finished state.
    rs->squeeze();
    return rs;
}

// ---- /proc/self/status -------------------------------------------------------

double mb(double bytes) {
    return bytes / (1024.0 * 1024.0);
}

// ---- The same rows in SQLite and as CSV ---------------------------------------

void exec(sqlite3* db, const char* sql) {
    // Any failing statement prints SQLite's message and ends the whole program.
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::fprintf(stderr, "sqlite: %s\n", err);
        std::exit(1);
    }
}

// Writes the same generated rows into table t. Journal and sync are off because the file lives
// only for this run.
void writeDatabase() {
    sqlite3* db = nullptr;
    if (sqlite3_open(g_db.toUtf8().constData(), &db) != SQLITE_OK) std::exit(1);
    exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;");
    exec(db, "CREATE TABLE t(id INTEGER, name VARCHAR(40), cname VARCHAR(40), price REAL, amount NUMERIC,"
             " day VARCHAR(10), active INTEGER, note TEXT)");
    exec(db, "BEGIN");
    sqlite3_stmt* st = nullptr;
    // The statement is prepared once and reset after each row, inside one transaction.
    sqlite3_prepare_v2(db, "INSERT INTO t VALUES(?,?,?,?,?,?,?,?)", -1, &st, nullptr);
    Row r;
    for (int i = 0; i < g_rows; ++i) {
        makeRow(i, r);
        sqlite3_bind_int64(st, 1, r.id);
        // SQLITE_STATIC is used for buffers in `r`, which stay unchanged until the step.
        // SQLITE_TRANSIENT makes SQLite copy the text.
        sqlite3_bind_text(st, 2, r.name, r.nameLen, SQLITE_STATIC);
        sqlite3_bind_text(st, 3, r.cname, r.cnameLen, SQLITE_STATIC);
        sqlite3_bind_double(st, 4, r.price);
        // The amount is stored as the text of the Currency value, and the day as an ISO date
        // string.
        const QByteArray amount = Currency::fromRaw(r.amountRaw).toString().toLatin1();
        sqlite3_bind_text(st, 5, amount.constData(), int(amount.size()), SQLITE_TRANSIENT);
        const QByteArray day = QDate::fromJulianDay(r.julianDay).toString(Qt::ISODate).toLatin1();
        sqlite3_bind_text(st, 6, day.constData(), int(day.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 7, r.active ? 1 : 0);
        if (r.noteLen < 0)
            sqlite3_bind_null(st, 8);
        else
            sqlite3_bind_text(st, 8, r.note, r.noteLen, SQLITE_STATIC);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    exec(db, "COMMIT");
    sqlite3_close(db);
}

// Runs the command through `std::system` and returns its status; main and the shell benchmark
// treat nonzero as failure.
int shell(const QString& command) {
    return std::system(command.toUtf8().constData());
}

// ---- Benchmarks -----------------------------------------------------------------

void BM_GenerateRowsOnly(benchmark::State& state) {
    // The cost of generation alone, to set beside the load benchmarks, which generate the same
    // rows.
    Row r;
    for (auto _ : state)
        for (int i = 0; i < g_rows; ++i) {
            makeRow(i, r);
            benchmark::DoNotOptimize(r);
        }
    state.SetItemsProcessed(state.iterations() * g_rows);
}

void BM_LoadFastPath(benchmark::State& state) {
    for (auto _ : state) {
        auto rs = loadFastPath(g_rows);
        benchmark::DoNotOptimize(rs.get());
        // Freeing the set is kept out of the timing.
        state.PauseTiming();
        rs.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * g_rows);
}

// The whole database path: sqlite3's C interface reading the table, cells handed
// to the record set by their storage class (the row count is not known before).
RecordSetPtr loadFromSqlite() {
    // The column types come from SQLite's storage class. Under NUMERIC affinity, amount text such
    // as 123.45 is stored as a number and arrives through the FLOAT or INTEGER case. Day and note
    // arrive as text.
    sqlite3* db = nullptr;
    sqlite3_open_v2(g_db.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM t", -1, &st, nullptr);
    auto rs = RecordSet::create(benchFields());
    const int cols = sqlite3_column_count(st);
    while (sqlite3_step(st) == SQLITE_ROW) {
        const Bookmark b = rs->appendRow();
        for (int c = 0; c < cols; ++c) {
            switch (sqlite3_column_type(st, c)) {
            // A null cell is left unset, as the fast path does for notes.
            case SQLITE_NULL:
                break;
            case SQLITE_INTEGER:
                rs->setCellInt(b, c, sqlite3_column_int64(st, c));
                break;
            case SQLITE_FLOAT:
                rs->setCellDouble(b, c, sqlite3_column_double(st, c));
                break;
            default: {
                const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
                rs->setCellText(b, c, std::string_view(p, std::size_t(sqlite3_column_bytes(st, c))));
            }
            }
        }
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    rs->squeeze();
    return rs;
}

void BM_LoadFromSqlite(benchmark::State& state) {
    for (auto _ : state) {
        auto rs = loadFromSqlite();
        benchmark::DoNotOptimize(rs.get());
        state.PauseTiming();
        rs.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * g_rows);
}

// sqlite3 reading the rows through its C interface, every cell fetched and dropped.
void BM_Sqlite3CApiReadOnly(benchmark::State& state) {
    for (auto _ : state) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(g_db.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT * FROM t", -1, &st, nullptr);
        const int cols = sqlite3_column_count(st);
        std::int64_t sum = 0;
        while (sqlite3_step(st) == SQLITE_ROW)
            for (int c = 0; c < cols; ++c) {
                switch (sqlite3_column_type(st, c)) {
                case SQLITE_NULL:
                    break;
                case SQLITE_INTEGER:
                    sum += sqlite3_column_int64(st, c);
                    break;
                case SQLITE_FLOAT:
                    sum += std::int64_t(sqlite3_column_double(st, c));
                    break;
                default:
                    // Adds the length and the first byte so the text reads cannot be optimized
                    // away.
                    sum += sqlite3_column_bytes(st, c) + *sqlite3_column_text(st, c);
                }
            }
        benchmark::DoNotOptimize(sum);
        sqlite3_finalize(st);
        sqlite3_close(db);
    }
    state.SetItemsProcessed(state.iterations() * g_rows);
}

// SQLite ordering the rows by one text column in the program's text order
// (the collation every connection of the program knows), each row stepped
// to and nothing fetched: the anchor of the record set's text sorts. The
// cache is large enough for the sort to stay in memory.
void runSqliteOrderBy(benchmark::State& state, const char* column) {
    // The ORDER BY term comes from `textOrderTerm`, so SQLite orders in the same text order as the
    // record set's sorts.
    const QByteArray sql = "SELECT " + QByteArray(column) + " FROM t ORDER BY " +
                           textOrderTerm(QString::fromLatin1(column), false).toUtf8();
    for (auto _ : state) {
        sqlite3* db = nullptr;
        // Opens through `native::openSqlite`, as the program's connections are opened, and not
        // through plain `sqlite3_open_v2`.
        if (native::openSqlite(g_db.toUtf8().constData(), &db, SQLITE_OPEN_READONLY) != SQLITE_OK)
            state.SkipWithError("sqlite3 failed");
        // A negative cache_size counts KiB, so this allows about a gigabyte of page cache.
        sqlite3_exec(db, "PRAGMA cache_size=-1000000", nullptr, nullptr, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
        int rows = 0;
        while (sqlite3_step(st) == SQLITE_ROW)
            ++rows;
        benchmark::DoNotOptimize(rows);
        sqlite3_finalize(st);
        sqlite3_close(db);
    }
    state.SetItemsProcessed(state.iterations() * g_rows);
}
void BM_SqliteOrderByText(benchmark::State& s) {
    runSqliteOrderBy(s, "name");
}
void BM_SqliteOrderByChineseText(benchmark::State& s) {
    runSqliteOrderBy(s, "cname");
}

// The child process's time would not show in this process's CPU time. So wall time is taken by
// hand and reported through UseManualTime.
void BM_Sqlite3ShellRead(benchmark::State& state) {
    const QString cmd = QStringLiteral("sqlite3 '%1' 'SELECT * FROM t' > /dev/null").arg(g_db);
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        if (shell(cmd) != 0) state.SkipWithError("sqlite3 failed");
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    state.SetItemsProcessed(state.iterations() * g_rows);
}

// Only setSort is timed. Clearing the sort is paused, so each iteration sorts from the unsorted
// order.
void runSort(benchmark::State& state, const char* sort) {
    for (auto _ : state) {
        g_rs->setSort(QString::fromLatin1(sort));
        state.PauseTiming();
        g_rs->setSort(QString());
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * g_rows);
}

void runFilter(benchmark::State& state, const char* filter) {
    int shown = 0;
    for (auto _ : state) {
        g_rs->setFilter(QString::fromUtf8(filter));
        shown = g_rs->recordCount();
        state.PauseTiming();
        g_rs->setFilter(QString());
        state.ResumeTiming();
    }
    // Reports the row count left visible by the last iteration's filter.
    state.counters["rows_shown"] = shown;
    state.SetItemsProcessed(state.iterations() * g_rows);
}

void BM_SortInteger(benchmark::State& s) {
    runSort(s, "id DESC");
}
void BM_SortCurrency(benchmark::State& s) {
    runSort(s, "amount");
}
void BM_SortText(benchmark::State& s) {
    runSort(s, "name");
}
void BM_SortChineseText(benchmark::State& s) {
    runSort(s, "cname");
}
void BM_SortTwoKeys(benchmark::State& s) {
    runSort(s, "day DESC, name");
}
void BM_FilterNumbers(benchmark::State& s) {
    // Mixes currency and integer comparisons; the bound 2000.5 is not a whole number.
    runFilter(s, "amount >= 1000 AND amount < 2000.5 OR id < 100");
}
void BM_FilterDateAndBool(benchmark::State& s) {
    // The date literal is written between # signs.
    runFilter(s, "day >= #2010-01-01# AND active = 1");
}
void BM_FilterTextEquals(benchmark::State& s) {
    Row r;
    makeRow(12345, r);
    // Row 12345's name is upper-cased, so the filter text differs in case from the stored value;
    // for example, "beta-…" becomes "BETA-…".
    const QByteArray filter = "name = '" + QByteArray(r.name, r.nameLen).toUpper() + "'";
    runFilter(s, filter.constData());
}
void BM_FilterLikePrefix(benchmark::State& s) {
    // The lower-case "cob" against the stored "Cobalt" exercises case in LIKE.
    runFilter(s, "name LIKE 'cob%'");
}
void BM_FilterLikeContains(benchmark::State& s) {
    // The pattern spans a Chinese and a Latin word across a space.
    runFilter(s, "note LIKE '%已审核 pending%'");
}

void BM_LocateTextCaseInsensitive(benchmark::State& state) {
    // A name that only the last row carries, so the whole set is searched.
    Row r;
    makeRow(g_rows - 1, r);
    // The upper-cased name meets the LocateCaseInsensitive option. Together with the id, which is
    // unique, only the last row matches.
    const QString name = QString::fromUtf8(r.name, r.nameLen).toUpper();
    for (auto _ : state)
        benchmark::DoNotOptimize(g_rs->locate("name;id", {name, qlonglong(r.id)}, LocateCaseInsensitive));
    state.SetItemsProcessed(state.iterations() * g_rows);
}

void BM_LocateInteger(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(g_rs->locate("id", g_rows));
    state.SetItemsProcessed(state.iterations() * g_rows);
}

void BM_CopyAll(benchmark::State& state) {
    for (auto _ : state) {
        auto c = g_rs->copy();
        benchmark::DoNotOptimize(c.get());
        state.PauseTiming();
        c.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * g_rows);
}

void registerAll() {
    using benchmark::kMillisecond;
    // Every benchmark runs exactly three iterations, since each one touches the full set of rows.
    benchmark::RegisterBenchmark("GenerateRowsOnly", BM_GenerateRowsOnly)->Unit(kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("LoadFastPath", BM_LoadFastPath)->Unit(kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("LoadFromSqliteCApi", BM_LoadFromSqlite)->Unit(kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("Sqlite3CApiReadOnly", BM_Sqlite3CApiReadOnly)
        ->Unit(kMillisecond)
        ->Iterations(3);
    benchmark::RegisterBenchmark("Sqlite3ShellRead", BM_Sqlite3ShellRead)
        ->Unit(kMillisecond)
        ->Iterations(3)
        ->UseManualTime();
    for (auto [name, fn] : std::initializer_list<std::pair<const char*, void (*)(benchmark::State&)>>{
             {"SortInteger", BM_SortInteger},
             {"SortCurrency", BM_SortCurrency},
             {"SortText", BM_SortText},
             {"SortChineseText", BM_SortChineseText},
             {"SqliteOrderByText", BM_SqliteOrderByText},
             {"SqliteOrderByChineseText", BM_SqliteOrderByChineseText},
             {"SortTwoKeys", BM_SortTwoKeys},
             {"FilterNumbers", BM_FilterNumbers},
             {"FilterDateAndBool", BM_FilterDateAndBool},
             {"FilterTextEquals", BM_FilterTextEquals},
             {"FilterLikePrefix", BM_FilterLikePrefix},
             {"FilterLikeContains", BM_FilterLikeContains},
             {"LocateTextCaseInsensitive", BM_LocateTextCaseInsensitive},
             {"LocateInteger", BM_LocateInteger},
             {"CopyAll", BM_CopyAll}})
        benchmark::RegisterBenchmark(name, fn)->Unit(kMillisecond)->Iterations(3);
}

} // namespace

int main(int argc, char** argv) {
    // The heap as the program sets it up.
    qv::podarray::setHeapThresholds();
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--rows=", 7) == 0) g_rows = std::atoi(argv[i] + 7);
    benchmark::Initialize(&argc, argv);

    // The directory holds the database for every benchmark and is removed when main returns.
    QTemporaryDir tmp;
    g_dir = tmp.path();
    g_db = QDir(g_dir).filePath(QStringLiteral("rows.db"));
    writeDatabase();
    const QString csv = QDir(g_dir).filePath(QStringLiteral("rows.csv"));
    // The CSV is written only to take its size, then deleted. If sqlite3 fails, main returns 1
    // before any benchmark runs.
    if (shell(QStringLiteral("sqlite3 -csv '%1' 'SELECT * FROM t' > '%2'").arg(g_db, csv)) != 0) return 1;
    g_csvBytes = QFile(csv).size();
    QFile::remove(csv);

    // Memory first, before the benchmarks churn the heap: the fast path with a
    // known row count, then the sqlite3 path that grows as rows come.
    const double raw = double(g_csvBytes);
    std::printf("rows: %d\nraw data (sqlite3 -csv): %.1f MiB\n", g_rows, mb(raw));
    auto measure = [&](const char* what, auto load) {
        // `statusKb` reads /proc/self/status in kB, and `resetPeak` makes VmHWM start again.
        // Steady is the rise in VmRSS and peak the rise of VmHWM over the same baseline. For
        // example, 50000 kB before and 250000 kB after gives 200000 × 1024 bytes, which is 195.3
        // MiB.
        const long before = benchmem::statusKb("VmRSS:");
        benchmem::resetPeak();
        RecordSetPtr rs = load();
        const double steady = double(benchmem::statusKb("VmRSS:") - before) * 1024.0;
        const double peak = double(benchmem::statusKb("VmHWM:") - before) * 1024.0;
        std::printf("%s: steady %.1f MiB (%.2f x raw), peak %.1f MiB (%.2f x raw)\n", what, mb(steady),
                    steady / raw, mb(peak), peak / raw);
        return rs;
    };
    // The fast-path set is kept as `g_rs` for the sort, filter, locate and copy benchmarks.
    g_rs = measure("record set, fast path", [] { return loadFastPath(g_rows); });
    // The set returned here is dropped at once. It is measured while `g_rs` is still held, so its
    // baseline includes the first set.
    measure("record set, from sqlite3 C interface", [] { return loadFromSqlite(); });
    std::fflush(stdout);

    // Registration comes after the memory figures, so the benchmarks' heap churn does not touch
    // them.
    registerAll();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Releases the shared set before main returns.
    g_rs.reset();
    return 0;
}
