#include "core/sql/schemaupdate_money.h"

#include "core/records/variant.h"
#include "core/sql/dbcause.h"
#include "core/sql/dberror.h"
#include "core/sql/sqldialect.h"
#include "core/sql/sqlitemoney.h"
#include "core/sql/sqlnative.h"
#include "core/sql/sqltokens.h"
#include "core/ui/services.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMutex>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <sqlite3.h>
#include <utility>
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

// A double of the old columns that holds no amount of four decimals, rounded
// to four decimals, half away from zero, as a numeric(19,4) column rounds.
// What is rounded is the double's decimal text, not its exact binary value:
// the amount typed as 0.00015 is the double 0.000149999999999999986…, and
// is 0.0002. Below ten thousand million that text has fifteen significant
// digits, the digits every double keeps, so that the noise of a sum of
// doubles beyond them (1.00005 arriving as 1.0000499999999999) does not
// decide a half; it is the text PostgreSQL casts a float8 to numeric through,
// so both databases make the same amount of such a double. From ten thousand
// million on, fifteen digits stop short of the fifth decimal (PostgreSQL
// makes 123456789012.3460 of 123456789012.34561): there the shortest text
// that reads back as the double is rounded, the digits the double holds.
// nullopt beyond the range or for what is not finite.
std::optional<Currency> roundedAmountOfDouble(double d) {
    const double magnitude = std::fabs(d);
    // Beyond the range, or not finite: no amount (and no text of a few digits).
    if (!(magnitude < 1e15)) return std::nullopt;
    char text[64];
    std::to_chars_result r;
    if (magnitude < 1e10) {
        // Fifteen significant digits: as many decimals as the exponent of
        // their scientific text leaves them (for a number too small to keep
        // them all in 24 decimals, the amount is 0 whatever they are).
        r = std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific, 14);
        const char* e = std::find(text, r.ptr, 'e') + 1;
        int exponent = 0;
        std::from_chars(e + (*e == '+' ? 1 : 0), r.ptr, exponent);
        r = std::to_chars(text, text + sizeof text, magnitude, std::chars_format::fixed,
                          std::min(14 - exponent, 24));
    } else {
        r = std::to_chars(text, text + sizeof text, magnitude, std::chars_format::fixed);
    }
    const std::optional<Currency> c = Currency::fromAscii(std::string_view(text, std::size_t(r.ptr - text)));
    if (!c || d >= 0) return c;
    return Currency::fromRaw(-c->raw());
}

// Whether a decimal text has digits other than 0 past its fourth decimal.
bool finerThanTenThousandths(QByteArrayView text) {
    const qsizetype point = text.indexOf('.');
    if (point < 0) return false;
    for (qsizetype i = point + 5; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        if (text[i] != '0') return true;
    return false;
}

// A cell as the list shows it: tabs and line ends would break its line.
QString listText(QString text) {
    for (QChar& c : text)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r')) c = QLatin1Char(' ');
    return text;
}

QString valueText(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return QString::number(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
        return QString::number(sqlite3_value_double(v), 'g', QLocale::FloatingPointShortest);
    case SQLITE_TEXT:
        return listText(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)),
                                          sqlite3_value_bytes(v)));
    case SQLITE_BLOB:
        return QStringLiteral("X'") +
               QString::fromLatin1(QByteArray(static_cast<const char*>(sqlite3_value_blob(v)),
                                              sqlite3_value_bytes(v))
                                       .toHex()) +
               QLatin1Char('\'');
    default:
        return QString();
    }
}

// What the conversion did to the cells that held no amount of the program.
struct Conversion {
    struct Cell {
        QString table, rid, column, before, after;
    };
    const LegacyTable* table = nullptr; // the table being copied
    std::vector<Cell> cells;
    qint64 rounded = 0, emptied = 0;

    // after: the amount a cell was rounded to; nullopt for one that reads as
    // empty now, kept as it stood or not.
    void note(sqlite3_value* value, sqlite3_value* column, sqlite3_value* rid, std::optional<Currency> after,
              bool kept) {
        (after ? rounded : emptied) += 1;
        const int c = sqlite3_value_int(column);
        cells.push_back({table->name,
                         sqlite3_value_type(rid) == SQLITE_INTEGER ? QString::number(sqlite3_value_int64(rid))
                                                                    : valueText(rid),
                         c >= 0 && c < table->columns.size() ? table->columns[c] : QString(), valueText(value),
                         after ? after->toString(4)
                               : kept ? QStringLiteral("空值 (不是数字, 原样保留)") : QStringLiteral("空值")});
    }
};

// qv_money_e4(amount, column, rid): an amount of the old columns as
// ten-thousandths. A number that is no amount of four decimals is rounded to
// one; one beyond the range becomes Null: kept, the reader would take it for
// a count of ten-thousandths and show another amount. What is no number
// (text, bytes) stays as it stands and reads as empty. Each such cell is
// noted, by the index of its column among the table's and its rid.
void toTenThousandths(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sqlite3_value* v = argv[0];
    auto* conversion = static_cast<Conversion*>(sqlite3_user_data(ctx));
    std::optional<Currency> c;
    bool rounded = false;
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        sqlite3_result_null(ctx);
        return;
    case SQLITE_INTEGER: {
        const sqlite3_int64 i = sqlite3_value_int64(v);
        if (i <= Currency::kMaxRaw / 10000 && i >= -(Currency::kMaxRaw / 10000))
            c = Currency::fromRaw(i * 10000);
        break;
    }
    case SQLITE_FLOAT: {
        const double d = sqlite3_value_double(v);
        c = amountOfDouble(d);
        if (!c) {
            c = roundedAmountOfDouble(d);
            rounded = c.has_value();
        }
        break;
    }
    case SQLITE_TEXT: {
        const QByteArrayView text(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
        c = Currency::fromString(QString::fromUtf8(text));
        if (!c) {
            conversion->note(v, argv[1], argv[2], std::nullopt, true);
            sqlite3_result_value(ctx, v);
            return;
        }
        rounded = finerThanTenThousandths(text);
        break;
    }
    default:
        conversion->note(v, argv[1], argv[2], std::nullopt, true);
        sqlite3_result_value(ctx, v);
        return;
    }
    if (!c || rounded) conversion->note(v, argv[1], argv[2], c, false);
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
    // A cell the conversion changes is noted by its row's rid.
    QString rid = QStringLiteral("NULL");
    for (const QString& c : t.columns)
        if (c.compare(QLatin1String("rid"), Qt::CaseInsensitive) == 0) rid = quoted(c);
    QStringList into, from;
    for (std::size_t c = 0; c < t.money.size(); ++c) {
        const QString column = quoted(t.columns[qsizetype(c)]);
        into << column;
        from << (t.money[c] ? QStringLiteral("qv_money_e4(%1,%2,%3)").arg(column).arg(c).arg(rid) : column);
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

// The first line of what the operator is told and of the list's entry.
QString summaryOf(const QString& file, qint64 rounded, qint64 emptied) {
    return QStringLiteral("数据库文件 %1 的金额已转换为精确格式: %2 个金额四舍五入到四位小数, %3 个金额超出范围或不是数字, "
                          "读作空值")
        .arg(file)
        .arg(rounded)
        .arg(emptied);
}

// Appends the conversion's cells to the list file and returns the size the
// file had before, so that a conversion that does not commit takes its lines
// back; throws DbError when they cannot be written, so that no amount is
// changed without its line.
qint64 appendToList(const QString& path, const QString& file, const Conversion& c) {
    QFile list(path);
    const auto refused = [&](const QString& why) {
        return DbError(QStringLiteral("无法写入金额转换记录 ") + path + QStringLiteral(" (") + why + QLatin1Char(')'));
    };
    // It holds amounts and names of the database: its owner's only, as the
    // database is.
    if (!list.open(QIODevice::WriteOnly | QIODevice::Append, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw refused(list.errorString());
    const qint64 before = list.size();
    QString text = services().now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QLatin1Char(' ') +
                   summaryOf(file, c.rounded, c.emptied) + QStringLiteral("\n表\trid\t列\t原值\t转换后\n");
    for (const Conversion::Cell& cell : c.cells)
        text += cell.table + QLatin1Char('\t') + cell.rid + QLatin1Char('\t') + cell.column + QLatin1Char('\t') +
                cell.before + QLatin1Char('\t') + cell.after + QLatin1Char('\n');
    text += QLatin1Char('\n');
    const QByteArray bytes = text.toUtf8();
    if (list.write(bytes) != bytes.size() || !list.flush()) {
        const QString why = list.errorString();
        list.resize(before);
        throw refused(why);
    }
    return before;
}

QMutex noticesMutex;
QList<MoneyConversion> notices;

} // namespace

QString moneyConversionListFile(const QString& databaseFile) {
    const QFileInfo info(databaseFile);
    return info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral("_金额转换记录.txt");
}

QList<MoneyConversion> takeMoneyConversions() {
    QMutexLocker lock(&noticesMutex);
    return std::exchange(notices, {});
}

QString moneyConversionText(const MoneyConversion& c) {
    QString text = summaryOf(c.file, c.rounded, c.emptied) + QLatin1Char('.');
    if (!c.listFile.isEmpty()) text += QStringLiteral("\n明细见 ") + c.listFile;
    return text;
}

QStringList convertLegacyColumns(sqlite3* h) {
    if (legacyTables(h).empty()) return {};
    const QString file = QString::fromUtf8(sqlite3_db_filename(h, "main"));
    const bool own = sqlite3_get_autocommit(h) != 0;
    QString current;
    Conversion conversion;
    QString listFile;
    std::optional<qint64> listBefore;
    try {
        if (own) native::execSqlite(h, QStringLiteral("BEGIN IMMEDIATE"));
        // Again under the write lock: another program may have converted
        // the file in between, and a second conversion would multiply.
        const std::vector<LegacyTable> tables = legacyTables(h);
        if (sqlite3_create_function_v2(h, "qv_money_e4", 3, SQLITE_UTF8, &conversion, &toTenThousandths, nullptr,
                                       nullptr, nullptr) != SQLITE_OK)
            throw sqliteError(h);
        // Views and triggers of other tables keep their text while a table
        // is briefly gone.
        native::execSqlite(h, QStringLiteral("PRAGMA legacy_alter_table = ON"));
        QStringList done;
        for (const LegacyTable& t : tables) {
            current = t.name;
            conversion.table = &t;
            convertTable(h, t);
            done << t.name;
        }
        current.clear();
        conversion.table = nullptr;
        native::execSqlite(h, QStringLiteral("PRAGMA legacy_alter_table = OFF"));
        sqlite3_create_function_v2(h, "qv_money_e4", 3, SQLITE_UTF8, nullptr, nullptr, nullptr, nullptr,
                                   nullptr);
        if (!conversion.cells.empty() && !file.isEmpty()) {
            listFile = moneyConversionListFile(file);
            listBefore = appendToList(listFile, file, conversion);
        }
        if (own) native::execSqlite(h, QStringLiteral("COMMIT"));
        if (!conversion.cells.empty()) {
            QMutexLocker lock(&noticesMutex);
            notices.append({file, listFile, conversion.rounded, conversion.emptied});
        }
        return done;
    } catch (const DbError& e) {
        if (own) native::tryExecSqlite(h, "ROLLBACK");
        native::tryExecSqlite(h, "PRAGMA legacy_alter_table = OFF");
        sqlite3_create_function_v2(h, "qv_money_e4", 3, SQLITE_UTF8, nullptr, nullptr, nullptr, nullptr,
                                   nullptr);
        if (listBefore) QFile(listFile).resize(*listBefore);
        QString text = QStringLiteral("数据库文件 ") + file;
        if (!current.isEmpty()) text += QStringLiteral(" 的表 ") + current;
        throw DbFailure(text + QStringLiteral(" 的金额列无法转换为精确格式: ") + e.message(), causeOf(e));
    }
}

} // namespace qv::sqlitemoney
