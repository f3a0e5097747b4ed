/*
 * Registers program windows with the launcher, each under a string equal to its class name.
 * RegisterAppWindows covers this layer's three windows, and RegisterEveryProgramWindow calls it
 * and then each library's registration in turn.
 */
#include "app/app_windows.h"

#include "app/sm_backup_mtn_frm.h"
#include "app/sm_restore_mtn_frm.h"
#include "app/sm_stationset_mtn_frm.h"
#include "contract/arap/arap_windows.h"
#include "contract/master/master_windows.h"
#include "contract/pact/pact_window.h"
#include "contract/reports/report_windows.h"
#include "core/ui/pgmregistry.h"
#include "sysmgmt/office/office_windows.h"
#include "sysmgmt/refdata/tables/refdata_windows.h"
#include "sysmgmt/rights/rights_windows.h"

void RegisterAppWindows() {
    // The registration string must match the class name exactly, because the launcher finds
    // windows by that name.
    qv::RegisterProgramWindow<Tfrm_sm_stationset_mtn>(QStringLiteral("Tfrm_sm_stationset_mtn"));
    qv::RegisterProgramWindow<Tfrm_sm_backup_mtn>(QStringLiteral("Tfrm_sm_backup_mtn"));
    qv::RegisterProgramWindow<Tfrm_sm_restore_mtn>(QStringLiteral("Tfrm_sm_restore_mtn"));
    // The upgrade ("frm_chgdb") is no launcher window: the main window runs
    // it modally and logs in again afterwards (Tfrm_DeskTop::N_DBChgClick).
}

void RegisterEveryProgramWindow() {
    // This layer comes first, then the libraries in the order shown.
    RegisterAppWindows();
    RegisterRefdataWindows();
    RegisterRightsWindows();
    RegisterOfficeWindows();
    RegisterMasterWindows();
    RegisterPactWindows();
    RegisterArapWindows();
    RegisterReportWindows();
}
