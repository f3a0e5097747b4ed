// The numeric edit of the control library, for amounts, prices and
// quantities. Its value is a number (unassigned while empty). While the
// operator types, the edit refuses characters that would not leave a valid
// number with at most _DecimalPlaces decimals and groups the integer digits
// ("1,234.5"); bounds clamp the value; the arrow keys, the wheel and an up-down
// button step it by _Increment; a calculator drops down from the built-in
// button. Unfocused, the edit shows the value per _DisplayFormat, or as a
// currency amount with "￥", or plainly.
//
// Numbers are written with "." as the decimal and "," as the thousands
// separator, whatever the machine's locale.
#pragma once

#include "controls/QvCustomDBEdit.h"
#include "core/records/variant.h"

#include <QPointer>
#include <optional>

class TPopupCalc;

// Number texts as the float edit reads and writes them.
namespace FloatText {
// Blanks at both ends removed and every thousands separator dropped.
QString Normalize(const QString& text);
// Digits, signs, "E" and "." only, converting to a number; "+" and "-" alone count as 0.
bool IsNumber(const QString& text);
// The number with exactly `decimals` decimals, rounded half away from zero on
// its decimal form ("2.675" with 2 decimals gives "2.68"), no grouping.
QString Fixed(double value, int decimals);
// The integer digits of a normalized number grouped in threes with ",".
QString Group(const QString& normalized);
// A float format of the class library ("#,##0.00", ",#.00", "0.0;(0.0)",
// quoted literals, sections for positive;negative;zero).
QString FormatFloat(const QString& format, double value);
// The amount of a normalized number that a double would not keep (more than
// 15 significant digits, at most four decimals, inside the money range);
// nullopt for every other number. Such an amount stays exact in the edit.
std::optional<qv::Currency> ExactAmount(const QString& normalized);
// An exact amount with `decimals` decimals (at most four, more are zeros),
// grouped when asked; rounded half away from zero.
QString FixedAmount(const qv::Currency& amount, int decimals, bool grouped);
} // namespace FloatText

class TQvCustomDBFloatEdit : public TQvCustomDBEdit {
    Q_OBJECT
public:
    explicit TQvCustomDBFloatEdit(QWidget* parent = nullptr);
    ~TQvCustomDBFloatEdit() override;

    // The number, or unassigned while the edit is empty: a double, or an
    // exact qv::Currency for an amount a double would not keep (see
    // FloatText::ExactAmount).
    QVariant GetValue() override { return number_; }

    bool Currency() const { return currency_; }
    void set_Currency(bool v);
    int DecimalPlaces() const { return decimalPlaces_; }
    // At most 9.
    void set_DecimalPlaces(int v);
    QString DisplayFormat() const { return displayFormat_; }
    void set_DisplayFormat(const QString& f);
    double Increment() const { return increment_; }
    void set_Increment(double v) { increment_ = v; }
    double MinValue() const { return minValue_; }
    void set_MinValue(double v);
    double MaxValue() const { return maxValue_; }
    void set_MaxValue(double v);
    double Precision() const { return precision_; }
    void set_Precision(double v);
    // A minus sign cannot be typed.
    bool MustCorr() const { return mustCorr_; }
    void set_MustCorr(bool v) { mustCorr_ = v; }

    // The format of the value while the field is being typed into.
    QString EditFormat() const;
    // Equal bounds leave the number alone; a lower bound above the upper one
    // applies alone when the upper is 0, and the upper alone when the lower is 0.
    double ClampToBounds(double v) const;
    // Steps by _Increment (an empty edit takes _Increment in either direction).
    void StepValue(bool up);
    // What the edit shows while not focused.
    virtual QString UnfocusedText() const;
    // Pastes the clipboard; a paste that leaves no number is undone.
    void PasteText();

    // The calculator (created on first use) and whether it is open.
    TPopupCalc* CalculatorWindow();
    bool CalculatorOpen() const { return calcOpen_; }
    std::function<void(QObject* Sender, bool Accept)> OnCloseUp;
    TNotifyEvent OnDropDown;

protected:
    TAlignment FieldTextAlignment() const override { return taRightJustify; }
    bool AcceptsChar(QChar c) const override;
    void PressDropButton(bool down) override;
    void CloseDropDown(bool accept) override;
    void ShowLinkedValue() override;
    void OpenDropDown() override;
    void PutText(const QString& text) override;
    void PutValue(const QVariant& value) override;
    void PostTextToLink() override;
    QValidator::State ValidateInput(QString& text, int& pos) const override;

    void KeyDown(int& key, Qt::KeyboardModifiers shift) override;
    void KeyPress(QChar& key) override;
    void Change() override;
    void DoEnter() override;
    void DoExit() override;
    void keyPressEvent(QKeyEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    // The text as typed into the value; raises EConvertError for no number.
    void parseText();
    void setTextGuarded(const QString& t);
    void rebuildText();

    bool currency_ = false;
    int decimalPlaces_ = 2;
    QString displayFormat_;
    double increment_ = 1.0;
    double minValue_ = 0, maxValue_ = 0;
    double precision_ = 0;
    bool mustCorr_ = false;
    QVariant number_;
    bool settingText_ = false;
    bool pasting_ = false;
    bool pasteFailed_ = false;
    bool calcOpen_ = false;
    QPointer<TPopupCalc> calc_;
};
