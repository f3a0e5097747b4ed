/*
 * Draws and drives the grid's two headers: a horizontal title header that paints plain or grouped
 * multi-line titles, sort markers and pressed title buttons, and a vertical indicator header that
 * marks the current record. While the view is scrolled, the frozen columns' titles are painted a
 * second time over the band at their unscrolled positions. Mouse points over that band are moved
 * by the scroll offset (bandShift, frozenAware), so QHeaderView's own hit tests, drags and clicks
 * land on the frozen column drawn there. A press fixes that shift for the whole drag. Sizing that
 * the header cannot do itself is tracked here from press to release in sizing_, sizingFrom_ and
 * sizingWidth_.
 */
#include "grid/gridheaders.h"

#include "grid/dbgridqv.h"
#include "grid/gridtext.h"

#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QStyle>
#include <QToolTip>

#include <cstdlib>

namespace {
const QColor kSilver(192, 192, 192);
const QColor kGray(128, 128, 128);
} // namespace

// The white highlight stops one pixel short of the far corners, so the bottom and right lines
// drawn last own those corners; save and restore leave the caller's pen as it was.
void PaintFixedCellFrame(QPainter& p, const QRect& r, bool flat) {
    p.save();
    if (!flat) {
        p.setPen(Qt::white);
        p.drawLine(r.topLeft(), QPoint(r.right() - 1, r.top()));
        p.drawLine(r.topLeft(), QPoint(r.left(), r.bottom() - 1));
    }
    p.setPen(flat ? kGray : QColor(Qt::black));
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
    p.restore();
}

// Same light edges as a raised fixed cell, but the shadow is always gray rather than black.
void PaintRaisedCellFrame(QPainter& p, const QRect& r) {
    p.save();
    p.setPen(Qt::white);
    p.drawLine(r.topLeft(), QPoint(r.right() - 1, r.top()));
    p.drawLine(r.topLeft(), QPoint(r.left(), r.bottom() - 1));
    p.setPen(kGray);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
    p.restore();
}

// ---- title header -------------------------------------------------------------------------------

TGridTitleHeader::TGridTitleHeader(TDBGridQv* grid) : QHeaderView(Qt::Horizontal, grid), grid_(grid) {
    setSectionsClickable(true);
    setHighlightSections(false);
    // A zero minimum lets live sizing in mouseMoveEvent take a column down to nothing, since it
    // clamps to minimumSectionSize().
    setMinimumSectionSize(0);
    setDefaultAlignment(Qt::AlignCenter);
}

QSize TGridTitleHeader::sizeHint() const {
    QSize s = QHeaderView::sizeHint();
    s.setHeight(grid_->TitleRowHeight());
    return s;
}

// The host chain's loop stops at the node whose Host is null, so the root's own height is never
// added: a node under group G under root R gets top = G.Height.
QRect TGridTitleHeader::NodeRect(const THeadTreeNode* node, bool unscrolled) const {
    // x: the shown columns below the node; y: the heights of its hosts above.
    // Scrolled columns may start left of the view: positions can be negative.
    bool found = false;
    int left = 0, right = 0;
    std::vector<const THeadTreeNode*> stack{node};
    while (!stack.empty()) {
        const THeadTreeNode* n = stack.back();
        stack.pop_back();
        if (n->Column) {
            const int i = n->Column->Index();
            // Hidden sections, and columns the header does not hold, add nothing; a node with none
            // of them yields an empty rectangle.
            if (i < 0 || isSectionHidden(i) || i >= count()) continue;
            const int x = unscrolled ? grid_->UnscrolledX(i) : sectionViewportPosition(i);
            left = found ? std::min(left, x) : x;
            right = found ? std::max(right, x + sectionSize(i) - 1) : x + sectionSize(i) - 1;
            found = true;
        }
        for (const THeadTreeNode* c : n->Children())
            stack.push_back(c);
    }
    if (!found || right < left) return {};
    int top = 0;
    for (const THeadTreeNode* h = node->Host; h && h->Host; h = h->Host)
        top += h->Height;
    return QRect(left, top, right - left + 1, node->Height);
}

// Reserves `room` pixels at the right of textRect for the marker and, when more than one column is
// sort-marked and this one has a positive SortIndex, its number in the small font. The arrow's
// right edge stands 2 pixels left of the number: with textRect.right() 100 and a number 6 wide,
// the arrow spans 84 to 92.
void TGridTitleHeader::paintSortMarker(QPainter& p, QRect& textRect, int column) {
    const TColumnQv* c = grid_->Columns()->GetColumn(column);
    const TSortMarkerEh marker = c->Title()->SortMarker();
    const int room = c->Title()->SortMarkRoom();
    if (marker == smNoneEh || room <= 0) return;
    const bool numbered = grid_->Columns()->SortMarkedColumns().size() > 1 && c->Title()->SortIndex() > 0;
    const QString number = numbered ? QString::number(c->Title()->SortIndex()) : QString();
    const QFont small = SortIndexFont();
    const int numberWidth = numbered ? QFontMetrics(small).horizontalAdvance(number) : 0;
    const int right = textRect.right() - 2 - numberWidth;
    const int cy = textRect.center().y();
    p.save();
    // A narrow title keeps the index and gives up the arrow.
    if (room >= 16) {
        QPolygon arrow;
        if (marker == smDownEh)
            arrow << QPoint(right - 8, cy - 3) << QPoint(right, cy - 3) << QPoint(right - 4, cy + 2);
        else
            arrow << QPoint(right - 8, cy + 2) << QPoint(right, cy + 2) << QPoint(right - 4, cy - 3);
        p.setPen(kGray);
        p.setBrush(kGray);
        p.drawPolygon(arrow);
    }
    if (numbered) {
        p.setFont(small);
        p.setPen(Qt::black);
        p.drawText(QRect(textRect.right() - numberWidth - 1, textRect.top(), numberWidth + 1, textRect.height()),
                   Qt::AlignVCenter, number);
    }
    p.restore();
    // The caption then ends before the marker's room, whether or not the arrow was drawn.
    textRect.setRight(textRect.right() - room);
}

void TGridTitleHeader::paintTitle(QPainter& p, const QRect& cell, const QString& text, int column, bool grouped) {
    p.fillRect(cell, grid_->FixedColor());
    PaintFixedCellFrame(p, cell, !grid_->Cell3D(dghFixed3D));
    QRect textRect = cell.adjusted(2, 1, -2, -1);
    // Group cells pass column -1, so only a leaf title can be drawn pressed.
    if (column >= 0 && column == PressedTitle()) {
        // A held title button: its inner edge sunk, its content one pixel down and right.
        p.save();
        p.setPen(kGray);
        p.drawLine(cell.topLeft(), QPoint(cell.right() - 1, cell.top()));
        p.drawLine(cell.topLeft(), QPoint(cell.left(), cell.bottom() - 1));
        p.restore();
        textRect.translate(1, 1);
    }
    if (column >= 0) paintSortMarker(p, textRect, column);
    const TColumnQv* c = column >= 0 ? grid_->Columns()->GetColumn(column) : nullptr;
    const bool vertical = c && c->Title()->Orientation() == tohVertical;
    // A money column's title is left out when its money lines are drawn in a vertical title.
    if (c && vertical && grid_->CurrencyNeedPaintHead() && grid_->CurrencyDraw() && c->IsCurrency() &&
        grid_->UseMultiTitle())
        return;
    p.save();
    p.setFont(grid_->TitleFont());
    p.setPen(palette().color(QPalette::ButtonText));
    // Inside the frozen band's clip when drawn over it.
    p.setClipRect(cell.adjusted(1, 1, -1, -1), p.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    // A title picture stands at the text's leading side, the text beside it.
    const QPixmap image = grid_->TitleImage(c);
    if (!image.isNull()) {
        p.drawPixmap(textRect.left(), textRect.top() + (textRect.height() - image.height()) / 2, image);
        textRect.setLeft(textRect.left() + image.width() + 2);
    }
    const QFontMetrics fm(grid_->TitleFont());
    if (vertical) {
        // From bottom to top, placed across the cell by the title's alignment.
        p.translate(textRect.left(), textRect.bottom() + 1);
        p.rotate(-90);
        const TAlignment a = qvgrid::MirroredAlignment(c->Title()->Alignment(), isRightToLeft());
        const Qt::Alignment across = a == taRightJustify ? Qt::AlignBottom : a == taCenter ? Qt::AlignVCenter : Qt::AlignTop;
        p.drawText(QRect(1, 0, textRect.height() - 1, textRect.width()), int(Qt::AlignLeft | across) | Qt::TextSingleLine,
                   text);
    } else if (grouped || grid_->TitleHeight() > 0 || grid_->TitleLines() > 0) {
        const Qt::Alignment align = grouped ? Qt::AlignHCenter : qvgrid::HorizontalAlignment(c ? c->Title()->Alignment() : taCenter, isRightToLeft());
        p.drawText(textRect, int(align | Qt::AlignVCenter) | Qt::TextWordWrap, text);
    } else {
        // A single-line title is cut to fit with dots and set one pixel below the top.
        const QString shown = qvgrid::ShortenWithDots(text, fm, textRect.width());
        const Qt::Alignment align = qvgrid::HorizontalAlignment(c ? c->Title()->Alignment() : taLeftJustify, isRightToLeft());
        p.drawText(textRect.adjusted(0, 1, 0, 0), int(align | Qt::AlignTop) | Qt::TextSingleLine, shown);
    }
    p.restore();
}

void TGridTitleHeader::paintTitles(QPainter& p, bool unscrolled) {
    const TDBGridColumnsQv* cols = grid_->Columns();
    // Cells wholly outside 0..limit are skipped; for the left-to-right frozen band the limit is
    // the band's width.
    const int limit = unscrolled && !isRightToLeft() ? grid_->FrozenWidth() : viewport()->width();
    if (grid_->UseMultiTitle() && grid_->TitleTree()->Child) {
        // Every tree node is painted at its NodeRect. Drawn is set during this pass only, and the
        // second visit clears it on every node, so the next paint starts clear.
        grid_->TitleTree()->VisitAll([&](THeadTreeNode* node) {
            const QRect r = NodeRect(node, unscrolled);
            if (r.isEmpty() || r.right() < 0 || r.left() > limit) return;
            paintTitle(p, r, node->Text, node->Column ? node->Column->Index() : -1, true);
            node->Drawn = true;
        });
        grid_->TitleTree()->VisitAll([](THeadTreeNode* node) { node->Drawn = false; });
        return;
    }
    // Bounded by both the header's sections and the grid's columns, whichever count is smaller.
    for (int i = 0; i < count() && i < cols->Count(); ++i) {
        if (isSectionHidden(i)) continue;
        const QRect r(unscrolled ? grid_->UnscrolledX(i) : sectionViewportPosition(i), 0, sectionSize(i), height());
        if (r.right() < 0 || r.left() > limit) continue;
        paintTitle(p, r, cols->GetColumn(i)->Title()->Caption(), i, false);
    }
}

void TGridTitleHeader::paintEvent(QPaintEvent*) {
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), grid_->Color());
    paintTitles(p, false);
    const int band = grid_->FrozenWidth();
    // At offset 0 the unscrolled positions equal the scrolled ones, so a second pass would draw
    // the same cells again.
    if (band > 0 && offset() > 0) {
        // The frozen columns' titles (and their group cells, cut at the band's edge) over the scrolled ones.
        const QRect bandRect = grid_->FrozenBand(height());
        p.setClipRect(bandRect);
        p.fillRect(bandRect, grid_->Color());
        paintTitles(p, true);
    }
}

// A point over the band maps to where the header keeps the frozen column now. With offset 50, a
// left-to-right click at x = 20 is looked up at -30, left of the view, where that scrolled column
// lies.
int TGridTitleHeader::bandShift(int x) const {
    if (offset() <= 0 || !grid_->InFrozenBand(x)) return 0;
    return isRightToLeft() ? offset() : -offset();
}

int TGridTitleHeader::ColumnAt(const QPoint& at) const {
    return logicalIndexAt(at + QPoint(bandShift(at.x()), 0));
}

int TGridTitleHeader::frozenBorderAt(int x) const {
    // Only section 0's resize mode is checked, and it stands for all the frozen columns.
    if (offset() <= 0 || sectionResizeMode(0) != Interactive) return -1;
    const int grip = style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, this);
    for (int i = 0; i < grid_->FrozenColumnCount(); ++i) {
        if (isSectionHidden(i)) continue;
        // The border at the column's end: its right side, its left one with right-to-left reading.
        const int edge = isRightToLeft() ? grid_->UnscrolledX(i) : grid_->UnscrolledX(i) + sectionSize(i);
        if (std::abs(x - edge) < grip) return i;
    }
    return -1;
}

// Frozen borders win. A scrolled border lying under the band is ignored, because the frozen titles
// cover it there.
int TGridTitleHeader::borderAt(int x) const {
    const int frozen = frozenBorderAt(x);
    if (frozen >= 0) return frozen;
    const int grip = style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, this);
    for (int i = 0; i < count(); ++i) {
        if (isSectionHidden(i) || sectionResizeMode(i) != Interactive) continue;
        const int pos = sectionViewportPosition(i);
        const int edge = isRightToLeft() ? pos : pos + sectionSize(i);
        if (std::abs(x - edge) < grip && !grid_->InFrozenBand(x)) return i;
    }
    return -1;
}

void TGridTitleHeader::showSizingLine(int x) {
    if (!sizingLine_) {
        // Over the titles and the rows, drawn by the grid's own child.
        sizingLine_ = new QWidget(grid_);
        sizingLine_->setObjectName(QStringLiteral("sizingLine"));
        sizingLine_->setAttribute(Qt::WA_TransparentForMouseEvents);
        sizingLine_->setAutoFillBackground(true);
        QPalette pal = sizingLine_->palette();
        pal.setColor(QPalette::Window, Qt::black);
        sizingLine_->setPalette(pal);
    }
    const QPoint at = viewport()->mapTo(grid_, QPoint(x, 0));
    sizingLine_->setGeometry(at.x(), at.y(), 1, grid_->viewport()->geometry().bottom() - at.y());
    sizingLine_->show();
    sizingLine_->raise();
}

QMouseEvent TGridTitleHeader::frozenAware(const QMouseEvent& event) {
    // Only the local position moves; the scene and global positions are copied unchanged.
    QPointF at = event.position();
    // A press decides for the whole drag: sizing a frozen title goes on
    // beyond the band's edge in the band's own positions.
    if (event.type() == QEvent::MouseButtonPress || event.type() == QEvent::MouseButtonDblClick)
        pressShift_ = bandShift(at.toPoint().x());
    // During a drag or at release the press's shift is kept, so a frozen border dragged out of the
    // band keeps being measured in the band's positions.
    const bool dragging = event.type() == QEvent::MouseButtonRelease || event.buttons() != Qt::NoButton;
    at.rx() += dragging ? pressShift_ : bandShift(at.toPoint().x());
    return QMouseEvent(event.type(), at, event.scenePosition(), event.globalPosition(), event.button(), event.buttons(),
                       event.modifiers(), event.pointingDevice());
}

// With grouped titles the leaf sits at the header's bottom, its own height tall; otherwise the
// cell spans the whole header height.
QRect TGridTitleHeader::titleCell(int column, QString* text) const {
    const auto& leaves = grid_->TitleLeaves();
    const QHeaderView* self = this;
    const int x = grid_->ColumnViewportX(column);
    if (grid_->UseMultiTitle() && std::size_t(column) < leaves.size()) {
        const THeadTreeNode* leaf = leaves[std::size_t(column)];
        if (text) *text = leaf->Text;
        return QRect(x, height() - leaf->Height, self->sectionSize(column), leaf->Height);
    }
    if (text) *text = grid_->Columns()->GetColumn(column)->Title()->Caption();
    return QRect(x, 0, self->sectionSize(column), height());
}

bool TGridTitleHeader::viewportEvent(QEvent* event) {
    if (event->type() != QEvent::ToolTip) return QHeaderView::viewportEvent(event);
    auto* help = static_cast<QHelpEvent*>(event);
    QPoint at = help->pos();
    // Shifted the same way as a click, so the tooltip belongs to the frozen column drawn over the
    // band.
    at.rx() += bandShift(at.x());
    const int column = logicalIndexAt(at);
    if (column < 0 || column >= grid_->Columns()->Count()) {
        QToolTip::hideText();
        return true;
    }
    const TColumnTitleQv* title = grid_->Columns()->GetColumn(column)->Title();
    QString text;
    const QRect cell = titleCell(column, &text);
    // A hint of the form "short|long" shows its short part.
    const QString hint = title->Hint.section(QLatin1Char('|'), 0, 0);
    if (!hint.isEmpty())
        QToolTip::showText(help->globalPos(), hint, viewport(), cell);
    else if (title->ToolTips && cell.contains(help->pos()) &&
             qvgrid::TextOverflowsCell(QFontMetrics(grid_->TitleFont()), 4, 0, grid_->UseMultiTitle(), cell.size(), text))
        QToolTip::showText(help->globalPos(), text, viewport(), cell);
    else
        QToolTip::hideText();
    // The event is consumed in every case, so the header shows no tooltip of its own.
    return true;
}

void TGridTitleHeader::mouseMoveEvent(QMouseEvent* event) {
    const int x = event->position().toPoint().x();
    if (sizing_ >= 0) {
        // delta is positive when the border moves away from the column's start, mirrored for
        // right-to-left. The line never goes closer than one pixel past the start: at width 40, a
        // drag of -60 becomes -39.
        const int delta = isRightToLeft() ? sizingFrom_ - x : x - sizingFrom_;
        if (lineSizing_)
            showSizingLine(sizingFrom_ + (isRightToLeft() ? -1 : 1) * std::max(delta, 1 - sizingWidth_));
        else
            resizeSection(sizing_, std::max(minimumSectionSize(), sizingWidth_ + delta));
        // The header never sees a drag that is sizing here, so it cannot size or move anything as
        // well.
        return;
    }
    // The header's own cursor logic works from the scrolled positions, so the split cursor over a
    // frozen border is set here.
    if (event->buttons() == Qt::NoButton && frozenBorderAt(x) >= 0) {
        viewport()->setCursor(Qt::SplitHCursor);
        return;
    }
    // Elsewhere over the band the cursor goes back to the default, so a split cursor set at a
    // frozen border does not stay.
    if (event->buttons() == Qt::NoButton && bandShift(x) != 0) viewport()->unsetCursor();
    if (pressedButton_ >= 0 && sectionsMovable() &&
        std::abs(x - pressedFrom_) >= QApplication::startDragDistance()) {
        // The header takes this far a move as dragging the title to a new
        // place, and a drag ends in no click: the button comes up for good.
        pressedButton_ = -1;
        pressedInside_ = false;
        viewport()->update();
    }
    // The unshifted point is used, in the same coordinates as titleCell.
    if (event->buttons() & Qt::LeftButton) trackPressedButton(event->position().toPoint());
    QMouseEvent moved = frozenAware(*event);
    QHeaderView::mouseMoveEvent(&moved);
}

void TGridTitleHeader::mouseDoubleClickEvent(QMouseEvent* event) {
    QMouseEvent moved = frozenAware(*event);
    QHeaderView::mouseDoubleClickEvent(&moved);
}

void TGridTitleHeader::mousePressEvent(QMouseEvent* original) {
    if (original->button() == Qt::LeftButton) {
        const int x = original->position().toPoint().x();
        // With dghTraceColSizing the header sizes the scrolled borders live on its own, so only
        // frozen borders are taken here; without it, every border is sized by the line.
        lineSizing_ = !grid_->HasOptionEh(dghTraceColSizing);
        // Live sizing of the scrolled columns is the header's own.
        sizing_ = lineSizing_ ? borderAt(x) : frozenBorderAt(x);
        if (sizing_ >= 0) {
            sizingFrom_ = x;
            sizingWidth_ = sectionSize(sizing_);
            if (lineSizing_) showSizingLine(x);
            // Returning before the base class keeps the header from also starting a sizing, move
            // or selection on this press.
            return;
        }
    }
    QMouseEvent moved = frozenAware(*original);
    QMouseEvent* event = &moved;
    pressInGroup_ = false;
    if (grid_->UseMultiTitle()) {
        const int i = logicalIndexAt(event->position().toPoint());
        const auto& leaves = grid_->TitleLeaves();
        if (i >= 0 && std::size_t(i) < leaves.size())
            pressInGroup_ = event->position().y() < height() - leaves[std::size_t(i)]->Height;
    }
    pressedButton_ = -1;
    pressedInside_ = false;
    const int column = logicalIndexAt(event->position().toPoint());
    if (original->button() == Qt::LeftButton && !pressInGroup_ && column >= 0 && column < grid_->Columns()->Count() &&
        grid_->Columns()->GetColumn(column)->Title()->TitleButton()) {
        // Not on a sizing border.
        const QRect cell = titleCell(column, nullptr);
        const int grip = sectionResizeMode(column) == Interactive
                             ? style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, this)
                             : 0;
        const int x = original->position().toPoint().x();
        // The grip margin is kept clear at both sides, so a press at a sizing border does not
        // press the button.
        if (x >= cell.left() + grip && x <= cell.right() - grip) {
            pressedButton_ = column;
            pressedFrom_ = x;
            trackPressedButton(original->position().toPoint());
        }
    }
    QHeaderView::mousePressEvent(event);
}

// Repaints only when the pointer crosses the button's edge; the button is drawn pressed only while
// the pointer is inside it.
void TGridTitleHeader::trackPressedButton(const QPoint& at) {
    const bool inside = pressedButton_ >= 0 && titleCell(pressedButton_, nullptr).contains(at);
    if (inside == pressedInside_) return;
    pressedInside_ = inside;
    viewport()->update();
}

void TGridTitleHeader::mouseReleaseEvent(QMouseEvent* original) {
    // The button is let go on every release, whatever else the release does.
    if (pressedButton_ >= 0) {
        pressedButton_ = -1;
        pressedInside_ = false;
        viewport()->update();
    }
    if (sizing_ >= 0) {
        if (lineSizing_) {
            if (sizingLine_) sizingLine_->hide();
            // The border goes where the mouse was let go, the column at least 2 pixels wide.
            const int x = original->position().toPoint().x();
            // Width follows the release point: from 100 with width 40, a release at 70 gives 10,
            // while one at 61 gives 1 and leaves the column as it was. Live sizing already applied
            // its width during the moves.
            const int width = sizingWidth_ + (isRightToLeft() ? sizingFrom_ - x : x - sizingFrom_);
            if (width > 1) resizeSection(sizing_, width);
        }
        sizing_ = -1;
        return;
    }
    QMouseEvent moved = frozenAware(*original);
    QMouseEvent* event = &moved;
    if (pressInGroup_) {
        // Only the leaf part of a grouped title is the column's button.
        const bool clickable = sectionsClickable();
        // QHeaderView reports a section click only while sections are clickable. Turning that off
        // for this one release keeps a group-cell press from counting as a click on the leaf
        // column.
        setSectionsClickable(false);
        QHeaderView::mouseReleaseEvent(event);
        setSectionsClickable(clickable);
        pressInGroup_ = false;
        return;
    }
    QHeaderView::mouseReleaseEvent(event);
}

// ---- indicator header ------------------------------------------------------------------------------

TGridIndicatorHeader::TGridIndicatorHeader(TDBGridQv* grid) : QHeaderView(Qt::Vertical, grid), grid_(grid) {
    // Rows are all one fixed size and the column is 11 pixels wide; the indicator only shows
    // state, so it takes no clicks.
    setSectionResizeMode(QHeaderView::Fixed);
    setMinimumSectionSize(1);
    setFixedWidth(IndicatorWidth);
    setHighlightSections(false);
    setSectionsClickable(false);
}

QSize TGridIndicatorHeader::sizeHint() const {
    return QSize(IndicatorWidth, QHeaderView::sizeHint().height());
}

void TGridIndicatorHeader::PaintIndicator(QPainter& p, const QRect& cell, int state) {
    p.save();
    // Antialiasing is off so the one-pixel strokes stay sharp. Each mark stands 2 pixels in from
    // the right edge, centred vertically; any state other than 1 to 3 draws the arrow.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::black);
    p.setBrush(Qt::black);
    const int cy = cell.center().y();
    const int right = cell.right() - 2;
    if (state == 1) { // editing: an I-beam
        p.drawLine(right - 2, cy - 4, right - 2, cy + 4);
        p.drawLine(right - 4, cy - 4, right, cy - 4);
        p.drawLine(right - 4, cy + 4, right, cy + 4);
    } else if (state == 2) { // inserting: a star
        p.drawLine(right - 6, cy, right, cy);
        p.drawLine(right - 3, cy - 3, right - 3, cy + 3);
        p.drawLine(right - 5, cy - 2, right - 1, cy + 2);
        p.drawLine(right - 5, cy + 2, right - 1, cy - 2);
    } else if (state == 3) { // an incremental search: a small yellow box
        p.setBrush(QColor(255, 255, 0));
        p.drawRect(QRect(right - 6, cy - 3, 6, 6));
    } else { // browsing: an arrow
        QPolygon arrow;
        arrow << QPoint(right - 4, cy - 4) << QPoint(right, cy) << QPoint(right - 4, cy + 4);
        p.drawPolygon(arrow);
    }
    p.restore();
}

void TGridIndicatorHeader::paintEvent(QPaintEvent* event) {
    // The space below the last row is the filler: the grid's colour.
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), grid_->Color());
    // The painter has to end before the base class opens its own on the same viewport, since a
    // paint device allows one active painter at a time.
    p.end();
    QHeaderView::paintEvent(event);
}

void TGridIndicatorHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    painter->fillRect(rect, grid_->FixedColor());
    PaintFixedCellFrame(*painter, rect, !grid_->Cell3D(dghFixed3D));
    const qv::RecordSet* rs = grid_->DataSet();
    // recNo is 1-based and sections are 0-based, so only the current record's row gets a mark;
    // none is drawn without a data set or when the view is flagged empty.
    if (!rs || grid_->Data()->ViewEmptyFlag() || rs->recNo() - 1 != logicalIndex) return;
    // Edit is checked before insert, and both before incremental search.
    const int state = rs->state() == qv::EditState::Edit     ? 1
                      : rs->state() == qv::EditState::Insert ? 2
                      : grid_->InIncSearch()                 ? 3
                                                             : 0;
    PaintIndicator(*painter, rect, state);
}
