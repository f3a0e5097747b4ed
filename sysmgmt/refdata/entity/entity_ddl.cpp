/*
 * Builds the create-table statement for one table descriptor, followed by its index statements;
 * the table statement always comes first, since the indexes need the table.
 */
#include "sysmgmt/refdata/entity/entity_ddl.h"

#include "core/sql/sqldialect.h"
#include "sysmgmt/refdata/entity/entity_db.h"

namespace qv {

QStringList createTableStatements(const TableDesc& t, const SqlDialect& dialect) {
    // Each column takes the dialect's type for its kind and size; only Key-kind columns add "not
    // null primary key".
    QStringList cols;
    for (const ColumnDesc& c : t.columns)
        cols.append(c.name + QLatin1Char(' ') + dialect.typeName(columnFieldKind(c.kind), c.size) +
                    (c.kind == ColumnKind::Key ? QStringLiteral(" not null primary key") : QString()));
    QStringList out{QStringLiteral("create table ") + t.table + QStringLiteral(" (") +
                    cols.join(QStringLiteral(", ")) + QLatin1Char(')')};
    QStringList keyColumns;
    for (const QString& k : t.altKey) {
        const ColumnDesc* c = t.findColumn(k);
        // A case-blind column is indexed as lower(column), the form the key conditions compare.
        // For example, a case-blind key "code" on table "unit" gives "create unique index unit_ak
        // on unit (lower(code))".
        keyColumns.append(c && c->caseBlind ? QStringLiteral("lower(") + k + QLatin1Char(')') : k);
    }
    // With no alternate key, no key index is made, and the orderno index below is always added.
    if (!t.altKey.isEmpty())
        out.append((t.altKeyHasOrderno() ? QStringLiteral("create index ") : QStringLiteral("create unique index ")) +
                   t.table + QStringLiteral("_ak on ") + t.table + QStringLiteral(" (") +
                   keyColumns.join(QStringLiteral(", ")) + QLatin1Char(')'));
    // max(orderno) of every insert reads an index, not the table.
    if (t.altKey.isEmpty() || t.altKey.first().compare(QLatin1String("orderno"), Qt::CaseInsensitive) != 0)
        out.append(QStringLiteral("create index ") + t.table + QStringLiteral("_orderno on ") + t.table +
                   QStringLiteral(" (orderno)"));
    return out;
}

} // namespace qv
