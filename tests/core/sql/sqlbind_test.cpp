/*
 * Checks bindValue, which turns a value into what a column of a given FieldKind takes, and its
 * refusals. The second argument is a BindColumn built from a name, a caption, the kind and, in the
 * last test, a size. A refusal is thrown as a DbError whose message names the column by its
 * caption. The expected results are checked by value and by meta type, so a right value of the
 * wrong type fails too. Amounts are also checked against Currency::fromString.
 */
#include "core/sql/dberror.h"
#include "core/sql/sqlbind.h"

#include <gtest/gtest.h>
#include <limits>
#include <optional>

using namespace qv;

TEST(Binder, ValuesBecomeWhatTheColumnTakes) {
    struct Case {
        FieldKind kind;
        QVariant in;
        QVariant out;
    };
    const QVariant null = Null();
    // Empty text gives zero for numbers but null for dates. Currency keeps four decimals: 2.5 is
    // raw 25000, and -0.00005 rounds away from zero to raw -1. For Bcd, "1,234.56785" drops the
    // separator and rounds to "1234.5679".
    const Case cases[] = {
        {FieldKind::Text, QVariant(), null},
        {FieldKind::Text, null, null},
        {FieldKind::Text, QVariant(QMetaType::fromType<int>()), null},
        {FieldKind::Text, QString(), QString(QLatin1String(""))},
        {FieldKind::Text, 42, QStringLiteral("42")},
        {FieldKind::Text, QDate(2024, 1, 31), QStringLiteral("2024-01-31")},
        {FieldKind::Integer, QStringLiteral(""), qlonglong(0)},
        {FieldKind::Integer, QStringLiteral(" -7 "), qlonglong(-7)},
        {FieldKind::Integer, QStringLiteral("12.0"), qlonglong(12)},
        {FieldKind::Float, QStringLiteral("1e3"), 1000.0},
        {FieldKind::Float, QStringLiteral(""), 0.0},
        {FieldKind::Currency, QStringLiteral("-0.00005"), QVariant::fromValue(Currency::fromRaw(-1))},
        {FieldKind::Currency, 2.5, QVariant::fromValue(Currency::fromRaw(25000))},
        {FieldKind::Bcd, QStringLiteral(""), QStringLiteral("0")},
        {FieldKind::Bcd, QStringLiteral("1,234.56785"), QStringLiteral("1234.5679")},
        {FieldKind::Boolean, QStringLiteral("False"), false},
        {FieldKind::Boolean, QStringLiteral("1"), true},
        {FieldKind::Boolean, 0, false},
        {FieldKind::Date, QStringLiteral(""), null},
        {FieldKind::Date, QStringLiteral("2024-02-29 10:00:00"), QDate(2024, 2, 29)},
        {FieldKind::DateTime, QStringLiteral("2024-02-29"), QDateTime(QDate(2024, 2, 29), QTime(0, 0))},
        {FieldKind::Time, QStringLiteral("08:30"), QTime(8, 30)},
        {FieldKind::Blob, QStringLiteral("ab"), QByteArray("ab")},
    };
    for (const Case& c : cases) {
        const QVariant got = bindValue(c.in, {"col", "列", c.kind});
        EXPECT_EQ(got.metaType(), c.out.metaType())
            << fieldKindName(c.kind).toStdString() << " " << c.in.toString().toStdString();
        EXPECT_EQ(got, c.out) << fieldKindName(c.kind).toStdString() << " " << c.in.toString().toStdString();
        // QVariant equality cannot tell a null QString from an empty one, so text results are also
        // required to be non-null.
        if (c.out.metaType().id() == QMetaType::QString) {
            EXPECT_FALSE(got.toString().isNull());
        }
    }
}

// An amount's text binds the amount Currency::fromString reads, or is refused
// where that reads none: plain texts and those with blanks, separators and
// characters beyond ASCII alike; keys and counts bind as themselves.
TEST(Binder, AmountsAndNumbersBindAsTheirTextsRead) {
    // 922337203685477.5807 is the largest signed 64-bit integer divided by 10000, so the texts
    // ending in .5808 lie one past the range. The rest mix signs, exponents, blanks, separators,
    // full-width digits, letters and over-long digit runs.
    const QString texts[] = {
        QStringLiteral("0"),
        QStringLiteral("12.5"),
        QStringLiteral("-0.00005"),
        QStringLiteral("+7"),
        QStringLiteral(".5"),
        QStringLiteral("12.34565"),
        QStringLiteral("922337203685477.5807"),
        QStringLiteral("-922337203685477.5807"),
        QStringLiteral("922337203685477.5808"),
        QStringLiteral("1e3"),
        QStringLiteral("2.5E-2"),
        QStringLiteral("00012.3400"),
        QStringLiteral(" 12 "),
        QStringLiteral("1,234.5"),
        QStringLiteral("\t3\n"),
        QStringLiteral("１２"),
        QStringLiteral("12元"),
        QStringLiteral("abc"),
        QStringLiteral("-"),
        QStringLiteral("1.2.3"),
        QString(70, QLatin1Char('1')),
        QString(60, QLatin1Char('0')) + QStringLiteral("1.5"),
    };
    // This fixes no list of accepted texts. It requires bindValue and Currency::fromString to
    // agree both ways: the same amount when one is read, and a DbError when none is.
    for (const QString& t : texts) {
        const std::optional<Currency> read = Currency::fromString(t);
        try {
            const QVariant got = bindValue(t, {"amt", "金额", FieldKind::Currency});
            // Stops at the first text bound where fromString reads nothing, and shows what it was
            // taken as.
            ASSERT_TRUE(read) << t.toStdString() << " taken as "
                              << got.value<Currency>().toString().toStdString();
            EXPECT_EQ(got.value<Currency>(), *read) << t.toStdString();
        } catch (const DbError&) {
            EXPECT_FALSE(read) << t.toStdString();
        }
    }
    for (const qlonglong n : {qlonglong(0), qlonglong(-1), qlonglong(std::numeric_limits<int>::max()),
                              qlonglong(std::numeric_limits<int>::min()),
                              std::numeric_limits<qlonglong>::max(), std::numeric_limits<qlonglong>::min()}) {
        // Where the number fits an int, it is also bound from an int variant. Either way the
        // result must be a qlonglong with the same value.
        const QVariant in = n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max()
                                ? QVariant(int(n))
                                : QVariant(n);
        for (const QVariant& v : {in, QVariant(n)}) {
            const QVariant got = bindValue(v, {"n", "数量", FieldKind::LargeInt});
            EXPECT_EQ(got.metaType(), QMetaType::fromType<qlonglong>());
            EXPECT_EQ(got.toLongLong(), n);
        }
    }
}

TEST(Binder, TextThatIsNoNumberNamesTheColumn) {
    for (FieldKind kind :
         {FieldKind::Integer, FieldKind::Float, FieldKind::Currency, FieldKind::Boolean, FieldKind::Date}) {
        try {
            bindValue(QStringLiteral("abc"), {"amt", "合同金额", kind});
            ADD_FAILURE() << "accepted for " << fieldKindName(kind).toStdString();
        } catch (const DbError& e) {
            // The message carries the caption, not the column name, and the rejected text.
            EXPECT_TRUE(e.message().contains(QStringLiteral("合同金额"))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QStringLiteral("abc")));
        }
    }
    // Integer takes "12.0" from the first test but refuses a real fraction.
    EXPECT_THROW(bindValue(QStringLiteral("1.5"), {"n", "数量", FieldKind::Integer}), DbError);
}

// A text column takes bytes that are UTF-8 text as that text, and refuses
// what it could not give back as given: bytes that are no UTF-8 text, and a
// zero character (the server would cut the text there).
TEST(Binder, TextColumnsRefuseWhatTheyCannotKeep) {
    // The bytes are the UTF-8 encoding of the expected text, so a Memo column decodes them to a
    // QString.
    EXPECT_EQ(bindValue(QByteArray("\xe5\x90\x88\xe5\x90\x8c"), {"c", "内容", FieldKind::Memo}),
              QVariant(QStringLiteral("合同")));
    // A zero byte inside bytes, a byte that is no UTF-8, and a QString holding a zero character.
    const QVariant refused[] = {QByteArray("a\0b", 3), QByteArray("\xff"),
                                QString(QStringLiteral("a") + QChar(0))};
    for (FieldKind kind : {FieldKind::Text, FieldKind::Memo})
        for (const QVariant& v : refused) {
            try {
                bindValue(v, {"c", "内容", kind});
                ADD_FAILURE() << "accepted " << v.toByteArray().toHex().toStdString();
            } catch (const DbError& e) {
                EXPECT_EQ(e.message(), QStringLiteral("[内容]的值含有不能作为文本保存的字符"));
            }
        }
    // A column's size counts characters, a pair of surrogates as one.
    const BindColumn two{"c", "内容", FieldKind::Text, 2};
    // Two emoji are four UTF-16 units but two characters, so they fit a size of 2. The number 12
    // becomes "12", also two.
    EXPECT_EQ(bindValue(QStringLiteral("😀😀"), two), QVariant(QStringLiteral("😀😀")));
    EXPECT_EQ(bindValue(12, two), QVariant(QStringLiteral("12")));
    // "合同号" and the text of 123 are three characters each, one over the size.
    for (const QVariant& v : {QVariant(QStringLiteral("合同号")), QVariant(123)})
        EXPECT_THROW(bindValue(v, two), DbError) << v.toString().toStdString();
}
