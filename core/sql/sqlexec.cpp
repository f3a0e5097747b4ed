#include "core/sql/sqlexec.h"

#include "core/sql/connpool.h"
#include "core/sql/dberror.h"
#include "core/sql/sqldialect.h"
#include "core/sql/sqlexec_p.h"
#include "core/sql/sqlitemoney.h"
#include "core/sql/sqltokens.h"
#include "core/text/ascii.h"

#include <QHash>
#include <QMutex>
#include <QSqlDatabase>
#include <QVarLengthArray>
#include <malloc.h>

#include <atomic>
#include <string>
#include <string_view>
#include <unordered_map>

namespace qv {

QString noRowsMessage() {
    return QStringLiteral("SQL语句没有返回记录集");
}

namespace {

// A pooled connection is handed on without a probe: when its first statement
// finds the server gone, it is opened anew and the statement runs again
// (nothing ran on it before, so nothing is repeated).
template <typename Run> auto runOnPooled(const QSqlDatabase& db, const Run& run) {
    if (!pool::mayBeUnchecked()) return run();
    try {
        auto out = run();
        pool::checked(db);
        return out;
    } catch (const DbError&) {
        if (!pool::revive(db)) throw;
    }
    return run();
}

// What each connection (by name) has yet to send before its next statement.
struct Deferred {
    QStringList statements;
    bool opens = false; // the first is the transaction's BEGIN
};
QMutex deferredMutex;
QHash<QString, Deferred> deferred;
// Whether anything is kept back, for asking without the lock before every
// statement (on the embedded database nothing ever is). A connection's own
// entries are made and ended on its thread, so that thread never misses them.
std::atomic<bool> anyDeferred{false};

void noteDeferred() {
    anyDeferred.store(!deferred.isEmpty(), std::memory_order_relaxed);
}

// The statements kept back.
QStringList deferredOf(const QSqlDatabase& db) {
    if (!anyDeferred.load(std::memory_order_relaxed)) return {};
    QMutexLocker lock(&deferredMutex);
    if (deferred.isEmpty()) return {};
    const auto it = deferred.constFind(db.connectionName());
    return it == deferred.cend() ? QStringList() : it->statements;
}

} // namespace

void deferBegin(const QSqlDatabase& db, const QString& beginSql) {
    if (!SqlDialect::of(db).defersBegin()) {
        execBatch(db, beginSql);
        return;
    }
    QMutexLocker lock(&deferredMutex);
    deferred.insert(db.connectionName(), Deferred{{beginSql}, true});
    noteDeferred();
}

void deferStatement(const QSqlDatabase& db, const QString& sql) {
    if (!SqlDialect::of(db).defersBegin()) {
        execBatch(db, sql);
        return;
    }
    QMutexLocker lock(&deferredMutex);
    deferred[db.connectionName()].statements.append(sql);
    noteDeferred();
}

bool undeferLast(const QSqlDatabase& db, const QString& sql) {
    if (!anyDeferred.load(std::memory_order_relaxed)) return false;
    QMutexLocker lock(&deferredMutex);
    if (deferred.isEmpty()) return false;
    const auto it = deferred.find(db.connectionName());
    if (it == deferred.end() || it->statements.isEmpty() || it->statements.constLast() != sql) return false;
    if (it->opens && it->statements.size() == 1) return false; // a BEGIN stays
    it->statements.removeLast();
    if (it->statements.isEmpty()) deferred.erase(it);
    noteDeferred();
    return true;
}

bool beginDeferred(const QSqlDatabase& db) {
    if (!anyDeferred.load(std::memory_order_relaxed)) return false;
    QMutexLocker lock(&deferredMutex);
    if (deferred.isEmpty()) return false;
    const auto it = deferred.constFind(db.connectionName());
    return it != deferred.cend() && it->opens;
}

bool dropDeferredBegin(const QSqlDatabase& db) {
    if (!anyDeferred.load(std::memory_order_relaxed)) return false;
    QMutexLocker lock(&deferredMutex);
    if (deferred.isEmpty()) return false;
    const auto it = deferred.find(db.connectionName());
    if (it == deferred.end()) return false;
    const bool opens = it->opens;
    deferred.erase(it);
    noteDeferred();
    return opens;
}

SqlOutcome runSql(const QSqlDatabase& db, const QString& sql, const SqlParams& params) {
    return runOnPooled(db, [&] {
        const SqlDialect& dialect = SqlDialect::of(db);
        const QStringList begin = deferredOf(db);
        if (begin.isEmpty()) return dialect.run(db, sql, params);
        // A connection found gone before the BEGIN took effect is opened anew
        // by runOnPooled and the pair sent again: the BEGIN stays due till then.
        bool begun = false;
        try {
            SqlOutcome out = dialect.runAfterBegin(db, begin, sql, params, &begun);
            dropDeferredBegin(db);
            return out;
        } catch (...) {
            // Once the BEGIN took effect the connection has answered: the
            // failure is the statement's own, and no reconnection may drop
            // the transaction under it.
            if (begun) {
                dropDeferredBegin(db);
                pool::checked(db);
            }
            throw;
        }
    });
}

void runSqlAll(const QSqlDatabase& db, const QList<SqlCall>& calls, QList<SqlOutcome>& outcomes) {
    runOnPooled(db, [&] {
        outcomes.clear();
        const QStringList before = deferredOf(db);
        bool begun = false;
        try {
            SqlDialect::of(db).runAll(db, before, calls, outcomes, &begun);
            if (!before.isEmpty()) dropDeferredBegin(db);
        } catch (...) {
            // As for runSql: once something took effect the failure is the
            // statements' own.
            if (begun) {
                if (!before.isEmpty()) dropDeferredBegin(db);
                pool::checked(db);
            }
            throw;
        }
        return 0;
    });
}

qint64 execSql(const QSqlDatabase& db, const QString& sql, const SqlParams& params) {
    return runSql(db, sql, params).rowsAffected;
}

RecordSetPtr readSql(const QSqlDatabase& db, const QString& sql, const SqlParams& params) {
    SqlOutcome out = runSql(db, sql, params);
    if (!out.rows) throw DbError(noRowsMessage());
    return std::move(out.rows);
}

qint64 execBatch(const QSqlDatabase& db, const QString& sql) {
    return runOnPooled(db, [&] {
        const SqlDialect& dialect = SqlDialect::of(db);
        const QStringList begin = deferredOf(db);
        if (begin.isEmpty()) return dialect.runScript(db, sql);
        // In one round trip; the BEGIN has taken effect once the text ran,
        // and a failure after it is no reason to open the connection anew.
        try {
            const qint64 changed =
                dialect.runScript(db, (begin + QStringList{sql}).join(QStringLiteral(";\n")));
            dropDeferredBegin(db);
            pool::checked(db);
            return changed;
        } catch (...) {
            if (dialect.inTransaction(db)) {
                dropDeferredBegin(db);
                pool::checked(db);
            }
            throw;
        }
    });
}

bool hasPlaceholders(const QString& sql) {
    if (!sql.contains(QLatin1Char(':'))) return false;
    for (const sqltok::Token& t : sqltok::tokenize(sql))
        if (t.kind == sqltok::Token::Param) return true;
    return false;
}

} // namespace qv

namespace qv::sqlimpl {

QString oneStatementMessage() {
    return QStringLiteral("一次只能执行一条SQL语句");
}

namespace {
QByteArray timeText(const QTime& t) {
    return t.toString(t.msec() ? QStringLiteral("HH:mm:ss.zzz") : QStringLiteral("HH:mm:ss")).toLatin1();
}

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
} // namespace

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
    if (v.metaType() == QMetaType::fromType<Currency>()) {
        n.kind = NativeValue::Text;
        n.bytes = v.value<Currency>().toString().toLatin1();
        return n;
    }
    n.kind = NativeValue::Text;
    n.bytes = v.toString().toUtf8();
    return n;
}

// Names are nearly always ASCII: lowered here without the Unicode tables.
static QString lowerName(QStringView name) {
    QString out(name.size(), Qt::Uninitialized);
    QChar* to = out.data();
    for (const QChar c : name) {
        if (c.unicode() >= 0x80) return name.toString().toLower();
        *to++ = QChar(asciiLower(c.unicode()));
    }
    return out;
}

QString bareName(QStringView name) {
    if (!name.isEmpty() &&
        (name[0] == QLatin1Char(':') || name[0] == QLatin1Char('@') || name[0] == QLatin1Char('$')))
        name = name.mid(1);
    return lowerName(name);
}

namespace {
QStringView withoutPrefix(QStringView name) {
    if (!name.isEmpty() &&
        (name[0] == QLatin1Char(':') || name[0] == QLatin1Char('@') || name[0] == QLatin1Char('$')))
        return name.mid(1);
    return name;
}
} // namespace

ParamLookup::ParamLookup(const SqlParams& params) {
    qsizetype total = 0;
    for (const SqlParam& p : params)
        total += p.name.size();
    QVarLengthArray<qsizetype, 64> ends;
    names_ = QString(total, Qt::Uninitialized);
    QChar* to = names_.data();
    for (const SqlParam& p : params) {
        for (const QChar c : withoutPrefix(p.name)) {
            if (c.unicode() >= 0x80) {
                to = nullptr;
                break;
            }
            *to++ = QChar(asciiLower(c.unicode()));
        }
        if (!to) break;
        ends.append(to - names_.constData());
    }
    if (!to) {
        // A name beyond ASCII: every name lowered by Qt's rules.
        names_.clear();
        ends.clear();
        for (const SqlParam& p : params) {
            names_ += lowerName(withoutPrefix(p.name));
            ends.append(names_.size());
        }
    }
    // The views are taken once the buffer is complete; a later name replaces
    // an earlier one of the same spelling.
    index_.reserve(params.size());
    qsizetype start = 0;
    for (qsizetype i = 0; i < params.size(); ++i) {
        index_.insert(QStringView(names_).sliced(start, ends[i] - start), &params[i].value);
        start = ends[i];
    }
}

const QVariant* ParamLookup::find(QStringView bareLower) const {
    return index_.value(bareLower, nullptr);
}

QVariant ParamLookup::value(QStringView placeholder) const {
    placeholder = withoutPrefix(placeholder);
    QVarLengthArray<QChar, 64> buf;
    for (const QChar c : placeholder) {
        const char16_t u = c.unicode();
        if (u >= 0x80) {
            const QVariant* v = find(lowerName(placeholder));
            return v ? *v : QVariant();
        }
        buf.append(QChar(asciiLower(u)));
    }
    const QVariant* v = find(QStringView(buf.constData(), buf.size()));
    return v ? *v : QVariant();
}

QVariant ParamLookup::value(const char* placeholder) const {
    QVarLengthArray<QChar, 64> buf;
    for (const char* p = placeholder; *p; ++p) {
        if (static_cast<unsigned char>(*p) >= 0x80) return value(QString::fromUtf8(placeholder));
        buf.append(QChar(char16_t(static_cast<unsigned char>(*p))));
    }
    return value(QStringView(buf.constData(), buf.size()));
}

bool paramsInOrder(const SqlParams& params, const QStringList& names) {
    if (params.size() != names.size()) return false;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QStringView given = withoutPrefix(params[i].name);
        const QString& name = names[i];
        if (given.size() != name.size()) return false;
        for (qsizetype k = 0; k < name.size(); ++k) {
            const char16_t n = name[k].unicode();
            if (n >= 0x80 || asciiLower(given[k].unicode()) != n) return false;
        }
    }
    return true;
}

std::size_t statementHash(QStringView sql) {
    // Seeded: Qt takes its quick hash (the processor's AES steps) only with
    // a seed, and a much slower one without.
    constexpr std::size_t kSeed = 0x9e3779b97f4a7c15;
    constexpr qsizetype kPart = 48;
    if (sql.size() <= 2 * kPart) return qHash(sql, kSeed);
    return qHash(sql.first(kPart), kSeed) ^ qHash(sql.last(kPart), kSeed + std::size_t(sql.size()));
}

namespace {
// True when every name is ASCII and no two are the same ignoring case: the
// common result, told without building a table of lowered names.
bool asciiNamesDistinct(const FieldDefs& defs) {
    for (const FieldDef& d : defs) {
        if (d.name.isEmpty()) return false;
        for (const QChar c : d.name)
            if (c.unicode() >= 0x80) return false;
    }
    for (qsizetype i = 1; i < defs.size(); ++i) {
        const QString& a = defs[i].name;
        for (qsizetype j = 0; j < i; ++j) {
            const QString& b = defs[j].name;
            if (a.size() != b.size()) continue;
            qsizetype k = 0;
            while (k < a.size() && asciiLower(a[k].unicode()) == asciiLower(b[k].unicode()))
                ++k;
            if (k == a.size()) return false;
        }
    }
    return true;
}
} // namespace

void makeUnique(FieldDefs& defs) {
    if (asciiNamesDistinct(defs)) return;
    QHash<QString, int> seen;
    for (FieldDef& d : defs) {
        if (d.name.isEmpty()) d.name = QStringLiteral("column");
        QString key = lowerName(d.name);
        if (!seen.contains(key)) {
            seen.insert(key, 0);
            continue;
        }
        int& count = seen[key];
        QString candidate;
        do {
            candidate = d.name + QLatin1Char('_') + QString::number(++count);
        } while (seen.contains(lowerName(candidate)));
        d.name = candidate;
        seen.insert(lowerName(candidate), 0);
    }
}

// Kinds from a declared column type (SQLite's text of the CREATE TABLE, or a
// PostgreSQL type name).

namespace {
DeclInfo parseDecl(const char* decl);
} // namespace

// A column's kind is read from its declared type for every result: the few
// declarations a database has are parsed once.
DeclInfo kindFromDecl(const char* decl) {
    if (!decl || !*decl) return DeclInfo();
    // One table per thread: no lock, and the lookup copies no text.
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
    };
    thread_local std::unordered_map<std::string, DeclInfo, Hash, std::equal_to<>> known;
    const std::string_view key(decl);
    const auto found = known.find(key);
    if (found != known.end()) return found->second;
    const DeclInfo info = parseDecl(decl);
    if (known.size() >= 512) known.clear();
    known.emplace(std::string(key), info);
    return info;
}

namespace {
DeclInfo parseDecl(const char* decl) {
    DeclInfo info;
    const QString t = QString::fromUtf8(decl).toLower().trimmed();
    info.known = true;
    FieldDef& d = info.def;
    const int paren = t.indexOf(QLatin1Char('('));
    const QString base = (paren < 0 ? t : t.left(paren)).trimmed();
    int p1 = -1, p2 = -1;
    if (paren >= 0) {
        int end = 0;
        p1 = firstNumber(t, paren + 1, &end);
        const int comma = t.indexOf(QLatin1Char(','), paren);
        if (comma >= 0) p2 = firstNumber(t, comma + 1);
    }
    auto has = [&](const char* w) { return base.contains(QLatin1String(w)); };
    if (base == QLatin1String(sqlitemoney::kType)) {
        d.kind = FieldKind::Currency;
        info.tenThousandths = true;
    } else if (base == QLatin1String("money") || base == QLatin1String("smallmoney")) {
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
        d.size = std::max(p1, 0);
    } else if (has("text")) {
        d.kind = FieldKind::Memo;
    } else {
        d.kind = FieldKind::Text;
    }
    return info;
}
} // namespace

// After a large result: the memory its growing columns left behind goes back
// to the system, so a list of a million rows costs what its rows hold. (The
// columns keep their spare capacity: squeezing them would copy every column
// once more and leave the old copies behind all the same.)
void settle(RecordSet& r) {
    r.first();
#ifdef __GLIBC__
    if (r.recordCount() >= 10000) malloc_trim(0);
#endif
}

} // namespace qv::sqlimpl
