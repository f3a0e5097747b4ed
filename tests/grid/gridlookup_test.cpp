// Lookup columns: a lookup field declared on the grid's rows, the column
// that shows it with its special row, and the lookup list the in-cell editor
// drops down, driven by keys and clicks.
#include "core/ui/services.h"
#include "grid/dbgridqv.h"
#include "grid/gridinplaceedit.h"
#include "grid/gridlookuplist.h"
#include "tests/grid/gridtest.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

using gridtest::col;
using qv::FieldDef;
using qv::FieldKind;

namespace {

using gridtest::s;

// Companies 10, 20, 30 and contracts naming one by compid; the column
// "company" shows the lookup field of that name.
class LookupColumn : public ::testing::Test {
protected:
    void SetUp() override {
        companies = gridtest::rows({FieldDef(QStringLiteral("rid"), FieldKind::Integer),
                                    FieldDef(QStringLiteral("hname"), FieldKind::Text, 40),
                                    FieldDef(QStringLiteral("city"), FieldKind::Text, 20)},
                                   {{10, s("华东公司"), s("上海")}, {20, QStringLiteral("Beta"), s("北京")},
                                    {30, QStringLiteral("alpha"), s("广州")}});
        const QString columns = col({{"name", "vocno"}, {"label", "合同号"}, {"datatype", "字符"}, {"length", "20"}}) +
                                col({{"name", "compid"}, {"label", "单位号"}, {"datatype", "整形"}}) +
                                col({{"name", "company"}, {"label", "单位"}, {"datatype", "字符"}, {"length", "40"}});
        grid = std::make_unique<TDBGridQv>();
        grid->resize(640, 300);
        grid->LoadGridDefinition(gridtest::definition(columns, QStringLiteral("select $Columns from t")));
        grid->Data()->AddLookupField(QStringLiteral("company"), qv::LookupDef{"compid", companies, "rid", "hname"});
        company = grid->Columns()->GetColumn(2);
    }
    void load(const QList<QVariantList>& values) {
        grid->LoadRecordset(qv::toVariant(gridtest::rows(
            {FieldDef(QStringLiteral("vocno"), FieldKind::Text, 20), FieldDef(QStringLiteral("compid"), FieldKind::Integer)},
            values)));
    }
    QStringList shown(int column) {
        QStringList out;
        for (int r = 0; r < grid->Model()->rowCount(); ++r) out << grid->ShownText(r, column);
        return out;
    }
    // An editing grid on screen, the lookup cell current.
    void editing() {
        grid->setOptions(dgEditing | dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines | dgTabs);
        load({{QStringLiteral("C1"), 20}, {QStringLiteral("C2"), 10}});
        grid->show();
        QApplication::processEvents();
        grid->SetViewEmpty(false);
        grid->SetCurrentRecNo(1);
        grid->SetCurrentColumn(2);
    }
    TDBGridInplaceEdit* openEditor() {
        QTest::keyClick(grid.get(), Qt::Key_F2);
        auto* edit = grid->viewport()->findChild<TDBGridInplaceEdit*>();
        EXPECT_NE(edit, nullptr);
        return edit;
    }
    // Enter in the editor: the view writes the cell and closes the editor once events run.
    void commit(TDBGridInplaceEdit* edit) {
        QTest::keyClick(edit, Qt::Key_Return);
        QApplication::processEvents();
        QApplication::processEvents();
    }
    QVariant compid(int recNo) {
        qv::RecordSet* rs = grid->DataSet();
        return rs->cellValue(rs->bookmarkAt(recNo - 1), rs->fieldIndex(QStringLiteral("compid")));
    }

    qv::ScopedScriptedServices fake;
    qv::RecordSetPtr companies;
    std::unique_ptr<TDBGridQv> grid;
    TColumnQv* company = nullptr;
};

TEST_F(LookupColumn, TheGridsRowsHaveTheFieldThroughEveryLoad) {
    // Declared over the definition's own field of that name, while empty.
    ASSERT_TRUE(grid->DataSet()->fieldDef(grid->DataSet()->fieldIndex(QStringLiteral("company"))).isLookup());
    load({{QStringLiteral("C1"), 20}, {QStringLiteral("C2"), 10}, {QStringLiteral("C3"), QVariant()}});
    EXPECT_EQ(shown(2), (QStringList{"Beta", s("华东公司"), ""}));
    EXPECT_EQ(company->ClassifyColumn(), TColumnQv::ckLookup);
    EXPECT_EQ(company->LookupDisplayFields(), "hname");
    // Rows appended cell by cell, the clone mode, a cleared grid: the field stays.
    grid->AppendRecords(qv::toVariant(gridtest::rows(
        {FieldDef(QStringLiteral("vocno"), FieldKind::Text, 20), FieldDef(QStringLiteral("compid"), FieldKind::Integer)},
        {{QStringLiteral("C4"), 30}})));
    EXPECT_EQ(shown(2).last(), "alpha");
    grid->ClearData();
    grid->setInitRecordMode(irmClone);
    load({{QStringLiteral("C5"), 30}});
    EXPECT_EQ(shown(2), QStringList{"alpha"});
    // Selected rows carry the field; a rename shows at once.
    EXPECT_TRUE(qv::recordSetFrom(grid->GetSelectedRecords())->hasField(QStringLiteral("company")));
    companies->locate("rid", 30);
    companies->setValue("hname", QStringLiteral("Alpha Ltd"));
    companies->post();
    grid->SetViewEmpty(false);
    EXPECT_EQ(grid->GetFieldValue(QStringLiteral("company")).toString(), "Alpha Ltd");
    // A grid holding rows refuses to trade a stored field for a lookup one.
    EXPECT_THROW(grid->Data()->AddLookupField(QStringLiteral("vocno"), qv::LookupDef{"compid", companies, "rid", "hname"}),
                 EGridError);
}

TEST_F(LookupColumn, SortsByTheLookedUpTextAndRefusesUnknownFields) {
    load({{QStringLiteral("C1"), 20}, {QStringLiteral("C2"), 10}, {QStringLiteral("C3"), 30}});
    grid->TitleBtnClick(2);
    EXPECT_EQ(shown(2), (QStringList{s("华东公司"), "alpha", "Beta"}));
    grid->SortByColumn(smDownEh, QStringLiteral("company"));
    EXPECT_EQ(shown(0), (QStringList{"C1", "C3", "C2"}));
    try {
        grid->SortByColumn(smUpEh, QStringLiteral("nosuch"));
        FAIL() << "no error";
    } catch (const EGridError& e) {
        EXPECT_EQ(e.message(), s("字段名 'nosuch' 没有找到"));
    }
    // A sorted column whose field the rows lack, and marked sort columns likewise.
    grid->Columns()->GetColumn(1)->setFieldName(QStringLiteral("gone"));
    grid->Columns()->GetColumn(1)->OrderFlag = 2;
    EXPECT_THROW(grid->ApplyColumnSort(), EGridError);
    grid->Columns()->GetColumn(1)->Title()->setSortMarker(smUpEh);
    EXPECT_THROW(grid->SortByMarkers(), EGridError);
    // A title click on it passes over, as list windows always had it.
    grid->ClearSortFlags();
    EXPECT_NO_THROW(grid->TitleBtnClick(1));
}

TEST_F(LookupColumn, TheSpecialRowStandsForItsValue) {
    load({{QStringLiteral("C1"), 20}, {QStringLiteral("C2"), QVariant()}, {QStringLiteral("C3"), 99}});
    TSpecRowQv specialRow;
    specialRow.Visible = true;
    specialRow.CellsText = s("(无)");
    specialRow.ShowIfNotInKeyList = false;
    company->setDropDownSpecRow(specialRow);
    // The special value (Null) shows its text; a key found nowhere stays empty.
    EXPECT_EQ(shown(2), (QStringList{"Beta", s("(无)"), ""}));
    specialRow.ShowIfNotInKeyList = true;
    company->setDropDownSpecRow(specialRow);
    EXPECT_EQ(shown(2), (QStringList{"Beta", s("(无)"), s("(无)")}));
    grid->SetCurrentRecNo(3);
    EXPECT_EQ(company->CellText(), s("(无)"));
    // Its text written to the cell gives its value.
    ASSERT_TRUE(company->CanEditNow(true));
    company->WriteFieldValue(s("(无)"), QVariant(), true);
    EXPECT_TRUE(qv::isNull(grid->DataSet()->value(QStringLiteral("compid"))));
}

TEST_F(LookupColumn, WritesAndStepsTheKeyFields) {
    load({{QStringLiteral("C1"), 20}});
    ASSERT_TRUE(company->CanEditNow(true));
    // A key goes to the key field; a text finds its row, ignoring letter case.
    company->WriteFieldValue(QString(), 30, false);
    EXPECT_EQ(grid->DataSet()->value(QStringLiteral("compid")).toInt(), 30);
    company->WriteFieldValue(QStringLiteral("BETA"), QVariant(), true);
    EXPECT_EQ(grid->DataSet()->value(QStringLiteral("compid")).toInt(), 20);
    company->WriteFieldValue(QStringLiteral("nobody"), QVariant(), true);
    EXPECT_TRUE(qv::isNull(grid->DataSet()->value(QStringLiteral("compid"))));
    // Next value: the lookup rows in their order, round at the ends; from none, the first.
    QList<int> keys;
    for (int i = 0; i < 4; ++i) {
        company->StepFieldValue(1);
        keys << grid->DataSet()->value(QStringLiteral("compid")).toInt();
    }
    EXPECT_EQ(keys, (QList<int>{10, 20, 30, 10}));
    company->StepFieldValue(-1);
    EXPECT_EQ(grid->DataSet()->value(QStringLiteral("compid")).toInt(), 30);
    // OnUpdateData may write it itself; OnSetText takes the text of a stored field.
    company->OnUpdateData = [](TColumnQv*, QString&, QVariant& value, bool& useText, bool&) {
        value = 10;
        useText = false;
    };
    company->WriteFieldValue(QStringLiteral("Beta"), QVariant(), true);
    EXPECT_EQ(grid->DataSet()->value(QStringLiteral("compid")).toInt(), 10);
    TColumnQv* vocno = grid->Columns()->GetColumn(0);
    QString handed;
    vocno->OnSetText = [&](TColumnQv*, const QString& text) { handed = text; };
    vocno->WriteFieldValue(QStringLiteral("X9"), QVariant(), true);
    EXPECT_EQ(handed, "X9");
    EXPECT_EQ(grid->DataSet()->value(QStringLiteral("vocno")).toString(), "C1");
}

TEST_F(LookupColumn, TheListDropsDownAndItsChoiceIsWritten) {
    editing();
    TDBGridInplaceEdit* edit = openEditor();
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->EditStyle(), esDataList);
    EXPECT_EQ(edit->text(), "Beta");
    company->DropDownRows = 2;
    QTest::keyClick(edit, Qt::Key_Down, Qt::AltModifier);
    TPopupDataGridQv* list = edit->DataList();
    ASSERT_TRUE(list && list->isVisible());
    // As wide as the editor, as many rows as DropDownRows; the cell's key current.
    EXPECT_EQ(list->width(), edit->width());
    EXPECT_EQ(list->RowsShown(), 2);
    EXPECT_EQ(list->Grid()->GetCurrentRecNo(), 2);
    EXPECT_EQ(list->Grid()->ShownText(0, 0), s("华东公司"));
    // Down in the list, the editor showing its text; Enter takes it.
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(edit->text(), "alpha");
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(edit->EditKey().toInt(), 30);
    commit(edit);
    EXPECT_EQ(compid(1).toInt(), 30);
    EXPECT_EQ(grid->ShownText(0, 2), "alpha");
    // Esc closes the list and leaves the cell as it was.
    edit = openEditor();
    QTest::keyClick(edit, Qt::Key_Down, Qt::AltModifier);
    QTest::keyClick(edit->DataList(), Qt::Key_Up);
    QTest::keyClick(edit->DataList(), Qt::Key_Escape);
    EXPECT_EQ(edit->text(), "alpha");
    EXPECT_FALSE(edit->KeyChanged());
    // A click on a row chooses it.
    QTest::keyClick(edit, Qt::Key_Down, Qt::AltModifier);
    TDBGridQv* listGrid = edit->DataList()->Grid();
    // Two rows shown, the current one (alpha) last: Beta above it.
    const QRect beta = listGrid->visualRect(listGrid->Model()->index(1, 0));
    ASSERT_TRUE(listGrid->viewport()->rect().contains(beta.center()));
    QTest::mouseClick(listGrid->viewport(), Qt::LeftButton, {}, beta.center());
    EXPECT_FALSE(edit->DataList()->isVisible());
    EXPECT_EQ(edit->EditKey().toInt(), 20);
    EXPECT_EQ(edit->text(), "Beta");
}

TEST_F(LookupColumn, TypingCompletesFromTheListAndDeleteClearsTheKey) {
    editing();
    TDBGridInplaceEdit* edit = openEditor();
    ASSERT_TRUE(edit);
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("a"));
    EXPECT_EQ(edit->text(), "alpha");
    EXPECT_EQ(edit->selectedText(), "lpha");
    EXPECT_EQ(edit->EditKey().toInt(), 30);
    // A text of no row is refused without OnNotInList: the character is taken and nothing changes.
    QTest::keyClicks(edit, QStringLiteral("x"));
    EXPECT_EQ(edit->text(), "alpha");
    // Delete with the whole text selected clears the key.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    EXPECT_EQ(edit->text(), "");
    EXPECT_TRUE(qv::isEmptyValue(edit->EditKey()));
    commit(edit);
    EXPECT_TRUE(qv::isNull(compid(1)));
    // With OnNotInList a new text is offered to it; accepted, it is looked up again.
    company->OnNotInList = [&](TColumnQv*, const QString& text, bool& accept) {
        companies->append();
        companies->setValue("rid", 40);
        companies->setValue("hname", text);
        companies->post();
        accept = true;
    };
    edit = openEditor();
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("Zeta"));
    EXPECT_EQ(edit->text(), "Zeta");
    commit(edit);
    EXPECT_EQ(compid(1).toInt(), 40);
}

TEST_F(LookupColumn, TheSpecialRowInTheListAndByItsShortCut) {
    editing();
    TSpecRowQv specialRow;
    specialRow.Visible = true;
    specialRow.CellsText = s("(无)");
    specialRow.ShortCut = QKeySequence(Qt::ALT | Qt::Key_Delete);
    company->setDropDownSpecRow(specialRow);
    TDBGridInplaceEdit* edit = openEditor();
    ASSERT_TRUE(edit);
    QTest::keyClick(edit, Qt::Key_Delete, Qt::AltModifier);
    EXPECT_EQ(edit->text(), s("(无)"));
    EXPECT_TRUE(edit->KeyChanged());
    EXPECT_TRUE(qv::isEmptyValue(edit->EditKey()));
    // In the list it stands above the rows: Up from the first row reaches it.
    QTest::keyClick(edit, Qt::Key_Down, Qt::AltModifier);
    TPopupDataGridQv* list = edit->DataList();
    EXPECT_TRUE(list->SpecRowSelected());
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_FALSE(list->SpecRowSelected());
    EXPECT_EQ(edit->text(), s("华东公司"));
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_TRUE(list->SpecRowSelected());
    EXPECT_EQ(edit->text(), s("(无)"));
    QTest::keyClick(list, Qt::Key_Return);
    commit(edit);
    EXPECT_TRUE(qv::isNull(compid(1)));
    EXPECT_EQ(grid->ShownText(0, 2), s("(无)"));
}

TEST_F(LookupColumn, TheListsColumnsOptionsAndEvents) {
    editing();
    company->setLookupDisplayFields(QStringLiteral("hname;city"));
    company->setDropDownShowTitles(true);
    company->DropDownWidth = -1;
    company->DropDownBox.Options = dlgColLinesEh | dlgAutoSortMarkingEh;
    QStringList painted, clicked;
    int sorts = 0;
    company->OnDropDownBoxGetCellParams = [&](TColumnQv* c, TColumnQv* listColumn, TColCellParamsQv& params) {
        EXPECT_EQ(c, company);
        if (listColumn->FieldName() == QLatin1String("city")) params.Text = QStringLiteral("*") + params.Text;
    };
    company->OnDropDownBoxDrawColumnCell = [&](TColumnQv*, QPainter&, const QRect&, TColumnQv* listColumn, bool) {
        painted << listColumn->FieldName();
    };
    company->OnDropDownBoxTitleBtnClick = [&](TColumnQv*, TColumnQv* listColumn) { clicked << listColumn->FieldName(); };
    bool cityEnabled = false;
    company->OnDropDownBoxCheckButton = [&](TColumnQv*, TColumnQv* listColumn, bool& enabled) {
        if (listColumn->FieldName() == QLatin1String("city")) enabled = cityEnabled;
    };
    TDBGridInplaceEdit* edit = openEditor();
    ASSERT_TRUE(edit);
    QTest::keyClick(edit, Qt::Key_Down, Qt::AltModifier);
    TDBGridQv* list = edit->DataList()->Grid();
    QApplication::processEvents();
    ASSERT_EQ(list->Columns()->Count(), 2);
    EXPECT_TRUE(list->HasOption(dgTitles));
    EXPECT_FALSE(list->HasOption(dgRowLines));
    // -1: as wide as the list's own columns, never narrower than the editor.
    EXPECT_GE(edit->DataList()->width(), list->Columns()->GetColumn(0)->Width() + list->Columns()->GetColumn(1)->Width());
    EXPECT_GE(edit->DataList()->width(), edit->width());
    list->viewport()->repaint();
    EXPECT_TRUE(painted.contains(QStringLiteral("city")));
    EXPECT_EQ(list->ShownText(0, 1), s("上海"));
    // A title click marks the column and sorts the list (not the lookup's own rows).
    list->TitleButtonClicked(0, Qt::NoModifier);
    EXPECT_EQ(clicked, QStringList{"hname"});
    EXPECT_EQ(list->ShownText(0, 0), "Beta"); // down: descending
    list->TitleButtonClicked(0, Qt::NoModifier);
    EXPECT_EQ(list->ShownText(0, 0), s("华东公司"));
    EXPECT_EQ(companies->value("hname").toString(), s("华东公司"));
    // A disabled title button does nothing; a handler of the marking sorts instead of the list.
    list->TitleButtonClicked(1, Qt::NoModifier);
    EXPECT_EQ(clicked, (QStringList{"hname", "hname"}));
    EXPECT_EQ(list->Columns()->GetColumn(1)->Title()->SortMarker(), smNoneEh);
    QTest::keyClick(edit->DataList(), Qt::Key_Escape);
    company->OnDropDownBoxSortMarkingChanged = [&](TColumnQv*) { ++sorts; };
    cityEnabled = true;
    QTest::keyClick(edit, Qt::Key_Down, Qt::AltModifier);
    list = edit->DataList()->Grid();
    list->TitleButtonClicked(1, Qt::NoModifier);
    EXPECT_EQ(sorts, 1);
    EXPECT_EQ(list->Columns()->GetColumn(1)->Title()->SortMarker(), smDownEh);
}

} // namespace
