// The papers and the template's attributes as every part of the report layer
// knows them: the reader, the print, 页面设置 and the template designer agree on
// each paper, and the designer shows, limits and writes each attribute as the
// reader reads it.
#include "report/qvxReport.h"
#include "report/report_attributes.h"
#include "report/report_designer.h"
#include "report/report_paper.h"
#include "report/report_preview.h"
#include "report/report_render.h"
#include "report_fixture.h"
#include "ui_report_pagesetup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QTreeWidget>
#include <functional>
#include <gtest/gtest.h>

using namespace qv::report;

// Each paper: the size the reader gives it, the page it prints on, its entry
// in 页面设置 and the paper a page layout of that size is taken back as.
TEST(ReportPapers, ReaderPrintAndPageSetupAgree) {
    TqvxPageSetupDialog setup;
    ASSERT_EQ(std::size_t(setup.form()->cmb_size->count()), papers().size());
    for (std::size_t i = 0; i < papers().size(); ++i) {
        const Paper& p = papers()[i];
        const QString name = QString::fromLatin1(p.name);
        EXPECT_EQ(setup.form()->cmb_size->itemText(int(i)), name);
        const QSizeF qt = QPageSize(p.id).size(QPageSize::Millimeter);
        EXPECT_DOUBLE_EQ(qt.width(), p.widthMm) << p.name;
        EXPECT_DOUBLE_EQ(qt.height(), p.heightMm) << p.name;

        const auto laid = reporttest::layout(
            reporttest::wrap(QStringLiteral("<data item=\"ht_araplist\" height=\"5\"/>"),
                             QStringLiteral("<page size=\"%1\" orientation=\"landscape\"/>").arg(name)),
            reporttest::rows({}));
        EXPECT_DOUBLE_EQ(laid.tmpl->pageWidth, p.heightMm) << p.name;
        EXPECT_DOUBLE_EQ(laid.tmpl->pageHeight, p.widthMm) << p.name;
        EXPECT_EQ(ReportPageLayout(laid).pageSize().id(), p.id) << p.name;
        setup.setPage(*laid.tmpl);
        EXPECT_EQ(setup.pageLayout().pageSize().id(), p.id) << p.name;
        EXPECT_EQ(&paperOf(p.id), &p);
        EXPECT_EQ(paperNamed(name), &p);
    }
    EXPECT_EQ(paperNamed(u"A3"), nullptr);
    EXPECT_STREQ(paperOf(QPageSize::A3).name, "A4");
}

namespace {

// Values the reader takes that the designer once could not show: beyond its
// own ranges, and flags written "true" and "false".
const QByteArray kEdges = reporttest::wrap(
    QStringLiteral("<font size=\"0.5\"/>\n"
                   "<title height=\"1200\">\n"
                   "<text x=\"1500\" y=\"-1500\" w=\"2000\" h=\"3000\" bold=\"true\" wrap=\"false\">标题</text>\n"
                   "<line x1=\"-2000\" y1=\"0\" x2=\"9000\" y2=\"0\" width=\"-1\"/>\n"
                   "<rect x=\"0\" y=\"0\" w=\"-20\" h=\"-30\" width=\"50\"/>\n"
                   "</title>\n"
                   "<data item=\"ht_araplist\" height=\"5\"/>"),
    QStringLiteral("<page size=\"A4\" orientation=\"landscape\" left=\"250\" top=\"10\" right=\"5\" bottom=\"10\"/>"));

class DesignerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(parseReportTemplate(kEdges, QStringLiteral("t.qvxt")).ok());
        report_.SetTemplateSource({QVariant(), QStringLiteral("Console\\RunTimeData\\Report\\t.qvxt"),
                                   QStringLiteral("t.qvxt"), kEdges});
        designer_ = std::make_unique<TqvxDesignerDialog>(report_);
    }

    // Selects the report ("报表"), the title band ("报表标题") or an object of
    // it by the start of its caption ("文本", "线条", "矩形").
    void select(const QString& caption) {
        QTreeWidgetItem* root = designer_->structureTree()->topLevelItem(0);
        QTreeWidgetItem* title = root->child(0);
        QTreeWidgetItem* found = caption == QStringLiteral("报表") ? root : caption == title->text(0) ? title : nullptr;
        for (int i = 0; !found && i < title->childCount(); ++i)
            if (title->child(i)->text(0).startsWith(caption)) found = title->child(i);
        ASSERT_NE(found, nullptr) << caption.toStdString();
        designer_->structureTree()->setCurrentItem(found);
    }

    // The template as the designer would save it, read by the reader.
    std::shared_ptr<const ReportTemplate> saved() const {
        const auto r = parseReportTemplate(designer_->currentBytes(), QStringLiteral("t.qvxt"));
        EXPECT_TRUE(r.ok()) << r.error->message().toStdString();
        return r.report;
    }

    TqvxReport report_;
    std::unique_ptr<TqvxDesignerDialog> designer_;
};

} // namespace

// Every number shows as the reader reads it, and a step of its editor writes
// the next value from there.
TEST_F(DesignerTest, NumbersShowAndStepFromWhatTheReaderReads) {
    using Get = std::function<double(const ReportTemplate&)>;
    const struct {
        const char* item;
        const char* editor;
        double read;
        Get get;
    } cases[] = {
        {"报表", "page.left", 250, [](const ReportTemplate& t) { return t.marginLeft; }},
        {"报表", "font.size", 0.5, [](const ReportTemplate& t) { return t.fontSize; }},
        {"报表标题", "height", 1200, [](const ReportTemplate& t) { return t.title->height; }},
        {"文本", "x", 1500, [](const ReportTemplate& t) { return t.title->texts[0].x; }},
        {"文本", "y", -1500, [](const ReportTemplate& t) { return t.title->texts[0].y; }},
        {"文本", "w", 2000, [](const ReportTemplate& t) { return t.title->texts[0].w; }},
        {"文本", "h", 3000, [](const ReportTemplate& t) { return t.title->texts[0].h; }},
        {"线条", "x1", -2000, [](const ReportTemplate& t) { return t.title->lines[0].x1; }},
        {"线条", "x2", 9000, [](const ReportTemplate& t) { return t.title->lines[0].x2; }},
        {"线条", "width", -1, [](const ReportTemplate& t) { return t.title->lines[0].width; }},
        {"矩形", "w", -20, [](const ReportTemplate& t) { return t.title->rects[0].w; }},
        {"矩形", "width", 50, [](const ReportTemplate& t) { return t.title->rects[0].width; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.editor);
        select(QString::fromUtf8(c.item));
        auto* spin = qobject_cast<QDoubleSpinBox*>(designer_->propertyEditor(QLatin1String(c.editor)));
        ASSERT_NE(spin, nullptr);
        EXPECT_DOUBLE_EQ(spin->value(), c.read);
        spin->stepUp();
        EXPECT_DOUBLE_EQ(c.get(*saved()), c.read + 0.5);
    }
}

// A flag shows as the reader takes it ("true" is on), and clearing it makes
// the text plain.
TEST_F(DesignerTest, FlagsShowAsTheReaderTakesThem) {
    select(QStringLiteral("文本"));
    auto* bold = qobject_cast<QCheckBox*>(designer_->propertyEditor(QStringLiteral("bold")));
    auto* wrap = qobject_cast<QCheckBox*>(designer_->propertyEditor(QStringLiteral("wrap")));
    ASSERT_TRUE(bold && wrap);
    EXPECT_TRUE(bold->isChecked());
    EXPECT_FALSE(wrap->isChecked());
    bold->click();
    EXPECT_FALSE(saved()->title->texts[0].bold);
    EXPECT_FALSE(designer_->selected().hasAttribute(QStringLiteral("bold")));
    bold->click();
    EXPECT_TRUE(saved()->title->texts[0].bold);
    EXPECT_EQ(designer_->selected().attribute(QStringLiteral("bold")), QStringLiteral("1"));
}

// Each number's editor reaches as far as the reader reads, and no further:
// the reader takes both ends and refuses a value past either.
TEST_F(DesignerTest, NumberEditorsEndWhereTheReaderDoes) {
    const struct {
        const char* item;
        const char* editor;
        const char* tag;
        double low, high;
    } cases[] = {
        {"报表", "page.left", "page", 0, 10000},   {"报表", "font.size", "font", 0.01, 200},
        {"报表标题", "height", "title", 0, 10000}, {"文本", "x", "text", -10000, 10000},
        {"文本", "w", "text", 0, 10000},           {"文本", "size", "text", 0, 200},
        {"线条", "y2", "line", -10000, 10000},     {"线条", "width", "line", -10000, 10000},
        {"矩形", "h", "rect", -10000, 10000},      {"矩形", "width", "rect", -10000, 10000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.editor);
        select(QString::fromUtf8(c.item));
        auto* spin = qobject_cast<QDoubleSpinBox*>(designer_->propertyEditor(QLatin1String(c.editor)));
        ASSERT_NE(spin, nullptr);
        EXPECT_DOUBLE_EQ(spin->minimum(), c.low);
        EXPECT_DOUBLE_EQ(spin->maximum(), c.high);
        const QString attr = QString::fromLatin1(c.editor).section(QLatin1Char('.'), -1);
        const TemplateAttr* d = templateAttribute(QLatin1String(c.tag), attr);
        ASSERT_NE(d, nullptr);
        auto reads = [&](double v) {
            double read = 0;
            return readTemplateNumber(QString::number(v, 'f', 2), read) && inRange(*d, read);
        };
        EXPECT_TRUE(reads(c.low));
        EXPECT_TRUE(reads(c.high));
        EXPECT_FALSE(reads(c.low - 0.01));
        EXPECT_FALSE(reads(c.high + 0.01));
    }
}

// The choices offered are the reader's, with no format first.
TEST_F(DesignerTest, ChoicesAreTheReaders) {
    auto values = [](QComboBox* combo) {
        QStringList out;
        for (int i = 0; combo && i < combo->count(); ++i) out << combo->itemData(i).toString();
        return out;
    };
    select(QStringLiteral("报表"));
    QStringList names;
    for (const Paper& p : papers()) names << QString::fromLatin1(p.name);
    EXPECT_EQ(values(qobject_cast<QComboBox*>(designer_->propertyEditor(QStringLiteral("page.size")))), names);
    select(QStringLiteral("文本"));
    EXPECT_EQ(values(qobject_cast<QComboBox*>(designer_->propertyEditor(QStringLiteral("format")))),
              (QStringList{"", "0", "0.00", "0.0000", "#,##0.00"}));
    EXPECT_EQ(values(qobject_cast<QComboBox*>(designer_->propertyEditor(QStringLiteral("valign")))),
              (QStringList{"top", "middle", "bottom"}));
}
