/*
 * Keeps a TQvLabel caption placed beside a control. The keeper is a QObject child of the control
 * and makes the label. It places the label again through PlaceCaptionLabel when the control moves,
 * resizes or changes parent, or when the label's bounds change. An event filter on the control
 * copies its visibility, enabled state and layout direction onto the label.
 */
#include "controls/QvCaptionLabel.h"

#include <QEvent>

TCaptionLabelKeeper::TCaptionLabelKeeper(QWidget* control) : QObject(control), control_(control) {
    label_ = new TQvLabel(control);
    // A change in the label's own size, such as a longer caption, places it again.
    label_->OnBoundsChanged = [this] { Place(); };
    SetEmptyColour(false);
    control->installEventFilter(this);
    // previous starts empty, so the caption follows the control's name only while it still equals
    // the last name seen.
    connect(control, &QObject::objectNameChanged, this,
            [this, previous = QString()](const QString& name) mutable {
                // The caption starts as the control's name until a form gives it one.
                if (label_ && label_->Caption() == previous) label_->SetCaption(name);
                previous = name;
            });
    Place();
}

TCaptionLabelKeeper::~TCaptionLabelKeeper() {
    // The label is not a QObject child of the keeper, so it is deleted here. The QPointer is null
    // if it was already destroyed.
    if (label_) delete label_.data();
}

void TCaptionLabelKeeper::SetCaption(const QString& caption) {
    if (label_) label_->SetCaption(caption);
}

void TCaptionLabelKeeper::SetPosition(TLabelPosition p) {
    position_ = p;
    Place();
}

void TCaptionLabelKeeper::SetSpacing(int s) {
    spacing_ = s;
    Place();
}

void TCaptionLabelKeeper::SetEmptyColour(bool mayStayEmpty) {
    if (!label_) return;
    QPalette p = label_->palette();
    p.setColor(QPalette::WindowText, mayStayEmpty ? TQvCustomEdit::Teal() : QColor(Qt::black));
    label_->setPalette(p);
}

void TCaptionLabelKeeper::Place() {
    PlaceCaptionLabel(label_, control_, position_, spacing_);
}

bool TCaptionLabelKeeper::eventFilter(QObject* o, QEvent* e) {
    if (o == control_ && label_) {
        switch (e->type()) {
        case QEvent::Move:
        case QEvent::Resize:
            Place();
            break;
        case QEvent::ParentChange:
            label_->setParent(control_->parentWidget());
            // A control hidden on purpose keeps its label hidden after it moves to a new parent.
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
