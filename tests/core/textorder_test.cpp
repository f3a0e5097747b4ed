// The program's one order of texts: pinyin for Chinese, digits before letters,
// Latin letters by their letters, then case and width, the same through the
// record set's sort, SQLite's ORDER BY and PostgreSQL's; sort keys of both
// kinds ordering as the comparison does; every handle the program opens
// knows the collation.
#include "core/dpo_connect.h"
#include "core/recordset.h"
#include "core/sqlexec.h"
#include "core/sqlnative.h"
#include "core/textorder.h"
#include "core/utl_sql.h"
#include "core/variant.h"
#include "tests/support/dbfixture.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <sqlite3.h>

using namespace qv;

namespace {

using Text = std::optional<QString>;

QString shown(const Text& t) {
    return t ? u'"' + *t + u'"' : QStringLiteral("NULL");
}
std::string shown(const std::vector<Text>& texts) {
    QStringList out;
    for (const Text& t : texts)
        out << shown(t);
    return out.join(QStringLiteral(", ")).toStdString();
}

// The order a Chinese reader expects: NULL, the empty text, digits, Chinese
// by pinyin (bǐng, jiǎ, yǐ; zhāng sān, zhāng xiǎo, then the other zhāng),
// Latin letters by their letters; names that differ only in case or width
// side by side, lowercase before uppercase, half-width before full-width.
const std::vector<Text>& ascending() {
    static const std::vector<Text> texts = {
        std::nullopt,           QStringLiteral(""),       QStringLiteral("123"), QStringLiteral("安徽"),
        QStringLiteral("北京"), QStringLiteral("丙"),     QStringLiteral("甲"),  QStringLiteral("乙"),
        QStringLiteral("张三"), QStringLiteral("张小"),   QStringLiteral("章"),  QStringLiteral("abc"),
        QStringLiteral("ａｂｃ"), QStringLiteral("Abc"),  QStringLiteral("ABC"), QStringLiteral("ＡＢＣ"),
        QStringLiteral("abd"),  QStringLiteral("ABD")};
    return texts;
}
// The rows as stored: every text, in an order of no meaning; the names that
// tie without case and width against their order, so that keeping the
// table's order for them shows.
std::vector<Text> stored() {
    std::vector<Text> rows;
    for (int i : {7, 15, 3, 11, 0, 17, 9, 14, 5, 12, 1, 16, 8, 13, 6, 2, 10, 4})
        rows.push_back(ascending()[std::size_t(i)]);
    return rows;
}
std::vector<Text> descending() {
    return {ascending().rbegin(), ascending().rend()};
}

std::vector<Text> column(RecordSet& rs, const QString& field) {
    std::vector<Text> out;
    for (rs.first(); !rs.eof(); rs.next()) {
        const QVariant v = rs.value(field);
        out.push_back(isNull(v) ? Text() : Text(v.toString()));
    }
    return out;
}

class TextOrderOnDatabase : public qvtest::DbTest {};
QVTEST_ON_BOTH_DATABASES(TextOrderOnDatabase);

// One table of texts: the database's ORDER BY in the program's collation and
// the record set's sort of the same rows give the expected order, both ways.
TEST_P(TextOrderOnDatabase, RecordSetAndDatabaseGiveOneOrder) {
    Tdpo_connect c(db().connStr());
    const QSqlDatabase sql = c.GetConnection();
    execSql(sql, QStringLiteral("create table names (rid int not null primary key, name varchar(20))"));
    const std::vector<Text> rows = stored();
    for (std::size_t i = 0; i < rows.size(); ++i)
        execSql(sql, QStringLiteral("insert into names (rid, name) values (:rid, :name)"),
                {{QStringLiteral(":rid"), int(i)},
                 {QStringLiteral(":name"), rows[i] ? QVariant(*rows[i]) : Null()}});

    for (const bool desc : {false, true}) {
        SCOPED_TRACE(desc ? "descending" : "ascending");
        const std::vector<Text>& expected = desc ? descending() : ascending();
        const RecordSetPtr ordered =
            readSql(sql, TranslateSql(QStringLiteral("select rid, name from names order by ") +
                                          textOrderTerm(QStringLiteral("name"), desc),
                                      c.dialect()));
        EXPECT_EQ(column(*ordered, QStringLiteral("name")), expected)
            << shown(column(*ordered, QStringLiteral("name")));

        const RecordSetPtr local = readSql(sql, QStringLiteral("select rid, name from names order by rid"));
        local->setSort(desc ? QStringLiteral("name DESC") : QStringLiteral("name"));
        EXPECT_EQ(column(*local, QStringLiteral("name")), expected)
            << shown(column(*local, QStringLiteral("name")));
    }
}

// Random texts of printable ASCII (case pairs, digits, punctuation, blanks)
// and of mixed scripts: both kinds of sort key order every pair as the
// comparison does.
TEST(TextOrder, SortKeysOrderAsTheComparison) {
    std::mt19937 random(42);
    const std::string ascii = "aAbBzZ09 -_.,'()~!Ss";
    const QStringList pieces = {QStringLiteral("张"), QStringLiteral("章"),   QStringLiteral("丙"),
                                QStringLiteral("a"),  QStringLiteral("B"),    QStringLiteral("é"),
                                QStringLiteral("É"),  QStringLiteral("1"),    QStringLiteral("-"),
                                QStringLiteral("ａ"), QStringLiteral("🙂"), QStringLiteral("\u0301")};
    auto sign = [](int r) { return (r > 0) - (r < 0); };
    auto keyCompare = [&](const std::string& x, const std::string& y) { return sign(x.compare(y)); };
    for (int i = 0; i < 20000; ++i) {
        const bool short_ = i % 2 == 0;
        std::string a, b;
        if (short_) {
            for (std::string* t : {&a, &b})
                for (int n = int(random() % 6); n > 0; --n)
                    *t += ascii[random() % ascii.size()];
        } else {
            for (std::string* t : {&a, &b}) {
                QString s;
                for (int n = int(random() % 5); n > 0; --n)
                    s += pieces[int(random() % pieces.size())];
                *t = s.toStdString();
            }
        }
        const int expected = sign(compareText(a, b));
        ASSERT_EQ(expected, sign(compareText(QString::fromStdString(a), QString::fromStdString(b))))
            << a << " | " << b;
        std::string ka, kb;
        appendTextKey(a, ka);
        appendTextKey(b, kb);
        ASSERT_EQ(keyCompare(ka, kb), expected) << a << " | " << b;
        if (short_) {
            std::string sa, sb;
            ASSERT_TRUE(appendAsciiTextKey(a, sa) && appendAsciiTextKey(b, sb));
            ASSERT_EQ(keyCompare(sa, sb), expected) << a << " | " << b;
        }
    }
    std::string key = "x";
    EXPECT_FALSE(appendAsciiTextKey("ab\tc", key));
    EXPECT_FALSE(appendAsciiTextKey("北京", key));
    EXPECT_EQ(key, "x");
}

// Handles the program opens beside Qt's driver (backup, the database
// administration, a new file) order text as its connections do.
TEST(TextOrder, HandlesOpenedBesideTheDriverKnowTheCollation) {
    QTemporaryDir dir;
    sqlite3* h = nullptr;
    ASSERT_EQ(native::openSqlite(QDir(dir.path()).filePath(QStringLiteral("t.db")).toUtf8().constData(), &h,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(h, "create table t(x varchar(10)); insert into t values ('乙'),('丙'),('甲')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(
                  h, textOrderTerm(QStringLiteral("select x from t order by x"), false).toUtf8().constData(),
                  -1, &st, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(h);
    QStringList order;
    while (sqlite3_step(st) == SQLITE_ROW)
        order << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    sqlite3_close(h);
    EXPECT_EQ(order, (QStringList{QStringLiteral("丙"), QStringLiteral("甲"), QStringLiteral("乙")}));
}

} // namespace
