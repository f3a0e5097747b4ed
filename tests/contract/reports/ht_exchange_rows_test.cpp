// The settlement statement on both databases: the two sides side by side,
// the five taxes and the tax burden, the fees, and the totals over the
// contracts of a filter.
#include "contract/reports/ht_exchange_rows.h"
#include "rows_fixture.h"

using namespace rptest;

// The fixture supplies env(), pact, write() and the readers texts() and cell(); the macro on the
// next line runs every TEST_P of this suite once per database.
class ExchangeRowsTest : public RowsTest {};
QVTEST_ON_BOTH_DATABASES(ExchangeRowsTest);

namespace {
// These are the ten statement columns: five for the equipment part (receivable name and money,
// payable name and money, net), then five for the installation part in the same order. kProduct
// and kSetup slice them at index 5.
const QStringList kAll = {"ht_pact_arproductname",  "ht_pact_arproductmoney", "ht_pact_approductname",
                          "ht_pact_approductmoney", "ht_pact_validproduct",   "ht_pact_arsetupname",
                          "ht_pact_arsetupmoney",   "ht_pact_apsetupname",    "ht_pact_apsetupmoney",
                          "ht_pact_validsetup"};
const QStringList kProduct = kAll.mid(0, 5);
const QStringList kSetup = kAll.mid(5, 5);
// Only the payable and net columns of both parts are listed, where fees and taxes land; the
// receivable columns are left out.
const QStringList kBothPayables = {"ht_pact_approductname", "ht_pact_approductmoney", "ht_pact_validproduct",
                                   "ht_pact_apsetupname",   "ht_pact_apsetupmoney",   "ht_pact_validsetup"};
} // namespace

// The cases below pin the layout: receivable names sort in code-point order (设备A before 设备B, 差旅
// before 运费), a payable shares a record with the receivable of its name, and the tax rows begin on
// the record after the last one used. So with two fee records, 增值税 sits on record 3.
TEST_P(ExchangeRowsTest, Statement) {
    struct Case {
        const char* what;
        std::vector<Row> rows;
        QStringList fields;
        std::vector<QStringList> expected;
    };
    // Worked numbers of the first case: 增值税 1170 × 17 / 117 = 170, 城建税 170 × 0.07 = 11.9, 教育附加 170
    // × 0.04 = 6.8, 所得税 1170 / 117 = 10, 其它税 1170 × 3 / 1170 = 3, 税负 100 × 0.07 = 7. Each net
    // column holds its tax negated, and record 1's nets are ΣAR − ΣAP.
    const std::vector<Case> cases = {
        {"ΣAR 1170 and ΣAP 0 give the five taxes; ΣARs 100 the tax burden on the 增值税 row",
         {{'R', "设备款", "1170"}, {'R', "安装费", "100"}},
         kAll,
         {{"设备款", "1170", "", "", "1170", "安装费", "100", "", "", "100"},
          {"", "", "增值税", "170", "-170", "", "", "税负", "7", "-7"},
          {"", "", "城建税", "11.9", "-11.9", "", "", "", "", ""},
          {"", "", "教育附加", "6.8", "-6.8", "", "", "", "", ""},
          {"", "", "所得税", "10", "-10", "", "", "", "", ""},
          {"", "", "其它税", "3", "-3", "", "", "", "", ""}}},
        {"a contract without receivables, payables and fees has an empty statement", {}, kAll, {}},
        {"fees alone fill the installation payables; every tax and the burden are 0",
         {{'F', "运费", "30"}, {'F', "差旅", "20"}},
         kBothPayables,
         {{"", "", "0", "差旅", "20", "-50"},
          {"", "", "", "运费", "30", ""},
          {"增值税", "0", "0", "税负", "0", "0"},
          {"城建税", "0", "0", "", "", ""},
          {"教育附加", "0", "0", "", "", ""},
          {"所得税", "0", "0", "", "", ""},
          {"其它税", "0", "0", "", "", ""}}},
        {"an equipment payable lines up with its receivable, another takes the first free payable cells",
         {{'R', "设备B", "20"}, {'R', "设备A", "10"}, {'P', "设备C", "3"}, {'P', "设备B", "2"}},
         kProduct,
         {{"设备A", "10", "设备C", "3", "25"}, {"设备B", "20", "设备B", "2", ""}}},
        {"equipment payables matching no receivable take record 1 and appended records",
         {{'R', "设备A", "10"}, {'P', "设备X", "1"}, {'P', "设备Y", "2"}, {'P', "设备Z", "3"}},
         kProduct,
         {{"设备A", "10", "设备X", "1", "4"}, {"", "", "设备Y", "2", ""}, {"", "", "设备Z", "3", ""}}},
        {"payables below the installation payables are the fees; a type-less group of 0 leaves its cells "
         "free",
         {{'R', "设备款", "100"},
          {'R', "调试费", "40"},
          {'P', "", "0"},
          {'P', "运输", "50"},
          {'P', "设备款", "60"},
          {'F', "差旅", "5"}},
         kSetup,
         {{"调试费", "40", "运输", "50", "-15"}, {"", "", "差旅", "5", ""}, {"", "", "税负", "2.8", "-2.8"}}},
    };
    // Nets of the last cases: equipment gives 30 − 5 = 25 and 10 − (1 + 2 + 3) = 4. Installation
    // gives 40 − 50 − 5 = −15: the fee 差旅 is counted, and the 设备款 payable of 60 stays out of this
    // part. Its 税负 is 40 × 0.07 = 2.8.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from empty rows, so the previous case's receivables and fees do not add
        // to its sums.
        clearRows();
        write(c.rows);
        // Passing the contract's rid builds the statement of that one contract.
        const qv::RecordSetPtr got = ht_exchange_rows(env(), pact);
        const std::vector<QStringList> rows = texts(got, c.fields);
        // Only the first expected.size() records are compared, so a case may leave out trailing
        // records; if fewer records come back than expected, the vectors differ in size and the
        // check fails.
        EXPECT_EQ(
            std::vector<QStringList>(rows.begin(), rows.begin() + std::min(rows.size(), c.expected.size())),
            c.expected);
        // With no rows at all the statement has no records, not even the zero tax rows that the
        // fee-only case shows.
        if (c.rows.empty()) {
            EXPECT_EQ(got->recordCount(), 0);
        }
    }
}

// Taxes to four decimals, exactly and with ties to even, whatever the sums.
TEST_P(ExchangeRowsTest, TaxesExact) {
    // Net equipment 100.01 − 0.0001 = 100.0099 feeds 增值税, while 所得税 and 其它税 come from the
    // receivable 100.01 alone; the 0.5 installation receivable gives the burden.
    write({{'R', "设备款", "100.01"}, {'P', "设备款", "0.0001"}, {'R', "安装", "0.5"}});
    const qv::RecordSetPtr got = ht_exchange_rows(env(), pact);
    // V = 100.0099 × 17 / 117 = 14.53135…; 城建税 V × 0.07 = 1.017197 (1.0172);
    // 教育附加 0.58128 (0.5813); 所得税 100.01 / 117 = 0.85478…; 其它税 100.01 × 3 / 1170 = 0.256436…;
    // 税负 0.5 × 0.07 = 0.035.
    EXPECT_EQ(texts(got, {"ht_pact_approductname", "ht_pact_approductmoney"}),
              (std::vector<QStringList>{{"设备款", "0.0001"},
                                        {"增值税", "14.5314"},
                                        {"城建税", "1.0172"},
                                        {"教育附加", "0.5813"},
                                        {"所得税", "0.8548"},
                                        {"其它税", "0.2564"}}));
    // cell() counts records from 1, so record 2 is the 增值税 row, which also carries 税负 in the
    // installation columns.
    EXPECT_EQ(cell(got, 2, "ht_pact_apsetupmoney"), QStringLiteral("0.035"));
    // Reading the stored Currency as well as the text shows the value itself is rounded to four
    // places, not only its display.
    got->setRecNo(2);
    EXPECT_EQ(got->value(QStringLiteral("ht_pact_approductmoney")).value<qv::Currency>().toString(4),
              QStringLiteral("14.5314"));
}

TEST_P(ExchangeRowsTest, Totals) {
    // The name holds a quote and a backslash, so matching it by text exercises the literal quoting
    // of the LIKE pattern.
    const int wang = addPerson(QStringLiteral("王'五\\"));
    const int li = addPerson(QStringLiteral("李四"));
    const int closed = addPact(QStringLiteral("HT-3"), wang);
    const auto set = [&](int rid, const char* date, int saler, const char* state) {
        exec(QStringLiteral("update ht_pact set vocdate=:d, saler=:s, vocstate=:st where rid=:r"),
             {{"d", QString::fromLatin1(date)}, {"s", saler}, {"st", QString::fromUtf8(state)}, {"r", rid}});
    };
    set(pact, "2007-01-05", wang, "执行");
    set(other, "2007-02-01", li, "执行");
    set(closed, "2007-01-05", wang, "关闭");
    // 100 goes to pact and 10 to the second contract other; the fee 5 belongs to pact, so only
    // filters that keep pact show 运费 on record 1.
    write({{'R', "设备款", "100"}, {'R', "设备款", "10", "", "0", 1}, {'F', "运费", "5"}});
    // The closed contract gets a receivable of 1000 and a fee of 500 (raw units are
    // ten-thousandths), written directly. Every case here excludes closed contracts, so neither
    // reaches a total.
    exec(QStringLiteral(
             "insert into ht_pactapar(rid, orderno, vocno, rectype, inctype, armoney) values(900, 900, "
             ":v, '应收帐款', '设备款', :m)"),
         {{"v", closed}, {"m", QVariant::fromValue(qv::Currency::fromRaw(10000000))}});
    exec(QStringLiteral("insert into ht_pactfee(rid, orderno, vocno, feetype, feemoney) values(900, 900, :v, "
                        "'运费', :m)"),
         {{"v", closed}, {"m", QVariant::fromValue(qv::Currency::fromRaw(5000000))}});

    struct Case {
        const char* what;
        ExchangeFilter filter;
        QStringList expected; // equipment receivable, installation payable on record 1
    };
    // byKey names 王 in its text but li by key; the expected 10 (other's receivable) shows the key
    // is used and the text ignored.
    ExchangeFilter byKey;
    byKey.salerText = QStringLiteral("王");
    byKey.salerKey = li;
    ExchangeFilter byName;
    byName.salerText = QStringLiteral("王'五\\");
    ExchangeFilter byPart;
    byPart.salerText = QStringLiteral("'五\\");
    ExchangeFilter wildcard;
    // A bare % matches every saler, giving the same 110 as no filter.
    wildcard.salerText = QStringLiteral("%");
    ExchangeFilter fromDate;
    // From 2007-01-06 on, only other (2007-02-01) remains, since pact and closed are dated
    // 2007-01-05.
    fromDate.begDate = QStringLiteral("2007-01-06");
    ExchangeFilter otherType;
    otherType.voctype = QStringLiteral("采购合同");
    const std::vector<Case> cases = {
        {"every open contract; the closed one is left out", ExchangeFilter{}, {"设备款", "110", "运费", "5"}},
        {"a salesperson's name with a quote and a backslash, matched as typed",
         byName,
         {"设备款", "100", "运费", "5"}},
        {"a part of the name", byPart, {"设备款", "100", "运费", "5"}},
        {"% keeps its wildcard meaning", wildcard, {"设备款", "110", "运费", "5"}},
        {"the key of the lookup edit wins over its text", byKey, {"设备款", "10", "", ""}},
        {"contracts signed from a date on", fromDate, {"设备款", "10", "", ""}},
        {"no contract of the type: an empty statement", otherType, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A rid of -1 with a where clause sums over all contracts the clause selects instead of
        // one contract.
        const qv::RecordSetPtr got = ht_exchange_rows(env(), -1, BuildTotalsWhere(c.filter));
        const std::vector<QStringList> rows = texts(got, {"ht_pact_arproductname", "ht_pact_arproductmoney",
                                                          "ht_pact_apsetupname", "ht_pact_apsetupmoney"});
        // Only record 1 is checked, and an empty result compares as an empty list.
        EXPECT_EQ(rows.empty() ? QStringList() : rows[0], c.expected);
    }
}

// A failed fee query leaves the fees out; the taxes come from the rest.
TEST_P(ExchangeRowsTest, FailedFeesLeftOut) {
    write({{'R', "设备款", "1170"}, {'P', "运输", "50"}});
    // The scripted services capture the error message that the failing query raises.
    qv::ScopedScriptedServices fake;
    // Dropping the fee table makes the fee query fail while receivables and payables still load.
    exec(QStringLiteral("drop table ht_pactfee"));
    const qv::RecordSetPtr got = ht_exchange_rows(env(), pact);
    // The installation net is 0 − 50, with no fee subtracted.
    EXPECT_EQ(texts(got, {"ht_pact_arproductname", "ht_pact_validproduct", "ht_pact_apsetupname",
                          "ht_pact_validsetup"})[0],
              (QStringList{"设备款", "1170", "运输", "-50"}));
    // 增值税 is still 1170 × 17 / 117 = 170 on record 2.
    EXPECT_EQ(cell(got, 2, "ht_pact_approductmoney"), QStringLiteral("170"));
    // Exactly one message is raised for the failure.
    EXPECT_EQ(fake->messages.size(), 1);
}
