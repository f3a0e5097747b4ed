/*
 * Wires the new-message window. The constructor builds the designer form, copies its widgets into
 * the public pointers and connects the two buttons and the tick-all box. Init must run before
 * sending: it reads the global and navigation bags, creates the operator and reminder facades for
 * the bag's "Server", and fills the recipient list. Sending builds the send bag from the ticked
 * recipients, the subject, the "消息" sort type and the body, then hands it to SendBuiltMessage. The
 * show and resize handlers keep the window centred while it opens.
 */
#include "sysmgmt/office/sm_sendmsg_mtn_frm.h"

#include "controls/QvListView.h"
#include "controls/QvPublishedEdits.h"
#include "core/utl_public.h"
#include "sysmgmt/office/recipients.h"
#include "sysmgmt/office/sm_events_notify.h"
#include "sysmgmt/rights/sm_opr.h"
#include "ui_sm_sendmsg_mtn.h"

#include <QKeyEvent>
#include <QTimer>
Tfrm_sm_sendmsg_mtn::Tfrm_sm_sendmsg_mtn(QWidget* parent)
    : TQvForm(parent), ui_(std::make_unique<Ui::Tfrm_sm_sendmsg_mtn>()) {
    ui_->setupUi(this);
    lv_opr = ui_->lv_opr;
    Chk_all = ui_->Chk_all;
    edt_subject = ui_->edt_subject;
    edt_content = ui_->edt_content;
    btnOk = ui_->btnOk;
    btn_exit = ui_->btn_exit;
    office::SetUpRecipientList(lv_opr);
    office::SetUpMessageFields(edt_subject, edt_content);
    // Starting widths of the recipient pane and the message pane.
    ui_->splitter->setSizes({153, 426});
    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(btn_exit, &QPushButton::clicked, this, [this] { btn_exitClick(); });
    connect(Chk_all, &QCheckBox::clicked, this, [this] { Chk_allClick(); });
}

Tfrm_sm_sendmsg_mtn::~Tfrm_sm_sendmsg_mtn() = default;

void Tfrm_sm_sendmsg_mtn::Init() {
    global_.SetData(GlobalParamstr);
    nav_.SetData(NavParamstr);
    const QString server = global_.GetParam(QStringLiteral("Server")).toString();
    cio_opr_ = std::make_unique<Tcio_sm_opr>(server);
    cio_notify_ = std::make_unique<Tcio_sm_events_notify>(server);
    lv_opr_init();
}

void Tfrm_sm_sendmsg_mtn::GetRetParamstr(QVariant& Data) {
    TQvParameters b;
    // The window always reports newrid 0 to its caller.
    b.SetParam(QStringLiteral("newrid"), 0);
    Data = b.GetData();
}

void Tfrm_sm_sendmsg_mtn::lv_opr_init() {
    // The send bag is cleared so that recipients from an earlier fill do not carry over.
    send_.Clear();
    office::FillRecipients(lv_opr, *cio_opr_, GlobalParamstr);
}

bool Tfrm_sm_sendmsg_mtn::BuildMessage() {
    return office::BuildMessage(send_, lv_opr, global_, edt_subject->Text(), QStringLiteral("消息"),
                                office::MemoText(edt_content));
}

void Tfrm_sm_sendmsg_mtn::btnOkClick() {
    // SendBuiltMessage is told whether any recipient was ticked, together with the widgets it
    // works on.
    const bool hasRecipients = BuildMessage();
    office::SendBuiltMessage(hasRecipients, *cio_notify_, GlobalParamstr, send_, lv_opr, edt_subject, edt_content);
}

void Tfrm_sm_sendmsg_mtn::Chk_allClick() {
    office::CheckAllRecipients(lv_opr, Chk_all->isChecked());
}

void Tfrm_sm_sendmsg_mtn::btn_exitClick() {
    close();
}

void Tfrm_sm_sendmsg_mtn::showEvent(QShowEvent* e) {
    TQvForm::showEvent(e);
    // Only the first show centres the window; later shows keep wherever it was moved.
    if (placed_) return;
    placed_ = true;
    // The work area gives the window its own size only after showing it:
    // until the opening is over, every new size is centred again.
    opening_ = true;
    qv::CentreOnScreen(this);
    // A zero-delay timer clears opening_ after the events already queued are handled, so the
    // resizes of the opening still re-centre the window.
    QTimer::singleShot(0, this, [this] { opening_ = false; });
}

void Tfrm_sm_sendmsg_mtn::resizeEvent(QResizeEvent* e) {
    TQvForm::resizeEvent(e);
    if (opening_) qv::CentreOnScreen(this);
}

void Tfrm_sm_sendmsg_mtn::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        // Escape goes through the exit button's click, taking the same path as pressing it.
        btn_exit->click();
        return;
    }
    TQvForm::keyPressEvent(e);
}
