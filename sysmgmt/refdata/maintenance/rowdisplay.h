// How a row of a table names itself in a lookup's label (GetPropertyStr) when
// the display columns of its descriptor, joined by ":", cannot say it.
#pragma once

#include <QString>
#include <functional>

namespace qv {

class RecordSet;

using RowDisplayText = std::function<QString(const RecordSet& row)>;

// Set once by the table's own code, before its rows are looked up.
void SetRowDisplayText(const QString& table, RowDisplayText text);
// The table's own text, or null when it has none.
const RowDisplayText* RowDisplayTextOf(const QString& table);

} // namespace qv
