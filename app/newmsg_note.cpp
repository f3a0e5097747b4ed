#include "app/newmsg_note.h"

#include "sysmgmt/office/sm_events_notify.h"

TNewMessageNote::TNewMessageNote(QWidget* parent, std::function<QVariant()> env, std::function<void()> open)
    : QLabel(parent), env_(std::move(env)) {
    setObjectName(QStringLiteral("lbl_newmsg"));
    setTextFormat(Qt::RichText);
    setAlignment(Qt::AlignCenter);
    setContentsMargins(6, 0, 6, 0);
    setCursor(Qt::PointingHandCursor);
    hide();
    connect(this, &QLabel::linkActivated, this, [open = std::move(open)] { open(); });
    timer_.setInterval(kIntervalMs);
    connect(&timer_, &QTimer::timeout, this, &TNewMessageNote::Check);
}

void TNewMessageNote::Start() {
    Check();
    timer_.start();
}

void TNewMessageNote::Stop() {
    timer_.stop();
    count_ = 0;
    hide();
}

void TNewMessageNote::Check() {
    int count = 0, code = 0;
    QString message;
    QVariant result;
    try {
        // Asked in the background: a database that does not answer now is
        // asked again at the next round, without a box each minute.
        if (sm_events_notify_countunread(env_(), count, code, message, result) != 1) return;
    } catch (const std::exception&) {
        return;
    }
    count_ = count;
    setText(QStringLiteral("<a href=\"eventnotify\">您有%1条新信息</a>").arg(count));
    setToolTip(QStringLiteral("打开事件提醒"));
    setVisible(count > 0);
}
