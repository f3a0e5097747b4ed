// The report-data bridge: hands the record set behind a grid to a report as a
// named report data set. A TDataModels lives for one print.
#pragma once

#include "core/records/recordset.h"

#include <QString>
#include <memory>
#include <stdexcept>
#include <vector>

namespace qv::report {

// Refusals of the report layer (a bad name, an unbound data set, a template
// that does not fit its data); the message is for the operator.
class ReportError : public std::runtime_error {
public:
    explicit ReportError(const QString& message);
    QString message() const { return message_; }

private:
    QString message_;
};

} // namespace qv::report

// The data set a report reads: a name and a record set read in the order its
// view shows, without moving its cursor and without a copy.
class TqvxDBDataset {
public:
    QString Name() const { return name_; }
    void SetName(const QString& name) { name_ = name; }
    const qv::RecordSetPtr& Recordset() const { return recordset_; }
    void Bind(qv::RecordSetPtr recordset) { recordset_ = std::move(recordset); }
    // Throws ReportError when no record set is bound.
    void InitDataSet() const;

private:
    QString name_;
    qv::RecordSetPtr recordset_;
};

// Whether a text is a valid data item name (a letter or underscore, then
// letters, digits and underscores).
bool IsValidItemName(const QString& name);

class TDataModelItem {
public:
    TDataModelItem();
    ~TDataModelItem();
    TDataModelItem(const TDataModelItem&) = delete;
    TDataModelItem& operator=(const TDataModelItem&) = delete;

    QString Name() const { return name_; }
    // Names the item and its report data set; throws ReportError for a blank
    // name or one that is not an identifier (the name is then unchanged).
    void SetName(const QString& value);
    // Binds the grid's own record set (no copy); the report reads its rows in
    // shown order. Throws ReportError for an empty handle.
    void SetRecordset(const qv::RecordSetPtr& recordset);

    TqvxDBDataset* ReportDataSet() const { return reportDataSet_.get(); }

private:
    QString name_ = QStringLiteral("DataModelItem");
    std::unique_ptr<TqvxDBDataset> reportDataSet_;
};

class TDataModelItems {
public:
    virtual ~TDataModelItems() = default;
    TDataModelItem* Add();
    TDataModelItem* GetItem(int index) const;
    int Count() const { return int(items_.size()); }
    void Clear() { items_.clear(); }

private:
    std::vector<std::unique_ptr<TDataModelItem>> items_;
};

class TDataModels {
public:
    TDataModels();
    virtual ~TDataModels();
    TDataModels(const TDataModels&) = delete;
    TDataModels& operator=(const TDataModels&) = delete;

    // Created on first use through CreateItems, so a descendant's override
    // takes effect (a constructor cannot reach it).
    TDataModelItems& Items();

protected:
    virtual std::unique_ptr<TDataModelItems> CreateItems();

private:
    std::unique_ptr<TDataModelItems> items_;
};

// The facade and lookup object of the receipts-and-payments report: the
// windows create and free them; they have no operation.
class Tcio_ht_araplist {
public:
    explicit Tcio_ht_araplist(const QString& server);
};

class Tufo_ht_araplist {
public:
    explicit Tufo_ht_araplist(const QString& server);
};
