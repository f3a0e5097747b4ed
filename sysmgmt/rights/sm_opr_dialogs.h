// The operator's add/edit dialog (Tfrm_sm_opr_gaf) and combined-query dialog
// (Tfrm_sm_opr_gbf behind sm_opr_gbf), their Designer forms on the dialog
// templates. Neither has a password or an operator-type field: a password is
// the operator's own business and the type is set by the database set-up only.
#pragma once

#include "sysmgmt/refdata/maintenance/editdialog.h"
#include "sysmgmt/refdata/maintenance/querydialog.h"

#include <memory>

namespace Ui {
class frm_sm_opr_gaf;
class frm_sm_opr_gbf;
} // namespace Ui

class Tfrm_sm_opr_gaf : public TQvEditDialog {
    Q_OBJECT
public:
    explicit Tfrm_sm_opr_gaf(QWidget* owner);
    ~Tfrm_sm_opr_gaf() override;

private:
    std::unique_ptr<Ui::frm_sm_opr_gaf> ui_;
};

class Tfrm_sm_opr_gbf : public TQvQueryDialog {
    Q_OBJECT
public:
    explicit Tfrm_sm_opr_gbf(QWidget* owner);
    ~Tfrm_sm_opr_gbf() override;

private:
    std::unique_ptr<Ui::frm_sm_opr_gbf> ui_;
};

// The combined query of the operators: 1 after OK with Result {"code", "name"}
// (an empty edit gives no entry), 2 after 取消 or Esc with Result untouched.
int sm_opr_gbf(const QVariant& Env, const QVariant& Caption, const QVariant& Values, QVariant& Result);
void sm_opr_gbf_getversion(QString& Version);
