// 一览表 and 档案卡 of a grid through the report layer: the report built from
// the grid's visible columns (titles with their groups, widths narrowed to
// the paper, sums of the sum columns; a card per row), the shipped templates
// of every list window's entries, and the windows' journeys on both
// databases, printed from the preview and read back with pdftotext.
#include "contract/reports/report_windows.h"
#include "report/printing.h"
#include "report/report_gridprint.h"
#include "report/report_layout.h"
#include "report/report_preview.h"
#include "report/report_render.h"
#include "rows_fixture.h"
#include "tests/report/pdf_text.h"

#include "contract/arap/arap_windows.h"
#include "contract/master/master_windows.h"
#include "contract/pact/pact_window.h"
#include "controls/QvDropButton.h"
#include "core/files/gl_defines.h"
#include "core/files/ufo_public.h"
#include "core/ui/pgmregistry.h"
#include "core/ui/services.h"
#include "grid/dbgridqv.h"
#include "grid/dbgridqvdata.h"
#include "sysmgmt/office/office_windows.h"
#include "sysmgmt/refdata/maintenance/listwindow.h"
#include "sysmgmt/refdata/tables/refdata_windows.h"
#include "sysmgmt/rights/rights_windows.h"
#include "tests/contract/contract_fixture.h"
#include "tests/support/testenv.h"

#include <QAction>
#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace qv::report;

namespace {

// A grid definition of the given columns: name, label, width, type and what else the column says.
QByteArray definition(const QStringList& columns, const QString& heads = QString()) {
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><grid><columns>");
    for (const QString& c : columns) xml += QStringLiteral("<column>") + c + QStringLiteral("</column>");
    xml += QStringLiteral("</columns><queryview><sqlstring>SELECT $Columns FROM t</sqlstring></queryview>") +
           heads + QStringLiteral("</grid>");
    return xml.toUtf8();
}

QString column(const char* name, const char* label, int width, const char* type, const char* more = "") {
    return QStringLiteral("<name>%1</name><label>%2</label><width>%3</width><datatype>%4</datatype><field>x</field>%5")
        .arg(QLatin1String(name), QString::fromUtf8(label))
        .arg(width)
        .arg(QString::fromUtf8(type), QString::fromUtf8(more));
}

QByteArray shippedTemplate(const QString& name) {
    QFile f(qvtest::sourceProgramFolder() + QStringLiteral("/Console/RunTimeData/Report/") + name);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    return f.readAll();
}

// The products of a small list: the tick and the hidden column are not printed.
std::unique_ptr<TDBGridQvData> productGrid() {
    auto grid = std::make_unique<TDBGridQvData>();
    grid->LoadGridDefinition(QVariant(definition(
        {column("p_check", "选", 30, "布尔", "<columntype>选中</columntype>"), column("p_code", "编号", 60, "字符"),
         column("p_name", "名称", 140, "字符"), column("p_spec", "规格", 100, "字符"),
         column("p_qty", "数量", 60, "浮点", "<sumflag>合计</sumflag>"), column("p_price", "单价", 90, "货币"),
         column("p_amount", "金额", 100, "货币", "<sumflag>合计</sumflag>"),
         column("p_rid", "编号", 40, "整形", "<visible>假</visible>")},
        QStringLiteral("<heads><head name=\"产品\"><columns><column>p_name</column><column>p_spec</column>"
                       "</columns></head></heads>"))));
    qv::RecordSetPtr rs = qv::RecordSet::create(
        {qv::FieldDef(QStringLiteral("p_check"), qv::FieldKind::Boolean), qv::FieldDef(QStringLiteral("p_code"), qv::FieldKind::Text),
         qv::FieldDef(QStringLiteral("p_name"), qv::FieldKind::Text), qv::FieldDef(QStringLiteral("p_spec"), qv::FieldKind::Text),
         qv::FieldDef(QStringLiteral("p_qty"), qv::FieldKind::Float),
         qv::FieldDef(QStringLiteral("p_price"), qv::FieldKind::Currency),
         qv::FieldDef(QStringLiteral("p_amount"), qv::FieldKind::Currency),
         qv::FieldDef(QStringLiteral("p_rid"), qv::FieldKind::Integer)});
    const struct {
        const char* code;
        const char* name;
        const char* spec;
        double qty;
        qint64 price, amount; // ten-thousandths
    } rows[] = {{"A-1", "螺栓", "M8", 12.5, 10000000, 125000000},
                {"A-2", "螺母", "M8", 4, 0, 0},
                {"B-7", "垫圈", "", 1, 5000, 5000}};
    int rid = 0;
    for (const auto& r : rows) {
        const qv::Bookmark b = rs->appendRow();
        rs->setCellValue(b, 0, true);
        rs->setCellValue(b, 1, QString::fromUtf8(r.code));
        rs->setCellValue(b, 2, QString::fromUtf8(r.name));
        rs->setCellValue(b, 3, QString::fromUtf8(r.spec));
        rs->setCellValue(b, 4, r.qty);
        rs->setCellCurrency(b, 5, r.price);
        rs->setCellCurrency(b, 6, r.amount);
        rs->setCellValue(b, 7, ++rid);
    }
    rs->first();
    grid->LoadRecordset(qv::toVariant(rs));
    return grid;
}

// A grid of `count` text columns alike and one row of values.
std::unique_ptr<TDBGridQvData> textGrid(int count, const char* label, int width) {
    QStringList columns;
    qv::FieldDefs fields;
    for (int i = 1; i <= count; ++i) {
        const QByteArray n = "t" + QByteArray::number(i);
        columns << column(n.constData(), label, width, "字符");
        fields << qv::FieldDef(QString::fromLatin1(n), qv::FieldKind::Text);
    }
    auto grid = std::make_unique<TDBGridQvData>();
    grid->LoadGridDefinition(QVariant(definition(columns)));
    qv::RecordSetPtr rs = qv::RecordSet::create(fields);
    const qv::Bookmark b = rs->appendRow();
    for (int i = 0; i < count; ++i) rs->setCellValue(b, i, QStringLiteral("值%1").arg(i));
    grid->LoadRecordset(qv::toVariant(rs));
    return grid;
}

qv::GridPrintRequest request(TDBGridQvData* grid, qv::GridPrintKind kind, const QString& templateFile) {
    qv::GridPrintRequest r;
    r.kind = kind;
    r.grid = grid;
    r.title = QStringLiteral("产品设置一览表");
    r.templateBytes = shippedTemplate(templateFile);
    r.templateName = templateFile;
    return r;
}

LaidOutReport layOut(const GridReport& g) {
    TqvxDBDataset data;
    data.SetName(g.tmpl->dataItem);
    data.Bind(g.rows);
    return LayoutReport(g.tmpl, data, {QStringLiteral("华东机电"), QStringLiteral("张三"), {}, {}, {}});
}

// The placed texts of a band kind on page 1, in placing order.
std::vector<PlacedText> texts(const LaidOutReport& r, BandKind kind, int nth = 0) {
    std::vector<PlacedText> out;
    for (const PlacedBand& b : r.pages.at(0).bands)
        if (b.kind == kind && nth-- == 0)
            for (int i = b.firstText; i < b.firstText + b.textCount; ++i) out.push_back(r.pages[0].texts[std::size_t(i)]);
    return out;
}

QStringList strings(const std::vector<PlacedText>& placed) {
    QStringList out;
    for (const PlacedText& t : placed) out << t.text;
    return out;
}

const PlacedText* find(const std::vector<PlacedText>& placed, const QString& text) {
    for (const PlacedText& t : placed)
        if (t.text == text) return &t;
    return nullptr;
}

} // namespace

// 一览表: the title, the visible columns' titles with their group over them,
// a line per row with money as the grid's money and the count with the sums
// of the sum columns (a unit price is not added up).
TEST(GridReport, ListOfTheVisibleColumns) {
    const auto grid = productGrid();
    const GridReport g = BuildGridReport(request(grid.get(), qv::GridPrintKind::List, QStringLiteral("产品设置一览表.rept")));
    EXPECT_EQ(g.tmpl->dataItem, QStringLiteral("list"));
    const LaidOutReport r = layOut(g);
    ASSERT_EQ(r.pages.size(), 1u);
    EXPECT_EQ(strings(texts(r, BandKind::Title)), QStringList{QStringLiteral("产品设置一览表")});
    // The template's own page header stays.
    EXPECT_EQ(strings(texts(r, BandKind::PageHeader)),
              (QStringList{QStringLiteral("单位: 华东机电"), QStringLiteral("制表人: 张三")}));

    const std::vector<PlacedText> header = texts(r, BandKind::Header);
    EXPECT_EQ(strings(header), (QStringList{QStringLiteral("编号"), QStringLiteral("产品"), QStringLiteral("数量"),
                                            QStringLiteral("单价"), QStringLiteral("金额"), QStringLiteral("名称"),
                                            QStringLiteral("规格")}));
    const PlacedText* group = find(header, QStringLiteral("产品"));
    const PlacedText* name = find(header, QStringLiteral("名称"));
    const PlacedText* spec = find(header, QStringLiteral("规格"));
    ASSERT_TRUE(group && name && spec);
    EXPECT_NEAR(group->box.width(), name->box.width() + spec->box.width(), 1e-6);
    EXPECT_LT(group->box.top(), name->box.top());
    // Widths as on the screen (96 pixels an inch) where the paper has room.
    EXPECT_NEAR(name->box.width(), 140 * 25.4 / 96, 1e-6);

    EXPECT_EQ(strings(texts(r, BandKind::Data, 0)),
              (QStringList{"A-1", QStringLiteral("螺栓"), "M8", "12.5", "1,000.00", "12,500.00"}));
    // Zero money stays empty in a line, as on the screen.
    EXPECT_EQ(strings(texts(r, BandKind::Data, 1)), (QStringList{"A-2", QStringLiteral("螺母"), "M8", "4", "", ""}));
    EXPECT_EQ(strings(texts(r, BandKind::Summary)),
              (QStringList{QStringLiteral("合计 共 3 条"), "17.5", "", "12,500.50"}));
}

// A list wider than the paper is narrowed to it, letters too, never below
// 6 pt; titles that do not fit their narrowed column wrap on two lines.
TEST(GridReport, WideListNarrowsToThePaper) {
    const auto grid = textGrid(30, "很长的一个列标题", 120);
    const GridReport g = BuildGridReport(request(grid.get(), qv::GridPrintKind::List, QStringLiteral("产品设置一览表.rept")));
    const LaidOutReport r = layOut(g);
    const double left = g.tmpl->marginLeft, right = g.tmpl->pageWidth - g.tmpl->marginRight;
    for (const ReportPage& page : r.pages)
        for (const PlacedText& t : page.texts) {
            EXPECT_GE(t.box.left(), left - 1e-6);
            EXPECT_LE(t.box.right(), right + 1e-6) << t.text.toStdString();
        }
    const std::vector<PlacedText> header = texts(r, BandKind::Header);
    ASSERT_EQ(header.size(), 30u);
    EXPECT_NEAR(header.back().box.right(), right, 1e-6);
    EXPECT_GE(header[0].style->size, 6);
    EXPECT_LT(header[0].style->size, g.tmpl->fontSize);
    EXPECT_TRUE(header[0].style->wrap);
    EXPECT_NEAR(header[0].box.height(), 2 * g.tmpl->data->height, 1e-6);
    // Without any sum column the summary is the count alone.
    EXPECT_EQ(strings(texts(r, BandKind::Summary)), QStringList{QStringLiteral("合计 共 1 条")});
}

// 档案卡: a framed card per row asked for, in that order, every printed
// field with its caption (a grouped one with its group); more than twelve
// fields stand in two columns.
TEST(GridReport, CardsOfTheRows) {
    const auto grid = productGrid();
    qv::GridPrintRequest req = request(grid.get(), qv::GridPrintKind::Card, QStringLiteral("产品设置档案卡.rept"));
    qv::RecordSet* rs = grid->DataSet();
    req.rows = {rs->bookmarkAt(2), rs->bookmarkAt(0)};
    const GridReport g = BuildGridReport(req);
    EXPECT_EQ(g.tmpl->dataItem, QStringLiteral("card"));
    const LaidOutReport r = layOut(g);
    EXPECT_EQ(strings(texts(r, BandKind::Data, 0)),
              (QStringList{QStringLiteral("编号"), "B-7", QStringLiteral("产品 名称"), QStringLiteral("垫圈"),
                           QStringLiteral("产品 规格"), "", QStringLiteral("数量"), "1", QStringLiteral("单价"), "0.50",
                           QStringLiteral("金额"), "0.50"}));
    EXPECT_EQ(strings(texts(r, BandKind::Data, 1))[1], QStringLiteral("A-1"));
    EXPECT_EQ(r.pages[0].rects.size(), 2u);
    EXPECT_EQ(texts(r, BandKind::Header).size(), 0u);

    const auto many = textGrid(13, "字段", 80);
    const LaidOutReport two = layOut(BuildGridReport(request(many.get(), qv::GridPrintKind::Card, QStringLiteral("产品设置档案卡.rept"))));
    const std::vector<PlacedText> card = texts(two, BandKind::Data);
    ASSERT_EQ(card.size(), 26u);
    EXPECT_NEAR(card[0].box.top(), card[14].box.top(), 1e-6); // field 8 beside field 1
    EXPECT_GT(card[14].box.left(), card[1].box.right() - 1e-6);
}

// Every shipped list and card template, with a list far wider than the
// paper: the dates and date-times of narrow columns, the largest amount and
// its sum, and the print's date and time read whole, each at no less than the
// smallest size a line too wide is drawn in; the other columns give the room.
TEST(GridReport, EveryShippedTemplateHoldsDatesAndTheLargestAmount) {
    QStringList columns;
    qv::FieldDefs fields;
    for (int i = 1; i <= 16; ++i) {
        const QByteArray n = "t" + QByteArray::number(i);
        columns << column(n.constData(), "名称", 120, "字符");
        fields << qv::FieldDef(QString::fromLatin1(n), qv::FieldKind::Text);
    }
    columns << column("d", "签约日期", 40, "字符") << column("s", "更新时间", 50, "字符")
            << column("m", "金额", 50, "货币", "<sumflag>合计</sumflag>");
    fields << qv::FieldDef(QStringLiteral("d"), qv::FieldKind::Text) << qv::FieldDef(QStringLiteral("s"), qv::FieldKind::Text)
           << qv::FieldDef(QStringLiteral("m"), qv::FieldKind::Currency);
    auto grid = std::make_unique<TDBGridQvData>();
    grid->LoadGridDefinition(QVariant(definition(columns)));
    qv::RecordSetPtr rs = qv::RecordSet::create(fields);
    for (const char* date : {"2026-12-14", "2008-08-08"}) {
        const qv::Bookmark b = rs->appendRow();
        for (int i = 0; i < 16; ++i) rs->setCellValue(b, i, QStringLiteral("华东重工机械有限公司"));
        rs->setCellValue(b, 16, QString::fromLatin1(date));
        rs->setCellValue(b, 17, QString(QString::fromLatin1(date) + QStringLiteral(" 23:59:59")));
        // The largest amount and nothing: the sum is the largest amount.
        if (rs->recordCount() == 1) rs->setCellCurrency(b, 18, 9999999999999900LL);
    }
    grid->LoadRecordset(qv::toVariant(rs));

    const QString folder = qvtest::sourceProgramFolder() + QStringLiteral("/Console/RunTimeData/Report/");
    QDirIterator files(folder, {QStringLiteral("*.rept")}, QDir::Files, QDirIterator::Subdirectories);
    int templates = 0;
    while (files.hasNext()) {
        const QString file = files.next().mid(folder.size());
        SCOPED_TRACE(file.toStdString());
        const TemplateResult parsed = parseReportTemplate(shippedTemplate(file), file);
        ASSERT_TRUE(parsed.ok());
        qv::GridPrintRequest req = request(grid.get(),
                                           parsed.report->dataItem == QLatin1String("card") ? qv::GridPrintKind::Card
                                                                                          : qv::GridPrintKind::List,
                                           file);
        const GridReport g = BuildGridReport(req);
        TqvxDBDataset data;
        data.SetName(g.tmpl->dataItem);
        data.Bind(g.rows);
        const LaidOutReport r = LayoutReport(g.tmpl, data,
                                             {QStringLiteral("华东机电"), QStringLiteral("张三"), {}, {},
                                              QDateTime(QDate(2026, 12, 14), QTime(23, 59, 59))});
        int dates = 0, amounts = 0;
        for (const ReportPage& page : r.pages)
            for (const PlacedText& t : page.texts) {
                const bool amount = t.text.startsWith(QStringLiteral("999,999,999,999.99"));
                if (!t.text.contains(QStringLiteral("-12-14")) && !t.text.contains(QStringLiteral("08-08")) && !amount)
                    continue;
                const FittedText fitted = FitTextToBox(*r.tmpl, t);
                EXPECT_EQ(fitted.text, t.text);
                EXPECT_GE(fitted.font.pointSizeF(), std::min(5.0, textFont(*r.tmpl, *t.style).pointSizeF()))
                    << t.text.toStdString() << " in " << t.box.width() << " mm";
                ++(amount ? amounts : dates);
            }
        // Each row's date and date-time, the print's date in its footer; the
        // amount on its line and, in a list, in the sums row.
        EXPECT_GE(dates, 4);
        EXPECT_EQ(amounts, g.tmpl->dataItem == QLatin1String("list") ? 2 : 1);
        ++templates;
    }
    EXPECT_EQ(templates, 21);
}

// A template that does not fit the print is refused, naming the file and line.
TEST(GridReport, TemplatesThatDoNotFitAreRefused) {
    const auto grid = productGrid();
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<qvreport version=\"1\">\n";
    const struct {
        const char* what;
        qv::GridPrintKind kind;
        QByteArray body;
        const char* cause;
    } cases[] = {
        {"a card template for a list", qv::GridPrintKind::List, "<data item=\"card\" height=\"6\"/>\n", "第 3 行"},
        {"objects in the data band", qv::GridPrintKind::List,
         "<data item=\"list\" height=\"6\"><text x=\"0\" y=\"0\" w=\"9\" h=\"6\">[c1]</text></data>\n", "不能有对象"},
        {"groups", qv::GridPrintKind::Card,
         "<group field=\"c1\"/>\n<data item=\"card\" height=\"6\"/>\n", "不分组"},
        {"not well-formed", qv::GridPrintKind::List, "<data item=\"list\" height=\"6\">\n", "XML"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        qv::GridPrintRequest req = request(grid.get(), c.kind, QStringLiteral("产品设置一览表.rept"));
        req.templateName = QStringLiteral("x.rept");
        req.templateBytes = head + c.body + "</qvreport>\n";
        try {
            BuildGridReport(req);
            ADD_FAILURE() << "accepted";
        } catch (const ReportError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("x.rept"))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.cause))) << e.message().toStdString();
        }
    }
}

// Every list window that offers 一览表 or 档案卡 finds its template in the
// shipped program folder, a template of the entry's kind.
TEST(GridReport, EveryListWindowEntryHasItsTemplate) {
    qv::ScopedScriptedServices ui;
    RegisterRefdataWindows();
    RegisterRightsWindows();
    RegisterOfficeWindows();
    RegisterMasterWindows();
    RegisterPactWindows();
    RegisterArapWindows();
    const QVariant env =
        cttest::bag({{QStringLiteral("SvrPath"), QString(qvtest::sourceProgramFolder() + QLatin1Char('/'))}});
    int entries = 0;
    for (const QString& name : qv::RegisteredProgramWindows()) {
        std::unique_ptr<TQvForm> form(qv::CreateProgramWindow(name, nullptr));
        const auto* list = qobject_cast<TQvListWindow*>(form.get());
        if (!list || !(list->Desc().Buttons & lbPrint)) continue;
        for (int i = 0; i < list->Desc().PrintEntries.size(); ++i) {
            SCOPED_TRACE(name.toStdString() + " " + list->Desc().PrintEntries.at(i).toStdString());
            QBuffer stream;
            stream.open(QIODevice::ReadWrite);
            ASSERT_TRUE(LoadServerFile(env, list->Desc().PrintTemplate(i), stream)) << ui->lastText().toStdString();
            const TemplateResult t = parseReportTemplate(stream.data(), list->Desc().PrintTemplate(i));
            ASSERT_TRUE(t.ok());
            EXPECT_EQ(t.report->dataItem, i == 0 ? QStringLiteral("list") : QStringLiteral("card"));
            ++entries;
        }
    }
    // Counterparties, products, salespersons, product lines, fees,
    // receivables, receipts, operators, dictionary, system controls, contacts.
    EXPECT_EQ(entries, 19);
    EXPECT_TRUE(ui->messages.isEmpty()) << ui->lastText().toStdString();
}

// ---- the windows ----------------------------------------------------------------------------

class GridPrintWindowsTest : public rptest::RowsTest {
protected:
    void SetUp() override {
        RowsTest::SetUp();
        if (IsSkipped()) return;
        ASSERT_TRUE(program_.isValid());
        rptest::copyRunTimeData(program_.path());
        RegisterMasterWindows();
        RegisterPactWindows();
        RegisterArapWindows();
        RegisterReportWindows();
        printing_->printFolder = printed_.path();
        // The preview is answered by printing from it.
        ui_->onDialog = [](QDialog& d) {
            if (auto* p = qobject_cast<TqvxPreviewDialog*>(&d)) p->action(QStringLiteral("打印"))->trigger();
            return 0;
        };
    }
    void TearDown() override {
        CurrentCompanyRid = 0;
        RowsTest::TearDown();
    }
    QVariant windowEnv() {
        return artest::bag({{"DBconnStr", connStr()},
                            {"SvrPath", QString(program_.path() + QLatin1Char('/'))},
                            {"Company", QStringLiteral("华东机电")},
                            {"OprName", QStringLiteral("张三")},
                            {"Server", QStringLiteral("")}});
    }
    // The n-th printed PDF's text (from 0), without blanks and line ends.
    QString printedText(int n) {
        if (printing_->printJobs.size() <= n) {
            ADD_FAILURE() << "print job " << n << " missing; " << ui_->lastText().toStdString();
            return {};
        }
        return reporttest::pdfText(printing_->printJobs[n].file).remove(QLatin1Char('\n'));
    }
    // Chooses an entry of the window's 打印 drop-down.
    static void choose(TQvListWindow& w, const QString& entry) {
        for (QAction* a : w.PrintButton()->DropDownMenu()->actions())
            if (a->text() == entry) return a->trigger();
        ADD_FAILURE() << "no entry " << entry.toStdString();
    }

    qv::ScopedScriptedServices ui_;
    qv::ScopedScriptedPrinting printing_;
    QTemporaryDir program_;
    QTemporaryDir printed_;
};
QVTEST_ON_BOTH_DATABASES(GridPrintWindowsTest);

// The counterparty, product and salesperson windows: 一览表 previews and
// prints every row under the window's caption with the column titles; 档案卡
// prints the selected rows with every field's caption.
TEST_P(GridPrintWindowsTest, MasterListsAndCards) {
    addCompany(QStringLiteral("东方公司"));
    addCompany(QStringLiteral("西山商行"), QStringLiteral("供应商"));
    addProduct(QStringLiteral("电机"));
    addPerson(QStringLiteral("李四"));
    const struct {
        const char* window;
        const char* caption;
        const char* title; // a column title of the list
        QStringList rows;
    } cases[] = {
        {"Tfrm_ht_company_mtn", "单位设置(客户/供应商)", "名称", {QStringLiteral("东方公司"), QStringLiteral("西山商行")}},
        {"Tfrm_ht_product_mtn", "产品设置", "名称", {QStringLiteral("电机")}},
        {"Tfrm_ht_person_mtn", "销售员设置", "姓名", {QStringLiteral("李四")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        std::unique_ptr<TQvForm> form(qv::CreateProgramWindow(QString::fromLatin1(c.window), nullptr));
        auto* w = qobject_cast<TQvListWindow*>(form.get());
        ASSERT_NE(w, nullptr);
        w->setWindowTitle(QString::fromUtf8(c.caption));
        form.release();
        const std::unique_ptr<TQvListWindow> window = cttest::launchWindow(std::unique_ptr<TQvListWindow>(w), windowEnv(), {});
        ASSERT_EQ(window->Grid()->GetRecordCount(), c.rows.size());
        const int jobs = int(printing_->printJobs.size());
        choose(*window, QStringLiteral("一览表"));
        ASSERT_EQ(printing_->printJobs.size(), jobs + 1);
        EXPECT_TRUE(ui_->messages.isEmpty()) << ui_->lastText().toStdString();
        EXPECT_EQ(ui_->dialogTitles.last(), QString::fromUtf8(c.caption) + QStringLiteral("一览表"));
        const QString list = printedText(jobs);
        for (const QString& e : QStringList{QString::fromUtf8(c.caption) + QStringLiteral("一览表"), QString::fromUtf8(c.title),
                                            QStringLiteral("单位:华东机电"), QStringLiteral("合计共%1条").arg(c.rows.size())} +
                                    c.rows)
            EXPECT_TRUE(list.contains(e)) << e.toStdString() << "\n" << list.toStdString();

        // A click on the last row selects it alone.
        TDBGridQv* grid = window->GridWidget();
        const QRect cell = grid->visualRect(grid->model()->index(int(c.rows.size()) - 1, 1));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        choose(*window, QStringLiteral("档案卡"));
        ASSERT_EQ(printing_->printJobs.size(), jobs + 2);
        // Read as laid out: a card's caption and value stand on one line.
        const QString card = qvtest::pdfToText(printing_->printJobs[jobs + 1].file, true).remove(QLatin1Char(' '));
        EXPECT_TRUE(card.contains(QString::fromUtf8(c.caption) + QStringLiteral("档案卡"))) << card.toStdString();
        EXPECT_TRUE(card.contains(QString::fromUtf8(c.title) + c.rows.last())) << card.toStdString();
        if (c.rows.size() > 1) EXPECT_FALSE(card.contains(c.rows.first())) << card.toStdString();
    }
}

// The receivables of a contract: the list adds up its amounts.
TEST_P(GridPrintWindowsTest, ReceivablesListSumsItsAmounts) {
    write({{'R', "设备款", "1000.5", "2025-01-10", "0", 0, "首付"}, {'R', "安装款", "300", "2025-02-01", "0", 0, "尾款"},
           {'P', "运费", "40", "2025-01-05", "0", 0, "运输"}});
    const auto w = cttest::launchWindow(std::make_unique<TQvListWindow>(nullptr, pactaparWindowDesc()), windowEnv(),
                                        QString::number(pact));
    ASSERT_EQ(w->Grid()->GetRecordCount(), 3);
    choose(*w, QStringLiteral("一览表"));
    const QString text = printedText(0);
    for (const char* e : {"合同应收应付一览表", "应收金额", "应付金额", "首付", "1,000.50", "合计共3条", "1,300.50", "40.00"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(e))) << e << "\n" << text.toStdString();
}

// 打印 of 应收待收明细表 and 应收应付明细表: the listed contracts with their
// amounts up to the date, the date in the title, the amounts added up.
TEST_P(GridPrintWindowsTest, ReceivableDetailListsPrint) {
    exec(QStringLiteral("update ht_pact set vocdate='2025-03-01'"));
    write({{'R', "设备款", "1000", "2025-01-10"}, {'r', "设备款", "400", "2025-01-11"},
           {'P', "设备款", "800", "2025-01-01"}, {'R', "设备款", "50", "2025-01-01", "0", 1}});
    for (bool payables : {false, true}) {
        SCOPED_TRACE(payables);
        std::unique_ptr<TReceivableListWindow> w;
        if (payables) w = std::make_unique<Tfrm_ht_arapdtl_rpt>();
        else w = std::make_unique<Tfrm_ht_ardtl_rpt>();
        const QString caption = payables ? QStringLiteral("应收应付明细表") : QStringLiteral("应收待收明细表");
        w->setWindowTitle(caption);
        w->SetGlobalParamstr(windowEnv());
        w->SetNavParamstr(artest::bag({{"JobCode", QStringLiteral("")}}));
        w->Init();
        w->show();
        w->AfterShow();
        ASSERT_EQ(w->grd_ht_pact->GetRecordCount(), 2);
        const int jobs = int(printing_->printJobs.size());
        w->btn_print->click();
        ASSERT_EQ(printing_->printJobs.size(), jobs + 1) << ui_->lastText().toStdString();
        const QString text = printedText(jobs);
        QStringList expected = {caption + QStringLiteral("(截至2025-01-12)"), QStringLiteral("HT-1"),
                                QStringLiteral("HT-2"), QStringLiteral("合计共2条")};
        // Receivable 1000 + 50 less 400 received; the payable 800 beside it.
        expected << (payables ? QStringList{QStringLiteral("650.00"), QStringLiteral("800.00")}
                              : QStringList{QStringLiteral("600.00"), QStringLiteral("650.00")});
        for (const QString& e : expected) EXPECT_TRUE(text.contains(e)) << e.toStdString() << "\n" << text.toStdString();
    }
}

// 应收待收明细表 with the largest amount the program stores, printed from the
// preview: the sums row holds every sum the line above holds, and the date
// of signing reads whole, as on the screen; nothing is starred or cut.
TEST_P(GridPrintWindowsTest, ReceivableDetailListHoldsTheLargestAmountAndTheDate) {
    exec(QStringLiteral("update ht_pact set vocdate='2026-12-14'"));
    exec(QStringLiteral("update ht_pact set tmoney=:t where rid=:r"),
         {{"t", QVariant::fromValue(*qv::Currency::fromString(QStringLiteral("999999999999.99")))}, {"r", pact}});
    write({{'R', "设备款", "999999999999.99", "2025-01-10"}, {'r', "设备款", "0.01", "2025-01-11"}});
    Tfrm_ht_ardtl_rpt w;
    w.setWindowTitle(QStringLiteral("应收待收明细表"));
    w.SetGlobalParamstr(windowEnv());
    w.SetNavParamstr(artest::bag({{"JobCode", QStringLiteral("")}}));
    w.Init();
    w.show();
    w.AfterShow();
    ASSERT_EQ(w.grd_ht_pact->GetRecordCount(), 2);
    // The preview shows every amount and date whole, then prints.
    QStringList cut;
    ui_->onDialog = [&](QDialog& d) {
        if (auto* p = qobject_cast<TqvxPreviewDialog*>(&d)) {
            const LaidOutReport& r = *p->pageView()->report();
            for (const PlacedText& t : r.pages.at(0).texts)
                if ((t.hasNumber || ReadsAsDate(t.text)) && FitTextToBox(*r.tmpl, t).text != t.text) cut << t.text;
            p->action(QStringLiteral("打印"))->trigger();
        }
        return 0;
    };
    w.btn_print->click();
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char(' ')).toStdString();
    const QString text = printedText(0);
    EXPECT_FALSE(text.contains(QLatin1Char('#'))) << text.toStdString();
    EXPECT_FALSE(text.contains(QChar(0x2026))) << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("2026-12-14")), 2) << text.toStdString();
    // The contract's amount, and its receivable less the cent received as
    // equipment, as its subtotal and as its total: each on its line and in
    // the sums row.
    EXPECT_EQ(text.count(QStringLiteral("999,999,999,999.99")) % 2, 0) << text.toStdString();
    EXPECT_GE(text.count(QStringLiteral("999,999,999,999.99")), 2) << text.toStdString();
    EXPECT_GE(text.count(QStringLiteral("999,999,999,999.98")), 6) << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("999,999,999,999.98")) % 2, 0) << text.toStdString();
}
