/*
 * Tests the float edit control and the pieces it relies on: FloatText rounding and format strings,
 * the TCalcEngine pocket calculator, and TQvCustomDBFloatEdit placed on a TestForm. The edit tests
 * cover typing and grouping, exact currency amounts, bounds, stepping, display formats, values set
 * from code, pasting and the popup calculator. The Float fixture adds the edit plus a second edit
 * to move focus to, opens the form and focuses the edit. Scripted services gather every message
 * box into fake->messages, so each test can check that none, or exactly the expected one, was
 * shown.
 */
#include "controls/QvFloatEdit.h"
#include "controls/QvPopupCalc.h"
#include "core/records/variant.h"
#include "core/ui/services.h"
#include "tests/controls/testform.h"

#include <QClipboard>
#include <QLabel>
#include <gtest/gtest.h>

using qvtest::TestForm;

// As a double, 2.675 lies slightly below 2.675, yet it must give "2.68", so Fixed rounds the
// decimal form of the number and not its binary value. A value that rounds to zero, such as
// -0.001, loses its sign ("0.00"), and 999.995 carries into a new digit ("1000.00").
TEST(FloatText, FixedRoundsTheDecimalFormHalfAwayFromZero) {
    struct Case {
        double value;
        int decimals;
        const char* text;
    };
    const Case cases[] = {
        {2.675, 2, "2.68"},    {-2.675, 2, "-2.68"},    {0.5, 2, "0.50"},
        {-0.001, 2, "0.00"},   {999.995, 2, "1000.00"}, {1e-7, 2, "0.00"},
        {1234.5, 0, "1235"},   {0.0, 3, "0.000"},       {123456789.125, 2, "123456789.13"},
        {0.00049, 3, "0.000"}, {9.5, 0, "10"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FloatText::Fixed(c.value, c.decimals), QLatin1String(c.text)) << c.value;
}

TEST(FloatText, FormatsOfTheClassLibrary) {
    struct Case {
        const char* format;
        double value;
        QString text;
    };
    const Case cases[] = {
        {"#,##0.00", 1234.5, QStringLiteral("1,234.50")},
        {",#.00", 0.5, QStringLiteral("0.50")},
        {",#.00", -1234567.891, QStringLiteral("-1,234,567.89")},
        {"0.0;(0.0)", -1.25, QStringLiteral("(1.3)")},
        {"0.0;(0.0);'零'", 0.0, QStringLiteral("零")},
        {"'￥'#,##0.00", 1234.5, QStringLiteral("￥1,234.50")},
        {"#.##", 1.5, QStringLiteral("1.5")},
        {"#.##", 2.0, QStringLiteral("2")},
        {"000", 7, QStringLiteral("007")},
        {"0.00 元", 3, QStringLiteral("3.00 元")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FloatText::FormatFloat(QString::fromUtf8(c.format), c.value), c.text) << c.format;
    // Group puts separators only into the integer part, keeping the sign and all the decimals.
    EXPECT_EQ(FloatText::Group(QStringLiteral("-1234567.891")), QStringLiteral("-1,234,567.891"));
    // IsNumber accepts partial input such as a lone "-" and an exponent, but refuses blanks and a
    // minus that is not at the start.
    EXPECT_TRUE(FloatText::IsNumber(QStringLiteral("-")));
    EXPECT_TRUE(FloatText::IsNumber(QStringLiteral("1.5E3")));
    EXPECT_FALSE(FloatText::IsNumber(QStringLiteral("1 5")));
    EXPECT_FALSE(FloatText::IsNumber(QStringLiteral("1-5")));
}

// Keys are single characters: 'n' negates, '%' turns the operand into a percent of the first
// number (100+5% gives 105), '\b' deletes a digit and 'c' clears. Operators work left to right, so
// 1+2*3 is 9. "=" right after an operator reuses the first number (2+= gives 4), and dividing by
// zero shows "E" until 'c' is pressed.
TEST(Calculator, WorksLikeAPocketCalculator) {
    struct Case {
        const char* keys;
        QString display;
    };
    const Case cases[] = {
        {"12+30=", QStringLiteral("42")}, {"1+2*3=", QStringLiteral("9")},    {"7/2=", QStringLiteral("3.5")},
        {"5n", QStringLiteral("-5")},     {"100+5%=", QStringLiteral("105")}, {"123\b", QStringLiteral("12")},
        {".5*4=", QStringLiteral("2")},   {"9c", QStringLiteral("0")},        {"1/0=", QStringLiteral("E")},
        {"1/0=c3", QStringLiteral("3")},  {"2+=", QStringLiteral("4")},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh engine, so no state carries over from the previous sequence.
        TCalcEngine e;
        e.SetValue(0);
        for (const char* k = c.keys; *k; ++k)
            e.Key(QLatin1Char(*k));
        EXPECT_EQ(e.Display(), c.display) << c.keys;
    }
    TCalcEngine e;
    e.SetValue(1.25);
    EXPECT_EQ(e.Value(), QVariant(1.25));
    // After SetValue, typing a digit starts a new number instead of appending to 1.25.
    e.Key(QLatin1Char('3')); // a digit starts a new number
    EXPECT_EQ(e.Value(), QVariant(3.0));
    e.Key(QLatin1Char('/'));
    e.Key(QLatin1Char('0'));
    e.Equals();
    // After a division by zero the value is an invalid QVariant rather than a number.
    EXPECT_FALSE(e.Value().isValid());
}

namespace {

struct Float : ::testing::Test {
    qv::ScopedScriptedServices fake;
    TestForm form;
    TQvCustomDBFloatEdit* edit = form.add<TQvCustomDBFloatEdit>(QStringLiteral("feAmount"));
    TQvCustomDBEdit* next = form.add<TQvCustomDBEdit>(QStringLiteral("edtNext"));

    void SetUp() override {
        form.open();
        TestForm::focus(edit);
    }
    void key(Qt::Key k) { QTest::keyClick(edit, k); }
};

} // namespace

TEST_F(Float, TypingGroupsTheDigitsAndKeepsTheDecimals) {
    TestForm::type(edit, QStringLiteral("1234.5"));
    EXPECT_EQ(edit->text(), QStringLiteral("1,234.5"));
    // The cursor stays after the last typed digit (position 7), counting the comma that was
    // inserted before it.
    EXPECT_EQ(edit->cursorPosition(), 7);
    TestForm::type(edit, QStringLiteral("67"));
    EXPECT_EQ(edit->text(), QStringLiteral("1,234.56"));
    EXPECT_EQ(edit->GetValue(), QVariant(1234.56));
    // Letters, blanks and a second point are refused; "," types the point.
    TestForm::type(edit, QStringLiteral("a .,"));
    EXPECT_EQ(edit->text(), QStringLiteral("1,234.56"));
    edit->selectAll();
    // Typing replaces the selection, and the comma in "3,5" becomes the decimal point.
    TestForm::type(edit, QStringLiteral("3,5"));
    EXPECT_EQ(edit->text(), QStringLiteral("3.5"));

    // Leaving shows the plain number and keeps it as the value.
    TestForm::focus(next);
    EXPECT_EQ(edit->text(), QStringLiteral("3.5"));
    EXPECT_EQ(edit->GetValue(), QVariant(3.5));
    EXPECT_TRUE(fake->messages.isEmpty());
}

// An amount of more than 15 digits, which a double would change in its last
// digits, stays exact: typed, shown and handed on as qv::Currency.
TEST_F(Float, AnAmountADoubleCannotKeepStaysExact) {
    TestForm::type(edit, QStringLiteral("922337203685477.5807"));
    EXPECT_EQ(edit->text(), QStringLiteral("922,337,203,685,477.58"));
    EXPECT_EQ(edit->GetValue().value<qv::Currency>(), *qv::Currency::fromString(QStringLiteral("922337203685477.58")));
    TestForm::focus(next);
    EXPECT_EQ(edit->text(), QStringLiteral("922337203685477.58"));
    edit->selectAll();
    // The raw value has four decimals, as the 123456 → 12.35 case below shows. The edit keeps two,
    // so .5807 becomes .58 and the raw value ends in 00.
    edit->SetValue(QVariant::fromValue(qv::Currency::fromRaw(-9223372036854775807)));
    EXPECT_EQ(edit->text(), QStringLiteral("-922337203685477.58"));
    EXPECT_EQ(edit->GetValue().value<qv::Currency>().raw(), -9223372036854775800);
    // Fifteen digits and fewer stay doubles, which keep them (and give the
    // amount back exactly, see qv::Currency::fromDoubleInRange).
    edit->SetValue(QVariant::fromValue(qv::Currency::fromRaw(12345678901234567)));
    EXPECT_EQ(edit->text(), QStringLiteral("1234567890123.46"));
    EXPECT_EQ(edit->GetValue(), QVariant(1234567890123.46));
    EXPECT_TRUE(fake->messages.isEmpty());
}

TEST_F(Float, BackspaceAfterAThousandsCommaRemovesTheDigitBeforeIt) {
    TestForm::type(edit, QStringLiteral("12345"));
    EXPECT_EQ(edit->text(), QStringLiteral("12,345"));
    // Position 3 is just after the comma in "12,345".
    edit->setCursorPosition(3);
    key(Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), QStringLiteral("1,345"));
    EXPECT_EQ(edit->GetValue(), QVariant(1345.0));
}

TEST_F(Float, BoundsRefuseTheSignAndClampTheValue) {
    edit->set_MinValue(0);
    edit->set_MaxValue(100);
    // A minimum of 0 refuses the minus key, so "250" is typed. While focused, the text keeps 250
    // but the value is clamped to 100, and leaving shows 100.
    TestForm::type(edit, QStringLiteral("-250"));
    EXPECT_EQ(edit->text(), QStringLiteral("250"));
    EXPECT_EQ(edit->GetValue(), QVariant(100.0));
    TestForm::focus(next);
    EXPECT_EQ(edit->text(), QStringLiteral("100"));

    struct Case {
        double min, max, in, out;
    };
    // The cases trace the bounds rules. With max 0, only the minimum applies (5 → 10, while 1000
    // stays). Equal bounds clamp nothing (-3 stays), and a min above a nonzero max clamps nothing
    // (15 stays). Ordinary bounds clamp both ways (80 → 50, -80 → 0, -9 → -5).
    const Case cases[] = {
        {10, 0, 5, 10}, {10, 0, 1000, 1000}, {0, 50, 80, 50}, {0, 50, -80, 0},
        {5, 5, -3, -3}, {20, 10, 15, 15},    {-5, 5, -9, -5},
    };
    for (const Case& c : cases) {
        edit->set_MinValue(c.min);
        edit->set_MaxValue(c.max);
        EXPECT_EQ(edit->ClampToBounds(c.in), c.out) << c.min << " " << c.max << " " << c.in;
    }
}

TEST_F(Float, MustCorrRefusesTheMinusAndALoneMinusIsZero) {
    // A lone minus stays as typed and counts as the value 0.
    TestForm::type(edit, QStringLiteral("-"));
    EXPECT_EQ(edit->text(), QStringLiteral("-"));
    EXPECT_EQ(edit->GetValue(), QVariant(0.0));
    edit->clear();
    edit->set_MustCorr(true);
    TestForm::type(edit, QStringLiteral("-7"));
    EXPECT_EQ(edit->text(), QStringLiteral("7"));
}

TEST_F(Float, ArrowsAndTheWheelStep) {
    // With no value, both Up and Down give 1. Steps then move by Increment and stop at MaxValue,
    // and an Increment of 0 leaves the value unchanged. The text shows two decimals ("3.00").
    key(Qt::Key_Up);
    EXPECT_EQ(edit->GetValue(), QVariant(1.0));
    edit->SetValue(QVariant());
    key(Qt::Key_Down);
    EXPECT_EQ(edit->GetValue(), QVariant(1.0));
    key(Qt::Key_Up);
    key(Qt::Key_Up);
    EXPECT_EQ(edit->GetValue(), QVariant(3.0));
    EXPECT_EQ(edit->text(), QStringLiteral("3.00"));
    edit->set_Increment(0.5);
    key(Qt::Key_Down);
    EXPECT_EQ(edit->GetValue(), QVariant(2.5));
    edit->set_MaxValue(3);
    key(Qt::Key_Up);
    key(Qt::Key_Up);
    EXPECT_EQ(edit->GetValue(), QVariant(3.0));
    edit->set_Increment(0);
    key(Qt::Key_Down);
    EXPECT_EQ(edit->GetValue(), QVariant(3.0));
}

TEST_F(Float, UnfocusedTextFollowsTheFormatOrTheCurrency) {
    edit->set_DecimalPlaces(12);
    // DecimalPlaces is capped at 9.
    EXPECT_EQ(edit->DecimalPlaces(), 9);
    edit->set_DecimalPlaces(2);
    TestForm::focus(next);
    edit->SetValue(1234.5);
    // Unfocused, without currency or a format, the value shows plain ("1234.5"), not padded to
    // DecimalPlaces. Currency adds the symbol, grouping and two decimals, and -0.125 rounds half
    // away from zero to -0.13.
    EXPECT_EQ(edit->text(), QStringLiteral("1234.5"));
    edit->set_Currency(true);
    EXPECT_EQ(edit->text(), QStringLiteral("￥1,234.50"));
    edit->SetValue(-0.125);
    EXPECT_EQ(edit->text(), QStringLiteral("￥-0.13"));
    // A display format takes precedence over the currency look.
    edit->set_DisplayFormat(QStringLiteral("#,##0.0"));
    edit->SetValue(98765.43);
    EXPECT_EQ(edit->text(), QStringLiteral("98,765.4"));
    // The value keeps the decimals of the format it is typed in.
    EXPECT_EQ(edit->GetValue(), QVariant(98765.4));
    // EditFormat follows the display format that was set.
    EXPECT_EQ(edit->EditFormat(), QStringLiteral("#,##0.0"));
    // In the field the number shows as it is typed, without the symbol.
    edit->set_DisplayFormat(QString());
    TestForm::focus(edit);
    // Once the format is cleared, the focused text is grouped with the two DecimalPlaces and shows
    // no symbol.
    EXPECT_EQ(edit->text(), QStringLiteral("98,765.40"));
    TestForm::type(edit, QStringLiteral("1"));
    // Typing after focusing replaces the whole text.
    EXPECT_EQ(edit->text(), QStringLiteral("1"));
    TestForm::focus(next);
    EXPECT_EQ(edit->text(), QStringLiteral("￥1.00"));
    edit->set_DisplayFormat(QStringLiteral("#,##0.0"));
    edit->SetValue(98765.43);
    TestForm::focus(edit);
    // Up adds one to 98765.4, and while focused the result is shown in the one-decimal format.
    key(Qt::Key_Up);
    EXPECT_EQ(edit->text(), QStringLiteral("98,766.4"));
}

TEST_F(Float, ValuesFromTheWindow) {
    // A numeric string is parsed, and a Currency is rounded to two decimals (raw 123456 → 12.35).
    // An empty string clears both the value and the text without any message.
    edit->SetValue(QStringLiteral("1234.5"));
    EXPECT_EQ(edit->GetValue(), QVariant(1234.5));
    edit->SetValue(QVariant::fromValue(qv::Currency::fromRaw(123456)));
    EXPECT_EQ(edit->GetValue(), QVariant(12.35));
    edit->SetValue(QString());
    EXPECT_FALSE(edit->GetValue().isValid());
    EXPECT_EQ(edit->text(), QString());
    EXPECT_TRUE(fake->messages.isEmpty());

    // Text that is not a number shows exactly one message and leaves no value.
    edit->SetValue(QStringLiteral("12a"));
    ASSERT_EQ(fake->messages.size(), 1);
    EXPECT_EQ(fake->messages[0].caption, QStringLiteral("提示"));
    EXPECT_EQ(fake->messages[0].text, QStringLiteral("输入的浮点数无效"));
    EXPECT_FALSE(edit->GetValue().isValid());
}

TEST_F(Float, APasteThatLeavesNoNumberIsUndone) {
    TestForm::type(edit, QStringLiteral("12"));
    // Pasting "x9" would leave something that is not a number, so the paste is undone. The old
    // text comes back selected, and no message is shown.
    QApplication::clipboard()->setText(QStringLiteral("x9"));
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), QStringLiteral("12"));
    EXPECT_EQ(edit->selectedText(), QStringLiteral("12"));
    EXPECT_EQ(edit->GetValue(), QVariant(12.0));
    EXPECT_TRUE(fake->messages.isEmpty());
    QApplication::clipboard()->setText(QStringLiteral("3456"));
    edit->setCursorPosition(2);
    // A paste at position 2 of "12" appends "3456", and the result is grouped as one number.
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), QStringLiteral("123,456"));
    EXPECT_EQ(edit->GetValue(), QVariant(123456.0));
}

TEST_F(Float, TheCalculatorButtonOpensAWorkingCalculator) {
    // The calculator button is hidden by default and shows the calculator glyph.
    EXPECT_FALSE(edit->EditButton()->Visible());
    EXPECT_EQ(edit->EditButton()->GlyphKind(), gkCalc);
    edit->EditButton()->set_Visible(true);
    edit->SetValue(12.0);
    // ButtonControl(0) is the control of the edit's main button.
    QTest::mouseClick(edit->ButtonControl(0), Qt::LeftButton);
    ASSERT_TRUE(edit->CalculatorOpen());
    TPopupCalc* calc = edit->CalculatorWindow();
    ASSERT_TRUE(calc->isVisible());
    EXPECT_EQ(calc->DisplayLabel()->text(), QStringLiteral("12"));
    // Placed under the edit.
    const QPoint under = edit->mapToGlobal(QPoint(0, edit->height()));
    // The popup may sit up to four pixels away from the edit's bottom-left corner.
    EXPECT_LE((calc->geometry().topLeft() - under).manhattanLength(), 4);

    QTest::mouseClick(calc->Button(QStringLiteral("*")), Qt::LeftButton);
    QTest::keyClicks(calc, QStringLiteral("3+6"));
    // After 12 * 3 + 6, the display shows only the operand being typed.
    EXPECT_EQ(calc->DisplayLabel()->text(), QStringLiteral("6"));
    // Return evaluates left to right, (12 * 3) + 6 = 42, closes the popup, writes the value and
    // returns focus to the edit.
    QTest::keyClick(calc, Qt::Key_Return);
    EXPECT_FALSE(edit->CalculatorOpen());
    EXPECT_FALSE(calc->isVisible());
    EXPECT_EQ(edit->GetValue(), QVariant(42.0));
    EXPECT_EQ(TestForm::focused(), edit);
    // Pending events are processed so that the close finishes before the popup is opened again.
    QApplication::processEvents();

    // Esc leaves the value as it was.
    QTest::mouseClick(edit->ButtonControl(0), Qt::LeftButton);
    ASSERT_TRUE(edit->CalculatorOpen());
    QTest::keyClicks(calc, QStringLiteral("99"));
    QTest::keyClick(calc, Qt::Key_Escape);
    EXPECT_FALSE(edit->CalculatorOpen());
    EXPECT_EQ(edit->GetValue(), QVariant(42.0));
    QApplication::processEvents();

    // The OK button accepts too.
    QTest::mouseClick(edit->ButtonControl(0), Qt::LeftButton);
    // The typed digit starts a new number, so OK hands back 7 rather than appending it to 42.
    QTest::keyClicks(calc, QStringLiteral("7"));
    QTest::mouseClick(calc->Button(QStringLiteral("确定")), Qt::LeftButton);
    EXPECT_EQ(edit->GetValue(), QVariant(7.0));
    EXPECT_TRUE(fake->messages.isEmpty());
}
