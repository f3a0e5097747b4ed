#include "core/sql/sqlitebackup.h"

#include "core/sql/dbcause.h"
#include "core/sql/dberror.h"
#include "core/sql/sqlnative.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <sqlite3.h>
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

} // namespace

QString partFileBeside(const QString& target) {
    const QFileInfo info(target);
    return info.absolutePath() + QLatin1Char('/') + partPrefix(info) + QString::number(getpid()) +
           QLatin1Char('-') + QUuid::createUuid().toString(QUuid::Id128).left(12) + QStringLiteral(".part");
}

void removeLeftoverParts(const QString& target) {
    const QFileInfo info(target);
    const QString prefix = partPrefix(info);
    QDir dir(info.absolutePath());
    const QStringList names = dir.entryList({prefix + QStringLiteral("*.part*")}, QDir::Files | QDir::Hidden);
    for (const QString& name : names) {
        // ".<target>.<pid>-<id>.part", and SQLite's "-journal", "-wal" and
        // "-shm" after it. Names of earlier versions carry no process.
        const QString middle = name.mid(prefix.size());
        const qsizetype dash = middle.indexOf(QLatin1Char('-'));
        const qsizetype dot = middle.indexOf(QLatin1Char('.'));
        if (dash > 0 && (dot < 0 || dash < dot)) {
            bool ok = false;
            const qint64 pid = middle.left(dash).toLongLong(&ok);
            if (!ok || pid <= 0) continue;
            if (kill(pid_t(pid), 0) == 0 || errno != ESRCH) continue; // still running
        }
        dir.remove(name);
    }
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
