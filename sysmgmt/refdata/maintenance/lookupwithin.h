// A lookup whose rows belong to the row another field of the dialog names (a
// receivable to its contract): its searches keep to those rows.
#pragma once

#include "sysmgmt/refdata/maintenance/lookupfield.h"

class TQvEditDialog;

namespace qv {

// The operations with a search that hands its filter bag the key the dialog's
// field of `column` holds, under that name, when it holds one; the search
// then matches that column and the picker lists only the rows that hold it.
LookupOps LookupWithinField(LookupOps ops, const TQvEditDialog* dialog, const QString& column);

} // namespace qv
