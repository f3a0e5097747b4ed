// Money on both databases: what the program accepts is stored, compared,
// ordered and read back digit for digit over the whole currency range, and an
// embedded file of an earlier version, whose money columns hold the amounts
// as doubles, is converted once into exact counts.
#include "core/sql/dberror.h"
#include "core/sql/dpo_connect.h"
#include "core/sql/sqlbind.h"
#include "core/sql/sqlexec.h"
#include "core/sql/sqlitemoney.h"
#include "core/sql/utl_sql.h"
#include "tests/support/dbfixture.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <numeric>
#include <optional>

using namespace qv;

namespace {

// Amounts at the limits, at 10^11 … 10^14 and a ten-thousandth either side,
// and the ones a double keeps wrong.
const std::vector<std::int64_t>& amounts() {
    static const std::vector<std::int64_t> raw = [] {
        std::vector<std::int64_t> v{INT64_MAX, -INT64_MAX, 0, 1, -1, 12345678901234567};
        std::int64_t p = 1000000000000000; // 10^11 in ten-thousandths
        for (int k = 11; k <= 14; ++k, p *= 10)
            for (std::int64_t d : {-1, 0, 1})
                v.push_back(p + d);
        return v;
    }();
    return raw;
}

class Money : public qvtest::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped()) return;
        conn = std::make_unique<Tdpo_connect>(db().connStr());
        execSql(sql(), TranslateSql(QStringLiteral("create table money_t (rid int not null primary key, "
                                                   "amt numeric(19,4), note varchar(20))"),
                                    conn->dialect()));
    }
    void TearDown() override {
        conn.reset();
        DbTest::TearDown();
    }
    QSqlDatabase sql() { return conn->GetConnection(); }
    RecordSetPtr read(const QString& text) { return readSql(sql(), TranslateSql(text, conn->dialect())); }

    std::unique_ptr<Tdpo_connect> conn;
};

TEST_P(Money, EveryAmountOfTheRangeIsStoredComparedAndOrderedExactly) {
    const BindColumn amt{"amt", "金额", FieldKind::Currency};
    const std::vector<std::int64_t>& raw = amounts();
    for (std::size_t i = 0; i < raw.size(); ++i) {
        // As typed into a window: the amount's text.
        execSql(sql(), QStringLiteral("insert into money_t (rid, amt) values (:rid, :amt)"),
                {{QStringLiteral(":rid"), int(i)},
                 {QStringLiteral(":amt"), bindValue(Currency::fromRaw(raw[i]).toString(), amt)}});
    }
    // Beyond the range nothing is stored: the program refuses it in its words.
    try {
        bindValue(QStringLiteral("1000000000000000"), amt);
        ADD_FAILURE() << "10^15 was taken";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("金额"))) << e.message().toStdString();
    }

    std::vector<std::int64_t> sorted = raw;
    std::sort(sorted.begin(), sorted.end());
    const RecordSetPtr rows = read(QStringLiteral("select rid, amt from money_t order by amt"));
    ASSERT_EQ(rows->recordCount(), int(raw.size()));
    std::int64_t sum = 0;
    std::size_t k = 0;
    for (rows->first(); !rows->eof(); rows->next(), ++k) {
        const Currency c = rows->value(QStringLiteral("amt")).value<Currency>();
        EXPECT_EQ(c.raw(), sorted[k]) << c.toString().toStdString();
        EXPECT_EQ(c.raw(), raw[std::size_t(rows->value(QStringLiteral("rid")).toInt())]);
        sum += c.raw();
    }
    EXPECT_EQ(sum, std::accumulate(raw.begin(), raw.end(), std::int64_t(0)));

    // Each amount written into the statement finds its row and only it, and
    // orders against the others as the numbers do.
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const QString literal = QStringLiteral("CAST(") + Currency::fromRaw(raw[i]).toString() +
                                QStringLiteral(" AS numeric(19,4))");
        SCOPED_TRACE(literal.toStdString());
        const RecordSetPtr hit = read(QStringLiteral("select rid from money_t where amt = ") + literal);
        ASSERT_EQ(hit->recordCount(), 1);
        EXPECT_EQ(hit->value(0).toInt(), int(i));
        const RecordSetPtr below =
            read(QStringLiteral("select count(*) from money_t where amt < ") + literal);
        EXPECT_EQ(below->value(0).toInt(),
                  int(std::lower_bound(sorted.begin(), sorted.end(), raw[i]) - sorted.begin()));
    }
    // A column bound to an amount compares exactly too.
    const RecordSetPtr bound =
        readSql(sql(), QStringLiteral("select rid from money_t where amt = :a"),
                {{QStringLiteral(":a"), QVariant::fromValue(Currency::fromRaw(12345678901234567))}});
    ASSERT_EQ(bound->recordCount(), 1);
    EXPECT_EQ(bound->value(0).toInt(), 5);
}

QVTEST_ON_BOTH_DATABASES(Money);

QString declaredType(const QString& file, const QString& table, const QString& column) {
    QString type;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("decl"));
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery q(db);
            q.exec(QStringLiteral("select type from pragma_table_info('%1') where name = '%2'")
                       .arg(table, column));
            if (q.next()) type = q.value(0).toString();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("decl"));
    return type;
}

// A file of an earlier version: its money columns hold doubles (and what a
// foreign hand put there). The first opening converts them, once.
TEST(LegacyMoney, AFileOfAnEarlierVersionIsConvertedOnceWithItsIndexesAndDefaults) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("old.db"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("old"));
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        for (const char* sql : {
                 "create table ht_old (rid integer not null, amt numeric(19,4) default 1.5, price money, "
                 "qty float, name varchar(10), primary key (rid))",
                 "create index ix_ht_old_amt on ht_old (amt)",
                 "create table plain (rid integer, n numeric(18,2))",
                 "insert into plain values (1, 2.5)",
                 "insert into ht_old values (1, 1234.5678, 12, 1.5, 'a')",
                 "insert into ht_old values (2, 99999999999.9999, -0.0001, null, 'b')",
                 "insert into ht_old values (3, 'abc', null, null, 'c')",
                 "insert into ht_old values (4, -7, 1e300, null, 'd')",
             })
            ASSERT_TRUE(q.exec(QString::fromLatin1(sql))) << sql;
    }
    QSqlDatabase::removeDatabase(QStringLiteral("old"));

    const QString connStr = QStringLiteral("Provider=QSQLITE;Data Source=") + file + QLatin1Char(';');
    {
        Tdpo_connect conn(connStr);
        execSql(conn.GetConnection(), QStringLiteral("insert into ht_old (rid, name) values (5, 'e')"));
        const RecordSetPtr rows =
            readSql(conn.GetConnection(), QStringLiteral("select rid, amt, price, qty from "
                                                         "ht_old order by rid"));
        const std::vector<std::optional<std::int64_t>> amt = {12345678, 999999999999999, std::nullopt, -70000,
                                                              15000};
        const std::vector<std::optional<std::int64_t>> price = {120000, -1, std::nullopt, std::nullopt,
                                                                std::nullopt};
        ASSERT_EQ(rows->recordCount(), 5);
        int i = 0;
        for (rows->first(); !rows->eof(); rows->next(), ++i) {
            SCOPED_TRACE(i + 1);
            for (const auto& [column, want] :
                 {std::pair{QStringLiteral("amt"), amt[i]}, std::pair{QStringLiteral("price"), price[i]}}) {
                const QVariant v = rows->value(column);
                if (want)
                    EXPECT_EQ(v.value<Currency>().raw(), *want) << column.toStdString();
                else
                    EXPECT_TRUE(isEmptyValue(v)) << column.toStdString();
            }
        }
        EXPECT_EQ(rows->recordCount(), 5);
        // The index is there again; the text no program wrote is kept as it was.
        const RecordSetPtr index =
            readSql(conn.GetConnection(), QStringLiteral("select count(*) from sqlite_master "
                                                         "where name = 'ix_ht_old_amt'"));
        EXPECT_EQ(index->value(0).toInt(), 1);
        const RecordSetPtr kept =
            readSql(conn.GetConnection(),
                    QStringLiteral("select typeof(amt) || ':' || amt from ht_old where rid = 3"));
        EXPECT_EQ(kept->value(0).toString(), QStringLiteral("text:abc"));
        const RecordSetPtr plain = readSql(conn.GetConnection(), QStringLiteral("select n from plain"));
        EXPECT_DOUBLE_EQ(plain->value(0).toDouble(), 2.5);
    }
    closeIdleConnections();
    EXPECT_EQ(declaredType(file, QStringLiteral("ht_old"), QStringLiteral("amt")),
              QStringLiteral("money_e4"));
    EXPECT_EQ(declaredType(file, QStringLiteral("plain"), QStringLiteral("n")),
              QStringLiteral("numeric(18,2)"));

    // The next opening finds nothing to convert: the amounts stay as they are.
    {
        Tdpo_connect conn(connStr);
        const RecordSetPtr again =
            readSql(conn.GetConnection(), QStringLiteral("select amt from ht_old where rid = 1"));
        EXPECT_EQ(again->value(0).value<Currency>().raw(), 12345678);
    }
}

// Numbers of an earlier version's money column that are no amount of the
// range (its limit, stored then as a double; 10^15; an amount finer than a
// ten-thousandth) read after the conversion as empty, never as another
// amount; the amounts a double holds read exactly. A statement that compares
// the column as the program reads it finds every such row again.
TEST(LegacyMoney, NumbersNoAmountCanHoldReadAsEmptyAndCompareAsRead) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("old.db"));
    const std::vector<std::pair<const char*, std::optional<std::int64_t>>> cases = {
        {"922337203685477.5807", std::nullopt}, {"-922337203685477.5807", std::nullopt},
        {"1e15", std::nullopt},                 {"12.34567", std::nullopt},
        {"'abc'", std::nullopt},                {"922337203685477.5", INT64_C(9223372036854775000)},
        {"-922337203685477.5", -INT64_C(9223372036854775000)},
        {"1234.5678", 12345678},
    };
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("old"));
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("create table ht_old (rid integer primary key, amt numeric(19,4))")));
        for (std::size_t i = 0; i < cases.size(); ++i)
            ASSERT_TRUE(q.exec(QStringLiteral("insert into ht_old values (%1, %2)").arg(i).arg(QLatin1String(cases[i].first))));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("old"));
    Tdpo_connect conn(QStringLiteral("Provider=QSQLITE;Data Source=") + file + QLatin1Char(';'));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].first);
        const RecordSetPtr r = readSql(conn.GetConnection(), QStringLiteral("select amt from ht_old where rid = :r"),
                                       {{QStringLiteral(":r"), int(i)}});
        const QVariant v = r->value(0);
        if (cases[i].second)
            EXPECT_EQ(v.value<Currency>().raw(), *cases[i].second);
        else
            EXPECT_TRUE(isEmptyValue(v)) << v.toString().toStdString();
        const QString column = moneyAsRead(conn.dialect(), QStringLiteral("amt"));
        const RecordSetPtr again = readSql(
            conn.GetConnection(),
            QStringLiteral("select rid from ht_old where rid = :r and coalesce(") + column +
                QStringLiteral(", 0) = CAST(:o AS NUMERIC)"),
            {{QStringLiteral(":r"), int(i)},
             {QStringLiteral(":o"), isEmptyValue(v) ? QVariant(0) : v}});
        EXPECT_EQ(again->recordCount(), 1);
    }
}

} // namespace
