/*
 * Gathers the receivable and receipt table descriptions into one list.
 */
#include "contract/arap/arap_tables.h"

#include "contract/arap/ht_pactapar.h"
#include "contract/arap/ht_pactfeeinc.h"

QList<const qv::TableDesc*> arapTables() {
    return {&ht_pactapar_table(), &ht_pactfeeinc_table()};
}
