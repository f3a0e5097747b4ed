#include "core/app/app_windows.h"

#include "core/pgmregistry.h"

void RegisterAppWindows() {
    // The windows of this layer register here as they are built, e.g.
    // qv::RegisterProgramWindow<Tfrm_sm_backup_mtn>(QStringLiteral("Tfrm_sm_backup_mtn"));
}
