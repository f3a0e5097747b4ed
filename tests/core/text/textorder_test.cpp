// The program's one order of texts: pinyin for Chinese, digits before letters,
// Latin letters by their letters, then case and width, the same through the
// record set's sort, SQLite's ORDER BY and PostgreSQL's; sort keys of both
// kinds ordering as the comparison does; every handle the program opens
// knows the collation.
#include "core/records/recordset.h"
#include "core/records/variant.h"
#include "core/sql/dpo_connect.h"
#include "core/sql/sqlexec.h"
#include "core/sql/sqlnative.h"
#include "core/sql/utl_sql.h"
#include "core/text/textorder.h"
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

// The table "names" with a row for each text, its rid its place there.
void makeNames(const QSqlDatabase& sql, const std::vector<Text>& rows) {
    execSql(sql, QStringLiteral("create table names (rid int not null primary key, name varchar(20))"));
    for (std::size_t i = 0; i < rows.size(); ++i)
        execSql(sql, QStringLiteral("insert into names (rid, name) values (:rid, :name)"),
                {{QStringLiteral(":rid"), int(i)},
                 {QStringLiteral(":name"), rows[i] ? QVariant(*rows[i]) : Null()}});
}
// The names in the order of the database's ORDER BY in the program's collation.
std::vector<Text> databaseOrder(Tdpo_connect& c, bool desc) {
    const RecordSetPtr ordered =
        readSql(c.GetConnection(), TranslateSql(QStringLiteral("select rid, name from names order by ") +
                                                    textOrderTerm(QStringLiteral("name"), desc),
                                                c.dialect()));
    return column(*ordered, QStringLiteral("name"));
}
// The names read by rid (`readOrder`, ASC or DESC) and sorted by the record set.
std::vector<Text> recordSetOrder(Tdpo_connect& c, const QString& readOrder, const QString& sort) {
    const RecordSetPtr local =
        readSql(c.GetConnection(), QStringLiteral("select rid, name from names order by rid ") + readOrder);
    local->setSort(sort);
    return column(*local, QStringLiteral("name"));
}

class TextOrderOnDatabase : public qvtest::DbTest {};
QVTEST_ON_BOTH_DATABASES(TextOrderOnDatabase);

// One table of texts: the database's ORDER BY in the program's collation and
// the record set's sort of the same rows give the expected order, both ways.
TEST_P(TextOrderOnDatabase, RecordSetAndDatabaseGiveOneOrder) {
    Tdpo_connect c(db().connStr());
    makeNames(c.GetConnection(), stored());
    for (const bool desc : {false, true}) {
        SCOPED_TRACE(desc ? "descending" : "ascending");
        const std::vector<Text>& expected = desc ? descending() : ascending();
        EXPECT_EQ(databaseOrder(c, desc), expected) << shown(databaseOrder(c, desc));
        const QString sort = desc ? QStringLiteral("name DESC") : QStringLiteral("name");
        EXPECT_EQ(recordSetOrder(c, QStringLiteral("ASC"), sort), expected)
            << shown(recordSetOrder(c, QStringLiteral("ASC"), sort));
    }
}

// Texts the collation finds equal (é written as one character or as e and
// its accent) go by their UTF-8 bytes as unsigned numbers, as on PostgreSQL:
// the decomposed one (0x65 …) before the composed (0xC3 …); pinyin puts the
// toned é before the plain e. The record set's sort by one key and by two,
// and ORDER BY, give that order; the rows are read in the other order.
TEST_P(TextOrderOnDatabase, TiesOfTheCollationGoByTheirBytes) {
    ASSERT_EQ(compareText(QStringView(u"e\u0301"), QStringView(u"\u00e9")), -1);
    Tdpo_connect c(db().connStr());
    const std::vector<Text> expected = {QStringLiteral("e\u0301"), QStringLiteral("\u00e9"),
                                        QStringLiteral("e")};
    makeNames(c.GetConnection(), expected);
    EXPECT_EQ(databaseOrder(c, false), expected) << shown(databaseOrder(c, false));
    for (const QString& sort : {QStringLiteral("name"), QStringLiteral("name, rid DESC")}) {
        SCOPED_TRACE(sort.toStdString());
        EXPECT_EQ(recordSetOrder(c, QStringLiteral("DESC"), sort), expected)
            << shown(recordSetOrder(c, QStringLiteral("DESC"), sort));
    }
}

// Bytes compare as unsigned numbers, a prefix before what it begins.
TEST(TextOrder, BytesCompareUnsignedAndPrefixFirst) {
    struct Case {
        std::string_view a, b;
        int order;
    };
    for (const Case& c : {Case{"", "", 0}, Case{"", "a", -1}, Case{"ab", "ab", 0}, Case{"a", "ab", -1},
                          Case{"abc", "abd", -1}, Case{"a\x7f", "a\x80", -1}, Case{"z", "\xe4\xb8\x80", -1},
                          Case{std::string_view("a\0b", 3), "a", 1}}) {
        EXPECT_EQ(compareBytes(c.a, c.b), c.order) << c.a << " | " << c.b;
        EXPECT_EQ(compareBytes(c.b, c.a), -c.order) << c.b << " | " << c.a;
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
