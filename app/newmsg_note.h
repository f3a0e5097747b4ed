// The main window's note of new messages: "您有N条新信息" in the status bar
// while the logged-in operator has messages he has not opened, asked at the
// login and every minute after (one count each time). Clicking it opens the
// reminder list 事件提醒, or brings it forward with what arrived since.
#pragma once

#include <QLabel>
#include <QTimer>
#include <QVariant>
#include <functional>

class TNewMessageNote : public QLabel {
public:
    // env: the run's global bag (its "opr" is the operator); open: shows the
    // reminder list.
    TNewMessageNote(QWidget* parent, std::function<QVariant()> env, std::function<void()> open);

    // Counts now and from then on every minute.
    void Start();
    void Stop();
    // Counts the unread messages and shows or hides the note; a count that
    // fails leaves the note as it was.
    void Check();
    int Count() const { return count_; }

    static constexpr int kIntervalMs = 60 * 1000;

private:
    std::function<QVariant()> env_;
    QTimer timer_;
    int count_ = 0;
};
