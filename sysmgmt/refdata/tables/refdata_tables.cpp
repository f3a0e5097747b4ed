/*
 * Lists the descriptors of the thirteen reference tables in one fixed order. The pointers refer to
 * the objects the descriptor functions return by reference. For sm_datadic and sm_datadic_desc
 * these are function-local statics that last until the program ends.
 */
#include "sysmgmt/refdata/tables/refdata_tables.h"

#include "sysmgmt/refdata/tables/sm_datadic.h"
#include "sysmgmt/refdata/tables/sm_definitions.h"
#include "sysmgmt/refdata/tables/sm_glossary.h"
#include "sysmgmt/refdata/tables/sm_parameter.h"
#include "sysmgmt/refdata/tables/sm_post.h"
#include "sysmgmt/refdata/tables/sm_seqno.h"
#include "sysmgmt/refdata/tables/sm_sysctrl.h"

QList<const qv::TableDesc*> refdataTables() {
    return {&sm_seqno_table(),         &sm_voucher_def_table(),  &sm_voucher_ref_table(),
            &sm_segment_table(),       &sm_segment_desc_table(), &sm_datadic_table(),
            &sm_datadic_desc_table(),  &sm_parameter_table(),    &sm_glossary_table(),
            &sm_glossary_desc_table(), &sm_post_table(),         &sm_sysctrl_table(),
            &sm_sysctrl_desc_table()};
}
