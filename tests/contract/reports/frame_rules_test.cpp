// The filter panel's rules: quick date choices (Sunday-first weeks, month
// ends, leap years), the fixed condition and the column conditions.
#include "contract/reports/report_frame.h"
#include "core/records/variant.h"

#include <gtest/gtest.h>

using namespace qv::report;

// Index 2 is the Sunday-to-Saturday week holding today, so 2007-01-02, a Tuesday, gives 2006-12-31
// to 2007-01-06. Index 4's February cases check leap years: 2100 has 28 days, 2000 and 2008 have
// 29. Index 8 expects a default DateRange.
TEST(ReportFrameRules, DateChoices) {
    const auto d = [](int y, int m, int day) { return QDate(y, m, day); };
    const struct {
        QDate today;
        int index;
        DateRange range;
    } cases[] = {
        {d(2007, 1, 15), 0, {d(2007, 1, 15), d(2007, 1, 15)}},
        {d(2007, 1, 1), 1, {d(2006, 12, 31), d(2006, 12, 31)}},
        {d(2007, 1, 7), 2, {d(2007, 1, 7), d(2007, 1, 13)}},   // a Sunday opens its week
        {d(2007, 1, 13), 2, {d(2007, 1, 7), d(2007, 1, 13)}},  // a Saturday closes it
        {d(2007, 1, 10), 2, {d(2007, 1, 7), d(2007, 1, 13)}},
        {d(2007, 1, 2), 2, {d(2006, 12, 31), d(2007, 1, 6)}},  // a week across the year
        {d(2007, 1, 7), 3, {d(2006, 12, 31), d(2007, 1, 6)}},
        {d(2008, 2, 10), 4, {d(2008, 2, 1), d(2008, 2, 29)}},
        {d(2100, 2, 10), 4, {d(2100, 2, 1), d(2100, 2, 28)}},
        {d(2000, 2, 10), 4, {d(2000, 2, 1), d(2000, 2, 29)}},
        {d(2007, 4, 30), 4, {d(2007, 4, 1), d(2007, 4, 30)}},
        {d(2007, 1, 15), 5, {d(2006, 12, 1), d(2006, 12, 31)}},
        {d(2008, 3, 31), 5, {d(2008, 2, 1), d(2008, 2, 29)}},
        {d(2007, 7, 4), 6, {d(2007, 1, 1), d(2007, 12, 31)}},
        {d(2007, 7, 4), 7, {d(2006, 1, 1), d(2006, 12, 31)}},
        {d(2007, 7, 4), 8, {}},
    };
    // The ISO date and index streamed after the check name the failing case.
    for (const auto& c : cases)
        EXPECT_EQ(DateChoiceRange(c.index, c.today), c.range)
            << c.today.toString(Qt::ISODate).toStdString() << " #" << c.index;
    // The label is looked up by the DateChoiceThisYear index, so that index and the item list must
    // stay in step.
    EXPECT_EQ(DateChoiceItems().at(DateChoiceThisYear), QStringLiteral("本年"));
}

// Empty beg or end drops that bound, and with both empty the condition keeps its leading space.
// The last case expects the input's quote doubled, so the whole value stays inside one SQL string
// literal.
TEST(ReportFrameRules, FixedCondition) {
    const struct {
        const char* beg;
        const char* end;
        const char* where;
    } cases[] = {
        {"2007-01-01", "2007-12-31",
         "ht_pact.vocdate >= '2007-01-01' AND ht_pact.vocdate <= '2007-12-31' AND ht_pact.vocstate<>'关闭'"},
        {"2007-01-01", "", "ht_pact.vocdate >= '2007-01-01' AND ht_pact.vocstate<>'关闭'"},
        {"", "2007-12-31", "ht_pact.vocdate <= '2007-12-31' AND ht_pact.vocstate<>'关闭'"},
        {"", "", " ht_pact.vocstate<>'关闭'"},
        {"x'); drop table ht_pact; --", "", "ht_pact.vocdate >= 'x''); drop table ht_pact; --' AND ht_pact.vocstate<>'关闭'"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ContractFixedWhere(QString::fromUtf8(c.beg), QString::fromUtf8(c.end)), QString::fromUtf8(c.where));
}

TEST(ReportFrameRules, ColumnConditions) {
    ContractFilter f;
    // A default filter yields no parameters at all.
    EXPECT_TRUE(ContractColumnParams(f).isEmpty());
    f.voctype = QStringLiteral("销售合同"); // typed, not selected: no condition
    f.salerText = QStringLiteral("张三");
    f.salerKey = 7;
    // A salecompKey holding an invalid QVariant adds no parameter. The key is neither in the
    // expected list here nor among the four counted later.
    f.salecompKey = QVariant();
    f.purcompText = QStringLiteral("O'Brien");
    // The saler's text and key each give their own parameter, in this order. O'Brien's apostrophe
    // passes unchanged as a bound value.
    EXPECT_EQ(ContractColumnParams(f),
              (QList<std::pair<QString, QVariant>>{{"ht_person_hname", QStringLiteral("张三")},
                                                   {"ht_pact_saler", 7},
                                                   {"ht_companypur_hname", QStringLiteral("O'Brien")}}));
    f.voctypeSelected = true;
    // Set to qv::Null, the key still adds nothing: the four are the selected voctype, placed
    // first, plus the three above.
    f.salecompKey = qv::Null();
    EXPECT_EQ(ContractColumnParams(f).first(), (std::pair<QString, QVariant>{"ht_pact_voctype", QStringLiteral("销售合同")}));
    EXPECT_EQ(ContractColumnParams(f).size(), 4);
}
