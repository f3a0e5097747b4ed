/*
 * Sorts database errors into DbCause values and builds user messages from them. Three classifiers
 * read SQLite result codes, server SQLSTATE codes, and client error texts. sqliteError turns a
 * SQLite handle's code and message into a DbFailure, and causeOf reads the cause back from any
 * exception. causeMessage puts the cause's fixed text first and the database's own text after it
 * in full-width parentheses.
 */
#include "core/sql/dbcause.h"

#include <QRegularExpression>
#include <sqlite3.h>

namespace qv {

// Other, and any value without a case, falls out of the switch to the general refusal text.
QString causeText(DbCause cause) {
    switch (cause) {
    case DbCause::Busy:
        return QStringLiteral("数据库正被其他程序使用，请稍后再试");
    case DbCause::CannotConnect:
        return QStringLiteral("无法连接数据库服务器");
    case DbCause::ConnectionLost:
        return QStringLiteral("与数据库服务器的连接中断");
    case DbCause::ServerShutdown:
        return QStringLiteral("数据库服务器中止了连接");
    case DbCause::DiskFull:
        return QStringLiteral("磁盘已满");
    case DbCause::ReadOnly:
        return QStringLiteral("数据库是只读的，不能写入");
    case DbCause::NoPermission:
        return QStringLiteral("没有足够的权限");
    case DbCause::Damaged:
        return QStringLiteral("文件已损坏或不完整");
    case DbCause::NotADatabase:
        return QStringLiteral("不是本系统能读取的数据库或备份文件");
    case DbCause::IoError:
        return QStringLiteral("读写文件出错");
    case DbCause::OutOfMemory:
        return QStringLiteral("内存不足");
    case DbCause::ServerResources:
        return QStringLiteral("数据库服务器的资源不足");
    case DbCause::TextTooLong:
        return QStringLiteral("文本超出列的长度");
    case DbCause::NumberOutOfRange:
        return QStringLiteral("数值超出列的范围");
    case DbCause::BadDateTime:
        return QStringLiteral("日期或时间的格式不对或超出范围");
    case DbCause::BadValue:
        return QStringLiteral("值的格式不对");
    case DbCause::BadCharacter:
        return QStringLiteral("含有数据库不能存放的字符");
    case DbCause::NotNull:
        return QStringLiteral("这一列不能为空");
    case DbCause::DuplicateKey:
        return QStringLiteral("与另一行的键重复");
    case DbCause::ValueRefused:
        return QStringLiteral("值不能存入这一列");
    case DbCause::ConstraintBroken:
        return QStringLiteral("违反了表的约束");
    case DbCause::Other:
        break;
    }
    return QStringLiteral("数据库拒绝了操作");
}

// A blank original gives the cause text alone. Otherwise the result is the text followed by the
// trimmed detail in full-width parentheses.
QString causeMessage(DbCause cause, const QString& original) {
    const QString detail = original.trimmed();
    const QString text = causeText(cause);
    return detail.isEmpty() ? text : text + QStringLiteral("（") + detail + QStringLiteral("）");
}

// Extended codes are checked first because their low byte would map them differently. For example
// SQLITE_CONSTRAINT_UNIQUE would become ConstraintBroken, and SQLITE_IOERR_SHORT_READ would become
// IoError instead of Damaged.
DbCause sqliteCause(int resultCode) {
    switch (resultCode) {
    case SQLITE_CONSTRAINT_NOTNULL:
        return DbCause::NotNull;
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY:
        return DbCause::DuplicateKey;
    case SQLITE_IOERR_NOMEM:
        return DbCause::OutOfMemory;
    case SQLITE_IOERR_SHORT_READ:
        return DbCause::Damaged;
    default:
        break;
    }
    // The low eight bits of an extended result code are its primary code.
    switch (resultCode & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return DbCause::Busy;
    case SQLITE_FULL:
        return DbCause::DiskFull;
    case SQLITE_READONLY:
        return DbCause::ReadOnly;
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return DbCause::NoPermission;
    case SQLITE_CORRUPT:
        return DbCause::Damaged;
    case SQLITE_NOTADB:
        return DbCause::NotADatabase;
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
        return DbCause::IoError;
    case SQLITE_NOMEM:
        return DbCause::OutOfMemory;
    case SQLITE_TOOBIG:
        return DbCause::TextTooLong;
    case SQLITE_MISMATCH:
        return DbCause::BadValue;
    case SQLITE_CONSTRAINT:
        return DbCause::ConstraintBroken;
    default:
        return DbCause::Other;
    }
}

DbCause serverCause(const QString& sqlstate, bool connectionBroken) {
    // The first prefix match wins, so whole codes precede their classes. "23505" gives
    // DuplicateKey before class "23" is reached, while "23514" falls to ConstraintBroken.
    static const struct {
        const char* state; // a whole code, or a class of two characters
        DbCause cause;
    } known[] = {
        {"22001", DbCause::TextTooLong},    {"22003", DbCause::NumberOutOfRange},
        {"22007", DbCause::BadDateTime},    {"22008", DbCause::BadDateTime},
        {"22P02", DbCause::BadValue},       {"22021", DbCause::BadCharacter},
        {"23502", DbCause::NotNull},        {"23505", DbCause::DuplicateKey},
        {"25006", DbCause::ReadOnly},       {"53100", DbCause::DiskFull},
        {"55P03", DbCause::Busy},           {"40P01", DbCause::Busy},
        {"42501", DbCause::NoPermission},   {"28", DbCause::CannotConnect},
        {"22", DbCause::ValueRefused},      {"23", DbCause::ConstraintBroken},
        {"57", DbCause::ServerShutdown},    {"08", DbCause::ConnectionLost},
        {"53", DbCause::ServerResources},
    };
    // An empty sqlstate matches no entry and leaves the choice to connectionBroken.
    for (const auto& k : known)
        if (sqlstate.startsWith(QLatin1String(k.state))) return k.cause;
    return connectionBroken ? DbCause::ConnectionLost : DbCause::Other;
}

DbCause clientTextCause(const QString& text) {
    // Patterns are case-insensitive and tried in order, and the first match wins. A text such as
    // "connection to server at x failed: permission denied" therefore gives NoPermission, because
    // that entry comes before CannotConnect.
    static const struct {
        const char* pattern;
        DbCause cause;
    } known[] = {
        {"could not read from input file|unexpected end of file|end of file|could not read input file|"
         "could not read data block|truncated|database disk image is malformed",
         DbCause::Damaged},
        {"valid archive|did not find magic string|unsupported version|unrecognized archive format|"
         "appears to be a text format dump|file is not a database",
         DbCause::NotADatabase},
        {"no space left on device|disk full|could not extend file", DbCause::DiskFull},
        {"read-only file system|read-only transaction|attempt to write a readonly database", DbCause::ReadOnly},
        {"permission denied|must be owner|password authentication failed", DbCause::NoPermission},
        {"terminating connection due to administrator command|the database system is shutting down|"
         "the database system is starting up",
         DbCause::ServerShutdown},
        {"server closed the connection unexpectedly|connection to server was lost|no connection to the server|"
         "could not receive data from server|could not send data to server|ssl syscall error",
         DbCause::ConnectionLost},
        {"connection refused|could not connect|could not translate host name|timeout expired|"
         "connection to server at .* failed|connection to server on socket .* failed",
         DbCause::CannotConnect},
        {"database is locked|database table is locked|could not obtain lock", DbCause::Busy},
        {"out of memory", DbCause::OutOfMemory},
        {"disk i/o error", DbCause::IoError},
    };
    for (const auto& k : known) {
        // Each call compiles every pattern anew, up to the first match.
        const QRegularExpression re(QString::fromUtf8(k.pattern), QRegularExpression::CaseInsensitiveOption);
        if (re.match(text).hasMatch()) return k.cause;
    }
    return DbCause::Other;
}

DbCause causeOf(const std::exception& e) {
    // An exception that is not a DbFailure gives Other.
    const auto* failure = dynamic_cast<const DbFailure*>(&e);
    return failure ? failure->cause() : DbCause::Other;
}

DbFailure sqliteError(sqlite3* h, const char* detail) {
    // A null handle is classified as SQLITE_NOMEM.
    const int rc = h ? sqlite3_extended_errcode(h) : SQLITE_NOMEM;
    const DbCause cause = sqliteCause(rc);
    // The message is the first available of a non-empty detail, the handle's last message, or
    // SQLite's generic text for the code.
    const char* own = detail && *detail ? detail : h ? sqlite3_errmsg(h) : sqlite3_errstr(rc);
    return DbFailure(causeMessage(cause, QString::fromUtf8(own)), cause);
}

} // namespace qv
