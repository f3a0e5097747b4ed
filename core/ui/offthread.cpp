/*
 * Keeps the window thread answering while slow work runs. RunOffThread runs the work on a detached
 * thread, and StepProgress lets the window thread run it in steps. Each waits out a patience time
 * before it shows a modal box with 取消. Each pushes an arrow cursor while its box is up and pops it
 * when the box goes, so the cursor stack ends where it began.
 */
#include "core/ui/offthread.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QProgressDialog>
#include <QTimer>
#include <atomic>
#include <memory>
#include <thread>

namespace qv {

bool RunOffThread(const std::function<void()>& work, const QString& label, QWidget* owner, int patienceMs) {
    if (!QCoreApplication::instance()) {
        work();
        return true;
    }
    // The flag is shared, not borrowed. After a cancel this function returns while the detached
    // thread still runs and later stores into the flag.
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread([work, done] {
        work();
        done->store(true);
    }).detach();

    // Under a console application object there is no cursor and no box; the loop only polls for
    // the end of the work.
    const bool gui = qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
    // The busy arrow: the windows still answer while the work runs.
    if (gui) QApplication::setOverrideCursor(Qt::BusyCursor);
    QEventLoop loop;
    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<QProgressDialog> box;
    bool cancelled = false;
    QTimer poll;
    // Every 5 ms the poll checks three things in order: the end of the work, a cancel in the box,
    // and whether patienceMs has passed with no box yet. With patienceMs 600 the box shows on the
    // first tick at or after 600 ms.
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done->load()) {
            loop.quit();
            return;
        }
        if (box && box->wasCanceled()) {
            cancelled = true;
            loop.quit();
            return;
        }
        if (gui && !box && clock.elapsed() >= patienceMs) {
            box = std::make_unique<QProgressDialog>(label, QStringLiteral("取消"), 0, 0, owner);
            box->setWindowTitle(QStringLiteral("请稍候"));
            box->setWindowModality(Qt::ApplicationModal);
            box->setMinimumDuration(0);
            QObject::connect(box.get(), &QProgressDialog::canceled, &loop, [&] {
                cancelled = true;
                loop.quit();
            });
            // The arrow over the box, so that 取消 reads as clickable.
            QApplication::setOverrideCursor(Qt::ArrowCursor);
            box->show();
        }
    });
    poll.start();
    loop.exec();
    if (box) {
        box->hide();
        QApplication::restoreOverrideCursor();
    }
    if (gui) QApplication::restoreOverrideCursor();
    // True only when the work finished and no cancel came first. A cancel that races the end still
    // gives false.
    return !cancelled && done->load();
}

struct StepProgress::Box {
    QProgressDialog dialog;
    Box(const QString& label, QWidget* owner) : dialog(label, QStringLiteral("取消"), 0, 1000, owner) {}
};

StepProgress::StepProgress(const QString& label, QWidget* owner, int patienceMs)
    : label_(label), owner_(owner), patienceMs_(patienceMs), startedMs_(QDateTime::currentMSecsSinceEpoch()) {}

StepProgress::~StepProgress() {
    if (box_) QApplication::restoreOverrideCursor();
    delete box_;
}

// Returns true at once until patienceMs has passed since construction, and builds no box without a
// QApplication. cancelled_ is sticky, so every call after 取消 is false. Progress is shown per
// mille: done 3 of total 4 sets 750, a done above total is clamped, and a total of 0 sets 0.
bool StepProgress::step(qint64 done, qint64 total) {
    if (cancelled_) return false;
    if (!box_) {
        if (QDateTime::currentMSecsSinceEpoch() - startedMs_ < patienceMs_) return true;
        if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return true;
        box_ = new Box(label_, owner_);
        box_->dialog.setWindowTitle(QStringLiteral("请稍候"));
        box_->dialog.setWindowModality(Qt::ApplicationModal);
        box_->dialog.setMinimumDuration(0);
        box_->dialog.setAutoClose(false);
        box_->dialog.setAutoReset(false);
        QApplication::setOverrideCursor(Qt::ArrowCursor);
        box_->dialog.show();
    }
    // The modal box lets events run on each step; nothing but the box takes input.
    box_->dialog.setValue(total > 0 ? int(std::min<qint64>(done, total) * 1000 / total) : 0);
    if (box_->dialog.wasCanceled()) cancelled_ = true;
    return !cancelled_;
}

} // namespace qv
