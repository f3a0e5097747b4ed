// The template reader: a full template read into its bands, and one clear
// message (file, line, cause) for each kind of bad template.
#include "report/report_template.h"
#include "report_fixture.h"
#include "tests/support/testenv.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace qv::report;

namespace {

QByteArray sampleBytes() {
    QFile f(qvtest::testDataFolder() + QStringLiteral("/reports/sample.qvxt"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

} // namespace

TEST(ReportTemplate, ReadsEveryElementOfTheSample) {
    const auto r = parseReportTemplate(sampleBytes(), QStringLiteral("sample.qvxt"));
    ASSERT_TRUE(r.ok()) << r.error->message().toStdString();
    const ReportTemplate& t = *r.report;
    // The sample is landscape A4, so the width and height come out as 297 by 210 mm.
    EXPECT_TRUE(t.landscape);
    EXPECT_DOUBLE_EQ(t.pageWidth, 297);
    EXPECT_DOUBLE_EQ(t.pageHeight, 210);
    EXPECT_DOUBLE_EQ(t.marginLeft, 15);
    EXPECT_DOUBLE_EQ(t.marginTop, 12);
    EXPECT_EQ(t.fontFamily, QStringLiteral("Noto Sans CJK SC"));
    EXPECT_DOUBLE_EQ(t.fontSize, 10);
    EXPECT_EQ(t.dataItem, QStringLiteral("ht_araplist"));
    ASSERT_TRUE(t.title && t.pageHeader && t.header && t.data && t.summary && t.pageFooter);
    ASSERT_EQ(t.groups.size(), 2u);
    EXPECT_EQ(t.groups[0].field, QStringLiteral("compname"));
    EXPECT_TRUE(t.groups[0].header && t.groups[0].footer);
    EXPECT_EQ(t.groups[1].field, QStringLiteral("vocno"));
    EXPECT_FALSE(t.groups[1].header);
    EXPECT_TRUE(t.groups[1].footer);

    const TextObject& title = t.title->texts.at(0);
    EXPECT_EQ(title.align, HAlign::Center);
    EXPECT_EQ(title.valign, VAlign::Middle);
    EXPECT_TRUE(title.bold);
    EXPECT_DOUBLE_EQ(title.size, 16);
    ASSERT_EQ(title.parts.size(), 1u);
    EXPECT_EQ(title.parts[0].text, QStringLiteral("合同收付一览表 [副本]")); // "[[" is "["
    // The line number is the line in the sample file where the text object starts, kept for error
    // messages.
    EXPECT_EQ(title.line, 8);

    const TextObject& cell = t.header->texts.at(0);
    EXPECT_TRUE(cell.borderLeft && cell.borderTop && cell.borderRight && cell.borderBottom);
    EXPECT_EQ(t.header->rects.size(), 1u);
    EXPECT_DOUBLE_EQ(t.header->rects[0].width, 0.3);

    const TextObject& amount = t.data->texts.at(1);
    EXPECT_EQ(amount.format, NumberFormat::Fixed2);
    EXPECT_TRUE(amount.wrap);
    const TextObject& subtotal = t.groups[0].footer->texts.at(1);
    EXPECT_EQ(subtotal.format, NumberFormat::Grouped2);
    EXPECT_TRUE(subtotal.zeroBlank);
    ASSERT_EQ(subtotal.parts.size(), 1u);
    EXPECT_EQ(subtotal.parts[0].kind, TextPart::Sum);
    EXPECT_EQ(subtotal.parts[0].text, QStringLiteral("amount"));
    EXPECT_EQ(t.groups[0].footer->lines.size(), 1u);
}

// With no page and no font element, the reader falls back to A4 portrait and a 9 point font; the
// sample's 10 point comes from its own font setting.
TEST(ReportTemplate, DefaultsWithoutPageAndFont) {
    const auto r = parseReportTemplate(
        "<qvreport version=\"1\"><data item=\"x\" height=\"5\"/></qvreport>", QStringLiteral("d.qvxt"));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.report->pageSizeName, QStringLiteral("A4"));
    EXPECT_DOUBLE_EQ(r.report->pageWidth, 210);
    EXPECT_EQ(r.report->fontFamily, QStringLiteral("Noto Sans CJK SC"));
    EXPECT_DOUBLE_EQ(r.report->fontSize, 9);
}

TEST(ReportTemplate, PaperSizes) {
    const struct {
        const char* size;
        const char* orientation;
        double w, h;
    } cases[] = {{"A4", "portrait", 210, 297}, {"A5", "landscape", 210, 148}, {"B5", "portrait", 176, 250},
                 {"Letter", "portrait", 215.9, 279.4}};
    for (const auto& c : cases) {
        const QString page = QStringLiteral("<page size=\"%1\" orientation=\"%2\"/>").arg(QLatin1String(c.size), QLatin1String(c.orientation));
        const auto r = parseReportTemplate(reporttest::wrap(QStringLiteral("<data item=\"x\" height=\"5\"/>"), page), QStringLiteral("p"));
        ASSERT_TRUE(r.ok()) << c.size;
        EXPECT_DOUBLE_EQ(r.report->pageWidth, c.w) << c.size;
        EXPECT_DOUBLE_EQ(r.report->pageHeight, c.h) << c.size;
    }
}

// "[[" stands for a literal "[", a lone "]" is plain text, spaces inside brackets are trimmed, SUM
// is read the same in upper and lower case, and COUNT() gives a part with empty text.
TEST(ReportTemplate, TextParts) {
    const struct {
        const char* text;
        QList<std::pair<TextPart::Kind, QString>> parts;
    } cases[] = {
        {"合计", {{TextPart::Literal, QStringLiteral("合计")}}},
        {"[[x]", {{TextPart::Literal, QStringLiteral("[x]")}}},
        {"a[vocno]b", {{TextPart::Literal, "a"}, {TextPart::Name, "vocno"}, {TextPart::Literal, "b"}}},
        {"[ Page# ]/[TotalPages]", {{TextPart::Name, "Page#"}, {TextPart::Literal, "/"}, {TextPart::Name, "TotalPages"}}},
        {"[SUM(amount)][sum( qty )]", {{TextPart::Sum, "amount"}, {TextPart::Sum, "qty"}}},
        {"[COUNT()]笔", {{TextPart::Count, ""}, {TextPart::Literal, QStringLiteral("笔")}}},
        {"x]y", {{TextPart::Literal, "x]y"}}},
    };
    for (const auto& c : cases) {
        std::vector<TextPart> parts;
        QString cause;
        ASSERT_TRUE(parseTextParts(QString::fromUtf8(c.text), parts, cause)) << c.text;
        ASSERT_EQ(int(parts.size()), c.parts.size()) << c.text;
        for (int i = 0; i < c.parts.size(); ++i) {
            EXPECT_EQ(parts[std::size_t(i)].kind, c.parts[i].first) << c.text;
            EXPECT_EQ(parts[std::size_t(i)].text, c.parts[i].second) << c.text;
        }
    }
}

// Each bad template gives one message with the file, the line of the fault
// and its cause.
TEST(ReportTemplate, BadTemplatesNameFileLineAndCause) {
    const QString d = QStringLiteral("<data item=\"x\" height=\"5\"/>");
    const struct {
        QByteArray bytes;
        int line;
        const char* cause;
    } cases[] = {
        {"", 1, "XML"},
        {"<qvreport version=\"1\">\n<data item=\"x\" height=\"5\">\n</qvreport>", 3, "XML"},
        {"<report version=\"1\"/>", 1, "根元素应为 <qvreport>"},
        {"<qvreport version=\"2\"/>", 1, "不支持的模板版本"},
        {reporttest::wrap(d + "\n<footer height=\"5\"/>"), 5, "未知的元素 <footer>"},
        {reporttest::wrap("<data item=\"x\" height=\"5\">\n<text x=\"0\" y=\"0\" w=\"1\" h=\"1\" colour=\"red\">a</text></data>"), 5, "未知属性 \"colour\""},
        {reporttest::wrap("<title height=\"5\"/>"), 2, "缺少数据带"},
        {reporttest::wrap("<data height=\"5\"/>"), 4, "缺少属性 \"item\""},
        {reporttest::wrap("<data item=\"x\"/>"), 4, "缺少属性 \"height\""},
        {reporttest::wrap(d, "<page size=\"A3\"/>"), 3, "未知的纸张 \"A3\""},
        {reporttest::wrap(d, "<page orientation=\"sideways\"/>"), 3, "\"sideways\" 无效"},
        {reporttest::wrap(d, "<page left=\"150\" right=\"70\"/>"), 3, "页边距超出了纸张"},
        {reporttest::wrap(d, "<page left=\"abc\"/>"), 3, "不是有效的数"},
        {reporttest::wrap(d + "\n<title height=\"5\">\n<text x=\"0\" y=\"0\" w=\"1\" h=\"1\" format=\"0.0\">a</text></title>"), 6, "\"0.0\" 无效"},
        {reporttest::wrap(d + "\n<title height=\"5\">\n<text x=\"0\" y=\"0\" w=\"1\" h=\"1\" border=\"lx\">a</text></title>"), 6, "l t r b"},
        {reporttest::wrap(d + "\n<title height=\"5\">\n<text x=\"0\" y=\"0\" w=\"1\" h=\"1\" zero=\"dash\">a</text></title>"), 6, "\"blank\""},
        {reporttest::wrap(d + "\n<title height=\"5\">\n<text x=\"0\" y=\"0\" w=\"1\" h=\"1\">[vocno</text></title>"), 6, "没有对应的 \"]\""},
        {reporttest::wrap(d + "\n<title height=\"5\">\n<text x=\"0\" y=\"0\" w=\"1\" h=\"1\">[AVG(x)]</text></title>"), 6, "不认识的表达式"},
        {reporttest::wrap(d + "\n<title height=\"5\">\n<text x=\"0\" y=\"0\" w=\"1\" h=\"1\">a<b/></text></title>"), 6, "不允许元素"},
        {reporttest::wrap(d + "\n<title height=\"5\">\nloose words</title>"), 6, "不允许文字"},
        {reporttest::wrap(d + "\n" + d), 5, "元素 <data> 重复"},
        {reporttest::wrap(d + "\n<group>\n</group>"), 5, "缺少属性 \"field\""},
        {reporttest::wrap(d + "\n<group field=\"a\"/>\n<group field=\"b\"/>"), 6, "嵌套"},
        {reporttest::wrap(d + "\n<summary height=\"-1\"/>"), 5, "不能为负"},
        {reporttest::wrap(d) + "<trailing/>", 6, "XML"},
    };
    // Every case must name the file, give the line of the fault and contain the cause, and the
    // message must start with the file and that line.
    for (const auto& c : cases) {
        const auto r = parseReportTemplate(c.bytes, QStringLiteral("收付一览表.qvxt"));
        ASSERT_FALSE(r.ok()) << c.bytes.toStdString();
        EXPECT_EQ(r.error->file, QStringLiteral("收付一览表.qvxt"));
        EXPECT_EQ(r.error->line, c.line) << c.bytes.toStdString() << " -> " << r.error->message().toStdString();
        EXPECT_TRUE(r.error->cause.contains(QString::fromUtf8(c.cause)))
            << c.bytes.toStdString() << " -> " << r.error->message().toStdString();
        EXPECT_TRUE(r.error->message().startsWith(QStringLiteral("报表模板 \"收付一览表.qvxt\" 第 %1 行: ").arg(c.line)));
    }
}

// Templates beyond the reader's limits are refused like bad ones, at the line
// that passes the limit; templates at the limits are read.
TEST(ReportTemplate, LimitsOnNestingObjectsAndTexts) {
    const QString d = QStringLiteral("<data item=\"x\" height=\"5\"/>\n"); // line 4
    auto groups = [&](int n) {
        return reporttest::wrap(d + QStringLiteral("<group field=\"f\">\n").repeated(n) + QStringLiteral("</group>").repeated(n));
    };
    auto texts = [&](int n) {
        return reporttest::wrap(d + QStringLiteral("<title height=\"5\">\n") +
                                QStringLiteral("<text x=\"0\" y=\"0\" w=\"1\" h=\"1\">a</text>\n").repeated(n) +
                                QStringLiteral("</title>"));
    };
    auto longText = [&](int n) {
        return reporttest::wrap(d + QStringLiteral("<title height=\"5\">\n<text x=\"0\" y=\"0\" w=\"1\" h=\"1\">") +
                                QString(n, QChar(0x4E2D)) + QStringLiteral("</text></title>"));
    };
    // Exactly at each limit (8 nested groups, 2000 objects, 4000 characters) the template is still
    // read.
    for (const QByteArray& fine : {groups(8), texts(2000), longText(4000)})
        EXPECT_TRUE(parseReportTemplate(fine, QStringLiteral("t")).ok());
    QByteArray huge = texts(1);
    huge.insert(huge.indexOf("<title"), QByteArray(1 << 20, ' '));
    const struct {
        QByteArray bytes;
        int line;
        const char* cause;
    } cases[] = {
        {groups(9), 13, "分组嵌套超过8层"}, // the ninth group
        {texts(2001), 2006, "对象超过2000个"}, // the 2,001st object
        {longText(4001), 6, "文字超过4000个字符"},
        {huge, 1, "模板文件超过1024 KB"},
        // What took the reader's stack, or minutes to lay out and print.
        {groups(100000), 1, "模板文件超过1024 KB"},
        {longText(1000000), 1, "模板文件超过1024 KB"},
    };
    for (const auto& c : cases) {
        const auto r = parseReportTemplate(c.bytes, QStringLiteral("大.qvxt"));
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error->line, c.line) << r.error->message().toStdString();
        // Here the cause must match exactly, unlike the substring check for bad templates.
        EXPECT_EQ(r.error->cause, QString::fromUtf8(c.cause));
        EXPECT_TRUE(r.error->message().startsWith(QStringLiteral("报表模板 \"大.qvxt\" 第 %1 行: ").arg(c.line)));
    }
}
