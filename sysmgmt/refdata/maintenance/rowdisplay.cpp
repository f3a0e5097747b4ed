/*
 * Keeps one process-wide map of row display texts, keyed by lowercased table name and guarded by a
 * single mutex.
 */
#include "sysmgmt/refdata/maintenance/rowdisplay.h"

#include <QHash>
#include <QMutex>

namespace qv {

namespace {
QMutex& lock() {
    static QMutex m;
    return m;
}
QHash<QString, RowDisplayText>& texts() {
    static QHash<QString, RowDisplayText> t;
    return t;
}
} // namespace

void SetRowDisplayText(const QString& table, RowDisplayText text) {
    const QMutexLocker guard(&lock());
    // Lowercasing makes both setting and lookup case-blind. A second call for the same table
    // replaces its earlier text.
    texts().insert(table.toLower(), std::move(text));
}

const RowDisplayText* RowDisplayTextOf(const QString& table) {
    const QMutexLocker guard(&lock());
    const auto it = texts().constFind(table.toLower());
    return it == texts().cend() ? nullptr : &*it;
}

} // namespace qv
