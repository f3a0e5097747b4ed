#include "core/sql/schemaupdate_money.h"

#include "core/records/variant.h"
#include "core/sql/dbcause.h"
#include "core/sql/dberror.h"
#include "core/sql/sqldialect.h"
#include "core/sql/sqlitemoney.h"
#include "core/sql/sqlnative.h"
#include "core/sql/sqltokens.h"

#include <QByteArray>
#include <QLocale>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <sqlite3.h>
#include <vector>

namespace qv::sqlitemoney {

namespace {

QString quoted(const QString& name) {
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) +
           QLatin1Char('"');
}

struct LegacyTable {
    QString name;
    QString sql;
    QStringList columns;
    std::vector<bool> money;
};

// The tables with at least one money column of the amounts themselves.
std::vector<LegacyTable> legacyTables(sqlite3* h) {
    std::vector<LegacyTable> tables;
    native::SqliteStatement s(
        h, QStringLiteral("SELECT m.name, m.sql, c.name, c.type FROM sqlite_master m "
                          "JOIN pragma_table_info(m.name) c WHERE m.type = 'table' AND "
                          "m.name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY m.name, c.cid"));
    while (s.step()) {
        const QString table = s.text(0);
        if (tables.empty() || tables.back().name != table) tables.push_back({table, s.text(1), {}, {}});
        tables.back().columns << s.text(2);
        tables.back().money.push_back(
            isLegacyMoney(reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 3))));
    }
    std::erase_if(tables, [](const LegacyTable& t) {
        return std::find(t.money.begin(), t.money.end(), true) == t.money.end();
    });
    return tables;
}

// The amount a double of the old columns holds: the shortest text that reads
// back as the same double is the amount as it was written wherever the double
// could hold it. A double that no amount of the range with at most four
// decimals reads back as (beyond the range, finer than a ten-thousandth, not
// finite) holds none.
std::optional<Currency> amountOfDouble(double d) {
    if (!std::isfinite(d)) return std::nullopt;
    const std::optional<Currency> c =
        Currency::fromAscii(QByteArray::number(d, 'g', QLocale::FloatingPointShortest).toStdString());
    if (!c) return std::nullopt;
    const QByteArray text = c->toString().toLatin1();
    double back = 0;
    const auto [end, ec] = std::from_chars(text.constData(), text.constData() + text.size(), back);
    if (ec != std::errc() || back != d) return std::nullopt;
    return c;
}

// An amount of the old columns as ten-thousandths. A number that is no
// amount of the range becomes Null: kept, the reader would take it for a
// count of ten-thousandths and show another amount. What is no number (text,
// bytes) stays as it stands and reads as empty.
void toTenThousandths(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sqlite3_value* v = argv[0];
    std::optional<Currency> c;
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: {
        const sqlite3_int64 i = sqlite3_value_int64(v);
        if (i <= Currency::kMaxRaw / 10000 && i >= -(Currency::kMaxRaw / 10000))
            c = Currency::fromRaw(i * 10000);
        break;
    }
    case SQLITE_FLOAT:
        c = amountOfDouble(sqlite3_value_double(v));
        break;
    case SQLITE_TEXT:
        c = Currency::fromString(
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v)));
        if (!c) {
            sqlite3_result_value(ctx, v);
            return;
        }
        break;
    default:
        sqlite3_result_value(ctx, v);
        return;
    }
    if (c)
        sqlite3_result_int64(ctx, c->raw());
    else
        sqlite3_result_null(ctx);
}

// The CREATE TABLE text with the table's name replaced.
QString renamed(const QString& createSql, const QString& newName) {
    std::vector<sqltok::Token> toks = sqltok::tokenize(createSql);
    std::vector<std::size_t> words; // the tokens that are neither blanks nor comments
    for (std::size_t i = 0; i < toks.size(); ++i)
        if (toks[i].kind != sqltok::Token::Space && toks[i].kind != sqltok::Token::Comment)
            words.push_back(i);
    const auto is = [&](std::size_t w, const char* word) {
        return w < words.size() && toks[words[w]].text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    };
    // "CREATE TABLE [IF NOT EXISTS] [schema.]name"
    std::size_t w = 0;
    while (w < words.size() && !is(w, "table"))
        ++w;
    ++w;
    if (is(w, "if")) w += 3;
    if (is(w + 1, ".")) w += 2;
    if (w >= words.size()) throw DbError(QStringLiteral("表定义无法读取"));
    toks[words[w]].text = quoted(newName);
    QString out;
    for (const sqltok::Token& t : toks)
        out += t.text;
    return out;
}

void convertTable(sqlite3* h, const LegacyTable& t) {
    QStringList later; // the indexes and triggers, made again on the new table
    {
        native::SqliteStatement s(
            h, QStringLiteral("SELECT sql FROM sqlite_master WHERE tbl_name = ?1 AND type IN ('index', "
                              "'trigger') AND sql IS NOT NULL ORDER BY type, name"));
        const QByteArray name = t.name.toUtf8();
        sqlite3_bind_text(s.get(), 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        while (s.step())
            later << s.text(0);
    }
    const QString fresh = QStringLiteral("qv_money_") + t.name;
    native::execSqlite(h, QStringLiteral("DROP TABLE IF EXISTS ") + quoted(fresh));
    native::execSqlite(h, renamed(SqlDialect::forKind(KindEmbedded).translate(t.sql), fresh));
    QStringList into, from;
    for (std::size_t c = 0; c < t.money.size(); ++c) {
        const QString column = quoted(t.columns[qsizetype(c)]);
        into << column;
        from << (t.money[c] ? QStringLiteral("qv_money_e4(") + column + QLatin1Char(')') : column);
    }
    native::execSqlite(h, QStringLiteral("INSERT INTO ") + quoted(fresh) + QStringLiteral(" (") +
                              into.join(QLatin1Char(',')) + QStringLiteral(") SELECT ") +
                              from.join(QLatin1Char(',')) + QStringLiteral(" FROM ") + quoted(t.name));
    native::execSqlite(h, QStringLiteral("DROP TABLE ") + quoted(t.name));
    native::execSqlite(h, QStringLiteral("ALTER TABLE ") + quoted(fresh) + QStringLiteral(" RENAME TO ") +
                              quoted(t.name));
    for (const QString& sql : later)
        native::execSqlite(h, sql);
}

} // namespace

QStringList convertLegacyColumns(sqlite3* h) {
    if (legacyTables(h).empty()) return {};
    const QString file = QString::fromUtf8(sqlite3_db_filename(h, "main"));
    const bool own = sqlite3_get_autocommit(h) != 0;
    QString current;
    try {
        if (own) native::execSqlite(h, QStringLiteral("BEGIN IMMEDIATE"));
        // Again under the write lock: another program may have converted
        // the file in between, and a second conversion would multiply.
        const std::vector<LegacyTable> tables = legacyTables(h);
        if (sqlite3_create_function_v2(h, "qv_money_e4", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                       &toTenThousandths, nullptr, nullptr, nullptr) != SQLITE_OK)
            throw sqliteError(h);
        // Views and triggers of other tables keep their text while a table
        // is briefly gone.
        native::execSqlite(h, QStringLiteral("PRAGMA legacy_alter_table = ON"));
        QStringList done;
        for (const LegacyTable& t : tables) {
            current = t.name;
            convertTable(h, t);
            done << t.name;
        }
        current.clear();
        native::execSqlite(h, QStringLiteral("PRAGMA legacy_alter_table = OFF"));
        sqlite3_create_function_v2(h, "qv_money_e4", 1, SQLITE_UTF8, nullptr, nullptr, nullptr, nullptr,
                                   nullptr);
        if (own) native::execSqlite(h, QStringLiteral("COMMIT"));
        return done;
    } catch (const DbError& e) {
        if (own) native::tryExecSqlite(h, "ROLLBACK");
        native::tryExecSqlite(h, "PRAGMA legacy_alter_table = OFF");
        sqlite3_create_function_v2(h, "qv_money_e4", 1, SQLITE_UTF8, nullptr, nullptr, nullptr, nullptr,
                                   nullptr);
        QString text = QStringLiteral("数据库文件 ") + file;
        if (!current.isEmpty()) text += QStringLiteral(" 的表 ") + current;
        throw DbFailure(text + QStringLiteral(" 的金额列无法转换为精确格式: ") + e.message(), causeOf(e));
    }
}

} // namespace qv::sqlitemoney
