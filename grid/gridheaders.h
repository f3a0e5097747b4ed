// The two headers of the list grid: the title row (grouped multi-line titles,
// sort markers) and the 11-pixel indicator column at the left that points at
// the current row.
#pragma once

#include <QHeaderView>

class TDBGridQv;
class THeadTreeNode;

class TGridTitleHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit TGridTitleHeader(TDBGridQv* grid);
    QSize sizeHint() const override;
    // The cell of a title node in header coordinates (an empty rectangle when
    // none of its columns is shown).
    QRect NodeRect(const THeadTreeNode* node) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void paintTitle(QPainter& p, const QRect& cell, const QString& text, int column, bool grouped);
    void paintSortMarker(QPainter& p, QRect& textRect, int column);
    TDBGridQv* grid_;
    // A press on the group cells above a leaf is no press of its title button.
    bool pressInGroup_ = false;
};

class TGridIndicatorHeader : public QHeaderView {
    Q_OBJECT
public:
    static constexpr int IndicatorWidth = 11;
    explicit TGridIndicatorHeader(TDBGridQv* grid);
    QSize sizeHint() const override;
    // The current-row arrow (or the edit and insert marks) in a cell.
    static void PaintIndicator(QPainter& p, const QRect& cell, int state);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void paintEvent(QPaintEvent* event) override;

private:
    TDBGridQv* grid_;
};
