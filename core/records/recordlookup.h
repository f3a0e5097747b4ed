// Lookup fields of the record set (internal to core/records/record*.cpp): a field's
// binding to the record set it looks in, and the index that finds a key there
// in constant or logarithmic time, so that a page of lookup cells costs the
// same whatever the size of either record set.
#pragma once

#include "core/records/recorddata.h"

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace qv {

class LookupBinding {
public:
    // Resolves the names of def against the fields of owner (the record set
    // the lookup field is in) and of the lookup record set; throws
    // RecordSetError naming what is wrong.
    LookupBinding(const RecordData& owner, const FieldDef& def);

    const std::vector<int>& keyFields() const { return keyFields_; }
    const RecordSetPtr& dataSet() const { return set_; }
    int resultField() const { return result_; }
    // The physical row of the lookup record set's data that the key values
    // find (the first in its view order), or -1; a null key finds nothing.
    qint64 find(const std::vector<QVariant>& keys) const;

private:
    void rebuild() const;
    // The key text of the lookup record set's row (its key cells).
    std::string keyOfRow(const RecordData& d, std::uint32_t row) const;

    std::vector<int> keyFields_;
    RecordSetPtr set_;
    std::vector<int> lookupKeys_;
    int result_ = -1;
    // One integer key: sorted (key, row) pairs; otherwise a hash of key texts.
    bool integerKey_ = false;
    mutable std::vector<std::pair<std::int64_t, std::uint32_t>> byInt_;
    mutable std::unordered_map<std::string, std::uint32_t> byText_;
    mutable const RecordData* indexedData_ = nullptr;
    mutable std::uint64_t stamp_ = ~std::uint64_t(0);
};

} // namespace qv
