#include "report/report_render.h"

#include "report/pdftextlayer.h"
#include "report/report_paper.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>

namespace qv::report {

QPageLayout ReportPageLayout(const LaidOutReport& report) {
    const ReportTemplate& t = *report.tmpl;
    const Paper* paper = paperNamed(t.pageSizeName);
    return QPageLayout(QPageSize(paper ? paper->id : papers().front().id), t.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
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
    f |= o.wrap ? Qt::TextWordWrap : Qt::TextSingleLine;
    return f;
}

// The part of a text its box can show. Laying a text out costs time in
// proportion to its length, and a field may hold far more than any box shows;
// a generous bound on what fits (each character an eighth of the font's
// height wide) leaves what is drawn as it was: the beginning, the end or the
// middle, by the alignment that decides which part shows.
QString visiblePart(const QString& text, const TextObject& o, const QRectF& box, const QFont& font,
                    QPaintDevice* device) {
    const QFontMetricsF fm(font, device);
    const double narrowest = std::max(fm.height() / 8, 0.5);
    const qsizetype perLine = qsizetype(box.width() / narrowest) + 1;
    const qsizetype lines = o.wrap ? qsizetype(box.height() / std::max(fm.lineSpacing(), 1.0)) + 1 : 1;
    const qsizetype keep = perLine * lines + 1;
    if (text.size() <= keep) return text;
    const bool start = o.wrap ? o.valign == VAlign::Top : o.align == HAlign::Left;
    const bool end = o.wrap ? o.valign == VAlign::Bottom : o.align == HAlign::Right;
    if (start) return text.left(keep);
    if (end) return text.right(keep);
    return text.mid((text.size() - keep) / 2, keep);
}

} // namespace

QFont textFont(const ReportTemplate& t, const TextObject& o) {
    QFont f(t.fontFamily);
    f.setPointSizeF(o.size > 0 ? o.size : t.fontSize);
    f.setBold(o.bold);
    f.setStyleStrategy(QFont::PreferNoShaping);
    return f;
}

namespace {
// The room a text has inside its box (mm).
constexpr double kPadX = 0.5, kPadY = 0.3;
// A line too wide for its box is drawn smaller, down to this share of its size.
constexpr double kSmallestShare = 0.6;
constexpr double kSmallestPoints = 5;
// Below this a date would be no more than a line; its box clips it.
constexpr double kSmallestDatePoints = 1;

double smallestSize(double size) {
    return std::min(size, std::max(size * kSmallestShare, kSmallestPoints));
}

// Widths on paper come from the font's design, not from a device: a device
// sets a font in whole pixels, so the same text is wider or narrower by the
// resolution (a 5 pt line is 5 % wider on a screen at 96 dpi than on paper,
// 4 % narrower at 150 dpi), and a fit decided on one device would not hold on
// another. Unhinted, the advances are kept to a 64th of a pixel: at 48
// pixels that is nothing to speak of, and the font engine still caches the
// glyphs of such a size (it loads larger ones anew for every text).
constexpr int kDesignPixels = 48;

QFont designFont(const QFont& font) {
    QFont f = font;
    f.setPixelSize(kDesignPixels);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

// Millimetres on paper per pixel of the design font, at the font's size.
double mmPerDesignPixel(const QFont& font) {
    return font.pointSizeF() * kMmPerPoint / kDesignPixels;
}

double paperWidth(const QFont& font, const QString& text) {
    return QFontMetricsF(designFont(font)).horizontalAdvance(text) * mmPerDesignPixel(font);
}

} // namespace

bool ReadsAsDate(const QString& text) {
    // yyyy-MM-dd, then optionally a blank and hh:mm with :ss and a fraction.
    const auto digits = [&](qsizetype at, qsizetype n) {
        if (at + n > text.size()) return false;
        for (qsizetype i = at; i < at + n; ++i)
            if (text[i] < QLatin1Char('0') || text[i] > QLatin1Char('9')) return false;
        return true;
    };
    const auto is = [&](qsizetype at, char c) { return at < text.size() && text[at] == QLatin1Char(c); };
    if (!digits(0, 4) || !is(4, '-') || !digits(5, 2) || !is(7, '-') || !digits(8, 2)) return false;
    if (text.size() == 10) return true;
    if (!is(10, ' ') || !digits(11, 2) || !is(13, ':') || !digits(14, 2)) return false;
    if (text.size() == 16) return true;
    if (!is(16, ':') || !digits(17, 2)) return false;
    if (text.size() == 19) return true;
    return is(19, '.') && text.size() > 20 && digits(20, text.size() - 20);
}

double BoxWidthHolding(const ReportTemplate& t, const TextObject& o, const QString& text) {
    QFont f = textFont(t, o);
    f.setPointSizeF(smallestSize(f.pointSizeF()));
    return paperWidth(f, text) + 2 * kPadX;
}

FittedText FitTextToBox(const ReportTemplate& t, const PlacedText& placed) {
    const TextObject& o = *placed.style;
    FittedText out{textFont(t, o), placed.text, false};
    // A wrapped text breaks its lines instead; what does not fit below is clipped.
    if (o.wrap || placed.text.isEmpty()) return out;
    const double room = placed.box.width() - 2 * kPadX;
    const double natural = paperWidth(out.font, placed.text);
    if (natural <= room) return out;
    const double size = out.font.pointSizeF();
    const double smallest = smallestSize(size);
    // Widths on paper are in proportion to the size; tenths of a point,
    // rounded down, keep the line inside.
    const double fitted = std::floor(size * room / natural * 10) / 10;
    if (fitted >= smallest) {
        out.font.setPointSizeF(fitted);
        return out;
    }
    // A date is read whole or not at all: it gets as small as its box needs.
    if (!placed.hasNumber && ReadsAsDate(placed.text)) {
        out.font.setPointSizeF(std::max(fitted, kSmallestDatePoints));
        return out;
    }
    // Too long even at the smallest size: a number shows that it does not fit
    // rather than a part of it, which would read as another number; a text
    // shows where it is cut.
    out.font.setPointSizeF(smallest);
    out.overflow = true;
    const QFontMetricsF design(designFont(out.font));
    const double roomInDesign = std::max(room, 0.0) / mmPerDesignPixel(out.font);
    if (placed.hasNumber) {
        const double hash = std::max(design.horizontalAdvance(QLatin1Char('#')), 1.0);
        out.text = QString(std::max(1, int(roomInDesign / hash)), QLatin1Char('#'));
    } else {
        const Qt::TextElideMode mode = o.align == HAlign::Right ? Qt::ElideLeft
                                       : o.align == HAlign::Center ? Qt::ElideMiddle
                                                                   : Qt::ElideRight;
        out.text = design.elidedText(placed.text, mode, roomInDesign);
    }
    return out;
}

namespace {

// The fitted font as a device sets it. A device that sets the letters wider
// than their design (a screen rounds a small size up to whole pixels) draws
// the line a little smaller, so that it shows what the paper shows, inside
// its box.
QFont onDevice(const FittedText& fitted, double roomPx, QPaintDevice* device) {
    QFont f = fitted.font;
    if (roomPx <= 0) return f;
    double width = QFontMetricsF(f, device).horizontalAdvance(fitted.text);
    for (int step = 0; width > roomPx && f.pointSizeF() > 0.5 && step < 50; ++step) {
        f.setPointSizeF(std::max(0.5, std::min(f.pointSizeF() - 0.1, f.pointSizeF() * roomPx / width)));
        width = QFontMetricsF(f, device).horizontalAdvance(fitted.text);
    }
    return f;
}

} // namespace

void PaintReportPage(QPainter& painter, const LaidOutReport& report, int pageIndex) {
    if (pageIndex < 0 || pageIndex >= int(report.pages.size())) return;
    const ReportPage& page = report.pages[std::size_t(pageIndex)];
    const ReportTemplate& t = *report.tmpl;
    QPaintDevice* device = painter.device();
    const double sx = device->logicalDpiX() / 25.4;
    const double sy = device->logicalDpiY() / 25.4;
    auto px = [&](const QRectF& r) { return QRectF(r.x() * sx, r.y() * sy, r.width() * sx, r.height() * sy); };

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    QPen pen(Qt::black);
    pen.setCapStyle(Qt::FlatCap);
    auto usePen = [&](double widthMm) {
        pen.setWidthF(std::max(widthMm * sx, 0.5));
        painter.setPen(pen);
    };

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
        if (pt.text.isEmpty()) continue;
        painter.setPen(Qt::black);
        const QRectF inner = box.adjusted(padX, padY, -padX, -padY);
        painter.save();
        painter.setClipRect(box);
        if (o.wrap) {
            painter.setFont(fontFor(o));
            painter.drawText(inner, alignFlags(o), visiblePart(pt.text, o, inner, painter.font(), device));
        } else {
            const FittedText fitted = FitTextToBox(t, pt);
            const QFont font = onDevice(fitted, inner.width(), device);
            painter.setFont(font);
            painter.drawText(inner, alignFlags(o), visiblePart(fitted.text, o, inner, font, device));
        }
        painter.restore();
    }
    painter.restore();
}

std::vector<QRectF> TextRangeBoxes(const LaidOutReport& report, const PlacedText& placed, int from, int length) {
    std::vector<QRectF> out;
    const TextObject& o = *placed.style;
    // Laid out as the painter lays it out, on a picture of 20 pixels a millimetre.
    constexpr double kScale = 20;
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        image.setDotsPerMeterX(int(kScale * 1000));
        image.setDotsPerMeterY(int(kScale * 1000));
        return image;
    }();
    // The text as drawn: a line too wide for its box is smaller, and a number
    // that does not fit at all shows none of its characters.
    const FittedText fitted = FitTextToBox(*report.tmpl, placed);
    if (fitted.overflow && placed.hasNumber) return out;
    QString text = fitted.text;
    // One line unless the text wraps, as drawText reads its flags.
    text.replace(QLatin1Char('\n'), o.wrap ? QChar(QChar::LineSeparator) : QChar(QLatin1Char(' ')));
    const QRectF inner = QRectF(placed.box.x() * kScale, placed.box.y() * kScale, placed.box.width() * kScale,
                                placed.box.height() * kScale)
                             .adjusted(kPadX * kScale, kPadY * kScale, -kPadX * kScale, -kPadY * kScale);
    QImage* image = const_cast<QImage*>(&device);
    const QFont font(o.wrap ? fitted.font : onDevice(fitted, inner.width(), image), image);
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
    const double dy = o.valign == VAlign::Middle   ? (inner.height() - height) / 2
                      : o.valign == VAlign::Bottom ? inner.height() - height
                                                   : 0;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        const int a = std::max(from, line.textStart()), b = std::min(from + length, line.textStart() + line.textLength());
        if (a >= b) continue;
        const double w = line.naturalTextWidth();
        const double dx = o.align == HAlign::Center ? (inner.width() - w) / 2 : o.align == HAlign::Right ? inner.width() - w : 0;
        const double x1 = line.cursorToX(a), x2 = line.cursorToX(b);
        QRectF r(inner.left() + dx + std::min(x1, x2), inner.top() + dy + line.y(), std::abs(x2 - x1), line.height());
        // What the box clips is not shown.
        r = r.intersected(QRectF(placed.box.x() * kScale, placed.box.y() * kScale, placed.box.width() * kScale,
                                 placed.box.height() * kScale));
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
    if (device.write(pdf) != pdf.size()) {
        error = QStringLiteral("无法写入 PDF 文件");
        return false;
    }
    return true;
}

std::vector<QByteArray> RenderReportJpegs(const LaidOutReport& report, int dpi, const PageProgress& progress) {
    std::vector<QByteArray> out;
    const QSize size(qRound(report.pageWidth / 25.4 * dpi), qRound(report.pageHeight / 25.4 * dpi));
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
