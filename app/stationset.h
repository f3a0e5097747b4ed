// The database login the settings window works with, free of the window: the
// database kinds it offers, the connection string it builds from its fields,
// the short connection tests against a server or the embedded file, and the
// run of the initialisation console that creates and fills a new database.
// The kind chosen in the window decides all of it, not the kind the program
// runs on, so a program running on the embedded file can set up a server.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

namespace qv {

// The drop-down texts of the two kinds.
inline constexpr const char* kStationKindServer = "PostgreSQL";
inline constexpr const char* kStationKindEmbedded = "SQLite";

// Seconds a test connection may take before the server counts as unreachable,
// so that a wrong host does not hang the window.
inline constexpr int kStationConnectTimeout = 5;

// The kinds in drop-down order.
QStringList stationKinds();
// KindServer or KindEmbedded for a drop-down text (ignoring letter case), -1
// for any other text.
int stationKindOf(const QString& kindText);
// The settings file's "dbtype" for a drop-down text: 2 the server database,
// 1 anything else.
int stationDbType(const QString& kindText);
// The drop-down text the settings file's "dbtype" stands for.
QString stationKindText(int dbType);

// The connection string of the chosen kind, built as the start-up builds it
// from the same values (so what the window tests is what the next start uses):
// the server with user and password, the local-socket login as the
// operating-system user when server or user is empty, or the embedded file
// below the program folder. Empty for an unknown kind.
QString stationConnectionString(const QString& kindText, const QString& programFolder, const QString& server,
                                const QString& user, const QString& password, const QString& databaseName);

// Whether a connection on connStr opens within the test time-out.
bool testStationConnection(const QString& connStr);

// The answers of checkStationServer.
enum StationServerState : int {
    StationUnreachable = 0, // no connection, or the catalog query failed
    StationDatabaseMissing = 1,
    StationReachable = 2, // mode 0: the server answers; mode 1: the database exists
};
// Mode 0: whether the server of connStr answers (on its maintenance
// database). Mode 1: whether it holds databaseName. For the embedded kind the
// program folder plays the server: it always answers, and the database is
// there when its file exists and opens.
int checkStationServer(const QString& connStr, const QString& databaseName, int mode);

// Runs the initialisation console on connStr: creates databaseName when it is
// missing (never over an existing one) and initialises it (tables, initial
// data, administrator). The console gets a copy of `bag` (for its program
// folder) with connStr as "DBConnStr". The console shows its
// own messages; a creation it refused gives "建立数据库:…失败，现在退出.".
// True when the database was created and initialised. Exceptions (a
// connection lost during the table step) pass to the caller, after the
// console is gone.
bool createStationDatabase(const QVariant& bag, const QString& connStr, const QString& databaseName);

} // namespace qv
