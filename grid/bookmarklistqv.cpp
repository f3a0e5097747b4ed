/*
 * Keeps the operator's marked rows as a vector of bookmarks sorted by the record set's view order,
 * and answers membership and position with a binary search whose last answer is cached. Each
 * method that alters the list clears that cache, and all of them except ViewOrderChanged emit
 * Changed. Marking the current row needs the list linked by AttachToData(true) and a data set on
 * the grid. Deleting, re-sorting and pruning need only the data set.
 */
#include "grid/bookmarklistqv.h"

#include "grid/columnqv.h"
#include "grid/dbgridqvdata.h"

#include <algorithm>
#include <tuple>

using qv::Bookmark;

qv::RecordSet* TBookmarkListQv::dataSet() const {
    return grid_ ? grid_->DataSet() : nullptr;
}

Bookmark TBookmarkListQv::currentBookmark() const {
    qv::RecordSet* rs = dataSet();
    if (!linked_ || !rs)
        throw EInvalidGridOperation(QStringLiteral("Cannot perform this operation on a closed dataset"));
    return rs->bookmark();
}

bool TBookmarkListQv::IsCurrentMarked() const {
    const Bookmark b = currentBookmark();
    int at = 0;
    // A row without a bookmark never counts as marked.
    return b != qv::NoBookmark && SearchBookmark(b, at);
}

void TBookmarkListQv::MarkCurrent(bool on) {
    const Bookmark b = currentBookmark();
    if (b == qv::NoBookmark) return;
    int at = 0;
    // Found or not, the index is where the bookmark is or would go, so it serves both the insert
    // and the erase. Example: in [b2, b5], marking b4 gives index 1 and the list becomes [b2, b4,
    // b5].
    const bool found = SearchBookmark(b, at);
    if (found == on) return;
    if (on)
        list_.insert(list_.begin() + at, b);
    else
        list_.erase(list_.begin() + at);
    forgetCache();
    Q_EMIT Changed();
}

bool TBookmarkListQv::SearchBookmark(Bookmark bookmark, int& index) const {
    // The cache holds only while the list is unchanged, which is why every change calls
    // forgetCache.
    if (cacheValid_ && cacheBookmark_ == bookmark) {
        index = cacheIndex_;
        return cacheFound_;
    }
    const qv::RecordSet* rs = dataSet();
    // Without a data set the raw bookmark values are compared, so the search still works.
    auto compare = [rs](Bookmark a, Bookmark b) {
        if (rs) return rs->compareBookmarks(a, b);
        return a < b ? -1 : (a > b ? 1 : 0);
    };
    int lo = 0;
    int hi = int(list_.size()) - 1;
    bool found = false;
    // Lower-bound search: an equal entry moves hi down, so lo ends on the first entry not below
    // the bookmark. Example: [3, 7, 9] and 8 give lo 2, not found; 7 gives lo 1, found.
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const int c = compare(list_[std::size_t(mid)], bookmark);
        if (c < 0) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
            if (c == 0) found = true;
        }
    }
    index = lo;
    cacheValid_ = true;
    cacheBookmark_ = bookmark;
    cacheIndex_ = lo;
    cacheFound_ = found;
    return found;
}

int TBookmarkListQv::PositionOf(Bookmark bookmark) const {
    int at = 0;
    return SearchBookmark(bookmark, at) ? at : -1;
}

void TBookmarkListQv::UnmarkAll() {
    if (list_.empty()) return;
    list_.clear();
    forgetCache();
    Q_EMIT Changed();
}

void TBookmarkListQv::DeleteMarkedRows() {
    qv::RecordSet* rs = dataSet();
    // Deleting from the back keeps the remaining indices valid. Each entry is popped after its row
    // is handled, so after a throw the list holds only the rows not yet reached. Bookmarks that no
    // longer resolve are dropped without a delete.
    if (!rs || list_.empty()) return;
    grid_->SetControlsEnabled(false);
    try {
        while (!list_.empty()) {
            if (rs->gotoBookmark(list_.back())) rs->deleteRecord();
            list_.pop_back();
            forgetCache();
        }
    } catch (...) {
        grid_->dataChanged();
        grid_->SetControlsEnabled(true);
        Q_EMIT Changed();
        throw;
    }
    grid_->dataChanged();
    grid_->SetControlsEnabled(true);
    Q_EMIT Changed();
}

void TBookmarkListQv::AttachToData(bool linked) {
    // Old bookmarks name rows of the previous data, so marks are always dropped.
    list_.clear();
    forgetCache();
    linked_ = linked;
    Q_EMIT Changed();
}

void TBookmarkListQv::ViewOrderChanged() {
    const qv::RecordSet* rs = dataSet();
    // No Changed signal here: the set of marks is the same and only its order changes.
    if (rs && list_.size() > 1)
        std::sort(list_.begin(), list_.end(),
                  [rs](Bookmark a, Bookmark b) { return rs->compareBookmarks(a, b) < 0; });
    forgetCache();
}

void TBookmarkListQv::DropDeleted() {
    const qv::RecordSet* rs = dataSet();
    if (!rs) return;
    const auto end =
        std::remove_if(list_.begin(), list_.end(), [rs](Bookmark b) { return !rs->bookmarkValid(b); });
    // When nothing was removed, the cache and the listeners are left alone.
    if (end == list_.end()) return;
    list_.erase(end, list_.end());
    forgetCache();
    Q_EMIT Changed();
}

QRect TBookmarkListQv::MarkedRowsRect() const {
    const QRect none(QPoint(-1, -1), QPoint(-1, -1));
    const qv::RecordSet* rs = dataSet();
    if (!rs || list_.empty() || !grid_ || grid_->Columns()->Count() == 0) return none;
    // Without RowsOnScreen every record counts as on screen; the upper bound is clamped to the
    // record count either way.
    int first = 0, last = rs->recordCount() - 1;
    if (grid_->RowsOnScreen) std::tie(first, last) = grid_->RowsOnScreen();
    last = std::min(last, rs->recordCount() - 1);
    // The list is in view order: the first and last marked rows on screen.
    int top = -1, bottom = -1;
    // Example: marks at view rows 2, 5 and 40 with rows 0 to 20 on screen give the rectangle from
    // column 0 of row 2 to the last column of row 5.
    for (const Bookmark b : list_) {
        const int at = rs->viewIndexOf(b);
        if (at < first || at > last) continue;
        if (top < 0 || at < top) top = at;
        bottom = std::max(bottom, at);
    }
    if (top < 0) return none;
    return QRect(QPoint(0, top), QPoint(grid_->Columns()->Count() - 1, bottom));
}
