/*
 * Copies a SQLite database file through SQLite's online backup into a temporary file beside the
 * target, then renames that file onto the target. Both connections live in scoped Handle objects,
 * so every exit closes them, including a throw. On any failure the temporary file is removed and a
 * DbError carries SQLite's message.
 */
#include "core/sqlitebackup.h"

#include "core/dberror.h"
#include "core/sqlnative.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <cstdio>
#include <sqlite3.h>

namespace qv {

namespace {

// Owns a raw sqlite3 handle and closes it once; close() can run early and the destructor then does
// nothing.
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

// A null handle means SQLite could not allocate one, so there is no error message to read from it.
QString sqliteMessage(sqlite3* db, const QString& what) {
    return what + QStringLiteral(": ") + QString::fromUtf8(db ? sqlite3_errmsg(db) : "out of memory");
}

} // namespace

void backupSqliteDatabase(const QString& source, const QString& target) {
    if (!QFileInfo::exists(source)) throw DbError(QStringLiteral("数据库文件不存在: ") + source);
    // For target "/data/a.db" this is "/data/.a.db.<uuid>.part": hidden, unique, and in the
    // target's own directory, so the final rename does not cross filesystems.
    const QString temp = QFileInfo(target).absolutePath() + QStringLiteral("/.") + QFileInfo(target).fileName() +
                         QLatin1Char('.') + QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".part");
    {
        Handle from;
        Handle to;
        if (native::openSqlite(QFile::encodeName(source).constData(), &from.db, SQLITE_OPEN_READWRITE) !=
            SQLITE_OK)
            throw DbError(sqliteMessage(from.db, source));
        // Waits up to 5000 ms on a locked source before SQLite reports it busy.
        sqlite3_busy_timeout(from.db, 5000);
        if (native::openSqlite(QFile::encodeName(temp).constData(), &to.db,
                               SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) != SQLITE_OK) {
            const QString msg = sqliteMessage(to.db, temp);
            QFile::remove(temp);
            throw DbError(msg);
        }
        sqlite3_backup* backup = sqlite3_backup_init(to.db, "main", from.db, "main");
        // Starts as an error so a failed backup_init falls into the failure branch below.
        int rc = SQLITE_ERROR;
        if (backup) {
            // One step copies every page under one read transaction of the
            // source, which is what makes the copy consistent.
            do {
                rc = sqlite3_backup_step(backup, -1);
                // Busy or locked: waits 50 ms and retries the whole step; there is no retry limit.
                if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) sqlite3_sleep(50);
            } while (rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
            sqlite3_backup_finish(backup);
        }
        if (rc != SQLITE_DONE) {
            // Backup errors are recorded on the destination connection, so the message is read
            // from to.db.
            const QString msg = sqliteMessage(to.db, source);
            // Closed first so the file is no longer held open when it is removed.
            to.close();
            QFile::remove(temp);
            throw DbError(msg);
        }
        // The copy is a plain single-file database: no log beside it.
        sqlite3_exec(to.db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    }
    // Runs after the block, when both handles are closed and the copy is complete on disk.
    if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(target).constData()) != 0) {
        QFile::remove(temp);
        throw DbError(QStringLiteral("无法写入备份文件: ") + target);
    }
}

} // namespace qv
