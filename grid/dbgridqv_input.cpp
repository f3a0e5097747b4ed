// How the list grid answers the keyboard, the mouse and the wheel, and the
// rows the operator marks. Moves of the current record by key raise no
// data-scroll notification (windows answer the key release); the placeholder
// row, mouse presses and the wheel raise one each.
#include "controls/xSPbPrc.h"
#include "core/ui/services.h"
#include "grid/dbgridqv.h"
#include "grid/gridfilterrow.h"
#include "grid/gridfooterstrip.h"
#include "grid/gridheaders.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenu>
#include <QMetaMethod>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <cstdlib>

namespace {
// One notch of a standard wheel in Qt's angle-delta units. wheelEvent adds each delta to
// wheelRest_ and moves one record for every whole 120. For example, deltas of 60 and then 90 give
// 150, which is one notch with 30 kept for the next event.
constexpr int WheelNotch = 120;
}

// Each filter installed here sends that widget's events to eventFilter below first. The title
// header, its viewport, the strip and the viewport must therefore already exist when this runs.
void TDBGridQv::installInput() {
    titleHeader_->installEventFilter(this);
    titleHeader_->viewport()->installEventFilter(this);
    strip_->installEventFilter(this);
    viewport()->installEventFilter(this);
    // One row sized by the operator sizes them all.
    connect(indicator_, &QHeaderView::sectionResized, this, [this](int, int, int size) {
        // syncing_ and layoutLock_ are raised around the grid's own changes, so only a resize by
        // the operator gets through. It then also needs rowSizingAllowed_.
        if (syncing_ || layoutLock_ || !rowSizingAllowed_) return;
        GuardedCall(this, [&] {
            // Row lines are reset before the height is set. The height leaves out the one-pixel
            // line when dgRowLines is on, so a section dragged to 25 gives a row height of 24.
            setRowLines(0);
            setRowHeight(size - (HasOption(dgRowLines) ? 1 : 0));
        });
    });
    // A double click on a title border fits the column to its contents, and
    // only with its switch: the view's own fitting goes (Qt connects it by
    // name in some versions, by member in others).
    disconnect(titleHeader_, SIGNAL(sectionHandleDoubleClicked(int)), this, SLOT(resizeColumnToContents(int)));
    // Both forms are disconnected because a disconnect that matches nothing does nothing. After
    // the two calls, only the lambda below answers a double click on a border.
    disconnect(titleHeader_, &QHeaderView::sectionHandleDoubleClicked, this, &QTableView::resizeColumnToContents);
    connect(titleHeader_, &QHeaderView::sectionHandleDoubleClicked, this, [this](int column) {
        // Without dghDblClickOptimizeColWidth, a double click on a title border changes nothing.
        if (HasOptionEh(dghDblClickOptimizeColWidth)) GuardedCall(this, [&] { OptimizeColumnWidth(column); });
    });
    // The view's own type-ahead search would move the row on typing.
    setContextMenuPolicy(Qt::DefaultContextMenu);
}

// Indexes outside the column list are ignored. The width is the largest of the title, cell and
// footer measurements, so a column can shrink as well as grow.
void TDBGridQv::OptimizeColumnWidth(int column) {
    if (column < 0 || column >= Columns()->Count()) return;
    TColumnQv* c = Columns()->GetColumn(column);
    const QFontMetrics tfm(titleFont_);
    // With multi-line titles, only the caption text after the last bar is measured. The +4 is the
    // padding used for every text measured here.
    int width = tfm.horizontalAdvance(UseMultiTitle() ? TextAfterLastBar(c->Title()->Caption()) : c->Title()->Caption()) + 4;
    // A sort marker adds 16 pixels. When more than one column is sort-marked, the width of the
    // printed sort index is added too.
    if (c->Title()->SortMarker() != smNoneEh) {
        width += 16;
        if (Columns()->SortMarkedColumns().size() > 1)
            width += QFontMetrics(SortIndexFont()).horizontalAdvance(QString::number(c->Title()->SortIndex()));
    }
    width += TitleImage(c).width();
    const QFontMetrics fm(font());
    // Pictures and check boxes are measured instead of a text; a picture with its text adds its room.
    const QList<QPixmap> images = c->ImageList();
    // The room for a picture is the width of the first image in the list plus 4, or 0 when the
    // list is empty.
    const int imageRoom = images.isEmpty() ? 0 : images.first().width() + 4;
    const int button = c->AlwaysShowEditButton() ? c->ButtonsRoom() : 0;
    // Key-image columns take the width of a picture, and check-box columns take the style's
    // indicator width. Every other column measures the shown text of every row, plus the edit
    // button and any picture. For example, 80 px of text, a 16 px button and a 16 px image give
    // 80+4+16+20 = 120.
    if (c->ClassifyColumn() == TColumnQv::ckKeyImageList)
        width = std::max(width, imageRoom + 4);
    else if (c->Checkboxes())
        width = std::max(width, style()->pixelMetric(QStyle::PM_IndicatorWidth) + 4);
    else
        for (int r = 0; r < model_->rowCount(); ++r)
            width = std::max(width, fm.horizontalAdvance(ShownText(r, column)) + 4 + button +
                                        (c->ShowImageAndText() ? imageRoom : 0));
    const QFontMetrics ffm(footerFont_);
    // Each footer row is measured in the footer font with 5 pixels of padding, so a sum wider than
    // every cell still fits.
    for (int f = 0; f < FooterRowCount(); ++f) width = std::max(width, ffm.horizontalAdvance(FooterText(f, c)) + 5);
    // The result replaces the width outright, with no lower limit apart from the measurements
    // above.
    c->setWidth(width);
}

// ---- selection -------------------------------------------------------------------------------------

void TDBGridQv::SelectRow(int recNo, bool on) {
    // recNo is 1-based. Numbers outside 1..recordCount are ignored without touching any mark.
    qv::RecordSet* rs = DataSet();
    if (!rs || recNo < 1 || recNo > rs->recordCount()) return;
    // The mark list works on the current record, so the cursor is moved to the row to mark and
    // then put back. The operator's position does not change.
    const int keep = rs->recNo();
    rs->setRecNo(recNo);
    SelectedRows()->MarkCurrent(on);
    rs->setRecNo(keep);
    ShowMarkedRows();
}

// Every record is visited in turn and marked, and the current record is restored afterwards. An
// empty or missing data set changes nothing.
void TDBGridQv::SelectAll() {
    qv::RecordSet* rs = DataSet();
    if (!rs || rs->isEmpty()) return;
    const int keep = rs->recNo();
    for (int n = 1; n <= rs->recordCount(); ++n) {
        rs->setRecNo(n);
        SelectedRows()->MarkCurrent(true);
    }
    rs->setRecNo(keep);
    ShowMarkedRows();
}

void TDBGridQv::ClearSelection() {
    // The cell selection and the row marks are both dropped. syncCurrentIndex then brings the
    // view's selection back to the current row alone.
    cellSelection_ = TGridSelection();
    SelectedRows()->UnmarkAll();
    syncCurrentIndex();
}

void TDBGridQv::ShowMarkedRows() {
    // A cell selection takes precedence over row marks. With fewer than two marked rows the view's
    // selection is left as syncCurrentIndex set it.
    if (cellSelection_.kind != gstNon) return showCellSelection();
    const TBookmarkListQv* list = SelectedRows();
    const qv::RecordSet* rs = DataSet();
    if (!selectionModel() || !rs || list->GetCount() < 2) return;
    // Runs of neighbouring rows become one range each.
    std::vector<int> rows;
    rows.reserve(std::size_t(list->GetCount()));
    for (int i = 0; i < list->GetCount(); ++i) {
        // Marks whose record is not in the view (viewIndexOf below 0) are skipped.
        const int at = rs->viewIndexOf(list->GetItem(i));
        if (at >= 0) rows.push_back(at);
    }
    std::sort(rows.begin(), rows.end());
    QItemSelection sel;
    const int lastColumn = std::max(0, model_->columnCount() - 1);
    // Sorted rows are grouped into runs of consecutive numbers, and each run spans every column.
    // For example, rows 2, 3, 4 and 7 give two ranges, 2–4 and 7–7.
    for (std::size_t i = 0; i < rows.size();) {
        std::size_t j = i;
        while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1) ++j;
        sel.select(model_->index(rows[i], 0), model_->index(rows[j], lastColumn));
        i = j + 1;
    }
    // syncing_ is raised around every selection the grid sets itself. The sectionResized handler
    // in installInput ignores changes while it is non-zero.
    ++syncing_;
    selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect);
    --syncing_;
    viewport()->update();
}

// Builds the view selection from cellSelection_ alone. ShowMarkedRows calls it only when a cell
// selection exists.
void TDBGridQv::showCellSelection() {
    const qv::RecordSet* rs = DataSet();
    if (!selectionModel() || !rs) return;
    const int rows = model_->rowCount(), columns = model_->columnCount();
    if (rows == 0 || columns == 0) return;
    QItemSelection sel;
    switch (cellSelection_.kind) {
    case gstRectangle: {
        const std::vector<TColumnQv*> shown = VisibleColumns();
        // The rectangle covers the visible columns from left to right, between the rows of the top
        // and bottom bookmarks. If either bookmark is not in the view, the selection stays empty,
        // and ClearAndSelect then clears the view.
        const std::vector<TColumnQv*> range = columnRange(shown, cellSelection_.left, cellSelection_.right);
        const int top = rs->viewIndexOf(cellSelection_.top), bottom = rs->viewIndexOf(cellSelection_.bottom);
        if (range.empty() || top < 0 || bottom < 0) break;
        for (TColumnQv* c : range)
            sel.select(model_->index(top, c->Index()), model_->index(bottom, c->Index()));
        break;
    }
    case gstColumns:
        for (TColumnQv* c : cellSelection_.columns)
            sel.select(model_->index(0, c->Index()), model_->index(rows - 1, c->Index()));
        break;
    default:
        // Any other kind of selection covers the whole grid.
        sel.select(model_->index(0, 0), model_->index(rows - 1, columns - 1));
    }
    ++syncing_;
    selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect);
    --syncing_;
    viewport()->update();
}

// Flips the check field of every marked row to the opposite of its stored value. A blank field
// name or an unknown field changes nothing.
void TDBGridQv::toggleCheckOnSelected(const QString& fieldName) {
    qv::RecordSet* rs = DataSet();
    if (fieldName.isEmpty() || !rs) return;
    const int f = rs->fieldIndex(fieldName);
    if (f < 0) return;
    const bool was = data_->ControlsEnabled();
    data_->SetControlsEnabled(false);
    // Restore puts the controls flag back when the function leaves, including when a write throws.
    // A failed write therefore cannot leave bound controls switched off.
    struct Restore {
        TDBGridQvData* d;
        bool was;
        ~Restore() { d->SetControlsEnabled(was); }
    } restore{data_.get(), was};
    const TBookmarkListQv* list = SelectedRows();
    for (int i = 0; i < list->GetCount(); ++i) {
        const qv::Bookmark b = list->GetItem(i);
        const QVariant v = rs->cellValue(b, f);
        bool on = false;
        // A bool value is read as it is. Any other value is on when it parses as a nonzero number
        // or equals "true" in any case. For example, "0.0" is off and so is written on, and "Yes"
        // is neither a number nor "true", so it also counts as off.
        if (v.typeId() == QMetaType::Bool) {
            on = v.toBool();
        } else {
            const QString t = v.toString().trimmed();
            bool number = false;
            const double d = t.toDouble(&number);
            on = number ? d != 0 : t.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0;
        }
        // The column is looked up by field name. A field that has no grid column gets no write.
        TColumnQv* c = Columns()->GetColumn(Columns()->FindColumnIndex(fieldName));
        if (c) data_->writeCheck(c, b, !on);
    }
    // One change notification follows all the writes, not one per row.
    data_->dataChanged();
}

// Marks every record between anchorRecNo_ and recNo, both included, and leaves recNo current.
// Marks are only added here, never removed.
void TDBGridQv::extendSelection(int recNo) {
    // From the anchor to the row, everything between marked.
    qv::RecordSet* rs = DataSet();
    if (!rs) return;
    // An anchor outside 1..recordCount is reset to the current record, even when multi-select is
    // off.
    if (anchorRecNo_ < 1 || anchorRecNo_ > rs->recordCount()) anchorRecNo_ = rs->recNo();
    // Without dgMultiSelect the function returns before moving the cursor.
    if (!HasOption(dgMultiSelect)) return;
    // The order of the ends does not matter. An anchor of 5 and a recNo of 2 mark 2, 3, 4 and 5
    // and end on 2.
    const int from = std::min(anchorRecNo_, recNo), to = std::max(anchorRecNo_, recNo);
    for (int n = from; n <= to; ++n) {
        rs->setRecNo(n);
        SelectedRows()->MarkCurrent(true);
    }
    rs->setRecNo(recNo);
}

// ---- moving the current record and column ----------------------------------------------------------

void TDBGridQv::leaveViewEmptyQuietly() {
    // The flag is cleared directly, not through SetViewEmpty. Leaving the placeholder this way
    // raises no data-scroll notification.
    data_->viewEmpty_ = false;
}

void TDBGridQv::moveToRecord(int recNo, bool extend) {
    qv::RecordSet* rs = DataSet();
    if (!rs || rs->isEmpty()) return;
    // A move by other means than the search ends it.
    if (incSearch_.active && !searchMoving_) StopIncSearch();
    // An untouched new row is dropped as soon as the cursor leaves it. Records after it then shift
    // up by one, so a target below it is reduced to match. For example, with the new row at 5 and
    // a target of 7, the move ends on 6.
    if (onUntouchedNewRow() && recNo != rs->recNo()) {
        const int from = rs->recNo();
        dropNewRow();
        if (recNo > from) --recNo;
        if (rs->isEmpty()) return;
    }
    // Out-of-range targets stop at the ends: 0 becomes 1, and recordCount+3 becomes recordCount.
    recNo = std::clamp(recNo, 1, rs->recordCount());
    // The placeholder flag is read before it is cleared. A Shift move off the placeholder then
    // anchors at the current record.
    const bool wasEmpty = data_->ViewEmptyFlag();
    leaveViewEmptyQuietly();
    if (extend && HasOption(dgMultiSelect)) {
        if (wasEmpty || anchorRecNo_ < 1) anchorRecNo_ = rs->recNo();
        extendSelection(recNo);
    } else {
        rs->setRecNo(recNo);
        anchorRecNo_ = recNo;
        // Without dghClearSelection the marks stay where the cursor goes.
        if (HasOptionEh(dghClearSelection)) {
            cellSelection_ = TGridSelection();
            if (SelectedRows()->GetCount() > 1) SelectedRows()->UnmarkAll();
            if (SelectedRows()->Linked()) {
                SelectedRows()->UnmarkAll();
                SelectedRows()->MarkCurrent(true);
            }
        }
    }
    // The view's current index and the repaint follow the record move. No data-scroll notification
    // is raised here.
    syncCurrentIndex();
    repaintAll();
}

int TDBGridQv::visibleDataRows() const {
    // The number of whole rows that fit, never less than 1. For example, a 400-pixel viewport with
    // a 22-pixel pitch gives 18.
    return std::max(1, viewport()->height() / std::max(1, RowPitch()));
}

void TDBGridQv::stepDown(bool extend) {
    qv::RecordSet* rs = DataSet();
    if (!rs) return;
    // Down on a blank new row that is not last drops it, and the cursor returns to the row it was
    // added at. On a blank new last row, Down does nothing, so at most one blank row exists.
    if (onUntouchedNewRow()) {
        // Nothing below an empty new last row; elsewhere Down takes it back.
        if (rs->recNo() < rs->recordCount()) dropNewRow();
        return;
    }
    const bool last = !rs->isEmpty() && rs->recNo() == rs->recordCount();
    // When placeholder rows are configured, Down from the last record goes to the placeholder
    // first, not to a new record.
    if (last && EmptyRowCount() > 0 && !data_->viewEmpty_) {
        data_->SetViewEmpty(true); // the placeholder row: one data-scroll notification
        syncCurrentIndex();
        repaintAll();
        return;
    }
    // Below the last row, the placeholder row included, an editing grid appends one.
    const bool below = rs->isEmpty() || (data_->viewEmpty_ && EmptyRowCount() > 0) || (last && !data_->viewEmpty_);
    if (below && editsRows(alopAppendEh)) {
        addRow(false);
        return;
    }
    // In an empty set or on the placeholder, Down goes no further.
    if (rs->isEmpty() || (data_->viewEmpty_ && EmptyRowCount() > 0)) return;
    moveToRecord(rs->recNo() + 1, extend);
}

void TDBGridQv::stepUp(bool extend) {
    qv::RecordSet* rs = DataSet();
    if (!rs || rs->isEmpty()) return;
    // Up from a blank new last row removes it, which leaves the record before it current.
    if (onUntouchedNewRow() && rs->recNo() == rs->recordCount()) {
        dropNewRow(); // back on the last row before it
        return;
    }
    // From the placeholder, Up returns to the last record without moving the record set.
    if (EmptyRowCount() > 0 && data_->viewEmpty_) {
        data_->SetViewEmpty(false); // back on the last record
        syncCurrentIndex();
        repaintAll();
        return;
    }
    // moveToRecord clamps the target, so Up on the first record stays on record 1.
    moveToRecord(rs->recNo() - 1, extend);
}

// Scans from the column after `from` in `direction`, skipping hidden and zero-width columns, and
// returns -1 when none is left. A `from` of -1 with direction 1 gives the first shown column, and
// columnCount with -1 gives the last.
int TDBGridQv::stepColumn(int from, int direction) const {
    const int n = model_->columnCount();
    for (int c = from + direction; c >= 0 && c < n; c += direction)
        if (!isColumnHidden(c) && columnWidth(c) > 0) return c;
    return -1;
}

void TDBGridQv::moveToColumn(int column) {
    // A -1 from stepColumn lands here and is ignored, so the column stays where it was.
    if (column < 0 || column >= model_->columnCount()) return;
    // With no current row, row 0 is used only to build an index for scrolling.
    const int row = std::max(0, CurrentViewRow());
    const QModelIndex at = model_->index(row, column);
    ++syncing_;
    // With a current row, the whole row becomes the view selection. Without one, only the current
    // index moves. ShowMarkedRows afterwards puts back several marks or a cell selection over it.
    if (CurrentViewRow() >= 0)
        selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    else
        selectionModel()->setCurrentIndex(at, QItemSelectionModel::NoUpdate);
    --syncing_;
    scrollTo(at);
    ShowMarkedRows();
    repaintAll();
}

// ---- keyboard ----------------------------------------------------------------------------------------

bool TDBGridQv::editsRows(TGridAllowedOperations operation) const {
    // operation is a mask, and any one of its bits is enough. For example,
    // alopInsertEh|alopAppendEh passes when either of the two is allowed.
    return DataSet() && HasOption(dgEditing) && !ReadOnly() && data_->EditingAllowed &&
           (allowedOperations_ & operation);
}

void TDBGridQv::addRow(bool before) {
    qv::RecordSet* rs = DataSet();
    ClearSelection();
    // Inserts at the cursor only when there are records and the placeholder is not current.
    // Otherwise the new record goes at the end.
    if (before && !rs->isEmpty() && !data_->ViewEmptyFlag())
        rs->insert();
    else
        rs->append();
    // The blank record is posted at once and its bookmark is kept in newRow_. onUntouchedNewRow
    // can then recognise it and drop it if it is left empty. Both callers check editsRows first,
    // which guarantees a data set.
    rs->post();
    newRow_ = rs->bookmark();
    data_->dataChanged();
    if (data_->ViewEmptyFlag())
        data_->SetViewEmpty(false); // the new row is current: one data-scroll notification
    syncCurrentIndex();
    repaintAll();
}

bool TDBGridQv::onUntouchedNewRow() const {
    qv::RecordSet* rs = DataSet();
    // True only when the current record is the one addRow made, the placeholder is not current,
    // and every field is still null. A single filled field keeps the row.
    if (newRow_ == qv::NoBookmark || !rs || rs->isEmpty() || data_->ViewEmptyFlag() || rs->bookmark() != newRow_)
        return false;
    for (int f = 0; f < rs->fieldCount(); ++f)
        if (!rs->isNull(f)) return false;
    return true;
}

void TDBGridQv::dropNewRow() {
    // newRow_ is cleared before the delete, so a reentrant check no longer sees a blank new row.
    newRow_ = qv::NoBookmark;
    data_->DeleteRecord();
    syncCurrentIndex();
    repaintAll();
}

void TDBGridQv::deleteFromGrid() {
    // Ctrl+Delete: a grid without editing hands the deletion to its window,
    // as Delete does; only a grid that edits its own rows deletes them.
    if (!editsRows(alopDeleteEh)) {
        Q_EMIT OnDelRecord();
        return;
    }
    qv::RecordSet* rs = DataSet();
    if (!rs || rs->isEmpty() || IsViewEmpty()) return;
    // With several marked rows the whole marked set is deleted. Otherwise only the current record
    // is.
    const bool several = SelectedRows()->GetCount() > 1;
    if (HasOption(dgConfirmDelete)) {
        qv::MessageRequest ask;
        ask.caption = QStringLiteral("Confirm");
        ask.text = several ? QStringLiteral("Delete all selected records?") : QStringLiteral("Delete record?");
        ask.icon = qv::MsgIcon::Question;
        ask.buttons = qv::mbOK | qv::mbCancel;
        ask.owner = this;
        // Any answer but OK leaves every record in place.
        if (qv::services().messageBox(ask) != qv::IdOk) return;
    }
    if (several) {
        const bool was = data_->ControlsEnabled();
        data_->SetControlsEnabled(false);
        // Controls are switched off for the bulk delete. They are restored both on success and
        // before an exception is passed on.
        try {
            SelectedRows()->DeleteMarkedRows();
        } catch (...) {
            data_->SetControlsEnabled(was);
            throw;
        }
        data_->SetControlsEnabled(was);
        data_->dataChanged();
    } else {
        DeleteRecord();
    }
}

void TDBGridQv::focusOutEvent(QFocusEvent* event) {
    // The base handler runs first, so the view's own focus state is updated before the grid
    // decides whether it was left.
    QTableView::focusOutEvent(event);
    // A pop-up menu or another window taking the focus, or the grid's own
    // editors, is no leaving of the grid.
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason) return;
    const QWidget* to = QApplication::focusWidget();
    // Focus that moved to one of the grid's own children, such as an open cell editor, keeps the
    // edit.
    if (to && isAncestorOf(to)) return;
    GuardedCall(this, [&] { leaveEditing(); });
}

void TDBGridQv::leaveEditing() {
    qv::RecordSet* rs = DataSet();
    // A blank new row is dropped on leaving the grid only with dgCancelOnExit. Otherwise it stays
    // as a posted empty record.
    if (onUntouchedNewRow() && HasOption(dgCancelOnExit)) dropNewRow();
    if (!rs || rs->state() == qv::EditState::Browse) return;
    bool untouched = rs->state() == qv::EditState::Insert;
    // An insert counts as untouched only while every field is null. An edit of an existing record
    // is always posted.
    for (int f = 0; untouched && f < rs->fieldCount(); ++f) untouched = rs->isNull(f);
    if (untouched && HasOption(dgCancelOnExit)) {
        rs->cancel();
    } else {
        try {
            // A failed post takes the focus back to the grid so the operator can correct the row.
            // The exception then goes on.
            rs->post();
        } catch (...) {
            setFocus();
            throw;
        }
    }
    data_->dataChanged();
}

// Returns false when no shown column has a visible filter cell, so the key can be handled as
// usual.
bool TDBGridQv::openFilterEditor(int column) {
    // The current column's filter cell, else the first one shown.
    auto filtered = [&](int i) {
        return i >= 0 && i < Columns()->Count() && !isColumnHidden(i) && Columns()->GetColumn(i)->STFilter.Visible;
    };
    int at = filtered(column) ? column : -1;
    for (int i = 0; at < 0 && i < Columns()->Count(); ++i)
        if (filtered(i)) at = i;
    if (at < 0) return false;
    filterRow_->OpenEditor(at);
    return true;
}

void TDBGridQv::copyFromAbove() {
    // Ctrl+': the current column takes the value of the record shown above.
    qv::RecordSet* rs = DataSet();
    const int row = CurrentViewRow();
    const int column = currentIndex().column();
    // The current row needs a row above it in the view (row 0 has none), and the grid must edit
    // and not be read-only.
    if (!rs || row < 1 || column < 0 || !HasOption(dgEditing) || ReadOnly()) return;
    TColumnQv* c = model_->ColumnAt(column);
    if (!c || c->GetField() < 0 || !c->CanEditNow(false)) return;
    // The value above is read through the bookmark of the previous view row and written through
    // the model into the current cell.
    const QVariant above = rs->cellValue(rs->bookmarkAt(row - 1), c->GetField());
    model_->setData(model_->index(row, column), above, Qt::EditRole);
    // View rows are 0-based and record numbers 1-based, so row+1 makes the edited record current
    // again. For example, view row 4 is record 5.
    rs->setRecNo(row + 1);
    data_->dataChanged();
}

// Returns true for keys it consumes. A false result passes the key on to QTableView.
bool TDBGridQv::handleKey(QKeyEvent* event) {
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool ctrl = mods & Qt::ControlModifier;
    const bool shift = mods & Qt::ShiftModifier;
    qv::RecordSet* rs = DataSet();
    const bool rows = rs && !rs->isEmpty();
    // With no current index, column 0 is used.
    const int column = std::max(0, currentIndex().column());
    // Ctrl+Up goes into the filter row from any record.
    if (ctrl && key == Qt::Key_Up && stFilterVisible_ && rs && openFilterEditor(column)) return true;
    // The incremental search gets every remaining key before the grid's own keys.
    if (searchKey(event)) return true;
    const bool clearing = HasOptionEh(dghClearSelection);
    if (ctrl) {
        // Ctrl navigation without Shift drops the row marks under dghClearSelection. Ctrl with
        // Shift keeps them and extends from the anchor.
        if (!shift && clearing &&
            (key == Qt::Key_PageUp || key == Qt::Key_PageDown || key == Qt::Key_End || key == Qt::Key_Home ||
             key == Qt::Key_Up || key == Qt::Key_Down))
            SelectedRows()->UnmarkAll();
        // top and bottom are the record numbers of the first and last rows shown. When the
        // viewport reaches past the last row, bottom is the record count. For example, with view
        // rows 10 to 29 shown, top is 11 and bottom is 30.
        const int top = rowAt(0) + 1;
        const int bottom = std::max(top, rowAt(viewport()->height() - 1) < 0 ? (rs ? rs->recordCount() : 1)
                                                                               : rowAt(viewport()->height() - 1) + 1);
        // Ctrl+Up and Ctrl+PageUp go to the top of the page, Ctrl+Down and Ctrl+PageDown to its
        // bottom, and Ctrl+Home and Ctrl+End to the first and last record. Each is consumed even
        // without rows.
        switch (key) {
        case Qt::Key_PageUp:
        case Qt::Key_Up:
            if (rows) moveToRecord(top, shift);
            return true;
        case Qt::Key_PageDown:
        case Qt::Key_Down:
            if (rows) moveToRecord(bottom, shift);
            return true;
        case Qt::Key_End:
            if (rows) moveToRecord(rs->recordCount(), shift);
            return true;
        case Qt::Key_Home:
            if (rows) moveToRecord(1, shift);
            return true;
        case Qt::Key_Left:
            // Ctrl+Left goes to the first shown column and Ctrl+Right to the last.
            moveToColumn(stepColumn(-1, 1));
            return true;
        case Qt::Key_Right:
            moveToColumn(stepColumn(model_->columnCount(), -1));
            return true;
        case Qt::Key_Delete:
            // An editing grid clears or deletes its selection; else as before.
            if (!shift && CanDeleteSelection())
                DeleteSelection();
            else
                deleteFromGrid();
            return true;
        case Qt::Key_A:
            if (editActions_ & geaSelectAllEh) {
                if (HasOption(dgMultiSelect))
                    SelectAll();
                else
                    SelectAllCells();
            }
            return true;
        case Qt::Key_Apostrophe:
            copyFromAbove();
            return true;
        case Qt::Key_C:
        case Qt::Key_Insert:
            CopySelection();
            return true;
        case Qt::Key_V:
            PasteClipboard();
            return true;
        case Qt::Key_X:
            CutSelection();
            return true;
        // Any other Ctrl combination goes to the base view.
        default:
            return false;
        }
    }
    // Past the last column, Tab goes to the first column of the next record, which stepDown may
    // append in an editing grid. Shift+Tab before the first column goes to the last column of the
    // previous record.
    auto tab = [&](bool back) {
        const int next = stepColumn(column, back ? -1 : 1);
        if (next >= 0) {
            moveToColumn(next);
        } else if (back) {
            stepUp(false);
            moveToColumn(stepColumn(model_->columnCount(), -1));
        } else {
            stepDown(false);
            moveToColumn(stepColumn(-1, 1));
        }
    };
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // Tab with Alt is left to the base view.
        if (mods & Qt::AltModifier) return false;
        tab(key == Qt::Key_Backtab || shift);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // dghEnterAsTab: Enter goes on to the next column, then a changed row is posted.
        if (!HasOptionEh(dghEnterAsTab) || (mods & (Qt::AltModifier | Qt::ControlModifier))) return false;
        // The column moves first and the row is posted after it. A row edited in its last column
        // is therefore posted after the step to the next record.
        tab(shift);
        if (rs && rs->state() != qv::EditState::Browse) {
            rs->post();
            data_->dataChanged();
        }
        return true;
    case Qt::Key_Escape:
        // Pending changes and the selection go; the key then goes on to the
        // window, whose cancel button Esc presses.
        if (rs && rs->state() != qv::EditState::Browse) {
            rs->cancel();
            data_->dataChanged();
        }
        ClearSelection();
        repaintAll();
        // Returning false after the clean-up lets Esc go on to the window.
        return false;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        if (!rows) return true;
        // A page is the rows shown, less the sum row and one more with footers.
        int page = visibleDataRows();
        if (FooterRowCount() > 0) page = std::max(1, page - FooterRowCount() - 1);
        if (!shift && clearing) SelectedRows()->UnmarkAll();
        // PageDown on the placeholder is consumed and moves nothing. PageUp leaves it through
        // moveToRecord.
        if (data_->ViewEmptyFlag() && key == Qt::Key_PageDown) return true;
        // The target is clamped in moveToRecord, so a page past either end stops on the first or
        // last record.
        moveToRecord(rs->recNo() + (key == Qt::Key_PageDown ? page : -page), shift);
        return true;
    }
    case Qt::Key_Home:
    case Qt::Key_End: {
        const bool toEnd = key == Qt::Key_End;
        // With row select, or with a single shown column, Home and End go to the first and last
        // record. Otherwise they go to the first and last shown column.
        if (HasOption(dgRowSelect) || int(VisibleColumns().size()) == 1) {
            if (rows) moveToRecord(toEnd ? rs->recordCount() : 1, shift);
        } else {
            moveToColumn(toEnd ? stepColumn(model_->columnCount(), -1) : stepColumn(-1, 1));
        }
        return true;
    }
    case Qt::Key_Left:
    case Qt::Key_Right: {
        const int dir = key == Qt::Key_Right ? 1 : -1;
        if (HasOption(dgRowSelect)) {
            QScrollBar* bar = horizontalScrollBar();
            // A row-selecting grid has no current column, so Left and Right scroll by eight single
            // steps.
            bar->setValue(bar->value() + dir * bar->singleStep() * 8);
        } else {
            if (!shift && clearing) SelectedRows()->UnmarkAll();
            const int next = stepColumn(column, dir);
            // At the first or last shown column the key is consumed and nothing moves.
            if (next < 0) return true;
            // Shift without row marking selects a rectangle of cells.
            if (shift && !HasOption(dgMultiSelect) && rows && !IsViewEmpty()) extendCellRectangle(next, rs->recNo());
            moveToColumn(next);
        }
        return true;
    }
    case Qt::Key_Up:
    case Qt::Key_Down: {
        // Up leaves for the filter row only from record 1 or an empty set. Otherwise it moves the
        // record.
        if (key == Qt::Key_Up && stFilterVisible_ && (!rows || rs->recNo() == 1) && openFilterEditor(column))
            return true;
        // Shift with neither row marking nor row select grows a rectangle of cells, not row marks.
        const bool rectangle = shift && !HasOption(dgMultiSelect) && !HasOption(dgRowSelect) && rows;
        if (rectangle && !IsViewEmpty()) {
            const int to = std::clamp(rs->recNo() + (key == Qt::Key_Down ? 1 : -1), 1, rs->recordCount());
            extendCellRectangle(column, to);
            // moveToRecord can reset cellSelection_ under dghClearSelection, so the grown
            // rectangle is saved and put back after the move.
            const TGridSelection keep = cellSelection_;
            moveToRecord(to, false);
            cellSelection_ = keep;
            ShowMarkedRows();
            return true;
        }
        // Shift extends the row marks from the anchor when multi-select is on.
        if (key == Qt::Key_Up)
            stepUp(shift);
        else
            stepDown(shift);
        return true;
    }
    case Qt::Key_Delete:
        // The grid deletes nothing itself: its window decides. Shift cuts the
        // selection of a grid that edits its own rows first.
        if (shift) CutSelection();
        Q_EMIT OnDelRecord();
        return true;
    // Shift+Insert pastes. Plain Insert adds a row before the cursor when inserting is allowed and
    // at the end otherwise, but never a second row while a blank new row is current.
    case Qt::Key_Insert:
        if (shift)
            PasteClipboard();
        else if (!onUntouchedNewRow() && editsRows(alopInsertEh | alopAppendEh))
            addRow(allowedOperations_ & alopInsertEh);
        return true;
    case Qt::Key_Space: {
        // A check cell steps its value: Shift backwards.
        TColumnQv* c = column < Columns()->Count() ? Columns()->GetColumn(column) : nullptr;
        // Any other column, a row-selecting grid or no current row lets Space fall through to the
        // typing code below.
        if (!c || HasOption(dgRowSelect) || CurrentViewRow() < 0 || c->ClassifyColumn() != TColumnQv::ckCheckboxes)
            break;
        // Shift steps the check value backwards. The model is refreshed so every cell shows the
        // new value.
        c->StepFieldValue(shift ? -1 : 1);
        model_->RefreshAll();
        repaintAll();
        return true;
    }
    case Qt::Key_F2:
        // F2 is consumed even when it opens no editor.
        if (HasOption(dgEditing) && CurrentViewRow() >= 0) edit(currentIndex());
        return true;
    default:
        break;
    }
    // Typing searches the current column where the options say so; else it
    // moves nothing in a list, and an editing grid opens its editor.
    const QString typed = event->text();
    // Only printable text counts (a first character above code 31), with no Ctrl or Alt held, and
    // only while the record is browsed, not being edited.
    if (!typed.isEmpty() && typed.at(0).unicode() > 31 && !(mods & (Qt::ControlModifier | Qt::AltModifier)) && rs &&
        rs->state() == qv::EditState::Browse) {
        TColumnQv* c = column < Columns()->Count() ? Columns()->GetColumn(column) : nullptr;
        const bool canEdit = HasOption(dgEditing) && !ReadOnly() && CurrentViewRow() >= 0 && c && c->CanEditNow(false);
        // The search takes the key while a search runs, or with dghIncSearch when the cell cannot
        // be edited. dghPreferIncSearch lets it win over a closed editor as well.
        if (incSearch_.active || (HasOptionEh(dghIncSearch) && !canEdit) ||
            (HasOptionEh(dghPreferIncSearch) && !HasOption(dgAlwaysShowEditor) && state() != EditingState)) {
            IncSearchType(typed);
            return true;
        }
    }
    // An editing grid returns the typed key to the base view, which can start an editor with it.
    if (!typed.isEmpty() && HasOption(dgEditing) && !ReadOnly() && CurrentViewRow() >= 0) return false;
    // Text the grid does not use is consumed so the base view's type-ahead never moves the row.
    // Keys without text go on to the base view.
    return !typed.isEmpty();
}

void TDBGridQv::keyPressEvent(QKeyEvent* event) {
    // OnKeyDown is raised for every key, before the grid handles it.
    Q_EMIT OnKeyDown(event->key(), event->modifiers());
    bool handled = false;
    // handled stays false if handleKey does not finish, and the key then goes to the base view.
    GuardedCall(this, [&] { handled = handleKey(event); });
    if (handled)
        event->accept();
    else
        QTableView::keyPressEvent(event);
}

void TDBGridQv::keyReleaseEvent(QKeyEvent* event) {
    QTableView::keyReleaseEvent(event);
    // Columns marked with Ctrl held are sorted by once it is let go.
    if (event->key() == Qt::Key_Control && sortMarkingPending_) {
        sortMarkingPending_ = false;
        GuardedCall(this, [&] {
            if (isSignalConnected(QMetaMethod::fromSignal(&TDBGridQv::OnSortMarkingChanged)))
                Q_EMIT OnSortMarkingChanged();
            else
                SortByMarkers();
        });
    }
    // OnKeyUp comes after the base handler and any sorting.
    Q_EMIT OnKeyUp(event->key(), event->modifiers());
}

// ---- mouse -------------------------------------------------------------------------------------------

void TDBGridQv::titlePressed(int column, Qt::MouseButton button) {
    // Every title press leaves the placeholder without a notification and disables the record
    // items, whatever the button.
    leaveViewEmptyQuietly();
    DisableRecordItems();
    if (button != Qt::LeftButton && button != Qt::RightButton) return;
    if (column < 0 || column >= Columns()->Count()) return;
    // The pressed column becomes the menu column and the pop-up switches to the column menu. A
    // later press on a data row switches it back.
    SetMenuColumn(column);
    popupMenu_ = columnMenu_;
    UpdateColumnMenu(column);
}

void TDBGridQv::placeholderPressed() {
    DisableRecordItems();
    setFocus(Qt::MouseFocusReason);
    // With no placeholder rows, a press there only takes the focus.
    if (EmptyRowCount() <= 0) return;
    // SetViewEmpty raises the one data-scroll notification of this press.
    data_->SetViewEmpty(true);
    syncCurrentIndex();
    repaintAll();
}

void TDBGridQv::mousePressEvent(QMouseEvent* event) {
    GuardedCall(this, [&] {
        // Every press leaves the placeholder row and disables the data items.
        leaveViewEmptyQuietly();
        DisableRecordItems();
        setFocus(Qt::MouseFocusReason);
        pendingDrag_ = false;
        const QPoint pos = event->position().toPoint();
        const QModelIndex at = indexAt(pos);
        const Qt::MouseButton button = event->button();
        if (at.isValid()) {
            // A data row: back to the record menu; a marked column gets its
            // own colour again and its cell click first.
            const int marked = MenuColumn();
            // A right click, or any press after a column was marked, brings back the record menu.
            if (button == Qt::RightButton || marked >= 0) popupMenu_ = recordMenu_;
            if (marked >= 0) {
                SetMenuColumn(-1);
                // The previously marked column gets its OnCellClick before the press itself is
                // handled.
                Q_EMIT OnCellClick(marked < Columns()->Count() ? Columns()->GetColumn(marked) : nullptr);
            }
            qv::RecordSet* rs = DataSet();
            if (rs && !rs->isEmpty()) {
                const int recNo = at.row() + 1;
                // Both the record and the cell must already be current. A second click on the same
                // cell then starts editing below.
                const bool wasCurrent = rs->recNo() == recNo && currentIndex() == at;
                const Qt::KeyboardModifiers mods = event->modifiers();
                const bool multi = HasOption(dgMultiSelect);
                TColumnQv* pressed = Columns()->GetColumn(at.column());
                // Ctrl+click toggles only the pressed row's mark and makes it the anchor. The
                // other marks stay.
                if (button == Qt::LeftButton && multi && (mods & Qt::ControlModifier)) {
                    rs->setRecNo(recNo);
                    SelectedRows()->MarkCurrent(!SelectedRows()->IsCurrentMarked());
                    anchorRecNo_ = recNo;
                    syncCurrentIndex();
                } else if (button == Qt::LeftButton && multi && (mods & Qt::ShiftModifier)) {
                    moveToRecord(recNo, true);
                } else if (multi && SelectedRows()->GetCount() > 1 && pressed &&
                           pressed->ColumnType == ctCheck && HasOption(dgRowSelect)) {
                    // The check column of one of several marked rows toggles them all.
                    rs->setRecNo(recNo);
                    if (SelectedRows()->IsCurrentMarked()) toggleCheckOnSelected(pressed->FieldName());
                    syncCurrentIndex();
                } else {
                    rs->setRecNo(recNo);
                    // A press on a marked row of a drag-enabled grid defers the choice. A move
                    // starts a drag of the marks, and a release without a move is handled in
                    // mouseReleaseEvent.
                    if (button == Qt::LeftButton && dragEnabled() && SelectedRows()->IsCurrentMarked() &&
                        SelectedRows()->GetCount() > 0) {
                        // A drag of the marked rows at the first move; the marks stay.
                        pendingDrag_ = dragFromMarked_ = true;
                    } else {
                        moveToRecord(recNo, false);
                        // In a multi-select grid, a plain left click also marks the pressed row
                        // after the move.
                        if (multi && button == Qt::LeftButton) SelectedRows()->MarkCurrent(true);
                        // Automatic drag mode: any row pressed drags at the first move.
                        pendingDrag_ = button == Qt::LeftButton && dragEnabled();
                        dragFromMarked_ = false;
                    }
                }
                // Kept so mouseReleaseEvent knows which row was pressed when a deferred press is
                // released without a move.
                pressedRecNo_ = recNo;
                moveToColumn(at.column());
                // Read after the move: the items follow the row now current.
                EnableRecordItems();
                if (button == Qt::LeftButton && wasCurrent && HasOption(dgEditing) && !ReadOnly() &&
                    !(mods & (Qt::ControlModifier | Qt::ShiftModifier)))
                    edit(at, SelectedClicked, event);
            }
        }
        // The filler below the rows moves nothing; every press ends with the
        // data-scroll notification.
        syncCurrentIndex();
        repaintAll();
        DoDataScroll();
    });
    event->accept();
}

// Only the first move after a press that armed a drag starts one, and pendingDrag_ is cleared
// before the drag runs. Other moves are accepted without the base handler, so the base view's own
// drag selection does not run.
void TDBGridQv::mouseMoveEvent(QMouseEvent* event) {
    if (pendingDrag_ && (event->buttons() & Qt::LeftButton)) {
        pendingDrag_ = false;
        auto* mime = new QMimeData;
        // The data carries this grid's address as decimal text under a grid-rows MIME type. No row
        // data goes into it.
        mime->setData(QStringLiteral("application/x-qv-gridrows"), QByteArray::number(quintptr(this)));
        auto* drag = new QDrag(this);
        drag->setMimeData(mime);
        execRowDrag(drag);
        return;
    }
    event->accept();
}

// QDrag::exec blocks in a nested event loop until the drop or cancel.
void TDBGridQv::execRowDrag(QDrag* drag) { drag->exec(Qt::CopyAction | Qt::MoveAction); }

void TDBGridQv::mouseReleaseEvent(QMouseEvent* event) {
    // A press on a marked row released without a move: with Ctrl in a row-selecting grid it
    // toggles that row's mark, and otherwise it moves to the row like a plain click.
    if (pendingDrag_ && dragFromMarked_) {
        // Released without a move: a Ctrl click toggles, a plain one leaves
        // only this row marked.
        pendingDrag_ = false;
        GuardedCall(this, [&] {
            if ((event->modifiers() & Qt::ControlModifier) && HasOption(dgRowSelect))
                SelectedRows()->MarkCurrent(!SelectedRows()->IsCurrentMarked());
            else
                moveToRecord(pressedRecNo_, false);
            syncCurrentIndex();
        });
    }
    // A drag armed by a press never survives its release.
    pendingDrag_ = false;
    if (event->button() == Qt::LeftButton) {
        const QModelIndex at = indexAt(event->position().toPoint());
        // OnCellClick is raised on every left release over a cell, whether or not the press moved
        // anything.
        if (at.isValid() && at.column() < Columns()->Count()) Q_EMIT OnCellClick(Columns()->GetColumn(at.column()));
    }
    event->accept();
}

void TDBGridQv::mouseDoubleClickEvent(QMouseEvent* event) {
    // OnDblClick is always raised. The base handler, which can open an editor, runs only in an
    // editing grid that is not read-only.
    Q_EMIT OnDblClick();
    if (HasOption(dgEditing) && !ReadOnly()) QTableView::mouseDoubleClickEvent(event);
}

void TDBGridQv::wheelEvent(QWheelEvent* event) {
    // One record per notch, not while the placeholder row is current; the
    // notification follows every notch.
    wheelRest_ += event->angleDelta().y();
    int notches = wheelRest_ / WheelNotch;
    wheelRest_ -= notches * WheelNotch;
    GuardedCall(this, [&] {
        for (int i = 0; i < std::abs(notches); ++i) {
            qv::RecordSet* rs = DataSet();
            // A positive delta, with the wheel turned away from the user, moves towards record 1.
            // On the placeholder the cursor stays, but the notification is still raised for the
            // notch.
            if (!IsViewEmpty() && rs && !rs->isEmpty()) moveToRecord(rs->recNo() + (notches > 0 ? -1 : 1), false);
            DoDataScroll();
        }
    });
    event->accept();
}

void TDBGridQv::contextMenuEvent(QContextMenuEvent* event) {
    // popupMenu_ is the column or record menu chosen by the last press, shown only when UseMenu is
    // set.
    if (popupMenu_ && UseMenu) popupMenu_->popup(event->globalPos());
    event->accept();
}

bool TDBGridQv::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // Presses on the strip never reach the strip itself. A press on the placeholder area makes the
    // placeholder current, and elsewhere the press only raises the notification.
    if (watched == strip_ && (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)) {
        auto* me = static_cast<QMouseEvent*>(event);
        GuardedCall(this, [&] {
            leaveViewEmptyQuietly();
            if (strip_->PlaceholderRect().contains(me->position().toPoint())) {
                placeholderPressed();
            } else {
                DisableRecordItems();
                DoDataScroll();
            }
            // A double click on the strip also counts as a press above, then raises OnDblClick.
            if (type == QEvent::MouseButtonDblClick) Q_EMIT OnDblClick();
        });
        return true;
    }
    if (watched == viewport() && type == QEvent::ToolTip) {
        // The whole text of a cell too narrow for it, for columns that ask.
        auto* he = static_cast<QHelpEvent*>(event);
        // A cell tooltip is shown only for columns with ToolTips set, and only when the text is
        // wider than the cell less 4 pixels.
        const QModelIndex at = indexAt(he->pos());
        if (at.isValid() && at.column() < Columns()->Count() && Columns()->GetColumn(at.column())->ToolTips()) {
            const QString text = ShownText(at.row(), at.column());
            const QRect cellRect = visualRect(at);
            if (QFontMetrics(font()).horizontalAdvance(text) > cellRect.width() - 4) {
                QToolTip::showText(he->globalPos(), text, viewport(), cellRect);
                return true;
            }
        }
        QToolTip::hideText();
        // Otherwise any open tooltip is hidden and the event is consumed, so the view shows no
        // tooltip of its own.
        event->ignore();
        return true;
    }
    if (watched == titleHeader_->viewport() && type == QEvent::ToolTip) {
        auto* he = static_cast<QHelpEvent*>(event);
        const int column = titleHeader_->ColumnAt(he->pos());
        // Title hints show only the text before the first "|". A column without a hint returns
        // false, so the header handles the event as usual.
        if (column >= 0 && column < Columns()->Count() && !Columns()->GetColumn(column)->Title()->Hint.isEmpty()) {
            // The short part of the hint, before its "|".
            QToolTip::showText(he->globalPos(), Columns()->GetColumn(column)->Title()->Hint.section(u'|', 0, 0),
                               titleHeader_->viewport());
            return true;
        }
        return false;
    }
    // Releases on the strip are consumed, since presses there already did their work.
    if (watched == strip_ && type == QEvent::MouseButtonRelease) return true;
    if (watched == strip_ && type == QEvent::ContextMenu) {
        if (popupMenu_ && UseMenu) popupMenu_->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }
    if ((watched == titleHeader_ || watched == titleHeader_->viewport())) {
        // Title presses and releases are observed but not consumed, so the header still resizes
        // and moves columns.
        if (type == QEvent::MouseButtonPress) {
            auto* me = static_cast<QMouseEvent*>(event);
            const int column = titleHeader_->ColumnAt(me->position().toPoint());
            GuardedCall(this, [&] { titlePressed(column, me->button()); });
        } else if (type == QEvent::MouseButtonRelease) {
            auto* me = static_cast<QMouseEvent*>(event);
            const int column = titleHeader_->ColumnAt(me->position().toPoint());
            // A title click is reported only when the left button is released on the same column
            // the press made the menu column.
            if (me->button() == Qt::LeftButton && column >= 0 && column < Columns()->Count() && column == MenuColumn())
                Q_EMIT OnTitleClick(Columns()->GetColumn(column));
        } else if (type == QEvent::ContextMenu) {
            // The context menu on the title shows the menu chosen by the press, never the header's
            // own.
            if (popupMenu_ && UseMenu) popupMenu_->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
            return true;
        }
    }
    return QTableView::eventFilter(watched, event);
}
