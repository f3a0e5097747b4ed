// The report component a report window holds: the loaded template, the data
// sets, the four text properties that templates read as the variables
// "CompanyName#", "OperatorName#", "BegDate" and "EndDate", the prepared
// report, its preview, printing and exports.
#pragma once

#include "core/ui/services.h"
#include "report/qvxDataModel.h"
#include "report/report_layout.h"
#include "report/report_template.h"

#include <QList>
#include <QObject>
#include <QPageLayout>
#include <QString>
#include <optional>

class QIODevice;
class QWidget;

class TqvxReport : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString OperatorName MEMBER OperatorName)
    Q_PROPERTY(QString CompanyName MEMBER CompanyName)
    Q_PROPERTY(QString BegDate MEMBER BegDate)
    Q_PROPERTY(QString EndDate MEMBER EndDate)

public:
    explicit TqvxReport(QObject* parent = nullptr);
    ~TqvxReport() override;

    // Kept across loads, clears and prepares until the window sets them again.
    QString OperatorName;
    QString CompanyName;
    QString BegDate;
    QString EndDate;

    struct {
        bool Modal = true;
        bool Maximized = true;
    } PreviewOptions;
    struct {
        bool ShowDialog = true;
    } PrintOptions;

    // The title of the preview window, the print job and the export files.
    QString Title;
    // The form places the template designer (the settlement statement and the
    // statement of account do): the preview's 编辑 opens it.
    bool HasDesigner = false;
    // The window the preview and the messages belong to.
    QWidget* Owner = nullptr;

    // The twelve names templates read as system variables, in their order.
    static QStringList SystemVariables();

    // Reads a template; a bad one is kept as its error and reported by the
    // next PrepareReport (fileName only names it in that message).
    bool LoadFromStream(QIODevice& stream, const QString& fileName);
    // Takes a template built in the program (a grid's list or cards).
    void LoadTemplate(std::shared_ptr<const qv::report::ReportTemplate> tmpl);
    // Forgets the template, the data sets and the prepared report.
    void Clear();

    QList<TqvxDBDataset*>& DataSets() { return dataSets_; }

    // Lays the report out from the template and the data set it names. On a
    // failure the operator is told (file, line and cause for a template
    // fault) and nothing is prepared.
    bool PrepareReport(bool ClearLastReport = true);
    // The preview of the prepared report (prepares it first when needed).
    void ShowReport(bool ClearLastReport = true);
    // Prints the prepared report without preview: through the print dialog
    // unless PrintOptions.ShowDialog is off, else on the default printer.
    // A machine without a printer is told so; only a finished print is true.
    bool Print();
    // Writes the prepared report through a registered export class, asking
    // for the file with the save chooser; true when a file was written.
    bool Export(const QString& exportClassName);
    // Lays the prepared report out again on other paper (the preview's page
    // setup): size, orientation and margins.
    bool ApplyPageLayout(const QPageLayout& layout);

    // Saves the prepared report to a report file (".qvxp"), whole or not at
    // all; loads one back in its place, to print and export like a fresh one.
    // A file that is not a report file of ours or is damaged is refused with
    // one message naming it. Failures are told; true when done.
    bool SavePreparedReport(const QString& path);
    bool LoadPreparedReport(const QString& path);
    // The prepared report came from a file: it cannot be laid out again.
    bool IsLoaded() const { return loaded_; }

    // Where the template came from in the file store, for the designer.
    struct TemplateSource {
        QVariant env;
        QString path; // "Console\RunTimeData\Report\<name>.qvxt"
        QString fileName; // "<name>.qvxt"
        QByteArray bytes;
    };
    void SetTemplateSource(TemplateSource source) { source_ = std::move(source); }
    const std::optional<TemplateSource>& Source() const { return source_; }
    // Whether the preview's 编辑 opens the designer: the form places it, and
    // the report was prepared from a template of the file store.
    bool CanDesign() const { return HasDesigner && source_ && template_ && lastData_ && !loaded_; }
    // The rows and variables of the last prepare.
    const TqvxDBDataset* LastData() const { return lastData_ ? &*lastData_ : nullptr; }
    const qv::report::ReportVariables& LastVariables() const { return lastVars_; }
    // A template the designer saved: the report is laid out again from it
    // with the same rows (and kept when that fails, which is told).
    bool ReplaceTemplate(const QByteArray& bytes);

    const qv::report::LaidOutReport* Prepared() const { return prepared_ ? &*prepared_ : nullptr; }
    int PageCount() const { return prepared_ ? int(prepared_->pages.size()) : 0; }
    // The page layout of the prepared report.
    QPageLayout PageLayout() const;

private:
    void tell(const QString& text) const;

    std::shared_ptr<const qv::report::ReportTemplate> template_;
    std::optional<qv::report::TemplateError> loadError_;
    QList<TqvxDBDataset*> dataSets_;
    std::optional<qv::report::LaidOutReport> prepared_;
    qv::report::ReportVariables lastVars_;
    std::optional<TqvxDBDataset> lastData_; // keeps the rows for a new page layout
    std::optional<TemplateSource> source_;
    bool loaded_ = false;
};

// The print path of the report windows: the grid's rows (the record set
// itself, in shown order), the template "Console\RunTimeData\Report\<name>.qvxt"
// of the file store and the data item name; the report's properties stay as
// the window set them. Preview, or print without preview. Nothing happens for
// an empty record set or a template the file store cannot give (its message
// is shown); a bad name or template is told to the operator. True when the
// report was shown or printed.
bool PrintGridReport(TqvxReport& report, const QVariant& env, const QString& templateName, const QString& itemName,
                     const qv::RecordSetPtr& rows, bool preview);
