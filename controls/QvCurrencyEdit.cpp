/*
 * Turns an amount into ledger cells. LayoutCurrency works out the cell count and width, the
 * separator lines, the text height, the symbol box and one character per cell from the settings
 * and the font metrics, without touching a widget. paintLayout then draws that plan. PaintCurrency
 * chooses font and colours by the sign, measures them, runs both steps, and in fixed-width mode
 * stores the fitted cell count back into the settings. The settings object also keeps its own
 * two-decimal amount and its capital-numeral text, which are rebuilt on every SetValue.
 */
#include "controls/QvCurrencyEdit.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <algorithm>

// The background starts as the application palette's Base colour, and the capital-numeral text is
// built once from a default-constructed amount.
TQvCurrencyEdit::TQvCurrencyEdit(QObject* parent) : QObject(parent) {
    color_ = QGuiApplication::palette().color(QPalette::Base);
    chinese_ = ChineseCurrencyText(qv::Currency());
}

// The decimal count must stay below the cell count, so at least one cell is left for the integer
// part.
void TQvCurrencyEdit::SetDecimalNumber(int v) {
    if (v >= 0 && v < digitalNumber_) decimalNumber_ = v;
}

// A cell count equal to the decimal count is accepted; LayoutCurrency then has no integer cell and
// fills every cell with stars.
void TQvCurrencyEdit::SetDigitalNumber(int v) {
    if (v >= decimalNumber_ && v <= MaxCells) digitalNumber_ = v;
}

void TQvCurrencyEdit::SetMaxLength(int v) {
    if (v >= 0 && v <= MaxCells) maxLength_ = v;
}

// The argument is ignored: the text is always rebuilt from the stored magnitude, so writing the
// property only refreshes it.
void TQvCurrencyEdit::SetChineseCurrencyStr(const QString&) {
    chinese_ = ChineseCurrencyText(magnitude_);
}

void TQvCurrencyEdit::SetValue(qv::Currency v) {
    // Two decimals, half away from zero, as a "0.00" format rounds.
    // Whole cents always fit back into the range: the limit rounds down.
    const std::int64_t a = std::int64_t(v.roundedMagnitude(2) * 100);
    // The sign is kept apart from the magnitude and is negative only when the rounded cents are
    // non-zero, so -0.004 is stored as plain zero.
    sign_ = v.raw() < 0 && a != 0 ? -1 : 1;
    magnitude_ = qv::Currency::fromRaw(a);
    chinese_ = ChineseCurrencyText(magnitude_);
}

// Digits are read right to left, each prefixed by its numeral and followed by its unit: 12.3 gives
// "12.30", digits "1230", then 零分, 叁角, 贰元, 壹拾, so 壹拾贰元叁角零分整.
QString ChineseCurrencyText(qv::Currency amount) {
    static const QString numerals = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
    // Position 1 is the last digit (分); beyond the fourteenth the myriad
    // groups go on as 万, 拾, 佰, 千.
    static const QString units = QStringLiteral("分角元拾佰千万拾佰千亿十佰千万拾佰千");
    const qv::Currency magnitude = amount.raw() < 0 ? -amount : amount;
    const QString digits = magnitude.toString(2).remove(QLatin1Char('.'));
    QString r;
    int position = 0;
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        ++position;
        const int d = digits[i].unicode() - '0';
        // Positions past the end of the unit string reuse its last unit.
        const QChar unit = units[std::min<qsizetype>(position, units.size()) - 1];
        r.prepend(QString(numerals[d]) + unit);
    }
    return r + QStringLiteral("整");
}

// ---- layout ---------------------------------------------------------------------------

QRect CurrencyLayout::CellRect(int k) const {
    // Cell k starts after the slack and k steps of cell plus line: with slack 11, C 9 and G 1,
    // cell 2 starts 31 pixels in.
    return QRect(rect.left() + slack + k * (cellWidth + gridWidth), rect.top(), cellWidth, rect.height());
}

namespace {

// The amount as "0" or "0.00…" with `decimals` decimals, rounded half away from zero.
QString fixedText(qv::Currency amount, int decimals) {
    // At most four decimals are asked of toString; further decimals are appended as zeros, so 1.5
    // with 6 decimals gives "1.5000" plus "00".
    if (decimals <= 4) return amount.toString(decimals);
    return amount.toString(4) + QString(decimals - 4, QLatin1Char('0'));
}

} // namespace

CurrencyLayout LayoutCurrency(const TQvCurrencyEdit& s, const QRect& rect, qv::Currency amount,
                              const CurrencyMetrics& m) {
    CurrencyLayout L;
    L.rect = rect;
    const int W = rect.width(), H = rect.height();
    const int G = s.GridLineWidth();
    int N = 0, C = 0;
    // Fixed width makes cells as wide as a 0 and as many as fit: W 150, G 1 and a zero 9 wide give
    // 15 cells. Otherwise DigitalNumber cells share the width: 14 cells in 150 pixels are 9 wide
    // each.
    if (s.FixColWidth()) {
        C = m.zeroWidth;
        N = (G + C) > 0 ? W / (G + C) : 0;
    } else {
        N = s.DigitalNumber();
        C = N > 0 ? (W - G * (N - 1)) / N : 0;
    }
    if (N <= 0 || C <= 0) return L; // no room for a single cell
    L.cellCount = N;
    L.cellWidth = C;
    L.gridWidth = G;
    // The slack is the rounding remainder, kept at the left: 150 − 13 − 126 = 11.
    L.slack = W - G * (N - 1) - N * C;
    L.negative = amount.raw() < 0;
    L.cells = QString(N, QLatin1Char(' '));

    const int D = s.DecimalNumber();
    const int P = D > 0 ? 1 : 0;
    // Line i sits in the gap before cell i. With N 14 and D 2, the decimal line is at i 12 and the
    // group lines are at i 9, 6 and 3, counted from the decimal line. Gaps inside the decimals
    // give a negative remainder and stay plain.
    for (int i = 1; i < N; ++i) {
        const int x = rect.left() + L.slack + i * (C + G) - G;
        CurrencyLayout::LineKind kind = CurrencyLayout::GridLine;
        if (i == N - D)
            kind = CurrencyLayout::DecimalLine;
        else if ((N - D - i) % 3 == 0)
            kind = CurrencyLayout::KilobitLine;
        L.lines.append({x, kind});
    }

    switch (s.TextLayout()) {
    case TQvCurrencyEdit::tlTop:
        L.textY = 0;
        break;
    case TQvCurrencyEdit::tlCenter:
        L.textY = (H - m.textHeight) / 2 + 1;
        break;
    case TQvCurrencyEdit::tlBottom:
        L.textY = H - m.textHeight;
        break;
    }

    if (s.ZeroEmpty() && amount.raw() == 0) {
        L.empty = true;
        return L;
    }
    if (N < D + 1) {
        // Not even one integer cell: the amount cannot be shown, say so.
        L.cells.fill(QLatin1Char('*'));
        return L;
    }

    // Without ShowNegativeSign a negative amount is shown as its magnitude; L.negative still
    // records the sign.
    const qv::Currency shown = (L.negative && !s.ShowNegativeSign()) ? -amount : amount;
    QString text = fixedText(shown, D);
    // For example, 1234.5 with D 2 gives "1234.50", which is six cells; a shown minus sign takes a
    // seventh.
    int c = int(text.size()) - P; // characters to place: digits and a minus sign
    const bool symbol = !s.CurrencySymbol().isEmpty();
    auto stars = [&](int integerStars) {
        QString t(integerStars, QLatin1Char('*'));
        if (P) t += QLatin1Char('.') + QString(D, QLatin1Char('*'));
        return t;
    };
    // Text that does not fit is replaced by stars of the same shape, and a symbol needs one free
    // cell. For example, N 8, D 2, no symbol and 1234567.00 give nine characters, which become
    // ******.** in eight cells.
    if (symbol && c >= N) {
        text = stars(N - D - 1);
        c = N - 1;
    } else if (!symbol && c > N) {
        text = stars(N - D);
        c = N;
    }
    const int F = N - c; // free cells left of the first character

    if (symbol) {
        // The symbol takes the cell just left of the first character. When that cell is cell 0, or
        // CurrencySymbolAligned is set, it takes the block of slack and cell 0 instead and is
        // centred there.
        if (!s.CurrencySymbolAligned() && F != 1) {
            L.symbolBox = L.CellRect(F - 1);
            L.symbolX = L.symbolBox.left() + (C - m.symbolWidth) / 2;
        } else {
            L.symbolBox = QRect(rect.left(), rect.top(), L.slack + C, H);
            L.symbolX = rect.left() + L.slack / 2 + (C - m.symbolWidth) / 2;
        }
    }

    // Dots are dropped so that each remaining digit, minus sign or star fills one cell,
    // right-aligned by F.
    const QString digits = QString(text).remove(QLatin1Char('.'));
    for (int i = 0; i < c; ++i)
        L.cells[F + i] = digits[i];
    return L;
}

// ---- painting -------------------------------------------------------------------------

namespace {

// Grid lines are drawn even for an empty layout; a grid width of 0 draws none.
void paintLayout(QPainter& p, const CurrencyLayout& L, const TQvCurrencyEdit& s, const QFont& font,
                 const QColor& textColor, const QColor& background) {
    p.fillRect(L.rect, background);
    const int G = s.GridLineWidth();
    if (G > 0) {
        for (const CurrencyLayout::Line& line : L.lines) {
            QColor c = s.GridLineColor();
            if (line.kind == CurrencyLayout::DecimalLine) c = s.DecimalSeparatorColor();
            if (line.kind == CurrencyLayout::KilobitLine) c = s.KilobitSeparatorColor();
            p.fillRect(QRect(line.x, L.rect.top(), G, L.rect.height()), c);
        }
    }
    if (L.empty || L.cellCount == 0) return;
    p.setFont(font);
    p.setPen(textColor);
    const QFontMetrics fm(font);
    // Each box is refilled and then clipped before its character is drawn, so glyphs cannot spill
    // onto the lines or into neighbouring cells.
    auto write = [&](const QRect& box, int x, const QString& text) {
        p.fillRect(box, background);
        p.save();
        p.setClipRect(box);
        p.drawText(QPoint(x, L.rect.top() + L.textY + fm.ascent()), text);
        p.restore();
    };
    if (!L.symbolBox.isEmpty()) write(L.symbolBox, L.symbolX, s.CurrencySymbol());
    const int zero = fm.horizontalAdvance(QLatin1Char('0'));
    for (int k = 0; k < L.cellCount; ++k) {
        const QChar ch = L.cells[k];
        if (ch == QLatin1Char(' ')) continue;
        const QRect box = L.CellRect(k);
        // Every character is centred by the width of a 0 rather than its own width, so all cells
        // place their glyphs alike.
        write(box, box.left() + (L.cellWidth - zero) / 2, QString(ch));
    }
}

} // namespace

// ShowNegativeFont switches both the font and its colour, and ShowNegativeColor switches the
// background; all metrics come from the chosen font.
void PaintCurrency(QPainter& painter, const QRect& rect, TQvCurrencyEdit& settings, qv::Currency amount) {
    const bool negative = amount.raw() < 0;
    const QFont font = negative && settings.ShowNegativeFont() ? settings.NegativeFont() : settings.Font();
    const QColor textColor =
        negative && settings.ShowNegativeFont() ? settings.NegativeFontColor() : settings.FontColor();
    const QColor background =
        negative && settings.ShowNegativeColor() ? settings.NegativeColor() : settings.Color();
    const QFontMetrics fm(font);
    CurrencyMetrics m;
    m.zeroWidth = fm.horizontalAdvance(QLatin1Char('0'));
    m.symbolWidth = fm.horizontalAdvance(settings.CurrencySymbol());
    m.textHeight = fm.height();
    const CurrencyLayout layout = LayoutCurrency(settings, rect, amount, m);
    // StoreCellCount writes the fitted count into DigitalNumber and bypasses the 14-cell limit of
    // the setter.
    if (settings.FixColWidth()) settings.StoreCellCount(layout.cellCount);
    // Saving around the paint leaves the caller's painter state as it was.
    painter.save();
    paintLayout(painter, layout, settings, font, textColor, background);
    painter.restore();
}

void PaintCurrency(QPainter& painter, const QRect& rect, TQvCurrencyEdit& settings, double amount) {
    PaintCurrency(painter, rect, settings, qv::Currency::fromDouble(amount));
}
