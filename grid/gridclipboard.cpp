/*
 * Moves a grid's selection through the clipboard. A copy exports the selection four times into
 * memory buffers with WriteGridToStream and hangs each result on one QMimeData under its own MIME
 * type. A paste reads the interchange format through TDBGridQvImportAsVCLDBIF when it is present,
 * else the plain text through ImportTextIntoGrid. A delete branches on the selection kind. Exports
 * and deletes run with the grid's controls switched off by ControlsOff, which switches them on
 * again when the scope ends, also when an exception unwinds it.
 */
#include "grid/gridclipboard.h"

#include "core/text/gbk.h"
#include "grid/gridexport.h"
#include "grid/gridimport.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace {

QByteArray exported(TExportFileType type, TGridIo* grid, bool allRows) {
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    // The buffer lives only in this call; data() hands back its bytes as a QByteArray.
    WriteGridToStream(type, grid, &buf, allRows);
    return buf.data();
}

struct ControlsOff {
    TGridIo* grid;
    explicit ControlsOff(TGridIo* g) : grid(g) { grid->SetControlsEnabled(false); }
    ~ControlsOff() { grid->SetControlsEnabled(true); }
};

} // namespace

std::unique_ptr<QMimeData> GridSelectionMimeData(TGridIo* grid, bool wholeGrid) {
    // A missing selection yields nullptr unless the whole grid is asked for, and CopyGridSelection
    // then leaves the clipboard as it was.
    if (!wholeGrid && grid->Selection().kind == gstNon) return nullptr;
    ControlsOff off(grid);
    auto mime = std::make_unique<QMimeData>();
    // Text and CSV leave as UTF-8, what programs on this system read.
    mime->setText(qv::fromGbk(exported(csText, grid, wholeGrid)));
    mime->setData(QString::fromLatin1(qv::MimeCsv), qv::fromGbk(exported(csCsv, grid, wholeGrid)).toUtf8());
    // RTF and the interchange format keep the exporter's bytes as they are.
    mime->setData(QString::fromLatin1(qv::MimeRtf), exported(csRtf, grid, wholeGrid));
    mime->setData(QString::fromLatin1(qv::MimeVclDbIf), exported(csDBIf, grid, wholeGrid));
    return mime;
}

void PasteMimeDataIntoGrid(TGridIo* grid, const QMimeData* data, bool intoAllRows) {
    if (!data) return;
    if (data->hasFormat(QString::fromLatin1(qv::MimeVclDbIf))) {
        TDBGridQvImportAsVCLDBIF reader(grid);
        reader.LoadFromBytes(data->data(QString::fromLatin1(qv::MimeVclDbIf)), intoAllRows);
    } else if (data->hasText()) {
        // Plain text is handed to the text importer as UTF-8 bytes, whatever encoding the source
        // program used.
        ImportTextIntoGrid(grid, data->text().toUtf8(), intoAllRows);
    }
}

void CopyGridSelection(TGridIo* grid, bool wholeGrid) {
    std::unique_ptr<QMimeData> mime = GridSelectionMimeData(grid, wholeGrid);
    // release() is needed because the Qt clipboard takes ownership of the MIME data it is given.
    if (mime) QGuiApplication::clipboard()->setMimeData(mime.release());
}

void CutGridSelection(TGridIo* grid, bool wholeGrid) {
    CopyGridSelection(grid, wholeGrid);
    // The copy comes first, so the values are on the clipboard before any row is deleted or cell
    // cleared. A refused confirmation still leaves the copy there.
    DeleteGridSelection(grid, wholeGrid);
}

void PasteIntoGrid(TGridIo* grid, bool intoAllRows) {
    PasteMimeDataIntoGrid(grid, QGuiApplication::clipboard()->mimeData(), intoAllRows);
}

namespace {

void clearRowCells(TGridIo* grid, const std::vector<TColumnQv*>& columns) {
    qv::RecordSet* rs = grid->DataSet();
    for (TColumnQv* c : columns) {
        // A cell is set null only when CanEditNow holds for both false and true; otherwise the
        // column is skipped for this row.
        if (!c->CanEditNow(false) || !c->CanEditNow(true)) continue;
        rs->setValue(c->GetField(), qv::Null());
    }
    // Each row is posted before the walk moves on, so the cleared values are stored row by row.
    rs->post();
}

} // namespace

void DeleteGridSelection(TGridIo* grid, bool wholeGrid) {
    const TGridSelection sel = grid->Selection();
    // wholeGrid forces the gstAll kind, which falls to the default branch and deletes every row.
    const TGridSelectionKind kind = wholeGrid ? gstAll : sel.kind;
    qv::RecordSet* rs = grid->DataSet();
    if (kind == gstNon || !rs) return;
    QString question;
    if (kind == gstRecordBookmarks)
        question = sel.rows.size() < 2 ? QStringLiteral("Delete record?") : QStringLiteral("Delete all selected records?");
    else if (kind == gstRectangle)
        question = QStringLiteral("清除选择的单元?");
    // Only row and rectangle selections ask, and only when the grid's Look has confirmDelete.
    // Column clears and whole-grid deletes run without a question.
    if (!question.isEmpty() && grid->Look().confirmDelete && !grid->Confirm(question)) return;
    // The view is saved before anything changes. The rectangle and column branches restore it
    // afterwards; the row branch clears the selection instead.
    grid->SaveView();
    ControlsOff off(grid);
    switch (kind) {
    case gstRecordBookmarks:
        for (qv::Bookmark b : sel.rows)
            if (rs->gotoBookmark(b)) rs->deleteRecord();
        grid->ClearSelection();
        break;
    case gstRectangle: {
        // Only visible columns between the rectangle's left and right edges are cleared, and only
        // in rows from top to bottom.
        const std::vector<TColumnQv*> columns = columnRange(grid->VisibleColumns(), sel.left, sel.right);
        walkRowRange(rs, sel.top, sel.bottom, [&] {
            clearRowCells(grid, columns);
            return true;
        });
        grid->RestoreView();
        break;
    }
    case gstColumns:
        // Column clears start at the first record and go through every row.
        rs->first();
        walkRowsFromCurrent(rs, [&] {
            clearRowCells(grid, sel.columns);
            return true;
        });
        grid->RestoreView();
        break;
    default:
        rs->deleteAll();
    }
}
