// A second set of combo-box classes, twins of the remembering combo's bases
// (QvMemoryCombo.h) that behave like them except that the combo starts with
// the platform's inline completion on and its item list keeps no values.
// No form places them.
#pragma once

#include "controls/QvMemoryCombo.h"

class TQvCustomBaseComboBoxStrings : public TQvCustomComboBoxStrings {
public:
    using TQvCustomComboBoxStrings::TQvCustomComboBoxStrings;
};

// The item list without values.
class TQvBaseComboBoxStrings : public TQvCustomBaseComboBoxStrings {
public:
    using TQvCustomBaseComboBoxStrings::TQvCustomBaseComboBoxStrings;
};

// The edit and list parts take the combo's font colour and background (the
// platform's palette does so).
class TQvCustomBaseCombo : public TQvCustomCombo {
    Q_OBJECT
public:
    explicit TQvCustomBaseCombo(QWidget* parent = nullptr) : TQvCustomCombo(parent) {}
};

class TQvCustomBaseComboBox : public TQvCustomComboBox {
    Q_OBJECT
public:
    explicit TQvCustomBaseComboBox(QWidget* parent = nullptr);
    ~TQvCustomBaseComboBox() override;

    TQvBaseComboBoxStrings* Items() const { return items_; }

private:
    TQvBaseComboBoxStrings* items_;
};
