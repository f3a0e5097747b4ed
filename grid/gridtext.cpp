/*
 * Works out the texts and colours the grid paints with, without painting: amounts read back from
 * shown text, numbers grouped through one cached Chinese locale, shortened texts, overflow tests
 * for tool tips, mirrored alignments and blended colours. The functions keep no state apart from
 * that locale.
 */
#include "grid/gridtext.h"

#include <QFontMetrics>
#include <QRect>
#include <QLocale>
#include <algorithm>
#include <cmath>

namespace qvgrid {

std::optional<qv::Currency> ParseAmountText(const QString& text) {
    QString kept;
    for (const QChar ch : text.trimmed())
        if ((ch >= u'0' && ch <= u'9') || ch == u'-' || ch == u'.') kept += ch;
    if (kept.isEmpty()) return qv::Currency();
    bool ok = false;
    const double value = kept.toDouble(&ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return qv::Currency::fromDouble(value);
}

namespace {
const QLocale& numberLocale() {
    static const QLocale locale(QLocale::Chinese, QLocale::China);
    return locale;
}
} // namespace

QString FormatGroupedNumber(double value, int decimals) {
    // Rounds to four decimals before formatting: 1.23456 becomes 1.2346, shown with 3 decimals as
    // 1.235. Negative decimals count as 0.
    const double rounded = std::round(value * 10000.0) / 10000.0;
    return numberLocale().toString(rounded, 'f', std::max(0, decimals));
}

QString FormatGroupedAmount(qv::Currency value, int decimals) {
    return numberLocale().toString(value.toDouble(), 'f', std::max(0, decimals));
}

QString ShortenWithDots(const QString& text, const QFontMetrics& metrics, int width) {
    QString result = text;
    // The loop may cut one past the length so that "..." alone is tried last; "abcdef" goes to
    // "abcd...", "abc..." and so on. A fitting text comes back unchanged.
    for (int cut = 2; metrics.horizontalAdvance(result) > width && cut <= text.size() + 1; ++cut)
        result = text.left(std::max<qsizetype>(0, text.size() - cut)) + QStringLiteral("...");
    return result;
}

QColor BlendColor(const QColor& a, const QColor& b, bool dark) {
    auto channel = [dark](int x, int y) {
        // Channels 0 and 200 give 100, then 175, and for a dark blend 188.
        double m = x + (y - x) * 0.5;
        m = m + (225 - m) * 0.6;
        if (dark) m = m - (122 - m) * 0.25;
        return std::clamp(int(std::lround(m)), 0, 255);
    };
    return QColor(channel(a.red(), b.red()), channel(a.green(), b.green()), channel(a.blue(), b.blue()));
}

QColor LightenColor(const QColor& color, int factor) {
    // With factor 4 a channel of 100 becomes 125, and 240 is capped at 255.
    auto channel = [factor](int c) { return std::min(255, c + int(std::lround(double(c) / factor))); };
    return QColor(channel(color.red()), channel(color.green()), channel(color.blue()));
}

} // namespace qvgrid

bool qvgrid::TextOverflowsCell(const QFontMetrics& metrics, int margin, int topMargin, bool wordWrap,
                               const QSize& cell, const QString& text) {
    const int room = std::max(1, cell.width() - margin - 2);
    // The very tall rectangle lets wrapped text take all the height it needs, so its full height
    // is compared with the cell's.
    const QRect used = metrics.boundingRect(QRect(0, 0, room, 100000),
                                            wordWrap ? Qt::TextWordWrap : Qt::TextSingleLine, text);
    const int width = wordWrap ? used.width() : metrics.horizontalAdvance(text);
    return width > room || used.height() > cell.height() - topMargin + 1;
}

TAlignment qvgrid::MirroredAlignment(TAlignment alignment, bool rightToLeft) {
    if (!rightToLeft || alignment == taCenter) return alignment;
    return alignment == taLeftJustify ? taRightJustify : taLeftJustify;
}

Qt::Alignment qvgrid::HorizontalAlignment(TAlignment alignment, bool rightToLeft) {
    switch (MirroredAlignment(alignment, rightToLeft)) {
    case taRightJustify:
        return Qt::AlignRight;
    case taCenter:
        return Qt::AlignHCenter;
    default:
        return Qt::AlignLeft;
    }
}
