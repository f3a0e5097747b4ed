/*
 * Applies the outcome of re-reading or refusing a grid row. TakeRereadRow sorts a re-read into
 * failed, gone or current. Gone shows the locate message and deletes the current grid record;
 * current replaces that record with the fetched rows. RowConflictReaction builds on it and calls
 * settle_ after every drop or re-read. A refused update or delete of a vanished row drops it,
 * closing an open edit dialog first; a refused list call on a vanished or changed row runs
 * refresh_.
 */
#include "sysmgmt/refdata/rowconflict.h"

#include "core/dberror.h"
#include "core/operation.h"
#include "core/recordset.h"
#include "grid/dbgridqv.h"
#include "sysmgmt/refdata/entity_messages.h"

#include <QDialog>

RowReread TakeRereadRow(TDBGridQvData* grid, const QString& tableLabel, bool read, const QVariant& rows) {
    if (!read) return RowReread::Failed;
    const qv::RecordSetPtr fetched = qv::recordSetFrom(rows);
    if (!fetched || fetched->recordCount() == 0) {
        qv::showOperationError(qv::entitymsg::locatePkNone(tableLabel));
        grid->DeleteRecord(-1);
        return RowReread::Gone;
    }
    grid->UpdateRecord(rows, grid->GetCurrentRecNo());
    return RowReread::Current;
}

void RowConflictReaction::dropCurrent() {
    grid_->DeleteRecord(-1);
    settle_();
}

bool RowConflictReaction::reread(const QString& tableLabel, bool read, const QVariant& rows) {
    const RowReread r = TakeRereadRow(grid_, tableLabel, read, rows);
    settle_();
    return r == RowReread::Current;
}

void RowConflictReaction::updateRefused(int code, QDialog* dialog) {
    if (code != qv::ErrRowGone) return;
    if (dialog) dialog->reject();
    dropCurrent();
}

void RowConflictReaction::deleteRefused(int code) {
    if (code == qv::ErrRowGone) dropCurrent();
}

bool RowConflictReaction::listRefused(int code) {
    // Any other code is left to the caller, which is told so by false.
    if (code != qv::ErrRowGone && code != qv::ErrRowChanged) return false;
    refresh_();
    return true;
}
