// The list (一览表) and the cards (档案卡) of a grid's rows through the report
// layer: the maintenance lists and the receivable detail lists print what
// their grid shows, with the grid's visible columns, and the operator gets
// the report's preview with its print and exports.
#pragma once

#include "core/records/recordset.h"
#include "report/report_template.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <memory>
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

// The rows a card print takes: the selected rows in selection order, or the
// current row when none is selected; none on an empty view.
std::vector<Bookmark> CardRows(TDBGridQvData& grid);

} // namespace qv

namespace qv::report {

struct GridReport {
    std::shared_ptr<const ReportTemplate> tmpl;
    // The data item ("list" or "card"): a field c1, c2, … per printed column,
    // a row per printed row; money and the grid's sum columns as numbers,
    // everything else as the grid shows it.
    RecordSetPtr rows;
};

// The report of a grid print. The request's template (a report template whose
// data band, item "list" or "card", holds no objects) gives the paper, the
// font, the line height and its own bands (page header, page footer, …); the
// rest comes from the grid's visible columns: the title (the request's, when
// the template has none); for a list the column titles with their groups
// (header), a line per row (data) and the count with the sums of the grid's
// sum columns (summary, the columns whose footer is 合计), the columns narrowed together to the page's width where
// they are wider, yet none below the width its amounts (up to the largest
// amount the program stores) and dates need to show whole; for cards a framed card per row with every field and its
// caption, in two columns when there are many fields. Throws ReportError for
// a bad template, or one whose item is not the print's.
GridReport BuildGridReport(const GridPrintRequest& request);

// Builds the report and shows its preview: true when a report was shown or
// printed; false without a grid, without rows, or when it failed (the
// operator has been told why).
bool PrintGridAsReport(const GridPrintRequest& request);

} // namespace qv::report
