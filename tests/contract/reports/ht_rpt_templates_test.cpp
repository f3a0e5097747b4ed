// The shipped report templates, on both databases: each is read from the
// program folder's file store, fed with the rows its window computes and
// printed (to a PDF file through the test's print service); the text layer
// of the PDF carries the figures, the variables and the page numbers.
#include "contract/reports/ht_araplist_rows.h"
#include "contract/reports/ht_billandar_rows.h"
#include "contract/reports/ht_exchange_rows.h"
#include "report/printing.h"
#include "report/qvxReport.h"
#include "report/report_export.h"
#include "report/report_render.h"
#include "grid/gridworkbook.h"
#include "tests/report/pdf_text.h"
#include "report/qvxDataModel.h"
#include "report/report_template.h"
#include "rows_fixture.h"
#include "tests/support/testenv.h"

#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstring>
#include <map>

using namespace rptest;
using namespace qv::report;

namespace {

// Expected texts as the PDF's text is read: without blanks.
QString folded(const char* text) {
    return QString::fromUtf8(text).remove(QLatin1Char(' '));
}

} // namespace

class RptTemplatesTest : public RowsTest {
protected:
    QVariant fileEnv() {
        return artest::bag({{"DBconnStr", connStr()}, {"SvrPath", qvtest::sourceProgramFolder()}});
    }
    // Prints the rows with the shipped template; the PDF's folded text, or
    // "" (with a failure) when nothing was printed.
    QString print(TqvxReport& report, const QString& templateName, const QString& item, const qv::RecordSetPtr& rows,
                  int pages) {
        qv::ScopedScriptedServices fake;
        qv::ScopedScriptedPrinting printing;
        QTemporaryDir dir;
        printing->printFolder = dir.path();
        report.PrintOptions.ShowDialog = false;
        EXPECT_TRUE(PrintGridReport(report, fileEnv(), templateName, item, rows, false)) << fake->lastText().toStdString();
        EXPECT_TRUE(fake->messages.isEmpty()) << fake->lastText().toStdString();
        if (printing->printJobs.size() != 1) {
            ADD_FAILURE() << "no print job";
            return {};
        }
        EXPECT_EQ(printing->printJobs[0].pageCount, pages);
        return reporttest::pdfText(printing->printJobs[0].file);
    }
    static void expectTexts(const QString& text, std::initializer_list<const char*> expected) {
        // A wrapped paragraph may break anywhere.
        const QString flat = QString(text).remove(QLatin1Char('\n'));
        for (const char* e : expected) EXPECT_TRUE(flat.contains(folded(e))) << e << "\n" << text.toStdString();
    }
    // The first contract's customer, supplier and salesperson.
    void nameParties() {
        exec(QStringLiteral("update ht_pact set salecomp=:c, purcomp=:p, saler=:s where rid=:r"),
             {{"c", addCompany(QStringLiteral("东方公司"))},
              {"p", addCompany(QStringLiteral("西山商行"), QStringLiteral("供应商"))},
              {"s", addPerson(QStringLiteral("李四"))},
              {"r", pact}});
    }
};
QVTEST_ON_BOTH_DATABASES(RptTemplatesTest);

TEST_P(RptTemplatesTest, ReceiptsAndPaymentsOverview) {
    write({{'R', "设备款", "1000", "2007-01-10", "0", 0, "一期"},
           {'R', "安装款", "200.5", "2007-03-01"},
           {'r', "设备款", "600", "2007-01-20"},
           {'r', "服务费", "50"},
           {'P', "设备款", "800", "2007-02-01"},
           {'p', "设备款", "300.25", "2007-02-05"},
           {'R', "设备款", "999", "", "0", 1}}); // another contract's
    nameParties();
    TqvxReport report;
    report.CompanyName = QStringLiteral("华东机电 A 001 B");
    report.OperatorName = QStringLiteral("张三");
    const QString text = print(report, QStringLiteral("收付一览表"), QStringLiteral("ht_araplist"),
                               ht_araplist_rows(env(), pact).details, 1);
    // The contract with its parties, and the balances the window shows: 1200.50 - 650, 800 - 300.25.
    expectTexts(text, {"合同收付一览表", "单位:华东机电A001B", "制表人:张三", "合同编号:HT-1", "客户:东方公司",
                       "供应商:西山商行", "销售员:李四", "应收款项", "已收款项", "应付款项", "已付款项", "金额", "一期",
                       "10%", "2007-01-10", "1,000.00", "200.50", "600.00", "50.00", "800.00", "300.25", "合计",
                       "1,200.50", "650.00", "应收余额(应收-已收)550.50", "应付余额(应付-已付)499.75", "第1页共1页"});
    EXPECT_FALSE(text.contains(QStringLiteral("999")));

    // Forty receivables run to a second page, the column titles repeated.
    for (int i = 0; i < 40; ++i) write({'R', "其它", "1", "2007-04-01"});
    const QString two = print(report, QStringLiteral("收付一览表"), QStringLiteral("ht_araplist"),
                              ht_araplist_rows(env(), pact).details, 2);
    expectTexts(two, {"第1页共2页", "第2页共2页", "1,240.50"});
    EXPECT_EQ(two.count(QStringLiteral("应收款项")), 2);
}

TEST_P(RptTemplatesTest, SettlementStatement) {
    write({{'R', "设备款", "1170"}, {'R', "安装款", "100"}, {'F', "运费", "20"}});
    nameParties();
    TqvxReport report;
    report.CompanyName = ht_exchange_caption(QStringLiteral("HT-1"));
    report.BegDate = QStringLiteral("2007-01-01");
    report.EndDate = QStringLiteral("2007-12-31");
    const QString text = print(report, QStringLiteral("合同结算表"), QStringLiteral("ht_exchange"),
                               ht_exchange_rows(env(), pact), 1);
    // Equipment net after the five taxes: 1170 - 170 - 11.9 - 6.8 - 10 - 3;
    // installation: 100 - 20 - 7.
    // The salesperson is the contract's, however the statement was reached.
    expectTexts(text, {"合同结算表-编号:HT-1", "客户:东方公司", "供应商:西山商行", "销售员:李四",
                       "合同日期:2007-01-01至2007-12-31", "设备部分", "安装部分",
                       "设备款", "1,170.00", "增值税", "170.00", "城建税", "11.90", "教育附加", "6.80", "所得税", "10.00",
                       "其它税", "3.00", "安装款", "100.00", "运费", "20.00", "税负", "7.00", "-7.00", "税后结余", "968.30",
                       "73.00"});
}

TEST_P(RptTemplatesTest, StatementOfAccountAndDunningLetter) {
    const int customer = addCompany(QStringLiteral("O'Brien 机械"));
    const int saler = addPerson(QStringLiteral("王五"));
    exec(QStringLiteral("update ht_pact set salecomp=:c, saler=:s, tmoney=:t where rid=:r"),
         {{"c", customer}, {"s", saler}, {"t", QVariant::fromValue(qv::Currency::fromRaw(10000000))}, {"r", pact}});
    write({{'R', "设备款", "1000", "2007-01-10", "0", 0, "主机"}, {'r', "设备款", "400", "2007-01-20"}});
    const auto statement = ht_billandar_rows(fileEnv(), pact);
    ASSERT_TRUE(statement);
    const QDate today(2007, 1, 26);
    const QString arrears = ht_billandar_arrears_text(ht_billandar_arrears(fileEnv(), pact, today));
    const BillandarVariables v = ht_billandar_variables(statement->customerName, arrears, today);
    TqvxReport report;
    report.BegDate = v.begDate;
    report.EndDate = v.endDate;
    report.OperatorName = v.operatorName;
    const QString text = print(report, QStringLiteral("往来对账及催款"), QStringLiteral("ht_billandar"),
                               statement->rows, 1);
    expectTexts(text, {"往来对账及催款函", "致:O'Brien机械", "合同编号:HT-1", "销售员:王五", "截至2007年1月26日", "尚欠我公司款项共计人民币600.00元",
                       "主机", "1,000.00", "2007-01-20", "400.00", "验收:", "应收合计:", "￥600", "累积欠款:￥600.00",
                       "(单位盖章)", "第1页共1页"});
}

// ---- the largest amount and the exports of the shipped templates --------------------------------

namespace {

const char* const kLargest = "999999999999.99"; // the most the dialogs take

// The shipped template laid out on the rows, as the preview shows it.
LaidOutReport layoutShipped(const QString& name, const QString& item, const qv::RecordSetPtr& rows,
                            const ReportVariables& vars = {}) {
    QFile f(qvtest::sourceProgramFolder() + QStringLiteral("/Console/RunTimeData/Report/") + name +
            QStringLiteral(".qvxt"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    const auto parsed = parseReportTemplate(f.readAll(), name);
    EXPECT_TRUE(parsed.ok());
    TqvxDBDataset data;
    data.SetName(item);
    data.Bind(rows);
    return LayoutReport(parsed.report, data, vars);
}

// The printed lines of a report, each its non-empty texts left to right: the
// texts of a band that share a top make one line.
std::vector<QStringList> printedLines(const LaidOutReport& report) {
    std::vector<QStringList> lines;
    for (const ReportPage& page : report.pages)
        for (const PlacedBand& band : page.bands) {
            std::vector<const PlacedText*> texts;
            for (int i = 0; i < band.textCount; ++i) texts.push_back(&page.texts[std::size_t(band.firstText + i)]);
            std::stable_sort(texts.begin(), texts.end(), [](const PlacedText* a, const PlacedText* b) {
                return std::pair(std::lround(a->box.top() * 10), a->box.left()) <
                       std::pair(std::lround(b->box.top() * 10), b->box.left());
            });
            long top = -1;
            for (const PlacedText* t : texts) {
                if (std::lround(t->box.top() * 10) != top) {
                    lines.emplace_back();
                    top = std::lround(t->box.top() * 10);
                }
                if (!t->text.isEmpty()) lines.back() << t->text;
            }
        }
    return lines;
}

// The sheet's rows, each its non-empty cells left to right; a number as the
// report shows it with two decimals.
std::vector<QStringList> sheetLines(const qv::WorkbookSheet& sheet) {
    std::vector<QStringList> lines;
    for (int r = 0; r < sheet.rowCount(); ++r) {
        QStringList line;
        for (int c = 0; c < sheet.columnCount(); ++c) {
            const QVariant v = sheet.cell(r, c);
            if (!v.isValid()) continue;
            if (v.typeId() == QMetaType::Double)
                line << FormatReportNumber(*qv::Currency::fromString(QString::number(v.toDouble(), 'f', 4)),
                                           NumberFormat::Grouped2, false);
            else if (!v.toString().isEmpty())
                line << v.toString();
        }
        lines.push_back(line);
    }
    return lines;
}

// The fields of one CSV line, quotes taken off.
QStringList csvFields(const QString& line) {
    QStringList out;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoted) {
            if (c == QLatin1Char('"') && i + 1 < line.size() && line.at(i + 1) == QLatin1Char('"')) {
                field += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            out << field;
            field.clear();
        } else if (c != QLatin1Char('\r')) {
            field += c;
        }
    }
    out << field;
    return out;
}

// Every placed text as drawn on a PDF page: none overflows its box, and each
// fits in the size drawn.
void expectEveryTextFits(const LaidOutReport& report) {
    QImage device(1, 1, QImage::Format_RGB32);
    device.setDotsPerMeterX(qRound(600 / 0.0254));
    device.setDotsPerMeterY(qRound(600 / 0.0254));
    for (const ReportPage& page : report.pages)
        for (const PlacedText& t : page.texts) {
            const FittedText fitted = FitTextToBox(*report.tmpl, t);
            EXPECT_FALSE(fitted.overflow) << t.text.toStdString();
            EXPECT_EQ(fitted.text, t.text);
            if (t.style->wrap) continue;
            const double room = (t.box.width() - 1.0) * 600 / 25.4;
            EXPECT_LE(QFontMetricsF(fitted.font, &device).horizontalAdvance(fitted.text), room) << t.text.toStdString();
            // An amount up to the largest one typed is drawn at its own size;
            // only a sum beyond it may shrink.
            if (t.hasNumber && t.style->size == 0 && std::abs(t.numberRaw) <= 9999999999999900LL)
                EXPECT_EQ(fitted.font.pointSizeF(), report.tmpl->fontSize)
                    << t.text.toStdString() << " in " << t.box.width() << " mm";
        }
    // No box covers another: a wider one never hides its neighbour.
    for (const ReportPage& page : report.pages)
        for (std::size_t i = 0; i < page.texts.size(); ++i)
            for (std::size_t j = i + 1; j < page.texts.size(); ++j) {
                const QRectF both = page.texts[i].box.intersected(page.texts[j].box);
                EXPECT_TRUE(both.width() < 0.01 || both.height() < 0.01)
                    << page.texts[i].text.toStdString() << " / " << page.texts[j].text.toStdString();
            }
}

// In the Excel export, every amount's column holds the whole number as a
// spreadsheet shows it unformatted (a column too narrow shows "###" or
// "1E+12"): its width, counted in "0"s of the sheet's font, takes every digit.
void expectSheetColumnsHoldTheAmounts(const LaidOutReport& report) {
    const QByteArray sheet = WriteReportXls(BuildCellModel(report));
    const auto u16 = [&sheet](qsizetype at) { return quint16(quint8(sheet[at]) | quint8(sheet[at + 1]) << 8); };
    std::map<int, int> widths; // column -> width in 1/256 of a "0"
    std::vector<std::pair<int, double>> numbers;
    for (qsizetype at = 0; at + 4 <= sheet.size();) {
        const quint16 type = u16(at), length = u16(at + 2);
        const qsizetype data = at + 4;
        if (type == 0x007D)
            for (int c = u16(data); c <= u16(data + 2); ++c) widths[c] = u16(data + 4);
        if (type == 0x0203) {
            double value;
            std::memcpy(&value, sheet.constData() + data + 6, sizeof value);
            numbers.emplace_back(u16(data + 2), value);
        }
        at = data + length;
    }
    ASSERT_FALSE(numbers.empty());
    for (const auto& [column, value] : numbers) {
        const QString shown = QString::number(value, 'f', 2);
        EXPECT_GE(widths[column] / 256.0, shown.size()) << shown.toStdString() << " in column " << column;
    }
}

} // namespace

// With the largest amount on every side, every box of the three contract
// reports holds its figure whole: on the page it fits, in the PDF's text it
// reads in full, and the letter's sentence and arrears line write it in two
// decimals without a thousands separator.
TEST_P(RptTemplatesTest, LargestAmountFitsEveryBox) {
    exec(QStringLiteral("update ht_pact set tmoney=:t where rid=:r"),
         {{"t", QVariant::fromValue(*qv::Currency::fromString(QString::fromLatin1(kLargest)))}, {"r", pact}});
    write({{'R', "设备款", kLargest, "2007-01-10", "0", 0, "主机"},
           {'r', "设备款", "0.01", "2007-01-20"},
           {'P', "设备款", kLargest, "2007-02-01"},
           {'p', "设备款", "0.01", "2007-02-05"},
           {'R', "安装款", "0.01", "2007-01-10"}});
    nameParties();

    TqvxReport report;
    const QString overview = print(report, QStringLiteral("收付一览表"), QStringLiteral("ht_araplist"),
                                   ht_araplist_rows(env(), pact).details, 1);
    expectTexts(overview, {"999,999,999,999.99", "1,000,000,000,000.00", "999,999,999,999.98", "0.01"});
    const LaidOutReport overviewLayout =
        layoutShipped(QStringLiteral("收付一览表"), QStringLiteral("ht_araplist"), ht_araplist_rows(env(), pact).details);
    expectEveryTextFits(overviewLayout);
    expectSheetColumnsHoldTheAmounts(overviewLayout);

    const QString settlement = print(report, QStringLiteral("合同结算表"), QStringLiteral("ht_exchange"),
                                     ht_exchange_rows(env(), pact), 1);
    expectTexts(settlement, {"999,999,999,999.99"});
    const LaidOutReport settlementLayout =
        layoutShipped(QStringLiteral("合同结算表"), QStringLiteral("ht_exchange"), ht_exchange_rows(env(), pact));
    expectEveryTextFits(settlementLayout);
    expectSheetColumnsHoldTheAmounts(settlementLayout);

    const auto statement = ht_billandar_rows(fileEnv(), pact);
    ASSERT_TRUE(statement);
    const QDate today(2007, 12, 31);
    const QString arrears = ht_billandar_arrears_text(ht_billandar_arrears(fileEnv(), pact, today));
    EXPECT_EQ(arrears, QStringLiteral("999999999999.99"));
    const BillandarVariables v = ht_billandar_variables(statement->customerName, arrears, today);
    report.BegDate = v.begDate;
    report.EndDate = v.endDate;
    report.OperatorName = v.operatorName;
    const QString letter = print(report, QStringLiteral("往来对账及催款"), QStringLiteral("ht_billandar"),
                                 statement->rows, 1);
    expectTexts(letter, {"尚欠我公司款项共计人民币999999999999.99元", "累积欠款:￥999999999999.99",
                         "999,999,999,999.99", "1,000,000,000,000.00", "0.01", "￥999999999999.98"});
    ReportVariables vars;
    vars.begDate = v.begDate;
    vars.endDate = v.endDate;
    vars.operatorName = v.operatorName;
    expectEveryTextFits(
        layoutShipped(QStringLiteral("往来对账及催款"), QStringLiteral("ht_billandar"), statement->rows, vars));
}

// The Excel export of the two reports holds every printed text, a sheet row
// per printed line, the texts of a line in their order, read back with the
// program's own reader.
TEST_P(RptTemplatesTest, ExcelExportKeepsEveryPrintedLine) {
    write({{'R', "设备款", "1000", "2007-01-10", "0", 0, "一期"},
           {'r', "设备款", "600", "2007-01-20"},
           {'P', "设备款", "800", "2007-02-01"},
           {'p', "设备款", "300.25", "2007-02-05"}});
    nameParties();
    ReportVariables vars;
    vars.companyName = QStringLiteral("华东机电");
    vars.operatorName = QStringLiteral("张三");
    const LaidOutReport overview = layoutShipped(QStringLiteral("收付一览表"), QStringLiteral("ht_araplist"),
                                                 ht_araplist_rows(env(), pact).details, vars);
    const auto statement = ht_billandar_rows(fileEnv(), pact);
    ASSERT_TRUE(statement);
    const QDate today(2007, 1, 26);
    const BillandarVariables v = ht_billandar_variables(
        statement->customerName, ht_billandar_arrears_text(ht_billandar_arrears(fileEnv(), pact, today)), today);
    ReportVariables letterVars;
    letterVars.begDate = v.begDate;
    letterVars.endDate = v.endDate;
    letterVars.operatorName = v.operatorName;
    const LaidOutReport letter = layoutShipped(QStringLiteral("往来对账及催款"), QStringLiteral("ht_billandar"),
                                               statement->rows, letterVars);

    QTemporaryDir dir;
    int files = 0;
    const auto exported = [&](const LaidOutReport& report) {
        const QString path = dir.filePath(QStringLiteral("r%1.xls").arg(++files));
        QString error;
        EXPECT_TRUE(TqvxXLSExport().Export(report, path, {}, error)) << error.toStdString();
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        const auto sheet = qv::readBareStream(f.readAll());
        const std::vector<QStringList> lines = sheet ? sheetLines(*sheet) : std::vector<QStringList>{};
        // A spreadsheet program reads the same lines, where one is installed
        // (once: the file does not depend on the database the rows came from).
        const QString office = GetParam() == qvtest::Backend::Sqlite
                                   ? QStandardPaths::findExecutable(QStringLiteral("soffice"))
                                   : QString();
        if (!office.isEmpty()) {
            QProcess p;
            p.start(office, {QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("office")),
                             QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                             QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"), QStringLiteral("--outdir"),
                             dir.path(), path});
            p.waitForFinished(300000);
            QFile csv(QString(path).replace(QStringLiteral(".xls"), QStringLiteral(".csv")));
            EXPECT_TRUE(csv.open(QIODevice::ReadOnly)) << p.readAllStandardError().toStdString();
            std::vector<QStringList> read;
            for (const QString& row : QString::fromUtf8(csv.readAll()).split(QLatin1Char('\n'))) {
                if (row.isEmpty() && read.size() >= lines.size()) continue;
                QStringList cells;
                for (const QString& c : csvFields(row)) {
                    if (c.isEmpty()) continue;
                    bool number = false;
                    const double v = c.toDouble(&number);
                    cells << (number ? FormatReportNumber(*qv::Currency::fromString(QString::number(v, 'f', 4)),
                                                          NumberFormat::Grouped2, false)
                                     : c);
                }
                read.push_back(cells);
            }
            while (read.size() > lines.size() && read.back().isEmpty()) read.pop_back();
            EXPECT_EQ(read, lines);
        }
        return lines;
    };

    const std::vector<QStringList> overviewRows = exported(overview);
    EXPECT_EQ(overviewRows, printedLines(overview));
    const auto rowOf = [](const std::vector<QStringList>& rows, const QString& first) {
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (!rows[i].isEmpty() && rows[i].first() == first) return int(i);
        return -1;
    };
    // The group titles and the column titles are rows of their own, one above the other.
    const int groups = rowOf(overviewRows, QStringLiteral("应收款项"));
    ASSERT_GE(groups, 0);
    EXPECT_EQ(overviewRows[std::size_t(groups)],
              QStringList({"应收款项", "已收款项", "应付款项", "已付款项"}));
    EXPECT_EQ(overviewRows[std::size_t(groups + 1)].first(), QStringLiteral("类型"));
    const int parties = rowOf(overviewRows, QStringLiteral("合同编号: HT-1"));
    ASSERT_GE(parties, 0);
    EXPECT_EQ(overviewRows[std::size_t(parties)],
              QStringList({"合同编号: HT-1", "客户: 东方公司", "供应商: 西山商行", "销售员: 李四"}));
    const int total = rowOf(overviewRows, QStringLiteral("合计"));
    ASSERT_GE(total, 0);
    EXPECT_EQ(overviewRows[std::size_t(total)], QStringList({"合计", "1,000.00", "600.00", "800.00", "300.25"}));
    EXPECT_EQ(overviewRows[std::size_t(total + 1)],
              QStringList({"余额", "应收余额 (应收 - 已收)", "400.00", "应付余额 (应付 - 已付)", "499.75"}));

    const std::vector<QStringList> letterRows = exported(letter);
    EXPECT_EQ(letterRows, printedLines(letter));
    for (const char* first : {"往来对账及催款函", "致: 东方公司", "(单位盖章)", "2007年 1月 26日"})
        EXPECT_GE(rowOf(letterRows, QString::fromUtf8(first)), 0) << first;
    const int number = rowOf(letterRows, QStringLiteral("合同编号: HT-1"));
    ASSERT_GE(number, 0);
    EXPECT_EQ(letterRows[std::size_t(number)], QStringList({"合同编号: HT-1", "销售员: 李四"}));
    const int paragraph = rowOf(letterRows, QStringLiteral(
        "截至 2007年 1月 26日，贵公司尚欠我公司款项共计人民币 400.00 元。现将双方往来明细列示如下，请核对后于收到本函之日起十日内安排付款；如有不符，请及时与我公司联系。"));
    EXPECT_GE(paragraph, 0);
    const int sums = rowOf(letterRows, QStringLiteral("合计"));
    ASSERT_GE(sums, 0);
    EXPECT_EQ(letterRows[std::size_t(sums)], QStringList({"合计", "1,000.00", "600.00"}));
}
