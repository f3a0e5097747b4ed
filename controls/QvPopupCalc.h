// The calculator that drops down from the float edit: a display and a pad of
// buttons working like a pocket calculator. Enter takes the result into the
// edit, Esc or a click outside leaves the edit as it was. The arithmetic is a
// small engine of its own, so it can be checked without a window.
#pragma once

#include "controls/ClassCtrls.h"

#include <QFrame>
#include <QVariant>

class QLabel;

// A pocket calculator's state: the number being typed, the stored operand and
// the pending operation. Operations chain left to right (1 + 2 × 3 = 9).
class TCalcEngine {
public:
    // Starts from a value (the edit's number); the next digit replaces it.
    void SetValue(double v);
    // The shown number, or an invalid value after an error (division by zero).
    QVariant Value() const;
    QString Display() const;
    bool Error() const { return error_; }

    // Feeds one key: 0-9, ".", ",", "+", "-", "*", "/", "=", "%", backspace
    // (8), "c"/"C" (clear), "n" (change sign). Returns false for other keys.
    bool Key(QChar c);
    // Finishes a pending operation (what "=" does).
    void Equals();

private:
    double entryValue() const;
    void apply();

    QString entry_ = QStringLiteral("0");
    double operand_ = 0;
    QChar pending_;
    bool fresh_ = true; // the next digit starts a new number
    bool error_ = false;
};

class TPopupCalc : public QFrame {
    Q_OBJECT
public:
    // `owner` is the edit; closing goes through its IDropDownOwner::CloseUp.
    explicit TPopupCalc(QWidget* owner);

    // The value interface the edit uses.
    QVariant GetValue() const { return engine_.Value(); }
    void SetValue(const QVariant& v);
    void SetFlat(bool flat);
    bool Flat() const { return flat_; }

    TCalcEngine& Engine() { return engine_; }
    QLabel* DisplayLabel() const { return display_; }
    // The pad button showing a caption ("7", "+", "=", "确定", …).
    TCalcBtn* Button(const QString& caption) const;
    // Asks the owner to close (Enter: accepting with the result).
    void CloseUp(bool accept);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    void press(QChar c);
    void refresh();

    QWidget* owner_;
    TCalcEngine engine_;
    QLabel* display_;
    QList<TCalcBtn*> buttons_;
    bool flat_ = false;
    bool closing_ = false;
};
