#include "core/sqlnative.h"

#include "core/dberror.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <libpq-fe.h>
#include <sqlite3.h>

namespace qv::native {

namespace {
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
    throw DbError(QStringLiteral("数据库连接没有打开"));
}

bool inTransaction(const QSqlDatabase& db) {
    if (sqlite3* h = sqliteHandle(db)) return sqlite3_get_autocommit(h) == 0;
    if (auto* c = static_cast<pg_conn*>(handleOf(db, "pg_conn*")))
        return PQtransactionStatus(c) != PQTRANS_IDLE;
    return false;
}

} // namespace qv::native
