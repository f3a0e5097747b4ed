#include "grid/gridfooterstrip.h"

#include "grid/dbgridqv.h"
#include "grid/griddelegate.h"
#include "grid/gridheaders.h"
#include "grid/gridtext.h"

#include <QPainter>

TGridFooterStrip::TGridFooterStrip(TDBGridQv* grid) : QWidget(grid), grid_(grid) {
    setAutoFillBackground(false);
}

QRect TGridFooterStrip::PlaceholderRect() const {
    if (grid_->EmptyRowCount() <= 0) return {};
    return QRect(0, 1, width(), grid_->RowPitch());
}

QRect TGridFooterStrip::FooterRowRect(int row) const {
    const int pitch = grid_->RowPitch();
    const int top = 1 + grid_->EmptyRowCount() * pitch + row * pitch;
    return QRect(0, top, width(), pitch);
}

void TGridFooterStrip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Right of the last column the grid's own colour shows, as beside the rows.
    p.fillRect(rect(), grid_->Color());
    // The line that closes the data area above the strip.
    p.setPen(QColor(128, 128, 128));
    p.drawLine(0, 0, width() - 1, 0);

    const int indicator = !grid_->IndicatorHeader()->isHidden() ? grid_->IndicatorHeader()->width() : 0;
    const QHeaderView* header = grid_->horizontalHeader();
    TDBGridColumnsQv* cols = grid_->Columns();
    TDBGridQvDelegate* delegate = grid_->CellDelegate();
    const bool viewEmpty = grid_->Data()->ViewEmptyFlag() || grid_->Data()->IsViewEmpty();

    auto columnRect = [&](int i, const QRect& row) {
        return QRect(indicator + header->sectionViewportPosition(i), row.top(), header->sectionSize(i), row.height());
    };
    auto indicatorCell = [&](const QRect& row) {
        const QRect cell(0, row.top(), indicator, row.height());
        p.fillRect(cell, grid_->FixedColor());
        p.setPen(grid_->Flat() ? QColor(128, 128, 128) : QColor(Qt::black));
        p.drawLine(cell.topRight(), cell.bottomRight());
        p.drawLine(cell.bottomLeft(), cell.bottomRight());
        return cell;
    };

    p.setClipRect(QRect(indicator, 0, width() - indicator, height()));
    // The placeholder row: the chosen colour while it is current, else the button face.
    if (grid_->EmptyRowCount() > 0) {
        const QRect row = PlaceholderRect();
        const QColor fill = viewEmpty ? grid_->SelColColor() : palette().color(QPalette::Button);
        for (int i = 0; i < cols->Count() && i < header->count(); ++i) {
            if (header->isSectionHidden(i)) continue;
            const QRect cell = columnRect(i, row);
            p.fillRect(cell, fill);
            delegate->PaintCellLines(p, cell, grid_->DataLineColor());
        }
    }
    // The footer rows: the sum row's texts in the first, the others plain.
    for (int f = 0; f < grid_->FooterRowCount(); ++f) {
        const QRect row = FooterRowRect(f);
        for (int i = 0; i < cols->Count() && i < header->count(); ++i) {
            if (header->isSectionHidden(i)) continue;
            TColumnQv* c = cols->GetColumn(i);
            const QRect cell = columnRect(i, row);
            if (cell.right() < indicator || cell.left() > width()) continue;
            const QRect inner = cell.adjusted(0, 0, -1, -1);
            TColCellParamsQv params;
            params.Column = c;
            params.Background = grid_->FooterColor();
            params.Font = grid_->FooterFont();
            params.Alignment = c->FooterOfRow(f)->Alignment();
            params.Text = f == 0 ? grid_->FooterText(f, c) : QString();
            Q_EMIT grid_->OnGetFooterParams(c, f, params);
            if (f == 0 && grid_->CurrencyDraw() && c->IsCurrency()) {
                const QString raw = grid_->ControlsEnabled() ? grid_->FormatFooterValue(0, c) : QString();
                const QString text = raw == QLatin1String("0") && grid_->HideZeros() ? QString() : raw;
                delegate->PaintMoneyCell(p, inner, *c, qvgrid::ParseAmountText(text).value_or(qv::Currency()),
                                         grid_->FooterColor());
            } else {
                delegate->PaintTextCell(p, inner, params, c->FooterOfRow(f)->EndEllipsis,
                                        c->FooterOfRow(f)->WordWrap && grid_->MultiLineRows(),
                                        palette().color(QPalette::Text));
            }
            delegate->PaintCellLines(p, cell, grid_->DataLineColor());
        }
    }
    p.setClipping(false);
    if (indicator > 0) {
        if (grid_->EmptyRowCount() > 0) {
            const QRect cell = indicatorCell(PlaceholderRect());
            if (viewEmpty) TGridIndicatorHeader::PaintIndicator(p, cell, 0);
        }
        for (int f = 0; f < grid_->FooterRowCount(); ++f)
            indicatorCell(FooterRowRect(f));
    }
}
