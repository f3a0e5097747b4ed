/*
 * Works out the server's maintenance connection for a database's connection string and uses it to
 * ask whether a database exists or to create it. Also creates the embedded database file with its
 * folder when missing, drops every table of an open connection and runs a table script statement
 * by statement. Each statement takes effect on its own, so a failure part way leaves the earlier
 * ones done.
 */
#include "core/sql/dbcreate.h"

#include "core/sql/connstr.h"
#include "core/sql/dpo_connect.h"
#include "core/sql/sqlexec.h"
#include "core/sql/tablescript.h"
#include "core/sql/utl_sql.h"

#include <QDir>
#include <QFileInfo>

namespace qv {

QString maintenanceConnStr(const QString& connStr) {
    const ConnectionParams p = parseConnectionString(connStr);
    QString server;
    // The server part is filled in only for a login with a user name. Example: host empty, port
    // 5433 gives "localhost:5433".
    if (!p.user.isEmpty() && !p.integrated) {
        server = p.host.isEmpty() ? QStringLiteral("localhost") : p.host;
        if (p.port > 0) server += QLatin1Char(':') + QString::number(p.port);
    }
    // An integrated login passes no user, while the password is passed either way.
    const QString master = makeConnectionString(KindServer, QString(), server, p.integrated ? QString() : p.user,
                                                p.password, QStringLiteral("master"));
    // Only a positive timeout is carried over; otherwise the maintenance string gets none.
    const int timeout = connectTimeoutOf(p);
    return timeout > 0 ? withConnectTimeout(master, timeout) : master;
}

bool serverDatabaseExists(const QString& connStr, const QString& name) {
    Tdpo_connect conn(maintenanceConnStr(connStr));
    const QString sql =
        TranslateSql(QStringLiteral("SELECT * FROM sysdatabases WHERE name=:name"), conn.dialect());
    // The name is bound as a parameter rather than spliced into the text; a null or empty result
    // counts as absent.
    const RecordSetPtr rows = readSql(conn.GetConnection(), sql, {{QStringLiteral(":name"), name}});
    return rows && rows->recordCount() > 0;
}

void createServerDatabase(const QString& connStr, const QString& name) {
    Tdpo_connect conn(maintenanceConnStr(connStr));
    // Doubling embedded quotes keeps the name one identifier: a"b is sent as "a""b".
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    execBatch(conn.GetConnection(), QStringLiteral("CREATE DATABASE \"") + quoted + QLatin1Char('"'));
}

bool isEmbeddedConnStr(const QString& connStr) {
    return parseConnectionString(connStr).isEmbedded();
}

void ensureEmbeddedDatabase(const QString& connStr) {
    const ConnectionParams p = parseConnectionString(connStr);
    // Server strings and an existing file return at once; an existing file is not opened or
    // checked.
    if (!p.isEmbedded() || QFileInfo::exists(p.filePath)) return;
    // The folder comes first, as createEmbeddedDatabase needs it to exist.
    QDir().mkpath(QFileInfo(p.filePath).absolutePath());
    createEmbeddedDatabase(connStr);
}

void dropUserTables(Tdpo_connect& conn) {
    // Tables go in the order GetTableNames returns them, and drops already done stay done if a
    // later one throws.
    for (const QString& table : conn.GetTableNames()) {
        QString quoted = table;
        quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
        execSql(conn.GetConnection(), QStringLiteral("drop table \"") + quoted + QLatin1Char('"'));
    }
}

void runTableScript(Tdpo_connect& conn, const QString& script) {
    for (const QString& statement : scriptStatements(script))
        execSql(conn.GetConnection(), TranslateSql(statement, conn.dialect()));
}

} // namespace qv
