#include "sysmgmt/refdata/importrows.h"

#include "core/operation.h"
#include "core/recordset.h"
#include "core/utl_public.h"

namespace qv {

TImportOutcome WriteStagedRows(RecordSet& rows, const QVariant& Env, const ImportRowFn& write,
                               ImportCall call, const std::function<void(int, int)>& progress) {
    rows.first();
    const int total = rows.recordCount();
    // The parameter names, found once for every row.
    QStringList params;
    for (const QString& f : rows.fieldNames())
        params << TextAfterLastUnderscore(f);
    call.Values.Clear();
    BatchedWrites batch(Env);
    TImportOutcome outcome;
    // The committed rows leave the staged rows together: one pass over them
    // for a batch, not one for each row.
    const auto stored = [&rows, &outcome](int committed) {
        outcome.stored += committed;
        if (committed == 0) return;
        rows.first();
        rows.deleteRecords(committed);
    };
    for (int n = 1; n <= total; ++n) {
        for (int f = 0; f < params.size(); ++f)
            call.Values.SetParam(params.at(f), rows.value(f));
        if (progress) progress(total, n);
        call.ErrCode = 0;
        call.ErrMsg.clear();
        call.Result = QVariant();
        if (write(Env, call.Values.GetData(), call.ErrCode, call.ErrMsg, call.Result) == 0) {
            stored(batch.commit());
            outcome.left = total - outcome.stored;
            outcome.firstRefusedRow = n;
            outcome.firstRefusal = call.ErrMsg;
            return outcome;
        }
        rows.next();
        stored(batch.written());
    }
    stored(batch.commit());
    return outcome;
}

} // namespace qv
