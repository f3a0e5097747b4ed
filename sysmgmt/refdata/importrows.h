// The writing of an import's staged rows, one maintenance operation a row,
// as the list windows import (and their benchmark measures it).
#pragma once

#include "core/QvParameters.h"
#include "grid/import/QvImpExp.h"

#include <QString>
#include <QVariant>
#include <functional>

namespace qv {

class RecordSet;

// The operation that writes one row (a facade's LoadExcel).
using ImportRowFn = std::function<int(const QVariant& Env, const QVariant& Values, int& ErrCode,
                                      QString& ErrMsg, QVariant& Result)>;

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
// the rows after it. `progress` hears (total, current) before each row.
TImportOutcome WriteStagedRows(RecordSet& rows, const QVariant& Env, const ImportRowFn& write,
                               ImportCall call,
                               const std::function<void(int Total, int Current)>& progress = {});

} // namespace qv
