#include "core/sql/sqlnative.h"

#include "core/sql/dbcause.h"
#include "core/text/textorder.h"

#include <QMutex>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>
#include <algorithm>
#include <sqlite3.h>
#include <utility>
#include <vector>

namespace qv::native {

namespace {
void* handleOf(const QSqlDatabase& db, const char* typeName) {
    // An invalid connection's driver is Qt's null driver, never open: the
    // one test serves for both (asked several times a statement).
    if (!db.isOpen()) return nullptr;
    const QVariant v = db.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), typeName) != 0) return nullptr;
    return *static_cast<void* const*>(v.constData());
}

// The handles of the embedded connections open now that the program opened
// itself, by their driver: asking a driver for its handle makes a QVariant and
// compares type names, and an operation asks a dozen times. A driver's handle
// is only replaced by closing and opening it again, which the program does
// through openConnection and closeConnection alone; a driver that goes takes
// its entry with it.
struct KnownHandle {
    const QSqlDriver* driver;
    sqlite3* handle;
    QMetaObject::Connection gone; // the driver's destruction
};
QBasicMutex knownMutex;
// A handful: the pool's and those in use. Never destroyed, since a driver may
// go at exit after this file's objects.
std::vector<KnownHandle>& knownHandles() {
    static auto* known = new std::vector<KnownHandle>;
    return *known;
}

void forgetDriver(const QSqlDriver* driver) {
    QMetaObject::Connection gone;
    {
        const QMutexLocker lock(&knownMutex);
        std::vector<KnownHandle>& known = knownHandles();
        const auto it = std::find_if(known.begin(), known.end(),
                                     [driver](const KnownHandle& k) { return k.driver == driver; });
        if (it == known.end()) return;
        gone = it->gone;
        known.erase(it);
    }
    QObject::disconnect(gone);
}
} // namespace

sqlite3* sqliteHandle(const QSqlDatabase& db) {
    if (!db.isOpen()) return nullptr;
    {
        const QSqlDriver* driver = db.driver();
        const QMutexLocker lock(&knownMutex);
        for (const KnownHandle& k : knownHandles())
            if (k.driver == driver) return k.handle;
    }
    return static_cast<sqlite3*>(handleOf(db, "sqlite3*"));
}

void knowSqliteHandle(const QSqlDatabase& db) {
    sqlite3* h = static_cast<sqlite3*>(handleOf(db, "sqlite3*"));
    if (!h) return;
    const QSqlDriver* driver = db.driver();
    forgetDriver(driver);
    const QMetaObject::Connection gone =
        QObject::connect(driver, &QObject::destroyed, [driver] { forgetDriver(driver); });
    const QMutexLocker lock(&knownMutex);
    knownHandles().push_back(KnownHandle{driver, h, gone});
}

void forgetSqliteHandle(const QSqlDatabase& db) {
    forgetDriver(db.driver());
}

pg_conn* pgHandle(const QSqlDatabase& db) {
    if (auto* h = static_cast<pg_conn*>(handleOf(db, "pg_conn*"))) return h;
    // Closed under the operation: the connection to the server broke.
    throw DbFailure(causeMessage(DbCause::ConnectionLost, QStringLiteral("数据库连接没有打开")),
                    DbCause::ConnectionLost);
}

int openSqlite(const char* path, sqlite3** db, int flags) {
    const int rc = sqlite3_open_v2(path, db, flags, nullptr);
    return rc != SQLITE_OK ? rc : registerTextCollation(*db);
}

SqliteStatement::SqliteStatement(sqlite3* h, QByteArrayView sql, unsigned flags, const char** tail) {
    if (sqlite3_prepare_v3(h, sql.data(), int(sql.size()), flags, &st_, tail) != SQLITE_OK)
        throw sqliteError(h);
}

SqliteStatement::SqliteStatement(sqlite3* h, const QString& sql) : SqliteStatement(h, QByteArrayView(sql.toUtf8())) {}

SqliteStatement::~SqliteStatement() {
    sqlite3_finalize(st_);
}

SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept : st_(std::exchange(other.st_, nullptr)) {}

SqliteStatement& SqliteStatement::operator=(SqliteStatement&& other) noexcept {
    if (this != &other) {
        sqlite3_finalize(st_);
        st_ = std::exchange(other.st_, nullptr);
    }
    return *this;
}

bool SqliteStatement::step() const {
    const int rc = sqlite3_step(st_);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) throw sqliteError(sqlite3_db_handle(st_));
    return false;
}

QString SqliteStatement::text(int c) const {
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st_, c)),
                             sqlite3_column_bytes(st_, c));
}

void execSqlite(sqlite3* h, const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(h, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        const DbFailure e = sqliteError(h, err);
        sqlite3_free(err);
        throw e;
    }
}

void execSqlite(sqlite3* h, const QString& sql) {
    execSqlite(h, sql.toUtf8().constData());
}

bool tryExecSqlite(sqlite3* h, const char* sql) noexcept {
    return sqlite3_exec(h, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

} // namespace qv::native
