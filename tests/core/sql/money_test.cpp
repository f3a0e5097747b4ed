// Money on both databases: what the program accepts is stored, compared,
// ordered and read back digit for digit over the whole currency range, and an
// embedded file of an earlier version, whose money columns hold the amounts
// as doubles, is converted once into exact counts.
#include "core/sql/dberror.h"
#include "core/sql/dpo_connect.h"
#include "core/sql/sqlbind.h"
#include "core/sql/sqlexec.h"
#include "core/sql/schemaupdate_money.h"
#include "core/sql/sqlitemoney.h"
#include "core/ui/services.h"
#include "core/sql/utl_sql.h"
#include "tests/support/dbfixture.h"
#include "tests/support/testenv.h"

#include <QFile>
#include <QFileInfo>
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

// An embedded file of an earlier version with a money column ht_old.amt
// holding the values given, row i + 1 the i-th.
void writeLegacyFile(const QString& file, const std::vector<const char*>& values) {
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("old"));
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("create table ht_old (rid integer primary key, amt numeric(19,4))")));
        for (std::size_t i = 0; i < values.size(); ++i)
            ASSERT_TRUE(q.exec(QStringLiteral("insert into ht_old values (%1, %2)").arg(i + 1).arg(QLatin1String(values[i]))))
                << values[i];
    }
    QSqlDatabase::removeDatabase(QStringLiteral("old"));
}

// Numbers of an earlier version's money column that are no amount of the
// range (its limit, stored then as a double; 10^15) read after the conversion
// as empty, never as another amount; the amounts a double holds read exactly,
// one finer than a ten-thousandth rounded to four decimals. A statement that
// compares the column as the program reads it finds every such row again.
TEST(LegacyMoney, NumbersNoAmountCanHoldReadAsEmptyAndCompareAsRead) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("old.db"));
    const std::vector<std::pair<const char*, std::optional<std::int64_t>>> cases = {
        {"922337203685477.5807", std::nullopt}, {"-922337203685477.5807", std::nullopt},
        {"1e15", std::nullopt},                 {"12.34567", 123457},
        {"'abc'", std::nullopt},                {"922337203685477.5", INT64_C(9223372036854775000)},
        {"-922337203685477.5", -INT64_C(9223372036854775000)},
        {"1234.5678", 12345678},
    };
    std::vector<const char*> stored;
    for (const auto& c : cases)
        stored.push_back(c.first);
    writeLegacyFile(file, stored);
    Tdpo_connect conn(QStringLiteral("Provider=QSQLITE;Data Source=") + file + QLatin1Char(';'));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].first);
        const RecordSetPtr r = readSql(conn.GetConnection(), QStringLiteral("select amt from ht_old where rid = :r"),
                                       {{QStringLiteral(":r"), int(i + 1)}});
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
            {{QStringLiteral(":r"), int(i + 1)},
             {QStringLiteral(":o"), isEmptyValue(v) ? QVariant(0) : v}});
        EXPECT_EQ(again->recordCount(), 1);
    }
}

// How the conversion leaves a cell of an earlier version's money column.
enum class Outcome {
    Unchanged, // an amount the double holds: not listed
    Rounded,   // to four decimals, half away from zero
    Emptied,   // beyond the range or not finite: Null
    Kept,      // no number: kept as it stands, reads as empty
};

struct LegacyCase {
    const char* stored;              // the value as the earlier version (or another program) left it, in SQL
    std::optional<std::int64_t> raw; // as read afterwards; nullopt: empty
    Outcome outcome;
    const char* before = ""; // the old value as the list names it
};

const std::vector<LegacyCase>& legacyCases() {
    static const std::vector<LegacyCase> cases = {
        // Binary noise of a sum of doubles, more decimals than four.
        {"1234.5600000000002", 12345600, Outcome::Rounded, "1234.5600000000002"},
        {"0.1 + 0.2", 3000, Outcome::Rounded, "0.30000000000000004"},
        {"12.34567", 123457, Outcome::Rounded, "12.34567"},
        {"-12.34567", -123457, Outcome::Rounded, "-12.34567"},
        // Halves: the double's decimal text decides, not its binary value.
        {"0.00005", 1, Outcome::Rounded, "5e-05"},     // 0.0000500000000000000024… as a double
        {"0.00015", 2, Outcome::Rounded, "0.00015"},   // 0.000149999999999999986… as a double
        {"-0.00015", -2, Outcome::Rounded, "-0.00015"},
        // The doubles next below 1.00005 and 0.00005: noise past fifteen digits.
        {"1.0000499999999999", 10001, Outcome::Rounded, "1.0000499999999999"},
        {"4.9999999999999996e-05", 1, Outcome::Rounded, "4.9999999999999996e-05"},
        {"0.0000499999999999", 0, Outcome::Rounded, "4.99999999999e-05"},
        {"1e-300", 0, Outcome::Rounded, "1e-300"},
        // From ten thousand million on, the digits the double holds.
        {"12345678901.03125", INT64_C(123456789010313), Outcome::Rounded, "12345678901.03125"},
        {"123456789012.34561", INT64_C(1234567890123456), Outcome::Rounded, "123456789012.34561"},
        // A text with its thousands separator.
        {"'1,234.56789'", 12345679, Outcome::Rounded, "1,234.56789"},
        // Amounts as they were.
        {"12.5", 125000, Outcome::Unchanged},
        {"0.1", 1000, Outcome::Unchanged},
        {"-0.0001", -1, Outcome::Unchanged},
        {"7", 70000, Outcome::Unchanged},
        {"922337203685477.5", INT64_C(9223372036854775000), Outcome::Unchanged},
        {"'1,234.5'", 12345000, Outcome::Unchanged},
        {"null", std::nullopt, Outcome::Unchanged},
        // Beyond the range, not finite.
        {"922337203685477.5807", std::nullopt, Outcome::Emptied, "922337203685477.6"}, // the double …477.625
        {"-1e300", std::nullopt, Outcome::Emptied, "-1e+300"},
        {"9e999", std::nullopt, Outcome::Emptied, "inf"},
        {"1e15", std::nullopt, Outcome::Emptied, "1000000000000000"}, // kept by the column as an integer
        // No number.
        {"'abc'", std::nullopt, Outcome::Kept, "abc"},
        {"x'00ff'", std::nullopt, Outcome::Kept, "X'00ff'"},
    };
    return cases;
}

QString readText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The conversion rounds what an earlier version kept with binary noise or
// more decimals than four, empties only what is beyond the range or not
// finite, and keeps what is no number; the amounts a double holds stay as
// they were. Every other cell is listed beside the file (table, rid, column,
// the old value and the new), and the operator is told once how many were
// rounded and how many read as empty. A file whose amounts all stay leaves
// no list and nothing to tell.
TEST(LegacyMoney, AmountsAreRoundedToFourDecimalsAndEveryCellChangedIsListed) {
    qv::ScopedScriptedServices ui;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("old.db"));
    std::vector<const char*> stored;
    for (const LegacyCase& c : legacyCases())
        stored.push_back(c.stored);
    writeLegacyFile(file, stored);
    sqlitemoney::takeMoneyConversions();

    const QString connStr = QStringLiteral("Provider=QSQLITE;Data Source=") + file + QLatin1Char(';');
    QStringList lines;
    qint64 rounded = 0, emptied = 0;
    {
        Tdpo_connect conn(connStr);
        const RecordSetPtr rows = readSql(conn.GetConnection(), QStringLiteral("select rid, amt from ht_old order by rid"));
        ASSERT_EQ(rows->recordCount(), qsizetype(legacyCases().size()));
        rows->first();
        for (std::size_t i = 0; i < legacyCases().size(); ++i, rows->next()) {
            const LegacyCase& c = legacyCases()[i];
            SCOPED_TRACE(c.stored);
            const QVariant v = rows->value(1);
            if (c.raw)
                EXPECT_EQ(v.value<Currency>().raw(), *c.raw);
            else
                EXPECT_TRUE(isEmptyValue(v)) << v.toString().toStdString();
            if (c.outcome == Outcome::Unchanged) continue;
            (c.outcome == Outcome::Rounded ? rounded : emptied) += 1;
            const QString after = c.outcome == Outcome::Rounded ? Currency::fromRaw(*c.raw).toString(4)
                                  : c.outcome == Outcome::Kept  ? QStringLiteral("空值 (不是数字, 原样保留)")
                                                                : QStringLiteral("空值");
            lines << QStringLiteral("ht_old\t%1\tamt\t%2\t%3").arg(i + 1).arg(QLatin1String(c.before), after);
        }
    }
    const QString summary = QStringLiteral("数据库文件 ") + file +
                            QStringLiteral(" 的金额已转换为精确格式: %1 个金额四舍五入到四位小数, %2 个金额超出范围或不是数字, "
                                           "读作空值")
                                .arg(rounded)
                                .arg(emptied);
    const QString listFile = dir.filePath(QStringLiteral("old_金额转换记录.txt"));
    EXPECT_EQ(readText(listFile), QStringLiteral("2025-01-12 14:05:09 ") + summary +
                                      QStringLiteral("\n表\trid\t列\t原值\t转换后\n") + lines.join(QLatin1Char('\n')) +
                                      QStringLiteral("\n\n"));
    // Its owner's only, as the database.
    EXPECT_EQ(QFile::permissions(listFile) & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions());
    const QList<sqlitemoney::MoneyConversion> told = sqlitemoney::takeMoneyConversions();
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told[0].rounded, rounded);
    EXPECT_EQ(told[0].emptied, emptied);
    EXPECT_EQ(sqlitemoney::moneyConversionText(told[0]), summary + QStringLiteral(".\n明细见 ") + listFile);
    EXPECT_TRUE(sqlitemoney::takeMoneyConversions().isEmpty());

    // Opened again: nothing is converted, listed or told.
    closeIdleConnections();
    const QString list = readText(listFile);
    { Tdpo_connect again(connStr); }
    EXPECT_EQ(readText(listFile), list);
    EXPECT_TRUE(sqlitemoney::takeMoneyConversions().isEmpty());

    // Amounts the doubles hold only: converted, nothing listed or told.
    const QString sound = dir.filePath(QStringLiteral("sound.db"));
    writeLegacyFile(sound, {"12.5", "0.1", "1234.56", "-99999999999.9999", "null"});
    {
        Tdpo_connect conn(QStringLiteral("Provider=QSQLITE;Data Source=") + sound + QLatin1Char(';'));
        const RecordSetPtr rows = readSql(conn.GetConnection(), QStringLiteral("select amt from ht_old order by rid"));
        rows->first();
        EXPECT_EQ(rows->value(0).value<Currency>().raw(), 125000);
        rows->last();
        EXPECT_TRUE(isEmptyValue(rows->value(0)));
    }
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("sound_金额转换记录.txt"))));
    EXPECT_TRUE(sqlitemoney::takeMoneyConversions().isEmpty());
}

// Below ten thousand million the conversion makes of each double the amount
// the server's numeric(19,4) makes of it (PostgreSQL casts a float8 through
// its fifteen-digit text); above, where those fifteen digits stop short of
// the fourth decimal, it keeps the digits the double holds.
TEST(LegacyMoney, RoundingAgreesWithTheServersCastOfTheSameDouble) {
    QVTEST_REQUIRE_PG();
    qvtest::TempDatabase server(qvtest::Backend::Postgres);
    Tdpo_connect conn(server.connStr());
    for (const LegacyCase& c : legacyCases()) {
        if (c.outcome != Outcome::Rounded || c.stored[0] == '\'') continue;
        SCOPED_TRACE(c.stored);
        const RecordSetPtr r = readSql(
            conn.GetConnection(), QStringLiteral("select CAST(CAST(CAST(:d AS float8) AS numeric(19,4)) AS varchar(40))"),
            {{QStringLiteral(":d"), QString::fromLatin1(c.before)}});
        const QString converted = Currency::fromRaw(*c.raw).toString(4);
        if (std::llabs(*c.raw) < INT64_C(100000000000000))
            EXPECT_EQ(r->value(0).toString(), converted);
        else
            EXPECT_NE(r->value(0).toString(), converted);
    }
}

} // namespace
