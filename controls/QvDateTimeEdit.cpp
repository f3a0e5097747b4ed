/*
 * A date-or-time field of the data-aware edits that keeps a parsed value in dateValue_ beside its
 * masked text. Text and value are converted both ways through a letter format (Y, M, D, H, N, S)
 * whose positions line up with the edit mask. Typing re-parses loosely on every change.
 * Validation, the emptiness check and Enter use the complete parse, which fills missing parts from
 * today. Texts the program sets go through setTextGuarded, so Change keeps the value the caller
 * chose. Up/Down, the wheel, separator keys and a lazily created popup calendar step, select or
 * set the parts.
 */
#include "controls/QvDateTimeEdit.h"

#include "controls/xSPbPrc.h"
#include "core/records/variant.h"
#include "core/ui/services.h"

#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QWheelEvent>
#include <cmath>

namespace {

// The short date format of the program, the same on every machine.
QString shortDateFormat() {
    // The constructor and set_DateKind look for a four-digit year in this format before they allow
    // the full year-month-day style.
    return QStringLiteral("yyyy-MM-dd");
}

// N stands for minutes, so that M can mean months in the same letter scheme used by readPart and
// FormatValue.
const QString kTimeFormat = QStringLiteral("HH:NN:SS");
// Three optional digit pairs with saved literals and a space as the blank, so the text keeps the
// same width as kTimeFormat.
const QString kTimeMask = QStringLiteral("!99:99:99;1; ");

// The test is case-insensitive; any other character of a format counts as a separator.
bool isPartLetter(QChar c) {
    return QStringLiteral("DMYHNS").contains(c.toUpper());
}

// The number at the positions of one letter of the format; -1 when the format
// lacks the letter, every position is blank, or the text is longer than the format.
int readPart(const QString& text, const QString& fmt, QChar letter) {
    // Blank positions are skipped, not read as zero: with "YYYY-MM-DD" the letter M takes text
    // positions 5 and 6, so "03" reads 3 and " 3" also reads 3. Only 20 digits are kept, and a
    // toInt overflow yields -1.
    if (!fmt.contains(letter) || text.size() > fmt.size()) return -1;
    QString digits;
    for (int i = 0; i < fmt.size() && i < text.size(); ++i)
        if (fmt[i] == letter && text[i] != QLatin1Char(' ')) digits += text[i];
    if (digits.isEmpty()) return -1;
    bool ok = false;
    const int n = digits.left(20).toInt(&ok);
    return ok ? n : -1;
}

// A year from 0 to 99 is put into the hundred years that start 60 years before currentYear. With
// currentYear 2050 the base is 1900 (1990 / 100 * 100): 24 gives 1924, which is below 1990, so it
// becomes 2024, and 95 stays 1995. Negative values and values of 100 or more pass through
// unchanged.
int expandYear(int y, int currentYear) {
    if (y < 0 || y >= 100) return y;
    y += 100 * ((currentYear - 60) / 100);
    if (y < currentYear - 60) y += 100;
    return y;
}

} // namespace

TQvCustomDBDateTimeEdit::TQvCustomDBDateTimeEdit(QWidget* parent) : TQvCustomDBEdit(parent) {
    InstallMainButton(MakeMainButton());
    // With the fixed short format above, the test succeeds, so a new edit starts in the full
    // year-month-day style.
    if (shortDateFormat().toUpper().contains(QLatin1String("YYY"))) styleInUse_ = dsYYYYMMDD;
    ApplyDateMask();
    EditButton()->set_Visible(false);
}

TEditButton* TQvCustomDBDateTimeEdit::MakeMainButton() {
    return new TVisibleEditButton(this, this);
}

// Taking today from the program's clock service means the parts that parsing fills in follow that
// clock, not the system clock.
QDate TQvCustomDBDateTimeEdit::today() const {
    return qv::services().now().date();
}

// ---- formats and reading ------------------------------------------------------------------

QString TQvCustomDBDateTimeEdit::DateFormatOf(TDateStyle style) {
    // Each format has the same length and separator positions as the matching mask of DateMaskOf,
    // where "/" shows as "-". readPart relies on this to find a part by position in the text.
    switch (style) {
    case dsYYYYMMDD:
        return QStringLiteral("YYYY-MM-DD");
    case dsYYYYMM:
        return QStringLiteral("YYYY-MM");
    case dsYYMMDD:
        return QStringLiteral("YY-MM-DD");
    case dsYYMM:
        return QStringLiteral("YY-MM");
    case dsMMDD:
        return QStringLiteral("MM-DD");
    case dsYYYY:
        return QStringLiteral("YYYY");
    case dsMM:
        return QStringLiteral("MM");
    case dsDD:
        return QStringLiteral("DD");
    }
    return QString();
}

QString TQvCustomDBDateTimeEdit::DateMaskOf(TDateStyle style) {
    switch (style) {
    case dsYYYYMMDD:
        // Saved literals keep the separators in Text(), so GetValue passes on a text laid out like
        // DateFormatOf.
        return QStringLiteral("!9999/99/99;1; ");
    case dsYYYYMM:
        return QStringLiteral("!9999/99;1; ");
    case dsYYMMDD:
        return QStringLiteral("!99/99/99;1; ");
    case dsYYMM:
    case dsMMDD:
        return QStringLiteral("!99/99;1; ");
    case dsYYYY:
        return QStringLiteral("!9999;1; ");
    case dsMM:
    case dsDD:
        return QStringLiteral("!99;1; ");
    }
    return QString();
}

QString TQvCustomDBDateTimeEdit::DisplayFormat() const {
    // The time kind always uses the time format, whatever date style is set.
    return kind_ == dtkTime ? kTimeFormat : DateFormatOf(styleInUse_);
}

std::optional<QDate> TQvCustomDBDateTimeEdit::ParseDate(const QString& text, const QString& format,
                                                        bool complete, const QDate& today) {
    const QString fmt = format.toUpper();
    int y = readPart(text, fmt, QLatin1Char('Y'));
    int m = readPart(text, fmt, QLatin1Char('M'));
    int d = readPart(text, fmt, QLatin1Char('D'));
    // A text with every part blank or missing yields no date, even when complete is set.
    if (y < 0 && m < 0 && d < 0) return std::nullopt;
    // A year below 100 is expanded even when it was typed into a four-digit field, so "0024" reads
    // like "24".
    y = expandYear(y, today.year());
    // When complete is set, a missing or zero part takes today's value, the month is capped at 12,
    // the year at 9999, and the day at the last day of the month: "2024-02-31" becomes February
    // 29.
    if (complete) {
        if (d < 1) d = today.day();
        if (m < 1) m = today.month();
        if (y < 1) y = today.year();
        if (m > 12) m = 12;
        if (y > 9999) y = 9999;
        const int last = QDate(y, m, 1).daysInMonth();
        if (d > last) d = last;
    }
    // Without complete, every part must be present and in range. A style whose format lacks the
    // year therefore never parses loosely, because y stays -1.
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > QDate(y, m, 1).daysInMonth())
        return std::nullopt;
    return QDate(y, m, d);
}

std::optional<QTime> TQvCustomDBDateTimeEdit::ParseTime(const QString& text, const QString& format,
                                                        bool clamp, bool* invalid) {
    if (invalid) *invalid = false;
    const QString fmt = format.toUpper();
    // A letter absent from the format reads as 0, but a blank part of a present letter reads -1
    // and gives no time.
    auto part = [&](QChar letter) { return fmt.contains(letter) ? readPart(text, fmt, letter) : 0; };
    int h = part(QLatin1Char('H')), n = part(QLatin1Char('N')), s = part(QLatin1Char('S'));
    if (h < 0 || n < 0 || s < 0) return std::nullopt;
    if (clamp) {
        h = std::min(h, 23);
        n = std::min(n, 59);
        s = std::min(s, 59);
    }
    // Out-of-range values are reported through invalid. This lets callers tell a wrong time from
    // an incomplete one, which also returns nullopt but leaves invalid false.
    if (h > 23 || n > 59 || s > 59) {
        if (invalid) *invalid = true;
        return std::nullopt;
    }
    return QTime(h, n, s);
}

QString TQvCustomDBDateTimeEdit::FormatValue(const QVariant& value, const QString& format) {
    const QString fmt = format.toUpper();
    const QDate d = value.metaType().id() == QMetaType::QTime ? QDate() : value.toDate();
    const QTime t = value.metaType().id() == QMetaType::QTime ? value.toTime() : value.toDateTime().time();
    QString out;
    // The format is walked in runs of one repeated character; w is the run length.
    for (int i = 0; i < fmt.size();) {
        const QChar c = fmt[i];
        int w = 1;
        while (i + w < fmt.size() && fmt[i + w] == c)
            ++w;
        int n = -1;
        switch (c.unicode()) {
        case 'Y':
            // A year run of up to two characters writes only the last two digits.
            n = w <= 2 ? d.year() % 100 : d.year();
            break;
        case 'M':
            n = d.month();
            break;
        case 'D':
            n = d.day();
            break;
        case 'H':
            n = t.hour();
            break;
        case 'N':
            n = t.minute();
            break;
        case 'S':
            n = t.second();
            break;
        default:
            break;
        }
        // A character that is not a part letter is copied with its run length, which keeps the
        // separators.
        if (n < 0)
            out += QString(w, c);
        else
            out += QString::number(n).rightJustified(std::max(w, w >= 3 ? 4 : 2), QLatin1Char('0')).right(w);
        i += w;
    }
    return out;
}

// Used on every typed change, so dateValue_ stays null until the text holds a whole valid value
// without any filling.
QVariant TQvCustomDBDateTimeEdit::parseLoose(const QString& text) const {
    if (kind_ == dtkTime) {
        const auto t = ParseTime(text, kTimeFormat, false);
        return t ? QVariant(*t) : QVariant();
    }
    const auto d = ParseDate(text, DisplayFormat(), false, today());
    return d ? QVariant(*d) : QVariant();
}

// Used where an answer is needed now (validation, CheckEmpty, Enter): missing parts come from
// today, and the time parts are capped.
QVariant TQvCustomDBDateTimeEdit::parseComplete(const QString& text) const {
    if (kind_ == dtkTime) {
        const auto t = ParseTime(text, kTimeFormat, true);
        return t ? QVariant(*t) : QVariant();
    }
    const auto d = ParseDate(text, DisplayFormat(), true, today());
    return d ? QVariant(*d) : QVariant();
}

// ---- properties ------------------------------------------------------------------------------

void TQvCustomDBDateTimeEdit::set_Kind(TDateTimeKind kind) {
    if (kind == kind_) return;
    // The edit button is shown for the date kind only. The mask is changed before the linked value
    // is shown again, so that value appears in the new format.
    kind_ = kind;
    EditButton()->set_Visible(kind == dtkDate);
    ApplyDateMask();
    ShowLinkedValue();
    RefreshButtonStates();
}

void TQvCustomDBDateTimeEdit::set_DateKind(TDateStyle style) {
    if (style == dateKind_) return;
    // dateKind_ records the style that was asked for; styleInUse_ is the one applied. If the full
    // style is refused, the style in use stays as it was.
    dateKind_ = style;
    if (style == dsYYYYMMDD) {
        // The full date needs a four-digit year in the short date format.
        if (shortDateFormat().toUpper().contains(QLatin1String("YYY"))) {
            styleInUse_ = style;
            EditButton()->set_Visible(true);
        }
    } else {
        styleInUse_ = style;
        EditButton()->set_Visible(false);
    }
    ApplyDateMask();
    ShowLinkedValue();
    RefreshButtonStates();
}

void TQvCustomDBDateTimeEdit::ApplyDateMask() {
    SetEditMask(kind_ == dtkDate ? DateMaskOf(styleInUse_) : kTimeMask);
}

// ---- value ---------------------------------------------------------------------------------------

QVariant TQvCustomDBDateTimeEdit::GetValue() {
    // While a value is held, the link receives the shown text with its literals, not a date.
    // PutValue reads that text back through toDateTime or through its shorter-style branch.
    if (dateValue_.isValid() && !qv::isNull(dateValue_)) return QVariant(Text());
    return dateValue_;
}

bool TQvCustomDBDateTimeEdit::CheckEmpty() {
    // Any text that completes to a value counts as filled. For a date, that means any text with at
    // least one digit, because the complete parse fills the rest from today.
    if (parseComplete(WindowText()).isValid() || Empty()) return true;
    ShowHintBox(this, EditLabelCaption() + xSPbPrc::SNotEmpty());
    setFocus(Qt::OtherFocusReason);
    return false;
}

void TQvCustomDBDateTimeEdit::setTextGuarded(const QString& text) {
    // Re-entrant calls are dropped. The rollback clears the flag even if SetWindowText throws.
    if (insideTextSetting_) return;
    QScopedValueRollback<bool> guard(insideTextSetting_, true);
    SetWindowText(text);
}

void TQvCustomDBDateTimeEdit::Change() {
    // Only operator changes re-parse; a text set through setTextGuarded keeps the value its caller
    // stored.
    if (!insideTextSetting_) dateValue_ = parseLoose(WindowText());
    TQvCustomDBEdit::Change();
}

void TQvCustomDBDateTimeEdit::ValidateEdit() {
    // The guard is needed because setTextGuarded below changes the text during validation.
    if (insideValidation_) return;
    QScopedValueRollback<bool> guard(insideValidation_, true);
    // The base check runs first; if it raises, the text is neither rewritten nor re-valued.
    TQvCustomDBEdit::ValidateEdit();
    const QVariant v = parseComplete(WindowText());
    // The text is normalised to the display format: "2024-02-3 " reads day 3 and becomes
    // "2024-02-03". A text with no value is cleared.
    setTextGuarded(v.isValid() ? FormatValue(v, DisplayFormat()) : QString());
    dateValue_ = v;
}

void TQvCustomDBDateTimeEdit::ShowLinkedValue() {
    // A bound edit shows nothing; an unbound one shows the link's independent value. The modified
    // flag is then cleared because the program set the text.
    PutValue(IsUnbound() ? DataLink()->IndependentValue() : QVariant());
    setModified(false);
}

void TQvCustomDBDateTimeEdit::PutText(const QString& text) {
    if (kind_ == dtkTime) {
        bool invalid = false;
        const auto t = ParseTime(text, kTimeFormat, false, &invalid);
        // An out-of-range time part raises before the text is set. A date text that does not parse
        // is still shown, with a null value.
        if (invalid) throw EConvertError(QStringLiteral("Invalid argument to date encode"));
        dateValue_ = t ? QVariant(*t) : QVariant();
    } else {
        const auto d = ParseDate(text, DisplayFormat(), false, today());
        dateValue_ = d ? QVariant(*d) : QVariant();
    }
    setTextGuarded(text);
}

namespace {

// A value as a date and time: dates, times, date-times, the serial day numbers
// of the original program (days since 1899-12-30) and texts in the program's
// date format ("yyyy-MM-dd", optionally with "HH:mm[:ss]"), a time alone, or
// month and day of the current year.
std::optional<QDateTime> toDateTime(const QVariant& v, const QDate& today) {
    // Serial numbers count days from this date, and their fraction is the time of day: 1.25 gives
    // 1899-12-31 06:00, and -0.5 gives 1899-12-29 12:00 because floor rounds down. A time alone is
    // placed on this date.
    const QDate epoch(1899, 12, 30);
    switch (v.metaType().id()) {
    case QMetaType::QDate:
        return QDateTime(v.toDate(), QTime(0, 0));
    case QMetaType::QDateTime:
        return v.toDateTime();
    case QMetaType::QTime:
        return QDateTime(epoch, v.toTime());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float: {
        const double serial = v.toDouble();
        const double days = std::floor(serial);
        // Milliseconds are rounded. A fraction close to 1 can round to a full day, and addMSecs
        // carries that into the next date.
        const qint64 ms = qint64(std::llround((serial - days) * 86400000.0));
        const QDate d = epoch.addDays(qint64(days));
        if (!d.isValid() || d.year() < 1 || d.year() > 9999) return std::nullopt;
        return QDateTime(d, QTime(0, 0)).addMSecs(ms);
    }
    default:
        break;
    }
    if (v.metaType() == QMetaType::fromType<qv::Currency>())
        return toDateTime(QVariant(v.value<qv::Currency>().toDouble()), today);
    const QString s = v.toString().trimmed();
    static const QRegularExpression full(
        QStringLiteral("^(\\d{1,4})-(\\d{1,2})-(\\d{1,2})(?:[ T]+(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?)?$"));
    static const QRegularExpression timeOnly(QStringLiteral("^(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?$"));
    static const QRegularExpression monthDay(QStringLiteral("^(\\d{1,2})-(\\d{1,2})$"));
    QRegularExpressionMatch m = full.match(s);
    if (m.hasMatch()) {
        int y = m.captured(1).toInt();
        // Only a year written with one or two digits is expanded; three or four digits are taken
        // as written.
        if (m.captured(1).size() <= 2) y = expandYear(y, today.year());
        const QDate d(y, m.captured(2).toInt(), m.captured(3).toInt());
        const QTime t = m.captured(4).isEmpty()
                            ? QTime(0, 0)
                            : QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
        if (!d.isValid() || !t.isValid()) return std::nullopt;
        return QDateTime(d, t);
    }
    m = timeOnly.match(s);
    if (m.hasMatch()) {
        const QTime t(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        if (!t.isValid()) return std::nullopt;
        return QDateTime(epoch, t);
    }
    m = monthDay.match(s);
    if (m.hasMatch()) {
        const QDate d(today.year(), m.captured(1).toInt(), m.captured(2).toInt());
        // A month-day text that is not a valid date falls through to nullopt.
        if (d.isValid()) return QDateTime(d, QTime(0, 0));
    }
    return std::nullopt;
}

} // namespace

void TQvCustomDBDateTimeEdit::PutValue(const QVariant& value) {
    // An invalid value or one that turns into an empty text clears both the text and the value,
    // without raising.
    if (!value.isValid() || VariantToText(value).isEmpty()) {
        setTextGuarded(QString());
        dateValue_ = QVariant();
        return;
    }
    std::optional<QDateTime> dt = toDateTime(value, today());
    if (!dt && kind_ == dtkDate && value.metaType().id() == QMetaType::QString) {
        // A text this edit showed itself in a shorter style ("2024", "03-05"):
        // the parts its format lacks are today's.
        const QString fmt = DisplayFormat().toUpper();
        const QString text = value.toString();
        const QDate now = today();
        auto part = [&](QChar letter, int fallback) {
            return fmt.contains(letter) ? readPart(text, fmt, letter) : fallback;
        };
        const int y = expandYear(part(QLatin1Char('Y'), now.year()), now.year());
        const QDate d(y, part(QLatin1Char('M'), now.month()), part(QLatin1Char('D'), now.day()));
        // The text must be exactly as wide as the format. A four-digit text in the YYYY style
        // takes today's month and day, or the result is refused when that day does not exist in
        // the given year.
        if (text.size() == fmt.size() && d.isValid() && y >= 1) dt = QDateTime(d, QTime(0, 0));
    }
    // Any value still not understood raises, leaving the previous text and value in place.
    if (!dt) throw EDBDateTimeError(xSPbPrc::SInvalidDateTime());
    // Only the part matching the kind is kept: the date for a date edit, the time for a time edit.
    dateValue_ = kind_ == dtkDate ? QVariant(dt->date()) : QVariant(dt->time());
    setTextGuarded(FormatValue(dateValue_, DisplayFormat()));
}

void TQvCustomDBDateTimeEdit::PostTextToLink() {
    // Through GetValue, the link receives the displayed text while a value is held, and null
    // otherwise.
    DataLink()->SetValue(GetValue());
}

// ---- calendar --------------------------------------------------------------------------------

void TQvCustomDBDateTimeEdit::OpenDropDown() {
    TQvCustomDBEdit::OpenDropDown();
    if (calendarShown_) return;
    // The calendar is created once, on first opening, and hidden until it has been placed.
    if (!calendar_) {
        calendar_ = new TPopupMonthCalendar(this);
        calendar_->hide();
    }
    // A time value or no value starts the calendar on today.
    const QDate d = dateValue_.metaType().id() == QMetaType::QDate ? dateValue_.toDate() : today();
    if (!calendar_->SetDate(d)) {
        // The base close is called directly, because this class's CloseDropDown returns at once
        // while calendarShown_ is false.
        TQvCustomDBEdit::CloseDropDown(false);
        ShowHintBox(this, xSPbPrc::SInvalidCalendarDate());
        return;
    }
    calendar_->adjustSize();
    // The second argument is 1 for a right-to-left layout.
    calendar_->move(PlaceDropDown(calendar_, isRightToLeft() ? 1 : 0));
    calendarShown_ = true;
    SetDroppedDown(true);
    calendar_->show();
}

void TQvCustomDBDateTimeEdit::CloseDropDown(bool accept) {
    // Returns at once when the calendar is not shown, so a second close does nothing.
    if (!calendarShown_) return;
    calendarShown_ = false;
    if (TEditButtonControl* c = MainButtonControl()) c->CancelMode();
    calendar_->hide();
    // Focus comes back before the value is put, so the selectAll below applies to the focused
    // edit.
    if (!hasFocus() && isVisible()) setFocus(Qt::PopupFocusReason);
    // The calendar's date is taken only for a date edit that is not read-only and whose link
    // enters editing; a failing PutValue is shown as a hint, not raised.
    if (accept && kind_ == dtkDate && !ReadOnly() && DataLink()->Edit()) {
        try {
            PutValue(calendar_->Date());
        } catch (const std::exception& e) {
            ShowHintBox(this, ExceptionText(e));
        }
        if (hasFocus()) selectAll();
    }
    SetDroppedDown(false);
    TQvCustomDBEdit::CloseDropDown(accept);
    IgnoreNextPress(MainButtonControl());
}

// ---- keys --------------------------------------------------------------------------------------

void TQvCustomDBDateTimeEdit::selectRun(int start, int length) {
    setSelection(start, length);
}

void TQvCustomDBDateTimeEdit::stepPart(bool up) {
    const QString fmt = DisplayFormat().toUpper();
    // The caret is turned into a 1-based position capped at the format length; an empty format
    // gives 0 and nothing is stepped.
    int p = std::min(SelStart() + 1, int(fmt.size())); // 1-based position in the format
    if (p < 1) return;
    int index = p - 1;
    // On a separator, the part after it is stepped instead.
    if (!isPartLetter(fmt[index])) {
        if (index + 1 >= fmt.size()) return;
        ++index;
    }
    const QChar letter = fmt[index];
    if (!isPartLetter(letter)) return;
    int start = index, end = index;
    while (start > 0 && fmt[start - 1] == letter)
        --start;
    while (end + 1 < fmt.size() && fmt[end + 1] == letter)
        ++end;
    const int width = end - start + 1;
    // The text is padded to the format width so that mid reads a short text. A blank part reads 0;
    // stepping up then gives the part's lowest value, and stepping down gives its highest.
    QString text = WindowText().leftJustified(fmt.size(), QLatin1Char(' '));
    bool ok = false;
    int n = text.mid(start, width).trimmed().toInt(&ok);
    if (!ok) n = 0;
    int low = 1, high = 31;
    switch (letter.unicode()) {
    case 'D':
        low = 1, high = 31;
        break;
    case 'M':
        low = 1, high = 12;
        break;
    case 'Y':
        low = 1, high = 9999;
        break;
    case 'H':
        low = 0, high = 23;
        break;
    default:
        low = 0, high = 59;
        break;
    }
    // Values wrap around: a month of 12 stepped up becomes 01, and a year of 9999 becomes 0001.
    // The day range is 1 to 31 for every month, so the loose parse can then leave the value null.
    if (up)
        n = n >= high ? low : n + 1;
    else
        n = n <= low ? high : n - 1;
    text.replace(start, width, QString::number(n).rightJustified(width, QLatin1Char('0')).right(width));
    setTextGuarded(text);
    // The guarded set skipped Change, so the value is parsed here from the new text.
    dateValue_ = parseLoose(WindowText());
    selectRun(start, width);
}

void TQvCustomDBDateTimeEdit::selectPartAfterSeparator() {
    const QString fmt = DisplayFormat();
    int from = SelStart();
    // The caret skips a separator by itself once a part is typed full; the
    // separator typed then means that one, not the next.
    if (SelLength() == 0 && from > 0 && from <= fmt.size() && !isPartLetter(fmt[from - 1])) --from;
    // With no separator after the caret, or only a final one, start stays 0 and the first part is
    // selected.
    int start = 0;
    for (int i = from; i < fmt.size(); ++i) {
        if (!isPartLetter(fmt[i])) {
            if (i + 1 < fmt.size()) start = i + 1;
            break;
        }
    }
    int end = start;
    // Extends the selection over the run of the letter found: after "2024-" the caret is at 5,
    // fmt[4] is a separator, so start becomes 5 and MM is selected.
    while (end + 1 < fmt.size() && fmt[end + 1] == fmt[start])
        ++end;
    selectRun(start, end - start + 1);
}

void TQvCustomDBDateTimeEdit::KeyDown(int& key, Qt::KeyboardModifiers shift) {
    const Qt::KeyboardModifiers mods = shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    // Plain Up/Down step the part under the caret. OnKeyDown is raised first and may consume the
    // key; the key is always consumed, so the base never moves fields on it. On a read-only edit,
    // or when the link refuses editing, the key goes to the base.
    if ((key == Qt::Key_Up || key == Qt::Key_Down) && mods == Qt::NoModifier) {
        if (!ReadOnly() && DataLink()->Edit()) {
            RaiseOnKeyDown(key, shift);
            if (key != 0) stepPart(key == Qt::Key_Up);
            key = 0;
            return;
        }
    } else if ((key == Qt::Key_Left || key == Qt::Key_Right) && mods == Qt::NoModifier && SelLength() > 1) {
        RaiseOnKeyDown(key, shift);
        if (key != 0) {
            const int pos = key == Qt::Key_Left ? SelStart() : SelStart() + SelLength();
            SetSelStart(pos);
            key = 0;
        }
        return;
    } else if (key == Qt::Key_Backspace && mods == Qt::NoModifier) {
        // At the start of an incomplete text, focus goes to the previous field, and the key still
        // goes on to the base.
        if (!parseComplete(WindowText()).isValid() && SelStart() == 0 && SelLength() == 0)
            SelectNextField(false);
    } else if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Enter on an incomplete text fills in the current date or time before the base handles
        // Enter. The time drops its milliseconds so the value equals the seconds shown.
        if (!parseComplete(WindowText()).isValid()) {
            const QDateTime now = qv::services().now();
            dateValue_ =
                kind_ == dtkDate ? QVariant(now.date()) : QVariant(now.time().addMSecs(-now.time().msec()));
            setTextGuarded(FormatValue(dateValue_, DisplayFormat()));
        }
    }
    TQvCustomDBEdit::KeyDown(key, shift);
}

void TQvCustomDBDateTimeEdit::KeyPress(QChar& key) {
    // With the calendar open, Return accepts its date, Escape cancels, and the character is
    // consumed.
    if (calendarShown_ && (key == QChar(13) || key == QChar(27))) {
        CloseDropDown(key == QChar(13));
        key = QChar();
        return;
    }
    const QChar typed = key;
    TQvCustomDBEdit::KeyPress(key);
    // The base sees a separator first. If the base leaves it, the next part is selected; either
    // way the separator is never typed into the text.
    if (typed == QLatin1Char('-') || typed == QLatin1Char(':')) {
        if (!key.isNull()) selectPartAfterSeparator();
        key = QChar();
    }
}

void TQvCustomDBDateTimeEdit::wheelEvent(QWheelEvent* e) {
    const int dy = e->angleDelta().y();
    // Steps the part under the caret like Up/Down, upward for a positive delta, without raising
    // OnKeyDown. Shift, an open calendar, read-only, or a link that refuses editing leave the
    // event to the base.
    if (!calendarShown_ && dy != 0 && !(e->modifiers() & Qt::ShiftModifier) && !ReadOnly() &&
        DataLink()->Edit()) {
        stepPart(dy > 0);
        e->accept();
        return;
    }
    TQvCustomDBEdit::wheelEvent(e);
}
