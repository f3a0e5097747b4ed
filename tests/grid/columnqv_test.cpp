/*
 * Tests the column type: the values a new column starts with, what Assign copies, the width
 * limits, and the sort markers kept across a column collection. A fixture grid loaded with one row
 * of six kinds of field then covers reading and writing check states, display text from key and
 * pick lists and from display formats, and stepping values. The final test checks the number and
 * currency patterns used by display formats on their own.
 */
#include "grid/displayformat.h"
#include "tests/grid/gridtest.h"

#include <gtest/gtest.h>

using gridtest::col;
using qv::FieldDef;
using qv::FieldKind;

// Assign copies the definition, display and footer settings, but not DisplayConverts. setColumns
// copies the collection into the grid, and each copied column reports the grid's own collection as
// its Collection.
TEST(Column, StartingValuesAndCopies) {
    TDBGridColumnsQv columns;
    TColumnQv* c = columns.Add();
    EXPECT_EQ(c->ColumnType, ctData);
    EXPECT_EQ(c->DataType, ftUnknown);
    EXPECT_EQ(c->CurDeciNumBer(), 2);
    EXPECT_TRUE(c->Visible());
    EXPECT_EQ(c->DropDownRows, 7);
    EXPECT_EQ(c->NotInKeyListIndex, -1);
    EXPECT_EQ(c->Increment, 1.0);
    EXPECT_EQ(c->Width(), 64);
    EXPECT_TRUE(columns.IsCustomized());

    c->setFieldName(QStringLiteral("amount"));
    c->DataType = ftCurrency;
    c->ColumnType = ctComputed;
    c->SqlField = QStringLiteral("a - b");
    c->QueryWhere = QStringLiteral("x = $Columnparam");
    c->ActiveWhere = QStringLiteral("x = 1");
    c->OrderFlag = 2;
    c->CanBeSum = true;
    c->Length = 12;
    c->Precision = 18;
    c->DispPrecision = 2;
    c->SumStr = QStringLiteral("合计");
    c->setIsCurrency(true);
    c->setCurSymbol(QStringLiteral("$"));
    c->setCurDeciNumBer(3);
    c->setDisplayNullIfZero(true);
    c->setWidth(90);
    c->Title()->setCaption(QStringLiteral("金额"));
    c->Footer()->setValueType(fvtSum);
    c->DisplayConverts.push_back({{QStringLiteral("a;1")}, QStringLiteral("一")});
    TColumnQv* copy = columns.Add();
    copy->Assign(*c);
    EXPECT_EQ(copy->FieldName(), QStringLiteral("amount"));
    EXPECT_EQ(copy->DataType, ftCurrency);
    EXPECT_EQ(copy->ColumnType, ctComputed);
    EXPECT_EQ(copy->SqlField, c->SqlField);
    EXPECT_EQ(copy->QueryWhere, c->QueryWhere);
    EXPECT_EQ(copy->ActiveWhere, c->ActiveWhere);
    EXPECT_EQ(copy->OrderFlag, 2);
    EXPECT_TRUE(copy->CanBeSum);
    EXPECT_EQ(copy->Length, 12);
    EXPECT_EQ(copy->Precision, 18);
    EXPECT_EQ(copy->DispPrecision, 2);
    EXPECT_EQ(copy->SumStr, c->SumStr);
    EXPECT_TRUE(copy->IsCurrency());
    EXPECT_EQ(copy->CurSymbol(), QStringLiteral("$"));
    EXPECT_EQ(copy->CurDeciNumBer(), 3);
    EXPECT_TRUE(copy->DisplayNullIfZero());
    EXPECT_EQ(copy->Width(), 90);
    EXPECT_EQ(copy->Title()->Caption(), QStringLiteral("金额"));
    EXPECT_EQ(copy->Footer()->ValueType(), fvtSum);
    EXPECT_TRUE(copy->DisplayConverts.empty());

    TDBGridQvData grid;
    grid.setColumns(columns);
    ASSERT_EQ(grid.Columns()->Count(), 2);
    EXPECT_EQ(grid.Columns()->GetColumn(1)->SqlField, QStringLiteral("a - b"));
    EXPECT_EQ(grid.Columns()->GetColumn(1)->Collection(), grid.Columns());
}

// A negative width is ignored, and widths outside MaxWidth or MinWidth are clamped to the limit:
// 150 becomes 100 and 10 becomes 30.
TEST(Column, WidthLimits) {
    TDBGridColumnsQv columns;
    TColumnQv* c = columns.Add();
    c->setWidth(80);
    c->setWidth(-1);
    EXPECT_EQ(c->Width(), 80);
    c->setMaxWidth(100);
    c->setWidth(150);
    EXPECT_EQ(c->Width(), 100);
    c->setMinWidth(30);
    c->setWidth(10);
    EXPECT_EQ(c->Width(), 30);
}

TEST(Column, SortMarkers) {
    TDBGridColumnsQv columns;
    TColumnQv* a = columns.Add();
    TColumnQv* b = columns.Add();
    TColumnQv* c = columns.Add();

    a->Title()->setSortMarker(smUpEh);
    b->Title()->setSortMarker(smDownEh); // one sorted column: a loses its marker
    EXPECT_EQ(a->Title()->SortMarker(), smNoneEh);
    // An index of 0 means unsorted; sorted columns are numbered from 1.
    EXPECT_EQ(a->Title()->SortIndex(), 0);
    EXPECT_EQ(b->Title()->SortIndex(), 1);
    b->Title()->setSortMarker(smNoneEh);
    EXPECT_TRUE(columns.SortMarkedColumns().empty());

    // With multi-sort marking on, columns are numbered in the order they were marked. Removing one
    // renumbers the rest so the numbers stay 1, 2, ... with no gaps: c moves from 3 to 2.
    columns.setMultiSortMarking(true);
    a->Title()->setSortMarker(smUpEh);
    b->Title()->setSortMarker(smUpEh);
    c->Title()->setSortMarker(smDownEh);
    EXPECT_EQ(a->Title()->SortIndex(), 1);
    EXPECT_EQ(b->Title()->SortIndex(), 2);
    EXPECT_EQ(c->Title()->SortIndex(), 3);
    b->Title()->setSortMarker(smNoneEh);
    EXPECT_EQ(a->Title()->SortIndex(), 1);
    EXPECT_EQ(b->Title()->SortIndex(), 0);
    EXPECT_EQ(c->Title()->SortIndex(), 2);
    // The column holding the requested index takes the caller's old index, so the numbers stay
    // unique.
    c->Title()->setSortIndex(1); // swaps with a
    EXPECT_EQ(c->Title()->SortIndex(), 1);
    EXPECT_EQ(a->Title()->SortIndex(), 2);
    EXPECT_EQ(columns.SortMarkedColumns().front(), c);
    c->Title()->setSortIndex(7); // no column has it: ignored
    EXPECT_EQ(c->Title()->SortIndex(), 1);

    // Without keeping others: up goes back to down; keeping them: up goes to none.
    a->Title()->CycleSortMarker(true);
    EXPECT_EQ(a->Title()->SortMarker(), smNoneEh);
    // From none, a press without keeping others gives down and clears every other column's marker,
    // as c shows.
    a->Title()->CycleSortMarker(false);
    EXPECT_EQ(a->Title()->SortMarker(), smDownEh);
    EXPECT_EQ(c->Title()->SortMarker(), smNoneEh);
    a->Title()->CycleSortMarker(false);
    a->Title()->CycleSortMarker(false);
    EXPECT_EQ(a->Title()->SortMarker(), smDownEh);
}

// One row where flag is "y", n is null, price is -1234.5, day is 2024-03-09 08:05, ok is true and
// memo is "长", in that column order.
class ColumnCells : public ::testing::Test {
protected:
    void SetUp() override {
        const QString columns =
            col({{"name", "flag"}, {"datatype", "字符"}}) + col({{"name", "n"}, {"datatype", "整形"}}) +
            col({{"name", "price"}, {"datatype", "货币"}}) + col({{"name", "day"}, {"datatype", "日期"}}) +
            col({{"name", "ok"}, {"datatype", "布尔"}}) + col({{"name", "memo"}, {"datatype", "文本"}});
        grid = gridtest::loadedGrid(gridtest::definition(columns, QStringLiteral("x")));
        grid->LoadRecordset(qv::toVariant(
            gridtest::rows({FieldDef(QStringLiteral("flag"), FieldKind::Text),
                            FieldDef(QStringLiteral("n"), FieldKind::Integer),
                            FieldDef(QStringLiteral("price"), FieldKind::Currency),
                            FieldDef(QStringLiteral("day"), FieldKind::DateTime),
                            FieldDef(QStringLiteral("ok"), FieldKind::Boolean),
                            FieldDef(QStringLiteral("memo"), FieldKind::Memo)},
                           {{QStringLiteral("y"), qv::Null(), QStringLiteral("-1234.5"),
                             QDateTime(QDate(2024, 3, 9), QTime(8, 5)), true, QStringLiteral("长")}})));
    }
    TColumnQv* column(int i) { return grid->Columns()->GetColumn(i); }
    std::unique_ptr<TDBGridQvData> grid;
};

// The first key line stands for checked (1) and the second for unchecked (0); writing 0 stores
// "0", the text of the second line before its ';'. A value matching neither line reads as 2, and
// writing 2 stores null. A boolean column shows checkboxes and reads and writes true and false
// directly.
TEST_F(ColumnCells, CheckStatesFromKeyLists) {
    TColumnQv* flag = column(0);
    EXPECT_EQ(flag->ReadCheckState(), 2); // fewer than two key lines
    flag->KeyList = {QStringLiteral("1;Y"), QStringLiteral("0;N")};
    EXPECT_EQ(flag->ReadCheckState(), 1);
    flag->WriteCheckState(0);
    EXPECT_EQ(grid->DataSet()->value(0), QVariant(QStringLiteral("0")));
    EXPECT_EQ(flag->ReadCheckState(), 0);
    grid->DataSet()->setValue(0, QStringLiteral("maybe"));
    EXPECT_EQ(flag->ReadCheckState(), 2);
    flag->WriteCheckState(2);
    EXPECT_TRUE(grid->DataSet()->isNull(0));
    EXPECT_EQ(flag->ReadCheckState(), 2);
    EXPECT_EQ(column(4)->ReadCheckState(), 1);
    EXPECT_TRUE(column(4)->Checkboxes());
    column(4)->WriteCheckState(0);
    EXPECT_EQ(grid->DataSet()->value(4), QVariant(false));
}

// The value's index in KeyList picks the text at the same index in PickList, so "y" at 0 shows
// "是". An unlisted value shows NotInKeyListIndex's entry, but only while that index lies inside
// PickList: 5 gives empty text, and 2 gives "未知".
TEST_F(ColumnCells, CellTexts) {
    TColumnQv* flag = column(0);
    flag->KeyList = {QStringLiteral("y"), QStringLiteral("n")};
    flag->PickList = {QStringLiteral("是"), QStringLiteral("否"), QStringLiteral("未知")};
    EXPECT_EQ(flag->CellText(), QStringLiteral("是"));
    grid->DataSet()->setValue(0, QStringLiteral("q"));
    EXPECT_EQ(flag->CellText(), QString());
    flag->NotInKeyListIndex = 5;
    EXPECT_EQ(flag->CellText(), QString());
    flag->NotInKeyListIndex = 2;
    EXPECT_EQ(flag->CellText(), QStringLiteral("未知"));

    EXPECT_EQ(column(1)->CellText(), QString());
    EXPECT_EQ(column(1)->Alignment(), taRightJustify);
    // With no display format, currency shows its symbol, grouping and two decimals; a format
    // replaces all of that, so the symbol disappears.
    EXPECT_EQ(column(2)->CellText(), QStringLiteral("-¥1,234.50"));
    column(2)->setDisplayFormat(QStringLiteral("#,##0.00"));
    EXPECT_EQ(column(2)->CellText(), QStringLiteral("-1,234.50"));
    EXPECT_EQ(column(3)->CellText(), QStringLiteral("2024-03-09 08:05:00"));
    column(3)->setDisplayFormat(QStringLiteral("yyyy/mm/dd hh:nn"));
    // In this format "nn" is the minutes, and the "/" separators come out as "-".
    EXPECT_EQ(column(3)->CellText(), QStringLiteral("2024-03-09 08:05"));
    EXPECT_EQ(column(5)->CellText(), QStringLiteral("长"));
    EXPECT_TRUE(column(5)->WordWrap());
    EXPECT_FALSE(column(1)->WordWrap());
}

// Stepping through a pick list wraps in both directions (c + 1 gives a, a - 1 gives c). A value
// not found in the list steps back to the last entry.
TEST_F(ColumnCells, NextValues) {
    TColumnQv* flag = column(0);
    flag->PickList = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    grid->DataSet()->setValue(0, QStringLiteral("c"));
    flag->StepFieldValue(1);
    EXPECT_EQ(grid->DataSet()->value(0), QVariant(QStringLiteral("a")));
    flag->StepFieldValue(-1);
    EXPECT_EQ(grid->DataSet()->value(0), QVariant(QStringLiteral("c")));
    grid->DataSet()->setValue(0, QStringLiteral("zz"));
    flag->StepFieldValue(-1);
    EXPECT_EQ(grid->DataSet()->value(0), QVariant(QStringLiteral("c")));

    column(1)->StepFieldValue(1); // null becomes 0 at the first step
    EXPECT_EQ(grid->DataSet()->value(1), QVariant(0));
    column(1)->StepFieldValue(1);
    EXPECT_EQ(grid->DataSet()->value(1), QVariant(1));
    // -1234.5 + 0.25 = -1234.25; the step is added exactly in currency.
    column(2)->StepFieldValue(0.25);
    EXPECT_EQ(grid->DataSet()->value(2).value<qv::Currency>(),
              *qv::Currency::fromString(QStringLiteral("-1234.25")));
    // Stepping a boolean flips it, so true becomes false.
    column(4)->StepFieldValue(1);
    EXPECT_EQ(grid->DataSet()->value(4), QVariant(false));

    // Once the grid is read-only, steps are ignored and the value stays 1.
    grid->ReadOnly = true;
    column(1)->StepFieldValue(1);
    EXPECT_EQ(grid->DataSet()->value(1), QVariant(1));
    EXPECT_FALSE(column(1)->CanEditNow(false));
}

// Grouping commas, 0 for required and # for optional digits work as in the rows below. A value
// that rounds to zero loses its minus sign (-0.004 gives "0.00"). Quoted text is copied as
// written, and the minus goes in front of it. With three sections, negatives use the second
// without a minus sign and zero uses the third. An empty format gives the plain number.
TEST(DisplayFormat, NumberPatterns) {
    struct Case {
        const char* format;
        double value;
        const char* text;
    };
    const Case cases[] = {
        {"#,##0.00", 1234567.891, "1,234,567.89"},
        {"#,##0.00", -0.004, "0.00"},
        {"0.##", 2.5, "2.5"},
        {"0.##", 3, "3"},
        {"000", 7, "007"},
        {"#.##", 0.5, ".5"},
        {"\"￥\"#,##0.00", -12.5, "-￥12.50"},
        {"0.00;(0.00);零", -3, "(3.00)"},
        {"0.00;(0.00);零", 0, "零"},
        {"", 0.1, "0.1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qv::formatFloat(QString::fromUtf8(c.format), c.value), QString::fromUtf8(c.text))
            << c.format;
    // All sixteen digits of the large currency value come out as stored, four of them decimals.
    EXPECT_EQ(qv::formatCurrency(QStringLiteral("#,##0.0000"),
                                 *qv::Currency::fromString(QStringLiteral("922337203685.4775"))),
              QStringLiteral("922,337,203,685.4775"));
}
