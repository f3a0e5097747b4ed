#include "core/records/recorddata.h"
#include "core/records/shareditems.h"
#include "core/sql/connstr.h"
#include "core/sql/dbcause.h"
#include "core/sql/dberror.h"
#include "core/sql/schemaupdate_money.h"
#include "core/sql/sqldialect.h"
#include "core/sql/sqlexec_p.h"
#include "core/sql/sqlitemoney.h"
#include "core/sql/sqlnative.h"
#include "core/sql/sqltokens.h"
#include "core/text/ascii.h"
#include "core/text/textorder.h"
#include "core/text/utf8.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSqlDatabase>
#include <QSqlError>
#include <QStringTokenizer>
#include <QUrl>
#include <QVarLengthArray>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <optional>
#include <sqlite3.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace qv {

using namespace sqlimpl;

namespace {

// How long a statement waits for another connection's write lock on the
// embedded file before it gives up.
constexpr int kBusyTimeoutMs = 30000;

[[noreturn]] void throwSqlite(sqlite3* h) {
    throw sqliteError(h);
}

bool onlyBlanks(const char* tail) {
    const QString rest = QString::fromUtf8(tail);
    for (const sqltok::Token& t : sqltok::tokenize(rest)) {
        if (t.kind == sqltok::Token::Space || t.kind == sqltok::Token::Comment) continue;
        if (t.kind == sqltok::Token::Punct && t.text == QLatin1String(";")) continue;
        return false;
    }
    return true;
}

// The letters a statement begins with (after blanks), lower-cased: ASCII
// letters only, at most kMax. Telling a statement's kind by this one word
// spares a case-blind comparison of its head with every word in question.
struct LeadingWord {
    static constexpr int kMax = 9;
    char letters[kMax + 1] = {};
    qsizetype end = 0; // where the word ends in the text
    explicit LeadingWord(QStringView sql) {
        while (end < sql.size() && sql[end].isSpace())
            ++end;
        for (int n = 0; n < kMax && end < sql.size(); ++n, ++end) {
            const char16_t c = asciiLower(sql[end].unicode());
            if (c < u'a' || c > u'z') break;
            letters[n] = char(c);
        }
    }
    bool startsWith(const char* word) const {
        return letters[0] == word[0] && std::strncmp(letters, word, std::strlen(word)) == 0;
    }
    bool is(const char* word) const { return letters[0] == word[0] && std::strcmp(letters, word) == 0; }
};

// How a column's cells go into the record set. MoneyRaw: a column of the
// program's money type, whose cells are whole ten-thousandths already.
enum class Put : std::uint8_t { Text, Int32, Int64, Bool, Float, Money, MoneyRaw, Parsed, Blob };

// What a kept statement's runs share: its placeholders' names, and the
// fields of its rows while the compiled form they were read from stands.
struct StmtLayout {
    bool namesRead = false;
    bool named = false; // every placeholder has a name
    QStringList names;  // bare, lower-cased, by position
    int prepares = -1;  // SQLite's count of recompilations the fields hold for
    FieldDefs defs;
    std::vector<Put> puts; // how each field's cells are read
    void readNames(sqlite3_stmt* st) {
        namesRead = true;
        named = true;
        const int count = sqlite3_bind_parameter_count(st);
        names.reserve(count);
        for (int i = 1; i <= count; ++i) {
            const char* name = sqlite3_bind_parameter_name(st, i);
            named = named && name;
            names.append(name ? bareName(QString::fromUtf8(name)) : QString());
        }
    }
    // Whether the values come in the placeholders' order. The names of the
    // last run found in order are held: a run giving the very same texts (a
    // caller's kept names) needs no comparing of letters. Held, such a text
    // can neither change nor be freed for another to take its place; a text
    // the string does not own (a literal, raw data) is compared every time.
    bool inOrder(const SqlParams& params) {
        if (params.size() == seen.size()) {
            qsizetype i = 0;
            while (i < params.size() && sameText(params[i].name, seen[i]))
                ++i;
            if (i == params.size()) return true;
        }
        if (!paramsInOrder(params, names)) return false;
        const bool owned = std::all_of(params.cbegin(), params.cend(),
                                       [](const SqlParam& p) { return p.name.data_ptr().d != nullptr; });
        seen.resize(owned ? params.size() : 0);
        for (qsizetype i = 0; i < seen.size(); ++i)
            seen[i] = params[i].name;
        return true;
    }

private:
    QStringList seen;
    static bool sameText(const QString& given, const QString& held) {
        const auto& a = given.data_ptr();
        const auto& b = held.data_ptr();
        return a.d && a.d == b.d && a.ptr == b.ptr && a.size == b.size;
    }
};

// The bytes of the texts bound to a statement, held until its run ends: the
// statement reads them where they are instead of copying each. Short texts
// (nearly all) go side by side into one buffer, sized before the first is
// bound and never grown, since bound bytes must not move: an allocation per
// text was a good part of a save's cost. A long text goes through Qt's
// encoder, quicker per character, into an array of its own, as does one the
// buffer has no room left for (a value bound at two placeholders).
class BoundTexts {
public:
    static constexpr qsizetype kShortText = 256;
    void makeRoom(const SqlParams& params) {
        qsizetype room = 0;
        for (const SqlParam& p : params)
            if (p.value.metaType().id() == QMetaType::QString) {
                const qsizetype n = static_cast<const QString*>(p.value.constData())->size();
                if (n <= kShortText) room += 3 * n;
            }
        shared_.resize(room);
    }
    std::string_view add(QStringView text) {
        if (text.size() <= kShortText && used_ + 3 * text.size() <= shared_.size()) {
            char* from = shared_.data() + used_;
            char* end = putUtf8(from, text);
            used_ = end - shared_.data();
            return {from, std::size_t(end - from)};
        }
        own_.push_back(text.toUtf8());
        return {own_.back().constData(), std::size_t(own_.back().size())};
    }
    void keep(QByteArray bytes) { own_.push_back(std::move(bytes)); }
    const QByteArray& last() const { return own_.back(); }

private:
    QVarLengthArray<char, 512> shared_;
    qsizetype used_ = 0;
    std::vector<QByteArray> own_; // moving one keeps its bytes where they are
};

void bindOne(sqlite3* h, sqlite3_stmt* st, int i, const QVariant& value, BoundTexts& texts);

void bindSqlite(sqlite3* h, sqlite3_stmt* st, const SqlParams& params, BoundTexts& texts,
                StmtLayout* layout = nullptr) {
    const int count = sqlite3_bind_parameter_count(st);
    if (count == 0) return;
    texts.makeRoom(params);
    if (layout) {
        if (!layout->namesRead) layout->readNames(st);
        if (layout->named && layout->inOrder(params)) {
            for (int i = 1; i <= count; ++i)
                bindOne(h, st, i, params[i - 1].value, texts);
            return;
        }
    }
    const ParamLookup lookup(params);
    for (int i = 1; i <= count; ++i) {
        const char* name = sqlite3_bind_parameter_name(st, i);
        bindOne(h, st, i, name ? lookup.value(name) : QVariant(), texts);
    }
}

void bindOne(sqlite3* h, sqlite3_stmt* st, int i, const QVariant& value, BoundTexts& texts) {
    const QMetaType type = value.metaType();
    if (type == QMetaType::fromType<Currency>()) {
        // Money columns hold ten-thousandths (core/sql/sqlitemoney.h).
        if (sqlite3_bind_int64(st, i, value.value<Currency>().raw()) != SQLITE_OK) throwSqlite(h);
        return;
    }
    if (type.id() == QMetaType::QString) {
        // Empty text is text, never NULL: the pointer bound is never null.
        const std::string_view bytes = texts.add(*static_cast<const QString*>(value.constData()));
        if (sqlite3_bind_text(st, i, bytes.empty() ? "" : bytes.data(), int(bytes.size()), SQLITE_STATIC) !=
            SQLITE_OK)
            throwSqlite(h);
        return;
    }
    if ((type.id() == QMetaType::Int || type.id() == QMetaType::LongLong) && !value.data_ptr().is_null) {
        // Keys and counts, the commonest values after texts, without the
        // general conversion (nor a call to tell a typed null: for a number
        // isNull() is the flag read here).
        const qint64 n = type.id() == QMetaType::Int ? *static_cast<const int*>(value.constData())
                                                     : *static_cast<const qint64*>(value.constData());
        if (sqlite3_bind_int64(st, i, n) != SQLITE_OK) throwSqlite(h);
        return;
    }
    NativeValue v = toNative(value);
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
        texts.keep(std::move(v.bytes));
        rc = sqlite3_bind_text(st, i, texts.last().constData(), int(texts.last().size()), SQLITE_STATIC);
        break;
    case NativeValue::Blob:
        // Held till the run ends, as texts are: a kept statement keeps no
        // copy of a document between its runs.
        texts.keep(std::move(v.bytes));
        rc = sqlite3_bind_blob(st, i, texts.last().constData(), int(texts.last().size()), SQLITE_STATIC);
        break;
    }
    if (rc != SQLITE_OK) throwSqlite(h);
}

Put putFor(FieldKind k) {
    switch (k) {
    case FieldKind::Text:
    case FieldKind::Memo:
        return Put::Text;
    case FieldKind::SmallInt:
    case FieldKind::Integer:
    case FieldKind::Word:
        return Put::Int32;
    case FieldKind::LargeInt:
        return Put::Int64;
    case FieldKind::Boolean:
        return Put::Bool;
    case FieldKind::Float:
        return Put::Float;
    case FieldKind::Bcd:
    case FieldKind::Currency:
        return Put::Money;
    case FieldKind::Date:
    case FieldKind::Time:
    case FieldKind::DateTime:
        return Put::Parsed;
    case FieldKind::Blob:
        return Put::Blob;
    }
    return Put::Text;
}

// A money cell stored as a number: whole units, or a float rounded to four
// decimals; one out of the currency's range is refused with the field's name.
void putMoney(RecordSet& r, RecordData& d, Bookmark b, std::uint32_t row, int c, sqlite3_value* v, int type) {
    constexpr std::int64_t kMaxUnits = std::numeric_limits<std::int64_t>::max() / 10000;
    if (type == SQLITE_INTEGER) {
        const sqlite3_int64 n = sqlite3_value_int64(v);
        if (n >= -kMaxUnits && n <= kMaxUnits)
            d.setI64(row, c, n * 10000);
        else
            r.setCellInt(b, c, n);
        return;
    }
    const double f = sqlite3_value_double(v);
    if (const auto money = Currency::fromDoubleInRange(f))
        d.setI64(row, c, money->raw());
    else
        r.setCellDouble(b, c, f);
}

// One step's row into row `row` (bookmark b) of a new record set: each cell
// goes from SQLite's own buffer straight into its column, once. A cell is
// read through its value, which the row holds while the statement stays on
// it: one call into the statement per cell rather than one per question
// asked of the cell. (Such a value may be read so only by the thread running
// the statement, which is the only one using the connection meanwhile.)
void putRow(RecordSet& r, RecordData& d, Bookmark b, std::uint32_t row, sqlite3_stmt* st,
            const std::vector<Put>& puts) {
    const int ncol = int(puts.size());
    for (int c = 0; c < ncol; ++c) {
        sqlite3_value* v = sqlite3_column_value(st, c);
        const int type = sqlite3_value_type(v);
        if (type == SQLITE_NULL) continue; // a new row's cells are null
        const Put put = puts[std::size_t(c)];
        if (put == Put::MoneyRaw) {
            // A count that is none (another program's text) reads as no value.
            if (const std::optional<std::int64_t> raw = sqlitemoney::cellRaw(v)) d.setI64(row, c, *raw);
            continue;
        }
        if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
            switch (put) {
            case Put::Int32:
                if (type == SQLITE_INTEGER) {
                    const auto [lo, hi] = integerRange(d.defs()[c].kind);
                    const sqlite3_int64 n = sqlite3_value_int64(v);
                    if (n >= lo && n <= hi)
                        d.setI32(row, c, std::int32_t(n));
                    else
                        r.setCellInt(b, c, n); // refused with the field's name
                } else {
                    r.setCellDouble(b, c, sqlite3_value_double(v));
                }
                continue;
            case Put::Int64:
                if (type == SQLITE_INTEGER)
                    d.setI64(row, c, sqlite3_value_int64(v));
                else
                    r.setCellDouble(b, c, sqlite3_value_double(v));
                continue;
            case Put::Bool:
                d.setU8(row, c,
                        type == SQLITE_INTEGER ? sqlite3_value_int64(v) != 0 : sqlite3_value_double(v) != 0);
                continue;
            case Put::Float:
                d.setF64(row, c, sqlite3_value_double(v));
                continue;
            case Put::Money:
                putMoney(r, d, b, row, c, v, type);
                continue;
            case Put::MoneyRaw:
            case Put::Text:
            case Put::Parsed:
            case Put::Blob:
                break; // as text, below
            }
        }
        if (put == Put::Blob) {
            const void* bytes = sqlite3_value_blob(v);
            d.setBytesOfNull(row, c, static_cast<const char*>(bytes), std::size_t(sqlite3_value_bytes(v)));
            continue;
        }
        if (type == SQLITE_BLOB && put == Put::Text) { // bytes in a text column: read as UTF-8
            const char* bytes = static_cast<const char*>(sqlite3_value_blob(v));
            r.setCellBytes(b, c, QByteArray(bytes, sqlite3_value_bytes(v)));
            continue;
        }
        const char* text = reinterpret_cast<const char*>(sqlite3_value_text(v));
        const std::size_t len = std::size_t(sqlite3_value_bytes(v));
        if (put == Put::Text)
            d.setBytesOfNull(row, c, text, len);
        else
            r.setCellText(b, c, std::string_view(text, len));
    }
}

RecordSetPtr readSqliteRows(const native::SqliteStatement& statement, StmtLayout* layout) {
    sqlite3_stmt* st = statement.get();
    bool row = statement.step();
    // Counted after the first step: a kept statement whose table changed is
    // compiled again by that step, and a "*" may now stand for more columns.
    const int ncol = sqlite3_column_count(st);
    // A kept statement's fields stand until SQLite compiles it again, unless
    // a column's kind is told by its first value.
    const int prepares = layout ? sqlite3_stmt_status(st, SQLITE_STMTSTATUS_REPREPARE, 0) : -1;
    const bool known = layout && layout->prepares == prepares && layout->defs.size() == ncol;
    FieldDefs defs;
    std::vector<bool> money; // columns of ten-thousandths
    if (known) defs = layout->defs;
    bool fixed = true; // every kind from the declared types
    for (int c = known ? ncol : 0; c < ncol; ++c) {
        DeclInfo info = kindFromDecl(sqlite3_column_decltype(st, c));
        fixed = fixed && info.known;
        money.push_back(info.tenThousandths);
        FieldDef d = info.def;
        if (!info.known) {
            // An expression: its first value tells what it is.
            switch (row ? sqlite3_column_type(st, c) : SQLITE_NULL) {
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
    std::vector<Put> puts;
    if (!known) {
        makeUnique(defs);
        puts.reserve(std::size_t(ncol));
        for (int c = 0; c < ncol; ++c)
            puts.push_back(money[std::size_t(c)] ? Put::MoneyRaw : putFor(defs.at(c).kind));
        if (layout && fixed) {
            layout->prepares = prepares;
            layout->defs = defs;
            layout->puts = puts;
        }
    }
    // The kept fields and the ways their cells are read are used where they
    // are: a copy of them (or a write access to the shared list, which copies
    // it) per run cost more than reading the row.
    const std::vector<Put>& putsOfRun = known ? layout->puts : puts;

    // Row by row into the record set as SQLite steps: its columns grow
    // without copying or clearing what they hold, so nothing is gained by
    // counting the rows first, and each cell is copied once.
    RecordSetPtr rs = RecordSet::create(std::move(defs));
    RecordSet& r = *rs;
    RecordData& d = *r.data();
    while (row) {
        const Bookmark b = r.appendRowUnshown();
        putRow(r, d, b, d.rowCount() - 1, st, putsOfRun);
        row = statement.step();
    }
    r.showUnshownRows();
    settle(r);
    return rs;
}

// Binds the values and runs a compiled statement to its end.
SqlOutcome runPrepared(sqlite3* h, const native::SqliteStatement& st, const SqlParams& params,
                       StmtLayout* layout = nullptr) {
    SqlOutcome out;
    BoundTexts texts;
    bindSqlite(h, st.get(), params, texts, layout);
    if (sqlite3_column_count(st.get()) > 0) {
        out.rows = readSqliteRows(st, layout);
        return out;
    }
    while (st.step()) {
    }
    out.rowsAffected = sqlite3_changes64(h);
    return out;
}

// Statements a connection runs again and again (an operation's key test, its
// insert, the dictionary's update, the transaction's begin, savepoints and
// commit) are compiled once per connection and kept, reset, for the next run
// of the same text, with what their runs share (StmtLayout). A statement is
// marked busy while it runs, so a text run again before the first run ends is
// compiled anew; a statement whose run failed is finalised, not kept; every
// kept statement is finalised before its connection closes (beforeClose).
struct KeptStmt {
    native::SqliteStatement st;
    std::unique_ptr<StmtLayout> layout;
    bool busy = false;
};

// A statement's text with its hash, computed once for the run's finding the
// statement and keeping it.
struct StmtKey {
    // A caller's string of the same text may take the place of the one kept
    // (equal texts have equal hashes), so that the caller's next runs find the
    // statement by the string itself (see SqliteStatementCache::takeSame).
    mutable QString text;
    std::size_t hash;
    explicit StmtKey(const QString& sql) : text(sql), hash(statementHash(sql)) {}
    bool operator==(const StmtKey& o) const { return hash == o.hash && text == o.text; }
};
struct StmtKeyHash {
    std::size_t operator()(const StmtKey& k) const { return k.hash; }
};

class SqliteStatementCache {
    using Kept = std::unordered_map<StmtKey, KeptStmt, StmtKeyHash>;

public:
    using Entry = Kept::value_type;
    // The kept statement whose text is the very string given: the string
    // data of its key, which a caller that keeps its texts passes again and
    // again. Found without hashing the text or comparing it with the kept
    // one, each a good part of a short statement's run; nullptr when no
    // statement is known by this string, or the one known is running. The
    // key holds the data it is told by, so that data can neither change nor
    // be freed for another text to take its place; a text the string does
    // not own (a literal, raw data) is never found so.
    Entry* takeSame(sqlite3* h, const QString& sql) {
        if (!sql.data_ptr().d) return nullptr;
        QMutexLocker lock(&mutex_);
        Conn* conn = connOf(h);
        if (!conn) return nullptr;
        Entry* e = conn->byString[slotOf(sql.data_ptr().ptr)];
        if (!e || e->second.busy || !heldSame(e->first.text, sql)) return nullptr;
        e->second.busy = true;
        return e;
    }
    // The kept statement of the text, marked busy till it is given back or
    // dropped; nullptr when none is kept, or the kept one is running.
    Entry* take(sqlite3* h, const StmtKey& sql) {
        QMutexLocker lock(&mutex_);
        Conn* conn = connOf(h);
        if (!conn) return nullptr;
        const auto it = conn->kept.find(sql);
        if (it == conn->kept.end() || it->second.busy) return nullptr;
        it->second.busy = true;
        knowByString(*conn, *it, sql.text);
        return &*it;
    }
    // A taken statement after a sound run: reset for the next. Its values
    // stay bound, unread: every run binds each placeholder again before its
    // first step, and every value is bound where it is (SQLITE_STATIC), so
    // clearing them would only cost a pass over them.
    void giveBack(KeptStmt* kept) {
        sqlite3_reset(kept->st.get());
        QMutexLocker lock(&mutex_);
        kept->busy = false;
    }
    // A taken statement after a failed run: finalised, and no longer kept.
    void drop(sqlite3* h, Entry* taken) {
        native::SqliteStatement st; // finalised outside the lock
        QMutexLocker lock(&mutex_);
        Conn* conn = connOf(h);
        if (!conn) return;
        const auto it = conn->kept.find(taken->first);
        if (it == conn->kept.end()) return;
        for (Entry*& e : conn->byString)
            if (e == &*it) e = nullptr;
        st = std::move(it->second.st);
        conn->kept.erase(it);
    }
    // A statement compiled for a sound run: kept for the next run of its
    // text while there is room and none is kept yet, else finalised.
    void keep(sqlite3* h, const StmtKey& sql, KeptStmt kept) {
        sqlite3_reset(kept.st.get());
        QMutexLocker lock(&mutex_);
        Conn& conn = conns_[h];
        if (conn.kept.size() < kMaxStatements) {
            const auto [it, added] = conn.kept.try_emplace(sql);
            if (added) {
                it->second = std::move(kept);
                it->second.busy = false;
                knowByString(conn, *it, sql.text);
                return;
            }
        }
        // Not kept: finalised once the lock is given up.
    }
    void forget(sqlite3* h) {
        Conn conn; // finalised outside the lock
        QMutexLocker lock(&mutex_);
        const auto it = conns_.find(h);
        if (it == conns_.end()) return;
        conn = std::move(it->second);
        conns_.erase(it);
        lastHandle_ = nullptr;
        lastConn_ = nullptr;
    }
    // The statements of reading and writing rows, and those of the
    // transaction: never a session or schema statement.
    static bool worthKeeping(const QString& sql) {
        const LeadingWord head(sql);
        for (const char* word : {"select", "insert", "update", "delete", "with", "begin", "commit", "end",
                                 "rollback", "savepoint", "release"})
            if (head.startsWith(word)) return true;
        return false;
    }

private:
    static constexpr std::size_t kMaxStatements = 128;
    // Statements known by their string, by where its characters lie: a slot
    // taken by another string is only a statement not found so.
    static constexpr std::size_t kByString = 32;
    struct Conn {
        Kept kept;
        std::array<Entry*, kByString> byString{};
    };
    static std::size_t slotOf(const char16_t* chars) {
        const auto at = reinterpret_cast<std::uintptr_t>(chars);
        return ((at >> 4) ^ (at >> 10)) % kByString;
    }
    // The caller's string is held as the key's text from now on (when it
    // owns its characters), and the statement found by it.
    static void knowByString(Conn& conn, Entry& e, const QString& sql) {
        const auto& given = sql.data_ptr();
        if (!given.d) return;
        if (e.first.text.data_ptr().d != given.d) e.first.text = sql;
        conn.byString[slotOf(given.ptr)] = &e;
    }
    // Asked for the same connection statement after statement: the last one
    // found is tried first.
    Conn* connOf(sqlite3* h) {
        if (h == lastHandle_) return lastConn_;
        const auto it = conns_.find(h);
        if (it == conns_.end()) return nullptr;
        lastHandle_ = h;
        lastConn_ = &it->second;
        return lastConn_;
    }
    QMutex mutex_;
    std::unordered_map<sqlite3*, Conn> conns_;
    sqlite3* lastHandle_ = nullptr;
    Conn* lastConn_ = nullptr;
};

SqliteStatementCache& sqliteStatements() {
    static SqliteStatementCache cache;
    return cache;
}

// A statement of the cache or compiled now; back to the cache after a run
// that ended without a failure, finalised otherwise.
struct CachedStmt {
    sqlite3* h;
    std::optional<StmtKey> key;                   // set for a statement worth keeping, found by its text
    SqliteStatementCache::Entry* taken = nullptr; // the cache's own, when it had one
    KeptStmt own;                                 // compiled for this run
    bool ok = false;
    KeptStmt& stmt() { return taken ? taken->second : own; }
    ~CachedStmt() {
        if (taken) {
            if (ok)
                sqliteStatements().giveBack(&taken->second);
            else
                sqliteStatements().drop(h, taken);
            return;
        }
        if (own.st && key && ok) sqliteStatements().keep(h, *key, std::move(own));
    }
};

// Whether a text may make or change a table. Such a table may carry money
// columns of amounts (a statement not translated by the dialect); they become
// counts at once, before a Currency (bound as a count) can reach them.
bool changesTables(QStringView sql) {
    const QStringView head = sql.trimmed().left(6);
    return head.startsWith(QLatin1String("create"), Qt::CaseInsensitive) ||
           head.startsWith(QLatin1String("alter"), Qt::CaseInsensitive);
}

SqlOutcome runSqlite(sqlite3* h, const QString& sql, const SqlParams& params) {
    CachedStmt g{h, std::nullopt, sqliteStatements().takeSame(h, sql), {}};
    if (!g.taken && SqliteStatementCache::worthKeeping(sql)) {
        g.key.emplace(sql);
        g.taken = sqliteStatements().take(h, *g.key);
    }
    const bool keep = g.taken || g.key;
    SqlOutcome out;
    KeptStmt& s = g.stmt();
    if (!s.st) {
        const QByteArray text = sql.toUtf8();
        const char* tail = nullptr;
        s.st = native::SqliteStatement(h, text, keep ? SQLITE_PREPARE_PERSISTENT : 0, &tail);
        if (!s.st) return out; // blanks and comments only
        if (tail && !onlyBlanks(tail)) throw DbError(oneStatementMessage());
        if (keep) s.layout = std::make_unique<StmtLayout>();
    }
    out = runPrepared(h, s.st, params, s.layout.get());
    g.ok = true;
    if (!keep && changesTables(sql)) sqlitemoney::convertLegacyColumns(h);
    return out;
}

} // namespace

QString SqliteDialect::ownTypeName(FieldKind kind) const {
    // The declared names that the reader maps back to the kinds.
    switch (kind) {
    case FieldKind::Float:
        return QStringLiteral("float");
    case FieldKind::Currency:
        return QLatin1String(sqlitemoney::kType);
    case FieldKind::Boolean:
        return QStringLiteral("bit");
    case FieldKind::DateTime:
        return QStringLiteral("datetime");
    case FieldKind::Blob:
        return QStringLiteral("blob");
    default:
        return QString();
    }
}

QString SqliteDialect::tableNamesSql() const {
    return QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                          "'sqlite\\_%' ESCAPE '\\' ORDER BY name");
}

QString SqliteDialect::indexNamesSql() const {
    return QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index'");
}

QString SqliteDialect::columnNamesSql() const {
    return QStringLiteral("SELECT m.name AS tablename, c.name AS columnname FROM sqlite_master m "
                          "JOIN pragma_table_info(m.name) c WHERE m.type = 'table'");
}

QString SqliteDialect::databaseListSql() const {
    return QStringLiteral("SELECT name FROM pragma_database_list");
}

QString SqliteDialect::beginSql(TxMode mode) const {
    // A deferred BEGIN that later writes fails at once with "database is
    // locked" when another connection wrote in between, whatever the busy
    // timeout; IMMEDIATE takes the write lock first and waits for it.
    // Texts made once that own their characters, unlike literals: the kept
    // statement of such a text is found by the string itself.
    static const QString write = QString::fromLatin1("BEGIN IMMEDIATE"), read = QString::fromLatin1("BEGIN");
    return mode == TxMode::Write ? write : read;
}

QString SqliteDialect::keyLockSql(const QStringList&) const {
    return QString();
}

bool SqliteDialect::supportsUpdateReturning() const {
    return sqlite3_libversion_number() >= 3035000;
}

QStringList SqliteDialect::sessionSetupSql() const {
    return {};
}

void SqliteDialect::beforeClose(const QSqlDatabase& db) const {
    // A statement left unfinalised would keep the file open past the close.
    if (sqlite3* h = handle(db)) sqliteStatements().forget(h);
}

void SqliteDialect::endOfUse(const QSqlDatabase& db) const {
    // A statement stepped and not reset keeps the read transaction it began
    // (autocommit or not) and with it the view of the database of that moment.
    sqlite3* h = native::sqliteHandle(db);
    if (!h) return;
    for (sqlite3_stmt* st = sqlite3_next_stmt(h, nullptr); st; st = sqlite3_next_stmt(h, st))
        if (sqlite3_stmt_busy(st)) sqlite3_reset(st);
}

void SqliteDialect::prepareSession(const QSqlDatabase& db) const {
    sqlite3* h = handle(db);
    if (registerTextCollation(h) != SQLITE_OK || sqlitemoney::registerReader(h) != SQLITE_OK) throwSqlite(h);
    // WAL is set once, by whoever opens the file first with the right to
    // write it: switching on every open would write to a file that may be
    // read-only or not ours.
    if (sqlite3_db_readonly(h, "main") == 1) return;
    const RecordSetPtr mode = runSqlite(h, QStringLiteral("PRAGMA journal_mode"), {}).rows;
    mode->first();
    if (mode->value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
        runSqlite(h, QStringLiteral("PRAGMA journal_mode=WAL"), {});
    // A file of an earlier version gets its money in ten-thousandths before
    // anything is written to it: a Currency binds as a count, and a count in a
    // column of amounts would multiply the amount.
    sqlitemoney::convertLegacyColumns(h);
}

QString SqliteDialect::ddlType(const QString&, bool* dropArguments) const {
    // SQLite takes the original type names as they stand, and the reader
    // knows them.
    *dropArguments = false;
    return QString();
}

namespace {
// Whether the operator may write here (the file system's own rights check,
// made for whoever the process acts as on files).
bool mayWrite(const QString& path) {
    return faccessat(AT_FDCWD, QFile::encodeName(path).constData(), W_OK, AT_EACCESS) == 0;
}
} // namespace

QString SqliteDialect::openMode(const QString& path) {
    const QFileInfo file(path);
    if (!file.exists() || (mayWrite(path) && mayWrite(file.absolutePath()))) return QStringLiteral("?mode=rw");
    // A read-only installation: a WAL database cannot be read the usual way
    // without creating its shared-memory file beside it. With no log left
    // over, nobody can have written since the file was closed, so it is read
    // as a file that does not change; a log that is there is read with it.
    const QFileInfo log(path + QStringLiteral("-wal"));
    if (log.exists() && log.size() > 0) return QStringLiteral("?mode=ro");
    return QStringLiteral("?mode=ro&immutable=1");
}

void SqliteDialect::configure(const ConnectionParams& params, QSqlDatabase& db) const {
    // The library's memory statistics put every one of its allocations under
    // a lock of the whole process; nothing here reads them. Only a library
    // not yet started takes the setting: later it is refused, and harmless.
    static const int noStatistics = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    Q_UNUSED(noStatistics);
    // A "file:" URI in read-write mode: opening never creates the file.
    const QString path = QFileInfo(params.filePath).absoluteFilePath();
    db.setDatabaseName(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) + openMode(path));
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=") +
                         QString::number(kBusyTimeoutMs));
}

namespace {
QString filePathOf(const QSqlDatabase& db) {
    const QString uri = db.databaseName();
    return QUrl(uri.left(uri.indexOf(QLatin1Char('?')))).toLocalFile();
}

quint32 bigEndian(const QByteArray& bytes, int at, int width) {
    quint32 v = 0;
    for (int i = 0; i < width; ++i)
        v = (v << 8) | quint8(bytes[at + i]);
    return v;
}
} // namespace

namespace {
// The first bytes of a file and its size, read through SQLite's own file
// layer. Closing a descriptor of a file drops every lock the process holds on
// it (POSIX record locks belong to the process, not to the descriptor): a
// plain open and close here, while a connection of this process has the
// database open, would let another program take the file as unused, fold
// the log in and delete it under that connection, whose writes would then go
// into a deleted log. SQLite keeps a descriptor closed on its side open for
// as long as another connection of the process holds a lock on the file.
struct HeaderRead {
    bool opened = false;
    int error = 0; // errno of a failed open
    qint64 size = 0;
    QByteArray bytes;
};

HeaderRead readHeader(const QString& path, int length) {
    HeaderRead out;
    sqlite3* h = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &h, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_file* file = nullptr;
    if (rc == SQLITE_OK && sqlite3_file_control(h, "main", SQLITE_FCNTL_FILE_POINTER, &file) == SQLITE_OK &&
        file && file->pMethods) {
        out.opened = true;
        sqlite3_int64 size = 0;
        if (file->pMethods->xFileSize(file, &size) == SQLITE_OK) out.size = size;
        out.bytes.resize(int(std::min<qint64>(length, out.size)));
        if (!out.bytes.isEmpty() &&
            file->pMethods->xRead(file, out.bytes.data(), int(out.bytes.size()), 0) != SQLITE_OK)
            out.bytes.clear();
    } else {
        out.error = h ? sqlite3_system_errno(h) : ENOMEM;
    }
    sqlite3_close(h);
    return out;
}
} // namespace

QString SqliteDialect::fileProblem(const QString& path, bool exactSize) {
    const QFileInfo info(path);
    if (!info.exists()) return QStringLiteral("文件不存在");
    if (info.isDir()) return QStringLiteral("这是一个文件夹，不是数据库文件");
    const HeaderRead read = readHeader(path, 100);
    if (!read.opened)
        return QStringLiteral("文件不能读取(%1)").arg(QString::fromLocal8Bit(std::strerror(read.error)));
    const qint64 size = read.size;
    if (size == 0) return QStringLiteral("文件是空的，不是数据库");
    // The 100-byte header of every database file: its magic text, the page
    // size and, where the header says it is current, the number of pages.
    const QByteArray& header = read.bytes;
    static const QByteArray magic("SQLite format 3\0", 16);
    if (header.size() < 100 || !header.startsWith(magic)) return QStringLiteral("文件不是数据库");
    quint32 pageSize = bigEndian(header, 16, 2);
    if (pageSize == 1) pageSize = 65536;
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0)
        return QStringLiteral("文件不是数据库");
    // A journal beside it may still complete the file: SQLite recovers from
    // it. An empty one (left by a run that ended after its last checkpoint)
    // holds nothing to recover.
    const quint32 pages = bigEndian(header, 28, 4);
    const bool pagesCurrent = bigEndian(header, 24, 4) == bigEndian(header, 92, 4);
    const auto holds = [&path](const char* suffix) {
        return QFileInfo(path + QLatin1String(suffix)).size() > 0;
    };
    const bool journal = holds("-wal") || holds("-journal");
    if (pagesCurrent && pages > 0 && size < qint64(pages) * pageSize && !journal)
        return QStringLiteral("文件不完整，数据库已损坏");
    if (exactSize && pagesCurrent && pages > 0 && size != qint64(pages) * pageSize && !journal)
        return QStringLiteral("文件长度与文件头不符，数据库已损坏");
    return QString();
}

void SqliteDialect::checkBeforeOpen(const QSqlDatabase& db) const {
    const QString problem = fileProblem(filePathOf(db));
    if (!problem.isEmpty()) throw DbError(openFailure(db, problem));
}

QString SqliteDialect::openFailure(const QSqlDatabase& db, const QString& driverText) const {
    // The driver's text comes without SQLite's code.
    const DbCause cause = clientTextCause(driverText);
    return QStringLiteral("无法打开数据库文件 %1: %2")
        .arg(filePathOf(db), cause == DbCause::Other ? driverText : causeMessage(cause, driverText));
}

SqlOutcome SqliteDialect::run(const QSqlDatabase& db, const QString& sql, const SqlParams& params) const {
    return runSqlite(handle(db), sql, params);
}

namespace {
// The statements of a text that only controls the transaction (begin,
// commit, rollback, savepoints and their release or rollback), which the
// statement cache keeps compiled; nothing for any other text.
std::optional<QVarLengthArray<QStringView, 2>> transactionControl(const QString& sql) {
    if (sql.size() > 200) return std::nullopt;
    for (const QChar c : sql)
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('-') ||
            c == QLatin1Char('/') || c == QLatin1Char('['))
            return std::nullopt;
    QVarLengthArray<QStringView, 2> parts;
    for (QStringView part : QStringView(sql).tokenize(QLatin1Char(';'))) {
        part = part.trimmed();
        if (part.isEmpty()) continue;
        const LeadingWord word(part);
        if (word.end < part.size() && !part[word.end].isSpace()) return std::nullopt;
        bool control = false;
        for (const char* w : {"begin", "commit", "end", "rollback", "savepoint", "release"})
            control = control || word.is(w);
        if (!control) return std::nullopt;
        parts.append(part);
    }
    if (parts.isEmpty()) return std::nullopt;
    return parts;
}
} // namespace

namespace {
// The strings last found to be one transaction-control statement as they
// stand (a transaction's own texts, sent every operation), known then by the
// string itself as kept statements are: held, so that their characters can
// neither change nor become another text's.
class KnownControl {
public:
    bool has(const QString& sql) const {
        return std::any_of(held_.begin(), held_.end(), [&](const QString& s) { return heldSame(s, sql); });
    }
    void add(const QString& sql) {
        if (!sql.data_ptr().d) return;
        held_[next_] = sql;
        next_ = (next_ + 1) % held_.size();
    }

private:
    std::array<QString, 4> held_;
    std::size_t next_ = 0;
};
} // namespace

qint64 SqliteDialect::runScript(const QSqlDatabase& db, const QString& sql) const {
    sqlite3* h = handle(db);
    thread_local KnownControl known;
    if (known.has(sql)) {
        runSqlite(h, sql, {});
        return 0;
    }
    if (const auto control = transactionControl(sql)) {
        // They change no rows. A text of one statement runs as it stands,
        // without a copy of it.
        for (const QStringView part : *control)
            runSqlite(h, part.size() == sql.size() ? sql : part.toString(), {});
        if (control->size() == 1 && control->front().size() == sql.size()) known.add(sql);
        return 0;
    }
    const QByteArray text = sql.toUtf8();
    const sqlite3_int64 before = sqlite3_total_changes64(h);
    native::execSqlite(h, text.constData());
    const qint64 changed = sqlite3_total_changes64(h) - before;
    if (sql.contains(QLatin1String("table"), Qt::CaseInsensitive)) sqlitemoney::convertLegacyColumns(h);
    return changed;
}

bool SqliteDialect::inTransaction(const QSqlDatabase& db) const {
    sqlite3* h = native::sqliteHandle(db);
    return h && sqlite3_get_autocommit(h) == 0;
}

bool SqliteDialect::answers(const QSqlDatabase& db) const {
    // A file does not hang up: a statement that failed failed for itself.
    return native::sqliteHandle(db) != nullptr;
}

bool SqliteDialect::stillCurrent(const QSqlDatabase& db) const {
    // A restore renames a new file over the old one, and a removed folder
    // takes the file with it: a connection kept open would go on with the
    // old file. The open handle keeps the old file's inode in use, so a new
    // file under the name always differs from it.
    sqlite3* h = native::sqliteHandle(db);
    if (!h) return false;
    int moved = 0;
    if (sqlite3_file_control(h, "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK) return false;
    return moved == 0;
}

QString SqliteDialect::databaseKey(const QSqlDatabase& db) const {
    return QFileInfo(filePathOf(db)).absoluteFilePath();
}

QString SqliteDialect::databaseIdentity(const QSqlDatabase& db) const {
    // The file under the name: a restore renames another file into place.
    struct stat st {};
    if (::stat(QFile::encodeName(filePathOf(db)).constData(), &st) != 0 || !stillCurrent(db))
        return QString();
    return QString::number(qulonglong(st.st_dev)) + QLatin1Char(':') + QString::number(qulonglong(st.st_ino));
}

sqlite3* SqliteDialect::handle(const QSqlDatabase& db) {
    if (sqlite3* h = native::sqliteHandle(db)) return h;
    throw DbError(QStringLiteral("数据库连接没有打开"));
}

} // namespace qv
