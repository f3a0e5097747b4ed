// The cell painter of the list grid: backgrounds (alternating rows, the chosen
// column, highlights), texts with their alignment, check boxes, and money
// cells through the money-line painter. Also used by the footer strip for the
// sum row's cells.
#pragma once

#include "grid/dbgridqv.h"

#include <QStyledItemDelegate>

class TDBGridQvDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TDBGridQvDelegate(TDBGridQv* grid);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
    // While the editor's drop-down or MRU list is open, Enter, Esc and Tab are
    // the list's: the editor does not close.
    bool eventFilter(QObject* object, QEvent* event) override;
    // A cell of a column with ToolTips whose text does not fit shows it whole.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // A money cell: the amount on the given background through the grid's painter,
    // with the column's own symbol (else the grid's) and the larger decimals.
    void PaintMoneyCell(QPainter& p, const QRect& rect, TColumnQv& column, qv::Currency amount,
                        const QColor& background) const;
    // A text cell: background, text with margins, alignment, ellipsis and wrap.
    void PaintTextCell(QPainter& p, const QRect& rect, const TColCellParamsQv& params, bool endEllipsis,
                       bool wordWrap, const QColor& textColor) const;
    // The grid lines at the right and bottom edge of a cell.
    void PaintCellLines(QPainter& p, const QRect& cell, const QColor& color) const;

private:
    void paintCell(QPainter& p, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    // The picture of a blob cell, scaled to the cell; false for other fields.
    bool paintPicture(QPainter& p, const QRect& rect, const TColumnQv& column, int row, const QColor& background) const;
    void paintSearchText(QPainter& p, const QRect& rect, const TColCellParamsQv& params) const;
    TDBGridQv* grid_;
};
