// A database's failure reaches the operator in the program's words: the
// cause an operator can meet (another program holding the database, the
// connection ended, no room, a database that may not be written, a damaged
// file) in Chinese, the database's own text only after it, on both
// databases, where the statement fails.
#include "core/sql/dbcause.h"
#include "core/sql/dbcreate.h"
#include "core/sql/dpo_connect.h"
#include "core/sql/sqlexec.h"
#include "core/sql/sqlnative.h"
#include "tests/support/dbfixture.h"

#include <QFile>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace qv;

namespace {

// Runs on both databases with a one-row table t. TearDown closes the connections left idle before
// the base fixture's own teardown runs.
class DbCauses : public qvtest::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // A skipped backend gets no table, and the test body is not run.
        if (IsSkipped()) return;
        db().exec(QStringLiteral("create table t (rid integer primary key, v varchar(200))"));
        db().exec(QStringLiteral("insert into t values (1, 'a')"));
    }
    void TearDown() override {
        closeIdleConnections();
        DbTest::TearDown();
    }
};
QVTEST_ON_BOTH_DATABASES(DbCauses);

struct Case {
    const char* what;
    // Readies the program's connection (and whatever else) and runs the
    // statement that fails on it.
    std::function<void(Tdpo_connect&)> run;
    std::vector<DbCause> causes; // the one expected, or those that may come
};

// Opens a fresh connection for the case and requires the action to throw DbError. The cause must
// be one of those listed, and the message must begin with that cause's words and a full-width
// opening parenthesis and end with the full-width closing one. A statement that succeeds is
// recorded as a failure, and an exception of any other type escapes the test.
void expectCause(const Case& c, const QString& connStr) {
    SCOPED_TRACE(c.what);
    Tdpo_connect conn(connStr);
    try {
        c.run(conn);
        ADD_FAILURE() << "the statement went through";
    } catch (const DbError& e) {
        EXPECT_TRUE(std::find(c.causes.begin(), c.causes.end(), causeOf(e)) != c.causes.end())
            << e.message().toStdString();
        const QString words = causeText(causeOf(e));
        // The program's words first, the database's own text after them.
        EXPECT_TRUE(e.message().startsWith(words + QStringLiteral("（"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().endsWith(QStringLiteral("）"))) << e.message().toStdString();
    }
    // Idle connections are closed after every case, so each case starts from connections of its
    // own.
    closeIdleConnections();
}

void insertRow(Tdpo_connect& c) {
    execSql(c.GetConnection(), QStringLiteral("insert into t values (2, 'b')"));
}

TEST_P(DbCauses, EachCauseInTheProgramsWords) {
    const QString cs = db().connStr();
    const QString file = db().name();
    // Only PostgreSQL needs the maintenance connection string, which terminate uses to end the
    // program's session from outside it.
    const QString master = isPg() ? maintenanceConnStr(cs) : QString();
    std::vector<Case> cases;
    if (!isPg()) {
        cases = {
            {"another program holds the write lock",
             [&](Tdpo_connect& c) {
                 sqlite3* other = nullptr;
                 // A second, raw SQLite handle outside the program takes the write lock with BEGIN
                 // IMMEDIATE, so the program's insert finds the database locked.
                 ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &other), SQLITE_OK);
                 ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
                 // Longer than this connection waits (at once, here).
                 sqlite3_busy_timeout(native::sqliteHandle(c.GetConnection()), 0);
                 // Closes the other handle on every exit from the lambda, including the exception
                 // insertRow throws. Closing it ends its open transaction and so releases the
                 // lock.
                 struct Close {
                     sqlite3* h;
                     ~Close() { sqlite3_close(h); }
                 } close{other};
                 insertRow(c);
             },
             {DbCause::Busy}},
            {"no room left (the file may grow no more)",
             [&](Tdpo_connect& c) {
                 sqlite3* h = native::sqliteHandle(c.GetConnection());
                 // max_page_count = 1 caps the file at its current size, since SQLite does not set
                 // it below the pages already in use.
                 ASSERT_EQ(sqlite3_exec(h, "PRAGMA max_page_count = 1", nullptr, nullptr, nullptr), SQLITE_OK);
                 execSql(c.GetConnection(), QStringLiteral("insert into t values (3, :v)"),
                         {{QStringLiteral(":v"), QString(200, QLatin1Char('x'))}});
                 // Up to 196 more rows of 200 characters each, more than the free room in the
                 // existing pages can take, so one insert fails once no page can be added.
                 for (int i = 4; i < 200; ++i)
                     execSql(c.GetConnection(), QStringLiteral("insert into t values (:r, :v)"),
                             {{QStringLiteral(":r"), i}, {QStringLiteral(":v"), QString(200, QLatin1Char('x'))}});
             },
             {DbCause::DiskFull}},
            {"a database that may not be written",
             [&](Tdpo_connect& c) {
                 // query_only makes this connection refuse every write, which must come back as a
                 // database that may not be written.
                 ASSERT_EQ(sqlite3_exec(native::sqliteHandle(c.GetConnection()), "PRAGMA query_only = 1", nullptr,
                                        nullptr, nullptr),
                           SQLITE_OK);
                 insertRow(c);
             },
             {DbCause::ReadOnly}},
        };
    } else {
        // Reads the backend pid of the program's own session, then ends that backend with
        // pg_terminate_backend from a second connection opened on the maintenance database.
        const auto terminate = [master](Tdpo_connect& c) {
            // A statement first: a connection nothing ran on yet would be opened anew.
            const RecordSetPtr self = readSql(c.GetConnection(), QStringLiteral("SELECT pg_backend_pid()"));
            self->first();
            const int pid = self->value(0).toInt();
            Tdpo_connect other(master);
            readSql(other.GetConnection(), QStringLiteral("SELECT pg_terminate_backend(:p)"),
                    {{QStringLiteral(":p"), pid}});
        };
        cases = {
            {"another session holds the table's lock longer than the statement waits",
             [&](Tdpo_connect& c) {
                 // A second session holds ACCESS EXCLUSIVE on t inside a write transaction. The
                 // program's session waits at most 1 ms for a lock (lock_timeout counts
                 // milliseconds when no unit is given), so its insert fails on the timeout.
                 Tdpo_connect other(cs);
                 other.BeginTrans(TxMode::Write);
                 execBatch(other.GetConnection(), QStringLiteral("LOCK TABLE t IN ACCESS EXCLUSIVE MODE"));
                 execBatch(c.GetConnection(), QStringLiteral("SET lock_timeout = 1"));
                 // On failure the other session's transaction is rolled back before rethrowing,
                 // which releases the table lock for the later cases; the rethrow still hands the
                 // failure to expectCause.
                 try {
                     insertRow(c);
                 } catch (...) {
                     other.RollbackTrans();
                     throw;
                 }
             },
             {DbCause::Busy}},
            {"the server ends the session",
             [terminate](Tdpo_connect& c) {
                 // Either cause is accepted, since ending the backend may be reported as the
                 // server's shutdown or as a lost connection.
                 terminate(c);
                 insertRow(c);
             },
             {DbCause::ServerShutdown, DbCause::ConnectionLost}},
            {"the server ends the session inside a transaction, then the commit",
             [terminate](Tdpo_connect& c) {
                 // The insert inside the transaction goes through before the session is ended, so
                 // the failure checked here comes from the commit.
                 c.BeginTrans(TxMode::Write);
                 insertRow(c);
                 terminate(c);
                 c.CommitTrans();
             },
             {DbCause::ServerShutdown, DbCause::ConnectionLost}},
            {"a database that may not be written",
             [&](Tdpo_connect& c) {
                 // default_transaction_read_only makes every later transaction of this session
                 // read-only, so the insert is refused.
                 execBatch(c.GetConnection(), QStringLiteral("SET default_transaction_read_only = on"));
                 insertRow(c);
             },
             {DbCause::ReadOnly}},
        };
    }
    for (const Case& c : cases)
        expectCause(c, cs);
}

// A file torn inside (its header and length whole) fails where it is read,
// in the program's words.
TEST(DbCauseFile, ADamagedPageReadsAsADamagedFile) {
    // SQLite only, because the test damages the database file's bytes directly.
    qvtest::TempDatabase db(qvtest::Backend::Sqlite);
    db.exec(QStringLiteral("create table t (rid integer primary key, v varchar(200))"));
    {
        Tdpo_connect c(db.connStr());
        c.BeginTrans(TxMode::Write);
        // 2000 rows of 150 characters in one transaction make the file larger than the 40 pages of
        // 4096 bytes asserted below. The TRUNCATE checkpoint then moves the write-ahead log into
        // the main file and empties the log.
        for (int i = 1; i <= 2000; ++i)
            execSql(c.GetConnection(), QStringLiteral("insert into t values (:r, :v)"),
                    {{QStringLiteral(":r"), i}, {QStringLiteral(":v"), QString(150, QLatin1Char('x'))}});
        c.CommitTrans();
        execBatch(c.GetConnection(), QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }
    closeIdleConnections();
    {
        QFile f(db.name());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        const qint64 page = 4096;
        ASSERT_GT(f.size(), 40 * page);
        // Overwrites the page at offset 20 × 4096 = 81920 with 0xA5 bytes. The first page and the
        // file's length stay whole, so the file still opens and only reading the table meets the
        // damage.
        f.seek(20 * page);
        f.write(QByteArray(int(page), '\xa5'));
    }
    const Case c{"a torn page",
                 [](Tdpo_connect& conn) {
                     // Summing the length of every row reads every page of the table, the torn one
                     // included.
                     readSql(conn.GetConnection(), QStringLiteral("select sum(length(v)) from t"));
                 },
                 {DbCause::Damaged}};
    expectCause(c, db.connStr());
}

// Texts of the client programs and of libpq, which come without a code.
TEST(DbCauseText, ClientMessages) {
    // These texts carry no SQLSTATE, so clientTextCause classifies them by their wording. A server
    // error whose wording it does not know falls back to Other.
    const struct {
        const char* text;
        DbCause cause;
    } cases[] = {
        {"pg_restore: error: could not read from input file: end of file", DbCause::Damaged},
        {"pg_restore: error: input file does not appear to be a valid archive", DbCause::NotADatabase},
        {"pg_dump: error: could not write to output file: No space left on device", DbCause::DiskFull},
        {"FATAL:  terminating connection due to administrator command", DbCause::ServerShutdown},
        {"server closed the connection unexpectedly", DbCause::ConnectionLost},
        {"connection to server at \"127.0.0.1\", port 1 failed: Connection refused", DbCause::CannotConnect},
        {"pg_dump: error: could not open output file \"/x\": Permission denied", DbCause::NoPermission},
        {"ERROR:  syntax error at or near \"selec\"", DbCause::Other},
    };
    for (const auto& c : cases)
        EXPECT_EQ(clientTextCause(QString::fromUtf8(c.text)), c.cause) << c.text;
}

} // namespace
