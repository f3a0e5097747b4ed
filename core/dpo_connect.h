// The connection of one operation: opened on a connection string, with its
// transaction control. Each instance owns one uniquely named QSqlDatabase.
#pragma once

#include "core/sqldialect.h"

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
    // takes the database's write lock at once (see qv::TxMode); nested
    // transactions are refused.
    int BeginTrans(qv::TxMode mode = qv::TxMode::Write);
    void CommitTrans();
    // Rolls back an open transaction; nothing when none is open.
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
    QString name_;
    QSqlDatabase db_;
    const qv::SqlDialect* dialect_ = nullptr;
};

namespace qv {

// Opens a set-up QSqlDatabase and prepares its session; throws DbError with
// the database's message when it does not open.
void openConnection(QSqlDatabase& db);
// Closes an open connection, letting its database let go of what it keeps
// for it first.
void closeConnection(QSqlDatabase& db);
// Closes the server connections kept idle between operations (see
// core/connpool.h): call it before a database is dropped or restored, since
// an idle connection holds its database open.
void closeIdleConnections();
// Creates the embedded database file of a connection string when it does not
// exist yet (the console's table step); the folder must exist.
void createEmbeddedDatabase(const QString& connStr);

} // namespace qv
