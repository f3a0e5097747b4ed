// The native handles behind an open QSqlDatabase, for the statements that go
// straight to sqlite3 or libpq. Qt's drivers link the same libraries.
#pragma once

struct sqlite3;
struct pg_conn;

class QSqlDatabase;

namespace qv::native {

// The connection's sqlite3 handle; nullptr when it is no open SQLite connection.
sqlite3* sqliteHandle(const QSqlDatabase& db);
// The connection's libpq handle; throws DbError when it is no open PostgreSQL
// connection.
pg_conn* pgHandle(const QSqlDatabase& db);
// Whether the open connection is inside a transaction (false when closed).
bool inTransaction(const QSqlDatabase& db);

} // namespace qv::native
