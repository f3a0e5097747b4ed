// Connections kept open between operations.
//
// Every operation opens and closes a connection of its own. Opening a server
// connection costs a new server process and several round trips; opening the
// embedded file reads its schema, and closing the last connection of a file
// folds its log into it and syncs it, which costs more than the operation's
// own write. So a closed connection of the user-interface thread stays open
// here, idle, and the next operation on the same connection string takes it
// over. What an operation sees is unchanged: it gets a connection outside any
// transaction (a transaction left open is rolled back when the connection is
// closed); a server connection that no longer answers is replaced by a new one
// when its first statement finds it gone (a server that is gone raises
// there), and an embedded file that was replaced or removed since the
// connection opened is opened anew (so a restore is never missed).
#pragma once

#include <QSqlDatabase>
#include <QString>

namespace qv::pool {

// An idle connection of this string, now in use; an invalid QSqlDatabase when
// there is none. It is not probed: its first statement shows whether it still
// answers (see revive).
QSqlDatabase acquire(const QString& connStr);
// Whether some connection was handed on and has not run a statement yet.
bool mayBeUnchecked();
// The connection ran a statement: it answers.
void checked(const QSqlDatabase& db);
// The first statement of a connection handed on unprobed failed: when the
// connection no longer answers it is opened anew (throws DbError when that
// fails) and true is returned, so that the statement runs again; false when
// the statement failed on a live connection (or not the first).
bool revive(const QSqlDatabase& db);
// Whether a new connection of this string (already open, named `name`) is
// kept by the pool when it is closed.
bool adopt(const QString& connStr, const QSqlDatabase& db);
// Closes a connection: a pooled one rolls back what is open and goes idle
// (physically closed when that fails); any other one is closed.
void release(QSqlDatabase& db);
// Opens a connection its owner closed before: a pooled one is taken back
// (unprobed, as by acquire); any other one is opened again.
void reopen(QSqlDatabase& db);
// Whether the connection is open for its owner (a pooled idle one is not).
bool isOpen(const QSqlDatabase& db);
// The owner is gone: the connection is free for the next operation. Returns
// false when the pool does not keep it (the owner then removes it).
bool disown(const QString& name);
// Closes and removes every idle connection (before a database is dropped or
// restored, and at exit).
void closeIdle();

} // namespace qv::pool
