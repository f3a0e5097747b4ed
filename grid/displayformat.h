// Number and date display formats in the pattern language of the grid
// definitions and column settings ("#,##0.00", "yyyy-mm-dd hh:nn"), and the
// plain texts a field shows without a format.
#pragma once

#include "core/records/recordset.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace qv {

// A number through a format of up to three sections (positive;negative;zero)
// with "0" and "#" digit places, "." decimal point, "," thousands grouping and
// quoted literals. An empty format gives the general number text.
QString formatFloat(const QString& format, double value);
// The same for an exact amount (no binary rounding on the way).
QString formatCurrency(const QString& format, Currency value);
// A date and time through a format of y, m, d, h, n (minutes), s, z places and
// quoted literals; "/" writes the date separator "-", ":" the time separator.
QString formatDateTime(const QString& format, const QDateTime& value);

// An amount as money is shown without a format: "¥1,234.50", "-¥0.25".
QString moneyText(Currency value);

// The text a field shows without a display format: numbers plainly (currency
// with the money symbol and grouping), dates "yyyy-MM-dd", times "HH:mm:ss",
// flags "True"/"False"; a null cell gives the empty text.
QString displayText(const QVariant& value, FieldKind kind);
// The text a field shows while edited: like displayText, but amounts plainly.
QString editText(const QVariant& value, FieldKind kind);

} // namespace qv
