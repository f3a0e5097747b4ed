// The connection of one operation: opened on a connection string, with its
// transaction control. Each instance owns one uniquely named QSqlDatabase.
#pragma once

#include "core/sql/sqldialect.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class Tdpo_connect {
public:
    // Opens the connection; a connection that does not open (server
    // unreachable, wrong password, missing database file) throws qv::DbError.
    // The embedded file is never created here.
    explicit Tdpo_connect(const QString& ConnStr);
    ~Tdpo_connect();
    Tdpo_connect(const Tdpo_connect&) = delete;
    Tdpo_connect& operator=(const Tdpo_connect&) = delete;

    // Begins the transaction and returns its nesting level (1). Write mode
    // takes the database's write lock at once (see qv::TxMode). Inside a
    // transaction begun through this connection (or the shared one it works
    // on) the new level is a savepoint: its commit keeps its writes for the
    // outer level to commit, its rollback takes back its own writes alone. A
    // transaction begun otherwise is refused.
    int BeginTrans(qv::TxMode mode = qv::TxMode::Write);
    // Commits the innermost level (at level 1 the transaction). A transaction
    // that failed on the server is rolled back and the commit refused.
    void CommitTrans();
    // Rolls back the innermost level; nothing when no transaction is open.
    void RollbackTrans();
    bool InTransaction() const;
    // Whether the connection is open (an executor closes it when it goes;
    // the next transaction opens it again).
    bool Connected() const;

    QSqlDatabase GetConnection() const { return db_; }
    const qv::SqlDialect& dialect() const { return *dialect_; }

    // The user tables of the database, by name.
    QStringList GetTableNames();
    // Serialises the transactions that take a new key (max(rid)+1) of a table
    // or register a value under the same name, until this transaction ends.
    void LockKey(const QString& name);

private:
    Tdpo_connect& root() { return owner_ ? *owner_ : *this; }

    QString name_;
    QSqlDatabase db_;
    const qv::SqlDialect* dialect_ = nullptr;
    // The shared connection this one works on (see qv::SharedTransaction).
    Tdpo_connect* owner_ = nullptr;
    int depth_ = 0; // transaction levels begun through this connection
};

namespace qv {

// Opens a set-up QSqlDatabase and prepares its session; throws DbError with
// the database's message when it does not open.
void openConnection(QSqlDatabase& db);
// Closes an open connection, letting its database let go of what it keeps
// for it first.
void closeConnection(QSqlDatabase& db);
// Closes the server connections kept idle between operations (see
// core/sql/connpool.h): call it before a database is dropped or restored, since
// an idle connection holds its database open.
void closeIdleConnections();
// Creates the embedded database file of a connection string when it does not
// exist yet (the console's table step), its owner's only; the folder must
// exist.
void createEmbeddedDatabase(const QString& connStr);

// A transaction a caller holds open across several operations on one
// connection string (an import writing its rows one by one and committing
// them in batches). While it lives, every Tdpo_connect of the same string
// made on this thread works on its connection, so each operation's
// transaction nests in it as a savepoint: an operation that fails takes back
// its own writes and nothing before it. What is not committed when it goes
// is rolled back, and a process that dies meanwhile leaves none of it.
class SharedTransaction {
public:
    explicit SharedTransaction(const QString& connStr, TxMode mode = TxMode::Write);
    ~SharedTransaction();
    SharedTransaction(const SharedTransaction&) = delete;
    SharedTransaction& operator=(const SharedTransaction&) = delete;

    // Commits what was written so far and begins the next transaction.
    void commit();
    Tdpo_connect& connection() { return conn_; }

private:
    Tdpo_connect conn_;
    TxMode mode_;
    QString connStr_;
};

// Whether the connection is that of a shared transaction of this thread:
// who works on it for a while leaves it open and in its transaction.
bool isSharedConnection(const QSqlDatabase& db);

} // namespace qv
