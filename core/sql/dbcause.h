// Why a database failed, in the program's words. The layer that meets the
// database's own error (the dialects, the file copy, the client programs of
// the server) finds the cause, and the operator reads the program's words for
// it first, the database's own text only after them.
#pragma once

#include "core/sql/dberror.h"

#include <QString>

struct sqlite3;

namespace qv {

// The causes an operator can tell apart and act on.
enum class DbCause {
    Other,           // a refusal with no cause of its own below
    Busy,            // another program holds the database (a lock, a busy file)
    CannotConnect,   // the server does not answer or refuses the login
    ConnectionLost,  // the connection to the server broke
    ServerShutdown,  // the server ended the session or is shutting down
    DiskFull,        // no room left to write
    ReadOnly,        // the database or its file may not be written
    NoPermission,    // the login or the process lacks the right
    Damaged,         // a database or backup file cut short or torn inside
    NotADatabase,    // a file that is no database or backup the program reads
    IoError,         // reading or writing the file failed
    OutOfMemory,
    ServerResources, // the server lacks memory, connections or the like
    // A value the database refused (the program refuses what it knows of
    // before the write; these name what reaches the database anyway).
    TextTooLong,
    NumberOutOfRange,
    BadDateTime,
    BadValue,
    BadCharacter,
    NotNull,
    DuplicateKey,
    ValueRefused,
    ConstraintBroken,
};

// The program's words for a cause.
QString causeText(DbCause cause);
// The message of a failure: the cause in the program's words, the database's
// own text after it in brackets (left out when empty).
QString causeMessage(DbCause cause, const QString& original);

// The cause of an SQLite result code (primary or extended).
DbCause sqliteCause(int resultCode);
// The cause of a PostgreSQL error: its SQLSTATE (a whole code, or empty when
// the server sent none) and whether the connection has gone bad.
DbCause serverCause(const QString& sqlstate, bool connectionBroken);
// The cause behind a text that comes without a code: the messages of the
// server's client programs (pg_dump, pg_restore), of libpq and of a driver.
DbCause clientTextCause(const QString& text);

// A database failure whose cause is known.
class DbFailure : public DbError {
public:
    DbFailure(const QString& message, DbCause cause) : DbError(message), cause_(cause) {}
    DbCause cause() const { return cause_; }

private:
    DbCause cause_;
};

// The cause of an exception: a DbFailure's, Other for any other.
DbCause causeOf(const std::exception& e);

// The failure SQLite reports on a connection (its last error), with
// `detail` as the database's own text when given.
DbFailure sqliteError(sqlite3* h, const char* detail = nullptr);

} // namespace qv
