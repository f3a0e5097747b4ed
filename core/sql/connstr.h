// Connection strings: the "Key=Value;" text kept in the global bag under
// "DBconnStr", made from the run's settings and turned back into the set-up of
// a QSqlDatabase.
#pragma once

#include <QMap>
#include <QString>

class QSqlDatabase;

namespace qv {

// The run's database kind as the settings file gives it: 0 the server database
// (PostgreSQL), 1 the embedded file (SQLite).
enum DatabaseKindCode : int {
    KindServer = 0,
    KindEmbedded = 1,
};

// Folder of the embedded database below the program folder.
inline constexpr const char* kEmbeddedDbFolder = "Console/inidb";

// The file of the embedded database named `databaseName` ("qvipact") below the
// program folder.
QString embeddedDatabasePath(const QString& programFolder, const QString& databaseName);

// The connection string of the run:
//  - kind 1: the embedded file below the program folder;
//  - kind 0 with server and user: a password login on that server
//    ("host" or "host:port");
//  - kind 0 otherwise: a local-socket login as the operating-system user (a
//    server name without a user is not used).
// Values that hold ";", quotes or outer blanks are quoted, so any password
// survives the round trip through the parser.
QString makeConnectionString(int kind, const QString& programFolder, const QString& server,
                             const QString& user, const QString& password, const QString& databaseName);

// A parsed connection string.
struct ConnectionParams {
    QString driver;   // "QSQLITE" or "QPSQL"
    QString filePath; // embedded: the database file
    QString host;     // server: empty for the local socket
    int port = -1;    // server: -1 for the default port
    QString user;     // server: empty for the operating-system user
    QString password;
    QString database; // server: the database name
    bool integrated = false;
    QMap<QString, QString> values; // every key, lower-cased, with its value

    bool isEmbedded() const { return driver == QLatin1String("QSQLITE"); }
    bool isServer() const { return driver == QLatin1String("QPSQL"); }
};

// Splits "Key=Value;…" (keys case-blind, values optionally in double or single
// quotes with the quote doubled inside) and reads the provider's settings. The
// server's maintenance database "master" is PostgreSQL's "postgres".
// Throws qv::DbError when the provider is missing or unknown.
ConnectionParams parseConnectionString(const QString& connStr);

// The connection string with "Connect Timeout" set to the given seconds: how
// long opening a server connection may take before it counts as unreachable
// (the server's own default applies without it).
QString withConnectTimeout(const QString& connStr, int seconds);
// The "Connect Timeout" of parsed parameters in seconds, 0 when none is given.
int connectTimeoutOf(const ConnectionParams& params);

// Quotes a value for a connection string when it needs it.
QString quoteConnectionValue(const QString& value);

// Sets a QSqlDatabase up from parsed parameters: the embedded file is opened as
// a "file:" URI in read-write mode (never created) with a busy timeout; the
// server connection gets host, port, user, password and database.
void applyConnectionParams(const ConnectionParams& params, QSqlDatabase& db);

} // namespace qv
