/*
 * Checks the published edit controls in three ways. First, every published setting is reachable by
 * name through Qt's property system. Second, each format type admits exactly its character class.
 * Third, the controls behave as expected on a shown form whose message boxes are captured by
 * scripted services rather than displayed. The fixture builds its fields in tab order and opens
 * the form before each test, so that focus changes and key presses reach the controls as on
 * screen.
 */
#include "controls/QvPublishedEdits.h"
#include "core/records/variant.h"
#include "core/ui/services.h"
#include "tests/controls/testform.h"

#include <QMetaProperty>
#include <gtest/gtest.h>

using qvtest::TestForm;

// Each control is parented to the form, so Qt deletes it with the form when the test ends.
TEST(PublishedEdits, FormsSetThePropertiesByName) {
    struct Case {
        QWidget* control;
        const char* name;
        QVariant value;
    };
    TestForm form;
    const Case cases[] = {
        {new TQvEdit(&form), "_FmtStr", QVariant::fromValue(etInteger)},
        {new TQvEdit(&form), "_MustFull", true},
        {new TQvLookUpEdit(&form), "_QueryCode", QStringLiteral("A01")},
        {new TQvLookUpEdit(&form), "_EnterAttr", false},
        {new TQvFloatEdit(&form), "_DecimalPlaces", 4},
        {new TQvFloatEdit(&form), "_Currency", true},
        {new TQvFloatEdit(&form), "_MaxValue", 99.5},
        {new TQvGlossaryEdit(&form), "_NewButtonVisible", false},
        {new TQvSeqenceNoEdit(&form), "_NeedEdit", true},
        {new TQvSeqenceNoEdit(&form), "_ButtonHelpStr", QStringLiteral("取号")},
        {new TQvDataDit(&form), "_NewButtonHelpStr", QStringLiteral("新增")},
        {new TQvDataDit(&form), "_Items",
         QStringList{QStringLiteral("GY-国有企业"), QStringLiteral("MY-民营企业")}},
        {new TQvDateTimeEdit(&form), "_Empty", true},
        {new TQvComboBox(&form), "_Disable", false},
        {new TQvComboBox(&form), "_Prompt", QStringLiteral("人民币")},
        {new TQvMemoryEdit(&form), "_CanNew", true},
        {new TQvMemoryEdit(&form), "_Value", QStringLiteral("上海")},
        {new TQvMemo(&form), "_MarginLeft", 4},
        {new TQvMemo(&form), "_Empty", true},
    };
    // The name must be a declared property, because setProperty on an undeclared name adds a
    // dynamic property instead. The read-back value must equal what was set.
    for (const Case& c : cases) {
        const int i = c.control->metaObject()->indexOfProperty(c.name);
        ASSERT_GE(i, 0) << c.control->metaObject()->className() << " " << c.name;
        EXPECT_TRUE(c.control->setProperty(c.name, c.value)) << c.name;
        EXPECT_EQ(c.control->property(c.name), c.value) << c.name;
    }
}

// For each format type, every accepted character must pass and every refused one must fail.
// etAllPrintable has no refused characters listed.
TEST(PublishedEdits, CharacterClassesOfThePlainEdit) {
    struct Case {
        TFmtType type;
        const char* accepted;
        const char* refused;
    };
    const Case cases[] = {
        {etCharacter, "aZ ", "1-."},     {etDigital, "09", "a -"},        {etString, "a1 ", "-.,"},
        {etNumeral, "-.5", "a ,"},       {etInteger, "-5", ". a"},        {etChinese, "中文", "a1 "},
        {etDigitalnChar, "a1 中", "-."}, {etAllPrintable, "a1 -.中", ""},
    };
    for (const Case& c : cases) {
        for (QChar ch : QString::fromUtf8(c.accepted))
            EXPECT_TRUE(TQvEdit::Accepts(c.type, ch)) << c.type;
        for (QChar ch : QString::fromUtf8(c.refused))
            EXPECT_FALSE(TQvEdit::Accepts(c.type, ch)) << c.type;
        // Character 8 (backspace) passes for every type, so deleting always works whatever the
        // filter.
        EXPECT_TRUE(TQvEdit::Accepts(c.type, QChar(8)));
    }
}

namespace {

// Members initialise in declaration order: the scripted services first, so any message box is
// captured, then the form, then the three fields. The fields get increasing vertical positions and
// are added in the order edit, memo, next.
struct Published : ::testing::Test {
    qv::ScopedScriptedServices fake;
    TestForm form;
    TQvEdit* edit = form.add<TQvEdit>(QStringLiteral("edtQty"));
    TQvMemo* memo = form.add<TQvMemo>(QStringLiteral("memRemark"));
    TQvEdit* next = form.add<TQvEdit>(QStringLiteral("edtNext"));

    // Opening in SetUp makes the form the active window, which focus and key tests depend on.
    void SetUp() override { form.open(); }
};

} // namespace

// The typed text a1中b文 keeps only 中 and 文. Backspace is still accepted and removes the last
// character.
TEST_F(Published, ChineseFieldTakesChineseOnly) {
    edit->set_FmtStr(etChinese);
    TestForm::focus(edit);
    TestForm::type(edit, QStringLiteral("a1中b文"));
    EXPECT_EQ(edit->Text(), QStringLiteral("中文"));
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->Text(), QStringLiteral("中"));
}

// Leaving the field rewrites the number plainly: "007" becomes "7", "-0" becomes "0", and empty
// stays empty. In each case the focus moves on and no message is raised.
TEST_F(Published, IntegerFieldWritesItsNumberBackPlainly) {
    edit->set_FmtStr(etInteger);
    struct Case {
        QString typed, shown;
    };
    const Case cases[] = {{QStringLiteral("007"), QStringLiteral("7")},
                          {QStringLiteral("-0"), QStringLiteral("0")},
                          {QString(), QString()}};
    for (const Case& c : cases) {
        TestForm::focus(edit);
        // Selecting all and deleting empties the field before each case, so the cases do not run
        // into each other.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        TestForm::type(edit, c.typed);
        TestForm::focus(next);
        EXPECT_EQ(edit->Text(), c.shown) << c.typed.toStdString();
        EXPECT_EQ(TestForm::focused(), next);
    }
    EXPECT_TRUE(fake->messages.isEmpty());

    // A text that is no integer keeps the focus and reaches the error box.
    TestForm::focus(edit);
    // The text is placed directly, without key presses, and is then checked when the field is
    // left.
    edit->set_Prompt(QStringLiteral("--3"));
    TestForm::focus(next);
    // An invalid integer holds the focus in the field and raises one critical message: the prefix
    // followed by the text itself. The text is left unchanged.
    EXPECT_EQ(TestForm::focused(), edit);
    ASSERT_EQ(fake->messages.size(), 1);
    EXPECT_EQ(fake->messages[0].text, QStringLiteral("无效的整数--3"));
    EXPECT_EQ(fake->messages[0].icon, qv::MsgIcon::Critical);
    EXPECT_EQ(edit->Text(), QStringLiteral("--3"));
}

// A report fires only when the stored value changes, so the same text set twice is reported once.
TEST_F(Published, MemoValueReportsByTheKindRule) {
    QList<QVariant> reported;
    memo->set_OnValueChanged([&](QObject* sender, const QVariant& v) {
        EXPECT_EQ(sender, memo);
        reported.append(v);
    });
    memo->set_Value(QStringLiteral("备注"));
    memo->set_Value(QStringLiteral("备注"));
    EXPECT_EQ(reported.size(), 1);
    memo->set_Value(5);
    memo->set_Value(5);
    EXPECT_EQ(reported.size(), 3); // the stored value is text, so an integer always differs
    EXPECT_EQ(memo->Value(), QVariant(QStringLiteral("5")));
    EXPECT_EQ(memo->Text(), QStringLiteral("5"));
    // Setting a null value leaves an empty text.
    memo->set_Value(qv::Null());
    EXPECT_EQ(memo->Text(), QString());

    // Leaving the memo reports a changed text.
    reported.clear();
    TestForm::focus(memo);
    // Typed text is reported once, on leaving the memo, not once per key.
    QTest::keyClicks(memo, QStringLiteral("ab"));
    TestForm::focus(next);
    ASSERT_EQ(reported.size(), 1);
    EXPECT_EQ(reported[0], QVariant(QStringLiteral("ab")));
}

// While Empty is false, CheckEmpty on an empty memo fails. It then shows "<label>：不允许为空！" under
// the caption 提示 and puts the focus back into the memo.
TEST_F(Published, MemoChecksKeysColourAndLength) {
    memo->set_EditLabelCaption(QStringLiteral("备注"));
    EXPECT_FALSE(memo->CheckEmpty());
    ASSERT_EQ(fake->messages.size(), 1);
    EXPECT_EQ(fake->messages[0].text, QStringLiteral("备注：不允许为空！"));
    EXPECT_EQ(fake->messages[0].caption, QStringLiteral("提示"));
    EXPECT_EQ(TestForm::focused(), memo);
    memo->set_Empty(true);
    EXPECT_TRUE(memo->CheckEmpty());

    // Entering the memo from elsewhere paints it sky blue, and leaving restores white.
    TestForm::focus(next);
    TestForm::focus(memo);
    EXPECT_EQ(memo->Color(), TQvCustomEdit::SkyBlue());
    QTest::keyClick(memo, Qt::Key_Return);
    EXPECT_EQ(TestForm::focused(), memo); // a memo wants its returns
    memo->SetWantReturns(false);
    QTest::keyClick(memo, Qt::Key_Return);
    EXPECT_EQ(TestForm::focused(), next);
    EXPECT_EQ(memo->Color(), QColor(Qt::white));
    // Ctrl+Up from the next field moves the focus back to the memo.
    QTest::keyClick(next, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(TestForm::focused(), memo);

    memo->clear();
    // With a limit of 5, 中文abc keeps 中文a. Each Chinese character counts as two toward the limit
    // (2+2+1 = 5), so b and c are refused.
    memo->SetMaxLength(5);
    TestForm::type(memo, QStringLiteral("中文abc"));
    EXPECT_EQ(memo->Text(), QStringLiteral("中文a"));
}
