// The new-message window: the operator ticks recipients, types a subject and
// a body and sends; one reminder row is written per recipient.
#pragma once

#include "core/records/QvParameters.h"
#include "core/ui/QvForm.h"

#include <memory>

namespace Ui {
class Tfrm_sm_sendmsg_mtn;
}
class QCheckBox;
class QPushButton;
class TQvEdit;
class TQvListView;
class TQvMemo;
class Tcio_sm_events_notify;
class Tcio_sm_opr;

class Tfrm_sm_sendmsg_mtn : public TQvForm {
    Q_OBJECT
public:
    explicit Tfrm_sm_sendmsg_mtn(QWidget* parent = nullptr);
    ~Tfrm_sm_sendmsg_mtn() override;

    static QString JobName() { return QStringLiteral("frm_sm_sendmsg_mtn"); }

    void Init() override;
    void GetRetParamstr(QVariant& Data) override;

    void lv_opr_init();
    // The send bag; false when no recipient is ticked.
    bool BuildMessage();
    void btnOkClick();
    void Chk_allClick();
    void btn_exitClick();

    TQvListView* lv_opr = nullptr;
    QCheckBox* Chk_all = nullptr;
    TQvEdit* edt_subject = nullptr;
    TQvMemo* edt_content = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btn_exit = nullptr;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    std::unique_ptr<Ui::Tfrm_sm_sendmsg_mtn> ui_;
    TQvParameters global_;
    TQvParameters nav_;
    TQvParameters send_;
    std::unique_ptr<Tcio_sm_opr> cio_opr_;
    std::unique_ptr<Tcio_sm_events_notify> cio_notify_;
    bool placed_ = false;
    bool opening_ = false;
};
