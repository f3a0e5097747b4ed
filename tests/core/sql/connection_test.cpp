// Connections and transactions on both databases.
#include "core/records/QvParameters.h"
#include "core/sql/blo_sm_sql_query.h"
#include "core/sql/connstr.h"
#include "core/sql/dbcreate.h"
#include "core/sql/dberror.h"
#include "core/sql/dbguard.h"
#include "core/sql/dpo_connect.h"
#include "core/sql/dpo_execsql.h"
#include "core/sql/operation.h"
#include "core/sql/sqldialect.h"
#include "core/sql/sqlexec.h"
#include "core/sql/sqlnative.h"
#include "core/sql/utl_sql.h"
#include "core/ui/services.h"
#include "tests/support/dbfixture.h"
#include "tests/support/testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <gtest/gtest.h>
#include <optional>
#include <sqlite3.h>
#include <unistd.h>

using namespace qv;

namespace {

class Connection : public qvtest::DbTest {};

qlonglong scalar(Tdpo_connect& c, const QString& sql) {
    return readSql(c.GetConnection(), sql)->value(0).toLongLong();
}

// Table t's rids in order, and a row of it added.
QList<int> ridsOf(Tdpo_connect& c) {
    QList<int> out;
    const RecordSetPtr rs = readSql(c.GetConnection(), QStringLiteral("select rid from t order by rid"));
    for (rs->first(); !rs->eof(); rs->next())
        out << rs->value(0).toInt();
    return out;
}
void insertRid(Tdpo_connect& c, int rid) {
    execSql(c.GetConnection(), QStringLiteral("insert into t values (:r, 'x')"),
            {{QStringLiteral("r"), rid}});
}

TEST_P(Connection, UnreachableDatabaseRaisesAndCreatesNothing) {
    const QString cs = db().unreachableConnStr();
    EXPECT_THROW(Tdpo_connect{cs}, DbError);
    if (!isPg()) {
        // The embedded file is never created by opening it, not even its folder.
        EXPECT_FALSE(QFileInfo::exists(parseConnectionString(cs).filePath));
        EXPECT_FALSE(QFileInfo::exists(db().folder() + QStringLiteral("/missing")));
    }
}

TEST(EmbeddedDatabase, OnlyTheCreationStepMakesTheFile) {
    QTemporaryDir dir;
    const QString cs = makeConnectionString(KindEmbedded, dir.path(), {}, {}, {}, QStringLiteral("qvipact"));
    const QString path = parseConnectionString(cs).filePath;
    QDir(dir.path()).mkpath(QLatin1String(kEmbeddedDbFolder));
    try {
        Tdpo_connect conn(cs);
        FAIL() << "opened a missing file";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains(path)) << e.message().toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(path));

    createEmbeddedDatabase(cs);
    ASSERT_TRUE(QFileInfo::exists(path));
    Tdpo_connect conn(cs);
    EXPECT_EQ(readSql(conn.GetConnection(), QStringLiteral("PRAGMA journal_mode"))->value(0).toString(),
              QStringLiteral("wal"));

    // A file that is no database fails like a missing one, on opening.
    QFile junk(dir.path() + QStringLiteral("/junk.db"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    EXPECT_THROW(Tdpo_connect(QStringLiteral("Provider=QSQLITE;Data Source=") + junk.fileName()), DbError);
}

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A new embedded database at `path` with table t of `rows` rows (rid 0…);
// its connection string.
QString newDatabase(const QString& path, int rows) {
    const QString cs = QStringLiteral("Provider=QSQLITE;Data Source=") + path;
    createEmbeddedDatabase(cs);
    {
        Tdpo_connect c(cs);
        execSql(c.GetConnection(),
                QStringLiteral("create table t (rid integer primary key, name varchar(100))"));
        for (int i = 0; i < rows; ++i)
            execSql(c.GetConnection(),
                    QStringLiteral("insert into t values (%1, '%2')").arg(i).arg(QString(90, 'n')));
    }
    // As the program leaves it at exit: no connection open, the log folded in.
    closeIdleConnections();
    return cs;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A file that cannot be this program's database is refused by its header,
// before anything opens or writes it, with the file and the reason in the
// program's words; the file stays as it was.
TEST(EmbeddedDatabase, FilesThatAreNoDatabaseAreRefusedUntouched) {
    QTemporaryDir dir;
    const QString good = dir.path() + QStringLiteral("/good.db");
    newDatabase(good, 200);
    const QByteArray database = bytesOf(good);
    ASSERT_GT(database.size(), 8192);

    QByteArray noise(4096, '\0');
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919 + 13) % 251);
    struct Case {
        const char* what;
        std::optional<QByteArray> bytes; // nullopt: no file
        const char* reason;
        bool emptyWal = false; // an empty journal left beside it
    };
    const Case cases[] = {
        {"missing file", std::nullopt, "文件不存在"},
        {"0-byte file", QByteArray(), "文件是空的，不是数据库"},
        {"random bytes", noise, "文件不是数据库"},
        {"text file", QByteArray("[Station]\ndbtype=1\n"), "文件不是数据库"},
        {"header cut short", database.left(60), "文件不是数据库"},
        {"truncated database", database.left(database.size() / 2), "文件不完整，数据库已损坏"},
        {"truncated database, empty journal", database.left(database.size() / 2), "文件不完整，数据库已损坏",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.path() + QStringLiteral("/bad.db");
        QFile::remove(path);
        QFile::remove(path + QStringLiteral("-wal"));
        if (c.bytes) writeFile(path, *c.bytes);
        if (c.emptyWal) writeFile(path + QStringLiteral("-wal"), QByteArray());
        try {
            Tdpo_connect conn(QStringLiteral("Provider=QSQLITE;Data Source=") + path);
            FAIL() << "opened";
        } catch (const DbError& e) {
            EXPECT_EQ(e.message(),
                      QStringLiteral("无法打开数据库文件 %1: %2").arg(path, QString::fromUtf8(c.reason)));
        }
        EXPECT_EQ(QFileInfo::exists(path), c.bytes.has_value());
        if (c.bytes) {
            EXPECT_EQ(bytesOf(path), *c.bytes);
        }
        EXPECT_EQ(QFileInfo::exists(path + QStringLiteral("-wal")), c.emptyWal);
    }
}

// Takes the write rights of the database file and its folder away and reads
// the table as user nobody; the reason when this machine cannot do that.
QString readAsNobody(const QTemporaryDir& dir, const QString& path, const QString& cs) {
    QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x5555));
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    qvtest::AsNobody nobody;
    if (getuid() == 0 && !nobody.active()) return QStringLiteral("cannot drop the file rights of root");
    if (QFile probe(path); !probe.open(QIODevice::ReadOnly))
        return QStringLiteral("the temporary folder is closed to others");
    {
        Tdpo_connect c(cs);
        c.BeginTrans(TxMode::Read);
        EXPECT_EQ(scalar(c, QStringLiteral("select max(rid) from t")), 7);
        c.CommitTrans();
    }
    closeIdleConnections();
    return QString();
}

// A database the operator may only read is read without a write: its journal
// mode is switched to WAL only where it is not set and the file may be written.
TEST(EmbeddedDatabase, AReadOnlyDatabaseIsReadWithoutBeingWritten) {
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/ro.db");
    const QString cs = newDatabase(path, 8);
    {
        Tdpo_connect c(cs);
        readSql(c.GetConnection(), QStringLiteral("PRAGMA journal_mode=DELETE"));
    }
    closeIdleConnections();
    const QByteArray before = bytesOf(path);
    if (const QString skip = readAsNobody(dir, path, cs); !skip.isEmpty()) GTEST_SKIP() << skip.toStdString();
    EXPECT_EQ(bytesOf(path), before);
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("-wal")));

    // Writable again: the program's own setting returns.
    QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7700));
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    Tdpo_connect c(cs);
    EXPECT_EQ(readSql(c.GetConnection(), QStringLiteral("PRAGMA journal_mode"))->value(0).toString(),
              QStringLiteral("wal"));
}

// A read-only installation: the database in its usual WAL mode, in a folder
// the operator may not write, is read, and nothing is written beside it.
TEST(EmbeddedDatabase, AWalDatabaseInAReadOnlyFolderIsRead) {
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/ro.db");
    const QString cs = newDatabase(path, 8);
    {
        Tdpo_connect c(cs);
        EXPECT_EQ(readSql(c.GetConnection(), QStringLiteral("PRAGMA journal_mode"))->value(0).toString(),
                  QStringLiteral("wal"));
    }
    closeIdleConnections();
    ASSERT_FALSE(QFileInfo::exists(path + QStringLiteral("-wal")));
    const QByteArray before = bytesOf(path);
    if (const QString skip = readAsNobody(dir, path, cs); !skip.isEmpty()) GTEST_SKIP() << skip.toStdString();
    EXPECT_EQ(bytesOf(path), before);
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("-wal")));
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("-shm")));
    QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7700));
}

// The embedded file's connection is kept open between operations too; a
// file replaced under it (as a restore does) or removed is never read or
// written through the old connection.
TEST(EmbeddedDatabase, AKeptConnectionNeverOutlivesItsFile) {
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/kept.db");
    const QString cs = newDatabase(path, 3);
    const auto count = [&] {
        Tdpo_connect c(cs);
        return scalar(c, QStringLiteral("select count(*) from t"));
    };
    EXPECT_EQ(count(), 3);
    {
        Tdpo_connect c(cs);
        c.BeginTrans();
        execSql(c.GetConnection(), QStringLiteral("insert into t values (100, 'x')"));
        // Gone without commit: the next operation starts clean.
    }
    EXPECT_EQ(count(), 3);

    // Replaced by renaming another database over it, with the kept connection open.
    const QString other = dir.path() + QStringLiteral("/other.db");
    newDatabase(other, 5);
    EXPECT_EQ(count(), 3);
    ASSERT_EQ(std::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()), 0);
    EXPECT_EQ(count(), 5);
    {
        Tdpo_connect c(cs);
        execSql(c.GetConnection(), QStringLiteral("insert into t values (100, 'x')"));
    }
    closeIdleConnections();
    EXPECT_EQ(count(), 6); // the write went into the new file

    // Removed: opening fails as for a file that never was.
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-wal"));
    QFile::remove(path + QStringLiteral("-shm"));
    EXPECT_THROW(count(), DbError);
}

// A connection's statements reach the file it has open now: after it was
// closed and opened on another file (the old handle kept alive here by a
// statement of its own, so that the new one cannot take its place), and for
// connections made after one went without being closed by the program (Qt
// closing it as it removes it), however their drivers are made and opened.
TEST(EmbeddedDatabase, StatementsReachTheFileTheConnectionHasOpenNow) {
    QTemporaryDir dir;
    const QString three = newDatabase(dir.path() + QStringLiteral("/three.db"), 3);
    const QString five = newDatabase(dir.path() + QStringLiteral("/five.db"), 5);
    const auto rows = [](const QSqlDatabase& db) {
        return readSql(db, QStringLiteral("select count(*) from t"))->value(0).toInt();
    };
    const QString name = QStringLiteral("reopened");
    sqlite3* old = nullptr;
    sqlite3_stmt* holding = nullptr;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        applyConnectionParams(parseConnectionString(three), db);
        openConnection(db);
        EXPECT_EQ(rows(db), 3);
        old = native::sqliteHandle(db);
        ASSERT_EQ(sqlite3_prepare_v2(old, "select 1", -1, &holding, nullptr), SQLITE_OK);
        closeConnection(db);
        applyConnectionParams(parseConnectionString(five), db);
        openConnection(db);
        ASSERT_NE(native::sqliteHandle(db), old);
        EXPECT_EQ(rows(db), 5);
        SqlDialect::of(db).beforeClose(db);
    }
    QSqlDatabase::removeDatabase(name);
    sqlite3_finalize(holding);
    sqlite3_close(old);
    for (int i = 0; i < 4; ++i) {
        const QString other = name + QString::number(i);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), other);
            applyConnectionParams(parseConnectionString(i % 2 ? three : five), db);
            if (i < 2)
                ASSERT_TRUE(db.open()); // as a tool opens one, without the program's steps
            else
                openConnection(db);
            EXPECT_EQ(rows(db), i % 2 ? 3 : 5) << i;
            SqlDialect::of(db).beforeClose(db);
        }
        QSqlDatabase::removeDatabase(other);
    }
}

// An operation reaches the database its Env bag names at the time: the same
// bag again, the bag with its entry changed in place (through a bag sharing its
// rows), and other bags, each made after the last went.
TEST(EmbeddedDatabase, AnOperationReachesTheDatabaseItsBagNamesNow) {
    QTemporaryDir dir;
    const QString three = newDatabase(dir.path() + QStringLiteral("/three.db"), 3);
    const QString five = newDatabase(dir.path() + QStringLiteral("/five.db"), 5);
    const auto rows = [](const QVariant& env) {
        QString msg;
        QVariant result;
        EXPECT_EQ(
            runOperation(env, msg, result, TxMode::Read,
                         [](Tdpo_connect& c) { return scalar(c, QStringLiteral("select count(*) from t")); }),
            1)
            << msg.toStdString();
        return result.toLongLong();
    };
    const auto envOf = [](const QString& cs) {
        TQvParameters bag;
        bag.SetParam(QStringLiteral("DBconnStr"), cs);
        return bag.GetData();
    };
    const QVariant env = envOf(three);
    EXPECT_EQ(rows(env), 3);
    EXPECT_EQ(rows(env), 3);
    TQvParameters sharing;
    sharing.SetData(env);
    sharing.SetParam(QStringLiteral("DBconnStr"), five);
    EXPECT_EQ(rows(env), 5);
    sharing.SetParam(QStringLiteral("DBconnStr"), three);
    EXPECT_EQ(rows(env), 3);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(rows(envOf(i % 2 ? three : five)), i % 2 ? 3 : 5) << i;
    closeIdleConnections();
}

// Another program on the same file: the sqlite3 client, a process of its own.
// Its output, or nullopt (with the reason in `why`) when it cannot run.
std::optional<QString> otherProgram(const QString& path, const QString& sql, QString* why = nullptr) {
    const QString exe = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (exe.isEmpty()) {
        if (why) *why = QStringLiteral("the sqlite3 client is not installed");
        return std::nullopt;
    }
    QProcess p;
    p.start(exe, {path, sql});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        if (why) *why = QString::fromLocal8Bit(p.readAllStandardError());
        return std::nullopt;
    }
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Two programs on one file, as SQLite allows: while this program keeps its
// connection open, it opens another one (as a window reading on a worker
// thread does); the other program's writes and its leaving must not take the
// log from under this program, whose writes must reach the file.
TEST(EmbeddedDatabase, TwoProgramsOnOneFileSeeEachOthersWrites) {
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/shared.db");
    const QString cs = newDatabase(path, 3);
    QString why;
    if (!otherProgram(path, QStringLiteral("select 1"), &why)) GTEST_SKIP() << why.toStdString();
    const auto name = [&](int rid) {
        Tdpo_connect c(cs);
        return readSql(c.GetConnection(), QStringLiteral("select name from t where rid = :rid"),
                       {{"rid", rid}})
            ->value(0)
            .toString();
    };
    EXPECT_FALSE(name(1).isEmpty()); // the kept connection is open from here on
    {
        Tdpo_connect kept(cs);
        Tdpo_connect second(cs); // a new connection beside the one in use
        EXPECT_EQ(scalar(second, QStringLiteral("select count(*) from t")), 3);
    }
    ASSERT_TRUE(otherProgram(path, QStringLiteral("update t set name = 'other' where rid = 1")));
    EXPECT_EQ(name(1), QStringLiteral("other"));
    {
        Tdpo_connect c(cs);
        c.BeginTrans();
        EXPECT_EQ(execSql(c.GetConnection(), QStringLiteral("update t set name = 'mine' where rid = 2")), 1);
        c.CommitTrans();
    }
    ASSERT_TRUE(otherProgram(path, QStringLiteral("delete from t where rid = 0")));
    EXPECT_EQ(otherProgram(path, QStringLiteral("select name from t where rid = 2")), QStringLiteral("mine"));
    {
        Tdpo_connect c(cs);
        EXPECT_EQ(scalar(c, QStringLiteral("select count(*) from t")), 2);
        c.BeginTrans();
        EXPECT_EQ(execSql(c.GetConnection(), QStringLiteral("update t set name = 'gone' where rid = 0")), 0);
        c.RollbackTrans();
    }
    closeIdleConnections();
}

// Between operations a kept connection holds no view of the database: the
// other program can fold the whole log into the file at any time, which it
// cannot while a reader holds an older state.
TEST(EmbeddedDatabase, AKeptConnectionHoldsNoReadStateBetweenOperations) {
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/idle.db");
    const QString cs = newDatabase(path, 3);
    QString why;
    if (!otherProgram(path, QStringLiteral("select 1"), &why)) GTEST_SKIP() << why.toStdString();
    sqlite3_stmt* st = nullptr;
    {
        Tdpo_connect c(cs);
        EXPECT_EQ(scalar(c, QStringLiteral("select count(*) from t")), 3);
        // A statement of the operation stepped once and left as it was.
        sqlite3* h = native::sqliteHandle(c.GetConnection());
        ASSERT_EQ(sqlite3_prepare_v2(h, "select rid from t", -1, &st, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    } // the operation is over; the connection stays open
    ASSERT_TRUE(otherProgram(path, QStringLiteral("insert into t values (10, 'x')")));
    // busy|log frames|checkpointed frames: 0 busy, the log emptied.
    EXPECT_EQ(otherProgram(path, QStringLiteral("pragma wal_checkpoint(truncate)")), QStringLiteral("0|0|0"));
    Tdpo_connect c(cs);
    EXPECT_EQ(scalar(c, QStringLiteral("select count(*) from t")), 4);
    sqlite3_finalize(st);
}

TEST_P(Connection, TransactionsCommitRollBackAndSurviveTheExecutor) {
    db().exec(QStringLiteral("create table t (rid integer not null primary key, name varchar(10))"));
    Tdpo_connect conn(db().connStr());
    EXPECT_EQ(conn.BeginTrans(), 1);
    execSql(conn.GetConnection(), QStringLiteral("insert into t values (1, 'a')"));
    conn.RollbackTrans();
    EXPECT_FALSE(conn.InTransaction());
    EXPECT_EQ(scalar(conn, QStringLiteral("select count(*) from t")), 0);

    conn.BeginTrans();
    execSql(conn.GetConnection(), QStringLiteral("insert into t values (2, 'b')"));
    conn.CommitTrans();
    EXPECT_THROW(conn.CommitTrans(), DbError);
    conn.RollbackTrans(); // nothing open: nothing happens

    // The executor closes the borrowed connection; its rows stay readable, and
    // the connection opens again for the next transaction.
    RecordSetPtr rows;
    {
        Tdpo_execsql q(conn.GetConnection());
        q.SetSQL(QStringLiteral("select * from t"));
        q.Open();
        rows = q.GetRecordset();
    }
    EXPECT_FALSE(conn.Connected());
    EXPECT_EQ(rows->recordCount(), 1);
    EXPECT_EQ(rows->value("name").toString(), QStringLiteral("b"));
    EXPECT_EQ(conn.BeginTrans(), 1);
    EXPECT_EQ(scalar(conn, QStringLiteral("select count(*) from t")), 1);
    conn.RollbackTrans();

    EXPECT_EQ(conn.GetTableNames(), QStringList{QStringLiteral("t")});
}

// Two operators take new keys max(rid)+1 at the same moment, each reading
// before it writes: nothing may fail ("database is locked", a duplicate key)
// and no row may be lost.
TEST_P(Connection, TwoOperatorsReadThenWriteAtOnce) {
    db().exec(QStringLiteral("create table t (rid integer not null primary key, who varchar(10))"));
    const QString cs = db().connStr();
    constexpr int perOperator = 40;
    QMutex mutex;
    QStringList errors;
    auto operatorRun = [&](const QString& who) {
        for (int i = 0; i < perOperator; ++i) {
            try {
                Tdpo_connect conn(cs); // one connection per operation, as every operation opens its own
                conn.BeginTrans(TxMode::Write);
                conn.LockKey(QStringLiteral("t"));
                const qlonglong next =
                    scalar(conn, QStringLiteral("select coalesce(max(rid), 0) + 1 from t"));
                QThread::yieldCurrentThread();
                execSql(conn.GetConnection(),
                        QStringLiteral("insert into t (rid, who) values (:H_rid, :H_who)"),
                        {{"H_rid", next}, {"H_who", who}});
                conn.CommitTrans();
            } catch (const std::exception& e) {
                QMutexLocker lock(&mutex);
                errors << exceptionText(e);
            }
        }
    };
    std::unique_ptr<QThread> a(QThread::create(operatorRun, QStringLiteral("a")));
    std::unique_ptr<QThread> b(QThread::create(operatorRun, QStringLiteral("b")));
    a->start();
    b->start();
    a->wait();
    b->wait();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    Tdpo_connect conn(cs);
    EXPECT_EQ(scalar(conn, QStringLiteral("select count(*) from t")), 2 * perOperator);
    EXPECT_EQ(scalar(conn, QStringLiteral("select max(rid) from t")), 2 * perOperator);
}

// A colleague restores the database under the run (a new database under
// the old name, a new file under the old path): the run's next use is
// refused, the program is told once, and nothing is read from or written to
// the restored database until the run logs in again. On the server the
// restore also ends the run's kept sessions, which are opened anew.
TEST_P(Connection, ADatabaseReplacedSinceTheLoginIsRefusedUntilTheNextOne) {
    db().exec(QStringLiteral("create table t (rid integer not null primary key, name varchar(10))"));
    db().exec(QStringLiteral("insert into t values (1, 'old')"));
    const QString cs = db().connStr();
    int told = 0;
    setDatabaseReplacedHandler([&] { ++told; });
    noteLoggedInDatabase(cs);
    const auto rows = [&] {
        Tdpo_connect c(cs);
        return scalar(c, QStringLiteral("select count(*) from t"));
    };
    EXPECT_EQ(rows(), 1);
    // The restored database, made and filled beside the run's, then put in
    // its place under its name.
    const QString restoredRows =
        QStringLiteral("create table t (rid integer not null primary key, name varchar(10));"
                       "insert into t values (1, 'a');insert into t values (2, 'b')");
    QString old;
    if (isPg()) {
        old = db().name() + QStringLiteral("_old");
        const QString fresh = db().name() + QStringLiteral("_new");
        Tdpo_connect master(maintenanceConnStr(cs));
        execBatch(master.GetConnection(), QStringLiteral("CREATE DATABASE \"%1\"").arg(fresh));
        {
            const ConnectionParams p = parseConnectionString(cs);
            Tdpo_connect f(makeConnectionString(KindServer, QString(),
                                                p.host + QLatin1Char(':') + QString::number(p.port), p.user,
                                                p.password, fresh));
            execBatch(f.GetConnection(), restoredRows);
        }
        execSql(
            master.GetConnection(),
            QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname IN (:a, :b) "
                           "AND pid <> pg_backend_pid()"),
            {{QStringLiteral(":a"), db().name()}, {QStringLiteral(":b"), fresh}});
        execBatch(master.GetConnection(),
                  QStringLiteral("ALTER DATABASE \"%1\" RENAME TO \"%2\"").arg(db().name(), old));
        execBatch(master.GetConnection(),
                  QStringLiteral("ALTER DATABASE \"%1\" RENAME TO \"%2\"").arg(fresh, db().name()));
    } else {
        const QString other = db().folder() + QStringLiteral("/restored.db");
        createEmbeddedDatabase(QStringLiteral("Provider=QSQLITE;Data Source=") + other);
        {
            Tdpo_connect f(QStringLiteral("Provider=QSQLITE;Data Source=") + other);
            execBatch(f.GetConnection(), restoredRows);
        }
        closeIdleConnections(); // the new file whole, its log folded in
        ASSERT_EQ(
            std::rename(QFile::encodeName(other).constData(), QFile::encodeName(db().name()).constData()), 0);
    }
    for (int i = 0; i < 2; ++i) {
        try {
            Tdpo_connect c(cs);
            c.BeginTrans();
            execSql(c.GetConnection(), QStringLiteral("update t set name = 'lost' where rid = 1"));
            c.CommitTrans();
            ADD_FAILURE() << "written into the restored database";
        } catch (const DatabaseReplaced& e) {
            EXPECT_EQ(e.message(), databaseReplacedText());
        }
    }
    EXPECT_EQ(told, 1);
    {
        // A window that catches the refusal itself leaves the telling to the
        // program: the operator reads it once; any other failure is shown.
        ScopedScriptedServices fake;
        try {
            Tdpo_connect c(cs);
        } catch (const DatabaseReplaced& e) {
            showFailure(e);
        }
        showFailure(DbError(QStringLiteral("其他错误")));
        ASSERT_EQ(fake->messages.size(), 1);
        EXPECT_EQ(fake->lastText(), QStringLiteral("其他错误"));
    }
    forgetLoggedInDatabase(); // the next login
    EXPECT_EQ(rows(), 2);
    noteLoggedInDatabase(cs);
    EXPECT_EQ(rows(), 2);
    setDatabaseReplacedHandler({});
    forgetLoggedInDatabase();
    Tdpo_connect c(cs);
    EXPECT_EQ(
        readSql(c.GetConnection(), QStringLiteral("select name from t where rid = 1"))->value(0).toString(),
        QStringLiteral("a"));
    if (isPg()) {
        closeIdleConnections();
        qvtest::dropPgDatabase(old);
    }
}

TEST_P(Connection, TranslatedTextRunsAlike) {
    db().exec(QStringLiteral(
        "create table t (rid integer not null primary key, name varchar(20), amt numeric(19,4))"));
    Tdpo_connect conn(db().connStr());
    auto run = [&](const char* sql) {
        return runSql(conn.GetConnection(), TranslateSql(QString::fromUtf8(sql), conn.dialect()));
    };
    run("insert into t values (1, N'Vemra合同', 12.5)");
    run("insert into t values (2, 'vemra', 120)");
    run("insert into t values (3, 'other', 7)");
    // LIKE ignores letter case, also on a number column.
    EXPECT_EQ(run("select rid from t where name like 'VEM%' order by rid").rows->recordCount(), 2);
    EXPECT_EQ(run("select rid from t where name not like '%RA%'").rows->recordCount(), 1);
    EXPECT_EQ(run("select rid from t where rid like '2' or amt like '12%'").rows->recordCount(), 2);
    // The original server's statements.
    EXPECT_GE(run("select * from sysdatabases").rows->recordCount(), 1);
    EXPECT_EQ(run("delete t from t").rowsAffected, 3);
}

// Transactions nest: a level begun inside a transaction of the same
// connection is a savepoint, whose rollback takes back its own writes alone
// and whose commit leaves them to the outer level. A transaction begun by
// other means is still refused, and one the server has failed is not
// reported as committed.
TEST_P(Connection, TransactionsNestAsSavepoints) {
    db().exec(QStringLiteral("create table t (rid integer not null primary key, name varchar(10))"));
    Tdpo_connect conn(db().connStr());
    const auto insert = [&](int rid) { insertRid(conn, rid); };
    const auto rids = [&] { return ridsOf(conn); };
    EXPECT_EQ(conn.BeginTrans(), 1);
    insert(1);
    EXPECT_EQ(conn.BeginTrans(), 2);
    insert(2);
    EXPECT_EQ(conn.BeginTrans(), 3);
    insert(3);
    conn.CommitTrans();   // level 3 into level 2
    conn.RollbackTrans(); // level 2 with what level 3 left it
    EXPECT_EQ(conn.BeginTrans(), 2);
    insert(4);
    conn.CommitTrans();
    EXPECT_EQ(conn.BeginTrans(), 2); // nothing runs in it
    conn.RollbackTrans();
    EXPECT_EQ(conn.BeginTrans(), 2);
    conn.CommitTrans();
    EXPECT_EQ(conn.BeginTrans(), 2);
    // A failed statement inside a level: the level goes, the transaction goes on.
    EXPECT_THROW(insert(1), DbError);
    conn.RollbackTrans();
    insert(5);
    conn.CommitTrans();
    EXPECT_FALSE(conn.InTransaction());
    EXPECT_EQ(rids(), (QList<int>{1, 4, 5}));

    execBatch(conn.GetConnection(), QStringLiteral("BEGIN"));
    EXPECT_THROW(conn.BeginTrans(), DbError);
    execBatch(conn.GetConnection(), QStringLiteral("ROLLBACK"));

    conn.BeginTrans();
    insert(6);
    EXPECT_THROW(insert(1), DbError);
    if (isPg()) {
        // The server has failed the whole transaction: a COMMIT would end it as a rollback.
        EXPECT_THROW(conn.CommitTrans(), DbError);
        EXPECT_FALSE(conn.InTransaction());
        EXPECT_EQ(rids(), (QList<int>{1, 4, 5}));
    } else {
        conn.CommitTrans();
        EXPECT_EQ(rids(), (QList<int>{1, 4, 5, 6}));
    }
}

// The embedded database keeps the transaction's own statements (begin,
// savepoints, their release and rollback, commit) compiled with its
// connection: run again and again they stay as few, end every level as
// before, are never left running between operations, and go with the
// connection when it closes, a new one compiling its own.
TEST(EmbeddedDatabase, TransactionStatementsKeptWithTheirConnection) {
    QTemporaryDir dir;
    const QString cs = newDatabase(dir.path() + QStringLiteral("/tx.db"), 0);
    Tdpo_connect conn(cs);
    const auto insert = [&](int rid) { insertRid(conn, rid); };
    const auto statements = [&] {
        int n = 0;
        for (sqlite3_stmt* st = sqlite3_next_stmt(native::sqliteHandle(conn.GetConnection()), nullptr); st;
             st = sqlite3_next_stmt(native::sqliteHandle(conn.GetConnection()), st)) {
            EXPECT_FALSE(sqlite3_stmt_busy(st));
            ++n;
        }
        return n;
    };
    const auto round = [&](int rid) {
        conn.BeginTrans();
        insert(rid);
        conn.BeginTrans();
        insert(rid + 1);
        EXPECT_THROW(insert(rid), DbError); // the level fails ...
        conn.RollbackTrans();               // ... and takes back its own row alone
        conn.BeginTrans();
        insert(rid + 2);
        conn.CommitTrans();
        conn.CommitTrans();
        conn.BeginTrans();
        insert(rid + 3);
        conn.RollbackTrans();
    };
    round(10);
    const int kept = statements();
    EXPECT_GT(kept, 0);
    round(20);
    round(30);
    EXPECT_EQ(statements(), kept);
    EXPECT_FALSE(conn.InTransaction());
    const auto rids = [&] { return ridsOf(conn); };
    EXPECT_EQ(rids(), (QList<int>{10, 12, 20, 22, 30, 32}));

    // The executor closes the borrowed connection: what it kept goes with it,
    // and the next transaction works on a connection of its own.
    {
        Tdpo_execsql q(conn.GetConnection());
        q.SetSQL(QStringLiteral("select count(*) from t"));
        q.Open();
    }
    EXPECT_FALSE(conn.Connected());
    round(40);
    const int again = statements(); // with those of opening the connection
    round(50);
    EXPECT_EQ(statements(), again);
    EXPECT_EQ(rids(), (QList<int>{10, 12, 20, 22, 30, 32, 40, 42, 50, 52}));
}

// A caller's shared transaction: the operations on its connection string run
// inside it (a generic query among them, whose executor leaves it open), one
// that fails takes back its own writes alone, and nothing is seen by other
// connections before it commits; what it has not committed when it goes is
// gone. Batched writes commit every so many rows.
TEST_P(Connection, OperationsRunInsideTheirCallersTransaction) {
    db().exec(QStringLiteral("create table t (rid integer not null primary key, name varchar(10))"));
    const QString cs = db().connStr();
    TQvParameters bag;
    bag.SetParam(QStringLiteral("DBconnStr"), cs);
    const QVariant env = bag.GetData();
    const auto write = [&](int rid, bool failAfter = false) {
        QString msg;
        QVariant result;
        return runOperation(env, msg, result, TxMode::Write, [&](Tdpo_connect& c) {
            execSql(c.GetConnection(), QStringLiteral("insert into t values (:r, 'x')"),
                    {{QStringLiteral("r"), rid}});
            if (failAfter) throw DbError(QStringLiteral("refused"));
            return QVariant();
        });
    };
    // Counted on a connection of another thread: what is committed.
    const auto committed = [&] {
        qlonglong n = -1;
        std::unique_ptr<QThread> t(QThread::create([&] {
            Tdpo_connect other(cs);
            n = scalar(other, QStringLiteral("select count(*) from t"));
        }));
        t->start();
        t->wait();
        return n;
    };
    {
        SharedTransaction tx(cs);
        EXPECT_EQ(write(1), 1);
        EXPECT_EQ(write(2, true), 0);
        EXPECT_EQ(write(1), 0); // a duplicate key: on the server a failed statement
        EXPECT_EQ(write(3), 1);
        int code = 0;
        QString msg;
        QVariant rows;
        EXPECT_EQ(sm_sql_query(env, QStringLiteral("select rid from t order by rid"), code, msg, rows), 1)
            << msg.toStdString();
        EXPECT_EQ(recordSetFrom(rows)->recordCount(), 2);
        EXPECT_EQ(committed(), 0);
        tx.commit();
        EXPECT_EQ(committed(), 2);
        EXPECT_EQ(write(4), 1);
    }
    EXPECT_EQ(committed(), 2);
    {
        Tdpo_connect own(cs); // on its own again
        EXPECT_EQ(own.BeginTrans(), 1);
        own.RollbackTrans();
    }
    {
        BatchedWrites batch(env, 2);
        write(10);
        EXPECT_EQ(batch.written(), 0);
        write(11);
        EXPECT_EQ(batch.written(), 2);
        write(12);
        EXPECT_EQ(batch.written(), 0);
        EXPECT_EQ(committed(), 4);
        EXPECT_EQ(batch.commit(), 1);
        EXPECT_EQ(batch.commit(), 0);
    }
    EXPECT_EQ(committed(), 5);
}

QVTEST_ON_BOTH_DATABASES(Connection);

} // namespace

namespace {

// Server connections are kept open between operations; nothing an operation
// can see may change because of it.
class ServerConnectionCache : public ::testing::Test {
protected:
    void SetUp() override {
        QVTEST_REQUIRE_PG();
        db = std::make_unique<qvtest::TempDatabase>(qvtest::Backend::Postgres);
        db->exec(QStringLiteral("create table t (rid integer primary key)"));
    }
    QString adminConnStr() const {
        return QString(db->connStr()).replace(db->name(), QStringLiteral("postgres"));
    }
    qlonglong backend(Tdpo_connect& c) { return scalar(c, QStringLiteral("select pg_backend_pid()")); }
    std::unique_ptr<qvtest::TempDatabase> db;
};

TEST_F(ServerConnectionCache, TheNextOperationStartsClean) {
    qlonglong first = 0;
    {
        Tdpo_connect conn(db->connStr());
        first = backend(conn);
        conn.BeginTrans();
        execSql(conn.GetConnection(), QStringLiteral("insert into t values (1)"));
        // Gone without commit, as when an operation's caller raised.
    }
    Tdpo_connect conn(db->connStr());
    EXPECT_EQ(backend(conn), first); // the same server process, taken over
    EXPECT_FALSE(conn.InTransaction());
    EXPECT_EQ(scalar(conn, QStringLiteral("select count(*) from t")), 0);
    // While one operation holds it, another gets a connection of its own.
    Tdpo_connect second(db->connStr());
    EXPECT_NE(backend(second), first);
}

TEST_F(ServerConnectionCache, AConnectionThatNoLongerAnswersIsReplaced) {
    qlonglong first = 0;
    {
        Tdpo_connect conn(db->connStr());
        first = backend(conn);
    }
    {
        Tdpo_connect admin(adminConnStr());
        readSql(admin.GetConnection(), QStringLiteral("select pg_terminate_backend(%1)").arg(first));
    }
    Tdpo_connect conn(db->connStr());
    EXPECT_NE(backend(conn), first);
    EXPECT_EQ(scalar(conn, QStringLiteral("select count(*) from t")), 0);
}

// Statements run again are planned once per server process; each run still
// takes its own values, and a table that changes under a kept plan or a
// server process that is replaced costs no more than one failed statement.
TEST_F(ServerConnectionCache, StatementsRunAgainKeepTheirMeaning) {
    db->exec(QStringLiteral("create table v (rid integer primary key, name varchar(20))"));
    db->exec(QStringLiteral("insert into v values (1, 'a'), (2, 'b'), (3, 'c')"));
    const QString sql = QStringLiteral("select name from v where rid = :rid");
    const auto nameOf = [&](Tdpo_connect& c, int rid) {
        return readSql(c.GetConnection(), sql, {{QStringLiteral(":rid"), rid}})->value(0).toString();
    };
    qlonglong first = 0;
    {
        Tdpo_connect c(db->connStr());
        first = backend(c);
        for (int round = 0; round < 4; ++round)
            for (int rid = 1; rid <= 3; ++rid)
                EXPECT_EQ(nameOf(c, rid), QString(QLatin1Char(char('a' + rid - 1))));
        c.BeginTrans();
        EXPECT_EQ(execSql(c.GetConnection(), QStringLiteral("update v set name = :n where rid = :rid"),
                          {{QStringLiteral(":n"), QStringLiteral("x")}, {QStringLiteral(":rid"), 1}}),
                  1);
        EXPECT_EQ(execSql(c.GetConnection(), QStringLiteral("update v set name = :n where rid = :rid"),
                          {{QStringLiteral(":n"), QStringLiteral("y")}, {QStringLiteral(":rid"), 2}}),
                  1);
        EXPECT_EQ(nameOf(c, 1), QStringLiteral("x"));
        c.CommitTrans();
        EXPECT_EQ(nameOf(c, 2), QStringLiteral("y"));
    }
    db->exec(QStringLiteral("alter table v alter column name type varchar(40)"));
    {
        Tdpo_connect c(db->connStr());
        ASSERT_EQ(backend(c), first); // the connection that holds the plan
        try {
            nameOf(c, 3);
        } catch (const DbError&) {
            // a plan made for the old column may be refused once
        }
        EXPECT_EQ(nameOf(c, 3), QStringLiteral("c"));
    }
    {
        Tdpo_connect admin(adminConnStr());
        readSql(admin.GetConnection(), QStringLiteral("select pg_terminate_backend(%1)").arg(first));
    }
    Tdpo_connect c(db->connStr());
    EXPECT_EQ(nameOf(c, 1), QStringLiteral("x")); // a new server process, planned anew
    EXPECT_NE(backend(c), first);
    EXPECT_EQ(nameOf(c, 2), QStringLiteral("y"));
}

// A transaction's BEGIN travels with its first statement. On a kept
// connection that no longer answers both go again on a new one, with or
// without values in the statement; a first statement that fails on its own
// neither reconnects nor runs again outside the transaction; a transaction
// without statements ends quietly.
TEST_F(ServerConnectionCache, TheFirstStatementCarriesItsTransaction) {
    const QString cs = db->connStr();
    const auto terminateKept = [&] {
        qlonglong pid = 0;
        {
            Tdpo_connect conn(cs);
            pid = backend(conn);
        }
        Tdpo_connect admin(adminConnStr());
        readSql(admin.GetConnection(), QStringLiteral("select pg_terminate_backend(%1)").arg(pid));
        return pid;
    };
    const SqlParams noValues;
    const SqlParams oneValue{{QStringLiteral(":r"), 1}};
    for (const SqlParams* first : {&noValues, &oneValue}) {
        const qlonglong gone = terminateKept();
        Tdpo_connect conn(cs);
        conn.BeginTrans();
        EXPECT_TRUE(conn.InTransaction());
        execSql(conn.GetConnection(),
                first->isEmpty() ? QStringLiteral("insert into t values (1)") : QStringLiteral("insert into t values (:r)"),
                *first);
        execSql(conn.GetConnection(), QStringLiteral("insert into t values (2)"));
        conn.RollbackTrans();
        EXPECT_EQ(scalar(conn, QStringLiteral("select count(*) from t")), 0);
        EXPECT_NE(backend(conn), gone);
    }

    Tdpo_connect conn(cs);
    const qlonglong kept = backend(conn);
    conn.BeginTrans();
    EXPECT_THROW(readSql(conn.GetConnection(), QStringLiteral("select * from no_such_table")), DbError);
    EXPECT_TRUE(conn.InTransaction());
    EXPECT_THROW(execSql(conn.GetConnection(), QStringLiteral("insert into t values (3)")), DbError); // aborted
    conn.RollbackTrans();
    EXPECT_EQ(backend(conn), kept);

    conn.BeginTrans();
    conn.CommitTrans();
    EXPECT_FALSE(conn.InTransaction());
    conn.BeginTrans();
    conn.LockKey(QStringLiteral("t"));
    execSql(conn.GetConnection(), QStringLiteral("insert into t values (4)"));
    conn.CommitTrans();
    EXPECT_EQ(scalar(conn, QStringLiteral("select count(*) from t")), 1);
}

TEST_F(ServerConnectionCache, IdleConnectionsCanBeClosedForDatabaseLevelWork) {
    const QString cs = db->connStr();
    { Tdpo_connect conn(cs); }
    const QString admin = adminConnStr();
    const QString drop = QStringLiteral("DROP DATABASE ") + db->name();
    {
        Tdpo_connect conn(admin);
        EXPECT_THROW(execBatch(conn.GetConnection(), drop), DbError); // held open by the idle connection
    }
    closeIdleConnections();
    {
        Tdpo_connect conn(admin);
        execBatch(conn.GetConnection(), drop);
    }
    // A database that is gone raises on opening, as without the cache.
    EXPECT_THROW(Tdpo_connect{cs}, DbError);
}

} // namespace
