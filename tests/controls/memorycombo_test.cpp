#include "controls/QvComboBox.h"
#include "controls/QvCustomWinControl.h"
#include "controls/QvMemoryCombo.h"
#include "core/records/variant.h"
#include "core/ui/services.h"
#include "tests/controls/testform.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QLineEdit>
#include <QWheelEvent>
#include <gtest/gtest.h>

using qvtest::TestForm;

namespace {

struct Combo : ::testing::Test {
    qv::ScopedScriptedServices fake;
    TestForm form;
    TQvComboBox* combo = form.add<TQvComboBox>(QStringLiteral("cmbKind"));
    TQvMemoryEdit* memory = form.add<TQvMemoryEdit>(QStringLiteral("medCity"));
    TQvCustomEComboBox* other = form.add<TQvComboBox>(QStringLiteral("cmbOther"));
    QList<QVariant> reported;

    void SetUp() override {
        combo->set_OnValueChanged([this](QObject* sender, const QVariant& v) {
            EXPECT_EQ(sender, combo);
            reported.append(v);
        });
        form.open();
    }
    static void fill(TQvCustomComboBox* c, const QStringList& items) {
        for (const QString& s : items)
            c->Items()->Add(s);
    }
};

} // namespace

TEST_F(Combo, SelectedValueComesFromTheItemAndZeroIsNoValue) {
    EXPECT_FALSE(combo->GetSelectedValue().isValid());
    combo->Items()->AddValue(QStringLiteral("人民币"), 7);
    combo->Items()->AddValue(QStringLiteral("美元"), 9);
    combo->Items()->AddValue(QStringLiteral("其他"), 0);
    // Filling the list chooses nothing.
    EXPECT_EQ(combo->currentIndex(), -1);
    EXPECT_FALSE(combo->GetSelectedValue().isValid());

    // Choosing the second item from the open list reports its value.
    TestForm::focus(combo);
    combo->showPopup();
    QAbstractItemView* list = combo->view();
    list->setCurrentIndex(list->model()->index(1, 0));
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_FALSE(combo->DroppedDown());
    EXPECT_EQ(combo->GetSelectedValue(), QVariant(9));
    ASSERT_EQ(reported.size(), 1);
    EXPECT_EQ(reported[0], QVariant(9));

    combo->setCurrentIndex(2);
    EXPECT_FALSE(combo->GetSelectedValue().isValid());
}

TEST_F(Combo, ValuesTravelWithTheirItems) {
    combo->Items()->AddValue(QStringLiteral("b"), 2);
    combo->Items()->AddValue(QStringLiteral("c"), 3);
    combo->Items()->Insert(0, QStringLiteral("plain"));
    combo->Items()->AddValue(QStringLiteral("a"), 1);
    EXPECT_EQ(combo->Items()->ValueAt(0), 0);
    EXPECT_EQ(combo->Items()->ValueAt(1), 2);
    combo->Items()->Delete(1);
    EXPECT_EQ(combo->Items()->ValueAt(1), 3);
    combo->SetSorted(true);
    EXPECT_EQ(combo->Items()->ToStringList(), (QStringList{"a", "c", "plain"}));
    EXPECT_EQ(combo->Items()->ValueAt(0), 1);
    EXPECT_EQ(combo->Items()->ValueAt(1), 3);
    EXPECT_EQ(combo->Items()->ValueAt(-1), 0);
    EXPECT_EQ(combo->Items()->ValueAt(9), 0);

    try {
        combo->Items()->Objects(5);
        ADD_FAILURE() << "an index outside the list is refused";
    } catch (const EStringListError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("List index out of bounds (5)"));
    }
    combo->SetText(QStringLiteral("typed"));
    combo->Items()->Clear();
    EXPECT_EQ(combo->Items()->Count(), 0);
    EXPECT_EQ(combo->Text(), QStringLiteral("typed"));
}

// A sorted list takes its items in pinyin order, also one added later.
TEST_F(Combo, SortedItemsInPinyinOrder) {
    fill(combo, {QStringLiteral("乙"), QStringLiteral("甲"), QStringLiteral("b")});
    combo->SetSorted(true);
    combo->Items()->Add(QStringLiteral("丙"));
    combo->Items()->Add(QStringLiteral("A"));
    EXPECT_EQ(combo->Items()->ToStringList(), (QStringList{"丙", "甲", "乙", "A", "b"}));
}

TEST_F(Combo, DisableSwitchesTheControl) {
    combo->set_Disable(false);
    EXPECT_FALSE(combo->isEnabled());
    EXPECT_FALSE(combo->EditLabel()->isEnabled());
    combo->set_Disable(true);
    EXPECT_TRUE(combo->isEnabled());
}

TEST_F(Combo, CheckEmptyWarnsWithTheCaptionAndSelectsTheText) {
    combo->set_EditLabelCaption(QStringLiteral("结算货币"));
    combo->SetText(QStringLiteral(" "));
    EXPECT_TRUE(combo->CheckEmpty());
    EXPECT_TRUE(fake->messages.isEmpty());

    combo->SetText(QString());
    TestForm::focus(other);
    EXPECT_FALSE(combo->CheckEmpty());
    ASSERT_EQ(fake->messages.size(), 1);
    EXPECT_EQ(fake->messages[0].caption, QStringLiteral("提示"));
    EXPECT_EQ(fake->messages[0].text, QStringLiteral("结算货币：不允许为空！"));
    EXPECT_EQ(fake->messages[0].icon, qv::MsgIcon::Warning);
    EXPECT_EQ(TestForm::focused(), combo);

    combo->set_Empty(true);
    EXPECT_TRUE(combo->CheckEmpty());
    EXPECT_EQ(combo->EditLabel()->palette().color(QPalette::WindowText), TQvCustomEdit::Teal());
}

TEST_F(Combo, TypingCompletesFromTheListAndSelectsTheRest) {
    fill(memory, {QStringLiteral("Shanghai"), QStringLiteral("Beijing"), QStringLiteral("Beijing Road")});
    int changes = 0;
    memory->setOnChange([&](QObject*) { ++changes; });
    TestForm::focus(memory);
    TestForm::type(memory, QStringLiteral("bei"));
    EXPECT_EQ(changes, 3); // every typed character is a change of the text
    EXPECT_EQ(memory->Text(), QStringLiteral("Beijing"));
    EXPECT_EQ(memory->lineEdit()->selectedText(), QStringLiteral("jing"));
    // Typing on replaces the completed rest.
    TestForm::type(memory, QStringLiteral("jing r"));
    EXPECT_EQ(memory->Text(), QStringLiteral("Beijing Road"));
    EXPECT_EQ(memory->lineEdit()->selectedText(), QStringLiteral("oad"));
    // Backspace removes the selection and completes nothing.
    QTest::keyClick(memory, Qt::Key_Backspace);
    EXPECT_EQ(memory->Text(), QStringLiteral("Beijing R"));
    EXPECT_FALSE(memory->lineEdit()->hasSelectedText());

    // Chinese text completes as it is committed.
    memory->Items()->Add(QStringLiteral("北京市"));
    memory->ClearText();
    TestForm::type(memory, QStringLiteral("北"));
    EXPECT_EQ(memory->Text(), QStringLiteral("北京市"));
}

TEST_F(Combo, EnterAndCtrlArrowsMoveBetweenFields) {
    TestForm::focus(combo);
    QTest::keyClick(combo, Qt::Key_Return);
    EXPECT_EQ(TestForm::focused(), memory);
    QTest::keyClick(memory, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(TestForm::focused(), other);
    QTest::keyClick(other, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(TestForm::focused(), memory);
}

TEST_F(Combo, FocusColourWhileInsideThenTheColourFromBefore) {
    TestForm::focus(other);
    combo->SetColor(QColor(0x12, 0x34, 0x56));
    TestForm::focus(combo);
    EXPECT_EQ(combo->Color(), TQvCustomEdit::SkyBlue());
    TestForm::focus(other);
    EXPECT_EQ(combo->Color(), QColor(0x12, 0x34, 0x56));

    // The colour a form file leaves out comes back as sky blue.
    combo->set_EditFocusColor(QColor(0xC0, 0xDC, 0xC0));
    EXPECT_EQ(combo->EditFocusColor(), TQvCustomEdit::SkyBlue());
    combo->setAutoComplete(true);
    EXPECT_FALSE(combo->AutoComplete());
    EXPECT_EQ(combo->completer(), nullptr);
}

TEST_F(Combo, MemoryEditWithCanNewRemembersWhatWasTyped) {
    memory->set_CanNew(true);
    fill(memory, {QStringLiteral("上海")});
    EXPECT_FALSE(memory->Value().isValid());
    memory->SetText(QStringLiteral("深圳 "));
    EXPECT_EQ(memory->Value(), QVariant(QStringLiteral("深圳 ")));
    EXPECT_EQ(memory->Value(), QVariant(QStringLiteral("深圳 ")));
    EXPECT_EQ(memory->Items()->ToStringList(),
              (QStringList{QStringLiteral("上海"), QStringLiteral("深圳 ")}));
    memory->SetText(QStringLiteral("   "));
    EXPECT_FALSE(memory->Value().isValid());
    EXPECT_TRUE(memory->HasText());
    memory->ClearText();
    EXPECT_FALSE(memory->HasText());

    memory->set_Value(qv::Null());
    EXPECT_EQ(memory->Text(), QString());
    memory->set_Value(42);
    EXPECT_EQ(memory->Text(), QStringLiteral("42"));
}

TEST_F(Combo, MemoryEditWithoutCanNewRefusesAnUnlistedTextOnce) {
    fill(memory, {QStringLiteral("上海"), QStringLiteral("北京")});
    TestForm::focus(memory);
    TestForm::type(memory, QStringLiteral("深圳"));
    TestForm::focus(other);
    // Refused: the hint shows under the field, the text is selected, the focus stays.
    EXPECT_EQ(TestForm::focused(), memory);
    ASSERT_TRUE(memory->HintShowing());
    EXPECT_EQ(static_cast<QLabel*>(memory->Hint())->text(),
              QStringLiteral("列表中没有该值，请重新输入或选择"));
    EXPECT_EQ(memory->Hint()->geometry().topLeft(), memory->mapToGlobal(QPoint(0, memory->height())));
    EXPECT_EQ(memory->lineEdit()->selectedText(), QStringLiteral("深圳"));
    EXPECT_TRUE(fake->messages.isEmpty());

    // The second attempt empties the field and lets the operator go.
    TestForm::focus(other);
    EXPECT_EQ(TestForm::focused(), other);
    EXPECT_EQ(memory->Text(), QString());
    EXPECT_FALSE(memory->HintShowing());
    EXPECT_FALSE(memory->Value().isValid());

    // A listed text (in any letter case) leaves freely; typing hides the hint.
    TestForm::focus(memory);
    TestForm::type(memory, QStringLiteral("x"));
    TestForm::focus(other);
    EXPECT_TRUE(memory->HintShowing());
    TestForm::type(memory, QStringLiteral("y"));
    EXPECT_FALSE(memory->HintShowing());
    memory->SetText(QStringLiteral("北京"));
    TestForm::focus(other);
    EXPECT_EQ(TestForm::focused(), other);

    // A hint still showing goes with the window.
    TestForm::focus(memory);
    memory->SetText(QStringLiteral("z"));
    TestForm::focus(other);
    ASSERT_TRUE(memory->HintShowing());
    form.hide();
    EXPECT_FALSE(memory->HintShowing());
}

// Only a click or Enter on an item chooses: moving the highlight in the open
// list changes nothing, and Esc closes it with the field as it was.
TEST_F(Combo, TheOpenListChoosesOnlyByClickOrEnter) {
    fill(memory, {QStringLiteral("总经理"), QStringLiteral("经理"), QStringLiteral("职员")});
    QStringList changes;
    memory->setOnChange([&](QObject*) { changes << memory->Text(); });
    TestForm::focus(memory);
    for (const QString& before : {QString(), QStringLiteral("经理"), QStringLiteral("自己打的")}) {
        SCOPED_TRACE(before.toStdString());
        memory->SetText(before);
        QTest::keyClick(memory, Qt::Key_Down, Qt::AltModifier);
        ASSERT_TRUE(memory->view()->isVisible());
        QTest::keyClick(memory->view(), Qt::Key_Down);
        QTest::keyClick(memory->view(), Qt::Key_Down);
        EXPECT_EQ(memory->Text(), before);
        QTest::keyClick(memory->view(), Qt::Key_Escape);
        EXPECT_FALSE(memory->view()->isVisible());
        EXPECT_FALSE(memory->DroppedDown());
        EXPECT_EQ(memory->Text(), before);
        EXPECT_EQ(TestForm::focused(), memory);
        EXPECT_TRUE(changes.isEmpty());
    }
    // Enter on the highlighted item chooses it; so does a click.
    memory->showPopup();
    memory->view()->setCurrentIndex(memory->view()->model()->index(2, 0));
    QTest::keyClick(memory->view(), Qt::Key_Return);
    EXPECT_EQ(memory->Text(), QStringLiteral("职员"));
    memory->showPopup();
    const QRect row = memory->view()->visualRect(memory->view()->model()->index(1, 0));
    QTest::mouseClick(memory->view()->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
    EXPECT_EQ(memory->Text(), QStringLiteral("经理"));
    EXPECT_EQ(changes, (QStringList{QStringLiteral("职员"), QStringLiteral("经理")}));
}

// The most used value offered on entering an empty field is selected, also
// after the click that entered it, so typing replaces it; Esc in the open
// list takes it back until the operator typed or chose, Esc in the field
// cancels the form at once.
TEST_F(Combo, AnOfferedValueIsSelectedAndTakenBackByEsc) {
    fill(memory, {QStringLiteral("总经理"), QStringLiteral("经理")});
    memory->setOnEnter([&](QObject*) {
        if (!memory->HasText()) memory->OfferValue(QStringLiteral("总经理"));
    });
    // Entered by a click: the value is offered and stays selected.
    TestForm::focus(other);
    QTest::mouseClick(memory->lineEdit(), Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    EXPECT_EQ(TestForm::focused(), memory);
    EXPECT_EQ(memory->lineEdit()->selectedText(), QStringLiteral("总经理"));
    // Esc in the field is the form's: one press cancels it.
    bool rejected = false;
    QObject::connect(&form, &QDialog::rejected, [&] { rejected = true; });
    QTest::keyClick(memory, Qt::Key_Escape);
    EXPECT_TRUE(rejected);
    rejected = false;
    form.open();
    memory->SetText(QString());

    // Taken as offered by leaving, it is the field's value.
    TestForm::focus(other);
    TestForm::focus(memory);
    ASSERT_TRUE(memory->Offering());
    TestForm::focus(other);
    EXPECT_FALSE(memory->Offering());
    TestForm::focus(memory);
    EXPECT_EQ(memory->Text(), QStringLiteral("总经理"));
    EXPECT_FALSE(memory->Offering());

    // Typed over, the text is the operator's.
    memory->SetText(QString());
    TestForm::focus(other);
    TestForm::focus(memory);
    TestForm::type(memory, QStringLiteral("副"));
    EXPECT_EQ(memory->Text(), QStringLiteral("副"));
    EXPECT_FALSE(memory->Offering());

    // Offered again and the list opened: Esc closes the list and leaves the
    // field empty as it was.
    memory->SetText(QString());
    TestForm::focus(other);
    TestForm::focus(memory);
    EXPECT_EQ(memory->Text(), QStringLiteral("总经理"));
    memory->showPopup();
    QTest::keyClick(memory->view(), Qt::Key_Down);
    QTest::keyClick(memory->view(), Qt::Key_Escape);
    EXPECT_FALSE(memory->view()->isVisible());
    EXPECT_EQ(memory->Text(), QString());
    EXPECT_FALSE(rejected);
}

// The list opened over an offered value starts on that item: Enter takes
// what the field shows, not the item that happens to be current.
TEST_F(Combo, TheListOpensOnTheOfferedItem) {
    fill(memory, {QStringLiteral("经理"), QStringLiteral("总经理")});
    memory->setOnEnter([&](QObject*) {
        if (!memory->HasText()) memory->OfferValue(QStringLiteral("总经理"));
    });
    TestForm::focus(other);
    TestForm::focus(memory);
    ASSERT_EQ(memory->Text(), QStringLiteral("总经理"));
    memory->showPopup();
    ASSERT_TRUE(memory->view()->isVisible());
    EXPECT_EQ(memory->view()->currentIndex().row(), 1);
    QTest::keyClick(memory->view(), Qt::Key_Return);
    EXPECT_FALSE(memory->view()->isVisible());
    EXPECT_EQ(memory->Text(), QStringLiteral("总经理"));
    EXPECT_FALSE(memory->Offering());
}

// The wheel turns only the field the operator is in, not one it passes over.
TEST_F(Combo, TheWheelChangesOnlyTheFocusedField) {
    fill(memory, {QStringLiteral("上海"), QStringLiteral("北京")});
    memory->setCurrentIndex(0);
    TestForm::focus(other);
    const QPointF at(memory->rect().center());
    QWheelEvent wheel(at, memory->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(memory, &wheel);
    EXPECT_EQ(memory->Text(), QStringLiteral("上海"));
    TestForm::focus(memory);
    QWheelEvent again(at, memory->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(memory, &again);
    EXPECT_EQ(memory->Text(), QStringLiteral("北京"));
}

TEST_F(Combo, MemoryEditReadsTheObjectOfTheSelectedItem) {
    memory->set_ObjectToValue(true);
    memory->Items()->AddObject(QStringLiteral("甲"), 11);
    memory->Items()->AddObject(QStringLiteral("乙"), 12);
    EXPECT_FALSE(memory->Value().isValid());
    memory->setCurrentIndex(1);
    EXPECT_EQ(memory->Value(), QVariant(12));
}

TEST(BaseCombo, StartsWithInlineCompletionAndPlainItems) {
    TQvCustomBaseComboBox box;
    EXPECT_TRUE(box.AutoComplete());
    ASSERT_NE(box.completer(), nullptr);
    EXPECT_EQ(box.completer()->completionMode(), QCompleter::InlineCompletion);
    box.Items()->Add(QStringLiteral("Alpha"));
    EXPECT_EQ(box.Items()->IndexOf(QStringLiteral("ALPHA")), 0);
    EXPECT_EQ(box.size(), QSize(145, 25));
    EXPECT_EQ(box.DropDownCount(), 8);
    EXPECT_EQ(box.currentIndex(), -1);
}
