/*
 * Tests createShippedDatabase on a copy of the shipped InitData folder. The first call reports
 * Created and leaves exactly qvipact.db in Console/inidb, readable by its owner only. A second
 * call reports Present, gives no messages and does not touch the file. A broken SQL script gives
 * Failed, a message naming the script, and an empty inidb folder. databaseOf and inidbEntries find
 * the database file and list the output folder with hidden entries included, so any leftover file
 * would show.
 */
#include "app/initdb.h"
#include "core/sql/connstr.h"
#include "tests/app/dbcreate_fixture.h"

#include <QDateTime>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qvtest;

namespace {

QString databaseOf(const QString& folder) {
    return qv::embeddedDatabasePath(folder, QStringLiteral("qvipact"));
}

QStringList inidbEntries(const QString& folder) {
    return QDir(folder + QStringLiteral("/Console/inidb"))
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

// The build's step: made once, then left alone.
TEST(ShippedDatabase, MadeWhenAbsentAndLeftAloneWhenPresent) {
    const UsualUmask umask;
    QTemporaryDir folder;
    copyShippedFolder(QStringLiteral("Console/InitData"), folder.path());
    QStringList messages;
    ASSERT_EQ(qv::createShippedDatabase(folder.path(), messages), qv::ShippedDatabase::Created)
        << messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(inidbEntries(folder.path()), QStringList{QStringLiteral("qvipact.db")});
    // Every operator's password cipher and every contract: the owner's only.
    EXPECT_EQ(modeOf(databaseOf(folder.path())), 0600);
    const QString connStr = qv::makeConnectionString(qv::KindEmbedded, folder.path(), QString(), QString(),
                                                     QString(), QStringLiteral("qvipact"));
    EXPECT_EQ(describeTables(connStr).size(), 34);

    // The modification time is taken now so the second call can be shown to leave the file
    // unwritten.
    const QDateTime written = QFileInfo(databaseOf(folder.path())).lastModified();
    messages.clear();
    EXPECT_EQ(qv::createShippedDatabase(folder.path(), messages), qv::ShippedDatabase::Present);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(QFileInfo(databaseOf(folder.path())).lastModified(), written);
}

// A failed step fails the whole and leaves nothing behind.
TEST(ShippedDatabase, AFailedStepLeavesNoFile) {
    QTemporaryDir folder;
    copyShippedFolder(QStringLiteral("Console/InitData"), folder.path());
    // An extra script in the CreateSql folder, holding an unterminated create statement; the
    // failure message must name this file.
    QFile bad(folder.path() + QStringLiteral("/Console/InitData/Sql/CreateSql/sql_zz_bad.txt"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("create table (");
    bad.close();
    QStringList messages;
    EXPECT_EQ(qv::createShippedDatabase(folder.path(), messages), qv::ShippedDatabase::Failed);
    EXPECT_TRUE(messages.join(QLatin1Char('\n')).contains(QStringLiteral("sql_zz_bad.txt")));
    // The folder must be empty, not just lack qvipact.db, so a partial or hidden leftover also
    // fails the check.
    EXPECT_TRUE(inidbEntries(folder.path()).isEmpty());
}
