// The operator window (人员维护): the operators in the list-window template,
// with 权限 opening the rights window of the current operator (a double
// click on a row does the same), one print entry, and the super user kept
// out of every delete.
#pragma once

#include "sysmgmt/refdata/maintenance/listwindow.h"

#include <memory>

class QPushButton;
class Tufo_sm_opr;

ListWindowDesc sm_opr_windowDesc();

// The rights window of an operator, modal over `owner`, freed when it closes.
void ShowOperatorRights(QWidget* owner, const QVariant& Env, int opr);

class Tfrm_sm_opr_mtn : public TQvListWindow {
    Q_OBJECT
public:
    explicit Tfrm_sm_opr_mtn(QWidget* owner = nullptr);
    ~Tfrm_sm_opr_mtn() override;

    void Init() override;
    void grd_SetButtonState() override;

    QPushButton* RoleButton() const { return btnRole_; }
    // The rights window of the current operator, modal; freed when it closes.
    void btn_roleClick(QObject* Sender);

    void OnGridDblClick() override;

protected:
    bool MayDeleteRow() override;

private:
    QPushButton* btnRole_ = nullptr;
    std::unique_ptr<Tufo_sm_opr> ufo_;
};
