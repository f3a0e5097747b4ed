// Sorting the rows of a record set view (internal to the record set).
#pragma once

#include "core/records/recorddata.h"

#include <vector>

namespace qv {

struct ResolvedSortKey {
    int field;
    bool descending;
};

// Field indices for parsed keys; throws RecordSetError for an unknown or blob field.
std::vector<ResolvedSortKey> resolveSortKeys(const std::vector<SortKey>& keys, const RecordData& data,
                                             const QString& text);
// Stable sort of physical rows: nulls first in ascending order, text in the text order
// (core/text/textorder.h).
void sortRows(RowList& rows, const RecordData& data, const std::vector<ResolvedSortKey>& keys);

} // namespace qv
