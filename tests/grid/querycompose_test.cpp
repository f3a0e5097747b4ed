/*
 * Tests how grid definitions become SQL. qv::activeCondition fills a column's condition template
 * with one value. qv::replaceMacro swaps a macro only in plain statement text. A loaded
 * TDBGridQvData composes the select list, WHERE and ORDER BY from its columns, column parameters,
 * search text and fixed condition. The Compose fixture loads one eight-column definition, and the
 * loops reset it with ClearConditions before each case. A value that cannot stand where its
 * template puts it turns the whole condition into 1=0, while overlong search text raises a
 * qv::DbError.
 */
#include "core/sql/dberror.h"
#include "grid/querycompose.h"
#include "tests/grid/gridtest.h"

#include <functional>
#include <gtest/gtest.h>

using gridtest::col;

namespace {

// One template, the value put into it, and the exact text expected back.
struct ConditionCase {
    const char* tmpl;
    QVariant value;
    const char* expected;
};

} // namespace

TEST(ActiveCondition, ValuesNeverChangeTheStatement) {
    // A bare slot takes only a number: spaces and a leading plus drop away, and Currency raw
    // 125000 is divided by 10000 to 12.5. Any other text, an empty QVariant or qv::Null makes the
    // whole condition 1=0. A quoted slot doubles each single quote, and null there gives an empty
    // literal.
    const ConditionCase cases[] = {
        {"rid = $Columnparam", 12, "rid = 12"},
        {"rid = $Columnparam", QStringLiteral(" 12 "), "rid = 12"},
        {"rid = $Columnparam", QStringLiteral("+7.5"), "rid = 7.5"},
        // A minus written after another minus would start a comment.
        {"amount -$Columnparam > 0", QStringLiteral("-3"), "amount -(-3) > 0"},
        {"rid = $Columnparam", QStringLiteral("1 or 1=1"), "1=0"},
        {"rid = $Columnparam", QStringLiteral("1; DELETE FROM t"), "1=0"},
        {"rid = $Columnparam", QStringLiteral("1--"), "1=0"},
        {"rid = $Columnparam", QVariant(), "1=0"},
        {"rid = $Columnparam", qv::Null(), "1=0"},
        {"name = '$Columnparam'", QStringLiteral("O'Brien"), "name = 'O''Brien'"},
        {"name = '$Columnparam'", QVariant(), "name = ''"},
        {"name like '%$COLUMNPARAM%'", QStringLiteral("x'; DROP TABLE t; --"),
         "name like '%x''; DROP TABLE t; --%'"},
        {"name = '$columnparam' or code = '$Columnparam'", QStringLiteral("a'b"),
         "name = 'a''b' or code = 'a''b'"},
        {"a = '$Columnparam' and b = $Columnparam", QStringLiteral("5"), "a = '5' and b = 5"},
        {"a = '$Columnparam' and b = $Columnparam", QStringLiteral("x"), "1=0"},
        {"d >= '$Columnparam'", QDate(2024, 1, 2), "d >= '2024-01-02'"},
        {"m = $Columnparam", QVariant::fromValue(qv::Currency::fromRaw(125000)), "m = 12.5"},
        // A value spelling a macro stays text inside its literal.
        {"n = '$Columnparam'", QStringLiteral("$Wherestr"), "n = '$Wherestr'"},
        // Nothing reaches a comment, so nothing can end it early.
        {"rid = $Columnparam -- $Columnparam", QStringLiteral("5"), "rid = 5 -- "},
        {"it's = 1", 5, "it's = 1"},
        // A number no double holds matches nothing, like any other non-number.
        {"rid = $Columnparam", QStringLiteral("1e999999"), "1=0"},
        {"rid = $Columnparam", QStringLiteral("-1e400"), "1=0"},
        {"rid = $Columnparam", QStringLiteral("1e300"), "rid = 1e300"},
    };
    // When one slot is quoted and another bare, the bare one decides: 5 fills both slots, while x
    // fails the whole condition.
    for (const ConditionCase& c : cases) {
        EXPECT_EQ(qv::activeCondition(QString::fromUtf8(c.tmpl), c.value), QString::fromUtf8(c.expected))
            << c.tmpl << " with " << c.value.toString().toStdString();
    }
}

// A money column's amount: exact to four decimals in the form both databases'
// dialects read, nothing beyond the range.
TEST(ActiveCondition, MoneyIsWrittenAsAnExactAmount) {
    // With the money flag a bare slot becomes CAST(... AS numeric(19,4)): 1.23456 rounds to 1.2346
    // and 1e3 is written as 1000. Raw INT64_MAX is shown with four decimals, and 1000000000000000
    // lies beyond it, so it gives 1=0. A quoted slot stays plain text.
    const ConditionCase cases[] = {
        {"m = $Columnparam", QStringLiteral("12.5"), "m = CAST(12.5 AS numeric(19,4))"},
        {"m = $Columnparam", QStringLiteral(" 1.23456 "), "m = CAST(1.2346 AS numeric(19,4))"},
        {"amount -$Columnparam > 0", QStringLiteral("-3"), "amount -CAST(-3 AS numeric(19,4)) > 0"},
        {"m = $Columnparam", QVariant::fromValue(qv::Currency::fromRaw(INT64_MAX)),
         "m = CAST(922337203685477.5807 AS numeric(19,4))"},
        {"m = $Columnparam", QStringLiteral("1000000000000000"), "1=0"},
        {"m = $Columnparam", QStringLiteral("1e3"), "m = CAST(1000 AS numeric(19,4))"},
        {"m = $Columnparam", QStringLiteral("x"), "1=0"},
        {"m = '$Columnparam'", QStringLiteral("12.5"), "m = '12.5'"},
    };
    for (const ConditionCase& c : cases)
        EXPECT_EQ(qv::activeCondition(QString::fromUtf8(c.tmpl), c.value, true),
                  QString::fromUtf8(c.expected))
            << c.tmpl << " with " << c.value.toString().toStdString();
}

TEST(ReplaceMacro, OnlyOutsideLiteralsNamesAndComments) {
    // $x is replaced bare and in another case ($X), but not inside single or double quotes, a
    // block comment, or a line comment up to its newline.
    EXPECT_EQ(qv::replaceMacro(QStringLiteral("a $x '$x' \"$x\" /* $x */ $X -- $x\n$x"), QStringLiteral("$x"),
                               QStringLiteral("Y")),
              QStringLiteral("a Y '$x' \"$x\" /* $x */ Y -- $x\nY"));
    // A doubled quote inside a literal does not end it, so the $x in 'it''s $x' stays.
    EXPECT_EQ(qv::replaceMacro(QStringLiteral("'it''s $x' $x"), QStringLiteral("$x"), QStringLiteral("Y")),
              QStringLiteral("'it''s $x' Y"));
}

class Compose : public ::testing::Test {
protected:
    void SetUp() override {
        // Eight columns: rid and name carry condition templates, name sorts ascending and code
        // descending, bal is a computed expression, note is 组合 with a field, chk is 选中 without
        // one, and seq is 序号 over t.rid.
        const QString columns =
            col({{"name", "rid"},
                 {"datatype", "整形"},
                 {"field", "t.rid"},
                 {"querywhere", "t.rid = $Columnparam"}}) +
            col({{"name", "name"},
                 {"datatype", "字符"},
                 {"field", "t.name"},
                 {"querywhere", "t.name like '%$Columnparam%'"},
                 {"orderflag", "升序"}}) +
            col({{"name", "code"}, {"datatype", "字符串"}, {"field", "t.code"}, {"orderflag", "降序"}}) +
            col({{"name", "amount"}, {"datatype", "货币"}, {"field", "t.amount"}}) +
            col({{"name", "bal"},
                 {"datatype", "货币"},
                 {"columntype", "计算"},
                 {"field", "t.amount - t.paid"}}) +
            col({{"name", "note"}, {"datatype", "字符"}, {"columntype", "组合"}, {"field", "t.note"}}) +
            col({{"name", "chk"}, {"datatype", "布尔"}, {"columntype", "选中"}}) +
            col({{"name", "seq"}, {"datatype", "整形"}, {"columntype", "序号"}, {"field", "t.rid"}});
        // The statement template holds $Columns, $Wherestr and $Orderby, the three macros
        // ComposeSql fills.
        xml = gridtest::definition(columns, QStringLiteral("SELECT $Columns FROM t$Wherestr$Orderby"));
        grid = gridtest::loadedGrid(xml);
    }
    QByteArray xml;
    std::unique_ptr<TDBGridQvData> grid;
};

TEST_F(Compose, SelectListOrderAndComputedAlias) {
    // Only the five plain and computed columns enter the select list; note, chk and seq are left
    // out, and both string sort columns get COLLATE qvtext.
    EXPECT_EQ(grid->ComposeSql(),
              QStringLiteral("SELECT t.rid AS rid,t.name AS name,t.code AS code,t.amount AS amount,"
                             "t.amount - t.paid AS bal FROM t ORDER BY  t.name COLLATE qvtext ASC, t.code "
                             "COLLATE qvtext DESC"));
}

TEST_F(Compose, CloneModeSelectsCheckAndSequenceColumns) {
    auto clone = gridtest::loadedGrid(xml, irmClone);
    // In irmClone mode, selectList with true adds chk, selected as t.name, and seq over its own
    // t.rid.
    EXPECT_EQ(qv::selectList(*clone->Columns(), true),
              QStringLiteral(
                  "t.rid AS rid,t.name AS name,t.code AS code,t.amount AS amount,t.amount - t.paid AS bal,"
                  " t.name AS chk, t.rid AS seq"));
}

TEST_F(Compose, ConditionsBlurAndFixedWhere) {
    struct Case {
        QVariant rid;
        QVariant name;
        QString blur;
        QString fixed;
        QString where;
    };
    // Every string column with an expression is searched, selected or not.
    const QString terms = QStringLiteral("CAST(t.name AS TEXT) like '%ab%' ESCAPE '\\' or "
                                         "CAST(t.code AS TEXT) like '%ab%' ESCAPE '\\' or "
                                         "CAST(t.note AS TEXT) like '%ab%' ESCAPE '\\'");
    // The search text ab gives one CAST ... like term for each string column with an expression.
    // With a fixed condition, the terms go in parentheses and the fixed condition is ANDed after
    // them. A column parameter comes first, joined to the terms by a lowercase and.
    const Case cases[] = {
        {{}, {}, {}, {}, QString()},
        {5, {}, {}, {}, QStringLiteral(" WHERE  t.rid = 5")},
        {5, QStringLiteral("x"), {}, {}, QStringLiteral(" WHERE  t.rid = 5 AND t.name like '%x%'")},
        {{}, {}, QStringLiteral("ab"), {}, QStringLiteral(" WHERE ") + terms},
        // The fixed condition holds for every search term.
        {{},
         {},
         QStringLiteral("ab"),
         QStringLiteral("t.flag = 1"),
         QStringLiteral(" WHERE (") + terms + QStringLiteral(") AND t.flag = 1")},
        {5,
         {},
         QStringLiteral("ab"),
         QStringLiteral("t.flag = 1"),
         QStringLiteral(" WHERE  t.rid = 5 and (") + terms + QStringLiteral(") AND t.flag = 1")},
        {{}, {}, {}, QStringLiteral("t.flag = 1"), QStringLiteral(" WHERE t.flag = 1")},
    };
    for (const Case& c : cases) {
        // Cleared between cases, so no parameter, search text or fixed condition carries over.
        grid->ClearConditions();
        // The upper-case RID still finds the column rid.
        if (c.rid.isValid()) grid->SetColumnParam(QStringLiteral("RID"), c.rid);
        if (c.name.isValid()) grid->SetColumnParam(QStringLiteral("name"), c.name);
        grid->SetBlurText(c.blur);
        grid->FixedWhere = c.fixed;
        EXPECT_EQ(qv::conditionText(*grid->Columns(), grid->BlurText(), grid->FixedWhere), c.where);
    }
}

TEST_F(Compose, HostileSearchTextStaysInsideItsLiteral) {
    // The quote is doubled, the backslash is doubled because it is the ESCAPE character, and
    // $Orderby is kept as text; the single ORDER BY at the end shows it was not expanded.
    grid->SetBlurText(QStringLiteral("it's -- /* ; \\ $Orderby"));
    const QString sql = grid->ComposeSql();
    EXPECT_TRUE(sql.contains(QStringLiteral("like '%it''s -- /* ; \\\\ $Orderby%' ESCAPE '\\'")))
        << sql.toStdString();
    EXPECT_TRUE(
        sql.endsWith(QStringLiteral(" ORDER BY  t.name COLLATE qvtext ASC, t.code COLLATE qvtext DESC")));
}

// Search text, or a value pasted into a column's condition, far beyond
// anything typed is refused in the program's words before the database sees
// a pattern it cannot take.
TEST_F(Compose, OverlongSearchTextIsRefused) {
    const auto blur = [&](const QString& text) { grid->SetBlurText(text); };
    const auto condition = [&](const QString& text) { grid->SetColumnParam(QStringLiteral("name"), text); };
    // Search text and the name column's parameter are the two ways in, and each is checked the
    // same way.
    for (const auto& set : {std::function<void(const QString&)>(blur), std::function<void(const QString&)>(condition)}) {
        grid->ClearConditions();
        set(QString(1000, QChar(0x4E2D)));
        // 1000 CJK characters, the limit the message names, still compose into a like condition.
        EXPECT_TRUE(grid->ComposeSql().contains(QStringLiteral("like")));
        set(QString(100000, QLatin1Char('x')));
        // The refusal comes from ComposeSql, not from setting the text.
        try {
            grid->ComposeSql();
            ADD_FAILURE() << "accepted";
        } catch (const qv::DbError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("查询内容太长，不能超过1000个字符"));
        }
        // The next query's conditions start anew.
        grid->ClearConditions();
        EXPECT_NO_THROW(grid->ComposeSql());
    }
}

TEST_F(Compose, SetColumnParamKeepsOnlyWhatApplies) {
    // An unknown column name and a column without a condition template (code) add nothing.
    grid->SetColumnParam(QStringLiteral("nosuch"), 1);
    grid->SetColumnParam(QStringLiteral("code"), QStringLiteral("x"));
    EXPECT_EQ(qv::conditionText(*grid->Columns(), {}, {}), QString());
    // Setting rid twice keeps only the second value.
    grid->SetColumnParam(QStringLiteral("rid"), 1);
    grid->SetColumnParam(QStringLiteral("rid"), 2);
    EXPECT_EQ(qv::conditionText(*grid->Columns(), {}, {}), QStringLiteral(" WHERE  t.rid = 2"));
    grid->SetBlurText(QStringLiteral("q"));
    grid->FixedWhere = QStringLiteral("1=1");
    grid->ClearConditions();
    // ClearConditions also drops the search text and the fixed condition, so no WHERE remains.
    EXPECT_EQ(grid->ComposeSql().indexOf(QStringLiteral("WHERE")), -1);
}

TEST_F(Compose, TemplatesWithoutOrInOtherCaseOfMacros) {
    auto plain = gridtest::loadedGrid(gridtest::definition(
        col({{"name", "a"}, {"datatype", "字符"}, {"field", "x.a"}}), QStringLiteral("select 1 from x")));
    // A template without macros comes back unchanged.
    EXPECT_EQ(plain->ComposeSql(), QStringLiteral("select 1 from x"));
    auto lower = gridtest::loadedGrid(gridtest::definition(
        col({{"name", "a"}, {"datatype", "字符"}, {"field", "x.a"}, {"querywhere", "x.a = '$columnparam'"}}),
        QStringLiteral("select $columns from x$WHERESTR$orderBy")));
    // Macros and $columnparam match in any case; no ORDER BY appears because no column has an
    // order flag.
    lower->SetColumnParam(QStringLiteral("a"), QStringLiteral("v"));
    EXPECT_EQ(lower->ComposeSql(), QStringLiteral("select x.a AS a from x WHERE  x.a = 'v'"));
}

TEST_F(Compose, LocalSortTextLeavesBlobsOut) {
    // The local sort text uses column names rather than fields, with two spaces before the
    // direction and a trailing space after it.
    EXPECT_EQ(grid->BuildSortText(), QStringLiteral("name  ASC ,code  DESC "));
    auto blob = gridtest::loadedGrid(gridtest::definition(
        col({{"name", "pic"}, {"datatype", "二进制"}, {"field", "x.pic"}, {"orderflag", "升序"}}) +
            col({{"name", "a"}, {"datatype", "字符"}, {"field", "x.a"}, {"orderflag", "降序"}}),
        QStringLiteral("select $Columns from x$Orderby")));
    // The 二进制 column is left out of the local sort text, yet it still sorts in the SQL ORDER BY,
    // without COLLATE.
    EXPECT_EQ(blob->BuildSortText(), QStringLiteral("a  DESC "));
    EXPECT_EQ(
        blob->ComposeSql(),
        QStringLiteral("select x.pic AS pic,x.a AS a from x ORDER BY  x.pic ASC, x.a COLLATE qvtext DESC"));
}
