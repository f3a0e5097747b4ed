// Several programs on one database: who works on it, and whether it is still
// the database the run logged in to.
//
// Each server session of the program names its operator (the session's
// application name), so that a restore can first ask naming the operators it
// is about to interrupt. A restore replaces the database under its old name
// (on the server a new database, on the embedded file a new file); the run
// notes the identity of its database at the login, and every connection it
// opens afterwards compares: a replaced database is refused until the run
// logs in again, so that nothing read before the restore is written into the
// restored database and the operator is told.
#pragma once

#include "core/sql/dberror.h"

#include <QString>
#include <QStringList>
#include <exception>
#include <functional>

class QSqlDatabase;

namespace qv {

// ---- who works on the database ----------------------------------------------------------

// The operator (his sm_opr rid; 0 for none) whose sessions this program
// opens from now on; the connections kept idle are closed, so that every
// later one carries him.
void setSessionOperator(int oprRid);
// The application name of this program's server sessions: the program, this
// run and its operator.
QString sessionApplicationName();
// The names of the operators of the other programs working on the server
// database of connStr now, sorted; empty for the embedded database.
QStringList otherOperatorsOnDatabase(const QString& connStr);

// ---- the database the run logged in to ----------------------------------------------------

// Refused: the database was replaced since the login.
class DatabaseReplaced : public DbError {
public:
    DatabaseReplaced();
};
QString databaseReplacedText();

// After a login: the database of connStr is the one the run works on.
void noteLoggedInDatabase(const QString& connStr);
// Before a login, and after the run's own restore: nothing is compared.
void forgetLoggedInDatabase();
// Called once (from any thread) when a replaced database is first refused,
// until the next note; the program tells its operator and logs in again.
void setDatabaseReplacedHandler(std::function<void()> handler);
// Whether a handler tells the operator: the usual error boxes then leave the
// refusal to it, so that he reads it once.
bool databaseReplacedIsTold();
// Run on every connection just opened: throws DatabaseReplaced when it reaches
// the logged-in database and that is no longer the same.
void checkLoggedInDatabase(const QSqlDatabase& db);
// The error box of a failure caught where it happened; nothing for the
// replaced database the program tells of itself, so that it is read once.
void showFailure(const std::exception& e);

} // namespace qv
