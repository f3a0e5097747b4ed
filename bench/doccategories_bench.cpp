// The document window's tree counts: 100 categories over 100,000 loaded
// documents, counted in one pass (CategoryCounts) and, for comparison, by one
// list filter per category as the filter would count them.
#include "core/records/podarray.h"
#include "core/records/recordset.h"
#include "sysmgmt/office/doccategories.h"

#include <benchmark/benchmark.h>

namespace {

// Ten top categories with nine subcategories each: 100 paths.
QStringList categories() {
    QStringList out;
    // Each top category is appended before its nine children, so the list holds 10 × (1 + 9) = 100
    // paths.
    for (int i = 0; i < 10; ++i) {
        const QString top = QStringLiteral("分类%1").arg(i);
        out << top;
        for (int j = 0; j < 9; ++j)
            out << top + QStringLiteral("\\子类%1").arg(j);
    }
    return out;
}

// Builds an in-memory record set whose column 1 holds a category path per row; column 0 is the
// same text in every row.
qv::RecordSetPtr documents(const QStringList& paths, int count) {
    qv::FieldDefs defs;
    defs.push_back({QStringLiteral("sm_document_content"), qv::FieldKind::Text, 12});
    defs.push_back({QStringLiteral("sm_document_hkind"), qv::FieldKind::Text, 200});
    auto rows = qv::RecordSet::create(defs);
    rows->reserveRows(count);
    for (int i = 0; i < count; ++i) {
        const qv::Bookmark b = rows->appendRow();
        rows->setCellText(b, 0, "文档");
        // Paths cycle by i % paths.size(), so at 100,000 rows each of the 100 paths falls on
        // exactly 1,000 rows; row 100 starts the cycle again.
        rows->setCellText(b, 1, paths.at(i % paths.size()).toStdString());
    }
    return rows;
}

void BM_CountsInOnePass(benchmark::State& state) {
    const QStringList paths = categories();
    const qv::RecordSetPtr rows = documents(paths, int(state.range(0)));
    for (auto _ : state) {
        // Built inside the loop from column 1, so the single pass over all rows is part of the
        // timed work.
        const office::CategoryCounts counts(*rows->data(), 1);
        int sum = 0;
        for (const QString& p : paths)
            sum += counts.Count(p);
        // Keeps the sum live so the counting is not optimised away.
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_CountsInOnePass)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_CountsByOneFilterPerCategory(benchmark::State& state) {
    const QStringList paths = categories();
    const qv::RecordSetPtr rows = documents(paths, int(state.range(0)));
    for (auto _ : state) {
        int sum = 0;
        for (const QString& p : paths) {
            // Each filter is set on the whole record set in turn: 100 filters per iteration, each
            // read back through recordCount().
            rows->setFilter(office::CategoryFilter(QStringLiteral("sm_document_hkind"), p));
            sum += rows->recordCount();
        }
        // Removes the last category's filter so the next iteration starts from every row, as the
        // first did.
        rows->setFilter(QString());
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_CountsByOneFilterPerCategory)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // The heap as the program sets it up.
    qv::podarray::setHeapThresholds();
    benchmark::Initialize(&argc, argv);
    // Exits with 1 before running anything when a flag is not recognised.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
