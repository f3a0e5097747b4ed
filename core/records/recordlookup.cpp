/*
 * Resolves a lookup field's key values to a physical row of another record set. The constructor
 * checks the lookup definition against the owner and lookup record sets and keeps the field
 * indices. find converts the given keys to the lookup key fields' kinds, rebuilds the index when
 * the lookup set's data object or change stamp differs from the last build, and then searches it.
 * One integer-kind lookup key uses a sorted vector of (key, row) pairs; any other key uses a map
 * from length-prefixed UTF-8 text to row. Rows with a null key part are never indexed.
 */
#include "core/records/recordlookup.h"

#include <algorithm>

namespace qv {

namespace {

// Splits on semicolons, trims each name and drops blank ones, so "a; ;b" gives "a" and "b".
QStringList names(const QString& list) {
    QStringList out;
    for (const QString& n : list.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!n.trimmed().isEmpty()) out << n.trimmed();
    return out;
}

// The raw 32-bit byte length precedes each part's text, so ("ab","c") and ("a","bc") give
// different keys.
void appendKeyPart(std::string& out, const QVariant& v) {
    const QByteArray t = variantText(v).toUtf8();
    const auto n = std::uint32_t(t.size());
    out.append(reinterpret_cast<const char*>(&n), sizeof n);
    out.append(t.constData(), std::size_t(t.size()));
}

} // namespace

LookupBinding::LookupBinding(const RecordData& owner, const FieldDef& def) {
    const LookupDef& l = *def.lookup;
    // fail always throws, so no check after a failed one runs.
    auto fail = [&](const QString& why) {
        throw RecordSetError(QStringLiteral("Lookup field '%1': %2").arg(def.name, why));
    };
    if (!l.lookupDataSet) fail(QStringLiteral("no lookup record set"));
    set_ = l.lookupDataSet;
    const RecordData& d = *set_->data();
    const QStringList keys = names(l.keyFields), lookupKeys = names(l.lookupKeyFields);
    if (keys.isEmpty()) fail(QStringLiteral("no key fields"));
    if (keys.size() != lookupKeys.size())
        fail(QStringLiteral("%1 key fields but %2 lookup key fields").arg(keys.size()).arg(lookupKeys.size()));
    for (const QString& k : keys) {
        const int f = owner.fieldIndex(k);
        if (f < 0) fail(QStringLiteral("key field '%1' not found").arg(k));
        if (owner.defs()[f].isLookup())
            fail(QStringLiteral("key field '%1' is a lookup field").arg(k));
        keyFields_.push_back(f);
    }
    auto lookupField = [&](const QString& n) {
        const int f = d.fieldIndex(n);
        if (f < 0) fail(QStringLiteral("field '%1' not found in the lookup record set").arg(n));
        if (d.defs()[f].isLookup()) fail(QStringLiteral("field '%1' of the lookup record set is a lookup field").arg(n));
        return f;
    };
    for (const QString& k : lookupKeys)
        lookupKeys_.push_back(lookupField(k));
    result_ = lookupField(l.lookupResultField.trimmed());
    if (d.defs()[result_].kind != def.kind)
        fail(QStringLiteral("its kind %1 differs from the result field's %2")
                 .arg(fieldKindName(def.kind), fieldKindName(d.defs()[result_].kind)));
    // The sorted integer index is used only for exactly one lookup key of an integer kind.
    integerKey_ = lookupKeys_.size() == 1 && isIntegerKind(d.defs()[lookupKeys_[0]].kind);
}

std::string LookupBinding::keyOfRow(const RecordData& d, std::uint32_t row) const {
    std::string key;
    for (int f : lookupKeys_)
        appendKeyPart(key, d.value(row, f));
    return key;
}

void LookupBinding::rebuild() const {
    const RecordData& d = *set_->data();
    byInt_.clear();
    byText_.clear();
    const int n = set_->recordCount();
    if (integerKey_) {
        const int f = lookupKeys_[0];
        const RecordData::Column& c = d.column(f);
        byInt_.reserve(std::size_t(n));
        // Goes through the set's records in view order by bookmark, so only the records it
        // currently counts are indexed.
        for (int i = 0; i < n; ++i) {
            const auto row = std::uint32_t(d.rowOf(set_->bookmarkAt(i)));
            if (d.isNull(row, f)) continue;
            // Any storage other than I64 is read as 32-bit integers.
            const std::int64_t k = c.storage == RecordData::Storage::I64 ? c.i64()[row] : c.i32()[row];
            byInt_.emplace_back(k, row);
        }
        // The first row of a key in view order wins: a stable sort keeps them in it.
        std::stable_sort(byInt_.begin(), byInt_.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        // Equal keys are now adjacent with the earliest view row first, and unique keeps that one:
        // (7,r3),(5,r1),(7,r0) sorts to (5,r1),(7,r3),(7,r0) and keeps (7,r3).
        byInt_.erase(std::unique(byInt_.begin(), byInt_.end(),
                                 [](const auto& a, const auto& b) { return a.first == b.first; }),
                     byInt_.end());
    } else {
        byText_.reserve(std::size_t(n));
        for (int i = 0; i < n; ++i) {
            const auto row = std::uint32_t(d.rowOf(set_->bookmarkAt(i)));
            bool null = false;
            for (int f : lookupKeys_)
                null = null || d.isNull(row, f);
            // emplace leaves an existing key alone, so the first row in view order wins here too.
            if (!null) byText_.emplace(keyOfRow(d, row), row);
        }
    }
    indexedData_ = &d;
    stamp_ = set_->changeStamp();
}

qint64 LookupBinding::find(const std::vector<QVariant>& keys) const {
    const RecordData& d = *set_->data();
    std::vector<QVariant> normalized;
    normalized.reserve(keys.size());
    // Keys beyond the lookup key count are ignored; too few keys return -1 below.
    for (std::size_t i = 0; i < keys.size() && i < lookupKeys_.size(); ++i) {
        QVariant v;
        try {
            v = d.normalize(lookupKeys_[i], keys[i]);
        } catch (const RecordSetError&) {
            return -1; // a key the lookup field cannot hold finds nothing
        }
        if (isNull(v)) return -1;
        normalized.push_back(std::move(v));
    }
    if (normalized.size() != lookupKeys_.size()) return -1;
    // Rebuilds only when the lookup set's data object or change stamp differs from what the index
    // was built from.
    if (indexedData_ != &d || stamp_ != set_->changeStamp()) rebuild();
    if (integerKey_) {
        const std::int64_t k = normalized[0].toLongLong();
        // The first pair whose key is not below k; it is a hit only when its key equals k.
        const auto it = std::lower_bound(byInt_.begin(), byInt_.end(), k,
                                         [](const auto& e, std::int64_t key) { return e.first < key; });
        return it != byInt_.end() && it->first == k ? qint64(it->second) : -1;
    }
    std::string key;
    for (const QVariant& v : normalized)
        appendKeyPart(key, v);
    const auto it = byText_.find(key);
    return it == byText_.end() ? -1 : qint64(it->second);
}

} // namespace qv
