#include "app/app_windows.h"

#include "app/sm_stationset_mtn_frm.h"
#include "core/pgmregistry.h"

void RegisterAppWindows() {
    qv::RegisterProgramWindow<Tfrm_sm_stationset_mtn>(QStringLiteral("Tfrm_sm_stationset_mtn"));
    // The windows of this layer register here as they are built, e.g.
    // qv::RegisterProgramWindow<Tfrm_sm_backup_mtn>(QStringLiteral("Tfrm_sm_backup_mtn"));
}
