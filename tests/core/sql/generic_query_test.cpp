// The operation convention and the generic query on both databases.
#include "core/files/ufo_QvDbGrid.h"
#include "core/records/QvParameters.h"
#include "core/sql/blo_sm_sql_query.h"
#include "core/sql/cio_sm_sql.h"
#include "core/sql/dberror.h"
#include "core/sql/operation.h"
#include "core/sql/sqlexec.h"
#include "core/ui/services.h"
#include "tests/support/dbfixture.h"

#include <gtest/gtest.h>

using namespace qv;

namespace {

// Runs on both databases with a two-row table t, where row 2 has a null name and amount and an
// empty day. env is the parameter bag with the connection string in the form the query entry
// points take. The error code, message and result start from known values, so each test sees which
// of them an operation writes.
class GenericQuery : public qvtest::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped()) return;
        // One text, as a file of an earlier version holds it: the embedded
        // database turns the money column into counts when the text is done.
        db().exec(QStringLiteral("create table t (rid integer not null primary key, name varchar(20), "
                                 "amt numeric(19,4), day varchar(10)); "
                                 "insert into t values (1, 'Alpha', 1234567.8901, '2025-01-12'); "
                                 "insert into t values (2, null, null, '')"));
        env = envFor(db().connStr());
    }
    // Puts the connection string under DBconnStr in a TQvParameters bag and returns the bag's
    // data, the value passed to the query entry points.
    static QVariant envFor(const QString& connStr) {
        TQvParameters bag;
        bag.SetParam(QStringLiteral("DBconnStr"), connStr);
        return bag.GetData();
    }
    // Counts rows on a connection of its own, so it sees only what operations have committed.
    qlonglong count() {
        Tdpo_connect conn(db().connStr());
        return readSql(conn.GetConnection(), QStringLiteral("select count(*) from t"))->value(0).toLongLong();
    }

    QVariant env;
    // Collects the messages the code under test shows, with their text, icon and buttons, in
    // ui->messages.
    ScopedScriptedServices ui;
    int errCode = 77;
    QString errMsg = QStringLiteral("old");
    QVariant result = QStringLiteral("old");
};

TEST_P(GenericQuery, RowsComeBackDetachedWithNullsAndExactMoney) {
    ASSERT_EQ(
        sm_sql_query(env,
                     QStringLiteral("select rid, name, amt, day from t where name like 'ALPHA' or rid = 2 "
                                    "order by rid"),
                     errCode, errMsg, result),
        1);
    EXPECT_TRUE(errMsg.isEmpty());
    EXPECT_EQ(errCode, 77); // never touched
    RecordSetPtr rs = recordSetFrom(result);
    ASSERT_TRUE(rs);
    // The operation's connection is closed and gone; the rows are all here.
    ASSERT_EQ(rs->recordCount(), 2);
    rs->first();
    EXPECT_EQ(rs->value("name").toString(), QStringLiteral("Alpha"));
    EXPECT_EQ(rs->value("amt").metaType(), QMetaType::fromType<Currency>());
    // 1234567.8901 counted in ten-thousandths is 12345678901, so the amount comes back exact and
    // not as a double.
    EXPECT_EQ(rs->value("amt").value<Currency>().raw(), 12345678901LL);
    EXPECT_EQ(rs->value("day").toString(), QStringLiteral("2025-01-12"));
    rs->next();
    EXPECT_TRUE(isNull(rs->value("name")));
    EXPECT_TRUE(isNull(rs->value("amt")));
    EXPECT_EQ(rs->value("day"), QVariant(QString())); // empty text is text
    EXPECT_TRUE(ui->messages.isEmpty());
}

TEST_P(GenericQuery, EmptyResultKeepsItsColumns) {
    QVariant rows;
    // A query that finds no rows still yields a record set that carries its column names in select
    // order.
    ASSERT_TRUE(RunGridQuery(env, QStringLiteral("select rid, name from t where rid < 0"), rows, 0));
    RecordSetPtr rs = recordSetFrom(rows);
    ASSERT_TRUE(rs);
    EXPECT_EQ(rs->recordCount(), 0);
    EXPECT_EQ(rs->fieldNames(), (QStringList{"rid", "name"}));
}

TEST_P(GenericQuery, FailuresAreRolledBackAndShownOnce) {
    struct Case {
        const char* sql;
        const char* inMessage;
    };
    const Case cases[] = {
        {"update t set name = 'changed'", ""}, // returns no rows: its change is undone
        {"delete from t", ""},
        {"select nothing from t", "nothing"}, // the database's own message
    };
    for (const Case& c : cases) {
        // The list is cleared for each case, so the single message counted belongs to that failure
        // alone.
        ui->messages.clear();
        Tcio_sm_sql facade;
        EXPECT_EQ(facade.Query(env, QString::fromUtf8(c.sql), errCode, errMsg, result), 0) << c.sql;
        EXPECT_FALSE(errMsg.isEmpty());
        EXPECT_TRUE(errMsg.contains(QString::fromUtf8(c.inMessage))) << errMsg.toStdString();
        EXPECT_FALSE(result.isValid());
        ASSERT_EQ(ui->messages.size(), 1) << c.sql;
        EXPECT_EQ(ui->messages[0].text, errMsg);
        EXPECT_EQ(ui->messages[0].icon, MsgIcon::Information);
        EXPECT_EQ(ui->messages[0].buttons, DlgButtons(mbOK));
    }
    // Both rows are still there and row 1 keeps the name Alpha, so the update and the delete were
    // undone after their queries failed.
    EXPECT_EQ(count(), 2);
    Tdpo_connect conn(db().connStr());
    EXPECT_EQ(readSql(conn.GetConnection(), QStringLiteral("select name from t where rid = 1"))
                  ->value(0)
                  .toString(),
              QStringLiteral("Alpha"));

    QVariant rows = QStringLiteral("old");
    // RunGridQuery reports the same failure as false and leaves rows invalid, and the delete is
    // undone here as well.
    EXPECT_FALSE(RunGridQuery(env, QStringLiteral("delete from t"), rows, 0));
    EXPECT_FALSE(rows.isValid());
    EXPECT_EQ(count(), 2);
}

TEST_P(GenericQuery, AnUnreachableDatabaseRaisesWithoutADialog) {
    const QVariant bad = envFor(db().unreachableConnStr());
    Tcio_sm_sql facade;
    // A database that cannot be reached turns into neither a return value nor a dialog: both entry
    // points let the DbError through.
    EXPECT_THROW(facade.Query(bad, QStringLiteral("select 1"), errCode, errMsg, result), DbError);
    QVariant rows;
    EXPECT_THROW(RunGridQuery(bad, QStringLiteral("select 1"), rows, 0), DbError);
    EXPECT_TRUE(ui->messages.isEmpty());
}

TEST_P(GenericQuery, OperationsCommitOrRollBackWhole) {
    // Inserts rid 3 inside a write operation. When fail is set it throws after the insert, so only
    // a rollback keeps the row out.
    auto insertThen = [&](bool fail) {
        return runOperation(env, errMsg, result, TxMode::Write, [&](Tdpo_connect& c) -> QVariant {
            execSql(c.GetConnection(), QStringLiteral("insert into t (rid, name) values (3, 'x')"));
            if (fail) throw DbError(QStringLiteral("重复的记录"));
            return 3;
        });
    };
    // A DbError thrown by the body returns 0, puts its message in errMsg and leaves result
    // invalid. The count stays 2 because the insert was rolled back.
    EXPECT_EQ(insertThen(true), 0);
    EXPECT_EQ(errMsg, QStringLiteral("重复的记录"));
    EXPECT_FALSE(result.isValid());
    EXPECT_EQ(count(), 2);

    // Success returns 1, clears errMsg, stores the body's value in result and commits the row.
    EXPECT_EQ(insertThen(false), 1);
    EXPECT_TRUE(errMsg.isEmpty());
    EXPECT_EQ(result, QVariant(3));
    EXPECT_EQ(count(), 3);

    // The second insert of the same key fails inside the database: rolled back, no retry.
    EXPECT_EQ(insertThen(false), 0);
    EXPECT_FALSE(errMsg.isEmpty());
    EXPECT_EQ(count(), 3);
    EXPECT_TRUE(ui->messages.isEmpty()); // operations show nothing; facades do
}

QVTEST_ON_BOTH_DATABASES(GenericQuery);

} // namespace
