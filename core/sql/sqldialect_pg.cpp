#include "core/records/recorddata.h"
#include "core/sql/connstr.h"
#include "core/sql/dbcause.h"
#include "core/sql/dberror.h"
#include "core/sql/dbguard.h"
#include "core/sql/sqldialect.h"
#include "core/sql/sqlexec_p.h"
#include "core/sql/sqlnative.h"
#include "core/sql/sqltokens.h"

#include <QAtomicInteger>
#include <QHash>
#include <QMutex>
#include <QSqlDatabase>
#include <cctype>
#include <charconv>
#include <cmath>
#include <libpq-fe.h>
#include <optional>
#include <unordered_map>

namespace qv {

using namespace sqlimpl;

namespace {

// Seconds a server login may take before it counts as unreachable, unless the
// connection string says otherwise.
constexpr int kConnectTimeoutSeconds = 15;

struct ResultGuard {
    PGresult* res = nullptr;
    ~ResultGuard() { PQclear(res); }
    void reset(PGresult* r) {
        PQclear(res);
        res = r;
    }
};

// What a result (or, without one, the connection) says of a failure.
QString pgText(PGconn* c, const PGresult* res) {
    if (res) {
        const char* primary = PQresultErrorField(res, PG_DIAG_MESSAGE_PRIMARY);
        if (primary && *primary) return QString::fromUtf8(primary);
        const char* msg = PQresultErrorMessage(res);
        if (msg && *msg) return QString::fromUtf8(msg).trimmed();
    }
    return QString::fromUtf8(PQerrorMessage(c)).trimmed();
}

// A result that is not one of the expected kinds but says nothing at all is
// no failure.
bool pgSaysNothing(PGconn* c, const PGresult* res) {
    return pgText(c, res).isEmpty();
}

// The failure of a statement (its result, or the connection's last error
// when there is none): the cause in the program's words, the server's text
// after it.
DbFailure pgError(PGconn* c, const PGresult* res) {
    const QString text = pgText(c, res);
    const QString state = res ? QString::fromLatin1(PQresultErrorField(res, PG_DIAG_SQLSTATE)) : QString();
    DbCause cause = serverCause(state, PQstatus(c) == CONNECTION_BAD);
    // libpq's own failures come without a code.
    if (cause == DbCause::Other && state.isEmpty()) cause = clientTextCause(text);
    return DbFailure(causeMessage(cause, text), cause);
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
    if (!sql.contains(QLatin1Char(':'))) return sql.toUtf8();
    QString out;
    out.reserve(sql.size());
    for (const sqltok::Token& t : sqltok::tokenize(sql)) {
        if (t.kind != sqltok::Token::Param) {
            out += t.text;
            continue;
        }
        const QString name = bareName(t.text);
        int index = names->indexOf(name);
        if (index < 0) {
            names->push_back(name);
            index = int(names->size()) - 1;
        }
        out += QLatin1Char('$') + QString::number(index + 1);
    }
    return out.toUtf8();
}

class PgRowReader {
public:
    void begin(const PGresult* res) {
        const int ncol = PQnfields(res);
        FieldDefs defs;
        defs.reserve(ncol);
        for (int c = 0; c < ncol; ++c)
            defs.push_back(pgField(res, c));
        makeUnique(defs);
        for (const FieldDef& d : defs)
            kinds_.push_back(d.kind);
        rs_ = RecordSet::create(std::move(defs));
        ncol_ = ncol;
    }
    bool started() const { return bool(rs_); }
    // Each cell from libpq's buffer straight into its column, once; the
    // columns grow without copying what they hold, so the rows of the
    // results that come one by one leave no holes behind them. The forms the
    // server sends for its own types are read here; anything else (an oid
    // beyond the integers, a date before Christ) goes the record set's way.
    void add(const PGresult* res) {
        RecordSet& r = *rs_;
        RecordData& d = *r.data();
        const int rows = PQntuples(res);
        for (int row = 0; row < rows; ++row) {
            const Bookmark b = r.appendRowUnshown();
            const std::uint32_t at = d.rowCount() - 1;
            for (int c = 0; c < ncol_; ++c) {
                if (PQgetisnull(res, row, c)) continue;
                const char* v = PQgetvalue(res, row, c);
                const std::size_t len = std::size_t(PQgetlength(res, row, c));
                if (!putCell(d, at, c, v, len)) r.setCellText(b, c, std::string_view(v, len));
            }
        }
    }
    RecordSetPtr finish() {
        if (rs_) rs_->showUnshownRows();
        return std::move(rs_);
    }

private:
    template <class T> static bool number(const char* v, std::size_t len, T& out) {
        const auto [end, ec] = std::from_chars(v, v + len, out);
        return ec == std::errc() && end == v + len;
    }
    // `at` is a row just appended: its cells are null.
    bool putCell(RecordData& d, std::uint32_t at, int c, const char* v, std::size_t len) const {
        switch (kinds_[std::size_t(c)]) {
        case FieldKind::Text:
        case FieldKind::Memo:
            d.setBytesOfNull(at, c, v, len);
            return true;
        case FieldKind::Blob: {
            size_t n = 0;
            unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(v), &n);
            if (!bytes) throw std::bad_alloc();
            d.setBytesOfNull(at, c, reinterpret_cast<const char*>(bytes), n);
            PQfreemem(bytes);
            return true;
        }
        case FieldKind::SmallInt:
        case FieldKind::Integer: {
            std::int32_t i = 0;
            if (!number(v, len, i)) return false;
            if (kinds_[std::size_t(c)] == FieldKind::SmallInt && (i < -32768 || i > 32767)) return false;
            d.setI32(at, c, i);
            return true;
        }
        case FieldKind::LargeInt: {
            std::int64_t i = 0;
            if (!number(v, len, i)) return false;
            d.setI64(at, c, i);
            return true;
        }
        case FieldKind::Float: {
            // "NaN" and "Infinity" as the record set reads them.
            double f = 0;
            if (len == 0 || !std::isdigit(static_cast<unsigned char>(v[len - 1])) || !number(v, len, f))
                return false;
            d.setF64(at, c, f);
            return true;
        }
        case FieldKind::Bcd:
        case FieldKind::Currency:
            if (const auto m = Currency::fromAscii(std::string_view(v, len))) {
                d.setI64(at, c, m->raw());
                return true;
            }
            return false;
        case FieldKind::Boolean:
            if (len != 1 || (*v != 't' && *v != 'f')) return false;
            d.setU8(at, c, *v == 't' ? 1 : 0);
            return true;
        default:
            return false;
        }
    }

    RecordSetPtr rs_;
    std::vector<FieldKind> kinds_;
    int ncol_ = 0;
};

// Statements a connection runs again and again (an operation's key test, its
// insert, the dictionary's update) are parsed and planned once per
// connection: the second run of a text prepares it under a name of its own,
// and later runs only bind and execute. Each name is taken once in the
// process's life, so a name always means the same text; a connection's cache
// starts empty when it opens (prepareSession) and whenever its server process
// differs from the one the cache was made on.
class StatementCache {
public:
    struct Plan {
        QByteArray text;   // with $n placeholders
        QStringList names; // the placeholder of each $n
        QByteArray name;   // empty until prepared
    };
    // The text's plan on this connection; `prepare` is set when the caller is
    // to prepare it under plan.name now (and report back with prepared()).
    Plan lookup(PGconn* c, const QString& sql, bool* prepare) {
        *prepare = false;
        QMutexLocker lock(&mutex_);
        Conn& conn = of(c);
        auto it = conn.plans.find(sql);
        if (it == conn.plans.end()) {
            Plan plan;
            plan.text = pgText(sql, &plan.names);
            if (conn.plans.size() >= kMaxPlans || !worthKeeping(sql)) return plan;
            it = conn.plans.insert(sql, Entry{plan, 0});
        }
        if (it->plan.name.isEmpty() && ++it->runs >= 2) {
            it->plan.name = "qv_s" + QByteArray::number(++counter_);
            *prepare = true;
        }
        return it->plan;
    }
    // The statement could not be prepared or its prepared form failed in a
    // way a new plan may mend (a table changed under it): planned anew next time.
    void forget(PGconn* c, const QString& sql) {
        QMutexLocker lock(&mutex_);
        of(c).plans.remove(sql);
    }
    void reset(PGconn* c) {
        QMutexLocker lock(&mutex_);
        conns_.erase(c);
    }

private:
    static constexpr qsizetype kMaxPlans = 256;
    static constexpr size_t kMaxConnections = 32;
    struct Entry {
        Plan plan;
        int runs = 0;
    };
    struct Conn {
        int backend = 0;
        QHash<QString, Entry> plans;
    };
    // Only statements whose plan stays valid: never a session or schema
    // statement, and no "*" list, whose rows change shape with the table.
    static bool worthKeeping(const QString& sql) {
        if (QString(sql).remove(QLatin1String("(*)")).contains(QLatin1Char('*'))) return false;
        const QStringView head = QStringView(sql).trimmed().left(7);
        for (const char* word : {"select", "insert", "update", "delete", "with"})
            if (head.startsWith(QLatin1String(word), Qt::CaseInsensitive)) return true;
        return false;
    }
    Conn& of(PGconn* c) {
        const int backend = PQbackendPID(c);
        auto it = conns_.find(c);
        if (it == conns_.end() || it->second.backend != backend) {
            // Forgetting costs only a new plan: names are never taken twice.
            if (it == conns_.end() && conns_.size() >= kMaxConnections) conns_.clear();
            Conn& fresh = conns_[c];
            fresh = Conn{backend, {}};
            return fresh;
        }
        return it->second;
    }
    QMutex mutex_;
    std::unordered_map<PGconn*, Conn> conns_;
    quint64 counter_ = 0;
};

StatementCache& statementCache() {
    static StatementCache cache;
    return cache;
}

// Every result of what was sent, in one outcome: the rows (whole or one by
// one) and the number of rows changed. `claim` may take a result for itself
// first; `failed` sees the failure whose message is thrown once everything
// has been drained.
template <class Claim, class Failed> SqlOutcome readResults(PGconn* c, Claim claim, Failed failed) {
    SqlOutcome out;
    PgRowReader reader;
    std::optional<DbFailure> error;
    ResultGuard g;
    while (PGresult* res = PQgetResult(c)) {
        g.reset(res);
        if (error) continue; // drain what follows a failure
        if (claim(res)) continue;
        switch (PQresultStatus(res)) {
        case PGRES_SINGLE_TUPLE:
        case PGRES_TUPLES_OK:
            if (!reader.started()) reader.begin(res);
            reader.add(res);
            if (PQresultStatus(res) == PGRES_TUPLES_OK) out.rows = reader.finish();
            break;
        case PGRES_COMMAND_OK: {
            const char* count = PQcmdTuples(res);
            out.rowsAffected = count && *count ? QByteArray(count).toLongLong() : 0;
            break;
        }
        case PGRES_EMPTY_QUERY:
            break;
        default:
            if (!pgSaysNothing(c, res)) error = pgError(c, res);
            failed(res);
            break;
        }
    }
    g.reset(nullptr);
    if (error) throw *error;
    // Settled once libpq's results are gone, so that their memory goes back too.
    if (out.rows) settle(*out.rows);
    return out;
}

// The statement's failure that a new plan may mend: 0A000, a cached plan
// whose rows changed shape; 26000, a statement name the server no longer knows.
bool planOutdated(const PGresult* res) {
    const char* state = PQresultErrorField(res, PG_DIAG_SQLSTATE);
    return state && (qstrcmp(state, "0A000") == 0 || qstrcmp(state, "26000") == 0);
}

// Leaves pipeline mode on every way out, with everything sent read.
struct Pipeline {
    PGconn* c;
    bool synced = false;
    explicit Pipeline(PGconn* conn) : c(conn) {
        if (!PQenterPipelineMode(c)) throw pgError(c, nullptr);
    }
    ~Pipeline() {
        // What was sent is ended and drained, so that the connection leaves
        // pipeline mode (a send that failed leaves a connection that is gone).
        if (!synced) synced = PQpipelineSync(c) == 1;
        if (synced) {
            while (true) {
                PGresult* res = PQgetResult(c);
                if (!res) {
                    if (PQpipelineStatus(c) == PQ_PIPELINE_OFF || PQstatus(c) != CONNECTION_OK) break;
                    continue;
                }
                const bool end = PQresultStatus(res) == PGRES_PIPELINE_SYNC;
                PQclear(res);
                if (end) break;
            }
        }
        PQexitPipelineMode(c);
    }
};

// One statement with its values, ready to send: its plan on the connection
// (prepared on the second run of its text) and its values as text.
struct PgCall {
    PGconn* c;
    const QString& sql;
    StatementCache::Plan plan;
    bool prepare = false;  // to be prepared now under plan.name
    bool prepared = false; // runs by plan.name
    std::vector<NativeValue> values;
    std::vector<const char*> ptrs;
    std::vector<int> lengths, formats;
    std::vector<Oid> types;

    PgCall(PGconn* conn, const QString& text, const SqlParams& params) : c(conn), sql(text) {
        plan = statementCache().lookup(c, sql, &prepare);
        // Values given in the placeholders' order bind without a lookup.
        const bool inOrder = paramsInOrder(params, plan.names);
        std::optional<ParamLookup> lookup;
        if (!inOrder) lookup.emplace(params);
        values.reserve(plan.names.size());
        for (qsizetype i = 0; i < plan.names.size(); ++i) {
            NativeValue v = toNative(inOrder ? params[i].value : lookup->value(plan.names[i]));
            if (v.kind == NativeValue::Int) {
                v.bytes = QByteArray::number(v.i);
            } else if (v.kind == NativeValue::Double) {
                v.bytes = QByteArray::number(v.d, 'g', QLocale::FloatingPointShortest);
            }
            values.push_back(std::move(v));
        }
        for (const NativeValue& v : values) {
            ptrs.push_back(v.kind == NativeValue::Null ? nullptr : v.bytes.constData());
            lengths.push_back(int(v.bytes.size()));
            formats.push_back(v.kind == NativeValue::Blob ? 1 : 0);
            // Untyped, so the server takes each value as the type its place needs.
            types.push_back(v.kind == NativeValue::Blob ? Oid(ByteaOid) : Oid(0));
        }
        prepared = !plan.name.isEmpty();
        if (prepared && std::find(types.begin(), types.end(), Oid(ByteaOid)) != types.end()) {
            // A value's type is fixed when the statement is prepared: blobs are
            // sent with each run instead.
            if (prepare) statementCache().forget(c, sql);
            prepared = prepare = false;
        }
    }
    int count() const { return int(values.size()); }
    bool sendPrepare() const {
        const int n = count();
        return PQsendPrepare(c, plan.name.constData(), plan.text.constData(), n, n ? types.data() : nullptr);
    }
    void prepareNow() const {
        const int n = count();
        ResultGuard g;
        g.reset(PQprepare(c, plan.name.constData(), plan.text.constData(), n, n ? types.data() : nullptr));
        if (PQresultStatus(g.res) != PGRES_COMMAND_OK) {
            statementCache().forget(c, sql);
            throw pgError(c, g.res);
        }
    }
    bool send() const {
        const int n = count();
        return prepared ? PQsendQueryPrepared(c, plan.name.constData(), n, n ? ptrs.data() : nullptr,
                                              n ? lengths.data() : nullptr, n ? formats.data() : nullptr, 0)
                        : PQsendQueryParams(c, plan.text.constData(), n, n ? types.data() : nullptr,
                                            n ? ptrs.data() : nullptr, n ? lengths.data() : nullptr,
                                            n ? formats.data() : nullptr, 0);
    }
    // Its results, row by row; a plan the server no longer takes is forgotten.
    SqlOutcome read() const {
        // Row by row: the rows never sit in memory twice (libpq's copy and the record set).
        PQsetSingleRowMode(c);
        return readResults(
            c, [](PGresult*) { return false; },
            [&](PGresult* res) {
                if (prepared && planOutdated(res)) statementCache().forget(c, sql);
            });
    }
};

SqlOutcome runPg(PGconn* c, const QString& sql, const SqlParams& params) {
    const PgCall call(c, sql, params);
    if (call.prepare) call.prepareNow();
    if (!call.send()) throw pgError(c, nullptr);
    return call.read();
}

// The statements kept back (no values), then the calls, as one pipeline of
// the extended protocol: one round trip for all. Each call's outcome goes into
// `out` in order; the first failure ends the run (the server skips the rest)
// and is thrown once the pipeline is read.
void runPgPipeline(PGconn* c, const QStringList& before, const QList<SqlCall>& calls, QList<SqlOutcome>& out,
                   bool* begun) {
    // Those kept back are the same few texts again and again (a write's key
    // locks): planned once per connection as the calls are.
    const SqlParams none;
    std::vector<std::unique_ptr<PgCall>> early, sent;
    early.reserve(std::size_t(before.size()));
    for (const QString& statement : before)
        early.push_back(std::make_unique<PgCall>(c, statement, none));
    sent.reserve(std::size_t(calls.size()));
    for (const SqlCall& call : calls)
        sent.push_back(std::make_unique<PgCall>(c, call.sql, call.params));
    Pipeline pipe(c);
    for (const auto* all : {&early, &sent})
        for (const auto& call : *all)
            if ((call->prepare && !call->sendPrepare()) || !call->send()) throw pgError(c, nullptr);
    if (!PQpipelineSync(c)) throw pgError(c, nullptr);
    pipe.synced = true;
    // Each statement's results end with a null result.
    std::optional<DbFailure> error;
    const auto takeOne = [&](bool first, const PgCall* preparing) {
        ResultGuard g;
        while (PGresult* res = PQgetResult(c)) {
            g.reset(res);
            const ExecStatusType status = PQresultStatus(res);
            if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
                if (first && begun) *begun = true;
            } else if (!error && status != PGRES_PIPELINE_ABORTED && !pgSaysNothing(c, res)) {
                error = pgError(c, res);
                if (preparing) statementCache().forget(c, preparing->sql);
            }
        }
    };
    for (std::size_t i = 0; i < early.size(); ++i) {
        if (early[i]->prepare) takeOne(false, early[i].get());
        takeOne(i == 0, early[i]->prepared ? early[i].get() : nullptr);
    }
    for (const auto& call : sent) {
        if (call->prepare) takeOne(false, call.get());
        if (error) break; // the pipeline's end is read on the way out
        const bool first = out.isEmpty() && before.isEmpty();
        out.push_back(call->read());
        if (first && begun) *begun = true;
    }
    if (error) throw *error;
}

} // namespace

QString PostgresDialect::ownTypeName(FieldKind kind) const {
    switch (kind) {
    case FieldKind::Float:
        return QStringLiteral("double precision");
    case FieldKind::Currency:
        return QStringLiteral("numeric(19,4)");
    case FieldKind::Boolean:
        return QStringLiteral("boolean");
    case FieldKind::DateTime:
        return QStringLiteral("timestamp");
    case FieldKind::Blob:
        return QStringLiteral("bytea");
    default:
        return QString();
    }
}

QString PostgresDialect::tableNamesSql() const {
    return QStringLiteral("SELECT tablename AS name FROM pg_catalog.pg_tables WHERE schemaname = "
                          "current_schema() ORDER BY tablename");
}

QString PostgresDialect::indexNamesSql() const {
    return QStringLiteral("SELECT indexname AS name FROM pg_catalog.pg_indexes WHERE schemaname = current_schema()");
}

QString PostgresDialect::columnNamesSql() const {
    return QStringLiteral("SELECT table_name AS tablename, column_name AS columnname FROM "
                          "information_schema.columns WHERE table_schema = current_schema()");
}

QString PostgresDialect::databaseListSql() const {
    return QStringLiteral("SELECT datname AS name FROM pg_catalog.pg_database WHERE NOT datistemplate");
}

QString PostgresDialect::beginSql(TxMode) const {
    return QStringLiteral("BEGIN");
}

QString PostgresDialect::keyLockSql(const QStringList& lockNames) const {
    // Transaction-level advisory locks: released by COMMIT or ROLLBACK, and
    // unlike LOCK TABLE they need no explicit transaction around them. The
    // first key keeps the program's locks apart from anyone else's. Several
    // are taken by one statement (one round trip), left to right. Every
    // write asks for one of the same few: each text is made once a thread.
    thread_local QHash<QStringList, QString> made;
    if (const auto found = made.constFind(lockNames); found != made.cend()) return *found;
    QStringList calls;
    for (const QString& lockName : lockNames) {
        QString name = lockName.toLower();
        name.replace(QLatin1Char('\''), QLatin1String("''"));
        calls << QStringLiteral("pg_advisory_xact_lock(20160, hashtext('%1'))").arg(name);
    }
    const QString text = calls.isEmpty() ? QString() : QStringLiteral("SELECT ") + calls.join(QStringLiteral(", "));
    made.insert(lockNames, text);
    return text;
}

void PostgresDialect::prepareSession(const QSqlDatabase& db) const {
    statementCache().reset(native::pgHandle(db));
    SqlDialect::prepareSession(db);
}

QStringList PostgresDialect::sessionSetupSql() const {
    return {QStringLiteral("SET DateStyle TO ISO, YMD"), QStringLiteral("SET bytea_output TO hex")};
}

QString PostgresDialect::ddlType(const QString& word, bool* dropArguments) const {
    *dropArguments = false;
    struct Map {
        const char* from;
        const char* to;
        bool drop;
    };
    static const Map map[] = {
        {"datetime", "timestamp", false},
        {"smalldatetime", "timestamp(0)", false},
        {"money", "numeric(19,4)", false},
        {"smallmoney", "numeric(10,4)", false},
        {"image", "bytea", false},
        {"varbinary", "bytea", true},
        {"binary", "bytea", true},
        {"ntext", "text", false},
        {"nvarchar", "varchar", false},
        {"nchar", "char", false},
        {"bit", "boolean", false},
        {"tinyint", "smallint", false},
        {"float", "double precision", true},
        {"uniqueidentifier", "uuid", false},
        {"identity", "GENERATED BY DEFAULT AS IDENTITY", true},
    };
    for (const Map& m : map) {
        if (word == QLatin1String(m.from)) {
            *dropArguments = m.drop;
            return QLatin1String(m.to);
        }
    }
    return QString();
}

void PostgresDialect::configure(const ConnectionParams& params, QSqlDatabase& db) const {
    db.setHostName(params.host);
    db.setPort(params.port);
    db.setUserName(params.user);
    db.setPassword(params.password);
    db.setDatabaseName(params.database);
    const int timeout = connectTimeoutOf(params);
    // The session names this run and its operator (see core/sql/dbguard.h); the
    // name is plain ASCII, as the server keeps no other.
    db.setConnectOptions(QStringLiteral("connect_timeout=") +
                         QString::number(timeout > 0 ? timeout : kConnectTimeoutSeconds) +
                         QStringLiteral(";application_name=") + sessionApplicationName());
}

QString PostgresDialect::databaseKey(const QSqlDatabase& db) const {
    return db.hostName() + QLatin1Char(':') + QString::number(db.port()) + QLatin1Char('/') +
           db.databaseName();
}

QString PostgresDialect::databaseIdentity(const QSqlDatabase& db) const {
    // A restore makes a new database and gives it the old one's name.
    const RecordSetPtr rs =
        readSql(db, QStringLiteral("SELECT oid::text FROM pg_database WHERE datname = current_database()"));
    rs->first();
    return rs->eof() ? QString() : rs->value(0).toString();
}

QString PostgresDialect::openFailure(const QSqlDatabase& db, const QString& driverText) const {
    QString server = db.hostName().isEmpty() ? QStringLiteral("本机") : db.hostName();
    if (db.port() > 0) server += QLatin1Char(':') + QString::number(db.port());
    // libpq's reasons, in the program's words where they are the usual ones.
    const QString t = driverText.toLower();
    QString why;
    if (t.contains(QLatin1String("authentication failed")) ||
        (t.contains(QLatin1String("role")) && t.contains(QLatin1String("does not exist"))))
        why = QStringLiteral("用户名或密码错误");
    else if (t.contains(QLatin1String("database")) && t.contains(QLatin1String("does not exist")))
        why = QStringLiteral("服务器上没有这个数据库");
    else if (t.contains(QLatin1String("connection refused")) ||
             t.contains(QLatin1String("could not connect")) || t.contains(QLatin1String("timeout expired")) ||
             t.contains(QLatin1String("could not translate host")) ||
             t.contains(QLatin1String("no route to host")) ||
             t.contains(QLatin1String("network is unreachable")) ||
             t.contains(QLatin1String("no such file or directory")))
        why = QStringLiteral("服务器无法访问，请检查服务器名称、端口和网络连接");
    else
        why = driverText.section(QLatin1Char('\n'), 0, 0).trimmed();
    return QStringLiteral("无法连接数据库服务器 %1(数据库 %2): %3").arg(server, db.databaseName(), why);
}

SqlOutcome PostgresDialect::run(const QSqlDatabase& db, const QString& sql, const SqlParams& params) const {
    return runPg(native::pgHandle(db), sql, params);
}

qint64 PostgresDialect::runScript(const QSqlDatabase& db, const QString& sql) const {
    const QByteArray text = sql.toUtf8();
    PGconn* c = native::pgHandle(db);
    if (!PQsendQuery(c, text.constData())) throw pgError(c, nullptr);
    qint64 changed = 0;
    std::optional<DbFailure> error;
    ResultGuard g;
    while (PGresult* res = PQgetResult(c)) {
        g.reset(res);
        const ExecStatusType status = PQresultStatus(res);
        if (status == PGRES_COMMAND_OK) {
            const char* count = PQcmdTuples(res);
            if (count && *count) changed += QByteArray(count).toLongLong();
        } else if (status != PGRES_TUPLES_OK && status != PGRES_EMPTY_QUERY && !error) {
            error = pgError(c, res);
        }
    }
    if (error) throw *error;
    return changed;
}

SqlOutcome PostgresDialect::runAfterBegin(const QSqlDatabase& db, const QStringList& before,
                                          const QString& sql, const SqlParams& params, bool* begun) const {
    PGconn* c = native::pgHandle(db);
    // A statement with values needs the extended protocol, which takes one
    // statement at a time; so does a text holding a ";", which the server
    // then refuses as a second statement.
    if (!params.isEmpty() || hasPlaceholders(sql) || sql.contains(QLatin1Char(';'))) {
        QList<SqlOutcome> out;
        runPgPipeline(c, before, {SqlCall{sql, params}}, out, begun);
        return out.value(0);
    }
    // Otherwise everything in one text of the simple protocol: one result
    // (or its rows, one by one) per statement, those kept back first.
    const QByteArray text = (before + QStringList{sql}).join(QStringLiteral(";\n")).toUtf8();
    if (!PQsendQuery(c, text.constData())) throw pgError(c, nullptr);
    PQsetSingleRowMode(c);
    qsizetype ended = 0;
    return readResults(
        c,
        [&](PGresult* res) {
            if (ended >= before.size()) return false;
            const ExecStatusType status = PQresultStatus(res);
            if (status == PGRES_SINGLE_TUPLE) return true;
            if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) return false; // its failure
            if (ended == 0) *begun = true;
            ++ended;
            return true;
        },
        [](PGresult*) {});
}

void PostgresDialect::runAll(const QSqlDatabase& db, const QStringList& before, const QList<SqlCall>& calls,
                             QList<SqlOutcome>& out, bool* begun) const {
    runPgPipeline(native::pgHandle(db), before, calls, out, begun);
}

bool PostgresDialect::inTransaction(const QSqlDatabase& db) const {
    if (!db.isOpen()) return false;
    return PQtransactionStatus(native::pgHandle(db)) != PQTRANS_IDLE;
}

bool PostgresDialect::transactionFailed(const QSqlDatabase& db) const {
    return db.isOpen() && PQtransactionStatus(native::pgHandle(db)) == PQTRANS_INERROR;
}

bool PostgresDialect::answers(const QSqlDatabase& db) const {
    if (!db.isOpen()) return false;
    PGconn* c = native::pgHandle(db);
    if (PQstatus(c) != CONNECTION_OK || PQtransactionStatus(c) != PQTRANS_IDLE) return false;
    ResultGuard g;
    g.reset(PQexec(c, ""));
    return PQresultStatus(g.res) == PGRES_EMPTY_QUERY;
}

} // namespace qv
