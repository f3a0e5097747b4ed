/*
 * Formats numbers, amounts and date-times by picture strings, and gives the display and edit text
 * of a field value by its kind. A number picture is split into positive, negative and zero
 * sections, and the chosen section is parsed into prefix, digit counts and suffix. A callback
 * supplies the absolute value rounded to that section's maximum decimals, and the result is then
 * trimmed, padded and grouped. formatDateTime walks its picture in runs of the same letter,
 * ignoring case. displayText and editText share one converter and differ only for currency and
 * blob fields.
 */
#include "grid/displayformat.h"

#include <QLocale>
#include <cmath>

namespace qv {

namespace {

// Splits at semicolons outside quotes, keeping the quote characters for parseSection to strip. For
// example, "0.00;(0.00)" gives two sections. An unclosed quote runs to the end, so any later
// semicolons stay in the last section.
QStringList splitSections(const QString& format) {
    QStringList sections;
    QString current;
    QChar quote;
    for (QChar c : format) {
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
            current += c;
        } else if (c == u'"' || c == u'\'') {
            quote = c;
            current += c;
        } else if (c == u';') {
            sections << current;
            current.clear();
        } else {
            current += c;
        }
    }
    sections << current;
    return sections;
}

struct NumberSection {
    QString prefix;
    QString suffix;
    int intZeros = 0;
    int minDec = 0;
    int maxDec = 0;
    bool grouping = false;
    bool hasDigits = false;
};

// '0' forces a digit and '#' is optional. Literals before the first placeholder form the prefix
// and later ones the suffix. For example, "#,##0.00 kg" gives grouping on, intZeros 1, minDec 2,
// maxDec 2 and suffix " kg".
NumberSection parseSection(const QString& text) {
    NumberSection s;
    bool afterPoint = false;
    QChar quote;
    for (QChar c : text) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                (s.hasDigits ? s.suffix : s.prefix) += c;
            continue;
        }
        switch (c.unicode()) {
        case u'"':
        case u'\'':
            quote = c;
            break;
        case u'0':
        case u'#':
            s.hasDigits = true;
            if (afterPoint) {
                ++s.maxDec;
                // minDec follows the last '0' after the point, so "0.#0" still needs two decimals.
                if (c == u'0') s.minDec = s.maxDec;
            } else if (c == u'0') {
                ++s.intZeros;
            }
            break;
        case u'.':
            // Only the first point starts the decimals; a second one is kept as literal text.
            if (!afterPoint) {
                afterPoint = true;
                s.hasDigits = true;
            } else {
                (s.hasDigits ? s.suffix : s.prefix) += c;
            }
            break;
        case u',':
            // A comma after the point is dropped without effect.
            if (!afterPoint) s.grouping = true;
            break;
        default:
            (s.hasDigits ? s.suffix : s.prefix) += c;
            break;
        }
    }
    return s;
}

// digits: the absolute value in plain decimal form with exactly maxDec decimals.
QString applySection(const NumberSection& s, const QString& digits, bool negative) {
    // A section with no placeholders prints only its literals, with a minus in front for
    // negatives.
    if (!s.hasDigits) return (negative ? QStringLiteral("-") : QString()) + s.prefix + s.suffix;
    const qsizetype point = digits.indexOf(u'.');
    QString intPart = point < 0 ? digits : digits.left(point);
    QString frac = point < 0 ? QString() : digits.mid(point + 1);
    // Trailing zeros beyond minDec are dropped, so "1.500" with minDec 1 becomes "1.5".
    while (frac.size() > s.minDec && frac.endsWith(u'0'))
        frac.chop(1);
    // Without a forced integer zero, 0.5 shows as ".5".
    if (intPart == QStringLiteral("0") && s.intZeros == 0) intPart.clear();
    while (intPart.size() < s.intZeros)
        intPart.prepend(u'0');
    if (s.grouping) {
        // Inserts commas every three digits from the right, so "1234567" becomes "1,234,567".
        for (qsizetype i = intPart.size() - 3; i > 0; i -= 3)
            intPart.insert(i, u',');
    }
    // A value that rounds to all zeros loses its minus sign, so -0.001 under "0.00" shows "0.00".
    bool allZero = true;
    for (QChar c : QString(intPart + frac))
        if (c != u'0' && c != u',') allZero = false;
    QString out;
    if (negative && !allZero) out += u'-';
    out += s.prefix + intPart;
    if (!frac.isEmpty()) out += u'.' + frac;
    return out + s.suffix;
}

template <typename Digits> QString formatWith(const QString& format, int sign, Digits digitsOf) {
    const QStringList sections = splitSections(format);
    QString chosen = sections.value(0);
    bool negative = sign < 0;
    // A non-empty negative section takes over and carries its own sign marks, so no minus is
    // added. An empty or missing one falls back to the first section with a minus. The zero
    // section applies only when sign is 0.
    if (sign < 0 && sections.size() >= 2 && !sections[1].isEmpty()) {
        chosen = sections[1];
        negative = false;
    } else if (sign == 0 && sections.size() >= 3 && !sections[2].isEmpty()) {
        chosen = sections[2];
    }
    const NumberSection s = parseSection(chosen);
    return applySection(s, digitsOf(s.maxDec), negative);
}

QString twoDigits(int v) {
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

} // namespace

QString formatFloat(const QString& format, double value) {
    // An empty picture gives up to 15 significant digits.
    if (format.isEmpty()) return QString::number(value, 'g', 15);
    const int sign = value < 0 ? -1 : (value > 0 ? 1 : 0);
    return formatWith(format, sign,
                      [&](int decimals) { return QString::number(std::fabs(value), 'f', decimals); });
}

QString formatCurrency(const QString& format, Currency value) {
    if (format.isEmpty()) return value.toString();
    const int sign = value.raw() < 0 ? -1 : (value.raw() > 0 ? 1 : 0);
    // Negating gives the absolute amount, since the sign is handled by the section.
    const Currency absolute = sign < 0 ? -value : value;
    return formatWith(format, sign, [&](int decimals) {
        // toString is asked for at most four decimals, and any further requested decimals are
        // padded with zeros.
        QString text = absolute.toString(std::min(decimals, 4));
        if (decimals > 4) text += QString(decimals - 4, u'0');
        return text;
    });
}

QString formatDateTime(const QString& format, const QDateTime& value) {
    const QDate d = value.date();
    const QTime t = value.time();
    // Month and day names come from this fixed Chinese locale, whatever the system locale is.
    const QLocale locale(QLocale::Chinese, QLocale::China);
    QString out;
    bool lastWasHour = false;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        // Quoted text is copied literally without its quotes; an unclosed quote runs to the end of
        // the picture.
        if (c == u'"' || c == u'\'') {
            const qsizetype end = format.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? format.size() : end;
            out += format.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        qsizetype run = 1;
        const QChar lower = c.toLower();
        // A run counts repeats of one letter in any case, so "yyyy" is a run of 4 and "YyY" a run
        // of 3.
        while (i + run < format.size() && format[i + run].toLower() == lower)
            ++run;
        switch (lower.unicode()) {
        case u'y':
            out += run >= 3 ? QString::number(d.year()) : twoDigits(d.year() % 100);
            break;
        case u'm':
            // An m run right after an h run means minutes, so "hh:mm" gives hour and minute while
            // "yyyy-mm" gives the month. Non-letters such as ':' do not break this link.
            if (lastWasHour)
                out += run >= 2 ? twoDigits(t.minute()) : QString::number(t.minute());
            else if (run >= 4)
                out += locale.monthName(d.month());
            else if (run == 3)
                out += locale.monthName(d.month(), QLocale::ShortFormat);
            else
                out += run == 2 ? twoDigits(d.month()) : QString::number(d.month());
            break;
        case u'd':
            // Five or more d's give the full date in year-month-day form.
            if (run >= 5)
                out += d.toString(QStringLiteral("yyyy-MM-dd"));
            else if (run == 4)
                out += locale.dayName(d.dayOfWeek());
            else if (run == 3)
                out += locale.dayName(d.dayOfWeek(), QLocale::ShortFormat);
            else
                out += run == 2 ? twoDigits(d.day()) : QString::number(d.day());
            break;
        case u'h':
            out += run >= 2 ? twoDigits(t.hour()) : QString::number(t.hour());
            break;
        case u'n':
            out += run >= 2 ? twoDigits(t.minute()) : QString::number(t.minute());
            break;
        case u's':
            out += run >= 2 ? twoDigits(t.second()) : QString::number(t.second());
            break;
        case u'z':
            out += run >= 3 ? QStringLiteral("%1").arg(t.msec(), 3, 10, QLatin1Char('0'))
                            : QString::number(t.msec());
            break;
        // Gives the date, plus the time unless it is exactly midnight.
        case u'c':
            out += d.toString(QStringLiteral("yyyy-MM-dd"));
            if (t != QTime(0, 0)) out += u' ' + t.toString(QStringLiteral("HH:mm:ss"));
            break;
        case u'/':
            // Each slash becomes a dash.
            out += QString(run, u'-');
            break;
        // Any other character run is copied unchanged.
        default:
            out += format.mid(i, run);
            break;
        }
        if (lower == u'h')
            lastWasHour = true;
        else if (lower.isLetter())
            lastWasHour = false;
        i += run;
    }
    return out;
}

namespace {
QString plainText(const QVariant& value, FieldKind kind, bool money) {
    // An empty value gives empty text for every kind.
    if (isEmptyValue(value)) return QString();
    switch (kind) {
    case FieldKind::Text:
    case FieldKind::Memo:
        return value.toString();
    case FieldKind::SmallInt:
    case FieldKind::Integer:
    case FieldKind::LargeInt:
    case FieldKind::Word:
        return QString::number(value.toLongLong());
    case FieldKind::Float:
        return QString::number(value.toDouble(), 'g', 15);
    case FieldKind::Bcd:
    case FieldKind::Currency: {
        const Currency c = value.metaType() == QMetaType::fromType<Currency>()
                               ? value.value<Currency>()
                               : Currency::fromDouble(value.toDouble());
        // Only the display text of a Currency field gets the money form; Bcd fields and edit text
        // use plain Currency text.
        if (money && kind == FieldKind::Currency) return moneyText(c);
        return c.toString();
    }
    case FieldKind::Boolean:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldKind::Date:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case FieldKind::Time:
        return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    case FieldKind::DateTime: {
        const QDateTime dt = value.toDateTime();
        return formatDateTime(QStringLiteral("c"), dt);
    }
    case FieldKind::Blob:
        // A blob shows a placeholder word in display text and nothing in edit text.
        return money ? QStringLiteral("(BLOB)") : QString();
    }
    return value.toString();
}
} // namespace

QString moneyText(Currency value) {
    // A quoted symbol prefix, thousands grouping and exactly two decimals.
    return formatCurrency(QStringLiteral("\"¥\"#,##0.00"), value);
}

QString displayText(const QVariant& value, FieldKind kind) {
    return plainText(value, kind, true);
}
QString editText(const QVariant& value, FieldKind kind) {
    return plainText(value, kind, false);
}

} // namespace qv
