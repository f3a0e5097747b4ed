/*
 * Tracks the operator's entry into and exit from the control. Entry paints the focus colour, and
 * exit restores the base colour saved at entry. The entered_ flag makes sure each entry and exit
 * is handled once.
 */
#include "controls/QvFieldKeeper.h"

#include "controls/xSPbPrc.h"

#include <QFocusEvent>
#include <QScopedValueRollback>

TFieldKeeper::TFieldKeeper(QWidget* control) : TCaptionKeeper(control) {}

TFieldKeeper::~TFieldKeeper() {
    OnEnter = nullptr;
    OnExit = nullptr;
    OnExitChecks = nullptr;
}

QColor TFieldKeeper::colour() const {
    return Control()->palette().color(QPalette::Base);
}

void TFieldKeeper::setColour(const QColor& c) {
    SetFieldColor(Control(), c);
}

void TFieldKeeper::ReturnFocus() {
    QScopedValueRollback<bool> guard(refocusing_, true);
    Control()->setFocus(Qt::OtherFocusReason);
    entered_ = true;
    setColour(focusColor_);
}

void TFieldKeeper::FocusIn(QFocusEvent*) {
    // A focus return through ReturnFocus, a control box that is showing, or a second focus-in
    // within one entry counts as no entry.
    if (entered_ || refocusing_ || ControlBoxShowing()) return;
    entered_ = true;
    QPointer<QWidget> self(Control());
    if (OnEnter) OnEnter();
    // OnEnter may destroy the control; the guarded pointer stops the colour from being saved or
    // painted afterwards.
    if (!self) return;
    savedColour_ = colour();
    setColour(focusColor_);
}

void TFieldKeeper::FocusOut(QFocusEvent* e) {
    if (!entered_ || IsTransientFocusChange(e)) return;
    entered_ = false;
    QPointer<QWidget> self(Control());
    try {
        if (OnExit) OnExit();
        if (!self) return;
        setColour(savedColour_);
        if (OnExitChecks) OnExitChecks();
    } catch (const std::exception& ex) {
        // A failing exit handler or check is shown as an application error and is not thrown out
        // of the focus handler, as long as the control still exists.
        if (self) ShowApplicationError(Control(), ex);
    }
}
