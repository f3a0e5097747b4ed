// The frozen columns of the list grid: the leading columns stay at the
// leading edge (the left, or the right with right-to-left reading) while the
// others scroll beneath them. The view lays every column out as usual; the
// frozen ones are drawn once more over that edge, and clicks and editors
// there belong to them.
#include "grid/dbgridqv.h"

#include "grid/griddelegate.h"
#include "grid/gridheaders.h"

#include <QAbstractButton>
#include <QEvent>
#include <QPainter>
#include <QScrollBar>

int TDBGridQv::FrozenColumnCount() const {
    if (frozenCols_ <= 0 || !model_) return 0;
    const QHeaderView* header = horizontalHeader();
    const int count = std::min(header->count(), Columns()->Count());
    int shown = 0, width = 0, i = 0;
    for (; i < count && shown < frozenCols_; ++i) {
        if (header->isSectionHidden(i)) continue;
        ++shown;
        width += header->sectionSize(i);
    }
    // A band as wide as the view would leave nothing to scroll.
    if (shown == 0 || width >= viewport()->width()) return 0;
    return i;
}

int TDBGridQv::FrozenWidth() const {
    const int n = FrozenColumnCount();
    const QHeaderView* header = horizontalHeader();
    int width = 0;
    for (int i = 0; i < n; ++i)
        if (!header->isSectionHidden(i)) width += header->sectionSize(i);
    return width;
}

QRect TDBGridQv::FrozenBand(int height) const {
    const int band = FrozenWidth();
    return QRect(isRightToLeft() ? viewport()->width() - band : 0, 0, band, height);
}

bool TDBGridQv::InFrozenBand(int x) const {
    const int band = FrozenWidth();
    if (band <= 0) return false;
    return isRightToLeft() ? x >= viewport()->width() - band && x < viewport()->width() : x >= 0 && x < band;
}

int TDBGridQv::UnscrolledX(int column) const {
    const QHeaderView* header = horizontalHeader();
    return isRightToLeft() ? viewport()->width() - header->sectionPosition(column) - header->sectionSize(column)
                           : header->sectionPosition(column);
}

int TDBGridQv::ColumnViewportX(int column) const {
    return IsFrozenColumn(column) ? UnscrolledX(column) : horizontalHeader()->sectionViewportPosition(column);
}

QModelIndex TDBGridQv::indexAt(const QPoint& point) const {
    if (InFrozenBand(point.x())) {
        const QHeaderView* header = horizontalHeader();
        const int row = rowAt(point.y());
        if (row < 0) return {};
        for (int i = 0; i < FrozenColumnCount(); ++i) {
            if (header->isSectionHidden(i)) continue;
            const int x = UnscrolledX(i);
            if (point.x() >= x && point.x() < x + header->sectionSize(i)) return model_->index(row, i);
        }
        return {};
    }
    return QTableView::indexAt(point);
}

QRect TDBGridQv::visualRect(const QModelIndex& index) const {
    QRect r = QTableView::visualRect(index);
    if (index.isValid() && IsFrozenColumn(index.column())) r.moveLeft(ColumnViewportX(index.column()));
    return r;
}

void TDBGridQv::scrollTo(const QModelIndex& index, ScrollHint hint) {
    QScrollBar* bar = horizontalScrollBar();
    const int before = bar->value();
    QTableView::scrollTo(index, hint);
    const int band = FrozenWidth();
    if (!index.isValid() || band <= 0) return;
    // A frozen column is always in sight; another one must come out from under the band.
    if (IsFrozenColumn(index.column())) {
        bar->setValue(before);
        return;
    }
    // Either way the bar's value falls by the part under the band.
    const QHeaderView* header = horizontalHeader();
    const int x = header->sectionViewportPosition(index.column());
    const int under = isRightToLeft() ? x + header->sectionSize(index.column()) - (viewport()->width() - band) : band - x;
    if (under > 0) bar->setValue(bar->value() - under);
}

void TDBGridQv::paintEvent(QPaintEvent* event) {
    QTableView::paintEvent(event);
    const int band = FrozenWidth();
    if (band <= 0 || horizontalHeader()->offset() == 0) return;
    QPainter p(viewport());
    const QRect bandRect = FrozenBand(viewport()->height());
    p.setClipRect(bandRect);
    p.fillRect(bandRect, Color());
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QHeaderView* header = horizontalHeader();
    const int rows = model_->rowCount();
    const int first = std::max(0, rowAt(0));
    int last = rowAt(viewport()->height() - 1);
    if (last < 0) last = rows - 1;
    const QModelIndex current = currentIndex();
    for (int row = first; row <= last && row < rows; ++row) {
        const int top = rowViewportPosition(row);
        const int height = rowHeight(row);
        for (int i = 0; i < FrozenColumnCount(); ++i) {
            if (header->isSectionHidden(i)) continue;
            const QModelIndex index = model_->index(row, i);
            QStyleOptionViewItem cell = option;
            cell.rect = QRect(UnscrolledX(i), top, header->sectionSize(i), height);
            if (selectionModel() && selectionModel()->isSelected(index)) cell.state |= QStyle::State_Selected;
            if (index == current && hasFocus()) cell.state |= QStyle::State_HasFocus;
            delegate_->paint(&p, cell, index);
        }
    }
}

void TDBGridQv::setTitleImages(const QList<QPixmap>& images) {
    titleImages_ = images;
    ApplyLayout();
}

QPixmap TDBGridQv::TitleImage(const TColumnQv* column) const {
    const int i = column ? column->Title()->ImageIndex : -1;
    return i >= 0 && i < titleImages_.size() ? titleImages_.at(i) : QPixmap();
}

// ---- the corner bitmap ----------------------------------------------------------------------------

QPixmap TDBGridQv::CornerBitmap() {
    // A small grid of three rows under a title bar, 6 by 11 pixels.
    QImage image(6, 11, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    const QRgb dark = qRgb(64, 64, 64);
    for (int x = 0; x < 6; ++x)
        for (int y : {0, 1, 4, 7, 10})
            image.setPixel(x, y, dark);
    for (int y = 0; y < 11; ++y) {
        image.setPixel(0, y, dark);
        image.setPixel(5, y, dark);
    }
    return QPixmap::fromImage(image);
}

namespace {
// Paints the top-left corner cell as the headers paint theirs, with the
// corner bitmap at (2, 2) while ShowBmp is on and the indicator is shown.
class TGridCornerPainter : public QObject {
public:
    explicit TGridCornerPainter(TDBGridQv* grid) : QObject(grid), grid_(grid) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint) return false;
        auto* corner = static_cast<QWidget*>(watched);
        QPainter p(corner);
        const QRect r = corner->rect();
        p.fillRect(r, grid_->FixedColor());
        PaintFixedCellFrame(p, r, !grid_->Cell3D(dghFixed3D));
        if (grid_->ShowBmp() && grid_->HasOption(dgIndicator)) p.drawPixmap(2, 2, TDBGridQv::CornerBitmap());
        return true;
    }

private:
    TDBGridQv* grid_;
};
} // namespace

QWidget* TDBGridQv::CornerCell() const {
    return findChild<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly);
}

void TDBGridQv::installCornerPainter() {
    if (QWidget* corner = CornerCell()) corner->installEventFilter(new TGridCornerPainter(this));
}
