// The drop buttons of a list window's button bar, added to the bar. Kept apart from the window's
// grid code, whose headers and the control library's name one enumeration alike.
#pragma once

#include <QString>
#include <functional>

class QBoxLayout;
class TQvDropButton;

namespace qv::listbar {

TQvDropButton* makeDropButton(QBoxLayout* bar, const QString& name, const QString& title, const QString& hint,
                              std::function<void(int Value)> chosen);
void addEntry(TQvDropButton* button, const QString& caption, int value);
int entryCount(const TQvDropButton* button);
void setEnabled(TQvDropButton* button, bool on);
bool enabled(const TQvDropButton* button);

} // namespace qv::listbar
