// The rows the operator marked in the grid, as bookmarks of the grid's rows
// kept in the order the rows are shown, so a list window can walk them.
#pragma once

#include "core/records/recordset.h"

#include <QObject>
#include <QRect>
#include <vector>

class TDBGridQvData;

class TBookmarkListQv : public QObject {
    Q_OBJECT
public:
    explicit TBookmarkListQv(TDBGridQvData* grid) : grid_(grid) {}

    int GetCount() const { return int(list_.size()); }
    int Count() const { return GetCount(); }
    // The bookmark of the index-th marked row, in view order.
    qv::Bookmark GetItem(int index) const { return list_.at(std::size_t(index)); }
    bool IsCurrentMarked() const;
    // Marks or unmarks the current row (nothing when it already is so).
    void MarkCurrent(bool on);
    // Binary search in view order: whether the bookmark is listed, and where it
    // is or would go.
    bool SearchBookmark(qv::Bookmark bookmark, int& index) const;
    int PositionOf(qv::Bookmark bookmark) const;
    void UnmarkAll();
    void Clear() { UnmarkAll(); }
    // Deletes every marked row, the last entry first.
    void DeleteMarkedRows();
    // Empties the list and links it to the grid's rows (or unlinks it).
    void AttachToData(bool linked);
    bool Linked() const { return linked_; }

    // The rectangle the marked rows take among the rows on screen: every
    // column (left 0, right the last column index) from the first to the
    // last marked row shown (view rows, 0-based); -1 in every corner when
    // none is shown.
    QRect MarkedRowsRect() const;

    // The rows were sorted or filtered again: restores view order.
    void ViewOrderChanged();
    // Drops bookmarks of rows that no longer exist.
    void DropDeleted();

Q_SIGNALS:
    // The selection changed: the grid repaints and updates its selection kind.
    void Changed();

private:
    qv::RecordSet* dataSet() const;
    qv::Bookmark currentBookmark() const;
    void forgetCache() const { cacheValid_ = false; }

    TDBGridQvData* grid_;
    std::vector<qv::Bookmark> list_;
    bool linked_ = false;
    mutable bool cacheValid_ = false;
    mutable qv::Bookmark cacheBookmark_ = qv::NoBookmark;
    mutable int cacheIndex_ = 0;
    mutable bool cacheFound_ = false;
};
