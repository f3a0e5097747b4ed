// The few things the entity engine asks of the database layer: run one
// statement with bound values on a borrowed connection (through the dialect,
// which makes LIKE case-blind and compares a non-text column as text), and
// serialise the taking of new keys.
#pragma once

#include "core/records/recordset.h"
#include "core/sql/sqlexec.h"
#include "sysmgmt/refdata/entity/entity.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

namespace qv {

struct SqlStatement {
    QString text;
    SqlParams params;

    void bind(const QString& name, const QVariant& value) { params.append(SqlParam{name, value}); }
};

// The record-set kind of a column's values.
FieldKind columnFieldKind(ColumnKind kind);

// The value a column binds: unassigned and Null bind NULL; a numeric column
// takes empty text as 0 and refuses text that is no number (the message names
// the column's label); a text column takes any value as its text.
QVariant columnValueForBinding(const ColumnDesc& column, const QVariant& value);
// The value an insert or update writes into the column: as above, and a text
// longer than the column is refused, naming the column's label, before the
// database sees it (one database would refuse it in its own words, the other
// keep it whole).
QVariant columnValueForWriting(const ColumnDesc& column, const QVariant& value);

// The rows of a select (or of an update that returns rows), detached.
RecordSetPtr entitySelect(const QSqlDatabase& conn, const SqlStatement& stmt);
// Rows affected by an insert, update or delete.
int entityExecute(const QSqlDatabase& conn, const SqlStatement& stmt);
// Statements run one after the other, in one round trip on the server (see
// qv::runSqlAll): the outcomes of those that ran, the first failure thrown.
void entityRunAll(const QSqlDatabase& conn, const QList<SqlStatement>& stmts, QList<SqlOutcome>& outcomes);
// Waits until no other connection takes new keys of the tables, for the rest
// of the running transaction; the tables are locked in the order given, by
// one statement.
void entityLockTables(const QSqlDatabase& conn, const QStringList& tables);
// Whether a transaction is open on the connection (its BEGIN perhaps not sent yet).
bool entityInTransaction(const QSqlDatabase& conn);
// Whether a second connection cannot write while this one holds its writing
// transaction (the embedded file serialises writers; the server does not).
bool entityWritersSerialised(const QSqlDatabase& conn);

} // namespace qv
