// Work that may wait on another system (the print system asked for its
// printers) runs on a thread of its own while the windows keep handling their
// events, so a server that answers late or never freezes nothing.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace qv {

// Runs work on a thread of its own and waits for it with the calling thread's
// events running, under the busy cursor. When it takes longer than patienceMs
// a box with the label and 取消 shows; false when the operator stopped waiting.
// The work then runs to its end unseen, so it must share (not borrow) all it
// touches. Without an application object the work runs in place.
bool RunOffThread(const std::function<void()>& work, const QString& label, QWidget* owner, int patienceMs = 600);

// Progress of a long step of the window thread (laying out or writing many
// pages): nothing shows for a short step; once the step has taken longer than
// patienceMs a modal box with the label, a bar and 取消 shows. step() is false
// once the operator cancelled.
class StepProgress {
public:
    StepProgress(const QString& label, QWidget* owner, int patienceMs = 400);
    ~StepProgress();
    StepProgress(const StepProgress&) = delete;
    StepProgress& operator=(const StepProgress&) = delete;

    bool step(qint64 done, qint64 total);
    bool cancelled() const { return cancelled_; }

private:
    struct Box;
    QString label_;
    QWidget* owner_;
    int patienceMs_;
    qint64 startedMs_;
    Box* box_ = nullptr;
    bool cancelled_ = false;
};

} // namespace qv
