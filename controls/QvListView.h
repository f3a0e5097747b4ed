// A list view in report style whose columns sort when their header is
// clicked, with a sort arrow drawn after the sort column's caption, a header
// font of its own and an optional background picture tiled behind the rows.
//
// Column 0 shows an item's caption, column k its sub-item k - 1.
#pragma once

#include "controls/ControlTypes.h"

#include <QFont>
#include <QHeaderView>
#include <QPixmap>
#include <QStringList>
#include <QTreeWidget>
#include <functional>

class TQvListView;

// Sender, the client area; DefaultDraw = false keeps the rows from being drawn.
using TLVCustomDrawEvent = std::function<void(QObject* Sender, const QRect& ARect, bool& DefaultDraw)>;

// The header: captions in the list's header font, the sort arrow after the
// sort column's caption.
class TQvListViewHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit TQvListViewHeader(TQvListView* list);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    TQvListView* list_;
};

class TQvListView : public QTreeWidget {
    Q_OBJECT
    Q_PROPERTY(QPixmap Picture READ Picture WRITE SetPicture)
    Q_PROPERTY(QFont HeaderFont READ HeaderFont WRITE SetHeaderFont)

public:
    explicit TQvListView(QWidget* parent = nullptr);
    ~TQvListView() override;

    // Appends a row: the caption in column 0, the sub-items in the columns after it.
    QTreeWidgetItem* AddItem(const QString& caption, const QStringList& subItems = {});

    // True: ascending. False at creation, so the first click on column 0 sorts ascending.
    bool SortDirection() const { return sortDirection_; }
    int SortColumn() const { return sortColumn_; }
    bool SortEnabled() const { return sortEnabled_; }
    void SetSortEnabled(bool v);

    QPixmap Picture() const { return picture_; }
    // A null picture gives the normal background.
    void SetPicture(const QPixmap& picture);
    QFont HeaderFont() const { return headerFont_; }
    void SetHeaderFont(const QFont& font);

    // A click on a column's header: the sort column's second click flips the
    // direction; another column becomes the sort column with the direction
    // kept. Nothing while sorting is off.
    void ColumnClick(int column);
    // Sorts the rows by the sort column in the sort direction.
    void SortRows();
    // <0, 0, >0: the two rows' texts of a column, compared as the locale orders text.
    static int CompareRows(const QTreeWidgetItem* a, const QTreeWidgetItem* b, int column);

    // Replaces the tiled background, as a form's own handler does.
    TLVCustomDrawEvent OnCustomDraw() const { return onCustomDraw_; }
    void setOnCustomDraw(TLVCustomDrawEvent e);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void drawBackground();

    bool sortDirection_ = false;
    int sortColumn_ = 0;
    QPixmap picture_;
    QFont headerFont_;
    bool sortEnabled_ = true;
    TLVCustomDrawEvent onCustomDraw_;
};
