// The edit for a date or a time of day. The operator types into a fixed mask,
// steps the part under the caret with the arrow keys or the wheel, jumps to the
// next part by typing the separator, and picks a date from the drop-down month
// calendar. Partly typed dates are completed from today when the field is left.
// Dates are typed, shown and returned as yyyy-MM-dd and times as HH:mm:ss,
// whatever the machine's locale; "today" is the message service's clock.
#pragma once

#include "controls/QvCustomDBEdit.h"

#include <QDate>
#include <QTime>
#include <optional>

class TQvCustomDBDateTimeEdit : public TQvCustomDBEdit {
    Q_OBJECT
    Q_PROPERTY(QvCtrl::TDateTimeKind _Kind READ Kind WRITE set_Kind)
    Q_PROPERTY(QvCtrl::TDateStyle _DateKind READ DateKind WRITE set_DateKind)

public:
    explicit TQvCustomDBDateTimeEdit(QWidget* parent = nullptr);

    TDateTimeKind Kind() const { return kind_; }
    void set_Kind(TDateTimeKind kind);
    TDateStyle DateKind() const { return dateKind_; }
    void set_DateKind(TDateStyle style);
    TDateStyle StyleInUse() const { return styleInUse_; }

    // The text of the held date or time (as shown), or unassigned.
    QVariant GetValue() override;
    // True when the text reads as a date (completed from today) or a time, or
    // the field may stay empty; otherwise the empty-field warning.
    bool CheckEmpty() override;
    // The parsed date (QDate) or time (QTime), or unassigned.
    QVariant DateValue() const { return dateValue_; }

    // The display format of the style in use, in the letters Y M D H N S with
    // "-" and ":" as separators ("YYYY-MM-DD", "HH:NN:SS").
    QString DisplayFormat() const;
    static QString DateFormatOf(TDateStyle style);
    static QString DateMaskOf(TDateStyle style);
    // Reads a text by a format; with `complete`, missing or impossible parts
    // are completed from `today` or cut to the month's last day.
    static std::optional<QDate> ParseDate(const QString& text, const QString& format, bool complete,
                                          const QDate& today);
    // Reads a time of day; with `clamp`, an hour above 23 becomes 23 and a
    // minute or second of 60 or more 59. `invalid` tells that every part was
    // read but they form no time.
    static std::optional<QTime> ParseTime(const QString& text, const QString& format, bool clamp,
                                          bool* invalid = nullptr);
    // Formats a date or a time by a format in those letters.
    static QString FormatValue(const QVariant& value, const QString& format);

    TPopupMonthCalendar* CalendarWindow() const { return calendar_; }
    bool CalendarShown() const { return calendarShown_; }

protected:
    TEditButton* MakeMainButton() override;
    void ValidateEdit() override;
    void ShowLinkedValue() override;
    void PutText(const QString& text) override;
    void PutValue(const QVariant& value) override;
    void PostTextToLink() override;
    void OpenDropDown() override;
    void CloseDropDown(bool accept) override;
    void Change() override;
    void KeyDown(int& key, Qt::KeyboardModifiers shift) override;
    void KeyPress(QChar& key) override;
    void wheelEvent(QWheelEvent* e) override;
    // Sets the mask of the style in use (not as if assigned by a form).
    virtual void ApplyDateMask();

private:
    QDate today() const;
    // The text read without completion (the date value while typing).
    QVariant parseLoose(const QString& text) const;
    // The text read with completion or clamping.
    QVariant parseComplete(const QString& text) const;
    void setTextGuarded(const QString& text);
    void stepPart(bool up);
    void selectPartAfterSeparator();
    void selectRun(int start, int length);

    bool calendarShown_ = false;
    TPopupMonthCalendar* calendar_ = nullptr;
    bool insideValidation_ = false;
    bool insideTextSetting_ = false;
    TDateTimeKind kind_ = dtkTime;
    TDateStyle dateKind_ = dsYYYYMMDD;
    QVariant dateValue_;
    TDateStyle styleInUse_ = dsYYYYMMDD;
};
