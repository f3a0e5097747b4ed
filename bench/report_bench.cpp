// The report layer at 1,000 and 100,000 rows: laying a grouped report out
// (with the page count's first pass) and writing it as PDF. The time per row
// should stay flat from the small report to the large one. The PDF's text
// layer is mended as it is written (radicals named by their ideographs);
// BM_MendPdfTextLayer times that step alone on the same PDF as Qt writes it;
// BM_LibreOfficePdf, the anchor, LibreOffice writing the same rows as PDF.
//
//   build/bench/report_bench
#include "core/records/podarray.h"
#include "report/pdftextlayer.h"
#include "report/report_layout.h"
#include "report/report_render.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace qv::report;

namespace {

// The layout the benchmarks lay out: its data band names ht_araplist, the name dataset() gives the
// rows, and its one group breaks on compname with a footer counting and summing each group;
// [TotalPages#] in the page footer is what needs the page count before pages can be finished.
const char* kTemplate = R"(<?xml version="1.0" encoding="UTF-8"?>
<qvreport version="1">
  <page size="A4" orientation="portrait" left="10" top="10" right="10" bottom="10"/>
  <title height="12"><text x="0" y="0" w="190" h="10" align="center" size="14" bold="1">合同收付一览表</text></title>
  <pageheader height="6"><text x="0" y="0" w="190" h="6">[CompanyName#]  [BegDate] 至 [EndDate]</text></pageheader>
  <header height="7">
    <text x="0" y="0" w="40" h="7" border="ltrb" align="center">合同号</text>
    <text x="40" y="0" w="80" h="7" border="tb" align="center">客户名称</text>
    <text x="120" y="0" w="35" h="7" border="ltrb" align="center">应收金额</text>
    <text x="155" y="0" w="35" h="7" border="tbr" align="center">数量</text>
  </header>
  <group field="compname">
    <groupfooter height="6">
      <text x="40" y="0" w="80" h="6">小计 [COUNT()] 笔</text>
      <text x="120" y="0" w="35" h="6" align="right" format="#,##0.00">[SUM(amount)]</text>
    </groupfooter>
  </group>
  <data item="ht_araplist" height="5">
    <text x="0" y="0" w="40" h="5" border="lrb">[vocno]</text>
    <text x="40" y="0" w="80" h="5" border="rb">[compname]</text>
    <text x="120" y="0" w="35" h="5" border="rb" align="right" format="#,##0.00" zero="blank">[amount]</text>
    <text x="155" y="0" w="35" h="5" border="rb" align="right">[qty]</text>
  </data>
  <summary height="6"><text x="120" y="0" w="35" h="6" align="right" format="#,##0.00">[SUM(amount)]</text></summary>
  <pagefooter height="6"><text x="0" y="0" w="190" h="6" align="center">第 [Page#] 页 共 [TotalPages#] 页</text></pagefooter>
</qvreport>
)";

// The four fields are created in this order, so the column indices 0 to 3 in the setCell calls
// below follow it.
qv::RecordSetPtr makeRows(int n) {
    using qv::FieldKind;
    auto rs = qv::RecordSet::create({{QStringLiteral("vocno"), FieldKind::Text, 20},
                                     {QStringLiteral("compname"), FieldKind::Text, 40},
                                     {QStringLiteral("amount"), FieldKind::Currency},
                                     {QStringLiteral("qty"), FieldKind::Integer}});
    // Reserving all n rows first keeps the appends from growing the set as they go.
    rs->reserveRows(n);
    for (int i = 0; i < n; ++i) {
        const qv::Bookmark b = rs->appendRow();
        // Zero-padded to eight digits, so i = 42 gives HT00000042.
        rs->setCellValue(b, 0, QStringLiteral("HT%1").arg(i, 8, 10, QLatin1Char('0')));
        // The name changes every 40 rows, so the compname group breaks every 40 rows: 1,000 rows
        // make 25 groups, and 100,000 make 2,500.
        rs->setCellValue(b, 1, QStringLiteral("上海某某贸易有限公司%1").arg(i / 40));
        // A raw currency value; BM_LibreOfficePdf writes the same number divided by 10,000 with
        // two decimals.
        rs->setCellCurrency(b, 2, qint64(i) * 12345 + 50);
        rs->setCellInt(b, 3, i % 97);
    }
    return rs;
}

// Parsing happens on the first call only, which falls inside BM_Layout's first timed iteration;
// later calls return the same shared template.
std::shared_ptr<const ReportTemplate> tmpl() {
    static const auto t = parseReportTemplate(kTemplate, QStringLiteral("bench.qvxt")).report;
    return t;
}

// The dataset name has to match the template's data item, or the data band has no rows to bind.
TqvxDBDataset dataset(int rows) {
    TqvxDBDataset d;
    d.SetName(QStringLiteral("ht_araplist"));
    d.Bind(makeRows(rows));
    return d;
}

// Fixed values, the print time included, so every iteration lays out the same text.
ReportVariables vars() {
    return {QStringLiteral("维姆拉公司"), QStringLiteral("管理员"), QStringLiteral("2025-01-01"),
            QStringLiteral("2025-12-31"), QDateTime(QDate(2025, 6, 1), QTime(9, 0))};
}

// The rows are built before the loop, so only LayoutReport is timed; items processed are rows, so
// items per second reads as the cost per row.
void BM_Layout(benchmark::State& state) {
    const TqvxDBDataset d = dataset(int(state.range(0)));
    for (auto _ : state) {
        LaidOutReport r = LayoutReport(tmpl(), d, vars());
        // Using the page count keeps the layout from being optimised away.
        benchmark::DoNotOptimize(r.pages.size());
        state.counters["pages"] = double(r.pages.size());
    }
    // At 100,000 rows and three iterations this reports 300,000 items.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The PDF goes into a memory buffer, so the time holds layout and writing without any disk.
void BM_LayoutAndPdf(benchmark::State& state) {
    const TqvxDBDataset d = dataset(int(state.range(0)));
    for (auto _ : state) {
        LaidOutReport r = LayoutReport(tmpl(), d, vars());
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        QString error;
        WriteReportPdf(r, out, QStringLiteral("bench"), error);
        // The size of the written PDF in MiB.
        state.counters["pdf_MB"] = double(out.size()) / (1024.0 * 1024.0);
        state.counters["pages"] = double(r.pages.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The PDF is painted once, before the loop, so only the text-layer step is timed.
void BM_MendPdfTextLayer(benchmark::State& state) {
    const LaidOutReport r = LayoutReport(tmpl(), dataset(int(state.range(0))), vars());
    QBuffer raw;
    raw.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&raw);
        // The PDF is written at 600 dots per inch.
        writer.setResolution(600);
        writer.setPageLayout(ReportPageLayout(r));
        QPainter painter(&writer);
        for (int i = 0; i < int(r.pages.size()); ++i) {
            // A new page only between pages, so the PDF has exactly r.pages.size() pages.
            if (i > 0) writer.newPage();
            PaintReportPage(painter, r, i);
        }
    }
    for (auto _ : state) {
        // A fresh copy of the bytes as Qt wrote them for each iteration.
        QByteArray pdf = raw.data();
        benchmark::DoNotOptimize(qv::MendPdfTextLayer(pdf));
        state.counters["pdf_MB"] = double(pdf.size()) / (1024.0 * 1024.0);
    }
}

// The anchor: LibreOffice headless writing the same rows (a CSV file of the
// four fields, read by Calc) as PDF. Its own start is in the time, so its
// cost a page is told at 10,000 rows, where the pages outweigh the start;
// "pages" counts the pages of its PDF.
void BM_LibreOfficePdf(benchmark::State& state) {
    const int n = int(state.range(0));
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("report.csv"));
    // A header row with the template's four column titles, for Calc to read.
    QByteArray text = "合同号,客户名称,应收金额,数量\n";
    for (int i = 0; i < n; ++i) {
        // The same amount as makeRows, printed as whole units and two decimals: i = 1 gives 12395,
        // so 1 and 2395 / 100 = 23, written "1.23".
        const qint64 amount = qint64(i) * 12345 + 50;
        text += QStringLiteral("HT%1,上海某某贸易有限公司%2,%3.%4,%5\n")
                    .arg(i, 8, 10, QLatin1Char('0'))
                    .arg(i / 40)
                    .arg(amount / 10000)
                    .arg(amount % 10000 / 100, 2, 10, QLatin1Char('0'))
                    .arg(i % 97)
                    .toUtf8();
    }
    QFile file(csv);
    // A file that cannot be opened or written skips the case instead of timing a failing
    // conversion.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) < 0) {
        state.SkipWithError("the CSV file could not be written");
        return;
    }
    // Closing flushes the CSV before soffice reads it.
    file.close();
    // The LibreOffice user profile is kept in the temporary directory, so it is made there by the
    // first run and removed with the directory.
    const QStringList args{QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("profile")),
                           QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("pdf"),
                           QStringLiteral("--outdir"), dir.path(), csv};
    // Waits with no time limit and counts only exit code 0 as success; the PDF comes out as
    // report.pdf beside the CSV.
    const auto convert = [&] {
        QProcess soffice;
        soffice.start(QStringLiteral("soffice"), args);
        return soffice.waitForFinished(-1) && soffice.exitCode() == 0;
    };
    // Its profile is made by the first run, which is left out.
    if (!convert()) {
        state.SkipWithError("soffice failed");
        return;
    }
    // The timed runs do not check the result; the untimed first run already did.
    for (auto _ : state)
        convert();
    QProcess info;
    // pdfinfo reads the page count of the last PDF written.
    info.start(QStringLiteral("pdfinfo"), {dir.filePath(QStringLiteral("report.pdf"))});
    info.waitForFinished(-1);
    const QString out = QString::fromUtf8(info.readAllStandardOutput());
    const qsizetype at = out.indexOf(QStringLiteral("Pages:"));
    // Six characters skip "Pages:", and the rest of that line, trimmed, is the number; with no
    // such line, as when pdfinfo cannot run, the counter is 0.
    state.counters["pages"] = at < 0 ? 0 : out.mid(at + 6).section(QLatin1Char('\n'), 0, 0).trimmed().toDouble();
}

} // namespace

// LibreOffice is timed in real time because its work runs in a child process, which this process's
// CPU time would not include.
BENCHMARK(BM_Layout)->Unit(benchmark::kMillisecond)->Arg(1000)->Arg(100000)->Iterations(3);
BENCHMARK(BM_LayoutAndPdf)->Unit(benchmark::kMillisecond)->Arg(1000)->Arg(10000)->Arg(100000)->Iterations(1);
BENCHMARK(BM_MendPdfTextLayer)->Unit(benchmark::kMillisecond)->Arg(1000)->Arg(100000)->Iterations(3);
BENCHMARK(BM_LibreOfficePdf)->Unit(benchmark::kMillisecond)->Arg(10000)->Iterations(1)->UseRealTime();

int main(int argc, char** argv) {
    // The heap as the program sets it up.
    qv::podarray::setHeapThresholds();
    // Without a display the offscreen platform is used, unless QT_QPA_PLATFORM is already set.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The GUI application has to exist before QPdfWriter and QPainter draw text.
    QGuiApplication app(argc, argv);
    // Google Benchmark reads its own flags here, after Qt has seen the same argument list.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
