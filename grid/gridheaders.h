// The two headers of the list grid: the title row (grouped multi-line titles,
// sort markers) and the 11-pixel indicator column at the left that points at
// the current row.
#pragma once

#include <QHeaderView>

class TDBGridQv;
class THeadTreeNode;
class QPainter;

// The look of a fixed cell (titles, indicator, the corner): raised, or with
// flat lines only (a flat grid, or one without dghFixed3D).
void PaintFixedCellFrame(QPainter& p, const QRect& r, bool flat);
// The raised frame of a data or footer cell drawn in 3-D (dghData3D,
// dghFrozen3D, dghFooter3D): light at the top and left, shadow at the
// bottom and right, inside the rectangle.
void PaintRaisedCellFrame(QPainter& p, const QRect& r);

class TGridTitleHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit TGridTitleHeader(TDBGridQv* grid);
    QSize sizeHint() const override;
    // The cell of a title node in header coordinates (an empty rectangle when
    // none of its columns is shown).
    // With `unscrolled` the columns stand where they stand before any
    // scrolling, as the frozen band at the left shows them.
    QRect NodeRect(const THeadTreeNode* node, bool unscrolled = false) const;
    // The column whose title is drawn at a point of the viewport (the frozen
    // one over the band), -1 when none.
    int ColumnAt(const QPoint& at) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    // Over a title: the title's Hint (its short part), else with ToolTips a
    // caption that does not fit, shown whole.
    bool viewportEvent(QEvent* event) override;

private:
    // The titles, scrolled or (for the frozen band) where they stand unscrolled.
    void paintTitles(QPainter& p, bool unscrolled);
    // A press over the frozen band belongs to the frozen column drawn there:
    // the event moves to where the header keeps that column.
    QMouseEvent frozenAware(const QMouseEvent& event);
    // How far a point over the frozen band moves to where the header keeps
    // the column drawn there (0 elsewhere).
    int bandShift(int x) const;
    int pressShift_ = 0;
    // The frozen column whose sizing border is at x while the view is
    // scrolled (-1: none). The header's own sizing cannot follow the moved
    // positions there, so these borders are sized here.
    int frozenBorderAt(int x) const;
    int sizing_ = -1;
    int sizingFrom_ = 0;
    int sizingWidth_ = 0;
    // Without dghTraceColSizing a line shows where the border goes; the
    // width changes when the mouse is let go.
    bool lineSizing_ = false;
    QWidget* sizingLine_ = nullptr;
    // The column whose sizing border is at x (-1: none).
    int borderAt(int x) const;
    void showSizingLine(int x);
    void paintTitle(QPainter& p, const QRect& cell, const QString& text, int column, bool grouped);
    // The title cell of a column (its leaf with grouped titles) and its text.
    QRect titleCell(int column, QString* text) const;
    void paintSortMarker(QPainter& p, QRect& textRect, int column);
    TDBGridQv* grid_;
    // A press on the group cells above a leaf is no press of its title button.
    bool pressInGroup_ = false;
    // The title button held down (-1: none; a drag of the title lets it go)
    // and whether the mouse is inside it, where it is drawn pressed.
    int pressedButton_ = -1;
    bool pressedInside_ = false;
    int pressedFrom_ = 0; // where along the titles it was pressed
    void trackPressedButton(const QPoint& at);

public:
    // The column whose title is drawn pressed now (-1: none).
    int PressedTitle() const { return pressedInside_ ? pressedButton_ : -1; }
    // The line that shows where a sized column's border goes (nullptr before the first sizing).
    QWidget* SizingLine() const { return sizingLine_; }
};

class TGridIndicatorHeader : public QHeaderView {
    Q_OBJECT
public:
    static constexpr int IndicatorWidth = 11;
    explicit TGridIndicatorHeader(TDBGridQv* grid);
    QSize sizeHint() const override;
    // The current-row arrow (or the edit, insert and search marks: states 1 to 3) in a cell.
    static void PaintIndicator(QPainter& p, const QRect& cell, int state);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void paintEvent(QPaintEvent* event) override;

private:
    TDBGridQv* grid_;
};
