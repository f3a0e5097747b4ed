/*
 * Exercises the lookup edit and the sequence-number edit on a TestForm, while scripted services
 * collect message boxes in fake->messages. The LookUp fixture records every OnValueChanged value
 * in changes and every window callback (search button, Enter, Space, query-all) in calls in the
 * order they fire. It then opens the form and focuses the edit, so each test starts inside the
 * field with next as the following control. The tests keep the record key apart from the shown
 * text, because the emptiness check, change reports and Enter's lookup depend on the key or on
 * whether the query text changed. The SeqenceNo fixture installs no handlers, so its tests install
 * their own.
 */
#include "controls/QvLookUpEdit.h"
#include "controls/QvSeqenceNoEdit.h"
#include "controls/editmenu.h"
#include "core/records/variant.h"
#include "core/ui/services.h"
#include "tests/controls/testform.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <gtest/gtest.h>

using qvtest::TestForm;

namespace {

struct LookUp : ::testing::Test {
    // Declared first, so it is constructed before the form and destroyed after it.
    qv::ScopedScriptedServices fake;
    TestForm form;
    // Member initializers run in declaration order, so form exists before add is called on it.
    TQvCustomDBlookUpEdit* edit = form.add<TQvCustomDBlookUpEdit>(QStringLiteral("luCustomer"));
    TQvCustomDBEdit* next = form.add<TQvCustomDBEdit>(QStringLiteral("edtNext"));
    QList<QVariant> changes;
    QStringList calls; // what the window was asked, in order

    void SetUp() override {
        edit->set_EditLabelCaption(QStringLiteral("客户"));
        edit->set_OnValueChanged([this](QObject* sender, const QVariant& v) {
            EXPECT_EQ(sender, edit);
            changes.append(v);
        });
        // The sender tells the two paths apart: Enter on a changed code runs this handler with the
        // edit as sender, while a button click passes the button control.
        edit->EditButtons()->GetItem(0)->set_OnClick([this](QObject* sender, bool&) {
            calls.append(sender == edit ? QStringLiteral("search(edit)") : QStringLiteral("search(button)"));
        });
        edit->set_OnCallByEnter([this](QObject* sender, const QString& code) {
            EXPECT_EQ(sender, edit);
            calls.append(QStringLiteral("enter:") + code);
        });
        edit->set_OnCallBySpace([this](QObject*) { calls.append(QStringLiteral("space")); });
        edit->set_OnCallByQueryAll([this](QObject*) { calls.append(QStringLiteral("all")); });
        // The form is opened before focusing, so the focus actually reaches the edit.
        form.open();
        TestForm::focus(edit);
    }
};

} // namespace

TEST_F(LookUp, EmptyCheckTestsTheKeyNotTheText) {
    EXPECT_FALSE(edit->GetKeyValue().isValid());
    TestForm::type(edit, QStringLiteral("A01"));
    TestForm::focus(next);
    EXPECT_FALSE(edit->CheckEmpty());
    ASSERT_EQ(fake->messages.size(), 1);
    EXPECT_EQ(fake->messages[0].caption, QStringLiteral("提示"));
    EXPECT_EQ(fake->messages[0].text, QStringLiteral("客户：不允许为空！"));
    EXPECT_EQ(TestForm::focused(), edit);
    // After the warning, focus returns to the edit with the cursor at the end of "A01".
    EXPECT_EQ(edit->cursorPosition(), 3);

    struct Case {
        QVariant key;
        bool chosen;
    };
    // An invalid key, zero, null and an empty string all count as no record chosen, while a
    // nonzero number or a non-empty string counts as chosen.
    const Case cases[] = {
        {QVariant(), false},
        {QVariant(0), false},
        {qv::Null(), false},
        {QVariant(7), true},
        {QVariant(qlonglong(12)), true},
        {QVariant(QStringLiteral("K7")), true},
        {QVariant(QString()), false},
    };
    for (const Case& c : cases) {
        edit->SetKeyValue(c.key);
        EXPECT_EQ(edit->CheckEmpty(), c.chosen) << c.key.toString().toStdString();
    }
    // A chosen record passes whatever the text.
    edit->SetKeyValue(7);
    edit->set_QueryCode(QString());
    EXPECT_TRUE(edit->CheckEmpty());
    edit->SetKeyValue(0);
    edit->set_Empty(true);
    // set_Empty(true) lets the check pass with no record chosen.
    EXPECT_TRUE(edit->CheckEmpty());
}

TEST_F(LookUp, KeyChangesAreReportedOnce) {
    edit->SetKeyValue(5);
    edit->SetKeyValue(5);
    edit->SetKeyValue(6);
    edit->SetKeyValue(QVariant());
    edit->SetKeyValue(QVariant());
    // Setting the same key twice reports it once, and two invalid keys in a row also give a single
    // report.
    EXPECT_EQ(changes, (QList<QVariant>{5, 6, QVariant()}));
    EXPECT_FALSE(edit->GetKeyValue().isValid());
    // The text is not touched by the key.
    EXPECT_EQ(edit->Text(), QString());
}

TEST_F(LookUp, EnterLooksUpAChangedQueryCodeOnce) {
    TestForm::type(edit, QStringLiteral("zh"));
    QTest::keyClick(edit, Qt::Key_Return);
    // Enter on a changed code first runs the search button's handler with the edit as sender, then
    // OnCallByEnter with the typed code, and then moves focus on.
    EXPECT_EQ(calls, (QStringList{QStringLiteral("search(edit)"), QStringLiteral("enter:zh")}));
    EXPECT_EQ(TestForm::focused(), next);

    // Back in the field: the text shown on entry counts as looked up.
    calls.clear();
    // The text present on entering the field counts as already looked up, so Enter here triggers
    // nothing.
    TestForm::focus(edit);
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(calls.isEmpty());

    // The window shows the record it found: Enter on that text looks nothing up.
    TestForm::focus(edit);
    TestForm::type(edit, QStringLiteral("li"));
    edit->SetKeyValue(3);
    // A display value set together with a key replaces the typed "li", so Enter sees nothing new
    // to look up.
    edit->SetDisplayValue(QStringLiteral("李四"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(edit->Text(), QStringLiteral("李四"));

    // Without _EnterAttr only the window's event runs.
    edit->set_EnterAttr(false);
    TestForm::focus(edit);
    TestForm::type(edit, QStringLiteral("w"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(calls, (QStringList{QStringLiteral("enter:w")}));
}

TEST_F(LookUp, SpaceEmptiesTextAfterLabelAndKeyWithoutAReport) {
    edit->SetKeyValue(9);
    edit->SetDisplayValue(QStringLiteral("A09"));
    edit->AftLabel()->SetText(QStringLiteral("上海分公司"));
    changes.clear();
    // Space clears the text, the after-label and the key, and calls OnCallBySpace, yet
    // OnValueChanged stays silent.
    QTest::keyClick(edit, Qt::Key_Space);
    EXPECT_EQ(calls, (QStringList{QStringLiteral("space")}));
    EXPECT_EQ(edit->Text(), QString());
    EXPECT_EQ(edit->AftLabel()->Text(), QString());
    EXPECT_FALSE(edit->GetKeyValue().isValid());
    EXPECT_TRUE(changes.isEmpty());

    // An empty value set by the window also forgets the record.
    edit->SetKeyValue(4);
    // SetValue with empty text drops the key, while a non-empty value keeps it.
    edit->SetValue(QString());
    EXPECT_FALSE(edit->GetKeyValue().isValid());
    edit->SetKeyValue(4);
    edit->SetValue(QStringLiteral("B"));
    EXPECT_EQ(edit->GetKeyValue(), QVariant(4));
}

TEST_F(LookUp, SlashAsksForTheWholeListOnlyOnAnEmptyOrWhollySelectedText) {
    TestForm::type(edit, QStringLiteral("abc"));
    edit->setSelection(0, 2);
    QTest::keyClick(edit, Qt::Key_Slash);
    EXPECT_TRUE(calls.isEmpty());
    // With only "ab" selected, the slash is typed over the selection, giving "/c" and no query-all
    // call.
    EXPECT_EQ(edit->Text(), QStringLiteral("/c"));

    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Slash);
    EXPECT_EQ(calls, (QStringList{QStringLiteral("all")}));
    EXPECT_EQ(edit->Text(), QString());
    QTest::keyClick(edit, Qt::Key_Slash);
    // On already-empty text, the slash asks for the whole list again and is not typed.
    EXPECT_EQ(calls.size(), 2);
    EXPECT_EQ(edit->Text(), QString());
}

TEST_F(LookUp, LayoutOfTheTwoButtonsAndTheAfterLabel) {
    ASSERT_EQ(edit->EditButtons()->Count(), 2);
    EXPECT_EQ(edit->EditButtons()->GetItem(0)->Width(), 18);
    EXPECT_EQ(edit->EditButtons()->GetItem(0)->Cursor(), Qt::PointingHandCursor);
    EXPECT_EQ(edit->EditButtons()->GetItem(1)->Width(), 18);
    EXPECT_TRUE(edit->AftLabel()->Visible());
    ASSERT_NE(edit->AftLabel()->Control(), nullptr);
    const int cw = edit->ClientRect().width();
    // The after-label is expected to be 60 percent of the client width plus 4. For example, a
    // client width of 200 gives 124.
    EXPECT_EQ(edit->AftLabel()->Control()->width(), int(cw * 60 / 100) + 4);
    // The after-label shows in its own grey, not the edit's white.
    EXPECT_EQ(edit->AftLabel()->Control()->grab().toImage().pixelColor(1, 1), QColor(0xB4, 0xB4, 0xB4));
    // A button click comes from the button's control.
    calls.clear();
    // ButtonControl is numbered from 1 while GetItem counts from 0: ButtonControl(1) fires item
    // 0's OnClick with the button control as sender.
    edit->ButtonControl(1)->Click();
    EXPECT_EQ(calls, (QStringList{QStringLiteral("search(button)")}));
}

namespace {

struct SeqenceNo : ::testing::Test {
    qv::ScopedScriptedServices fake;
    TestForm form;
    TQvCustomSeqenceNoEdit* edit = form.add<TQvCustomSeqenceNoEdit>(QStringLiteral("snDocNo"));
    TQvCustomDBEdit* next = form.add<TQvCustomDBEdit>(QStringLiteral("edtNext"));

    void SetUp() override { form.open(); }
};

} // namespace

TEST_F(SeqenceNo, TheOperatorCannotTypeButEnterMovesOn) {
    EXPECT_TRUE(edit->ReadOnly());
    EXPECT_TRUE(edit->BefLabel()->Visible());
    TestForm::focus(edit);
    TestForm::type(edit, QStringLiteral("12"));
    // The edit is read-only by default, so the typed keys leave the text empty.
    EXPECT_EQ(edit->Text(), QString());
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(TestForm::focused(), next);
}

TEST_F(SeqenceNo, NeedEditLetsTypingThroughButNeverAPaste) {
    edit->set_NeedEdit(true);
    EXPECT_FALSE(edit->ReadOnly());
    TestForm::focus(edit);
    TestForm::type(edit, QStringLiteral("WD-1"));
    EXPECT_EQ(edit->Text(), QStringLiteral("WD-1"));
    QApplication::clipboard()->setText(QStringLiteral("pasted"));
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Insert, Qt::ShiftModifier);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_X, Qt::ControlModifier);
    // Ctrl+V, Shift+Insert and Ctrl+X all leave the text as typed, so keyboard paste and cut are
    // both refused.
    EXPECT_EQ(edit->Text(), QStringLiteral("WD-1"));
    // Nor through its menu: cut, copy, paste and delete are off there.
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(5, 5), edit->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(edit, &menuEvent);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    for (const qv::EditAction which :
         {qv::EditAction::Cut, qv::EditAction::Copy, qv::EditAction::Paste, qv::EditAction::Delete}) {
        QAction* a = qv::standardEditAction(menu, which);
        ASSERT_NE(a, nullptr) << int(which);
        EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
    }
    menu->close();
}

TEST_F(SeqenceNo, TheNumberButtonAsksTheWindowWithTheButtonAsSender) {
    QList<QObject*> senders;
    edit->set_OnGetSeqenceNo([&](QObject* sender) {
        senders.append(sender);
        // The handler's SetValue fills both the shown text and GetValue with the new number.
        edit->SetValue(QStringLiteral("WD000000001"));
    });
    ASSERT_EQ(edit->EditButtons()->Count(), 1);
    EXPECT_EQ(edit->EditButtons()->GetItem(0)->Style(), ebsEllipsis);
    TEditButtonControl* button = edit->ButtonControl(1);
    // A real mouse click on the control, unlike ButtonControl()->Click(), and the handler still
    // receives the button as sender.
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(senders.size(), 1);
    EXPECT_EQ(senders[0], button);
    EXPECT_EQ(edit->Text(), QStringLiteral("WD000000001"));
    EXPECT_EQ(edit->GetValue(), QVariant(QStringLiteral("WD000000001")));
}
