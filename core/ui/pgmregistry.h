// The launcher's registry: the program windows that can be opened by job name.
// Each library registers the windows it builds through one explicit call that
// the executable makes at start, so the launcher at the top finds windows of
// every library without the libraries knowing it. Names are class names, "T"
// followed by the job name, and compared with letter case.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class QWidget;
class TQvForm;

namespace qv {

// Makes a new window of one class with the given owner (may be null).
using ProgramWindowFactory = std::function<TQvForm*(QWidget* owner)>;

// Registers the window class under its class name ("Tfrm_ht_company_mtn"); a
// later registration of the same name replaces the earlier one and an empty
// factory forgets the name.
void RegisterProgramWindow(const QString& className, ProgramWindowFactory factory);

template <class Form> void RegisterProgramWindow(const QString& className) {
    RegisterProgramWindow(className, [](QWidget* owner) -> TQvForm* { return new Form(owner); });
}

bool IsProgramWindowRegistered(const QString& className);
// The registered class names, sorted.
QStringList RegisteredProgramWindows();

// A new window of that class, or null when the name is not registered. The
// factory's exceptions pass to the caller.
TQvForm* CreateProgramWindow(const QString& className, QWidget* owner);

// The main window's rights-checked opening, for windows of the libraries below
// it that open other program windows (the contract window's detail buttons).
// Returns the opened window, or null when nothing was opened.
struct ProgramRequest {
    QString Caption;
    QString JobName;
    QString JobCode;
    QVariant NavParams;
    bool Modal = false;
    bool DoAfterShow = true;
    bool WithCode = false;
    // Off for programs a reminder opens: they are opened as named, without
    // the operator's rights on them being checked.
    bool CheckRights = true;
};
using ProgramOpener = std::function<TQvForm*(const ProgramRequest& request)>;

// Installed by the main window while it exists; an empty opener removes it.
void SetProgramOpener(ProgramOpener opener);
// Opens through the installed opener; null without one.
TQvForm* OpenProgramChecked(const ProgramRequest& request);

// Shows a plain window (one the launcher does not open, such as a message a
// reminder list opens) as a child of the main window's work area. Installed
// by the main window beside the opener; without one the window shows on its
// own.
using WindowHost = std::function<void(QWidget* window)>;
void SetWindowHost(WindowHost host);
void ShowInWorkArea(QWidget* window);

} // namespace qv
