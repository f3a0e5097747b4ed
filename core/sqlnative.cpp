/*
 * Gets the native SQLite or libpq connection behind an open Qt connection, and opens standalone
 * SQLite handles that carry the program's text collation.
 */
#include "core/sqlnative.h"

#include "core/dbcause.h"
#include "core/textorder.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>
#include <sqlite3.h>

namespace qv::native {

namespace {
// Qt's driver handle is a QVariant holding the pointer; its type name tells which driver is behind
// it, and a closed, invalid or different connection gives nullptr.
void* handleOf(const QSqlDatabase& db, const char* typeName) {
    if (!db.isValid() || !db.isOpen()) return nullptr;
    const QVariant v = db.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), typeName) != 0) return nullptr;
    return *static_cast<void* const*>(v.constData());
}
} // namespace

sqlite3* sqliteHandle(const QSqlDatabase& db) {
    return static_cast<sqlite3*>(handleOf(db, "sqlite3*"));
}

pg_conn* pgHandle(const QSqlDatabase& db) {
    if (auto* h = static_cast<pg_conn*>(handleOf(db, "pg_conn*"))) return h;
    // Closed under the operation: the connection to the server broke.
    throw DbFailure(causeMessage(DbCause::ConnectionLost, QStringLiteral("数据库连接没有打开")), DbCause::ConnectionLost);
}

int openSqlite(const char* path, sqlite3** db, int flags) {
    const int rc = sqlite3_open_v2(path, db, flags, nullptr);
    // A failed open returns its own code. Otherwise the registration's code is returned, so a
    // handle without the collation also counts as a failure.
    return rc != SQLITE_OK ? rc : registerTextCollation(*db);
}

} // namespace qv::native
