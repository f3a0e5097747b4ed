// The list grid under the operator's hands: keys, presses, the wheel, marked
// rows, the two pop-up menus with their input boxes and the column dialog.
#include "core/files/ufo_QvDbGrid.h"
#include "core/records/QvParameters.h"
#include "core/ui/services.h"
#include "grid/dbgridqv.h"
#include "grid/designfieldqv_frm.h"
#include "grid/gridfooterstrip.h"
#include "grid/gridheaders.h"
#include "tests/grid/gridtest.h"

#include <QApplication>
#include <QDir>
#include <QDrag>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <gtest/gtest.h>

using gridtest::col;
using qv::FieldDef;
using qv::FieldKind;

namespace {

// Records the row drags it would run instead of entering the drag loop.
class DragRecordingGrid : public TDBGridQv {
public:
    // Holds what one suppressed drag carried: its source, its payload under the grid's row MIME
    // type, and how many rows were marked when it started.
    struct Drag {
        QObject* source;
        QByteArray rows;
        int marked;
    };
    std::vector<Drag> drags;

protected:
    // Replaces the drag loop so a test can inspect the drag without a modal loop. The QDrag is
    // never run, so it is disposed of here with deleteLater.
    void execRowDrag(QDrag* drag) override {
        drags.push_back({drag->source(), drag->mimeData()->data(QStringLiteral("application/x-qv-gridrows")),
                         SelectedRows()->GetCount()});
        drag->deleteLater();
    }
};

// The fixture grid has three columns. code and rate carry every can-be flag; chk is a check column
// with none, which keeps it out of the column dialog. rate stores 4 decimals and shows 2. Rows are
// loaded per test.
class GridInput : public ::testing::Test {
protected:
    void SetUp() override {
        const QString flags = QStringLiteral("真");
        const QString columns =
            col({{"name", "code"}, {"label", "基本|编号"}, {"datatype", "字符"}, {"length", "20"}, {"field", "t.code"},
                 {"canbealignment", flags}, {"canbesort", flags}, {"canbesum", flags}, {"canbedisplay", flags}}) +
            col({{"name", "rate"}, {"label", "比率"}, {"datatype", "浮点"}, {"precision", "4"}, {"dispprecision", "2"},
                 {"field", "t.rate"}, {"canbealignment", flags}, {"canbesort", flags}, {"canbesum", flags},
                 {"canbedisplay", flags}}) +
            col({{"name", "chk"}, {"label", "选"}, {"datatype", "布尔"}, {"columntype", "选中"}});
        grid = std::make_unique<DragRecordingGrid>();
        grid->resize(600, 300);
        grid->LoadGridDefinition(gridtest::definition(columns, QStringLiteral("select $Columns from t")));
        // Checks the definition yielded exactly the three columns the tests index by number.
        ASSERT_EQ(grid->Columns()->Count(), 3);
    }
    // Loads count rows with rates 1, 2, …, count.
    void load(int count) {
        QList<double> rates;
        for (int i = 1; i <= count; ++i) rates << double(i);
        load(rates);
    }
    // One row per rate, coded r1, r2, … in that order.
    void load(const QList<double>& rates) {
        QList<QVariantList> values;
        // Every row starts with its check cell false.
        for (int i = 0; i < rates.size(); ++i) values.append({QStringLiteral("r%1").arg(i + 1), rates[i], false});
        // Clearing first lets one test reload several times, as the looping tests do.
        grid->ClearData();
        grid->LoadRecordset(qv::toVariant(gridtest::rows({FieldDef(QStringLiteral("code"), FieldKind::Text, 20),
                                                          FieldDef(QStringLiteral("rate"), FieldKind::Float),
                                                          FieldDef(QStringLiteral("chk"), FieldKind::Boolean)},
                                                         values)));
        grid->show();
        QApplication::processEvents();
    }
    int recNo() { return grid->GetCurrentRecNo(); }
    void key(int k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(grid.get(), Qt::Key(k), m); }
    // Takes a view row number, so with r1 first, row 0 is record 1.
    QPoint cell(int row, int column) { return grid->visualRect(grid->Model()->index(row, column)).center(); }
    void pressRow(int row, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QTest::mouseClick(grid->viewport(), b, m, cell(row, 0));
    }
    void pressTitle(int column, Qt::MouseButton b) {
        QHeaderView* h = grid->horizontalHeader();
        // Presses 3 pixels above the header's bottom edge, within the column's lowest title band.
        const QPoint at(h->sectionViewportPosition(column) + h->sectionSize(column) / 2, h->height() - 3);
        QTest::mouseClick(h->viewport(), b, Qt::NoModifier, at);
    }
    void wheel(int delta) {
        const QPointF at = cell(0, 0);
        // Uses the wheel's vertical angle delta; 120 is one notch in Qt's units, and a negative
        // value scrolls down.
        QWheelEvent e(at, grid->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(grid->viewport(), &e);
    }
    QStringList captions(const QMenu* menu) {
        QStringList out;
        for (const QAction* a : menu->actions()) out << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return out;
    }

    // fake is declared before grid, so the grid is destroyed while the scripted services still
    // exist.
    qv::ScopedScriptedServices fake;
    std::unique_ptr<TDBGridQv> grid;
};

TEST_F(GridInput, DownPastTheLastRecordReachesThePlaceholderWithOneNotification) {
    load(3);
    grid->setReadOnly(true); // a list
    // With three rows, view row 2 is the last record.
    pressRow(2);
    QSignalSpy scroll(grid.get(), &TDBGridQv::OnDataScroll);
    // Down from the last record reaches the placeholder row: the view becomes empty and one
    // OnDataScroll is raised.
    key(Qt::Key_Down);
    EXPECT_TRUE(grid->IsViewEmpty());
    EXPECT_EQ(scroll.count(), 1);
    // In a read-only grid a second Down adds no row, keeps record 3 and raises nothing.
    key(Qt::Key_Down); // nothing below the placeholder row in a list
    EXPECT_TRUE(grid->IsViewEmpty());
    EXPECT_EQ(recNo(), 3);
    EXPECT_EQ(scroll.count(), 1);
    // Up leaves the placeholder for record 3 again, which is the second notification.
    key(Qt::Key_Up);
    EXPECT_FALSE(grid->IsViewEmpty());
    EXPECT_EQ(recNo(), 3);
    EXPECT_EQ(scroll.count(), 2);
    // Other moves raise nothing: windows answer the key release.
    QList<int> released;
    // Control is filtered out because the Ctrl+Home and Ctrl+End clicks below also release it.
    QObject::connect(grid.get(), &TDBGridQv::OnKeyUp, [&](int k, Qt::KeyboardModifiers) {
        if (k != Qt::Key_Control) released << k;
    });
    // Goes from record 3 to 2 without raising OnDataScroll.
    key(Qt::Key_Up);
    key(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(recNo(), 1);
    key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(recNo(), 3);
    key(Qt::Key_A); // typing moves nothing
    EXPECT_EQ(recNo(), 3);
    EXPECT_EQ(scroll.count(), 2);
    // Each move and the typed A still reach the window as key releases.
    EXPECT_EQ(released, (QList<int>{Qt::Key_Up, Qt::Key_Home, Qt::Key_End, Qt::Key_A}));
}

TEST_F(GridInput, SpaceStepsACheckCell) {
    load(2);
    pressRow(0);
    // End moves to the last column, which is the check column.
    key(Qt::Key_End); // the check column
    TColumnQv* chk = grid->Columns()->GetColumn(2);
    ASSERT_EQ(chk->ClassifyColumn(), TColumnQv::ckCheckboxes);
    key(Qt::Key_Space);
    // Space sets the check to 1 and Shift+Space steps it back to 0. The current record stays put.
    EXPECT_EQ(chk->ReadCheckState(), 1);
    key(Qt::Key_Space, Qt::ShiftModifier);
    EXPECT_EQ(chk->ReadCheckState(), 0);
    EXPECT_EQ(recNo(), 1);
}

TEST_F(GridInput, TabPastTheLastColumnOfTheLastRecordGoesToThePlaceholderAndFirstColumn) {
    load(2);
    pressRow(1);
    key(Qt::Key_End);
    EXPECT_EQ(grid->currentIndex().column(), 2);
    // Tab past the last column of the last record enters the placeholder at column 0, and Backtab
    // returns to the last record's last column.
    key(Qt::Key_Tab);
    EXPECT_TRUE(grid->IsViewEmpty());
    EXPECT_EQ(grid->currentIndex().column(), 0);
    key(Qt::Key_Backtab);
    EXPECT_FALSE(grid->IsViewEmpty());
    EXPECT_EQ(grid->currentIndex().column(), 2);
}

// An editing grid takes new rows from the keys: Insert puts an empty row
// before the current one, Down below the last row (from the placeholder row)
// appends one. A new row left empty goes again when the cursor moves away;
// one with a value stays.
TEST_F(GridInput, InsertAndDownBelowTheLastRowAddRows) {
    load(3);
    // Reads the code column in record set order, bookmark by bookmark, so the row order is checked
    // as stored.
    const auto codes = [&] {
        QStringList out;
        const qv::RecordSetPtr rs = grid->GetRecordset();
        for (int r = 0; r < rs->recordCount(); ++r) out << rs->cellValue(rs->bookmarkAt(r), 0).toString();
        return out;
    };
    QSignalSpy scroll(grid.get(), &TDBGridQv::OnDataScroll);
    pressRow(1);
    // Pressing view row 1 made record 2 current, so the empty row goes in at position 2.
    key(Qt::Key_Insert);
    EXPECT_EQ(codes(), (QStringList{"r1", "", "r2", "r3"}));
    EXPECT_EQ(recNo(), 2);
    // Leaving the empty inserted row removes it. Record 2 is then r2, and it stays current.
    key(Qt::Key_Down); // left empty: taken back, the cursor where it was
    EXPECT_EQ(codes(), (QStringList{"r1", "r2", "r3"}));
    EXPECT_EQ(recNo(), 2);
    key(Qt::Key_Insert);
    // Gives the new row a value so it survives the Down that follows.
    ASSERT_TRUE(grid->Model()->setData(grid->Model()->index(1, 0), QStringLiteral("n1"), Qt::EditRole));
    key(Qt::Key_Down);
    EXPECT_EQ(codes(), (QStringList{"r1", "n1", "r2", "r3"}));
    // Down from the kept n1 row moves on to r2, now record 3.
    EXPECT_EQ(recNo(), 3);

    key(Qt::Key_End, Qt::ControlModifier);
    key(Qt::Key_Down);
    ASSERT_TRUE(grid->IsViewEmpty());
    const int notified = scroll.count();
    // Starting from the placeholder row, the second Down appends an empty row as record 5 and
    // notifies once.
    key(Qt::Key_Down); // below the placeholder row: a new last row
    EXPECT_FALSE(grid->IsViewEmpty());
    EXPECT_EQ(codes(), (QStringList{"r1", "n1", "r2", "r3", ""}));
    EXPECT_EQ(recNo(), 5);
    EXPECT_EQ(scroll.count(), notified + 1);
    key(Qt::Key_Down); // nothing below an empty new row
    EXPECT_EQ(grid->GetRecordCount(), 5);
    // Leaving the empty appended row removes it, and the cursor is back on r3, record 4.
    key(Qt::Key_Up);
    EXPECT_EQ(codes(), (QStringList{"r1", "n1", "r2", "r3"}));
    EXPECT_EQ(recNo(), 4);
}

// A row added from the placeholder row, where no cell is current, takes
// the typing in the first shown column, never in a hidden one.
TEST_F(GridInput, ARowAddedFromThePlaceholderStartsInTheFirstShownColumn) {
    for (const Qt::Key add : {Qt::Key_Down, Qt::Key_Insert}) {
        SCOPED_TRACE(add == Qt::Key_Down ? "Down" : "Insert");
        load(2);
        // Column 0 is hidden so the first shown column is column 1.
        grid->Columns()->GetColumn(0)->setVisible(false);
        QApplication::processEvents();
        key(Qt::Key_End, Qt::ControlModifier);
        key(Qt::Key_Down);
        ASSERT_TRUE(grid->IsViewEmpty());
        // Adds a row from the placeholder; both keys are expected to give a third record with
        // column 1 current.
        key(add);
        ASSERT_EQ(grid->GetRecordCount(), 3);
        EXPECT_EQ(grid->currentIndex().column(), 1);
        EXPECT_FALSE(grid->isColumnHidden(grid->currentIndex().column()));
        // Restores column 0 for the next pass; load does not reset column visibility.
        grid->Columns()->GetColumn(0)->setVisible(true);
    }
}

// A typed value the column's field cannot hold is refused in the program's
// words, the column named by its caption.
TEST_F(GridInput, AValueTheFieldCannotHoldIsRefusedInTheProgramsWords) {
    load(1);
    pressRow(1);
    try {
        // setData on the rate column lets the refusal escape as an EGridError.
        grid->Model()->setData(grid->Model()->index(0, 1), QStringLiteral("W7"), Qt::EditRole);
        ADD_FAILURE() << "taken";
    } catch (const EGridError& e) {
        // The message comes from invalidValueText with the caption, the typed text and the float
        // kind, so the wording is compared without being spelled out.
        EXPECT_EQ(e.message(), qv::invalidValueText(QStringLiteral("比率"), QStringLiteral("W7"), FieldKind::Float));
    }
}

// Which rows Insert adds, by what the grid allows.
TEST_F(GridInput, InsertFollowsTheAllowedOperations) {
    struct Case {
        const char* what;
        TGridAllowedOperations allowed;
        bool readOnly;
        QStringList after;
    };
    // Each case presses r2, then Insert. With insert allowed the empty row goes before r2. With
    // only append it goes after the last row. Otherwise no row is added.
    const std::vector<Case> cases = {
        {"insert allowed: before the current row", alopInsertEh | alopAppendEh, false, {"r1", "", "r2"}},
        {"append only: after the last row", alopAppendEh, false, {"r1", "r2", ""}},
        {"neither", alopUpdateEh | alopDeleteEh, false, {"r1", "r2"}},
        {"a read-only grid", alopInsertEh | alopAppendEh, true, {"r1", "r2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        load(2);
        grid->setAllowedOperations(c.allowed);
        grid->setReadOnly(c.readOnly);
        pressRow(1);
        key(Qt::Key_Insert);
        QStringList got;
        const qv::RecordSetPtr rs = grid->GetRecordset();
        for (int r = 0; r < rs->recordCount(); ++r) got << rs->cellValue(rs->bookmarkAt(r), 0).toString();
        EXPECT_EQ(got, c.after);
        // Down from the placeholder row appends only where appending is allowed.
        load(2);
        key(Qt::Key_End, Qt::ControlModifier);
        key(Qt::Key_Down);
        key(Qt::Key_Down);
        // Down from the placeholder row adds a third row only when appending is allowed and the
        // grid is not read-only.
        EXPECT_EQ(grid->GetRecordCount(), (c.allowed & alopAppendEh) && !c.readOnly ? 3 : 2);
    }
}

TEST_F(GridInput, PageKeysMoveByTheRowsShown) {
    load(100);
    pressRow(0);
    // The page size is the whole rows that fit in the viewport, by integer division.
    const int page = grid->viewport()->height() / grid->RowPitch();
    key(Qt::Key_PageDown);
    EXPECT_EQ(recNo(), 1 + page);
    key(Qt::Key_PageUp);
    EXPECT_EQ(recNo(), 1);
    // PageUp on record 1 stays on record 1.
    key(Qt::Key_PageUp);
    EXPECT_EQ(recNo(), 1);
}

TEST_F(GridInput, DeleteKeysLeaveTheDeletionToTheWindow) {
    load(3);
    pressRow(1);
    QSignalSpy del(grid.get(), &TDBGridQv::OnDelRecord);
    // Delete and Shift+Delete only raise OnDelRecord; the grid deletes nothing itself.
    key(Qt::Key_Delete);
    key(Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(del.count(), 2);
    EXPECT_EQ(grid->GetRecordCount(), 3);

    // A grid without editing: Ctrl+Delete is Delete, no question, no loss.
    grid->setOptions(grid->Options() & ~unsigned(dgEditing));
    // Without dgEditing, Ctrl+Delete acts as Delete: one more signal, no question, no record lost.
    key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(del.count(), 3);
    EXPECT_EQ(grid->GetRecordCount(), 3);
    EXPECT_TRUE(fake->messages.isEmpty());

    // An editing grid deletes its own row after the question.
    grid->setOptions(grid->Options() | dgEditing | dgConfirmDelete);
    fake->answers = {qv::IdCancel};
    // With editing and dgConfirmDelete the grid asks first. Cancel keeps the record; OK deletes it
    // without raising OnDelRecord.
    key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(grid->GetRecordCount(), 3);
    ASSERT_EQ(fake->messages.size(), 1);
    EXPECT_EQ(fake->lastText(), QStringLiteral("Delete record?"));
    fake->answers = {qv::IdOk};
    key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(grid->GetRecordCount(), 2);
    EXPECT_EQ(del.count(), 3);
}

TEST_F(GridInput, PressesChooseRowsMenusAndThePlaceholder) {
    load(3);
    // Makes the delete and move items visible so their enabled state can be read.
    grid->set_DelMuVisible(true);
    grid->set_OrderVisible(true);
    QSignalSpy scroll(grid.get(), &TDBGridQv::OnDataScroll);
    std::vector<TColumnQv*> cellClick;
    QObject::connect(grid.get(), &TDBGridQv::OnCellClick, [&](TColumnQv* c) { cellClick.push_back(c); });
    pressRow(2);
    EXPECT_EQ(recNo(), 3);
    EXPECT_FALSE(grid->IsViewEmpty());
    // At least one notification, since a press may raise more than one.
    EXPECT_GE(scroll.count(), 1);
    // The move items follow the row pressed, read after the move.
    EXPECT_TRUE(grid->MenuItem(QStringLiteral("删除(&D)"))->isEnabled());
    // On the last record, move up is enabled and move down disabled; pressing the first record
    // reverses both.
    EXPECT_TRUE(grid->MenuItem(QStringLiteral("上移(&U)"))->isEnabled());
    EXPECT_FALSE(grid->MenuItem(QStringLiteral("下移(&D)"))->isEnabled());
    pressRow(0);
    EXPECT_FALSE(grid->MenuItem(QStringLiteral("上移(&U)"))->isEnabled());
    EXPECT_TRUE(grid->MenuItem(QStringLiteral("下移(&D)"))->isEnabled());

    // A right press on a title selects that column for the menu and swaps in the column menu. The
    // record delete item is disabled meanwhile.
    pressTitle(1, Qt::RightButton);
    EXPECT_EQ(grid->MenuColumn(), 1);
    EXPECT_EQ(grid->PopupMenu(), grid->ColumnMenu());
    EXPECT_FALSE(grid->MenuItem(QStringLiteral("删除(&D)"))->isEnabled());
    cellClick.clear();
    pressRow(1, Qt::LeftButton);
    // A left press on a row resets the menu column to -1 and restores the record menu.
    EXPECT_EQ(grid->MenuColumn(), -1);
    EXPECT_EQ(grid->PopupMenu(), grid->RecordMenu());
    ASSERT_GE(cellClick.size(), 1u);
    // Among the OnCellClick signals, the first one names column 1, the column the right press had
    // marked.
    EXPECT_EQ(cellClick.front(), grid->Columns()->GetColumn(1)); // the marked column's click first

    // The placeholder row makes the view empty; the filler moves nothing.
    const int before = scroll.count();
    // Clicking the footer strip's placeholder area enters the placeholder row and notifies.
    QTest::mouseClick(grid->FooterStrip(), Qt::LeftButton, Qt::NoModifier,
                      grid->FooterStrip()->PlaceholderRect().center());
    EXPECT_TRUE(grid->IsViewEmpty());
    EXPECT_GT(scroll.count(), before);
    // A click in the empty space below the rows keeps record 2, which the press on view row 1 made
    // current.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, grid->viewport()->height() - 3));
    EXPECT_EQ(recNo(), 2);
}

TEST_F(GridInput, PressedRowsDragAtTheFirstMoveInAutomaticDragMode) {
    auto& drags = static_cast<DragRecordingGrid*>(grid.get())->drags;
    // The row payload is expected to be the grid's own address written as decimal digits.
    const QByteArray self = QByteArray::number(quintptr(grid.get()));
    // Press, a 30-pixel move and release, so a drag can start at the first move.
    auto dragFrom = [&](int row, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QTest::mousePress(grid->viewport(), Qt::LeftButton, m, cell(row, 0));
        QTest::mouseMove(grid->viewport(), cell(row, 0) + QPoint(0, 30));
        QTest::mouseRelease(grid->viewport(), Qt::LeftButton, m, cell(row, 0) + QPoint(0, 30));
    };
    load(5);
    // With dragging not enabled, the move starts nothing.
    dragFrom(1); // without automatic drag mode nothing drags
    EXPECT_TRUE(drags.empty());
    grid->setDragEnabled(true);
    // A list without marked rows: the press moves there and drags that row.
    dragFrom(2);
    ASSERT_EQ(drags.size(), 1u);
    EXPECT_EQ(drags[0].source, grid.get());
    EXPECT_EQ(drags[0].rows, self);
    EXPECT_EQ(recNo(), 3);
    // Marked rows stay marked through a drag from one of them.
    grid->setOptions(grid->Options() | dgMultiSelect | dgRowSelect);
    // Clears any marks left from the earlier presses before marking rows 0 and 3.
    key(Qt::Key_Escape);
    for (int row : {0, 3}) pressRow(row, Qt::LeftButton, Qt::ControlModifier);
    ASSERT_EQ(grid->SelectedRows()->GetCount(), 2);
    drags.clear();
    // The drag starts from a marked row, and both marks are still there when it begins.
    dragFrom(3);
    ASSERT_EQ(drags.size(), 1u);
    EXPECT_EQ(drags[0].marked, 2);
    // A press released without a move on a marked row leaves only that row marked.
    pressRow(0);
    EXPECT_EQ(grid->SelectedRows()->GetCount(), 1);
    EXPECT_EQ(recNo(), 1);
    EXPECT_EQ(drags.size(), 1u);
}

TEST_F(GridInput, WheelMovesOneRecordPerNotchAndAlwaysNotifies) {
    load(3);
    pressRow(0);
    QSignalSpy scroll(grid.get(), &TDBGridQv::OnDataScroll);
    // One notch down moves from record 1 to 2.
    wheel(-120);
    EXPECT_EQ(recNo(), 2);
    // Two notches would reach record 4, but the grid stops at record 3. Each notch still notifies,
    // so the count is 1 + 2 = 3.
    wheel(-240);
    EXPECT_EQ(recNo(), 3); // stays on the last record
    EXPECT_EQ(scroll.count(), 3);
    wheel(120);
    EXPECT_EQ(recNo(), 2);
    grid->SetViewEmpty(true);
    scroll.clear();
    // While the view is empty the wheel keeps the placeholder and record 2, and still notifies
    // once.
    wheel(-120);
    EXPECT_TRUE(grid->IsViewEmpty());
    EXPECT_EQ(recNo(), 2);
    EXPECT_EQ(scroll.count(), 1);
}

TEST_F(GridInput, CtrlClickedRowsAreExactlyTheOnesAWindowDeletes) {
    load(6);
    grid->setOptions(grid->Options() | dgMultiSelect | dgRowSelect);
    // Escape clears whatever the earlier presses marked.
    key(Qt::Key_Escape); // nothing marked yet
    for (int row : {4, 1, 2}) pressRow(row, Qt::LeftButton, Qt::ControlModifier);
    TBookmarkListQv* marked = grid->SelectedRows();
    ASSERT_EQ(marked->GetCount(), 3);
    // View order, whatever the click order.
    std::vector<int> recNos;
    // Converts each mark to a record number through its view index plus 1.
    for (int i = 0; i < marked->GetCount(); ++i) recNos.push_back(grid->DataSet()->viewIndexOf(marked->GetItem(i)) + 1);
    EXPECT_EQ(recNos, (std::vector<int>{2, 3, 5}));
    // The window walks them from the last and deletes each.
    for (auto it = recNos.rbegin(); it != recNos.rend(); ++it) grid->DeleteRecord(*it);
    QStringList left;
    for (int r = 0; r < grid->GetRecordCount(); ++r) left << grid->ShownText(r, 0);
    EXPECT_EQ(left, (QStringList{"r1", "r4", "r6"}));

    // Shift extends from the anchor; Esc clears.
    load(6);
    pressRow(1);
    // Shift extends from the row pressed before, so view rows 1 to 3 are marked.
    pressRow(3, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(grid->SelectedRows()->GetCount(), 3);
    // Shift+Down adds one more row.
    key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(grid->SelectedRows()->GetCount(), 4);
    key(Qt::Key_Escape);
    EXPECT_EQ(grid->SelectedRows()->GetCount(), 0);
}

// Each title click sorts anew and keeps the record number the operator was
// on: the first row stays current, whichever row the sort puts there.
TEST_F(GridInput, TitleClicksKeepTheRecordNumberThroughEachSort) {
    load({5, 1, 9, 3});
    pressRow(0);
    ASSERT_EQ(recNo(), 1);
    struct Step {
        TSortMarkerEh marker;
        double firstRate;
    };
    // Rates load as 5, 1, 9, 3. Ascending puts 1 first, descending puts 9 first, no sort restores
    // the load order with 5 first, and then the cycle starts again.
    const Step steps[] = {{smUpEh, 1}, {smDownEh, 9}, {smNoneEh, 5}, {smUpEh, 1}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.firstRate);
        pressTitle(1, Qt::LeftButton);
        EXPECT_EQ(grid->Columns()->GetColumn(1)->Title()->SortMarker(), step.marker);
        EXPECT_EQ(recNo(), 1);
        EXPECT_EQ(grid->DataSet()->value(QStringLiteral("rate")), QVariant(step.firstRate));
    }
    // From the third record too: a sort keeps the number, not the row.
    pressRow(2);
    pressTitle(1, Qt::LeftButton);
    EXPECT_EQ(recNo(), 3);
    EXPECT_EQ(grid->DataSet()->value(QStringLiteral("rate")), QVariant(3.0));
}

// Reading the bounds of the marked rows walks them, so the last marked row
// is current afterwards, as the windows that read them expect.
TEST_F(GridInput, ReadingTheSelectionBoundsLeavesTheLastMarkedRowCurrent) {
    load(6);
    grid->setOptions(grid->Options() | dgMultiSelect | dgRowSelect);
    key(Qt::Key_Escape); // nothing marked yet
    // Marks records 5 and 2; the last press leaves record 2 current.
    for (int row : {4, 1}) pressRow(row, Qt::LeftButton, Qt::ControlModifier);
    ASSERT_EQ(recNo(), 2);
    // Returns the first marked record but walks the marks, leaving record 5 current.
    EXPECT_EQ(grid->SelBeginRow(), 2);
    EXPECT_EQ(recNo(), 5);
    // Adds record 4 to the marks and makes it current.
    pressRow(3, Qt::LeftButton, Qt::ControlModifier);
    ASSERT_EQ(recNo(), 4);
    // SelEndRow also walks the marks and ends on record 5.
    EXPECT_EQ(grid->SelEndRow(), 5);
    EXPECT_EQ(recNo(), 5);
    // The begin row found earlier stays readable as the grid's _SelBeginRow property.
    EXPECT_EQ(grid->property("_SelBeginRow").toInt(), 2);
    // Nothing marked: -1, and the current row stays.
    key(Qt::Key_Escape);
    pressRow(0);
    key(Qt::Key_Escape);
    ASSERT_EQ(grid->SelectedRows()->GetCount(), 0);
    // With nothing marked, SelEndRow gives -1 and leaves record 1 current.
    EXPECT_EQ(grid->SelEndRow(), -1);
    EXPECT_EQ(recNo(), 1);
}

TEST_F(GridInput, MenusCarryTheirItemsInOrder) {
    load(2);
    // Separators read as "-", so this checks the order of items and where the groups break.
    EXPECT_EQ(captions(grid->RecordMenu()),
              (QStringList{"删除(&D)", "复制(&C)", "-", "上移(&U)", "下移(&D)", "-", "显示合计行(&S)", "-", "导航", "-",
                           "另存为"}));
    EXPECT_EQ(captions(grid->ColumnMenu()),
              (QStringList{"对齐方式", "-", "排序特性", "-", "统计特性", "-", "列隐藏(&H)", "列显示特性(&S)", "-",
                           "重命名(&R)", "精度设置(&D)", "自动调整列宽(&A)", "-", "显示金额线(&C)", "-", "格式保存(&S)"}));
    // The Excel export item is found by caption even though it is not among the record menu's
    // top-level items.
    ASSERT_NE(grid->MenuItem(QStringLiteral("Execl 文件(&E)")), nullptr);
    // The delete and order items start hidden; showing the order items makes both move items
    // visible.
    EXPECT_FALSE(grid->DelMuVisible());
    EXPECT_FALSE(grid->OrderVisible());
    grid->set_OrderVisible(true);
    EXPECT_TRUE(grid->MoveUpMuVisible() && grid->MoveDownMuVisible());

    // A text column may be summed but only shows the caption or nothing.
    pressTitle(0, Qt::RightButton);
    // For the text column the sum item is disabled, the plain footer item is checked and the
    // precision item is disabled.
    EXPECT_FALSE(grid->MenuItem(QStringLiteral("合计列"))->isEnabled());
    EXPECT_TRUE(grid->MenuItem(QStringLiteral("一般列"))->isChecked());
    EXPECT_FALSE(grid->MenuItem(QStringLiteral("精度设置(&D)"))->isEnabled());
    // The caption is matched with its trailing space. Triggering it gives column 0 a static footer
    // text.
    grid->MenuItem(QStringLiteral("'合计'显示 "))->trigger();
    EXPECT_EQ(grid->Columns()->GetColumn(0)->Footer()->ValueType(), fvtStaticText);
    EXPECT_EQ(grid->Columns()->GetColumn(0)->Footer()->Value(), QStringLiteral("合计"));

    // Menu sorts keep the other column's sort and tell the window.
    QSignalSpy sorted(grid.get(), &TDBGridQv::OnSortChanged);
    // Descending on column 0, which is still the menu column, then ascending on column 1.
    // OrderFlag gives 1 and 2 in that sequence, one OnSortChanged each, the last naming the rate
    // field.
    grid->MenuItem(QStringLiteral("降序"))->trigger();
    pressTitle(1, Qt::RightButton);
    EXPECT_TRUE(grid->MenuItem(QStringLiteral("精度设置(&D)"))->isEnabled());
    grid->MenuItem(QStringLiteral("升序"))->trigger();
    EXPECT_EQ(grid->Columns()->GetColumn(0)->OrderFlag, 1);
    EXPECT_EQ(grid->Columns()->GetColumn(1)->OrderFlag, 2);
    ASSERT_EQ(sorted.count(), 2);
    EXPECT_EQ(sorted.last().at(0).toString(), QStringLiteral("rate"));
    // With code sorted descending first, r2 comes before r1.
    EXPECT_EQ(grid->ShownText(0, 0), QStringLiteral("r2"));

    // Without a menu column the column items do nothing.
    pressRow(0);
    grid->MenuItem(QStringLiteral("列隐藏(&H)"))->trigger();
    EXPECT_TRUE(grid->Columns()->GetColumn(1)->Visible());
    QSignalSpy save(grid.get(), &TDBGridQv::OnFormatSave);
    grid->MenuItem(QStringLiteral("格式保存(&S)"))->trigger();
    EXPECT_EQ(save.count(), 1);

    grid->MenuItem(QStringLiteral("显示合计行(&S)"))->trigger();
    EXPECT_GT(grid->FooterRowCount(), 0);
    // aboutToShow refreshes the check on the footer item from the grid's current state.
    Q_EMIT grid->RecordMenu()->aboutToShow();
    EXPECT_TRUE(grid->MenuItem(QStringLiteral("显示合计行(&S)"))->isChecked());
}

TEST_F(GridInput, RenameAndPrecisionAskAgainUntilTheInputIsValid) {
    load(2);
    pressTitle(1, Qt::RightButton);
    // The empty name is refused with an error box and the box asks again. The input box opens
    // filled with the current caption.
    fake->inputAnswers = {QStringLiteral(""), QStringLiteral("利率")};
    grid->MenuItem(QStringLiteral("重命名(&R)"))->trigger();
    EXPECT_EQ(grid->Columns()->GetColumn(1)->Title()->Caption(), QStringLiteral("利率"));
    ASSERT_EQ(fake->messages.size(), 1);
    EXPECT_EQ(fake->messages[0].caption, QStringLiteral("错误"));
    EXPECT_EQ(fake->messages[0].text, QStringLiteral("列名不可以为空，请重新输入!"));
    EXPECT_EQ(fake->inputRequests[0].caption, QStringLiteral("重命名"));
    EXPECT_EQ(fake->inputRequests[0].text, QStringLiteral("比率"));

    fake->messages.clear();
    fake->inputRequests.clear();
    // Each bad answer raises its own message and asks again: "x" is not a number, -1 is below 0,
    // and 5 exceeds the column's precision of 4. " 3 " is accepted after trimming.
    fake->inputAnswers = {QStringLiteral("x"), QStringLiteral("-1"), QStringLiteral("5"), QStringLiteral(" 3 ")};
    grid->MenuItem(QStringLiteral("精度设置(&D)"))->trigger();
    EXPECT_EQ(grid->Columns()->GetColumn(1)->DispPrecision, 3);
    ASSERT_EQ(fake->messages.size(), 3);
    EXPECT_EQ(fake->messages[0].text, QStringLiteral("设置值需为数字, 请重新输入!"));
    EXPECT_EQ(fake->messages[1].text, QStringLiteral("精度不能小于0,  请重新输入!"));
    EXPECT_EQ(fake->messages[2].text, QStringLiteral("设置值不能超过最大值：4,   请重新输入!"));
    EXPECT_EQ(fake->inputRequests[0].caption, QStringLiteral("精度设置，最大精度：4"));
    // The precision box opens filled with the display precision from the definition, 2.
    EXPECT_EQ(fake->inputRequests[0].text, QStringLiteral("2"));
    // Rate 1 is now shown with three decimals.
    EXPECT_EQ(grid->ShownText(0, 1), QStringLiteral("1.000"));

    // A cancelled box changes nothing.
    grid->MenuItem(QStringLiteral("精度设置(&D)"))->trigger();
    EXPECT_EQ(grid->Columns()->GetColumn(1)->DispPrecision, 3);
}

TEST_F(GridInput, ColumnDialogListsDisplayableColumnsAndAppliesOnlyOnOk) {
    struct Case {
        const char* caption;
        const char* listed;
    };
    // The text after the last bar is taken with a trailing bar ignored, so "a|b|" lists "b|". A
    // caption without a bar is kept whole.
    for (const Case& c : {Case{"a|b|", "b|"}, Case{"a|b", "b"}, Case{"ab", "ab"}, Case{"x|y|z", "z"}})
        EXPECT_EQ(TDBGridQv::TextAfterLastBar(QString::fromUtf8(c.caption)), QString::fromUtf8(c.listed)) << c.caption;

    load(1);
    TDesignQv_frm dialog;
    grid->FillColumnDialog(dialog);
    // Only code and rate are listed; chk is left out.
    ASSERT_EQ(dialog.ItemsCount(), 2); // the check column is not displayable
    EXPECT_EQ(dialog.ColumnIndexOf(1), 1);
    EXPECT_TRUE(dialog.IsColumnChecked(0));
    dialog.SetColumnChecked(0, false);
    // Applying the cleared tick hides column 0; the check column, not in the dialog, stays
    // visible.
    grid->ApplyColumnDialog(dialog);
    EXPECT_FALSE(grid->Columns()->GetColumn(0)->Visible());
    EXPECT_TRUE(grid->Columns()->GetColumn(2)->Visible());

    // Any number of lines.
    TDesignQv_frm many;
    for (int i = 0; i < 300; ++i) many.AddColumn(QString::number(i), i, i % 2 == 0);
    EXPECT_EQ(many.ItemsCount(), 300);
    EXPECT_EQ(many.ColumnIndexOf(299), 299);
    EXPECT_FALSE(many.IsColumnChecked(299));
    EXPECT_EQ(many.ColumnIndexOf(300), -1);
}

TEST_F(GridInput, ColumnDialogFromTheMenuAppliesItsTicksOnOkAndDropsThemOnCancel) {
    struct Case {
        const char* button;
        bool applied;
    };
    for (const Case& c : {Case{"确定", true}, Case{"取消", false}}) {
        SCOPED_TRACE(c.button);
        load(2);
        grid->Columns()->GetColumn(1)->setVisible(false);
        bool answered = false;
        // The dialog is modal: it is worked from inside its own loop.
        QTimer::singleShot(0, grid.get(), [&] {
            auto* dialog = qobject_cast<TDesignQv_frm*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("列显示特性设计"));
            ASSERT_EQ(dialog->ItemsCount(), 2);
            dialog->SetColumnChecked(0, false);
            dialog->SetColumnChecked(1, true);
            // Ticked back and forth: only the last state counts.
            dialog->SetColumnChecked(0, true);
            dialog->SetColumnChecked(0, false);
            // Clicks the button whose text matches the case.
            for (QPushButton* b : dialog->findChildren<QPushButton*>())
                if (b->text() == QString::fromUtf8(c.button)) {
                    answered = true;
                    QTest::mouseClick(b, Qt::LeftButton);
                }
            // If no button matched, reject() ends the modal loop and the later EXPECT reports the
            // miss.
            if (!answered) dialog->reject();
        });
        grid->MenuItem(QStringLiteral("列显示特性(&S)"))->trigger();
        EXPECT_TRUE(answered);
        // OK hides column 0 and shows column 1; Cancel leaves them as before the dialog.
        EXPECT_EQ(grid->Columns()->GetColumn(0)->Visible(), !c.applied);
        EXPECT_EQ(grid->Columns()->GetColumn(1)->Visible(), c.applied);
        // The view's hidden state follows the column settings.
        EXPECT_EQ(grid->isColumnHidden(0), c.applied);
        EXPECT_EQ(grid->isColumnHidden(1), !c.applied);
        EXPECT_TRUE(grid->Columns()->GetColumn(2)->Visible()); // not in the dialog
        // Column 0 is shown again because load does not reset column visibility between passes.
        grid->Columns()->GetColumn(0)->setVisible(true);
    }
}

TEST_F(GridInput, LayoutChangedByTheColumnMenuSurvivesASaveAndReload) {
    load(2);
    // The layout goes where a list window keeps it: the server file store.
    QTemporaryDir store;
    // The store name uses backslashes while the file on disk sits under the temporary directory's
    // forward-slash path; both refer to the same file.
    const QString name = QStringLiteral("Console\\RunTimeData\\grid\\grd_t.txt");
    const QString onDisk = store.path() + QStringLiteral("/Console/RunTimeData/grid/grd_t.txt");
    QDir(store.path()).mkpath(QStringLiteral("Console/RunTimeData/grid"));
    {
        QFile f(onDisk);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // An existing file is written first so the save has something to replace.
        f.write("old");
    }
    TQvParameters bag;
    // SvrPath is given with a trailing slash.
    bag.SetParam(QStringLiteral("SvrPath"), QString(store.path() + u'/'));
    const QVariant env = bag.GetData();
    QByteArray saved;
    // A window saves the layout from OnFormatSave; this handler does the same into the temporary
    // store.
    QObject::connect(grid.get(), &TDBGridQv::OnFormatSave, [&] {
        QVariant out;
        grid->SaveGridDefinition(out);
        saved = out.toByteArray();
        EXPECT_TRUE(SaveServerFile(env, name, saved));
    });
    pressTitle(1, Qt::RightButton);
    // The two answers feed the rename and precision boxes, in that order.
    fake->inputAnswers = {QStringLiteral("利率"), QStringLiteral("3")};
    grid->MenuItem(QStringLiteral("重命名(&R)"))->trigger();
    grid->MenuItem(QStringLiteral("精度设置(&D)"))->trigger();
    grid->MenuItem(QStringLiteral("右齐"))->trigger();
    grid->MenuItem(QStringLiteral("降序"))->trigger();
    grid->MenuItem(QStringLiteral("合计列"))->trigger();
    // Width is set directly, since the menu has no width item.
    grid->Columns()->GetColumn(1)->setWidth(133);
    pressTitle(0, Qt::RightButton);
    // Column 0 is hidden through the column menu.
    grid->MenuItem(QStringLiteral("列隐藏(&H)"))->trigger();
    grid->MenuItem(QStringLiteral("格式保存(&S)"))->trigger();
    ASSERT_FALSE(saved.isEmpty());

    // As after a restart: a new grid reads the stored file.
    grid.reset();
    QVariant stored;
    ASSERT_TRUE(LoadServerFile(env, name, stored));
    EXPECT_EQ(stored.toByteArray(), saved);
    TDBGridQv again;
    again.LoadGridDefinition(stored);
    ASSERT_EQ(again.Columns()->Count(), 3);
    const TColumnQv* code = again.Columns()->GetColumn(0);
    const TColumnQv* rate = again.Columns()->GetColumn(1);
    EXPECT_FALSE(code->Visible());
    EXPECT_EQ(rate->Title()->Caption(), QStringLiteral("利率"));
    EXPECT_EQ(rate->DispPrecision, 3);
    EXPECT_EQ(rate->Alignment(), taRightJustify);
    // Descending was the only sort given, and it reloads as OrderFlag 1.
    EXPECT_EQ(rate->OrderFlag, 1);
    EXPECT_EQ(rate->Footer()->ValueType(), fvtSum);
    EXPECT_EQ(rate->Width(), 133);
}

TEST_F(GridInput, OneSizedRowSizesAllAndABorderDoubleClickFitsTheColumn) {
    load(3);
    grid->setRowSizingAllowed(true);
    // The section size includes one pixel of line, so 31 gives a row height of 30. Every row takes
    // it, and row 0 is 31 too.
    grid->verticalHeader()->resizeSection(1, 31); // 30 and its line
    EXPECT_EQ(grid->RowHeight(), 30);
    EXPECT_EQ(grid->DefaultRowHeight(), 30);
    EXPECT_EQ(grid->verticalHeader()->sectionSize(0), 31);

    TColumnQv* rate = grid->Columns()->GetColumn(1);
    rate->setWidth(5);
    // Only with its switch.
    Q_EMIT grid->horizontalHeader()->sectionHandleDoubleClicked(1);
    EXPECT_EQ(rate->Width(), 5);
    grid->setOptionsEh(grid->OptionsEh() | dghDblClickOptimizeColWidth);
    Q_EMIT grid->horizontalHeader()->sectionHandleDoubleClicked(1);
    const QFontMetrics fm(grid->TitleFont());
    // With the option on, the width covers both the title text and the third row's shown value,
    // each with 4 pixels to spare.
    EXPECT_GE(rate->Width(), fm.horizontalAdvance(QStringLiteral("比率")) + 4);
    EXPECT_GE(rate->Width(), QFontMetrics(grid->font()).horizontalAdvance(grid->ShownText(2, 1)) + 4);
}

} // namespace
