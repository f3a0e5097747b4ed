#include "sysmgmt/rights/rights_windows.h"

#include "core/ui/pgmregistry.h"
#include "sysmgmt/rights/sm_opr_mtn_frm.h"
#include "sysmgmt/rights/sm_opr_subsystem_mtn_frm.h"
#include "sysmgmt/rights/sm_password_mtn_frm.h"

#include <QPointer>

// Here rather than beside the operator window: the tree's controls and the
// grid name one enumeration alike, so no unit includes both.
void ShowOperatorRights(QWidget* owner, const QVariant& Env, int opr) {
    QPointer<Tfrm_sm_opr_subsystem_mtn> rights = new Tfrm_sm_opr_subsystem_mtn(owner);
    rights->SetGlobalParamstr(Env);
    rights->SetOperator(opr);
    rights->Init();
    rights->ShowModal();
    // Closing frees it; a window that never showed is freed here.
    if (rights) delete rights.data();
}

void RegisterRightsWindows() {
    qv::RegisterProgramWindow<Tfrm_sm_opr_mtn>(QStringLiteral("Tfrm_sm_opr_mtn"));
    qv::RegisterProgramWindow<Tfrm_sm_opr_subsystem_mtn>(QStringLiteral("Tfrm_sm_opr_subsystem_mtn"));
    qv::RegisterProgramWindow<Tfrm_sm_password_mtn>(QStringLiteral("Tfrm_sm_password_mtn"));
}
