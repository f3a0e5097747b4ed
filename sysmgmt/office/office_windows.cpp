/*
 * Registers the four office windows with the program registry, each under its own class name, so a
 * request naming that string can create the window. It must run before any such request.
 */
#include "sysmgmt/office/office_windows.h"

#include "core/ui/pgmregistry.h"
#include "sysmgmt/office/eventnotify_mtn_frm.h"
#include "sysmgmt/office/sm_document_mtn_frm.h"
#include "sysmgmt/office/sm_partaker_mtn_frm.h"
#include "sysmgmt/office/sm_sendmsg_mtn_frm.h"

void RegisterOfficeWindows() {
    qv::RegisterProgramWindow<Tfrm_sm_sendmsg_mtn>(QStringLiteral("Tfrm_sm_sendmsg_mtn"));
    qv::RegisterProgramWindow<Tfrm_eventnotify_mtn>(QStringLiteral("Tfrm_eventnotify_mtn"));
    qv::RegisterProgramWindow<Tfrm_sm_document_mtn>(QStringLiteral("Tfrm_sm_document_mtn"));
    qv::RegisterProgramWindow<Tfrm_sm_partaker_mtn>(QStringLiteral("Tfrm_sm_partaker_mtn"));
}
