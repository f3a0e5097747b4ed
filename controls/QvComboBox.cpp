/*
 * Builds the remembering-free base combo box, which owns its value-less item list and starts with
 * autocomplete on.
 */
#include "controls/QvComboBox.h"

TQvCustomBaseComboBox::TQvCustomBaseComboBox(QWidget* parent)
    : TQvCustomComboBox(parent), items_(new TQvBaseComboBoxStrings(this)) {
    SetAutoComplete(true);
}

TQvCustomBaseComboBox::~TQvCustomBaseComboBox() {
    delete items_;
}
