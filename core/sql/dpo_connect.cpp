#include "core/sql/dpo_connect.h"

#include "core/sql/connpool.h"
#include "core/sql/connstr.h"
#include "core/sql/dbcause.h"
#include "core/sql/dberror.h"
#include "core/sql/dbguard.h"
#include "core/sql/sqlexec.h"
#include "core/sql/sqlitebackup.h"
#include "core/sql/sqlnative.h"

#include <QAtomicInteger>
#include <QFileInfo>
#include <QSqlError>
#include <optional>
#include <sqlite3.h>

namespace qv {

namespace {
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

void openConnection(QSqlDatabase& db) {
    const SqlDialect& dialect = SqlDialect::of(db);
    dialect.checkBeforeOpen(db);
    if (!db.open()) throw DbError(dialect.openFailure(db, openFailureText(db)));
    native::knowSqliteHandle(db);
    try {
        dialect.prepareSession(db);
        checkLoggedInDatabase(db);
    } catch (const DatabaseReplaced&) {
        closeConnection(db);
        throw;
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
    native::forgetSqliteHandle(db);
    db.close();
}

void createEmbeddedDatabase(const QString& connStr) {
    const ConnectionParams p = parseConnectionString(connStr);
    if (!p.isEmbedded()) throw DbError(QStringLiteral("连接字符串不是嵌入式数据库"));
    const QString file = QFileInfo(p.filePath).absoluteFilePath();
    const QByteArray path = file.toUtf8();
    sqlite3* h = nullptr;
    createOwnerOnlyFile(file);
    const int rc = native::openSqlite(path.constData(), &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    std::optional<DbFailure> error;
    if (rc != SQLITE_OK) {
        error = sqliteError(h);
    } else {
        try {
            native::execSqlite(h, "PRAGMA journal_mode=WAL");
        } catch (const DbFailure& e) {
            error = e;
        }
    }
    sqlite3_close(h);
    if (error)
        throw DbFailure(QStringLiteral("无法创建数据库文件 %1: %2").arg(p.filePath, error->message()), error->cause());
}

void closeIdleConnections() {
    pool::closeIdle();
}

namespace {
// The shared transactions of this thread, innermost last.
struct Shared {
    QString connStr;
    Tdpo_connect* conn;
};
thread_local std::vector<Shared> sharedConnections;

Tdpo_connect* sharedFor(const QString& connStr) {
    for (auto it = sharedConnections.rbegin(); it != sharedConnections.rend(); ++it)
        if (it->connStr == connStr) return it->conn;
    return nullptr;
}

// Made once, owning their characters unlike literals: the kept statement of
// such a text is found by the string itself.
const QString& commitText() {
    static const QString text = QString::fromLatin1("COMMIT");
    return text;
}

QString savepointName(int level) {
    return QStringLiteral("qv_level%1").arg(level);
}
} // namespace

SharedTransaction::SharedTransaction(const QString& connStr, TxMode mode)
    : conn_(connStr), mode_(mode), connStr_(connStr) {
    conn_.BeginTrans(mode_);
    sharedConnections.push_back(Shared{connStr_, &conn_});
}

SharedTransaction::~SharedTransaction() {
    std::erase_if(sharedConnections, [this](const Shared& s) { return s.conn == &conn_; });
    try {
        conn_.RollbackTrans();
    } catch (...) {
        // The connection is gone; the server ends its transaction itself.
    }
}

void SharedTransaction::commit() {
    conn_.CommitTrans();
    conn_.BeginTrans(mode_);
}

bool isSharedConnection(const QSqlDatabase& db) {
    for (const Shared& s : sharedConnections)
        if (s.conn->GetConnection().connectionName() == db.connectionName()) return true;
    return false;
}

} // namespace qv

Tdpo_connect::Tdpo_connect(const QString& ConnStr) {
    if (Tdpo_connect* shared = qv::sharedFor(ConnStr)) {
        owner_ = &shared->root();
        db_ = owner_->db_;
        name_ = owner_->name_;
        dialect_ = owner_->dialect_;
        return;
    }
    // A pooled connection tells its dialect; only a new one needs the string parsed.
    db_ = qv::pool::acquire(ConnStr);
    if (db_.isValid()) {
        name_ = db_.connectionName();
        dialect_ = &qv::SqlDialect::of(db_);
        return;
    }
    const qv::ConnectionParams params = qv::parseConnectionString(ConnStr);
    dialect_ = &qv::SqlDialect::forDriver(params.driver);
    name_ = qv::uniqueConnectionName();
    db_ = QSqlDatabase::addDatabase(params.driver, name_);
    try {
        qv::applyConnectionParams(params, db_);
        qv::openConnection(db_);
    } catch (...) {
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(name_);
        throw;
    }
    qv::pool::adopt(ConnStr, db_);
}

Tdpo_connect::~Tdpo_connect() {
    if (owner_) return; // the shared transaction's connection goes with it
    if (db_.isValid()) qv::dropDeferredBegin(db_);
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
    Tdpo_connect& r = root();
    if (r.depth_ > 0 && InTransaction()) {
        // A savepoint, sent with the level's first statement.
        ++r.depth_;
        qv::deferStatement(db_, QStringLiteral("SAVEPOINT ") + qv::savepointName(r.depth_));
        return r.depth_;
    }
    qv::pool::reopen(db_);
    if (InTransaction()) throw qv::DbError(QStringLiteral("事务已经开始"));
    qv::deferBegin(db_, dialect_->beginSql(mode));
    r.depth_ = 1;
    return 1;
}

bool Tdpo_connect::InTransaction() const {
    return qv::beginDeferred(db_) || dialect_->inTransaction(db_);
}

void Tdpo_connect::CommitTrans() {
    Tdpo_connect& r = root();
    if (!InTransaction()) {
        if (r.depth_ == 0) throw qv::DbError(QStringLiteral("没有可提交的事务"));
        // Begun here, and ended by the database: what it held is gone.
        r.depth_ = 0;
        if (!dialect_->answers(db_) && dialect_->kind() == qv::KindServer)
            throw qv::DbFailure(qv::causeText(qv::DbCause::ConnectionLost) + QStringLiteral("，修改没有保存"),
                                qv::DbCause::ConnectionLost);
        throw qv::DbError(QStringLiteral("数据库中止了事务，修改没有保存"));
    }
    if (r.depth_ > 1) {
        // Kept for the outer level; a savepoint nothing ran in is simply not sent.
        const QString name = qv::savepointName(r.depth_--);
        if (!qv::undeferLast(db_, QStringLiteral("SAVEPOINT ") + name))
            qv::deferStatement(db_, QStringLiteral("RELEASE SAVEPOINT ") + name);
        return;
    }
    r.depth_ = 0;
    // Nothing ran: the server never saw the transaction. (Savepoints kept
    // back end with the transaction anyway.)
    if (qv::dropDeferredBegin(db_)) return;
    try {
        // A transaction the server has failed would end as a rollback.
        if (dialect_->transactionFailed(db_)) throw qv::DbError(QStringLiteral("事务已经失败, 没有提交"));
        qv::execBatch(db_, qv::commitText());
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
    Tdpo_connect& r = root();
    if (r.depth_ > 1) {
        const QString name = qv::savepointName(r.depth_--);
        if (qv::undeferLast(db_, QStringLiteral("SAVEPOINT ") + name)) return;
        qv::execBatch(db_, QStringLiteral("ROLLBACK TO SAVEPOINT %1;\nRELEASE SAVEPOINT %1").arg(name));
        return;
    }
    r.depth_ = 0;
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
    if (sql.isEmpty()) return;
    // Inside a transaction it holds to the end and travels with the next statement.
    if (InTransaction())
        qv::deferStatement(db_, sql);
    else
        qv::readSql(db_, sql);
}
