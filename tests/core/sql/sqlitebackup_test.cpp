// The copy of the embedded database: consistent while another connection
// keeps rows in the write-ahead log, and never a half-written file.
#include "core/sql/dberror.h"
#include "core/sql/dpo_connect.h"
#include "core/sql/sqlitebackup.h"
#include "tests/support/testenv.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int countRows(const QString& file, const QString& connection) {
    int n = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery q(QStringLiteral("select count(*) from t"), db);
            if (q.next()) n = q.value(0).toInt();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return n;
}

} // namespace

TEST(SqliteBackup, CopyHoldsTheRowsStillInTheWriteAheadLog) {
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("live.db"));
    const QString target = dir.filePath(QStringLiteral("copy"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("writer"));
        db.setDatabaseName(source);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("pragma journal_mode=wal")));
        ASSERT_TRUE(q.exec(QStringLiteral("pragma wal_autocheckpoint=0")));
        ASSERT_TRUE(q.exec(QStringLiteral("create table t(x integer)")));
        for (int i = 0; i < 50; ++i) ASSERT_TRUE(q.exec(QStringLiteral("insert into t values (%1)").arg(i)));
        // The writer stays open: its rows are in the log, not in the main file.
        ASSERT_TRUE(QFile(source + QStringLiteral("-wal")).size() > 0);

        // An older copy of that name is replaced as a whole.
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        qv::backupSqliteDatabase(source, target);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("writer"));
    EXPECT_EQ(countRows(target, QStringLiteral("reader")), 50);
    // A single file: no log beside it, no temporary left.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("copy")),
              QStringList{QStringLiteral("copy")});
}

TEST(SqliteBackup, AMissingSourceFailsWithoutCreatingAnything) {
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("copy"));
    EXPECT_THROW(qv::backupSqliteDatabase(dir.filePath(QStringLiteral("none.db")), target), qv::DbError);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// The database holds every operator's password cipher and every contract: a
// database the program makes, every copy of it and the journals SQLite keeps
// beside them (which take their file's permissions) are their owner's only,
// also where a copy replaces a file that others could read.
TEST(SqliteBackup, NewDatabasesCopiesAndTheirJournalsAreTheirOwnersOnly) {
    const qvtest::UsualUmask umask;
    QTemporaryDir dir;
    const QString live = dir.filePath(QStringLiteral("live.db"));
    qv::createEmbeddedDatabase(QStringLiteral("Provider=QSQLITE;Data Source=") + live + QLatin1Char(';'));
    EXPECT_EQ(qvtest::modeOf(live), 0600);

    const QString copy = dir.filePath(QStringLiteral("copy"));
    {
        QFile old(copy);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    ASSERT_EQ(qvtest::modeOf(copy), 0644);
    const QString part = qv::partFileBeside(dir.filePath(QStringLiteral("restored")));

    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(live).constData(), &writer, SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(writer,
                           "pragma wal_autocheckpoint=0; create table t(x integer); insert into t values (1)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // The writer open: its log and shared memory beside the file.
    EXPECT_EQ(qvtest::modeOf(live + QStringLiteral("-wal")), 0600);
    EXPECT_EQ(qvtest::modeOf(live + QStringLiteral("-shm")), 0600);
    qv::backupSqliteDatabase(live, copy);
    qv::copySqliteDatabaseInto(live, part);
    sqlite3_close(writer);
    EXPECT_EQ(qvtest::modeOf(copy), 0600);
    EXPECT_EQ(qvtest::modeOf(part), 0600);

    // A copy's rollback journal, in the middle of a write.
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(copy).constData(), &h, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(h, "begin; insert into t values (2)", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(qvtest::modeOf(copy + QStringLiteral("-journal")), 0600);
    sqlite3_exec(h, "rollback", nullptr, nullptr, nullptr);
    sqlite3_close(h);
}

// A file an earlier version made readable to all loses what others may do
// with it, its journals too; a group that may write the file shares it on
// purpose and keeps reading and writing it. Links and other users' files are
// left as they are.
TEST(SqliteBackup, KeepFromOthersTakesWhatOthersMayDo) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("qvipact.db"));
    const auto make = [](const QString& path, int mode) {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly)) return false;
        f.close();
        return ::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0;
    };
    struct Case {
        int before;
        int after;
    };
    for (const Case c : {Case{0644, 0600}, Case{0640, 0600}, Case{0604, 0600}, Case{0755, 0700},
                         Case{0664, 0660}, Case{0666, 0660}, Case{0620, 0620}, Case{0600, 0600},
                         Case{0400, 0400}}) {
        SCOPED_TRACE(QString::number(c.before, 8).toStdString());
        for (const char* suffix : {"", "-wal", "-shm", "-journal"})
            ASSERT_TRUE(make(file + QLatin1String(suffix), c.before));
        qv::keepFromOthers(file);
        for (const char* suffix : {"", "-wal", "-shm", "-journal"})
            EXPECT_EQ(qvtest::modeOf(file + QLatin1String(suffix)), c.after) << suffix;
    }

    // A journal that is a link: neither it nor what it points at changes.
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(make(elsewhere, 0644));
    QFile::remove(file + QStringLiteral("-wal"));
    ASSERT_TRUE(QFile::link(elsewhere, file + QStringLiteral("-wal")));
    qv::keepFromOthers(file);
    EXPECT_EQ(qvtest::modeOf(elsewhere), 0644);

    // Another user's file, which only root could change.
    if (::geteuid() == 0) {
        ASSERT_TRUE(make(file, 0644));
        ASSERT_EQ(::chown(QFile::encodeName(file).constData(), 65534, gid_t(-1)), 0);
        qv::keepFromOthers(file);
        EXPECT_EQ(qvtest::modeOf(file), 0644);
    }
}
