/*
 * Builds and parses "Key=Value;" connection strings. makeConnectionString writes each provider's
 * keys with values escaped by quoteConnectionValue, and parseConnectionString reads them back into
 * ConnectionParams, splitting host from port and mapping catalog "master" to "postgres".
 * withConnectTimeout appends a key that connectTimeoutOf reads back, and applyConnectionParams
 * hands parsed parameters to the driver's dialect.
 */
#include "core/sql/connstr.h"

#include "core/sql/dberror.h"
#include "core/sql/sqldialect.h"

#include <QDir>
#include <QSqlDatabase>

namespace qv {

namespace {

// Yields "Key=value;", with the value quoted only when quoteConnectionValue finds it necessary.
QString keyValue(const char* key, const QString& value) {
    return QLatin1String(key) + QLatin1Char('=') + quoteConnectionValue(value) + QLatin1Char(';');
}

} // namespace

QString embeddedDatabasePath(const QString& programFolder, const QString& databaseName) {
    QString folder = programFolder;
    // Backslashes become slashes before cleanPath. For example "C:\App" with "qvipact" gives
    // "C:/App/Console/inidb/qvipact.db".
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QDir::cleanPath(folder + QLatin1Char('/') + QLatin1String(kEmbeddedDbFolder) + QLatin1Char('/') +
                           databaseName + QLatin1String(".db"));
}

QString quoteConnectionValue(const QString& value) {
    // A value needs quoting when it holds ';', starts with either quote, or has outer blanks.
    // Quoting doubles inner double quotes and wraps the value in them: `a;b` becomes `"a;b"`, and
    // `"x` becomes `"""x"`.
    const bool needs = value.contains(QLatin1Char(';')) || value.startsWith(QLatin1Char('"')) ||
                       value.startsWith(QLatin1Char('\'')) || value.trimmed() != value;
    if (!needs) return value;
    QString q = value;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

QString makeConnectionString(int kind, const QString& programFolder, const QString& server,
                             const QString& user, const QString& password, const QString& databaseName) {
    // Every kind other than KindServer gives the embedded file.
    if (kind != KindServer) {
        return QLatin1String("Provider=QSQLITE;") +
               keyValue("Data Source", embeddedDatabasePath(programFolder, databaseName)) +
               QLatin1String("Persist Security Info=False;");
    }
    // Data Source comes last, without a trailing ';'. The parser reads a final part up to the end
    // of the text.
    if (!server.isEmpty() && !user.isEmpty()) {
        QString s = QLatin1String("Provider=QPSQL;") + keyValue("Password", password) +
                    QLatin1String("Persist Security Info=False;") + keyValue("User ID", user) +
                    keyValue("Initial Catalog", databaseName) + QLatin1String("Data Source=") +
                    quoteConnectionValue(server);
        return s;
    }
    // Without both a server and a user, the server name is dropped and integrated security is
    // used.
    return QLatin1String(
               "Provider=QPSQL;Integrated Security=SSPI;Persist Security Info=False;Initial Catalog=") +
           quoteConnectionValue(databaseName);
}

ConnectionParams parseConnectionString(const QString& connStr) {
    ConnectionParams p;
    const int n = connStr.size();
    int i = 0;
    while (i < n) {
        const int eq = connStr.indexOf(QLatin1Char('='), i);
        const int semi = connStr.indexOf(QLatin1Char(';'), i);
        // A part with no '=' before its ';' is skipped. A remainder with no '=' at all ends the
        // parse.
        if (eq < 0 || (semi >= 0 && semi < eq)) {
            // A part without "=": nothing to keep.
            if (semi < 0) break;
            i = semi + 1;
            continue;
        }
        // Keys are trimmed and lower-cased. Because QMap::insert replaces the value, a repeated
        // key keeps its last value.
        const QString key = connStr.mid(i, eq - i).trimmed().toLower();
        int j = eq + 1;
        while (j < n && connStr[j].isSpace())
            ++j;
        QString value;
        // Inside quotes a doubled quote yields one quote character, and an unclosed quote takes
        // the rest of the text. Anything after the closing quote up to ';' is dropped. For example
        // Password="a""b;c" gives a"b;c.
        if (j < n && (connStr[j] == QLatin1Char('"') || connStr[j] == QLatin1Char('\''))) {
            const QChar quote = connStr[j++];
            while (j < n) {
                if (connStr[j] == quote) {
                    if (j + 1 < n && connStr[j + 1] == quote) {
                        value += quote;
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                value += connStr[j++];
            }
            const int end = connStr.indexOf(QLatin1Char(';'), j);
            i = end < 0 ? n : end + 1;
        } else {
            const int end = connStr.indexOf(QLatin1Char(';'), j);
            // Unquoted values run to the next ';' and are trimmed.
            value = connStr.mid(j, (end < 0 ? n : end) - j).trimmed();
            i = end < 0 ? n : end + 1;
        }
        // A part with an empty key, such as "=x", is dropped.
        if (!key.isEmpty()) p.values.insert(key, value);
    }

    const QString provider = p.values.value(QStringLiteral("provider")).trimmed().toUpper();
    const QString source = p.values.value(QStringLiteral("data source"));
    if (provider == QLatin1String("QSQLITE")) {
        p.driver = provider;
        p.filePath = source;
        return p;
    }
    if (provider == QLatin1String("QPSQL")) {
        p.driver = provider;
        const QString integrated = p.values.value(QStringLiteral("integrated security")).trimmed().toLower();
        // Any non-empty value other than "false" or "no", such as "SSPI" or "true", counts as
        // integrated. In that case user and password are left empty.
        p.integrated = !integrated.isEmpty() && integrated != QLatin1String("false") &&
                       integrated != QLatin1String("no");
        if (!p.integrated) {
            p.user = p.values.value(QStringLiteral("user id"));
            p.password = p.values.value(QStringLiteral("password"));
        }
        QString host = source.trimmed();
        // The last ':' or ',' splits off a port: "db.local:5433" and "db.local,5433" both give
        // host "db.local" and port 5433. A separator at position 0, or a suffix that is not a
        // number, leaves the host whole.
        const int sep = std::max(host.lastIndexOf(QLatin1Char(':')), host.lastIndexOf(QLatin1Char(',')));
        if (sep > 0) {
            bool ok = false;
            const int port = host.mid(sep + 1).trimmed().toInt(&ok);
            if (ok) {
                p.port = port;
                host = host.left(sep).trimmed();
            }
        }
        p.host = host;
        p.database = p.values.value(QStringLiteral("initial catalog"));
        if (p.database.compare(QLatin1String("master"), Qt::CaseInsensitive) == 0)
            p.database = QStringLiteral("postgres");
        return p;
    }
    // Any other provider, an empty one included, throws DbError naming the provider.
    throw DbError(QStringLiteral("连接字符串中的数据库提供程序无效: ") + provider);
}

QString withConnectTimeout(const QString& connStr, int seconds) {
    QString s = connStr;
    // A ';' is added when missing, so "A=1" becomes "A=1;Connect Timeout=30;". Since the parser
    // keeps the last repeated key, this value overrides an earlier timeout.
    if (!s.isEmpty() && !s.endsWith(QLatin1Char(';'))) s += QLatin1Char(';');
    return s + QLatin1String("Connect Timeout=") + QString::number(seconds) + QLatin1Char(';');
}

int connectTimeoutOf(const ConnectionParams& params) {
    // Missing, non-numeric and negative values all give 0.
    const int seconds = params.values.value(QStringLiteral("connect timeout")).trimmed().toInt();
    return seconds > 0 ? seconds : 0;
}

void applyConnectionParams(const ConnectionParams& params, QSqlDatabase& db) {
    SqlDialect::forDriver(params.driver).configure(params, db);
}

} // namespace qv
