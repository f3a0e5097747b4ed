/*
 * Keeps two registries for the process: table lookups, each a set of property-string, search and
 * default callbacks, and named selection entries. Registering under a name replaces what was there
 * and returns it, and registering nothing removes it. The Lookup and CallSelection calls dispatch
 * by name and fall back to a fixed text, status 2 or a null value when nothing is registered.
 */
#include "contract/master/ufo_lookup.h"

#include <QHash>

namespace qv {

namespace {

// Function-local statics are built on first use, so registration from other translation units
// never meets an unconstructed map.
QHash<QString, SelectionEntry>& selections() {
    static QHash<QString, SelectionEntry> entries;
    return entries;
}

QHash<QString, LookupOps>& lookups() {
    static QHash<QString, LookupOps> entries;
    return entries;
}

const LookupOps* registeredLookup(const QString& table) {
    const auto it = lookups().constFind(table);
    return it == lookups().constEnd() ? nullptr : &*it;
}

} // namespace

LookupOps RegisterLookup(const QString& table, LookupOps ops) {
    LookupOps previous = lookups().take(table);
    // An ops with none of its three callbacks set leaves the table unregistered, so passing one
    // removes a registration.
    if (ops.PropertyStr || ops.Search || ops.Default) lookups().insert(table, std::move(ops));
    return previous;
}

void LookupPropertyStr(const QString& table, const QVariant& Rid, const QVariant& Env, QString& Text) {
    const LookupOps* ops = registeredLookup(table);
    if (ops && ops->PropertyStr)
        ops->PropertyStr(Rid, Env, Text);
    else
        Text = QStringLiteral("请选择");
}

int LookupSearch(const QString& table, const QVariant& Env, const QString& SearchText, const QVariant& Params,
                 QVariant& Result) {
    Result = QVariant();
    const LookupOps* ops = registeredLookup(table);
    // Result is already cleared, so when nothing is registered the caller gets 2 with a null
    // Result.
    if (!ops || !ops->Search) return 2;
    return ops->Search(Env, SearchText, Params, Result);
}

void LookupDefault(const QString& table, const QVariant& Env, QVariant& Rid) {
    Rid = QVariant();
    const LookupOps* ops = registeredLookup(table);
    if (ops && ops->Default) ops->Default(Env, Rid);
}

LookupOps RegisteredLookupOps(const QString& table) {
    LookupOps ops;
    // The forwarders resolve the table on every call, so they follow whatever is registered under
    // it later.
    ops.PropertyStr = [table](const QVariant& Rid, const QVariant& Env, QString& Text) {
        LookupPropertyStr(table, Rid, Env, Text);
    };
    ops.Search = [table](const QVariant& Env, const QString& SearchText, const QVariant& Params, QVariant& Result) {
        return LookupSearch(table, Env, SearchText, Params, Result);
    };
    ops.Default = [table](const QVariant& Env, QVariant& Rid) { LookupDefault(table, Env, Rid); };
    return ops;
}

SelectionEntry RegisterSelection(const QString& name, SelectionEntry entry) {
    SelectionEntry previous = selections().take(name);
    if (entry) selections().insert(name, std::move(entry));
    return previous;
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
    // Zero rows, several rows, or a value that is not a record set all give a null rid; only a
    // single row gives its rid.
    if (!rs || rs->recordCount() != 1) return QVariant();
    rs->first();
    return rs->value(QStringLiteral("rid"));
}

int LookupObject::rowCount(const QVariant& rows) {
    const RecordSetPtr rs = recordSetFrom(rows);
    return rs ? rs->recordCount() : 0;
}

} // namespace qv
