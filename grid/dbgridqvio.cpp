/*
 * Connects the grid widget to the shared save-as, export and clipboard helpers, and keeps the
 * widget's own selection kinds. TDBGridQvIo is the adapter those helpers read: it reports the
 * widget's look, visible columns, cell and footer texts, selection and scroll position, and lets
 * the widget's handlers change the cell parameters. TDBGridQv::Io creates that adapter on first
 * use, and the save, copy, cut, paste and delete actions hand it to the helpers. Steps that change
 * rows run through afterRowsChanged, so the marked rows and the model follow the new rows. A cell
 * selection (rectangle, columns or all) clears the marked rows, and while one is set it is what
 * Selection returns.
 */
#include "grid/dbgridqvio.h"

#include "controls/xSPbPrc.h"
#include "grid/dbgridqv.h"
#include "grid/gridclipboard.h"
#include "grid/gridexport.h"

#include <QScrollBar>
#include <algorithm>

// A font sized in pixels has no point size (Qt reports -1), so 9 points is used in that case.
TGridFont gridFontOf(const QFont& font, const QColor& color) {
    TGridFont f;
    f.name = font.family();
    f.pointSize = font.pointSize() > 0 ? font.pointSize() : 9;
    f.color = color;
    f.bold = font.bold();
    f.italic = font.italic();
    f.underline = font.underline();
    f.strikeOut = font.strikeOut();
    return f;
}

// ---- TDBGridQvIo ---------------------------------------------------------------------------------

qv::RecordSet* TDBGridQvIo::DataSet() const {
    return grid_->DataSet();
}

TDBGridQvData* TDBGridQvIo::GridData() const {
    return grid_->Data();
}

std::vector<TColumnQv*> TDBGridQvIo::VisibleColumns() const {
    return grid_->VisibleColumns();
}

TGridSelection TDBGridQvIo::Selection() const {
    return grid_->Selection();
}

void TDBGridQvIo::ClearSelection() {
    grid_->ClearSelection();
}

// canAppend needs all three of these: the editing option, a grid that is not read-only, and append
// among the allowed operations. ctl3D is always the opposite of Flat. pixelsPerInch falls back to
// 96 when the widget reports no vertical DPI.
TGridLook TDBGridQvIo::Look() const {
    TGridLook look;
    look.name = grid_->objectName();
    look.titles = grid_->HasOption(dgTitles);
    look.colLines = grid_->HasOption(dgColLines);
    look.rowLines = grid_->HasOption(dgRowLines);
    look.flat = grid_->Flat();
    look.ctl3D = !grid_->Flat();
    look.confirmDelete = grid_->HasOption(dgConfirmDelete);
    look.canAppend = grid_->HasOption(dgEditing) && !grid_->ReadOnly() && (grid_->AllowedOperations() & alopAppendEh);
    look.useMultiTitle = grid_->UseMultiTitle();
    look.fixedColor = grid_->FixedColor();
    look.buttonFace = grid_->palette().color(QPalette::Button);
    look.titleFont = gridFontOf(grid_->TitleFont(), grid_->palette().color(QPalette::ButtonText));
    look.vTitleMargin = grid_->VTitleMargin();
    look.pixelsPerInch = grid_->logicalDpiY() > 0 ? grid_->logicalDpiY() : 96;
    return look;
}

// Turns the current model column into a visible position. For example, with model columns 0 to 3
// and column 1 hidden, current column 3 gives 2. With no current cell (column -1) the result is 0.
int TDBGridQvIo::CurrentColumn() const {
    const int column = grid_->currentIndex().column();
    if (column < 0) return 0;
    // Hidden columns before it do not count among the visible ones.
    int visible = 0;
    for (int i = 0; i < column && i < grid_->Columns()->Count(); ++i)
        if (grid_->Columns()->GetColumn(i)->Visible()) ++visible;
    return visible;
}

// The opposite of CurrentColumn. A position outside the visible columns is ignored.
void TDBGridQvIo::SetCurrentColumn(int visibleIndex) {
    const std::vector<TColumnQv*> visible = VisibleColumns();
    if (visibleIndex < 0 || visibleIndex >= int(visible.size())) return;
    grid_->SetCurrentColumn(visible[std::size_t(visibleIndex)]->Index());
}

int TDBGridQvIo::FooterRowCount() const {
    return grid_->FooterRowCount();
}

QString TDBGridQvIo::FooterValue(int row, TColumnQv* column) {
    return grid_->FormatFooterValue(row, column);
}

TGridCellParams TDBGridQvIo::TitleParams(TColumnQv* column) const {
    TGridCellParams p = TGridIo::TitleParams(column);
    p.imageIndex = column->Title()->ImageIndex;
    return p;
}

namespace {

// The widget's cell-parameter handlers see and change what a file cell shows.
TColCellParamsQv widgetParams(TColumnQv* column, int recNo, const TGridCellParams& p, const QFont& font) {
    TColCellParamsQv params;
    params.Column = column;
    params.RecNo = recNo;
    params.Background = p.background;
    params.Font = font;
    params.Alignment = p.alignment;
    params.Text = p.text;
    params.CheckState = p.checkState;
    return params;
}

// Takes back what the handlers may have changed. The font's colour is always the given text
// colour.
void takeBack(TGridCellParams& p, const TColCellParamsQv& params, const QColor& textColor) {
    p.text = params.Text;
    p.alignment = params.Alignment;
    p.background = params.Background;
    p.checkState = params.CheckState;
    p.font = gridFontOf(params.Font, textColor);
}

} // namespace

// Starts from the base parameters for the current row, then lets OnGetCellParams handlers change
// them. RecNo is the record set's current record number, or 0 when there are no rows.
TGridCellParams TDBGridQvIo::CellParams(TColumnQv* column) const {
    TGridCellParams p = TGridIo::CellParams(column);
    const qv::RecordSet* rs = DataSet();
    TColCellParamsQv params = widgetParams(column, rs ? rs->recNo() : 0, p, grid_->font());
    Q_EMIT grid_->OnGetCellParams(column, params);
    takeBack(p, params, grid_->palette().color(QPalette::Text));
    return p;
}

// The footer colour and footer font are set before the handlers see the parameters. RecNo is 0
// because a footer cell belongs to no record.
TGridCellParams TDBGridQvIo::FooterParams(int row, TColumnQv* column, const QString& text) const {
    TGridCellParams p = TGridIo::FooterParams(row, column, text);
    p.background = grid_->FooterColor();
    TColCellParamsQv params = widgetParams(column, 0, p, grid_->FooterFont());
    Q_EMIT grid_->OnGetFooterParams(column, row, params);
    takeBack(p, params, grid_->palette().color(QPalette::Text));
    return p;
}

// Uses the width the view shows. A column with a negative index, or one the view shows with zero
// width, falls back to its own Width.
int TDBGridQvIo::ColumnWidth(TColumnQv* column) const {
    const int index = column->Index();
    const int shown = index >= 0 ? grid_->columnWidth(index) : 0;
    return shown > 0 ? shown : column->Width();
}

void TDBGridQvIo::SetControlsEnabled(bool on) {
    grid_->SetControlsEnabled(on);
}

void TDBGridQvIo::SaveView() {
    TGridIo::SaveView();
    savedTop_ = grid_->verticalScrollBar()->value();
    savedLeft_ = grid_->horizontalScrollBar()->value();
}

// The model is told the rows changed before the saved scroll values are set back.
void TDBGridQvIo::RestoreView() {
    TGridIo::RestoreView();
    grid_->RowsChangedOutside();
    grid_->verticalScrollBar()->setValue(savedTop_);
    grid_->horizontalScrollBar()->setValue(savedLeft_);
}

// ---- The widget's side: save-as, clipboard and the selection kinds -------------------------------

TGridIo* TDBGridQv::Io() const {
    if (!io_) io_ = std::make_unique<TDBGridQvIo>(const_cast<TDBGridQv*>(this));
    return io_.get();
}

void TDBGridQv::SaveAs() {
    GridSaveAs(Io());
}

void TDBGridQv::ExcelItemClick() {
    GridSaveAsExcel(Io());
}

// Editing the grid's own rows needs rows, the editing option, a grid that is not read-only, and
// EditingAllowed on the data.
bool TDBGridQv::EditsOwnRows() const {
    const qv::RecordSet* rs = DataSet();
    return rs && HasOption(dgEditing) && !ReadOnly() && data_->EditingAllowed;
}

bool TDBGridQv::CanCopySelection() const {
    return (editActions_ & geaCopyEh) && DataSet() && Selection().kind != gstNon;
}

bool TDBGridQv::CanPaste() const {
    return (editActions_ & geaPasteEh) && EditsOwnRows();
}

bool TDBGridQv::CanDeleteSelection() const {
    // DataSet() is not null here, because EditsOwnRows already checked it before isEmpty is
    // reached.
    return (editActions_ & geaDeleteEh) && EditsOwnRows() && !DataSet()->isEmpty() && Selection().kind != gstNon;
}

bool TDBGridQv::CanCut() const {
    // Cutting needs its own action flag and also both copying and deleting to be allowed.
    return (editActions_ & geaCutEh) && CanCopySelection() && CanDeleteSelection();
}

void TDBGridQv::CopySelection() {
    if (CanCopySelection()) CopyGridSelection(Io(), false);
}

void TDBGridQv::CutSelection() {
    if (!CanCut()) return;
    afterRowsChanged([this] { CutGridSelection(Io(), false); });
}

void TDBGridQv::PasteClipboard() {
    if (!CanPaste()) return;
    afterRowsChanged([this] { PasteIntoGrid(Io(), false); });
}

void TDBGridQv::DeleteSelection() {
    if (!CanDeleteSelection()) return;
    afterRowsChanged([this] { DeleteGridSelection(Io(), false); });
}

void TDBGridQv::afterRowsChanged(const std::function<void()>& step) {
    // The rows changed under the model: it follows them also after a failure.
    struct Refresh {
        TDBGridQv* grid;
        // Runs when step returns and also when it throws: bookmarks of deleted rows leave the
        // marked rows before the model is told.
        ~Refresh() {
            grid->SelectedRows()->DropDeleted();
            grid->RowsChangedOutside();
        }
    } refresh{this};
    step();
}

void TDBGridQv::RowsChangedOutside() {
    data_->dataChanged();
}

TGridSelection TDBGridQv::Selection() const {
    // A cell selection takes precedence over marked rows. Marked rows are reported as bookmarks in
    // the list's order.
    if (cellSelection_.kind != gstNon) return cellSelection_;
    TGridSelection s;
    const TBookmarkListQv* list = SelectedRows();
    if (list->GetCount() == 0) return s;
    s.kind = gstRecordBookmarks;
    s.rows.reserve(std::size_t(list->GetCount()));
    for (int i = 0; i < list->GetCount(); ++i) s.rows.push_back(list->GetItem(i));
    return s;
}

// Corners may come in any order and are clamped. For example, topRecNo 7 and bottomRecNo 2 in five
// rows give top 2 and bottom 5, kept as the bookmarks at positions 1 and 4. Nothing happens with
// no rows or no visible columns.
void TDBGridQv::SelectCellRectangle(int left, int topRecNo, int right, int bottomRecNo) {
    qv::RecordSet* rs = DataSet();
    const int shown = int(VisibleColumns().size());
    if (!rs || rs->isEmpty() || shown == 0) return;
    const auto clampRec = [&](int n) { return std::clamp(n, 1, rs->recordCount()); };
    const auto clampCol = [&](int n) { return std::clamp(n, 0, shown - 1); };
    const int top = clampRec(std::min(topRecNo, bottomRecNo)), bottom = clampRec(std::max(topRecNo, bottomRecNo));
    SelectedRows()->UnmarkAll(); // another kind first clears the marked rows
    cellSelection_ = TGridSelection();
    cellSelection_.kind = gstRectangle;
    cellSelection_.left = clampCol(std::min(left, right));
    cellSelection_.right = clampCol(std::max(left, right));
    cellSelection_.top = rs->bookmarkAt(top - 1);
    cellSelection_.bottom = rs->bookmarkAt(bottom - 1);
    ShowMarkedRows();
}

void TDBGridQv::SelectColumns(const std::vector<TColumnQv*>& columns) {
    SelectedRows()->UnmarkAll();
    cellSelection_ = TGridSelection();
    // An empty list leaves no selection, but the view is still repainted.
    if (columns.empty()) return ShowMarkedRows();
    cellSelection_.kind = gstColumns;
    // Kept in column order.
    for (TColumnQv* c : VisibleColumns())
        if (std::find(columns.begin(), columns.end(), c) != columns.end()) cellSelection_.columns.push_back(c);
    ShowMarkedRows();
}

void TDBGridQv::SelectAllCells() {
    const qv::RecordSet* rs = DataSet();
    // Without rows, the current selection is left as it is.
    if (!rs || rs->isEmpty()) return;
    SelectedRows()->UnmarkAll();
    cellSelection_ = TGridSelection();
    cellSelection_.kind = gstAll;
    ShowMarkedRows();
}

// The anchor is fixed only when a rectangle begins, and later calls keep it. toColumn is a model
// column and is turned into a visible position. With no current cell the anchor column is 0;
// without data the anchor record is 1.
void TDBGridQv::extendCellRectangle(int toColumn, int toRecNo) {
    // From the anchor cell (where the rectangle began) to the moving corner.
    const std::vector<TColumnQv*> shown = VisibleColumns();
    const auto position = [&](int modelColumn) {
        int p = 0;
        for (int i = 0; i < modelColumn && i < Columns()->Count(); ++i)
            if (Columns()->GetColumn(i)->Visible()) ++p;
        return p;
    };
    if (cellSelection_.kind != gstRectangle) {
        rectAnchorColumn_ = position(std::max(0, currentIndex().column()));
        rectAnchorRecNo_ = DataSet() ? DataSet()->recNo() : 1;
    }
    SelectCellRectangle(rectAnchorColumn_, rectAnchorRecNo_, position(toColumn), toRecNo);
}
