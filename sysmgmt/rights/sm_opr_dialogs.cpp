/*
 * Builds the operator edit and query dialogs on the sm_opr table and runs the query dialog as a
 * plain function; each constructor sets up its Designer form and adjusts widgets before BindForm
 * ties them to the table.
 */
#include "sysmgmt/rights/sm_opr_dialogs.h"

#include "controls/QvPublishedEdits.h"
#include "sysmgmt/rights/sm_opr.h"
#include "ui_frm_sm_opr_gaf.h"
#include "ui_frm_sm_opr_gbf.h"

Tfrm_sm_opr_gaf::Tfrm_sm_opr_gaf(QWidget* owner)
    : TQvEditDialog(owner, sm_opr_table()), ui_(std::make_unique<Ui::frm_sm_opr_gaf>()) {
    ui_->setupUi(this);
    // The birthday edit gets its date kind and YYYYMMDD layout before BindForm binds it.
    ui_->dat_birthday->set_Kind(QvCtrl::dtkDate);
    ui_->dat_birthday->set_DateKind(QvCtrl::dsYYYYMMDD);
    BindForm();
}

Tfrm_sm_opr_gaf::~Tfrm_sm_opr_gaf() = default;

Tfrm_sm_opr_gbf::Tfrm_sm_opr_gbf(QWidget* owner)
    : TQvQueryDialog(owner, sm_opr_table()), ui_(std::make_unique<Ui::frm_sm_opr_gbf>()) {
    ui_->setupUi(this);
    // Esc closes the query dialog as a cancel.
    EscCancels = true;
    BindForm();
}

Tfrm_sm_opr_gbf::~Tfrm_sm_opr_gbf() = default;

int sm_opr_gbf(const QVariant& Env, const QVariant& Caption, const QVariant& Values, QVariant& Result) {
    return RunQueryDialog<Tfrm_sm_opr_gbf>(Env, Caption, Values, Result);
}

void sm_opr_gbf_getversion(QString& Version) {
    Version = QStringLiteral("V1.0.0");
}
