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

// Opens a connection on a connection string (the guts of Tdpo_connect, for
// the executor's reopening of a closed connection too).
void openConnection(QSqlDatabase& db);
// Creates the embedded database file of a connection string when it does not
// exist yet (the console's table step); the folder must exist.
void createEmbeddedDatabase(const QString& connStr);

} // namespace qv
