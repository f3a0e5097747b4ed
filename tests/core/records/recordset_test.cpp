/*
 * Tests for the record set: value conversion into each field kind, the bookmark-based fast path,
 * field names, the cursor, editing, deletion, column storage, copies, sort, filter, locate,
 * clones, and currency text. Most tests either build a set with RecordSet::create or use the
 * People fixture. They then write cells either through the cursor (append/setValue/post) or by
 * bookmark (appendRow/setCell*), and read them back in view order through bookmarkAt. The
 * fixture's six rows include a null city and a null amount, and the sort, filter and locate
 * expectations depend on those nulls. Each test makes its own sets, so no state is shared between
 * tests.
 */
#include "core/records/recorddata.h"
#include "core/records/recordset.h"
#include "core/text/textorder.h"

#include <cmath>
#include <gtest/gtest.h>
#include <optional>

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

using namespace qv;

namespace {

// Builds the QString from UTF-8, so the Chinese and accented literals in the tests reach the set
// as the characters written.
QString s(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Six people; row order is id order. city 3 is null, amount of id 5 is null.
class People : public ::testing::Test {
protected:
    // Every row goes through the cursor path: append, setValue, post. Values are given in loose
    // forms (amount as text, born as a date parsed from ISO text), so the fixture itself depends
    // on setValue converting to the field kind. The field is declared "Name" but is set as "name",
    // which relies on name lookup ignoring case.
    void SetUp() override {
        rs = RecordSet::create({{"id", FieldKind::Integer},
                                {"Name", FieldKind::Text, 20},
                                {"city", FieldKind::Text, 20},
                                {"amount", FieldKind::Currency},
                                {"born", FieldKind::Date},
                                {"active", FieldKind::Boolean},
                                {"score", FieldKind::Float}});
        // A nullptr city or amount marks a cell that must stay null.
        struct Row {
            int id;
            const char* name;
            const char* city;
            const char* amount;
            const char* born;
            bool active;
            double score;
        };
        const Row rows[] = {
            {1, "alice", "Berlin", "10.50", "2001-05-03", true, 1.5},
            {2, "Bob", "berlin", "2.25", "1999-12-31", false, 3},
            {3, "carol", nullptr, "100", "2001-05-03", true, -2},
            {4, "O'Brien", "Paris", "0.0001", "2010-01-01", false, 0},
            {5, "张三", "北京", nullptr, "1985-07-15", true, 8.25},
            {6, "bob", "Paris", "2.25", "2001-05-04", true, 3},
        };
        for (const Row& r : rows) {
            rs->append();
            rs->setValue("id", r.id);
            rs->setValue("name", s(r.name));
            // Null() rather than empty text, so the cell is really null. The "city" sort and the
            // "<>" filter cases count on id 3 being the only null city.
            rs->setValue("city", r.city ? QVariant(s(r.city)) : Null());
            rs->setValue("amount", r.amount ? QVariant(QString::fromLatin1(r.amount)) : Null());
            rs->setValue("born", QDate::fromString(QString::fromLatin1(r.born), Qt::ISODate));
            rs->setValue("active", r.active);
            rs->setValue("score", r.score);
            // Each row is posted before the next append, so row order equals id order (1..6).
            rs->post();
        }
        // Leaves the cursor on id 1 at recNo 1, the bof state that the cursor test checks first.
        rs->first();
    }

    // The ids in view order.
    std::vector<int> ids(const RecordSet& r) const {
        // Reads the view (sort and filter applied) through bookmarkAt with a 0-based index, so
        // collecting the ids never moves the cursor or posts a pending edit.
        std::vector<int> out;
        const int f = r.fieldIndex("id");
        for (int i = 0; i < r.recordCount(); ++i)
            out.push_back(r.cellValue(r.bookmarkAt(i), f).toInt());
        return out;
    }
    int currentId() const { return rs->value("id").toInt(); }

    RecordSetPtr rs;
};

// ---- Values ----------------------------------------------------------------

struct ReadKindCase {
    FieldKind kind;
    QVariant in;
    QVariant out; // expected read-back; Null() for a null cell
};

class FieldValues : public ::testing::TestWithParam<ReadKindCase> {};

// One single-field set per case. The value is written through the cursor and posted, then read
// back. The metaType is compared as well as the value, so a right number in the wrong type (int
// against qlonglong) still fails.
TEST_P(FieldValues, ConvertToTheFieldKindAndReadBackInItsType) {
    const ReadKindCase& c = GetParam();
    auto rs = RecordSet::create({{"f", c.kind}});
    rs->append();
    rs->setValue(0, c.in);
    rs->post();
    const QVariant v = rs->value(0);
    EXPECT_EQ(v.metaType(), c.out.metaType()) << v.metaType().name();
    EXPECT_EQ(v, c.out) << v.toString().toStdString();
}

// Worked cases: Integer 2.5 reads 3. Currency keeps four decimals as a raw integer, so
// "1234.56785" gives raw 12345679, with the fifth decimal rounding up, and 0.1+0.2 gives exactly
// 3000 despite the double's error. Text given true reads "-1". A null QString into Text gives
// empty text, yet empty text into Integer gives null.
INSTANTIATE_TEST_SUITE_P(
    Kinds, FieldValues,
    ::testing::Values(
        ReadKindCase{FieldKind::Text, QString("abc"), QString("abc")},
        ReadKindCase{FieldKind::Text, QString(""), QString("")}, // empty text is not Null
        ReadKindCase{FieldKind::Text, QString(), QString("")}, ReadKindCase{FieldKind::Text, 42, QString("42")},
        ReadKindCase{FieldKind::Text, QDate(2024, 1, 31), QString("2024-01-31")},
        ReadKindCase{FieldKind::Text, true, QString("-1")},
        ReadKindCase{FieldKind::Memo, QString(4000, QChar(0x4E2D)), QString(4000, QChar(0x4E2D))},
        ReadKindCase{FieldKind::Integer, QString(" 17 "), 17}, ReadKindCase{FieldKind::Integer, 2.5, 3},
        ReadKindCase{FieldKind::Integer, QString(""), Null()}, // empty text empties a number
        ReadKindCase{FieldKind::Integer, QVariant(), Null()},
        ReadKindCase{FieldKind::Integer, QVariant(QMetaType::fromType<int>()), Null()}, // typed null from QtSql
        ReadKindCase{FieldKind::LargeInt, Q_INT64_C(9000000000), QVariant(qlonglong(9000000000))},
        ReadKindCase{FieldKind::SmallInt, -32768, -32768}, ReadKindCase{FieldKind::Word, 65535, 65535},
        ReadKindCase{FieldKind::Float, QString("1.25"), 1.25},
        ReadKindCase{FieldKind::Float, QVariant::fromValue(Currency::fromRaw(12345)), 1.2345},
        ReadKindCase{FieldKind::Currency, QString("1234.56785"),
                 QVariant::fromValue(Currency::fromRaw(12345679))},
        ReadKindCase{FieldKind::Currency, 0.1 + 0.2, QVariant::fromValue(Currency::fromRaw(3000))},
        ReadKindCase{FieldKind::Currency, 7, QVariant::fromValue(Currency::fromRaw(70000))},
        ReadKindCase{FieldKind::Bcd, QString("-0.5"), QVariant::fromValue(Currency::fromRaw(-5000))},
        ReadKindCase{FieldKind::Boolean, QString("True"), true}, ReadKindCase{FieldKind::Boolean, 0, false},
        ReadKindCase{FieldKind::Boolean, QString("-1"), true},
        ReadKindCase{FieldKind::Date, QString("2024-02-29"), QDate(2024, 2, 29)},
        ReadKindCase{FieldKind::Date, QDate(), Null()}, // an invalid date is how QtSql gives NULL
        ReadKindCase{FieldKind::DateTime, QDateTime(), Null()},
        ReadKindCase{FieldKind::Date, QDateTime(QDate(2024, 2, 29), QTime(13, 5)), QDate(2024, 2, 29)},
        ReadKindCase{FieldKind::Time, QString("23:59:58.250"), QTime(23, 59, 58, 250)},
        ReadKindCase{FieldKind::DateTime, QString("2024-03-01T08:30:00"),
                 QDateTime(QDate(2024, 3, 1), QTime(8, 30))},
        ReadKindCase{FieldKind::DateTime, QDate(2024, 3, 1), QDateTime(QDate(2024, 3, 1), QTime(0, 0))},
        ReadKindCase{FieldKind::Blob, QByteArray("\x00\x01\xff", 3), QByteArray("\x00\x01\xff", 3)},
        ReadKindCase{FieldKind::Blob, QByteArray(""), QByteArray("")}));

struct BadValue {
    FieldKind kind;
    QVariant in;
};
class FieldValueRefused : public ::testing::TestWithParam<BadValue> {};

// The field is declared "Amount" but set as "amount", and the message must quote the declared
// spelling. After the refused setValue, the post must still leave the cell null, so the bad value
// never reached it.
TEST_P(FieldValueRefused, NamesTheFieldAndLeavesTheCell) {
    auto rs = RecordSet::create({{"Amount", GetParam().kind}});
    rs->append();
    rs->post();
    try {
        rs->setValue("amount", GetParam().in);
        FAIL() << "accepted";
    } catch (const RecordSetError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("'Amount'"))) << e.message().toStdString();
    }
    rs->post();
    EXPECT_TRUE(rs->isNull(0));
}

// Refused cases: 3000000000 does not fit a 32-bit Integer, 40000 is above SmallInt, -1 is below
// Word, 2024-02-30 is no real date, 25:00 is no time, and an int is not accepted as a Blob.
INSTANTIATE_TEST_SUITE_P(Kinds, FieldValueRefused,
                         ::testing::Values(BadValue{FieldKind::Integer, QString("12abc")},
                                           BadValue{FieldKind::Integer, Q_INT64_C(3000000000)},
                                           BadValue{FieldKind::SmallInt, 40000},
                                           BadValue{FieldKind::Word, -1},
                                           BadValue{FieldKind::Currency, QString("1.2.3")},
                                           BadValue{FieldKind::Float, QDate(2024, 1, 1)},
                                           BadValue{FieldKind::Boolean, QString("maybe")},
                                           BadValue{FieldKind::Date, QString("2024-02-30")},
                                           BadValue{FieldKind::Time, QString("25:00")},
                                           BadValue{FieldKind::Blob, 5}));

struct TextCase {
    FieldKind kind;
    const char* text;
    QVariant out; // Null() when the text must be refused
};
// Lets gtest name a failing case by its kind name and text instead of a raw dump of the struct.
void PrintTo(const TextCase& c, std::ostream* os) {
    *os << fieldKindName(c.kind).toStdString() << " '" << c.text << "'";
}
class FastPathText : public ::testing::TestWithParam<TextCase> {};

// Works by bookmark on a row from appendRow, without the cursor. The returned flag must be false
// exactly when the expected value is Null(), and a refused text must leave the cell null.
TEST_P(FastPathText, ParsesDatabaseTextForTheKind) {
    const TextCase& c = GetParam();
    auto rs = RecordSet::create({{"f", c.kind}});
    const Bookmark b = rs->appendRow();
    const bool ok = rs->setCellText(b, 0, c.text);
    EXPECT_EQ(ok, !isNull(c.out));
    EXPECT_EQ(rs->cellValue(b, 0), c.out);
}

// Edges: "-2147483648" fits Integer but "2147483648" does not. "12.0" is taken as 12 while "x" is
// refused. Currency "-0.00005" rounds away from zero to raw -1, and "12." gives raw 120000.
// "t"/"f" are booleans. The "+08" DateTime is expected equal to a value built only from its
// written date and clock time. "24:00:00" is refused.
INSTANTIATE_TEST_SUITE_P(
    Kinds, FastPathText,
    ::testing::Values(TextCase{FieldKind::Text, "北京 Café", s("北京 Café")},
                      TextCase{FieldKind::Integer, "-2147483648", int(-2147483648LL)},
                      TextCase{FieldKind::Integer, "2147483648", Null()},
                      TextCase{FieldKind::LargeInt, "9223372036854775807", qlonglong(9223372036854775807LL)},
                      TextCase{FieldKind::Integer, "12.0", 12}, TextCase{FieldKind::Integer, "x", Null()},
                      TextCase{FieldKind::Float, "1e-3", 0.001},
                      TextCase{FieldKind::Currency, "123456789012.3456",
                               QVariant::fromValue(Currency::fromRaw(1234567890123456))},
                      TextCase{FieldKind::Currency, "-0.00005", QVariant::fromValue(Currency::fromRaw(-1))},
                      TextCase{FieldKind::Currency, "12.", QVariant::fromValue(Currency::fromRaw(120000))},
                      TextCase{FieldKind::Currency, "abc", Null()}, TextCase{FieldKind::Boolean, "t", true},
                      TextCase{FieldKind::Boolean, "f", false},
                      TextCase{FieldKind::Date, "2024-01-31", QDate(2024, 1, 31)},
                      TextCase{FieldKind::Date, "2024-01-32", Null()},
                      TextCase{FieldKind::Time, "10:11:12", QTime(10, 11, 12)},
                      TextCase{FieldKind::DateTime, "2024-01-31 10:11:12.5+08",
                               QDateTime(QDate(2024, 1, 31), QTime(10, 11, 12, 500))},
                      TextCase{FieldKind::DateTime, "2024-01-31 10:11:12",
                               QDateTime(QDate(2024, 1, 31), QTime(10, 11, 12))},
                      TextCase{FieldKind::DateTime, "2024-01-31", QDateTime(QDate(2024, 1, 31), QTime(0, 0))},
                      TextCase{FieldKind::DateTime, "2024-02-30 10:00:00", Null()},
                      TextCase{FieldKind::DateTime, "2024-01-31 24:00:00", Null()},
                      TextCase{FieldKind::Blob, "raw", QByteArray("raw")}));

TEST(RecordSetFastPath, TypedSettersAndNullsWithoutTheCursor) {
    auto rs = RecordSet::create({{"i", FieldKind::Integer},
                                 {"m", FieldKind::Currency},
                                 {"d", FieldKind::Float},
                                 {"t", FieldKind::Text}});
    // Room is reserved for three rows but only two are appended; the count after squeeze must
    // still be 2.
    rs->reserveRows(3);
    const Bookmark a = rs->appendRow();
    const Bookmark b = rs->appendRow();
    rs->setCellInt(a, 0, 7);
    rs->setCellCurrency(a, 1, 123456);
    rs->setCellDouble(a, 2, 2.5);
    rs->setCellText(a, 3, "");
    // A double into the Currency column: 0.1+0.2 must land as raw 3000, checked further down.
    rs->setCellDouble(b, 1, 0.1 + 0.2);
    rs->setCellBool(b, 3, true); // into text: the old variant's form
    EXPECT_EQ(rs->cellValue(b, 3), QVariant(QString("-1")));
    // The refused date must leave cell (b, 2) null, as the next line checks.
    EXPECT_THROW(rs->setCellDate(b, 2, QDate(2024, 1, 31)), RecordSetError); // no date into a float
    EXPECT_TRUE(rs->cellIsNull(b, 2));
    // squeeze must not change any cell, the cursor position or the count read after it.
    rs->squeeze();
    EXPECT_EQ(rs->recordCount(), 2);
    EXPECT_EQ(rs->recNo(), 1); // the first appended row became current
    EXPECT_EQ(rs->value(0), QVariant(7));
    EXPECT_EQ(rs->value(1).value<Currency>().raw(), 123456);
    EXPECT_EQ(rs->value(3), QVariant(QString(""))); // empty, not null
    EXPECT_FALSE(rs->value(3).toString().isNull()); // or QtSql would bind it as NULL
    EXPECT_TRUE(rs->cellIsNull(b, 0));
    EXPECT_EQ(rs->cellValue(b, 1).value<Currency>().raw(), 3000);
    // Each write below must throw: a bookmark never handed out, a field index past the four
    // fields, and 2^40, which is outside the 32-bit Integer range.
    EXPECT_THROW(rs->setCellInt(a + 100, 0, 1), RecordSetError);
    EXPECT_THROW(rs->setCellInt(a, 9, 1), RecordSetError);
    EXPECT_THROW(rs->setCellInt(a, 0, Q_INT64_C(1) << 40), RecordSetError);
}

TEST(RecordSetFields, NamesIgnoreCaseAndMustBeUnique) {
    auto rs = RecordSet::create({{"Rid", FieldKind::Integer}, {"名称", FieldKind::Text}});
    // fieldIndex ignores letter case and returns -1 for a missing name, whereas fieldByName throws
    // with the exact message checked below.
    EXPECT_EQ(rs->fieldIndex("RID"), 0);
    EXPECT_EQ(rs->fieldIndex(s("名称")), 1);
    EXPECT_EQ(rs->fieldIndex("x"), -1);
    try {
        rs->fieldByName("nope");
        FAIL();
    } catch (const RecordSetError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Field 'nope' not found"));
    }
    // Names equal up to case are refused when the set is created.
    EXPECT_THROW(RecordSet::create({{"a", FieldKind::Text}, {"A", FieldKind::Integer}}), RecordSetError);
    // Names of one length: letter case alone, and a sign that folds onto an ASCII letter.
    EXPECT_THROW(RecordSet::create({{"Hname", FieldKind::Text}, {"hNAMe", FieldKind::Text}}), RecordSetError);
    // U+212A (Kelvin sign) case-folds to 'k', so "pK" collides with "pk". The three checks put the
    // sign first or last and pair it with upper- or lower-case letters.
    EXPECT_THROW(RecordSet::create({{"pk", FieldKind::Text}, {s("p\u212A"), FieldKind::Text}}),
                 RecordSetError);
    EXPECT_THROW(RecordSet::create({{s("\u212Ap"), FieldKind::Text}, {"Kp", FieldKind::Text}}),
                 RecordSetError);
    EXPECT_THROW(RecordSet::create({{"kp", FieldKind::Text}, {s("\u212AP"), FieldKind::Text}}),
                 RecordSetError);
    // Among many names of one length the one duplicate is found, wherever it lies.
    FieldDefs wide;
    // f00..f99, zero-padded so all hundred names have the same length.
    for (int i = 0; i < 100; ++i)
        wide.append({QStringLiteral("f%1").arg(i, 2, 10, QLatin1Char('0')), FieldKind::Integer});
    EXPECT_NO_THROW(RecordSet::create(wide));
    // "F42" folds onto "f42", which sits in the middle of the list.
    wide.append({"F42", FieldKind::Text});
    EXPECT_THROW(RecordSet::create(wide), RecordSetError);
    // Same-length names that share most letters, or differ by '_' against '@', must stay distinct.
    const auto distinct = RecordSet::create({{"hname", FieldKind::Text},
                                             {"hcode", FieldKind::Text},
                                             {"h_ame", FieldKind::Text},
                                             {"h@ame", FieldKind::Text}});
    EXPECT_EQ(distinct->fieldIndex("HCODE"), 1);
    EXPECT_EQ(distinct->fieldIndex("H@AME"), 3);
    // A same-length name ending in the Kelvin sign matches no field here, since none ends in "k".
    EXPECT_EQ(distinct->fieldIndex(s("hcod\u212A")), -1);
}

TEST_F(People, FieldHandlesReadNullsAsEmptyAndConvert) {
    // recNo is 1-based, so 3 is carol, whose city is null; asString then gives a null QString.
    rs->setRecNo(3); // carol: city null
    EXPECT_EQ(rs->fieldByName("CITY").asString(), QString());
    // "100" is stored as raw 1000000 (four decimals), and asString gives it back without trailing
    // zeros.
    EXPECT_EQ(rs->fieldByName("amount").asCurrency().raw(), 1000000);
    EXPECT_EQ(rs->fieldByName("amount").asString(), QStringLiteral("100"));
    EXPECT_EQ(rs->fieldByName("born").asString(), QStringLiteral("2001-05-03"));
    EXPECT_EQ(rs->fieldByName("born").asDateTime(), QDateTime(QDate(2001, 5, 3), QTime(0, 0)));
    // Through a handle a Boolean reads "True", while a boolean written into a Text cell reads
    // "-1".
    EXPECT_EQ(rs->fieldByName("active").asString(), QStringLiteral("True"));
    EXPECT_EQ(rs->fieldByName("score").asInteger(), -2);
    rs->setRecNo(5); // 张三: amount null
    // A null amount reads as 0.0 and false through the handle; it is not an error.
    EXPECT_EQ(rs->fieldByName("amount").asFloat(), 0.0);
    EXPECT_FALSE(rs->fieldByName("amount").asBoolean());
    Field name = rs->fieldByName("name");
    // name() gives the declared spelling "Name" even though the handle was fetched as "name".
    EXPECT_EQ(name.name(), QStringLiteral("Name"));
    // setValue starts an edit, and clear then leaves null as the pending value; post writes that
    // null.
    name.setValue(QStringLiteral("李四"));
    name.clear();
    rs->post();
    EXPECT_TRUE(rs->isNull(name.index()));
}

// ---- Cursor ------------------------------------------------------------------

TEST_F(People, CursorWalksWithBofAndEof) {
    EXPECT_TRUE(rs->bof());
    EXPECT_FALSE(rs->eof());
    std::vector<int> seen;
    while (!rs->eof()) {
        seen.push_back(currentId());
        rs->next();
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5, 6}));
    // next on the last row sets eof without moving, so recNo stays 6.
    EXPECT_EQ(rs->recNo(), 6); // stays on the last row
    seen.clear();
    rs->last();
    while (!rs->bof()) {
        seen.push_back(currentId());
        rs->prior();
    }
    EXPECT_EQ(seen, (std::vector<int>{6, 5, 4, 3, 2, 1}));

    rs->first();
    // moveBy returns the steps actually taken. From row 1 by 3 it reaches row 4. By 10 it takes
    // only 2 steps, reaching row 6 with eof set. By -10 it takes 5 steps back to row 1 with bof
    // set.
    EXPECT_EQ(rs->moveBy(3), 3);
    EXPECT_EQ(rs->recNo(), 4);
    EXPECT_FALSE(rs->bof() || rs->eof());
    EXPECT_EQ(rs->moveBy(10), 2);
    EXPECT_TRUE(rs->eof());
    EXPECT_EQ(rs->moveBy(-10), -5);
    EXPECT_TRUE(rs->bof());
    EXPECT_FALSE(rs->eof());
    EXPECT_TRUE(rs->setRecNo(5));
    EXPECT_EQ(currentId(), 5);
    // A row number past the count returns false and leaves the cursor on row 5.
    EXPECT_FALSE(rs->setRecNo(7));
    EXPECT_EQ(rs->recNo(), 5);
}

TEST(RecordSetCursor, EmptySetIsBofAndEof) {
    auto rs = RecordSet::create({{"a", FieldKind::Integer}});
    EXPECT_TRUE(rs->bof() && rs->eof());
    // recNo 0 and NoBookmark mean there is no current row; value() then gives null instead of
    // throwing.
    EXPECT_EQ(rs->recNo(), 0);
    EXPECT_EQ(rs->bookmark(), NoBookmark);
    EXPECT_TRUE(isNull(rs->value(0)));
    rs->next();
    EXPECT_TRUE(rs->bof() && rs->eof());
    // Editing, deleting or writing with no current row throws.
    EXPECT_THROW(rs->edit(), RecordSetError);
    EXPECT_THROW(rs->deleteRecord(), RecordSetError);
    EXPECT_THROW(rs->setValue(0, 1), RecordSetError);
}

// ---- Editing ------------------------------------------------------------------

TEST_F(People, EditPostCancelAndMovingPosts) {
    // The pending value reads back before post, and cancel restores the stored one.
    rs->setRecNo(2);
    rs->edit();
    rs->setValue("name", "Robert");
    EXPECT_EQ(rs->value("name"), QVariant("Robert")); // the pending value reads back
    rs->cancel();
    EXPECT_EQ(rs->value("name"), QVariant("Bob"));

    // setValue in Browse state starts the edit itself, and next() posts it.
    rs->setValue("name", "Robert"); // starts an edit by itself
    EXPECT_EQ(rs->state(), EditState::Edit);
    rs->next(); // moving posts
    EXPECT_EQ(rs->state(), EditState::Browse);
    rs->prior();
    EXPECT_EQ(rs->value("name"), QVariant("Robert"));
    // The posted edit changes only the name; bob's other cells stay as they were.
    EXPECT_EQ(rs->value("city"), QVariant("berlin"));
}

TEST_F(People, InsertGoesBeforeTheCurrentRowAndAppendAtTheEnd) {
    rs->setRecNo(3);
    rs->insert();
    rs->setValue("id", 30);
    // A pending insert is not counted until it is posted.
    EXPECT_EQ(rs->recordCount(), 6);
    rs->post();
    // The posted row takes recNo 3, and carol moves to 4.
    EXPECT_EQ(rs->recNo(), 3);
    EXPECT_EQ(currentId(), 30);
    EXPECT_TRUE(rs->isNull(rs->fieldIndex("name")));

    rs->append();
    rs->setValue("id", 70);
    // Cancelling a pending append drops the row and returns the cursor to the row it left (id 30).
    rs->cancel();
    EXPECT_EQ(rs->recordCount(), 7);
    EXPECT_EQ(currentId(), 30);

    rs->append();
    rs->setValue("id", 70);
    // first() posts the pending append, which stays at the end of the row order.
    rs->first(); // moving posts the new row
    EXPECT_EQ(ids(*rs), (std::vector<int>{1, 2, 30, 3, 4, 5, 6, 70}));
}

TEST_F(People, DeleteMovesToTheNextRowOrTheNewLast) {
    rs->setRecNo(2);
    // After deleting Bob, the next row (id 3) becomes current; deleting the last row makes the new
    // last row (id 5) current.
    rs->deleteRecord();
    EXPECT_EQ(currentId(), 3);
    rs->last();
    rs->deleteRecord();
    EXPECT_EQ(currentId(), 5);
    EXPECT_EQ(ids(*rs), (std::vector<int>{1, 3, 4, 5}));
    rs->deleteAll();
    EXPECT_EQ(rs->recordCount(), 0);
    EXPECT_TRUE(rs->bof() && rs->eof());
}

// Several rows at once leave as deleteRecord() one by one would take them:
// from the current row on, the row after them current, a clone losing them
// too, a pending insert only cancelled, and no more than the rows there are.
TEST_F(People, DeletingSeveralRowsTakesThemFromTheCurrentOn) {
    // The clone is taken before the deletion, to show that both share the same rows.
    const RecordSetPtr other = rs->clone();
    rs->setRecNo(2);
    // From recNo 2, three rows go (ids 2, 3, 4), and id 5 becomes current.
    rs->deleteRecords(3);
    EXPECT_EQ(currentId(), 5);
    EXPECT_EQ(ids(*rs), (std::vector<int>{1, 5, 6}));
    EXPECT_EQ(ids(*other), (std::vector<int>{1, 5, 6}));
    rs->first();
    rs->append();
    // Traced: the rows are 1, 5, 6 with an append pending. Afterwards only id 1 is gone, so
    // cancelling the pending row uses one of the two and one row is deleted from where the cursor
    // returns.
    rs->deleteRecords(2);
    EXPECT_EQ(ids(*rs), (std::vector<int>{5, 6}));
    EXPECT_EQ(currentId(), 5);
    rs->last();
    // Only one row lies from the last row on, so asking for 5 deletes just id 6.
    rs->deleteRecords(5);
    EXPECT_EQ(ids(*rs), (std::vector<int>{5}));
    EXPECT_EQ(currentId(), 5);
    // A count of zero deletes nothing.
    rs->deleteRecords(0);
    EXPECT_EQ(rs->recordCount(), 1);
}

TEST(RecordSetBookmarks, AreNeverReusedAfterTheRowsAreEmptied) {
    auto rs = RecordSet::create({{"a", FieldKind::Text}});
    const Bookmark first = rs->appendRow();
    rs->deleteAll();
    const Bookmark second = rs->appendRow();
    EXPECT_NE(first, second);
    // After deleteAll and a new append, the old bookmark is neither valid nor reachable.
    EXPECT_FALSE(rs->bookmarkValid(first));
    EXPECT_FALSE(rs->gotoBookmark(first));
    EXPECT_TRUE(rs->bookmarkValid(second));
}

TEST(RecordSetText, OverwritingTextManyTimesKeepsEveryValue) {
    // Enough rewrites to make the column's text storage compact itself several times.
    auto rs = RecordSet::create({{"k", FieldKind::Integer}, {"t", FieldKind::Memo}});
    std::vector<Bookmark> rows;
    for (int i = 0; i < 50; ++i) {
        rows.push_back(rs->appendRow());
        rs->setCellInt(rows.back(), 0, i);
    }
    // Forty rounds write 2000 repeated letters plus the row index into each memo. The letter
    // shifts every round, so each write differs from the last, and round 39 decides the expected
    // text.
    for (int round = 0; round < 40; ++round)
        for (int i = 0; i < 50; ++i)
            rs->setCellValue(rows[i], 1,
                             QString(QString(2000, QChar(u'a' + (round + i) % 26)) + QString::number(i)));
    // A null is written after all the rewrites; only row 7 must read null.
    rs->setCellNull(rows[7], 1);
    for (int i = 0; i < 50; ++i) {
        if (i == 7) {
            EXPECT_TRUE(rs->cellIsNull(rows[i], 1));
            continue;
        }
        EXPECT_EQ(rs->cellValue(rows[i], 1).toString(),
                  QString(2000, QChar(u'a' + (39 + i) % 26)) + QString::number(i));
    }
}

// Columns grow from a cell kept inside the column to the heap and to a
// mapping of their own without losing or clearing a cell; null cells stay
// null however their storage moved; emptied and squeezed rows give their
// room back and the set fills again.
TEST(RecordSetStorage, ColumnsKeepEveryCellWhileTheyGrow) {
    auto rs = RecordSet::create({{"i", FieldKind::Integer},
                                 {"m", FieldKind::Currency},
                                 {"t", FieldKind::Text},
                                 {"b", FieldKind::Boolean}});
    constexpr int rows = 70000; // past the size where a column moves into a mapping of its own
    // The text is repeated one to three times, so the lengths vary from row to row.
    const auto text = [](int r) { return QStringLiteral("第%1行").arg(r).repeated(1 + r % 3); };
    // Each column gets its own null pattern (every third, fifth, seventh row, and the odd rows for
    // b), so nulls fall in different places in each column.
    const auto fill = [&](int from, int to) {
        for (int r = from; r < to; ++r) {
            const Bookmark b = rs->appendRow();
            if (r % 3 != 0) rs->setCellInt(b, 0, r);
            if (r % 5 != 0) rs->setCellCurrency(b, 1, qint64(r) * 10001);
            if (r % 7 != 0) rs->setCellValue(b, 2, text(r));
            if (r % 2 == 0) rs->setCellBool(b, 3, r % 4 == 0);
        }
    };
    const auto check = [&](int from, int to) {
        int bad = 0;
        for (int r = from; r < to && bad < 5; ++r) {
            // The view index is r - from. The set always starts at index 0, even after deleteAll.
            const Bookmark b = rs->bookmarkAt(r - from);
            const bool ok =
                rs->cellIsNull(b, 0) == (r % 3 == 0) && (r % 3 == 0 || rs->cellValue(b, 0).toInt() == r) &&
                rs->cellIsNull(b, 1) == (r % 5 == 0) &&
                (r % 5 == 0 || rs->cellValue(b, 1).value<Currency>().raw() == qint64(r) * 10001) &&
                rs->cellIsNull(b, 2) == (r % 7 == 0) &&
                (r % 7 == 0 || rs->cellValue(b, 2).toString() == text(r)) &&
                rs->cellIsNull(b, 3) == (r % 2 != 0) &&
                (r % 2 != 0 || rs->cellValue(b, 3).toBool() == (r % 4 == 0));
            // Reporting stops after five bad rows, so one broken column does not flood the output;
            // the comma puts ++bad in the same if.
            if (!ok) ADD_FAILURE() << "row " << r, ++bad;
        }
    };
    // One row is written first, then the rest, so the step from a single cell to growth is checked
    // on its own.
    fill(0, 1);
    check(0, 1);
    fill(1, rows);
    check(0, rows);
    // squeeze must keep all 70000 rows exactly.
    rs->squeeze();
    check(0, rows);
    // Cells cleared, written again and taken back to null in grown storage.
    const Bookmark last = rs->bookmarkAt(rows - 1);
    // On the last row, the text cell is cleared and then written again in grown storage.
    rs->setCellNull(last, 2);
    rs->setCellValue(last, 2, text(rows - 1));
    EXPECT_EQ(rs->cellValue(last, 2).toString(), text(rows - 1));
    // A copy must carry every row.
    EXPECT_EQ(rs->copy()->recordCount(), rows);
    rs->deleteAll();
    EXPECT_EQ(rs->recordCount(), 0);
    // After deleteAll the set fills and reads back again.
    fill(0, 100);
    check(0, 100);
}

// The small sets keep their first cells and their first bytes of text in the
// columns themselves: every kind of cell reads back what was written, at the
// edge of that room and past it, when the set grows out of it, when another
// field moves the columns, and in a copy.
TEST(RecordSetStorage, SmallSetsReadBackEveryCellFromTheRoomInTheirColumns) {
    // A text exactly as long as ByteArena::InlineBlock. The value lists use it at that edge and
    // one character past it.
    const QString room(int(ByteArena::InlineBlock), QLatin1Char('x'));
    // One row's values, as written and as read back (Null(): a null cell).
    const QVariantList values[] = {
        {1, qlonglong(1), 0.5, QVariant::fromValue(Currency::fromRaw(1)), true, QStringLiteral("hname"),
         QStringLiteral("remark"), QByteArray("b")},
        {std::numeric_limits<int>::max(), std::numeric_limits<qlonglong>::max(), -1e300,
         QVariant::fromValue(Currency::fromRaw(std::numeric_limits<qint64>::max())), false,
         s("北京华夏恒通科技发展有限公司第五百分公司"), s("华北"), QByteArray(3, '\0')},
        {std::numeric_limits<int>::min(), std::numeric_limits<qlonglong>::min(), 0.0,
         QVariant::fromValue(Currency::fromRaw(std::numeric_limits<qint64>::min())), Null(), QString(""),
         room, QByteArray(int(ByteArena::InlineBlock), 'y')},
        {Null(), Null(), Null(), Null(), true, Null(), QString(room + QLatin1Char('x')),
         QByteArray(int(ByteArena::InlineBlock) + 1, 'z')},
        {7, qlonglong(-7), 1e-300, QVariant::fromValue(Currency::fromRaw(-123456789)), false,
         QString(300, QChar(0x4E2D)), Null(), Null()},
    };
    // The field order matches the value lists: index 6 is the memo, which the rewrite below
    // targets.
    const FieldDefs fields{{"i", FieldKind::Integer},  {"l", FieldKind::LargeInt}, {"f", FieldKind::Float},
                           {"m", FieldKind::Currency}, {"b", FieldKind::Boolean},  {"t", FieldKind::Text},
                           {"memo", FieldKind::Memo},  {"blob", FieldKind::Blob}};
    // Null expectations are checked with isNull only, since a typed null need not equal Null().
    // All other cells are compared by value.
    const auto expectRows = [&](const RecordSet& rs, int rows, const char* when) {
        ASSERT_EQ(rs.recordCount(), rows) << when;
        for (int r = 0; r < rows; ++r) {
            // The rows cycle through the five value lists.
            const QVariantList& row = values[r % std::size(values)];
            for (int f = 0; f < fields.size(); ++f) {
                const QVariant got = rs.cellValue(rs.bookmarkAt(r), f);
                if (isNull(row[f]))
                    EXPECT_TRUE(isNull(got)) << when << " row " << r << " field " << f;
                else
                    EXPECT_EQ(got, row[f]) << when << " row " << r << " field " << f;
            }
        }
    };
    // One row (the room of every column), eight (a bag's), nine and seventeen (past it).
    for (const int rows : {1, 2, 5, 8, 9, 17}) {
        SCOPED_TRACE(rows);
        auto rs = RecordSet::create(fields);
        for (int r = 0; r < rows; ++r) {
            const Bookmark b = rs->appendRow();
            const QVariantList& row = values[r % std::size(values)];
            for (int f = 0; f < fields.size(); ++f)
                rs->setCellValue(b, f, row[f]);
        }
        expectRows(*rs, rows, "written");
        expectRows(*rs->copy(), rows, "copied");
        // A field added after the others moves every column to new room.
        auto keys = RecordSet::create({{"k", FieldKind::Integer}, {"v", FieldKind::Text}});
        // The lookup field is added after the rows exist; the rows must then still read back as
        // written.
        rs->addLookupField(QStringLiteral("seen"), LookupDef{"i", keys, "k", "v"});
        expectRows(*rs, rows, "moved");
        const Bookmark first = rs->bookmarkAt(0);
        // The memo of the first row is rewritten to the edge-sized text and then back to "remark".
        rs->setCellValue(first, 6, room);
        rs->setCellValue(first, 6, values[0][6]);
        expectRows(*rs, rows, "rewritten");
    }
}

// A copy of every row in row order is taken a column at a time; it holds what
// a copy taken row by row (of a set with a row deleted) holds: every kind of
// cell at its limits, empty and null text, Chinese text and texts past the
// room a column holds itself; a search finds in it what it holds; and it goes
// on as a set of its own.
TEST(RecordSetStorage, CopiesTakenWholeHoldWhatCopiesTakenRowByRowHold) {
    const FieldDefs fields{{"i", FieldKind::Integer},  {"l", FieldKind::LargeInt}, {"f", FieldKind::Float},
                           {"m", FieldKind::Currency}, {"b", FieldKind::Boolean},  {"d", FieldKind::Date},
                           {"t", FieldKind::Text},     {"memo", FieldKind::Memo},  {"blob", FieldKind::Blob}};
    const QVariantList rows[] = {
        {std::numeric_limits<int>::max(), std::numeric_limits<qlonglong>::min(), -1e300,
         QVariant::fromValue(Currency::fromRaw(std::numeric_limits<qint64>::max())), true, QDate(1, 1, 1),
         s("北京华夏恒通科技发展有限公司"), QString(300, QChar(0x6587)), QByteArray(3, '\0')},
        {Null(), Null(), Null(), Null(), Null(), Null(), Null(), Null(), Null()},
        {std::numeric_limits<int>::min(), qlonglong(0), 0.25,
         QVariant::fromValue(Currency::fromRaw(std::numeric_limits<qint64>::min())), false,
         QDate(9999, 12, 31), QString(""), Null(), QByteArray("b")},
        {0, std::numeric_limits<qlonglong>::max(), 1e-300, QVariant::fromValue(Currency::fromRaw(-1)), true,
         Null(), QString(70, QLatin1Char('x')), Null(), Null()},
    };
    // With withDeleted, after the all-null row an extra row holding "gone" is appended, made
    // current (setRecNo to the count) and deleted. byRow's copy therefore has to pass over a
    // deleted row.
    const auto fill = [&](RecordSet& rs, bool withDeleted) {
        for (const QVariantList& row : rows) {
            const Bookmark b = rs.appendRow();
            for (int f = 0; f < fields.size(); ++f)
                rs.setCellValue(b, f, row[f]);
            if (withDeleted && &row == &rows[1]) {
                rs.setCellValue(rs.appendRow(), 6, QStringLiteral("gone"));
                rs.setRecNo(rs.recordCount());
                rs.deleteRecord();
            }
        }
    };
    const auto expectSame = [&](const RecordSet& a, const RecordSet& b, const char* when) {
        ASSERT_EQ(a.recordCount(), b.recordCount()) << when;
        for (int r = 0; r < a.recordCount(); ++r)
            for (int f = 0; f < fields.size(); ++f) {
                const QVariant x = a.cellValue(a.bookmarkAt(r), f), y = b.cellValue(b.bookmarkAt(r), f);
                EXPECT_EQ(isNull(x), isNull(y)) << when << " row " << r << " field " << f;
                if (!isNull(x)) {
                    EXPECT_EQ(x, y) << when << " row " << r << " field " << f;
                }
            }
    };
    auto whole = RecordSet::create(fields);
    auto byRow = RecordSet::create(fields);
    fill(*whole, false);
    fill(*byRow, true);
    // whole has no deleted rows, so its copy is the one the comment above calls a copy taken
    // whole.
    const RecordSetPtr wholeCopy = whole->copy();
    const RecordSetPtr byRowCopy = byRow->copy();
    expectSame(*whole, *wholeCopy, "copied whole");
    // Both copies must agree cell for cell, nulls included.
    expectSame(*byRowCopy, *wholeCopy, "copied row by row");
    // What a search knows of a column came along too.
    EXPECT_TRUE(wholeCopy->locate(QStringLiteral("t"), QString(70, QLatin1Char('x'))));
    EXPECT_EQ(wholeCopy->recNo(), 4);
    // '*' is a wildcard, and only the fourth row's text holds ten x's in a row.
    wholeCopy->setFilter(QStringLiteral("t LIKE '*xxxxxxxxxx*'"));
    EXPECT_EQ(wholeCopy->recordCount(), 1);
    wholeCopy->setFilter(QString());

    // The copies go on alike, and their sets stay as they were.
    for (const RecordSetPtr& copy : {wholeCopy, byRowCopy}) {
        // Writes into each copy: text, a long Chinese memo, and an appended row with a 300-byte
        // blob. Both copies must change alike.
        copy->setCellValue(copy->bookmarkAt(0), 6, QStringLiteral("changed"));
        copy->setCellValue(copy->bookmarkAt(2), 7, s("长文本").repeated(40));
        const Bookmark b = copy->appendRow();
        copy->setCellValue(b, 7, QStringLiteral("more"));
        copy->setCellValue(b, 8, QByteArray(300, 'z'));
        copy->setCellValue(b, 0, 5);
    }
    expectSame(*byRowCopy, *wholeCopy, "written after");
    // The originals are untouched by the writes and still equal to each other.
    expectSame(*whole, *byRow->copy(), "originals");
    EXPECT_EQ(whole->cellValue(whole->bookmarkAt(0), 6).toString(), s("北京华夏恒通科技发展有限公司"));
    expectSame(*wholeCopy->copy(), *wholeCopy, "copied again");
    // Emptying a copy leaves its source's row count as it was.
    wholeCopy->deleteAll();
    EXPECT_EQ(whole->recordCount(), int(std::size(rows)));
    // A copy of an empty set is empty.
    const RecordSetPtr empty = RecordSet::create(fields)->copy();
    EXPECT_EQ(empty->recordCount(), 0);
}

// A list of fields is checked for names whenever a set is made of it, unless
// it is the very list a set was made of before: a copy changed since, a list
// made anew, and lists among many others are checked each; a list with a
// lookup field does not keep its looked-in set alive.
TEST(RecordSetFields, EveryOtherListOfFieldsIsCheckedForItsNames) {
    FieldDefs defs{{"id", FieldKind::Integer}, {"name", FieldKind::Text}, {"city", FieldKind::Text}};
    ASSERT_NO_THROW(RecordSet::create(defs));
    // The same list given again is accepted.
    ASSERT_NO_THROW(RecordSet::create(defs)); // the same list again
    FieldDefs changed = defs;
    // The edited copy now has "NAME" beside "name", which must be refused even though it came from
    // an accepted list.
    changed[2].name = QStringLiteral("NAME");
    EXPECT_THROW(RecordSet::create(changed), RecordSetError);
    // A blank name is refused.
    changed[2].name = QStringLiteral(" ");
    EXPECT_THROW(RecordSet::create(changed), RecordSetError);
    FieldDefs longer = defs;
    longer.append({"ID", FieldKind::Text});
    EXPECT_THROW(RecordSet::create(longer), RecordSetError);
    // Each round interleaves other lists, both good and bad, before reusing defs, which must be
    // accepted every time.
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 6; ++i)
            ASSERT_NO_THROW(RecordSet::create({{QStringLiteral("f%1").arg(i), FieldKind::Integer}}));
        EXPECT_THROW(RecordSet::create({{"a", FieldKind::Text}, {"A", FieldKind::Integer}}), RecordSetError);
        EXPECT_NO_THROW(RecordSet::create(defs));
    }

    // A weak_ptr watches the looked-in set without keeping it alive.
    std::weak_ptr<RecordSet> lookedIn;
    {
        auto keys = RecordSet::create({{"k", FieldKind::Integer}, {"v", FieldKind::Text}});
        lookedIn = keys;
        FieldDefs withLookup = defs;
        withLookup.append(lookupFieldDef(QStringLiteral("seen"), LookupDef{"id", keys, "k", "v"}));
        ASSERT_NO_THROW(RecordSet::create(withLookup));
    }
    // The set of keys is gone once its scope ends, so neither the list nor the made set held it.
    EXPECT_TRUE(lookedIn.expired());
}

// Texts of every size a cell's place can describe come back whole: empty, one
// byte, the largest that shares a block, the smallest that gets a block of its
// own, one longer than a short length can say, and enough mid-sized ones to
// fill blocks past the largest block size; also after rewrites that make the
// column compact its storage, and through a search that passes by texts
// shorter than what it looks for.
TEST(RecordSetText, TextsOfEverySizeComeBackWhole) {
    auto rs = RecordSet::create({{"k", FieldKind::Integer}, {"t", FieldKind::Memo}});
    const std::size_t large = ByteArena::LargeValue;
    std::vector<std::size_t> sizes = {0, 1, large, large + 1, ByteArena::OwnBlock + 7, 3};
    for (int i = 0; i < 70; ++i) // 70 x 200 KiB: past two blocks of the largest size
        sizes.push_back(200000 + std::size_t(i));
    // The letter comes from salt % 26, and a 'Z' sits in the middle of every text of two
    // characters or more.
    const auto text = [](std::size_t n, int salt) {
        QByteArray b(qsizetype(n), char('a' + salt % 26));
        if (n >= 2) b[qsizetype(n / 2)] = 'Z'; // one mark inside every text of two bytes or more
        return QString::fromLatin1(b);
    };
    std::vector<Bookmark> rows;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        rows.push_back(rs->appendRow());
        rs->setCellInt(rows.back(), 0, int(i));
        rs->setCellValue(rows.back(), 1, text(sizes[i], int(i)));
    }
    const auto check = [&](int salt) {
        for (std::size_t i = 0; i < sizes.size(); ++i)
            ASSERT_EQ(rs->cellValue(rows[i], 1).toString(), text(sizes[i], int(i) + salt))
                << "size " << sizes[i];
    };
    check(0);
    // Rewrites of the large texts: their old bytes are counted free and given back.
    for (int round = 1; round <= 3; ++round)
        for (std::size_t i = 2; i < 5; ++i)
            rs->setCellValue(rows[i], 1, text(sizes[i], int(i) + round * 26));
    // The rewrites used salt i + round*26, which is the same letter at the same length, so
    // check(0) must still hold after the storage turned over.
    check(0);
    // Every text of two or more characters carries the 'Z'. Only the sizes 0 and 1 drop out.
    rs->setFilter(QStringLiteral("t LIKE '*Z*'"));
    EXPECT_EQ(rs->recordCount(), int(sizes.size()) - 2); // all but the empty and the one-byte text
    rs->setFilter(QString());
}

// ---- Bookmarks, sort and filter ------------------------------------------------------

TEST_F(People, BookmarksSurviveSortAndFilter) {
    rs->setRecNo(4);
    const Bookmark obrien = rs->bookmark();
    rs->setRecNo(2);
    const Bookmark bob = rs->bookmark();

    // Changing the sort keeps the current row (bob, id 2) current.
    rs->setSort("name DESC");
    EXPECT_EQ(currentId(), 2); // the current row stays current
    ASSERT_TRUE(rs->gotoBookmark(obrien));
    EXPECT_EQ(currentId(), 4);
    // A negative result means the first bookmark comes before the second in the view.
    EXPECT_LT(rs->compareBookmarks(obrien, bob), 0); // O'Brien sorts before bob descending

    rs->setFilter("city = 'paris'");
    // Filtered and sorted by name DESC, the view is O'Brien then bob, so the cursor on id 4 is at
    // recNo 1.
    EXPECT_EQ(rs->recNo(), 1);
    EXPECT_TRUE(rs->gotoBookmark(obrien));
    EXPECT_FALSE(rs->bookmarkValid(bob));
    EXPECT_FALSE(rs->gotoBookmark(bob));
    EXPECT_EQ(currentId(), 4);
    EXPECT_GT(rs->compareBookmarks(bob, obrien), 0); // a hidden row orders after shown ones

    // setFiltered(false) shows all rows but keeps the filter text; setFiltered(true) shows the two
    // again.
    rs->setFiltered(false);
    EXPECT_EQ(rs->recordCount(), 6);
    EXPECT_EQ(rs->filter(), QStringLiteral("city = 'paris'"));
    rs->setFiltered(true);
    EXPECT_EQ(rs->recordCount(), 2);
    // Clearing both restores row order, and bob's bookmark is valid again at recNo 2.
    rs->setFilter("");
    rs->setSort("");
    EXPECT_EQ(ids(*rs), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_TRUE(rs->gotoBookmark(bob));
    EXPECT_EQ(rs->recNo(), 2);
}

struct SortCase {
    const char* sort;
    std::vector<int> ids;
};
void PrintTo(const SortCase& c, std::ostream* os) {
    *os << '"' << c.sort << '"';
}
class PeopleSort : public People, public ::testing::WithParamInterface<SortCase> {};

TEST_P(PeopleSort, OrdersStablyWithNullsFirstAndTextInTheTextOrder) {
    // The sort strings are UTF-8 literals, so they go through fromUtf8.
    rs->setSort(QString::fromUtf8(GetParam().sort));
    EXPECT_EQ(ids(*rs), GetParam().ids);
}

// Traces: "amount" puts the null (5) first, then 0.0001 (4), the tied 2.25s in row order (2, 6),
// 10.50 (1) and 100 (3). DESC reverses the keys but keeps ties in row order (2 before 6) and puts
// the null last. "city" gives null, 北京, berlin, Berlin, Paris, Paris. In "active, score", false
// comes before true.
INSTANTIATE_TEST_SUITE_P(
    Cases, PeopleSort,
    ::testing::Values(
        SortCase{"name", {5, 1, 6, 2, 3, 4}}, // 张三, alice, bob, Bob (case breaks the tie), carol, O'Brien
        SortCase{"name DESC", {4, 3, 2, 6, 1, 5}}, SortCase{"city", {3, 5, 2, 1, 4, 6}}, // null first
        SortCase{"city desc", {4, 6, 1, 2, 5, 3}}, SortCase{"  amount  ASC ,id  DESC ", {5, 4, 6, 2, 1, 3}},
        SortCase{"[born], [score] desc", {5, 2, 1, 3, 6, 4}}, SortCase{"active, score", {4, 2, 3, 1, 6, 5}},
        SortCase{"born,name", {5, 2, 1, 3, 6, 4}}, SortCase{"amount", {5, 4, 2, 6, 1, 3}},
        SortCase{"amount DESC", {3, 1, 2, 6, 4, 5}}, SortCase{"born desc", {4, 6, 1, 3, 2, 5}}));

TEST(RecordSetSort, TextsEqualInTheirFirstBytesStillSortFully) {
    auto rs = RecordSet::create({{"t", FieldKind::Text}, {"n", FieldKind::Integer}});
    const char* texts[] = {"Contract-0002",        "contract-0001", "CONTRACT-0003", "合同编号甲乙丙丁戊二",
                           "合同编号甲乙丙丁戊一", "Contract-000",  "contract-0001"};
    for (int i = 0; i < 7; ++i) {
        const Bookmark b = rs->appendRow();
        rs->setCellText(b, 0, texts[i]);
        rs->setCellInt(b, 1, i);
    }
    auto order = [&] {
        std::vector<int> out;
        for (int i = 0; i < rs->recordCount(); ++i)
            out.push_back(rs->cellValue(rs->bookmarkAt(i), 1).toInt());
        return out;
    };
    rs->setSort("t");
    // Traced: the two Chinese texts come first, then "Contract-000" (5) as the shorter prefix,
    // then the two equal texts in row order (1, 6), then 0 and 2.
    EXPECT_EQ(order(), (std::vector<int>{3, 4, 5, 1, 6, 0, 2})); // 二 (èr) before 一 (yī)
    rs->setSort("t DESC, n DESC");
    // With n DESC the equal texts 1 and 6 swap to 6, 1.
    EXPECT_EQ(order(), (std::vector<int>{2, 0, 6, 1, 5, 4, 3}));
}

// The sort makes each text's key once and compares bytes; the order must stay
// the one compareText gives, on every kind of text a column can hold, and on
// a column of printable ASCII only (which takes the short keys).
TEST(RecordSetSort, SortKeyOrderIsTheTextOrder) {
    using namespace std::string_view_literals;
    using Texts = std::vector<std::optional<std::string_view>>;
    const Texts mixed = {
        "abc"sv, "ABC"sv, "Abd"sv, "abc "sv, "abc"sv, std::nullopt, ""sv,
        "\xC3\x84rger"sv, "\xC3\xA4rger"sv, "\xC3\x89" "COLE"sv, "\xC3\xA9" "cole"sv,                     // Ärger/ärger, ÉCOLE/école
        "\xCE\xA3\xCE\x8A\xCE\xA3"sv, "\xCF\x83\xCE\xAF\xCF\x83"sv, "\xE2\x84\xAA"sv, "k"sv, "K"sv,     // ΣΊΣ/σίσ, Kelvin sign, k, K
        "\xC3\x9F"sv, "ss"sv, "Z"sv, "z"sv, "\xF0\x9F\x98\x80"sv,                                        // ß, an emoji
        "北京华夏科技有限公司0001"sv, "北京华夏科技有限公司0010"sv, "北京华夏科技有限公司000"sv,
        "北京华夏科技有限公司ABC"sv, "北京华夏科技有限公司abd"sv, "北京华夏科技有限公司0001"sv, std::nullopt,
        "乙"sv, "甲"sv, "丙"sv, "张三"sv, "章"sv, "张小"sv, "123"sv,
        "\x80" "abc"sv, "abc\xFF"sv, "\xC3"sv, "\xE4\xB8"sv, "\xF4\x90\x82\x80"sv, "\xF7\xBF\xBF\xBF"sv,
        "\xC0\x80"sv, "a\0b"sv, "a"sv, "\xED\xA0\x80"sv, "\xFE"sv, "\x80"sv};
    const Texts ascii = {"abc"sv, "ABC"sv, "Abd"sv, "abc "sv, "abc"sv, std::nullopt, ""sv, "a-b"sv, "a_b"sv,
                         "A.B"sv, "ab"sv, "123"sv, "12a"sv, "~x"sv, "Zeta"sv, "zeta"sv, "z"sv, "(x)"sv,
                         " x"sv, "x y"sv, "O'Brien"sv, "o'brien"sv, std::nullopt, "0001"sv, "1"sv};
    // Each set once as it stands, once all behind one long prefix (which the
    // sort skips before it compares).
    const std::vector<std::pair<const Texts*, std::string_view>> sets = {
        {&mixed, ""sv}, {&mixed, "北京华夏恒通科技发展有限公司"sv}, {&ascii, ""sv}, {&ascii, "Contract-Partner-"sv}};
    for (const auto& [texts, prefix] : sets) {
        const int n = int(texts->size());
        std::vector<std::optional<std::string>> stored;
        for (const auto& t : *texts)
            stored.push_back(t ? std::optional<std::string>(std::string(prefix) + std::string(*t)) : std::nullopt);
        auto rs = RecordSet::create({{"t", FieldKind::Text}, {"u", FieldKind::Text}, {"n", FieldKind::Integer}});
        for (int i = 0; i < n; ++i) {
            const Bookmark b = rs->appendRow();
            for (int f = 0; f < 2; ++f) {
                // The same index rule is used by the expected comparator below, so both sides see
                // the same text in u.
                const auto& v = stored[(i * (f ? 7 : 1)) % n]; // u: the same texts in another order
                if (v)
                    rs->setCellText(b, f, *v);
                else
                    rs->setCellNull(b, f);
            }
            rs->setCellInt(b, 2, i);
        }
        struct Key {
            int field;
            bool desc;
        };
        const std::vector<std::pair<const char*, std::vector<Key>>> cases = {
            {"t", {{0, false}}},
            {"t DESC", {{0, true}}},
            {"t, u DESC", {{0, false}, {1, true}}},
            {"u DESC, t", {{1, true}, {0, false}}},
            {"t DESC, u", {{0, true}, {1, false}}}};
        for (const auto& [sort, keys] : cases) {
            std::vector<int> expected(n);
            for (int i = 0; i < n; ++i)
                expected[i] = i;
            // The expected order comes from std::stable_sort. Nulls come before any text, texts
            // follow compareText, DESC flips only the result (so nulls end last), and ties keep
            // row order. setSort must give exactly this.
            std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
                for (const Key& k : keys) {
                    const auto& x = stored[(a * (k.field ? 7 : 1)) % n];
                    const auto& y = stored[(b * (k.field ? 7 : 1)) % n];
                    const int r =
                        !x || !y ? (bool(x) == bool(y) ? 0 : (!x ? -1 : 1)) : compareText(*x, *y);
                    if (r != 0) return k.desc ? r > 0 : r < 0;
                }
                return false;
            });
            // fromLatin1 is enough, since every sort string here is ASCII.
            rs->setSort(QString::fromLatin1(sort));
            std::vector<int> order;
            for (int i = 0; i < rs->recordCount(); ++i)
                order.push_back(rs->cellValue(rs->bookmarkAt(i), 2).toInt());
            EXPECT_EQ(order, expected) << sort << " behind \"" << prefix << '"';
        }
    }
}

// The fold's shortcuts (runs of bytes copied as they are) give for every
// code point what its case-folded form is.
TEST(RecordSetSort, FoldingEveryCodePointGivesItsCaseFoldedForm) {
    // Encodes a code point with the standard UTF-8 byte patterns for one to four bytes.
    auto utf8 = [](char32_t cp) {
        std::string s;
        if (cp < 0x80)
            s += char(cp);
        else if (cp < 0x800)
            s += {char(0xC0 | (cp >> 6)), char(0x80 | (cp & 0x3F))};
        else if (cp < 0x10000)
            s += {char(0xE0 | (cp >> 12)), char(0x80 | ((cp >> 6) & 0x3F)), char(0x80 | (cp & 0x3F))};
        else
            s += {char(0xF0 | (cp >> 18)), char(0x80 | ((cp >> 12) & 0x3F)), char(0x80 | ((cp >> 6) & 0x3F)),
                  char(0x80 | (cp & 0x3F))};
        return s;
    };
    std::string folded;
    int wrong = 0;
    // Each code point sits between "x" and "Y", so the fold must leave 'x' alone and lower 'Y'
    // around any run it copies. The check stops after five mismatches.
    for (char32_t cp = 0; cp <= 0x10FFFF && wrong < 5; ++cp) {
        // folded is reused across calls, and the comparison relies on foldUtf8 replacing its
        // contents.
        foldUtf8("x" + utf8(cp) + "Y", folded);
        const std::string expected = "x" + utf8(QChar::toCaseFolded(cp)) + "y";
        if (folded != expected) {
            ++wrong;
            ADD_FAILURE() << "U+" << std::hex << std::uint32_t(cp);
        }
    }
}

struct SortParseCase {
    const char* text;
    std::vector<SortKey> keys;
};
class SortParse : public ::testing::TestWithParam<SortParseCase> {};

TEST_P(SortParse, ReadsFieldsAndDirections) {
    // parseSortText gives a list of field names, each with a descending flag.
    EXPECT_EQ(parseSortText(s(GetParam().text)), GetParam().keys);
}

// Brackets allow spaces in a name and are stripped. ASC and DESC are read in any case, and blank
// text gives an empty list.
INSTANTIATE_TEST_SUITE_P(
    Good, SortParse,
    ::testing::Values(SortParseCase{"", {}}, SortParseCase{"   ", {}},
                      SortParseCase{"name", {{"name", false}}},
                      SortParseCase{"name  ASC ,x  DESC ", {{"name", false}, {"x", true}}},
                      SortParseCase{"[first name] desc,[b]", {{"first name", true}, {"b", false}}},
                      SortParseCase{"a Desc , b aSc", {{"a", true}, {"b", false}}},
                      SortParseCase{"名称 DESC", {{s("名称"), true}}}));

class SortParseError : public ::testing::TestWithParam<const char*> {};

TEST_P(SortParseError, IsRefused) {
    try {
        parseSortText(s(GetParam()));
        FAIL() << "accepted " << GetParam();
    } catch (const RecordSetError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Invalid sort"))) << e.message().toStdString();
    }
}

// Refused: empty items, an unknown direction word, two directions, a space outside brackets, an
// unclosed bracket, and a stray trailing word.
INSTANTIATE_TEST_SUITE_P(Bad, SortParseError,
                         ::testing::Values("a,", ",a", "a,,b", "a DOWN", "a ASC DESC", "first name", "[a",
                                           "a ASC b"));

TEST_F(People, BadSortOrFilterLeavesTheViewAsItWas) {
    rs->setSort("id desc");
    rs->setFilter("id > 2");
    const std::vector<int> before = ids(*rs);
    EXPECT_THROW(rs->setSort("nosuch"), RecordSetError);
    EXPECT_THROW(rs->setFilter("nosuch = 1"), RecordSetError);
    // Text compared with an Integer field and a number compared with a Date field are refused when
    // setFilter is called.
    EXPECT_THROW(rs->setFilter("id = 'abc'"), RecordSetError);
    EXPECT_THROW(rs->setFilter("born = 5"), RecordSetError);
    // Every refused call leaves the rows shown, the sort text and the filter text as they were.
    EXPECT_EQ(ids(*rs), before);
    EXPECT_EQ(rs->sort(), QStringLiteral("id desc"));
    EXPECT_EQ(rs->filter(), QStringLiteral("id > 2"));
}

struct FilterCase {
    const char* filter;
    std::vector<int> ids;
};
void PrintTo(const FilterCase& c, std::ostream* os) {
    *os << '"' << c.filter << '"';
}
class PeopleFilter : public People, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(PeopleFilter, ShowsTheMatchingRows) {
    rs->setFilter(s(GetParam().filter));
    EXPECT_EQ(ids(*rs), GetParam().ids);
}

// Traces: "id < 2 or id > 5 and active = 0" binds AND first; id 6 is active, so only id 1 remains.
// "amount > '10.4999'" converts the text to money and gives 10.50 and 100. The null amount of id 5
// matches no comparison. "born < #12/31/1999#" excludes id 2, whose date is equal.
INSTANTIATE_TEST_SUITE_P(
    Cases, PeopleFilter,
    ::testing::Values(
        FilterCase{"name = 'BOB'", {2, 6}}, // text ignores letter case
        FilterCase{"NAME = 'O''Brien'", {4}},
        FilterCase{"[city] <> 'berlin'", {4, 5, 6}}, // a null city matches nothing
        FilterCase{"city like 'PAR%'", {4, 6}}, FilterCase{"city LIKE '*ERL*'", {1, 2}},
        FilterCase{"city like '%in'", {1, 2}}, FilterCase{"name like 'b_b'", {}}, // '_' is no wildcard
        FilterCase{"name like '张%'", {5}}, FilterCase{"city = '北京'", {5}},
        FilterCase{"amount = 2.25", {2, 6}}, FilterCase{"amount > '10.4999'", {1, 3}},
        FilterCase{"amount >= 0.0001 and amount < 3", {2, 4, 6}}, FilterCase{"id > 2.5 AND id <= 4", {3, 4}},
        FilterCase{"id < 2 or id > 5", {1, 6}}, FilterCase{"(id < 2 or id > 5) and active = 'true'", {1, 6}},
        FilterCase{"id < 2 or id > 5 and active = 0", {1}}, FilterCase{"born = #2001-05-03#", {1, 3}},
        FilterCase{"born > '2001-05-03' OR born < #12/31/1999#", {4, 5, 6}},
        FilterCase{"score >= -2 and score < 1.5", {3, 4}}, FilterCase{"active = 0", {2, 4}}));

// ---- Locate ------------------------------------------------------------------------------

TEST_F(People, LocateFindsTheFirstMatchInViewOrder) {
    // An exact-case search skips "Bob" (id 2) and finds "bob" (id 6); ignoring case, id 2 comes
    // first in view order.
    EXPECT_TRUE(rs->locate("name", "bob"));
    EXPECT_EQ(currentId(), 6); // exact case
    EXPECT_TRUE(rs->locate("name", "bob", LocateCaseInsensitive));
    EXPECT_EQ(currentId(), 2);
    // Several fields are joined by ';' with their values in a list, and both fields must match.
    EXPECT_TRUE(rs->locate("name;CITY", {"BOB", "PARIS"}, LocateCaseInsensitive));
    EXPECT_EQ(currentId(), 6);
    EXPECT_TRUE(rs->locate("name", "car", LocatePartialKey));
    EXPECT_EQ(currentId(), 3);
    // A Null() value finds the null city.
    EXPECT_TRUE(rs->locate("city", Null()));
    EXPECT_EQ(currentId(), 3);
    // The text "2.25" is converted to money before the comparison.
    EXPECT_TRUE(rs->locate("amount;born", {QString("2.25"), QDate(2001, 5, 4)}));
    EXPECT_EQ(currentId(), 6);
    EXPECT_TRUE(rs->locate("name", s("张"), LocatePartialKey));
    EXPECT_EQ(currentId(), 5);

    rs->setRecNo(2);
    EXPECT_FALSE(rs->locate("name", "car")); // no partial match without the option
    // A value that cannot convert gives false and does not throw; an unknown field or a wrong
    // count of values throws.
    EXPECT_FALSE(rs->locate("id", "not a number"));
    EXPECT_FALSE(rs->locate("name", "CAROL"));
    EXPECT_EQ(rs->recNo(), 2); // a miss does not move
    EXPECT_THROW(rs->locate("nosuch", 1), RecordSetError);
    EXPECT_THROW(rs->locate("id;name", QVariantList{1}), RecordSetError);

    // The first match follows the view: under id DESC it is 6, and once 6 is filtered out it is 2.
    rs->setSort("id desc");
    EXPECT_TRUE(rs->locate("name", "BOB", LocateCaseInsensitive));
    EXPECT_EQ(currentId(), 6);
    rs->setFilter("id < 6");
    EXPECT_TRUE(rs->locate("name", "BOB", LocateCaseInsensitive));
    EXPECT_EQ(currentId(), 2);
}

// ---- Copy and clone ---------------------------------------------------------------------------

TEST_F(People, CopyIsDetachedAndTakesTheRowsInViewOrder) {
    rs->setFilter("city = 'paris' or city = 'berlin'");
    rs->setSort("id desc");
    auto copy = rs->copy();
    // A copy holds its own rows in view order, without the filter text but with the same field
    // definitions.
    EXPECT_FALSE(copy->sharesRowsWith(*rs));
    EXPECT_EQ(ids(*copy), (std::vector<int>{6, 4, 2, 1}));
    EXPECT_TRUE(copy->filter().isEmpty());
    EXPECT_EQ(copy->fieldDefs(), rs->fieldDefs());

    copy->first();
    copy->setValue("name", "changed");
    copy->post();
    // Changing and deleting in the copy leaves the source's four shown rows and bob's name as they
    // were.
    copy->deleteRecord();
    EXPECT_EQ(rs->recordCount(), 4);
    rs->setFilter("");
    EXPECT_TRUE(rs->locate("id", 6));
    EXPECT_EQ(rs->value("name"), QVariant("bob"));

    // copyStructure gives the fields with no rows.
    auto empty = rs->copyStructure();
    EXPECT_EQ(empty->recordCount(), 0);
    EXPECT_EQ(empty->fieldDefs(), rs->fieldDefs());
}

TEST_F(People, CloneSharesRowsButHasItsOwnCursorFilterAndSort) {
    rs->setFilter("id > 3");
    auto c = rs->clone();
    EXPECT_TRUE(c->sharesRowsWith(*rs));
    // The clone has no filter of its own, and sorting the clone does not reorder the original.
    EXPECT_EQ(ids(*c), (std::vector<int>{1, 2, 3, 4, 5, 6})); // no filter of its own
    c->setSort("id desc");
    EXPECT_EQ(ids(*rs), (std::vector<int>{4, 5, 6}));

    c->append(); // appended through the clone, seen by the original (at its end)
    c->setValue("id", 7);
    c->post();
    EXPECT_EQ(ids(*rs), (std::vector<int>{4, 5, 6, 7}));

    rs->first(); // id 4
    c->first();
    // Pins the row that c->first() lands on, since the edits below expect to change id 6.
    ASSERT_EQ(c->value("id").toInt(), 6);
    c->edit(); // edited through one, read through the other
    c->setValue("name", "Bobby");
    c->post();
    rs->last();
    rs->prior();
    EXPECT_EQ(rs->value("name"), QVariant("Bobby"));

    rs->first();
    // c deletes its current row (id 6); rs stays on id 4.
    c->deleteRecord(); // deleting the other's rows keeps its cursor sensible
    EXPECT_EQ(ids(*rs), (std::vector<int>{4, 5, 7}));
    EXPECT_EQ(rs->value("id").toInt(), 4);
    rs->last();
    rs->edit();
    rs->setValue("name", "pending");
    c->last();
    EXPECT_EQ(c->value("id").toInt(), 7);
    // Deleting through c the row that rs is editing drops rs's pending edit and returns rs to
    // Browse.
    c->deleteRecord(); // a pending edit of a deleted row is dropped
    EXPECT_EQ(rs->state(), EditState::Browse);
    EXPECT_EQ(ids(*rs), (std::vector<int>{4, 5}));

    // The variant alone keeps the clone reachable after c is reset.
    const QVariant handle = toVariant(c);
    c.reset();
    auto back = recordSetFrom(handle);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->sharesRowsWith(*rs));
}

TEST(RecordSetVariant, CarriesTheHandle) {
    auto rs = RecordSet::create({{"a", FieldKind::Integer}});
    const QVariant v = toVariant(rs);
    EXPECT_TRUE(holdsRecordSet(v));
    EXPECT_EQ(recordSetFrom(v), rs);
    // Variants without a handle give nullptr, and a variant made from an empty pointer does not
    // count as a handle.
    EXPECT_EQ(recordSetFrom(QVariant(QString("x"))), nullptr);
    EXPECT_EQ(recordSetFrom(QVariant()), nullptr);
    EXPECT_FALSE(holdsRecordSet(toVariant(RecordSetPtr())));
}

} // namespace

namespace {

// Money text: exact to four decimals, the fifth rounded half away from zero,
// and nothing outside ±922,337,203,685,477.5807 (no wrapping round).
TEST(CurrencyText, RangeAndRounding) {
    struct Case {
        const char* text;
        std::optional<std::int64_t> raw;
    };
    // Traces: "...5807" is INT64_MAX raw. "...58065" rounds raw ...806.5 up to ...807 and fits,
    // while "...58075" would round to ...808 and is refused. "-922337203685477.5808" is refused
    // although INT64_MIN exists, since the range is symmetric. "1,234.56785" accepts the separator
    // and gives 12345679. "9.3e14" is past the limit.
    const Case cases[] = {
        {"922337203685477.5807", INT64_MAX},
        {"-922337203685477.5807", -INT64_MAX},
        {"922337203685477.5808", std::nullopt},
        {"-922337203685477.5808", std::nullopt},
        {"922337203685477.58065", INT64_MAX},
        {"922337203685477.58075", std::nullopt},
        {"1000000000000000", std::nullopt},
        {"12345678901234567890", std::nullopt},
        {"99999999999999999999999999999999999999", std::nullopt},
        {"1,234.56785", 12345679},
        {"-0.00005", -1},
        {"0.00004", 0},
        {"1e3", 10000000},
        {"-1.5E2", -1500000},
        {"9.3e14", std::nullopt},
        {"1e999999", std::nullopt},
        {"1e", std::nullopt},
        {"-", std::nullopt},
        {"1.2.3", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<Currency> v = Currency::fromString(QString::fromLatin1(c.text));
        ASSERT_EQ(v.has_value(), c.raw.has_value());
        if (v) {
            EXPECT_EQ(v->raw(), *c.raw);
        }

        // The record set's cell and its database fast path agree.
        auto rs = RecordSet::create({{"m", FieldKind::Currency}});
        const Bookmark b = rs->appendRow();
        // setCellText must accept exactly the texts that fromString accepts.
        EXPECT_EQ(rs->setCellText(b, 0, c.text), c.raw.has_value());
        // append gives a pending row, so setValue has a row to write into.
        rs->append();
        if (c.raw) {
            rs->setValue(0, QString::fromLatin1(c.text));
            EXPECT_EQ(rs->value(0).value<Currency>().raw(), *c.raw);
        } else {
            EXPECT_THROW(rs->setValue(0, QString::fromLatin1(c.text)), RecordSetError);
        }
    }
    // Too large and NaN give no value; -2.5 gives raw -25000.
    EXPECT_FALSE(Currency::fromDoubleInRange(1e15).has_value());
    EXPECT_FALSE(Currency::fromDoubleInRange(std::nan("")).has_value());
    EXPECT_EQ(Currency::fromDoubleInRange(-2.5)->raw(), -25000);
    // The limits kept as doubles read back as the limits.
    EXPECT_EQ(Currency::fromDoubleInRange(922337203685477.5807)->raw(), INT64_MAX);
    EXPECT_EQ(Currency::fromDoubleInRange(-922337203685477.5807)->raw(), -INT64_MAX);
    // .9 lies past the largest amount, so it is refused rather than clamped.
    EXPECT_FALSE(Currency::fromDoubleInRange(922337203685477.9).has_value());
    // 9.2e14 times 10000 is exactly 9200000000000000000, within range.
    EXPECT_EQ(Currency::fromDoubleInRange(920000000000000.0)->raw(), Q_INT64_C(9200000000000000000));
    // A double holding an amount of up to 15 digits gives that amount back
    // exactly, also where 10000 times it has lost its last bits.
    for (const char* amount : {"9999999999999.99", "123456789012.34", "99999999999.9999", "-5000000000000.01",
                               "0.0001", "1234.5678", "100000000000000"}) {
        SCOPED_TRACE(amount);
        // The double path must match the text path for each of these amounts.
        EXPECT_EQ(Currency::fromDoubleInRange(QByteArray(amount).toDouble()),
                  Currency::fromString(QString::fromLatin1(amount)));
    }
}

// Rounded at the limits an amount may pass the range; its text never wraps.
TEST(CurrencyText, LimitsRoundWithoutOverflowAtEveryNumberOfDecimals) {
    struct Case {
        std::int64_t raw;
        const char* text[5]; // 0 to 4 decimals
    };
    // Traces: rounding is half away from zero, and the text may pass the range without wrapping
    // (INT64_MAX at 0 decimals gives 922337203685478). -4999 at 0 decimals rounds to "0" with no
    // minus sign. 99999999999999.9999 carries into an extra digit at 0 to 3 decimals.
    const Case cases[] = {
        {INT64_MAX,
         {"922337203685478", "922337203685477.6", "922337203685477.58", "922337203685477.581",
          "922337203685477.5807"}},
        {-INT64_MAX,
         {"-922337203685478", "-922337203685477.6", "-922337203685477.58", "-922337203685477.581",
          "-922337203685477.5807"}},
        {INT64_MAX - 50,
         {"922337203685478", "922337203685477.6", "922337203685477.58", "922337203685477.576",
          "922337203685477.5757"}},
        {INT64_MIN,
         {"-922337203685478", "-922337203685477.6", "-922337203685477.58", "-922337203685477.581",
          "-922337203685477.5808"}},
        {-5000, {"-1", "-0.5", "-0.50", "-0.500", "-0.5000"}},
        {-4999, {"0", "-0.5", "-0.50", "-0.500", "-0.4999"}},
        {-1, {"0", "0.0", "0.00", "0.000", "-0.0001"}},
        {999999999999999999,
         {"100000000000000", "100000000000000.0", "100000000000000.00", "100000000000000.000",
          "99999999999999.9999"}},
    };
    for (const Case& c : cases) {
        for (int d = 0; d <= 4; ++d) {
            SCOPED_TRACE(std::to_string(c.raw) + " with " + std::to_string(d));
            EXPECT_EQ(Currency::fromRaw(c.raw).toString(d), QString::fromLatin1(c.text[d]));
        }
    }
    // Without decimals given: the trailing zeros of the four go, and the point with them.
    const std::pair<std::int64_t, const char*> plain[] = {
        {INT64_MAX, "922337203685477.5807"},
        {INT64_MIN, "-922337203685477.5808"},
        {0, "0"},
        {125000, "12.5"},
        {-30000, "-3"},
        {-1, "-0.0001"},
        {10010, "1.001"},
        {1000000000000000000, "100000000000000"},
    };
    // Traces: raw 125000 gives "12.5", raw -30000 gives "-3", raw 10010 gives "1.001", and
    // INT64_MIN keeps its full "...5808".
    for (const auto& [raw, text] : plain)
        EXPECT_EQ(Currency::fromRaw(raw).toString(), QString::fromLatin1(text)) << raw;
}

} // namespace
