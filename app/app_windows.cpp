#include "app/app_windows.h"

#include "app/sm_backup_mtn_frm.h"
#include "app/sm_restore_mtn_frm.h"
#include "app/sm_stationset_mtn_frm.h"
#include "core/pgmregistry.h"

void RegisterAppWindows() {
    qv::RegisterProgramWindow<Tfrm_sm_stationset_mtn>(QStringLiteral("Tfrm_sm_stationset_mtn"));
    qv::RegisterProgramWindow<Tfrm_sm_backup_mtn>(QStringLiteral("Tfrm_sm_backup_mtn"));
    qv::RegisterProgramWindow<Tfrm_sm_restore_mtn>(QStringLiteral("Tfrm_sm_restore_mtn"));
    // The upgrade ("frm_chgdb") is no launcher window: the main window runs
    // it modally and logs in again afterwards (Tfrm_DeskTop::N_DBChgClick).
}
