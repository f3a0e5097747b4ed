#include "sysmgmt/refdata/entity/importrows.h"

#include "core/records/recordset.h"
#include "core/sql/dberror.h"
#include "core/sql/operation.h"
#include "core/utl_public.h"
#include "sysmgmt/refdata/entity/importbatch.h"

#include <optional>
#include <vector>

namespace qv {

namespace {

// The rows written, batch after batch; `outcome` holds what was committed at
// every moment, also when the database breaks off with an exception.
void writeRows(RecordSet& rows, const QVariant& Env, const ImportRowFn& write, ImportCall call,
               const std::function<void(int, int)>& progress, int perCommit, const QStringList& params,
               TImportOutcome& outcome) {
    const int total = rows.recordCount();
    const int fields = int(params.size());
    BatchedWrites batch(Env, perCommit);
    // Declared after the batch: it goes first, while the batch's transaction
    // still runs.
    std::optional<ImportBatchWriter> whole;
    if (const TableImport* import = write.target<TableImport>(); import && import->table) {
        whole.emplace(*import->table, params);
        if (whole->usable())
            whole->prepare(Env);
        else
            whole.reset();
    }
    // The committed rows leave the staged rows together: one pass over them
    // for a batch, not one for each row.
    const auto stored = [&rows, &outcome](int committed) {
        outcome.stored += committed;
        if (committed == 0) return;
        rows.first();
        rows.deleteRecords(committed);
    };
    const auto toBag = [&] {
        for (int f = 0; f < fields; ++f)
            call.Values.SetParam(params.at(f), rows.value(f));
    };
    int n = 1;
    while (n <= total) {
        // The rows of one commit: the staged rows from the first on.
        const int last = std::min(total, n + perCommit - 1);
        if (whole) {
            std::vector<std::vector<QVariant>> values;
            values.reserve(size_t(last - n + 1));
            std::vector<QVariant> cells(static_cast<size_t>(fields));
            for (int k = n; k <= last; ++k) {
                if (progress) progress(total, k);
                for (int f = 0; f < fields; ++f)
                    cells[size_t(f)] = rows.value(f);
                values.push_back(whole->rowValues(cells));
                rows.next();
            }
            rows.first();
            if (whole->write(Env, values)) {
                for (int k = n; k < last; ++k)
                    rows.next();
                toBag();
                call.ErrCode = 0;
                call.ErrMsg.clear();
                call.Result = QVariant();
                batch.commit();
                stored(last - n + 1);
                n = last + 1;
                continue;
            }
        }
        for (; n <= last; ++n) {
            toBag();
            if (progress) progress(total, n);
            call.ErrCode = 0;
            call.ErrMsg.clear();
            call.Result = QVariant();
            if (write(Env, call.Values.GetData(), call.ErrCode, call.ErrMsg, call.Result) == 0) {
                stored(batch.commit());
                outcome.left = total - outcome.stored;
                outcome.firstRefusedRow = n;
                outcome.firstRefusal = call.ErrMsg;
                return;
            }
            rows.next();
            stored(batch.written());
        }
    }
    stored(batch.commit());
}

} // namespace

TImportOutcome WriteStagedRows(RecordSet& rows, const QVariant& Env, const ImportRowFn& write,
                               ImportCall call, const std::function<void(int, int)>& progress,
                               int rowsPerCommit) {
    rows.first();
    const int total = rows.recordCount();
    // The parameter names, found once for every row.
    QStringList params;
    for (const QString& f : rows.fieldNames())
        params << TextAfterLastUnderscore(f);
    call.Values.Clear();
    const int perCommit = std::max(rowsPerCommit, 1);
    TImportOutcome outcome;
    try {
        writeRows(rows, Env, write, call, progress, perCommit, params, outcome);
    } catch (const std::exception& e) {
        // The database broke off (the connection, a commit): what was
        // committed is stored, the rest stays staged, and the import says so
        // in its own words, from the first row not stored.
        outcome.left = total - outcome.stored;
        outcome.firstRefusedRow = outcome.stored + 1;
        outcome.firstRefusal = exceptionText(e);
    }
    return outcome;
}

} // namespace qv
