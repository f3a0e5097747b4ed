// The shipped report templates, on both databases: each is read from the
// program folder's file store, fed with the rows its window computes and
// printed (to a PDF file through the test's print service); the text layer
// of the PDF carries the figures, the variables and the page numbers.
#include "contract/reports/ht_araplist_rows.h"
#include "contract/reports/ht_billandar_rows.h"
#include "contract/reports/ht_exchange_rows.h"
#include "contract/reports/qvxReport.h"
#include "pdf_text.h"
#include "rows_fixture.h"
#include "tests/support/testenv.h"

#include <QTemporaryDir>

using namespace rptest;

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
        QTemporaryDir dir;
        fake->printFolder = dir.path();
        report.PrintOptions.ShowDialog = false;
        EXPECT_TRUE(PrintGridReport(report, fileEnv(), templateName, item, rows, false)) << fake->lastText().toStdString();
        EXPECT_TRUE(fake->messages.isEmpty()) << fake->lastText().toStdString();
        if (fake->printJobs.size() != 1) {
            ADD_FAILURE() << "no print job";
            return {};
        }
        EXPECT_EQ(fake->printJobs[0].pageCount, pages);
        return reporttest::pdfText(fake->printJobs[0].file);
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
    exec(QStringLiteral("update ht_pact set salecomp=:c, saler=:s, tmoney=1000 where rid=:r"),
         {{"c", customer}, {"s", saler}, {"r", pact}});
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
