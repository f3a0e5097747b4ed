/*
 * Opens, pools and closes database connections and controls their transactions. The free functions
 * open a configured QSqlDatabase through its SqlDialect, close it, and create an embedded SQLite
 * file. Tdpo_connect reuses a pooled connection for its connection string, or else builds and
 * opens a new one and hands it to the pool. Transactions begin lazily: BeginTrans records the
 * begin statement, and commit or rollback first try to drop it unsent.
 */
#include "core/dpo_connect.h"

#include "core/connpool.h"
#include "core/connstr.h"
#include "core/dberror.h"
#include "core/sqlexec.h"
#include "core/sqlnative.h"

#include <QAtomicInteger>
#include <QFileInfo>
#include <QSqlError>
#include <sqlite3.h>

namespace qv {

namespace {
// The counter is atomic, so names stay unique across threads; the first name is qv-dpo-1.
QString uniqueConnectionName() {
    static QAtomicInteger<quint64> counter;
    return QStringLiteral("qv-dpo-") + QString::number(++counter);
}

QString openFailureText(const QSqlDatabase& db) {
    const QSqlError e = db.lastError();
    QString text = e.databaseText().trimmed();
    if (text.isEmpty()) text = e.text().trimmed();
    return text;
}
} // namespace

// The session is prepared only after open succeeds. When that step fails, the connection is closed
// again before the error is rethrown, and a DbError is rewrapped by the dialect's openFailure.
void openConnection(QSqlDatabase& db) {
    const SqlDialect& dialect = SqlDialect::of(db);
    dialect.checkBeforeOpen(db);
    if (!db.open()) throw DbError(dialect.openFailure(db, openFailureText(db)));
    try {
        dialect.prepareSession(db);
    } catch (const DbError& e) {
        // A file that is no database opens lazily and fails here.
        closeConnection(db);
        throw DbError(dialect.openFailure(db, e.message()));
    } catch (...) {
        closeConnection(db);
        throw;
    }
}

void closeConnection(QSqlDatabase& db) {
    if (!db.isOpen()) return;
    SqlDialect::of(db).beforeClose(db);
    db.close();
}

void createEmbeddedDatabase(const QString& connStr) {
    const ConnectionParams p = parseConnectionString(connStr);
    if (!p.isEmbedded()) throw DbError(QStringLiteral("连接字符串不是嵌入式数据库"));
    const QByteArray path = QFileInfo(p.filePath).absoluteFilePath().toUtf8();
    sqlite3* h = nullptr;
    const int rc = native::openSqlite(path.constData(), &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    QString error;
    if (rc != SQLITE_OK) {
        error = h ? QString::fromUtf8(sqlite3_errmsg(h)) : QStringLiteral("out of memory");
    } else {
        char* err = nullptr;
        if (sqlite3_exec(h, "PRAGMA journal_mode=WAL", nullptr, nullptr, &err) != SQLITE_OK) {
            error = QString::fromUtf8(err ? err : sqlite3_errmsg(h));
            sqlite3_free(err);
        }
    }
    // Runs on every path, even after a failed open, because closing a null handle does nothing in
    // SQLite.
    sqlite3_close(h);
    if (!error.isEmpty()) throw DbError(QStringLiteral("无法创建数据库文件 %1: %2").arg(p.filePath, error));
}

void closeIdleConnections() {
    pool::closeIdle();
}

} // namespace qv

// A valid pooled connection is reused under its own name. Otherwise a fresh, uniquely named one is
// opened, and only then is it given to the pool.
Tdpo_connect::Tdpo_connect(const QString& ConnStr) {
    const qv::ConnectionParams params = qv::parseConnectionString(ConnStr);
    dialect_ = &qv::SqlDialect::forDriver(params.driver);
    db_ = qv::pool::acquire(ConnStr);
    if (db_.isValid()) {
        name_ = db_.connectionName();
        return;
    }
    name_ = qv::uniqueConnectionName();
    db_ = QSqlDatabase::addDatabase(params.driver, name_);
    try {
        qv::applyConnectionParams(params, db_);
        qv::openConnection(db_);
    } catch (...) {
        // The handle is cleared before removeDatabase, since Qt removes a connection only when no
        // handle still refers to it.
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(name_);
        throw;
    }
    qv::pool::adopt(ConnStr, db_);
}

Tdpo_connect::~Tdpo_connect() {
    if (db_.isValid()) qv::dropDeferredBegin(db_);
    // When disown returns true, the connection stays registered and only this handle is dropped.
    if (qv::pool::disown(name_)) {
        db_ = QSqlDatabase();
        return;
    }
    qv::closeConnection(db_);
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(name_);
}

bool Tdpo_connect::Connected() const {
    return qv::pool::isOpen(db_);
}

int Tdpo_connect::BeginTrans(qv::TxMode mode) {
    // Reopening comes first so that a connection closed since the last operation is usable again;
    // the level returned is always 1.
    qv::pool::reopen(db_);
    if (InTransaction()) throw qv::DbError(QStringLiteral("事务已经开始"));
    qv::deferBegin(db_, dialect_->beginSql(mode));
    return 1;
}

bool Tdpo_connect::InTransaction() const {
    return qv::beginDeferred(db_) || dialect_->inTransaction(db_);
}

void Tdpo_connect::CommitTrans() {
    if (!InTransaction()) throw qv::DbError(QStringLiteral("没有可提交的事务"));
    // Nothing ran: the server never saw the transaction.
    if (qv::dropDeferredBegin(db_)) return;
    // A failed COMMIT gets a best-effort ROLLBACK whose own error is swallowed, so the COMMIT's
    // exception is the one that propagates.
    try {
        qv::execBatch(db_, QStringLiteral("COMMIT"));
    } catch (...) {
        // A COMMIT that fails may leave the transaction open.
        if (InTransaction()) {
            try {
                qv::execBatch(db_, QStringLiteral("ROLLBACK"));
            } catch (...) {
            }
        }
        throw;
    }
}

void Tdpo_connect::RollbackTrans() {
    // Dropping an unsent begin ends the transaction. ROLLBACK runs only on an open transaction, so
    // a second call is harmless.
    if (qv::dropDeferredBegin(db_)) return;
    if (InTransaction()) qv::execBatch(db_, QStringLiteral("ROLLBACK"));
}

QStringList Tdpo_connect::GetTableNames() {
    qv::RecordSetPtr rs = qv::readSql(db_, dialect_->tableNamesSql());
    QStringList names;
    for (rs->first(); !rs->eof(); rs->next())
        names << rs->value(0).toString();
    return names;
}

void Tdpo_connect::LockKey(const QString& name) {
    const QString sql = dialect_->keyLockSql({name});
    // Empty SQL means the dialect needs no lock; the rows that are read are ignored.
    if (!sql.isEmpty()) qv::readSql(db_, sql);
}
