#include "core/records/variant.h"

#include <QByteArray>
#include <QLocale>
#include <algorithm>
#include <charconv>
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
    return fromRaw(std::int64_t(std::llround(value * 10000.0)));
}

std::optional<Currency> Currency::fromDoubleInRange(double value) {
    const double scaled = std::round(value * 10000.0);
    // 2^63 is the double next to the limits (doubles lie 2048 apart there), so
    // it stands for them: a limit kept as a double (the embedded database
    // keeps money so) reads back as the limit. Every double below converts.
    constexpr double twoTo63 = 9223372036854775808.0;
    if (!std::isfinite(scaled) || std::fabs(scaled) > twoTo63) return std::nullopt;
    if (std::fabs(scaled) == twoTo63) return fromRaw(scaled < 0 ? -kMaxRaw : kMaxRaw);
    // A small amount times 10000 rounds to its count exactly. A larger one no
    // longer does (the product's last bits are gone): it is taken as the
    // shortest decimal that reads back as the same double, which is the
    // amount as it was written wherever a double could keep it.
    if (std::fabs(scaled) < 1125899906842624.0) return fromRaw(std::int64_t(scaled)); // 2^50
    const QByteArray text = QByteArray::number(value, 'f', QLocale::FloatingPointShortest);
    if (const std::optional<Currency> c = fromAscii(std::string_view(text.constData(), size_t(text.size()))))
        return c;
    return fromRaw(std::int64_t(scaled));
}

std::optional<Currency> Currency::fromAscii(std::string_view s) {
    (void)registered;
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    std::size_t i = 0;
    bool neg = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) neg = s[i++] == '-';
    // Accumulated in ten-thousandths; anything past the range stops at once,
    // so 20 digits never overflow.
    constexpr std::uint64_t limit = std::uint64_t(kMaxRaw);
    std::uint64_t whole = 0;
    bool any = false, tooLarge = false;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        any = true;
        if (!tooLarge) {
            whole = whole * 10 + std::uint64_t(s[i] - '0');
            if (whole > limit / 10000) tooLarge = true;
        }
    }
    std::uint64_t frac = 0;
    int fracDigits = 0;
    bool roundUp = false;
    if (i < s.size() && s[i] == '.') {
        ++i;
        for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, any = true) {
            if (fracDigits < 4)
                frac = frac * 10 + std::uint64_t(s[i] - '0');
            else if (fracDigits == 4)
                roundUp = s[i] >= '5';
            ++fracDigits;
        }
    }
    if (!any) return std::nullopt;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        // An exponent: read as a double, which holds every amount of the range
        // to far more than the four decimals.
        const std::size_t from = s[0] == '-' || s[0] == '+' ? 1 : 0;
        double d = 0;
        const auto [end, ec] = std::from_chars(s.data() + from, s.data() + s.size(), d);
        if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
        return fromDoubleInRange(neg ? -d : d);
    }
    if (i != s.size() || tooLarge) return std::nullopt;
    for (int k = std::min(fracDigits, 4); k < 4; ++k)
        frac *= 10;
    const std::uint64_t raw = whole * 10000 + frac + (roundUp ? 1 : 0);
    if (raw > limit) return std::nullopt;
    return fromRaw(neg ? -std::int64_t(raw) : std::int64_t(raw));
}

std::optional<Currency> Currency::fromString(const QString& input) {
    QString t = input.trimmed();
    t.remove(QLatin1Char(','));
    for (const QChar ch : t)
        if (ch.unicode() > 0x7e) return std::nullopt;
    return fromAscii(t.toLatin1().toStdString());
}

QString Currency::toString() const {
    char buf[32];
    std::size_t n = format(buf, 4);
    if (raw_ % 10000 != 0) {
        while (buf[n - 1] == '0')
            --n;
    } else {
        n -= 5; // ".0000"
    }
    return QString::fromLatin1(buf, qsizetype(n));
}

std::uint64_t Currency::roundedMagnitude(int decimals) const {
    decimals = std::clamp(decimals, 0, 4);
    static const std::uint64_t pow10[] = {1, 10, 100, 1000, 10000};
    const std::uint64_t div = pow10[4 - decimals];
    // -raw_ would overflow for INT64_MIN; the unsigned negation does not.
    const std::uint64_t a = raw_ < 0 ? std::uint64_t(0) - std::uint64_t(raw_) : std::uint64_t(raw_);
    return a / div + (div > 1 && a % div >= div / 2 ? 1 : 0);
}

// Written into a buffer and made text once: an amount is formatted on every
// save of a record that holds money, and building it from pieces of text
// allocated a string per piece.
std::size_t Currency::format(char* buf, int decimals) const {
    (void)registered;
    decimals = std::clamp(decimals, 0, 4);
    static const std::uint64_t pow10[] = {1, 10, 100, 1000, 10000};
    const std::uint64_t a = roundedMagnitude(decimals);
    const std::uint64_t unit = pow10[decimals];
    char* p = buf;
    if (raw_ < 0 && a != 0) *p++ = '-';
    p = std::to_chars(p, buf + 24, a / unit).ptr;
    if (decimals > 0) {
        *p++ = '.';
        std::uint64_t frac = a % unit;
        for (int k = decimals - 1; k >= 0; --k, frac /= 10)
            p[k] = char('0' + frac % 10);
        p += decimals;
    }
    return std::size_t(p - buf);
}

QString Currency::toString(int decimals) const {
    char buf[32];
    return QString::fromLatin1(buf, qsizetype(format(buf, decimals)));
}

} // namespace qv
