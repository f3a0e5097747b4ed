// The database work of the initialisation console, free of windows: the
// server database made when it is missing, every table dropped and made again
// from the table scripts. Nothing runs in a transaction: each statement takes
// effect at once, as the server database refuses CREATE DATABASE inside one.
#pragma once

#include <QString>
#include <QStringList>

class Tdpo_connect;

namespace qv {

// The connection string of the server's maintenance database ("master", which
// the connection layer opens as PostgreSQL's "postgres") for the connection
// string of a database on that server, with the same connect timeout.
QString maintenanceConnStr(const QString& connStr);

// Whether the server of connStr holds a database of that name (asked on the
// maintenance database through the catalog the dialect names).
bool serverDatabaseExists(const QString& connStr, const QString& name);
// Creates the database on the server of connStr; throws qv::DbError.
void createServerDatabase(const QString& connStr, const QString& name);

// Whether connStr names the embedded database file.
bool isEmbeddedConnStr(const QString& connStr);
// Creates the embedded database file of connStr when it does not exist yet,
// with its folder.
void ensureEmbeddedDatabase(const QString& connStr);

// Drops every user table of the connected database.
void dropUserTables(Tdpo_connect& conn);
// Runs the statements of one table script (see scriptStatements), each in the
// connection's own dialect; the first failing statement throws.
void runTableScript(Tdpo_connect& conn, const QString& script);

} // namespace qv
