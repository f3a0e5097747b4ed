/*
 * Names a grid's record set and binds it as a report data set. A TDataModels creates its
 * TDataModelItems lazily. Each item owns one TqvxDBDataset whose name follows the item's. Binding
 * checks the handle at once, so an empty one fails here rather than at layout. Refusals are thrown
 * as ReportError with the operator's message.
 */
#include "report/qvxDataModel.h"

#include <QRegularExpression>

namespace qv::report {

ReportError::ReportError(const QString& message)
    : std::runtime_error(message.toStdString()), message_(message) {}

} // namespace qv::report

using qv::report::ReportError;

void TqvxDBDataset::InitDataSet() const {
    // Checks only that a handle is bound, so SetRecordset throws right after binding an empty
    // RecordSetPtr.
    if (!recordset_) throw ReportError(QStringLiteral("报表数据集 \"%1\" 没有连接数据").arg(name_));
}

bool IsValidItemName(const QString& name) {
    // Compiled once on the first call; the anchors make the whole text match, so "a b" and "1x"
    // fail while "_x9" passes.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(name).hasMatch();
}

TDataModelItem::TDataModelItem() : reportDataSet_(std::make_unique<TqvxDBDataset>()) {
    // Gives the data set the default name, so it has a name even when SetName is never called.
    reportDataSet_->SetName(name_);
}

TDataModelItem::~TDataModelItem() = default;

void TDataModelItem::SetName(const QString& value) {
    // The blank check comes first so an all-space name gets its own message; on either throw the
    // item and its data set keep their old name.
    if (value.trimmed().isEmpty()) throw ReportError(QStringLiteral("数据项名称不能为空"));
    if (!IsValidItemName(value))
        throw ReportError(QStringLiteral("\"%1\" 不是有效的数据项名称").arg(value));
    name_ = value;
    if (reportDataSet_) reportDataSet_->SetName(value);
}

void TDataModelItem::SetRecordset(const qv::RecordSetPtr& recordset) {
    reportDataSet_->Bind(recordset);
    reportDataSet_->InitDataSet();
}

TDataModelItem* TDataModelItems::Add() {
    items_.push_back(std::make_unique<TDataModelItem>());
    return items_.back().get();
}

TDataModelItem* TDataModelItems::GetItem(int index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return items_[std::size_t(index)].get();
}

TDataModels::TDataModels() = default;

TDataModels::~TDataModels() {
    if (items_) items_->Clear();
}

TDataModelItems& TDataModels::Items() {
    if (!items_) items_ = CreateItems();
    return *items_;
}

std::unique_ptr<TDataModelItems> TDataModels::CreateItems() {
    return std::make_unique<TDataModelItems>();
}

Tcio_ht_araplist::Tcio_ht_araplist(const QString&) {}
Tufo_ht_araplist::Tufo_ht_araplist(const QString&) {}
