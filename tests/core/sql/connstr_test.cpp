/*
 * Checks the round trip between writing and reading connection strings. makeConnectionString
 * builds the text for the embedded (QSQLITE) or the server (QPSQL) kind, and parseConnectionString
 * turns such text back into ConnectionParams. applyConnectionParams then sets a QSqlDatabase up
 * from those params. The tests pin the exact text of each kind, check that awkward passwords and
 * user names survive writing and reading, and check that a foreign or empty text raises DbError.
 * They also check the URI an embedded file is opened with.
 */
#include "core/sql/connstr.h"
#include "core/sql/dberror.h"

#include <QSqlDatabase>
#include <gtest/gtest.h>

using namespace qv;

TEST(ConnectionString, ShapesOfTheThreeKinds) {
    // The embedded kind uses only the folder and the database name; server, user and password are
    // dropped. The file goes under Console/inidb in that folder, named after the database with .db
    // appended.
    EXPECT_EQ(
        makeConnectionString(KindEmbedded, QStringLiteral("/opt/qv/"), QStringLiteral("srv"),
                             QStringLiteral("sa"), QStringLiteral("pw"), QStringLiteral("qvipact")),
        QStringLiteral(
            "Provider=QSQLITE;Data Source=/opt/qv/Console/inidb/qvipact.db;Persist Security Info=False;"));
    // The server kind keeps host:port as one Data Source value and writes the keys in this fixed
    // order, so any change of order fails the exact comparison.
    EXPECT_EQ(makeConnectionString(KindServer, QString(), QStringLiteral("db.local:5433"),
                                   QStringLiteral("sa"), QStringLiteral("pw"), QStringLiteral("qvipact")),
              QStringLiteral("Provider=QPSQL;Password=pw;Persist Security Info=False;User ID=sa;"
                             "Initial Catalog=qvipact;Data Source=db.local:5433"));
    // Without a user the server name is not used: a local login as the operating-system user.
    const QString integrated = QStringLiteral(
        "Provider=QPSQL;Integrated Security=SSPI;Persist Security Info=False;Initial Catalog=qvipact");
    EXPECT_EQ(makeConnectionString(KindServer, QString(), QStringLiteral("srv"), QString(),
                                   QStringLiteral("pw"), QStringLiteral("qvipact")),
              integrated);
    // An empty password also gives the integrated form, even with a user set, and then a missing
    // server does not matter either.
    EXPECT_EQ(makeConnectionString(KindServer, QString(), QString(), QStringLiteral("sa"), QString(),
                                   QStringLiteral("qvipact")),
              integrated);
}

TEST(ConnectionString, EveryPasswordSurvivesTheRoundTrip) {
    for (const char* pw :
         {"", "plain", "a;b", "\"quoted\"", "'single'", " padded ", "x=y;User ID=evil", "密码;1"}) {
        const QString password = QString::fromUtf8(pw);
        const ConnectionParams p = parseConnectionString(
            makeConnectionString(KindServer, QString(), QStringLiteral("10.0.0.5:6543"),
                                 QStringLiteral("op;er"), password, QStringLiteral("qvipact")));
        EXPECT_EQ(p.password, password) << pw;
        EXPECT_EQ(p.user, QStringLiteral("op;er"));
        // Data Source host:port is split at the colon into the host and an integer port.
        EXPECT_EQ(p.host, QStringLiteral("10.0.0.5"));
        EXPECT_EQ(p.port, 6543);
        EXPECT_EQ(p.database, QStringLiteral("qvipact"));
        EXPECT_TRUE(p.isServer());
    }
}

TEST(ConnectionString, ParsesWhatWritersProduce) {
    // Keys and values match regardless of case and of surrounding spaces. With integrated security
    // the User ID is dropped, and a comma also separates host from port. A catalog named MASTER is
    // mapped to another name.
    ConnectionParams p =
        parseConnectionString(QStringLiteral(" provider = qpsql ; integrated security=SSPI;User "
                                             "ID=ignored;Initial Catalog=MASTER;Data Source=srv,1433"));
    EXPECT_TRUE(p.integrated);
    EXPECT_TRUE(p.user.isEmpty());
    EXPECT_EQ(p.database, QStringLiteral("postgres")); // the maintenance database
    EXPECT_EQ(p.host, QStringLiteral("srv"));
    EXPECT_EQ(p.port, 1433);

    // A double-quoted value keeps its semicolon, so the value is not split inside the quotes.
    p = parseConnectionString(QStringLiteral("Provider=QSQLITE;Data Source=\"/tmp/a;b/qvipact.db\";"));
    EXPECT_TRUE(p.isEmbedded());
    EXPECT_EQ(p.filePath, QStringLiteral("/tmp/a;b/qvipact.db"));

    // Only the two providers written above parse; any other provider, and an empty text, raise
    // DbError.
    EXPECT_THROW(parseConnectionString(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=x.mdb")),
                 DbError);
    EXPECT_THROW(parseConnectionString(QString()), DbError);
}

TEST(ConnectionString, EmbeddedFileOpensReadWriteWithoutCreating) {
    // The folder holds non-ASCII characters, a space and '#', all of which the URI must
    // percent-encode, since a bare '#' would start a fragment.
    const ConnectionParams p = parseConnectionString(makeConnectionString(
        KindEmbedded, QStringLiteral("/tmp/程序 #1"), {}, {}, {}, QStringLiteral("qvipact")));
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("connstr-test"));
        applyConnectionParams(p, db);
        // mode=rw opens the file for reading and writing but makes SQLite fail instead of creating
        // a missing file; it only takes effect because QSQLITE_OPEN_URI is set.
        EXPECT_EQ(db.databaseName(),
                  QStringLiteral("file:///tmp/%E7%A8%8B%E5%BA%8F%20%231/Console/inidb/qvipact.db?mode=rw"));
        EXPECT_TRUE(db.connectOptions().contains(QLatin1String("QSQLITE_OPEN_URI")));
        EXPECT_TRUE(db.connectOptions().contains(QLatin1String("QSQLITE_BUSY_TIMEOUT=")));
    }
    // The QSqlDatabase handle above lives in its own scope so it is destroyed before
    // removeDatabase, which Qt otherwise warns about as a connection still in use.
    QSqlDatabase::removeDatabase(QStringLiteral("connstr-test"));
}
