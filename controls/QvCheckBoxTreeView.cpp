/*
 * Gives QTreeWidget a node API. TQvTreeNode is a QTreeWidgetItem that carries IDs, image indices
 * and a state index. TQvTreeNodes adds nodes and keeps a flat pre-order list, which it rebuilds
 * lazily after the model changes. TQvCustomTreeView draws icons and state images through
 * NodeDelegate, fits its column width once per batch of changes, and passes mouse, key and
 * selection events to std::function handlers. TQvCheckBoxTreeView paints check and radio images
 * from the style and can carry a check down to children and up to parents. BeginUpdate and
 * EndUpdate nest by count, so bulk work should sit between them.
 */
#include "controls/QvCheckBoxTreeView.h"

#include "controls/xSPbPrc.h"
#include "core/text/textorder.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolTip>
#include <algorithm>

namespace {

// The width of the state column in front of each row. The delegate, DisplayRect, StateIconRect and
// the state pixmaps all use it, so they must agree.
constexpr int StateImageSize = 16;
// The longest text an item's tool tip shows.
constexpr int ToolTipChars = 79;

// Items of any other type give nullptr, so every caller has to allow a null node.
TQvTreeNode* nodeOf(QTreeWidgetItem* item) {
    return item && item->type() == TQvTreeNode::NodeType ? static_cast<TQvTreeNode*>(item) : nullptr;
}

// Counts the item and all its descendants; a node with two leaf children gives 3.
int subtreeSize(const QTreeWidgetItem* item) {
    int n = 1;
    for (int i = 0; i < item->childCount(); ++i) n += subtreeSize(item->child(i));
    return n;
}

// Draws a node's state image in a column of its own in front of its icon and text.
class NodeDelegate : public QStyledItemDelegate {
public:
    explicit NodeDelegate(TQvCustomTreeView* tree) : QStyledItemDelegate(tree), tree_(tree) {}

    // Rows get wider by the state column, and at least as tall as it, only while the tree has
    // state images.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        if (tree_->HasStateImages()) {
            s.rwidth() += StateImageSize;
            s.setHeight(std::max(s.height(), StateImageSize));
        }
        return s;
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        if (!tree_->HasStateImages()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // The image is centred vertically: in a row 20 pixels high its top is 2 pixels below the
        // row's top.
        if (TQvTreeNode* node = nodeOf(tree_->itemFromIndex(index))) {
            const QPixmap pm = tree_->StateImage(node->GetStateIndex());
            if (!pm.isNull())
                painter->drawPixmap(option.rect.left(),
                                    option.rect.top() + (option.rect.height() - StateImageSize) / 2, pm);
        }
        // Icon and text are drawn 16 pixels further right so they don't cover the state image.
        QStyleOptionViewItem rest(option);
        rest.rect.setLeft(rest.rect.left() + StateImageSize);
        QStyledItemDelegate::paint(painter, rest, index);
    }

    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override {
        QStyleOptionViewItem rest(option);
        // The in-place editor moves over by the same amount, so it lies over the text and not over
        // the box.
        if (tree_->HasStateImages()) rest.rect.setLeft(rest.rect.left() + StateImageSize);
        QStyledItemDelegate::updateEditorGeometry(editor, rest, index);
    }

private:
    TQvCustomTreeView* tree_;
};

} // namespace

// ---- TQvTreeNode ----------------------------------------------------------------

TQvTreeNode::TQvTreeNode() : QTreeWidgetItem(NodeType) {
    // Editable is always set, but editing only starts through the edit triggers that SetReadOnly
    // chooses.
    setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemIsDragEnabled |
             Qt::ItemIsDropEnabled);
}

TQvTreeNode::~TQvTreeNode() = default;

TQvCustomTreeView* TQvTreeNode::TreeView() const {
    return qobject_cast<TQvCustomTreeView*>(treeWidget());
}

// With ShowCount the text becomes the caption with the count, e.g. "Orders(12)"; without it the
// count is only stored.
void TQvTreeNode::SetCount(int n) {
    count_ = n;
    if (ShowCount) SetText(QStringLiteral("%1(%2)").arg(caption_).arg(n));
}

// When the sort type covers text, a new text re-sorts the node's siblings; a top-level node
// re-sorts through the tree.
void TQvTreeNode::SetText(const QString& v) {
    setText(0, v);
    if (TQvCustomTreeView* tree = TreeView()) {
        const TSortType st = tree->SortType();
        if (st == stText || st == stBoth) {
            if (QTreeWidgetItem* p = parent())
                p->sortChildren(0, Qt::AscendingOrder);
            else
                tree->sortItems(0, Qt::AscendingOrder);
        }
    }
}

// Setting the same index returns early. Any other value emits dataChanged, which repaints the row
// and schedules a width fit.
void TQvTreeNode::SetImageIndex(int v) {
    if (imageIndex_ == v) return;
    imageIndex_ = v;
    emitDataChanged();
}

void TQvTreeNode::SetSelectedIndex(int v) {
    if (selectedIndex_ == v) return;
    selectedIndex_ = v;
    emitDataChanged();
}

// Every negative value is stored as -1, which means no state image.
void TQvTreeNode::SetStateIndex(int n) {
    stateIndex_ = n < 0 ? -1 : n;
    emitDataChanged();
}

TQvTreeNode* TQvTreeNode::GetParent() const {
    return nodeOf(parent());
}

// An index out of range throws. A child of another item type gives nullptr.
TQvTreeNode* TQvTreeNode::GetItem(int i) const {
    if (i < 0 || i >= childCount())
        throw ETreeViewError(QStringLiteral("List index out of bounds (%1)").arg(i));
    return nodeOf(child(i));
}

// Gives -1 for a node in no tree and with no parent.
int TQvTreeNode::GetIndex() const {
    if (QTreeWidgetItem* p = parent()) return p->indexOfChild(const_cast<TQvTreeNode*>(this));
    if (QTreeWidget* t = treeWidget()) return t->indexOfTopLevelItem(const_cast<TQvTreeNode*>(this));
    return -1;
}

// Top-level nodes are level 0, their children 1, and so on.
int TQvTreeNode::GetLevel() const {
    int level = 0;
    for (QTreeWidgetItem* p = parent(); p; p = p->parent()) ++level;
    return level;
}

// The node's position in the flat pre-order list, or -1 outside a tree.
int TQvTreeNode::GetAbsoluteIndex() const {
    TQvCustomTreeView* tree = TreeView();
    return tree ? tree->Items()->IndexOf(this) : -1;
}

TQvTreeNode* TQvTreeNode::GetFirstChild() const {
    return childCount() ? nodeOf(child(0)) : nullptr;
}

TQvTreeNode* TQvTreeNode::GetLastChild() const {
    return childCount() ? nodeOf(child(childCount() - 1)) : nullptr;
}

// Past the last sibling, child() and topLevelItem() give nullptr, so the last node has no next
// sibling.
TQvTreeNode* TQvTreeNode::GetNextSibling() const {
    const int i = GetIndex();
    if (i < 0) return nullptr;
    if (QTreeWidgetItem* p = parent()) return nodeOf(p->child(i + 1));
    return nodeOf(treeWidget()->topLevelItem(i + 1));
}

TQvTreeNode* TQvTreeNode::GetPrevSibling() const {
    const int i = GetIndex();
    if (i <= 0) return nullptr;
    if (QTreeWidgetItem* p = parent()) return nodeOf(p->child(i - 1));
    return nodeOf(treeWidget()->topLevelItem(i - 1));
}

// Pre-order: the first child if there is one, else the next sibling of the nearest ancestor that
// has one. The last leaf under top-level node A is followed by the top-level node after A.
TQvTreeNode* TQvTreeNode::GetNext() const {
    if (childCount()) return nodeOf(child(0));
    for (const TQvTreeNode* n = this; n; n = n->GetParent())
        if (TQvTreeNode* s = n->GetNextSibling()) return s;
    return nullptr;
}

// The reverse of GetNext: the deepest last descendant of the previous sibling, or the parent when
// there is no previous sibling.
TQvTreeNode* TQvTreeNode::GetPrev() const {
    TQvTreeNode* s = GetPrevSibling();
    if (!s) return GetParent();
    while (s->childCount()) s = s->GetLastChild();
    return s;
}

// Only true ancestors count; a node is not its own parent.
bool TQvTreeNode::HasAsParent(const TQvTreeNode* node) const {
    if (!node) return false;
    for (const QTreeWidgetItem* p = parent(); p; p = p->parent())
        if (p == node) return true;
    return false;
}

void TQvTreeNode::SetExpanded(bool v) {
    setExpanded(v);
}

void TQvTreeNode::Expand(bool Recurse) {
    setExpanded(true);
    if (!Recurse) return;
    for (int i = 0; i < childCount(); ++i)
        if (TQvTreeNode* c = nodeOf(child(i))) c->Expand(true);
}

void TQvTreeNode::Collapse(bool Recurse) {
    setExpanded(false);
    if (!Recurse) return;
    for (int i = 0; i < childCount(); ++i)
        if (TQvTreeNode* c = nodeOf(child(i))) c->Collapse(true);
}

bool TQvTreeNode::GetSelected() const {
    return isSelected();
}

// Selecting makes the node current, and in single selection that selects it. Unselecting only
// clears its own selection.
void TQvTreeNode::SetSelected(bool v) {
    QTreeWidget* tree = treeWidget();
    if (!tree) return;
    if (v)
        tree->setCurrentItem(this);
    else
        setSelected(false);
}

bool TQvTreeNode::GetFocused() const {
    QTreeWidget* tree = treeWidget();
    return tree && tree->currentItem() == this;
}

// NoUpdate moves the focus mark without changing the selection.
void TQvTreeNode::SetFocused(bool v) {
    QTreeWidget* tree = treeWidget();
    if (!tree) return;
    if (v)
        tree->setCurrentItem(this, 0, QItemSelectionModel::NoUpdate);
    else if (tree->currentItem() == this)
        tree->setCurrentItem(nullptr, 0, QItemSelectionModel::NoUpdate);
}

// Ancestors are opened first, because scrollToItem cannot reach a row inside a collapsed parent.
void TQvTreeNode::MakeVisible() {
    if (QTreeWidget* tree = treeWidget()) {
        for (QTreeWidgetItem* p = parent(); p; p = p->parent()) p->setExpanded(true);
        tree->scrollToItem(this);
    }
}

// The text rect skips the state column and the icon with a 4-pixel gap, and is as wide as the text
// plus 6. With a 24-pixel icon and state images, the text starts 16 + 28 pixels into the row.
QRect TQvTreeNode::DisplayRect(bool TextOnly) const {
    TQvCustomTreeView* tree = TreeView();
    if (!tree) return {};
    QRect r = tree->visualItemRect(this);
    if (!TextOnly || r.isEmpty()) return r;
    int left = r.left() + (tree->HasStateImages() ? StateImageSize : 0);
    if (!data(0, Qt::DecorationRole).isNull()) left += tree->iconSize().width() + 4;
    const int w = tree->fontMetrics().horizontalAdvance(text(0)) + 6;
    return QRect(left, r.top(), w, r.height());
}

// Handlers hear of the deletion while the node and its children still exist. Deleting the item
// takes it out of its parent.
void TQvTreeNode::Delete() {
    if (TQvCustomTreeView* tree = TreeView()) tree->NotifyDeletion(this);
    delete this;
}

// Deleting from the last child keeps the indices of the remaining children from shifting.
void TQvTreeNode::DeleteChildren() {
    while (childCount()) {
        QTreeWidgetItem* c = child(childCount() - 1);
        if (TQvTreeNode* n = nodeOf(c))
            n->Delete();
        else
            delete c;
    }
}

void TQvTreeNode::AlphaSort() {
    sortChildren(0, Qt::AscendingOrder);
}

// The text is set directly, so no re-sort happens. Focus is only ever taken from the source, never
// given up.
void TQvTreeNode::Assign(const TQvTreeNode& source) {
    setText(0, source.text(0));
    data_ = source.data_;
    imageIndex_ = source.imageIndex_;
    selectedIndex_ = source.selectedIndex_;
    stateIndex_ = source.stateIndex_;
    overlayIndex_ = source.overlayIndex_;
    Cut = source.Cut;
    DropTarget = source.DropTarget;
    if (source.GetFocused()) SetFocused(true);
    setChildIndicatorPolicy(source.childIndicatorPolicy());
    id_ = source.id_;
    code_ = source.code_;
    descr_ = source.descr_;
    parentID_ = source.parentID_;
    orderNo_ = source.orderNo_;
    helpFile_ = source.helpFile_;
    emitDataChanged();
}

// The icon is built on demand from the tree's image list. A node outside a tree has no icon.
QVariant TQvTreeNode::data(int column, int role) const {
    if (role == Qt::DecorationRole && column == 0) {
        if (TQvCustomTreeView* tree = TreeView()) {
            const QIcon icon = tree->NodeIcon(imageIndex_, selectedIndex_);
            return icon.isNull() ? QVariant() : QVariant(icon);
        }
        return {};
    }
    return QTreeWidgetItem::data(column, role);
}

// sortChildren and sortItems use this operator. Two nodes in a tree compare through CompareNodes;
// any other pair compares by text.
bool TQvTreeNode::operator<(const QTreeWidgetItem& other) const {
    TQvCustomTreeView* tree = TreeView();
    const TQvTreeNode* o = other.type() == NodeType ? static_cast<const TQvTreeNode*>(&other) : nullptr;
    if (tree && o)
        return tree->CompareNodes(const_cast<TQvTreeNode*>(this), const_cast<TQvTreeNode*>(o)) < 0;
    return qv::compareText(text(0), other.text(0)) < 0;
}

// ---- TQvTreeNodes ---------------------------------------------------------------

TQvTreeNodes::TQvTreeNodes(TQvCustomTreeView* owner) : owner_(owner) {}

// A negative position appends. When the sort type covers text the siblings are sorted again, so
// the new node may not stay at the position asked for.
TQvTreeNode* TQvTreeNodes::insertNode(TQvTreeNode* parent, int position, const QString& text,
                                      void* ptr) {
    auto* node = new TQvTreeNode;
    node->setText(0, text);
    node->data_ = ptr;
    // A new node takes the tree's ShowCount.
    node->ShowCount = owner_->ShowCount();
    if (parent) {
        parent->insertChild(position < 0 ? parent->childCount() : position, node);
    } else {
        owner_->insertTopLevelItem(position < 0 ? owner_->topLevelItemCount() : position, node);
    }
    dirty_ = true;
    const TSortType st = owner_->SortType();
    if (st == stText || st == stBoth) {
        if (parent)
            parent->sortChildren(0, Qt::AscendingOrder);
        else
            owner_->sortItems(0, Qt::AscendingOrder);
    }
    return node;
}

TQvTreeNode* TQvTreeNodes::AddChild(TQvTreeNode* Parent, const QString& Text) {
    return insertNode(Parent, -1, Text, nullptr);
}

TQvTreeNode* TQvTreeNodes::AddChildFirst(TQvTreeNode* Parent, const QString& Text) {
    return insertNode(Parent, 0, Text, nullptr);
}

TQvTreeNode* TQvTreeNodes::AddChildObject(TQvTreeNode* Parent, const QString& Text, void* Ptr) {
    return insertNode(Parent, -1, Text, Ptr);
}

TQvTreeNode* TQvTreeNodes::AddChildObjectFirst(TQvTreeNode* Parent, const QString& Text, void* Ptr) {
    return insertNode(Parent, 0, Text, Ptr);
}

// Adds at the sibling's level; with no sibling the node goes to the top level.
TQvTreeNode* TQvTreeNodes::Add(TQvTreeNode* Sibling, const QString& Text) {
    return insertNode(Sibling ? Sibling->GetParent() : nullptr, -1, Text, nullptr);
}

TQvTreeNode* TQvTreeNodes::AddFirst(TQvTreeNode* Sibling, const QString& Text) {
    return insertNode(Sibling ? Sibling->GetParent() : nullptr, 0, Text, nullptr);
}

TQvTreeNode* TQvTreeNodes::AddObject(TQvTreeNode* Sibling, const QString& Text, void* Ptr) {
    return insertNode(Sibling ? Sibling->GetParent() : nullptr, -1, Text, Ptr);
}

TQvTreeNode* TQvTreeNodes::AddObjectFirst(TQvTreeNode* Sibling, const QString& Text, void* Ptr) {
    return insertNode(Sibling ? Sibling->GetParent() : nullptr, 0, Text, Ptr);
}

TQvTreeNode* TQvTreeNodes::Insert(TQvTreeNode* Sibling, const QString& Text) {
    return InsertObject(Sibling, Text, nullptr);
}

// Inserts at the sibling's index, before it; with no sibling the node is appended at the top
// level.
TQvTreeNode* TQvTreeNodes::InsertObject(TQvTreeNode* Sibling, const QString& Text, void* Ptr) {
    if (!Sibling) return insertNode(nullptr, -1, Text, Ptr);
    return insertNode(Sibling->GetParent(), Sibling->GetIndex(), Text, Ptr);
}

// Iterative pre-order walk: children are pushed in reverse so the first child pops first. For A(B,
// C) and D the order is A, B, C, D with absIndex 0 to 3.
void TQvTreeNodes::rebuild() const {
    if (!dirty_) return;
    order_.clear();
    std::vector<QTreeWidgetItem*> stack;
    for (int i = owner_->topLevelItemCount() - 1; i >= 0; --i) stack.push_back(owner_->topLevelItem(i));
    while (!stack.empty()) {
        QTreeWidgetItem* item = stack.back();
        stack.pop_back();
        if (TQvTreeNode* n = nodeOf(item)) {
            n->absIndex_ = int(order_.size());
            order_.push_back(n);
        }
        // Items that are not nodes get no index, but their children are still walked.
        for (int i = item->childCount() - 1; i >= 0; --i) stack.push_back(item->child(i));
    }
    dirty_ = false;
}

int TQvTreeNodes::GetCount() const {
    rebuild();
    return int(order_.size());
}

// An out-of-range index throws instead of giving null.
TQvTreeNode* TQvTreeNodes::GetNodeFromIndex(int i) const {
    rebuild();
    if (i < 0 || i >= int(order_.size())) throw ETreeViewError(QStringLiteral("Invalid index"));
    return order_[size_t(i)];
}

TQvTreeNode* TQvTreeNodes::GetFirstNode() const {
    return nodeOf(owner_->topLevelItem(0));
}

// A node of another tree gives -1 without a rebuild.
int TQvTreeNodes::IndexOf(const TQvTreeNode* node) const {
    if (!node || node->treeWidget() != owner_) return -1;
    rebuild();
    return node->absIndex_;
}

// Each top-level subtree is reported before clear() deletes the items, so handlers see live nodes.
void TQvTreeNodes::Clear() {
    BeginUpdate();
    for (int i = owner_->topLevelItemCount() - 1; i >= 0; --i)
        if (TQvTreeNode* n = nodeOf(owner_->topLevelItem(i))) owner_->NotifyDeletion(n);
    owner_->clear();
    dirty_ = true;
    EndUpdate();
}

// Only the outermost BeginUpdate turns updates off.
void TQvTreeNodes::BeginUpdate() {
    if (updateCount_++ == 0) owner_->setUpdatesEnabled(false);
}

void TQvTreeNodes::EndUpdate() {
    // An EndUpdate without a matching BeginUpdate is ignored. The last one turns updates back on
    // and repaints.
    if (updateCount_ == 0) return;
    if (--updateCount_ == 0) {
        owner_->setUpdatesEnabled(true);
        owner_->viewport()->update();
    }
}

// ---- TQvCustomTreeView ----------------------------------------------------------

TQvCustomTreeView::TQvCustomTreeView(QWidget* parent) : QTreeWidget(parent) {
    items_ = new TQvTreeNodes(this);
    setColumnCount(1);
    setHeaderHidden(true);
    // Long captions scroll sideways, as in a native tree. The column is fitted
    // to its rows once the current work is done rather than by the header's
    // automatic fit, which measures the rows again for every changed, added or
    // expanded node: checking or counting a thousand nodes took seconds.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::Interactive);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setFocusPolicy(Qt::StrongFocus);
    setRootIsDecorated(true);
    // The delegate reads HasStateImages on each paint, so turning state images on or off needs
    // only a relayout.
    setItemDelegate(new NodeDelegate(this));
    SetReadOnly(false);
    applySelectionPalette();
    resize(121, 97);

    // With a delay, quick changes of the current item restart the single-shot timer, so OnChange
    // fires once after the last change.
    changeTimer_ = new QTimer(this);
    changeTimer_->setSingleShot(true);
    connect(changeTimer_, &QTimer::timeout, this, [this] { selectionChangedNow(); });

    QAbstractItemModel* m = model();
    // Any change to the rows marks the flat list for a rebuild and asks for a width fit.
    auto dirty = [this] {
        items_->Invalidate();
        ScheduleWidthFit();
    };
    connect(m, &QAbstractItemModel::rowsInserted, this, dirty);
    connect(m, &QAbstractItemModel::rowsRemoved, this, dirty);
    connect(m, &QAbstractItemModel::rowsMoved, this, dirty);
    connect(m, &QAbstractItemModel::layoutChanged, this, dirty);
    connect(m, &QAbstractItemModel::modelReset, this, dirty);
    // Scrolling brings other rows into view, so the width is fitted again.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { ScheduleWidthFit(); });

    connect(this, &QTreeWidget::currentItemChanged, this, [this] {
        if (changeDelay_ > 0)
            changeTimer_->start(changeDelay_);
        else
            selectionChangedNow();
    });
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
        ScheduleWidthFit();
        if (onExpanded_) GuardedCall(this, [&] { onExpanded_(this, nodeOf(item)); });
    });
    connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) {
        ScheduleWidthFit();
        if (onCollapsed_) GuardedCall(this, [&] { onCollapsed_(this, nodeOf(item)); });
    });
}

// The flag folds any number of requests into one queued FitWidthNow.
void TQvCustomTreeView::ScheduleWidthFit() {
    if (widthFitPending_) return;
    widthFitPending_ = true;
    QMetaObject::invokeMethod(this, [this] { FitWidthNow(); }, Qt::QueuedConnection);
}

void TQvCustomTreeView::FitWidthNow() {
    // A fit already done through visualRect or indexAt clears the flag, and the queued call then
    // does nothing.
    if (!widthFitPending_) return;
    widthFitPending_ = false;
    // An empty tree keeps its width: a column of no width would have no rows
    // to find until the next fit.
    const int contents = sizeHintForColumn(0);
    if (contents > 0) header()->resizeSection(0, contents);
}

QRect TQvCustomTreeView::visualRect(const QModelIndex& index) const {
    // Where a row lies depends on the fitted width, so a pending fit is done
    // first; not while the view repaints a changed row, which would measure
    // the rows once per change again.
    if (!inDataChanged_) const_cast<TQvCustomTreeView*>(this)->FitWidthNow();
    return QTreeWidget::visualRect(index);
}

QModelIndex TQvCustomTreeView::indexAt(const QPoint& point) const {
    if (!inDataChanged_) const_cast<TQvCustomTreeView*>(this)->FitWidthNow();
    return QTreeWidget::indexAt(point);
}

// The flag is up only while the base class handles the change, so visualRect and indexAt skip the
// fit during that repaint; the fit is queued after.
void TQvCustomTreeView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                    const QList<int>& roles) {
    inDataChanged_ = true;
    QTreeWidget::dataChanged(topLeft, bottomRight, roles);
    inDataChanged_ = false;
    ScheduleWidthFit();
}

TQvCustomTreeView::~TQvCustomTreeView() {
    // The nodes go with the widget after this; the form is gone by now, so
    // no handler may run, and the node list must not hear of the removals.
    QObject::disconnect(model(), nullptr, this, nullptr);
    QObject::disconnect(this, nullptr, this, nullptr);
    onDeletion_ = nullptr;
    onChange_ = nullptr;
    delete items_;
    items_ = nullptr;
}

void TQvCustomTreeView::selectionChangedNow() {
    if (onChange_) GuardedCall(this, [&] { onChange_(this, GetSelection()); });
}

// Read-only turns off all editing. Otherwise editing starts by clicking an already selected node
// or by the platform's edit key.
void TQvCustomTreeView::SetReadOnly(bool v) {
    readOnly_ = v;
    setEditTriggers(v ? QAbstractItemView::NoEditTriggers
                      : QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
}

void TQvCustomTreeView::SetHideSelection(bool v) {
    hideSelection_ = v;
    applySelectionPalette();
}

// With HideSelection, the selection is invisible while the tree has no focus: the highlight is
// transparent and the text uses the normal colour. Otherwise the application's inactive colours
// are restored.
void TQvCustomTreeView::applySelectionPalette() {
    QPalette pal = palette();
    const QPalette app = QApplication::palette(this);
    if (hideSelection_) {
        pal.setBrush(QPalette::Inactive, QPalette::Highlight, Qt::transparent);
        pal.setBrush(QPalette::Inactive, QPalette::HighlightedText,
                     app.brush(QPalette::Inactive, QPalette::Text));
    } else {
        pal.setBrush(QPalette::Inactive, QPalette::Highlight, app.brush(QPalette::Inactive, QPalette::Highlight));
        pal.setBrush(QPalette::Inactive, QPalette::HighlightedText,
                     app.brush(QPalette::Inactive, QPalette::HighlightedText));
    }
    setPalette(pal);
}

void TQvCustomTreeView::SetHotTrack(bool v) {
    hotTrack_ = v;
    // Mouse tracking is only ever switched on here, never off.
    if (v) setMouseTracking(true);
}

void TQvCustomTreeView::SetRowSelect(bool v) {
    rowSelect_ = v;
    // Stretching the only column to the view width makes the highlight cover the whole row.
    header()->setStretchLastSection(v);
}

void TQvCustomTreeView::SetShowButtons(bool v) {
    showButtons_ = v;
    viewport()->update();
}

void TQvCustomTreeView::SetShowLines(bool v) {
    showLines_ = v;
    viewport()->update();
}

// Only a sort type that covers text sorts the tree at once.
void TQvCustomTreeView::SetSortType(TSortType v) {
    sortType_ = v;
    if (v == stText || v == stBoth) AlphaSort();
}

// The icon size comes from the first image, and the cache is emptied because its keys are indices
// into the old list.
void TQvCustomTreeView::SetImages(const QList<QPixmap>& images) {
    images_ = images;
    iconCache_.clear();
    if (!images_.isEmpty()) setIconSize(images_.first().size());
    ScheduleWidthFit();
    viewport()->update();
}

// An image index out of range gives a null icon, so the node shows no icon.
QIcon TQvCustomTreeView::NodeIcon(int imageIndex, int selectedIndex) const {
    if (imageIndex < 0 || imageIndex >= images_.size()) return {};
    // Both indices share one key: image 2 with selected image 3 gives (2 << 32) | 3. A
    // selectedIndex of -1 becomes 0xFFFFFFFF and has a key of its own.
    const quint64 key = (quint64(quint32(imageIndex)) << 32) | quint32(selectedIndex);
    auto it = iconCache_.find(key);
    if (it != iconCache_.end()) return *it;
    QIcon icon;
    icon.addPixmap(images_[imageIndex], QIcon::Normal);
    // A selected index out of range falls back to the normal image, so selection doesn't blank the
    // icon.
    const QPixmap& sel = selectedIndex >= 0 && selectedIndex < images_.size() ? images_[selectedIndex]
                                                                                 : images_[imageIndex];
    icon.addPixmap(sel, QIcon::Selected);
    iconCache_.insert(key, icon);
    return icon;
}

TQvTreeNode* TQvCustomTreeView::GetNodeAt(int X, int Y) const {
    return nodeOf(itemAt(X, Y));
}

// Points outside the viewport combine direction flags, e.g. above and to the left gives htAbove |
// htToLeft. Inside the viewport, the row's parts are tried from left to right.
THitTests TQvCustomTreeView::GetHitTestInfoAt(int X, int Y) const {
    const QRect vp = viewport()->rect();
    THitTests r = 0;
    if (Y < 0) r |= htAbove;
    if (Y > vp.bottom()) r |= htBelow;
    if (X < 0) r |= htToLeft;
    if (X > vp.right()) r |= htToRight;
    if (r) return r;
    TQvTreeNode* node = GetNodeAt(X, Y);
    if (!node) return htNowhere;
    const QRect item = visualItemRect(node);
    const QPoint p(X, Y);
    // Left of the row, within one indentation and on a node with children, is the expand button.
    // With the row at x 40 and indentation 20, x 25 is the button and x 10 is indent.
    if (X < item.left()) {
        const int indent = indentation();
        return X >= item.left() - indent && node->childCount() ? htOnButton : htOnIndent;
    }
    const QRect state = StateIconRect(node);
    if (state.isValid() && p.x() >= state.left() && p.x() <= state.right()) return htOnItem | htOnStateIcon;
    const QRect text = node->DisplayRect(true);
    if (X < text.left()) return htOnItem | htOnIcon;
    if (X <= text.right()) return htOnItem | htOnLabel;
    return htOnRight;
}

void TQvCustomTreeView::FullExpand() {
    items_->BeginUpdate();
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (TQvTreeNode* n = nodeOf(topLevelItem(i))) n->Expand(true);
    items_->EndUpdate();
}

void TQvCustomTreeView::FullCollapse() {
    items_->BeginUpdate();
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (TQvTreeNode* n = nodeOf(topLevelItem(i))) n->Collapse(true);
    items_->EndUpdate();
}

// The node at the viewport's top-left pixel is the first row shown.
TQvTreeNode* TQvCustomTreeView::GetTopItem() const {
    return nodeOf(itemAt(1, 1));
}

void TQvCustomTreeView::SetTopItem(TQvTreeNode* node) {
    if (node) scrollToItem(node, QAbstractItemView::PositionAtTop);
}

// The current node counts only if it is selected; otherwise the first selected item is used.
TQvTreeNode* TQvCustomTreeView::GetSelection() const {
    QTreeWidgetItem* cur = currentItem();
    if (cur && cur->isSelected()) return nodeOf(cur);
    const QList<QTreeWidgetItem*> sel = selectedItems();
    return sel.isEmpty() ? nullptr : nodeOf(sel.first());
}

void TQvCustomTreeView::SetSelection(TQvTreeNode* node) {
    if (node)
        setCurrentItem(node);
    else
        clearSelection();
}

// The handler sets c, negative when a sorts first. Without a handler the texts are compared.
int TQvCustomTreeView::CompareNodes(TQvTreeNode* a, TQvTreeNode* b) {
    if (onCompare_) {
        int c = 0;
        onCompare_(this, a, b, 0, c);
        return c;
    }
    return qv::compareText(a->text(0), b->text(0));
}

void TQvCustomTreeView::AlphaSort() {
    sortItems(0, Qt::AscendingOrder);
}

// The comparison is put into onCompare_ only for this one sort, so operator< uses it, and the
// handler before it is put back afterwards.
void TQvCustomTreeView::CustomSort(const std::function<int(TQvTreeNode*, TQvTreeNode*)>& compare) {
    if (!compare) {
        AlphaSort();
        return;
    }
    TTVCompareEvent saved = onCompare_;
    onCompare_ = [&](QObject*, TQvTreeNode* a, TQvTreeNode* b, int, int& c) { c = compare(a, b); };
    sortItems(0, Qt::AscendingOrder);
    onCompare_ = saved;
}

// A 16 × 16 square at the row's left edge, centred vertically. A row with no visible rect has
// none.
QRect TQvCustomTreeView::StateIconRect(const TQvTreeNode* node) const {
    if (!node || !HasStateImages()) return {};
    const QRect r = visualItemRect(node);
    if (!r.isValid()) return {};
    return QRect(r.left(), r.top() + (r.height() - StateImageSize) / 2, StateImageSize, StateImageSize);
}

// The base view has no state images; the checkbox tree overrides this.
QPixmap TQvCustomTreeView::StateImage(int) const {
    return {};
}

void TQvCustomTreeView::setOnMouseMove(TMouseMoveEvent e) {
    onMouseMove_ = std::move(e);
    if (onMouseMove_) setMouseTracking(true);
}

// Children are reported before their parent, so a handler sees leaves first. A dropTarget_
// pointing at the node is cleared so it doesn't dangle.
void TQvCustomTreeView::NotifyDeletion(TQvTreeNode* node) {
    if (!node) return;
    for (int i = 0; i < node->childCount(); ++i) NotifyDeletion(nodeOf(node->child(i)));
    if (dropTarget_ == node) dropTarget_ = nullptr;
    if (onDeletion_) GuardedCall(this, [&] { onDeletion_(this, node); });
}

void TQvCustomTreeView::StateIconClicked(TQvTreeNode*) {}

// OnMouseDown runs before any default handling. A left click on the box calls StateIconClicked
// instead.
void TQvCustomTreeView::mousePressEvent(QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    if (onMouseDown_)
        GuardedCall(this, [&] { onMouseDown_(this, e->button(), e->modifiers(), p.x(), p.y()); });
    if (e->button() == Qt::LeftButton) {
        TQvTreeNode* node = GetNodeAt(p.x(), p.y());
        if (node && StateIconRect(node).contains(p)) {
            // A click on the box toggles it and leaves the selection alone.
            setFocus(Qt::MouseFocusReason);
            GuardedCall(this, [&] { StateIconClicked(node); });
            e->accept();
            return;
        }
    }
    // Without RightClickSelect a right click only takes focus and leaves the selection as it was.
    // The context menu still comes through contextMenuEvent.
    if (e->button() == Qt::RightButton && !rightClickSelect_) {
        setFocus(Qt::MouseFocusReason);
        e->accept();
        return;
    }
    QTreeWidget::mousePressEvent(e);
}

// The base runs first, so handlers see the selection already updated. OnClick fires only for a
// release inside the viewport.
void TQvCustomTreeView::mouseReleaseEvent(QMouseEvent* e) {
    QTreeWidget::mouseReleaseEvent(e);
    const QPoint p = e->position().toPoint();
    if (onMouseUp_) GuardedCall(this, [&] { onMouseUp_(this, e->button(), e->modifiers(), p.x(), p.y()); });
    if (e->button() == Qt::LeftButton && onClick_ && viewport()->rect().contains(p))
        GuardedCall(this, [&] { onClick_(this); });
}

void TQvCustomTreeView::mouseMoveEvent(QMouseEvent* e) {
    QTreeWidget::mouseMoveEvent(e);
    const QPoint p = e->position().toPoint();
    if (onMouseMove_) GuardedCall(this, [&] { onMouseMove_(this, e->modifiers(), p.x(), p.y()); });
}

void TQvCustomTreeView::mouseDoubleClickEvent(QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    if (e->button() == Qt::LeftButton) {
        TQvTreeNode* node = GetNodeAt(p.x(), p.y());
        if (node && StateIconRect(node).contains(p)) {
            // The second click of a double click on the box is a click of its own.
            GuardedCall(this, [&] { StateIconClicked(node); });
            e->accept();
            return;
        }
    }
    QTreeWidget::mouseDoubleClickEvent(e);
    if (e->button() == Qt::LeftButton && onDblClick_) GuardedCall(this, [&] { onDblClick_(this); });
}

// The handler may set key to 0 to swallow the key press, so the base class never sees it.
void TQvCustomTreeView::keyPressEvent(QKeyEvent* e) {
    if (onKeyDown_) {
        int key = e->key();
        GuardedCall(this, [&] { onKeyDown_(this, key, e->modifiers()); });
        if (key == 0) {
            e->accept();
            return;
        }
    }
    QTreeWidget::keyPressEvent(e);
}

void TQvCustomTreeView::keyReleaseEvent(QKeyEvent* e) {
    if (onKeyUp_) {
        int key = e->key();
        GuardedCall(this, [&] { onKeyUp_(this, key, e->modifiers()); });
        if (key == 0) {
            e->accept();
            return;
        }
    }
    QTreeWidget::keyReleaseEvent(e);
}

// Without a popup menu the default handling runs. Otherwise the OnContextPopup handler may set
// handled to show a menu of its own.
void TQvCustomTreeView::contextMenuEvent(QContextMenuEvent* e) {
    if (!popupMenu_) {
        QTreeWidget::contextMenuEvent(e);
        return;
    }
    bool handled = false;
    if (onContextPopup_) GuardedCall(this, [&] { onContextPopup_(this, e->pos(), handled); });
    // popupMenu_ is tested again because the handler has run since the first test.
    if (!handled && popupMenu_) popupMenu_->popup(e->globalPos());
    e->accept();
}

bool TQvCustomTreeView::viewportEvent(QEvent* e) {
    if (e->type() == QEvent::ToolTip && toolTips_) {
        auto* he = static_cast<QHelpEvent*>(e);
        if (TQvTreeNode* node = GetNodeAt(he->pos().x(), he->pos().y())) {
            // Only a caption that the client area cuts off gets an item tip.
            const QRect text = node->DisplayRect(true);
            // A caption cut off on either side, on the right or scrolled left, gets an item tip.
            if (text.right() > viewport()->width() || text.left() < 0) {
                // The tip shows at most ToolTipChars characters and lasts while the pointer stays
                // over the text rect.
                QToolTip::showText(he->globalPos(), node->text(0).left(ToolTipChars), viewport(), text);
                return true;
            }
        }
    }
    return QTreeWidget::viewportEvent(e);
}

// With both buttons and lines off, no branch area is drawn.
void TQvCustomTreeView::drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const {
    if (!showButtons_ && !showLines_) return;
    QTreeWidget::drawBranches(painter, rect, index);
}

// ---- TQvCheckBoxTreeView --------------------------------------------------------

namespace {
// Runs before the base constructor, so a null owner throws before any widget exists.
QWidget* requireOwner(QWidget* owner) {
    if (!owner) throw EMessageError(QStringLiteral("请设置AOwner为TWinControl类型."));
    return owner;
}
} // namespace

TQvCheckBoxTreeView::TQvCheckBoxTreeView(QWidget* owner) : TQvCustomTreeView(requireOwner(owner)) {
    setFocusPolicy(Qt::StrongFocus);
    // With defaultCheckDraw_ off, checking and unchecking change only the clicked node.
    defaultCheckDraw_ = false;
    CreateStateImages();
    checkBoxes_ = true;
}

TQvCheckBoxTreeView::~TQvCheckBoxTreeView() = default;

// StateImage returns nothing while boxes are off, so the rows are laid out and fitted again.
void TQvCheckBoxTreeView::SetCheckBoxes(bool v) {
    if (checkBoxes_ == v) return;
    checkBoxes_ = v;
    // Rows change width: lay them out again.
    scheduleDelayedItemsLayout();
    ScheduleWidthFit();
    viewport()->update();
}

void TQvCheckBoxTreeView::SetWinParent(QWidget* w) {
    if (w) setParent(w);
}

QPixmap TQvCheckBoxTreeView::StateImage(int stateIndex) const {
    if (!checkBoxes_ || stateIndex < 0 || stateIndex >= stateImages_.size()) return {};
    return stateImages_[stateIndex];
}

// Builds 16 images: index 0 is empty, then five for each of flat, raised and disabled, in this
// order: check off, check on, check partial, radio off, radio on. Index 7, for example, is a
// raised check box that is on.
void TQvCheckBoxTreeView::CreateStateImages() {
    stateImages_.clear();
    QStyle* st = style();
    auto image = [&](QStyle::PrimitiveElement pe, QStyle::State state) {
        QPixmap pm(StateImageSize, StateImageSize);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        QStyleOptionButton opt;
        opt.initFrom(this);
        // A 13 × 13 indicator inset by 2 in each 16 × 16 pixmap.
        opt.rect = QRect(2, 2, 13, 13);
        opt.state = state;
        st->drawPrimitive(pe, &opt, &p, this);
        return pm;
    };
    using S = QStyle::StateFlag;
    const QStyle::State flat = S::State_Enabled;
    const QStyle::State raised = QStyle::State(S::State_Enabled) | S::State_Raised;
    const QStyle::State disabled = S::State_None;
    QPixmap empty(StateImageSize, StateImageSize);
    empty.fill(Qt::transparent);
    stateImages_.append(empty);
    for (const QStyle::State base : {flat, raised, disabled}) {
        stateImages_.append(image(QStyle::PE_IndicatorCheckBox, base | S::State_Off));
        stateImages_.append(image(QStyle::PE_IndicatorCheckBox, base | S::State_On));
        stateImages_.append(image(QStyle::PE_IndicatorCheckBox, base | S::State_NoChange));
        stateImages_.append(image(QStyle::PE_IndicatorRadioButton, base | S::State_Off));
        stateImages_.append(image(QStyle::PE_IndicatorRadioButton, base | S::State_On));
    }
}

// A negative state index reads as csNone; any other index is returned as the state itself.
TCheckState TQvCheckBoxTreeView::stateOf(const TQvTreeNode* node) const {
    if (!node || node->GetStateIndex() < 0) return csNone;
    return node->GetStateIndex();
}

// csNone is stored as -1, which removes the node's state image.
void TQvCheckBoxTreeView::setStateOf(TQvTreeNode* node, TCheckState state) {
    node->SetStateIndex(state == csNone ? -1 : state);
}

// i is a pre-order position in the flat list. An index out of range reads as csNone, and setting
// one does nothing.
TCheckState TQvCheckBoxTreeView::GetState(int i) const {
    if (i < 0 || i >= Items()->GetCount()) return csNone;
    return stateOf(Items()->GetNodeFromIndex(i));
}

void TQvCheckBoxTreeView::SetState(int i, TCheckState state) {
    if (i < 0 || i >= Items()->GetCount()) return;
    setStateOf(Items()->GetNodeFromIndex(i), state);
}

// Every node gets an unchecked box, including nodes that showed none before.
void TQvCheckBoxTreeView::UnCheckAll() {
    const int n = Items()->GetCount();
    for (int i = 0; i < n; ++i) Items()->GetNodeFromIndex(i)->SetStateIndex(csUnchecked);
}

// Unchecked becomes checked and opens the whole subtree. Checked becomes unchecked and opens only
// the node. A node with no box gets an unchecked box. Other states stay as they are.
void TQvCheckBoxTreeView::ToggleState(TQvTreeNode* node) {
    if (!node) return;
    switch (stateOf(node)) {
    case csUnchecked:
        CheckWithChildren(node);
        CheckWithParents(node);
        node->Expand(true);
        break;
    case csChecked:
        UncheckWithChildren(node);
        node->Expand(false);
        break;
    case csNone:
        setStateOf(node, csUnchecked);
        break;
    default:
        break;
    }
}

// A cascade step: a node that changes state is marked and reported.
void TQvCheckBoxTreeView::markNode(TQvTreeNode* node, TCheckState state) {
    // Setting the same state again returns early, so nothing is reported twice for a node whose
    // state is unchanged.
    if (stateOf(node) == state) return;
    setStateOf(node, state);
    node->Checked = state == csChecked;
    if (onStateClick_) onStateClick_(state, node);
}

// Descends into children only with defaultCheckDraw_.
void TQvCheckBoxTreeView::CheckWithChildren(TQvTreeNode* node) {
    if (!node) return;
    markNode(node, csChecked);
    if (!defaultCheckDraw_) return;
    for (int i = 0; i < node->childCount(); ++i) CheckWithChildren(nodeOf(node->child(i)));
}

void TQvCheckBoxTreeView::UncheckWithChildren(TQvTreeNode* node) {
    if (!node) return;
    markNode(node, csUnchecked);
    if (!defaultCheckDraw_) return;
    for (int i = 0; i < node->childCount(); ++i) UncheckWithChildren(nodeOf(node->child(i)));
}

// Climbs to the top level only with defaultCheckDraw_. Without it, the node was already checked by
// CheckWithChildren, so nothing more is reported.
void TQvCheckBoxTreeView::CheckWithParents(TQvTreeNode* node) {
    if (!node) return;
    markNode(node, csChecked);
    if (defaultCheckDraw_ && node->GetParent()) CheckWithParents(node->GetParent());
}

// With defaultCheckDraw_, the clicked node's final state is reported again after the cascade.
void TQvCheckBoxTreeView::StateIconClicked(TQvTreeNode* node) {
    ToggleState(node);
    if (onStateClick_ && defaultCheckDraw_) onStateClick_(stateOf(node), node);
}
