#include "app/dbadmin.h"

#include "core/sql/connstr.h"
#include "core/sql/dbcause.h"
#include "core/sql/dbcreate.h"
#include "core/sql/dpo_connect.h"
#include "core/sql/schemaupdate.h"
#include "core/sql/sqlbind.h"
#include "core/sql/sqldialect.h"
#include "core/sql/sqlexec.h"
#include "core/sql/sqlitebackup.h"
#include "core/sql/sqlitemoney.h"
#include "core/sql/sqlnative.h"
#include "core/sql/sqltokens.h"
#include "core/sql/tablescript.h"
#include "core/utl_public.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QUuid>
#include <csignal>
#include <cstdio>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <sys/prctl.h>
#include <unistd.h>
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
            throw failure(path);
        sqlite3_busy_timeout(db, 5000);
    }
    // An empty database in memory.
    struct InMemory {};
    explicit SqliteFile(InMemory) {
        if (native::openSqlite(":memory:", &db,
                               SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_MEMORY) != SQLITE_OK)
            throw failure(QStringLiteral(":memory:"));
    }
    ~SqliteFile() { sqlite3_close(db); }
    SqliteFile(const SqliteFile&) = delete;
    SqliteFile& operator=(const SqliteFile&) = delete;
    // SQLite's last failure, in the program's words, after what it was at.
    DbFailure failure(const QString& what) const { return failure(what, sqliteError(db)); }
    static DbFailure failure(const QString& what, const DbFailure& e) {
        return DbFailure(what + QStringLiteral(": ") + e.message(), e.cause());
    }
    QString error(const QString& what) const { return failure(what).message(); }
    void exec(const char* sql) const {
        try {
            native::execSqlite(db, sql);
        } catch (const DbFailure& e) {
            throw failure(QString::fromUtf8(sql), e);
        }
    }
    // A statement of the file, compiled; a failure names the statement.
    native::SqliteStatement statement(const QString& sql) const {
        try {
            return native::SqliteStatement(db, sql);
        } catch (const DbFailure& e) {
            throw failure(sql, e);
        }
    }
};

QStringList sqliteTables(const SqliteFile& file) {
    QStringList names;
    const native::SqliteStatement s = file.statement(QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' ORDER BY name"));
    while (s.step())
        names << s.text(0);
    return names;
}

QStringList sqliteColumns(const SqliteFile& file, const QString& table) {
    QStringList names;
    const native::SqliteStatement s =
        file.statement(QStringLiteral("PRAGMA table_info(") + quoteIdent(table) + QLatin1Char(')'));
    while (s.step())
        names << s.text(1);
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

// COPY's text format: backslash, tab, newline and carriage return escaped;
// the runs between them appended whole.
void appendCopyText(QByteArray& out, const char* p, qsizetype n) {
    qsizetype plain = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char* escaped;
        switch (p[i]) {
        case '\\':
            escaped = "\\\\";
            break;
        case '\t':
            escaped = "\\t";
            break;
        case '\n':
            escaped = "\\n";
            break;
        case '\r':
            escaped = "\\r";
            break;
        default:
            continue;
        }
        out.append(p + plain, i - plain);
        out.append(escaped, 2);
        plain = i + 1;
    }
    out.append(p + plain, n - plain);
}

// An amount of ten-thousandths as its exact decimal text ("-12.3400").
void appendAmount(QByteArray& out, std::int64_t raw) {
    const std::uint64_t magnitude = raw < 0 ? 0 - std::uint64_t(raw) : std::uint64_t(raw);
    char text[32];
    const int n = std::snprintf(text, sizeof text, "%s%llu.%04llu", raw < 0 ? "-" : "",
                                static_cast<unsigned long long>(magnitude / 10000),
                                static_cast<unsigned long long>(magnitude % 10000));
    out.append(text, n);
}

bool validUtf8(const char* p, qsizetype n) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    (void)decoder.decode(QByteArrayView(p, n));
    return !decoder.hasError();
}

// The cause of a server's refusal in the program's words, the server's own
// text after it for the record.
QString serverFailure(const QString& sqlstate, const QString& message, pg_conn* pg) {
    return causeMessage(serverCause(sqlstate, pg && PQstatus(pg) == CONNECTION_BAD), message);
}

// Whether a server's refusal is about the row at hand (its values or keys),
// rather than the connection or the server.
bool rowAtFault(const QString& sqlstate) {
    return sqlstate.startsWith(QLatin1String("22")) || sqlstate.startsWith(QLatin1String("23"));
}

constexpr const char* kUpgradeFailed = "升级数据库失败: ";

QString failureText(const QString& table, const QString& rid, const QString& column, const QString& message) {
    if (table.isEmpty()) return QString::fromUtf8(kUpgradeFailed) + message;
    QString text = QString::fromUtf8(kUpgradeFailed) + QStringLiteral("表 ") + table;
    if (!rid.isEmpty()) text += QStringLiteral(", 记录 rid=") + rid;
    if (!column.isEmpty()) text += QStringLiteral(", 列 ") + column;
    return text + QStringLiteral(": ") + message;
}

// Copies one table through COPY … FROM STDIN; returns the rows sent. A
// money cell that reads as empty goes as Null and is added to `emptied`.
qint64 copyTable(const SqliteFile& source, pg_conn* pg, const QString& table, const QStringList& sourceColumns,
                 const QList<ServerColumn>& serverCols, qint64 total, const UpgradeProgress& progress,
                 QStringList& emptied) {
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
    const native::SqliteStatement rows =
        source.statement(QStringLiteral("SELECT ") + selected.join(QLatin1Char(',')) +
                         QStringLiteral(" FROM ") + quoteIdent(table));
    sqlite3_stmt* const st = rows.get();
    {
        PgResult start(PQexec(pg, (QStringLiteral("COPY ") + quoteIdent(table) + QStringLiteral(" (") +
                                   serverNames.join(QLatin1Char(',')) + QStringLiteral(") FROM STDIN"))
                                      .toUtf8()
                                      .constData()));
        if (PQresultStatus(start.r) != PGRES_COPY_IN)
            throw DbError(failureText(
                table, QString(), QString(),
                serverFailure(start.field(PG_DIAG_SQLSTATE), QString::fromUtf8(PQerrorMessage(pg)), pg)));
    }

    // The rid of every line sent, to name the row a server error points at:
    // their texts one after another, and where each ends.
    QByteArray rids;
    std::vector<qsizetype> ridEnds;
    ridEnds.reserve(size_t(total));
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
    // Money of the embedded database is a count of ten-thousandths; the
    // server takes the amount.
    std::vector<bool> money;
    for (int c = 0; c < ncol; ++c)
        money.push_back(targets[c] == Target::Number &&
                        sqlitemoney::isTenThousandths(sqlite3_column_decltype(st, c)));
    const auto ridText = [&] { return ridColumn >= 0 ? rows.text(ridColumn) : QString::number(sent + 1); };
    // The next row; a failure to read it ends the copy with its text.
    const auto nextRow = [&] {
        try {
            return rows.step();
        } catch (const DbFailure& e) {
            localError = failureText(table, QString(), QString(), SqliteFile::failure(table, e).message());
            return false;
        }
    };
    while (localError.isEmpty() && nextRow()) {
        for (int c = 0; c < ncol && localError.isEmpty(); ++c) {
            if (c > 0) buffer += '\t';
            const int type = sqlite3_column_type(st, c);
            if (type == SQLITE_NULL) {
                buffer += "\\N";
                continue;
            }
            if (money[size_t(c)]) {
                // A cell the conversion of an earlier version's file kept as
                // it stood (text, bytes) reads as empty in every window: so it
                // arrives, instead of stopping the upgrade at a row no window
                // shows.
                if (const std::optional<std::int64_t> raw = sqlitemoney::cellRaw(sqlite3_column_value(st, c))) {
                    appendAmount(buffer, *raw);
                } else {
                    buffer += "\\N";
                    emptied << QStringLiteral("表 ") + table + QStringLiteral(", 记录 rid=") + ridText() +
                                   QStringLiteral(", 列 ") + sourceColumns[c];
                }
                continue;
            }
            if (type == SQLITE_FLOAT && targets[c] != Target::Text) {
                // The shortest text that reads back as the same double: money
                // kept as a double arrives with exactly its four decimals.
                buffer +=
                    QByteArray::number(sqlite3_column_double(st, c), 'g', QLocale::FloatingPointShortest);
                continue;
            }
            if (type == SQLITE_INTEGER && targets[c] == Target::Bool) {
                buffer += sqlite3_column_int64(st, c) != 0 ? "t" : "f";
                continue;
            }
            if (targets[c] == Target::Bytes) {
                const char* p = static_cast<const char*>(sqlite3_column_blob(st, c));
                const int n = sqlite3_column_bytes(st, c);
                buffer += "\\\\x";
                buffer += QByteArray::fromRawData(p ? p : "", n).toHex();
                continue;
            }
            const char* p = static_cast<const char*>(type == SQLITE_BLOB ? sqlite3_column_blob(st, c)
                                                                         : sqlite3_column_text(st, c));
            const int n = sqlite3_column_bytes(st, c);
            if (type == SQLITE_BLOB && !validUtf8(p, n))
                localError = failureText(table, ridText(), sourceColumns[c],
                                         QStringLiteral("二进制数据不能存入文本列"));
            else
                appendCopyText(buffer, p, n);
        }
        // Read after the values: reading a number as text changes its type.
        if (ridColumn >= 0)
            rids.append(reinterpret_cast<const char*>(sqlite3_column_text(st, ridColumn)),
                        sqlite3_column_bytes(st, ridColumn));
        else
            rids.append(QByteArray::number(sent + 1));
        ridEnds.push_back(rids.size());
        buffer += '\n';
        ++sent;
        if (buffer.size() >= (1 << 20) && !flush()) break;
        if (progress.onRows && sent % 10000 == 0) progress.onRows(sent, total);
    }
    if (localError.isEmpty()) flush();
    PQputCopyEnd(pg, localError.isEmpty() ? nullptr : localError.toUtf8().constData());
    PgResult end(PQgetResult(pg));
    // Drain what follows, so the connection is ready for the next statement.
    while (PGresult* more = PQgetResult(pg)) PQclear(more);
    if (!localError.isEmpty()) throw DbError(localError);
    if (PQresultStatus(end.r) != PGRES_COMMAND_OK) {
        // "COPY t, line 3, column c: …" names the line and the column, but
        // only a refusal of the row's values is the row's fault: the line of a
        // connection ended meanwhile is just the one that was on its way.
        const QString sqlstate = end.field(PG_DIAG_SQLSTATE);
        const QString context = end.field(PG_DIAG_CONTEXT);
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("line (\\d+)(?:, column ([^:]+))?")).match(context);
        QString rid;
        QString column;
        if (m.hasMatch() && rowAtFault(sqlstate)) {
            const qsizetype line = m.captured(1).toLongLong();
            if (line >= 1 && line <= qsizetype(ridEnds.size())) {
                const qsizetype from = line > 1 ? ridEnds[size_t(line - 2)] : 0;
                rid = QString::fromUtf8(rids.mid(from, ridEnds[size_t(line - 1)] - from));
            }
            column = m.captured(2);
        }
        throw DbError(failureText(
            table, rid, column,
            serverFailure(sqlstate,
                          end.r ? end.field(PG_DIAG_MESSAGE_PRIMARY) : QString::fromUtf8(PQerrorMessage(pg)),
                          pg)));
    }
    if (progress.onRows) progress.onRows(sent, total);
    return sent;
}

qint64 sqliteCount(const SqliteFile& file, const QString& table) {
    const native::SqliteStatement s =
        file.statement(QStringLiteral("SELECT count(*) FROM ") + quoteIdent(table));
    bool row = false;
    try {
        row = s.step();
    } catch (const DbFailure& e) {
        throw DbError(SqliteFile::failure(table, e).message());
    }
    if (!row) throw DbError(file.error(table));
    return sqlite3_column_int64(s.get(), 0);
}

// The comment of a database the upgrade made, until its rows are in.
constexpr const char* kUnfinishedUpgrade = "qvipact: upgrade unfinished";

bool unfinishedUpgrade(const QString& connStr, const QString& name) {
    Tdpo_connect master(maintenanceConnStr(connStr));
    const RecordSetPtr r =
        readSql(master.GetConnection(),
                QStringLiteral("SELECT shobj_description(oid, 'pg_database') AS note FROM pg_database WHERE "
                               "datname = :name"),
                {{QStringLiteral(":name"), name}});
    r->first();
    return !r->eof() && r->value(0).toString() == QLatin1String(kUnfinishedUpgrade);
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
    QString message; // what the tool wrote to its error output
    QString output;
};

ToolRun runTool(const QString& tool, const QStringList& args, const QString& password = QString()) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!password.isEmpty()) env.insert(QStringLiteral("PGPASSWORD"), password);
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    // The tool dies with the program: a restore left running after the
    // program was killed would go on filling a database nobody checks.
    const pid_t parent = getpid();
    process.setChildProcessModifier([parent] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) ::_exit(127);
    });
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
    run.output = QString::fromLocal8Bit(process.readAllStandardOutput());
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

bool replaceFile(const QString& from, const QString& to) {
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// What a tool said, after the program's own words: the cause in the
// program's words, the tool's own text after it.
QString toolDetail(const ToolRun& run, DbCause unknown = DbCause::Other) {
    if (run.message.isEmpty()) return QString();
    const DbCause cause = clientTextCause(run.message);
    return QStringLiteral("（") + causeMessage(cause == DbCause::Other ? unknown : cause, run.message) +
           QStringLiteral("）");
}

// What a database of the program holds: every table its table scripts make,
// with their columns, by lower-cased name.
using Schema = QMap<QString, QSet<QString>>;

Schema programSchema(const QString& scriptFolder) {
    Schema schema;
    for (const ScriptSchema::Column& c : readScriptSchema(scriptFolder).columns)
        schema[c.table.toLower()].insert(c.name.toLower());
    if (schema.isEmpty())
        throw DbError(QStringLiteral("找不到表脚本，无法检查备份文件: ") + QDir::toNativeSeparators(scriptFolder));
    return schema;
}

// The names of a list of tables as a schema of tables without columns.
Schema tablesOnly(const QStringList& tables) {
    Schema s;
    for (const QString& t : tables)
        s.insert(t.toLower(), {});
    return s;
}

// The first few causes of a refusal and their number.
QString firstCauses(const QStringList& causes) {
    constexpr int kNamed = 5;
    QString text = causes.mid(0, kNamed).join(QStringLiteral("、"));
    if (causes.size() > kNamed) text += QStringLiteral(" 等");
    return text + QStringLiteral("，共%1项").arg(causes.size());
}

// What `found` lacks of the program's tables (and, with columns, of their
// columns), in the program's words: the first few and their number; empty
// when nothing is missing.
QString missingFromSchema(const Schema& wanted, const Schema& found, bool columns) {
    QStringList missing;
    for (auto t = wanted.cbegin(); t != wanted.cend(); ++t) {
        const auto have = found.constFind(t.key());
        if (have == found.cend()) {
            missing << QStringLiteral("表 ") + t.key();
            continue;
        }
        if (!columns) continue;
        QStringList names(t.value().cbegin(), t.value().cend());
        names.sort();
        for (const QString& c : names)
            if (!have->contains(c)) missing << QStringLiteral("列 ") + t.key() + QLatin1Char('.') + c;
    }
    return missing.isEmpty() ? QString() : QStringLiteral("缺少") + firstCauses(missing);
}

// How a database makes the program's tables beyond the names of tables and
// columns, read from a catalog in one way for the database at hand and for
// one the table scripts have just made (through the dialect, as the table
// step makes them), so that the two compare.
struct Make {
    // By "table.column": the declared type, and what gives the column a value
    // the program did not write (on the server: its default, generation or
    // identity).
    QHash<QString, QString> types, values;
    // By table: what it is made with that acts on its rows beyond its columns
    // (the embedded file's conflict clauses, the server's unlogged tables).
    QHash<QString, QString> tables;
    // What acts on rows or on the statements beside the tables (triggers,
    // views, rules, functions …), in the program's words.
    QSet<QString> objects;
};

QString objectText(const QString& kind, const QString& name) {
    static const QHash<QString, QString> words{
        {QStringLiteral("trigger"), QStringLiteral("触发器")},
        {QStringLiteral("event trigger"), QStringLiteral("事件触发器")},
        {QStringLiteral("rule"), QStringLiteral("规则")},
        {QStringLiteral("view"), QStringLiteral("视图")},
        {QStringLiteral("materialized view"), QStringLiteral("物化视图")},
        {QStringLiteral("function"), QStringLiteral("函数")},
        {QStringLiteral("operator"), QStringLiteral("运算符")},
        {QStringLiteral("extension"), QStringLiteral("扩展")},
        {QStringLiteral("foreign key"), QStringLiteral("外键")},
    };
    return words.value(kind, kind) + QLatin1Char(' ') + name;
}

// A declared type as compared: letter case and blanks aside, and a text type
// without its length. Earlier table scripts gave some texts other lengths,
// and the databases they made keep them (the schema step adds columns, it
// changes none); a text's length holds no row's value otherwise.
QString typeKey(const QString& type) {
    static const QRegularExpression blank(QStringLiteral("\\s"));
    QString t = type.toLower();
    t.remove(blank);
    static const QRegularExpression sizedText(
        QStringLiteral("^(varchar|nvarchar|char|nchar|charactervarying|character)\\(\\d+\\)$"));
    const QRegularExpressionMatch m = sizedText.match(t);
    return m.hasMatch() ? m.captured(1) : t;
}

// Where `found` is made otherwise than the table scripts make a database
// (`scripts`), in the program's words: what acts on rows or statements beside
// the tables that the scripts do not make, wherever it is (one on a table of
// no concern of the program acts as well), then for each of the program's
// tables its clauses, and each column's type and where its value comes from
// (more tables, and more columns of the program's tables, are not looked at:
// the program neither reads nor writes them by their type). A money column of
// an earlier version's embedded file, which holds the amounts themselves, is
// the program's: the program converts it when it opens the file.
QStringList madeOtherwise(const Schema& wanted, const Make& scripts, const Make& found) {
    QStringList causes;
    for (const QString& o : found.objects)
        if (!scripts.objects.contains(o)) causes << QStringLiteral("表脚本没有的") + o;
    causes.sort();
    for (auto t = wanted.cbegin(); t != wanted.cend(); ++t) {
        const QString want = scripts.tables.value(t.key());
        const QString have = found.tables.value(t.key());
        if (have != want)
            causes << (have.isEmpty() ? QStringLiteral("表 %1 缺少表脚本的 %2").arg(t.key(), want)
                                      : QStringLiteral("表 %1 带有表脚本没有的 %2").arg(t.key(), have));
        QStringList names(t.value().cbegin(), t.value().cend());
        names.sort();
        for (const QString& c : names) {
            const QString key = t.key() + QLatin1Char('.') + c;
            const auto type = found.types.constFind(key);
            if (type == found.types.cend()) continue;
            const QString wantType = scripts.types.value(key);
            const bool earlierMoney = sqlitemoney::isTenThousandths(wantType.toUtf8().constData()) &&
                                      sqlitemoney::isLegacyMoney(type->toUtf8().constData());
            if (typeKey(*type) != typeKey(wantType) && !earlierMoney)
                causes << (type->isEmpty()
                               ? QStringLiteral("列 %1 缺少类型 %2").arg(key, wantType)
                               : QStringLiteral("列 %1 的类型是 %2 而不是 %3").arg(key, *type, wantType));
            else if (found.values.value(key) != scripts.values.value(key))
                causes << QStringLiteral("列 %1 的默认值与表脚本不同").arg(key);
        }
    }
    return causes;
}

// ---- the embedded file's make ----

// The conflict clauses of a table's definition ("ON CONFLICT REPLACE"): a
// REPLACE deletes the rows in the way of a write, an IGNORE drops the write
// without a word.
QString conflictClauses(const QString& createSql) {
    QStringList words;
    for (const sqltok::Token& t : sqltok::tokenize(createSql))
        if (t.kind == sqltok::Token::Word) words << t.text.toUpper();
    QStringList clauses;
    for (qsizetype i = 1; i + 1 < words.size(); ++i)
        if (words[i] == QLatin1String("CONFLICT") && words[i - 1] == QLatin1String("ON"))
            clauses << QStringLiteral("ON CONFLICT ") + words[i + 1];
    return clauses.join(QLatin1Char(' '));
}

// What the file makes of its tables; a default of the embedded file is a
// constant and runs nothing, so only its type is read.
Make sqliteMake(const SqliteFile& file) {
    Make make;
    {
        const native::SqliteStatement s = file.statement(QStringLiteral(
            "SELECT m.name, m.sql, c.name, c.type FROM sqlite_master m JOIN pragma_table_info(m.name) c "
            "WHERE m.type = 'table' AND m.name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"));
        while (s.step()) {
            const QString table = s.text(0).toLower();
            if (!make.tables.contains(table)) make.tables.insert(table, conflictClauses(s.text(1)));
            make.types.insert(table + QLatin1Char('.') + s.text(2).toLower(), s.text(3));
        }
    }
    const native::SqliteStatement s = file.statement(
        QStringLiteral("SELECT type, name FROM sqlite_master WHERE type IN ('trigger', 'view')"));
    while (s.step())
        make.objects.insert(objectText(s.text(0), s.text(1)));
    return make;
}

// What the table scripts make on the embedded database: made in memory,
// statement by statement through the dialect, as the table step makes them.
Make embeddedScriptsMake(const QString& scriptFolder) {
    SqliteFile memory{SqliteFile::InMemory{}};
    const SqlDialect& dialect = SqlDialect::forKind(KindEmbedded);
    for (const QString& statement : folderStatements(scriptFolder))
        memory.exec(dialect.translate(statement).toUtf8().constData());
    return sqliteMake(memory);
}

// ---- the server database's make ----

// Every column of the tables of a schema: its type, where a value comes
// from without the program, and the table's persistence.
constexpr const char* kServerColumnsSql =
    "SELECT c.relname::text, a.attname::text, pg_catalog.format_type(a.atttypid, a.atttypmod), "
    "pg_catalog.concat_ws(' ', CASE WHEN a.attgenerated <> '' THEN 'GENERATED' END, "
    "pg_catalog.pg_get_expr(d.adbin, d.adrelid), "
    "CASE WHEN a.attidentity <> '' THEN 'IDENTITY' END), c.relpersistence::text "
    "FROM pg_catalog.pg_class c JOIN pg_catalog.pg_attribute a ON a.attrelid = c.oid "
    "LEFT JOIN pg_catalog.pg_attrdef d ON d.adrelid = c.oid AND d.adnum = a.attnum "
    "WHERE c.relnamespace = (SELECT oid FROM pg_catalog.pg_namespace WHERE nspname = :schema) "
    "AND c.relkind IN ('r', 'p', 'f') AND a.attnum > 0 AND NOT a.attisdropped";

// What acts on rows or on statements beside the tables: triggers (a trigger
// function among them), event triggers (the login's schema step runs DDL),
// rules, views, functions and operators of the database's own (one that
// matches a call's argument types more closely than the server's own is
// taken in its place), extensions (what they bring can do all the rest), and
// foreign keys (their actions change the rows of the table that holds them).
// The system's own schemas hold none of the database's.
constexpr const char* kServerObjectsSql =
    "SELECT 'trigger', t.tgname::text, c.relname::text FROM pg_catalog.pg_trigger t "
    "JOIN pg_catalog.pg_class c ON c.oid = t.tgrelid WHERE NOT t.tgisinternal "
    "UNION ALL SELECT 'event trigger', evtname::text, '' FROM pg_catalog.pg_event_trigger "
    "UNION ALL SELECT 'rule', rulename::text, tablename::text FROM pg_catalog.pg_rules "
    "WHERE schemaname NOT IN ('pg_catalog', 'information_schema') "
    "UNION ALL SELECT CASE c.relkind WHEN 'v' THEN 'view' ELSE 'materialized view' END, c.relname::text, '' "
    "FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
    "WHERE c.relkind IN ('v', 'm') AND n.nspname NOT IN ('pg_catalog', 'information_schema') "
    "UNION ALL SELECT 'function', p.proname::text, '' FROM pg_catalog.pg_proc p "
    "JOIN pg_catalog.pg_namespace n ON n.oid = p.pronamespace "
    "WHERE n.nspname NOT IN ('pg_catalog', 'information_schema') AND NOT EXISTS (SELECT 1 FROM "
    "pg_catalog.pg_depend e WHERE e.classid = 'pg_catalog.pg_proc'::regclass AND e.objid = p.oid AND "
    "e.deptype = 'e') "
    "UNION ALL SELECT 'operator', o.oprname::text, '' FROM pg_catalog.pg_operator o "
    "JOIN pg_catalog.pg_namespace n ON n.oid = o.oprnamespace "
    "WHERE n.nspname NOT IN ('pg_catalog', 'information_schema') AND NOT EXISTS (SELECT 1 FROM "
    "pg_catalog.pg_depend e WHERE e.classid = 'pg_catalog.pg_operator'::regclass AND e.objid = o.oid AND "
    "e.deptype = 'e') "
    "UNION ALL SELECT 'extension', extname::text, '' FROM pg_catalog.pg_extension "
    "UNION ALL SELECT 'foreign key', k.conname::text, c.relname::text FROM pg_catalog.pg_constraint k "
    "JOIN pg_catalog.pg_class c ON c.oid = k.conrelid WHERE k.contype = 'f' "
    "AND c.relnamespace = (SELECT oid FROM pg_catalog.pg_namespace WHERE nspname = :schema)";

// The schema the connection's statements work in, as the program's sessions
// find it; from then on, until the transaction the connection is in ends,
// its statements see the system's own names only, so that no function or
// operator of the database's own is taken for the system's while it is
// checked.
QString sessionSchema(const QSqlDatabase& db) {
    const RecordSetPtr r = readSql(db, QStringLiteral("SELECT pg_catalog.current_schema()"));
    r->first();
    const QString schema = r->value(0).toString();
    execSql(db, QStringLiteral("SET LOCAL search_path TO pg_catalog"));
    return schema;
}

// What the server database makes of the tables of `schema` (sessionSchema);
// a foreign key counts on the program's tables only.
Make serverMake(const QSqlDatabase& db, const QString& schema, const Schema& wanted) {
    Make make;
    const SqlParams inSchema{{QStringLiteral(":schema"), schema}};
    const RecordSetPtr columns = readSql(db, QString::fromUtf8(kServerColumnsSql), inSchema);
    for (columns->first(); !columns->eof(); columns->next()) {
        const QString table = columns->value(0).toString().toLower();
        const QString key = table + QLatin1Char('.') + columns->value(1).toString().toLower();
        make.types.insert(key, columns->value(2).toString());
        make.values.insert(key, columns->value(3).toString());
        make.tables.insert(table, columns->value(4).toString() == QLatin1String("u")
                                      ? QStringLiteral("UNLOGGED")
                                      : QString());
    }
    const RecordSetPtr objects = readSql(db, QString::fromUtf8(kServerObjectsSql), inSchema);
    for (objects->first(); !objects->eof(); objects->next()) {
        const QString kind = objects->value(0).toString();
        if (kind == QLatin1String("foreign key") && !wanted.contains(objects->value(2).toString().toLower()))
            continue;
        make.objects.insert(objectText(kind, objects->value(1).toString()));
    }
    return make;
}

// Whether one of the operators (login code, stored password) can log in: a
// code, and a password as the login compares it: empty, or a cipher text
// the program's cipher made (it deciphers and enciphers back to itself).
bool operatorCanLogIn(RecordSet& operators) {
    for (operators.first(); !operators.eof(); operators.next()) {
        if (VarToTrimStr(operators.value(0)).isEmpty()) continue;
        const QString passwd = VarToTrimStr(operators.value(1));
        if (passwd.isEmpty()) return true;
        try {
            if (EncryptString(DecryptString(passwd)) == passwd) return true;
        } catch (const std::exception&) {
        }
    }
    return false;
}

constexpr const char* kNoOperator = "没有可以登录的操作员";
constexpr const char* kOperatorsSql = "SELECT code, passwd FROM sm_opr";

// The tables and columns a make holds.
Schema schemaOf(const Make& make) {
    Schema schema;
    for (auto c = make.types.cbegin(); c != make.types.cend(); ++c) {
        const qsizetype dot = c.key().indexOf(QLatin1Char('.'));
        schema[c.key().left(dot)].insert(c.key().mid(dot + 1));
    }
    return schema;
}

// Why a database (`found`) is not one of the program: what it lacks of the
// schema, what it makes otherwise than the table scripts (`scripts`), or that
// no operator can log in (`operators` reads them, once nothing else is
// wrong: no row is read from a database that may act on what is read); empty
// when it is one.
QString notAProgramDatabase(const Schema& wanted, const Make& scripts, const Make& found,
                            const std::function<RecordSetPtr()>& operators) {
    const QString missing = missingFromSchema(wanted, schemaOf(found), true);
    if (!missing.isEmpty()) return missing;
    const QStringList causes = madeOtherwise(wanted, scripts, found);
    if (!causes.isEmpty()) return firstCauses(causes);
    return operatorCanLogIn(*operators()) ? QString() : QString::fromUtf8(kNoOperator);
}

// Why an SQLite file is not the program's (see above), against what the
// table scripts make on the embedded database.
QString notAProgramSqliteFile(const SqliteFile& file, const Schema& wanted, const Make& scripts) {
    return notAProgramDatabase(wanted, scripts, sqliteMake(file), [&] {
        const RecordSetPtr rows = RecordSet::create(
            {FieldDef(QStringLiteral("code"), FieldKind::Text), FieldDef(QStringLiteral("passwd"), FieldKind::Text)});
        const native::SqliteStatement s = file.statement(QString::fromUtf8(kOperatorsSql));
        while (s.step()) {
            rows->append();
            rows->setValue(0, s.text(0));
            rows->setValue(1, s.text(1));
            rows->post();
        }
        return rows;
    });
}

// What SQLite's integrity check finds wrong (its first finding); empty when sound.
QString integrityProblem(const SqliteFile& file) {
    const native::SqliteStatement s = file.statement(QStringLiteral("PRAGMA integrity_check(1)"));
    try {
        if (!s.step()) return file.error(QStringLiteral("integrity_check"));
    } catch (const DbFailure& e) {
        return SqliteFile::failure(QStringLiteral("integrity_check"), e).message();
    }
    const QString result = s.text(0);
    return result == QLatin1String("ok") ? QString() : result;
}

// Names of the databases a server restore makes beside the program's: the
// restored one before it takes the name, the old one after.
constexpr const char* kRestoreInfix = "_restore_";
constexpr const char* kOldInfix = "_old_";

void endSessions(const QSqlDatabase& master, const QString& database) {
    execSql(master,
            QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = :name "
                           "AND pid <> pg_backend_pid()"),
            {{QStringLiteral(":name"), database}});
}

// Removes what restores of `name` that were killed left on the server: their
// databases with no session on them (one with a session belongs to a restore
// still running).
void dropLeftoverDatabases(const QString& connStr, const QString& name) {
    Tdpo_connect master(maintenanceConnStr(connStr));
    const QSqlDatabase db = master.GetConnection();
    const auto like = [&](const char* infix) {
        QString literal = name + QLatin1String(infix);
        literal.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
            .replace(QLatin1Char('%'), QLatin1String("\\%"))
            .replace(QLatin1Char('_'), QLatin1String("\\_"));
        return QVariant(literal + QLatin1Char('%'));
    };
    const RecordSetPtr left = readSql(
        db,
        QStringLiteral("SELECT d.datname FROM pg_database d WHERE (d.datname LIKE :a") +
            QLatin1String(kLikeEscape) + QStringLiteral(" OR d.datname LIKE :b") +
            QLatin1String(kLikeEscape) +
            QStringLiteral(") AND NOT EXISTS (SELECT 1 FROM pg_stat_activity a WHERE a.datname = d.datname)"),
        {{QStringLiteral(":a"), like(kRestoreInfix)}, {QStringLiteral(":b"), like(kOldInfix)}});
    for (left->first(); !left->eof(); left->next()) {
        try {
            execBatch(db, QStringLiteral("DROP DATABASE IF EXISTS ") + quoteIdent(left->value(0).toString()));
        } catch (...) {
            // Taken by a session that came just now: left for the next run.
        }
    }
}

} // namespace

// ---- upgrade -------------------------------------------------------------------------------------

bool serverDriverAvailable() {
    return QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL"));
}

QString upgradeLoginString(bool integrated, const QString& server, const QString& user,
                           const QString& password) {
    QString s = QStringLiteral("Provider=QPSQL;");
    if (integrated) return s + QStringLiteral("Integrated Security=SSPI;Persist Security Info=False;");
    s += QStringLiteral("Persist Security Info=True;");
    if (!user.isEmpty()) s += QStringLiteral("User ID = ") + quoteConnectionValue(user) + QLatin1Char(';');
    s += password.isEmpty() ? QStringLiteral("Password=\"\";")
                            : QStringLiteral("Password=") + quoteConnectionValue(password) + QLatin1Char(';');
    // No server given: this machine, over TCP.
    QString host = server;
    if (host.isEmpty()) {
        host = QStringLiteral("localhost");
        const int port = qEnvironmentVariableIntValue("PGPORT");
        if (port > 0) host += QLatin1Char(':') + QString::number(port);
    }
    return s + QStringLiteral("Data Source=") + quoteConnectionValue(host) + QLatin1Char(';');
}

QString serverLoginFailure(const QString& connStr) {
    if (connStr.trimmed().isEmpty()) return QStringLiteral("没有登录信息");
    try {
        QString s = connStr.trimmed();
        if (!s.endsWith(QLatin1Char(';'))) s += QLatin1Char(';');
        Tdpo_connect conn(withConnectTimeout(s + QStringLiteral("Initial Catalog=master;"), 10));
        return QString();
    } catch (const std::exception& e) {
        return exceptionText(e);
    }
}

QString upgradeSummaryText(const UpgradeSummary& summary) {
    const QStringList& cells = summary.emptiedAmounts;
    if (cells.isEmpty()) return QString();
    // The first few by name: a file of many would give a box no screen holds.
    constexpr qsizetype shown = 10;
    QString text = QStringLiteral("%1 个金额不是有效的金额, 已作为空值升级: ").arg(cells.size()) +
                   cells.mid(0, shown).join(QStringLiteral("; "));
    if (cells.size() > shown) text += QStringLiteral(" 等");
    return text;
}

UpgradeSummary upgradeEmbeddedToServer(const QString& sqliteFile, const QString& serverConnStr,
                                       const QString& scriptFolder, const UpgradeProgress& progress) {
    const ConnectionParams target = parseConnectionString(serverConnStr);
    if (!target.isServer() || target.database.isEmpty())
        throw DbError(QStringLiteral("连接字符串没有指定PostgreSQL数据库"));
    SqliteFile source(sqliteFile);
    // One read transaction: every table as it stood at one moment.
    source.exec("BEGIN");
    const QStringList tables = sqliteTables(source);

    const QStringList statements = folderStatements(scriptFolder);

    closeIdleConnections();
    // A database an upgrade made and never finished (the program was
    // killed) is that upgrade's leftover: it goes, and is made anew.
    if (serverDatabaseExists(serverConnStr, target.database) &&
        unfinishedUpgrade(serverConnStr, target.database))
        dropServerDatabase(serverConnStr, target.database);
    bool created = false;
    if (serverDatabaseExists(serverConnStr, target.database)) {
        Tdpo_connect existing(serverConnStr);
        for (const QString& t : existing.GetTableNames())
            if (tables.contains(t, Qt::CaseInsensitive)) throw UpgradeRefused(QString::fromUtf8(kDatabaseExistsText));
    } else {
        createServerDatabase(serverConnStr, target.database);
        created = true;
        Tdpo_connect master(maintenanceConnStr(serverConnStr));
        execBatch(master.GetConnection(), QStringLiteral("COMMENT ON DATABASE ") +
                                              quoteIdent(target.database) + QStringLiteral(" IS '") +
                                              QLatin1String(kUnfinishedUpgrade) + QLatin1Char('\''));
    }

    UpgradeSummary summary;
    try {
        Tdpo_connect conn(serverConnStr);
        const QSqlDatabase db = conn.GetConnection();
        QString current; // the table being copied
        try {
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
                current = table;
                if (progress.onTable) progress.onTable(i, int(tables.size()), table);
                const auto found = columns.constFind(table.toLower());
                if (found == columns.constEnd())
                    throw DbError(failureText(table, QString(), QString(),
                                              QStringLiteral("PostgreSQL的表结构中没有这个表")));
                const qint64 total = sqliteCount(source, table);
                counts << total;
                copyTable(source, pg, table, sqliteColumns(source, table), *found, total, progress,
                          summary.emptiedAmounts);
            }
            current.clear();
            for (const QString& s : later)
                runTableScript(conn, s);
            for (int i = 0; i < tables.size(); ++i) {
                const RecordSetPtr n =
                    readSql(db, QStringLiteral("SELECT count(*) AS n FROM ") + quoteIdent(tables[i]));
                n->first();
                const qint64 copied = n->value(QStringLiteral("n")).toLongLong();
                if (copied != counts[i])
                    throw DbError(failureText(
                        tables[i], QString(), QString(),
                        QStringLiteral("记录数不符 (SQLite %1, PostgreSQL %2)").arg(counts[i]).arg(copied)));
            }
            // The mark goes with the commit: a finished database is no leftover.
            if (created)
                execBatch(db, QStringLiteral("COMMENT ON DATABASE ") + quoteIdent(target.database) +
                                  QStringLiteral(" IS NULL"));
            conn.CommitTrans();
            return summary;
        } catch (const DbError& e) {
            // The driver's own text of a statement that failed outside the
            // copy (the connection ended, the server refused): the program's
            // words in front, and the table it was at.
            if (e.message().startsWith(QString::fromUtf8(kUpgradeFailed))) throw;
            if (causeOf(e) != DbCause::Other)
                throw DbFailure(failureText(current, QString(), QString(), e.message()), causeOf(e));
            pg_conn* pg = nullptr;
            try {
                pg = native::pgHandle(db);
            } catch (...) {
            }
            throw DbError(
                failureText(current, QString(), QString(), serverFailure(QString(), e.message(), pg)));
        }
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
    removeLeftoverParts(file);
    const QString temp = partFileBeside(file);
    // pg_dump writes into the file it finds, and keeps its permissions.
    createOwnerOnlyFile(temp);
    QStringList args{QStringLiteral("--format=custom"), QStringLiteral("--file=") + temp};
    args << connectionArgs(p, p.database);
    const ToolRun run = runTool(QStringLiteral("pg_dump"), args, p.password);
    if (!run.ok || !replaceFile(temp, file)) {
        QFile::remove(temp);
        throw DbError(
            run.ok ? QString(QStringLiteral("无法写入备份文件: ") + file)
                   : QString(QStringLiteral("备份数据库失败，没有写入备份文件 ") + file + toolDetail(run)));
    }
}

void checkServerDump(const QString& file, const QString& scriptFolder) {
    const Schema wanted = programSchema(scriptFolder);
    const ToolRun run = runTool(QStringLiteral("pg_restore"), {QStringLiteral("--list"), file});
    if (!run.ok) {
        const DbCause cause = clientTextCause(run.message);
        throw DbFailure(QString(cause == DbCause::Damaged ? QStringLiteral("备份文件已损坏，未还原: ")
                                                          : QStringLiteral("不是PostgreSQL备份文件，未还原: ")) +
                            file + toolDetail(run, DbCause::NotADatabase),
                        cause);
    }
    // "<id>; <oid> <oid> TABLE <schema> <name> <owner>": the tables the dump makes.
    QStringList tables;
    static const QRegularExpression entry(QStringLiteral("^\\d+; \\d+ \\d+ TABLE \\S+ (\\S+) "));
    for (const QString& line : run.output.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = entry.match(line);
        if (m.hasMatch()) tables << m.captured(1);
    }
    const QString missing = missingFromSchema(wanted, tablesOnly(tables), false);
    if (!missing.isEmpty())
        throw DbError(QStringLiteral("不是本系统的数据库备份文件，未还原: ") + file + QStringLiteral("（") + missing +
                      QStringLiteral("）"));
}

void restoreServerDatabase(const QString& connStr, const QString& file, const QString& scriptFolder) {
    checkServerDump(file, scriptFolder);
    const Schema wanted = programSchema(scriptFolder);
    const QStringList statements = folderStatements(scriptFolder);
    const ConnectionParams p = parseConnectionString(connStr);
    if (!p.isServer()) throw DbError(QStringLiteral("不是PostgreSQL数据库的连接"));
    const QString name = p.database;
    closeIdleConnections();
    dropLeftoverDatabases(connStr, name);
    const QString fresh = QString(name + QLatin1String(kRestoreInfix) + shortId()).left(63);
    createServerDatabase(connStr, fresh);
    const auto dropFresh = [&] {
        try {
            dropServerDatabase(connStr, fresh);
        } catch (...) {
        }
    };
    QString freshConn = RemoveInitialCatalog(connStr).trimmed();
    if (!freshConn.endsWith(QLatin1Char(';'))) freshConn += QLatin1Char(';');
    freshConn += QStringLiteral("Initial Catalog=") + quoteConnectionValue(fresh) + QLatin1Char(';');
    // What the table scripts make in a new database of this server, with its
    // extensions: made in the new database before the dump goes in, and
    // rolled back.
    Make scripts;
    try {
        Tdpo_connect made(freshConn);
        made.BeginTrans();
        for (const QString& statement : statements)
            runTableScript(made, statement);
        scripts = serverMake(made.GetConnection(), sessionSchema(made.GetConnection()), wanted);
        made.RollbackTrans();
    } catch (...) {
        dropFresh();
        throw;
    }
    QStringList args{QStringLiteral("--no-owner"), QStringLiteral("--no-privileges"),
                     QStringLiteral("--exit-on-error"), QStringLiteral("--single-transaction")};
    args << connectionArgs(p, fresh) << file;
    const ToolRun run = runTool(QStringLiteral("pg_restore"), args, p.password);
    if (!run.ok) {
        dropFresh();
        const DbCause cause = clientTextCause(run.message);
        throw DbFailure(QStringLiteral("备份文件无法还原，数据库没有改变: ") + file + toolDetail(run), cause);
    }
    // What was restored must be a database of the program before it takes
    // the program's name: its tables and columns, made as the table scripts
    // make them, and an operator who can log in.
    QString refusal;
    try {
        Tdpo_connect restored(freshConn);
        const QSqlDatabase db = restored.GetConnection();
        restored.BeginTrans(TxMode::Read);
        const QString schema = sessionSchema(db);
        refusal = notAProgramDatabase(wanted, scripts, serverMake(db, schema, wanted), [&] {
            return readSql(db, QStringLiteral("SELECT code, passwd FROM ") + quoteIdent(schema) +
                                   QStringLiteral(".sm_opr"));
        });
        restored.RollbackTrans();
    } catch (...) {
        dropFresh();
        throw;
    }
    closeIdleConnections();
    if (!refusal.isEmpty()) {
        dropFresh();
        throw DbError(QStringLiteral("不是本系统的数据库备份文件，未还原: ") + file + QStringLiteral("（") + refusal +
                      QStringLiteral("）"));
    }
    // Both names change in one transaction: at every moment a database
    // carries the program's name. A session that comes back between the end
    // of the sessions and the renames makes them fail; they are tried again.
    const QString old = QString(name + QLatin1String(kOldInfix) + shortId()).left(63);
    Tdpo_connect master(maintenanceConnStr(connStr));
    const QSqlDatabase db = master.GetConnection();
    const QString swap = QStringLiteral("ALTER DATABASE ") + quoteIdent(name) +
                         QStringLiteral(" RENAME TO ") + quoteIdent(old) +
                         QStringLiteral(";\nALTER DATABASE ") + quoteIdent(fresh) +
                         QStringLiteral(" RENAME TO ") + quoteIdent(name);
    for (int attempt = 1;; ++attempt) {
        try {
            endSessions(db, name);
            execBatch(db, swap);
            break;
        } catch (const std::exception& e) {
            if (attempt < 3) continue;
            dropFresh();
            throw DbError(QStringLiteral("数据库 ") + name +
                          QStringLiteral(" 正在被使用，无法还原，数据库没有改变: ") + exceptionText(e));
        }
    }
    // The old database is what a later restore would remove anyway.
    try {
        execBatch(db, QStringLiteral("DROP DATABASE ") + quoteIdent(old) + QStringLiteral(" WITH (FORCE)"));
    } catch (...) {
    }
}

bool isProgramSqliteFile(const QString& file, const QString& scriptFolder) {
    const Schema wanted = programSchema(scriptFolder);
    const Make scripts = embeddedScriptsMake(scriptFolder);
    if (!SqliteDialect::fileProblem(file, true).isEmpty()) return false;
    try {
        SqliteFile f(file);
        return notAProgramSqliteFile(f, wanted, scripts).isEmpty();
    } catch (const std::exception&) {
        return false;
    }
}

void restoreEmbeddedDatabase(const QString& backupFile, const QString& target, const QString& scriptFolder) {
    const Schema wanted = programSchema(scriptFolder);
    const Make scripts = embeddedScriptsMake(scriptFolder);
    const QString shown = QDir::toNativeSeparators(backupFile);
    const auto damaged = [&](const QString& cause) {
        return DbError(QStringLiteral("备份文件已损坏，未还原: ") + shown + QStringLiteral("（") + cause +
                       QStringLiteral("）"));
    };
    const auto foreign = [&](const QString& cause) {
        return DbError(QStringLiteral("不是本系统的数据库备份文件，未还原: ") + shown + QStringLiteral("（") +
                       cause + QStringLiteral("）"));
    };
    // The file as it lies: as long as its header says, a database at all.
    const QString problem = SqliteDialect::fileProblem(backupFile, true);
    if (!problem.isEmpty()) {
        if (problem.contains(QStringLiteral("损坏"))) throw damaged(problem);
        throw foreign(problem);
    }
    removeLeftoverParts(target);
    const QString temp = partFileBeside(target);
    try {
        // Filled in place: a copy made under a name of its own would not be
        // one the next restore knows as its leftover.
        try {
            copySqliteDatabaseInto(backupFile, temp);
        } catch (const DbError& e) {
            // The backup cannot be read, or the copy cannot be written beside the live file.
            if (causeOf(e) == DbCause::Damaged || causeOf(e) == DbCause::NotADatabase) throw damaged(e.message());
            throw DbFailure(QStringLiteral("未还原: ") + e.message(), causeOf(e));
        }
        // The copy, before it takes the place of the live file: whole, sound
        // page by page and index by index, and the program's.
        {
            SqliteFile copy(temp);
            const QString sound = integrityProblem(copy);
            if (!sound.isEmpty()) throw damaged(QStringLiteral("完整性检查未通过: ") + sound);
            const QString refusal = notAProgramSqliteFile(copy, wanted, scripts);
            if (!refusal.isEmpty()) throw foreign(refusal);
        }
        // The connections kept open on the old file would keep its log from
        // being folded in and removed.
        closeIdleConnections();
        // What the old file's log holds goes into the old file, and the log
        // goes: a log left beside the new file would be read as its own.
        if (QFileInfo::exists(target)) {
            SqliteFile old(target, SQLITE_OPEN_READWRITE);
            try {
                old.exec("PRAGMA wal_checkpoint(TRUNCATE)");
                old.exec("PRAGMA journal_mode=DELETE");
            } catch (const DbError& e) {
                // Another program working on the file keeps its log beside
                // it: the file is not replaced under that program, and waiting
                // does not help while it runs.
                if (causeOf(e) != DbCause::Busy) throw;
                throw DbFailure(QStringLiteral("未还原: 数据库正被其他程序使用，请先退出其他使用此数据库的程序，再还原: ") +
                                    QDir::toNativeSeparators(target),
                                DbCause::Busy);
            }
        }
        shareWithGroupOf(temp, target);
        if (!replaceFile(temp, target))
            throw DbError(QStringLiteral("无法替换数据库文件，未还原: ") + QDir::toNativeSeparators(target));
    } catch (...) {
        removePartFile(temp);
        throw;
    }
}

} // namespace qv
