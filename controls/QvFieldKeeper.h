// What the combo boxes and the memo share with the line edits without being
// one: the caption label (TCaptionKeeper, as the edits keep it), and the
// operator's entry into and exit from the field with the focus colour. Focus
// changes caused by a message box or a popup are no entry or exit.
#pragma once

#include "controls/QvCustomWinControl.h"

#include <QObject>

class TFieldKeeper : public TCaptionKeeper {
    Q_OBJECT
public:
    // Creates the label in the control's parent; the label goes with the control.
    explicit TFieldKeeper(QWidget* control);
    ~TFieldKeeper() override;

    // The background while the operator is in the field.
    QColor FocusColor() const { return focusColor_; }
    void SetFocusColor(const QColor& c) { focusColor_ = c; }
    bool Entered() const { return entered_; }
    // Puts the focus back into the field without counting a new entry.
    void ReturnFocus();
    // The control calls these from its focus handlers, after its own handling.
    void FocusIn(QFocusEvent* e);
    void FocusOut(QFocusEvent* e);

    // On entry: raised before the focus colour is painted.
    std::function<void()> OnEnter;
    // On exit: raised before the colour from before the entry returns.
    std::function<void()> OnExit;
    // On exit, after the colour: the field's own checks.
    std::function<void()> OnExitChecks;

private:
    QColor colour() const;
    void setColour(const QColor& c);

    QColor focusColor_ = TQvCustomEdit::SkyBlue();
    QColor savedColour_ = Qt::white;
    bool entered_ = false;
    bool refocusing_ = false;
};
