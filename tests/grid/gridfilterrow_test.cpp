// The filter row: expressions read by field kind and shown back, the record
// set's filter text they become, and the row under the titles whose editor
// applies them with Enter.
#include "core/ui/services.h"
#include "grid/dbgridqv.h"
#include "grid/gridfilterrow.h"
#include "grid/gridheaders.h"
#include "tests/grid/gridtest.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using gridtest::col;
using qv::FieldDef;
using qv::FieldKind;

TEST(FilterExpression, ReadShownAndFilterTextByKind) {
    const struct {
        const char* typed;
        FieldKind kind;
        const char* shown;
        const char* filter;
    } cases[] = {
        {"甲", FieldKind::Text, "= '甲'", "[f] = '甲'"},
        {"  <> 'it''s' ", FieldKind::Text, "<> 'it''s'", "[f] <> 'it''s'"},
        {"a%", FieldKind::Text, "~ 'a%'", "[f] LIKE 'a%'"},
        {">=1,234.5", FieldKind::Float, ">= 1234.5", "[f] >= 1234.5"},
        {"5", FieldKind::Integer, "= 5", "[f] = 5"},
        {"(1,2)", FieldKind::Integer, "= (1,2)", "([f] = 1 OR [f] = 2)"},
        {"<>('a','b,c')", FieldKind::Text, "<> ('a','b,c')", "([f] <> 'a' AND [f] <> 'b,c')"},
        {"<2026-1-2", FieldKind::Date, nullptr, "[f] < #2026-01-02#"},
        {"   ", FieldKind::Text, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const TSTFilterExpression e = ParseFilterExpression(QString::fromUtf8(c.typed), c.kind);
        if (c.shown) EXPECT_EQ(ShowFilterExpression(e, c.kind), QString::fromUtf8(c.shown));
        EXPECT_EQ(FilterTextOf(QStringLiteral("f"), e, c.kind), QString::fromUtf8(c.filter));
    }
    // A date is shown back in the short date format and reads again.
    const TSTFilterExpression d = ParseFilterExpression(QStringLiteral("2026-01-02"), FieldKind::Date);
    EXPECT_EQ(ParseFilterExpression(ShowFilterExpression(d, FieldKind::Date), FieldKind::Date).values, d.values);
    for (auto [text, kind] : {std::pair{"abc", FieldKind::Integer}, std::pair{"(1,x)", FieldKind::Float},
                              std::pair{"2026-13-40", FieldKind::Date}})
        EXPECT_THROW(ParseFilterExpression(QString::fromUtf8(text), kind), EGridError) << text;
}

namespace {

class FilterRow : public ::testing::Test {
protected:
    void SetUp() override {
        const QString columns = col({{"name", "code"}, {"label", "编号"}, {"datatype", "字符"}, {"length", "20"}}) +
                                col({{"name", "qty"}, {"label", "数量"}, {"datatype", "整形"}});
        grid = std::make_unique<TDBGridQv>();
        grid->resize(500, 300);
        grid->LoadGridDefinition(gridtest::definition(columns, QStringLiteral("select $Columns from t")));
        QList<QVariantList> values;
        for (int i = 1; i <= 6; ++i) values.append({QStringLiteral("c%1").arg(i), i});
        grid->LoadRecordset(qv::toVariant(gridtest::rows(
            {FieldDef(QStringLiteral("code"), FieldKind::Text, 20), FieldDef(QStringLiteral("qty"), FieldKind::Integer)},
            values)));
        grid->show();
        QApplication::processEvents();
    }
    qv::ScopedScriptedServices fake;
    std::unique_ptr<TDBGridQv> grid;
};

} // namespace

// The filter row starts hidden. Showing it pushes the viewport's top down by exactly the row's
// height, and hiding it gives that space back.
TEST_F(FilterRow, ShownOnlyWithSTFilterVisibleBetweenTitlesAndRows) {
    TGridFilterRow* row = grid->FilterRow();
    EXPECT_FALSE(row->isVisible());
    const int top = grid->viewport()->geometry().top();
    grid->setSTFilterVisible(true);
    QApplication::processEvents();
    ASSERT_TRUE(row->isVisible());
    // The row is one row pitch tall plus one pixel.
    EXPECT_EQ(row->height(), grid->RowPitch() + 1);
    EXPECT_EQ(grid->viewport()->geometry().top(), top + row->height());
    // QRect::bottom() is inclusive, so bottom() + 1 is the first pixel below. The two checks mean
    // the row touches the title header above and the viewport below, with no gap or overlap.
    EXPECT_EQ(grid->TitleHeader()->geometry().bottom() + 1, row->geometry().top());
    EXPECT_EQ(row->geometry().bottom() + 1, grid->viewport()->geometry().top());
    grid->setSTFilterVisible(false);
    QApplication::processEvents();
    EXPECT_FALSE(row->isVisible());
    EXPECT_EQ(grid->viewport()->geometry().top(), top);
}

// The fixture's quantities are 1 to 6, so each filter below can be checked by counting the rows it
// keeps.
TEST_F(FilterRow, AClickOpensTheEditorAndEnterAppliesThroughTheRecordSet) {
    grid->setSTFilterVisible(true);
    QApplication::processEvents();
    TGridFilterRow* row = grid->FilterRow();
    // Clicking inside column 1's cell of the filter row is what opens its editor; no call is made
    // to open it directly.
    QTest::mouseClick(row, Qt::LeftButton, Qt::NoModifier, row->CellRect(1).center());
    ASSERT_TRUE(row->Editor() && row->Editor()->isVisible());
    EXPECT_EQ(row->EditedColumn(), 1);
    QTest::keyClicks(row->Editor(), QStringLiteral(">4"));
    QTest::keyClick(row->Editor(), Qt::Key_Return);
    // ">4" on qty keeps the rows with 5 and 6, so two records remain.
    EXPECT_EQ(grid->GetRecordCount(), 2);
    // The model behind the view is refiltered too, not only the record set's count.
    EXPECT_EQ(grid->Model()->rowCount(), 2);
    // The typed text is stored in its shown form, with a space after the operator.
    EXPECT_EQ(grid->Columns()->GetColumn(1)->STFilter.Shown, QStringLiteral("> 4"));

    // Both columns' filters hold together; a value that does not fit changes nothing.
    row->OpenEditor(0);
    // "c6" on the code column combines with "> 4" on qty, and only the sixth row (qty 6) meets
    // both.
    row->Editor()->setText(QStringLiteral("c6"));
    QTest::keyClick(row->Editor(), Qt::Key_Return);
    EXPECT_EQ(grid->GetRecordCount(), 1);
    row->OpenEditor(1);
    // "many" cannot be read as an integer. One message box is raised, the record count does not
    // move, and the column keeps its previous shown filter.
    row->Editor()->setText(QStringLiteral("many"));
    QTest::keyClick(row->Editor(), Qt::Key_Return);
    EXPECT_EQ(fake->messages.size(), 1);
    EXPECT_EQ(grid->GetRecordCount(), 1);
    EXPECT_EQ(grid->Columns()->GetColumn(1)->STFilter.Shown, QStringLiteral("> 4"));

    // Emptied, the filters let every row back; Down leaves the row for the first record.
    grid->Columns()->GetColumn(0)->STFilter.Expression.clear();
    row->OpenEditor(1);
    row->Editor()->clear();
    QTest::keyClick(row->Editor(), Qt::Key_Return);
    // With column 0 cleared and column 1 emptied through the editor, Enter reapplies both and all
    // six records come back.
    EXPECT_EQ(grid->GetRecordCount(), 6);
    // Down closes the editor and makes record 1 current.
    QTest::keyClick(row->Editor(), Qt::Key_Down);
    EXPECT_FALSE(row->Editor()->isVisible());
    EXPECT_EQ(grid->GetCurrentRecNo(), 1);
    // Up on the first record goes back into the filter row.
    grid->setFocus();
    // Up on record 1 reopens the filter row's editor.
    QTest::keyClick(grid.get(), Qt::Key_Up);
    EXPECT_TRUE(row->Editor()->isVisible());
}

TEST_F(FilterRow, CtrlUpEntersFromAnyRecordAndAHandlerFiltersInsteadOfTheGrid) {
    grid->setSTFilterVisible(true);
    QApplication::processEvents();
    TGridFilterRow* row = grid->FilterRow();
    // Leaves a real record current, not the placeholder row, so GotoRecord(3) lands on record 3.
    grid->SetViewEmpty(false);
    grid->GotoRecord(3);
    grid->setFocus();
    // From record 3 a plain Up goes to record 2 and the editor stays closed.
    QTest::keyClick(grid.get(), Qt::Key_Up); // a plain Up moves the record
    EXPECT_FALSE(row->Editor() && row->Editor()->isVisible());
    EXPECT_EQ(grid->GetCurrentRecNo(), 2);
    // Ctrl+Up opens the editor from a record that is not the first.
    QTest::keyClick(grid.get(), Qt::Key_Up, Qt::ControlModifier);
    ASSERT_TRUE(row->Editor() && row->Editor()->isVisible());

    std::vector<QString> asked;
    // The handler reads the edited column's expression while the signal is being delivered, so it
    // sees the text Enter has just stored.
    QObject::connect(grid.get(), &TDBGridQv::OnApplyFilter, [&] {
        asked.push_back(grid->Columns()->GetColumn(row->EditedColumn())->STFilter.Expression);
    });
    row->Editor()->setText(QStringLiteral("c2"));
    QTest::keyClick(row->Editor(), Qt::Key_Return);
    // The handler ran once, with the typed text unchanged.
    EXPECT_EQ(asked, std::vector<QString>{QStringLiteral("c2")});
    // With a handler connected the grid leaves the record set unfiltered, so all six records stay.
    EXPECT_EQ(grid->GetRecordCount(), 6); // the handler filters, not the grid
}

// Each choice pairs a shown text with a key. Typed texts, or the keys themselves, become
// comparisons on the keys as integers, and the shown form lists the choice texts quoted and
// separated by commas.
TEST(FilterChoices, TextsStandForTheirKeys) {
    const std::vector<TSTFilterChoice> choices{{QStringLiteral("销售部"), QStringLiteral("3")},
                                               {QStringLiteral("财务部"), QStringLiteral("7")},
                                               {QStringLiteral("it's"), QStringLiteral("9")}};
    const struct {
        const char* typed;
        const char* shown;
        const char* filter;
    } cases[] = {
        {"销售部", "'销售部'", "[f] = 3"},
        {"'销售部','财务部'", "'销售部','财务部'", "([f] = 3 OR [f] = 7)"},
        {"(销售部, 财务部)", "'销售部','财务部'", "([f] = 3 OR [f] = 7)"},
        {"<> 财务部", "<> '财务部'", "[f] <> 7"},
        {"7", "'财务部'", "[f] = 7"}, // a key names its choice too
        {"'it''s'", "'it''s'", "[f] = 9"},
        {"  ", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Set to "stale" first so the blank case proves that parsing overwrites the shown text
        // with an empty one.
        QString shown = QStringLiteral("stale");
        const TSTFilterExpression e =
            ParseChoiceExpression(QString::fromUtf8(c.typed), choices, FieldKind::Integer, &shown);
        EXPECT_EQ(shown, QString::fromUtf8(c.shown));
        EXPECT_EQ(FilterTextOf(QStringLiteral("f"), e, FieldKind::Integer), QString::fromUtf8(c.filter));
    }
    // A text that names no choice throws.
    EXPECT_THROW(ParseChoiceExpression(QStringLiteral("市场部"), choices, FieldKind::Integer, nullptr), EGridError);
    // One unknown item makes the whole list throw, not only that item.
    EXPECT_THROW(ParseChoiceExpression(QStringLiteral("销售部,x"), choices, FieldKind::Integer, nullptr), EGridError);

    // From a list source: the list field shows, the key field is compared,
    // the list field itself without one; a source without the list field offers nothing.
    TSTColumnFilterQv filter;
    filter.ListSource = gridtest::rows({FieldDef(QStringLiteral("id"), FieldKind::Integer),
                                        FieldDef(QStringLiteral("name"), FieldKind::Text, 10)},
                                       {{2, QStringLiteral("二")}, {4, QStringLiteral("四")}});
    // The list field is given as "NAME" while the source field is "name", and two choices are
    // still found, so the field is matched regardless of case.
    filter.ListField = QStringLiteral("NAME");
    filter.KeyField = QStringLiteral("id");
    // Choices come in source row order: text from the list field, key from the key field turned to
    // a string.
    const std::vector<TSTFilterChoice> listed = FilterChoices(filter);
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[1].text, QStringLiteral("四"));
    EXPECT_EQ(listed[1].key, QStringLiteral("4"));
    filter.KeyField.clear();
    // With no key field the list text itself serves as the key.
    EXPECT_EQ(FilterChoices(filter)[1].key, QStringLiteral("四"));
    filter.ListField = QStringLiteral("none");
    // A list field the source lacks yields no choices rather than an error.
    EXPECT_TRUE(FilterChoices(filter).empty());
}

TEST_F(FilterRow, AListSourceFillsTheEditorsListAndFiltersByKey) {
    grid->setSTFilterVisible(true);
    QApplication::processEvents();
    // A reference to column 1's (qty) filter; the settings below are read when its editor opens.
    TSTColumnFilterQv& filter = grid->Columns()->GetColumn(1)->STFilter;
    filter.ListSource = gridtest::rows({FieldDef(QStringLiteral("id"), FieldKind::Integer),
                                        FieldDef(QStringLiteral("name"), FieldKind::Text, 10)},
                                       {{2, QStringLiteral("二")}, {4, QStringLiteral("四")}, {5, QStringLiteral("五")}});
    filter.KeyField = QStringLiteral("id");
    filter.ListField = QStringLiteral("name");
    TGridFilterRow* row = grid->FilterRow();
    // With a list source the editor is a combo box filled with the list texts in source order.
    QTest::mouseClick(row, Qt::LeftButton, Qt::NoModifier, row->CellRect(1).center());
    QComboBox* box = row->EditorBox();
    ASSERT_TRUE(box && box->isVisible());
    ASSERT_EQ(box->count(), 3);
    EXPECT_EQ(box->itemText(2), QStringLiteral("五"));

    // Dropped down and chosen from, the editor stays open with the choice; Enter filters by its key.
    QTest::keyClick(row->Editor(), Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(box->view()->isVisible());
    // Down then Return in the popup picks the second item, as the text checked below shows.
    QTest::keyClick(box->view(), Qt::Key_Down);
    QTest::keyClick(box->view(), Qt::Key_Return);
    // Lets the popup finish closing before its visibility is checked.
    QApplication::processEvents();
    EXPECT_FALSE(box->view()->isVisible());
    ASSERT_TRUE(box->isVisible());
    EXPECT_EQ(row->Editor()->text(), QStringLiteral("四"));
    // Enter compares qty with the choice's key 4, so one row remains. The stored shown text is the
    // quoted choice text, not the key.
    QTest::keyClick(row->Editor(), Qt::Key_Return);
    EXPECT_EQ(grid->GetRecordCount(), 1);
    EXPECT_EQ(grid->ShownText(0, 1), QStringLiteral("4"));
    EXPECT_EQ(filter.Shown, QStringLiteral("'四'"));

    // Several by their texts; one that is none of the choices changes nothing.
    row->Editor()->setText(QStringLiteral("二,五"));
    QTest::keyClick(row->Editor(), Qt::Key_Return);
    EXPECT_EQ(grid->GetRecordCount(), 2);
    EXPECT_EQ(filter.Shown, QStringLiteral("'二','五'"));
    // "六" is not among the choices, so a message is raised and the two rows stay.
    row->Editor()->setText(QStringLiteral("六"));
    QTest::keyClick(row->Editor(), Qt::Key_Return);
    EXPECT_EQ(fake->messages.size(), 1);
    EXPECT_EQ(grid->GetRecordCount(), 2);

    // Without a list source nothing drops down.
    filter.ListSource.reset();
    filter.Expression.clear();
    row->OpenEditor(1);
    // The same combo box stays in use but now holds no items.
    EXPECT_EQ(box->count(), 0);
    QTest::keyClick(row->Editor(), Qt::Key_Down, Qt::AltModifier);
    EXPECT_FALSE(box->view()->isVisible());
    // Closes the editor so the DataField step below runs without it.
    row->CloseEditor();

    // DataField filters another field than the column's own.
    TSTColumnFilterQv& code = grid->Columns()->GetColumn(0)->STFilter;
    // Column 0's filter is redirected to the qty field. Column 1's expression was cleared above,
    // so only this filter counts.
    code.DataField = QStringLiteral("qty");
    code.Expression = QStringLiteral(">=5");
    // Applies the stored expressions without going through an editor.
    grid->ApplyFilterRow();
    // qty >= 5 keeps the rows with 5 and 6.
    EXPECT_EQ(grid->GetRecordCount(), 2);
    EXPECT_EQ(code.Shown, QStringLiteral(">= 5"));
}
