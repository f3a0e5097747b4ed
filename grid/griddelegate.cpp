/*
 * Paints and edits the cells of a TDBGridQv. paint guards paintCell, which gathers a
 * TColCellParamsQv from the model's roles and lets the grid's OnGetCellParams signal adjust it
 * before the highlight is settled. It then draws one of five kinds of cell: a money amount, a blob
 * picture, an image-list picture with optional text, a check box, or plain text. finish adds the
 * raised frame, the grid lines and the OnDrawColumnCell signal. For editing, createEditor moves
 * the data set to the cell's row before building a TDBGridInplaceEdit, setModelData writes either
 * text or a lookup key back, and eventFilter hands some keys to the grid.
 */
#include "grid/griddelegate.h"

#include "controls/QvCurrencyEdit.h"
#include "controls/xSPbPrc.h"
#include "grid/gridheaders.h"
#include "grid/gridinplaceedit.h"
#include "grid/gridtext.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QToolTip>


TDBGridQvDelegate::TDBGridQvDelegate(TDBGridQv* grid) : QStyledItemDelegate(grid), grid_(grid) {}

// The lines are drawn on the full cell rectangle, while paintCell draws content into a rectangle
// one pixel smaller on each side that has lines, so content never covers them. save/restore keeps
// the caller's pen.
void TDBGridQvDelegate::PaintCellLines(QPainter& p, const QRect& cell, const QColor& color) const {
    p.save();
    p.setPen(color);
    if (grid_->HasOption(dgColLines)) p.drawLine(cell.topRight(), cell.bottomRight());
    if (grid_->HasOption(dgRowLines)) p.drawLine(cell.bottomLeft(), cell.bottomRight());
    p.restore();
}

void TDBGridQvDelegate::PaintMoneyCell(QPainter& p, const QRect& rect, TColumnQv& column, qv::Currency amount,
                                       const QColor& background) const {
    // The grid's single money painter is shared by all money cells, so every call sets symbol,
    // digit count, decimals and colour afresh; nothing from the previous cell may be left on it.
    grid_->ApplyCurrencySettings();
    TQvCurrencyEdit& painter = *grid_->CurrencyPainter();
    // Each money cell carries its own column's symbol, else the grid's: a
    // symbol of one column never reaches the cells of another.
    const QString gridSymbol = grid_->CurrencySymBol();
    // The column's symbol is used only when both the grid's symbol and the column's are non-blank;
    // in every other case the grid's symbol is set.
    const bool own = !gridSymbol.trimmed().isEmpty() && !column.CurSymbol().trimmed().isEmpty();
    painter.SetCurrencySymbol(own ? column.CurSymbol() : gridSymbol);
    // The larger decimal count wins, e.g. grid 2 and column 4 give 4.
    const int decimals = std::max(grid_->CurDeciNumber(), column.CurDeciNumBer());
    // When the painter's digit count is no greater than the decimals, it is widened to MaxCells so
    // the integral part still has digits, e.g. 4 digits with 4 decimals becomes MaxCells.
    if (painter.DigitalNumber() <= decimals) painter.SetDigitalNumber(TQvCurrencyEdit::MaxCells);
    painter.SetDecimalNumber(decimals);
    painter.SetColor(background);
    PaintCurrency(p, rect, painter, amount);
}

void TDBGridQvDelegate::PaintTextCell(QPainter& p, const QRect& rect, const TColCellParamsQv& params,
                                      bool endEllipsis, bool wordWrap, const QColor& textColor) const {
    // The background is filled even for empty text, so an empty cell still shows its colour.
    p.fillRect(rect, params.Background);
    if (params.Text.isEmpty()) return;
    p.save();
    p.setFont(params.Font);
    p.setPen(textColor);
    // Margins of 2 pixels on the left and 3 on the right; paintSearchText uses the same margins so
    // its box lines up with this text.
    const QRect text = rect.adjusted(2, 0, -3, 0);
    const QFontMetrics fm(params.Font);
    QString shown = params.Text;
    // Ellipsis is applied only to single-line text; wrapped text is clipped instead.
    if (endEllipsis && !wordWrap) shown = qvgrid::ShortenWithDots(shown, fm, text.width());
    const Qt::Alignment align = qvgrid::HorizontalAlignment(params.Alignment, grid_->isRightToLeft()) | Qt::AlignVCenter;
    p.setClipRect(rect);
    p.drawText(text, int(align) | (wordWrap ? Qt::TextWordWrap : Qt::TextSingleLine), shown);
    p.restore();
}

// Any std::exception from reading or painting the cell is caught here, and the cell is filled with
// the grid's colour.
void TDBGridQvDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // A cell that cannot be read is left blank: painting never shows a box.
    try {
        paintCell(*painter, option, index);
    } catch (const std::exception&) {
        painter->fillRect(option.rect, grid_->Color());
    }
}

void TDBGridQvDelegate::paintCell(QPainter& p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QPainter* painter = &p;
    TDBGridQvModel* model = grid_->Model();
    TColumnQv* c = model->ColumnAt(index.column());
    if (!c) return;
    // A row removed from the data set before the view has heard of it (a
    // window writing staged rows away) shows as the grid's empty area.
    if (model->BookmarkAt(index.row()) == qv::NoBookmark) {
        painter->fillRect(option.rect, grid_->Color());
        return;
    }
    const QRect cell = option.rect;
    const QRect inner = cell.adjusted(0, 0, grid_->HasOption(dgColLines) ? -1 : 0, grid_->HasOption(dgRowLines) ? -1 : 0);
    // Record numbers handed to the cell-params handlers are 1-based, one more than the view row.
    const int recNo = index.row() + 1;

    TColCellParamsQv params;
    params.Column = c;
    params.RecNo = recNo;
    params.Background = index.data(Qt::BackgroundRole).value<QColor>();
    params.Font = option.font;
    params.Alignment = c->Alignment();
    params.Text = index.data(Qt::DisplayRole).toString();
    params.ReadOnly = !(index.flags() & Qt::ItemIsEditable);
    if (!c->ImageList().isEmpty()) params.ImageIndex = c->CellImageIndexAt(model->BookmarkAt(index.row()));
    if (c->Checkboxes()) {
        const int state = index.data(Qt::CheckStateRole).toInt();
        // Qt::Checked maps to 1, Qt::Unchecked to 0 and any other state to 2, which the check box
        // draws as State_NoChange.
        params.CheckState = state == Qt::Checked ? 1 : state == Qt::Unchecked ? 0 : 2;
    }
    // The handlers see the model's background and text before highlighting; a highlight decided
    // below may still replace the background and text colour they set.
    Q_EMIT grid_->OnGetCellParams(c, params);

    // Money cells keep the column's own colour: neither the alternating rows
    // nor the highlight reach them.
    if (grid_->CurrencyDraw() && c->IsCurrency()) {
        // The chosen column's colour wins over the column's own colour.
        const QColor background = index.column() == grid_->SelectedColumn() ? grid_->SelColColor() : c->Color();
        PaintMoneyCell(*painter, inner, *c, index.data(TDBGridQvModel::AmountRole).value<qv::Currency>(), background);
        PaintCellLines(*painter, cell, grid_->DataLineColor());
        return;
    }

    // With the view-empty flag set, no cell counts as selected or current, so an empty grid shows
    // no highlight.
    const bool viewEmpty = grid_->Data()->ViewEmptyFlag();
    const bool selected = (option.state & QStyle::State_Selected) && !viewEmpty;
    const bool focused = grid_->hasFocus();
    const bool current = index.row() == grid_->currentIndex().row() && !viewEmpty;
    const bool rowSelect = grid_->HasOption(dgRowSelect);
    const bool currentCell = current && (rowSelect || index.column() == grid_->currentIndex().column());
    // The view keeps the whole current row selected; only marked rows, a cell
    // selection or whole-row selection make its other cells part of a selection.
    const bool marking = grid_->SelectedRows()->GetCount() > 1 || grid_->HasCellSelection();
    // Example: with one row marked, no cell selection and no whole-row selection, a current row's
    // cell that is not the current cell gives false for all four terms, so only the current cell
    // is highlighted even though the view selects the whole row.
    const bool inSelection = selected && (currentCell || rowSelect || marking || !current);
    // dghRowHighlight: the current row's other cells count as highlighted while nothing is marked.
    const bool rowHighlight = grid_->HasOptionEh(dghRowHighlight) && current && !currentCell && !marking;
    const bool focusHighlight = focused && grid_->HasOptionEh(dghHighlightFocus);
    QColor textColor = option.palette.color(QPalette::Text);
    // A highlight needs either the row-highlight case or a selected cell with
    // dgAlwaysShowSelection set or focus plus dghHighlightFocus.
    if (rowHighlight || (inSelection && (grid_->HasOption(dgAlwaysShowSelection) || focusHighlight))) {
        params.Highlighted = true;
        params.Background = grid_->HighlightBackground(params.Background, currentCell, focused);
        textColor = grid_->HighlightTextColor(textColor, currentCell);
    }
    // The raised frame applies to every data cell with dghData3D, or only to frozen columns with
    // dghFrozen3D.
    const bool raised = grid_->Cell3D(dghData3D) || (grid_->IsFrozenColumn(index.column()) && grid_->Cell3D(dghFrozen3D));
    // finish runs last on every path except money cells: frame, then lines, then the
    // OnDrawColumnCell signal, so a handler draws on top of everything.
    auto finish = [&] {
        if (raised) PaintRaisedCellFrame(*painter, inner);
        PaintCellLines(*painter, cell, grid_->DataLineColor());
        Q_EMIT grid_->OnDrawColumnCell(*painter, inner, c, params.Highlighted);
    };

    // A blob picture takes precedence over images, check boxes and text; paintPicture returns
    // false for non-blob fields so painting falls through.
    if (grid_->ShowImage() && paintPicture(*painter, inner, *c, index.row(), params.Background)) {
        finish();
        return;
    }
    const QList<QPixmap> images = c->ImageList();
    if (!images.isEmpty() && !c->Checkboxes()) {
        // A picture for the cell's key: alone, or before the text.
        const QPixmap image = params.ImageIndex >= 0 && params.ImageIndex < images.size() ? images.at(params.ImageIndex)
                                                                                           : QPixmap();
        painter->fillRect(inner, params.Background);
        // The text is shifted by the first image's width plus 4, even in rows without a picture,
        // so text starts at the same x in every row.
        const int room = images.first().width() + 4;
        if (!c->ShowImageAndText()) {
            if (!image.isNull())
                painter->drawPixmap(inner.left() + (inner.width() - image.width()) / 2,
                                    inner.top() + (inner.height() - image.height()) / 2, image);
        } else {
            const bool rtl = grid_->isRightToLeft();
            if (!image.isNull())
                painter->drawPixmap(rtl ? inner.right() - 1 - image.width() : inner.left() + 2,
                                    inner.top() + (inner.height() - image.height()) / 2, image);
            const QRect text = rtl ? inner.adjusted(0, 0, -room, 0) : inner.adjusted(room, 0, 0, 0);
            PaintTextCell(*painter, text, params, c->EndEllipsis(), c->WordWrap() && grid_->MultiLineRows(), textColor);
        }
        finish();
        return;
    }
    // The indicator is sized by the style's indicator width and centred; clipping keeps it inside
    // cells narrower than the box.
    if (c->Checkboxes()) {
        painter->fillRect(inner, params.Background);
        QStyleOptionButton box;
        const int size = QApplication::style()->pixelMetric(QStyle::PM_IndicatorWidth);
        box.rect = QRect(inner.center().x() - size / 2, inner.center().y() - size / 2, size, size);
        box.state = QStyle::State_Enabled |
                    (params.CheckState == 1 ? QStyle::State_On : params.CheckState == 0 ? QStyle::State_Off : QStyle::State_NoChange);
        painter->save();
        painter->setClipRect(inner);
        QApplication::style()->drawControl(QStyle::CE_CheckBox, &box, painter);
        painter->restore();
    } else {
        PaintTextCell(*painter, inner, params, c->EndEllipsis(), c->WordWrap() && grid_->MultiLineRows(), textColor);
        // The typed text is marked in the searched column only, also when the whole row shows current.
        if (current && index.column() == grid_->currentIndex().column() && grid_->InIncSearch() &&
            !grid_->IncSearchText().isEmpty())
            paintSearchText(*painter, inner, params);
    }
    finish();
}

void TDBGridQvDelegate::paintSearchText(QPainter& p, const QRect& rect, const TColCellParamsQv& params) const {
    // The part of the text the incremental search matched: black on yellow.
    const QString part = params.Text.left(grid_->IncSearchText().size());
    if (part.isEmpty()) return;
    const QFontMetrics fm(params.Font);
    const QRect text = rect.adjusted(2, 0, -3, 0);
    const Qt::Alignment align = qvgrid::HorizontalAlignment(params.Alignment, grid_->isRightToLeft());
    int x = text.left();
    // The start x is found from the whole text's width, matching where PaintTextCell puts it:
    // right aligned with text.right() 100 and width 40 gives x = 61.
    if (align & Qt::AlignRight)
        x = text.right() - fm.horizontalAdvance(params.Text) + 1;
    else if (align & Qt::AlignHCenter)
        x = text.left() + (text.width() - fm.horizontalAdvance(params.Text)) / 2;
    const QRect box(x, rect.top() + 1, fm.horizontalAdvance(part), rect.height() - 2);
    p.save();
    p.setClipRect(rect);
    p.fillRect(box, QColor(255, 255, 0));
    p.setFont(params.Font);
    p.setPen(Qt::black);
    p.drawText(QRect(box.left(), rect.top(), box.width() + 2, rect.height()), Qt::AlignLeft | Qt::AlignVCenter, part);
    p.restore();
}

bool TDBGridQvDelegate::paintPicture(QPainter& p, const QRect& rect, const TColumnQv& column, int row,
                                     const QColor& background) const {
    const qv::RecordSet* rs = column.DataSet();
    const int f = column.GetField();
    // false tells paintCell to draw the cell some other way; true means the cell was handled, even
    // if no picture was drawn.
    if (!rs || f < 0 || rs->fieldDef(f).kind != qv::FieldKind::Blob) return false;
    p.fillRect(rect, background);
    QImage picture;
    // An empty or unreadable picture leaves the cell filled.
    if (!picture.loadFromData(column.CellValueAt(grid_->Model()->BookmarkAt(row)).toByteArray())) return true;
    const QRect room = rect.adjusted(1, 1, -1, -1);
    // Scaling keeps the aspect ratio: a 200x100 picture in a 50x50 room becomes 50x25 and is
    // centred vertically.
    const QSize size = picture.size().scaled(room.size(), Qt::KeepAspectRatio);
    int x = room.left();
    if (column.Alignment() == taRightJustify) x = room.right() - size.width() + 1;
    else if (column.Alignment() == taCenter) x = room.left() + (room.width() - size.width()) / 2;
    p.drawImage(QRect(QPoint(x, room.top() + (room.height() - size.height()) / 2), size), picture);
    return true;
}

// ---- the in-cell editor --------------------------------------------------------------------------

QWidget* TDBGridQvDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const {
    TColumnQv* c = grid_->Model()->ColumnAt(index.column());
    // nullptr means no editor opens: missing column, editing off, read-only cell or check-box
    // column.
    if (!c || !grid_->HasOption(dgEditing) || !(index.flags() & Qt::ItemIsEditable) || c->Checkboxes()) return nullptr;
    // The data set is moved to the cell's record (1-based) so the editor reads that record; if it
    // cannot be moved, no editor opens.
    if (!grid_->DataSet() || !grid_->DataSet()->setRecNo(index.row() + 1)) return nullptr;
    return new TDBGridInplaceEdit(grid_, c, parent);
}

void TDBGridQvDelegate::setEditorData(QWidget* editor, const QModelIndex&) const {
    if (auto* edit = qobject_cast<TDBGridInplaceEdit*>(editor)) edit->UpdateContents();
}

void TDBGridQvDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    auto* edit = qobject_cast<TDBGridInplaceEdit*>(editor);
    // An unmodified editor writes nothing, so leaving a cell untouched never changes the record.
    if (!edit || !edit->isModified()) return;
    GuardedCall(grid_, [&] {
        // GuardedCall wraps the write. A non-list editor writes its text under EditRole.
        if (edit->EditStyle() != esDataList) {
            model->setData(index, edit->text(), Qt::EditRole);
            return;
        }
        // A lookup cell writes the key it holds; a text of no row asks OnNotInList first.
        if (!edit->KeyChanged()) return;
        QVariant key = edit->EditKey();
        TColumnQv* c = edit->Column();
        // An empty key with typed text means the text matched no row; only an OnNotInList handler
        // that sets accept lets the write go on, and the key is then looked up again from the
        // text.
        if (qv::isEmptyValue(key) && !edit->text().isEmpty() && c->OnNotInList) {
            bool accept = false;
            c->OnNotInList(c, edit->text(), accept);
            if (!accept) return;
            key = c->LookupKeyOfText(edit->text());
        }
        model->setData(index, key, TDBGridQvModel::LookupKeyRole);
    });
}

void TDBGridQvDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                             const QModelIndex&) const {
    // One pixel is taken off the right and bottom so the editor leaves the grid lines visible.
    editor->setGeometry(option.rect.adjusted(0, 0, -1, -1));
}

bool TDBGridQvDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) {
    // Events other than tool tips go to the base class.
    if (event->type() != QEvent::ToolTip) return QStyledItemDelegate::helpEvent(event, view, option, index);
    const TColumnQv* c = grid_->Model()->ColumnAt(index.column());
    const QString text = index.data(Qt::DisplayRole).toString();
    const bool moneyCell = grid_->CurrencyDraw() && c && c->IsCurrency();
    // The text is shown only when it does not fit the cell with a margin of 2; otherwise any shown
    // tip is hidden. Returning true keeps the base class from showing its own tip.
    if (c && c->ToolTips() && !moneyCell && !c->Checkboxes() && !grid_->Data()->ViewEmptyFlag() &&
        qvgrid::TextOverflowsCell(QFontMetrics(option.font), 2, 0, c->WordWrap() && grid_->MultiLineRows(),
                                  option.rect.size(), text)) {
        QToolTip::showText(event->globalPos(), text, view->viewport(), option.rect);
    } else {
        QToolTip::hideText();
    }
    return true;
}

bool TDBGridQvDelegate::eventFilter(QObject* object, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* edit = qobject_cast<TDBGridInplaceEdit*>(object);
        auto* ke = static_cast<QKeyEvent*>(event);
        const int key = ke->key();
        // The keypad flag is removed so Enter on the keypad acts like Return.
        const Qt::KeyboardModifiers mods = ke->modifiers() & ~Qt::KeypadModifier;
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        // Returning false here skips the base class filter, which would otherwise commit or close
        // the editor on these keys, and the key goes on to the editor.
        if (edit && (edit->ListVisible() || edit->MRUListVisible()) &&
            (enter || key == Qt::Key_Escape || key == Qt::Key_Tab))
            return false;
        if (edit && enter && !(mods & (Qt::AltModifier | Qt::ControlModifier)) && grid_->HasOptionEh(dghEnterAsTab)) {
            // Enter as Tab: the cell's text goes in and the grid moves on.
            Q_EMIT commitData(edit);
            Q_EMIT closeEditor(edit, QAbstractItemDelegate::NoHint);
            // After commit and close, a copy of the key is sent to the grid so the grid does its
            // own Enter handling.
            QKeyEvent again(QEvent::KeyPress, key, mods);
            QCoreApplication::sendEvent(grid_, &again);
            return true;
        }
        if (edit && key == Qt::Key_F && mods == Qt::ControlModifier &&
            (grid_->HasOptionEh(dghIncSearch) || grid_->HasOptionEh(dghDialogFind))) {
            // Ctrl+F is passed to the grid when either search option is set, so the editor does
            // not take it.
            QKeyEvent again(QEvent::KeyPress, key, mods);
            QCoreApplication::sendEvent(grid_, &again);
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}
