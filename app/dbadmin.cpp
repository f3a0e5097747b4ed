#include "app/dbadmin.h"

#include "core/connstr.h"
#include "core/dbcreate.h"
#include "core/dpo_connect.h"
#include "core/sqlexec.h"
#include "core/sqlitebackup.h"
#include "core/sqlnative.h"
#include "core/tablescript.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QUuid>
#include <cstdio>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <vector>

namespace qv {

namespace {

QString quoteIdent(const QString& name) {
    QString q = name;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

QString shortId() {
    return QUuid::createUuid().toString(QUuid::Id128).left(12);
}

// ---- SQLite, read directly ----

struct SqliteFile {
    sqlite3* db = nullptr;
    explicit SqliteFile(const QString& path, int flags = SQLITE_OPEN_READONLY) {
        if (!QFileInfo(path).isFile()) throw DbError(QStringLiteral("数据库文件不存在: ") + path);
        if (native::openSqlite(QFile::encodeName(path).constData(), &db, flags) != SQLITE_OK)
            throw DbError(error(path));
        sqlite3_busy_timeout(db, 5000);
    }
    ~SqliteFile() { sqlite3_close(db); }
    SqliteFile(const SqliteFile&) = delete;
    SqliteFile& operator=(const SqliteFile&) = delete;
    QString error(const QString& what) const {
        return what + QStringLiteral(": ") + QString::fromUtf8(db ? sqlite3_errmsg(db) : "out of memory");
    }
    void exec(const char* sql) const {
        if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            throw DbError(error(QString::fromUtf8(sql)));
    }
};

struct Statement {
    sqlite3_stmt* st = nullptr;
    Statement(const SqliteFile& file, const QString& sql) {
        if (sqlite3_prepare_v2(file.db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
            throw DbError(file.error(sql));
    }
    ~Statement() { sqlite3_finalize(st); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    QString text(int c) const {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)),
                                 sqlite3_column_bytes(st, c));
    }
};

QStringList sqliteTables(const SqliteFile& file) {
    QStringList names;
    Statement s(file, QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE "
                                     "'sqlite_%' ORDER BY name"));
    while (sqlite3_step(s.st) == SQLITE_ROW) names << s.text(0);
    return names;
}

QStringList sqliteColumns(const SqliteFile& file, const QString& table) {
    QStringList names;
    Statement s(file, QStringLiteral("PRAGMA table_info(") + quoteIdent(table) + QLatin1Char(')'));
    while (sqlite3_step(s.st) == SQLITE_ROW) names << s.text(1);
    return names;
}

// ---- libpq ----

struct PgResult {
    PGresult* r;
    explicit PgResult(PGresult* result) : r(result) {}
    ~PgResult() { PQclear(r); }
    PgResult(const PgResult&) = delete;
    PgResult& operator=(const PgResult&) = delete;
    QString field(int code) const { return QString::fromUtf8(PQresultErrorField(r, code)); }
};

// What the server's table scripts made of a column.
enum class Target { Text, Number, Bool, Bytes, Other };

Target targetOf(const QString& dataType) {
    const QString t = dataType.toLower();
    if (t.contains(QLatin1String("char")) || t == QLatin1String("text")) return Target::Text;
    if (t == QLatin1String("bytea")) return Target::Bytes;
    if (t == QLatin1String("boolean")) return Target::Bool;
    if (t.contains(QLatin1String("int")) || t == QLatin1String("numeric") || t == QLatin1String("real") ||
        t.startsWith(QLatin1String("double")))
        return Target::Number;
    return Target::Other;
}

struct ServerColumn {
    QString name;
    Target target;
};

QHash<QString, QList<ServerColumn>> serverColumns(const QSqlDatabase& db) {
    QHash<QString, QList<ServerColumn>> tables;
    const RecordSetPtr rows =
        readSql(db, QStringLiteral("SELECT table_name, column_name, data_type FROM information_schema.columns "
                                   "WHERE table_schema = current_schema() ORDER BY table_name, ordinal_position"));
    for (rows->first(); !rows->eof(); rows->next())
        tables[rows->value(QStringLiteral("table_name")).toString().toLower()].append(
            {rows->value(QStringLiteral("column_name")).toString(),
             targetOf(rows->value(QStringLiteral("data_type")).toString())});
    return tables;
}

// COPY's text format: backslash, tab, newline and carriage return escaped.
void appendCopyText(QByteArray& out, const char* p, qsizetype n) {
    for (qsizetype i = 0; i < n; ++i) {
        const char c = p[i];
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
}

bool validUtf8(const char* p, qsizetype n) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    (void)decoder.decode(QByteArrayView(p, n));
    return !decoder.hasError();
}

QString failureText(const QString& table, const QString& rid, const QString& column, const QString& message) {
    QString text = QStringLiteral("升级数据库失败: 表 ") + table;
    if (!rid.isEmpty()) text += QStringLiteral(", 记录 rid=") + rid;
    if (!column.isEmpty()) text += QStringLiteral(", 列 ") + column;
    return text + QStringLiteral(": ") + message;
}

// Copies one table through COPY … FROM STDIN; returns the rows sent.
qint64 copyTable(const SqliteFile& source, pg_conn* pg, const QString& table, const QStringList& sourceColumns,
                 const QList<ServerColumn>& serverCols, qint64 total, const UpgradeProgress& progress) {
    // Columns by name; the server's own spelling goes into the COPY list.
    QList<Target> targets;
    QStringList serverNames;
    int ridColumn = -1;
    for (const QString& column : sourceColumns) {
        const ServerColumn* match = nullptr;
        for (const ServerColumn& sc : serverCols)
            if (sc.name.compare(column, Qt::CaseInsensitive) == 0) match = &sc;
        if (!match)
            throw DbError(failureText(table, QString(), column, QStringLiteral("PostgreSQL的表结构中没有这一列")));
        if (column.compare(QLatin1String("rid"), Qt::CaseInsensitive) == 0) ridColumn = int(targets.size());
        targets << match->target;
        serverNames << quoteIdent(match->name);
    }
    if (targets.isEmpty()) return 0;

    QStringList selected;
    for (const QString& c : sourceColumns) selected << quoteIdent(c);
    Statement rows(source, QStringLiteral("SELECT ") + selected.join(QLatin1Char(',')) + QStringLiteral(" FROM ") +
                               quoteIdent(table));
    {
        PgResult start(PQexec(pg, (QStringLiteral("COPY ") + quoteIdent(table) + QStringLiteral(" (") +
                                   serverNames.join(QLatin1Char(',')) + QStringLiteral(") FROM STDIN"))
                                      .toUtf8()
                                      .constData()));
        if (PQresultStatus(start.r) != PGRES_COPY_IN)
            throw DbError(failureText(table, QString(), QString(), QString::fromUtf8(PQerrorMessage(pg)).trimmed()));
    }

    // The rid of every line sent, to name the row a server error points at.
    std::vector<QByteArray> rids;
    rids.reserve(size_t(total));
    QByteArray buffer;
    buffer.reserve(1 << 20);
    qint64 sent = 0;
    QString localError;
    const auto flush = [&] {
        if (buffer.isEmpty()) return true;
        const bool ok = PQputCopyData(pg, buffer.constData(), int(buffer.size())) == 1;
        buffer.clear();
        return ok;
    };
    const int ncol = int(targets.size());
    const auto ridText = [&] {
        return ridColumn >= 0 ? rows.text(ridColumn) : QString::number(sent + 1);
    };
    int rc = SQLITE_ROW;
    while (localError.isEmpty() && (rc = sqlite3_step(rows.st)) == SQLITE_ROW) {
        for (int c = 0; c < ncol && localError.isEmpty(); ++c) {
            if (c > 0) buffer += '\t';
            const int type = sqlite3_column_type(rows.st, c);
            if (type == SQLITE_NULL) {
                buffer += "\\N";
                continue;
            }
            if (type == SQLITE_FLOAT && targets[c] != Target::Text) {
                // The shortest text that reads back as the same double: money
                // kept as a double arrives with exactly its four decimals.
                buffer += QByteArray::number(sqlite3_column_double(rows.st, c), 'g', QLocale::FloatingPointShortest);
                continue;
            }
            if (type == SQLITE_INTEGER && targets[c] == Target::Bool) {
                buffer += sqlite3_column_int64(rows.st, c) != 0 ? "t" : "f";
                continue;
            }
            if (targets[c] == Target::Bytes) {
                const char* p = static_cast<const char*>(sqlite3_column_blob(rows.st, c));
                const int n = sqlite3_column_bytes(rows.st, c);
                buffer += "\\\\x";
                buffer += QByteArray::fromRawData(p ? p : "", n).toHex();
                continue;
            }
            const char* p = static_cast<const char*>(type == SQLITE_BLOB ? sqlite3_column_blob(rows.st, c)
                                                                          : sqlite3_column_text(rows.st, c));
            const int n = sqlite3_column_bytes(rows.st, c);
            if (type == SQLITE_BLOB && !validUtf8(p, n))
                localError = failureText(table, ridText(), sourceColumns[c],
                                         QStringLiteral("二进制数据不能存入文本列"));
            else
                appendCopyText(buffer, p, n);
        }
        // Read after the values: reading a number as text changes its type.
        rids.push_back(ridColumn >= 0
                           ? QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(rows.st, ridColumn)))
                           : QByteArray::number(sent + 1));
        buffer += '\n';
        ++sent;
        if (buffer.size() >= (1 << 20) && !flush()) break;
        if (progress.onRows && sent % 10000 == 0) progress.onRows(sent, total);
    }
    if (localError.isEmpty() && rc != SQLITE_DONE && rc != SQLITE_ROW)
        localError = failureText(table, QString(), QString(), source.error(table));
    if (localError.isEmpty()) flush();
    PQputCopyEnd(pg, localError.isEmpty() ? nullptr : localError.toUtf8().constData());
    PgResult end(PQgetResult(pg));
    // Drain what follows, so the connection is ready for the next statement.
    while (PGresult* more = PQgetResult(pg)) PQclear(more);
    if (!localError.isEmpty()) throw DbError(localError);
    if (PQresultStatus(end.r) != PGRES_COMMAND_OK) {
        // "COPY t, line 3, column c: …" names the line and the column.
        const QString context = end.field(PG_DIAG_CONTEXT);
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("line (\\d+)(?:, column ([^:]+))?")).match(context);
        QString rid;
        QString column;
        if (m.hasMatch()) {
            const qsizetype line = m.captured(1).toLongLong();
            if (line >= 1 && line <= qsizetype(rids.size())) rid = QString::fromUtf8(rids[size_t(line - 1)]);
            column = m.captured(2);
        }
        throw DbError(failureText(table, rid, column, end.field(PG_DIAG_MESSAGE_PRIMARY)));
    }
    if (progress.onRows) progress.onRows(sent, total);
    return sent;
}

qint64 sqliteCount(const SqliteFile& file, const QString& table) {
    Statement s(file, QStringLiteral("SELECT count(*) FROM ") + quoteIdent(table));
    if (sqlite3_step(s.st) != SQLITE_ROW) throw DbError(file.error(table));
    return sqlite3_column_int64(s.st, 0);
}

void dropServerDatabase(const QString& connStr, const QString& name) {
    closeIdleConnections();
    Tdpo_connect master(maintenanceConnStr(connStr));
    execBatch(master.GetConnection(), QStringLiteral("DROP DATABASE IF EXISTS ") + quoteIdent(name) +
                                          QStringLiteral(" WITH (FORCE)"));
}

// ---- client programs ----

struct ToolRun {
    bool ok = false;
    QString message;
};

ToolRun runTool(const QString& tool, const QStringList& args, const QString& password = QString()) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!password.isEmpty()) env.insert(QStringLiteral("PGPASSWORD"), password);
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(pgToolPath(tool), args);
    ToolRun run;
    if (!process.waitForStarted(30000)) {
        run.message = tool + QStringLiteral(": ") + process.errorString();
        return run;
    }
    process.closeWriteChannel();
    process.waitForFinished(-1);
    run.ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    run.message = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    if (!run.ok && run.message.isEmpty()) run.message = tool + QStringLiteral(": ") + process.errorString();
    return run;
}

// The connection arguments of the client programs for a server connection
// string; the password goes into the child's environment only.
QStringList connectionArgs(const ConnectionParams& p, const QString& database) {
    QStringList args{QStringLiteral("--no-password")};
    if (!p.host.isEmpty()) args << QStringLiteral("--host=") + p.host;
    if (p.port > 0) args << QStringLiteral("--port=") + QString::number(p.port);
    if (!p.integrated && !p.user.isEmpty()) args << QStringLiteral("--username=") + p.user;
    // A conninfo text, so that no database name is taken for an option.
    QString name = database;
    name.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('\''), QLatin1String("\\'"));
    args << QStringLiteral("--dbname=dbname='") + name + QLatin1Char('\'');
    return args;
}

QString tempNameBeside(const QString& file) {
    const QFileInfo info(file);
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() + QLatin1Char('.') + shortId() +
           QStringLiteral(".part");
}

bool replaceFile(const QString& from, const QString& to) {
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

} // namespace

// ---- upgrade -------------------------------------------------------------------------------------

bool serverDriverAvailable() {
    return QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL"));
}

QString upgradeLoginString(bool integrated, const QString& user, const QString& password) {
    QString s = QStringLiteral("Provider=QPSQL;");
    if (integrated) return s + QStringLiteral("Integrated Security=SSPI;Persist Security Info=False;");
    s += QStringLiteral("Persist Security Info=True;");
    if (!user.isEmpty()) s += QStringLiteral("User ID = ") + quoteConnectionValue(user) + QLatin1Char(';');
    s += password.isEmpty() ? QStringLiteral("Password=\"\";")
                            : QStringLiteral("Password=") + quoteConnectionValue(password) + QLatin1Char(';');
    // No server field: the user logs in on this machine over TCP.
    QString server = QStringLiteral("localhost");
    const int port = qEnvironmentVariableIntValue("PGPORT");
    if (port > 0) server += QLatin1Char(':') + QString::number(port);
    return s + QStringLiteral("Data Source=") + server + QLatin1Char(';');
}

bool testServerLogin(const QString& connStr) {
    if (connStr.trimmed().isEmpty()) return false;
    try {
        QString s = connStr.trimmed();
        if (!s.endsWith(QLatin1Char(';'))) s += QLatin1Char(';');
        Tdpo_connect conn(withConnectTimeout(s + QStringLiteral("Initial Catalog=master;"), 10));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void upgradeEmbeddedToServer(const QString& sqliteFile, const QString& serverConnStr,
                             const QString& scriptFolder, const UpgradeProgress& progress) {
    const ConnectionParams target = parseConnectionString(serverConnStr);
    if (!target.isServer() || target.database.isEmpty())
        throw DbError(QStringLiteral("连接字符串没有指定PostgreSQL数据库"));
    SqliteFile source(sqliteFile);
    // One read transaction: every table as it stood at one moment.
    source.exec("BEGIN");
    const QStringList tables = sqliteTables(source);

    QStringList statements;
    for (const QString& script : listMatchingFiles(scriptFolder, QLatin1String(kCreateSqlPattern))) {
        QFile f(QDir(scriptFolder).filePath(script));
        if (!f.open(QIODevice::ReadOnly)) throw DbError(QStringLiteral("无法读取表脚本 ") + f.fileName());
        statements << scriptStatements(QString::fromUtf8(f.readAll()));
    }

    closeIdleConnections();
    bool created = false;
    if (serverDatabaseExists(serverConnStr, target.database)) {
        Tdpo_connect existing(serverConnStr);
        for (const QString& t : existing.GetTableNames())
            if (tables.contains(t, Qt::CaseInsensitive)) throw UpgradeRefused(QString::fromUtf8(kDatabaseExistsText));
    } else {
        createServerDatabase(serverConnStr, target.database);
        created = true;
    }

    try {
        Tdpo_connect conn(serverConnStr);
        const QSqlDatabase db = conn.GetConnection();
        conn.BeginTrans();
        execSql(db, QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                                   "WHERE datname = current_database() AND pid <> pg_backend_pid()"));
        // Tables first and their indexes after the rows: building an index
        // once is much cheaper than keeping it up row by row.
        QStringList later;
        for (const QString& s : statements) {
            if (s.trimmed().startsWith(QLatin1String("create table"), Qt::CaseInsensitive))
                runTableScript(conn, s);
            else
                later << s;
        }
        const QHash<QString, QList<ServerColumn>> columns = serverColumns(db);
        pg_conn* pg = native::pgHandle(db);
        QList<qint64> counts;
        for (int i = 0; i < tables.size(); ++i) {
            const QString& table = tables[i];
            if (progress.onTable) progress.onTable(i, int(tables.size()), table);
            const auto found = columns.constFind(table.toLower());
            if (found == columns.constEnd())
                throw DbError(failureText(table, QString(), QString(), QStringLiteral("PostgreSQL的表结构中没有这个表")));
            const qint64 total = sqliteCount(source, table);
            counts << total;
            copyTable(source, pg, table, sqliteColumns(source, table), *found, total, progress);
        }
        for (const QString& s : later) runTableScript(conn, s);
        for (int i = 0; i < tables.size(); ++i) {
            const RecordSetPtr n = readSql(db, QStringLiteral("SELECT count(*) AS n FROM ") + quoteIdent(tables[i]));
            n->first();
            const qint64 copied = n->value(QStringLiteral("n")).toLongLong();
            if (copied != counts[i])
                throw DbError(failureText(tables[i], QString(), QString(),
                                          QStringLiteral("记录数不符 (SQLite %1, PostgreSQL %2)")
                                              .arg(counts[i])
                                              .arg(copied)));
        }
        conn.CommitTrans();
    } catch (...) {
        if (created) {
            try {
                dropServerDatabase(serverConnStr, target.database);
            } catch (...) {
            }
        }
        throw;
    }
}

// ---- backup and restore --------------------------------------------------------------------------

QString pgToolPath(const QString& tool) {
    QProcess config;
    config.start(QStringLiteral("pg_config"), {QStringLiteral("--bindir")});
    if (config.waitForFinished(10000) && config.exitCode() == 0) {
        const QString bin = QString::fromLocal8Bit(config.readAllStandardOutput()).trimmed();
        if (QFileInfo(bin + QLatin1Char('/') + tool).isExecutable()) return bin + QLatin1Char('/') + tool;
    }
    QStringList versions = QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(versions.begin(), versions.end(),
              [](const QString& a, const QString& b) { return a.toDouble() > b.toDouble(); });
    for (const QString& v : versions) {
        const QString path = QStringLiteral("/usr/lib/postgresql/") + v + QStringLiteral("/bin/") + tool;
        if (QFileInfo(path).isExecutable()) return path;
    }
    const QString onPath = QStandardPaths::findExecutable(tool);
    return onPath.isEmpty() ? tool : onPath;
}

void dumpServerDatabase(const QString& connStr, const QString& file) {
    const ConnectionParams p = parseConnectionString(connStr);
    if (!p.isServer()) throw DbError(QStringLiteral("不是PostgreSQL数据库的连接"));
    const QString temp = tempNameBeside(file);
    QStringList args{QStringLiteral("--format=custom"), QStringLiteral("--file=") + temp};
    args << connectionArgs(p, p.database);
    const ToolRun run = runTool(QStringLiteral("pg_dump"), args, p.password);
    if (!run.ok || !replaceFile(temp, file)) {
        QFile::remove(temp);
        throw DbError(run.ok ? QStringLiteral("无法写入备份文件: ") + file : run.message);
    }
}

void checkServerDump(const QString& file) {
    const ToolRun run = runTool(QStringLiteral("pg_restore"), {QStringLiteral("--list"), file});
    if (!run.ok) throw DbError(run.message);
}

void restoreServerDatabase(const QString& connStr, const QString& file) {
    checkServerDump(file);
    const ConnectionParams p = parseConnectionString(connStr);
    if (!p.isServer()) throw DbError(QStringLiteral("不是PostgreSQL数据库的连接"));
    const QString name = p.database;
    const QString fresh = QString(name + QStringLiteral("_restore_") + shortId()).left(63);
    closeIdleConnections();
    createServerDatabase(connStr, fresh);
    QStringList args{QStringLiteral("--no-owner"), QStringLiteral("--no-privileges"),
                     QStringLiteral("--exit-on-error"), QStringLiteral("--single-transaction")};
    args << connectionArgs(p, fresh) << file;
    const ToolRun run = runTool(QStringLiteral("pg_restore"), args, p.password);
    if (!run.ok) {
        try {
            dropServerDatabase(connStr, fresh);
        } catch (...) {
        }
        throw DbError(run.message);
    }
    const QString old = QString(name + QStringLiteral("_old_") + shortId()).left(63);
    Tdpo_connect master(maintenanceConnStr(connStr));
    const QSqlDatabase db = master.GetConnection();
    const auto endSessions = [&](const QString& database) {
        execSql(db,
                QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = :name "
                               "AND pid <> pg_backend_pid()"),
                {{QStringLiteral(":name"), database}});
    };
    try {
        endSessions(name);
        execBatch(db, QStringLiteral("ALTER DATABASE ") + quoteIdent(name) + QStringLiteral(" RENAME TO ") +
                          quoteIdent(old));
    } catch (...) {
        try {
            dropServerDatabase(connStr, fresh);
        } catch (...) {
        }
        throw;
    }
    try {
        execBatch(db, QStringLiteral("ALTER DATABASE ") + quoteIdent(fresh) + QStringLiteral(" RENAME TO ") +
                          quoteIdent(name));
    } catch (...) {
        execBatch(db, QStringLiteral("ALTER DATABASE ") + quoteIdent(old) + QStringLiteral(" RENAME TO ") +
                          quoteIdent(name));
        try {
            dropServerDatabase(connStr, fresh);
        } catch (...) {
        }
        throw;
    }
    execBatch(db, QStringLiteral("DROP DATABASE ") + quoteIdent(old) + QStringLiteral(" WITH (FORCE)"));
}

bool isProgramSqliteFile(const QString& file) {
    try {
        SqliteFile f(file);
        const QStringList tables = sqliteTables(f);
        for (const char* required : {"sm_opr", "sm_subsystem", "sm_pgm", "sm_opr_subsystem"})
            if (!tables.contains(QLatin1String(required), Qt::CaseInsensitive)) return false;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void restoreEmbeddedDatabase(const QString& backupFile, const QString& target) {
    if (!isProgramSqliteFile(backupFile)) throw DbError(QStringLiteral("不是本系统的数据库备份文件: ") + backupFile);
    const QString temp = tempNameBeside(target);
    // The connections kept open on the old file would keep its log from
    // being folded in and removed.
    closeIdleConnections();
    try {
        backupSqliteDatabase(backupFile, temp);
        // What the old file's log holds goes into the old file, and the log
        // goes: a log left beside the new file would be read as its own.
        if (QFileInfo::exists(target)) {
            SqliteFile old(target, SQLITE_OPEN_READWRITE);
            old.exec("PRAGMA wal_checkpoint(TRUNCATE)");
            old.exec("PRAGMA journal_mode=DELETE");
        }
        if (!replaceFile(temp, target)) throw DbError(QStringLiteral("无法替换数据库文件: ") + target);
    } catch (...) {
        QFile::remove(temp);
        throw;
    }
}

} // namespace qv
