// The layout: page breaks with repeated page header and header, groups that
// break on a changed text, sums over groups, pages and the report, the line
// and page variables, number formats, and the refusals of a template that
// does not fit its data.
#include "report/report_layout.h"
#include "report/report_render.h"
#include "report_fixture.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace qv::report;
using reporttest::numberedRows;
using reporttest::texts;
using reporttest::wrap;

namespace {

// Bands of a page by kind, as letters: T title, P page header, H header,
// G group header, D data, F group footer, S summary, B page footer.
QString bandKinds(const ReportPage& page) {
    QString s;
    for (const PlacedBand& b : page.bands) s += QLatin1Char("TPHGDFSB"[int(b.kind)]);
    return s;
}

const QString kPaged = QStringLiteral(
    "<title height=\"20\"><text x=\"0\" y=\"0\" w=\"100\" h=\"10\">标题</text></title>\n"
    "<pageheader height=\"7\"><text x=\"0\" y=\"0\" w=\"100\" h=\"7\">页眉</text></pageheader>\n"
    "<header height=\"10\"><text x=\"0\" y=\"0\" w=\"100\" h=\"10\">表头</text></header>\n"
    "<data item=\"ht_araplist\" height=\"10\"><text x=\"0\" y=\"0\" w=\"50\" h=\"10\">[vocno]</text></data>\n"
    "<pagefooter height=\"10\"><text x=\"0\" y=\"0\" w=\"100\" h=\"10\">[Page]/[TotalPages]</text></pagefooter>\n");

} // namespace

// Usable height 277 mm: page 1 holds title, page header, header, page footer
// and 23 rows; later pages page header, header, page footer and 25 rows.
TEST(ReportLayout, BreaksPagesAndRepeatsHeaders) {
    const struct {
        int rows;
        bool summary;
        QStringList pages;
    } cases[] = {
        {0, false, {"TPB"}},
        {1, false, {"TPHDB"}},
        {23, false, {"TPH" + QString(23, 'D') + "B"}},
        {24, false, {"TPH" + QString(23, 'D') + "B", "PHDB"}},
        {48, false, {"TPH" + QString(23, 'D') + "B", "PH" + QString(25, 'D') + "B"}},
        {49, false, {"TPH" + QString(23, 'D') + "B", "PH" + QString(25, 'D') + "B", "PHDB"}},
        // A summary that no longer fits starts a page without the header.
        {23, true, {"TPH" + QString(23, 'D') + "B", "PSB"}},
        {22, true, {"TPH" + QString(22, 'D') + "SB"}},
    };
    for (const auto& c : cases) {
        const QString body = kPaged + (c.summary ? QStringLiteral("<summary height=\"5\"/>") : QString());
        const LaidOutReport r = reporttest::layout(wrap(body), numberedRows(c.rows));
        QStringList got;
        for (const ReportPage& p : r.pages) got << bandKinds(p);
        EXPECT_EQ(got, c.pages) << c.rows << " rows";
        // The page footer sits at the bottom of every page; the last row of a
        // page is on that page, the next row opens the next one.
        for (std::size_t i = 0; i < r.pages.size(); ++i) {
            const PlacedBand& footer = r.pages[i].bands.back();
            EXPECT_DOUBLE_EQ(footer.top, 277) << c.rows;
            EXPECT_EQ(r.pages[i].texts.back().text, QStringLiteral("%1/%2").arg(i + 1).arg(r.pages.size()));
        }
    }
}

// A group footer pushed onto a new page has the header above it too.
TEST(ReportLayout, GroupFooterOnANewPageGetsTheHeader) {
    const QString body = QStringLiteral(
        "<pageheader height=\"7\"/><header height=\"10\"/>\n"
        "<group field=\"compname\"><groupfooter height=\"10\"/></group>\n"
        "<data item=\"ht_araplist\" height=\"10\"/>\n<summary height=\"10\"/>");
    const LaidOutReport r = reporttest::layout(wrap(body), numberedRows(26)); // 26 rows fill page 1
    ASSERT_EQ(r.pages.size(), 2u);
    EXPECT_EQ(bandKinds(r.pages[0]), "PH" + QString(26, 'D'));
    EXPECT_EQ(bandKinds(r.pages[1]), QStringLiteral("PHFS"));
}

TEST(ReportLayout, PlacesObjectsRelativeToTheirBandInMillimetres) {
    const QString body = QStringLiteral(
        "<title height=\"20\"><line x1=\"0\" y1=\"19\" x2=\"190\" y2=\"19\" width=\"0.5\"/></title>\n"
        "<data item=\"ht_araplist\" height=\"6\"><rect x=\"1\" y=\"1\" w=\"30\" h=\"4\"/>"
        "<text x=\"5\" y=\"0.5\" w=\"40\" h=\"5\">[vocno]</text></data>");
    const LaidOutReport r = reporttest::layout(wrap(body), numberedRows(2));
    ASSERT_EQ(r.pages.size(), 1u);
    const ReportPage& p = r.pages[0];
    EXPECT_EQ(p.lines.at(0).line, QLineF(10, 29, 200, 29));
    EXPECT_DOUBLE_EQ(p.lines.at(0).width, 0.5);
    EXPECT_EQ(p.rects.at(1).rect, QRectF(11, 37, 30, 4));
    EXPECT_EQ(p.texts.at(1).box, QRectF(15, 36.5, 40, 5));
    EXPECT_EQ(texts(p), QStringList({"V0001", "V0002"}));
}

TEST(ReportLayout, BandTallerThanThePageTakesAPageOfItsOwn) {
    const LaidOutReport r = reporttest::layout(
        wrap(QStringLiteral("<data item=\"ht_araplist\" height=\"400\"><text x=\"0\" y=\"0\" w=\"9\" h=\"9\">[vocno]</text></data>")),
        numberedRows(3));
    ASSERT_EQ(r.pages.size(), 3u);
    EXPECT_EQ(texts(r.pages[2]), QStringList({"V0003"}));
}

// Groups break where the field's text changes, in the rows' own order; a
// break of the outer group closes and opens the inner one too. Line restarts
// in each innermost group, Line# runs through the report.
TEST(ReportLayout, GroupsSumsAndLines) {
    const QString body = QStringLiteral(
        "<group field=\"compname\">\n"
        " <groupheader height=\"5\"><text x=\"0\" y=\"0\" w=\"50\" h=\"5\">[compname]</text></groupheader>\n"
        " <group field=\"vocno\">\n"
        "  <groupfooter height=\"5\"><text x=\"0\" y=\"0\" w=\"50\" h=\"5\">[vocno] [SUM(amount)] [COUNT()]</text></groupfooter>\n"
        " </group>\n"
        " <groupfooter height=\"5\"><text x=\"0\" y=\"0\" w=\"50\" h=\"5\" format=\"#,##0.00\">[SUM(amount)]</text>"
        "<text x=\"50\" y=\"0\" w=\"20\" h=\"5\">[COUNT()]</text></groupfooter>\n"
        "</group>\n"
        "<data item=\"ht_araplist\" height=\"5\"><text x=\"0\" y=\"0\" w=\"50\" h=\"5\">[Line]/[Line#] [vocno]</text></data>\n"
        "<summary height=\"5\"><text x=\"0\" y=\"0\" w=\"50\" h=\"5\" format=\"#,##0.00\">[SUM(amount)]</text>"
        "<text x=\"50\" y=\"0\" w=\"20\" h=\"5\">[COUNT()]</text></summary>");
    const auto rs = reporttest::rows({
        {"V1", "甲", "1000.10", 1, 0},
        {"V1", "甲", "2000.20", 1, 0},
        {"V2", "甲", "0.05", 1, 0},
        {"V2", "乙", "-3.35", 1, 0}, // same contract number, new company: both break
        {"V2", "甲", "5", 1, 0},     // never re-sorted: 甲 opens again
    });
    const LaidOutReport r = reporttest::layout(wrap(body), rs);
    ASSERT_EQ(r.pages.size(), 1u);
    EXPECT_EQ(texts(r.pages[0]),
              QStringList({"甲", "1/1 V1", "2/2 V1", "V1 3000.3 2", "1/3 V2", "V2 0.05 1", "3,000.35", "3",
                           "乙", "1/4 V2", "V2 -3.35 1", "-3.35", "1",
                           "甲", "1/5 V2", "V2 5 1", "5.00", "1",
                           "3,002.00", "5"}));
}

TEST(ReportLayout, PageFooterSumsThePagesRows) {
    const QString body = QStringLiteral(
        "<data item=\"ht_araplist\" height=\"100\"><text x=\"0\" y=\"0\" w=\"50\" h=\"5\">[amount]</text></data>\n"
        "<pagefooter height=\"10\"><text x=\"0\" y=\"0\" w=\"50\" h=\"5\" format=\"0.00\">[SUM(amount)]</text>"
        "<text x=\"50\" y=\"0\" w=\"50\" h=\"5\">[COUNT()]</text></pagefooter>");
    // 267 mm for rows: two rows of 100 mm a page.
    const LaidOutReport r = reporttest::layout(wrap(body), numberedRows(5));
    ASSERT_EQ(r.pages.size(), 3u);
    EXPECT_EQ(texts(r.pages[0]), QStringList({"1.25", "2.25", "3.50", "2"}));
    EXPECT_EQ(texts(r.pages[1]), QStringList({"3.25", "4.25", "7.50", "2"}));
    EXPECT_EQ(texts(r.pages[2]), QStringList({"5.25", "5.25", "1"}));
}

TEST(ReportLayout, Variables) {
    const QString body = QStringLiteral(
        "<title height=\"5\"><text x=\"0\" y=\"0\" w=\"190\" h=\"5\">[Date] [Time]|[CompanyName#]|[OperatorName#]|[BegDate]|[EndDate]|[Page#]/[TotalPages#]</text></title>\n"
        "<data item=\"ht_araplist\" height=\"5\"><text x=\"0\" y=\"0\" w=\"50\" h=\"5\">[Line#]</text></data>");
    ReportVariables vars;
    vars.operatorName = QStringLiteral("管理员");
    vars.begDate = QStringLiteral("2025-01-01");
    vars.endDate = QStringLiteral("2025-12-31");
    vars.runStart = QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7));
    const LaidOutReport r = reporttest::layout(wrap(body), numberedRows(1), vars);
    // A company name never set prints as an empty text.
    EXPECT_EQ(r.pages[0].texts[0].text, QStringLiteral("2025-03-04 05:06:07||管理员|2025-01-01|2025-12-31|1/1"));
    EXPECT_EQ(SystemVariableNames(),
              QStringList({"Date", "Time", "Page", "Page#", "TotalPages", "TotalPages#", "Line", "Line#",
                           "CompanyName#", "OperatorName#", "BegDate", "EndDate"}));
}

// A field of the data item wins over a variable of the same name.
TEST(ReportLayout, FieldBeforeVariable) {
    auto rs = qv::RecordSet::create({{QStringLiteral("Date"), qv::FieldKind::Text, 10}});
    rs->setCellValue(rs->appendRow(), 0, QStringLiteral("字段值"));
    const LaidOutReport r = reporttest::layout(
        wrap(QStringLiteral("<data item=\"ht_araplist\" height=\"5\"><text x=\"0\" y=\"0\" w=\"50\" h=\"5\">[Date]</text></data>")), rs);
    EXPECT_EQ(r.pages[0].texts[0].text, QStringLiteral("字段值"));
}

TEST(ReportLayout, NumberFormats) {
    using qv::Currency;
    const struct {
        Currency value;
        NumberFormat format;
        bool zeroBlank;
        const char* text;
    } cases[] = {
        {Currency::fromRaw(12345000), NumberFormat::Grouped2, false, "1,234.50"},
        {Currency::fromRaw(-12345671250), NumberFormat::Grouped2, false, "-1,234,567.13"},
        {Currency::fromRaw(9999950), NumberFormat::Grouped2, false, "1,000.00"},
        {Currency::fromRaw(1000), NumberFormat::Grouped2, false, "0.10"},
        {Currency::fromDouble(2.675), NumberFormat::Fixed2, false, "2.68"}, // the decimal value, not the binary one
        {Currency::fromDouble(-2.675), NumberFormat::Fixed2, false, "-2.68"},
        {Currency::fromRaw(-40), NumberFormat::Fixed2, false, "0.00"}, // never -0.00
        {Currency::fromRaw(-50), NumberFormat::Fixed2, false, "-0.01"},
        {Currency::fromRaw(5000), NumberFormat::Integer, false, "1"},
        {Currency::fromRaw(-5000), NumberFormat::Integer, false, "-1"},
        {Currency::fromRaw(-4999), NumberFormat::Integer, false, "0"},
        {Currency::fromRaw(12345), NumberFormat::Fixed4, false, "1.2345"},
        {Currency::fromRaw(15000), NumberFormat::None, false, "1.5"},
        {Currency::fromRaw(0), NumberFormat::Fixed2, true, ""},
        {Currency::fromRaw(10), NumberFormat::Fixed2, true, ""}, // shows as zero
        {Currency::fromRaw(0), NumberFormat::None, true, ""},
        {Currency::fromRaw(100), NumberFormat::Fixed2, true, "0.01"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatReportNumber(c.value, c.format, c.zeroBlank), QString::fromUtf8(c.text)) << c.value.raw();
}

// A text of one number keeps it, rounded as shown, for the table exports.
TEST(ReportLayout, KeepsShownNumbers) {
    const QString body = QStringLiteral(
        "<data item=\"ht_araplist\" height=\"5\"><text x=\"0\" y=\"0\" w=\"20\" h=\"5\" format=\"0.00\">[rate]</text>"
        "<text x=\"20\" y=\"0\" w=\"20\" h=\"5\">[qty]</text><text x=\"40\" y=\"0\" w=\"20\" h=\"5\">[vocno]</text>"
        "<text x=\"60\" y=\"0\" w=\"20\" h=\"5\">¥[amount]</text><text x=\"80\" y=\"0\" w=\"20\" h=\"5\" zero=\"blank\">[amount]</text></data>");
    const auto rs = reporttest::rows({{"V1", "甲", "0", 3, 2.675}});
    const LaidOutReport r = reporttest::layout(wrap(body), rs);
    const auto& t = r.pages[0].texts;
    EXPECT_EQ(t[0].text, QStringLiteral("2.68"));
    EXPECT_TRUE(t[0].hasNumber);
    EXPECT_EQ(t[0].numberRaw, 26800);
    EXPECT_EQ(t[0].decimals, 2);
    EXPECT_TRUE(t[1].hasNumber);
    EXPECT_EQ(t[1].numberRaw, 30000);
    EXPECT_FALSE(t[2].hasNumber);
    EXPECT_FALSE(t[3].hasNumber); // a number inside text stays text
    EXPECT_EQ(t[4].text, QString());
    EXPECT_FALSE(t[4].hasNumber);
}

// A template that does not fit its data is refused with its file and line.
TEST(ReportLayout, RefusesTemplatesThatDoNotFitTheData) {
    const struct {
        QString body;
        QString item;
        const char* message;
    } cases[] = {
        {"<data item=\"ht_araplist\" height=\"5\">\n<text x=\"0\" y=\"0\" w=\"5\" h=\"5\">[nosuch]</text></data>", "ht_araplist",
         "报表模板 \"t.qvxt\" 第 5 行: \"nosuch\" 既不是数据项 \"ht_araplist\" 的字段，也不是报表变量"},
        {"<data item=\"ht_exchange\" height=\"5\"/>", "ht_araplist",
         "报表模板 \"t.qvxt\" 第 4 行: 数据项 \"ht_exchange\" 与报表绑定的数据项 \"ht_araplist\" 不符"},
        {"<data item=\"ht_araplist\" height=\"5\"/>\n<group field=\"nosuch\"/>", "ht_araplist",
         "报表模板 \"t.qvxt\" 第 5 行: 分组字段 \"nosuch\" 不在数据项 \"ht_araplist\" 中"},
        {"<data item=\"ht_araplist\" height=\"5\"/>\n<summary height=\"5\">\n<text x=\"0\" y=\"0\" w=\"5\" h=\"5\">[SUM(vocno)]</text></summary>",
         "ht_araplist", "报表模板 \"t.qvxt\" 第 6 行: 求和字段 \"vocno\" 不是数值"},
    };
    for (const auto& c : cases) {
        try {
            reporttest::layout(wrap(c.body), numberedRows(1), {}, c.item);
            ADD_FAILURE() << c.body.toStdString();
        } catch (const qv::report::ReportError& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        }
    }
}

// The rows are read in the order the record set's view shows them.
TEST(ReportLayout, ReadsRowsInShownOrder) {
    const auto rs = numberedRows(4);
    rs->setSort(QStringLiteral("qty DESC"));
    rs->setFilter(QStringLiteral("qty <> 2"));
    const LaidOutReport r = reporttest::layout(
        wrap(QStringLiteral("<data item=\"ht_araplist\" height=\"5\"><text x=\"0\" y=\"0\" w=\"50\" h=\"5\">[vocno]</text></data>")), rs);
    EXPECT_EQ(texts(r.pages[0]), QStringList({"V0004", "V0003", "V0001"}));
}

// A field that holds far more than its box shows is drawn only as far as the
// box shows it: the page looks the same as with the part that fits, whichever
// part the alignment shows, and drawing it costs no more than that part.
TEST(ReportLayout, ATextFarLongerThanItsBoxDrawsWhatTheBoxShows) {
    auto page = [](const char* attrs, const QString& text) {
        const QByteArray t = wrap(QStringLiteral("<data item=\"ht_araplist\" height=\"10\"><text x=\"0\" y=\"0\" "
                                                 "w=\"40\" h=\"10\" %1>[vocno]</text></data>")
                                      .arg(QString::fromLatin1(attrs)));
        const LaidOutReport r = reporttest::layout(t, reporttest::rows({{text, QStringLiteral("甲"), "1", 1, 1.0}}));
        QImage img(400, 300, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        PaintReportPage(p, r, 0);
        p.end();
        return img;
    };
    QString head, middle, tail;
    for (int i = 0; i < 300; ++i) {
        head += QChar(u'a' + i % 26);
        middle += QChar(u'A' + i % 26);
        tail += QChar(u'0' + i % 10);
    }
    const QString filler(500000, u'x');
    const QString huge = head + filler + middle + filler + tail;
    EXPECT_EQ(page("", huge), page("", head + filler.left(300)));
    EXPECT_EQ(page("align=\"right\"", huge), page("align=\"right\"", filler.left(300) + tail));
    // A centred text too wide for its box keeps both its ends around the ellipsis.
    EXPECT_EQ(page("align=\"center\"", huge), page("align=\"center\"", head + filler.left(300) + tail));
    EXPECT_EQ(page("wrap=\"1\"", huge), page("wrap=\"1\"", head + filler.left(3000)));
}
