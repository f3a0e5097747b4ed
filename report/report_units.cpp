/*
 * Turns any value a report adds into a whole count of ten-thousandths: currency keeps its raw
 * count, integers are multiplied by 10000, floats are rounded, other types are read as currency
 * text, and empty or unreadable values give 0.
 */
#include "report/report_units.h"

#include "core/records/variant.h"

#include <cmath>

namespace qv::report {

std::int64_t unitsOf(const QVariant& value) {
    if (isEmptyValue(value)) return 0;
    if (value.metaType() == QMetaType::fromType<Currency>()) return value.value<Currency>().raw();
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return value.toLongLong() * 10000;
    case QMetaType::Double:
    case QMetaType::Float:
        // The default rounding mode rounds ties to even.
        return std::int64_t(std::nearbyint(value.toDouble() * 10000.0));
    default:
        break;
    }
    const auto c = Currency::fromString(value.toString());
    return c ? c->raw() : 0;
}

} // namespace qv::report
