#include "core/sql/sqlitebackup.h"

#include "core/sql/dbcause.h"
#include "core/sql/dberror.h"
#include "core/sql/sqlnative.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <limits>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv {

namespace {

struct Handle {
    sqlite3* db = nullptr;
    Handle() = default;
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() { close(); }
    void close() {
        if (db) sqlite3_close(db);
        db = nullptr;
    }
};

// What went wrong in the program's words, naming the file, SQLite's own text
// after it.
DbFailure sqliteFailure(const char* what, const QString& file, int rc, const char* detail) {
    const DbCause cause = sqliteCause(rc);
    return DbFailure(QString::fromUtf8(what) + QDir::toNativeSeparators(file) + QStringLiteral(": ") +
                       causeMessage(cause, QString::fromUtf8(detail ? detail : sqlite3_errstr(rc))),
                   cause);
}

QString partPrefix(const QFileInfo& target) {
    return QStringLiteral(".") + target.fileName() + QLatin1Char('.');
}

// The names jobs on `fileName` gave their temporary files, SQLite's journals
// after them: ".<name>.<pid>-<id>.part" now; ".<name>.<id>.part" (ids of 12
// and of 32 digits) before the process was named; and the restores that
// copied into a file beside such a temporary file left
// "..<name>.<pid>-<id>.part.<pid>-<id>.part" and "..<name>.<id>.part.<id32>.part".
// The process numbers are captured: 1 in the first shape, 2 and 3 in the
// double one.
QRegularExpression leftoverName(const QString& fileName) {
    return QRegularExpression(QStringLiteral("^(?:\\.%1\\.(?:(\\d+)-%2|%2|%3)\\.part"
                                             "|\\.\\.%1\\.(?:(\\d+)-%2\\.part\\.(\\d+)-%2|%2\\.part\\.%3)\\.part)"
                                             "(?:-journal|-wal|-shm)?$")
                                  .arg(QRegularExpression::escape(fileName), QStringLiteral("[0-9a-f]{12}"),
                                       QStringLiteral("[0-9a-f]{32}")));
}

// Whether the process of that number may still run; a number no process can
// have was not written by this program, and its file is no leftover to remove.
bool mayRun(const QString& number) {
    bool ok = false;
    const qlonglong pid = number.toLongLong(&ok);
    if (!ok || pid <= 0 || pid > std::numeric_limits<pid_t>::max()) return true;
    return kill(pid_t(pid), 0) == 0 || errno != ESRCH;
}

} // namespace

QString partFileBeside(const QString& target) {
    const QFileInfo info(target);
    return info.absolutePath() + QLatin1Char('/') + partPrefix(info) + QString::number(getpid()) +
           QLatin1Char('-') + QUuid::createUuid().toString(QUuid::Id128).left(12) + QStringLiteral(".part");
}

void removeLeftoverParts(const QString& target) {
    const QFileInfo info(target);
    const QRegularExpression leftover = leftoverName(info.fileName());
    QDir dir(info.absolutePath());
    for (const QString& name : dir.entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden)) {
        const QRegularExpressionMatch m = leftover.match(name);
        if (!m.hasMatch()) continue;
        // Both numbers of a double name are the one process that made both files.
        if (m.captured(2) != m.captured(3)) continue;
        const QString pid = m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
        if (!pid.isEmpty() && mayRun(pid)) continue;
        dir.remove(name);
    }
}

void createOwnerOnlyFile(const QString& file) {
    const int fd =
        ::open(QFile::encodeName(file).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) ::close(fd);
}

void keepFromOthers(const QString& file) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        // By name: a descriptor of the file closed here would drop the locks
        // SQLite holds on it in this process.
        const QByteArray path = QFile::encodeName(file + QLatin1String(suffix));
        struct stat st;
        if (::lstat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
        const mode_t now = st.st_mode & 07777;
        const mode_t kept = (now & S_IRWXU) | ((now & S_IWGRP) ? now & (S_IRGRP | S_IWGRP) : 0);
        if (kept != now) (void)::chmod(path.constData(), kept);
    }
}

void shareWithGroupOf(const QString& copy, const QString& file) {
    struct stat live;
    if (::stat(QFile::encodeName(file).constData(), &live) != 0 || !(live.st_mode & S_IWGRP)) return;
    const QByteArray path = QFile::encodeName(copy);
    struct stat st;
    if (::lstat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode)) return;
    if (st.st_gid != live.st_gid && ::lchown(path.constData(), uid_t(-1), live.st_gid) != 0) return;
    (void)::chmod(path.constData(), (st.st_mode & S_IRWXU) | (live.st_mode & (S_IRGRP | S_IWGRP)));
}

namespace {

// The copy into `file`, whose failures name `shown`.
void copyInto(const QString& source, const QString& file, const QString& shown) {
    if (!QFileInfo::exists(source)) throw DbError(QStringLiteral("数据库文件不存在: ") + source);
    Handle from;
    Handle to;
    int rc = native::openSqlite(QFile::encodeName(source).constData(), &from.db, SQLITE_OPEN_READWRITE);
    if (rc != SQLITE_OK)
        throw sqliteFailure("无法读取数据库文件 ", source, rc, from.db ? sqlite3_errmsg(from.db) : nullptr);
    sqlite3_busy_timeout(from.db, 5000);
    createOwnerOnlyFile(file);
    rc = native::openSqlite(QFile::encodeName(file).constData(), &to.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (rc != SQLITE_OK)
        throw sqliteFailure("无法写入文件 ", shown, rc, to.db ? sqlite3_errmsg(to.db) : nullptr);
    sqlite3_backup* backup = sqlite3_backup_init(to.db, "main", from.db, "main");
    rc = backup ? SQLITE_OK : sqlite3_errcode(to.db);
    if (backup) {
        // One step copies every page under one read transaction of the
        // source, which is what makes the copy consistent.
        do {
            rc = sqlite3_backup_step(backup, -1);
            if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) sqlite3_sleep(50);
        } while (rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
        sqlite3_backup_finish(backup);
    }
    if (rc != SQLITE_DONE) throw sqliteFailure("无法复制数据库文件 ", source, rc, nullptr);
    // The copy is a plain single-file database: no log beside it.
    native::tryExecSqlite(to.db, "PRAGMA journal_mode=DELETE");
}

} // namespace

void copySqliteDatabaseInto(const QString& source, const QString& file) {
    copyInto(source, file, file);
}

void removePartFile(const QString& part) {
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(part + QLatin1String(suffix));
}

void backupSqliteDatabase(const QString& source, const QString& target) {
    if (!QFileInfo::exists(source)) throw DbError(QStringLiteral("数据库文件不存在: ") + source);
    removeLeftoverParts(source);
    removeLeftoverParts(target);
    const QString temp = partFileBeside(target);
    try {
        copyInto(source, temp, target);
    } catch (...) {
        removePartFile(temp);
        throw;
    }
    if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(target).constData()) != 0) {
        removePartFile(temp);
        throw DbError(QStringLiteral("无法写入备份文件: ") + QDir::toNativeSeparators(target));
    }
}

} // namespace qv
