/*
 * Implements the report component: templates are parsed or taken in, and bound data sets are laid
 * out into a prepared report that is previewed, printed, exported, saved or read back. A load
 * resets the prepared report. PrepareReport records the data and variables it used in lastData_
 * and lastVars_, and ApplyPageLayout and ReplaceTemplate lay out again from those. Both therefore
 * refuse once a prepared report was read from a file. Failures are told to the operator through
 * tell, not thrown; PrintGridReport chains loading, binding, preparing and showing or printing for
 * the report windows.
 */
#include "report/qvxReport.h"

#include "core/files/ufo_public.h"
#include "core/ui/offthread.h"
#include "core/utl_public.h"
#include "grid/gridimport.h"
#include "report/printing.h"
#include "report/report_export.h"
#include "report/report_paper.h"
#include "report/report_prepared.h"
#include "report/report_preview.h"
#include "report/report_render.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIODevice>
#include <QPainter>
#include <QScreen>
#include <QWidget>

using namespace qv::report;

TqvxReport::TqvxReport(QObject* parent) : QObject(parent) {}
TqvxReport::~TqvxReport() = default;

QStringList TqvxReport::SystemVariables() {
    return SystemVariableNames();
}

void TqvxReport::tell(const QString& text) const {
    ShowInfo(text, 48);
}

bool TqvxReport::LoadFromStream(QIODevice& stream, const QString& fileName) {
    // Everything of the old template goes first, so a failed parse leaves no earlier template,
    // prepared report or source behind; dataSets_ and lastData_ are kept.
    template_.reset();
    loadError_.reset();
    prepared_.reset();
    source_.reset();
    loaded_ = false;
    TemplateResult r = parseReportTemplate(stream.readAll(), fileName);
    if (!r.ok()) {
        // The error is kept, not told: PrepareReport raises it, so the operator sees it when the
        // report is prepared.
        loadError_ = r.error;
        return false;
    }
    template_ = std::move(r.report);
    return true;
}

void TqvxReport::LoadTemplate(std::shared_ptr<const ReportTemplate> tmpl) {
    loadError_.reset();
    prepared_.reset();
    source_.reset(); // built in memory: nothing of the file store to design
    loaded_ = false;
    template_ = std::move(tmpl);
}

void TqvxReport::Clear() {
    template_.reset();
    loadError_.reset();
    dataSets_.clear();
    prepared_.reset();
    lastData_.reset();
    source_.reset();
    loaded_ = false;
}

// The argument is not used; every call starts with no prepared report, so a failure leaves nothing
// to preview or print.
bool TqvxReport::PrepareReport(bool) {
    prepared_.reset();
    loaded_ = false;
    qv::StepProgress progress(QStringLiteral("正在生成报表……"), Owner);
    try {
        // The checks run in this order: a stored parse error comes before a missing template,
        // which comes before missing data sets.
        if (loadError_) throw ReportError(loadError_->message());
        if (!template_) throw ReportError(QStringLiteral("没有载入报表模板"));
        if (dataSets_.isEmpty())
            throw ReportError(QStringLiteral("报表没有数据集，模板需要数据项 \"%1\"").arg(template_->dataItem));
        // The data set the template names; another one is refused with the
        // template's own line.
        const TqvxDBDataset* data = dataSets_.first();
        // Falls back to the first data set; the loop keeps the last name that matches dataItem
        // ignoring case, e.g. sets "Rows" then "rows" for item "ROWS" select the second.
        for (const TqvxDBDataset* d : dataSets_)
            if (d->Name().compare(template_->dataItem, Qt::CaseInsensitive) == 0) data = d;
        // The variables, the current time included, are captured once here, so a later relayout
        // prints the same names and date even if the properties changed since.
        lastVars_ = {CompanyName, OperatorName, BegDate, EndDate, qv::services().now()};
        // Whatever progress.step returns goes back to LayoutReport; a cancelled layout arrives as
        // LayoutCancelled, caught below without a message.
        prepared_ = LayoutReport(template_, *data, lastVars_,
                                 [&](qint64 done, qint64 total) { return progress.step(done, total); });
        // The data set object is copied into lastData_ so a relayout can run after the caller's
        // TqvxDBDataset is gone, as PrintGridReport's is.
        lastData_ = *data;
        return true;
    } catch (const ReportError& e) {
        tell(e.message());
    } catch (const qv::RecordSetError& e) {
        tell(e.message());
    } catch (const LayoutCancelled&) {
    }
    return false;
}

bool TqvxReport::ReplaceTemplate(const QByteArray& bytes) {
    // Needs both the rows of a prepare and a file-store source; LoadTemplate clears the source and
    // LoadPreparedReport clears the rows.
    if (!lastData_ || !source_) return false;
    TemplateResult r = parseReportTemplate(bytes, source_->fileName);
    if (!r.ok()) {
        tell(r.error->message());
        return false;
    }
    qv::StepProgress progress(QStringLiteral("正在生成报表……"), Owner);
    try {
        // prepared_ is assigned only after LayoutReport returns, so on an error or cancel the old
        // prepared report, template and bytes all stay.
        prepared_ = LayoutReport(r.report, *lastData_, lastVars_,
                                 [&](qint64 done, qint64 total) { return progress.step(done, total); });
    } catch (const ReportError& e) {
        tell(e.message());
        return false;
    } catch (const LayoutCancelled&) {
        return false;
    }
    // Template and stored bytes change only now, keeping the source in step with the template that
    // produced prepared_.
    template_ = std::move(r.report);
    source_->bytes = bytes;
    return true;
}

bool TqvxReport::SavePreparedReport(const QString& path) {
    if (!prepared_) return false;
    QString error;
    // WriteFileWhole fills error with its own text, which is told unchanged.
    if (!WriteFileWhole(path, WritePreparedReport(*prepared_, Title), error)) {
        tell(error);
        return false;
    }
    return true;
}

bool TqvxReport::LoadPreparedReport(const QString& path) {
    QFile file(path);
    // Messages name only the file name, not the full path.
    const QString name = QFileInfo(path).fileName();
    if (!file.open(QIODevice::ReadOnly)) {
        tell(QStringLiteral("无法打开文件 \"%1\": %2").arg(name, file.errorString()));
        return false;
    }
    // Refused before it is read when it says it is too large; a device that
    // does not know its size is read up to one byte past the limit.
    if (!file.isSequential() && file.size() > kMaxPreparedBytes) {
        tell(PreparedTooLargeText(name));
        return false;
    }
    PreparedResult r = ReadPreparedReport(qv::readAtMost(file, kMaxPreparedBytes), name);
    if (!r.ok()) {
        tell(r.error);
        return false;
    }
    // The read report replaces template and rows, so CanDesign, ApplyPageLayout and
    // ReplaceTemplate refuse from here on; Title comes from the file.
    prepared_ = std::move(r.prepared->report);
    Title = r.prepared->title;
    template_.reset();
    lastData_.reset();
    loaded_ = true;
    return true;
}

QPageLayout TqvxReport::PageLayout() const {
    return prepared_ ? ReportPageLayout(*prepared_) : QPageLayout();
}

bool TqvxReport::ApplyPageLayout(const QPageLayout& layout) {
    // A relayout needs the template and the rows of a prepare; a report read from a file has
    // neither.
    if (!template_ || !lastData_ || loaded_) return false;
    // Works on a copy, so the shared template is untouched and a failure leaves template_ as it
    // was.
    auto t = std::make_shared<ReportTemplate>(*template_);
    const Paper& paper = paperOf(layout.pageSize().id());
    t->pageSizeName = QString::fromLatin1(paper.name);
    t->landscape = layout.orientation() == QPageLayout::Landscape;
    // Landscape swaps the paper's sides: a 210 by 297 mm paper gives pageWidth 297 and pageHeight
    // 210.
    t->pageWidth = t->landscape ? paper.heightMm : paper.widthMm;
    t->pageHeight = t->landscape ? paper.widthMm : paper.heightMm;
    const QMarginsF m = layout.margins(QPageLayout::Millimeter);
    t->marginLeft = m.left();
    t->marginTop = m.top();
    t->marginRight = m.right();
    t->marginBottom = m.bottom();
    // Refused when the margins leave no printable width or height, e.g. a 210 mm width with 110 mm
    // left and 100 mm right margins leaves 0.
    if (t->pageWidth - m.left() - m.right() <= 0 || t->pageHeight - m.top() - m.bottom() <= 0) {
        tell(QStringLiteral("页边距超出了纸张"));
        return false;
    }
    qv::StepProgress progress(QStringLiteral("正在生成报表……"), Owner);
    try {
        prepared_ = LayoutReport(t, *lastData_, lastVars_,
                                 [&](qint64 done, qint64 total) { return progress.step(done, total); });
        // The new template is kept only after a layout that succeeded.
        template_ = std::move(t);
        return true;
    } catch (const ReportError& e) {
        tell(e.message());
    } catch (const LayoutCancelled&) {
    }
    return false;
}

void TqvxReport::ShowReport(bool ClearLastReport) {
    // Prepares on demand; a failed prepare has already told the operator, so no preview opens.
    if (!prepared_ && !PrepareReport(ClearLastReport)) return;
    auto* dialog = new TqvxPreviewDialog(*this, Owner);
    dialog->setWindowTitle(Title.isEmpty() ? QStringLiteral("报表预览") : Title);
    if (PreviewOptions.Maximized) {
        // The whole screen also where no window manager maximises.
        if (const QScreen* screen = Owner ? Owner->screen() : QGuiApplication::primaryScreen())
            dialog->setGeometry(screen->availableGeometry());
        dialog->setWindowState(dialog->windowState() | Qt::WindowMaximized);
    }
    if (PreviewOptions.Modal) {
        // With true passed, the dialog is deleted as soon as runDialog returns.
        qv::services().runDialog(*dialog, true);
        delete dialog;
    } else {
        // Left open: it goes when it is closed or when the report goes.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        // The preview was built with this report, so it is deleted with the report; the dialog is
        // the connection's context, so the connection drops when the dialog is closed and deleted
        // first.
        connect(this, &QObject::destroyed, dialog, [dialog] { delete dialog; });
        qv::services().runDialog(*dialog, false);
    }
}

bool TqvxReport::Print() {
    if (!prepared_) return false;
    qv::PrintJob job;
    job.title = Title;
    job.pageLayout = ReportPageLayout(*prepared_);
    job.pageCount = PageCount();
    // The lambda holds a pointer into prepared_, used by the print call within this method before
    // prepared_ can change.
    const LaidOutReport* report = &*prepared_;
    job.paintPage = [report](QPainter& p, int page) { PaintReportPage(p, *report, page); };
    job.showDialog = PrintOptions.ShowDialog;
    job.owner = Owner;
    // Each failure gets its own message and a cancelled dialog none; only Printed gives true.
    switch (qv::printService().print(job)) {
    case qv::PrintResult::Printed: return true;
    case qv::PrintResult::NoPrinter: tell(QStringLiteral("没有安装打印机，不能打印。")); return false;
    case qv::PrintResult::Failed: tell(QStringLiteral("无法打开打印机，没有打印。")); return false;
    case qv::PrintResult::Cancelled: return false;
    }
    return false;
}

bool TqvxReport::Export(const QString& exportClassName) {
    if (!prepared_) return false;
    const std::unique_ptr<TqvxCustomExport> exporter = CreateReportExport(exportClassName);
    // An unknown export class name gives no exporter and returns false without a message.
    if (!exporter) return false;
    qv::FileRequest request;
    request.caption = QStringLiteral("导出为%1").arg(exporter->Caption());
    request.filter = exporter->Filter();
    request.defaultName = (Title.isEmpty() ? QStringLiteral("报表") : Title) + QLatin1Char('.') + exporter->Extension();
    request.owner = Owner;
    QString path = qv::services().saveFileName(request);
    if (path.isEmpty()) return false;
    // A chosen name without suffix gets the exporter's, e.g. "Q1" with extension "csv" becomes
    // "Q1.csv".
    if (QFileInfo(path).suffix().isEmpty()) path += QLatin1Char('.') + exporter->Extension();
    qv::StepProgress progress(QStringLiteral("正在导出……"), Owner);
    // The callback captures the local progress by reference and is only used during the Export
    // call below.
    exporter->Progress = [&](int done, int total) { return progress.step(done, total); };
    QString error;
    WaitCursor wait;
    if (!exporter->Export(*prepared_, path, Title, error)) {
        // The wait cursor is released before any message is told.
        wait.release();
        if (!error.isEmpty()) tell(error); // nothing to tell when the operator stopped it
        return false;
    }
    return true;
}

bool PrintGridReport(TqvxReport& report, const QVariant& env, const QString& templateName, const QString& itemName,
                     const qv::RecordSetPtr& rows, bool preview) {
    // A null or empty record set ends here before any template is fetched.
    if (!rows || rows->recordCount() == 0) return false;
    WaitCursor wait; // the dialogs that ask the operator show the arrow over it
    QBuffer stream;
    stream.open(QIODevice::ReadWrite);
    const QString path = QStringLiteral("Console\\RunTimeData\\Report\\") + templateName + QStringLiteral(".qvxt");
    if (!LoadServerFile(env, path, stream)) return false;
    const QString fileName = templateName + QStringLiteral(".qvxt");
    // The result is not checked: a bad template is kept as loadError_ and told by PrepareReport
    // below.
    report.LoadFromStream(stream, fileName);
    // The bytes read are kept as the source, so the designer opens exactly what was loaded.
    report.SetTemplateSource({env, path, fileName, stream.data()});
    bool done = false;
    {
        // models owns the item and its TqvxDBDataset; the pointer put into DataSets lives only in
        // this block, which is why DataSets is cleared before it closes.
        TDataModels models;
        try {
            TDataModelItem* item = models.Items().Add();
            item->SetName(itemName);
            item->SetRecordset(rows);
            // Earlier data sets are dropped so PrepareReport sees only this item.
            report.DataSets().clear();
            report.DataSets().append(item->ReportDataSet());
            if (report.PrepareReport(true)) {
                if (preview) {
                    // A preview counts as done once shown, whatever the operator does in it.
                    report.ShowReport(true);
                    done = true;
                } else {
                    done = report.Print();
                }
            }
        } catch (const ReportError& e) {
            // SetName and SetRecordset refusals land here; the failures of preparing are told
            // inside PrepareReport.
            ShowInfo(e.message(), 48);
        }
        // The item's data set goes with the models.
        report.DataSets().clear();
    }
    return done;
}
