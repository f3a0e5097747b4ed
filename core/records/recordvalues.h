// The conversions of values shared by the record set, its filter and the bag:
// integer ranges, the text forms of dates, times, numbers and booleans, and
// the case-blind comparison and folding of UTF-8 texts.
#pragma once

#include "core/records/recordset.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QTime>
#include <QVariant>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace qv {

// The values an integer kind holds (the whole 64-bit range for other kinds).
std::pair<std::int64_t, std::int64_t> integerRange(FieldKind kind);
// Date-time cells are kept as local wall-clock milliseconds from the julian day 0.
std::int64_t dateTimeToMs(const QDateTime& dt);
QDateTime msToDateTime(std::int64_t ms);
std::optional<QDate> parseDateText(QStringView text);
std::optional<QTime> parseTimeText(QStringView text);
std::optional<QDateTime> parseDateTimeText(QStringView text);
std::optional<bool> parseBoolText(QStringView text);
// Text form of a value for text cells and filter matching: dates yyyy-MM-dd,
// times HH:mm:ss, numbers in C form, booleans -1/0 as the old variant did.
QString variantText(const QVariant& value);

// Case-blind three-way comparison of UTF-8 texts: by code point, each folded
// to its case-free form.
int compareTextNoCase(std::string_view a, std::string_view b);
// The UTF-8 text with every code point case-folded; its bytes order as
// compareTextNoCase orders the texts (a code point past Unicode, malformed
// input included, is written as 0xFF and the number in three bytes).
void foldUtf8(std::string_view in, std::string& out);
// The same, appended to out.
void appendFoldedUtf8(std::string_view in, std::string& out);

} // namespace qv
