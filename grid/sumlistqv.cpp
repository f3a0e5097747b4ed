/*
 * Computes footer totals lazily. totals() fills a cache keyed by the lower-cased field name,
 * either from one pass over the grid's record set or from totals the OnRecalcAll handler handed
 * in, and Sum and Avg read that cache. SumListChanged and RecalcAll empty it and emit Changed.
 */
#include "grid/sumlistqv.h"

#include "grid/dbgridqvdata.h"

#include <cmath>

using qv::Currency;
using qv::FieldKind;

void TDBGridQvSumList::setActive(bool on) {
    if (active_ == on) return;
    active_ = on;
    RecalcAll();
}

void TDBGridQvSumList::SumListChanged() {
    if (externalRecalc_) {
        RecalcAll();
        return;
    }
    if (cache_.isEmpty()) return;
    cache_.clear();
    Q_EMIT Changed();
}

// The external totals are emptied before OnRecalcAll so the handler fills them anew, and the cache
// is emptied after it so nothing read during the handler outlives it.
void TDBGridQvSumList::RecalcAll() {
    external_.clear();
    Q_EMIT OnRecalcAll(this);
    cache_.clear();
    Q_EMIT Changed();
    Q_EMIT OnAfterRecalcAll(this);
}

const TDBGridQvSumList::Totals& TDBGridQvSumList::totals(const QString& fieldName) {
    const QString key = fieldName.toLower();
    auto it = cache_.find(key);
    if (it != cache_.end()) return *it;
    Totals t;
    // In external mode a field the handler left out is cached as zero totals.
    if (externalRecalc_) return *cache_.insert(key, external_.value(key));
    const qv::RecordSet* rs = grid_->DataSet();
    const int f = rs ? rs->fieldIndex(fieldName) : -1;
    if (active_ && f >= 0) {
        const FieldKind kind = rs->fieldDef(f).kind;
        const int n = rs->recordCount();
        for (int i = 0; i < n; ++i) {
            const qv::Bookmark row = rs->bookmarkAt(i);
            if (rs->cellIsNull(row, f)) continue;
            const QVariant v = rs->cellValue(row, f);
            // Currency and BCD cells add exactly, integers become raw units scaled by 10000 (3
            // gives raw 30000), and floats convert; any other kind is skipped and not counted.
            if (kind == FieldKind::Currency || kind == FieldKind::Bcd)
                t.sum += v.value<Currency>();
            else if (qv::isIntegerKind(kind))
                t.sum += Currency::fromRaw(v.toLongLong() * 10000);
            else if (kind == FieldKind::Float)
                t.sum += Currency::fromDouble(v.toDouble());
            else
                continue;
            ++t.count;
        }
    }
    return *cache_.insert(key, t);
}

Currency TDBGridQvSumList::Sum(const QString& fieldName) {
    return totals(fieldName).sum;
}

Currency TDBGridQvSumList::Avg(const QString& fieldName) {
    const Totals& t = totals(fieldName);
    if (t.count == 0) return Currency();
    const std::int64_t raw = t.sum.raw();
    // Rounds the raw quotient half away from zero: raw 25 over 2 gives 12 remainder 1, and 2·1 ≥ 2
    // lifts it to 13; raw -25 gives -13.
    const std::int64_t q = raw / t.count;
    const std::int64_t r = raw % t.count;
    // Half away from zero.
    const std::int64_t adjust = (2 * std::llabs(r) >= t.count) ? (raw < 0 ? -1 : 1) : 0;
    return Currency::fromRaw(q + adjust);
}

int TDBGridQvSumList::Count() const {
    const qv::RecordSet* rs = grid_->DataSet();
    // Counts every shown row, null or not, unlike the count behind Avg.
    return active_ && rs ? rs->recordCount() : 0;
}

void TDBGridQvSumList::setExternalRecalc(bool on) {
    if (on == externalRecalc_) return;
    externalRecalc_ = on;
    RecalcAll();
}

void TDBGridQvSumList::SetExternalTotals(const QString& fieldName, Currency sum, qint64 count) {
    Totals t;
    t.sum = sum;
    t.count = count;
    external_.insert(fieldName.toLower(), t);
    // The cached entry is dropped, so the next read takes these totals.
    cache_.remove(fieldName.toLower());
}
