// The writing of an import's staged rows, one maintenance operation a row,
// as the list windows import (and their benchmark measures it).
#pragma once

#include "core/records/QvParameters.h"
#include "core/sql/operation.h"
#include "grid/import/QvImpExp.h"

#include <QString>
#include <QVariant>
#include <functional>

namespace qv {

class RecordSet;
struct TableDesc;

// The operation that writes one row (a facade's LoadExcel).
using ImportRowFn = std::function<int(const QVariant& Env, const QVariant& Values, int& ErrCode,
                                      QString& ErrMsg, QVariant& Result)>;

// The import of a table whose operation is the engine's own
// (entity::LoadExcel of `table`, as a facade of the table or its operation
// function calls it): `row` is that call. WriteStagedRows writes such an
// import a batch at a time where the table allows it (see importbatch.h).
struct TableImport {
    const TableDesc* table = nullptr;
    ImportRowFn row;
    int operator()(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                   QVariant& Result) const {
        return row(Env, Values, ErrCode, ErrMsg, Result);
    }
};

// What one call of the operation left: the window keeps them as its own.
struct ImportCall {
    TQvParameters& Values;
    int& ErrCode;
    QString& ErrMsg;
    QVariant& Result;
};

// Writes the staged rows from the first on, a row's fields named by the text
// after their last underscore. Committed a batch at a time (one sync for many
// rows), each row's operation a savepoint of it: a refused row takes back its
// own writes and ends the import, the rows before it are kept; a row leaves
// the staged rows once it is committed, so those left are the refused row and
// the rows after it. `progress` hears (total, current) before each row is
// written (the rows of a batch that goes row by row a second time, so that
// the last heard is the refused row). When `write` is a TableImport, each batch is first
// written whole (ImportBatchWriter), and row by row only when that cannot
// stand for the rows: what is stored, refused and left is the same.
TImportOutcome WriteStagedRows(RecordSet& rows, const QVariant& Env, const ImportRowFn& write,
                               ImportCall call,
                               const std::function<void(int Total, int Current)>& progress = {},
                               int rowsPerCommit = BatchedWrites::kRowsPerCommit);

} // namespace qv
