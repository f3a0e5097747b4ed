#include "sysmgmt/refdata/entity/entity_db.h"

#include "core/sql/sqlbind.h"
#include "core/sql/sqldialect.h"
#include "core/sql/sqlexec.h"

namespace qv {

FieldKind columnFieldKind(ColumnKind kind) {
    switch (kind) {
    case ColumnKind::Text:
        return FieldKind::Text;
    case ColumnKind::Float:
        return FieldKind::Float;
    case ColumnKind::Money:
        return FieldKind::Currency;
    default:
        return FieldKind::Integer;
    }
}

namespace {

// Text for a text column, as nearly every value of a save comes, that binds
// as it stands: it holds no zero character and is short enough for `size`
// (0: any length). A column made for each such value, to be given the value
// back, cost more than the save's use of it.
bool bindsAsItStands(const ColumnDesc& c, const QVariant& value, int size) {
    if (c.kind != ColumnKind::Text || value.metaType().id() != QMetaType::QString) return false;
    const QString& t = *static_cast<const QString*>(value.constData());
    return !t.isNull() && (size <= 0 || t.size() <= size) && !t.contains(QChar(0));
}

} // namespace

QVariant columnValueForBinding(const ColumnDesc& c, const QVariant& value) {
    if (bindsAsItStands(c, value, 0)) return value;
    return bindValue(value,
                     BindColumn{c.name, c.label.isEmpty() ? c.name : c.label, columnFieldKind(c.kind)});
}

QVariant columnValueForWriting(const ColumnDesc& c, const QVariant& value) {
    const int size = c.kind == ColumnKind::Text ? c.size : 0;
    if (bindsAsItStands(c, value, size)) return value;
    return bindValue(value,
                     BindColumn{c.name, c.label.isEmpty() ? c.name : c.label, columnFieldKind(c.kind), size});
}

RecordSetPtr entitySelect(const QSqlDatabase& conn, const SqlStatement& stmt) {
    return readSql(conn, SqlDialect::of(conn).translate(stmt.text), stmt.params);
}

int entityExecute(const QSqlDatabase& conn, const SqlStatement& stmt) {
    return int(execSql(conn, SqlDialect::of(conn).translate(stmt.text), stmt.params));
}

void entityRunAll(const QSqlDatabase& conn, const QList<SqlStatement>& stmts, QList<SqlOutcome>& outcomes) {
    QList<SqlCall> calls;
    calls.reserve(stmts.size());
    for (const SqlStatement& s : stmts)
        calls.append(SqlCall{SqlDialect::of(conn).translate(s.text), s.params});
    runSqlAll(conn, calls, outcomes);
}

void entityLockTables(const QSqlDatabase& conn, const QStringList& tables) {
    const QString sql = SqlDialect::of(conn).keyLockSql(tables);
    if (sql.isEmpty()) return;
    // Inside a transaction the lock holds to its end and nothing waits for
    // its outcome: it goes with the next statement, which runs once it is held.
    if (entityInTransaction(conn))
        deferStatement(conn, sql);
    else
        readSql(conn, sql);
}

bool entityInTransaction(const QSqlDatabase& conn) {
    return beginDeferred(conn) || SqlDialect::of(conn).inTransaction(conn);
}

bool entityWritersSerialised(const QSqlDatabase& conn) {
    return SqlDialect::of(conn).kind() == KindEmbedded;
}

} // namespace qv
