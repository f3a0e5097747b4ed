/*
 * Tests GlossaryText::Merge, which combines the edit's typed text with the phrases ticked in the
 * picker. It also tests TQvCustomGlossaryEdit on a TestForm: adding phrases, ticking them in the
 * picker, Esc, an emptied text and the new-item button. In the fixture, list() reaches the
 * picker's checklist and tick sets items by their text. openPicker processes pending events,
 * clicks button 0 and asserts that the picker opened.
 */
#include "controls/QvGlossaryEdit.h"
#include "controls/QvGsy.h"
#include "core/ui/services.h"
#include "tests/controls/testform.h"

#include <QListWidget>
#include <gtest/gtest.h>

using qvtest::TestForm;

TEST(GlossaryText, MergeKeepsTypedWordsAndWholePhrases) {
    const QStringList abc = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    const QString service = QStringLiteral("售后 服务");
    struct Case {
        QString current, ticked;
        QStringList glossary;
        QString merged;
    };
    // Merge keeps typed words that are not glossary phrases, such as X, in place. It drops
    // glossary phrases that are no longer ticked and appends newly ticked ones. Examples: "A,B"
    // with A and C ticked gives "A,C", and an empty tick list removes every glossary phrase. A
    // blank after a comma is trimmed ("售后 服务, X" gives "X,A"). Neither "a,b" nor the lowercase "c"
    // is a phrase in abc, so both stay, and the comma phrase stays quoted.
    const Case cases[] = {
        {QStringLiteral("A,B"), QStringLiteral("A,C"), abc, QStringLiteral("A,C")},
        {QStringLiteral("X,A"), QStringLiteral("A,B"), abc, QStringLiteral("X,A,B")},
        {QString(), QStringLiteral("A,C"), abc, QStringLiteral("A,C")},
        {QStringLiteral("A,B"), QString(), abc, QString()},
        // A phrase holding a blank is one phrase, typed or ticked.
        {QStringLiteral("X"), service, {service}, QStringLiteral("X,售后 服务")},
        {QStringLiteral("售后 服务, X"),
         QStringLiteral("A"),
         {service, QStringLiteral("A")},
         QStringLiteral("X,A")},
        {QStringLiteral("\"售后 服务\",X"), service, {service}, QStringLiteral("售后 服务,X")},
        // A phrase holding a comma stays quoted.
        {QStringLiteral("\"a,b\",c"), QString(), abc, QStringLiteral("\"a,b\",c")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GlossaryText::Merge(c.current, c.ticked, c.glossary), c.merged) << c.current.toStdString();
}

namespace {

struct Glossary : ::testing::Test {
    qv::ScopedScriptedServices fake;
    TestForm form;
    TQvCustomGlossaryEdit* edit = form.add<TQvCustomGlossaryEdit>(QStringLiteral("geBusiness"));
    TQvCustomDBEdit* next = form.add<TQvCustomDBEdit>(QStringLiteral("edtNext"));

    void SetUp() override { form.open(); }
    QListWidget* list() { return edit->Picker()->clbGlosary(); }
    void tick(const QString& phrase, bool on = true) {
        for (int i = 0; i < list()->count(); ++i)
            if (list()->item(i)->text() == phrase)
                list()->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    void openPicker() {
        QApplication::processEvents();
        QTest::mouseClick(edit->ButtonControl(0), Qt::LeftButton);
        ASSERT_TRUE(edit->PickerOpen());
    }
};

} // namespace

TEST_F(Glossary, AddingPhrasesFillsThePickerOnceAndTicksTheChosenOnes) {
    EXPECT_TRUE(edit->AddItem(QStringLiteral("设备"), QString()));
    // The same phrase with outer blanks counts as a duplicate, so it is refused even though it is
    // marked as chosen.
    EXPECT_FALSE(edit->AddItem(QStringLiteral(" 设备 "), QStringLiteral("选中")));
    EXPECT_TRUE(edit->AddItem(QStringLiteral("软件"), QStringLiteral("选中")));
    EXPECT_TRUE(edit->AddItem(QStringLiteral("售后 服务"), QStringLiteral("选中")));
    EXPECT_EQ(list()->count(), 3);
    // The text lists the phrases added as chosen, in the order they were added.
    EXPECT_EQ(edit->Text(), QStringLiteral("软件,售后 服务"));
    EXPECT_EQ(edit->GetValue(), QVariant(QStringLiteral("软件,售后 服务")));

    edit->ClearItems();
    EXPECT_EQ(list()->count(), 0);
    EXPECT_TRUE(edit->Items().isEmpty());
    EXPECT_EQ(edit->Text(), QString());
    // After ClearItems the value is invalid, unlike the empty string an emptied text gives below.
    EXPECT_FALSE(edit->GetValue().isValid());
}

TEST_F(Glossary, TickingMergesIntoTheTextAndEscKeepsIt) {
    for (const char* p : {"A", "B", "C"})
        edit->AddItem(QString::fromLatin1(p), QString());
    edit->AddItem(QStringLiteral("售后 服务"), QString());
    TestForm::focus(edit);
    TestForm::type(edit, QStringLiteral("X,A"));
    openPicker();
    // The picker shows the phrases of the text ticked.
    EXPECT_EQ(list()->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(list()->item(1)->checkState(), Qt::Unchecked);
    tick(QStringLiteral("B"));
    tick(QStringLiteral("售后 服务"));
    QTest::keyClick(edit->Picker(), Qt::Key_Return);
    EXPECT_FALSE(edit->PickerOpen());
    // The typed X and A stay in place, and the two newly ticked phrases are appended.
    EXPECT_EQ(edit->Text(), QStringLiteral("X,A,B,售后 服务"));

    // The phrase with a blank comes back ticked as a whole; unticking removes it.
    openPicker();
    EXPECT_EQ(list()->item(3)->checkState(), Qt::Checked);
    tick(QStringLiteral("售后 服务"), false);
    tick(QStringLiteral("A"), false);
    QTest::keyClick(edit->Picker(), Qt::Key_Return);
    EXPECT_EQ(edit->Text(), QStringLiteral("X,B"));

    // Esc leaves the text as it was.
    openPicker();
    tick(QStringLiteral("C"));
    QTest::keyClick(edit->Picker(), Qt::Key_Escape);
    EXPECT_FALSE(edit->PickerOpen());
    EXPECT_EQ(edit->Text(), QStringLiteral("X,B"));

    TestForm::focus(next);
    EXPECT_EQ(edit->GetValue(), QVariant(QStringLiteral("X,B")));
    EXPECT_TRUE(fake->messages.isEmpty());

    // After the cancel a phrase added as chosen joins the ticked phrases.
    edit->AddItem(QStringLiteral("D"), QStringLiteral("选中"));
    // Adding a chosen phrase rebuilds the text from the ticked phrases, so the typed X, which is
    // not one of them, is no longer in it.
    EXPECT_EQ(edit->Text(), QStringLiteral("B,D"));
}

TEST_F(Glossary, AnEmptiedTextIsAnEmptyTextAndNeverRefused) {
    TestForm::focus(edit);
    TestForm::type(edit, QStringLiteral("ab"));
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, Qt::Key_Backspace);
    // Deleting every character leaves an empty string, not an invalid value, and CheckEmpty
    // accepts it without a message.
    EXPECT_EQ(edit->GetValue(), QVariant(QString()));
    TestForm::focus(next);
    EXPECT_EQ(edit->GetValue(), QVariant(QString()));
    EXPECT_TRUE(edit->CheckEmpty());
    EXPECT_TRUE(fake->messages.isEmpty());
}

TEST_F(Glossary, TheNewItemButtonAsksTheWindowWithTheButtonAsSender) {
    QList<QObject*> senders;
    edit->set_OnNewItemsEvent([&](QObject* sender) { senders.append(sender); });
    // ButtonControl(1) is the new-item button, and the Insert key reports that same button as the
    // sender.
    QTest::mouseClick(edit->ButtonControl(1), Qt::LeftButton);
    TestForm::focus(edit);
    QTest::keyClick(edit, Qt::Key_Insert);
    ASSERT_EQ(senders.size(), 2);
    EXPECT_EQ(senders[0], edit->ButtonControl(1));
    EXPECT_EQ(senders[1], edit->ButtonControl(1));
    // Hiding the new-item button leaves the picker button visible.
    edit->set_NewButtonVisible(false);
    EXPECT_FALSE(edit->ButtonControl(1)->isVisible());
    EXPECT_TRUE(edit->EditButton()->Visible());
}
