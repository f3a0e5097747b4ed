/*
 * Lets the logged-in operator change his password. The constructor builds the designer form,
 * copies the three edits and two buttons into public members, masks and bolds the edits and wires
 * the buttons. btn_okClick checks the typed text, puts the enciphered old and new passwords into
 * bag_ and passes that bag with a copy of the global bag to Tcio_sm_opr::ChgPasswd, closing the
 * window when the call returns 1. Cancel and Escape both close the window, and each showing puts
 * the focus back on the old password.
 */
#include "sysmgmt/rights/sm_password_mtn_frm.h"

#include "controls/QvPublishedEdits.h"
#include "core/utl_public.h"
#include "sysmgmt/rights/sm_opr.h"
#include "ui_sm_password_mtn.h"

#include <QKeyEvent>
#include <QStyle>

Tfrm_sm_password_mtn::Tfrm_sm_password_mtn(QWidget* parent)
    : TQvForm(parent), ui_(std::make_unique<Ui::Tfrm_sm_password_mtn>()) {
    ui_->setupUi(this);
    // The size the designer gave becomes fixed and the minimise and maximise buttons are removed,
    // so the dialog cannot be resized.
    setFixedSize(size());
    setWindowFlags(windowFlags() & ~(Qt::WindowMinMaxButtonsHint));
    edt_oldps = ui_->edt_oldps;
    edt_newps = ui_->edt_newps;
    edt_Renewps = ui_->edt_Renewps;
    btn_ok = ui_->btn_ok;
    btn_cancel = ui_->btn_cancel;
    ui_->img_key->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    // The note is disabled, yet it reads in teal, not in the grey of a
    // disabled control.
    QPalette note = ui_->mmo_note->palette();
    note.setColor(QPalette::Disabled, QPalette::Text, QColor(0, 128, 128));
    // The note's background takes the window colour in both the disabled and the active state, so
    // it reads as text on the form rather than as an edit box.
    note.setColor(QPalette::Disabled, QPalette::Base, palette().color(QPalette::Window));
    note.setColor(QPalette::Active, QPalette::Base, palette().color(QPalette::Window));
    ui_->mmo_note->setPalette(note);
    for (TQvEdit* edit : {edt_oldps, edt_newps, edt_Renewps}) {
        edit->SetPasswordChar(QLatin1Char('*'));
        QFont bold = edit->font();
        bold.setBold(true);
        edit->setFont(bold);
    }
    connect(btn_ok, &QPushButton::clicked, this, [this] { btn_okClick(); });
    connect(btn_cancel, &QPushButton::clicked, this, [this] { btn_cancelClick(); });
}

Tfrm_sm_password_mtn::~Tfrm_sm_password_mtn() = default;

void Tfrm_sm_password_mtn::btn_okClick() {
    // bag_ is a member, so it is cleared first; otherwise values from an earlier click would still
    // be in it.
    bag_.Clear();
    const QString oldPassword = edt_oldps->Text();
    const QString newPassword = edt_newps->Text();
    // The repetition needs no encipherability check of its own, because once this test passes it
    // equals the new password.
    if (newPassword != edt_Renewps->Text()) {
        ShowInfo(QStringLiteral("两次新密码输入不一致,请重新输入新密码"), MB_ICONINFORMATION);
        edt_newps->setFocus();
        return;
    }
    for (TQvEdit* edit : {edt_oldps, edt_newps}) {
        if (!Encipherable(edit->Text())) {
            ShowInfo(QString::fromUtf8(kPasswordNotEncipherable), MB_ICONINFORMATION);
            edit->setFocus();
            return;
        }
    }
    // Only the enciphered forms go into the bag, under oldpasswd and newpasswd.
    bag_.SetParam(QStringLiteral("oldpasswd"), EncryptString(oldPassword));
    bag_.SetParam(QStringLiteral("newpasswd"), EncryptString(newPassword));
    TQvParameters global;
    global.SetData(GlobalParamstr);
    // The facade keeps nothing between calls: one of the window's own works on
    // the same operator "Opr" that the run's global bag names.
    Tcio_sm_opr facade(global.GetParam(QStringLiteral("Server")).toString());
    int code = 0;
    QString msg;
    QVariant result;
    // Any result other than 1 returns with the window still open and the typed text kept.
    if (facade.ChgPasswd(qv::copyBag(GlobalParamstr), bag_.GetData(), code, msg, result) != 1) return;
    ShowInfo(QStringLiteral("密码修改成功"), MB_ICONINFORMATION);
    close();
}

void Tfrm_sm_password_mtn::btn_cancelClick() {
    close();
}

void Tfrm_sm_password_mtn::keyPressEvent(QKeyEvent* e) {
    // Escape goes through the Cancel button, so it takes the same path as a click.
    if (e->key() == Qt::Key_Escape) {
        btn_cancel->click();
        return;
    }
    TQvForm::keyPressEvent(e);
}

void Tfrm_sm_password_mtn::showEvent(QShowEvent* e) {
    TQvForm::showEvent(e);
    // placed_ limits the frame-button setup to the first showing; the focus below is set on every
    // showing.
    if (!placed_) {
        placed_ = true;
        qv::SetFrameButtons(this, Qt::WindowSystemMenuHint, true);
    }
    edt_oldps->setFocus();
}
