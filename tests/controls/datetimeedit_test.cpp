/*
 * Drives the date/time edit through a test form that has scripted services, a faked clock, and
 * real key and mouse events. The fixture places the edit between two plain edits so that Tab,
 * Enter and Backspace have somewhere to move. Messages go to the services instead of showing
 * boxes. Tests cover how values are read and shown, how partly typed dates are completed from the
 * clock on leaving, two-digit years, caret stepping, time parts and the calendar popup.
 */
#include "controls/QvDateTimeEdit.h"
#include "core/records/variant.h"
#include "core/ui/services.h"
#include "tests/controls/testform.h"

#include <QCalendarWidget>
#include <QToolButton>
#include <gtest/gtest.h>

using qvtest::TestForm;

namespace {

// Fields are added in the tab order before, dat_signdate, after. The tests that check where the
// focus moves depend on this order.
struct DateForm : ::testing::Test {
    qv::ScopedScriptedServices fake;
    TestForm form;
    TQvCustomDBEdit* before = form.add<TQvCustomDBEdit>(QStringLiteral("before"));
    TQvCustomDBDateTimeEdit* d = form.add<TQvCustomDBDateTimeEdit>(QStringLiteral("dat_signdate"));
    TQvCustomDBEdit* after = form.add<TQvCustomDBEdit>(QStringLiteral("after"));

    void SetUp() override {
        // The faked clock makes today 2025-01-12 for every completion and for Enter in an empty
        // field.
        fake->clock = QDateTime(QDate(2025, 1, 12), QTime(14, 5, 9));
        d->set_Kind(dtkDate);
        form.open();
        // Starting with the focus on the field before makes enter() a real focus change, so the
        // edit's entry handling runs.
        TestForm::focus(before);
    }
    void enter() { TestForm::focus(d); }
    void leave() { QTest::keyClick(d, Qt::Key_Tab); }
    void type(const QString& t) { TestForm::type(d, t); }
    void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(d, k, m); }
};

} // namespace

TEST(DateTimeEdit, ANewControlIsATimeEditWithoutButton) {
    TQvCustomDBDateTimeEdit e;
    EXPECT_EQ(e.Kind(), dtkTime);
    // A new control is a time edit whose mask has three two-digit parts, so its empty text shows
    // only the colons.
    EXPECT_EQ(e.EditMask(), QStringLiteral("!99:99:99;1; "));
    EXPECT_FALSE(e.EditButton()->Visible());
    EXPECT_EQ(e.WindowText(), QStringLiteral("  :  :  "));
    e.set_Kind(dtkDate);
    EXPECT_TRUE(e.EditButton()->Visible());
    EXPECT_EQ(e.WindowText(), QStringLiteral("    -  -  "));
    // Forms set the style through the _DateKind property. A year-month style hides the calendar
    // button.
    EXPECT_TRUE(e.setProperty("_DateKind", QVariant::fromValue(dsYYMM)));
    EXPECT_EQ(e.DisplayFormat(), QStringLiteral("YY-MM"));
    EXPECT_FALSE(e.EditButton()->Visible());
}

TEST_F(DateForm, ValuesGoInAndComeOutAsYearMonthDayText) {
    d->SetValue(QStringLiteral("2024-03-05"));
    EXPECT_EQ(d->Text(), QStringLiteral("2024-03-05"));
    EXPECT_EQ(d->GetValue(), QVariant(QStringLiteral("2024-03-05")));
    // The value comes out as a string, not as a QDate.
    EXPECT_EQ(d->GetValue().metaType().id(), QMetaType::QString);

    struct Case {
        QVariant in;
        const char* shown;
    };
    // Dates, date-times, date strings with single digits or a time part, and an integer day number
    // all come out as year-month-day text. For example, 45000 gives 2023-03-15.
    const Case cases[] = {
        {QDate(2023, 12, 31), "2023-12-31"},
        {QDateTime(QDate(2020, 2, 29), QTime(10, 0)), "2020-02-29"},
        {45000, "2023-03-15"}, // day number of the original program
        {QStringLiteral("2024-3-5"), "2024-03-05"},
        {QStringLiteral("2024-03-05 13:45:00"), "2024-03-05"},
    };
    for (const Case& c : cases) {
        d->SetValue(c.in);
        EXPECT_EQ(d->Text(), QString::fromUtf8(c.shown)) << c.in.toString().toStdString();
    }
    // None of these inputs raised a message.
    EXPECT_TRUE(fake->messages.isEmpty());

    d->SetValue(QVariant());
    EXPECT_FALSE(d->GetValue().isValid());
    EXPECT_EQ(d->Text(), QStringLiteral("    -  -  "));
    // qv::Null() reads back as unassigned, like an empty QVariant.
    d->SetValue(qv::Null());
    EXPECT_FALSE(d->GetValue().isValid());
}

TEST_F(DateForm, AnUnreadableValueIsReportedNotRaised) {
    // Month 13 and day 40 produce one message through the services instead of an exception.
    d->SetValue(QStringLiteral("2024-13-40"));
    ASSERT_EQ(fake->messages.size(), 1);
    EXPECT_EQ(fake->messages[0].text, QStringLiteral("输入的时间/日期无效"));
    EXPECT_EQ(fake->messages[0].caption, QStringLiteral("提示"));
    d->SetValue(QStringLiteral("明天"));
    EXPECT_EQ(fake->messages.size(), 2);
}

TEST_F(DateForm, PartlyTypedDatesAreCompletedWhenLeaving) {
    struct Case {
        const char* typed;
        const char* result;
    };
    const Case cases[] = {
        {"2024", "2024-01-12"},     // month and day from today (2025-01-12)
        {"20240431", "2024-04-30"}, // cut to the month's last day
        {"20230229", "2023-02-28"}, //
        {"2024  07", "2024-01-07"}, // the missing month from today
        {"00000000", "2000-01-12"}, // year 0 is a two-digit year; month and day 0 take today's
        {"99991399", "9999-12-31"}, //
    };
    // Each row types over the selected text and commits by leaving. The focus then goes back to
    // the field before, so the next enter() is a real entry.
    for (const Case& c : cases) {
        enter();
        d->selectAll();
        type(QString::fromUtf8(c.typed));
        leave();
        EXPECT_EQ(d->Text(), QString::fromUtf8(c.result)) << c.typed;
        EXPECT_EQ(d->GetValue(), QVariant(QString::fromUtf8(c.result))) << c.typed;
        TestForm::focus(before);
    }
    // Nothing typed: the field stays empty and may be left.
    d->SetValue(QVariant());
    enter();
    leave();
    EXPECT_FALSE(d->GetValue().isValid());
    // An empty date is not refused: Tab reaches the field after and no message appears.
    EXPECT_EQ(TestForm::focused(), after);
    EXPECT_TRUE(fake->messages.isEmpty());
}

TEST(DateTimeEdit, TwoDigitYearsUseASixtyYearWindow) {
    const QDate today(2026, 6, 1);
    const QString f = TQvCustomDBDateTimeEdit::DateFormatOf(dsYYMMDD);
    // With today in 2026, the two-digit window runs from 1966 to 2065. So 66 is 1966, 65 is 2065,
    // 70 is 1970 and 50 is 2050.
    EXPECT_EQ(TQvCustomDBDateTimeEdit::ParseDate(QStringLiteral("50-01-02"), f, false, today),
              QDate(2050, 1, 2));
    EXPECT_EQ(TQvCustomDBDateTimeEdit::ParseDate(QStringLiteral("70-01-02"), f, false, today),
              QDate(1970, 1, 2));
    EXPECT_EQ(TQvCustomDBDateTimeEdit::ParseDate(QStringLiteral("66-01-02"), f, false, today),
              QDate(1966, 1, 2));
    EXPECT_EQ(TQvCustomDBDateTimeEdit::ParseDate(QStringLiteral("65-01-02"), f, false, today),
              QDate(2065, 1, 2));
    // Without completion a missing part gives no date.
    EXPECT_FALSE(TQvCustomDBDateTimeEdit::ParseDate(QStringLiteral("2024-  -  "),
                                                    QStringLiteral("YYYY-MM-DD"), false, today));
}

TEST_F(DateForm, TwoDigitYearStyleReadsTheCenturyFromTheClock) {
    fake->clock = QDateTime(QDate(2026, 3, 1), QTime(9, 0));
    // The clock moves to 2026 before the style is set. 500102 therefore reads as 2050-01-02 and is
    // stored in the two-digit form 50-01-02.
    d->set_DateKind(dsYYMMDD);
    enter();
    d->selectAll();
    type(QStringLiteral("500102"));
    leave();
    EXPECT_EQ(d->DateValue(), QVariant(QDate(2050, 1, 2)));
    EXPECT_EQ(d->GetValue(), QVariant(QStringLiteral("50-01-02")));
}

TEST_F(DateForm, ArrowsStepThePartUnderTheCaretWithWrapAround) {
    struct Case {
        const char* start;
        int caret;
        Qt::Key key;
        const char* result;
    };
    // Caret 0 lies in the year, carets 5 and 6 in the month, and carets 8 and 9 in the day. Each
    // part wraps: day 31 up to 01, month 01 down to 12, year 9999 up to 0001, day 01 down to 31.
    const Case cases[] = {
        {"2024-03-31", 8, Qt::Key_Up, "2024-03-01"},   {"2024-01-15", 5, Qt::Key_Down, "2024-12-15"},
        {"2024-01-15", 6, Qt::Key_Up, "2024-02-15"},   {"9999-01-15", 0, Qt::Key_Up, "0001-01-15"},
        {"2024-01-01", 9, Qt::Key_Down, "2024-01-31"},
    };
    for (const Case& c : cases) {
        d->SetValue(QString::fromUtf8(c.start));
        enter();
        d->SetSelStart(c.caret);
        key(c.key);
        EXPECT_EQ(d->WindowText(), QString::fromUtf8(c.result)) << c.start << " caret " << c.caret;
        TestForm::focus(before);
    }
    // The stepped part is selected; the day wraps at 31 and leaving cuts it.
    d->SetValue(QStringLiteral("2024-02-28"));
    enter();
    d->SetSelStart(8);
    key(Qt::Key_Up);
    EXPECT_EQ(d->selectedText(), QStringLiteral("29"));
    key(Qt::Key_Up);
    // The day wraps at 31 whatever the month, so February 30 is allowed while editing. Leaving
    // cuts it to 29, the last day of February 2024.
    EXPECT_EQ(d->WindowText(), QStringLiteral("2024-02-30"));
    leave();
    EXPECT_EQ(d->Text(), QStringLiteral("2024-02-29"));
}

TEST_F(DateForm, TypingTheSeparatorJumpsToTheNextPart) {
    enter();
    d->SetSelStart(0);
    type(QStringLiteral("2024"));
    type(QStringLiteral("-"));
    // After four year digits, typing '-' puts the caret at 5 and selects the two month characters.
    EXPECT_EQ(d->selectionStart(), 5);
    EXPECT_EQ(d->selectedText().size(), 2);
    type(QStringLiteral("6-"));
    EXPECT_EQ(d->selectionStart(), 8);
    // Typing '6' then '-' leaves the month as '6 ' and jumps to the day at 8. Leaving later pads
    // the month to 06.
    EXPECT_EQ(d->WindowText(), QStringLiteral("2024-6 -  "));
    type(QStringLiteral("9"));
    leave();
    EXPECT_EQ(d->Text(), QStringLiteral("2024-06-09"));
}

TEST_F(DateForm, EnterInAnEmptyFieldFillsTodayAndMovesOn) {
    enter();
    key(Qt::Key_Return);
    EXPECT_EQ(TestForm::focused(), after);
    // Return in an empty field fills in the faked today and moves the focus on.
    EXPECT_EQ(d->GetValue(), QVariant(QStringLiteral("2025-01-12")));
}

TEST_F(DateForm, BackspaceAtTheStartOfAnEmptyDateMovesBack) {
    enter();
    d->SetSelStart(0);
    key(Qt::Key_Backspace);
    // Backspace at position 0 moves back only when the date is empty. With a value, the focus
    // stays.
    EXPECT_EQ(TestForm::focused(), before);
    d->SetValue(QStringLiteral("2024-01-01"));
    enter();
    d->SetSelStart(0);
    key(Qt::Key_Backspace);
    EXPECT_EQ(TestForm::focused(), d);
}

TEST_F(DateForm, CheckEmptyReadsTheTextAsADate) {
    d->set_EditLabelCaption(QStringLiteral("签订日期"));
    // CheckEmpty fails, puts the caption into the message and pulls the focus back to the field.
    EXPECT_FALSE(d->CheckEmpty());
    ASSERT_EQ(fake->messages.size(), 1);
    EXPECT_EQ(fake->messages[0].text, QStringLiteral("签订日期：不允许为空！"));
    EXPECT_EQ(fake->messages[0].caption, QStringLiteral("提示"));
    EXPECT_EQ(TestForm::focused(), d);
    type(QStringLiteral("2024")); // completed from today when checked
    EXPECT_TRUE(d->CheckEmpty());
    d->SetValue(QVariant());
    d->set_Empty(true);
    // With Empty set, no text is allowed and the check passes.
    EXPECT_TRUE(d->CheckEmpty());
}

TEST_F(DateForm, TimeEditNeedsAllThreePartsAndClampsThem) {
    d->set_Kind(dtkTime);
    d->SetValue(QStringLiteral("13:45:10"));
    EXPECT_EQ(d->GetValue(), QVariant(QStringLiteral("13:45:10")));
    enter();
    d->selectAll();
    type(QStringLiteral("14"));
    leave();
    // A time with only the hour typed is not completed. The value becomes unassigned and the text
    // empties.
    EXPECT_FALSE(d->GetValue().isValid());
    EXPECT_EQ(d->Text(), QStringLiteral("  :  :  "));

    enter();
    d->selectAll();
    type(QStringLiteral("297061"));
    leave();
    // Each part is clamped: 29 to 23, 70 to 59 and 61 to 59.
    EXPECT_EQ(d->Text(), QStringLiteral("23:59:59"));

    d->SetValue(QStringLiteral("23:10:00"));
    enter();
    d->SetSelStart(0);
    key(Qt::Key_Up);
    EXPECT_EQ(d->WindowText(), QStringLiteral("00:10:00"));

    // SetValue reports a bad value, but set_Prompt throws EConvertError for 25:00:00.
    EXPECT_THROW(d->set_Prompt(QStringLiteral("25:00:00")), EConvertError);
}

TEST_F(DateForm, CalendarDropsDownAndAcceptsOrDiscards) {
    d->SetValue(QStringLiteral("2024-03-05"));
    enter();
    key(Qt::Key_Down, Qt::AltModifier);
    // Alt+Down opens the calendar on the field's date and holds the drop-down button down.
    ASSERT_TRUE(d->CalendarShown());
    TPopupMonthCalendar* cal = d->CalendarWindow();
    ASSERT_NE(cal, nullptr);
    EXPECT_TRUE(cal->isVisible());
    EXPECT_EQ(cal->Date(), QDate(2024, 3, 5));
    EXPECT_TRUE(d->ButtonControl(0)->IsDown());

    // The month buttons neither accept nor close.
    auto* next = cal->Calendar()->findChild<QToolButton*>(QStringLiteral("qt_calendar_nextmonth"));
    ASSERT_NE(next, nullptr);
    QTest::mouseClick(next, Qt::LeftButton);
    // Moving to the next month keeps the popup open and leaves the field's text alone.
    EXPECT_TRUE(d->CalendarShown());

    cal->Calendar()->setSelectedDate(QDate(2024, 4, 9));
    QTest::keyClick(cal->Calendar(), Qt::Key_Escape);
    EXPECT_FALSE(d->CalendarShown());
    EXPECT_FALSE(cal->isVisible());
    // Escape throws away the pick: the text stays 2024-03-05, the button comes up and the focus
    // returns to the field.
    EXPECT_EQ(d->Text(), QStringLiteral("2024-03-05"));
    EXPECT_FALSE(d->ButtonControl(0)->IsDown());
    EXPECT_EQ(TestForm::focused(), d);
    // Lets events queued while the popup closed be handled before it is opened again.
    QApplication::processEvents();

    key(Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(d->CalendarShown());
    cal->Calendar()->setSelectedDate(QDate(2024, 4, 9));
    QTest::keyClick(cal->Calendar(), Qt::Key_Return);
    EXPECT_FALSE(d->CalendarShown());
    EXPECT_EQ(d->Text(), QStringLiteral("2024-04-09"));
    leave(); // the popup was no exit; the pick is the value now
    // Moving the focus into the popup did not commit. Tab does, and the picked date becomes the
    // value without a message.
    EXPECT_EQ(d->GetValue(), QVariant(QStringLiteral("2024-04-09")));
    EXPECT_TRUE(fake->messages.isEmpty());
}

TEST_F(DateForm, CalendarOfAnEmptyFieldStartsAtToday) {
    enter();
    QTest::mouseClick(d->ButtonControl(0), Qt::LeftButton);
    ASSERT_TRUE(d->CalendarShown());
    // An empty field opens its calendar at the faked today.
    EXPECT_EQ(d->CalendarWindow()->Date(), QDate(2025, 1, 12));
    QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(d->CalendarWindow()->Calendar(), &wheel);
    // A downward wheel turn (angle delta -120) moves the selection one day on, to 2025-01-13.
    EXPECT_EQ(d->CalendarWindow()->Date(), QDate(2025, 1, 13));
    d->CloseUp(true);
    // CloseUp(true) accepts the date that is selected now.
    EXPECT_EQ(d->Text(), QStringLiteral("2025-01-13"));
}
