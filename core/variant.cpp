/*
 * Parses, rounds and prints the fixed-point Currency, and registers QVariant converters so a
 * currency value reads as a double or as text. fromDouble scales by 10000 and rounds. fromString
 * reads the digits exactly, keeps four decimals and rounds on the fifth, turning to double parsing
 * only when it meets an exponent. toString(int) rounds the magnitude to the chosen decimals, and
 * toString() trims the trailing zeros of the four-decimal form.
 */
#include "core/variant.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {
// Registers conversions so that a currency QVariant reads as a number or text
// wherever QVariant::toDouble()/toString() is used.
const bool registered = [] {
    QMetaType::registerConverter<Currency, double>(&Currency::toDouble);
    QMetaType::registerConverter<Currency, QString>([](const Currency& c) { return c.toString(); });
    return true;
}();
} // namespace

Currency Currency::fromDouble(double value) {
    (void)registered;
    // llround rounds halves away from zero, so a scaled value of -12345.5 becomes raw -12346.
    return fromRaw(std::int64_t(std::llround(value * 10000.0)));
}

std::optional<Currency> Currency::fromString(const QString& input) {
    QString t = input.trimmed();
    // Commas are dropped wherever they stand, so "1,2,3" reads as 123.
    t.remove(QLatin1Char(','));
    if (t.isEmpty()) return std::nullopt;
    bool neg = false;
    int i = 0;
    if (t[0] == QLatin1Char('-') || t[0] == QLatin1Char('+')) {
        neg = t[0] == QLatin1Char('-');
        ++i;
    }
    std::int64_t whole = 0;
    std::int64_t frac = 0;
    int fracDigits = 0;
    bool any = false, dot = false;
    int roundDigit = -1;
    for (; i < t.size(); ++i) {
        const QChar ch = t[i];
        if (ch == QLatin1Char('.') && !dot) {
            dot = true;
            continue;
        }
        // isDigit also accepts digits of other scripts; the second test refuses those.
        if (!ch.isDigit() || ch.unicode() > '9') {
            if ((ch == QLatin1Char('e') || ch == QLatin1Char('E')) && any) {
                bool ok = false;
                const double d = t.toDouble(&ok);
                if (!ok) return std::nullopt;
                return fromDouble(neg ? -std::fabs(d) : d);
            }
            return std::nullopt;
        }
        any = true;
        const int d = ch.unicode() - '0';
        if (!dot) {
            whole = whole * 10 + d;
        } else if (fracDigits < 4) {
            frac = frac * 10 + d;
            ++fracDigits;
        } else if (roundDigit < 0) {
            roundDigit = d;
        }
    }
    // A lone sign or a lone dot gives nullopt.
    if (!any) return std::nullopt;
    // Pads to four decimals: "1.5" gives frac 5000 and raw 15000.
    while (fracDigits < 4) {
        frac *= 10;
        ++fracDigits;
    }
    std::int64_t raw = whole * 10000 + frac;
    // The round-up happens on the magnitude before the sign is applied, so "-0.00005" gives raw
    // -1.
    if (roundDigit >= 5) ++raw;
    return fromRaw(neg ? -raw : raw);
}

QString Currency::toString() const {
    QString s = toString(4);
    // "12.5000" becomes "12.5" and "3.0000" becomes "3".
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    }
    return s;
}

QString Currency::toString(int decimals) const {
    (void)registered;
    decimals = std::clamp(decimals, 0, 4);
    static const std::int64_t pow10[] = {1, 10, 100, 1000, 10000};
    const std::int64_t div = pow10[4 - decimals];
    std::int64_t a = raw_ < 0 ? -raw_ : raw_;
    // For raw 12345 and two decimals, div is 100 and a is (12345+50)/100 = 123, printed as "1.23".
    a = (a + div / 2) / div; // half away from zero
    const std::int64_t unit = pow10[decimals];
    QString s = QString::number(a / unit);
    if (decimals > 0)
        s += QLatin1Char('.') + QString::number(a % unit).rightJustified(decimals, QLatin1Char('0'));
    // A value that rounds to zero gets no sign: raw -40 at two decimals prints "0.00".
    if (raw_ < 0 && a != 0) s.prepend(QLatin1Char('-'));
    return s;
}

} // namespace qv
