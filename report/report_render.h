// One painter renderer for every picture of a laid-out report: the preview,
// the printer, PDF files and JPEG pictures all paint through PaintReportPage.
#pragma once

#include "report/report_layout.h"

#include <QByteArray>
#include <QFont>
#include <QPageLayout>
#include <QRectF>
#include <QString>
#include <functional>
#include <vector>

class QPainter;
class QIODevice;
class QPaintDevice;

namespace qv::report {

inline constexpr double kMmPerPoint = 25.4 / 72;

// The template's paper (its standard size and orientation) without margins:
// the layout already places everything on the whole sheet.
QPageLayout ReportPageLayout(const LaidOutReport& report);

// Told after each page of a long writer (done pages, all pages); returning
// false stops the writer, which then leaves nothing behind.
using PageProgress = std::function<bool(int done, int total)>;

// Paints one page (0-based) with the painter's device origin at the paper's
// top left corner, scaled by the device's resolution.
void PaintReportPage(QPainter& painter, const LaidOutReport& report, int page);

// The font a text is drawn in.
QFont textFont(const ReportTemplate& t, const TextObject& o);

// A placed text as drawn. A line wider than its box is drawn in a smaller
// size that fits, down to three fifths of its size (not below 5 pt); beyond
// that it overflows: a number is shown as "#" signs, never cut to other
// digits, and a text is cut with an ellipsis. A date is never cut: it is drawn
// as small as its box needs. Wrapped texts are drawn as they are. Widths are
// those of the font's design, so that the preview, the printer, PDF and JPEG
// show the same text in the same size; a device that sets the letters wider
// than their design draws them a hair smaller (PaintReportPage).
struct FittedText {
    QFont font;
    QString text;
    bool overflow = false;
};
FittedText FitTextToBox(const ReportTemplate& t, const PlacedText& placed);

// A text that is a date, or a date and a time ("2026-12-14", "2026-12-14
// 09:30:00"), as the program writes them.
bool ReadsAsDate(const QString& text);

// The width (mm) of a box whose line shows the text whole in the object's
// font, at the smallest size FitTextToBox draws a line in.
double BoxWidthHolding(const ReportTemplate& t, const TextObject& o, const QString& text);

// Where characters of a placed text stand on the paper (mm): a box per line
// they cover, inside what the text's box shows.
std::vector<QRectF> TextRangeBoxes(const LaidOutReport& report, const PlacedText& placed, int from, int length);

// Writes the report as PDF at its page size, fonts embedded. False with a
// message when the device cannot be written, without one when stopped.
bool WriteReportPdf(const LaidOutReport& report, QIODevice& device, const QString& title, QString& error,
                    const PageProgress& progress = {});

// One JPEG per page at the given resolution; fewer when stopped.
std::vector<QByteArray> RenderReportJpegs(const LaidOutReport& report, int dpi = 150, const PageProgress& progress = {});

} // namespace qv::report
