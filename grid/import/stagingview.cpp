/*
 * Presents the staging grid's data as a read-only Qt table model. The visible columns are cached
 * in order, and the model is reset whenever the grid's data or its columns change. Row counts and
 * cells are read from the grid's record set at each call.
 */
#include "grid/import/stagingview.h"

#include "grid/dbgridqvdata.h"
#include "grid/displayformat.h"

TStagingModel::TStagingModel(TDBGridQvData* grid, QObject* parent) : QAbstractTableModel(parent), grid_(grid) {
    connect(grid_, &TDBGridQvData::DataChanged, this, &TStagingModel::reload);
    connect(grid_->Columns(), &TDBGridColumnsQv::Updated, this, &TStagingModel::reload);
    reload();
}

void TStagingModel::reload() {
    beginResetModel();
    columns_.clear();
    // Only visible columns get a model column, so column indexes here differ from the grid's when
    // any column is hidden.
    for (int i = 0; i < grid_->Columns()->Count(); ++i)
        if (grid_->Columns()->GetColumn(i)->Visible()) columns_.push_back(grid_->Columns()->GetColumn(i));
    endResetModel();
}

int TStagingModel::rowCount(const QModelIndex& parent) const {
    const qv::RecordSet* rs = grid_->DataSet();
    return parent.isValid() || !rs ? 0 : rs->recordCount();
}

int TStagingModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant TStagingModel::data(const QModelIndex& index, int role) const {
    const qv::RecordSet* rs = grid_->DataSet();
    if (!rs || !index.isValid() || index.column() >= int(columns_.size())) return QVariant();
    const TColumnQv* c = columns_[std::size_t(index.column())];
    const int f = rs->fieldIndex(c->FieldName());
    // A column whose field is not in the record set shows empty cells.
    if (f < 0) return QVariant();
    if (role == Qt::DisplayRole)
        return qv::displayText(rs->cellValue(rs->bookmarkAt(index.row()), f), rs->fieldDef(f).kind);
    if (role == Qt::TextAlignmentRole)
        return int(c->Alignment() == taRightJustify ? Qt::AlignRight | Qt::AlignVCenter
                   : c->Alignment() == taCenter     ? Qt::AlignCenter
                                                    : Qt::AlignLeft | Qt::AlignVCenter);
    return QVariant();
}

QVariant TStagingModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return QVariant();
    // Rows are numbered from 1.
    if (orientation == Qt::Vertical) return section + 1;
    return section < int(columns_.size()) ? columns_[std::size_t(section)]->Title()->Caption() : QVariant();
}
