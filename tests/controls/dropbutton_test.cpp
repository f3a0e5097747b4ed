/*
 * Tests TQvDropButton, a button split into a main part and an arrow part that drops down a menu of
 * entries. The tests cover how entries are added, which one is the default, how choosing one
 * reaches the OnDropDown handler, enabling, and sizing. The fixture parents the button to a shown
 * window. It records each caption and value the handler reports and checks that the sender is the
 * button itself.
 */
#include "controls/QvDropButton.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

struct DropButton : ::testing::Test {
    QWidget window;
    // The button is created with the window as parent, so the window owns it.
    TQvDropButton* button = new TQvDropButton(&window);
    QList<QPair<QString, int>> chosen;

    void SetUp() override {
        button->set_OnDropDown([this](QObject* sender, const QString& title, int value) {
            EXPECT_EQ(sender, button);
            chosen.append({title, value});
        });
        window.show();
    }
};

} // namespace

TEST_F(DropButton, EntriesAreUniqueByCaptionIgnoringCaseAndTheFirstIsTheDefault) {
    button->AddItem(QStringLiteral("导入"), 1);
    button->AddItem(QStringLiteral("导出"), 2);
    button->AddItem(QStringLiteral("导入"), 3);
    button->AddItem(QStringLiteral("Excel"), 4);
    button->AddItem(QStringLiteral("EXCEL"), 5);
    // Five adds leave three entries. The second "导入" repeats an earlier caption, and "EXCEL"
    // repeats "Excel" except for case, so both are dropped and the first value of each caption is
    // kept.
    EXPECT_EQ(button->ItemCount(), 3);
    const QList<QAction*> actions = button->DropDownMenu()->actions();
    ASSERT_EQ(actions.size(), 3);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("导入"));
    EXPECT_EQ(button->DropDownMenu()->defaultAction(), actions[0]);
    EXPECT_TRUE(actions[1]->isEnabled());

    // Choosing an entry reports its caption as given and its value.
    actions[2]->trigger();
    actions[1]->trigger();
    // Clicking the main part reports the default action, which is the first entry. That is why the
    // last record is value 1, not the 3 of the dropped duplicate.
    QTest::mouseClick(button->MainPart(), Qt::LeftButton);
    const QList<QPair<QString, int>> want = {
        {QStringLiteral("Excel"), 4}, {QStringLiteral("导出"), 2}, {QStringLiteral("导入"), 1}};
    EXPECT_EQ(chosen, want);
}

TEST_F(DropButton, MainPartWithoutEntriesDoesNothingAndDisabledArrowShowsNoMenu) {
    QTest::mouseClick(button->MainPart(), Qt::LeftButton);
    EXPECT_TRUE(chosen.isEmpty());

    button->AddItem(QStringLiteral("一览表"), 0);
    button->set_Enabled(false);
    EXPECT_FALSE(button->MainPart()->isEnabled());
    EXPECT_FALSE(button->ArrowPart()->isEnabled());
    // Calling ArrowClicked directly while the button is disabled must still not open the menu.
    button->ArrowClicked();
    EXPECT_FALSE(button->DropDownMenu()->isVisible());

    button->set_Enabled(true);
    QTest::mouseClick(button->ArrowPart(), Qt::LeftButton);
    EXPECT_TRUE(button->DropDownMenu()->isVisible());
    // The menu opens at the button's bottom-left corner, mapped to global coordinates.
    EXPECT_EQ(button->DropDownMenu()->pos(), button->mapToGlobal(QPoint(0, button->height())));
    button->DropDownMenu()->hide();
}

TEST_F(DropButton, ArrowWidthAndTitle) {
    // The default 75×25 size splits into an 11-pixel arrow part, with the remaining 64 pixels
    // going to the main part.
    EXPECT_EQ(button->size(), QSize(75, 25));
    EXPECT_EQ(button->ArrowPart()->width(), 11);
    EXPECT_EQ(button->MainPart()->width(), 64);
    button->SetTitle(QStringLiteral("打印"));
    EXPECT_EQ(button->MainPart()->text(), QStringLiteral("打印"));
    EXPECT_FALSE(button->MainPart()->autoDefault());

    button->set_SepWidth(15);
    EXPECT_EQ(button->ArrowPart()->width(), 15);
    // A negative SepWidth throws a std::exception, and the width set before it (15) stays.
    try {
        button->set_SepWidth(-1);
        ADD_FAILURE() << "a negative width is refused";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "SepWidth Value than 0!");
    }
    EXPECT_EQ(button->SepWidth(), 15);
}
