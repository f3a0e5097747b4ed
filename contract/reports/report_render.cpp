/*
 * Paints a laid-out report's pages, given in millimetres, onto any paint device, and builds the
 * preview, PDF and JPEG outputs from that one routine. Each device's logical DPI converts
 * millimetres to pixels, so a page draws alike on screen, printer, PDF and image. TextRangeBoxes
 * lays a placed text out again the way drawText does, to find in millimetres where a run of its
 * characters sits.
 */
#include "contract/reports/report_render.h"

#include "core/pdftextlayer.h"

#include <QBuffer>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>

namespace qv::report {

QPageLayout ReportPageLayout(const LaidOutReport& report) {
    const ReportTemplate& t = *report.tmpl;
    QPageSize::PageSizeId id = QPageSize::A4;
    // Any page size name other than A5, B5 or Letter falls back to A4; margins are zero because
    // object positions are measured from the paper's edge.
    if (t.pageSizeName == QLatin1String("A5")) id = QPageSize::A5;
    else if (t.pageSizeName == QLatin1String("B5")) id = QPageSize::B5;
    else if (t.pageSizeName == QLatin1String("Letter")) id = QPageSize::Letter;
    return QPageLayout(QPageSize(id), t.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

namespace {

int alignFlags(const TextObject& o) {
    int f = 0;
    switch (o.align) {
    case HAlign::Left: f |= Qt::AlignLeft; break;
    case HAlign::Center: f |= Qt::AlignHCenter; break;
    case HAlign::Right: f |= Qt::AlignRight; break;
    }
    switch (o.valign) {
    case VAlign::Top: f |= Qt::AlignTop; break;
    case VAlign::Middle: f |= Qt::AlignVCenter; break;
    case VAlign::Bottom: f |= Qt::AlignBottom; break;
    }
    // The wrap flag picks word wrapping or one line; this has to match the wrap mode
    // TextRangeBoxes uses, or the two layouts differ.
    f |= o.wrap ? Qt::TextWordWrap : Qt::TextSingleLine;
    return f;
}

} // namespace

QFont textFont(const ReportTemplate& t, const TextObject& o) {
    QFont f(t.fontFamily);
    // A size of 0 or less means the template's font size.
    f.setPointSizeF(o.size > 0 ? o.size : t.fontSize);
    f.setBold(o.bold);
    f.setStyleStrategy(QFont::PreferNoShaping);
    return f;
}

namespace {
// The room a text has inside its box (mm).
constexpr double kPadX = 0.5, kPadY = 0.3;
} // namespace

void PaintReportPage(QPainter& painter, const LaidOutReport& report, int pageIndex) {
    if (pageIndex < 0 || pageIndex >= int(report.pages.size())) return;
    const ReportPage& page = report.pages[std::size_t(pageIndex)];
    const ReportTemplate& t = *report.tmpl;
    QPaintDevice* device = painter.device();
    // Pixels per millimetre: at 96 DPI, sx is about 3.78.
    const double sx = device->logicalDpiX() / 25.4;
    const double sy = device->logicalDpiY() / 25.4;
    auto px = [&](const QRectF& r) { return QRectF(r.x() * sx, r.y() * sy, r.width() * sx, r.height() * sy); };

    // save/restore around the whole page leaves the caller's painter state as it was.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    QPen pen(Qt::black);
    pen.setCapStyle(Qt::FlatCap);
    auto usePen = [&](double widthMm) {
        // The pen is at least half a pixel wide, so hairlines still show at low resolution.
        pen.setWidthF(std::max(widthMm * sx, 0.5));
        painter.setPen(pen);
    };

    // Rectangles and lines are drawn before texts, so text borders and glyphs lie over them.
    for (const PlacedRect& r : page.rects) {
        usePen(r.width);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(px(r.rect));
    }
    for (const PlacedLine& l : page.lines) {
        usePen(l.width);
        painter.drawLine(QLineF(l.line.x1() * sx, l.line.y1() * sy, l.line.x2() * sx, l.line.y2() * sy));
    }

    // Fonts by size and weight, made once per page. The text layer of a PDF
    // keeps digits that follow Latin text only without shaping.
    QHash<quint64, QFont> fonts;
    auto fontFor = [&](const TextObject& o) -> const QFont& {
        const double size = o.size > 0 ? o.size : t.fontSize;
        // The size in hundredths is shifted left one bit and bold takes the low bit: 10.5 pt bold
        // gives 1050<<1|1 = 2101, so sizes closer than 0.01 pt share one font.
        const quint64 key = (quint64(size * 100) << 1) | (o.bold ? 1 : 0);
        auto it = fonts.find(key);
        if (it == fonts.end()) it = fonts.insert(key, textFont(t, o));
        return *it;
    };

    const double padX = kPadX * sx, padY = kPadY * sy;
    for (const PlacedText& pt : page.texts) {
        const TextObject& o = *pt.style;
        const QRectF box = px(pt.box);
        if (o.borderLeft || o.borderTop || o.borderRight || o.borderBottom) {
            usePen(0.2);
            if (o.borderLeft) painter.drawLine(box.topLeft(), box.bottomLeft());
            if (o.borderTop) painter.drawLine(box.topLeft(), box.topRight());
            if (o.borderRight) painter.drawLine(box.topRight(), box.bottomRight());
            if (o.borderBottom) painter.drawLine(box.bottomLeft(), box.bottomRight());
        }
        // Borders are drawn even for an empty text; only the glyph drawing is skipped.
        if (pt.text.isEmpty()) continue;
        painter.setPen(Qt::black);
        painter.setFont(fontFor(o));
        painter.save();
        // The clip keeps text that overflows its box from spilling onto neighbouring cells; the
        // text rectangle is inset by the padding, which at 600 DPI is about 11.8 px across.
        painter.setClipRect(box);
        painter.drawText(box.adjusted(padX, padY, -padX, -padY), alignFlags(o), pt.text);
        painter.restore();
    }
    painter.restore();
}

// Returns one rectangle in millimetres per laid-out line that holds characters in [from,
// from+length), each clipped to the text's box; a range that touches no line gives an empty list.
std::vector<QRectF> TextRangeBoxes(const LaidOutReport& report, const PlacedText& placed, int from, int length) {
    std::vector<QRectF> out;
    const TextObject& o = *placed.style;
    // Laid out as the painter lays it out, on a picture of 20 pixels a millimetre.
    constexpr double kScale = 20;
    // 20 px per mm is 20000 dots per metre; the one-pixel image only supplies that resolution and
    // is built once for all calls.
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        image.setDotsPerMeterX(int(kScale * 1000));
        image.setDotsPerMeterY(int(kScale * 1000));
        return image;
    }();
    QString text = placed.text;
    // One line unless the text wraps, as drawText reads its flags.
    text.replace(QLatin1Char('\n'), o.wrap ? QChar(QChar::LineSeparator) : QChar(QLatin1Char(' ')));
    const QFont font(textFont(*report.tmpl, o), &device);
    const QRectF inner = QRectF(placed.box.x() * kScale, placed.box.y() * kScale, placed.box.width() * kScale,
                                placed.box.height() * kScale)
                             .adjusted(kPadX * kScale, kPadY * kScale, -kPadX * kScale, -kPadY * kScale);
    QTextLayout layout(text, font, &device);
    QTextOption option;
    option.setWrapMode(o.wrap ? QTextOption::WordWrap : QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    double height = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        if (o.wrap) line.setLineWidth(inner.width());
        else line.setNumColumns(int(text.size()) + 1);
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    // Middle centres the block of lines in the inner rectangle and Bottom pushes it down; both use
    // the summed line heights measured above.
    const double dy = o.valign == VAlign::Middle   ? (inner.height() - height) / 2
                      : o.valign == VAlign::Bottom ? inner.height() - height
                                                   : 0;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        // a and b bound the part of the requested range that falls on this line.
        const int a = std::max(from, line.textStart()), b = std::min(from + length, line.textStart() + line.textLength());
        if (a >= b) continue;
        const double w = line.naturalTextWidth();
        const double dx = o.align == HAlign::Center ? (inner.width() - w) / 2 : o.align == HAlign::Right ? inner.width() - w : 0;
        const double x1 = line.cursorToX(a), x2 = line.cursorToX(b);
        // min and abs keep the width positive when cursorToX gives x2 left of x1.
        QRectF r(inner.left() + dx + std::min(x1, x2), inner.top() + dy + line.y(), std::abs(x2 - x1), line.height());
        // What the box clips is not shown.
        r = r.intersected(QRectF(placed.box.x() * kScale, placed.box.y() * kScale, placed.box.width() * kScale,
                                 placed.box.height() * kScale));
        // Dividing by the 20 px per mm scale converts back to millimetres.
        if (!r.isEmpty()) out.push_back(QRectF(r.x() / kScale, r.y() / kScale, r.width() / kScale, r.height() / kScale));
    }
    return out;
}

bool WriteReportPdf(const LaidOutReport& report, QIODevice& device, const QString& title, QString& error,
                    const PageProgress& progress) {
    // Written whole first: the text layer is mended before the file gets it.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("Vemra合同管理"));
    writer.setResolution(600);
    writer.setPageLayout(ReportPageLayout(report));
    QPainter painter;
    if (!painter.begin(&writer)) {
        error = QStringLiteral("无法写入 PDF 文件");
        return false;
    }
    const int n = int(report.pages.size());
    for (int i = 0; i < n; ++i) {
        // A progress callback that returns false cancels; the error is cleared so the caller can
        // tell a cancel from a failure.
        if (progress && !progress(i, n)) {
            painter.end();
            error.clear();
            return false;
        }
        if (i > 0) writer.newPage();
        PaintReportPage(painter, report, i);
    }
    painter.end();
    QByteArray pdf = buffer.buffer();
    buffer.close();
    qv::MendPdfTextLayer(pdf);
    // A short write counts as a failure.
    if (device.write(pdf) != pdf.size()) {
        error = QStringLiteral("无法写入 PDF 文件");
        return false;
    }
    return true;
}

// Pages are rendered up to the first cancel; the pages already rendered are still returned.
std::vector<QByteArray> RenderReportJpegs(const LaidOutReport& report, int dpi, const PageProgress& progress) {
    std::vector<QByteArray> out;
    // Example: a 210 mm page at 150 DPI is 210/25.4×150 ≈ 1240.2, so 1240 px.
    const QSize size(qRound(report.pageWidth / 25.4 * dpi), qRound(report.pageHeight / 25.4 * dpi));
    // 150 DPI is about 5906 dots per metre.
    const int dpm = qRound(dpi / 0.0254);
    const int n = int(report.pages.size());
    for (int i = 0; i < n; ++i) {
        if (progress && !progress(i, n)) break;
        QImage image(size, QImage::Format_RGB32);
        image.setDotsPerMeterX(dpm);
        image.setDotsPerMeterY(dpm);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            PaintReportPage(painter, report, i);
        }
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPEG", 90);
        out.push_back(std::move(bytes));
    }
    return out;
}

} // namespace qv::report
