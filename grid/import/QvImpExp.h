// The import component of the maintenance windows: it stages a workbook or
// text file in the import window and fires OnImport, whose handler writes the
// staged rows; it also exports a list through the grid's save-as.
#pragma once

#include "core/records/recordset.h"

#include <QObject>
#include <QPointer>
#include <memory>

class TDBGridColumnsQv;
class TfrmImport;
class TGridIo;

class TImpExp : public QObject {
    Q_OBJECT
public:
    explicit TImpExp(QObject* owner = nullptr);
    ~TImpExp() override;

    void SetTitle(const QString& text);
    QString Title() const { return title_; }
    // The staging grid's columns become copies of these.
    void SetColumns(const TDBGridColumnsQv& columns);
    // The staging rows get these fields (the list grid's).
    void SetFieldDefs(const qv::FieldDefs& defs);
    void ClearImport();
    // Shows the window modally.
    void Execute();
    // The staged rows.
    qv::RecordSet* ImportDataSet() const;
    void Progress(int total, int current);
    // The grid whose rows ExportGrid writes.
    void SetDataSource(TGridIo* source) { dataSource_ = source; }
    // The staging columns over the data source's rows, through "另存为".
    void ExportGrid();
    void RecreateForm();
    void DoImport(QObject* sender);
    TfrmImport* Form() const { return form_.get(); }

Q_SIGNALS:
    void OnImport(QObject* sender);

private:
    void createForm();
    std::unique_ptr<TfrmImport> form_;
    TGridIo* dataSource_ = nullptr;
    QString title_;
};

// What an import of staged rows did, as the window says it at the end: how
// many rows were stored, how many were left (they stay staged), and the first
// row refused with its cause (which names the column).
struct TImportOutcome {
    int stored = 0;
    int left = 0;
    int firstRefusedRow = 0; // in the staged list, from 1; 0 when none
    QString firstRefusal;
    QString Text() const;
};

// The component the windows place (named LoadExcel there).
class TQvImpExp : public TImpExp {
    Q_OBJECT
public:
    using TImpExp::TImpExp;
};
