/*
 * Applies a window's reaction to writes refused because the row changed or vanished. A gone row is
 * deleted from the grid. A reread row replaces the current one. A stale list is reloaded through
 * the refresh callback. After each change to the current row, the settle callback brings the
 * window's fields and buttons in line.
 */
#include "sysmgmt/refdata/maintenance/rowconflict.h"

#include "core/records/recordset.h"
#include "core/sql/dberror.h"
#include "core/sql/operation.h"
#include "grid/dbgridqv.h"
#include "sysmgmt/refdata/entity/entity_messages.h"

#include <QDialog>

void RowConflictReaction::dropCurrent() {
    grid_->DeleteRecord(-1);
    settle_();
}

bool RowConflictReaction::reread(const QString& tableLabel, bool read, const QVariant& rows) {
    bool current = false;
    if (read) {
        const qv::RecordSetPtr fetched = qv::recordSetFrom(rows);
        current = fetched && fetched->recordCount() > 0;
        if (current) {
            grid_->UpdateRecord(rows, grid_->GetCurrentRecNo());
        } else {
            qv::showOperationError(qv::entitymsg::locatePkNone(tableLabel));
            // A read that worked but returned no row means the row is gone, so the row is removed
            // rather than left stale.
            grid_->DeleteRecord(-1);
        }
    }
    settle_();
    return current;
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
    if (code != qv::ErrRowGone && code != qv::ErrRowChanged) return false;
    refresh_();
    return true;
}
