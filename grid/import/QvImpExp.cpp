/*
 * Wraps the import window in a component. It owns the window, turns the window's import button
 * into the OnImport signal through DoImport, and sets the staging grid's columns and fields. It
 * also exports the data source's rows through the grid's save-as.
 */
#include "grid/import/QvImpExp.h"

#include "grid/dbgridqvdata.h"
#include "grid/gridexport.h"
#include "grid/import/DBImport.h"

QString TImportOutcome::Text() const {
    // With nothing left, for example 8 stored and 0 left, only the stored count is reported.
    // Otherwise both counts are given, plus the first refused row when one is recorded, with a
    // fallback cause if its text is empty.
    if (left == 0) return QStringLiteral("数据导入完毕") + u'\n' + QStringLiteral("存入%1条.").arg(stored);
    QString text = QStringLiteral("数据导入未完成") + u'\n' +
                   QStringLiteral("存入%1条, 留下%2条.").arg(stored).arg(left);
    if (firstRefusedRow > 0)
        text += u'\n' + QStringLiteral("第%1条: %2")
                             .arg(firstRefusedRow)
                             .arg(firstRefusal.isEmpty() ? QStringLiteral("未能存入") : firstRefusal);
    return text;
}

TImpExp::TImpExp(QObject* owner) : QObject(owner) {
    createForm();
}

TImpExp::~TImpExp() = default;

void TImpExp::createForm() {
    // The window has no parent and is owned by form_, so its callback that captures this never
    // outlives the component.
    form_ = std::make_unique<TfrmImport>();
    form_->ImportCallback = [this](QObject* sender) { DoImport(sender); };
    if (!title_.isEmpty()) form_->setWindowTitle(title_);
}

void TImpExp::RecreateForm() {
    form_.reset();
    createForm();
}

void TImpExp::SetTitle(const QString& text) {
    title_ = text;
    form_->setWindowTitle(text);
}

void TImpExp::SetColumns(const TDBGridColumnsQv& columns) {
    form_->grdimport()->setColumns(columns);
}

void TImpExp::SetFieldDefs(const qv::FieldDefs& defs) {
    TDBGridQvData* grid = form_->grdimport();
    // The staging rows are a record set of these fields that the grid holds.
    const int mode = grid->InitRecordMode();
    // The previous mode is put back afterwards, so later loads keep their own mode.
    grid->setInitRecordMode(irmClone);
    grid->LoadRecordset(qv::toVariant(qv::RecordSet::create(defs)));
    grid->setInitRecordMode(mode);
    grid->BindDataSource();
}

void TImpExp::ClearImport() {
    form_->grdimport()->ResetData();
}

void TImpExp::Execute() {
    form_->SetDialogTitle(title_);
    form_->exec();
}

qv::RecordSet* TImpExp::ImportDataSet() const {
    return form_->grdimport()->DataSet();
}

void TImpExp::Progress(int total, int current) {
    if (form_) form_->ShowImportProgress(total, current);
}

// A temporary grid pairs the staging columns with a clone of the source rows; with no data source,
// no rows are loaded.
void TImpExp::ExportGrid() {
    TDBGridQvData grid;
    grid.setColumns(*form_->grdimport()->Columns());
    grid.setInitRecordMode(irmClone);
    if (dataSource_ && dataSource_->DataSet()) grid.LoadRecordset(qv::toVariant(dataSource_->DataSet()->clone()));
    TGridDataIo io(&grid);
    io.look.name = QStringLiteral("grdimport");
    GridSaveAs(&io);
}

void TImpExp::DoImport(QObject* sender) {
    Q_EMIT OnImport(sender);
}
