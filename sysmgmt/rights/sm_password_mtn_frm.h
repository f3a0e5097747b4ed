// The password window: the logged-in operator replaces his own password by
// typing the old one and the new one twice.
#pragma once

#include "core/records/QvParameters.h"
#include "core/ui/QvForm.h"

#include <memory>

namespace Ui {
class Tfrm_sm_password_mtn;
}
class QPushButton;
class TQvEdit;

class Tfrm_sm_password_mtn : public TQvForm {
    Q_OBJECT
public:
    explicit Tfrm_sm_password_mtn(QWidget* parent = nullptr);
    ~Tfrm_sm_password_mtn() override;

    static QString JobName() { return QStringLiteral("frm_sm_password_mtn"); }

    // Sends the change for the operator "Opr" of the global bag; closes the
    // window when it is done.
    void btn_okClick();
    void btn_cancelClick();

    TQvEdit* edt_oldps = nullptr;
    TQvEdit* edt_newps = nullptr;
    TQvEdit* edt_Renewps = nullptr;
    QPushButton* btn_ok = nullptr;
    QPushButton* btn_cancel = nullptr;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    std::unique_ptr<Ui::Tfrm_sm_password_mtn> ui_;
    TQvParameters bag_;
    bool placed_ = false;
};
