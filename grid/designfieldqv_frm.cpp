/*
 * Fills a checkable list with one line per grid column and keeps a parallel vector of grid column
 * indexes. Line i of the list and columns_[i] stay matched as long as lines are added only through
 * AddColumn. Callers then read back each line's tick and its grid column.
 */
#include "grid/designfieldqv_frm.h"

#include "ui_designfieldqv_frm.h"

TDesignQv_frm::TDesignQv_frm(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::TDesignQv_frm>()) {
    ui_->setupUi(this);
    // Keeps the title bar but drops the other title-bar buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
}

TDesignQv_frm::~TDesignQv_frm() = default;

int TDesignQv_frm::ItemsCount() const {
    return ui_->cb_column->count();
}

void TDesignQv_frm::AddColumn(const QString& caption, int columnIndex, bool checked) {
    auto* item = new QListWidgetItem(caption, ui_->cb_column);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    columns_.push_back(columnIndex);
}

bool TDesignQv_frm::IsColumnChecked(int line) const {
    const QListWidgetItem* item = ui_->cb_column->item(line);
    return item && item->checkState() == Qt::Checked;
}

void TDesignQv_frm::SetColumnChecked(int line, bool checked) {
    if (QListWidgetItem* item = ui_->cb_column->item(line)) item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

int TDesignQv_frm::ColumnIndexOf(int line) const {
    // Guards against negative lines and lines beyond the vector, returning -1 for them.
    return line >= 0 && std::size_t(line) < columns_.size() ? columns_[std::size_t(line)] : -1;
}
