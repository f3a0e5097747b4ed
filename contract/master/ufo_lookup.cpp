#include "contract/master/ufo_lookup.h"

#include <QHash>

namespace qv {

namespace {

QHash<QString, SelectionEntry>& selections() {
    static QHash<QString, SelectionEntry> entries;
    return entries;
}

} // namespace

void RegisterSelection(const QString& name, SelectionEntry entry) {
    if (entry)
        selections().insert(name, std::move(entry));
    else
        selections().remove(name);
}

int CallSelection(const QString& name, const QVariant& Env, const QString& SearchText, const QVariant& Params,
                  QVariant& Result) {
    Result = QVariant();
    const auto it = selections().constFind(name);
    if (it == selections().constEnd()) return 2;
    return (*it)(Env, SearchText, Params, Result);
}

QVariant LookupObject::soleRid(const QVariant& rows) {
    const RecordSetPtr rs = recordSetFrom(rows);
    if (!rs || rs->recordCount() != 1) return QVariant();
    rs->first();
    return rs->value(QStringLiteral("rid"));
}

} // namespace qv
