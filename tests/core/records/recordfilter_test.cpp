/*
 * Tests how filter text becomes a condition tree and how a record set applies it. Parameterised
 * cases feed parseFilterText good texts, compared by the tree's canonical string, and bad texts,
 * compared by the RecordSetError message. compareTextNoCase is checked in both argument orders.
 * The other tests fill a RecordSet with append, setValue and post, then call setFilter and read
 * recordCount or walk the rows, so filtering, sorting, editing and clones are exercised together.
 * The long typing test checks one live record set against a clone that clears its filter before
 * each step, and against a count made by hand.
 */
#include "core/records/recordfilter.h"
#include "core/records/recordset.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace qv;

namespace {

// One parser case: the text as typed, and the exact string toString must give for its tree. The
// canonical form brackets field names, upper-cases keywords, requotes text in single quotes and
// parenthesises each AND or OR pair.
struct ParseCase {
    const char* text;
    const char* canonical;
};

// Lets gtest name a failing case by its filter text rather than by the struct's bytes.
void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << c.text;
}
class FilterParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(FilterParse, GivesTheExpectedTree) {
    // The case text is UTF-8, so the accented and Chinese cases survive the conversion to QString.
    const auto tree = parseFilterText(QString::fromUtf8(GetParam().text));
    // Only blank text may give a null tree, so a good case must never give one; ASSERT stops the
    // test before the dereference below.
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->toString(), QString::fromUtf8(GetParam().canonical));
}

// The cases fix the grammar. A doubled quote escapes itself inside either quote kind. Keywords
// ignore case. AND binds tighter than OR, so "a = 1 OR b = 2 AND c = 3" groups b with c. Redundant
// parentheses vanish. Dates keep their written form between # signs, and field names beyond ASCII
// need no brackets.
INSTANTIATE_TEST_SUITE_P(
    Good, FilterParse,
    ::testing::Values(ParseCase{"name = 'abc'", "[name] = 'abc'"},
                      ParseCase{"  name='abc'  ", "[name] = 'abc'"},
                      ParseCase{"name = 'O''Brien'", "[name] = 'O''Brien'"},
                      ParseCase{"name = \"say \"\"hi\"\"\"", "[name] = 'say \"hi\"'"},
                      ParseCase{"[first name] <> ''", "[first name] <> ''"},
                      ParseCase{"x < 5 and y >= -2.5", "([x] < 5 AND [y] >= -2.5)"},
                      ParseCase{"x <= 1e3 Or y > .5", "([x] <= 1e3 OR [y] > .5)"},
                      ParseCase{"a = 1 OR b = 2 AND c = 3", "([a] = 1 OR ([b] = 2 AND [c] = 3))"},
                      ParseCase{"(a = 1 OR b = 2) AND c = 3", "(([a] = 1 OR [b] = 2) AND [c] = 3)"},
                      ParseCase{"((a = 1))", "[a] = 1"},
                      ParseCase{"d >= #2024-01-31# AND d < #2024/2/1 10:00:00#",
                                "([d] >= #2024-01-31# AND [d] < #2024/2/1 10:00:00#)"},
                      ParseCase{"name like 'ab%'", "[name] LIKE 'ab%'"},
                      ParseCase{"name LIKE '*中文*'", "[name] LIKE '*中文*'"},
                      ParseCase{"名称 = '合同'", "[名称] = '合同'"},
                      ParseCase{"order_no>=10", "[order_no] >= 10"}));

// One refused text and a fragment its message must contain. Positions count from 1: in "name ="
// the six characters end at 6, so the missing value is reported at position 7.
struct BadCase {
    const char* text;
    const char* message; // part of the error text
};

void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.text;
}
class FilterParseError : public ::testing::TestWithParam<BadCase> {};

// Any normal return from parseFilterText fails the case. An exception of another type escapes the
// try, and gtest reports it as an error.
TEST_P(FilterParseError, IsRefusedWithAClearMessage) {
    try {
        parseFilterText(QString::fromUtf8(GetParam().text));
        FAIL() << "accepted: " << GetParam().text;
    } catch (const RecordSetError& e) {
        // The fragment and the common prefix are both required, so every parse error starts with
        // "Invalid filter".
        EXPECT_TRUE(e.message().contains(QString::fromUtf8(GetParam().message))) << e.message().toStdString();
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Invalid filter"))) << e.message().toStdString();
    }
}

// A bare word is not a value, "!=" is not an operator, a number may not run into letters, and OR
// right after AND is read as a keyword, never as a field name.
INSTANTIATE_TEST_SUITE_P(
    Bad, FilterParseError,
    ::testing::Values(BadCase{"name = 'abc", "unterminated text literal at position 8"},
                      BadCase{"name 'abc'", "expected a comparison operator after 'name' at position 6"},
                      BadCase{"name =", "expected a value after '=' at position 7"},
                      BadCase{"name = abc", "expected a value after '='"},
                      BadCase{"= 'a'", "expected a field name instead of '='"},
                      BadCase{"a = 1 AND", "expected a field name at position 10"},
                      BadCase{"(a = 1", "missing ')' for '(' at position 1"},
                      BadCase{"a = 1)", "unexpected ')'"}, BadCase{"a = 1 b = 2", "unexpected 'b'"},
                      BadCase{"d = #2024-13-01#", "invalid date #2024-13-01#"},
                      BadCase{"d = #2024-01-01", "unterminated date literal"},
                      BadCase{"[] = 1", "empty field name"}, BadCase{"[a = 1", "missing ']'"},
                      BadCase{"a LIKE 5", "LIKE needs a quoted pattern"},
                      BadCase{"a = 12abc", "invalid number"}, BadCase{"a != 1", "unexpected character '!'"},
                      BadCase{"a = 1 AND OR b = 2", "expected a field name instead of 'OR'"}));

// Both a null string and whitespace alone mean no filter. The tests below clear a filter by
// passing an empty QString to setFilter.
TEST(FilterParse, BlankTextIsNoFilter) {
    EXPECT_EQ(parseFilterText(QString()), nullptr);
    EXPECT_EQ(parseFilterText(QStringLiteral("   ")), nullptr);
}

} // namespace

namespace {

// A pair of texts, and the sign compareTextNoCase must return for a against b: -1, 0 or 1.
struct TextOrder {
    const char* a;
    const char* b;
    int order;
};

class TextNoCase : public ::testing::TestWithParam<TextOrder> {};

TEST_P(TextNoCase, OrdersByFoldedCodePoint) {
    const TextOrder& c = GetParam();
    // Swapping the arguments must flip the sign, so each case with order 0 also proves the
    // comparison symmetric.
    EXPECT_EQ(compareTextNoCase(c.a, c.b), c.order);
    EXPECT_EQ(compareTextNoCase(c.b, c.a), -c.order);
}

// The order is by case-folded code point, not by a locale's collation. "Zebra" sorts before
// "Ärger" because Z comes before the folded Ä, and a text sorts before any longer text it begins.
// The cases with byte escapes must still compare consistently, and a text equals itself.
INSTANTIATE_TEST_SUITE_P(Pairs, TextNoCase,
                         ::testing::Values(TextOrder{"abc", "ABC", 0}, TextOrder{"a", "B", -1},
                                           TextOrder{"abc", "abcd", -1}, TextOrder{"", "a", -1},
                                           TextOrder{"Ärger", "äRGER", 0}, TextOrder{"Zebra", "Ärger", -1},
                                           TextOrder{"ΣΟΦΙΑ", "σοφια", 0}, TextOrder{"中", "文", -1},
                                           TextOrder{"合同a", "合同B", -1}, TextOrder{"\xff", "a", 1},
                                           TextOrder{"a\xe4", "a\xe4", 0}));

TEST(FilterText, LetterCaseIsIgnoredBeyondAscii) {
    auto rs = RecordSet::create({{"t", FieldKind::Text}});
    for (const char* v : {"Été à Paris", "ÉTÉ", "hiver", "Ärger über Ämter"}) {
        rs->append();
        rs->setValue(0, QString::fromUtf8(v));
        rs->post();
    }
    // '%' matches any run of characters, so both "Été à Paris" and "ÉTÉ" pass, giving 2.
    rs->setFilter(QString::fromUtf8("t LIKE '%été%'"));
    EXPECT_EQ(rs->recordCount(), 2);
    // "=" compares whole texts with case ignored, so of the four rows only "ÉTÉ" equals 'été'.
    rs->setFilter(QString::fromUtf8("t = 'été'"));
    EXPECT_EQ(rs->recordCount(), 1);
    // '*' works as a wildcard here as '%' does, and it matches across spaces.
    rs->setFilter(QString::fromUtf8("t LIKE 'ärger*ÄMTER'"));
    EXPECT_EQ(rs->recordCount(), 1);
    rs->setFilter(QString());
    // The key is a case-free prefix of the fourth row's text. recNo counts from 1, so that row is
    // record 4.
    EXPECT_TRUE(rs->locate("t", QString::fromUtf8("ärger Ü"), LocateCaseInsensitive | LocatePartialKey));
    EXPECT_EQ(rs->recNo(), 4);
    // Without LocateCaseInsensitive the prefix differs in letter case, so nothing is found.
    EXPECT_FALSE(rs->locate("t", QString::fromUtf8("ärger Ü"), LocatePartialKey));
}

// A search for text that letter case cannot reach (digits, Chinese) reads
// the cells as they stand; one with letters still ignores their case, also
// where a character beyond ASCII folds to the letter searched for. A column
// whose texts are all shorter than the search is passed by, and found again
// once a long enough text is written into it.
TEST(FilterText, SearchesMatchWithOrWithoutLetterCase) {
    auto rs = RecordSet::create({{"name", FieldKind::Text}, {"code", FieldKind::Text}});
    const char* rows[][2] = {{"单位12", "A"}, {"北京单位1号", "B"},  {"单位2", "C"}, {"ABC单位", "D"},
                             {"abc", "E"},    {"\u212A\u212A", "F"}, {"", "G"}};
    for (const auto& r : rows) {
        rs->append();
        rs->setValue(0, QString::fromUtf8(r[0]));
        rs->setValue(1, QString::fromUtf8(r[1]));
        rs->post();
    }
    struct Case {
        const char* filter;
        int count;
    };
    // Worked counts: '%1' matches no name, because "单位12" ends in 2 and "北京单位1号" ends in 号. '单位%'
    // matches "单位12" and "单位2". '%abc%' matches "ABC单位" and "abc". Every code is a single letter,
    // so '%12%' over codes finds nothing.
    const Case cases[] = {
        {"name LIKE '%单位1%'", 2}, {"name LIKE '单位%'", 2},
        {"name LIKE '%1'", 0},      {"name LIKE '%1%' OR code LIKE '%单位1%'", 2},
        {"name LIKE '%abc%'", 2},   {"name LIKE '%ABC单%'", 1},
        {"name LIKE '%kk%'", 1},    {"code LIKE '%单位%' OR name LIKE '%2'", 2},
        {"code LIKE '%12%'", 0},
        // Across two neighbouring cells ("北京单位1号", "单位2") only.
        {"name LIKE '%号单%'", 0},  {"name LIKE '%号单%' OR name LIKE '%位2%'", 1},
    };
    for (const Case& c : cases) {
        rs->setFilter(QString::fromUtf8(c.filter));
        EXPECT_EQ(rs->recordCount(), c.count) << c.filter;
    }
    rs->setFilter(QString());
    rs->last();
    // The last row is the one with an empty name. Only its code changes, and the change is made
    // with no filter set.
    rs->setValue(1, QStringLiteral("X12Y"));
    rs->post();
    rs->setFilter(QStringLiteral("code LIKE '%12%'"));
    EXPECT_EQ(rs->recordCount(), 1);
}

} // namespace

namespace {

// The names of the rows in view order.
QStringList shownNames(RecordSet& rs) {
    // Walks from first to eof, so the list follows the current sort and filter. The cursor is left
    // at eof.
    QStringList names;
    for (rs.first(); !rs.eof(); rs.next())
        names << rs.value(0).toString();
    return names;
}

// A search typed a character at a time, taken back, typed again in another
// letter case and inside a kind, over a column's cells in and out of row
// order (rewritten ones lie elsewhere): every step shows the rows and order
// that the text on its own shows, also when a row changes between two steps.
TEST(FilterText, SearchTypedAndTakenBackShowsWhatItsTextShows) {
    auto rs =
        RecordSet::create({{"name", FieldKind::Text}, {"code", FieldKind::Text}, {"kind", FieldKind::Text}});
    // The third kind begins with the first, so a prefix match on the first kind picks rows with i
    // % 3 equal to 0 or 2.
    const QStringList kinds{QStringLiteral("客户"), QStringLiteral("供应商"), QStringLiteral("客户\\重点")};
    for (int i = 0; i < 3000; ++i) {
        rs->append();
        // Every 50th row gets a Latin prefix, which gives the case-free searches "a" to "ABC单"
        // rows to find.
        rs->setValue(0, i % 50 == 0 ? QStringLiteral("Abc单位%1").arg(i) : QStringLiteral("单位%1").arg(i));
        // Codes are "c" followed by a multiple of 7, so the searches "7", "77" and "c77" hit
        // codes, not names.
        rs->setValue(1, QStringLiteral("c%1").arg(i * 7));
        rs->setValue(2, kinds[i % 3]);
        rs->post();
    }
    for (int i = 0; i < 3000; i += 7) { // out of row order in the column's bytes
        // setRecNo counts from 1, so row i is record i + 1.
        rs->setRecNo(i + 1);
        rs->edit();
        // Names rewritten here end in "aBC", which "1aBC", "1abc" and "21abc" reach only when
        // letter case is ignored.
        rs->setValue(0, QStringLiteral("北京单位%1aBC").arg(i));
        rs->post();
    }
    // The same rows filtered at once, through a clone of their own.
    const RecordSetPtr reference = rs->clone(), editor = rs->clone();
    // Empty text gives no filter, or only the kind condition. Any other text searches name OR
    // code. Inside a kind, the kind condition is repeated in each alternative rather than factored
    // out.
    const auto filterFor = [](const QString& text, bool inKind) -> QString {
        if (text.isEmpty()) return inKind ? QStringLiteral("kind LIKE '客户%'") : QString();
        const QString name = QStringLiteral("name LIKE '%%1%'").arg(text);
        const QString code = QStringLiteral("code LIKE '%%1%'").arg(text);
        if (!inKind) return name + QStringLiteral(" OR ") + code;
        return QStringLiteral("(kind LIKE '客户%' AND %1) OR (kind LIKE '客户%' AND %2)").arg(name, code);
    };
    // The list grows and shrinks one search and switches letter case. "%" is never searched: it
    // only triggers a row edit through editor.
    const QStringList typed{QStringLiteral("单"),
                            QStringLiteral("单位"),
                            QStringLiteral("单位1"),
                            QStringLiteral("单位12"),
                            QStringLiteral("%"),
                            QStringLiteral("单位123"),
                            QStringLiteral("单位12"),
                            QStringLiteral("单位1"),
                            QStringLiteral("单位"),
                            QStringLiteral("单"),
                            QString(),
                            QStringLiteral("a"),
                            QStringLiteral("ab"),
                            QStringLiteral("aBc"),
                            QStringLiteral("ABC单"),
                            QStringLiteral("abc单位1"),
                            QStringLiteral("c单位1"),
                            QStringLiteral("7"),
                            QStringLiteral("77"),
                            QStringLiteral("c77"),
                            QStringLiteral("C7"),
                            QStringLiteral("位2"),
                            QStringLiteral("位29"),
                            QStringLiteral("2"),
                            QStringLiteral("1aBC"),
                            QStringLiteral("1abc"),
                            QStringLiteral("21abc"),
                            QStringLiteral("单位"),
                            QStringLiteral("单位9")};
    // Each "%" step edits a different row: records 6, 9, 12 and so on, shared across all passes.
    int rewritten = 0;
    for (const bool inKind : {false, true})
        for (const bool descending : {false, true}) {
            // The reference takes the same sort text from rs, so both lists are in the same order.
            rs->setSort(descending ? QStringLiteral("name DESC") : QString());
            reference->setSort(rs->sort());
            const auto step = [&](const QString& text) {
                if (text == QLatin1String("%")) {
                    // A row the search hides is rewritten to match the next keystroke.
                    editor->setRecNo(6 + 3 * rewritten++);
                    editor->edit();
                    // "单位1234" matches the searches that come next, up to "单位123", though the row
                    // was hidden when it was written.
                    editor->setValue(0, QStringLiteral("单位1234"));
                    editor->post();
                    return;
                }
                rs->setFilter(filterFor(text, inKind));
                // The reference filters from scratch, while rs goes straight from the previous
                // text. Equal lists show that rs's result does not depend on that history.
                reference->setFilter(QString());
                reference->setFilter(filterFor(text, inKind));
                const QStringList shown = shownNames(*rs);
                EXPECT_EQ(shown, shownNames(*reference)) << text.toStdString() << " in kind " << inKind;
                // The count walks every row through editor, which has no filter. QString::contains
                // with an empty text is true, so the blank step counts all rows, or all rows of
                // the kind.
                int count = 0;
                for (editor->first(); !editor->eof(); editor->next())
                    count += (!inKind || editor->value(2).toString().startsWith(QStringLiteral("客户"))) &&
                             (editor->value(0).toString().contains(text, Qt::CaseInsensitive) ||
                              editor->value(1).toString().contains(text, Qt::CaseInsensitive));
                EXPECT_EQ(shown.size(), count) << text.toStdString() << " in kind " << inKind;
            };
            for (const QString& text : typed)
                step(text);
            // Replaying the texts in reverse reaches each one from both a longer and a shorter
            // predecessor.
            for (auto t = typed.crbegin(); t != typed.crend(); ++t)
                step(*t);
        }
}

} // namespace

namespace {

// Text built to break a recursive parser gets the parser's own refusal; the
// limits lie far above any filter written by hand.
TEST(FilterParse, PathologicalNestingIsRefused) {
    // Nesting of 30000 parentheses, and a chain of 30001 comparisons, each far past one of the two
    // limits.
    const QString deep =
        QString(30000, QLatin1Char('(')) + QStringLiteral("a = 1") + QString(30000, QLatin1Char(')'));
    const QString chain = QStringLiteral("a = 1") + QStringLiteral(" AND a = 1").repeated(30000);
    for (const QString& text : {deep, chain}) {
        try {
            parseFilterText(text);
            FAIL() << "accepted";
        } catch (const RecordSetError& e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Invalid filter")));
            // Either refusal is accepted, since the test does not fix which limit is checked
            // first.
            EXPECT_TRUE(e.message().contains(QStringLiteral("nested more than 1000 deep")) ||
                        e.message().contains(QStringLiteral("more than 5000 comparisons")));
        }
    }
    // Exactly 1000 levels of parentheses parse, so only nesting beyond 1000 is refused.
    const QString fits =
        QString(1000, QLatin1Char('(')) + QStringLiteral("a = 1") + QString(1000, QLatin1Char(')'));
    EXPECT_EQ(parseFilterText(fits)->toString(), QStringLiteral("[a] = 1"));
    // One comparison plus 4999 more makes exactly 5000, the largest chain accepted. The single row
    // holds 2, so the second alternative keeps it.
    const QString longest = QStringLiteral("a = 1") + QStringLiteral(" OR a = 2").repeated(4999);
    auto rs = RecordSet::create({{"a", FieldKind::Integer}});
    rs->append();
    rs->setValue(0, 2);
    rs->post();
    rs->setFilter(longest);
    EXPECT_EQ(rs->recordCount(), 1);
}

// A search inside a narrowing condition repeats the condition in every
// alternative; the rows it keeps are the same whether or not every
// alternative shares it.
TEST(FilterText, AlternativesSharingAConditionKeepTheSameRows) {
    auto rs =
        RecordSet::create({{"kind", FieldKind::Text}, {"name", FieldKind::Text}, {"code", FieldKind::Text}});
    const char* rows[][3] = {{"客户", "甲公司", "A1"},
                             {"客户\\重点", "乙公司", "B2"},
                             {"供应商", "甲乙", "C3"},
                             {"供应商", "丙", "A4"}};
    for (const auto& r : rows) {
        rs->append();
        for (int f = 0; f < 3; ++f)
            rs->setValue(f, QString::fromUtf8(r[f]));
        rs->post();
    }
    struct Case {
        const char* filter;
        int count;
    };
    // Worked example for the first case: rows 1 and 2 have kinds starting with 客户. Only row 1's
    // name holds 甲, and the row whose code holds 4 is a 供应商, so 1 row passes.
    const Case cases[] = {
        {"(kind LIKE '客户%' AND name LIKE '%甲%') OR (kind LIKE '客户%' AND code LIKE '%4%')", 1},
        {" (kind LIKE '供应商%' AND name LIKE '%乙%') OR  (kind LIKE '供应商%' AND code LIKE '%A%') OR "
         " (kind LIKE '供应商%' AND name LIKE '%丁%')",
         2},
        {"(kind LIKE '客户%' AND name LIKE '%甲%') OR (kind LIKE '供应商%' AND code LIKE '%A%')", 2},
        {"(kind LIKE '客户%' AND name LIKE '%乙%') OR code = 'C3'", 2},
        {"code = 'C3' OR (kind LIKE '客户%' AND name LIKE '%乙%') OR (kind LIKE '客户%' AND name LIKE "
         "'%甲%')",
         3},
        {"((kind LIKE '客户%' OR code = 'A4') AND name LIKE '%丙%') OR "
         "((kind LIKE '客户%' OR code = 'A4') AND code LIKE '%1%')",
         2},
        {"(kind LIKE '客户%' AND name LIKE '%乙%' AND code = 'B2') OR (kind LIKE '客户%' AND name LIKE "
         "'%丙%')",
         1},
    };
    for (const Case& c : cases) {
        rs->setFilter(QString::fromUtf8(c.filter));
        EXPECT_EQ(rs->recordCount(), c.count) << c.filter;
    }
}

// A money literal outside the currency range fits no currency field.
TEST(FilterText, MoneyOutsideTheRangeIsRefused) {
    auto rs = RecordSet::create({{"amount", FieldKind::Currency}});
    // The literal exceeds the largest currency value, so setFilter refuses the filter as soon as
    // it is set, even with no rows present.
    EXPECT_THROW(rs->setFilter(QStringLiteral("amount = 1000000000000000")), RecordSetError);
    // A quoted text compared with a currency field is checked as money, just as a number is.
    EXPECT_THROW(rs->setFilter(QStringLiteral("amount > '-922337203685477.5808'")), RecordSetError);
    EXPECT_NO_THROW(rs->setFilter(QStringLiteral("amount < 922337203685477.5807")));
}

} // namespace
