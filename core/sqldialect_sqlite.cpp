#include "core/connstr.h"
#include "core/dberror.h"
#include "core/sqldialect.h"
#include "core/sqlexec_p.h"
#include "core/sqlnative.h"
#include "core/sqltokens.h"
#include "core/textorder.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QHash>
#include <QMutex>
#include <QUrl>
#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <unordered_map>
#include <vector>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace qv {

using namespace sqlimpl;

namespace {

// How long a statement waits for another connection's write lock on the
// embedded file before it gives up.
constexpr int kBusyTimeoutMs = 30000;

[[noreturn]] void throwSqlite(sqlite3* h) {
    throw DbError(QString::fromUtf8(sqlite3_errmsg(h)));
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

void bindSqlite(sqlite3* h, sqlite3_stmt* st, const SqlParams& params) {
    const int count = sqlite3_bind_parameter_count(st);
    if (count == 0) return;
    const ParamLookup lookup(params);
    for (int i = 1; i <= count; ++i) {
        const char* name = sqlite3_bind_parameter_name(st, i);
        const NativeValue v = toNative(name ? lookup.value(name) : QVariant());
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

enum class Store : std::uint8_t { Text, Number, Parsed, Blob };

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

// Rows read ahead of the record set: cells one after another in blocks that
// are never moved, each cell its type, its length and its bytes.
class RowSpool {
public:
    struct Cell {
        int type;
        const char* bytes;
        std::size_t len;
        std::int64_t integer() const {
            std::int64_t v;
            std::memcpy(&v, bytes, sizeof v);
            return v;
        }
        double real() const {
            double v;
            std::memcpy(&v, bytes, sizeof v);
            return v;
        }
    };

    void put(int type, const void* bytes, std::size_t len) {
        const std::size_t need = sizeof(Head) + len;
        if (blocks_.empty() || blocks_.back().size - blocks_.back().used < need) {
            // Blocks start small, so that the many one-row reads stay small.
            const std::size_t last = blocks_.empty() ? 0 : blocks_.back().size;
            Block nb;
            nb.size = std::max(std::min(MaxBlock, std::max<std::size_t>(4096, last * 2)), need);
            nb.data.reset(new char[nb.size]);
            blocks_.push_back(std::move(nb));
        }
        Block& b = blocks_.back();
        const Head h{std::uint32_t(type), std::uint32_t(len)};
        std::memcpy(b.data.get() + b.used, &h, sizeof h);
        if (len) std::memcpy(b.data.get() + b.used + sizeof h, bytes, len);
        b.used += need;
    }

    class Reader {
    public:
        explicit Reader(const RowSpool& s) : s_(s) {}
        Cell next() {
            while (pos_ >= s_.blocks_[block_].used) {
                ++block_;
                pos_ = 0;
            }
            const char* p = s_.blocks_[block_].data.get() + pos_;
            Head h;
            std::memcpy(&h, p, sizeof h);
            pos_ += sizeof h + h.len;
            return {int(h.type), p + sizeof h, h.len};
        }

    private:
        const RowSpool& s_;
        std::size_t block_ = 0;
        std::size_t pos_ = 0;
    };

private:
    struct Head {
        std::uint32_t type;
        std::uint32_t len;
    };
    struct Block {
        std::unique_ptr<char[]> data;
        std::size_t size = 0;
        std::size_t used = 0;
    };
    static constexpr std::size_t MaxBlock = std::size_t(1) << 20;
    std::vector<Block> blocks_;
};

RecordSetPtr readSqliteRows(sqlite3* h, sqlite3_stmt* st) {
    int rc = sqlite3_step(st);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) throwSqlite(h);
    // Counted after the first step: a kept statement whose table changed is
    // compiled again by that step, and a "*" may now stand for more columns.
    const int ncol = sqlite3_column_count(st);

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

    // The rows are taken into a spool first and stored once their number is
    // known: a record set grown row by row would copy and zero-fill every
    // column each time its capacity doubles.
    RowSpool spool;
    std::uint32_t rows = 0;
    while (rc == SQLITE_ROW) {
        for (int c = 0; c < ncol; ++c) {
            const int type = sqlite3_column_type(st, c);
            if (type == SQLITE_NULL) {
                spool.put(type, nullptr, 0);
            } else if (stores[c] == Store::Number && type == SQLITE_INTEGER) {
                const sqlite3_int64 v = sqlite3_column_int64(st, c);
                spool.put(type, &v, sizeof v);
            } else if (stores[c] == Store::Number && type == SQLITE_FLOAT) {
                const double v = sqlite3_column_double(st, c);
                spool.put(type, &v, sizeof v);
            } else if (stores[c] == Store::Blob || (stores[c] == Store::Text && type == SQLITE_BLOB)) {
                const void* bytes = sqlite3_column_blob(st, c);
                spool.put(type, bytes, std::size_t(sqlite3_column_bytes(st, c)));
            } else {
                const unsigned char* text = sqlite3_column_text(st, c);
                spool.put(type, text, std::size_t(sqlite3_column_bytes(st, c)));
            }
        }
        ++rows;
        rc = sqlite3_step(st);
    }
    if (rc != SQLITE_DONE) throwSqlite(h);

    RecordSetPtr rs = RecordSet::create(std::move(defs));
    RecordSet& r = *rs;
    r.reserveRows(rows);
    RowSpool::Reader in(spool);
    for (std::uint32_t row = 0; row < rows; ++row) {
        const Bookmark b = r.appendRow();
        for (int c = 0; c < ncol; ++c) {
            const RowSpool::Cell cell = in.next();
            const int type = cell.type;
            if (type == SQLITE_NULL) continue;
            switch (stores[c]) {
            case Store::Text:
                if (type == SQLITE_BLOB)
                    r.setCellBytes(b, c, QByteArray(cell.bytes, qsizetype(cell.len)));
                else
                    r.setCellText(b, c, std::string_view(cell.bytes, cell.len));
                break;
            case Store::Number:
                if (type == SQLITE_INTEGER)
                    r.setCellInt(b, c, cell.integer());
                else if (type == SQLITE_FLOAT)
                    r.setCellDouble(b, c, cell.real());
                else
                    r.setCellText(b, c, std::string_view(cell.bytes, cell.len));
                break;
            case Store::Parsed:
                r.setCellText(b, c, std::string_view(cell.bytes, cell.len));
                break;
            case Store::Blob:
                r.setCellBytes(b, c, QByteArray(cell.bytes, qsizetype(cell.len)));
                break;
            }
        }
    }
    settle(r);
    return rs;
}

// Binds the values and runs a compiled statement to its end.
SqlOutcome runPrepared(sqlite3* h, sqlite3_stmt* st, const SqlParams& params) {
    SqlOutcome out;
    bindSqlite(h, st, params);
    if (sqlite3_column_count(st) > 0) {
        out.rows = readSqliteRows(h, st);
        return out;
    }
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) throwSqlite(h);
    out.rowsAffected = sqlite3_changes64(h);
    return out;
}

// Statements a connection runs again and again (an operation's key test, its
// insert, the dictionary's update) are compiled once per connection and kept,
// reset, for the next run of the same text. A statement is taken out while it
// runs, so a text run again before the first run ends is compiled anew; every
// kept statement is finalised before its connection closes (beforeClose).
class SqliteStatementCache {
public:
    sqlite3_stmt* take(sqlite3* h, const QString& sql) {
        QMutexLocker lock(&mutex_);
        const auto conn = conns_.find(h);
        if (conn == conns_.end()) return nullptr;
        return conn->second.take(sql);
    }
    // Keeps `st` (reset, its values cleared) for the next run, or finalises it.
    void give(sqlite3* h, const QString& sql, sqlite3_stmt* st) {
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        {
            QMutexLocker lock(&mutex_);
            QHash<QString, sqlite3_stmt*>& kept = conns_[h];
            if (kept.size() < kMaxStatements && !kept.contains(sql)) {
                kept.insert(sql, st);
                return;
            }
        }
        sqlite3_finalize(st);
    }
    void forget(sqlite3* h) {
        QHash<QString, sqlite3_stmt*> kept;
        {
            QMutexLocker lock(&mutex_);
            const auto conn = conns_.find(h);
            if (conn == conns_.end()) return;
            kept = std::move(conn->second);
            conns_.erase(conn);
        }
        for (sqlite3_stmt* st : std::as_const(kept))
            sqlite3_finalize(st);
    }
    // Only the statements of reading and writing rows: never a session,
    // transaction or schema statement.
    static bool worthKeeping(const QString& sql) {
        const QStringView head = QStringView(sql).trimmed().left(7);
        for (const char* word : {"select", "insert", "update", "delete", "with"})
            if (head.startsWith(QLatin1String(word), Qt::CaseInsensitive)) return true;
        return false;
    }

private:
    static constexpr qsizetype kMaxStatements = 128;
    QMutex mutex_;
    std::unordered_map<sqlite3*, QHash<QString, sqlite3_stmt*>> conns_;
};

SqliteStatementCache& sqliteStatements() {
    static SqliteStatementCache cache;
    return cache;
}

// A statement of the cache or compiled now; back to the cache after a run
// that ended without a failure, finalised otherwise.
struct CachedStmt {
    sqlite3* h;
    const QString& sql;
    sqlite3_stmt* st = nullptr;
    bool keep = false;
    bool ok = false;
    ~CachedStmt() {
        if (!st) return;
        if (keep && ok)
            sqliteStatements().give(h, sql, st);
        else
            sqlite3_finalize(st);
    }
};

SqlOutcome runSqlite(sqlite3* h, const QString& sql, const SqlParams& params) {
    CachedStmt g{h, sql};
    g.keep = SqliteStatementCache::worthKeeping(sql);
    if (g.keep) g.st = sqliteStatements().take(h, sql);
    SqlOutcome out;
    if (!g.st) {
        const QByteArray text = sql.toUtf8();
        const char* tail = nullptr;
        if (sqlite3_prepare_v3(h, text.constData(), int(text.size()), g.keep ? SQLITE_PREPARE_PERSISTENT : 0,
                               &g.st, &tail) != SQLITE_OK)
            throwSqlite(h);
        if (!g.st) return out; // blanks and comments only
        if (tail && !onlyBlanks(tail)) throw DbError(oneStatementMessage());
    }
    out = runPrepared(h, g.st, params);
    g.ok = true;
    return out;
}

} // namespace

QString SqliteDialect::ownTypeName(FieldKind kind) const {
    // The declared names that the reader maps back to the kinds.
    switch (kind) {
    case FieldKind::Float:
        return QStringLiteral("float");
    case FieldKind::Currency:
        return QStringLiteral("money");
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
    return mode == TxMode::Write ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN");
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

void SqliteDialect::prepareSession(const QSqlDatabase& db) const {
    sqlite3* h = handle(db);
    if (registerTextCollation(h) != SQLITE_OK) throwSqlite(h);
    // WAL is set once, by whoever opens the file first with the right to
    // write it: switching on every open would write to a file that may be
    // read-only or not ours.
    const RecordSetPtr mode = runSqlite(h, QStringLiteral("PRAGMA journal_mode"), {}).rows;
    mode->first();
    if (mode->value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0) return;
    if (sqlite3_db_readonly(h, "main") == 1) return;
    runSqlite(h, QStringLiteral("PRAGMA journal_mode=WAL"), {});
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

QString SqliteDialect::fileProblem(const QString& path) {
    QFile file(path);
    if (!file.exists()) return QStringLiteral("文件不存在");
    if (QFileInfo(path).isDir()) return QStringLiteral("这是一个文件夹，不是数据库文件");
    if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("文件不能读取(%1)").arg(file.errorString());
    const qint64 size = file.size();
    if (size == 0) return QStringLiteral("文件是空的，不是数据库");
    // The 100-byte header of every database file: its magic text, the page
    // size and, where the header says it is current, the number of pages.
    const QByteArray header = file.read(100);
    static const QByteArray magic("SQLite format 3\0", 16);
    if (header.size() < 100 || !header.startsWith(magic)) return QStringLiteral("文件不是数据库");
    quint32 pageSize = bigEndian(header, 16, 2);
    if (pageSize == 1) pageSize = 65536;
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0)
        return QStringLiteral("文件不是数据库");
    // A journal beside it may still complete the file: SQLite recovers from it.
    const quint32 pages = bigEndian(header, 28, 4);
    const bool pagesCurrent = bigEndian(header, 24, 4) == bigEndian(header, 92, 4);
    const bool journal = QFileInfo::exists(path + QStringLiteral("-wal")) ||
                         QFileInfo::exists(path + QStringLiteral("-journal"));
    if (pagesCurrent && pages > 0 && size < qint64(pages) * pageSize && !journal)
        return QStringLiteral("文件不完整，数据库已损坏");
    return QString();
}

void SqliteDialect::checkBeforeOpen(const QSqlDatabase& db) const {
    const QString problem = fileProblem(filePathOf(db));
    if (!problem.isEmpty()) throw DbError(openFailure(db, problem));
}

QString SqliteDialect::openFailure(const QSqlDatabase& db, const QString& driverText) const {
    return QStringLiteral("无法打开数据库文件 %1: %2").arg(filePathOf(db), driverText);
}

SqlOutcome SqliteDialect::run(const QSqlDatabase& db, const QString& sql, const SqlParams& params) const {
    return runSqlite(handle(db), sql, params);
}

qint64 SqliteDialect::runScript(const QSqlDatabase& db, const QString& sql) const {
    sqlite3* h = handle(db);
    const QByteArray text = sql.toUtf8();
    const sqlite3_int64 before = sqlite3_total_changes64(h);
    char* err = nullptr;
    if (sqlite3_exec(h, text.constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        const QString msg = err ? QString::fromUtf8(err) : QString::fromUtf8(sqlite3_errmsg(h));
        sqlite3_free(err);
        throw DbError(msg);
    }
    return sqlite3_total_changes64(h) - before;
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

sqlite3* SqliteDialect::handle(const QSqlDatabase& db) {
    if (sqlite3* h = native::sqliteHandle(db)) return h;
    throw DbError(QStringLiteral("数据库连接没有打开"));
}

} // namespace qv
