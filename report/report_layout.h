// Lays a report out: a template and a data set in, pages of placed texts,
// lines and boxes out (mm on the paper). Pure: no painter, no widget, no
// clock; the run's start time comes in with the variables.
#pragma once

#include "core/records/variant.h"
#include "report/qvxDataModel.h"
#include "report/report_template.h"

#include <QDateTime>
#include <QLineF>
#include <QRectF>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace qv::report {

// The report's system variables in their fixed order: Date, Time, Page, Page#,
// TotalPages, TotalPages#, Line, Line#, CompanyName#, OperatorName#, BegDate,
// EndDate.
const QStringList& SystemVariableNames();

// What the four text properties of the report and the run hand to the layout.
struct ReportVariables {
    QString companyName;
    QString operatorName;
    QString begDate;
    QString endDate;
    QDateTime runStart; // Date and Time
};

struct PlacedText {
    QRectF box; // mm on the paper
    QString text;
    const TextObject* style = nullptr;
    // A text that shows one number alone keeps it, rounded as shown, for the
    // exports that write numbers as numbers.
    bool hasNumber = false;
    qint64 numberRaw = 0;   // ten-thousandths
    std::int8_t decimals = -1; // the format's decimals; -1 without a format
};

struct PlacedLine {
    QLineF line;
    double width = 0.2;
};

struct PlacedRect {
    QRectF rect;
    double width = 0.2;
};

struct PlacedBand {
    BandKind kind = BandKind::Data;
    double top = 0, height = 0;
    int firstText = 0, textCount = 0; // the band's texts in the page's list
};

struct ReportPage {
    std::vector<PlacedText> texts;
    std::vector<PlacedLine> lines;
    std::vector<PlacedRect> rects;
    std::vector<PlacedBand> bands;
};

// Where a group of the report begins: its level (0 the outermost), the text of
// its field, and its page (0-based) and height on it (mm), for the outline.
struct OutlineEntry {
    int level = 0;
    QString text;
    int page = 0;
    double y = 0;
};

struct LaidOutReport {
    std::shared_ptr<const ReportTemplate> tmpl; // keeps the styles alive
    std::vector<ReportPage> pages;
    double pageWidth = 0, pageHeight = 0;
    std::vector<OutlineEntry> outline; // the groups in report order
};

// Told now and then how far a long layout has come; returning false stops it
// (LayoutReport then throws LayoutCancelled).
using LayoutProgress = std::function<bool(qint64 done, qint64 total)>;
struct LayoutCancelled {};

// Lays the data set's rows out in the order its view shows them. Throws
// ReportError naming the template's file and line when the data set is not
// the template's item, a name is neither a field nor a variable, a group
// field is missing or a summed field is not a number.
LaidOutReport LayoutReport(const std::shared_ptr<const ReportTemplate>& tmpl, const TqvxDBDataset& data,
                           const ReportVariables& vars, const LayoutProgress& progress = {});

// A number through a template format, rounded half away from zero on its
// decimal value, never "-0.00"; "" for a zero with zeroBlank.
QString FormatReportNumber(Currency value, NumberFormat format, bool zeroBlank);

// Decimals a format shows (-1 for NumberFormat::None).
int FormatDecimals(NumberFormat format);

} // namespace qv::report
