// The report's exports. Pictures (PDF, JPEG) come from the painter renderer;
// tables (Excel, HTML, RTF) from the cell model: a row per printed line (the
// texts of a band that share a top), its texts in x order, each on a column of
// its own among the columns shared by the whole report, numbers kept as numbers.
// Every export writes its files whole or not at all.
#pragma once

#include "report/report_layout.h"
#include "report/report_render.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace qv::report {

struct ReportCell {
    QString text;
    int column = 0;
    int span = 1;
    HAlign align = HAlign::Left;
    bool bold = false;
    bool hasNumber = false;
    qint64 numberRaw = 0; // ten-thousandths, as shown
    int decimals = -1;
};

struct ReportRow {
    BandKind kind = BandKind::Data;
    std::vector<ReportCell> cells; // in column order, none overlapping
};

struct ReportCellModel {
    std::vector<double> columnWidths; // mm
    std::vector<ReportRow> rows;
    QString fontFamily;
    double fontSize = 9;
};

ReportCellModel BuildCellModel(const LaidOutReport& report);

// The report's own table writers (not the grid's).
QByteArray WriteReportHtml(const ReportCellModel& model, const QString& title);
QByteArray WriteReportRtf(const ReportCellModel& model, const LaidOutReport& report);

// An export the preview offers, found by its class name.
class TqvxCustomExport {
public:
    virtual ~TqvxCustomExport();
    // The writers that go page by page (PDF, JPEG) tell it their progress; a
    // stopped export leaves no file and no message.
    PageProgress Progress;
    virtual QString ClassName() const = 0;
    virtual QString Caption() const = 0;   // the preview's menu text
    virtual QString Filter() const = 0;    // the save chooser's filter
    virtual QString Extension() const = 0; // without the dot
    // Writes the report to path (a JPEG export writes one file per page);
    // false with a message, leaving no file behind, when it cannot.
    virtual bool Export(const LaidOutReport& report, const QString& path, const QString& title,
                        QString& error) const = 0;
};

class TqvxPDFExport : public TqvxCustomExport {
public:
    QString ClassName() const override { return QStringLiteral("TqvxPDFExport"); }
    QString Caption() const override;
    QString Filter() const override;
    QString Extension() const override { return QStringLiteral("pdf"); }
    bool Export(const LaidOutReport& report, const QString& path, const QString& title, QString& error) const override;
};

// Excel through the grid's record writer, fed from the cell model: a sheet
// row per printed line, numbers as numbers.
class TqvxXLSExport : public TqvxCustomExport {
public:
    QString ClassName() const override { return QStringLiteral("TqvxXLSExport"); }
    QString Caption() const override;
    QString Filter() const override;
    QString Extension() const override { return QStringLiteral("xls"); }
    bool Export(const LaidOutReport& report, const QString& path, const QString& title, QString& error) const override;
};

// The record stream of the Excel export; throws qv::XlsWriteError for a
// report the stream cannot hold (over 65535 rows or columns, a text too long).
QByteArray WriteReportXls(const ReportCellModel& model);

class TqvxHTMLExport : public TqvxCustomExport {
public:
    QString ClassName() const override { return QStringLiteral("TqvxHTMLExport"); }
    QString Caption() const override;
    QString Filter() const override;
    QString Extension() const override { return QStringLiteral("html"); }
    bool Export(const LaidOutReport& report, const QString& path, const QString& title, QString& error) const override;
};

class TqvxJPEGExport : public TqvxCustomExport {
public:
    QString ClassName() const override { return QStringLiteral("TqvxJPEGExport"); }
    QString Caption() const override;
    QString Filter() const override;
    QString Extension() const override { return QStringLiteral("jpg"); }
    // Page 1 goes to path, page n >= 2 to <name>_n.jpg beside it.
    bool Export(const LaidOutReport& report, const QString& path, const QString& title, QString& error) const override;
    static QString PagePath(const QString& path, int page);
};

class TqvxRTFExport : public TqvxCustomExport {
public:
    QString ClassName() const override { return QStringLiteral("TqvxRTFExport"); }
    QString Caption() const override;
    QString Filter() const override;
    QString Extension() const override { return QStringLiteral("rtf"); }
    bool Export(const LaidOutReport& report, const QString& path, const QString& title, QString& error) const override;
};

// Registers the report exports by class name; the program calls it once at
// start. Registering twice changes nothing.
void RegisterReportExports();
// The registered class names, in registration order.
QStringList RegisteredReportExports();
// A new export of a registered class; nullptr for an unknown name.
std::unique_ptr<TqvxCustomExport> CreateReportExport(const QString& className);

// Writes bytes to a file whole or not at all.
bool WriteFileWhole(const QString& path, const QByteArray& bytes, QString& error);

} // namespace qv::report
