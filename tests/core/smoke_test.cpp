/*
 * Checks that a PostgreSQL test server answers: it makes a fresh database, runs one query through
 * Qt's QPSQL driver, then drops the database.
 */
#include "core/ui/services.h"
#include "tests/support/testenv.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <gtest/gtest.h>

TEST(TestEnvironment, ServerClusterAnswers) {
    QVTEST_REQUIRE_PG();
    const QString name = qvtest::createPgDatabase();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("smoke"));
        db.setHostName(QStringLiteral("127.0.0.1"));
        db.setPort(qvtest::pgPort());
        db.setUserName(QStringLiteral("postgres"));
        db.setDatabaseName(name);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT 40 + 2")));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt(), 42);
    }
    // Runs only after the inner scope has destroyed every QSqlDatabase handle, so Qt does not
    // report the connection as still in use.
    QSqlDatabase::removeDatabase(QStringLiteral("smoke"));
    // PostgreSQL refuses to drop a database that still has open sessions, so this comes after the
    // connection is removed.
    qvtest::dropPgDatabase(name);
}
