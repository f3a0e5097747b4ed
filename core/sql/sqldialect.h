// The one place where the two databases differ: type names, LIKE without
// letter case, catalog queries, the statements only the original's server knew,
// transactions and locks. Callers write one SQL text and one code path; the
// dialect of their connection turns it into what that database understands.
#pragma once

#include "core/records/recordset.h"
#include "core/sql/connstr.h"
#include "core/sql/sqlexec.h"

#include <QString>
#include <QStringList>

class QSqlDatabase;
struct sqlite3;

namespace qv {

enum class TxMode {
    Read,  // reads only: many may run at once
    Write, // takes the database's write lock at once, so a read-then-write never fails on a lock
};

class SqlDialect {
public:
    virtual ~SqlDialect() = default;

    virtual DatabaseKindCode kind() const = 0;
    // The Qt driver name ("QSQLITE", "QPSQL").
    virtual QString driverName() const = 0;

    // The dialect of a driver name or of an open connection; throws DbError
    // for a driver the program does not support.
    static const SqlDialect& forDriver(const QString& driverName);
    static const SqlDialect& of(const QSqlDatabase& db);
    static const SqlDialect& forKind(int kind);

    // ---- SQL text -------------------------------------------------------
    // The text as this database runs it; see TranslateSql.
    QString translate(const QString& sql) const;
    // Column type for a table script.
    QString typeName(FieldKind kind, int size = 0, int precision = 0, int scale = 0) const;

    // ---- Catalog --------------------------------------------------------
    // One column "name": the user tables of the connected database, by name.
    virtual QString tableNamesSql() const = 0;
    // One column "name": the databases of the server, as the original's
    // "sysdatabases" listed them.
    virtual QString databaseListSql() const = 0;
    // One column "name": the indexes of the user tables.
    virtual QString indexNamesSql() const = 0;
    // Columns "tablename" and "columnname": every column of every user table.
    virtual QString columnNamesSql() const = 0;

    // ---- Transactions and locks ----------------------------------------
    virtual QString beginSql(TxMode mode) const = 0;
    // A statement that serialises every transaction that takes a new key (or
    // registers a value) under each of `lockNames` until it ends, taken in the
    // order given; empty where the write transaction already holds the whole
    // database.
    virtual QString keyLockSql(const QStringList& lockNames) const = 0;
    // Whether "UPDATE … RETURNING" hands back the updated rows.
    virtual bool supportsUpdateReturning() const = 0;
    // Whether a write of a row or two should hand its rows back itself
    // (RETURNING) rather than have them read again by their key: where each
    // statement is a round trip. The embedded database gathers returned rows
    // in a temporary table of their own, dearer than one more statement.
    virtual bool prefersReturning() const = 0;

    // Session set-up right after a connection opens (date style and the like).
    virtual QStringList sessionSetupSql() const = 0;
    // Runs the session set-up on a connection just opened; a database that
    // needs more than statements (one that must not be written) overrides it.
    virtual void prepareSession(const QSqlDatabase& db) const;

    // ---- Connections and statements (callers use core/sql/sqlexec.h) ---------
    // Sets a QSqlDatabase up from a parsed connection string.
    virtual void configure(const ConnectionParams& params, QSqlDatabase& db) const = 0;
    // Refuses, before anything opens or writes it, what cannot be this
    // program's database (for the embedded file: a missing, empty, foreign or
    // truncated file); throws DbError with openFailure's message.
    virtual void checkBeforeOpen(const QSqlDatabase& db) const {}
    // The message of a connection that did not open: which file or server, and
    // why, in the program's words where the reason is known.
    virtual QString openFailure(const QSqlDatabase& db, const QString& driverText) const {
        return driverText;
    }
    // One statement on the connection's native interface; see qv::runSql.
    virtual SqlOutcome run(const QSqlDatabase& db, const QString& sql, const SqlParams& params) const = 0;
    // A text of several statements without values; the rows they changed.
    virtual qint64 runScript(const QSqlDatabase& db, const QString& sql) const = 0;
    virtual bool inTransaction(const QSqlDatabase& db) const = 0;
    // Whether the open transaction has failed on the server, so that a COMMIT
    // would only end it as a rollback.
    virtual bool transactionFailed(const QSqlDatabase& db) const { return false; }
    // Called before a connection closes (see qv::closeConnection).
    virtual void beforeClose(const QSqlDatabase& db) const {}
    // Called when an operation is done with a connection that stays open
    // (see core/sql/connpool.h): nothing it ran may go on holding a view of the
    // database, or the connection would read old rows in the next operation
    // and keep other programs from folding the log in.
    virtual void endOfUse(const QSqlDatabase& db) const {}
    // Whether a transaction's BEGIN, and the statements kept back after it,
    // may wait to travel with the next statement, saving the round trips of
    // their own (see qv::deferBegin and qv::deferStatement).
    virtual bool defersBegin() const { return false; }
    // The statements kept back (a BEGIN first, or savepoints and locks; no
    // values), then one statement, as runScript and run would run them;
    // `*begun` is set once the first of them has taken effect, whatever follows.
    virtual SqlOutcome runAfterBegin(const QSqlDatabase& db, const QStringList& before, const QString& sql,
                                     const SqlParams& params, bool* begun) const;
    // The statements kept back, then the calls one after another; see
    // qv::runSqlAll. `*begun` as for runAfterBegin.
    virtual void runAll(const QSqlDatabase& db, const QStringList& before, const QList<SqlCall>& calls,
                        QList<SqlOutcome>& out, bool* begun) const;
    // Whether closed connections are worth keeping open for the next
    // operation (see core/sql/connpool.h), and whether a kept one still answers.
    virtual bool keepsIdleConnections() const { return false; }
    virtual bool answers(const QSqlDatabase& db) const { return false; }
    // Whether a kept connection still reaches the database its string names
    // (an embedded file may have been replaced or removed since it opened).
    virtual bool stillCurrent(const QSqlDatabase& db) const { return true; }
    // Which database an open connection reaches (its server and name, or its
    // file), and which incarnation of it: a database replaced under the same
    // name (a restore) has another identity.
    virtual QString databaseKey(const QSqlDatabase& db) const = 0;
    virtual QString databaseIdentity(const QSqlDatabase& db) const = 0;

protected:
    QString translateText(const QString& sql) const; // translate() without its cache
    // The type name where this database differs (floats, money, booleans,
    // date-times, blobs); empty where the common name serves.
    virtual QString ownTypeName(FieldKind kind) const = 0;
    // Whether money columns hold integer ten-thousandths (see
    // core/sql/sqlitemoney.h): money types of table scripts, their numeric
    // defaults and CAST(amount AS numeric(p,4)) become that form.
    virtual bool moneyInTenThousandths() const { return false; }
    // Hooks of translate().
    virtual bool caseBlindLike() const = 0; // true: LIKE becomes ILIKE with the left side cast to text
    virtual bool bracketsToQuotes() const = 0;
    // The name of this database's own collation of the program's text order
    // (core/text/textorder.h); empty where the database knows the program's.
    virtual QString textCollation() const { return {}; }
    // Whether NULLs come first in an ascending order (and last descending).
    virtual bool nullsFirstAscending() const { return true; }
    // The replacement of a type word of a table script (lower case) and whether
    // its "(…)" arguments go too; an empty text keeps the word.
    virtual QString ddlType(const QString& word, bool* dropArguments) const = 0;
};

class SqliteDialect final : public SqlDialect {
public:
    // The URI's mode for the file: read-write, or read-only where the
    // operator may not write the file or its folder.
    static QString openMode(const QString& path);
    DatabaseKindCode kind() const override { return KindEmbedded; }
    QString driverName() const override { return QStringLiteral("QSQLITE"); }
    QString tableNamesSql() const override;
    QString databaseListSql() const override;
    QString indexNamesSql() const override;
    QString columnNamesSql() const override;
    QString beginSql(TxMode mode) const override;
    QString keyLockSql(const QStringList& lockNames) const override;
    bool supportsUpdateReturning() const override;
    bool prefersReturning() const override { return false; }
    QStringList sessionSetupSql() const override;
    void prepareSession(const QSqlDatabase& db) const override;
    void configure(const ConnectionParams& params, QSqlDatabase& db) const override;
    void checkBeforeOpen(const QSqlDatabase& db) const override;
    QString openFailure(const QSqlDatabase& db, const QString& driverText) const override;
    SqlOutcome run(const QSqlDatabase& db, const QString& sql, const SqlParams& params) const override;
    qint64 runScript(const QSqlDatabase& db, const QString& sql) const override;
    bool inTransaction(const QSqlDatabase& db) const override;
    void beforeClose(const QSqlDatabase& db) const override;
    void endOfUse(const QSqlDatabase& db) const override;
    bool keepsIdleConnections() const override { return true; }
    bool answers(const QSqlDatabase& db) const override;
    bool stillCurrent(const QSqlDatabase& db) const override;
    QString databaseKey(const QSqlDatabase& db) const override;
    QString databaseIdentity(const QSqlDatabase& db) const override;

    // Why the file is not a database of this program, judged by its header
    // without opening it; empty when it may be opened. With exactSize the
    // file must be exactly as long as its header says (a copy that stands
    // alone), not only at least as long.
    static QString fileProblem(const QString& path, bool exactSize = false);

protected:
    QString ownTypeName(FieldKind kind) const override;
    bool moneyInTenThousandths() const override { return true; }
    bool caseBlindLike() const override { return false; }
    bool bracketsToQuotes() const override { return false; }
    QString ddlType(const QString& word, bool* dropArguments) const override;

private:
    static sqlite3* handle(const QSqlDatabase& db);
};

class PostgresDialect final : public SqlDialect {
public:
    DatabaseKindCode kind() const override { return KindServer; }
    QString driverName() const override { return QStringLiteral("QPSQL"); }
    QString tableNamesSql() const override;
    QString databaseListSql() const override;
    QString indexNamesSql() const override;
    QString columnNamesSql() const override;
    QString beginSql(TxMode mode) const override;
    QString keyLockSql(const QStringList& lockNames) const override;
    bool supportsUpdateReturning() const override { return true; }
    bool prefersReturning() const override { return true; }
    QStringList sessionSetupSql() const override;
    void prepareSession(const QSqlDatabase& db) const override;
    void configure(const ConnectionParams& params, QSqlDatabase& db) const override;
    QString openFailure(const QSqlDatabase& db, const QString& driverText) const override;
    SqlOutcome run(const QSqlDatabase& db, const QString& sql, const SqlParams& params) const override;
    qint64 runScript(const QSqlDatabase& db, const QString& sql) const override;
    bool inTransaction(const QSqlDatabase& db) const override;
    bool transactionFailed(const QSqlDatabase& db) const override;
    bool defersBegin() const override { return true; }
    SqlOutcome runAfterBegin(const QSqlDatabase& db, const QStringList& before, const QString& sql,
                             const SqlParams& params, bool* begun) const override;
    void runAll(const QSqlDatabase& db, const QStringList& before, const QList<SqlCall>& calls,
                QList<SqlOutcome>& out, bool* begun) const override;
    bool keepsIdleConnections() const override { return true; }
    bool answers(const QSqlDatabase& db) const override;
    QString databaseKey(const QSqlDatabase& db) const override;
    QString databaseIdentity(const QSqlDatabase& db) const override;

protected:
    QString ownTypeName(FieldKind kind) const override;
    bool caseBlindLike() const override { return true; }
    bool bracketsToQuotes() const override { return true; }
    // ICU's Chinese collation, which every server built with ICU provides;
    // it also orders texts that differ in letter case only, which the
    // program's order leaves as they come.
    QString textCollation() const override { return QStringLiteral("\"zh-x-icu\""); }
    bool nullsFirstAscending() const override { return false; }
    QString ddlType(const QString& word, bool* dropArguments) const override;
};

} // namespace qv
