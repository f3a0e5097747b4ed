// One statement on a borrowed connection, whose rows come back as a detached
// record set that outlives the connection.
#pragma once

#include "core/records/recordset.h"
#include "core/sql/sqlexec.h"

#include <QSqlDatabase>
#include <QString>

class Tdpo_execsql {
public:
    // Keeps the borrowed connection and opens it when it is closed.
    explicit Tdpo_execsql(QSqlDatabase Connection);
    // Closes the borrowed connection (its owner keeps the object); record sets
    // already handed out stay readable.
    ~Tdpo_execsql();
    Tdpo_execsql(const Tdpo_execsql&) = delete;
    Tdpo_execsql& operator=(const Tdpo_execsql&) = delete;

    void SetSQL(const QString& Text);
    QString GetSQL() const { return sql_; }
    // Loads the statement text from a file (UTF-8, or GBK when it is not valid
    // UTF-8) and returns it. Throws qv::DbError when the file cannot be read.
    void LoadSQLFromFile(const QString& FileName, QString& Text);
    // Named values of the statement (":H_rid"); see qv::SqlParams.
    void SetParam(const QString& Name, const QVariant& Value);
    void ClearParams() { params_.clear(); }

    // Runs a statement that returns no rows, or a script of several without
    // values; the number of rows changed.
    int ExecSQL();
    // Runs a statement that returns rows and keeps them; one that returns none
    // fails with qv::DbError.
    void Open();
    // The rows of the last Open (nullptr before it).
    qv::RecordSetPtr GetRecordset() const { return rows_; }

private:
    QSqlDatabase db_;
    QString sql_;
    qv::SqlParams params_;
    qv::RecordSetPtr rows_;
};
