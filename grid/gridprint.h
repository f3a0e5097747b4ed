// Printing a grid's rows as a report: the list of its rows (一览表) or one
// card per row (档案卡), with the grid's visible columns. The windows that
// offer these prints lie below the report layer; the report layer installs
// the printer once at start and the windows reach it through here.
#pragma once

#include "core/recordset.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

class QWidget;
class TDBGridQvData;

namespace qv {

enum class GridPrintKind { List, Card };

struct GridPrintRequest {
    GridPrintKind kind = GridPrintKind::List;
    // The columns (the visible ones, with their titles and widths) and the rows.
    TDBGridQvData* grid = nullptr;
    // The rows printed, in this order; empty: every row, as the grid shows them.
    std::vector<Bookmark> rows;
    // The report's title (the window's caption with the entry's name).
    QString title;
    // The template fetched from the file store and its name, for messages.
    QByteArray templateBytes;
    QString templateName;
    // The window's bag (company and operator names) and the window.
    QVariant env;
    QWidget* owner = nullptr;
};

using GridPrinter = std::function<bool(const GridPrintRequest& request)>;

// Installs the printer (an empty one removes it).
void SetGridPrinter(GridPrinter printer);
// Prints through the installed printer: true when a report was shown or
// printed; false without a printer, without rows, or when it failed (the
// printer has told the operator why).
bool PrintGridRows(const GridPrintRequest& request);

// The rows a card print takes: the selected rows in selection order, or the
// current row when none is selected; none on an empty view.
std::vector<Bookmark> CardRows(TDBGridQvData& grid);

} // namespace qv
