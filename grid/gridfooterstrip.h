// The strip at the bottom edge of the list grid, below the data rows and the
// filler: the placeholder row (the "no record chosen" row) and the footer
// rows, the first of which is the sum row. It scrolls sideways with the columns.
#pragma once

#include <QWidget>

class TDBGridQv;

class TGridFooterStrip : public QWidget {
    Q_OBJECT
public:
    explicit TGridFooterStrip(TDBGridQv* grid);
    // The rectangle of the placeholder row and of footer row n, in strip coordinates.
    QRect PlaceholderRect() const;
    QRect FooterRowRect(int row) const;

    // The column shown at x (frozen columns first), -1 when none.
    int ColumnAt(int x) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    // A footer cell with ToolTips whose text does not fit shows it whole.
    bool event(QEvent* event) override;

private:
    TDBGridQv* grid_;
};
