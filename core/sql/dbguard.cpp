/*
 * Tags each server session of the program with "qvipact:<run token>:<operator rid>" and reads
 * those tags back from pg_stat_activity to name the operators of other runs. Also keeps, under one
 * mutex, the key and identity of the database noted at login. checkLoggedInDatabase compares every
 * new connection against that note, runs the replaced handler once per note and throws
 * DatabaseReplaced. The note must be made after login and forgotten before a login or after the
 * run's own restore.
 */
#include "core/sql/dbguard.h"

#include "core/sql/connpool.h"
#include "core/sql/connstr.h"
#include "core/sql/dpo_connect.h"
#include "core/sql/sqldialect.h"
#include "core/sql/sqlexec.h"
#include "core/utl_public.h"

#include <QMutex>
#include <QSet>
#include <QSqlDatabase>
#include <QUuid>
#include <atomic>

namespace qv {

namespace {

const QString kApplication = QStringLiteral("qvipact");

// Tells this run's sessions from other programs' (several may run under one
// operator on one machine).
const QString& runToken() {
    // The first 12 hex digits of a random UUID, made once per process on first use.
    static const QString token = QUuid::createUuid().toString(QUuid::Id128).left(12);
    return token;
}

std::atomic<int> sessionOperator{0};

struct LoggedIn {
    QString key;      // which database
    QString identity; // which incarnation of it
};
QMutex guardMutex;
LoggedIn loggedIn;           // empty key: nothing noted
bool replacedToldOf = false; // the handler ran for the noted database
std::function<void()> replacedHandler;

} // namespace

void setSessionOperator(int oprRid) {
    // exchange returns the previous rid, so pooled sessions are closed only when the operator
    // changes (5 to 7 closes them, 5 to 5 does not), and no kept session still carries the old
    // rid.
    if (sessionOperator.exchange(oprRid) != oprRid) closeIdleConnections();
}

QString sessionApplicationName() {
    return kApplication + QLatin1Char(':') + runToken() + QLatin1Char(':') +
           QString::number(sessionOperator.load());
}

QStringList otherOperatorsOnDatabase(const QString& connStr) {
    // The embedded database returns an empty list without opening a connection.
    if (!parseConnectionString(connStr).isServer()) return {};
    Tdpo_connect conn(connStr);
    const QSqlDatabase db = conn.GetConnection();
    const RecordSetPtr sessions =
        readSql(db, QStringLiteral("SELECT application_name FROM pg_stat_activity "
                                   "WHERE datname = current_database() AND pid <> pg_backend_pid()"));
    // The set merges several sessions of one operator into one rid.
    QSet<qint64> rids;
    for (sessions->first(); !sessions->eof(); sessions->next()) {
        const QStringList parts = sessions->value(0).toString().split(QLatin1Char(':'));
        // Skips other applications, malformed names and this run's own sessions. Example:
        // "qvipact:<another run's token>:7" yields 7.
        if (parts.size() != 3 || parts[0] != kApplication || parts[1] == runToken()) continue;
        // A non-numeric part parses to 0 and, like rid 0 (no operator), is dropped.
        const qint64 rid = parts[2].toLongLong();
        if (rid > 0) rids.insert(rid);
    }
    if (rids.isEmpty()) return {};
    QStringList list;
    for (const qint64 rid : rids)
        list << QString::number(rid);
    // Only integers built above are spliced in; a rid with no sm_opr row gives no name.
    const RecordSetPtr names = readSql(db, QStringLiteral("SELECT name FROM sm_opr WHERE rid IN (") +
                                               list.join(QLatin1Char(',')) + QLatin1Char(')'));
    QStringList out;
    for (names->first(); !names->eof(); names->next())
        out << names->value(0).toString().trimmed();
    out.sort();
    return out;
}

DatabaseReplaced::DatabaseReplaced() : DbError(databaseReplacedText()) {}

QString databaseReplacedText() {
    // The refusal may have met a save: the operator must not take it for done.
    return QStringLiteral("数据库已被其他操作员还原：您刚才的操作没有执行，正在保存的修改没有保存。"
                          "您在还原之前看到的数据已经过时，本程序将重新登录，请在登录后重新输入未保存的修改。");
}

void noteLoggedInDatabase(const QString& connStr) {
    // Forgetting first matters because opening the connection below runs checkLoggedInDatabase,
    // and the old note must not refuse the database just logged in to.
    forgetLoggedInDatabase();
    Tdpo_connect conn(connStr);
    const QSqlDatabase db = conn.GetConnection();
    const SqlDialect& dialect = SqlDialect::of(db);
    LoggedIn noted{dialect.databaseKey(db), dialect.databaseIdentity(db)};
    QMutexLocker lock(&guardMutex);
    loggedIn = std::move(noted);
    // Cleared so that a later replacement of this database is told again.
    replacedToldOf = false;
}

void forgetLoggedInDatabase() {
    QMutexLocker lock(&guardMutex);
    loggedIn = LoggedIn();
    replacedToldOf = false;
}

void setDatabaseReplacedHandler(std::function<void()> handler) {
    QMutexLocker lock(&guardMutex);
    replacedHandler = std::move(handler);
}

bool databaseReplacedIsTold() {
    QMutexLocker lock(&guardMutex);
    return bool(replacedHandler);
}

void checkLoggedInDatabase(const QSqlDatabase& db) {
    LoggedIn noted;
    {
        QMutexLocker lock(&guardMutex);
        if (loggedIn.key.isEmpty()) return;
        // The note is copied under the lock and the database is queried outside it, so a slow
        // query does not hold the mutex.
        noted = loggedIn;
    }
    const SqlDialect& dialect = SqlDialect::of(db);
    // Only the same key with a different identity is refused; another database or the same
    // incarnation passes.
    if (dialect.databaseKey(db) != noted.key || dialect.databaseIdentity(db) == noted.identity) return;
    std::function<void()> tell;
    {
        QMutexLocker lock(&guardMutex);
        // Rechecked under the lock so that the handler runs once per note even when several
        // threads are refused at once, and not for a note replaced meanwhile.
        if (!replacedToldOf && loggedIn.key == noted.key) {
            replacedToldOf = true;
            tell = replacedHandler;
        }
    }
    // Called outside the lock, so a handler that calls back into these functions does not block on
    // the non-recursive mutex. The throw follows on every refusal, told or not.
    if (tell) tell();
    throw DatabaseReplaced();
}

void showFailure(const std::exception& e) {
    // A message box is skipped only for DatabaseReplaced while a handler is set.
    if (dynamic_cast<const DatabaseReplaced*>(&e) && databaseReplacedIsTold()) return;
    ShowMessageDlg(QString::fromUtf8(e.what()), mbOK, mtError);
}

} // namespace qv
