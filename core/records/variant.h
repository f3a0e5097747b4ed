// Values as they travel between the layers: QVariant with three distinct
// "no value" states. Unassigned is the invalid QVariant(); Null is the one
// canonical value QVariant::fromValue(nullptr); empty text is a real empty
// QString. A typed null (what QtSql hands back for NULL) compares equal to 0
// and a default-constructed QString binds as NULL, so neither stands for Null.
#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <compare>
#include <cstdint>
#include <optional>
#include <string_view>

namespace qv {

inline QVariant Null() {
    return QVariant::fromValue(nullptr);
}
inline bool isNull(const QVariant& v) {
    return v.metaType().id() == QMetaType::Nullptr;
}
inline bool isUnassigned(const QVariant& v) {
    return !v.isValid();
}
// Unassigned, Null, or a typed null handed back by QtSql.
inline bool isEmptyValue(const QVariant& v) {
    return !v.isValid() || isNull(v) || v.isNull();
}

// Money: an exact count of ten-thousandths, so sums never drift. Its range
// is ±922,337,203,685,477.5807 (the database's money type); a value outside
// it has no Currency, so it is refused instead of wrapping round.
class Currency {
public:
    static constexpr std::int64_t kMaxRaw = INT64_MAX;

    constexpr Currency() = default;
    static constexpr Currency fromRaw(std::int64_t tenThousandths) {
        Currency c;
        c.raw_ = tenThousandths;
        return c;
    }
    // Rounds half away from zero to four decimals; for values inside the range.
    static Currency fromDouble(double value);
    // The same, nullopt for a value that is not finite or lies outside the range.
    static std::optional<Currency> fromDoubleInRange(double value);
    // Parses decimal text such as "-1234.5678" or "1,234.5", rounding half away
    // from zero at the fifth decimal; nullopt when it is no number or the
    // rounded amount lies outside the range.
    static std::optional<Currency> fromString(const QString& text);
    // The same for ASCII text without grouping commas, blanks around it allowed
    // (the database reader's fast path).
    static std::optional<Currency> fromAscii(std::string_view text);

    constexpr std::int64_t raw() const { return raw_; }
    double toDouble() const { return double(raw_) / 10000.0; }
    // Plain decimal text with the trailing zeros of the four decimals removed ("12.5", "3").
    QString toString() const;
    // Fixed number of decimals (0 to 4), rounded half away from zero, no grouping.
    QString toString(int decimals) const;
    // The amount without its sign rounded half away from zero to `decimals`
    // (0 to 4), counted in units of the last decimal kept. Unsigned, so that
    // the rounding of an amount at the limits cannot overflow (at 0, 1 and 3
    // decimals the limits round to more than the range holds).
    std::uint64_t roundedMagnitude(int decimals) const;

    constexpr Currency operator+(Currency o) const { return fromRaw(raw_ + o.raw_); }
    constexpr Currency operator-(Currency o) const { return fromRaw(raw_ - o.raw_); }
    constexpr Currency operator-() const { return fromRaw(-raw_); }
    Currency& operator+=(Currency o) {
        raw_ += o.raw_;
        return *this;
    }
    Currency& operator-=(Currency o) {
        raw_ -= o.raw_;
        return *this;
    }
    constexpr auto operator<=>(const Currency&) const = default;

private:
    // toString(decimals) into buf (room for 32), its length returned.
    std::size_t format(char* buf, int decimals) const;

    std::int64_t raw_ = 0;
};

} // namespace qv

Q_DECLARE_METATYPE(qv::Currency)
