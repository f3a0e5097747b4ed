// The list grid's searches: the incremental search that typing starts in a
// column (dghIncSearch, dghPreferIncSearch, Ctrl+F), its pause read from the
// clock service, and the find dialog's search over rows and columns.
#include "controls/xSPbPrc.h"
#include "core/ui/services.h"
#include "grid/dbgridqv.h"
#include "grid/gridfinddialog.h"
#include "grid/gridinplaceedit.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QTimer>

// ---- incremental search ------------------------------------------------------------------------

void TDBGridQv::StartIncSearch() {
    if (incSearch_.active) return;
    // The editor is hidden while searching, its text written first.
    if (state() == EditingState)
        if (QWidget* editor = viewport()->findChild<TDBGridInplaceEdit*>()) {
            // Committing before closing keeps what was typed in the cell.
            commitData(editor);
            closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    // A fresh IncSearch has empty text and timing off, so a search opened by Ctrl+F runs with no
    // pause until a key ends it; only IncSearchType turns timing on.
    incSearch_ = IncSearch();
    incSearch_.active = true;
    repaintAll();
}

void TDBGridQv::StopIncSearch() {
    if (!incSearch_.active) return;
    incSearch_ = IncSearch();
    if (incSearchTimer_) incSearchTimer_->stop();
    repaintAll();
}

void TDBGridQv::CheckIncSearchPause() {
    if (!incSearch_.active || !incSearch_.timed) return;
    // The pause counts on the clock service from the last key. When the timer fires early by that
    // clock it is rearmed for the rest: with a pause of 1000 ms and 700 passed, for 300; a
    // negative wait rearms it for the whole pause.
    const qint64 waited = incSearch_.last.msecsTo(qv::services().now());
    if (waited >= IncSearchPause) {
        StopIncSearch();
        return;
    }
    // Not yet by the clock: asked again when the rest has passed.
    if (incSearchTimer_) incSearchTimer_->start(int(IncSearchPause - std::max<qint64>(0, waited)));
}

namespace {
// Whether a row's text begins with the search text, ignoring letter case.
bool beginsWith(const QString& cell, const QString& text) {
    return cell.startsWith(text, Qt::CaseInsensitive);
}
} // namespace

bool TDBGridQv::IncSearchType(const QString& typed) {
    qv::RecordSet* rs = DataSet();
    const int column = currentIndex().column();
    if (!rs || rs->isEmpty() || column < 0 || typed.isEmpty()) return false;
    // A search whose pause has passed ends before the new text starts another.
    CheckIncSearchPause();
    const bool fresh = !incSearch_.active;
    if (fresh) {
        StartIncSearch();
        incSearch_.timed = true;
    }
    // The current row is kept when it matches the longer text; otherwise rows are scanned from the
    // top and the first match wins. Without a match the text stays as it was, dropping the typed
    // characters, and the result is false.
    const QString text = incSearch_.text + typed;
    const int here = CurrentViewRow();
    bool found = here >= 0 && beginsWith(ShownText(here, column), text);
    int at = here;
    for (int row = 0; !found && row < rs->recordCount(); ++row)
        if (beginsWith(ShownText(row, column), text)) {
            found = true;
            at = row;
        }
    if (found) {
        // The search text takes the row's own letters.
        incSearch_.text = ShownText(at, column).left(text.size());
        // moveToRecord numbers records from 1, hence at + 1.
        if (at != here) {
            searchMoving_ = true;
            moveToRecord(at + 1, false);
            searchMoving_ = false;
        }
    }
    // Each key of a timed search restarts the single-shot timer, created on first need with the
    // grid as parent.
    if (incSearch_.timed) {
        incSearch_.last = qv::services().now();
        if (!incSearchTimer_) {
            incSearchTimer_ = new QTimer(this);
            incSearchTimer_->setSingleShot(true);
            connect(incSearchTimer_, &QTimer::timeout, this, [this] { CheckIncSearchPause(); });
        }
        incSearchTimer_->start(IncSearchPause);
    }
    // The first character found nowhere starts nothing.
    if (fresh && !found) StopIncSearch();
    repaintAll();
    return found;
}

// Walks from the current row in one direction without wrapping; with no further match nothing
// moves and the result is false. No current row counts as row 0.
bool TDBGridQv::IncSearchNext(bool backward) {
    qv::RecordSet* rs = DataSet();
    const int column = currentIndex().column();
    if (!incSearch_.active || !rs || rs->isEmpty() || column < 0 || incSearch_.text.isEmpty()) return false;
    const int here = std::max(0, CurrentViewRow());
    const int step = backward ? -1 : 1;
    for (int row = here + step; row >= 0 && row < rs->recordCount(); row += step) {
        if (!beginsWith(ShownText(row, column), incSearch_.text)) continue;
        searchMoving_ = true;
        moveToRecord(row + 1, false);
        searchMoving_ = false;
        if (incSearch_.timed) {
            incSearch_.last = qv::services().now();
            if (incSearchTimer_) incSearchTimer_->start(IncSearchPause);
        }
        repaintAll();
        return true;
    }
    return false;
}

bool TDBGridQv::searchKey(QKeyEvent* event) {
    const int key = event->key();
    // Dropping the keypad flag lets keypad keys count as unmodified ones.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool ctrl = mods & Qt::ControlModifier;
    const bool shift = mods & Qt::ShiftModifier;
    // With dghIncSearch, Ctrl+F opens a search, and a second Ctrl+F trades it for the find dialog
    // when dghDialogFind is set too; with only dghDialogFind it opens the dialog. True means the
    // key was used.
    if (ctrl && !shift && key == Qt::Key_F) {
        if (HasOptionEh(dghIncSearch)) {
            if (!incSearch_.active) {
                StartIncSearch();
            } else if (HasOptionEh(dghDialogFind)) {
                StopIncSearch();
                ShowFindDialog();
            }
            return true;
        }
        if (HasOptionEh(dghDialogFind)) {
            ShowFindDialog();
            return true;
        }
        return false;
    }
    if (!incSearch_.active) return false;
    // An expired search ends first, so its key falls through to the grid as an ordinary one.
    CheckIncSearchPause();
    if (!incSearch_.active) return false;
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (!mods && (enter || key == Qt::Key_Escape || key == Qt::Key_F2)) {
        StopIncSearch();
        return true;
    }
    // Ctrl+Enter seeks the next match, Ctrl+Shift+Enter the previous one; the key is used even
    // when none is found.
    if (ctrl && enter) {
        IncSearchNext(shift);
        return true;
    }
    if (!mods && key == Qt::Key_Backspace) {
        incSearch_.text.chop(1);
        if (incSearch_.timed) {
            incSearch_.last = qv::services().now();
            if (incSearchTimer_) incSearchTimer_->start(IncSearchPause);
        }
        repaintAll();
        return true;
    }
    if ((ctrl && !shift && key == Qt::Key_V) || (shift && !ctrl && key == Qt::Key_Insert)) {
        // Pasted text is typed as one piece.
        IncSearchType(QApplication::clipboard()->text());
        return true;
    }
    return false;
}

// ---- the find dialog ------------------------------------------------------------------------------

std::function<void(TDBGridQv* grid)>& TDBGridQv::FindDialogProc() {
    // One replaceable hook serves every grid; emptying it makes ShowFindDialog do nothing.
    static std::function<void(TDBGridQv*)> proc = [](TDBGridQv* grid) {
        TDBGridQvFindDlg* dialog = TDBGridQvFindDlg::Of(grid);
        dialog->Prepare();
        qv::services().runDialog(*dialog, false);
    };
    return proc;
}

void TDBGridQv::ShowFindDialog() {
    if (FindDialogProc()) FindDialogProc()(this);
}

bool TDBGridQv::FindText(const TFindRequest& request) {
    qv::RecordSet* rs = DataSet();
    if (!rs || rs->isEmpty() || request.Text.isEmpty()) return false;
    std::vector<int> columns;
    // A valid column index limits the search to that column; any other value searches the visible
    // columns.
    if (request.Column >= 0 && request.Column < Columns()->Count())
        columns.push_back(request.Column);
    else
        for (const TColumnQv* c : VisibleColumns())
            columns.push_back(c->Index());
    auto matches = [&](const QString& cell) {
        // WholeField outranks FromStart; with neither, any occurrence counts; case is ignored
        // throughout.
        if (request.WholeField) return cell.compare(request.Text, Qt::CaseInsensitive) == 0;
        if (request.FromStart) return cell.startsWith(request.Text, Qt::CaseInsensitive);
        return cell.contains(request.Text, Qt::CaseInsensitive);
    };
    const int rows = rs->recordCount();
    const int here = std::max(0, CurrentViewRow());
    const int step = request.Backward ? -1 : 1;
    // From the row after the current one round to the current one itself.
    for (int n = 1; n <= rows; ++n) {
        // The walk wraps and reaches the current row last: with 5 rows and row 3 current it visits
        // 4, 0, 1, 2, 3 forward and 2, 1, 0, 4, 3 backward.
        const int row = ((here + step * n) % rows + rows) % rows;
        const int count = int(columns.size());
        for (int k = 0; k < count; ++k) {
            // Backward, a row's columns are also taken from last to first.
            const int column = columns[std::size_t(request.Backward ? count - 1 - k : k)];
            if (!matches(ShownText(row, column))) continue;
            moveToRecord(row + 1, false);
            moveToColumn(column);
            DoDataScroll();
            return true;
        }
    }
    return false;
}
