// Amounts as the reports add them: exact counts of ten-thousandths, whatever
// type the value came in.
#pragma once

#include <QVariant>
#include <cstdint>

namespace qv::report {

// A money value in units of 1/10000: exact for currency and text, a float
// rounded to the nearest unit with ties to even; 0 for an empty value.
std::int64_t unitsOf(const QVariant& value);

} // namespace qv::report
