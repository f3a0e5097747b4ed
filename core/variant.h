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

// Money: an exact count of ten-thousandths, so sums never drift.
class Currency {
public:
    constexpr Currency() = default;
    static constexpr Currency fromRaw(std::int64_t tenThousandths) {
        Currency c;
        c.raw_ = tenThousandths;
        return c;
    }
    // Rounds half away from zero to four decimals.
    static Currency fromDouble(double value);
    // Parses decimal text such as "-1234.5678" or "1,234.5"; nullopt when it is no number.
    static std::optional<Currency> fromString(const QString& text);

    constexpr std::int64_t raw() const { return raw_; }
    double toDouble() const { return double(raw_) / 10000.0; }
    // Plain decimal text with the trailing zeros of the four decimals removed ("12.5", "3").
    QString toString() const;
    // Fixed number of decimals (0 to 4), rounded half away from zero, no grouping.
    QString toString(int decimals) const;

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
    std::int64_t raw_ = 0;
};

} // namespace qv

Q_DECLARE_METATYPE(qv::Currency)
