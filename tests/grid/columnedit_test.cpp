// The editing half of columns, the grid's column defaults and externally
// computed sums.
#include "tests/grid/gridtest.h"

#include <gtest/gtest.h>

using gridtest::col;

// An unset column setting follows the grid's ColumnDefValues live, so changing the defaults after
// the column exists changes what it reports. setEndEllipsis pins a value; Assign carries pinned
// values across and leaves unset ones following the defaults; ResetToDefaults unpins them.
TEST(ColumnEdit, SettingsFollowTheGridsDefaultsUntilSet) {
    TDBGridQvData grid;
    TColumnQv* c = grid.Columns()->Add();
    EXPECT_FALSE(c->EndEllipsis());
    grid.ColumnDefValues.EndEllipsis = true;
    grid.ColumnDefValues.DblClickNextVal = true;
    EXPECT_TRUE(c->EndEllipsis());
    EXPECT_TRUE(c->DblClickNextVal());
    c->setEndEllipsis(false);
    EXPECT_FALSE(c->EndEllipsis());
    TColumnQv* copy = grid.Columns()->Add();
    copy->Assign(*c);
    EXPECT_FALSE(copy->EndEllipsis());   // the set value travels with the copy
    EXPECT_TRUE(copy->DblClickNextVal()); // the unset one keeps following
    c->ResetToDefaults();
    EXPECT_TRUE(c->EndEllipsis());
    TColumnQv loose;
    EXPECT_FALSE(loose.DblClickNextVal()); // without a grid: the constant
}

// Add puts the newest item first and ignores empty text. A case-insensitive duplicate replaces the
// older entry, so "Beta" pushes out "beta". Matching is a prefix search that ignores case until
// CaseSensitive is set, and a lower Limit drops the oldest items on the next Add.
TEST(ColumnEdit, RecentlyTypedValues) {
    TMRUListQv list;
    for (const char* s : {"beta", "alpha", "Beta", "", "alps"})
        list.Add(QString::fromLatin1(s));
    EXPECT_EQ(list.Items, (QStringList{"alps", "Beta", "alpha"}));
    EXPECT_EQ(list.Matching(QStringLiteral("AL")), (QStringList{"alps", "alpha"}));
    list.CaseSensitive = true;
    EXPECT_EQ(list.Matching(QStringLiteral("AL")), QStringList());
    list.Limit = 1;
    list.Add(QStringLiteral("z"));
    EXPECT_EQ(list.Items, QStringList{"z"});
}

// Values written into a column are recorded only while its recent list is active; "one" was
// written before that and is never added.
TEST(ColumnEdit, WrittenValuesJoinAnActiveRecentList) {
    auto grid = gridtest::loadedGrid(gridtest::definition(
        col({{"name", "name"}, {"datatype", "字符"}, {"length", "10"}, {"field", "name"}}), QStringLiteral("x")));
    TColumnQv* c = grid->Columns()->GetColumn(0);
    grid->AppendEmptyRecord();
    c->WriteFieldValue(QStringLiteral("one"), QVariant(), true);
    EXPECT_TRUE(c->MRUList.Items.isEmpty());
    c->MRUList.Active = true;
    c->WriteFieldValue(QStringLiteral("two"), QVariant(), true);
    EXPECT_EQ(c->MRUList.Items, QStringList{"two"});
}

// Currency sums are compared as raw values in units of 1/10000, so rows 1 and 2 give 3 and a raw
// value of 30000. With external recalc on, Sum returns the totals the OnRecalcAll handler sets,
// looked up by name without regard to case; names it never set give 0.
TEST(SumList, ExternalRecalcTakesTheHandlersTotals) {
    auto grid = gridtest::loadedGrid(gridtest::definition(
        col({{"name", "amount"}, {"datatype", "货币"}, {"field", "amount"}, {"sumflag", "合计"}}), QStringLiteral("x")));
    grid->set_UseSumRow(true);
    grid->LoadRecordset(qv::toVariant(
        gridtest::rows({qv::FieldDef(QStringLiteral("amount"), qv::FieldKind::Currency)}, {{1}, {2}})));
    TDBGridQvSumList* sums = grid->SumList();
    EXPECT_EQ(sums->Sum(QStringLiteral("amount")).raw(), 30000);
    int asked = 0;
    QObject::connect(sums, &TDBGridQvSumList::OnRecalcAll, [&](TDBGridQvSumList* s) {
        ++asked;
        s->SetExternalTotals(QStringLiteral("AMOUNT"), qv::Currency::fromRaw(990000), 1);
    });
    sums->setExternalRecalc(true);
    EXPECT_EQ(sums->Sum(QStringLiteral("amount")).raw(), 990000);
    EXPECT_EQ(sums->Sum(QStringLiteral("other")).raw(), 0);
    const int before = asked;
    grid->AppendRecords(qv::toVariant(
        gridtest::rows({qv::FieldDef(QStringLiteral("amount"), qv::FieldKind::Currency)}, {{5}})));
    EXPECT_GT(asked, before); // a change of the rows asks the handler again
    sums->setExternalRecalc(false);
    // Switching external recalc off returns to the grid's own sum: 1 + 2 + 5 = 8, raw 80000.
    EXPECT_EQ(sums->Sum(QStringLiteral("amount")).raw(), 80000);
}
