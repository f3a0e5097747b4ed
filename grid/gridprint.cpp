/*
 * Keeps the one report printer in a function-local static that SetGridPrinter replaces and
 * PrintGridRows calls, and picks a card print's rows from the grid's selection.
 */
#include "grid/gridprint.h"

#include "grid/bookmarklistqv.h"
#include "grid/dbgridqvdata.h"

namespace qv {

namespace {
GridPrinter& installed() {
    static GridPrinter printer;
    return printer;
}
} // namespace

void SetGridPrinter(GridPrinter printer) {
    installed() = std::move(printer);
}

bool PrintGridRows(const GridPrintRequest& request) {
    // No printer or no grid gives false without calling anything.
    return installed() && request.grid && installed()(request);
}

std::vector<Bookmark> CardRows(TDBGridQvData& grid) {
    std::vector<Bookmark> rows;
    RecordSet* rs = grid.DataSet();
    if (!rs || grid.IsViewEmpty()) return rows;
    const TBookmarkListQv* selected = grid.SelectedRows();
    for (int i = 0; i < selected->GetCount(); ++i) rows.push_back(selected->GetItem(i));
    if (rows.empty()) rows.push_back(rs->bookmark());
    return rows;
}

} // namespace qv
