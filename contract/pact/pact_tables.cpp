/*
 * Lists the table descriptions of the contract, its product lines and its fees, in that order.
 */
#include "contract/pact/pact_tables.h"

#include "contract/pact/ht_pact.h"
#include "contract/pact/ht_pactfee.h"
#include "contract/pact/ht_pactproduct.h"

QList<const qv::TableDesc*> pactTables() {
    return {&ht_pact_table(), &ht_pactproduct_table(), &ht_pactfee_table()};
}
