#include "sysmgmt/rights/rights_windows.h"

#include "core/pgmregistry.h"
#include "sysmgmt/rights/sm_opr_subsystem_mtn_frm.h"
#include "sysmgmt/rights/sm_password_mtn_frm.h"

void RegisterRightsWindows() {
    qv::RegisterProgramWindow<Tfrm_sm_opr_subsystem_mtn>(QStringLiteral("Tfrm_sm_opr_subsystem_mtn"));
    qv::RegisterProgramWindow<Tfrm_sm_password_mtn>(QStringLiteral("Tfrm_sm_password_mtn"));
}
