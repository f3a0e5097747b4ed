/*
 * Shows one received message, note or reminder read-only and lets the operator reply, forward it
 * or send a new one. The setters fill the fields and Init then creates the server facades and the
 * recipient list, so Init must follow them and come before any send. A reply clears the fields,
 * hides the recipient panel and checks only the sender. A forward shows the panel and restores the
 * original subject and body. A send builds the message and hands it to the shared office helpers.
 * The window deletes itself when closed.
 */
#include "sysmgmt/office/receivemsg_frm.h"

#include "controls/QvListView.h"
#include "controls/QvPublishedEdits.h"
#include "core/ui/QvForm.h"
#include "core/utl_public.h"
#include "sysmgmt/office/recipients.h"
#include "sysmgmt/office/sm_events_notify.h"
#include "sysmgmt/rights/sm_opr.h"
#include "ui_receivemsg.h"

#include <QKeyEvent>
#include <QMdiSubWindow>

Tfrm_receivemsg::Tfrm_receivemsg(const QVariant& global, QWidget* parent)
    : QWidget(parent, Qt::Window), ui_(std::make_unique<Ui::Tfrm_receivemsg>()), globalData_(global) {
    ui_->setupUi(this);
    // Closing through the exit button or Esc destroys the window; the reminder list also schedules
    // its deletion when the list goes.
    setAttribute(Qt::WA_DeleteOnClose);
    Panel4 = ui_->Panel4;
    lv_opr = ui_->lv_opr;
    Chk_all = ui_->Chk_all;
    edt_subject = ui_->edt_subject;
    edt_content = ui_->edt_content;
    btn_reback = ui_->btn_reback;
    btn_resend = ui_->btn_resend;
    btn_send = ui_->btn_send;
    btn_exit = ui_->btn_exit;
    office::SetUpRecipientList(lv_opr);
    office::SetUpMessageFields(edt_subject, edt_content);
    setEditable(false);
    // The recipients are hidden at first; the window is narrower by them.
    Panel4->hide();
    // Shrinks by the panel's minimum width, the same amount a forward adds back.
    resize(width() - Panel4->minimumWidth(), height());
    connect(btn_reback, &QPushButton::clicked, this, [this] { btn_rebackClick(); });
    connect(btn_resend, &QPushButton::clicked, this, [this] { btn_resendClick(); });
    connect(btn_send, &QPushButton::clicked, this, [this] { btn_sendClick(); });
    connect(btn_exit, &QPushButton::clicked, this, [this] { btn_exitClick(); });
    connect(Chk_all, &QCheckBox::clicked, this, [this] { Chk_allClick(); });
}

Tfrm_receivemsg::~Tfrm_receivemsg() = default;

void Tfrm_receivemsg::SetSubject(const QString& subject) {
    subject_ = subject;
    edt_subject->SetValue(subject);
    // The caption uses senderName_, so SetSenderName must be called before this.
    setWindowTitle(senderName_ + QStringLiteral("【") + subject + QStringLiteral("】"));
}

void Tfrm_receivemsg::SetContent(const QString& content) {
    content_ = content;
    edt_content->clear();
    // A stored body ends every line with a break (office::MemoText): its last
    // break ends the last line and starts none, or each forward of the
    // message would store it with one more empty line.
    QStringView body(content);
    // A stored "a\nb\n" is shown as "a\nb".
    if (body.endsWith(QLatin1Char('\n'))) body.chop(1);
    edt_content->appendPlainText(body.toString());
}

void Tfrm_receivemsg::Init() {
    env_.SetData(globalData_);
    send_.Clear();
    // Both facades use the server named by the "Server" parameter of the global data.
    const QString server = env_.GetParam(QStringLiteral("Server")).toString();
    cio_notify_ = std::make_unique<Tcio_sm_events_notify>(server);
    cio_opr_ = std::make_unique<Tcio_sm_opr>(server);
    FillOperatorList();
    // Notes and reminders keep only the exit button.
    if (sortType_ == QStringLiteral("提醒") || sortType_ == QStringLiteral("记事")) {
        btn_reback->hide();
        btn_resend->hide();
        btn_send->hide();
    }
}

void Tfrm_receivemsg::FillOperatorList() {
    send_.Clear();
    office::FillRecipients(lv_opr, *cio_opr_, globalData_);
}

void Tfrm_receivemsg::CheckSender() {
    office::CheckOnly(lv_opr, senderId_);
}

QWidget* Tfrm_receivemsg::frame() {
    // Inside a work-area subwindow, geometry changes go to the subwindow so the frame resizes with
    // the content.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) return sub;
    return this;
}

void Tfrm_receivemsg::setEditable(bool editable) {
    edt_subject->setReadOnly(!editable);
    edt_content->setReadOnly(!editable);
}

void Tfrm_receivemsg::btn_rebackClick() {
    edt_content->clear();
    edt_subject->SetValue(QString());
    setEditable(true);
    btn_send->setEnabled(true);
    btn_resend->setEnabled(true);
    // The frame shrinks from the left by the panel's width, keeping the right edge: x 100 and
    // width 600 with a 200-wide panel become x 300 and width 400.
    if (Panel4->isVisible()) {
        const int w = Panel4->width();
        QWidget* f = frame();
        Panel4->hide();
        f->setGeometry(f->x() + w, f->y(), f->width() - w, f->height());
    }
    // Reply turns itself off while replying; forward stays available to switch modes.
    btn_reback->setEnabled(false);
    setWindowTitle(QStringLiteral("回复") + senderName_);
    // Only the original sender stays checked as recipient.
    CheckSender();
    // The button pressed is now disabled: typing goes on in the reply.
    edt_subject->setFocus();
}

void Tfrm_receivemsg::btn_resendClick() {
    // The frame grows to the left by the panel's minimum width, keeping the right edge.
    if (!Panel4->isVisible()) {
        const int w = Panel4->minimumWidth();
        QWidget* f = frame();
        f->setGeometry(f->x() - w, f->y(), f->width() + w, f->height());
        Panel4->show();
    }
    btn_resend->setEnabled(false);
    // Restores the original body and subject, undoing any edits made in a reply.
    SetContent(content_);
    edt_subject->SetValue(subject_);
    setEditable(true);
    btn_send->setEnabled(true);
    btn_reback->setEnabled(true);
    setWindowTitle(QStringLiteral("转发给多人"));
    // The button pressed is now disabled: the recipients come next.
    lv_opr->setFocus();
}

void Tfrm_receivemsg::btn_sendClick() {
    // Nothing is sent when CheckEmpty returns false.
    if (!edt_content->CheckEmpty()) return;
    // BuildMessage fills send_ and reports whether any recipient is checked; SendBuiltMessage gets
    // that flag along with the fields.
    const bool hasRecipients = office::BuildMessage(send_, lv_opr, env_, edt_subject->Text(), sortType_,
                                                    office::MemoText(edt_content));
    office::SendBuiltMessage(hasRecipients, *cio_notify_, globalData_, send_, lv_opr, edt_subject, edt_content);
}

void Tfrm_receivemsg::Chk_allClick() {
    office::CheckAllRecipients(lv_opr, Chk_all->isChecked());
}

void Tfrm_receivemsg::btn_exitClick() {
    close();
}

void Tfrm_receivemsg::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // placed_ makes the frame buttons get set only on the first show.
    if (placed_) return;
    placed_ = true;
    qv::SetFrameButtons(this, Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint, true);
}

void Tfrm_receivemsg::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        // Esc takes the same path as clicking the exit button.
        btn_exit->click();
        return;
    }
    QWidget::keyPressEvent(e);
}
