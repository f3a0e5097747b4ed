// The grid widget as its exports and clipboard see it: the selection kinds
// with their clearing rules, the cells after the window's cell-parameter
// handler, the keys and menu item that save and copy, and the edit actions
// that only a grid editing its own rows may run.
#include "core/text/gbk.h"
#include "core/ui/services.h"
#include "grid/dbgridqv.h"
#include "grid/gridclipboard.h"
#include "grid/gridexport.h"
#include "grid/gridfilterrow.h"
#include "grid/gridheaders.h"
#include "grid/gridworkbook.h"
#include "tests/grid/gridtest.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using gridtest::col;
using qv::FieldDef;
using qv::FieldKind;

namespace {

// Fixture grid named grdList with three columns and five records: record i holds code 编i, qty i*10
// and memo mi, so record 3 is 编3, 30, m3.
class GridWidgetIo : public ::testing::Test {
protected:
    void SetUp() override {
        // The part of a label before the bar is a group title: code and qty share the group 基本,
        // while memo has a single-level title.
        const QString columns = col({{"name", "code"}, {"label", "基本|编号"}, {"datatype", "字符"}, {"length", "20"}}) +
                                col({{"name", "qty"}, {"label", "基本|数量"}, {"datatype", "整形"}}) +
                                col({{"name", "memo"}, {"label", "备注"}, {"datatype", "字符"}, {"length", "20"}});
        grid = std::make_unique<TDBGridQv>();
        grid->setObjectName(QStringLiteral("grdList"));
        grid->resize(600, 300);
        // The definition must be loaded before the recordset, and the assert checks that all three
        // columns were built from it.
        grid->LoadGridDefinition(gridtest::definition(columns, QStringLiteral("select $Columns from t")));
        ASSERT_EQ(grid->Columns()->Count(), 3);
        QList<QVariantList> values;
        for (int i = 1; i <= 5; ++i) values.append({QStringLiteral("编%1").arg(i), i * 10, QStringLiteral("m%1").arg(i)});
        grid->LoadRecordset(qv::toVariant(gridtest::rows({FieldDef(QStringLiteral("code"), FieldKind::Text, 20),
                                                          FieldDef(QStringLiteral("qty"), FieldKind::Integer),
                                                          FieldDef(QStringLiteral("memo"), FieldKind::Text, 20)},
                                                         values)));
        // The grid is shown and events are processed so that the header and view are laid out
        // before any test measures or clicks.
        grid->show();
        QApplication::processEvents();
        // On the first record; moving marks the current row, so the tests
        // start from an empty selection.
        grid->SetViewEmpty(false);
        grid->ClearSelection();
    }
    // Text export of the selection, lines without the final CR LF.
    QStringList exportedLines(bool allRows = false) {
        QBuffer buf;
        buf.open(QIODevice::WriteOnly);
        WriteGridToStream(csText, grid->Io(), &buf, allRows);
        // The export is GBK text, so decoding with fromGbk is what lets the Chinese labels compare
        // equal. The first element is the header line, followed by one line per exported row.
        return qv::fromGbk(buf.data()).split(QStringLiteral("\r\n"));
    }
    // recNo is 1-based while bookmarkAt takes a 0-based view index, so code(2) reads view row 1;
    // column 0 is code.
    QString code(int recNo) { return grid->DataSet()->cellValue(grid->DataSet()->bookmarkAt(recNo - 1), 0).toString(); }
    // Key clicks go straight to the grid widget, so the grid's own key handling is tested without
    // depending on focus.
    void key(int k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(grid.get(), Qt::Key(k), m); }

    // Scripted services supply queued answers for file names, filters and questions, and they
    // record each message shown. Declared before grid, it is destroyed after the grid.
    qv::ScopedScriptedServices fake;
    std::unique_ptr<TDBGridQv> grid;
};

// Marking records 2 and 4 gives a bookmark selection, and the export lists exactly those two rows
// under the full header.
TEST_F(GridWidgetIo, SelectionKindsClearEachOtherAndExportWhatTheyCover) {
    grid->SelectRow(2, true);
    grid->SelectRow(4, true);
    ASSERT_EQ(grid->Selection().kind, gstRecordBookmarks);
    EXPECT_EQ(exportedLines(), (QStringList{"基本|编号\t基本|数量\t备注", "编2\t20\tm2", "编4\t40\tm4"}));

    // A rectangle given corner to corner in any order; it clears the marked rows.
    grid->SelectCellRectangle(2, 4, 1, 3);
    EXPECT_EQ(grid->SelectedRows()->GetCount(), 0);
    const TGridSelection rect = grid->Selection();
    ASSERT_EQ(rect.kind, gstRectangle);
    // Only columns 1 and 2 are covered, so the export drops code and lists qty and memo for
    // records 3 and 4.
    EXPECT_EQ(std::pair(rect.left, rect.right), std::pair(1, 2));
    EXPECT_EQ(exportedLines(), (QStringList{"基本|数量\t备注", "30\tm3", "40\tm4"}));
    // Model row 2 is the third record, which lies inside the rectangle; column 0 lies to the left
    // of it.
    EXPECT_TRUE(grid->selectionModel()->isSelected(grid->Model()->index(2, 2)));
    EXPECT_FALSE(grid->selectionModel()->isSelected(grid->Model()->index(2, 0)));

    // Columns are kept in column order whatever order they came in.
    grid->SelectColumns({grid->Columns()->GetColumn(2), grid->Columns()->GetColumn(0)});
    ASSERT_EQ(grid->Selection().kind, gstColumns);
    EXPECT_EQ(exportedLines().at(0), QStringLiteral("基本|编号\t备注"));
    // A column selection covers every record, so the export has the header plus five lines.
    EXPECT_EQ(exportedLines().size(), 6);

    grid->SelectAllCells();
    EXPECT_EQ(grid->Selection().kind, gstAll);
    // Marking a row ends the cell selection; Esc ends every kind.
    grid->SelectRow(1, true);
    EXPECT_EQ(grid->Selection().kind, gstRecordBookmarks);
    grid->SelectAllCells();
    // SelectAllCells is set again just before Esc, so Esc is shown to clear that kind too, and the
    // row count confirms that no marked rows remain.
    key(Qt::Key_Escape);
    EXPECT_EQ(grid->Selection().kind, gstNon);
    EXPECT_EQ(grid->SelectedRows()->GetCount(), 0);
}

// Starting at record 2, column 0: Shift+Right stretches the rectangle to column 1 and Shift+Down
// stretches it to record 3. That gives view indexes 1 to 2, and the current record moves to 3.
TEST_F(GridWidgetIo, ShiftArrowsSpanARectangleFromTheCurrentCell) {
    grid->GotoRecord(2);
    grid->SetCurrentColumn(0);
    key(Qt::Key_Right, Qt::ShiftModifier);
    key(Qt::Key_Down, Qt::ShiftModifier);
    const TGridSelection s = grid->Selection();
    ASSERT_EQ(s.kind, gstRectangle);
    EXPECT_EQ(std::pair(s.left, s.right), std::pair(0, 1));
    EXPECT_EQ(grid->DataSet()->viewIndexOf(s.top), 1);
    EXPECT_EQ(grid->DataSet()->viewIndexOf(s.bottom), 2);
    EXPECT_EQ(grid->GetCurrentRecNo(), 3);
    // A plain move ends it.
    key(Qt::Key_Up);
    EXPECT_NE(grid->Selection().kind, gstRectangle);
}

TEST_F(GridWidgetIo, FacesReadTheWidget) {
    TGridIo* io = grid->Io();
    EXPECT_EQ(io->DataSet(), grid->DataSet());
    EXPECT_EQ(io->GridData(), grid->Data());
    // With qty hidden, the face's column indexes count visible columns only.
    grid->Columns()->GetColumn(1)->setVisible(false);
    ASSERT_EQ(io->VisibleColumns().size(), 2u);
    io->SetCurrentColumn(1); // the second visible column is the third column
    EXPECT_EQ(grid->currentIndex().column(), 2);
    // The model column is 2 while the face reports visible column 1.
    EXPECT_EQ(io->CurrentColumn(), 1);
    grid->setColumnWidth(0, 133);
    EXPECT_EQ(io->ColumnWidth(grid->Columns()->GetColumn(0)), 133);

    // Look returns a copy, so after the options change the test calls Look again rather than
    // reading look.
    const TGridLook look = io->Look();
    EXPECT_EQ(look.name, QStringLiteral("grdList"));
    EXPECT_TRUE(look.titles);
    EXPECT_TRUE(look.confirmDelete);
    grid->setOptions(grid->Options() & ~(dgConfirmDelete | dgTitles));
    EXPECT_FALSE(io->Look().confirmDelete);
    EXPECT_FALSE(io->Look().titles);

    // The window's cell-parameter handler changes what a file cell shows.
    QObject::connect(grid.get(), &TDBGridQv::OnGetCellParams, [](TColumnQv* c, TColCellParamsQv& p) {
        if (c->FieldName() == QLatin1String("memo") && p.RecNo == 3) {
            p.Text = QStringLiteral("改");
            p.Background = QColor(1, 2, 3);
        }
    });
    grid->GotoRecord(3);
    // CellParams reads the current record, so the result depends on GotoRecord: 改 on record 3 and
    // the plain m2 on record 2.
    const TGridCellParams cell = io->CellParams(grid->Columns()->GetColumn(2));
    EXPECT_EQ(cell.text, QStringLiteral("改"));
    EXPECT_EQ(cell.background, QColor(1, 2, 3));
    grid->GotoRecord(2);
    EXPECT_EQ(io->CellParams(grid->Columns()->GetColumn(2)).text, QStringLiteral("m2"));
}

TEST_F(GridWidgetIo, SaveAsAndTheExcelItemWriteFilesTheReadersTakeBack) {
    QTemporaryDir dir;
    // "另存为" with the text filter: the extension follows the filter.
    fake->fileAnswers << dir.filePath(QStringLiteral("list"));
    fake->filterAnswers << QStringLiteral("文本文件(*.txt)");
    grid->SaveAs();
    QFile text(dir.filePath(QStringLiteral("list.txt")));
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    // Header and rows are tab-separated and end with CR LF, starting with the full header and then
    // record 1.
    EXPECT_TRUE(qv::fromGbk(text.readAll()).startsWith(QStringLiteral("基本|编号\t基本|数量\t备注\r\n编1\t10\tm1")));

    // The record menu's Excel item, then its notification.
    QSignalSpy excel(grid.get(), &TDBGridQv::OnExcelItem);
    fake->fileAnswers << dir.filePath(QStringLiteral("list"));
    QAction* item = nullptr;
    // The Excel item is the first action of the 另存为 submenu inside the record menu.
    for (QAction* a : grid->RecordMenu()->actions())
        if (a->menu() && a->text() == QStringLiteral("另存为")) item = a->menu()->actions().value(0);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->text(), QStringLiteral("Execl 文件(&E)"));
    item->trigger();
    EXPECT_EQ(excel.count(), 1);
    // Row 0 of the sheet holds the titles and rows 1 to 5 hold the records, so (5,1) is record 5's
    // qty, 50.
    const auto sheet = qv::openWorkbook(dir.filePath(QStringLiteral("list.xls")));
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->text(0, 0), QStringLiteral("基本|编号"));
    EXPECT_EQ(sheet->text(5, 1), QStringLiteral("50"));
    // A successful save shows no message.
    EXPECT_TRUE(fake->messages.isEmpty());

    // A failed save reaches the operator as the exporter's own text.
    fake->fileAnswers << dir.filePath(QStringLiteral("missing/folder/x.xls"));
    // The path points into a folder that does not exist, so writing the file fails.
    item->trigger();
    ASSERT_EQ(fake->messages.size(), 1);
    EXPECT_EQ(fake->messages[0].text, TExportDialog::failureText());
}

TEST_F(GridWidgetIo, ListGridsCopyButNeverChangeTheirRowsByKey) {
    grid->SelectRow(2, true);
    QApplication::clipboard()->clear();
    // Ctrl+C copies the marked record 2 with the header line, both as plain text and in the grid's
    // own clipboard format.
    key(Qt::Key_C, Qt::ControlModifier);
    const QMimeData* copied = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(copied && copied->hasFormat(QString::fromLatin1(qv::MimeVclDbIf)));
    EXPECT_EQ(copied->text(), QStringLiteral("基本|编号\t基本|数量\t备注\r\n编2\t20\tm2"));

    // Cut, paste and deletion of the selection need the edit actions.
    QSignalSpy del(grid.get(), &TDBGridQv::OnDelRecord);
    // Ctrl+X, Ctrl+V, Shift+Insert and Shift+Delete are each sent with no edit actions set.
    for (auto [k, m] : {std::pair{Qt::Key_X, Qt::ControlModifier}, std::pair{Qt::Key_V, Qt::ControlModifier},
                        std::pair{Qt::Key_Insert, Qt::ShiftModifier}, std::pair{Qt::Key_Delete, Qt::ShiftModifier}})
        key(k, m);
    // None of the four keys removed or added a record.
    EXPECT_EQ(grid->GetRecordCount(), 5);
    EXPECT_EQ(del.count(), 1); // Shift+Delete still hands the deletion to the window
}

TEST_F(GridWidgetIo, AnEditingGridCutsPastesAndClearsItsSelection) {
    // Enabling the edit actions is what lets the same keys cut, paste and clear.
    grid->setEditActions(geaCutEh | geaCopyEh | geaPasteEh | geaDeleteEh | geaSelectAllEh);
    // This answers the delete question that the cut raises.
    fake->answers << qv::IdOk;
    grid->SelectRow(2, true);
    grid->SelectRow(3, true);
    // Cutting records 2 and 3 copies them, asks once, then removes them, which leaves 编1, 编4, 编5.
    key(Qt::Key_X, Qt::ControlModifier);
    ASSERT_EQ(fake->messages.size(), 1);
    EXPECT_EQ(fake->messages[0].text, QStringLiteral("Delete all selected records?"));
    EXPECT_EQ(grid->GetRecordCount(), 3);
    EXPECT_EQ(grid->Model()->rowCount(), 3);
    EXPECT_EQ(code(2), QStringLiteral("编4"));

    // Pasted into all rows from the current one: the cut rows' values.
    grid->GotoRecord(1);
    grid->SetCurrentColumn(0);
    grid->ClearSelection();
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(code(1), QStringLiteral("编2"));
    EXPECT_EQ(code(2), QStringLiteral("编3"));

    // A rectangle's cells are cleared after the question.
    fake->answers << qv::IdOk;
    grid->SelectCellRectangle(2, 1, 2, 2);
    // With a rectangle selected, Ctrl+Delete empties its cells but keeps the records: the first
    // record's memo is empty, the third keeps m5, and the count stays 3.
    key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(fake->lastText(), QStringLiteral("清除选择的单元?"));
    EXPECT_TRUE(grid->DataSet()->cellValue(grid->DataSet()->bookmarkAt(0), 2).toString().isEmpty());
    EXPECT_EQ(grid->DataSet()->cellValue(grid->DataSet()->bookmarkAt(2), 2).toString(), QStringLiteral("m5"));
    EXPECT_EQ(grid->GetRecordCount(), 3);
}

} // namespace

TEST_F(GridWidgetIo, CtrlQuoteCopiesTheValueAboveOnlyWhileEditing) {
    grid->GotoRecord(3);
    grid->SetCurrentColumn(2);
    // On record 3, memo column, Ctrl+' copies record 2's m2 into the current cell, and the current
    // record stays 3.
    key(Qt::Key_Apostrophe, Qt::ControlModifier);
    EXPECT_EQ(grid->DataSet()->cellValue(grid->DataSet()->bookmarkAt(2), 2).toString(), QStringLiteral("m2"));
    EXPECT_EQ(grid->GetCurrentRecNo(), 3);
    // View row 2 is record 3, and it now shows the copied m2.
    EXPECT_EQ(grid->ShownText(2, 2), QStringLiteral("m2"));
    // Not on the first record, not in a read-only grid.
    grid->GotoRecord(1);
    key(Qt::Key_Apostrophe, Qt::ControlModifier);
    EXPECT_EQ(grid->DataSet()->cellValue(grid->DataSet()->bookmarkAt(0), 2).toString(), QStringLiteral("m1"));
    // In a read-only grid Ctrl+' on record 5 leaves m5 unchanged.
    grid->setReadOnly(true);
    grid->GotoRecord(5);
    key(Qt::Key_Apostrophe, Qt::ControlModifier);
    EXPECT_EQ(grid->DataSet()->cellValue(grid->DataSet()->bookmarkAt(4), 2).toString(), QStringLiteral("m5"));
}

TEST_F(GridWidgetIo, LeavingAnEditingGridPostsOrDropsAnUntouchedNewRow) {
    // The grid and another field in one window.
    QWidget box;
    grid->setParent(&box);
    auto* other = new QLineEdit(&box);
    other->move(0, 310);
    box.resize(600, 340);
    box.show();
    box.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&box));
    // Qt deletes a widget's children with it. Restoring a null parent before box is destroyed
    // leaves the grid to its unique_ptr alone.
    struct Unparent {
        TDBGridQv* g;
        ~Unparent() { g->setParent(nullptr); }
    } unparent{grid.get()};
    qv::RecordSet* rs = grid->DataSet();
    // Focus moves into the grid and then out to the other field, with events processed after each
    // step so the grid sees both focus changes.
    auto leave = [&] {
        grid->setFocus();
        QApplication::processEvents();
        other->setFocus();
        QApplication::processEvents();
    };
    // An appended row that is never edited is dropped on leaving, so the record count stays 5.
    rs->append();
    leave();
    EXPECT_EQ(rs->state(), qv::EditState::Browse);
    EXPECT_EQ(grid->GetRecordCount(), 5);

    grid->GotoRecord(2);
    // An edited record is posted on leaving: record 2's memo keeps 新, and the set is back in
    // Browse.
    rs->setValue(2, QStringLiteral("新"));
    leave();
    EXPECT_EQ(rs->state(), qv::EditState::Browse);
    EXPECT_EQ(rs->cellValue(rs->bookmarkAt(1), 2).toString(), QStringLiteral("新"));

    // Without cancel-on-exit a new row is written as it stands.
    grid->setOptions(grid->Options() & ~dgCancelOnExit);
    // With cancel-on-exit cleared, the untouched new row is written, and both the set and the
    // model grow to 6.
    rs->append();
    leave();
    EXPECT_EQ(grid->GetRecordCount(), 6);
    EXPECT_EQ(grid->Model()->rowCount(), 6);
}

TEST_F(GridWidgetIo, AGroupTitleScrolledPartlyOutOfViewKeepsItsWholeCell) {
    // Three 200-wide columns in a 300-wide grid force horizontal scrolling, so the two-column
    // group 基本 can start left of the viewport.
    for (int i = 0; i < 3; ++i) grid->Columns()->GetColumn(i)->setWidth(200);
    grid->resize(300, 200);
    QApplication::processEvents();
    ASSERT_TRUE(grid->UseMultiTitle());
    const QHeaderView* header = grid->horizontalHeader();
    int cutAtTheLeft = 0;
    for (Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        grid->setLayoutDirection(direction);
        QApplication::processEvents();
        // Each direction is checked at the start of the scroll range, partway along (120) and at
        // the end.
        for (int value : {0, 120, grid->horizontalScrollBar()->maximum()}) {
            grid->horizontalScrollBar()->setValue(value);
            // The tree is built anew by every layout.
            const THeadTreeNode* group = grid->TitleLeaves()[0]->Host;
            ASSERT_EQ(group->Text, QStringLiteral("基本"));
            // Taking the smaller position of the two sections gives the group's left edge in
            // either direction, because in right-to-left column 1 lies left of column 0.
            const int left = std::min(header->sectionViewportPosition(0), header->sectionViewportPosition(1));
            const QRect r = grid->TitleHeader()->NodeRect(group);
            EXPECT_EQ(r.left(), left) << int(direction) << " " << value;
            // The group keeps the full 400 of its two columns even when part of it is scrolled out
            // of view.
            EXPECT_EQ(r.width(), 400) << int(direction) << " " << value;
            if (left < 0) ++cutAtTheLeft;
        }
    }
    // At least two of the six layouts must have the group cut at the left edge; otherwise the
    // width check proves nothing.
    EXPECT_GE(cutAtTheLeft, 2);
}

TEST_F(GridWidgetIo, FilterCellsStandOverTheirColumnsInBothReadingDirections) {
    // Making the filter row visible gives each column a filter cell to compare against.
    grid->setSTFilterVisible(true);
    for (Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        grid->setLayoutDirection(direction);
        QApplication::processEvents();
        TGridFilterRow* row = grid->FilterRow();
        for (int i = 0; i < 3; ++i) {
            const QRect cell = row->CellRect(i);
            // Each filter cell's centre maps back to its own column in both directions.
            EXPECT_EQ(row->ColumnAt(cell.center().x()), i) << int(direction);
            // Over the column's cells: the same left edge in the grid's coordinates.
            const QRect data = grid->visualRect(grid->Model()->index(0, i));
            EXPECT_EQ(row->mapTo(grid.get(), cell.topLeft()).x(), grid->viewport()->mapTo(grid.get(), data.topLeft()).x())
                << int(direction);
        }
    }
}
