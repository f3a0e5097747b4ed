#include "core/sql/sqldialect.h"
#include "core/records/shareditems.h"

#include "core/records/variant.h"
#include "core/sql/dberror.h"
#include "core/sql/sqlexec_p.h"
#include "core/sql/sqltokens.h"
#include "core/text/textorder.h"

#include <QHash>
#include <QMutex>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <array>
#include <vector>

namespace qv {

// ---------------------------------------------------------------------------
// Dialect lookup

namespace {
const SqlDialect& sqliteDialect() {
    static const SqliteDialect dialect;
    return dialect;
}
const SqlDialect& postgresDialect() {
    static const PostgresDialect dialect;
    return dialect;
}
} // namespace

const SqlDialect& SqlDialect::forDriver(const QString& driverName) {
    if (driverName.compare(QLatin1String("QSQLITE"), Qt::CaseInsensitive) == 0) return sqliteDialect();
    if (driverName.compare(QLatin1String("QPSQL"), Qt::CaseInsensitive) == 0) return postgresDialect();
    throw DbError(QStringLiteral("不支持的数据库驱动: ") + driverName);
}

const SqlDialect& SqlDialect::of(const QSqlDatabase& db) {
    // Asked before every statement: by the kind the driver gives, without
    // its name made and compared each time.
    if (const QSqlDriver* driver = db.driver()) {
        switch (driver->dbmsType()) {
        case QSqlDriver::SQLite:
            return sqliteDialect();
        case QSqlDriver::PostgreSQL:
            return postgresDialect();
        default:
            break;
        }
    }
    return forDriver(db.driverName());
}

const SqlDialect& SqlDialect::forKind(int kind) {
    return forDriver(kind == KindServer ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"));
}

SqlOutcome SqlDialect::runAfterBegin(const QSqlDatabase& db, const QStringList& before, const QString& sql,
                                     const SqlParams& params, bool* begun) const {
    runScript(db, before.join(QStringLiteral(";\n")));
    *begun = true;
    return run(db, sql, params);
}

void SqlDialect::runAll(const QSqlDatabase& db, const QStringList& before, const QList<SqlCall>& calls,
                        QList<SqlOutcome>& out, bool* begun) const {
    if (!before.isEmpty()) runScript(db, before.join(QStringLiteral(";\n")));
    *begun = true;
    for (const SqlCall& call : calls)
        out.push_back(run(db, call.sql, call.params));
}

void SqlDialect::prepareSession(const QSqlDatabase& db) const {
    const QStringList setup = sessionSetupSql();
    if (!setup.isEmpty()) execBatch(db, setup.join(QLatin1String(";\n")));
}

// ---------------------------------------------------------------------------
// Translation of SQL text

namespace {

using sqltok::Token;
using sqltok::tokenize;

bool isIdent(const Token& t) {
    return t.kind == Token::Word || t.kind == Token::Quoted || t.kind == Token::Bracketed;
}
bool isPunct(const Token& t, char c) {
    return t.kind == Token::Punct && t.text.size() == 1 && t.text[0] == QLatin1Char(c);
}
bool isWord(const Token& t, const char* word) {
    return t.kind == Token::Word && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}
// The name an identifier token stands for, without its quotes.
QString identName(const Token& t) {
    if (t.kind == Token::Word) return t.text.toLower();
    return t.text.mid(1, t.text.size() - 2).toLower();
}
bool significant(const Token& t) {
    return !t.removed && t.kind != Token::Space && t.kind != Token::Comment;
}

class Translator {
public:
    Translator(std::vector<Token>& toks) : t(toks) {}

    int next(int i) const {
        for (++i; i < int(t.size()); ++i)
            if (significant(t[i])) return i;
        return -1;
    }
    int prev(int i) const {
        for (--i; i >= 0; --i)
            if (significant(t[i])) return i;
        return -1;
    }
    // The index of the "(" that matches the ")" at i, or -1.
    int openingOf(int i) const {
        int depth = 0;
        for (; i >= 0; --i) {
            if (t[i].removed) continue;
            if (isPunct(t[i], ')'))
                ++depth;
            else if (isPunct(t[i], '(') && --depth == 0)
                return i;
        }
        return -1;
    }
    int closingOf(int i) const {
        int depth = 0;
        for (; i < int(t.size()); ++i) {
            if (t[i].removed) continue;
            if (isPunct(t[i], '('))
                ++depth;
            else if (isPunct(t[i], ')') && --depth == 0)
                return i;
        }
        return -1;
    }
    void removeRange(int from, int to) {
        for (int k = from; k <= to; ++k)
            t[k].removed = true;
    }

    std::vector<Token>& t;
};

QString joined(const std::vector<Token>& toks) {
    QString out;
    for (const Token& tok : toks)
        if (!tok.removed) out += tok.text;
    return out;
}

// Whether the type at `type` is a money type: money, smallmoney, or numeric
// or decimal with four decimals.
bool isMoneyType(const Translator& tr, int type) {
    const Token& t = tr.t[type];
    if (isWord(t, "money") || isWord(t, "smallmoney")) return true;
    if (!isWord(t, "numeric") && !isWord(t, "decimal")) return false;
    const int open = tr.next(type);
    if (open < 0 || !isPunct(tr.t[open], '(')) return false;
    const int precision = tr.next(open);
    const int comma = precision >= 0 ? tr.next(precision) : -1;
    const int scale = comma >= 0 && isPunct(tr.t[comma], ',') ? tr.next(comma) : -1;
    const int close = scale >= 0 ? tr.next(scale) : -1;
    return close >= 0 && isPunct(tr.t[close], ')') && tr.t[scale].kind == Token::Number &&
           tr.t[scale].text.toInt() == 4;
}

// The count of ten-thousandths of an amount written as a number; empty for
// what is no amount of the range.
QString tenThousandths(const QString& amount) {
    const std::optional<Currency> c = Currency::fromString(amount);
    return c ? QString::number(c->raw()) : QString();
}

} // namespace

namespace {
// A text as the cache knows it: its hash reads the text's head and tail only
// (core/sql/sqlexec_p.h), since the texts are long and hashing them whole cost
// more than the rest of a look-up.
struct TranslationKey {
    const SqlDialect* dialect;
    QString text;
    std::size_t hash;
    TranslationKey(const SqlDialect* d, const QString& sql)
        : dialect(d), text(sql), hash(sqlimpl::statementHash(sql)) {}
    bool operator==(const TranslationKey& o) const {
        return hash == o.hash && dialect == o.dialect && text == o.text;
    }
};
std::size_t qHash(const TranslationKey& k, std::size_t seed = 0) {
    return k.hash ^ seed;
}

// Translations already made, by dialect and text: an operation's statements
// are the same few texts again and again.
struct TranslationCache {
    static constexpr qsizetype kMax = 1024;
    QMutex mutex;
    QHash<TranslationKey, QString> texts;
    // The last few texts asked for, known by their shared character data
    // (allocated, counted data only): a text held here cannot change, so the
    // same data is the same text, and an operation's statements (made once
    // and kept) are found without hashing them.
    struct Recent {
        const SqlDialect* dialect = nullptr;
        QString in, out;
    };
    std::array<Recent, 8> recent;
    unsigned next = 0;
    const QString* recentFor(const SqlDialect* d, const QString& sql) const {
        for (const Recent& r : recent)
            if (r.dialect == d && sharesItems(r.in, sql) && sql.capacity() > 0) return &r.out;
        return nullptr;
    }
    void remember(const SqlDialect* d, const QString& sql, const QString& out) {
        recent[next++ % recent.size()] = Recent{d, sql, out};
    }
};
TranslationCache& translations() {
    static TranslationCache cache;
    return cache;
}
} // namespace

QString SqlDialect::translate(const QString& sql) const {
    TranslationCache& cache = translations();
    {
        QMutexLocker lock(&cache.mutex);
        if (const QString* known = cache.recentFor(this, sql)) return *known;
    }
    const TranslationKey key(this, sql);
    {
        QMutexLocker lock(&cache.mutex);
        const auto found = cache.texts.constFind(key);
        if (found != cache.texts.constEnd()) {
            cache.remember(this, sql, *found);
            return *found;
        }
    }
    QString text = translateText(sql);
    QMutexLocker lock(&cache.mutex);
    if (cache.texts.size() >= TranslationCache::kMax) cache.texts.clear();
    cache.texts.insert(key, text);
    cache.remember(this, sql, text);
    return text;
}

QString SqlDialect::translateText(const QString& sql) const {
    std::vector<Token> toks = tokenize(sql);
    Translator tr(toks);
    const int n = int(toks.size());

    for (int i = 0; i < n; ++i) {
        Token& tok = toks[i];
        if (tok.removed) continue;

        // N'…': the national-text prefix; both databases keep all text as Unicode.
        if (tok.kind == Token::Word && tok.text.compare(QLatin1String("N"), Qt::CaseInsensitive) == 0 &&
            i + 1 < n && toks[i + 1].kind == Token::String) {
            tok.removed = true;
            continue;
        }

        // LIKE ignores letter case on both databases: SQLite's LIKE already does;
        // PostgreSQL's ILIKE does, on the left side cast to text so that a
        // number or date column can be matched too.
        if (caseBlindLike() && isWord(tok, "like")) {
            tok.text = QStringLiteral("ILIKE");
            int end = tr.prev(i);
            if (end >= 0 && isWord(toks[end], "not")) end = tr.prev(end);
            if (end < 0) continue;
            const Token& left = toks[end];
            const bool castable = (isIdent(left) && !isWord(left, "end") && !isWord(left, "null")) ||
                                  isPunct(left, ')') || left.kind == Token::Number;
            if (castable) toks[end].text += QLatin1String("::text");
            continue;
        }

        // The program's text order: SQLite knows its collation by name; another
        // database names its own collation of that order and, where a
        // direction follows, places NULLs as SQLite does.
        if (isWord(tok, "collate")) {
            const int name = tr.next(i);
            if (name >= 0 && isIdent(toks[name]) && identName(toks[name]) == QLatin1String(kTextCollation)) {
                if (const QString own = textCollation(); !own.isEmpty()) {
                    toks[name].text = own;
                    toks[name].kind = Token::Quoted;
                }
                const int direction = tr.next(name);
                const int after = direction >= 0 ? tr.next(direction) : -1;
                if (!nullsFirstAscending() && direction >= 0 &&
                    !(after >= 0 && isWord(toks[after], "nulls"))) {
                    if (isWord(toks[direction], "asc"))
                        toks[direction].text += QStringLiteral(" NULLS FIRST");
                    else if (isWord(toks[direction], "desc"))
                        toks[direction].text += QStringLiteral(" NULLS LAST");
                }
                i = direction >= 0 ? direction : name;
                continue;
            }
        }

        // Identifier chains: "dbo." owner prefixes go, and the server's list of
        // databases ([master.][dbo.]sysdatabases) becomes this database's catalog.
        if (isIdent(tok) && !(i > 0 && isPunct(toks[i - 1], '.'))) {
            std::vector<int> parts{i};
            int k = i;
            while (k + 1 < n && isPunct(toks[k + 1], '.')) {
                k += 1;
                if (k + 1 < n && isIdent(toks[k + 1])) {
                    ++k;
                    parts.push_back(k);
                } else if (k + 1 < n && isPunct(toks[k + 1], '.')) {
                    continue; // "master..x": an empty owner
                } else {
                    break;
                }
            }
            const QString last = identName(toks[parts.back()]);
            if (last == QLatin1String("sysdatabases")) {
                tr.removeRange(i, k - 1);
                toks[k].text = QLatin1Char('(') + databaseListSql() + QLatin1String(") AS sysdatabases");
                toks[k].kind = Token::Punct;
                i = k;
                continue;
            }
            for (size_t p = 0; p + 1 < parts.size(); ++p) {
                if (identName(toks[parts[p]]) == QLatin1String("dbo")) {
                    toks[parts[p]].removed = true;
                    toks[parts[p] + 1].removed = true; // its "."
                }
            }
            if (bracketsToQuotes()) {
                for (int p : parts) {
                    if (toks[p].kind == Token::Bracketed) {
                        QString name = toks[p].text.mid(1, toks[p].text.size() - 2);
                        name.replace(QLatin1Char('"'), QLatin1String("\"\""));
                        toks[p].text = QLatin1Char('"') + name + QLatin1Char('"');
                        toks[p].kind = Token::Quoted;
                    }
                }
            }
            // "DELETE x FROM x" (the original server's form) is "DELETE FROM x".
            const int before = tr.prev(i);
            if (parts.size() == 1 && before >= 0 && isWord(toks[before], "delete")) {
                const int from = tr.next(k);
                const int target = from >= 0 ? tr.next(from) : -1;
                if (from >= 0 && isWord(toks[from], "from") && target >= 0 && isIdent(toks[target]) &&
                    identName(toks[target]) == identName(tok) &&
                    !(target + 1 < n && isPunct(toks[target + 1], '.'))) {
                    tr.removeRange(i, from - 1);
                    continue;
                }
            }
            i = k;
            continue;
        }
    }

    // Money written into the text as CAST(12.5 AS numeric(19,4)), where the
    // database keeps money in ten-thousandths: the count itself.
    if (moneyInTenThousandths()) {
        for (int i = 0; i < n; ++i) {
            if (toks[i].removed || !isWord(toks[i], "cast")) continue;
            const int open = tr.next(i);
            if (open < 0 || !isPunct(toks[open], '(')) continue;
            int k = tr.next(open);
            QString sign;
            if (k >= 0 && (isPunct(toks[k], '-') || isPunct(toks[k], '+'))) {
                sign = toks[k].text;
                k = tr.next(k);
            }
            if (k < 0 || toks[k].kind != Token::Number) continue;
            const int as = tr.next(k);
            const int type = as >= 0 && isWord(toks[as], "as") ? tr.next(as) : -1;
            if (type < 0 || !isMoneyType(tr, type)) continue;
            int close = tr.next(type);
            if (close >= 0 && isPunct(toks[close], '(')) {
                const int argsEnd = tr.closingOf(close);
                close = argsEnd < 0 ? -1 : tr.next(argsEnd);
            }
            if (close < 0 || !isPunct(toks[close], ')')) continue;
            const QString count = tenThousandths(sign + toks[k].text);
            if (count.isEmpty()) continue;
            // Bracketed when negative, so that a minus in front cannot make "--".
            toks[i].text =
                count.startsWith(QLatin1Char('-')) ? QLatin1Char('(') + count + QLatin1Char(')') : count;
            tr.removeRange(i + 1, close);
            i = close;
        }
    }

    // Column types of table scripts: the element type after each column name,
    // in CREATE TABLE and in ALTER TABLE … ADD [COLUMN].
    const auto columnTypes = [&](int first, int stop) {
        bool elementStart = true;
        bool money = false; // the element is a money column kept in ten-thousandths
        int position = 0;   // significant tokens seen in the current element
        for (int k = first; k >= 0 && k < stop; k = tr.next(k)) {
            if (isPunct(toks[k], '(')) {
                // Arguments of a type or a constraint: skipped whole.
                const int c = tr.closingOf(k);
                if (c < 0) break;
                k = c;
                ++position;
                continue;
            }
            if (isPunct(toks[k], ',')) {
                elementStart = true;
                money = false;
                position = 0;
                continue;
            }
            ++position;
            if (elementStart) {
                elementStart = false;
                continue; // the column name
            }
            if (toks[k].kind != Token::Word) continue;
            if (money && isWord(toks[k], "default")) {
                // A numeric default is an amount: its count is what the column holds.
                const int v = tr.next(k);
                const bool sign = v >= 0 && (isPunct(toks[v], '-') || isPunct(toks[v], '+'));
                const int number = sign ? tr.next(v) : v;
                if (number >= 0 && toks[number].kind == Token::Number) {
                    const QString count =
                        tenThousandths((sign ? toks[v].text : QString()) + toks[number].text);
                    if (!count.isEmpty()) {
                        if (sign) toks[v].removed = true;
                        toks[number].text = count;
                    }
                    k = number;
                }
                continue;
            }
            const QString word = toks[k].text.toLower();
            if (position != 2 && word != QLatin1String("identity")) continue;
            bool dropArgs = false;
            const int args = tr.next(k);
            const bool hasArgs = args >= 0 && isPunct(toks[args], '(');
            const int argsEnd = hasArgs ? tr.closingOf(args) : -1;
            const int inner = hasArgs ? tr.next(args) : -1;
            const bool maxArgs = inner >= 0 && isWord(toks[inner], "max") && argsEnd == tr.next(inner);
            money = position == 2 && moneyInTenThousandths() && isMoneyType(tr, k);
            // "(max)" lengths: long text or bytes, whatever the database calls them.
            QString replacement;
            if (maxArgs) {
                replacement =
                    typeName(word.endsWith(QLatin1String("binary")) ? FieldKind::Blob : FieldKind::Memo);
            } else if (money) {
                replacement = typeName(FieldKind::Currency);
                dropArgs = true;
            } else {
                replacement = ddlType(word, &dropArgs);
            }
            if (replacement.isEmpty()) continue;
            toks[k].text = replacement;
            if ((dropArgs || maxArgs) && hasArgs && argsEnd > 0) {
                tr.removeRange(args, argsEnd);
                k = argsEnd;
            }
        }
    };
    for (int i = 0; i < n; ++i) {
        if (isWord(toks[i], "alter")) {
            // ALTER TABLE name ADD [COLUMN] element
            const int tableWord = tr.next(i);
            if (tableWord < 0 || !isWord(toks[tableWord], "table")) continue;
            int add = tr.next(tableWord);
            while (add >= 0 && !isWord(toks[add], "add"))
                add = tr.next(add);
            if (add < 0) break;
            int first = tr.next(add);
            if (first >= 0 && isWord(toks[first], "column")) first = tr.next(first);
            columnTypes(first, n);
            break;
        }
        if (!isWord(toks[i], "create")) continue;
        const int tableWord = tr.next(i);
        if (tableWord < 0 || !isWord(toks[tableWord], "table")) continue;
        int open = tableWord;
        while (open >= 0 && !isPunct(toks[open], '('))
            open = tr.next(open);
        if (open < 0) break;
        const int close = tr.closingOf(open);
        const int stop = close < 0 ? n : close;
        columnTypes(tr.next(open), stop);
        i = stop;
    }
    return joined(toks);
}

QString SqlDialect::typeName(FieldKind kind, int size, int precision, int scale) const {
    const QString own = ownTypeName(kind);
    if (!own.isEmpty()) return own;
    switch (kind) {
    case FieldKind::Text:
        return size > 0 ? QStringLiteral("varchar(%1)").arg(size) : QStringLiteral("varchar");
    case FieldKind::SmallInt:
        return QStringLiteral("smallint");
    case FieldKind::LargeInt:
        return QStringLiteral("bigint");
    case FieldKind::Bcd:
        return precision > 0 ? QStringLiteral("numeric(%1,%2)").arg(precision).arg(scale)
                             : QStringLiteral("numeric");
    case FieldKind::Date:
        return QStringLiteral("date");
    case FieldKind::Time:
        return QStringLiteral("time");
    case FieldKind::Integer:
    case FieldKind::Word:
        return QStringLiteral("integer");
    default:
        return QStringLiteral("text");
    }
}

} // namespace qv
