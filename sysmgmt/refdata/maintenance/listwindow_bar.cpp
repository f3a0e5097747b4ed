/*
 * Builds the drop buttons of a list window's button bar and passes their use through to the
 * control. makeDropButton parents each button to the bar's widget, gives it a minimum size of 75
 * by 25, and sends the chosen entry's value to the callback. The other functions add entries,
 * count them and switch the button on or off.
 */
#include "sysmgmt/refdata/maintenance/listwindow_bar.h"

#include "controls/QvDropButton.h"

#include <QBoxLayout>

namespace qv::listbar {

TQvDropButton* makeDropButton(QBoxLayout* bar, const QString& name, const QString& title, const QString& hint,
                              std::function<void(int Value)> chosen) {
    auto* b = new TQvDropButton(bar->parentWidget());
    b->setMinimumSize(75, 25);
    bar->addWidget(b);
    b->setObjectName(name);
    b->SetTitle(title);
    b->setToolTip(hint);
    // Without a callback the button gets no drop-down handler, and the callback receives only the
    // entry's value.
    if (chosen) b->set_OnDropDown([chosen](QObject*, const QString&, int value) { chosen(value); });
    return b;
}

void addEntry(TQvDropButton* button, const QString& caption, int value) {
    button->AddItem(caption, value);
}

int entryCount(const TQvDropButton* button) {
    return button->ItemCount();
}

void setEnabled(TQvDropButton* button, bool on) {
    button->set_Enabled(on);
}

bool enabled(const TQvDropButton* button) {
    return button->Enabled();
}

} // namespace qv::listbar
