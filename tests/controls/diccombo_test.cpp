/*
 * Tests the dictionary combo controls. These are the entry list that stores code/value pairs shown
 * as "code-value", an editor whose drop-down list narrows to the codes starting with the typed
 * text, a combo box in key mode, and the popup list's timed incremental search. The DicCombo
 * fixture opens a form holding the editor and a second field, loads three entries and focuses the
 * editor, and rows() reads back what the popup shows. Key clicks and mouse events drive the
 * controls, and the scripted services supply the clock that the search pause depends on.
 */
#include "controls/QvDicComboEdit.h"
#include "core/ui/services.h"
#include "tests/controls/testform.h"

#include <QMouseEvent>
#include <gtest/gtest.h>

using qvtest::TestForm;

// Adding the same code and value twice is ignored, while the same code with a new value is added.
// The displayed line keeps the full 60-character code, but GetEntryCode returns only its first 50.
// The integer 7 comes back as the string "7". Out-of-range indexes give an empty code or an
// invalid value, and IndexOfValue ignores case and returns -1 when nothing matches.
TEST(DicEntries, LinesAreCodeDashValueAndUnique) {
    TQvDBComboBoxStrings s;
    s.AddEntry(QStringLiteral("BJ"), QStringLiteral("北京"));
    s.AddEntry(QStringLiteral("BJ"), QStringLiteral("北京"));
    s.AddEntry(QStringLiteral("BJ"), QStringLiteral("北京市"));
    const QString longCode(60, QLatin1Char('C'));
    s.AddEntry(longCode, 7);
    ASSERT_EQ(s.Count(), 3);
    EXPECT_EQ(s.Strings(0), QStringLiteral("BJ-北京"));
    EXPECT_EQ(s.Strings(2), longCode + QStringLiteral("-7"));
    EXPECT_EQ(s.GetEntryCode(2), longCode.left(50));
    EXPECT_EQ(s.GetEntryValue(2), QVariant(QStringLiteral("7")));
    EXPECT_FALSE(s.GetEntryValue(3).isValid());
    EXPECT_EQ(s.GetEntryCode(-1), QString());
    EXPECT_EQ(s.IndexOfValue(QStringLiteral("北京市")), 1);
    s.AddEntry(QStringLiteral("X"), QStringLiteral("Abc"));
    EXPECT_EQ(s.IndexOfValue(QStringLiteral("aBC")), 3);
    EXPECT_EQ(s.IndexOfValue(QStringLiteral("none")), -1);
}

namespace {

struct DicCombo : ::testing::Test {
    qv::ScopedScriptedServices fake;
    TestForm form;
    TQvCustomDataDit* edit = form.add<TQvCustomDataDit>(QStringLiteral("ddCity"));
    TQvCustomDBEdit* next = form.add<TQvCustomDBEdit>(QStringLiteral("edtNext"));

    void SetUp() override {
        edit->Items()->AddEntry(QStringLiteral("BJ"), QStringLiteral("北京"));
        edit->Items()->AddEntry(QStringLiteral("SH"), QStringLiteral("上海"));
        edit->Items()->AddEntry(QStringLiteral("SZ"), QStringLiteral("深圳"));
        form.open();
        TestForm::focus(edit);
    }
    // rows() gives an empty list while no popup has been created.
    QStringList rows() const {
        QStringList r;
        if (TPopupListbox* l = edit->PopupList())
            for (int i = 0; i < l->count(); ++i)
                r.append(l->item(i)->text());
        return r;
    }
};

} // namespace

// Typing lowercase "s" matches the codes SH and SZ. ItemIndex counts over all entries (SH is 1),
// while currentRow counts within the narrowed list (0). Keys typed into the open popup go on to
// the edit, so "z" makes "sz" and leaves only SZ with ItemIndex 2. Enter replaces the text with
// the value and keeps focus on the edit.
TEST_F(DicCombo, TypingNarrowsTheListToTheCodesStartingWithTheText) {
    TestForm::type(edit, QStringLiteral("s"));
    ASSERT_TRUE(edit->ListOpen()); // typing drops the list down
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("SH-上海"), QStringLiteral("SZ-深圳")}));
    EXPECT_EQ(edit->ItemIndex(), 1);
    EXPECT_EQ(edit->PopupList()->currentRow(), 0);
    EXPECT_EQ(edit->PopupList()->Rows(), 2);
    // Typing goes on in the edit while the list is open.
    TestForm::type(edit->PopupList(), QStringLiteral("z"));
    EXPECT_EQ(edit->Text(), QStringLiteral("sz"));
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("SZ-深圳")}));
    EXPECT_EQ(edit->ItemIndex(), 2);
    EXPECT_EQ(edit->PopupList()->Rows(), 1); // the list follows the shown entries
    // Enter takes the entry's value.
    QTest::keyClick(edit->PopupList(), Qt::Key_Return);
    EXPECT_FALSE(edit->ListOpen());
    EXPECT_EQ(edit->Text(), QStringLiteral("深圳"));
    EXPECT_EQ(edit->GetValue(), QVariant(QStringLiteral("深圳")));
    EXPECT_EQ(TestForm::focused(), edit);
}

TEST_F(DicCombo, ChoosingFromTheOpenListAndLeavingAfterEsc) {
    TestForm::type(edit, QStringLiteral("b"));
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("BJ-北京")}));
    QTest::keyClick(edit->PopupList(), Qt::Key_Return);
    EXPECT_EQ(edit->GetValue(), QVariant(QStringLiteral("北京")));
    QApplication::processEvents();

    // The whole list drops from the button; Esc takes nothing and leaving keeps the value.
    QTest::mouseClick(edit->ButtonControl(0), Qt::LeftButton);
    ASSERT_TRUE(edit->ListOpen());
    EXPECT_EQ(rows().size(), 3);
    QTest::keyClick(edit->PopupList(), Qt::Key_Down);
    QTest::keyClick(edit->PopupList(), Qt::Key_Escape);
    EXPECT_FALSE(edit->ListOpen());
    TestForm::focus(next);
    EXPECT_EQ(edit->GetValue(), QVariant(QStringLiteral("北京")));
}

// AutoDrop is turned off so typing does not open the list; the dash and the blank are dropped from
// the text.
TEST_F(DicCombo, DashAndBlankAreNeverTyped) {
    edit->DropDownBox()->set_AutoDrop(false);
    TestForm::type(edit, QStringLiteral("b- j"));
    EXPECT_EQ(edit->Text(), QStringLiteral("bj"));
    EXPECT_FALSE(edit->ListOpen());
}

TEST_F(DicCombo, ArrowsStepThroughTheEntries) {
    // From no selection, Down takes the first entry. Four Downs stop at the last entry, index 2,
    // and Up then selects the whole text of 上海.
    QTest::keyClick(edit, Qt::Key_Down);
    EXPECT_EQ(edit->Text(), QStringLiteral("北京"));
    QTest::keyClick(edit, Qt::Key_Down);
    QTest::keyClick(edit, Qt::Key_Down);
    QTest::keyClick(edit, Qt::Key_Down);
    EXPECT_EQ(edit->Text(), QStringLiteral("深圳"));
    EXPECT_EQ(edit->ItemIndex(), 2);
    QTest::keyClick(edit, Qt::Key_Up);
    EXPECT_EQ(edit->GetValue(), QVariant(QStringLiteral("上海")));
    EXPECT_EQ(edit->selectedText(), QStringLiteral("上海"));
}

// A null value clears both the index and the text. The integer 12 is found after it was added as
// an integer, and a double raises EMessageError.
TEST_F(DicCombo, SelectByValue) {
    edit->SelectByValue(QStringLiteral("上海"));
    EXPECT_EQ(edit->ItemIndex(), 1);
    EXPECT_EQ(edit->Text(), QStringLiteral("上海"));
    edit->SelectByValue(QVariant());
    EXPECT_EQ(edit->ItemIndex(), -1);
    EXPECT_EQ(edit->Text(), QString());
    edit->Items()->AddEntry(QStringLiteral("N"), 12);
    edit->SelectByValue(12);
    EXPECT_EQ(edit->ItemIndex(), 3);
    try {
        edit->SelectByValue(1.5);
        ADD_FAILURE() << "a floating value is not supported";
    } catch (const EMessageError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("DataType Not Support!"));
    }
}

// Three entries shrink the list to 3 rows. Dragging the grip 40 pixels right and two row heights
// down makes 5 rows, and the drop-down box keeps that count and the new width after Esc closes the
// list.
TEST_F(DicCombo, AResizedListKeepsItsRowsAndWidth) {
    QTest::mouseClick(edit->ButtonControl(0), Qt::LeftButton);
    TPopupListbox* list = edit->PopupList();
    ASSERT_TRUE(list->isVisible());
    EXPECT_EQ(list->Rows(), 3); // fewer entries than rows shrink the list
    EXPECT_GE(list->width(), edit->width());
    TSizeGrip* grip = list->SizeGrip();
    ASSERT_TRUE(grip->isVisible());
    const QPoint from = grip->mapToGlobal(QPoint(2, 2));
    const QPoint to = from + QPoint(40, 2 * list->RowHeight());
    // The press is in grip coordinates at (2,2) with its global point. The move target is mapped
    // back from global to grip coordinates.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(from), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(grip, &press);
    QMouseEvent move(QEvent::MouseMove, QPointF(grip->mapFromGlobal(to)), QPointF(to), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grip, &move);
    ASSERT_TRUE(list->Resized());
    const int width = list->width();
    QTest::keyClick(list, Qt::Key_Escape);
    EXPECT_EQ(edit->DropDownBox()->Rows(), 5);
    EXPECT_EQ(edit->DropDownBox()->Width(), width);
}

TEST_F(DicCombo, TheNewItemButtonAsksTheWindow) {
    QList<QObject*> senders;
    edit->set_OnNewItemsEvent([&](QObject* sender) { senders.append(sender); });
    // Insert reports button 1 as the sender, so the callback sees the new-item button and not the
    // edit.
    QTest::keyClick(edit, Qt::Key_Insert);
    ASSERT_EQ(senders.size(), 1);
    EXPECT_EQ(senders[0], edit->ButtonControl(1));
    edit->set_NewButtonVisible(false);
    EXPECT_FALSE(edit->ButtonControl(1)->isVisible());
}

// With two keys and three items, EntryCount is 2. SetValue takes the key F and shows 女. Up moves
// to 男 with key M, and Delete clears both the value and the text.
TEST_F(DicCombo, KeyModeShowsTheItemAndHoldsTheKey) {
    TQvCustomDBComboBox* pick = form.add<TQvCustomDBComboBox>(QStringLiteral("cbSex"));
    pick->set_KeyItems({QStringLiteral("M"), QStringLiteral("F")});
    pick->Items()->Assign(QStringList{QStringLiteral("男"), QStringLiteral("女"), QStringLiteral("未知")});
    ASSERT_TRUE(pick->KeyMode());
    EXPECT_EQ(pick->EntryCount(), 2);
    pick->SetValue(QStringLiteral("F"));
    EXPECT_EQ(pick->Text(), QStringLiteral("女"));
    EXPECT_EQ(pick->GetValue(), QVariant(QStringLiteral("F")));
    pick->show();
    TestForm::focus(pick);
    QTest::keyClick(pick, Qt::Key_Up);
    EXPECT_EQ(pick->Text(), QStringLiteral("男"));
    EXPECT_EQ(pick->GetValue(), QVariant(QStringLiteral("M")));
    QTest::keyClick(pick, Qt::Key_Delete);
    EXPECT_FALSE(pick->GetValue().isValid());
    EXPECT_EQ(pick->Text(), QString());
}

TEST(PopupList, IncrementalSearchRestartsAfterAPause) {
    qv::ScopedScriptedServices fake;
    TPopupListbox list(nullptr);
    list.addItems({QStringLiteral("Apple"), QStringLiteral("Banana"), QStringLiteral("Berry")});
    // 'b' finds Banana at row 1. After a 1500 ms pause, 'e' extends the search to "be" and finds
    // Berry. After a further 2001 ms, 'a' starts over and finds Apple. Char 8 deletes the one
    // character left.
    list.SearchChar(QLatin1Char('b'));
    EXPECT_EQ(list.currentRow(), 1);
    fake->clock = fake->clock.addMSecs(1500);
    list.SearchChar(QLatin1Char('e'));
    EXPECT_EQ(list.currentRow(), 2);
    EXPECT_EQ(list.SearchText(), QStringLiteral("be"));
    fake->clock = fake->clock.addMSecs(2001);
    list.SearchChar(QLatin1Char('a'));
    EXPECT_EQ(list.SearchText(), QStringLiteral("a"));
    EXPECT_EQ(list.currentRow(), 0);
    list.SearchChar(QChar(8));
    EXPECT_EQ(list.SearchText(), QString());
}
