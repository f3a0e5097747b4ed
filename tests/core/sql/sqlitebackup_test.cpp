// The copy of the embedded database: consistent while another connection
// keeps rows in the write-ahead log, and never a half-written file.
#include "core/sql/dberror.h"
#include "core/sql/sqlitebackup.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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
