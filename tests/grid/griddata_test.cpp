/*
 * Tests the data side of TDBGridQvData on a fixture grid built from a column definition: loading
 * rows by copy or by clone, converting values to the column kinds, appending, updating, deleting
 * and moving rows, the placeholder "view empty" row, marks and checked rows, the local sort that
 * title clicks cycle, filters and footer sums. Each test hands rows in as a QVariant made from
 * gridtest::rows and reads them back through DataSet() in view order by bookmark. GetFieldValue
 * gives the current row's values only after SetViewEmpty(false), so many tests call that before
 * reading fields.
 */
#include "tests/grid/gridtest.h"

#include <gtest/gtest.h>

using gridtest::col;
using qv::Currency;
using qv::FieldDef;
using qv::FieldKind;

namespace {

// Dereferences the parse result without a check, so it is only given valid amounts. Exact decimal
// amounts let the sums below compare equal with no float rounding.
Currency amount(const char* text) {
    return *Currency::fromString(QString::fromLatin1(text));
}
QVariant moneyValue(const char* text) {
    return QVariant::fromValue(amount(text));
}

// A grid over rid, name, amount (money), rate (float), day (date), pic (blob),
// chk (check column) and note (memo), sorted by nothing.
class GridData : public ::testing::Test {
protected:
    // The order of the columns fixes the field indexes the tests use: 0 rid, 1 name, 2 amount, 3
    // rate, 4 day, 5 pic, 6 chk, 7 note. cellValue, setValue and TitleBtnClick all take these
    // numbers.
    void SetUp() override {
        const QString columns =
            col({{"name", "rid"}, {"datatype", "整形"}, {"field", "t.rid"}, {"sumflag", "统计"}}) +
            col({{"name", "name"},
                 {"label", "名称"},
                 {"datatype", "字符"},
                 {"length", "20"},
                 {"field", "t.name"}}) +
            col({{"name", "amount"}, {"datatype", "货币"}, {"field", "t.amount"}, {"sumflag", "合计"}}) +
            col({{"name", "rate"}, {"datatype", "浮点"}, {"field", "t.rate"}, {"sumflag", "平均"}}) +
            col({{"name", "day"}, {"datatype", "日期"}, {"field", "t.day"}}) +
            col({{"name", "pic"}, {"datatype", "二进制"}, {"field", "t.pic"}}) +
            col({{"name", "chk"}, {"datatype", "布尔"}, {"columntype", "选中"}}) +
            col({{"name", "note"}, {"datatype", "文本"}, {"field", "t.note"}});
        grid = gridtest::loadedGrid(gridtest::definition(columns, QStringLiteral("select $Columns from t")));
    }

    // Rows as a query returns them: rid, name, amount, chk.
    static QVariant queryRows(const QList<QVariantList>& values) {
        // The source field is spelled "RID" but fills the grid's rid, as "AMOUNT" fills amount in
        // the copy-load test, so fields are matched by name regardless of case. rate, day, pic and
        // note are absent from these rows and keep the values a load gives missing fields.
        return qv::toVariant(gridtest::rows({FieldDef(QStringLiteral("RID"), FieldKind::Integer),
                                             FieldDef(QStringLiteral("name"), FieldKind::Text),
                                             FieldDef(QStringLiteral("amount"), FieldKind::Currency),
                                             FieldDef(QStringLiteral("chk"), FieldKind::Boolean)},
                                            values));
    }

    // ClearData first, so the five rows replace whatever the test loaded before. The amounts 0.1,
    // 0.1, 0.1, 10 and -2.5 add up to exactly 7.8. chk is handed in as true, false, true, false,
    // true, but a load unchecks every row.
    void loadFive() {
        grid->ClearData();
        grid->LoadRecordset(queryRows({{1, QStringLiteral("a"), moneyValue("0.1"), true},
                                       {2, QStringLiteral("b"), moneyValue("0.1"), false},
                                       {3, QStringLiteral("c"), moneyValue("0.1"), true},
                                       {4, QStringLiteral("d"), moneyValue("10"), false},
                                       {5, QStringLiteral("e"), moneyValue("-2.5"), true}}));
    }

    // Reads field 0 of each row by its view position, so the list follows the current sort and
    // filter.
    QList<int> rids() {
        QList<int> out;
        const qv::RecordSet* rs = grid->DataSet();
        for (int i = 0; i < rs->recordCount(); ++i)
            out << rs->cellValue(rs->bookmarkAt(i), 0).toInt();
        return out;
    }

    std::unique_ptr<TDBGridQvData> grid;
};

} // namespace

// The source has a field the grid lacks (extra), a float where the grid keeps money, a null amount
// and checked rows. Only the common fields are filled, a field the source lacks (name) stays null,
// and the check column is set to false in both rows.
TEST_F(GridData, CopyLoadFillsCommonFieldsOnlyAndUnchecksEveryRow) {
    auto rs =
        gridtest::rows({FieldDef(QStringLiteral("rid"), FieldKind::Integer),
                        FieldDef(QStringLiteral("extra"), FieldKind::Text),
                        FieldDef(QStringLiteral("AMOUNT"), FieldKind::Float),
                        FieldDef(QStringLiteral("chk"), FieldKind::Boolean)},
                       {{7, QStringLiteral("x"), 12.5, true}, {8, QStringLiteral("y"), qv::Null(), true}});
    // A load must not emit OnDataScroll, and it leaves record 1 current.
    QSignalSpy scroll(grid.get(), &TDBGridQvData::OnDataScroll);
    grid->LoadRecordset(qv::toVariant(rs));
    EXPECT_EQ(scroll.size(), 0);
    EXPECT_EQ(grid->GetRecordCount(), 2);
    EXPECT_EQ(grid->GetCurrentRecNo(), 1);
    EXPECT_FALSE(grid->FieldExists(QStringLiteral("extra")));
    const qv::RecordSet* d = grid->DataSet();
    EXPECT_EQ(d->cellValue(d->bookmarkAt(0), 2).value<Currency>(), amount("12.5"));
    EXPECT_TRUE(d->cellIsNull(d->bookmarkAt(1), 2));
    EXPECT_TRUE(d->cellIsNull(d->bookmarkAt(0), 1));
    EXPECT_EQ(d->cellValue(d->bookmarkAt(0), 6), QVariant(false));
    EXPECT_EQ(d->cellValue(d->bookmarkAt(1), 6), QVariant(false));
    // A copy: the handed-in rows stay the caller's.
    rs->first();
    rs->setValue(0, 99);
    rs->post();
    EXPECT_EQ(d->cellValue(d->bookmarkAt(0), 0), QVariant(7));
}

// Both results have exactly the grid's field defs. The first is still held by the test, so the
// grid copies it and shares no rows with it. For the second, only the QVariant holds the record
// set once the pointer is reset, and the grid then keeps the very same row storage, which is what
// the pointer comparison checks.
TEST_F(GridData, AQueryResultNothingElseHoldsIsTakenOverWithoutCopying) {
    const qv::FieldDefs same = grid->DataSet()->fieldDefs();
    auto result = [&] {
        auto rs = qv::RecordSet::create(same);
        for (int i = 1; i <= 3; ++i)
            rs->setCellValue(rs->appendRow(), 0, i);
        return rs;
    };
    qv::RecordSetPtr held = result();
    grid->LoadRecordset(qv::toVariant(held));
    EXPECT_FALSE(grid->GetRecordset()->sharesRowsWith(*held));

    qv::RecordSetPtr handed = result();
    const qv::RecordData* rows = handed->data().get();
    QVariant data = qv::toVariant(handed);
    handed.reset();
    grid->ClearData();
    grid->LoadRecordset(data);
    EXPECT_EQ(grid->GetRecordset()->data().get(), rows);
    EXPECT_EQ(rids(), (QList<int>{1, 2, 3}));
}

// Each case loads one field of one row from the given source kind. Text that does not parse as a
// float gives 0.0, as empty text does, while bad or empty date text and an empty blob leave the
// cell null. Money keeps four decimals, and numbers or money given to a text field become their
// text, so 42 gives "42" and 3.5 gives "3.5".
TEST_F(GridData, ConversionsOfSingleValues) {
    struct Case {
        const char* field;
        FieldKind sourceKind;
        QVariant value;
        QVariant expected; // invalid: the cell stays null
    };
    const Case cases[] = {
        {"rate", FieldKind::Text, QStringLiteral("abc"), 0.0},
        {"rate", FieldKind::Text, QStringLiteral(" 12.5 "), 12.5},
        {"rate", FieldKind::Integer, 3, 3.0},
        {"rate", FieldKind::Text, QString(), 0.0},
        {"day", FieldKind::Text, QString(), {}},
        {"day", FieldKind::Text, QStringLiteral("no date"), {}},
        {"day", FieldKind::Text, QStringLiteral("2024-01-02"), QDateTime(QDate(2024, 1, 2), QTime(0, 0))},
        {"pic", FieldKind::Blob, QByteArray(), {}},
        {"pic", FieldKind::Blob, QByteArray("\x01\x02", 2), QByteArray("\x01\x02", 2)},
        {"amount", FieldKind::Text, QStringLiteral("1.2345"), moneyValue("1.2345")},
        {"name", FieldKind::Integer, 42, QStringLiteral("42")},
        {"name", FieldKind::Currency, moneyValue("3.5"), QStringLiteral("3.5")},
        {"note", FieldKind::Text, QStringLiteral("长文本"), QStringLiteral("长文本")},
    };
    for (const Case& c : cases) {
        const QString field = QString::fromLatin1(c.field);
        grid->ClearData();
        // A one-field source, so only the field under test gets a value and the rest take their
        // defaults.
        grid->LoadRecordset(qv::toVariant(gridtest::rows({FieldDef(field, c.sourceKind)}, {{c.value}})));
        const qv::RecordSet* d = grid->DataSet();
        const QVariant got = d->cellValue(d->bookmarkAt(0), d->fieldIndex(field));
        if (!c.expected.isValid()) {
            EXPECT_TRUE(qv::isNull(got)) << c.field << " " << c.value.toString().toStdString();
        } else if (c.expected.metaType() == QMetaType::fromType<Currency>()) {
            EXPECT_EQ(got.value<Currency>(), c.expected.value<Currency>()) << c.field;
        } else {
            EXPECT_EQ(got, c.expected) << c.field << " " << c.value.toString().toStdString();
        }
    }
}

// Both loaders are called through member pointers with a variant that holds no record set. Each
// throws EGridError with the grid's message, and the controls must be enabled again afterwards.
// UpdateRecord with an invalid variant throws the same way and must also leave the controls on.
TEST_F(GridData, DataWithoutRecordSetFailsAndLeavesTheSwitchOn) {
    for (auto op : {&TDBGridQvData::LoadRecordset, &TDBGridQvData::AppendRecords}) {
        try {
            (grid.get()->*op)(QVariant(QStringLiteral("not rows")));
            ADD_FAILURE() << "no failure";
        } catch (const EGridError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("传入数据集错误!　请检查!"));
        }
        EXPECT_TRUE(grid->ControlsEnabled());
    }
    loadFive();
    EXPECT_THROW(grid->UpdateRecord(QVariant(), 1), EGridError);
    EXPECT_TRUE(grid->ControlsEnabled());
}

// One row appended to five at record 2 makes six rows with the new one current at number 6. The
// placeholder row is shown as current, so no field value comes back and moving up is not offered.
TEST_F(GridData, AppendRecordsFollowsInsertsWithoutNewQuery) {
    loadFive();
    grid->SetCurrentRecNo(2);
    grid->AppendRecords(queryRows({{6, QStringLiteral("f"), moneyValue("1"), true}}));
    EXPECT_EQ(grid->GetRecordCount(), 6);
    EXPECT_EQ(grid->GetCurrentRecNo(), 6);
    // The placeholder row is current again: no record is chosen.
    EXPECT_TRUE(grid->IsViewEmpty());
    EXPECT_FALSE(grid->GetFieldValue(QStringLiteral("rid")).isValid());
    EXPECT_FALSE(grid->UpEnable());

    // With a local sort the appended row is current wherever the sort puts it.
    grid->set_AddAfterForceEmptyRow(false);
    grid->TitleBtnClick(1); // name ascending
    grid->TitleBtnClick(1); // name descending
    ASSERT_EQ(grid->GetRecordset()->sort(), QStringLiteral("name DESC"));
    grid->AppendRecords(queryRows({{7, QStringLiteral("c2"), moneyValue("1"), false}}));
    EXPECT_EQ(grid->GetRecordset()->sort(), QStringLiteral("name DESC"));
    grid->SetViewEmpty(false); // what a press on a data row does
    EXPECT_EQ(grid->GetFieldValue(QStringLiteral("rid")), QVariant(7));
    EXPECT_EQ(grid->GetCurrentRecNo(), 4);
    EXPECT_EQ(rids(), (QList<int>{6, 5, 4, 7, 3, 2, 1}));
}

// Row 3's amount changes from 0.1 to 100.1, so the sum goes from 7.80 to 107.80 and FootersChanged
// fires. The row keeps its bookmark, so it is overwritten in place, and chk comes in true but is
// stored false, as on a load.
TEST_F(GridData, UpdateRecordOverwritesOneRowInPlace) {
    loadFive();
    QSignalSpy footers(grid.get(), &TDBGridQvData::FootersChanged);
    grid->set_UseSumRow(true);
    EXPECT_EQ(grid->FormatFooterValue(0, grid->Columns()->GetColumn(2)), QStringLiteral("¥7.80"));
    const qv::Bookmark third = grid->DataSet()->bookmarkAt(2);
    grid->UpdateRecord(queryRows({{30, QStringLiteral("cc"), moneyValue("100.1"), true}}), 3);
    EXPECT_EQ(grid->GetCurrentRecNo(), 3);
    EXPECT_EQ(grid->DataSet()->bookmark(), third);
    grid->SetViewEmpty(false);
    EXPECT_EQ(grid->GetFieldValue(QStringLiteral("rid")), QVariant(30));
    EXPECT_EQ(grid->GetFieldValue(QStringLiteral("chk")), QVariant(false));
    EXPECT_EQ(grid->FormatFooterValue(0, grid->Columns()->GetColumn(2)), QStringLiteral("¥107.80"));
    EXPECT_GT(footers.size(), 0);

    // -1 is the current row; an empty result changes nothing.
    grid->SetCurrentRecNo(5);
    grid->UpdateRecord(queryRows({{50, QStringLiteral("ee"), moneyValue("0"), false}}));
    EXPECT_EQ(rids(), (QList<int>{1, 2, 30, 4, 50}));
    grid->UpdateRecord(queryRows({}), 1);
    EXPECT_EQ(rids(), (QList<int>{1, 2, 30, 4, 50}));

    // Under a local sort the given number is ignored: the current row is updated.
    grid->TitleBtnClick(0); // rid ascending
    grid->TitleBtnClick(0); // rid descending
    grid->SetCurrentRecNo(1);
    grid->UpdateRecord(queryRows({{51, QStringLiteral("ee"), moneyValue("0"), false}}), 4);
    EXPECT_EQ(grid->GetFieldValue(QStringLiteral("rid")), QVariant(51));
    EXPECT_EQ(rids(), (QList<int>{51, 30, 4, 2, 1}));
}

// Deleting the last of five rows leaves four, moves the current row to number 4 and emits
// OnDataScroll once. The single mark follows onto the new current row.
TEST_F(GridData, DeleteRecordKeepsThePositionAndMarksTheLastDeleteEmpty) {
    loadFive();
    grid->SetCurrentRecNo(5);
    QSignalSpy scroll(grid.get(), &TDBGridQvData::OnDataScroll);
    grid->DeleteRecord(-1);
    EXPECT_EQ(scroll.size(), 1);
    EXPECT_EQ(grid->GetRecordCount(), 4);
    EXPECT_EQ(grid->GetCurrentRecNo(), 4);
    // The one selected row moves to the current row.
    ASSERT_EQ(grid->SelectedRows()->GetCount(), 1);
    EXPECT_EQ(grid->SelectedRows()->GetItem(0), grid->DataSet()->bookmark());

    // Record 3 is current when row 1 is deleted; the current number stays 3, which now holds rid
    // 4.
    grid->SetCurrentRecNo(3);
    grid->DeleteRecord(1);
    EXPECT_EQ(rids(), (QList<int>{2, 3, 4}));
    EXPECT_EQ(grid->GetCurrentRecNo(), 3);

    // The view-empty flag is cleared before the last delete, so the checks show that removing the
    // last row turns the flag back on. A further delete with no rows left must do nothing and must
    // not throw.
    grid->DeleteRecord(-1);
    grid->DeleteRecord(-1);
    grid->SetViewEmpty(false);
    grid->DeleteRecord(-1);
    EXPECT_EQ(grid->GetRecordCount(), 0);
    EXPECT_TRUE(grid->ViewEmptyFlag());
    EXPECT_TRUE(grid->IsViewEmpty());
    grid->DeleteRecord(-1); // nothing left: nothing happens
}

// Moving up from row 1 changes nothing. Moving down swaps rids 1 and 2 and the current row goes
// with the moved row to number 2, where name is "a". At row 5, down changes nothing and up swaps
// rids 4 and 5, leaving number 4 current.
TEST_F(GridData, MovesSwapNeighboursUnlessSortedOrAtTheEdge) {
    loadFive();
    grid->SetCurrentRecNo(1);
    grid->MoveRecordUp();
    EXPECT_EQ(rids(), (QList<int>{1, 2, 3, 4, 5}));
    grid->MoveRecordDown();
    EXPECT_EQ(rids(), (QList<int>{2, 1, 3, 4, 5}));
    EXPECT_EQ(grid->GetCurrentRecNo(), 2);
    EXPECT_EQ(grid->DataSet()->value(1), QVariant(QStringLiteral("a")));
    grid->SetCurrentRecNo(5);
    grid->MoveRecordDown();
    grid->MoveRecordUp();
    EXPECT_EQ(rids(), (QList<int>{2, 1, 3, 5, 4}));
    EXPECT_EQ(grid->GetCurrentRecNo(), 4);

    // The mark goes with the moved row: the marked rows are what a delete takes.
    grid->GotoRecord(3); // rid 3, marked alone
    grid->MoveRecordUp();
    ASSERT_EQ(grid->SelectedRows()->GetCount(), 1);
    EXPECT_EQ(grid->DataSet()->viewIndexOf(grid->SelectedRows()->GetItem(0)), 1);
    const qv::RecordSetPtr marked = qv::recordSetFrom(grid->GetSelectedRecords());
    ASSERT_EQ(marked->recordCount(), 1);
    EXPECT_EQ(marked->cellValue(marked->bookmarkAt(0), 0), QVariant(3));
    grid->MoveRecordDown();
    grid->MoveRecordDown();
    EXPECT_EQ(grid->DataSet()->viewIndexOf(grid->SelectedRows()->GetItem(0)), 3);

    // A title click on rid sorts the view, and then moving up changes nothing: the rows stay 1 to
    // 5.
    grid->TitleBtnClick(0);
    grid->SetCurrentRecNo(3);
    grid->MoveRecordUp();
    EXPECT_EQ(rids(), (QList<int>{1, 2, 3, 4, 5}));
}

// With no rows loaded a field reads as invalid. The loaded source has only rid, so the other
// fields show the defaults a load gives: "" for text, zero money, 0.0 for the float, null date and
// memo, false for the check column, and an invalid value for the blob and for an unknown name. The
// types are compared first, and for null expectations only the type is checked.
TEST_F(GridData, FieldValuesByKind) {
    EXPECT_FALSE(grid->GetFieldValue(QStringLiteral("rid")).isValid()); // nothing loaded
    grid->LoadRecordset(
        qv::toVariant(gridtest::rows({FieldDef(QStringLiteral("rid"), FieldKind::Integer)}, {{1}})));
    grid->SetViewEmpty(false);
    struct Case {
        const char* name;
        QVariant expected;
    };
    const Case cases[] = {
        {"rid", 1},     {"name", QStringLiteral("")}, {"amount", QVariant::fromValue(Currency())},
        {"rate", 0.0},  {"day", qv::Null()},          {"pic", QVariant()},
        {"chk", false}, {"note", qv::Null()},         {"nosuch", QVariant()},
    };
    for (const Case& c : cases) {
        const QVariant got = grid->GetFieldValue(QString::fromLatin1(c.name));
        EXPECT_EQ(got.metaType(), c.expected.metaType()) << c.name;
        if (c.expected.metaType() == QMetaType::fromType<Currency>()) {
            EXPECT_EQ(got.value<Currency>(), Currency());
        } else if (!qv::isNull(c.expected)) {
            EXPECT_EQ(got, c.expected) << c.name;
        }
    }

    // Text that is no number is stored as 0.0, as it is on a load. SetFieldValueByTitle finds the
    // name field through its label. PostRecord returns the record set to browse state, and setting
    // a date to empty text makes it null.
    grid->SetFieldValue(QStringLiteral("rate"), QStringLiteral("abc"));
    EXPECT_EQ(grid->GetFieldValue(QStringLiteral("rate")), QVariant(0.0));
    grid->SetFieldValue(QStringLiteral("rate"), QStringLiteral("2.5"));
    grid->SetFieldValue(QStringLiteral("day"), QStringLiteral("2024-02-29"));
    grid->SetFieldValue(QStringLiteral("pic"), QByteArray("xy"));
    grid->SetFieldValueByTitle(QStringLiteral("名称"), QStringLiteral("by title"));
    grid->PostRecord();
    EXPECT_EQ(grid->DataSet()->state(), qv::EditState::Browse);
    EXPECT_EQ(grid->GetFieldValue(QStringLiteral("rate")), QVariant(2.5));
    EXPECT_EQ(grid->GetFieldValue(QStringLiteral("day")).toDate(), QDate(2024, 2, 29));
    EXPECT_EQ(grid->GetFieldValue(QStringLiteral("pic")), QVariant(QByteArray("xy")));
    EXPECT_EQ(grid->GetFieldValue(QStringLiteral("name")), QVariant(QStringLiteral("by title")));
    grid->SetFieldValue(QStringLiteral("day"), QString());
    EXPECT_TRUE(qv::isNull(grid->GetFieldValue(QStringLiteral("day"))));
}

// Right after a load no row is checked. Each click on the check column's title toggles every row
// at once: five checked, then none.
TEST_F(GridData, SelectedAndCheckedRowsComeOutAsRecordSets) {
    loadFive();
    EXPECT_EQ(grid->GetCheckedRecords()->recordCount(), 0); // every loaded row is unchecked
    grid->TitleBtnClick(6);                                 // the check column's title checks every row
    EXPECT_EQ(grid->GetCheckedRecords()->recordCount(), 5);
    grid->TitleBtnClick(6);
    EXPECT_EQ(grid->GetCheckedRecords()->recordCount(), 0);

    // Checking rid 4 straight through the record set counts for GetCheckedRecords. Collecting the
    // checked rows must leave record 2 current.
    grid->GotoRecord(4);
    grid->DataSet()->setValue(6, true);
    grid->SetCurrentRecNo(2);
    const qv::RecordSetPtr checked = grid->GetCheckedRecords();
    ASSERT_EQ(checked->recordCount(), 1);
    EXPECT_EQ(checked->cellValue(checked->bookmarkAt(0), 0), QVariant(4));
    EXPECT_EQ(grid->GetCurrentRecNo(), 2);

    // Going to a record selects it alone; moving the rows' cursor does not.
    grid->GotoRecord(3);
    grid->DataSet()->setRecNo(1);
    grid->SelectedRows()->MarkCurrent(true);
    grid->DataSet()->setRecNo(5);
    grid->SelectedRows()->MarkCurrent(true);
    EXPECT_EQ(grid->SelBeginRow(), 1);
    EXPECT_EQ(grid->SelEndRow(), 5);
    const qv::RecordSetPtr selected = qv::recordSetFrom(grid->GetSelectedRecords());
    ASSERT_EQ(selected->recordCount(), 3);
    EXPECT_EQ(selected->cellValue(selected->bookmarkAt(1), 0), QVariant(3));
    EXPECT_EQ(selected->cellValue(selected->bookmarkAt(2), 2).value<Currency>(), amount("-2.5"));
    EXPECT_EQ(grid->GetCurrentRecNo(), 5);

    // A grid with no check column gives the same record set object on every call.
    auto plain = gridtest::loadedGrid(
        gridtest::definition(col({{"name", "a"}, {"datatype", "字符"}}), QStringLiteral("x")));
    const qv::RecordSetPtr before = plain->GetCheckedRecords();
    EXPECT_EQ(plain->GetCheckedRecords(), before);
}

// One click sorts by amount: -2.5 comes first (rid 5), then the three 0.1 rows in load order, then
// 10 (rid 4), and record 2 stays the current number. A second click reverses it. A click on
// another column clears the first one's flag and marker. The third click on name removes the sort
// and restores the load order. Blob and memo titles never sort.
TEST_F(GridData, TitleClicksCycleTheLocalSort) {
    loadFive();
    grid->SetCurrentRecNo(2);
    grid->TitleBtnClick(2); // amount
    EXPECT_EQ(grid->Columns()->GetColumn(2)->OrderFlag, 2);
    EXPECT_EQ(rids(), (QList<int>{5, 1, 2, 3, 4}));
    EXPECT_EQ(grid->GetCurrentRecNo(), 2);
    grid->TitleBtnClick(2);
    EXPECT_EQ(grid->Columns()->GetColumn(2)->Title()->SortMarker(), smDownEh);
    EXPECT_EQ(rids().first(), 4);
    grid->TitleBtnClick(1); // another column clears the first
    EXPECT_EQ(grid->Columns()->GetColumn(2)->OrderFlag, 0);
    EXPECT_EQ(grid->Columns()->GetColumn(2)->Title()->SortMarker(), smNoneEh);
    EXPECT_EQ(grid->GetRecordset()->sort(), QStringLiteral("name ASC"));
    grid->TitleBtnClick(1);
    grid->TitleBtnClick(1);
    EXPECT_EQ(grid->GetRecordset()->sort(), QString());
    EXPECT_EQ(rids(), (QList<int>{1, 2, 3, 4, 5}));
    grid->TitleBtnClick(5); // blob
    grid->TitleBtnClick(7); // memo
    EXPECT_EQ(grid->GetRecordset()->sort(), QString());
    EXPECT_EQ(grid->Columns()->GetColumn(5)->OrderFlag, 0);

    // Flags set by hand take effect only through ApplyColumnSort; with these two flags rids come
    // out 5 to 1. ClearSortFlags then leaves the record set with no sort.
    grid->Columns()->GetColumn(0)->OrderFlag = 1;
    grid->Columns()->GetColumn(2)->OrderFlag = 2;
    grid->ApplyColumnSort();
    EXPECT_EQ(rids(), (QList<int>{5, 4, 3, 2, 1}));
    grid->ClearSortFlags();
    EXPECT_EQ(grid->GetRecordset()->sort(), QString());
}

// The filter keeps rids 1, 2, 3 and 5 and emits OnDataScroll once. GotoRecord(4) reaches rid 5,
// but its value reads as invalid until the view-empty flag is cleared. A number past the four
// visible rows is ignored. Turning filtering off and on keeps the filter text.
TEST_F(GridData, RecordNumbersFollowTheViewAndFilter) {
    loadFive();
    QSignalSpy scroll(grid.get(), &TDBGridQvData::OnDataScroll);
    grid->SetFilter(QStringLiteral("amount < 1"));
    EXPECT_EQ(scroll.size(), 1);
    EXPECT_EQ(grid->GetRecordCount(), 4);
    EXPECT_EQ(rids(), (QList<int>{1, 2, 3, 5}));
    grid->GotoRecord(4);
    EXPECT_EQ(grid->GetFieldValue(QStringLiteral("rid")), QVariant());
    grid->SetViewEmpty(false);
    EXPECT_EQ(grid->GetFieldValue(QStringLiteral("rid")), QVariant(5));
    grid->GotoRecord(5); // beyond the view: nothing
    EXPECT_EQ(grid->GetCurrentRecNo(), 4);
    grid->SetFiltered(false);
    EXPECT_EQ(grid->GetRecordCount(), 5);
    grid->SetFiltered(true);
    EXPECT_EQ(grid->GetFilter(), QStringLiteral("amount < 1"));
    // Emptying the grid also drops the rows the filter hides.
    grid->ClearData();
    grid->SetFiltered(false);
    EXPECT_EQ(grid->GetRecordCount(), 0);
}

// A grid with no data is always view empty, offers no moves and ignores SetViewEmpty(false).
TEST_F(GridData, ViewEmptyStateAndMoveAvailability) {
    auto bare = std::make_unique<TDBGridQvData>();
    EXPECT_TRUE(bare->IsViewEmpty());
    EXPECT_FALSE(bare->UpEnable());
    EXPECT_FALSE(bare->DownEnable());
    bare->SetViewEmpty(false); // no data: ignored
    EXPECT_TRUE(bare->ViewEmptyFlag());

    loadFive();
    EXPECT_TRUE(grid->IsViewEmpty()); // the placeholder row is current after a load
    grid->SetViewEmpty(false);
    grid->SetCurrentRecNo(1);
    EXPECT_FALSE(grid->UpEnable());
    EXPECT_TRUE(grid->DownEnable());
    grid->SetCurrentRecNo(5);
    EXPECT_TRUE(grid->UpEnable());
    EXPECT_FALSE(grid->DownEnable());

    // With the empty row switched off, a view-empty flag that was set counts for neither
    // IsViewEmpty nor ViewEmptyFlag, and record 5 reads as current. With no rows at all the grid
    // is empty whatever its settings.
    grid->SetViewEmpty(true);
    grid->set_UseEmptyRow(false);
    EXPECT_EQ(grid->EmptyRowCount(), 0);
    EXPECT_FALSE(grid->IsViewEmpty()); // without the empty row the flag does not count
    EXPECT_FALSE(grid->ViewEmptyFlag()); // nor where it is drawn: the current row shows as current
    EXPECT_EQ(grid->GetFieldValue(QStringLiteral("rid")), QVariant(5));
    grid->ClearData();
    EXPECT_TRUE(grid->ViewEmptyFlag()); // no rows: empty however the grid is set
    loadFive();
    grid->set_UseEmptyRow(true);

    // While the controls are disabled, setting the flag and moving to the next record emit neither
    // OnDataScroll nor DataChanged. Enabling them again emits DataChanged once.
    QSignalSpy scroll(grid.get(), &TDBGridQvData::OnDataScroll);
    QSignalSpy changed(grid.get(), &TDBGridQvData::DataChanged);
    grid->SetControlsEnabled(false);
    grid->SetViewEmpty(true);
    grid->NextRecord();
    EXPECT_TRUE(grid->ViewEmptyFlag());
    EXPECT_EQ(scroll.size(), 0);
    EXPECT_EQ(changed.size(), 0);
    grid->SetControlsEnabled(true);
    EXPECT_EQ(changed.size(), 1);
}

// Marking on a grid with no data throws EInvalidGridOperation. Marking the same row twice keeps
// one mark.
TEST_F(GridData, MarkedRowsAreKeptByBookmark) {
    TBookmarkListQv* marks = grid->SelectedRows();
    auto bare = std::make_unique<TDBGridQvData>();
    EXPECT_THROW(bare->SelectedRows()->MarkCurrent(true), EInvalidGridOperation);

    loadFive();
    marks->UnmarkAll();
    grid->DataSet()->setRecNo(4);
    marks->MarkCurrent(true);
    marks->MarkCurrent(true);
    EXPECT_EQ(marks->GetCount(), 1);
    EXPECT_TRUE(marks->IsCurrentMarked());
    // Marks made at rids 4, 2 and 5 are listed by view position, so rid 2 comes first; unmarked
    // rid 1 gives -1.
    grid->DataSet()->setRecNo(2);
    marks->MarkCurrent(true);
    grid->DataSet()->setRecNo(5);
    marks->MarkCurrent(true);
    EXPECT_EQ(marks->PositionOf(grid->DataSet()->bookmarkAt(1)), 0);
    EXPECT_EQ(marks->PositionOf(grid->DataSet()->bookmarkAt(0)), -1);

    // A new view order reorders the list.
    grid->GetRecordset()->setSort(QStringLiteral("rid DESC"));
    marks->ViewOrderChanged();
    EXPECT_EQ(grid->DataSet()->cellValue(marks->GetItem(0), 0), QVariant(5));
    EXPECT_EQ(grid->DataSet()->cellValue(marks->GetItem(2), 0), QVariant(2));

    marks->DeleteMarkedRows();
    EXPECT_EQ(marks->GetCount(), 0);
    EXPECT_EQ(rids(), (QList<int>{3, 1}));
    EXPECT_TRUE(grid->ControlsEnabled());
}

// With the sum row off, the amount footer shows ¥0.00.
TEST_F(GridData, FooterTextsFromExactSums) {
    loadFive();
    const TDBGridColumnsQv& c = *grid->Columns();
    EXPECT_EQ(grid->FormatFooterValue(0, c[2]), QStringLiteral("¥0.00")); // sum row off: no sums
    grid->set_UseSumRow(true);
    EXPECT_EQ(grid->FooterRowCount(), 1);
    // 0.1 + 0.1 + 0.1 + 10 - 2.5 exactly.
    EXPECT_EQ(grid->SumList()->Sum(QStringLiteral("amount")), amount("7.8"));
    // With the definition's footer kinds, amount shows its sum, rid shows 5 (the number of rows,
    // since the rids add up to 15), name shows nothing, and rate shows 0 because no row has a
    // rate.
    EXPECT_EQ(grid->FormatFooterValue(0, c[2]), QStringLiteral("¥7.80"));
    EXPECT_EQ(grid->FormatFooterValue(0, c[0]), QStringLiteral("5"));
    EXPECT_EQ(grid->FormatFooterValue(0, c[1]), QString());
    EXPECT_EQ(grid->FormatFooterValue(0, c[3]), QStringLiteral("0")); // no rate in any row

    // Footer settings changed later override the definition: the rid sum is 15, or 15.00 with the
    // format. The amount average is 7.8 / 5 = 1.56. A static text is shown as given, and a
    // field-value footer shows the current row's name "a". An unknown field name leaves rate at 0.
    c[0]->Footer()->setValueType(fvtSum);
    EXPECT_EQ(grid->FormatFooterValue(0, c[0]), QStringLiteral("15"));
    c[0]->Footer()->setDisplayFormat(QStringLiteral("#,##0.00"));
    EXPECT_EQ(grid->FormatFooterValue(0, c[0]), QStringLiteral("15.00"));
    c[2]->Footer()->setValueType(fvtAvg);
    EXPECT_EQ(grid->FormatFooterValue(0, c[2]), QStringLiteral("¥1.56"));
    EXPECT_EQ(grid->SumList()->Avg(QStringLiteral("amount")), amount("1.56"));
    c[1]->Footer()->setValueType(fvtStaticText);
    c[1]->Footer()->setValue(QStringLiteral("合计"));
    EXPECT_EQ(grid->FormatFooterValue(0, c[1]), QStringLiteral("合计"));
    c[1]->Footer()->setValueType(fvtFieldValue);
    c[1]->Footer()->setFieldName(QStringLiteral("name"));
    EXPECT_EQ(grid->FormatFooterValue(0, c[1]), QStringLiteral("a"));
    c[3]->Footer()->setFieldName(QStringLiteral("nosuch"));
    EXPECT_EQ(grid->FormatFooterValue(0, c[3]), QStringLiteral("0"));

    // Footers count only the rows the filter keeps: amount > 1 keeps rid 4 alone, so the sum is
    // 4.00.
    grid->SetFilter(QStringLiteral("amount > 1"));
    EXPECT_EQ(grid->FormatFooterValue(0, c[0]), QStringLiteral("4.00"));

    // Turning the sum row on keeps a footer row count of 2 that was set earlier. Turning it off
    // sets the count to 0 and makes the sum list inactive, and a negative count is stored as 0.
    grid->setFooterRowCount(2);
    grid->set_UseSumRow(true);
    EXPECT_EQ(grid->FooterRowCount(), 2);
    grid->set_UseSumRow(false);
    EXPECT_EQ(grid->FooterRowCount(), 0);
    EXPECT_FALSE(grid->SumList()->Active());
    grid->setFooterRowCount(-1);
    EXPECT_EQ(grid->FooterRowCount(), 0);
}

// A clone grid has no data set until the first load and then shares the handed-in rows. The
// descending order flag on rid gives the sort text as shown, so record 1 is rid 3. Both check
// columns are reset on every row: chk to false, and flag from "-1" or empty to "0".
TEST(GridDataClone, CloneLoadTakesTheRowsAndAppliesSortAndFilter) {
    const QString columns =
        col({{"name", "chk"}, {"datatype", "布尔"}, {"columntype", "选中"}}) +
        col({{"name", "rid"}, {"datatype", "整形"}, {"field", "t.rid"}, {"orderflag", "降序"}}) +
        col({{"name", "flag"}, {"datatype", "字符"}, {"columntype", "选中"}, {"field", "t.flag"}});
    auto grid = gridtest::loadedGrid(gridtest::definition(columns, QStringLiteral("x")), irmClone);
    EXPECT_EQ(grid->DataSet(), nullptr);
    auto rs = gridtest::rows(
        {FieldDef(QStringLiteral("chk"), FieldKind::Boolean),
         FieldDef(QStringLiteral("rid"), FieldKind::Integer),
         FieldDef(QStringLiteral("flag"), FieldKind::Text)},
        {{true, 1, QStringLiteral("-1")}, {true, 3, QStringLiteral("-1")}, {false, 2, QString()}});
    grid->LoadRecordset(qv::toVariant(rs));
    const qv::RecordSet* d = grid->DataSet();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->sharesRowsWith(*rs));
    EXPECT_EQ(d->sort(), QStringLiteral("rid  DESC "));
    EXPECT_EQ(grid->GetCurrentRecNo(), 1);
    EXPECT_EQ(grid->GetRecordset()->value(1), QVariant(3));
    for (int i = 0; i < d->recordCount(); ++i) {
        EXPECT_EQ(d->cellValue(d->bookmarkAt(i), 0), QVariant(false));
        EXPECT_EQ(d->cellValue(d->bookmarkAt(i), 2), QVariant(QStringLiteral("0")));
    }

    // A filter set before a clone load is applied to the new rows when they have its field: of
    // rids 1 and 5, only 5 stays.
    grid->SetFilter(QStringLiteral("rid > 1"));
    grid->LoadRecordset(
        qv::toVariant(gridtest::rows({FieldDef(QStringLiteral("rid"), FieldKind::Integer)}, {{1}, {5}})));
    EXPECT_EQ(grid->GetRecordCount(), 1);
    // A filter the new rows cannot take is dropped.
    grid->SetFilter(QStringLiteral("rid > 1"));
    grid->LoadRecordset(
        qv::toVariant(gridtest::rows({FieldDef(QStringLiteral("other"), FieldKind::Integer)}, {{1}})));
    EXPECT_EQ(grid->GetFilter(), QString());
    EXPECT_EQ(grid->GetRecordCount(), 1);
    // A clone grid that has no rows yet takes appended ones by a clone load.
    auto fresh = gridtest::loadedGrid(gridtest::definition(columns, QStringLiteral("x")), irmClone);
    // On a clone grid with no rows yet, AppendRecords loads the rows the way a clone load does, so
    // all three rows arrive.
    fresh->AppendRecords(qv::toVariant(rs));
    EXPECT_EQ(fresh->GetRecordCount(), 3);
}
