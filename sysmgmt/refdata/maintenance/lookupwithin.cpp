/*
 * Wraps a lookup's search so that it narrows by the key another field of the dialog holds. The
 * text and default operations stay as given. The search captures the dialog pointer, so it must
 * not run after the dialog is gone.
 */
#include "sysmgmt/refdata/maintenance/lookupwithin.h"

#include "core/records/QvParameters.h"
#include "core/records/variant.h"
#include "sysmgmt/refdata/maintenance/editdialog.h"

namespace qv {

LookupOps LookupWithinField(LookupOps ops, const TQvEditDialog* dialog, const QString& column) {
    ops.Search = [dialog, search = std::move(ops.Search), column](const QVariant& Env, const QString& text,
                                                                   const QVariant& params, QVariant& result) {
        TQvParameters bag;
        bag.SetData(params);
        if (const FormField* owner = dialog->Field(column)) {
            const QVariant key = owner->Value();
            bool ok = false;
            // A valid key adds a filter: " 12" trims to 12 and becomes the column's entry. An
            // empty value, a non-integer text (ok stays false) or a key of 0 adds nothing, so the
            // search runs unnarrowed.
            const int rid = isEmptyValue(key) ? 0 : key.toString().trimmed().toInt(&ok);
            if (ok && rid != 0) bag.SetParam(column, rid);
        }
        return search(Env, text, bag.GetData(), result);
    };
    return ops;
}

} // namespace qv
