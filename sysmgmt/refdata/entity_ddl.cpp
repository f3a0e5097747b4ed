/*
 * Builds the statements that create a described table: one create table with each column's dialect
 * type, the key column marked not null primary key, and then a unique index over the alternate
 * key.
 */
#include "sysmgmt/refdata/entity_ddl.h"

#include "core/sqldialect.h"
#include "sysmgmt/refdata/entity_db.h"

namespace qv {

QStringList createTableStatements(const TableDesc& t, const SqlDialect& dialect) {
    QStringList cols;
    for (const ColumnDesc& c : t.columns)
        cols.append(c.name + QLatin1Char(' ') + dialect.typeName(columnFieldKind(c.kind), c.size) +
                    (c.kind == ColumnKind::Key ? QStringLiteral(" not null primary key") : QString()));
    QStringList out{QStringLiteral("create table ") + t.table + QStringLiteral(" (") +
                    cols.join(QStringLiteral(", ")) + QLatin1Char(')')};
    // The index is skipped when the alternate key is empty or altKeyHasOrderno holds; for table T
    // with altKey a,b it reads "create unique index T_ak on T (a, b)".
    if (!t.altKey.isEmpty() && !t.altKeyHasOrderno())
        out.append(QStringLiteral("create unique index ") + t.table + QStringLiteral("_ak on ") + t.table +
                   QStringLiteral(" (") + t.altKey.join(QStringLiteral(", ")) + QLatin1Char(')'));
    return out;
}

} // namespace qv
