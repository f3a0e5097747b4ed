// What the workbook readers share inside the grid library: a sheet whose
// cells were read into memory, within the import's limits, and the damage
// message. Excel's records, numbers and dates are excelcells.h.
#pragma once

#include "grid/gridworkbook.h"

#include <QDateTime>
#include <unordered_map>

namespace qv {

// The highest row and column a cell may name (Excel's own limits).
inline constexpr int kMaxWorkbookRows = 1 << 20;
inline constexpr int kMaxWorkbookColumns = 1 << 14;

// A workbook refused; the cause in the program's words.
[[noreturn]] void workbookRefused(const QString& cause);
// The cause every damage the readers find gives.
[[noreturn]] void workbookDamaged();

// A sheet whose cells were read into memory, at most kMaxImportCells of them.
class CellMapSheet : public WorkbookSheet {
public:
    int rowCount() const override { return rows_; }
    int columnCount() const override { return cols_; }
    QVariant cell(int row, int column) const override;
    // Keeps a value; nothing for an invalid value or an empty text.
    void put(int row, int column, const QVariant& value);

private:
    static quint64 key(int row, int column) { return (quint64(quint32(row)) << 32) | quint32(column); }
    std::unordered_map<quint64, QVariant> cells_;
    int rows_ = 0;
    int cols_ = 0;
};

// A date without time as a QDate, one with a time as a QDateTime.
QVariant dateValue(const QDateTime& dt);

} // namespace qv
