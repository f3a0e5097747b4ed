// Statements on both databases: every kind read back as it was written, values
// bound by the binder's rules, placeholders, one statement per text.
#include "core/sql/dberror.h"
#include "core/sql/dpo_connect.h"
#include "core/sql/dpo_execsql.h"
#include "core/sql/sqlbind.h"
#include "core/sql/sqlexec.h"
#include "core/sql/utl_sql.h"
#include "tests/support/dbfixture.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

using namespace qv;

namespace {

class SqlExec : public qvtest::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped()) return;
        conn = std::make_unique<Tdpo_connect>(db().connStr());
        // A table script in the original server's type names.
        exec("create table kinds (rid int not null primary key, name varchar(20), memo text, amt money, "
             "price numeric(18,2), qty float, flag bit, day date, stamp datetime, data image)");
    }
    void TearDown() override {
        conn.reset();
        DbTest::TearDown();
    }
    QSqlDatabase sql() { return conn->GetConnection(); }
    void exec(const char* text) { execSql(sql(), TranslateSql(QString::fromUtf8(text), conn->dialect())); }
    RecordSetPtr read(const QString& text, const SqlParams& params = {}) {
        return readSql(sql(), TranslateSql(text, conn->dialect()), params);
    }

    std::unique_ptr<Tdpo_connect> conn;
};

TEST_P(SqlExec, EveryKindReadsBackAsWritten) {
    const QString insert = QStringLiteral(
        "insert into kinds (rid, name, memo, amt, price, qty, flag, day, stamp, data) "
        "values (:H_rid, :H_name, :H_memo, :H_amt, :H_price, :H_qty, :H_flag, :H_day, :H_stamp, :H_data)");
    const QByteArray blob("\x00\x01\xff'\\x", 6);
    EXPECT_EQ(execSql(sql(), insert,
                      {{QStringLiteral(":H_rid"), 1},
                       {QStringLiteral(":H_name"), QStringLiteral("张三")},
                       {QStringLiteral(":H_memo"), QString()}, // empty text, even a default-constructed one
                       {QStringLiteral(":H_amt"), QVariant::fromValue(Currency::fromRaw(123456789012341))},
                       // A decimal that is no money goes as text (see bindValue).
                       {QStringLiteral(":H_price"), QStringLiteral("-105")},
                       {QStringLiteral(":H_qty"), 0.1},
                       {QStringLiteral(":H_flag"), true},
                       {QStringLiteral(":H_day"), QDate(2024, 2, 29)},
                       {QStringLiteral(":H_stamp"), QDateTime(QDate(2025, 1, 12), QTime(14, 5, 9, 120))},
                       {QStringLiteral(":H_data"), blob}}),
              1);
    // Every value absent: NULL throughout; Null and typed nulls alike.
    execSql(sql(), insert,
            {{QStringLiteral("h_rid"), 2},
             {QStringLiteral("H_NAME"), Null()},
             {QStringLiteral("H_amt"), QVariant(QMetaType::fromType<double>())}});

    RecordSetPtr rs = read(QStringLiteral("select * from kinds order by rid"));
    ASSERT_EQ(rs->recordCount(), 2);
    const FieldKind expected[] = {
        FieldKind::Integer, FieldKind::Text,    FieldKind::Memo, FieldKind::Currency, FieldKind::Bcd,
        FieldKind::Float,   FieldKind::Boolean, FieldKind::Date, FieldKind::DateTime, FieldKind::Blob};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(rs->fieldDef(i).kind, expected[i]) << rs->fieldDef(i).name.toStdString();
    EXPECT_EQ(rs->fieldDef(1).size, 20);

    rs->first();
    EXPECT_EQ(rs->value("name").toString(), QStringLiteral("张三"));
    EXPECT_FALSE(rs->isNull(rs->fieldIndex("memo")));
    EXPECT_EQ(rs->value("memo").toString(), QString());
    EXPECT_EQ(rs->value("amt").value<Currency>(), Currency::fromRaw(123456789012341));
    EXPECT_EQ(rs->value("price").value<Currency>(), Currency::fromRaw(-1050000));
    EXPECT_DOUBLE_EQ(rs->value("qty").toDouble(), 0.1);
    EXPECT_EQ(rs->value("flag").toBool(), true);
    EXPECT_EQ(rs->value("day").toDate(), QDate(2024, 2, 29));
    EXPECT_EQ(rs->value("stamp").toDateTime(), QDateTime(QDate(2025, 1, 12), QTime(14, 5, 9, 120)));
    EXPECT_EQ(rs->value("data").toByteArray(), blob);

    rs->next();
    for (int i = 1; i < 10; ++i)
        EXPECT_TRUE(isNull(rs->value(i))) << i;
}

// The server's own text forms at the edges of each kind read back exactly:
// the reader takes the usual forms itself and leaves the rest to the record set.
TEST_P(SqlExec, TheServersEdgeValuesReadBackExactly) {
    if (!isPg()) GTEST_SKIP() << "the server's text forms";
    RecordSetPtr rs = read(QStringLiteral(
        "select (-32768)::smallint as s0, 32767::smallint as s1, (-2147483647 - 1)::int as i0, "
        "(-9223372036854775807 - 1)::bigint as l0, 'NaN'::float8 as f0, '-Infinity'::float8 as f1, "
        "1e-300::float8 as f2, -0.1::float8 as f3, 1e20::float8 as f4, "
        "-922337203685477.5807::numeric(19,4) as m0, 1.00005::numeric(30,8) as b0, "
        "-1.00005::numeric(30,8) as b1, true as t, false as f, "
        "null::int as n0, null::bool as n1, null::numeric(19,4) as n2"));
    ASSERT_EQ(rs->recordCount(), 1);
    rs->first();
    EXPECT_EQ(rs->value("s0").toInt(), -32768);
    EXPECT_EQ(rs->value("s1").toInt(), 32767);
    EXPECT_EQ(rs->value("i0").toLongLong(), -2147483648LL);
    EXPECT_EQ(rs->value("l0").toLongLong(), std::numeric_limits<qint64>::min());
    EXPECT_TRUE(std::isnan(rs->value("f0").toDouble()));
    EXPECT_EQ(rs->value("f1").toDouble(), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(rs->value("f2").toDouble(), 1e-300);
    EXPECT_EQ(rs->value("f3").toDouble(), -0.1);
    EXPECT_EQ(rs->value("f4").toDouble(), 1e20);
    EXPECT_EQ(rs->value("m0").value<Currency>(), Currency::fromRaw(std::numeric_limits<qint64>::min() + 1));
    // Beyond four places: rounded half away from zero.
    EXPECT_EQ(rs->value("b0").value<Currency>(), Currency::fromRaw(10001));
    EXPECT_EQ(rs->value("b1").value<Currency>(), Currency::fromRaw(-10001));
    EXPECT_EQ(rs->value("t"), QVariant(true));
    EXPECT_EQ(rs->value("f"), QVariant(false));
    for (const char* column : {"n0", "n1", "n2"})
        EXPECT_TRUE(isNull(rs->value(QLatin1String(column)))) << column;
}

TEST_P(SqlExec, TypeNamesOfTheDialectReadBackAsTheirKinds) {
    const FieldKind kinds[] = {
        FieldKind::Text,     FieldKind::SmallInt, FieldKind::Integer, FieldKind::LargeInt, FieldKind::Float,
        FieldKind::Bcd,      FieldKind::Currency, FieldKind::Boolean, FieldKind::Date,     FieldKind::Time,
        FieldKind::DateTime, FieldKind::Blob,     FieldKind::Memo};
    QStringList columns;
    for (size_t i = 0; i < std::size(kinds); ++i)
        columns << QStringLiteral("c%1 %2").arg(i).arg(conn->dialect().typeName(kinds[i], 12, 18, 2));
    execSql(sql(), QStringLiteral("create table typed (%1)").arg(columns.join(QLatin1String(", "))));
    RecordSetPtr rs = read(QStringLiteral("select * from typed"));
    for (size_t i = 0; i < std::size(kinds); ++i)
        EXPECT_EQ(rs->fieldDef(int(i)).kind, kinds[i]) << columns[qsizetype(i)].toStdString();
    EXPECT_EQ(rs->fieldDef(0).size, 12);
    EXPECT_EQ(rs->fieldDef(5).scale, 2);
}

TEST_P(SqlExec, PlaceholdersAreBoundNeverPasted) {
    exec("insert into kinds (rid, name) values (1, 'a'), (2, 'O''Brien')");
    // One name twice, any letter case; a placeholder inside a literal is text; a value nobody
    // asked for is ignored.
    RecordSetPtr rs = read(
        QStringLiteral("select rid, ':H_name' as lit from kinds where name = :H_name or rid = :h_NAME_rid "
                       "or name = :H_NAME order by rid"),
        {{QStringLiteral("H_name"), QStringLiteral("O'Brien")},
         {QStringLiteral("H_name_rid"), 1},
         {QStringLiteral("H_unused"), 5}});
    ASSERT_EQ(rs->recordCount(), 2);
    EXPECT_EQ(rs->value("lit").toString(), QStringLiteral(":H_name"));
    // Text that looks like SQL stays a value.
    rs = read(QStringLiteral("select rid from kinds where name = :H_x"),
              {{QStringLiteral(":H_x"), QStringLiteral("a' or '1'='1")}});
    EXPECT_EQ(rs->recordCount(), 0);
    // A name beyond ASCII matches ignoring case too, beside ASCII names given with it.
    rs = read(QStringLiteral("select rid from kinds where rid = :H_Ärid or rid = :h_X order by rid"),
              {{QStringLiteral("h_ärid"), 2}, {QStringLiteral("H_x"), 1}});
    ASSERT_EQ(rs->recordCount(), 2);
    rs->last();
    EXPECT_EQ(rs->value(0).toInt(), 2);
}

TEST_P(SqlExec, RefusesWhatIsNotOneGoodStatement) {
    exec("insert into kinds (rid) values (1)");
    EXPECT_THROW(execSql(sql(), QStringLiteral("delete from kinds; delete from kinds")), DbError);
    EXPECT_EQ(read(QStringLiteral("select count(*) from kinds"))->value(0).toInt(), 1);
    try {
        read(QStringLiteral("select * from no_such_table"));
        FAIL() << "no error";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("no_such_table"))) << e.message().toStdString();
    }
    // A statement that returns no rows is no query: it runs, and the caller decides about it.
    Tdpo_execsql q(sql());
    q.SetSQL(QStringLiteral("update kinds set name = 'x'"));
    EXPECT_THROW(q.Open(), DbError);
    EXPECT_EQ(q.ExecSQL(), 1);
    // A script without values runs whole (table scripts); a failing statement stops it with its message.
    q.SetSQL(QStringLiteral("insert into kinds (rid) values (2); insert into kinds (rid) values (3);"));
    EXPECT_EQ(q.ExecSQL(), 2);
    q.SetSQL(QStringLiteral("insert into kinds (rid) values (4); insert into kinds (rid) values (4)"));
    EXPECT_THROW(q.ExecSQL(), DbError);
    // Sequence counters: one UPDATE … RETURNING hands back the new value.
    ASSERT_TRUE(conn->dialect().supportsUpdateReturning());
    q.SetSQL(QStringLiteral("update kinds set rid = rid + 10 where rid = :H_rid returning rid"));
    q.SetParam(QStringLiteral("H_rid"), 1);
    q.Open();
    EXPECT_EQ(q.GetRecordset()->value(0).toInt(), 11);
}

// A text run again is compiled once per connection and kept: each run takes
// its own values, a failed run leaves the next one sound, and a table changed
// between runs is read as it now stands.
TEST_P(SqlExec, TextsRunAgainKeepTheirMeaning) {
    const QString insert = QStringLiteral("insert into kinds (rid, name) values (:rid, :name)");
    for (int rid = 1; rid <= 3; ++rid)
        execSql(sql(), insert, {{QStringLiteral(":rid"), rid}, {QStringLiteral(":name"), QString::number(rid)}});
    EXPECT_THROW(execSql(sql(), insert, {{QStringLiteral(":rid"), 2}, {QStringLiteral(":name"), QStringLiteral("x")}}),
                 DbError);
    execSql(sql(), insert, {{QStringLiteral(":rid"), 4}}); // a value not given binds NULL
    const QString select = QStringLiteral("select * from kinds where rid >= :rid order by rid");
    RecordSetPtr rs = read(select, {{QStringLiteral(":rid"), 2}});
    ASSERT_EQ(rs->recordCount(), 3);
    EXPECT_EQ(rs->value(QStringLiteral("name")).toString(), QStringLiteral("2"));
    rs->last();
    EXPECT_TRUE(rs->isNull(rs->fieldIndex(QStringLiteral("name"))));
    const int columns = rs->fieldCount();
    exec("alter table kinds add extra varchar(5)");
    rs = read(select, {{QStringLiteral(":rid"), 4}});
    EXPECT_EQ(rs->fieldCount(), columns + 1);
    EXPECT_EQ(rs->recordCount(), 1);
    // Long texts of one length that differ only in their middle are two texts.
    const QString pad(60, QLatin1Char(' '));
    for (const QString which : {QStringLiteral("A"), QStringLiteral("B")}) {
        rs = read(QStringLiteral("select ") + pad + QLatin1Char('\'') + which + QLatin1Char('\'') + pad +
                      QStringLiteral(" as v from kinds where rid = :rid"),
                  {{QStringLiteral(":rid"), 2}});
        ASSERT_EQ(rs->recordCount(), 1);
        EXPECT_EQ(rs->value(0).toString(), which);
    }
}

// A statement run again is found by the caller's own string where the caller
// keeps it, else by its text: both give what the text says, with every kind of
// value, and a string whose characters lie where a kept text's lay is its own
// text.
TEST_P(SqlExec, AStatementFoundByItsStringRunsAsItsText) {
    exec("create table found (rid int not null primary key, a text, n bigint, amt money)");
    const auto insertText = [] {
        return QString::fromLatin1("insert into found (rid, a, n, amt) values (:rid, :a, :n, :amt)");
    };
    const QString kept = insertText(); // a caller's kept text, made at run time
    const QString chinese = QStringLiteral("北京华夏恒通科技发展有限公司");
    const qint64 nMax = std::numeric_limits<qint64>::max(), nMin = std::numeric_limits<qint64>::min();
    const struct {
        QVariant text, n, amt;
    } values[] = {
        {QStringLiteral("abc"), nMax, QVariant::fromValue(Currency::fromRaw(Currency::kMaxRaw))},
        {chinese, nMin, QVariant::fromValue(Currency::fromRaw(-Currency::kMaxRaw))},
        {QString(), 0, QVariant::fromValue(Currency::fromRaw(1))},
        {Null(), Null(), Null()},
        {QString(300, QChar(0x4e2d)), -1, QVariant::fromValue(Currency::fromRaw(-125000))},
    };
    int rid = 0;
    for (const auto& v : values) {
        // The kept string, a copy made anew, the kept string again and a literal.
        const QString copy = insertText();
        for (const QString* text : {&kept, &copy, &kept})
            execSql(sql(), *text, {{":rid", ++rid}, {":a", v.text}, {":n", v.n}, {":amt", v.amt}});
        execSql(sql(), QStringLiteral("insert into found (rid, a, n, amt) values (:rid, :a, :n, :amt)"),
                {{":rid", ++rid}, {":a", v.text}, {":n", v.n}, {":amt", v.amt}});
    }
    const RecordSetPtr rs = read(QStringLiteral("select * from found order by rid"));
    ASSERT_EQ(rs->recordCount(), rid);
    for (rs->first(); !rs->eof(); rs->next()) {
        const int at = rs->value("rid").toInt();
        const auto& v = values[(at - 1) / 4];
        const std::string what = "row " + std::to_string(at);
        if (isEmptyValue(v.text))
            EXPECT_TRUE(isNull(rs->value("a"))) << what;
        else
            EXPECT_EQ(rs->value("a").toString(), v.text.toString()) << what;
        EXPECT_EQ(isNull(rs->value("n")), isNull(v.n)) << what;
        EXPECT_EQ(rs->value("n").toLongLong(), v.n.toLongLong()) << what;
        EXPECT_EQ(isNull(rs->value("amt")), isNull(v.amt)) << what;
        EXPECT_EQ(rs->value("amt").value<Currency>(), v.amt.value<Currency>()) << what;
    }
    // Strings that go and come: the text of each string run now, wherever its
    // characters lie (texts of one length, so that a new one may well take
    // the place of one let go).
    const auto select = [](QChar which) {
        return QString::fromLatin1("select '%1' as v from found where rid = :rid").arg(which);
    };
    for (int round = 0; round < 8; ++round) {
        {
            const QString first = select(QLatin1Char('A')), again = select(QLatin1Char('A'));
            for (const QString* text : {&first, &again, &first})
                EXPECT_EQ(readSql(sql(), *text, {{":rid", 1}})->value(0).toString(), QStringLiteral("A"));
        }
        const QChar which(u'B' + round);
        const QString other = select(which);
        EXPECT_EQ(readSql(sql(), other, {{":rid", 1}})->value(0).toString(), QString(which)) << round;
    }
}

// A script runs as the statements it holds, also where a string that was one
// transaction-control statement lay before (texts of one length, so that one
// may well take the other's place).
TEST_P(SqlExec, AScriptRunsAsItsStatementsWhereAControlStatementLay) {
    exec("create table script (rid int not null primary key)");
    const QString insert = QStringLiteral("insert into script values (%1);insert into script values (%2)");
    for (int round = 0; round < 8; ++round) {
        const QString statements = insert.arg(2 * round).arg(2 * round + 1);
        {
            const QString name = QStringLiteral("s").repeated(statements.size() - 10);
            const QString savepoint = QStringLiteral("SAVEPOINT ") + name;
            ASSERT_EQ(savepoint.size(), statements.size());
            conn->BeginTrans();
            for (int twice = 0; twice < 2; ++twice) {
                execBatch(sql(), savepoint);
                execBatch(sql(), QStringLiteral("RELEASE SAVEPOINT ") + name);
            }
            conn->CommitTrans();
        }
        execBatch(sql(), QString(statements));
    }
    EXPECT_EQ(read(QStringLiteral("select count(*) from script"))->value(0).toInt(), 16);
}

// Every text reaches the database as the UTF-8 Qt makes of it (a lone
// surrogate as '?'), however the values are given and however many and long
// they are; numbers and money at their limits beside them.
TEST_P(SqlExec, ValuesBindAsTheyAreWhateverTheirNumberAndLength) {
    exec("create table binds (rid int not null primary key, a text, b text, c text, n bigint, amt money)");
    const auto units = [](std::initializer_list<char16_t> u) {
        return QString(reinterpret_cast<const QChar*>(std::data(u)), qsizetype(u.size()));
    };
    const QString chinese = QStringLiteral("北京华夏恒通科技发展有限公司");
    const QVariant texts[] = {
        QStringLiteral("abc"),
        QString(),
        QStringLiteral(""),
        chinese,
        QStringLiteral("😀 ä €"),
        units({u'a', 0xD800, u'b'}),                             // a high surrogate alone
        units({0xDC00, u'中'}),                                  // a low surrogate alone
        units({u'x', 0xD83D}),                                   // a high surrogate at the end
        QString(QString(255, QLatin1Char('x')) + QChar(0x4e2d)), // at the length kept side by side
        QString(257, QChar(0x4e2d)),                             // past it
        chinese.repeated(10), // three such in a row fill more than a small buffer
        QString(100000, QLatin1Char('y')),
        Null(),
        QVariant(),
    };
    const qint64 nMax = std::numeric_limits<qint64>::max(), nMin = std::numeric_limits<qint64>::min();
    const QString insert =
        QStringLiteral("insert into binds (rid, a, b, c, n, amt) values (:rid, :a, :b, :c, :n, :amt)");
    int rid = 0;
    for (const QVariant& t : texts) {
        // In the placeholders' order, and in another.
        const bool low = rid % 4 == 2; // every other pair of rows at the lower limits
        const QVariant n = low ? nMin : nMax;
        const QVariant amt =
            QVariant::fromValue(Currency::fromRaw(low ? -Currency::kMaxRaw : Currency::kMaxRaw));
        execSql(sql(), insert, {{":rid", ++rid}, {":a", t}, {":b", t}, {":c", t}, {":n", n}, {":amt", amt}});
        execSql(sql(), insert, {{":c", t}, {":amt", amt}, {":b", t}, {":a", t}, {":n", n}, {":rid", ++rid}});
    }
    RecordSetPtr rs = read(QStringLiteral("select * from binds order by rid"));
    ASSERT_EQ(rs->recordCount(), rid);
    for (rs->first(); !rs->eof(); rs->next()) {
        const int at = rs->value("rid").toInt();
        const QVariant& t = texts[(at - 1) / 2];
        const bool low = (at - 1) / 2 % 2 == 1;
        const std::string what = "row " + std::to_string(at);
        for (const char* column : {"a", "b", "c"}) {
            if (isEmptyValue(t)) {
                EXPECT_TRUE(isNull(rs->value(column))) << what;
                continue;
            }
            EXPECT_FALSE(isNull(rs->value(column))) << what;
            EXPECT_EQ(rs->value(column).toString(), QString::fromUtf8(t.toString().toUtf8()))
                << what << column;
        }
        EXPECT_EQ(rs->value("n").toLongLong(), low ? nMin : nMax) << what;
        EXPECT_EQ(rs->value("amt").value<Currency>().raw(), low ? -Currency::kMaxRaw : Currency::kMaxRaw)
            << what;
    }
    // Typed nulls, as QtSql hands them back, bind NULL.
    execSql(sql(), insert,
            {{":rid", 99},
             {":n", QVariant(QMetaType::fromType<int>())},
             {":amt", QVariant(QMetaType::fromType<qlonglong>())}});
    rs = read(QStringLiteral("select n, amt from binds where rid = 99"));
    EXPECT_TRUE(isNull(rs->value("n")));
    EXPECT_TRUE(isNull(rs->value("amt")));
    if (isPg()) return;
    // One value at two placeholders of one name: bound twice.
    const QString twice = chinese.repeated(8);
    execSql(sql(), QStringLiteral("insert into binds (rid, a, b) values (:rid, :t, $t)"),
            {{":rid", 100}, {":t", twice}});
    rs = read(QStringLiteral("select a, b from binds where rid = 100"));
    EXPECT_EQ(rs->value("a").toString(), twice);
    EXPECT_EQ(rs->value("b").toString(), twice);
}

// A caller's kept names given again, run after run, bind each value at its
// name: the same texts in the same order, the same texts in another order
// (names of one length), and texts the caller changed in place after a run.
TEST_P(SqlExec, KeptNamesBindEachValueAtItsNameRunAfterRun) {
    exec("create table named (rid int not null primary key, a text, b text)");
    const QString insert = QStringLiteral("insert into named (rid, a, b) values (:rid, :a, :b)");
    // Made at run time, as a caller's kept texts are (a literal is never held).
    QString rid = QString::fromLatin1(":rid"), a = QString::fromLatin1(":a"), b = QString::fromLatin1(":b");
    const QString chinese = QStringLiteral("北京华夏恒通科技发展有限公司");
    struct Case {
        const char* what;
        std::function<SqlParams(const QVariant& x, const QVariant& y)> params; // x belongs at a, y at b
    };
    const auto inOrder = [&](const QVariant& x, const QVariant& y) {
        return SqlParams{{rid, 0}, {a, x}, {b, y}};
    };
    const Case cases[] = {
        {"in order", inOrder},
        {"in order again", inOrder},
        {"other order",
         [&](const QVariant& x, const QVariant& y) {
             return SqlParams{{rid, 0}, {b, y}, {a, x}};
         }},
        {"in order once more", inOrder},
        {"changed in place",
         [&](const QVariant& x, const QVariant& y) {
             a.data()[1] = QLatin1Char('b'); // a now names b, and b names a
             b.data()[1] = QLatin1Char('a');
             return SqlParams{{rid, 0}, {a, y}, {b, x}};
         }},
        {"changed back",
         [&](const QVariant& x, const QVariant& y) {
             a.data()[1] = QLatin1Char('a');
             b.data()[1] = QLatin1Char('b');
             return SqlParams{{rid, 0}, {a, x}, {b, y}};
         }},
    };
    const QVariant values[][2] = {
        {QStringLiteral("x"), QStringLiteral("y")},
        {chinese, QString()},
        {QString(300, QChar(0x4e2d)), QStringLiteral("")},
        {Null(), chinese.repeated(10)},
    };
    int row = 0;
    for (const QVariant(&v)[2] : values) {
        for (const Case& c : cases) {
            SqlParams params = c.params(v[0], v[1]);
            params[0].value = ++row;
            execSql(sql(), insert, params);
            RecordSetPtr rs =
                read(QStringLiteral("select a, b from named where rid = :rid"), {{":rid", row}});
            ASSERT_EQ(rs->recordCount(), 1) << c.what;
            for (int k = 0; k < 2; ++k) {
                const QVariant got = rs->value(k);
                if (isEmptyValue(v[k]))
                    EXPECT_TRUE(isNull(got)) << c.what << " row " << row << " column " << k;
                else
                    EXPECT_EQ(got.toString(), v[k].toString()) << c.what << " row " << row << " column " << k;
            }
        }
    }
}

TEST_P(SqlExec, ExpressionColumnsGetAKindFromTheirValues) {
    exec("insert into kinds (rid, amt) values (1, 10.5), (2, 2.25)");
    RecordSetPtr rs = read(QStringLiteral("select count(*) as n, max(a.rid) as top, a.rid, b.rid "
                                          "from kinds a, kinds b where a.rid = b.rid group by a.rid, b.rid"));
    ASSERT_EQ(rs->fieldCount(), 4);
    EXPECT_TRUE(isIntegerKind(rs->fieldDef(0).kind));
    EXPECT_EQ(rs->fieldNames(), (QStringList{"n", "top", "rid", "rid_1"}));
    // Names that differ only in letter case are one name: the second gets a number.
    rs = read(QStringLiteral("select rid as \"Total\", amt as \"TOTAL\", name as \"Ä\", name as \"ä\" from kinds"));
    EXPECT_EQ(rs->fieldNames(), (QStringList{"Total", "TOTAL_1", "Ä", "ä_1"}));
    // An empty result keeps its columns.
    rs = read(QStringLiteral("select rid, name from kinds where rid < 0"));
    EXPECT_EQ(rs->recordCount(), 0);
    EXPECT_EQ(rs->fieldNames(), (QStringList{"rid", "name"}));
}

TEST_P(SqlExec, BinderRulesHoldOnTheDatabase) {
    const BindColumn rid{"rid", "序号", FieldKind::Integer};
    const BindColumn name{"name", "名称", FieldKind::Text};
    const BindColumn amt{"amt", "金额", FieldKind::Currency};
    const BindColumn flag{"flag", "启用", FieldKind::Boolean};
    const BindColumn day{"day", "日期", FieldKind::Date};
    const QString insert = QStringLiteral(
        "insert into kinds (rid, name, amt, flag, day) values (:H_rid, :H_name, :H_amt, :H_flag, :H_day)");
    auto row = [&](const QVariant& r, const QVariant& n, const QVariant& a, const QVariant& f,
                   const QVariant& d) {
        execSql(sql(), insert,
                {{"H_rid", bindValue(r, rid)},
                 {"H_name", bindValue(n, name)},
                 {"H_amt", bindValue(a, amt)},
                 {"H_flag", bindValue(f, flag)},
                 {"H_day", bindValue(d, day)}});
    };
    row(QStringLiteral("1"), QStringLiteral(""), QStringLiteral(""), QStringLiteral(""), QStringLiteral(""));
    row(QStringLiteral(" 2 "), QVariant(), QStringLiteral("1,234.5678"), QStringLiteral("True"),
        QStringLiteral("2024-03-01"));
    row(3, Null(), QStringLiteral("0.1"), QStringLiteral("-1"), QVariant());

    RecordSetPtr rs = read(QStringLiteral("select rid, name, amt, flag, day from kinds order by rid"));
    ASSERT_EQ(rs->recordCount(), 3);
    rs->first(); // '' stays '' for text, is 0 for numbers, false for booleans, NULL for dates
    EXPECT_FALSE(rs->isNull(1));
    EXPECT_EQ(rs->value("amt").value<Currency>(), Currency());
    EXPECT_FALSE(rs->isNull(2));
    EXPECT_EQ(rs->value("flag").toBool(), false);
    EXPECT_TRUE(rs->isNull(4));
    rs->next();
    EXPECT_TRUE(rs->isNull(1));
    EXPECT_EQ(rs->value("amt").value<Currency>(), Currency::fromRaw(12345678));
    EXPECT_TRUE(rs->value("flag").toBool());
    EXPECT_EQ(rs->value("day").toDate(), QDate(2024, 3, 1));
    rs->next();
    EXPECT_TRUE(rs->isNull(1));
    EXPECT_EQ(rs->value("amt").value<Currency>(), Currency::fromRaw(1000));
    EXPECT_TRUE(rs->isNull(4));
}

QVTEST_ON_BOTH_DATABASES(SqlExec);
} // namespace
