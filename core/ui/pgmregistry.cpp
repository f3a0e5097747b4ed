/*
 * Keeps three process-wide tables: the window factories by class name, the main window's
 * rights-checked opener, and its work-area host. The libraries fill or replace them through the
 * setters, and the launcher reads them through the lookups.
 */
#include "core/ui/pgmregistry.h"

#include <QHash>
#include <QWidget>
#include <algorithm>

namespace qv {

namespace {

// Function-local statics are built on first use, so registrations made from any start-up code find
// the table ready.
QHash<QString, ProgramWindowFactory>& windows() {
    static QHash<QString, ProgramWindowFactory> registry;
    return registry;
}

ProgramOpener& opener() {
    static ProgramOpener current;
    return current;
}

} // namespace

void RegisterProgramWindow(const QString& className, ProgramWindowFactory factory) {
    if (factory)
        windows().insert(className, std::move(factory));
    else
        windows().remove(className);
}

bool IsProgramWindowRegistered(const QString& className) {
    return windows().contains(className);
}

QStringList RegisteredProgramWindows() {
    QStringList names = windows().keys();
    std::sort(names.begin(), names.end());
    return names;
}

TQvForm* CreateProgramWindow(const QString& className, QWidget* owner) {
    const auto it = windows().constFind(className);
    if (it == windows().constEnd()) return nullptr;
    return (*it)(owner);
}

void SetProgramOpener(ProgramOpener o) {
    opener() = std::move(o);
}

// Null both when no opener is installed and when the opener opened nothing.
TQvForm* OpenProgramChecked(const ProgramRequest& request) {
    if (!opener()) return nullptr;
    return opener()(request);
}

static WindowHost& windowHost() {
    static WindowHost current;
    return current;
}

void SetWindowHost(WindowHost host) {
    windowHost() = std::move(host);
}

void ShowInWorkArea(QWidget* window) {
    if (!window) return;
    if (windowHost())
        windowHost()(window);
    else
        window->show();
}

} // namespace qv
