// Running statements on an open connection. Statements go straight to the
// database's own interface (sqlite3, libpq) on the connection's native handle:
// values are bound, never pasted, and rows are read into a record set without
// a QVariant per cell, which is what keeps the list windows fast.
#pragma once

#include "core/records/recordset.h"

#include <QList>
#include <QString>
#include <QVariant>

class QSqlDatabase;

namespace qv {

// One named value of a statement: name as it stands in the text (":H_rid" or
// "H_rid"; matched ignoring letter case). Values: unassigned or Null bind NULL;
// QString text (an empty one binds ''); integers; double; qv::Currency (money,
// exact: its decimal amount on the server, its count of ten-thousandths on the
// embedded database, see core/sql/sqlitemoney.h); bool; QDate, QTime and QDateTime as "yyyy-MM-dd",
// "HH:mm:ss[.zzz]" and "yyyy-MM-dd HH:mm:ss[.zzz]"; QByteArray as a blob. A placeholder without a value binds
// NULL.
struct SqlParam {
    QString name;
    QVariant value;
};
using SqlParams = QList<SqlParam>;

// What a statement did: the rows it returned (nullptr when it returns none)
// and the number of rows it changed.
struct SqlOutcome {
    RecordSetPtr rows;
    qint64 rowsAffected = 0;
};

// One statement of several run together (see runSqlAll).
struct SqlCall {
    QString sql;
    SqlParams params;
};

// Runs one statement (a text holding a second statement is refused) and reads
// every row it returns into a new, detached record set. Throws DbError with the
// database's message.
SqlOutcome runSql(const QSqlDatabase& db, const QString& sql, const SqlParams& params = {});
// Runs statements one after the other as runSql runs each, sent together where
// the database allows it (one round trip for all on the server). Their
// outcomes go into `outcomes`, in order; the first that fails ends the run
// with DbError: those before it have run and their outcomes are there, those
// after it have not run.
void runSqlAll(const QSqlDatabase& db, const QList<SqlCall>& calls, QList<SqlOutcome>& outcomes);
// A statement that returns no rows; the number of rows it changed.
qint64 execSql(const QSqlDatabase& db, const QString& sql, const SqlParams& params = {});
// A statement that returns rows; a statement that returns none fails (after
// running) with DbError.
RecordSetPtr readSql(const QSqlDatabase& db, const QString& sql, const SqlParams& params = {});

// Runs a text that may hold several statements and no values (session set-up,
// transaction control, table scripts); the number of rows they changed.
qint64 execBatch(const QSqlDatabase& db, const QString& sql);
// A transaction whose BEGIN (`beginSql`) is sent together with its first
// statement, where the database allows it, instead of on its own: until then
// the connection counts as in a transaction (beginDeferred), and ending the
// transaction (dropDeferredBegin true) sends nothing. Elsewhere BEGIN is run
// at once.
void deferBegin(const QSqlDatabase& db, const QString& beginSql);
bool beginDeferred(const QSqlDatabase& db);
// A statement without values whose outcome nobody waits for (a savepoint, its
// release, a lock): kept back, after a BEGIN or others kept back, to travel
// with the connection's next statement where the database allows it (a
// failure of it is then that statement's failure); elsewhere run at once.
void deferStatement(const QSqlDatabase& db, const QString& sql);
// Takes back the statement deferred last when it is `sql` (nothing ran since);
// whether it was.
bool undeferLast(const QSqlDatabase& db, const QString& sql);
// Forgets what is kept back; whether a BEGIN was among it (the server has
// not seen the transaction).
bool dropDeferredBegin(const QSqlDatabase& db);

// Whether the text holds ":name" placeholders (outside literals and comments).
bool hasPlaceholders(const QString& sql);

// The message of a statement that returns no rows where rows were expected.
QString noRowsMessage();

} // namespace qv
