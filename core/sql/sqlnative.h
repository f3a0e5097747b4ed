// The native handles behind an open QSqlDatabase, for the statements that go
// straight to sqlite3 or libpq, and the one way the program runs a statement
// on an SQLite handle itself. Qt's drivers link the same libraries.
#pragma once

#include <QByteArrayView>
#include <QString>

struct sqlite3;
struct sqlite3_stmt;
struct pg_conn;

class QSqlDatabase;

namespace qv::native {

// The connection's sqlite3 handle; nullptr when it is no open SQLite connection.
sqlite3* sqliteHandle(const QSqlDatabase& db);
// The handle of a connection just opened, known from now on until
// forgetSqliteHandle (before the connection closes) or until its driver goes:
// found then without asking the driver (see openConnection and
// closeConnection, the only places that open and close the program's
// connections).
void knowSqliteHandle(const QSqlDatabase& db);
void forgetSqliteHandle(const QSqlDatabase& db);
// The connection's libpq handle; throws DbError when it is no open PostgreSQL
// connection.
pg_conn* pgHandle(const QSqlDatabase& db);

// sqlite3_open_v2 for a handle the program opens itself, beside Qt's driver:
// the handle knows the program's text collation (core/text/textorder.h), as every
// connection the program opens does. The SQLite result code; the caller
// closes *db, also after a failure.
int openSqlite(const char* path, sqlite3** db, int flags);

// A statement compiled on an SQLite handle, finalised with the object. A
// failure to compile or to step throws sqliteError (core/sql/dbcause.h): the
// handle's last error in the program's words.
class SqliteStatement {
public:
    SqliteStatement() = default;
    // The first statement of the UTF-8 text, compiled with sqlite3_prepare_v3's
    // `flags`; `tail`, when given, gets where the text goes on after it. A
    // text of blanks and comments compiles to no statement (a null object).
    SqliteStatement(sqlite3* h, QByteArrayView sql, unsigned flags = 0, const char** tail = nullptr);
    SqliteStatement(sqlite3* h, const QString& sql);
    ~SqliteStatement();
    SqliteStatement(SqliteStatement&& other) noexcept;
    SqliteStatement& operator=(SqliteStatement&& other) noexcept;
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    sqlite3_stmt* get() const { return st_; }
    explicit operator bool() const { return st_ != nullptr; }

    // One step: true with a row to read, false at the end.
    bool step() const;
    // Column c of the current row as text.
    QString text(int c) const;

private:
    sqlite3_stmt* st_ = nullptr;
};

// Runs a text of statements that return no rows to read; throws sqliteError
// with SQLite's own text of the failure.
void execSqlite(sqlite3* h, const char* sql);
void execSqlite(sqlite3* h, const QString& sql);
// The same where a failure leaves nothing to do (the rollback after a
// failure, a setting that is only a preference): false when it failed.
bool tryExecSqlite(sqlite3* h, const char* sql) noexcept;

} // namespace qv::native
