/*
 * Turns the grid's columns and record set into a Qt table model. Free functions work out a cell's
 * shown text, footer text and background from a TGridCellFormat, and TDBGridQvModel calls them
 * from data() for each role. Rows map to record positions through the record set's bookmarks, so
 * reading a cell never moves the cursor; setData moves the cursor with setRecNo, writes through
 * the column and posts. The model caches the row count, column count, record set pointer and field
 * count. SyncRows and SyncColumns compare these caches with the grid to choose between a full
 * reset and row insert or remove signals.
 */
#include "grid/dbgridqvmodel.h"

#include "grid/dbgridqvdata.h"
#include "grid/gridtext.h"

namespace {
bool isFloatColumn(const TColumnQv& c) {
    return c.DataType == ftFloat;
}
bool isCurrencyColumn(const TColumnQv& c) {
    return c.DataType == ftCurrency;
}
Qt::Alignment qtAlignment(TAlignment a) {
    switch (a) {
    case taRightJustify:
        return Qt::AlignRight | Qt::AlignVCenter;
    case taCenter:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}
} // namespace

// Checks run in this order. A sequence column shows recNo, clamped at 0, before any text is read.
// Only a text exactly "0" is hidden, and it is compared before formatting. Empty text returns
// early, so empty float or currency cells stay blank. Float and currency columns are then
// formatted from the cell value rather than its text, at DispPrecision.
QString ShownCellText(const TColumnQv& column, qv::Bookmark row, int recNo, const TGridCellFormat& format) {
    if (column.ColumnType == ctSequence) return QString::number(std::max(0, recNo));
    const QString text = column.CellTextAt(row);
    if (text == QLatin1String("0") && format.HideZeros) return QString();
    if (text.isEmpty()) return text;
    if (isFloatColumn(column))
        return qvgrid::FormatGroupedNumber(column.CellValueAt(row).toDouble(), column.DispPrecision);
    if (isCurrencyColumn(column)) {
        const QVariant v = column.CellValueAt(row);
        // A value already held as qv::Currency keeps its exact amount; any other value goes
        // through a double conversion first.
        const qv::Currency amount = v.userType() == qMetaTypeId<qv::Currency>() ? v.value<qv::Currency>()
                                                                                : qv::Currency::fromDouble(v.toDouble());
        return format.CurrencySymBol + qvgrid::FormatGroupedAmount(amount, column.DispPrecision);
    }
    return text;
}

QString ShownFooterText(TDBGridQvData& grid, const TColumnQv& column, int footerRow, const TGridCellFormat& format) {
    // Only footer row 0 carries text, and no footer shows anything while the grid's controls are
    // disabled.
    if (footerRow != 0 || !grid.ControlsEnabled()) return QString();
    const QString text = grid.FormatFooterValue(0, &column);
    if (text == QLatin1String("0") && format.HideZeros) return QString();
    // Columns that are neither float nor currency show the footer text exactly as the grid
    // formatted it.
    if (text.isEmpty() || !(isFloatColumn(column) || isCurrencyColumn(column))) return text;
    // The footer arrives as text, so it is parsed back to an amount before regrouping. Float
    // columns are regrouped the same way but get no currency symbol.
    const std::optional<qv::Currency> amount = qvgrid::ParseAmountText(text);
    // A text that reads as no amount is shown as it came rather than as a wrong number.
    if (!amount) return text;
    const QString number = qvgrid::FormatGroupedAmount(*amount, column.DispPrecision);
    return isCurrencyColumn(column) ? format.CurrencySymBol + number : number;
}

// The chosen column overrides row colouring, and with row colours off the column's own colour is
// used. recNo is 1-based, so records 1, 3 and 5 get RowOneColor and 2 and 4 get RowTwoColor; a
// recNo of 0 or below also gets RowTwoColor.
QColor CellBackground(const TColumnQv& column, int columnIndex, int recNo, const TGridCellFormat& format) {
    if (columnIndex == format.SelectedColumn) return format.SelColColor;
    if (!format.RowColorFlag) return column.Color();
    return recNo > 0 && recNo % 2 == 1 ? format.RowOneColor : format.RowTwoColor;
}

// Caches the record set and its counts so SyncRows can later tell a new record set or a changed
// field list apart from a plain row change; a fieldCount_ of -1 marks that there is no record set.
TDBGridQvModel::TDBGridQvModel(TDBGridQvData* grid, const TGridCellFormat* format, QObject* parent)
    : QAbstractTableModel(parent), grid_(grid), format_(format) {
    const qv::RecordSet* rs = grid_->DataSet();
    rs_ = rs;
    rows_ = rs ? rs->recordCount() : 0;
    fieldCount_ = rs ? rs->fieldCount() : -1;
    columns_ = grid_->Columns()->Count();
}

int TDBGridQvModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int TDBGridQvModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columns_;
}

TColumnQv* TDBGridQvModel::ColumnAt(int column) const {
    const TDBGridColumnsQv* cols = grid_->Columns();
    // Returns null for an index outside the collection, so every caller checks the result before
    // use.
    return column >= 0 && column < cols->Count() ? cols->GetColumn(column) : nullptr;
}

qv::Bookmark TDBGridQvModel::BookmarkAt(int row) const {
    const qv::RecordSet* rs = grid_->DataSet();
    // Bounds are checked against the cached rows_, so positions match what the view was last told.
    // Without a record set, or out of range, the result is NoBookmark.
    if (!rs || row < 0 || row >= rows_) return qv::NoBookmark;
    return rs->bookmarkAt(row);
}

QVariant TDBGridQvModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const TColumnQv* c = ColumnAt(index.column());
    const qv::Bookmark row = BookmarkAt(index.row());
    if (!c || row == qv::NoBookmark) return {};
    // Row 0 is record 1; this number drives the sequence column and the alternating row colours.
    const int recNo = index.row() + 1;
    switch (role) {
    case Qt::DisplayRole:
        return ShownCellText(*c, row, recNo, *format_);
    case Qt::EditRole:
        return c->CellValueAt(row);
    case Qt::TextAlignmentRole:
        return int(qtAlignment(c->Alignment()));
    case Qt::BackgroundRole:
        return CellBackground(*c, index.column(), recNo, *format_);
    case Qt::CheckStateRole:
        if (!c->Checkboxes()) return {};
        // A check state of 1 is checked, 0 is unchecked, and any other value shows as partially
        // checked.
        switch (c->CheckStateAt(row)) {
        case 1:
            return Qt::Checked;
        case 0:
            return Qt::Unchecked;
        default:
            return Qt::PartiallyChecked;
        }
    case AmountRole:
        // Text that does not parse as an amount yields a default-constructed Currency instead of
        // an empty variant.
        return QVariant::fromValue(qvgrid::ParseAmountText(c->CellTextAt(row)).value_or(qv::Currency()));
    case RecNoRole:
        return recNo;
    default:
        return {};
    }
}

QVariant TDBGridQvModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal) {
        const TColumnQv* c = ColumnAt(section);
        // Headers stay within the cached column count, which can lag the collection until
        // SyncColumns runs.
        if (!c || section >= columns_) return {};
        if (role == Qt::DisplayRole) return c->Title()->Caption();
        if (role == Qt::TextAlignmentRole) return int(qtAlignment(c->Title()->Alignment()));
        return {};
    }
    // Vertical headers number the rows from 1.
    if (role == Qt::DisplayRole && section >= 0 && section < rows_) return section + 1;
    return {};
}

Qt::ItemFlags TDBGridQvModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const TColumnQv* c = ColumnAt(index.column());
    // A cell is editable only when the column, the grid and the grid's editing switch all allow
    // it. Checkbox columns become user-checkable under the same rule.
    if (c && !c->ReadOnly() && !grid_->ReadOnly && grid_->EditingAllowed) {
        f |= Qt::ItemIsEditable;
        if (c->Checkboxes()) f |= Qt::ItemIsUserCheckable;
    }
    return f;
}

bool TDBGridQvModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Reuses flags() so setData refuses any edit the view would not have offered.
    if (!index.isValid() || !(flags(index) & Qt::ItemIsEditable)) return false;
    TColumnQv* c = ColumnAt(index.column());
    qv::RecordSet* rs = grid_->DataSet();
    // The column writes to the current record, so the cursor is moved to the row's 1-based record
    // first; if the move fails, nothing is written.
    if (!c || !rs || !rs->setRecNo(index.row() + 1)) return false;
    if (role == Qt::CheckStateRole) {
        c->WriteCheckState(value.toInt() == Qt::Checked ? 1 : 0);
    } else if (role == Qt::EditRole) {
        if (!c->CanEditNow(true)) return false;
        // Passes the text along with the raw value; the last argument tells the column whether the
        // value came in as a string.
        c->WriteFieldValue(value.toString(), value, value.userType() == QMetaType::QString);
    } else if (role == LookupKeyRole) {
        if (!c->CanEditNow(true)) return false;
        // A lookup key is written as a value with no text.
        c->WriteFieldValue(QString(), value, false);
    } else {
        return false;
    }
    // Posts after every single write, then marks the whole row changed rather than only the edited
    // cell.
    rs->post();
    Q_EMIT dataChanged(index.siblingAtColumn(0), index.siblingAtColumn(columns_ - 1));
    return true;
}

void TDBGridQvModel::SyncRows() {
    const qv::RecordSet* rs = grid_->DataSet();
    const int rows = rs ? rs->recordCount() : 0;
    const int fields = rs ? rs->fieldCount() : -1;
    // A different record set or field count can change every cell, so the model resets instead of
    // patching rows.
    if (rs != rs_ || fields != fieldCount_) {
        beginResetModel();
        rs_ = rs;
        fieldCount_ = fields;
        rows_ = rows;
        columns_ = grid_->Columns()->Count();
        endResetModel();
        return;
    }
    // Otherwise only the tail changes. For example, going from 10 to 12 rows inserts rows 10 to
    // 11, and going from 12 to 9 rows removes rows 9 to 11.
    if (rows > rows_) {
        beginInsertRows(QModelIndex(), rows_, rows - 1);
        rows_ = rows;
        endInsertRows();
    } else if (rows < rows_) {
        beginRemoveRows(QModelIndex(), rows, rows_ - 1);
        rows_ = rows;
        endRemoveRows();
    }
    // The counts alone cannot show whether values in place changed, so every remaining cell is
    // signalled as changed.
    if (rows_ > 0 && columns_ > 0) Q_EMIT dataChanged(index(0, 0), index(rows_ - 1, columns_ - 1));
}

void TDBGridQvModel::SyncColumns() {
    const int count = grid_->Columns()->Count();
    // A change in column count resets the model and reloads the row caches with it; an unchanged
    // count only refreshes what is shown.
    if (count != columns_) {
        beginResetModel();
        columns_ = count;
        const qv::RecordSet* rs = grid_->DataSet();
        rs_ = rs;
        rows_ = rs ? rs->recordCount() : 0;
        fieldCount_ = rs ? rs->fieldCount() : -1;
        endResetModel();
        return;
    }
    RefreshAll();
}

void TDBGridQvModel::RefreshAll() {
    // Signals both the column titles and every cell, so views read all of them again.
    if (columns_ > 0) Q_EMIT headerDataChanged(Qt::Horizontal, 0, columns_ - 1);
    if (rows_ > 0 && columns_ > 0) Q_EMIT dataChanged(index(0, 0), index(rows_ - 1, columns_ - 1));
}
