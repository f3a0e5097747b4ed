/*
 * Brings an existing database up to the table scripts of a folder. readScriptSchema parses each
 * script's CREATE TABLE and CREATE INDEX statements into columns and indexes. updateSchema reads
 * the table, column and index names that the connected database reports through its dialect. It
 * keeps only what the scripts hold and the database lacks, for tables the database already has,
 * and runs those statements in one write transaction. A std::exception raised while reading names
 * or writing becomes the returned failure text.
 */
#include "core/sql/schemaupdate.h"

#include "core/sql/dberror.h"
#include "core/sql/dpo_connect.h"
#include "core/sql/sqldialect.h"
#include "core/sql/sqlexec.h"
#include "core/sql/tablescript.h"
#include "core/sql/utl_sql.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>

namespace qv {

namespace {

// The pieces of a column list at its top-level commas.
QStringList splitTopLevel(const QString& list) {
    // Depth counts open parentheses, so commas inside them do not split: "a int, b numeric(19,4),
    // primary key (a)" gives three pieces.
    QStringList out;
    int depth = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QChar c = list[i];
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            --depth;
        else if (c == QLatin1Char(',') && depth == 0) {
            out << list.mid(start, i - start).trimmed();
            start = i + 1;
        }
    }
    // The text after the last comma is the final piece; an empty list gives one empty piece, which
    // readScriptSchema drops because firstWord does not match it.
    out << list.mid(start).trimmed();
    return out;
}

// The \b keeps a column named "checked" or "unique_no" from being taken for a constraint.
bool isTableConstraint(const QString& piece) {
    static const QRegularExpression constraint(
        QStringLiteral("^(primary\\s+key|unique|constraint|foreign\\s+key|check)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return constraint.match(piece).hasMatch();
}

// Lower-cased so that names compare without case: key("Orders", "Amt") is "orders.amt", and
// key("Orders") is "orders.".
QString key(const QString& table, const QString& name = QString()) {
    return table.toLower() + QLatin1Char('.') + name.toLower();
}

} // namespace

ScriptSchema readScriptSchema(const QString& scriptFolder) {
    static const QRegularExpression createTable(
        QStringLiteral("^create\\s+table\\s+(\\w+)\\s*\\((.*)\\)$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression createIndex(
        QStringLiteral("^create\\s+(unique\\s+)?index\\s+(\\w+)\\s+on\\s+(\\w+)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression firstWord(QStringLiteral("^(\\w+)"));
    ScriptSchema schema;
    const QString folder = scriptFolder.endsWith(QLatin1Char('/')) ? scriptFolder : scriptFolder + QLatin1Char('/');
    for (const QString& name : listMatchingFiles(folder, QLatin1String(kCreateSqlPattern))) {
        QFile f(folder + name);
        // A script that cannot be opened is skipped without error.
        if (!f.open(QIODevice::ReadOnly)) continue;
        for (const QString& statement : scriptStatements(QString::fromUtf8(f.readAll()))) {
            if (const QRegularExpressionMatch t = createTable.match(statement); t.hasMatch()) {
                for (const QString& piece : splitTopLevel(t.captured(2))) {
                    const QRegularExpressionMatch w = firstWord.match(piece);
                    // The definition is the whole piece, e.g. "amt numeric(19,4) default 0", which
                    // is later appended to ALTER TABLE ADD COLUMN.
                    if (w.hasMatch() && !isTableConstraint(piece))
                        schema.columns.append({t.captured(1), w.captured(1), piece});
                }
            } else if (const QRegularExpressionMatch i = createIndex.match(statement); i.hasMatch()) {
                schema.indexes.append({i.captured(3), i.captured(2), statement});
            }
        }
    }
    return schema;
}

SchemaUpdate updateSchema(Tdpo_connect& conn, const QString& scriptFolder) {
    SchemaUpdate update;
    const ScriptSchema schema = readScriptSchema(scriptFolder);
    const QSqlDatabase db = conn.GetConnection();
    const SqlDialect& dialect = conn.dialect();
    try {
        QSet<QString> tables, columns, indexes;
        const RecordSetPtr cols = readSql(db, dialect.columnNamesSql());
        for (cols->first(); !cols->eof(); cols->next()) {
            const QString table = cols->value(0).toString();
            // A table counts as present only through the rows this query returns for it.
            tables.insert(key(table));
            columns.insert(key(table, cols->value(1).toString()));
        }
        const RecordSetPtr idx = readSql(db, dialect.indexNamesSql());
        for (idx->first(); !idx->eof(); idx->next())
            indexes.insert(idx->value(0).toString().toLower());

        for (const ScriptSchema::Column& c : schema.columns)
            if (tables.contains(key(c.table)) && !columns.contains(key(c.table, c.name)))
                update.statements << QStringLiteral("alter table ") + c.table + QStringLiteral(" add column ") +
                                         c.definition;
        // Indexes are matched by name alone, whatever table the database has them on.
        for (const ScriptSchema::Index& i : schema.indexes)
            if (tables.contains(key(i.table)) && !indexes.contains(i.name.toLower()))
                update.statements << i.statement;
        // Returns before beginning a transaction, so a run with nothing missing writes nothing.
        if (update.statements.isEmpty()) return update;

        conn.BeginTrans(TxMode::Write);
        for (const QString& statement : update.statements)
            execSql(db, TranslateSql(statement, dialect));
        conn.CommitTrans();
    } catch (const std::exception& e) {
        update.failure = exceptionText(e);
        try {
            // A failure while reading names comes before BeginTrans, so there may be no
            // transaction to roll back.
            if (conn.InTransaction()) conn.RollbackTrans();
        } catch (...) {
            // The connection is gone; the server ends its transaction itself.
        }
    }
    return update;
}

SchemaUpdate updateSchema(const QString& connStr, const QString& scriptFolder) {
    try {
        Tdpo_connect conn(connStr);
        return updateSchema(conn, scriptFolder);
    } catch (const std::exception& e) {
        // A connection that does not open is returned as a failure with no statements.
        return SchemaUpdate{{}, exceptionText(e)};
    }
}

} // namespace qv
