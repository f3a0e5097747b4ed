// The exports: PDF (Chinese text and digits in its text layer, embedded
// fonts, the template's paper), JPEG pages, the cell model and the report's
// own HTML and RTF, each written whole or not at all.
#include "report/report_export.h"
#include "grid/gridworkbook.h"
#include "grid/xlswriter.h"
#include "report_fixture.h"
#include "tests/support/testenv.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qv::report;

namespace {

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A landscape A5 report with Chinese texts, Latin text followed by digits,
// numbers with formats, a group and a summary.
LaidOutReport sampleReport(int rows) {
    const QString body = QStringLiteral(
        "<title height=\"12\"><text x=\"0\" y=\"0\" w=\"180\" h=\"10\" align=\"center\" size=\"14\" bold=\"1\">合同收付一览表 A 001 B</text></title>\n"
        "<header height=\"7\"><text x=\"0\" y=\"0\" w=\"40\" h=\"7\" border=\"ltrb\" align=\"center\">合同号</text>"
        "<text x=\"40\" y=\"0\" w=\"60\" h=\"7\" border=\"tb\">客户名称</text>"
        "<text x=\"100\" y=\"0\" w=\"40\" h=\"7\" border=\"ltrb\" align=\"right\">金额</text></header>\n"
        "<group field=\"compname\"><groupfooter height=\"6\"><text x=\"0\" y=\"0\" w=\"100\" h=\"6\">小计</text>"
        "<text x=\"100\" y=\"0\" w=\"40\" h=\"6\" align=\"right\" format=\"#,##0.00\">[SUM(amount)]</text></groupfooter></group>\n"
        "<data item=\"ht_araplist\" height=\"6\"><text x=\"0\" y=\"0\" w=\"40\" h=\"6\">[vocno]</text>"
        "<text x=\"40\" y=\"0\" w=\"60\" h=\"6\">[compname]</text>"
        "<text x=\"100\" y=\"0\" w=\"40\" h=\"6\" align=\"right\" format=\"#,##0.00\">[amount]</text></data>\n"
        "<summary height=\"6\"><text x=\"0\" y=\"0\" w=\"100\" h=\"6\" bold=\"1\">合计 {中} &amp; \\ &lt;b&gt;</text>"
        "<text x=\"100\" y=\"0\" w=\"40\" h=\"6\" align=\"right\" format=\"#,##0.00\">[SUM(amount)]</text></summary>\n"
        "<pagefooter height=\"6\"><text x=\"0\" y=\"0\" w=\"180\" h=\"6\" align=\"center\">第 [Page#] 页 共 [TotalPages#] 页 月</text></pagefooter>");
    return reporttest::layout(reporttest::wrap(body, QStringLiteral("<page size=\"A5\" orientation=\"landscape\"/>")),
                              reporttest::numberedRows(rows, 2));
}

} // namespace

TEST(ReportExport, PdfKeepsChineseTextAndDigitsWithEmbeddedFonts) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("收付一览表.pdf"));
    QString error;
    ASSERT_TRUE(TqvxPDFExport().Export(sampleReport(20), path, QStringLiteral("收付一览表"), error)) << error.toStdString();
    const QString text = reporttest::pdfText(path);
    // The ideographs drawn, not the radicals that share their glyphs (一 ⼀, 金 ⾦, 页 ⻚, 月 ⽉).
    for (const char* expected : {"合同收付一览表A001B", "合同号", "客户名称", "金额", "V0001", "公司0", "215.00", "第1页共2页月",
                                 "第2页共2页", "合计{中}&\\<b>", "小计"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    const QString info = run(QStringLiteral("pdfinfo"), {path});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages: +2\n")))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("Page size:       595 x 420 pts (A5)"))) << info.toStdString(); // landscape
    const QStringList fonts = run(QStringLiteral("pdffonts"), {path}).split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
    ASSERT_FALSE(fonts.isEmpty());
    for (const QString& font : fonts) {
        const QStringList cols = font.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        ASSERT_GE(cols.size(), 5);
        EXPECT_EQ(cols.at(cols.size() - 5), QStringLiteral("yes")) << "not embedded: " << font.toStdString();
    }
}

// Boxes of a 6 pt report, each just wide enough, by the letters' design, for
// its text at the smallest size a line too wide is drawn in: the PDF shows
// every text whole, as the preview does, though its writer sets a 5 pt line
// a little wider than the screen does. A date in a box far too narrow is
// drawn smaller still, never cut.
TEST(ReportExport, BoxesMeasuredForTheirTextHoldItInThePdf) {
    const auto paperWidth = [](const QString& text, bool bold, double points) {
        QFont f(QStringLiteral("Noto Sans CJK SC"));
        f.setPixelSize(1000);
        f.setBold(bold);
        f.setStyleStrategy(QFont::PreferNoShaping);
        f.setHintingPreference(QFont::PreferNoHinting);
        return QFontMetricsF(f).horizontalAdvance(text) / 1000 * points * 25.4 / 72;
    };
    const QString date = QStringLiteral("2026-12-14"), stamp = QStringLiteral("2026-12-14 09:30:00"),
                  amount = QStringLiteral("999,999,999,999.98");
    // A box's room is its width less half a millimetre on either side.
    const auto box = [&](const QString& text, bool bold, double share) {
        return QString::number(paperWidth(text, bold, 5) * share + 1.02, 'f', 3);
    };
    const QString body =
        QStringLiteral("<data item=\"ht_araplist\" height=\"6\">"
                       "<text x=\"0\" y=\"0\" w=\"%1\" h=\"6\">[vocno]</text>"
                       "<text x=\"60\" y=\"0\" w=\"%2\" h=\"6\" align=\"right\" format=\"#,##0.00\">[amount]</text>"
                       "<text x=\"120\" y=\"0\" w=\"%3\" h=\"6\">[compname]</text></data>"
                       "<summary height=\"6\"><text x=\"60\" y=\"0\" w=\"%4\" h=\"6\" align=\"right\" bold=\"1\" "
                       "format=\"#,##0.00\">[SUM(amount)]</text></summary>")
            .arg(box(date, false, 1), box(amount, false, 1), box(stamp, false, 0.5), box(amount, true, 1));
    const LaidOutReport report =
        reporttest::layout(reporttest::wrap(QStringLiteral("<font size=\"6\"/>") + body),
                           reporttest::rows({{date, stamp, QStringLiteral("999999999999.98"), 1, 1.0}}));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("r.pdf"));
    QString error;
    ASSERT_TRUE(TqvxPDFExport().Export(report, path, QStringLiteral("r"), error)) << error.toStdString();
    const QString text = qvtest::pdfToText(path);
    EXPECT_EQ(text.count(amount), 2) << text.toStdString();
    EXPECT_EQ(text.count(date), 2) << text.toStdString();
    EXPECT_TRUE(text.contains(stamp)) << text.toStdString();
    EXPECT_FALSE(text.contains(QLatin1Char('#'))) << text.toStdString();
    EXPECT_FALSE(text.contains(QChar(0x2026))) << text.toStdString();
}

TEST(ReportExport, JpegWritesOnePicturePerPage) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("表.jpg"));
    QString error;
    const LaidOutReport report = sampleReport(20);
    ASSERT_EQ(report.pages.size(), 2u);
    ASSERT_TRUE(TqvxJPEGExport().Export(report, path, {}, error)) << error.toStdString();
    const QImage first(path), second(dir.filePath(QStringLiteral("表_2.jpg")));
    EXPECT_EQ(first.size(), QSize(1240, 874)); // A5 landscape at 150 dpi
    EXPECT_EQ(second.size(), QSize(1240, 874));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
    EXPECT_EQ(TqvxJPEGExport::PagePath(QStringLiteral("/a/b.x.jpg"), 3), QStringLiteral("/a/b.x_3.jpg"));
}

TEST(ReportExport, WritesWholeOrNotAtAll) {
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("no/such/folder/r"));
    const LaidOutReport report = sampleReport(3);
    RegisterReportExports();
    for (const QString& name : RegisteredReportExports()) {
        const auto exporter = CreateReportExport(name);
        QString error;
        EXPECT_FALSE(exporter->Export(report, missing + QLatin1Char('.') + exporter->Extension(), {}, error))
            << exporter->ClassName().toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("无法写入文件"))) << error.toStdString();
    }
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

// Rows per placed band, texts on columns shared by the report, numbers kept.
TEST(ReportExport, CellModel) {
    const ReportCellModel m = BuildCellModel(sampleReport(3));
    // Columns start at 10, 50 and 110 mm, the last one running to the title's
    // right edge; the title spans all of them.
    ASSERT_EQ(m.columnWidths, (std::vector<double>{40, 60, 80}));
    ASSERT_EQ(m.rows.size(), 1u + 1u + 3u + 2u + 1u + 1u); // title, header, rows, two subtotals, summary, footer
    const ReportRow& title = m.rows[0];
    ASSERT_EQ(title.cells.size(), 1u);
    EXPECT_EQ(title.cells[0].span, 3);
    const ReportRow& row = m.rows[2];
    ASSERT_EQ(row.cells.size(), 3u);
    EXPECT_EQ(row.cells[0].text, QStringLiteral("V0001"));
    EXPECT_FALSE(row.cells[0].hasNumber);
    EXPECT_EQ(row.cells[2].column, 2);
    EXPECT_EQ(row.cells[2].text, QStringLiteral("1.25"));
    EXPECT_TRUE(row.cells[2].hasNumber);
    EXPECT_EQ(row.cells[2].numberRaw, 12500);
    EXPECT_EQ(row.cells[2].decimals, 2);
    EXPECT_EQ(m.rows[4].kind, BandKind::GroupFooter);
    EXPECT_EQ(m.rows[4].cells[1].text, QStringLiteral("3.50"));
}

TEST(ReportExport, HtmlAndRtfGoldenFiles) {
    const LaidOutReport report = sampleReport(3);
    const ReportCellModel model = BuildCellModel(report);
    const QString folder = qvtest::testDataFolder() + QStringLiteral("/reports/");
    const QByteArray html = WriteReportHtml(model, QStringLiteral("收付一览表"));
    const QByteArray rtf = WriteReportRtf(model, report);
    // QV_WRITE_GOLDEN=1 rewrites the golden files after a deliberate change.
    if (qEnvironmentVariableIsSet("QV_WRITE_GOLDEN")) {
        QFile h(folder + QStringLiteral("sample.html"));
        h.open(QIODevice::WriteOnly);
        h.write(html);
        QFile r(folder + QStringLiteral("sample.rtf"));
        r.open(QIODevice::WriteOnly);
        r.write(rtf);
    }
    EXPECT_EQ(html, readFile(folder + QStringLiteral("sample.html")));
    EXPECT_EQ(rtf, readFile(folder + QStringLiteral("sample.rtf")));
    // RTF: code page 936 declared, every non-ASCII character as \uN?.
    EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg936"));
    EXPECT_TRUE(std::all_of(rtf.begin(), rtf.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }));
    EXPECT_TRUE(rtf.contains("\\u21512?\\u21516?")); // 合同
    EXPECT_TRUE(rtf.contains("\\{\\u20013?\\} & \\\\ <b>"));
}

TEST(ReportExport, FoundByClassName) {
    RegisterReportExports();
    RegisterReportExports();
    EXPECT_EQ(RegisteredReportExports(),
              QStringList({"TqvxPDFExport", "TqvxXLSExport", "TqvxHTMLExport", "TqvxJPEGExport", "TqvxRTFExport"}));
    for (const QString& name : RegisteredReportExports()) EXPECT_EQ(CreateReportExport(name)->ClassName(), name);
    EXPECT_EQ(CreateReportExport(QStringLiteral("TqvxNoSuchExport")), nullptr);
}

// The Excel export is the grid's record writer fed from the cell model: the
// same rows and columns, numbers as numbers at the precision shown.
TEST(ReportExport, XlsFromTheCellModel) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("收付一览表.xls"));
    const LaidOutReport report = sampleReport(3);
    QString error;
    ASSERT_TRUE(TqvxXLSExport().Export(report, path, {}, error)) << error.toStdString();
    const QByteArray bytes = readFile(path);
    EXPECT_EQ(bytes, WriteReportXls(BuildCellModel(report)));
    const auto sheet = qv::readBareStream(bytes);
    ASSERT_TRUE(sheet);
    const ReportCellModel model = BuildCellModel(report);
    EXPECT_EQ(sheet->rowCount(), int(model.rows.size()));
    EXPECT_EQ(sheet->text(0, 0), QStringLiteral("合同收付一览表 A 001 B"));
    EXPECT_EQ(sheet->text(1, 1), QStringLiteral("客户名称"));
    EXPECT_EQ(sheet->text(2, 0), QStringLiteral("V0001"));
    EXPECT_EQ(sheet->cell(2, 2), QVariant(1.25));      // a number, not "1.25"
    EXPECT_EQ(sheet->cell(4, 2), QVariant(3.5));       // the group's sum
    EXPECT_FALSE(sheet->cell(2, 3).isValid());

    // A report past the sheet's 65536 rows is refused whole.
    ReportCellModel tall;
    tall.columnWidths = {10};
    tall.rows.resize(65537);
    EXPECT_THROW(WriteReportXls(tall), qv::XlsWriteError);
}
