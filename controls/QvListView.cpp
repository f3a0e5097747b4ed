/*
 * Draws the list's header itself and sorts the rows when a header section is clicked.
 * TQvListViewHeader paints each section face with the style, then the caption in the list's header
 * font. On the sort column, while sorting is enabled, it also draws a bevelled triangle. It reads
 * the sort column, direction and font from the list on every paint, so the list's setters only
 * repaint the header viewport. A click reaches ColumnClick, which updates the column or direction
 * and calls SortRows to reorder the top-level items, keeping the current item and the selection.
 * Before the tree view paints the rows, a custom-draw handler gets the client area; without one,
 * the picture is tiled.
 */
#include "controls/QvListView.h"

#include "controls/xSPbPrc.h"
#include "core/text/textorder.h"

#include <QPaintEvent>
#include <QPainter>
#include <QStyleOptionHeader>
#include <algorithm>
#include <vector>

// ---- TQvListViewHeader ----------------------------------------------------------

TQvListViewHeader::TQvListViewHeader(TQvListView* list) : QHeaderView(Qt::Horizontal, list), list_(list) {
    setSectionsClickable(true);
    setSortIndicatorShown(false);
    setHighlightSections(false);
}

void TQvListViewHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    if (!rect.isValid()) return;
    painter->save();
    // The section's face as the style draws it, without its text.
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    opt.rect = rect;
    opt.section = logicalIndex;
    opt.state |= QStyle::State_Raised;
    if (isEnabled()) opt.state |= QStyle::State_Enabled;
    style()->drawControl(QStyle::CE_HeaderSection, &opt, painter, this);

    const QString caption = list_->headerItem() ? list_->headerItem()->text(logicalIndex) : QString();
    painter->setFont(list_->HeaderFont());
    painter->setPen(palette().color(QPalette::ButtonText));
    const QFontMetrics fm(list_->HeaderFont());
    const int l = rect.left();
    // The caption sits 6 pixels in, with its baseline at the section's top + 2 + ascent, so it
    // keeps to the top of a taller section.
    painter->drawText(QPoint(l + 6, rect.top() + 2 + fm.ascent()), caption);

    if (list_->SortEnabled() && logicalIndex == list_->SortColumn()) {
        const int tw = fm.horizontalAdvance(caption);
        // The arrow is 8 pixels wide and starts 15 pixels after the caption: a 40-pixel caption at
        // left 0 gives x1 55, tip 59, x2 63. It spans the section's height less 5 pixels at top
        // and bottom.
        const int x1 = l + tw + 15, tip = l + tw + 19, x2 = l + tw + 23;
        const int top = rect.top() + 5, bottom = rect.bottom() - 5;
        const QPen light(palette().color(QPalette::Light));
        const QPen shadow(palette().color(QPalette::Dark));
        // Ascending points the tip up, lit on the base and left edge; descending points it down,
        // shadowed on the top and left edge.
        if (list_->SortDirection()) {
            painter->setPen(light);
            painter->drawLine(x1, bottom, x2, bottom);
            painter->drawLine(x1, bottom, tip, top);
            painter->setPen(shadow);
            painter->drawLine(tip, top, x2, bottom);
        } else {
            painter->setPen(shadow);
            painter->drawLine(x1, top, x2, top);
            painter->setPen(light);
            painter->drawLine(x2, top, tip, bottom);
            painter->setPen(shadow);
            painter->drawLine(tip, bottom, x1, top);
        }
    }
    painter->restore();
}

// ---- TQvListView ----------------------------------------------------------------

TQvListView::TQvListView(QWidget* parent) : QTreeWidget(parent) {
    setHeader(new TQvListViewHeader(this));
    // The tree view ties clickable sections to its own sorting, which stays off:
    // the rows are sorted here.
    header()->setSectionsClickable(true);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    // The header font is the list's font at construction; later changes to the list's font do not
    // carry over to it.
    headerFont_ = font();
    connect(header(), &QHeaderView::sectionClicked, this,
            [this](int column) { GuardedCall(this, [&] { ColumnClick(column); }); });
}

TQvListView::~TQvListView() = default;

QTreeWidgetItem* TQvListView::AddItem(const QString& caption, const QStringList& subItems) {
    // Built with the list as parent, the item is appended as a top-level row at once.
    auto* item = new QTreeWidgetItem(this);
    item->setText(0, caption);
    for (int i = 0; i < subItems.size(); ++i) item->setText(i + 1, subItems[i]);
    return item;
}

void TQvListView::SetSortEnabled(bool v) {
    sortEnabled_ = v;
    header()->viewport()->update();
}

void TQvListView::SetPicture(const QPixmap& picture) {
    picture_ = picture;
    viewport()->update();
}

void TQvListView::SetHeaderFont(const QFont& font) {
    headerFont_ = font;
    header()->viewport()->update();
}

// Example: a first click on column 2 keeps the direction false and sorts descending; a second
// click on column 2 flips to ascending.
void TQvListView::ColumnClick(int column) {
    if (!sortEnabled_) return;
    if (column == sortColumn_)
        sortDirection_ = !sortDirection_;
    else
        sortColumn_ = column;
    SortRows();
    header()->viewport()->update();
}

int TQvListView::CompareRows(const QTreeWidgetItem* a, const QTreeWidgetItem* b, int column) {
    return qv::compareText(a->text(column), b->text(column));
}

void TQvListView::SortRows() {
    // The current item and the selection are read before the rows are taken out, because taking
    // them out of the tree loses both.
    QTreeWidgetItem* current = currentItem();
    const QList<QTreeWidgetItem*> selected = selectedItems();
    std::vector<QTreeWidgetItem*> rows;
    rows.reserve(size_t(topLevelItemCount()));
    while (topLevelItemCount()) rows.push_back(takeTopLevelItem(topLevelItemCount() - 1));
    std::reverse(rows.begin(), rows.end());
    const int column = sortColumn_;
    const bool ascending = sortDirection_;
    std::stable_sort(rows.begin(), rows.end(), [&](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
        const int c = CompareRows(a, b, column);
        // Both branches use strict comparisons, so equal rows keep their order in either
        // direction.
        return ascending ? c < 0 : c > 0;
    });
    QList<QTreeWidgetItem*> list(rows.begin(), rows.end());
    addTopLevelItems(list);
    // NoUpdate moves the current item without replacing the selection, which the next line
    // restores.
    if (current) setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
    for (QTreeWidgetItem* item : selected) item->setSelected(true);
}

void TQvListView::setOnCustomDraw(TLVCustomDrawEvent e) {
    onCustomDraw_ = std::move(e);
    viewport()->update();
}

void TQvListView::drawBackground() {
    // A null picture leaves the viewport to the tree view's own background.
    if (picture_.isNull()) return;
    QPainter p(viewport());
    p.drawTiledPixmap(viewport()->rect(), picture_);
}

void TQvListView::paintEvent(QPaintEvent* e) {
    // The handler may clear defaultDraw to paint the whole client area itself. Without a handler,
    // the tiled picture goes first and the rows are painted over it.
    bool defaultDraw = true;
    GuardedCall(this, [&] {
        if (onCustomDraw_)
            onCustomDraw_(this, viewport()->rect(), defaultDraw);
        else
            drawBackground();
    });
    if (defaultDraw) QTreeWidget::paintEvent(e);
}
