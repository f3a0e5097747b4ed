/*
 * Runs SQL on a SQLite or PostgreSQL connection through their C interfaces and returns a
 * RecordSet, a count of changed rows, or both inside a SqlOutcome. runSql looks for a SQLite
 * handle first and otherwise uses the PostgreSQL handle; execSql and readSql each keep one half of
 * its result. ParamLookup matches parameters to placeholders by case-insensitive name, and
 * toNative turns their values into the few kinds both libraries bind. Column kinds come from
 * declared types (kindFromDecl) or PostgreSQL type ids (pgField), names are made unique before a
 * record set is created, and filled sets pass through settle. execBatch runs several statements
 * without parameters and only counts changes.
 */
#include "core/sqlexec.h"

#include "core/dberror.h"
#include "core/sqlnative.h"
#include "core/sqltokens.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <libpq-fe.h>
#include <malloc.h>
#include <sqlite3.h>

namespace qv {

// Text of the error readSql raises when a statement yields no record set; it sits outside the
// anonymous namespace, so other files can use it too.
QString noRowsMessage() {
    return QStringLiteral("SQL语句没有返回记录集");
}

namespace {

// Text of the error runSqlite raises when anything but blanks, comments or semicolons follows the
// first statement.
QString oneStatementMessage() {
    return QStringLiteral("一次只能执行一条SQL语句");
}

// ---------------------------------------------------------------------------
// Values as the native interfaces take them

struct NativeValue {
    // Kind picks the member that carries the value: i for Int, d for Double, bytes for Text and
    // Blob, and none for Null. runPg also fills bytes for Int and Double with their decimal text.
    enum Kind { Null, Int, Double, Text, Blob } kind = Null;
    qint64 i = 0;
    double d = 0;
    QByteArray bytes; // Text: UTF-8; Blob: the bytes
};

// Milliseconds are written only when nonzero, so 09:05:00 with 0 ms gives "09:05:00" and with 250
// ms gives "09:05:00.250".
QByteArray timeText(const QTime& t) {
    return t.toString(t.msec() ? QStringLiteral("HH:mm:ss.zzz") : QStringLiteral("HH:mm:ss")).toLatin1();
}

// The order of tests matters. Invalid variants, and those the isNull helper flags, become Null.
// Strings are tested before QVariant's own null test, so an empty QString becomes empty text.
// Bools and all integer types become Int, floats become Double, dates and times become text, byte
// arrays become Blob, Currency becomes its string form, and anything else becomes its toString
// text.
NativeValue toNative(const QVariant& v) {
    NativeValue n;
    if (!v.isValid() || isNull(v)) return n;
    const int type = v.metaType().id();
    if (type == QMetaType::QString) {
        // Empty text is text, never NULL (a default-constructed QString included).
        n.kind = NativeValue::Text;
        n.bytes = v.toString().toUtf8();
        return n;
    }
    // Only non-string types reach this point; one that QVariant itself reports as null binds as
    // NULL instead of being formatted.
    if (v.isNull()) return n; // a typed null as QtSql hands it back
    switch (type) {
    case QMetaType::Bool:
        n.kind = NativeValue::Int;
        n.i = v.toBool() ? 1 : 0;
        return n;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        n.kind = NativeValue::Int;
        n.i = v.toLongLong();
        return n;
    case QMetaType::Double:
    case QMetaType::Float:
        n.kind = NativeValue::Double;
        n.d = v.toDouble();
        return n;
    case QMetaType::QDate:
        n.kind = NativeValue::Text;
        n.bytes = v.toDate().toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
        return n;
    case QMetaType::QTime:
        n.kind = NativeValue::Text;
        n.bytes = timeText(v.toTime());
        return n;
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        n.kind = NativeValue::Text;
        // The date as yyyy-MM-dd, one space, then the time text from timeText.
        n.bytes = dt.date().toString(QStringLiteral("yyyy-MM-dd")).toLatin1() + ' ' + timeText(dt.time());
        return n;
    }
    case QMetaType::QByteArray:
        n.kind = NativeValue::Blob;
        n.bytes = v.toByteArray();
        return n;
    default:
        break;
    }
    // Currency is a user type, so it cannot be a case label; it is compared by meta type after the
    // switch, and its text is taken as Latin-1.
    if (v.metaType() == QMetaType::fromType<Currency>()) {
        n.kind = NativeValue::Text;
        n.bytes = v.value<Currency>().toString().toLatin1();
        return n;
    }
    // Fallback for every other type: its string conversion as UTF-8 text.
    n.kind = NativeValue::Text;
    n.bytes = v.toString().toUtf8();
    return n;
}

// Normalises a parameter or placeholder name for matching. One leading ':', '@' or '$' is dropped
// and the rest is lower-cased, so ':Id', '@id' and 'ID' all become 'id'.
QString bareName(QStringView name) {
    if (!name.isEmpty() &&
        (name[0] == QLatin1Char(':') || name[0] == QLatin1Char('@') || name[0] == QLatin1Char('$')))
        name = name.mid(1);
    return name.toString().toLower();
}

class ParamLookup {
public:
    // Indexes parameters by their normalised name. A later parameter with the same name replaces
    // the earlier one in the hash. The stored pointers refer into params, so the lookup must not
    // outlive the SqlParams it was built from.
    explicit ParamLookup(const SqlParams& params) {
        for (const SqlParam& p : params)
            index_.insert(bareName(p.name), &p.value);
    }
    // The value of a placeholder; unassigned when none was given.
    QVariant value(QStringView placeholder) const {
        const QVariant* v = index_.value(bareName(placeholder), nullptr);
        return v ? *v : QVariant();
    }

private:
    QHash<QString, const QVariant*> index_;
};

// Field names must be unique (ignoring case) in a record set; a repeated
// column name ("a.rid, b.rid") gets a number.
void makeUnique(FieldDefs& defs) {
    // seen maps each lower-cased name to the number of copies made so far. Trace for names rid,
    // rid, rid_1: the second rid becomes rid_1, which is then recorded as taken, so the real rid_1
    // that follows becomes rid_1_1.
    QHash<QString, int> seen;
    for (FieldDef& d : defs) {
        // Columns without a name become 'column' and are then numbered like any other duplicate.
        if (d.name.isEmpty()) d.name = QStringLiteral("column");
        QString key = d.name.toLower();
        if (!seen.contains(key)) {
            seen.insert(key, 0);
            continue;
        }
        int& count = seen[key];
        QString candidate;
        do {
            candidate = d.name + QLatin1Char('_') + QString::number(++count);
        } while (seen.contains(candidate.toLower()));
        d.name = candidate;
        seen.insert(candidate.toLower(), 0);
    }
}

// Kinds from a declared column type (SQLite's text of the CREATE TABLE, or a
// PostgreSQL type name).
struct DeclInfo {
    // known is false only for a missing or empty declaration; def is then left at its defaults for
    // the caller to fill.
    bool known = false;
    FieldDef def;
};

// Skips to the first run of decimal digits at or after from and returns its value, or -1 when
// there is none. end receives the index just past the digits, or the string length. For
// 'varchar(40)' with from 8 it returns 40.
int firstNumber(const QString& s, int from, int* end = nullptr) {
    int i = from;
    while (i < s.size() && !s[i].isDigit())
        ++i;
    int v = 0;
    bool any = false;
    while (i < s.size() && s[i].isDigit()) {
        v = v * 10 + s[i].digitValue();
        any = true;
        ++i;
    }
    if (end) *end = i;
    return any ? v : -1;
}

// Lower-cases the declaration, takes the part before '(' as the base, and reads up to two numbers
// from the parentheses. Tests run in order and the first match wins: 'bigint' is caught before the
// plain 'int' test, and 'datetime' before 'date' and 'time', which must equal the base exactly.
// Unrecognised names become Text.
DeclInfo kindFromDecl(const char* decl) {
    DeclInfo info;
    if (!decl || !*decl) return info;
    const QString t = QString::fromUtf8(decl).toLower().trimmed();
    info.known = true;
    FieldDef& d = info.def;
    const int paren = t.indexOf(QLatin1Char('('));
    const QString base = (paren < 0 ? t : t.left(paren)).trimmed();
    int p1 = -1, p2 = -1;
    if (paren >= 0) {
        int end = 0;
        p1 = firstNumber(t, paren + 1, &end);
        // The second number is read after the first comma that follows the parenthesis.
        // 'decimal(10, 4)' gives p1 10 and p2 4, which the numeric branch turns into Currency;
        // 'decimal(10,2)' becomes Bcd with precision 10 and scale 2.
        const int comma = t.indexOf(QLatin1Char(','), paren);
        if (comma >= 0) p2 = firstNumber(t, comma + 1);
    }
    auto has = [&](const char* w) { return base.contains(QLatin1String(w)); };
    if (base == QLatin1String("money") || base == QLatin1String("smallmoney")) {
        d.kind = FieldKind::Currency;
    } else if (has("numeric") || has("decimal")) {
        d.kind = p2 == 4 ? FieldKind::Currency : FieldKind::Bcd;
        d.precision = std::max(p1, 0);
        d.scale = std::max(p2, 0);
    } else if (base == QLatin1String("bit") || has("bool")) {
        d.kind = FieldKind::Boolean;
    } else if (has("bigint") || has("int8")) {
        d.kind = FieldKind::LargeInt;
    } else if (has("smallint") || has("tinyint") || has("int2")) {
        d.kind = FieldKind::SmallInt;
    } else if (has("int")) {
        d.kind = FieldKind::Integer;
    } else if (has("datetime") || has("timestamp")) {
        d.kind = FieldKind::DateTime;
    } else if (base == QLatin1String("date")) {
        d.kind = FieldKind::Date;
    } else if (base == QLatin1String("time")) {
        d.kind = FieldKind::Time;
    } else if (has("real") || has("floa") || has("doub")) {
        d.kind = FieldKind::Float;
    } else if (has("blob") || has("binary") || has("image") || has("bytea")) {
        d.kind = FieldKind::Blob;
    } else if (has("char") || has("clob")) {
        d.kind = FieldKind::Text;
        // The size is the first number, so 'varchar(40)' gives Text of size 40, and a bare 'char'
        // gives size 0.
        d.size = std::max(p1, 0);
    } else if (has("text")) {
        d.kind = FieldKind::Memo;
    } else {
        d.kind = FieldKind::Text;
    }
    return info;
}

// ---------------------------------------------------------------------------
// SQLite

[[noreturn]] void throwSqlite(sqlite3* h) {
    // Reads the connection's current error text, so it must run before any further call on h
    // replaces that message.
    throw DbError(QString::fromUtf8(sqlite3_errmsg(h)));
}

// Finalizes the prepared statement on every exit, including throws; sqlite3_finalize accepts the
// null statement left when only blanks were prepared.
struct StmtGuard {
    sqlite3_stmt* st = nullptr;
    ~StmtGuard() { sqlite3_finalize(st); }
};

// Decides whether the text SQLite left after the first statement is harmless. Spaces, comments and
// stray semicolons pass, and any other token counts as a second statement. If the tokenizer yields
// no tokens, the tail counts as blank.
bool onlyBlanks(const char* tail) {
    const QString rest = QString::fromUtf8(tail);
    for (const sqltok::Token& t : sqltok::tokenize(rest)) {
        if (t.kind == sqltok::Token::Space || t.kind == sqltok::Token::Comment) continue;
        if (t.kind == sqltok::Token::Punct && t.text == QLatin1String(";")) continue;
        return false;
    }
    return true;
}

// Binds each placeholder by its 1-based index. Named ones are looked up by normalised name;
// nameless '?' placeholders and names without a matching parameter bind NULL. Text and blobs use
// SQLITE_TRANSIENT, so SQLite copies the bytes before the temporary NativeValue is destroyed at
// the end of the iteration.
void bindSqlite(sqlite3* h, sqlite3_stmt* st, const SqlParams& params) {
    const int count = sqlite3_bind_parameter_count(st);
    if (count == 0) return;
    const ParamLookup lookup(params);
    for (int i = 1; i <= count; ++i) {
        const char* name = sqlite3_bind_parameter_name(st, i);
        const NativeValue v = toNative(name ? lookup.value(QString::fromUtf8(name)) : QVariant());
        int rc = SQLITE_OK;
        switch (v.kind) {
        case NativeValue::Null:
            rc = sqlite3_bind_null(st, i);
            break;
        case NativeValue::Int:
            rc = sqlite3_bind_int64(st, i, v.i);
            break;
        case NativeValue::Double:
            rc = sqlite3_bind_double(st, i, v.d);
            break;
        case NativeValue::Text:
            rc = sqlite3_bind_text(st, i, v.bytes.constData(), int(v.bytes.size()), SQLITE_TRANSIENT);
            break;
        case NativeValue::Blob:
            rc = sqlite3_bind_blob(st, i, v.bytes.constData(), int(v.bytes.size()), SQLITE_TRANSIENT);
            break;
        }
        if (rc != SQLITE_OK) throwSqlite(h);
    }
}

// After a large result: the memory its growing columns left behind goes back
// to the system, so a list of a million rows costs what its rows hold. (The
// columns keep their spare capacity: squeezing them would copy every column
// once more and leave the old copies behind all the same.)
void settle(RecordSet& r) {
    r.first();
#ifdef __GLIBC__
    // Only on glibc, and only for 10000 rows or more, are freed heap pages handed back with
    // malloc_trim; smaller results skip the trim.
    if (r.recordCount() >= 10000) malloc_trim(0);
#endif
}

// Classifies each column once, so the per-cell loop in readSqliteRows switches on this small value
// instead of on a FieldKind.
enum class Store : std::uint8_t { Text, Number, Parsed, Blob };

// Text and Memo are read as text, Blob as bytes, and the three date and time kinds as Parsed.
// Every other kind, such as Boolean, Currency or Bcd, is read as Number.
Store storeFor(FieldKind k) {
    switch (k) {
    case FieldKind::Text:
    case FieldKind::Memo:
        return Store::Text;
    case FieldKind::Blob:
        return Store::Blob;
    case FieldKind::Date:
    case FieldKind::Time:
    case FieldKind::DateTime:
        return Store::Parsed;
    default:
        return Store::Number;
    }
}

// Steps once before building the columns, because for an expression column with no declared type
// the first row's value type decides its kind; with no rows, such columns become Text. The loop
// then consumes that first row and appends one row per step. Any step code other than ROW or DONE
// throws.
RecordSetPtr readSqliteRows(sqlite3* h, sqlite3_stmt* st, int ncol) {
    int rc = sqlite3_step(st);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) throwSqlite(h);

    FieldDefs defs;
    defs.reserve(ncol);
    for (int c = 0; c < ncol; ++c) {
        DeclInfo info = kindFromDecl(sqlite3_column_decltype(st, c));
        FieldDef d = info.def;
        if (!info.known) {
            // An expression: its first value tells what it is.
            switch (rc == SQLITE_ROW ? sqlite3_column_type(st, c) : SQLITE_NULL) {
            case SQLITE_INTEGER:
                d.kind = FieldKind::LargeInt;
                break;
            case SQLITE_FLOAT:
                d.kind = FieldKind::Float;
                break;
            case SQLITE_BLOB:
                d.kind = FieldKind::Blob;
                break;
            default:
                d.kind = FieldKind::Text;
                break;
            }
        }
        d.name = QString::fromUtf8(sqlite3_column_name(st, c));
        defs.push_back(d);
    }
    makeUnique(defs);
    std::vector<Store> stores;
    for (const FieldDef& d : defs)
        stores.push_back(storeFor(d.kind));

    RecordSetPtr rs = RecordSet::create(std::move(defs));
    RecordSet& r = *rs;
    while (rc == SQLITE_ROW) {
        const Bookmark b = r.appendRow();
        for (int c = 0; c < ncol; ++c) {
            const int type = sqlite3_column_type(st, c);
            // NULL cells are left unset in the appended row.
            if (type == SQLITE_NULL) continue;
            switch (stores[c]) {
            case Store::Text:
                // A blob stored in a text column keeps its bytes instead of being read through
                // sqlite3_column_text.
                if (type == SQLITE_BLOB) {
                    r.setCellBytes(b, c,
                                   QByteArray(static_cast<const char*>(sqlite3_column_blob(st, c)),
                                              sqlite3_column_bytes(st, c)));
                } else {
                    // The byte count is taken after sqlite3_column_text, so it measures the UTF-8
                    // form that call produced.
                    const char* text = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
                    r.setCellText(b, c, std::string_view(text, size_t(sqlite3_column_bytes(st, c))));
                }
                break;
            case Store::Number:
                if (type == SQLITE_INTEGER) {
                    r.setCellInt(b, c, sqlite3_column_int64(st, c));
                } else if (type == SQLITE_FLOAT) {
                    r.setCellDouble(b, c, sqlite3_column_double(st, c));
                } else {
                    const char* text = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
                    r.setCellText(b, c, std::string_view(text, size_t(sqlite3_column_bytes(st, c))));
                }
                break;
            case Store::Parsed: {
                const char* text = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
                r.setCellText(b, c, std::string_view(text, size_t(sqlite3_column_bytes(st, c))));
                break;
            }
            case Store::Blob:
                r.setCellBytes(b, c,
                               QByteArray(static_cast<const char*>(sqlite3_column_blob(st, c)),
                                          sqlite3_column_bytes(st, c)));
                break;
            }
        }
        rc = sqlite3_step(st);
    }
    if (rc != SQLITE_DONE) throwSqlite(h);
    settle(r);
    return rs;
}

// Prepares only the first statement of sql, and tail points just past it. Statements with result
// columns go to readSqliteRows. Other statements are stepped to completion and report the
// connection's change count.
SqlOutcome runSqlite(sqlite3* h, const QString& sql, const SqlParams& params) {
    const QByteArray text = sql.toUtf8();
    StmtGuard g;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(h, text.constData(), int(text.size()), &g.st, &tail) != SQLITE_OK) throwSqlite(h);
    SqlOutcome out;
    if (!g.st) return out; // blanks and comments only
    // This check comes before binding or stepping, so a text with several statements runs nothing
    // at all.
    if (tail && !onlyBlanks(tail)) throw DbError(oneStatementMessage());
    bindSqlite(h, g.st, params);
    const int ncol = sqlite3_column_count(g.st);
    if (ncol > 0) {
        out.rows = readSqliteRows(h, g.st, ncol);
        return out;
    }
    int rc;
    // Rows from a statement without columns are discarded; stepping continues until SQLITE_DONE or
    // an error.
    while ((rc = sqlite3_step(g.st)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) throwSqlite(h);
    out.rowsAffected = sqlite3_changes64(h);
    return out;
}

// ---------------------------------------------------------------------------
// PostgreSQL

struct ResultGuard {
    PGresult* res = nullptr;
    ~ResultGuard() { PQclear(res); }
    // Clears the previous result before holding the next, so a loop over PQgetResult keeps at most
    // one result alive; the destructor clears the last one.
    void reset(PGresult* r) {
        PQclear(res);
        res = r;
    }
};

// Prefers the result's primary diagnostic message, then its full error message, then the
// connection's message, trimming surrounding whitespace from the last two.
QString pgMessage(PGconn* c, const PGresult* res) {
    if (res) {
        const char* primary = PQresultErrorField(res, PG_DIAG_MESSAGE_PRIMARY);
        if (primary && *primary) return QString::fromUtf8(primary);
        const char* msg = PQresultErrorMessage(res);
        if (msg && *msg) return QString::fromUtf8(msg).trimmed();
    }
    return QString::fromUtf8(PQerrorMessage(c)).trimmed();
}

// Type ids of the built-in types (pg_type.h).
enum : Oid {
    BoolOid = 16,
    ByteaOid = 17,
    Int8Oid = 20,
    Int2Oid = 21,
    Int4Oid = 23,
    OidOid = 26,
    Float4Oid = 700,
    Float8Oid = 701,
    BpcharOid = 1042,
    VarcharOid = 1043,
    DateOid = 1082,
    TimeOid = 1083,
    TimestampOid = 1114,
    TimestampTzOid = 1184,
    NumericOid = 1700,
    TextOid = 25,
};

// Maps a result column's type id and type modifier to a FieldDef; unknown type ids become Text.
FieldDef pgField(const PGresult* res, int c) {
    FieldDef d;
    d.name = QString::fromUtf8(PQfname(res, c));
    const int mod = PQfmod(res, c);
    switch (PQftype(res, c)) {
    case BoolOid:
        d.kind = FieldKind::Boolean;
        break;
    case ByteaOid:
        d.kind = FieldKind::Blob;
        break;
    case Int8Oid:
        d.kind = FieldKind::LargeInt;
        break;
    case Int2Oid:
        d.kind = FieldKind::SmallInt;
        break;
    case Int4Oid:
    case OidOid:
        d.kind = FieldKind::Integer;
        break;
    case Float4Oid:
    case Float8Oid:
        d.kind = FieldKind::Float;
        break;
    case BpcharOid:
    case VarcharOid:
        d.kind = FieldKind::Text;
        // The size is the modifier minus 4: a modifier of 44 gives size 40, and -1 (no modifier)
        // gives 0.
        d.size = mod > 4 ? mod - 4 : 0;
        break;
    case TextOid:
        d.kind = FieldKind::Memo;
        break;
    case DateOid:
        d.kind = FieldKind::Date;
        break;
    case TimeOid:
        d.kind = FieldKind::Time;
        break;
    case TimestampOid:
    case TimestampTzOid:
        d.kind = FieldKind::DateTime;
        break;
    case NumericOid:
        // The modifier minus 4 holds the precision in its high 16 bits and the scale in its low
        // 16. A modifier of 786440 gives 786436, read as precision 12 and scale 4, and so
        // Currency. Without a modifier, both keep FieldDef's initial values.
        if (mod >= 4) {
            d.precision = ((mod - 4) >> 16) & 0xffff;
            d.scale = (mod - 4) & 0xffff;
        }
        d.kind = d.scale == 4 ? FieldKind::Currency : FieldKind::Bcd;
        break;
    default:
        d.kind = FieldKind::Text;
        break;
    }
    return d;
}

// ":name" placeholders become "$n" (one number per distinct name, ignoring
// case); everything inside literals, quoted names and comments stays.
QByteArray pgText(const QString& sql, QStringList* names) {
    // Without a colon there can be no :name placeholder, so tokenizing is skipped and names is
    // left untouched.
    if (!sql.contains(QLatin1Char(':'))) return sql.toUtf8();
    QString out;
    out.reserve(sql.size());
    for (const sqltok::Token& t : sqltok::tokenize(sql)) {
        if (t.kind != sqltok::Token::Param) {
            out += t.text;
            continue;
        }
        const QString name = bareName(t.text);
        // A repeated name reuses its number: 'a = :x OR b = :X OR c = :y' becomes 'a = $1 OR b =
        // $1 OR c = $2', with names x and y.
        int index = names->indexOf(name);
        if (index < 0) {
            names->push_back(name);
            index = int(names->size()) - 1;
        }
        out += QLatin1Char('$') + QString::number(index + 1);
    }
    return out.toUtf8();
}

// Builds one RecordSet from a stream of results. begin runs once, on the first result, to set up
// the columns; add runs for each result; finish settles the set and hands it over.
class PgRowReader {
public:
    void begin(const PGresult* res) {
        const int ncol = PQnfields(res);
        FieldDefs defs;
        for (int c = 0; c < ncol; ++c)
            defs.push_back(pgField(res, c));
        makeUnique(defs);
        for (const FieldDef& d : defs)
            blob_.push_back(d.kind == FieldKind::Blob);
        rs_ = RecordSet::create(std::move(defs));
        ncol_ = ncol;
    }
    bool started() const { return bool(rs_); }
    void add(const PGresult* res) {
        RecordSet& r = *rs_;
        const int rows = PQntuples(res);
        for (int row = 0; row < rows; ++row) {
            const Bookmark b = r.appendRow();
            for (int c = 0; c < ncol_; ++c) {
                if (PQgetisnull(res, row, c)) continue;
                const char* v = PQgetvalue(res, row, c);
                if (blob_[c]) {
                    size_t len = 0;
                    // PQunescapeBytea returns a buffer allocated by libpq; it is copied into the
                    // QByteArray and then released with PQfreemem.
                    unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(v), &len);
                    r.setCellBytes(b, c, QByteArray(reinterpret_cast<const char*>(bytes), qsizetype(len)));
                    PQfreemem(bytes);
                } else {
                    r.setCellText(b, c, std::string_view(v, size_t(PQgetlength(res, row, c))));
                }
            }
        }
    }
    RecordSetPtr finish() {
        settle(*rs_);
        return std::move(rs_);
    }

private:
    RecordSetPtr rs_;
    std::vector<bool> blob_;
    int ncol_ = 0;
};

// Rewrites :name placeholders to $n and turns each distinct name's value into text, or into binary
// for blobs, then sends one parameterised query. The pointer arrays are built in a second loop,
// after values has stopped growing, so each pointer into bytes stays valid until PQsendQueryParams
// returns.
SqlOutcome runPg(PGconn* c, const QString& sql, const SqlParams& params) {
    QStringList names;
    const QByteArray text = pgText(sql, &names);
    const ParamLookup lookup(params);
    std::vector<NativeValue> values;
    values.reserve(names.size());
    std::vector<const char*> ptrs;
    std::vector<int> lengths, formats;
    std::vector<Oid> types;
    for (const QString& name : names) {
        NativeValue v = toNative(lookup.value(name));
        if (v.kind == NativeValue::Int) {
            v.bytes = QByteArray::number(v.i);
        } else if (v.kind == NativeValue::Double) {
            v.bytes = QByteArray::number(v.d, 'g', QLocale::FloatingPointShortest);
        }
        values.push_back(std::move(v));
    }
    for (const NativeValue& v : values) {
        // A null pointer is how libpq receives SQL NULL.
        ptrs.push_back(v.kind == NativeValue::Null ? nullptr : v.bytes.constData());
        lengths.push_back(int(v.bytes.size()));
        formats.push_back(v.kind == NativeValue::Blob ? 1 : 0);
        // Untyped, so the server takes each value as the type its place needs.
        types.push_back(v.kind == NativeValue::Blob ? Oid(ByteaOid) : Oid(0));
    }
    const int n = int(values.size());
    // With no parameters, all the arrays are passed as null. The final 0 requests every result
    // column in text format, which PgRowReader relies on.
    if (!PQsendQueryParams(c, text.constData(), n, n ? types.data() : nullptr, n ? ptrs.data() : nullptr,
                           n ? lengths.data() : nullptr, n ? formats.data() : nullptr, 0))
        throw DbError(pgMessage(c, nullptr));
    // Row by row: the rows never sit in memory twice (libpq's copy and the record set).
    PQsetSingleRowMode(c);

    SqlOutcome out;
    PgRowReader reader;
    QString error;
    ResultGuard g;
    // In single-row mode a query yields one PGRES_SINGLE_TUPLE per row and then a PGRES_TUPLES_OK
    // without rows. The first of either sets up the columns, so an empty result still gives a
    // record set, and the final one completes it.
    while (PGresult* res = PQgetResult(c)) {
        g.reset(res);
        if (!error.isEmpty()) continue; // drain what follows a failure
        switch (PQresultStatus(res)) {
        case PGRES_SINGLE_TUPLE:
        case PGRES_TUPLES_OK:
            if (!reader.started()) reader.begin(res);
            reader.add(res);
            if (PQresultStatus(res) == PGRES_TUPLES_OK) out.rows = reader.finish();
            break;
        case PGRES_COMMAND_OK: {
            const char* count = PQcmdTuples(res);
            // PQcmdTuples gives an empty string for commands without a count, which yields 0.
            out.rowsAffected = count && *count ? QByteArray(count).toLongLong() : 0;
            break;
        }
        case PGRES_EMPTY_QUERY:
            break;
        default:
            // Only the first error is kept, and the loop still reads every remaining result, so
            // the connection is ready for the next query.
            error = pgMessage(c, res);
            break;
        }
    }
    if (!error.isEmpty()) throw DbError(error);
    return out;
}

} // namespace

// ---------------------------------------------------------------------------

SqlOutcome runSql(const QSqlDatabase& db, const QString& sql, const SqlParams& params) {
    // A SQLite handle wins; otherwise the connection is treated as PostgreSQL.
    if (sqlite3* h = native::sqliteHandle(db)) return runSqlite(h, sql, params);
    return runPg(native::pgHandle(db), sql, params);
}

// For a statement that returns rows, rowsAffected keeps SqlOutcome's initial value and the rows
// are dropped.
qint64 execSql(const QSqlDatabase& db, const QString& sql, const SqlParams& params) {
    return runSql(db, sql, params).rowsAffected;
}

RecordSetPtr readSql(const QSqlDatabase& db, const QString& sql, const SqlParams& params) {
    SqlOutcome out = runSql(db, sql, params);
    // The statement has already run when this throws, so a command without result columns still
    // takes effect.
    if (!out.rows) throw DbError(noRowsMessage());
    return std::move(out.rows);
}

// Runs any number of statements without parameters. On SQLite, sqlite3_exec runs them all, and the
// result is the growth of the connection's total change count. On PostgreSQL, the text goes as one
// simple query, each command's count is added up, row results are ignored, and the first error is
// thrown only after every result has been read.
qint64 execBatch(const QSqlDatabase& db, const QString& sql) {
    const QByteArray text = sql.toUtf8();
    if (sqlite3* h = native::sqliteHandle(db)) {
        const sqlite3_int64 before = sqlite3_total_changes64(h);
        char* err = nullptr;
        if (sqlite3_exec(h, text.constData(), nullptr, nullptr, &err) != SQLITE_OK) {
            const QString msg = err ? QString::fromUtf8(err) : QString::fromUtf8(sqlite3_errmsg(h));
            sqlite3_free(err);
            throw DbError(msg);
        }
        return sqlite3_total_changes64(h) - before;
    }
    PGconn* c = native::pgHandle(db);
    if (!PQsendQuery(c, text.constData())) throw DbError(pgMessage(c, nullptr));
    qint64 changed = 0;
    QString error;
    ResultGuard g;
    while (PGresult* res = PQgetResult(c)) {
        g.reset(res);
        const ExecStatusType status = PQresultStatus(res);
        if (status == PGRES_COMMAND_OK) {
            const char* count = PQcmdTuples(res);
            if (count && *count) changed += QByteArray(count).toLongLong();
        } else if (status != PGRES_TUPLES_OK && status != PGRES_EMPTY_QUERY && error.isEmpty()) {
            error = pgMessage(c, res);
        }
    }
    if (!error.isEmpty()) throw DbError(error);
    return changed;
}

// A text without a colon returns false without tokenizing; otherwise the first Param token
// decides.
bool hasPlaceholders(const QString& sql) {
    if (!sql.contains(QLatin1Char(':'))) return false;
    for (const sqltok::Token& t : sqltok::tokenize(sql))
        if (t.kind == sqltok::Token::Param) return true;
    return false;
}

} // namespace qv
