// Texts and colours the grid's painting works out without painting anything:
// amounts read back from shown texts, numbers with thousands separators, the
// ellipsis of a cut text, and the blends of highlighted cells.
#pragma once

#include "controls/ControlTypes.h"
#include "core/records/variant.h"

#include <QColor>
#include <QString>
#include <optional>

class QFontMetrics;
class QSize;

namespace qvgrid {

// The amount a shown text stands for: blanks trimmed, everything but digits,
// "-" and "." dropped, an empty rest read as 0, four decimals. A rest that
// still is no number (two points, a minus inside) gives no amount.
std::optional<qv::Currency> ParseAmountText(const QString& text);

// A number with thousands separators and the given decimals, in the program's
// number format ("1,234.50").
QString FormatGroupedNumber(double value, int decimals);
QString FormatGroupedAmount(qv::Currency value, int decimals);

// The text cut to fit a width: the last two characters, then three, and so on,
// replaced by "..." until it fits ("..." alone when nothing does).
QString ShortenWithDots(const QString& text, const QFontMetrics& metrics, int width);

// For right-to-left reading left and right swap: a left-aligned text stands
// at the right edge of its cell.
TAlignment MirroredAlignment(TAlignment alignment, bool rightToLeft);
Qt::Alignment HorizontalAlignment(TAlignment alignment, bool rightToLeft);

// Whether a text needs a tool tip to be read whole in a cell: wider than the
// cell less the margin and 2 pixels, or (wrapped) taller than the cell less
// the top margin plus 1.
bool TextOverflowsCell(const QFontMetrics& metrics, int margin, int topMargin, bool wordWrap, const QSize& cell,
                       const QString& text);

// The blend of a highlighted cell's colour with a highlight colour, channel by
// channel: halfway, then 60% towards 225, and for a dark blend pushed a
// quarter further away from 122.
QColor BlendColor(const QColor& a, const QColor& b, bool dark);
// Every channel c becomes c + c / factor, at most 255.
QColor LightenColor(const QColor& color, int factor);

} // namespace qvgrid
