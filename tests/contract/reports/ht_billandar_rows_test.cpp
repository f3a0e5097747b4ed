// The statement of account on both databases: receivables beside receipts,
// at least 13 lines, the remark lines, the arrears up to today and the texts
// the letter prints.
#include "contract/reports/ht_billandar_rows.h"
#include "rows_fixture.h"

#include "core/sql/dberror.h"
#include "core/ui/services.h"

using namespace rptest;

// Gives the fixture's contract a customer, a contract amount and a check date, which the remarks,
// captions and letter texts read; the other contract is not given them.
class BillandarRowsTest : public RowsTest {
protected:
    void SetUp() override {
        RowsTest::SetUp();
        // Nothing is written once the base setup has skipped the test.
        if (IsSkipped()) return;
        const int customer = addCompany(QStringLiteral("东方公司"));
        exec(QStringLiteral("update ht_pact set salecomp=:c, tmoney=:t, checkdate='2007-03-01' where rid=:r"),
             {{"c", customer}, {"t", QVariant::fromValue(qv::Currency::fromRaw(20000000))}, {"r", pact}});
    }
};
QVTEST_ON_BOTH_DATABASES(BillandarRowsTest);

namespace {
const QStringList kFields = {"ht_pactapar_artype", "ht_pactapar_arname",  "ht_pactapar_armoney",
                             "ht_pactapar_erdate", "ht_pactapar_ermoney", "ht_pactapar_remark"};
// A receivable or receipt dated on this day counts toward the arrears; one dated after it does
// not.
const QDate kToday(2007, 1, 26);
} // namespace

TEST_P(BillandarRowsTest, Statement) {
    struct Case {
        const char* what;
        std::vector<Row> rows;
        std::vector<QStringList> head; // the first records
        int records;
        QString arrears; // up to 2007-01-26
    };
    const std::vector<Case> cases = {
        {"3 receivables and 5 receipts (one of nothing, left out), 13 lines, remarks on 1 to 4",
         {{'R', "设备款", "1000", "2007-01-10", "0", 0, "首付"},
          {'R', "安装款", "500", "2007-02-10", "0", 0, "安装"},
          {'R', "服务费", "100", "2007-01-20", "0", 0, "服务"},
          {'r', "设备款", "300", "2007-01-11"},
          {'r', "设备款", "0", "2007-01-12"},
          {'r', "设备款", "200", "2007-01-13"},
          {'r', "服务费", "50", "2007-01-14"},
          {'r', "设备款", "25", "2007-01-15"},
          {'r', "安装款", "400", "2007-03-01"}},
         {{"设备款", "首付", "1000", "2007-01-11", "300", "验收:"},
          {"安装款", "安装", "500", "2007-01-13", "200", "2007-03-01"},
          {"服务费", "服务", "100", "2007-01-14", "50", "应收合计:"},
          {"", "", "", "2007-01-15", "25", "￥1025"},
          {"", "", "", "2007-03-01", "400", ""},
          {"", "", "", "", "", ""}},
         13,
         // Due by the 26th: 1000 + 100; received by then: 575; the receivable and
         // receipt dated later are listed but not counted.
         "525.00"},
        {"nothing receivable or received: only the remarks, the contract amount on record 4",
         {},
         {{"", "", "", "", "", "验收:"},
          {"", "", "", "", "", "2007-03-01"},
          {"", "", "", "", "", "应收合计:"},
          {"", "", "", "", "", "￥2000"}},
         13,
         "0.00"},
        {"an overpayment is a negative debt, rounded to two decimals; the lines stay",
         {{'R', "设备款", "100", "2007-01-01"}, {'r', "设备款", "200.004", "2007-01-02"}},
         {{"设备款", "", "100", "2007-01-02", "200.004", "验收:"}},
         13,
         "-100.00"},
        {"a receivable not yet due beside a receipt made: -600",
         {{'R', "设备款", "1000", "2017-01-26"}, {'r', "设备款", "600", "2007-01-20"}},
         {{"设备款", "", "1000", "2007-01-20", "600", "验收:"},
          {"", "", "", "", "", "2007-03-01"},
          {"", "", "", "", "", "应收合计:"},
          {"", "", "", "", "", "￥1400"}},
         13,
         "-600.00"},
        {"arrears of 1234.5 show two decimals without a thousands separator; a receivable without a type "
         "counts in no category",
         {{'R', "设备款", "1234.5", "2007-01-26"}, {'R', nullptr, "99", "2007-01-01"}},
         {{"设备款", "", "1234.5", "", "", "验收:"}},
         13,
         "1234.50"},
        {"half a cent rounds away from zero",
         {{'R', "设备款", "1000.005", "2007-01-26"}},
         {{"设备款", "", "1000.005", "", "", "验收:"}},
         13,
         "1000.01"},
        {"an overpayment of 1000.005 rounds away from zero too, its sign kept",
         {{'R', "设备款", "100", "2007-01-01"}, {'r', "设备款", "1100.005", "2007-01-02"}},
         {{"设备款", "", "100", "2007-01-02", "1100.005", "验收:"}},
         13,
         "-1000.01"},
        {"the statement's arrears are what was due less what was received, whatever the type: an installation "
         "advance lowers them",
         {{'R', "设备款", "500", "2007-01-10"}, {'R', "安装款", "1000", "2017-01-01"}, {'r', "安装款", "300", "2007-01-20"}},
         {{"设备款", "", "500", "2007-01-20", "300", "验收:"}},
         13,
         "200.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearRows();
        write(c.rows);
        const std::optional<BillandarStatement> got = ht_billandar_rows(env(), pact);
        ASSERT_TRUE(got);
        const std::vector<QStringList> rows = texts(got->rows, kFields);
        EXPECT_EQ(int(rows.size()), c.records);
        // After the count is checked, only as many leading records as the case lists are compared.
        EXPECT_EQ(std::vector<QStringList>(rows.begin(), rows.begin() + std::min(rows.size(), c.head.size())),
                  c.head);
        // Arrears are taken at kToday and then formatted: two decimals, half away from zero, no
        // separator.
        EXPECT_EQ(ht_billandar_arrears_text(ht_billandar_arrears(env(), pact, kToday)), c.arrears);
    }
}

TEST_P(BillandarRowsTest, LongStatementAndEmptyAmount) {
    std::vector<Row> rows;
    // Twenty receivables for the other contract, whose tmoney is cleared below, push the statement
    // past 13 lines.
    for (int i = 0; i < 20; ++i)
        rows.push_back({'R', "设备款", "1", "2007-01-01", "0", 1});
    rows.push_back({'r', "设备款", "500", "2007-01-01", "0", 1});
    write(rows);
    exec(QStringLiteral("update ht_pact set tmoney=NULL where rid=:r"), {{"r", other}});
    const std::optional<BillandarStatement> got = ht_billandar_rows(env(), other);
    ASSERT_TRUE(got);
    // The grid grows to the receivable count rather than staying at 13.
    EXPECT_EQ(got->rows->recordCount(), 20);
    // A NULL contract amount acts as 0: nothing less 500 received.
    EXPECT_EQ(cell(got->rows, 4, "ht_pactapar_remark"), QStringLiteral("￥-500"));
    // SetUp gave this contract no check date, and its second remark is empty.
    EXPECT_EQ(cell(got->rows, 2, "ht_pactapar_remark"), QString());
    EXPECT_EQ(got->caption, QStringLiteral("往来对账及催款 - 合同编号: HT-2 "));
    // SetUp set no customer for this contract, so the name is empty.
    EXPECT_EQ(got->customerName, QString());
}

// The captions, the customer and the letter's variables; today from the clock service.
TEST_P(BillandarRowsTest, LetterTexts) {
    // The 1234.5 due on the 20th counts by kToday; the 8 dated the 27th does not.
    write({{'R', "设备款", "1234.5", "2007-01-20"}, {'R', "设备款", "8", "2007-01-27"}});
    const std::optional<BillandarStatement> got = ht_billandar_rows(env(), pact);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->caption, QStringLiteral("往来对账及催款 - 合同编号: HT-1 "));
    EXPECT_EQ(got->customerName, QStringLiteral("东方公司"));
    qv::ScopedScriptedServices fake;
    // The clock reads late on kToday, so arrears taken without a date count the same rows as at
    // kToday.
    fake->clock = QDateTime(kToday, QTime(23, 59));
    const QString arrears = ht_billandar_arrears_text(ht_billandar_arrears(env(), pact));
    // The label, the arrears and a trailing space are appended to the caption, which already ends
    // in a space.
    EXPECT_EQ(ht_billandar_caption(got->caption, arrears),
              QStringLiteral("往来对账及催款 - 合同编号: HT-1  累积欠款: 1234.50 "));
    EXPECT_EQ(ht_billandar_ticked_caption(QStringLiteral("HT-1")),
              QStringLiteral("往来对账及催款 - 合同编号: HT-1  "));
    // Each variable carries a text other than its name: begDate the customer, endDate the arrears,
    // operatorName the date; companyName stays empty.
    const BillandarVariables v = ht_billandar_variables(got->customerName, arrears, kToday);
    EXPECT_EQ(v.begDate, QStringLiteral("东方公司"));
    EXPECT_EQ(v.endDate, QStringLiteral("1234.50"));
    EXPECT_EQ(v.operatorName, QStringLiteral("2007年 1月 26日"));
    EXPECT_EQ(v.companyName, QString());
    // The letter states no negative debt; the caption keeps the sign.
    EXPECT_EQ(ht_billandar_variables(got->customerName, QStringLiteral("-100.00"), kToday).endDate,
              QStringLiteral("0.00"));
    EXPECT_EQ(ht_billandar_variables(got->customerName, QString(), kToday).endDate, QString());
    // Month and day have no leading zero, and each follows a space.
    EXPECT_EQ(ht_billandar_date_text(QDate(2010, 12, 5)), QStringLiteral("2010年 12月 5日"));

    // No statement for a rid below 1; the arrears fail loudly without a connection.
    EXPECT_FALSE(ht_billandar_rows(env(), 0));
    const QVariant bad = artest::bag({{QStringLiteral("DBconnStr"), db().unreachableConnStr()}});
    // Even with an explicit date, arrears need the database and throw DbError when it cannot be
    // reached.
    EXPECT_THROW(ht_billandar_arrears(bad, pact, kToday), qv::DbError);
}

// A failed receipt query leaves the receipt cells empty and nothing received;
// a failed contract query gives no statement at all. The query service has
// shown each failure.
TEST_P(BillandarRowsTest, FailedQueries) {
    write({{'R', "设备款", "300", "2007-01-01"}, {'r', "设备款", "100", "2007-01-02"}});
    // The scripted services collect the failures reported by the query service.
    qv::ScopedScriptedServices fake;
    exec(QStringLiteral("drop table ht_pactfeeinc"));
    const std::optional<BillandarStatement> got = ht_billandar_rows(env(), pact);
    ASSERT_TRUE(got);
    // With the receipt table gone the receipt cells are empty, while the receivable line stays.
    EXPECT_EQ(texts(got->rows, kFields)[0], (QStringList{"设备款", "", "300", "", "", "验收:"}));
    // Nothing counts as received, so remark 4 is the full 2000.
    EXPECT_EQ(cell(got->rows, 4, "ht_pactapar_remark"), QStringLiteral("￥2000"));
    EXPECT_EQ(fake->messages.size(), 1);
    // ht_pactfeeinc stays dropped. Dropping the company table as well makes the contract query
    // fail, so no statement comes back and one more message is recorded.
    exec(QStringLiteral("drop table ht_company"));
    EXPECT_FALSE(ht_billandar_rows(env(), pact));
    EXPECT_EQ(fake->messages.size(), 2);
}
