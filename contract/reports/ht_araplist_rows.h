// The receipts-and-payments overview of one contract, computed without a
// window: what it is to receive and to pay, by type and row by row, beside
// what was received and paid.
#pragma once

#include "core/records/recordset.h"

#include <QVariant>

struct AraplistRows {
    // The sums grid: receivables, receipts, payables and payments by type, in
    // four blocks side by side; the balances on record 1.
    qv::RecordSetPtr sums;
    // The details grid: the rows of the four blocks side by side; on every
    // record the contract's number and parties (pactHeaderFields) and the
    // two balances, which its print names.
    qv::RecordSetPtr details;
};

// The overview of the contract `rid`, read through the generic query with the
// window's bag. A block whose query fails stays empty (the query service has
// shown why); the balances are computed from what is there. Both record sets
// carry the grids' field names ("ht_pactapar_artype" and so on).
AraplistRows ht_araplist_rows(const QVariant& Env, int rid);

// The fields of the two grids, for the grid layouts and the windows.
qv::FieldDefs ht_araplist_sum_fields();
qv::FieldDefs ht_araplist_dtl_fields();
