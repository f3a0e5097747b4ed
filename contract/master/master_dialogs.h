// The add/edit and combined-query dialogs of the master tables: each is its
// Designer form on the dialog templates of the reference-data library, with
// the table's descriptor and nothing of its own.
#pragma once

#include "sysmgmt/refdata/tables/refdata_dialogs.h"

#define QV_MASTER_DIALOGS(t) QV_REFDATA_EDIT_DIALOG(t) QV_REFDATA_QUERY_DIALOG(t)

QV_MASTER_DIALOGS(ht_company)
QV_MASTER_DIALOGS(ht_person)
QV_MASTER_DIALOGS(ht_product)
