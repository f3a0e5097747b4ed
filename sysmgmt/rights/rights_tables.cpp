/*
 * Lists the rights library's eight table descriptors in a fixed order, as pointers to the
 * references each accessor returns.
 */
#include "sysmgmt/rights/rights_tables.h"

#include "sysmgmt/rights/sm_opr.h"
#include "sysmgmt/rights/sm_opr_subsystem.h"
#include "sysmgmt/rights/sm_subsystem.h"

QList<const qv::TableDesc*> rightsTables() {
    return {&sm_pgm_table(), &sm_subsystem_table(),   &sm_subsystem_pgm_table(), &sm_opr_subsystem_table(),
            &sm_opr_table(), &sm_opr_desktop_table(), &sm_opr_tools_table(),     &sm_vpd_list_table()};
}
