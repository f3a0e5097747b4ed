/*
 * Draws the strip below a grid's rows: an optional placeholder row, then the footer rows, each
 * split into cells that line up with the grid's columns and sit beside indicator cells. The
 * placeholder and footer row rectangles come from RowPitch and EmptyRowCount, and paintEvent and
 * the tooltip handler share them. Columns are drawn at their scrolled positions, and the frozen
 * ones are drawn again at unscrolled positions over that band. Only footer row 0 gets text, from
 * the grid's sums. Any handler of OnGetFooterParams can adjust each cell before it is drawn.
 */
#include "grid/gridfooterstrip.h"

#include "grid/dbgridqv.h"
#include "grid/griddelegate.h"
#include "grid/gridheaders.h"
#include "grid/gridtext.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

TGridFooterStrip::TGridFooterStrip(TDBGridQv* grid) : QWidget(grid), grid_(grid) {
    setAutoFillBackground(false);
}

QRect TGridFooterStrip::PlaceholderRect() const {
    // With no empty rows the placeholder rectangle is null.
    if (grid_->EmptyRowCount() <= 0) return {};
    return QRect(0, 1, width(), grid_->RowPitch());
}

QRect TGridFooterStrip::FooterRowRect(int row) const {
    const int pitch = grid_->RowPitch();
    // Rows start below the one-pixel top line and after any empty rows. Example: pitch 20 and one
    // empty row put footer row 1 at 1 + 20 + 20 = 41.
    const int top = 1 + grid_->EmptyRowCount() * pitch + row * pitch;
    return QRect(0, top, width(), pitch);
}

int TGridFooterStrip::ColumnAt(int x) const {
    return grid_->StripColumnAt(this, x);
}

bool TGridFooterStrip::event(QEvent* event) {
    if (event->type() != QEvent::ToolTip) return QWidget::event(event);
    auto* help = static_cast<QHelpEvent*>(event);
    const int column = ColumnAt(help->pos().x());
    for (int f = 0; column >= 0 && f < grid_->FooterRowCount(); ++f) {
        const QRect row = FooterRowRect(f);
        // Only the footer row under the pointer is looked at; the other rows are skipped.
        if (help->pos().y() < row.top() || help->pos().y() > row.bottom()) continue;
        TColumnQv* c = grid_->Columns()->GetColumn(column);
        // Only row 0 carries a text, so the other rows never get a tooltip.
        const QString text = f == 0 ? grid_->FooterText(f, c) : QString();
        const QRect cell(help->pos().x(), row.top(), grid_->horizontalHeader()->sectionSize(column), row.height());
        // A tip appears only when the footer allows it and the text does not fit the column's
        // width.
        if (c->FooterOfRow(f)->ToolTips && !text.isEmpty() &&
            qvgrid::TextOverflowsCell(QFontMetrics(grid_->FooterFont()), 2, 0, false, cell.size(), text)) {
            QToolTip::showText(help->globalPos(), text, this);
            return true;
        }
    }
    QToolTip::hideText();
    // Tooltip events are always consumed; without a tip, any earlier one is hidden.
    return true;
}

void TGridFooterStrip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Right of the last column the grid's own colour shows, as beside the rows.
    p.fillRect(rect(), grid_->Color());
    // The line that closes the data area above the strip.
    p.setPen(QColor(128, 128, 128));
    p.drawLine(0, 0, width() - 1, 0);

    const int indicator = !grid_->IndicatorHeader()->isHidden() ? grid_->IndicatorHeader()->width() : 0;
    // With right-to-left reading the indicator cells stand at the right edge.
    const bool rtl = grid_->isRightToLeft();
    const int dataLeft = rtl ? 0 : indicator;
    const int indicatorLeft = rtl ? width() - indicator : 0;
    const QHeaderView* header = grid_->horizontalHeader();
    TDBGridColumnsQv* cols = grid_->Columns();
    TDBGridQvDelegate* delegate = grid_->CellDelegate();
    const bool viewEmpty = grid_->Data()->ViewEmptyFlag() || grid_->Data()->IsViewEmpty();

    // Set only for the second pass, which places the frozen columns at their unscrolled positions.
    bool unscrolled = false;
    auto columnRect = [&](int i, const QRect& row) {
        const int x = unscrolled ? grid_->UnscrolledX(i) : header->sectionViewportPosition(i);
        return QRect(dataLeft + x, row.top(), header->sectionSize(i), row.height());
    };
    auto indicatorCell = [&](const QRect& row) {
        const QRect cell(indicatorLeft, row.top(), indicator, row.height());
        p.fillRect(cell, grid_->FixedColor());
        PaintFixedCellFrame(p, cell, !grid_->Cell3D(dghFixed3D));
        return cell;
    };

    auto paintColumns = [&](int columns) {
        // The placeholder row: the chosen colour while it is current, else the button face.
        if (grid_->EmptyRowCount() > 0) {
            const QRect row = PlaceholderRect();
            const QColor fill = viewEmpty ? grid_->SelColColor() : palette().color(QPalette::Button);
            for (int i = 0; i < columns; ++i) {
                if (header->isSectionHidden(i)) continue;
                const QRect cell = columnRect(i, row);
                p.fillRect(cell, fill);
                delegate->PaintCellLines(p, cell, grid_->DataLineColor());
            }
        }
        // The footer rows: the sum row's texts in the first, the others plain.
        for (int f = 0; f < grid_->FooterRowCount(); ++f) {
            const QRect row = FooterRowRect(f);
            for (int i = 0; i < columns; ++i) {
                if (header->isSectionHidden(i)) continue;
                TColumnQv* c = cols->GetColumn(i);
                const QRect cell = columnRect(i, row);
                // Cells lying wholly outside the data area are skipped.
                if (cell.right() < dataLeft || cell.left() > dataLeft + width() - indicator) continue;
                const QRect inner = cell.adjusted(0, 0, -1, -1);
                TColCellParamsQv params;
                params.Column = c;
                params.Background = grid_->FooterColor();
                params.Font = grid_->FooterFont();
                params.Alignment = c->FooterOfRow(f)->Alignment();
                params.Text = f == 0 ? grid_->FooterText(f, c) : QString();
                // Connected handlers may change the colour, font, alignment or text before
                // drawing.
                Q_EMIT grid_->OnGetFooterParams(c, f, params);
                if (f == 0 && grid_->CurrencyDraw() && c->IsCurrency()) {
                    const QString raw = grid_->ControlsEnabled() ? grid_->FormatFooterValue(0, c) : QString();
                    // With HideZeros set, a sum of exactly "0" is drawn as blank. A text that does
                    // not parse is drawn as a default Currency value.
                    const QString text = raw == QLatin1String("0") && grid_->HideZeros() ? QString() : raw;
                    delegate->PaintMoneyCell(p, inner, *c, qvgrid::ParseAmountText(text).value_or(qv::Currency()),
                                             grid_->FooterColor());
                } else {
                    delegate->PaintTextCell(p, inner, params, c->FooterOfRow(f)->EndEllipsis,
                                            c->FooterOfRow(f)->WordWrap && grid_->MultiLineRows(),
                                            palette().color(QPalette::Text));
                }
                if (grid_->Cell3D(dghFooter3D)) PaintRaisedCellFrame(p, inner);
                delegate->PaintCellLines(p, cell, grid_->DataLineColor());
            }
        }
    };
    // Frozen columns are drawn again over the leading edge, where they stay while the others scroll.
    const int columns = std::min(cols->Count(), header->count());
    // The clip keeps the data cells out of the indicator's area.
    p.setClipRect(QRect(dataLeft, 0, width() - indicator, height()));
    paintColumns(columns);
    const int band = grid_->FrozenWidth();
    // The frozen columns need redrawing only once the header has scrolled; without scrolling the
    // first pass already has them in place.
    if (band > 0 && header->offset() > 0) {
        unscrolled = true;
        // The band starts one pixel down so the top line drawn earlier remains.
        const QRect frozen = grid_->FrozenBand(height() - 1).translated(dataLeft, 1);
        p.setClipRect(frozen);
        p.fillRect(frozen, grid_->Color());
        paintColumns(grid_->FrozenColumnCount());
    }
    p.setClipping(false);
    // The indicator cells are drawn after clipping is turned off. The placeholder's cell shows the
    // indicator mark only while the view is empty.
    if (indicator > 0) {
        if (grid_->EmptyRowCount() > 0) {
            const QRect cell = indicatorCell(PlaceholderRect());
            if (viewEmpty) TGridIndicatorHeader::PaintIndicator(p, cell, 0);
        }
        for (int f = 0; f < grid_->FooterRowCount(); ++f)
            indicatorCell(FooterRowRect(f));
    }
}
