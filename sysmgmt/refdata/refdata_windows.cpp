/*
 * Registers the glossary description window with the launcher under its class name.
 */
#include "sysmgmt/refdata/refdata_windows.h"

#include "core/pgmregistry.h"
#include "sysmgmt/refdata/sm_glossary_desc_mtn_frm.h"

void RegisterRefdataWindows() {
    qv::RegisterProgramWindow<Tfrm_sm_glossary_desc_mtn>(QStringLiteral("Tfrm_sm_glossary_desc_mtn"));
}
