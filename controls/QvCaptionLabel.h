// The caption label of a control that is not one of the line edits (the combo
// boxes and the memo): the same TQvLabel the edits keep, placed beside the
// control by the same rule, following its parent, position, visibility,
// enabled state and direction, black while the field is required and teal
// while it may stay empty.
#pragma once

#include "controls/QvCustomWinControl.h"

#include <QObject>
#include <QPointer>

class TCaptionLabelKeeper : public QObject {
    Q_OBJECT
public:
    // Creates the label in the control's parent; the label goes with the control.
    explicit TCaptionLabelKeeper(QWidget* control);
    ~TCaptionLabelKeeper() override;

    TQvLabel* Label() const { return label_; }
    QString Caption() const { return label_ ? label_->Caption() : QString(); }
    void SetCaption(const QString& caption);
    TLabelPosition Position() const { return position_; }
    void SetPosition(TLabelPosition p);
    int Spacing() const { return spacing_; }
    void SetSpacing(int s);
    // Teal for a field that may stay empty, black for a required one.
    void SetEmptyColour(bool mayStayEmpty);
    void Place();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QWidget* control_;
    QPointer<TQvLabel> label_;
    TLabelPosition position_ = lpLeft;
    int spacing_ = 3;
};
