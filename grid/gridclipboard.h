// Copy, cut, paste and delete of a grid's selection. A copy puts four formats
// at once: plain text, CSV, RTF and the interchange format "VCLDBIF" (a
// private MIME type), so another grid of this program takes the values as they
// are and other programs take text or a table; a paste prefers "VCLDBIF".
#pragma once

#include "grid/gridio.h"

#include <QString>
#include <memory>

class QMimeData;

namespace qv {
// The interchange format's MIME type.
inline constexpr char MimeVclDbIf[] = "application/x-vemra-vcldbif";
inline constexpr char MimeCsv[] = "text/csv";
inline constexpr char MimeRtf[] = "text/rtf";
} // namespace qv

// The four formats of the selection (of every row with wholeGrid); nullptr
// when the selection is empty.
std::unique_ptr<QMimeData> GridSelectionMimeData(TGridIo* grid, bool wholeGrid);
// Reads clipboard contents into the grid: "VCLDBIF" when present, else plain
// text; nothing else is read.
void PasteMimeDataIntoGrid(TGridIo* grid, const QMimeData* data, bool intoAllRows);

// On the system clipboard.
void CopyGridSelection(TGridIo* grid, bool wholeGrid);
void CutGridSelection(TGridIo* grid, bool wholeGrid);
void PasteIntoGrid(TGridIo* grid, bool intoAllRows);

// Deletes the selected rows, clears the cells of a selected rectangle or of
// selected columns, or deletes every row (wholeGrid). The grid's
// confirmDelete asks first for rows and rectangles.
void DeleteGridSelection(TGridIo* grid, bool wholeGrid);
