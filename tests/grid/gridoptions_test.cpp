// The grid's own switches (OptionsEh), each turning its behaviour on and
// off; the incremental search and the find dialog; and the column's widths,
// pictures and marks that the grid reads.
#include "core/ui/services.h"
#include "grid/dbgridqv.h"
#include "grid/gridfinddialog.h"
#include "grid/gridfooterstrip.h"
#include "grid/gridheaders.h"
#include "grid/gridinplaceedit.h"
#include "tests/grid/gridtest.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using gridtest::col;
using qv::FieldDef;
using qv::FieldKind;

namespace {

using gridtest::s;

// A list grid of code, name and amount on screen, rows in code order.
class GridOptions : public ::testing::Test {
protected:
    void SetUp() override {
        const QString columns = col({{"name", "code"}, {"label", "编号"}, {"datatype", "字符"}, {"length", "20"}}) +
                                col({{"name", "name"}, {"label", "名称"}, {"datatype", "字符"}, {"length", "40"}}) +
                                col({{"name", "qty"}, {"label", "数量"}, {"datatype", "整形"}});
        grid = std::make_unique<TDBGridQv>();
        grid->resize(500, 300);
        grid->LoadGridDefinition(gridtest::definition(columns, QStringLiteral("select $Columns from t")));
        grid->setOptions(dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines | dgRowSelect |
                         dgAlwaysShowSelection | dgMultiSelect);
        grid->LoadRecordset(qv::toVariant(gridtest::rows(
            {FieldDef(QStringLiteral("code"), FieldKind::Text, 20), FieldDef(QStringLiteral("name"), FieldKind::Text, 40),
             FieldDef(QStringLiteral("qty"), FieldKind::Integer)},
            {{QStringLiteral("A01"), QStringLiteral("apple"), 1},
             {QStringLiteral("A02"), QStringLiteral("Banana"), 2},
             {QStringLiteral("B01"), QStringLiteral("bean"), 3},
             {QStringLiteral("B02"), s("北京"), 4},
             {QStringLiteral("C01"), QStringLiteral("cherry"), 5}})));
        grid->SetViewEmpty(false);
        grid->SetCurrentRecNo(1);
        grid->show();
        QApplication::processEvents();
    }
    void key(int k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(grid.get(), Qt::Key(k), m); }
    void type(const QString& text) { QTest::keyClicks(grid.get(), text); }
    int recNo() { return grid->GetCurrentRecNo(); }
    void later(int ms) { fake->clock = fake->clock.addMSecs(ms); }
    QImage shot(QWidget* w) { return w->grab().toImage(); }

    qv::ScopedScriptedServices fake;
    std::unique_ptr<TDBGridQv> grid;
};

TEST_F(GridOptions, StartWithTheirDeclaredDefaults) {
    EXPECT_EQ(grid->OptionsEh(), unsigned(dghFixed3D | dghHighlightFocus | dghClearSelection | dghDialogFind));
    EXPECT_FALSE(grid->Columns()->MultiSortMarking());
    grid->setOptionsEh(grid->OptionsEh() | dghMultiSortMarking);
    EXPECT_TRUE(grid->Columns()->MultiSortMarking());
}

TEST_F(GridOptions, IncrementalSearchFollowsTypingInTheCurrentColumn) {
    grid->SetCurrentColumn(1);
    // Off: typing moves nothing in a list.
    type(QStringLiteral("b"));
    EXPECT_EQ(recNo(), 1);
    EXPECT_FALSE(grid->InIncSearch());
    grid->setOptionsEh(grid->OptionsEh() | dghIncSearch);
    // The first row whose text begins with the typed text, ignoring letter case.
    type(QStringLiteral("b"));
    EXPECT_EQ(recNo(), 2);
    EXPECT_TRUE(grid->InIncSearch());
    EXPECT_EQ(grid->IncSearchText(), "B"); // the row's own letter
    type(QStringLiteral("e"));
    EXPECT_EQ(recNo(), 3);
    EXPECT_EQ(grid->IncSearchText(), "be");
    // A text found nowhere moves nothing and is not kept.
    type(QStringLiteral("x"));
    EXPECT_EQ(recNo(), 3);
    EXPECT_EQ(grid->IncSearchText(), "be");
    key(Qt::Key_Backspace);
    EXPECT_EQ(grid->IncSearchText(), "b");
    // Ctrl+Enter and Ctrl+Shift+Enter: the next and the previous match.
    key(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(recNo(), 3);
    key(Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(recNo(), 2);
    // By the clock: a pause of 1500 ms ends the search, the next character starts anew.
    later(1499);
    type(QStringLiteral("a"));
    EXPECT_EQ(grid->IncSearchText(), "Ba");
    later(1500);
    type(QStringLiteral("c"));
    EXPECT_EQ(recNo(), 5);
    EXPECT_EQ(grid->IncSearchText(), "c");
    // Esc ends it; so does a move by other means.
    key(Qt::Key_Escape);
    EXPECT_FALSE(grid->InIncSearch());
    type(QStringLiteral("a"));
    EXPECT_EQ(recNo(), 1);
    key(Qt::Key_Down);
    EXPECT_FALSE(grid->InIncSearch());
}

TEST_F(GridOptions, CtrlFStartsASearchWithoutPauseOrOpensTheFindDialog) {
    grid->SetCurrentColumn(1);
    QStringList dialogs;
    fake->onDialog = [&](QDialog& d) {
        dialogs << d.windowTitle();
        return 0;
    };
    key(Qt::Key_F, Qt::ControlModifier); // dghDialogFind alone: the dialog
    EXPECT_EQ(dialogs, QStringList{s("查找")});
    grid->setOptionsEh(grid->OptionsEh() | dghIncSearch);
    key(Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(grid->InIncSearch());
    type(QStringLiteral("ch"));
    later(5000);
    type(QStringLiteral("e"));
    EXPECT_EQ(grid->IncSearchText(), "che"); // no pause limit
    key(Qt::Key_F, Qt::ControlModifier);      // during a search: ends it, opens the dialog
    EXPECT_FALSE(grid->InIncSearch());
    EXPECT_EQ(dialogs.size(), 2);
    grid->setOptionsEh(dghIncSearch);
    key(Qt::Key_F, Qt::ControlModifier);
    key(Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(grid->InIncSearch());
    EXPECT_EQ(dialogs.size(), 2);
}

TEST_F(GridOptions, PreferIncSearchTypesIntoTheSearchOfAnEditingGrid) {
    grid->setOptions(dgEditing | dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines | dgTabs);
    grid->SetCurrentColumn(1);
    grid->setOptionsEh(grid->OptionsEh() | dghIncSearch);
    // An editable cell takes the typing as usual.
    type(QStringLiteral("c"));
    EXPECT_NE(grid->viewport()->findChild<TDBGridInplaceEdit*>(), nullptr);
    EXPECT_EQ(recNo(), 1);
    QTest::keyClick(grid->viewport()->findChild<TDBGridInplaceEdit*>(), Qt::Key_Escape);
    grid->setOptionsEh(grid->OptionsEh() | dghPreferIncSearch);
    type(QStringLiteral("c"));
    EXPECT_EQ(recNo(), 5);
    EXPECT_TRUE(grid->InIncSearch());
}

TEST_F(GridOptions, TheFindDialogSearchesAColumnOrAllForwardOrBackWholeOrPart) {
    TDBGridQvFindDlg* dialog = nullptr;
    fake->onDialog = [&](QDialog& d) {
        dialog = qobject_cast<TDBGridQvFindDlg*>(&d);
        return 0;
    };
    // A grouped title is listed by its own part, as the menus list it.
    grid->Columns()->GetColumn(1)->Title()->setCaption(s("合同|名称"));
    grid->ShowFindDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->ColumnBox()->count(), 4); // 所有列 and the three columns
    EXPECT_EQ(dialog->ColumnBox()->itemText(0), s("所有列"));
    EXPECT_EQ(dialog->ColumnBox()->itemText(2), s("名称"));
    const struct {
        const char* text;
        int column; // choice in the dialog: 0 every column
        int match;  // 0 part, 1 whole, 2 start
        int direction;
        int from;
        int expected; // record found, 0 none
    } cases[] = {
        {"an", 0, 0, 0, 1, 2},     // "Banana", in any column, a part
        {"an", 0, 0, 1, 2, 3},     // upward from 2, round the end: "bean"
        {"BEAN", 2, 1, 0, 1, 3},   // whole, ignoring letter case
        {"bea", 2, 1, 0, 1, 0},    // not whole
        {"02", 1, 2, 0, 1, 0},     // the codes do not begin with it
        {"02", 1, 0, 0, 2, 4},     // a part: after row 2, so B02
        {"4", 0, 1, 0, 1, 4},      // the quantity column too
        {"北", 2, 2, 0, 5, 4},     // from the last row round to the start
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        grid->SetCurrentRecNo(c.from);
        dialog->TextEdit()->setText(s(c.text));
        dialog->ColumnBox()->setCurrentIndex(c.column);
        dialog->MatchBox()->setCurrentIndex(c.match);
        dialog->DirectionBox()->setCurrentIndex(c.direction);
        const int messages = int(fake->messages.size());
        dialog->FindButton()->click();
        EXPECT_EQ(recNo(), c.expected ? c.expected : c.from);
        EXPECT_EQ(int(fake->messages.size()), messages + (c.expected ? 0 : 1));
    }
    EXPECT_EQ(fake->messages.last().text, s("没有找到“02”。"));
    // The column found becomes current.
    grid->SetCurrentRecNo(1);
    dialog->TextEdit()->setText(QStringLiteral("5"));
    dialog->ColumnBox()->setCurrentIndex(0);
    dialog->MatchBox()->setCurrentIndex(1);
    dialog->FindButton()->click();
    EXPECT_EQ(grid->currentIndex().column(), 2);
}

TEST_F(GridOptions, EnterAsTabMovesOnAndPosts) {
    grid->setOptions(dgEditing | dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines | dgTabs);
    grid->SetCurrentColumn(0);
    key(Qt::Key_Return);
    EXPECT_EQ(grid->currentIndex().column(), 0);
    grid->setOptionsEh(grid->OptionsEh() | dghEnterAsTab);
    key(Qt::Key_Return);
    EXPECT_EQ(grid->currentIndex().column(), 1);
    // In the editor: the text goes in, the grid moves on and the row is posted.
    key(Qt::Key_F2);
    auto* edit = grid->viewport()->findChild<TDBGridInplaceEdit*>();
    ASSERT_TRUE(edit);
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("pear"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(grid->currentIndex().column(), 2);
    EXPECT_EQ(grid->DataSet()->state(), qv::EditState::Browse);
    EXPECT_EQ(grid->ShownText(0, 1), "pear");
    // Past the last column: the next row's first.
    key(Qt::Key_Return);
    EXPECT_EQ(recNo(), 2);
    EXPECT_EQ(grid->currentIndex().column(), 0);
}

TEST_F(GridOptions, ClearSelectionDecidesWhetherMovesKeepTheMarkedRows) {
    grid->SelectRow(3, true);
    grid->SelectRow(4, true);
    ASSERT_GE(grid->SelectedRows()->GetCount(), 2);
    key(Qt::Key_Down);
    EXPECT_EQ(grid->SelectedRows()->GetCount(), 1);
    grid->setOptionsEh(grid->OptionsEh() & ~dghClearSelection);
    grid->SelectRow(4, true);
    grid->SelectRow(5, true);
    const int marked = grid->SelectedRows()->GetCount();
    key(Qt::Key_Up);
    key(Qt::Key_PageDown);
    EXPECT_EQ(grid->SelectedRows()->GetCount(), marked);
}

TEST_F(GridOptions, HighlightsFollowFocusAndRowHighlight) {
    grid->setOptions(dgTitles | dgIndicator | dgColLines | dgRowLines | dgTabs); // cells, not rows
    grid->SetCurrentRecNo(2);
    grid->SetCurrentColumn(1);
    QApplication::setActiveWindow(grid.get());
    grid->setFocus();
    ASSERT_TRUE(grid->hasFocus());
    const QColor highlight = grid->palette().color(QPalette::Highlight);
    auto background = [&](int row, int column) {
        const QRect r = grid->visualRect(grid->Model()->index(row, column));
        return QColor(shot(grid->viewport()).pixel(r.left() + 1, r.top() + 1));
    };
    const QColor other = background(0, 0);
    // The focused grid highlights its current cell only with dghHighlightFocus.
    EXPECT_EQ(background(1, 1), highlight);
    // The current row's other cells only with dghRowHighlight.
    EXPECT_EQ(background(1, 0), background(3, 0));
    grid->setOptionsEh(grid->OptionsEh() | dghRowHighlight);
    EXPECT_NE(background(1, 0), background(3, 0));
    EXPECT_EQ(background(0, 0), other);
    grid->setOptionsEh(grid->OptionsEh() & ~(dghHighlightFocus | dghRowHighlight));
    EXPECT_NE(background(1, 1), highlight);
    EXPECT_EQ(background(1, 0), background(3, 0));
}

TEST_F(GridOptions, ThreeDFramesEachByTheirSwitch) {
    grid->set_UseSumRow(true);
    grid->setFooterRowCount(1);
    grid->setFrozenCols(1);
    grid->ApplyLayout();
    QApplication::processEvents();
    const QRgb white = qRgb(255, 255, 255);
    // The top left pixel inside each kind of cell is the frame's light edge when raised.
    auto titleCorner = [&] {
        QHeaderView* h = grid->horizontalHeader();
        return shot(h->viewport()).pixel(h->sectionViewportPosition(1), 0);
    };
    auto dataCorner = [&](int column) {
        const QRect r = grid->visualRect(grid->Model()->index(1, column));
        return shot(grid->viewport()).pixel(r.topLeft());
    };
    EXPECT_EQ(titleCorner(), white);
    EXPECT_NE(dataCorner(1), white);
    EXPECT_NE(dataCorner(0), white);
    grid->setOptionsEh(grid->OptionsEh() & ~dghFixed3D);
    EXPECT_NE(titleCorner(), white);
    grid->setOptionsEh(grid->OptionsEh() | dghData3D);
    EXPECT_EQ(dataCorner(1), white);
    grid->setOptionsEh((grid->OptionsEh() & ~dghData3D) | dghFrozen3D);
    EXPECT_EQ(dataCorner(0), white);
    EXPECT_NE(dataCorner(1), white);
    // Footer cells (on a footer colour of their own).
    grid->setFooterColor(QColor(200, 200, 200));
    TGridFooterStrip* strip = grid->FooterStrip();
    const int indicator = grid->IndicatorHeader()->width();
    auto footerCorner = [&] {
        return shot(strip).pixel(indicator + grid->horizontalHeader()->sectionViewportPosition(1),
                                 strip->FooterRowRect(0).top());
    };
    EXPECT_NE(footerCorner(), white);
    grid->setOptionsEh(grid->OptionsEh() | dghFooter3D);
    EXPECT_EQ(footerCorner(), white);
}

TEST_F(GridOptions, ColumnSizingWithALineOrLive) {
    QHeaderView* h = grid->horizontalHeader();
    const int before = grid->Columns()->GetColumn(0)->Width();
    const QPoint border(h->sectionViewportPosition(0) + h->sectionSize(0), h->height() / 2);
    // Without dghTraceColSizing a line follows the mouse; the width changes when it is let go.
    QTest::mousePress(h->viewport(), Qt::LeftButton, {}, border);
    QMouseEvent move(QEvent::MouseMove, QPointF(border + QPoint(30, 0)), h->viewport()->mapToGlobal(QPointF(border + QPoint(30, 0))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(h->viewport(), &move);
    EXPECT_EQ(grid->Columns()->GetColumn(0)->Width(), before);
    auto* title = static_cast<TGridTitleHeader*>(h);
    ASSERT_TRUE(title->SizingLine());
    EXPECT_TRUE(title->SizingLine()->isVisible());
    QTest::mouseRelease(h->viewport(), Qt::LeftButton, {}, border + QPoint(30, 0));
    EXPECT_EQ(grid->Columns()->GetColumn(0)->Width(), before + 30);
    EXPECT_FALSE(title->SizingLine()->isVisible());
    // With it the column follows the mouse.
    grid->setOptionsEh(grid->OptionsEh() | dghTraceColSizing);
    const QPoint border2(h->sectionViewportPosition(0) + h->sectionSize(0), h->height() / 2);
    QTest::mousePress(h->viewport(), Qt::LeftButton, {}, border2);
    QMouseEvent move2(QEvent::MouseMove, QPointF(border2 + QPoint(-20, 0)),
                      h->viewport()->mapToGlobal(QPointF(border2 + QPoint(-20, 0))), Qt::NoButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(h->viewport(), &move2);
    EXPECT_EQ(grid->Columns()->GetColumn(0)->Width(), before + 10);
    QTest::mouseRelease(h->viewport(), Qt::LeftButton, {}, border2 + QPoint(-20, 0));
}

TEST_F(GridOptions, FittedWidthsGiveASizedColumnsChangeToTheRight) {
    grid->setAutoFitColWidths(true);
    QApplication::processEvents();
    QHeaderView* h = grid->horizontalHeader();
    const int w0 = h->sectionSize(0), w1 = h->sectionSize(1), w2 = h->sectionSize(2);
    h->resizeSection(0, w0 + 30);
    // The right neighbour gives the room.
    EXPECT_EQ(h->sectionSize(1), w1 - 30);
    EXPECT_EQ(h->sectionSize(2), w2);
    h->resizeSection(0, w0);
    grid->setOptionsEh(grid->OptionsEh() | dghResizeWholeRightPart);
    const int r1 = h->sectionSize(1), r2 = h->sectionSize(2);
    h->resizeSection(0, w0 + 30);
    // Both on the right give it, in proportion, and the sum stays.
    EXPECT_LT(h->sectionSize(1), r1);
    EXPECT_LT(h->sectionSize(2), r2);
    EXPECT_EQ(h->sectionSize(1) + h->sectionSize(2), r1 + r2 - 30);
}

TEST_F(GridOptions, FitRowHeightToTextMakesWholeLines) {
    const QFontMetrics fm(grid->font());
    const int base = fm.boundingRect(QStringLiteral("Wg")).height() + 3;
    const int line = fm.height() + fm.leading();
    grid->setRowHeight(base + line + line / 4); // a line and a quarter above the text
    EXPECT_EQ(grid->DefaultRowHeight(), base + line + line / 4);
    grid->setOptionsEh(grid->OptionsEh() | dghFitRowHeightToText);
    EXPECT_EQ(grid->DefaultRowHeight(), base + line);
    EXPECT_EQ(grid->RowLines(), 1);
    grid->setRowLines(0);
    grid->setRowHeight(base + line + 3 * line / 4); // more than half a line over: up
    EXPECT_EQ(grid->DefaultRowHeight(), base + 2 * line);
}

TEST_F(GridOptions, AutoSortMarkingSortsByTheMarkedTitles) {
    QHeaderView* h = grid->horizontalHeader();
    auto click = [&](int column, Qt::KeyboardModifiers m = {}) {
        QTest::mouseClick(h->viewport(), Qt::LeftButton, m,
                          QPoint(h->sectionViewportPosition(column) + h->sectionSize(column) / 2, h->height() / 2));
    };
    auto codes = [&] {
        QStringList out;
        for (int r = 0; r < grid->Model()->rowCount(); ++r) out << grid->ShownText(r, 0);
        return out;
    };
    grid->setOptionsEh(grid->OptionsEh() | dghAutoSortMarking | dghMultiSortMarking);
    QSignalSpy titleClicks(grid.get(), &TDBGridQv::OnTitleBtnClick);
    click(1); // down: descending by name
    EXPECT_EQ(titleClicks.count(), 1);
    EXPECT_EQ(codes(), (QStringList{"C01", "B01", "A02", "A01", "B02"}));
    // With Ctrl the markers add up; the sort waits for Ctrl to be let go.
    grid->Columns()->GetColumn(1)->Title()->setSortMarker(smNoneEh);
    click(2, Qt::ControlModifier);
    click(2, Qt::ControlModifier); // up: ascending
    click(0, Qt::ControlModifier);
    EXPECT_EQ(grid->Columns()->SortMarkedColumns().size(), 2u);
    EXPECT_EQ(codes().first(), "C01");
    QTest::keyRelease(grid.get(), Qt::Key_Control);
    EXPECT_EQ(codes(), (QStringList{"A01", "A02", "B01", "B02", "C01"}));
    EXPECT_EQ(grid->Columns()->GetColumn(2)->OrderFlag, int(smUpEh));
    // A handler of the marking sorts instead; a disabled title button does nothing.
    int handled = 0;
    QObject::connect(grid.get(), &TDBGridQv::OnSortMarkingChanged, [&] { ++handled; });
    click(1);
    EXPECT_EQ(handled, 1);
    grid->OnCheckButton = [](TColumnQv*, bool& enabled) { enabled = false; };
    click(1);
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(titleClicks.count(), 5);
}

// ---- the column's own pieces ------------------------------------------------------------------

TEST_F(GridOptions, ColumnWidthsButtonsAndAutoColumns) {
    TDBGridColumnsQv* cols = grid->Columns();
    EXPECT_FALSE(cols->GetColumn(0)->IsAutoColumn());
    TColumnQv* automatic = cols->AddAutoColumn();
    EXPECT_TRUE(automatic->IsAutoColumn());
    cols->Delete(automatic->Index());
    // FitWidthToData: as wide as the widest text.
    TColumnQv* name = cols->GetColumn(1);
    name->setWidth(8);
    name->FitWidthToData();
    EXPECT_GE(name->Width(), QFontMetrics(grid->font()).horizontalAdvance(QStringLiteral("cherry")) + 4);
    // ButtonsRoom: the main button of the edit style, the visible extra buttons.
    const int w = EditButtonWidth(0, false);
    grid->setOptions(dgEditing | dgTitles | dgIndicator | dgColLines | dgRowLines);
    EXPECT_EQ(name->ButtonsRoom(), 0); // plain text
    name->PickList = QStringList{QStringLiteral("x")};
    EXPECT_EQ(name->ButtonsRoom(), w);
    TEditButtonQv narrow;
    narrow.Width = 9;
    TEditButtonQv hidden;
    hidden.Visible = false;
    name->EditButtons = {narrow, TEditButtonQv(), hidden};
    EXPECT_EQ(name->ButtonsRoom(), w + 9 + w);
    // A flat grid: narrower buttons, each after a one-pixel line.
    grid->setFlat(true);
    EXPECT_EQ(name->ButtonsRoom(), 2 * EditButtonWidth(0, true) + EditButtonWidth(9, true));
    EXPECT_EQ(EditButtonWidth(9, true), 10);
    EXPECT_LT(EditButtonWidth(0, true), w);
}

TEST_F(GridOptions, SortMarkRoomByIndexCountAndWidth) {
    TDBGridColumnsQv* cols = grid->Columns();
    TColumnQv* code = cols->GetColumn(0);
    TColumnQv* name = cols->GetColumn(1);
    code->setWidth(100);
    EXPECT_EQ(code->Title()->SortMarkRoom(), 0); // no sort index
    code->Title()->setSortMarker(smUpEh);
    EXPECT_EQ(code->Title()->SortMarkRoom(), 16);
    cols->setMultiSortMarking(true);
    name->Title()->setSortMarker(smDownEh);
    const int index = QFontMetrics(SortIndexFont()).horizontalAdvance(QStringLiteral("1"));
    EXPECT_EQ(code->Title()->SortMarkRoom(), 16 + index);
    // Narrower than the room plus 4: 14 less; narrower than that too: none.
    code->setWidth(16 + index + 3);
    EXPECT_EQ(code->Title()->SortMarkRoom(), 2 + index);
    code->setWidth(2 + index + 3);
    EXPECT_EQ(code->Title()->SortMarkRoom(), 0);
}

TEST_F(GridOptions, MarkedRowsRectTakesTheMarkedRowsOnScreen) {
    const QRect none(QPoint(-1, -1), QPoint(-1, -1));
    grid->SelectedRows()->UnmarkAll();
    EXPECT_EQ(grid->SelectedRows()->MarkedRowsRect(), none);
    grid->SelectRow(2, true);
    grid->SelectRow(4, true);
    EXPECT_EQ(grid->SelectedRows()->MarkedRowsRect(), QRect(QPoint(0, 1), QPoint(2, 3)));
    // Rows scrolled out of sight do not count.
    grid->resize(500, grid->horizontalHeader()->height() + 2 * grid->RowPitch() + grid->StripHeight() + 4);
    QApplication::processEvents();
    grid->verticalScrollBar()->setValue(2);
    QApplication::processEvents();
    EXPECT_EQ(grid->SelectedRows()->MarkedRowsRect(), QRect(QPoint(0, 3), QPoint(2, 3)));
    grid->SelectRow(2, false);
    grid->SelectRow(4, false);
    EXPECT_EQ(grid->SelectedRows()->MarkedRowsRect(), none);
}

TEST_F(GridOptions, ImagesForKeysAloneOrBeforeTheText) {
    TColumnQv* qty = grid->Columns()->GetColumn(2);
    QList<QPixmap> images;
    for (const QColor& c : {QColor(Qt::red), QColor(Qt::green), QColor(Qt::blue), QColor(Qt::yellow)}) {
        QPixmap p(8, 8);
        p.fill(c);
        images << p;
    }
    qty->setImageList(images);
    EXPECT_EQ(qty->ClassifyColumn(), TColumnQv::ckKeyImageList);
    // The integer value is the index; a value past NotInKeyListIndex's rule.
    const qv::RecordSet* rs = grid->DataSet();
    auto indexAt = [&](int recNo) { return qty->CellImageIndexAt(rs->bookmarkAt(recNo - 1)); };
    EXPECT_EQ(indexAt(2), 2);
    qty->KeyList = QStringList{QStringLiteral("3"), QStringLiteral("1")};
    EXPECT_EQ(indexAt(1), 1);
    EXPECT_EQ(indexAt(2), -1);
    qty->NotInKeyListIndex = 3;
    EXPECT_EQ(indexAt(2), 3);
    qty->KeyList.clear();
    qty->PickList = QStringList{QStringLiteral("5"), QStringLiteral("4")};
    EXPECT_EQ(indexAt(4), 1);
    qty->PickList.clear();
    grid->SetCurrentRecNo(1);
    EXPECT_EQ(qty->CellImageIndex(), 1);
    // A key image column shows no text, the picture at the cell's middle.
    EXPECT_EQ(grid->ShownText(0, 2), "");
    grid->viewport()->repaint();
    const QRect cell = grid->visualRect(grid->Model()->index(1, 2));
    EXPECT_EQ(QColor(shot(grid->viewport()).pixel(cell.center())), QColor(Qt::blue));
    // With its text, the picture stands at the leading side.
    qty->setShowImageAndText(true);
    EXPECT_EQ(qty->ClassifyColumn(), TColumnQv::ckCommon);
    EXPECT_EQ(grid->ShownText(1, 2), "2");
    EXPECT_EQ(QColor(shot(grid->viewport()).pixel(cell.left() + 5, cell.center().y())), QColor(Qt::blue));
}

} // namespace
