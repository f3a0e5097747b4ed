// The reports' arithmetic and texts that need no database: exact rounding,
// code-point order, LIKE literals, the totals condition and the captions.
#include "contract/reports/ht_exchange_rows.h"
#include "contract/reports/ht_rows_sheet.h"
#include "core/sql/dberror.h"
#include "core/sql/sqlbind.h"

#include <gtest/gtest.h>

using namespace qv::rpt;

// mulDivEven computes units × num / den, rounding halves to the even neighbour (2.5 → 2, 3.5 → 4,
// the same for negatives). In the last case the product 9e18 × 17 exceeds the int64 range, yet the
// quotient comes out exact. 11700000 × 17 / 117 = 1700000 is 1170 → 170 of tax in ten-thousandths.
TEST(ReportArithmetic, RoundingAndOrder) {
    struct Div {
        std::int64_t units, num, den, expected;
    };
    for (const Div& d : std::vector<Div>{{5, 1, 2, 2},     // 2.5 → 2
                                         {15, 1, 10, 2},   // 1.5 → 2
                                         {25, 1, 10, 2},   // 2.5 → 2
                                         {35, 1, 10, 4},   // 3.5 → 4
                                         {-25, 1, 10, -2}, // -2.5 → -2
                                         {-15, 1, 10, -2}, // -1.5 → -2
                                         {7, 1, 3, 2},
                                         {-7, 1, 3, -2},
                                         {26, 1, 10, 3},
                                         {11700000, 17, 117, 1700000},
                                         {9'000'000'000'000'000'000, 17, 117, 1'307'692'307'692'307'692}})
        EXPECT_EQ(mulDivEven(d.units, d.num, d.den), d.expected) << d.units << "*" << d.num << "/" << d.den;

    // unitsOf turns a value into ten-thousandths: the int 3 becomes 30000, the double 0.1 exactly
    // 1000, a string parses as a number, and null or an invalid variant counts as 0.
    EXPECT_EQ(unitsOf(QVariant::fromValue(qv::Currency::fromRaw(12345))), 12345);
    EXPECT_EQ(unitsOf(QVariant(3)), 30000);
    EXPECT_EQ(unitsOf(QVariant(0.1)), 1000);
    EXPECT_EQ(unitsOf(QVariant(1234.5678)), 12345678);
    EXPECT_EQ(unitsOf(QVariant(QStringLiteral("-12.5"))), -125000);
    EXPECT_EQ(unitsOf(qv::Null()), 0);
    EXPECT_EQ(unitsOf(QVariant()), 0);

    // Code points, not UTF-16 units: U+FFFD comes before U+1F600.
    EXPECT_TRUE(codePointLess(QStringLiteral("安装"), QStringLiteral("设备")));
    EXPECT_TRUE(codePointLess(QStringLiteral(""), QStringLiteral("a")));
    EXPECT_TRUE(codePointLess(QStringLiteral("设备"), QStringLiteral("设备A")));
    // In UTF-16, U+1F600 starts with the surrogate 0xD83D, below 0xFFFD, so a unit-by-unit compare
    // would order these two the other way.
    EXPECT_TRUE(codePointLess(QString(QChar(0xFFFD)), QString::fromUcs4(U"\U0001F600")));
    EXPECT_FALSE(codePointLess(QString::fromUcs4(U"\U0001F600"), QString(QChar(0xFFFD))));
    EXPECT_TRUE(textAtMost(QStringLiteral("2007-01-10"), QStringLiteral("2007-02-01")));
    // A null value passes neither bound, even against an empty text that a real date is above.
    EXPECT_FALSE(textAtMost(qv::Null(), QStringLiteral("2007-02-01")));
    EXPECT_FALSE(textAbove(qv::Null(), QStringLiteral("")));
    EXPECT_TRUE(textAbove(QStringLiteral("2007-01-10"), QStringLiteral("")));

    // The single quote is doubled and the backslash, being the escape character, is doubled too,
    // while % and _ stay wildcards; the text is wrapped in % on both sides.
    EXPECT_EQ(likeContaining(QStringLiteral("a'b\\c%")), QStringLiteral("'%a''b\\\\c%%' ESCAPE '\\'"));
    // A name pasted into a lookup condition is held to the search text's limit.
    EXPECT_NO_THROW(likeContaining(QString(qv::kMaxSearchText, QChar(0x4E2D))));
    // Beyond the limit the call throws DbError instead of building the pattern.
    EXPECT_THROW(likeContaining(QString(100000, u'x')), qv::DbError);
}

// BuildTotalsWhere joins the set conditions with AND in a fixed order: type, dates, the open-state
// test, then saler, customer and supplier. A key replaces its text, so salerKey 3 drops 张三, and
// the open-state test is present in every case here.
TEST(ReportTexts, TotalsWhereAndCaptions) {
    struct Case {
        const char* what;
        ExchangeFilter filter;
        QString where;
    };
    ExchangeFilter all;
    all.voctype = QStringLiteral("销售'合同");
    all.salerText = QStringLiteral("张三");
    all.salerKey = 3;
    all.salecompText = QStringLiteral("A_B");
    all.purcompKey = 9; // a key counts without text too
    all.begDate = QStringLiteral("2007-01-01");
    all.endDate = QStringLiteral("2007-12-31");
    ExchangeFilter endOnly;
    endOnly.endDate = QStringLiteral("2007-12-31");
    ExchangeFilter emptyType;
    // An empty type text still adds voctype='', unlike an unset type, which adds nothing.
    emptyType.voctype = QStringLiteral("");
    emptyType.purcompText = QStringLiteral("供'应");
    const std::vector<Case> cases = {
        {"nothing set: open contracts", ExchangeFilter{}, QStringLiteral("ht_pact.vocstate<>'关闭'")},
        {"everything set", all,
         QStringLiteral(
             "ht_pact.voctype='销售''合同' AND ht_pact.vocdate >= '2007-01-01' AND ht_pact.vocdate <= "
             "'2007-12-31' AND ht_pact.vocstate<>'关闭' AND ht_pact.saler=3 AND ht_companysale.hname "
             "LIKE '%A_B%' ESCAPE '\\' AND ht_pact.purcomp=9")},
        {"the end date alone", endOnly,
         QStringLiteral("ht_pact.vocdate <= '2007-12-31' AND ht_pact.vocstate<>'关闭'")},
        {"an empty type item and a supplier's text", emptyType,
         QStringLiteral(
             "ht_pact.voctype='' AND ht_pact.vocstate<>'关闭' AND ht_companypur.hname LIKE '%供''应%' "
             "ESCAPE '\\'")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(BuildTotalsWhere(c.filter), c.where);
    }

    // The caption ends in a space; passing true adds one more.
    EXPECT_EQ(ht_exchange_caption(QStringLiteral("HT-1")), QStringLiteral("合同结算表 - 编号: HT-1 "));
    EXPECT_EQ(ht_exchange_caption(QStringLiteral("HT-1"), true), QStringLiteral("合同结算表 - 编号: HT-1  "));
    EXPECT_EQ(ht_exchange_totals_caption(), QStringLiteral("合同结算表-所有符合条件的合同结算总计"));
}
