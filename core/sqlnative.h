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

// sqlite3_open_v2 for a handle the program opens itself, beside Qt's driver:
// the handle knows the program's text collation (core/textorder.h), as every
// connection the program opens does. The SQLite result code; the caller
// closes *db, also after a failure.
int openSqlite(const char* path, sqlite3** db, int flags);

} // namespace qv::native
