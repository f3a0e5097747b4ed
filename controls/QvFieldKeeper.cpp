#include "controls/QvFieldKeeper.h"

#include "controls/xSPbPrc.h"

#include <QEvent>
#include <QFocusEvent>
#include <QScopedValueRollback>

TFieldKeeper::TFieldKeeper(QWidget* control) : QObject(control), control_(control) {
    label_ = new TQvLabel(control);
    label_->OnBoundsChanged = [this] { Place(); };
    SetEmptyColour(false);
    control->installEventFilter(this);
    connect(control, &QObject::objectNameChanged, this,
            [this, previous = QString()](const QString& name) mutable {
                // The caption starts as the control's name until a form gives it one.
                if (label_ && label_->Caption() == previous) label_->SetCaption(name);
                previous = name;
            });
    Place();
}

TFieldKeeper::~TFieldKeeper() {
    OnEnter = nullptr;
    OnExit = nullptr;
    OnExitChecks = nullptr;
    if (label_) delete label_.data();
}

void TFieldKeeper::SetCaption(const QString& caption) {
    if (label_) label_->SetCaption(caption);
}

void TFieldKeeper::SetPosition(TLabelPosition p) {
    position_ = p;
    Place();
}

void TFieldKeeper::SetSpacing(int s) {
    spacing_ = s;
    Place();
}

void TFieldKeeper::SetEmptyColour(bool mayStayEmpty) {
    if (!label_) return;
    QPalette p = label_->palette();
    p.setColor(QPalette::WindowText, mayStayEmpty ? TQvCustomEdit::Teal() : QColor(Qt::black));
    label_->setPalette(p);
}

void TFieldKeeper::Place() {
    PlaceCaptionLabel(label_, control_, position_, spacing_);
}

QColor TFieldKeeper::colour() const {
    return control_->palette().color(QPalette::Base);
}

void TFieldKeeper::setColour(const QColor& c) {
    QPalette p = control_->palette();
    p.setColor(QPalette::Base, c);
    control_->setPalette(p);
}

void TFieldKeeper::ReturnFocus() {
    QScopedValueRollback<bool> guard(refocusing_, true);
    control_->setFocus(Qt::OtherFocusReason);
    entered_ = true;
    setColour(focusColor_);
}

void TFieldKeeper::FocusIn(QFocusEvent*) {
    if (entered_ || refocusing_ || ControlBoxShowing()) return;
    entered_ = true;
    QPointer<QWidget> self(control_);
    if (OnEnter) OnEnter();
    if (!self) return;
    savedColour_ = colour();
    setColour(focusColor_);
}

void TFieldKeeper::FocusOut(QFocusEvent* e) {
    if (!entered_ || IsTransientFocusChange(e)) return;
    entered_ = false;
    QPointer<QWidget> self(control_);
    try {
        if (OnExit) OnExit();
        if (!self) return;
        setColour(savedColour_);
        if (OnExitChecks) OnExitChecks();
    } catch (const std::exception& ex) {
        if (self) ShowApplicationError(control_, ex);
    }
}

bool TFieldKeeper::eventFilter(QObject* o, QEvent* e) {
    if (o == control_ && label_) {
        switch (e->type()) {
        case QEvent::Move:
        case QEvent::Resize:
            Place();
            break;
        case QEvent::ParentChange:
            label_->setParent(control_->parentWidget());
            if (control_->parentWidget() &&
                !(control_->testAttribute(Qt::WA_WState_ExplicitShowHide) && control_->isHidden()))
                label_->show();
            Place();
            break;
        case QEvent::ShowToParent:
            label_->show();
            break;
        case QEvent::HideToParent:
            label_->hide();
            break;
        case QEvent::EnabledChange:
            label_->setEnabled(control_->isEnabled());
            break;
        case QEvent::LayoutDirectionChange:
            label_->setLayoutDirection(control_->layoutDirection());
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(o, e);
}
