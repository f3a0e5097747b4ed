// Values the databases cannot hold and search text that means itself: the
// same answer on both databases, in the program's words, before any write.
#include "master_fixture.h"

#include "core/sql/dberror.h"

#include <vector>

using namespace mtest;

class BadInputTest : public MasterTest {};
QVTEST_ON_BOTH_DATABASES(BadInputTest);

// Money outside ±922,337,203,685,477.5807 is refused by the write with the
// column's label, never stored wrapped round; the limits themselves are kept
// exactly.
TEST_P(BadInputTest, MoneyOutsideTheCurrencyRangeIsRefused) {
    struct Case {
        const char* credit;
        const char* stored; // nullptr: refused
    };
    const std::vector<Case> cases = {
        {"922337203685477.5807", "922337203685477.5807"},
        {"-922337203685477.5807", "-922337203685477.5807"},
        {"922337203685477.58065", "922337203685477.5807"},
        {"922337203685477.5808", nullptr},
        {"-922337203685477.5808", nullptr},
        {"922337203685477.58075", nullptr}, // rounds past the limit
        {"1000000000000000", nullptr},
        {"12345678901234567890", nullptr},
        {"1e16", nullptr},
    };
    int n = 0, stored = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.credit);
        const QString name = QStringLiteral("单位") + QString::number(++n);
        Out o;
        const int r =
            companyStack().insert(env(), bag({{"hname", name}, {"credit", QString::fromLatin1(c.credit)}}),
                                  o.code, o.msg, o.result);
        if (!c.stored) {
            EXPECT_EQ(r, 0);
            EXPECT_EQ(
                o.msg,
                QStringLiteral("[信用额度]的值\"%1\"不是有效的金额").arg(QString::fromLatin1(c.credit)));
            EXPECT_EQ(count(QStringLiteral("ht_company")), stored);
            continue;
        }
        ASSERT_EQ(r, 1) << o.msg.toStdString();
        ++stored;
        const qv::RecordSetPtr rs = query(QStringLiteral("select credit from ht_company where hname=:n"),
                                          {{QStringLiteral("n"), name}});
        rs->first();
        EXPECT_EQ(rs->value(0).toString(), QString::fromLatin1(c.stored));
    }
    // A double of the same size bound directly is refused as well.
    Out o;
    EXPECT_EQ(
        companyStack().insert(env(), bag({{"hname", "双精度"}, {"credit", 1e16}}), o.code, o.msg, o.result),
        0);
    EXPECT_TRUE(o.msg.startsWith(QStringLiteral("[信用额度]"))) << o.msg.toStdString();
}

// A text longer than its column is refused the same way on both databases,
// naming the column's label; a column's length counts characters, so 60
// Chinese characters or 60 characters outside the basic plane fit 60.
TEST_P(BadInputTest, TextLongerThanItsColumnIsRefused) {
    const QString emoji = QString::fromUcs4(U"\U0001F600");
    struct Case {
        const char* what;
        QString name;
        bool fits;
    };
    const std::vector<Case> cases = {
        {"60 letters", QString(60, QLatin1Char('a')), true},
        {"61 letters", QString(61, QLatin1Char('b')), false},
        {"60 Chinese characters", QString(60, QChar(0x4E2D)), true},
        {"60 characters outside the basic plane", emoji.repeated(60), true},
        {"61 characters outside the basic plane", emoji.repeated(61), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Out o;
        const int r = companyStack().insert(env(), bag({{"hname", c.name}}), o.code, o.msg, o.result);
        if (c.fits) {
            ASSERT_EQ(r, 1) << o.msg.toStdString();
            EXPECT_EQ(columnOf(o.result, QStringLiteral("hname")), QStringList{c.name});
        } else {
            EXPECT_EQ(r, 0);
            EXPECT_EQ(o.msg, QStringLiteral("[名称]的值不能超过60个字符"));
        }
    }
    EXPECT_EQ(count(QStringLiteral("ht_company")), 3);

    // An update is held to the same length; a search for a longer text finds nothing.
    Out o;
    EXPECT_EQ(companyStack().update(env(), 1, bag({{"remark", QString(101, QLatin1Char('r'))}}), o.code,
                                    o.msg, o.result),
              0);
    EXPECT_EQ(o.msg, QStringLiteral("[备注]的值不能超过100个字符"));
    ASSERT_EQ(companyStack().search(env(), QString(61, QLatin1Char('a')), bag({}), o.code, o.msg, o.result),
              1)
        << o.msg.toStdString();
    EXPECT_EQ(rows(o.result)->recordCount(), 0);
}

// A backslash in a search is an ordinary character on both databases; "%"
// and "_" stay wildcards. Search text beyond what anyone types is refused in
// the program's words, not the database's.
TEST_P(BadInputTest, SearchTextMeansWhatWasTyped) {
    for (const char* name : {"<a>", "<a\\>", "<\\>", "<ab>"})
        add(companyStack(), bag({{"hname", QString::fromLatin1(name)}}));
    add(personStack(), bag({{"hname", "反\\斜"}, {"dept", "a\\b"}}));
    struct Case {
        const Stack* stack;
        const char* text;
        QStringList names;
    };
    const std::vector<Case> cases = {
        {&companyStack(), "<a\\>", {QStringLiteral("<a\\>")}},
        {&companyStack(), "<\\>", {QStringLiteral("<\\>")}},
        {&companyStack(), "\\", {QStringLiteral("<\\>"), QStringLiteral("<a\\>")}},
        {&companyStack(), "<_>", {QStringLiteral("<\\>"), QStringLiteral("<a>")}},
        {&companyStack(),
         "<%>",
         {QStringLiteral("<\\>"), QStringLiteral("<a>"), QStringLiteral("<a\\>"), QStringLiteral("<ab>")}},
        {&personStack(), "\\", {QStringLiteral("反\\斜")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Out o;
        ASSERT_EQ(c.stack->search(env(), QString::fromLatin1(c.text), bag({}), o.code, o.msg, o.result), 1)
            << o.msg.toStdString();
        QStringList names = columnOf(o.result, QStringLiteral("hname"));
        names.sort();
        EXPECT_EQ(names, c.names);
    }

    // A reading operation passes its failure to the caller, whose handler shows it.
    Out o;
    EXPECT_EQ(companyStack().search(env(), QString(1000, QLatin1Char('x')), bag({}), o.code, o.msg, o.result),
              1);
    try {
        companyStack().search(env(), QString(100000, QLatin1Char('x')), bag({}), o.code, o.msg, o.result);
        FAIL() << "searched";
    } catch (const qv::DbError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("查询内容太长，不能超过1000个字符"));
    }
}
