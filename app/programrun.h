// The program's run: one instance per machine, the settings, the login loop,
// the main window and its message loop, in this order. An exception in one of
// these steps ends the run with an error box naming what failed (a database
// that cannot be opened says which file or server, and why) and a non-zero
// exit status; the instance lock is released in every case.
#pragma once

#include "app/uGlobal.h"

#include <QPointer>
#include <memory>

class QLockFile;
class Tfrm_DeskTop;

class TProgramRun {
public:
    explicit TProgramRun(const TDeskTopSetup& Setup = TDeskTopSetup());
    // Releases the instance lock and frees what the run still holds (without
    // the exit steps, which only the confirmed close of the main window runs).
    ~TProgramRun();
    TProgramRun(const TProgramRun&) = delete;
    TProgramRun& operator=(const TProgramRun&) = delete;

    // Up to the loaded main window: True when it stands; False when the run
    // ends before (second instance, unreadable settings, login left, failure).
    bool Start();
    // The message loop until the main window closes; then the lock goes.
    int Exec();
    // The exit status of a run that Start ended: 0 when the operator left
    // (or another instance runs), 1 when a step failed.
    int ExitCode() const { return exitCode_; }

    Tfrm_DeskTop* MainWindow() const;
    bool HoldsInstanceLock() const { return lock_ != nullptr; }

private:
    bool start();
    void finish();
    // A step raised: its box, and the failure status.
    void failed(const QString& why);

    TDeskTopSetup setup_;
    int exitCode_ = 0;
    std::unique_ptr<QLockFile> lock_;
    QPointer<Tfrm_DeskTop> main_;
};

// The whole run; returns the program's exit code.
int RunProgram(const TDeskTopSetup& Setup = TDeskTopSetup());
