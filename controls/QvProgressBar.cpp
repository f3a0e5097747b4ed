/*
 * Builds a fixed-size progress window from two labels and a bar placed at fixed pixel positions,
 * and centres it on the primary screen. It stays on top, shows without taking focus, and its
 * setters repaint at once, so new text appears while the task keeps the event loop busy.
 */
#include "controls/QvProgressBar.h"

#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>

TQvProgressForm::TQvProgressForm(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint) {
    // Showing without activating leaves keyboard focus with the window that is already active.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(281, 67);
    // The wait cursor applies over this window only.
    setCursor(Qt::WaitCursor);

    lbhit = new QLabel(this);
    lbhit->setObjectName(QStringLiteral("lbhit"));
    lbhit->setGeometry(8, 6, 265, 13);
    lbhit->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);

    lbpro = new QLabel(this);
    lbpro->setObjectName(QStringLiteral("lbpro"));
    lbpro->setGeometry(8, 25, 265, 13);
    lbpro->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    prb = new QProgressBar(this);
    prb->setObjectName(QStringLiteral("prb"));
    prb->setGeometry(9, 44, 263, 14);
    // The bar starts at 0 of 100; the task may set another range through prb.
    prb->setRange(0, 100);
    prb->setValue(0);
    prb->setTextVisible(false);

    setWindowTitle(QStringLiteral("正在处理数据"));

    // Centred on the screen.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // Uses the size fixed above; with no primary screen, the window stays where Qt places it.
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
}

TQvProgressForm::~TQvProgressForm() = default;

void TQvProgressForm::SetCaption(const QString& Text) {
    setWindowTitle(Text);
    repaint();
}

void TQvProgressForm::SetHitText(const QString& Text) {
    lbhit->setText(Text);
    lbhit->repaint();
}

void TQvProgressForm::SetProText(const QString& Text) {
    lbpro->setText(Text);
    lbpro->repaint();
}

void TQvProgressForm::SetBarVisible(bool Visible) {
    prb->setVisible(Visible);
}

void TQvProgressForm::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Raised on each show, so it comes above windows opened since it was last shown.
    raise();
}
