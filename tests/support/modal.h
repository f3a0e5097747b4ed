// Driving modal windows from a test without blocking: a step is queued on the
// event loop and runs once a modal window other than the one active now has
// opened, inside that window's own loop. Steps for nested windows are queued
// from inside the step of the window below them.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace qvtest {

template <class Step> void onNextModal(Step step) {
    QPointer<QWidget> before = QApplication::activeModalWidget();
    auto* timer = new QTimer;
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, before, step]() mutable {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == before.data()) return;
        timer->stop();
        timer->deleteLater();
        step(modal);
    });
    timer->start();
}

// While it lives, a modal window that opens is closed at once and reported by
// fail (a step for what must open no window).
class ClosesAnyModal {
public:
    explicit ClosesAnyModal(std::function<void(const QString& title)> fail) {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [fail = std::move(fail)] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!d) return;
            fail(d->windowTitle());
            d->reject();
        });
        timer_.start();
    }

private:
    QTimer timer_;
};

} // namespace qvtest
