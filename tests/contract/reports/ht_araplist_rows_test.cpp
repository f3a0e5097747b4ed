// The receipts-and-payments overview on both databases: where each group and
// each row stands in the sums and details grids, the balances on record 1, and
// exact sums.
#include "contract/reports/ht_araplist_rows.h"
#include "rows_fixture.h"

#include "core/ui/services.h"

using namespace rptest;

// Adds nothing to RowsTest; the macro after it runs each TEST_P below once on each database.
class AraplistRowsTest : public RowsTest {};
QVTEST_ON_BOTH_DATABASES(AraplistRowsTest);

namespace {
// Receivable columns of the sums grid, in the order of each expected list: receivable type and
// amount, received type and amount, a column that takes the fifth field of 'r' rows, and the
// balance. Only record 1 holds the balance: in the first case 1200 receivable less 650 received
// gives 550.
const QStringList kSumReceivable = {"ht_pactapar_artype",     "ht_pactapar_armoney",
                                    "ht_pactapar_ertype",     "ht_pactapar_ermoney",
                                    "ht_pactapar_arvocmoney", "ht_pactapar_arvalidmoney"};
// Payable columns, led by the receivable type so a case shows which record a payable shares with a
// receivable; the balance is payables less payments, 800 − 120 = 680 in the third case.
const QStringList kSumPayable = {"ht_pactapar_artype",      "ht_pactapar_aptype",  "ht_pactapar_apmoney",
                                 "ht_pactapar_eptype",      "ht_pactapar_epmoney", "ht_pactapar_apvocmoney",
                                 "ht_pactapar_apvalidmoney"};
} // namespace

// Groups are taken in the text order of their type (安装 ān before 服务 fú
// before 设备 shè), so both databases place them alike.
TEST_P(AraplistRowsTest, SumsPlacement) {
    // One scenario: the rows written for the contract, the sum columns read back, and the expected
    // texts, one list per record of the sums grid.
    struct Case {
        const char* what;
        std::vector<Row> rows;
        QStringList fields;
        std::vector<QStringList> sums;
    };
    // First case traced: receivables sort to 安装款 then 设备款; the 设备款 receipt joins record 2 beside
    // its receivable; 服务费, matching no receivable, takes the empty received cells of record 1.
    const std::vector<Case> cases = {
        {"a receipt lines up with the receivable of its type, another takes the first free record",
         {{'R', "设备款", "1000"},
          {'R', "安装款", "200"},
          {'r', "设备款", "600", "", "100"},
          {'r', "服务费", "50"}},
         kSumReceivable,
         {{"安装款", "200", "服务费", "50", "0", "550"}, {"设备款", "1000", "设备款", "600", "100", ""}}},
        {"a receipt of another type when every received cell is in use gets a record of its own",
         {{'R', "设备款", "1000"}, {'r', "设备款", "600"}, {'r', "运费", "30"}},
         kSumReceivable,
         {{"设备款", "1000", "设备款", "600", "0", "370"}, {"", "", "运费", "30", "0", ""}}},
        {"payables without receivables fill records 1, 2 and carry the payable balance",
         {{'P', "运费", "300"}, {'P', "材料", "500"}, {'p', "材料", "120", "", "120"}},
         kSumPayable,
         {{"", "材料", "500", "材料", "120", "120", "680"}, {"", "运费", "300", "", "", "", ""}}},
        {"a payable shares the record of the receivable of the same type name",
         {{'R', "安装款", "200"}, {'R', "设备款", "900"}, {'P', "设备款", "700"}},
         kSumPayable,
         {{"安装款", "", "", "", "", "", "700"}, {"设备款", "设备款", "700", "", "", "", ""}}},
        {"amounts of one type are summed exactly, rows of the other contract left out",
         {{'R', "设备款", "0.1"},
          {'R', "设备款", "0.2"},
          {'R', "设备款", "1234.5678"},
          {'R', "设备款", "5000", "", "0", 1},
          {'r', "设备款", "0.0001"}},
         kSumReceivable,
         {{"设备款", "1234.8678", "设备款", "0.0001", "0", "1234.8677"}}},
        {"groups in pinyin order: 预付款 (yù) before 质保金 (zhì), whose code points stand the other way",
         {{'R', "质保金", "100"}, {'R', "预付款", "300"}, {'R', "质保金", "50"}},
         {"ht_pactapar_artype", "ht_pactapar_armoney"},
         {{"预付款", "300"}, {"质保金", "150"}}},
        {"rows without a type are a group of their own",
         {{'R', nullptr, "10"}, {'R', nullptr, "5"}, {'R', "设备款", "1"}},
         {"ht_pactapar_artype", "ht_pactapar_armoney"},
         {{"", "15"}, {"设备款", "1"}}},
    };
    // Each case starts from cleared rows, so earlier cases leave nothing in the sums.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearRows();
        write(c.rows);
        const AraplistRows got = ht_araplist_rows(env(), pact);
        // texts gives one list per record over the given fields, so the comparison also checks how
        // many records the grid has.
        EXPECT_EQ(texts(got.sums, c.fields), c.sums);
    }
}

// Details are not matched by type. Each column block fills from record 1 on its own, so the five
// receipts run to record 5, the receivables stop at 3 and the single payable sits on record 1.
TEST_P(AraplistRowsTest, DetailsSideBySide) {
    // The seventh field lands in the name column of its block: arname for receivables, epname for
    // the payment.
    write({{'R', "设备款", "100", "2007-01-01", "0", 0, "首付"},
           {'R', "安装款", "200", "2007-02-01", "0", 0, "二期"},
           {'R', "服务费", "300", "2007-03-01", "0", 0, "尾款"},
           {'r', "设备款", "10", "2007-01-05"},
           {'r', "设备款", "20", "2007-01-06"},
           {'r', "设备款", "30", "2007-01-07"},
           {'r', "设备款", "40", "2007-01-08"},
           {'r', "设备款", "50", "2007-01-09"},
           {'P', "运费", "70", "2007-04-01", "0", 0, "运输"},
           {'p', "运费", "7", "2007-04-02", "0", 0, "付运费"}});
    const AraplistRows got = ht_araplist_rows(env(), pact);
    const std::vector<QStringList> expected = {
        {"设备款", "100", "首付", "10%", "2007-01-01", "10", "2007-01-05", "运费", "70", "7"},
        {"安装款", "200", "二期", "10%", "2007-02-01", "20", "2007-01-06", "", "", ""},
        {"服务费", "300", "尾款", "10%", "2007-03-01", "30", "2007-01-07", "", "", ""},
        {"", "", "", "", "", "40", "2007-01-08", "", "", ""},
        {"", "", "", "", "", "50", "2007-01-09", "", "", ""},
    };
    EXPECT_EQ(texts(got.details,
                    {"ht_pactapar_artype", "ht_pactapar_armoney", "ht_pactapar_arname", "ht_pactapar_arrate",
                     "ht_pactapar_ardate", "ht_pactapar_ermoney", "ht_pactapar_erdate", "ht_pactapar_aptype",
                     "ht_pactapar_apmoney", "ht_pactapar_epmoney"}),
              expected);
    // The payment's name column is left out of the list above and checked on its own.
    EXPECT_EQ(cell(got.details, 1, "ht_pactapar_epname"), QStringLiteral("付运费"));

    // A contract with nothing gives two empty grids and no balance.
    const AraplistRows none = ht_araplist_rows(env(), other);
    EXPECT_EQ(none.sums->recordCount(), 0);
    EXPECT_EQ(none.details->recordCount(), 0);
}

// A block whose query fails is left empty with the query service's message;
// the others and the balances still come.
TEST_P(AraplistRowsTest, FailedBlockLeftOut) {
    write({{'R', "设备款", "1000"}, {'P', "运费", "40"}});
    // Dropping the table after the rows are written makes only the block reading it fail. ermoney
    // comes back empty, and the balance counts nothing received: 1000 less 0. The payable block
    // still gives 40.
    exec(QStringLiteral("drop table ht_pactfeeinc"));
    // Created after the drop, so only the report's own failure messages are counted.
    qv::ScopedScriptedServices fake;
    const AraplistRows got = ht_araplist_rows(env(), pact);
    EXPECT_EQ(texts(got.sums, {"ht_pactapar_artype", "ht_pactapar_armoney", "ht_pactapar_ermoney",
                               "ht_pactapar_aptype", "ht_pactapar_arvalidmoney", "ht_pactapar_apvalidmoney"}),
              (std::vector<QStringList>{{"设备款", "1000", "", "运费", "1000", "40"}}));
    EXPECT_EQ(fake->messages.size(), 2);
}
