/*
 * Shows a record set in a Qt table view, with a model, a delegate, title and indicator headers, a
 * footer strip and a filter row built around a shared data object and its columns. Signals from
 * the data object resync the model, move the current index to the current record and repaint; rows
 * the operator chooses in the view flow back as the record set's current record. The syncing_
 * counter marks changes the grid makes itself, so that the selection and header callbacks they
 * trigger do not echo them back. ApplyLayout derives row and title heights from fonts and options,
 * then applies column widths, while layoutLock_ stops nested layouts. placeStrip then sets
 * viewport margins for the titles, filter row and footer strip, and a scroll range in whole rows.
 */
#include "grid/dbgridqv.h"

#include "controls/QvCurrencyEdit.h"
#include "controls/xSPbPrc.h"
#include "grid/dbgridqvio.h"
#include "grid/griddelegate.h"
#include "grid/gridfilterrow.h"
#include "grid/gridfooterstrip.h"
#include "grid/gridheaders.h"
#include "grid/gridtext.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QMetaMethod>
#include <QScrollBar>
#include <algorithm>

// The data, the currency painter and the title tree root are owned through unique_ptr; every
// widget made below is parented to the grid.
TDBGridQv::TDBGridQv(QWidget* parent)
    : QTableView(parent), data_(std::make_unique<TDBGridQvData>()),
      painter_(std::make_unique<TQvCurrencyEdit>()), titleRoot_(std::make_unique<THeadTreeNode>("Root", 10, 0)) {
    data_->Color = palette().color(QPalette::Base);
    format_.RowOneColor = data_->Color;
    format_.RowTwoColor = QColor(255, 251, 240);
    format_.SelColColor = format_.RowTwoColor;
    fixedColor_ = palette().color(QPalette::Button);
    footerColor_ = data_->Color;
    titleFont_ = font();
    footerFont_ = font();
    cur_.font = font();
    cur_.negativeFont = font();
    options_ = dgEditing | dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines | dgTabs |
               dgConfirmDelete | dgCancelOnExit;

    // The strip and filter row are made before the model and the indicator: placeStrip returns
    // early until both of those exist, and from then on uses the strip and filter row without
    // checking them.
    strip_ = new TGridFooterStrip(this);
    filterRow_ = new TGridFilterRow(this);
    // The model keeps pointers to data_ and format_, so both must outlive it; the destructor
    // detaches it first.
    model_ = new TDBGridQvModel(data_.get(), &format_, this);
    titleHeader_ = new TGridTitleHeader(this);
    indicator_ = new TGridIndicatorHeader(this);
    setHorizontalHeader(titleHeader_);
    setVerticalHeader(indicator_);
    setModel(model_);
    delegate_ = new TDBGridQvDelegate(this);
    setItemDelegate(delegate_);

    setShowGrid(false); // the delegate draws the lines, in the grid's colours
    setWordWrap(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Only a starting value: setOptions below sets the edit triggers again from dgEditing.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setCornerButtonEnabled(false);
    installCornerPainter();

    connect(data_.get(), &TDBGridQvData::DataChanged, this, &TDBGridQv::onDataChanged);
    connect(data_.get(), &TDBGridQvData::RowsLayoutChanged, this, &TDBGridQv::ApplyLayout);
    connect(data_.get(), &TDBGridQvData::FootersChanged, strip_, qOverload<>(&QWidget::update));
    connect(data_->SumList(), &TDBGridQvSumList::Changed, strip_, qOverload<>(&QWidget::update));
    // A scroll in the data moves no model index, so the whole grid is repainted before the signal
    // is passed on.
    connect(data_.get(), &TDBGridQvData::OnDataScroll, this, [this] {
        repaintAll();
        Q_EMIT OnDataScroll();
    });
    connect(data_.get(), &TDBGridQvData::OnXMLInitError, this, &TDBGridQv::OnXMLInitError);
    connect(data_.get(), &TDBGridQvData::OnNavigate, this, &TDBGridQv::OnNavigate);
    connect(data_.get(), &TDBGridQvData::OnSortChanged, this, &TDBGridQv::OnSortChanged);
    connect(data_->Columns(), &TDBGridColumnsQv::Updated, this, &TDBGridQv::onColumnsUpdated);
    // Marking rows ends a selection of cells, columns or everything.
    connect(SelectedRows(), &TBookmarkListQv::Changed, this, [this] {
        if (SelectedRows()->GetCount() > 0) cellSelection_ = TGridSelection();
    });
    connect(titleHeader_, &QHeaderView::sectionResized, this, &TDBGridQv::onSectionResized);
    // What the operator does with the titles must not let a failure out into Qt.
    connect(titleHeader_, &QHeaderView::sectionMoved, this, [this](int logical, int from, int to) {
        GuardedCall(this, [&] { onSectionMoved(logical, from, to); });
    });
    connect(titleHeader_, &QHeaderView::sectionClicked, this, [this](int column) {
        GuardedCall(this, [&] { TitleButtonClicked(column, QApplication::keyboardModifiers()); });
    });
    connect(data_.get(), &TDBGridQvData::ColumnFitRequested, this, [this](TColumnQv* column) {
        if (column && column->Index() >= 0) OptimizeColumnWidth(column->Index());
    });
    // Gives the data object the model rows on screen. rowAt answers -1 below the last row, so with
    // 3 rows in a taller viewport the pair is (0, 2); with no rows it is (0, -1).
    data_->RowsOnScreen = [this] {
        const int first = std::max(0, rowAt(0));
        const int last = rowAt(viewport()->height() - 1);
        return std::pair<int, int>(first, last < 0 ? model_->rowCount() - 1 : last);
    };
    Columns()->setMultiSortMarking(optionsEh_ & dghMultiSortMarking);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        // The view shifts its pixels when it scrolls; a frozen band must be drawn anew.
        if (FrozenWidth() > 0) {
            repaintAll();
        } else {
            strip_->update();
            filterRow_->update();
        }
        filterRow_->FollowColumn();
    });
    // Here the options equal options_, so no bit has changed and setOptions skips its own layout;
    // the ApplyLayout call at the end does that work.
    setOptions(options_);
    installInput();
    buildMenus();
    ApplyLayout();
}

TDBGridQv::~TDBGridQv() {
    // The views go before the data they read.
    setModel(nullptr);
}

// ---- data side ---------------------------------------------------------------------------------

void TDBGridQv::onDataChanged() {
    // The row resync can move the current index; syncing_ keeps currentChanged from writing that
    // move back into the record set.
    ++syncing_;
    model_->SyncRows();
    --syncing_;
    syncCurrentIndex();
    repaintAll();
}

// A non-null column means one column's settings changed: cells and layout are refreshed. Null
// means the set of columns changed, so the model's columns are rebuilt first. Nothing happens
// while ApplyLayout runs.
void TDBGridQv::onColumnsUpdated(TColumnQv* column) {
    if (layoutLock_) return;
    if (column) {
        model_->RefreshAll();
        ApplyLayout();
        return;
    }
    ++syncing_;
    model_->SyncColumns();
    --syncing_;
    ApplyLayout();
    syncCurrentIndex();
}

// recNo is 1-based, so record 1 is view row 0. The answer is -1 with no record set, no records, or
// the placeholder row showing.
int TDBGridQv::CurrentViewRow() {
    const qv::RecordSet* rs = DataSet();
    if (!rs || rs->isEmpty() || IsViewEmpty()) return -1;
    return rs->recNo() - 1;
}

// Moves the view's current index to the record set's current record, or clears the selection when
// there is no such row.
void TDBGridQv::syncCurrentIndex() {
    if (!selectionModel()) return;
    ++syncing_;
    const int row = CurrentViewRow();
    if (row < 0 || model_->columnCount() == 0) {
        selectionModel()->clear();
    } else {
        // The earlier column is kept if it still exists, clamped to the new column count.
        int column = std::min(currentIndex().column(), model_->columnCount() - 1);
        // Coming from no cell (the placeholder row, an empty list), the cursor
        // takes the first shown column: a hidden one would take the typing
        // into an editor nobody sees.
        if (column < 0 || isColumnHidden(column) || columnWidth(column) <= 0) column = std::max(0, stepColumn(-1, 1));
        const QModelIndex at = model_->index(row, column);
        // A new index is made current and scrolled into view; when the index is unchanged but its
        // row lost its selection, only the row is selected again.
        if (at != currentIndex()) {
            selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            scrollTo(at);
        } else if (!selectionModel()->isRowSelected(row, QModelIndex())) {
            selectionModel()->select(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        }
    }
    --syncing_;
    ShowMarkedRows();
}

// Moves the record set after a change of current cell made by the operator; changes made while
// syncing_ is raised are ignored.
void TDBGridQv::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    if (syncing_ || !current.isValid()) return;
    // A move to another column on the same row does not touch the record set; on the placeholder
    // row any cell leaves the empty view. Row 4 becomes recNo 5.
    if (current.row() != previous.row() || IsViewEmpty()) {
        // The operator chose a data row: the record set follows the view.
        ++syncing_;
        // GuardedCall keeps a failure in the data object from leaving this Qt callback.
        GuardedCall(this, [&] {
            data_->SetViewEmpty(false);
            if (DataSet() && DataSet()->recNo() != current.row() + 1) data_->SetCurrentRecNo(current.row() + 1);
        });
        --syncing_;
        repaintAll();
    }
}

void TDBGridQv::focusInEvent(QFocusEvent* event) {
    // The view makes its first cell current when it gains the focus without
    // one; that is no choice of a row, and the placeholder row stays current.
    ++syncing_;
    QTableView::focusInEvent(event);
    --syncing_;
    syncCurrentIndex();
}

// Out-of-range indices are ignored.
void TDBGridQv::TitleBtnClick(int index) {
    if (index < 0 || index >= Columns()->Count()) return;
    data_->TitleBtnClick(index);
    ApplyLayout(); // the sort markers take room in the titles
}

// Without dghAutoSortMarking a title click is passed straight to the data object. Otherwise
// OnCheckButton may veto the click by clearing enabled, the signal is sent and the column's sort
// marker cycles; with Ctrl it may add to other markers if dghMultiSortMarking is set.
void TDBGridQv::TitleButtonClicked(int index, Qt::KeyboardModifiers modifiers) {
    if (index < 0 || index >= Columns()->Count()) return;
    if (!HasOptionEh(dghAutoSortMarking)) {
        TitleBtnClick(index);
        return;
    }
    TColumnQv* c = Columns()->GetColumn(index);
    bool enabled = true;
    if (OnCheckButton) OnCheckButton(c, enabled);
    if (!enabled) return;
    Q_EMIT OnTitleBtnClick(c);
    const bool ctrl = modifiers & Qt::ControlModifier;
    c->Title()->CycleSortMarker(ctrl && HasOptionEh(dghMultiSortMarking));
    ApplyLayout();
    // With Ctrl held the operator may mark more columns: the sort waits for its release.
    if (ctrl) {
        sortMarkingPending_ = true;
        return;
    }
    sortMarkingPending_ = false;
    // A receiver of OnSortMarkingChanged takes over the sort; with no receiver the grid sorts by
    // the markers itself.
    if (isSignalConnected(QMetaMethod::fromSignal(&TDBGridQv::OnSortMarkingChanged)))
        Q_EMIT OnSortMarkingChanged();
    else
        SortByMarkers();
}

void TDBGridQv::SortByMarkers() {
    data_->SortByMarkers();
}

// Moves a column in the data and, when the current cell was in the moved column, keeps it there at
// its new position, on row 0 if no row is current.
void TDBGridQv::ColumnMoved(int from, int to) {
    if (from == to || from < 0 || to < 0 || from >= Columns()->Count() || to >= Columns()->Count()) return;
    const int current = currentIndex().column();
    data_->ColumnMoved(from, to);
    if (current == from) {
        const QModelIndex at = model_->index(std::max(0, currentIndex().row()), to);
        ++syncing_;
        if (at.isValid()) selectionModel()->setCurrentIndex(at, QItemSelectionModel::NoUpdate);
        --syncing_;
    }
}

// The header's own move is undone under syncing_, so the sectionMoved it raises again is ignored,
// and the move then goes through ColumnMoved.
void TDBGridQv::onSectionMoved(int, int oldVisual, int newVisual) {
    if (syncing_) return;
    // The header keeps its sections in model order; the move happens in the
    // columns, the model and the definition together.
    ++syncing_;
    titleHeader_->moveSection(newVisual, oldVisual);
    --syncing_;
    ColumnMoved(oldVisual, newVisual);
}

// Sections past the column count, hidden columns and resizes the grid makes itself are not written
// back to the columns.
void TDBGridQv::onSectionResized(int logical, int oldSize, int newSize) {
    if (syncing_ || layoutLock_ || logical >= Columns()->Count()) return;
    TColumnQv* c = Columns()->GetColumn(logical);
    if (!c->Visible()) return;
    ++syncing_;
    if (autoFit_) {
        // Fitted widths keep their sum: the change goes to the columns on the
        // right, all of them in proportion to their widths with
        // dghResizeWholeRightPart, else the right neighbour alone.
        std::vector<int> right;
        for (int i = logical + 1; i < Columns()->Count(); ++i)
            if (Columns()->GetColumn(i)->Visible() && Columns()->GetColumn(i)->AutoFitColWidth) right.push_back(i);
        int delta = newSize - oldSize;
        // Example: the section grew by 30 and the right fitted columns are 100 and 50 wide (total
        // 150). The first gives 30*100/150 = 20 and becomes 80; the last takes the remaining 10
        // and becomes 40. A column never drops below 1 pixel; what it could not give stays in
        // delta for the next ones.
        if (HasOptionEh(dghResizeWholeRightPart)) {
            int total = 0;
            for (int i : right) total += titleHeader_->sectionSize(i);
            for (std::size_t k = 0; k < right.size() && total > 0; ++k) {
                const int i = right[k];
                const int size = titleHeader_->sectionSize(i);
                const int share = k + 1 == right.size() ? delta : int(qint64(delta) * size / total);
                const int w = std::max(1, size - share);
                delta -= size - w;
                total -= size;
                titleHeader_->resizeSection(i, w);
            }
        } else if (!right.empty()) {
            // The neighbour can shrink to 0, and then the rest of the growth is not taken from
            // anywhere.
            titleHeader_->resizeSection(right.front(), std::max(0, titleHeader_->sectionSize(right.front()) - delta));
        }
        // Every column takes its shown width, so that fitting again keeps them.
        Columns()->BeginBatch();
        for (int i = 0; i < Columns()->Count(); ++i)
            if (Columns()->GetColumn(i)->Visible()) Columns()->GetColumn(i)->setWidth(titleHeader_->sectionSize(i));
        Columns()->EndBatch();
    } else {
        // Without fitting, the column simply takes the new width.
        c->setWidth(newSize);
    }
    --syncing_;
}

void TDBGridQv::SaveGridDefinition(QVariant& data) {
    data_->SaveGridDefinition(data);
}

// column must not be null; it is dereferenced at once.
QString TDBGridQv::FooterText(int row, const TColumnQv* column) {
    return ShownFooterText(*data_, *column, row, format_);
}

std::vector<TColumnQv*> TDBGridQv::VisibleColumns() const {
    std::vector<TColumnQv*> out;
    const TDBGridColumnsQv* cols = Columns();
    for (int i = 0; i < cols->Count(); ++i)
        if (cols->GetColumn(i)->Visible()) out.push_back(cols->GetColumn(i));
    return out;
}

// The text as the model presents it for display, formatting included.
QString TDBGridQv::ShownText(int row, int column) const {
    return model_->index(row, column).data(Qt::DisplayRole).toString();
}

// ---- layout ------------------------------------------------------------------------------------

int TDBGridQv::RowPitch() const {
    // Example: a row height of 18 with dgRowLines gives a pitch of 19, one pixel for the line.
    return defaultRowHeight_ + (HasOption(dgRowLines) ? 1 : 0);
}

// Empty rows and footer rows, a negative footer count counting as 0. Example: 2 footer rows at a
// pitch of 19 give 2*19+1 = 39; no rows give 0 and hide the strip.
int TDBGridQv::StripHeight() const {
    const int rows = data_->EmptyRowCount() + std::max(0, data_->FooterRowCount());
    return rows > 0 ? rows * RowPitch() + 1 : 0;
}

// Runs once at a time: nested calls, such as those raised by the column updates it causes, return
// at once.
void TDBGridQv::ApplyLayout() {
    if (layoutLock_) return;
    ++layoutLock_;
    const QFontMetrics fm(font());
    // Set row height and text lines add up: 20 plus 1 line of 16 gives 36. With neither set, the
    // height of "Wg" plus 3, or 1 when flat.
    if (rowHeight_ > 0 || rowLines_ > 0)
        defaultRowHeight_ = rowHeight_ + rowLines_ * (fm.height() + fm.leading());
    else
        defaultRowHeight_ = fm.boundingRect(QStringLiteral("Wg")).height() + (flat_ ? 1 : 3);
    defaultRowHeight_ = std::max(defaultRowHeight_, 1);
    if (HasOptionEh(dghFitRowHeightToText)) {
        // The part above one line of text becomes whole lines: down when the
        // rest is at most half a line and a line fits, else up.
        const int base = fm.boundingRect(QStringLiteral("Wg")).height() + (flat_ ? 1 : 3);
        const int line = std::max(1, fm.height() + fm.leading());
        const int extra = defaultRowHeight_ - base;
        if (extra > 0) {
            int lines = extra / line;
            if (!(extra % line <= line / 2 && lines >= 1)) ++lines;
            rowLines_ = lines;
            rowHeight_ = base;
            defaultRowHeight_ = base + lines * line;
        }
    }
    // Rows count as multi-line when taller than one text line plus 4 pixels.
    multiLineRows_ = defaultRowHeight_ > fm.height() + fm.leading() + 4;

    // Title row: the tree's height with grouped titles, else the tallest title.
    const TDBGridColumnsQv* cols = Columns();
    const bool colLines = HasOption(dgColLines);
    const QFontMetrics tfm(titleFont_);
    if (data_->UseMultiTitle()) {
        titleRoot_->BuildFromColumns(*cols, titleRowHeight_, colLines, &leaves_);
        titleRowHeight_ = MeasureTitleTree(titleRoot_.get(), TitleTextHeightIn(titleFont_, vTitleMargin_));
        titleRowHeight_ = std::max(titleRowHeight_, tfm.boundingRect(QStringLiteral("Wg")).height() + 4);
    } else {
        titleRoot_->FreeChildren();
        leaves_.clear();
        int tallest = tfm.boundingRect(QStringLiteral("Wg")).height();
        // titleHeight_ includes the 4 pixels added back below, so the text takes titleHeight_ - 4.
        if (titleHeight_ > 0) tallest = titleHeight_ - 4;
        else if (titleLines_ > 0) tallest = titleLines_ * tfm.height();
        // A vertical title is as tall as its text is long.
        for (int i = 0; i < cols->Count(); ++i)
            if (cols->GetColumn(i)->Title()->Orientation() == tohVertical)
                tallest = std::max(tallest, tfm.horizontalAdvance(cols->GetColumn(i)->Title()->Caption()) + 2);
        titleRowHeight_ = tallest + 4;
    }
    // A title image taller than the text makes the whole title row taller.
    for (int i = 0; i < cols->Count(); ++i)
        titleRowHeight_ = std::max(titleRowHeight_, TitleImage(cols->GetColumn(i)).height() + 4);
    titleHeader_->setVisible(HasOption(dgTitles));
    titleHeader_->setFixedHeight(titleRowHeight_);
    indicator_->setVisible(HasOption(dgIndicator));
    indicator_->setDefaultSectionSize(RowPitch());

    // Widths are applied inside the lock; it is released before the geometry update so that later
    // layouts can run.
    applyColumnWidths();
    --layoutLock_;
    updateGeometries();
    repaintAll();
}

// Hides invisible columns and gives each visible section its column's width. Sections are resized
// only where they differ, under syncing_, so onSectionResized does not write the widths back.
void TDBGridQv::applyColumnWidths() {
    const TDBGridColumnsQv* cols = Columns();
    ++syncing_;
    for (int i = 0; i < cols->Count() && i < model_->columnCount(); ++i) {
        const TColumnQv* c = cols->GetColumn(i);
        setColumnHidden(i, !c->Visible());
        if (c->Visible() && titleHeader_->sectionSize(i) != c->Width()) titleHeader_->resizeSection(i, c->Width());
    }
    --syncing_;
    if (autoFit_) fitColumnWidths();
}

// Example: room 600, one fixed column of 100 and fitted columns of 100 and 200: the factor is
// 500/300, giving 166 and 333; the 1 pixel lost to rounding goes to the last fitted column, 334.
// If the fixed columns exceed the room, each fitted column gets 1 pixel.
void TDBGridQv::fitColumnWidths() {
    // The visible auto-fit columns share the room the others leave, in
    // proportion to their widths before fitting.
    TDBGridColumnsQv* cols = Columns();
    const int room = std::max(viewport()->width(), minAutoFitWidth_);
    int fixed = 0, share = 0;
    for (int i = 0; i < cols->Count(); ++i) {
        TColumnQv* c = cols->GetColumn(i);
        if (!c->Visible()) continue;
        const int base = c->Width();
        (c->AutoFitColWidth ? share : fixed) += base;
    }
    // With no visible fitted width there is nothing to share, and the sections stay as they are.
    if (share <= 0) return;
    const double factor = double(std::max(0, room - fixed)) / share;
    ++syncing_;
    int used = fixed;
    int lastFit = -1;
    for (int i = 0; i < cols->Count(); ++i) {
        TColumnQv* c = cols->GetColumn(i);
        if (!c->Visible() || !c->AutoFitColWidth) continue;
        const int w = std::max(1, int(c->Width() * factor));
        titleHeader_->resizeSection(i, w);
        used += w;
        lastFit = i;
    }
    if (lastFit >= 0 && used < room) titleHeader_->resizeSection(lastFit, titleHeader_->sectionSize(lastFit) + room - used);
    --syncing_;
}

// placeStrip sets the viewport margins, which brings the view back here; inGeometry_ lets that
// nested call do only the base work instead of recursing.
void TDBGridQv::updateGeometries() {
    if (inGeometry_) {
        QTableView::updateGeometries();
        return;
    }
    inGeometry_ = true;
    QTableView::updateGeometries();
    placeStrip();
    inGeometry_ = false;
}

void TDBGridQv::placeStrip() {
    if (!indicator_ || !model_) return;
    // The strip takes the bottom margin of the viewport; the table view's own
    // layout knows only the headers' margins, so the rest is put right here.
    QMargins m = viewportMargins();
    const int strip = StripHeight();
    // The filter row stands between the titles and the data rows.
    const int filter = stFilterVisible_ ? RowPitch() + 1 : 0;
    const int titles = !titleHeader_->isHidden() ? titleHeader_->height() : 0;
    // Margins are set only when they differ, since setting them lays the view out again.
    if (m.bottom() != strip || m.top() != titles + filter) {
        m.setBottom(strip);
        m.setTop(titles + filter);
        setViewportMargins(m);
    }
    const QRect vg = viewport()->geometry();
    const int vhWidth = !indicator_->isHidden() ? indicator_->width() : 0;
    if (filter > 0) {
        // The title header is moved up by the filter row's height so the filter row fits between
        // it and the data.
        if (!titleHeader_->isHidden()) titleHeader_->move(titleHeader_->x(), vg.top() - filter - titles);
        filterRow_->setGeometry(isRightToLeft() ? vg.left() : vg.left() - vhWidth, vg.top() - filter,
                                vg.width() + vhWidth, filter);
        filterRow_->raise();
        filterRow_->FollowColumn();
    }
    // Right-to-left reading puts the indicator column at the right edge.
    const bool rtl = isRightToLeft();
    if (!indicator_->isHidden())
        indicator_->setGeometry(rtl ? vg.right() + 1 : vg.left() - vhWidth, vg.top(), vhWidth, vg.height());
    strip_->setGeometry(rtl ? vg.left() : vg.left() - vhWidth, vg.bottom() + 1, vg.width() + vhWidth, strip);
    strip_->setVisible(strip > 0);
    // Whole rows scroll: the last page ends with the last record.
    const int pitch = std::max(1, RowPitch());
    const int fit = std::max(1, vg.height() / pitch);
    const int rows = model_->rowCount();
    QScrollBar* bar = verticalScrollBar();
    bar->setRange(0, std::max(0, rows - fit));
    bar->setPageStep(fit);
    strip_->update();
}

// Fitting uses the new viewport width before the strip and headers are placed.
void TDBGridQv::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    if (autoFit_) fitColumnWidths();
    placeStrip();
}

void TDBGridQv::changeEvent(QEvent* event) {
    QTableView::changeEvent(event);
    // Row and title heights depend on the font, and the indicator side depends on the direction.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::LayoutDirectionChange) ApplyLayout();
}

// The headers, the strip and the filter row are separate widgets, so each one is updated along
// with the viewport.
void TDBGridQv::repaintAll() {
    viewport()->update();
    titleHeader_->viewport()->update();
    indicator_->viewport()->update();
    strip_->update();
    filterRow_->update();
}

// ---- display options -----------------------------------------------------------------------------

void TDBGridQv::setCurrencyDraw(bool on) {
    if (on == CurrencyDraw()) return;
    data_->setCurrencyDraw(on);
}

void TDBGridQv::setCurrencyNeedPaintHead(bool on) {
    if (on == currencyNeedPaintHead_) return;
    currencyNeedPaintHead_ = on;
    repaintAll();
}

// Columns that showed the old symbol take the new one; a blank symbol clears every column's
// symbol. The painter is marked stale for ApplyCurrencySettings to refill.
void TDBGridQv::setCurrencySymBol(const QString& symbol) {
    if (symbol == format_.CurrencySymBol) return;
    const QString old = format_.CurrencySymBol;
    format_.CurrencySymBol = symbol;
    TDBGridColumnsQv* cols = Columns();
    for (int i = 0; i < cols->Count(); ++i) {
        TColumnQv* c = cols->GetColumn(i);
        if (symbol.trimmed().isEmpty())
            c->setCurSymbol(QString());
        else if (c->CurSymbol() == old)
            c->setCurSymbol(symbol);
    }
    painterSynced_ = false;
    model_->RefreshAll();
    repaintAll();
}

void TDBGridQv::setCurrencyFont(const QFont& font) {
    if (font == cur_.font) return;
    cur_.font = font;
    cur_.negativeFont = font;
    painterSynced_ = false;
    repaintAll();
}

// Copies all currency settings to the painter at most once per change, while painterSynced_ stays
// true. textLayout is clamped to 0..2, the range cast to TTextLayout.
void TDBGridQv::ApplyCurrencySettings() {
    if (painterSynced_) return;
    TQvCurrencyEdit& p = *painter_;
    p.SetDecimalNumber(cur_.deciNumber);
    p.SetShowNegativeFont(cur_.showNegativeFont);
    p.SetShowNegativeColor(cur_.showNegativeColor);
    p.SetShowNegativeSign(cur_.showNegativeSign);
    p.SetDecimalSeparatorColor(cur_.deciSeparatColor);
    p.SetCurrencySymbol(format_.CurrencySymBol);
    p.SetCurrencySymbolAligned(cur_.symbolAligned);
    p.SetGridLineColor(cur_.gridLineColor);
    p.SetGridLineWidth(cur_.gridLineWidth);
    p.SetKilobitSeparatorColor(cur_.kilobitColor);
    p.SetNegativeColor(cur_.negativeColor);
    p.SetTextLayout(TQvCurrencyEdit::TTextLayout(std::clamp(cur_.textLayout, 0, 2)));
    p.SetZeroEmpty(cur_.zeroEmpty);
    p.SetFont(cur_.font);
    p.SetFontColor(cur_.fontColor);
    p.SetNegativeFont(cur_.negativeFont);
    p.SetNegativeFontColor(cur_.negativeFontColor);
    painterSynced_ = true;
}

// Hidden zeros change cell text, so the model refreshes its data as well as the view repainting.
void TDBGridQv::set_HideZeros(bool on) {
    if (on == format_.HideZeros) return;
    format_.HideZeros = on;
    model_->RefreshAll();
    repaintAll();
}

void TDBGridQv::setRowColorFlag(bool on) {
    format_.RowColorFlag = on;
    repaintAll();
}

void TDBGridQv::setRowOneColor(const QColor& c) {
    format_.RowOneColor = c;
    repaintAll();
}

void TDBGridQv::setRowTwoColor(const QColor& c) {
    format_.RowTwoColor = c;
    repaintAll();
}

void TDBGridQv::set_SelColColor(const QColor& c) {
    format_.SelColColor = c;
    repaintAll();
}

void TDBGridQv::setSelectedColumn(int column) {
    format_.SelectedColumn = column;
    repaintAll();
}

void TDBGridQv::setShowBmp(bool on) {
    if (on == showBmp_) return;
    showBmp_ = on;
    repaintAll();
    if (QWidget* corner = CornerCell()) corner->update();
}

void TDBGridQv::setShowImage(bool on) {
    showImage_ = on;
    repaintAll();
}

void TDBGridQv::setDrawMemoText(bool on) {
    data_->DrawMemoText = on;
    model_->RefreshAll();
    repaintAll();
}

// Turning auto sort on or off also turns sorting on title clicks on or off.
void TDBGridQv::setAutoSort(bool on) {
    if (on == autoSort_) return;
    autoSort_ = on;
    sortOnColumnClick_ = on;
}

void TDBGridQv::setColor(const QColor& c) {
    // RowOneColor keeps the colour the grid had when it was made.
    data_->Color = c;
    QPalette pal = palette();
    pal.setColor(QPalette::Base, c);
    setPalette(pal);
    // A column update with no column resyncs the model columns and lays out, through
    // onColumnsUpdated.
    Columns()->Updated(nullptr);
    repaintAll();
}

void TDBGridQv::setFixedColor(const QColor& c) {
    fixedColor_ = c;
    repaintAll();
}

void TDBGridQv::setFooterColor(const QColor& c) {
    footerColor_ = c;
    // The strip is repainted only when there are footer rows to show.
    if (FooterRowCount() > 0) strip_->update();
}

void TDBGridQv::setTitleFont(const QFont& f) {
    titleFont_ = f;
    if (HasOption(dgTitles)) ApplyLayout();
}

void TDBGridQv::setFooterFont(const QFont& f) {
    footerFont_ = f;
    // The footer font affects layout only when footer rows are shown.
    if (FooterRowCount() > 0) ApplyLayout();
}

void TDBGridQv::setTitleHeight(int h) {
    titleHeight_ = std::max(0, h);
    ApplyLayout();
}

void TDBGridQv::setTitleLines(int n) {
    titleLines_ = std::max(0, n);
    ApplyLayout();
}

void TDBGridQv::setVTitleMargin(int m) {
    vTitleMargin_ = m;
    ApplyLayout();
}

// Negative heights become 0; 0 with no row lines means the font decides the height.
void TDBGridQv::setRowHeight(int h) {
    h = std::max(0, h);
    if (h == rowHeight_) return;
    rowHeight_ = h;
    ApplyLayout();
}

void TDBGridQv::setRowLines(int n) {
    n = std::max(0, n);
    if (n == rowLines_) return;
    rowLines_ = n;
    ApplyLayout();
}

void TDBGridQv::setRowSizingAllowed(bool on) {
    if (on == rowSizingAllowed_) return;
    rowSizingAllowed_ = on;
    // Only an Interactive indicator header lets the operator drag row heights.
    indicator_->setSectionResizeMode(on ? QHeaderView::Interactive : QHeaderView::Fixed);
}

void TDBGridQv::setAutoFitColWidths(bool on) {
    if (on == autoFit_) return;
    autoFit_ = on;
    // Fitting changes only the sections: the columns keep the widths they
    // had, which come back when fitting ends.
    setHorizontalScrollBarPolicy(on ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    ApplyLayout();
}

void TDBGridQv::setMinAutoFitWidth(int w) {
    minAutoFitWidth_ = std::max(0, w);
    ApplyLayout();
}

void TDBGridQv::setFrozenCols(int n) {
    frozenCols_ = std::max(0, n);
    ApplyLayout();
}

void TDBGridQv::setFlat(bool on) {
    flat_ = on;
    data_->Flat = on;
    ApplyLayout();
}

// XOR gives the bits that changed: only a change to dghFitRowHeightToText lays out again, and a
// change to the incremental search options ends a running search.
void TDBGridQv::setOptionsEh(TGridOptionsEh options) {
    if (options == optionsEh_) return;
    const TGridOptionsEh changed = options ^ optionsEh_;
    optionsEh_ = options;
    Columns()->setMultiSortMarking(options & dghMultiSortMarking);
    if (changed & dghFitRowHeightToText) ApplyLayout();
    if ((changed & (dghIncSearch | dghPreferIncSearch)) && InIncSearch()) StopIncSearch();
    repaintAll();
}

void TDBGridQv::setReadOnly(bool on) {
    data_->ReadOnly = on;
    model_->RefreshAll();
}

// With dgRowSelect, dgEditing and dgAlwaysShowEditor are dropped, so options_ can differ from the
// argument.
void TDBGridQv::setOptions(TGridOptions options) {
    const TGridOptions changed = options ^ options_;
    options_ = options;
    if (options_ & dgRowSelect) options_ &= ~(dgEditing | dgAlwaysShowEditor);
    setSelectionBehavior(options_ & dgRowSelect ? SelectRows : SelectItems);
    setSelectionMode(options_ & dgMultiSelect ? ExtendedSelection : SingleSelection);
    // Moving and resizing columns by their titles both depend on dgColumnResize.
    titleHeader_->setSectionsMovable(options_ & dgColumnResize);
    titleHeader_->setSectionResizeMode(options_ & dgColumnResize ? QHeaderView::Interactive : QHeaderView::Fixed);
    setEditTriggers(options_ & dgEditing ? (QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                            QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked)
                                         : QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(options_ & dgTabs);
    if (changed) ApplyLayout();
}

// Grid lines are silver, or grey when the grid colour is silver itself, so they stay visible.
QColor TDBGridQv::DataLineColor() const {
    const QColor silver(192, 192, 192);
    return Color() == silver ? QColor(128, 128, 128) : silver;
}

// The current cell takes the plain highlight when focused, or the dark palette colour otherwise;
// other cells blend their own colour with that colour.
QColor TDBGridQv::HighlightBackground(const QColor& own, bool current, bool focused) const {
    const QPalette& pal = palette();
    if (focused) return current ? pal.color(QPalette::Highlight) : qvgrid::BlendColor(own, pal.color(QPalette::Highlight), true);
    return current ? pal.color(QPalette::Dark) : qvgrid::BlendColor(own, pal.color(QPalette::Dark), false);
}

QColor TDBGridQv::HighlightTextColor(const QColor& ownText, bool current) const {
    return current ? palette().color(QPalette::HighlightedText) : ownText;
}
