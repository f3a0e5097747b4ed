// The tree view of the program: nodes that carry the fields of a key/parent-key
// record (key, parent key, order number, code, description, help file, job
// name), a count shown after the caption, fields the category trees filter
// with, and a check box per node that a click toggles, optionally cascading
// through the subtree and up the ancestors.
//
// It is the main window's program tree (no check boxes), the category trees
// of the contract and document windows (with counts) and the subsystem tree of
// the operator-rights window (check boxes and OnStateClick).
//
// Nodes are addressed by their absolute index: their position in display
// order, parents before children, counting collapsed subtrees too. The order
// is kept in a list that is rebuilt once after the tree's shape changes, so
// walking a tree of some thousand nodes by index stays linear.
#pragma once

#include "controls/ControlTypes.h"

#include <QHash>
#include <QIcon>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <functional>
#include <vector>

#include <QMenu>
class TQvCustomTreeView;
class TQvCheckBoxTreeView;
class TQvTreeNodes;

// Raised by the index operations of the tree and its nodes.
class ETreeViewError : public EMessageError {
public:
    using EMessageError::EMessageError;
};

// A node's check box: 0 none, 1 unchecked, 2 checked.
using TCheckState = int;
inline constexpr TCheckState csNone = 0;
inline constexpr TCheckState csUnchecked = 1;
inline constexpr TCheckState csChecked = 2;

// CheckState is the node's state after the change.
using TStateClickEvent = std::function<void(TCheckState CheckState, class TQvTreeNode* Node)>;
using TTVChangedEvent = std::function<void(QObject* Sender, TQvTreeNode* Node)>;
using TTVExpandedEvent = std::function<void(QObject* Sender, TQvTreeNode* Node)>;
// Compare: <0, 0, >0 as Node1 sorts before, with, after Node2.
using TTVCompareEvent =
    std::function<void(QObject* Sender, TQvTreeNode* Node1, TQvTreeNode* Node2, int Data, int& Compare)>;
using TMouseEvent = std::function<void(QObject* Sender, Qt::MouseButton Button,
                                       Qt::KeyboardModifiers Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(QObject* Sender, Qt::KeyboardModifiers Shift, int X, int Y)>;
// MousePos in the tree's client (viewport) coordinates; Handled = true keeps the popup menu away.
using TContextPopupEvent = std::function<void(QObject* Sender, QPoint MousePos, bool& Handled)>;

enum TSortType { stNone, stData, stText, stBoth };

// Where a point of the tree's client area lies (a set of these bits).
enum THitTest : unsigned {
    htAbove = 1u << 0,
    htBelow = 1u << 1,
    htNowhere = 1u << 2,
    htOnItem = 1u << 3, // on the icon, the label or the state icon
    htOnButton = 1u << 4,
    htOnIcon = 1u << 5,
    htOnIndent = 1u << 6,
    htOnLabel = 1u << 7,
    htOnRight = 1u << 8,
    htOnStateIcon = 1u << 9,
    htToLeft = 1u << 10,
    htToRight = 1u << 11,
};
using THitTests = unsigned;

class TQvTreeNode : public QTreeWidgetItem {
public:
    static constexpr int NodeType = QTreeWidgetItem::UserType + 0x5156;

    TQvTreeNode();
    ~TQvTreeNode() override;

    // ---- record fields (plain access, no repaint) ----
    int GetID() const { return id_; }
    void SetID(int v) { id_ = v; }
    QString GetCode() const { return code_; }
    void SetCode(const QString& v) { code_ = v; }
    QString GetDescr() const { return descr_; }
    void SetDescr(const QString& v) { descr_ = v; }
    QString GetHelpFile() const { return helpFile_; }
    void SetHelpFile(const QString& v) { helpFile_ = v; }
    int GetParentID() const { return parentID_; }
    void SetParentID(int v) { parentID_ = v; }
    int GetOrderNo() const { return orderNo_; }
    void SetOrderNo(int v) { orderNo_ = v; }

    // Fields the windows set and read directly.
    quint8 Kind = 0;     // 2 the root of a category tree, 3 a value node
    QString Path;        // captions from below the root down to the node, joined by "\"
    QString JobName;     // job name of the program window the node opens
    bool Checked = false; // set by the check cascades only
    // Whether the count shows in the text; takes the tree's ShowCount when added.
    bool ShowCount = true;

    // The base caption that the count decorates; the shown text does not change.
    QString GetCaption() const { return caption_; }
    void SetCaption(const QString& v) { caption_ = v; }
    // Stores the count; with ShowCount the text becomes "caption(n)".
    void SetCount(int n);
    int CountValue() const { return count_; }

    // ---- the usual node operations ----
    QString Text() const { return text(0); }
    void SetText(const QString& v);
    void* Data() const { return data_; }
    void SetData(void* p) { data_ = p; }
    int GetImageIndex() const { return imageIndex_; }
    void SetImageIndex(int v);
    int GetSelectedIndex() const { return selectedIndex_; }
    void SetSelectedIndex(int v);
    int GetOverlayIndex() const { return overlayIndex_; }
    void SetOverlayIndex(int v) { overlayIndex_ = v; }
    // -1 no state image (no check box); 1 unchecked box, 2 checked box.
    int GetStateIndex() const { return stateIndex_; }
    void SetStateIndex(int n);

    TQvCustomTreeView* TreeView() const;
    TQvTreeNode* GetParent() const;
    // Number of direct children.
    int GetCount() const { return childCount(); }
    // The i-th child; ETreeViewError "List index out of bounds (i)" past the last one.
    TQvTreeNode* GetItem(int i) const;
    bool GetHasChildren() const { return childCount() > 0; }
    int GetIndex() const; // among its siblings
    int GetLevel() const;
    int GetAbsoluteIndex() const;
    TQvTreeNode* GetFirstChild() const;
    TQvTreeNode* GetLastChild() const;
    TQvTreeNode* GetNextSibling() const;
    TQvTreeNode* GetPrevSibling() const;
    // Next and previous in display order, collapsed subtrees included.
    TQvTreeNode* GetNext() const;
    TQvTreeNode* GetPrev() const;
    bool HasAsParent(const TQvTreeNode* node) const;

    bool GetExpanded() const { return isExpanded(); }
    void SetExpanded(bool v);
    void Expand(bool Recurse);
    void Collapse(bool Recurse);
    bool GetSelected() const;
    void SetSelected(bool v);
    bool GetFocused() const;
    void SetFocused(bool v);
    bool Cut = false;
    bool DropTarget = false;
    void MakeVisible();
    // The node's rectangle in the tree's client area (the text's only, or the whole row).
    QRect DisplayRect(bool TextOnly) const;

    // Removes the node with its subtree (OnDeletion fires for each) and frees it.
    void Delete();
    void DeleteChildren();
    // Sorts the children (recursively) by text, or through the tree's OnCompare.
    void AlphaSort();

    // Copies text, data, image indexes, state and overlay index, the flags and
    // the record fields ID, Code, Descr, ParentID, OrderNo and HelpFile.
    void Assign(const TQvTreeNode& source);

    // ---- QTreeWidgetItem ----
    QVariant data(int column, int role) const override;
    bool operator<(const QTreeWidgetItem& other) const override;

private:
    friend class TQvTreeNodes;
    friend class TQvCustomTreeView;
    int id_ = 0;
    QString code_;
    QString descr_;
    QString helpFile_;
    int parentID_ = 0;
    int orderNo_ = 0;
    QString caption_;
    int count_ = 0;
    void* data_ = nullptr;
    int imageIndex_ = 0;
    int selectedIndex_ = 0;
    int overlayIndex_ = -1;
    int stateIndex_ = -1;
    mutable int absIndex_ = -1; // valid while the owner's order list is
};

// The nodes of one tree.
class TQvTreeNodes {
public:
    explicit TQvTreeNodes(TQvCustomTreeView* owner);
    TQvTreeNodes(const TQvTreeNodes&) = delete;
    TQvTreeNodes& operator=(const TQvTreeNodes&) = delete;

    TQvCustomTreeView* Owner() const { return owner_; }

    // A nullptr parent adds at the top level.
    TQvTreeNode* AddChild(TQvTreeNode* Parent, const QString& Text);
    TQvTreeNode* AddChildFirst(TQvTreeNode* Parent, const QString& Text);
    TQvTreeNode* AddChildObject(TQvTreeNode* Parent, const QString& Text, void* Ptr);
    TQvTreeNode* AddChildObjectFirst(TQvTreeNode* Parent, const QString& Text, void* Ptr);
    // As the last (first) sibling of Sibling; at the top level when Sibling is nullptr.
    TQvTreeNode* Add(TQvTreeNode* Sibling, const QString& Text);
    TQvTreeNode* AddFirst(TQvTreeNode* Sibling, const QString& Text);
    TQvTreeNode* AddObject(TQvTreeNode* Sibling, const QString& Text, void* Ptr);
    TQvTreeNode* AddObjectFirst(TQvTreeNode* Sibling, const QString& Text, void* Ptr);
    // Directly before Sibling; at the end of the top level when Sibling is nullptr.
    TQvTreeNode* Insert(TQvTreeNode* Sibling, const QString& Text);
    TQvTreeNode* InsertObject(TQvTreeNode* Sibling, const QString& Text, void* Ptr);

    // Number of nodes in the whole tree.
    int GetCount() const;
    // The node at absolute index i; ETreeViewError "Invalid index" outside 0 .. count-1.
    TQvTreeNode* GetNodeFromIndex(int i) const;
    TQvTreeNode* Item(int i) const { return GetNodeFromIndex(i); }
    TQvTreeNode* GetFirstNode() const;
    // Deletes every node (OnDeletion fires for each).
    void Clear();
    // A counter: the first BeginUpdate stops painting, the last EndUpdate
    // paints again.
    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return updateCount_; }

    // Absolute index of a node of this tree (-1 for a node of no tree).
    int IndexOf(const TQvTreeNode* node) const;
    // Forgets the display order; rebuilt at the next index operation.
    void Invalidate() { dirty_ = true; }

private:
    TQvTreeNode* insertNode(TQvTreeNode* parent, int position, const QString& text, void* ptr);
    void rebuild() const;

    TQvCustomTreeView* owner_;
    int updateCount_ = 0;
    mutable std::vector<TQvTreeNode*> order_;
    mutable bool dirty_ = true;
};

class TQvCustomTreeView : public QTreeWidget {
    Q_OBJECT
    Q_PROPERTY(bool ShowCount READ ShowCount WRITE SetShowCount)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(bool AutoExpand READ AutoExpand WRITE SetAutoExpand)
    Q_PROPERTY(bool HideSelection READ HideSelection WRITE SetHideSelection)
    Q_PROPERTY(bool HotTrack READ HotTrack WRITE SetHotTrack)
    Q_PROPERTY(bool RightClickSelect READ RightClickSelect WRITE SetRightClickSelect)
    Q_PROPERTY(bool RowSelect READ RowSelect WRITE SetRowSelect)
    Q_PROPERTY(bool ShowButtons READ ShowButtons WRITE SetShowButtons)
    Q_PROPERTY(bool ShowLines READ ShowLines WRITE SetShowLines)
    Q_PROPERTY(bool ShowRoot READ ShowRoot WRITE SetShowRoot)
    Q_PROPERTY(bool ToolTips READ ToolTips WRITE SetToolTips)
    Q_PROPERTY(int Indent READ Indent WRITE SetIndent)
    Q_PROPERTY(int ChangeDelay READ ChangeDelay WRITE SetChangeDelay)

public:
    explicit TQvCustomTreeView(QWidget* parent = nullptr);
    ~TQvCustomTreeView() override;

    TQvTreeNodes* Items() const { return items_; }

    bool ShowCount() const { return showCount_; }
    // Applies to nodes added later; nodes already in the tree keep theirs.
    void SetShowCount(bool v) { showCount_ = v; }
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool v);
    bool AutoExpand() const { return autoExpand_; }
    void SetAutoExpand(bool v) { autoExpand_ = v; }
    bool HideSelection() const { return hideSelection_; }
    void SetHideSelection(bool v);
    bool HotTrack() const { return hotTrack_; }
    void SetHotTrack(bool v);
    bool RightClickSelect() const { return rightClickSelect_; }
    void SetRightClickSelect(bool v) { rightClickSelect_ = v; }
    bool RowSelect() const { return rowSelect_; }
    void SetRowSelect(bool v);
    bool ShowButtons() const { return showButtons_; }
    void SetShowButtons(bool v);
    bool ShowLines() const { return showLines_; }
    void SetShowLines(bool v);
    bool ShowRoot() const { return rootIsDecorated(); }
    void SetShowRoot(bool v) { setRootIsDecorated(v); }
    bool ToolTips() const { return toolTips_; }
    void SetToolTips(bool v) { toolTips_ = v; }
    int Indent() const { return indentation(); }
    void SetIndent(int v) { setIndentation(v); }
    // Milliseconds between a selection change and OnChange; 0 reports at once.
    int ChangeDelay() const { return changeDelay_; }
    void SetChangeDelay(int ms) { changeDelay_ = ms; }
    TSortType SortType() const { return sortType_; }
    // Sorting by text (stText, stBoth) sorts the whole tree now and keeps new
    // and renamed nodes in order.
    void SetSortType(TSortType v);

    // The node images; a node shows image ImageIndex, and SelectedIndex while
    // selected. The icon size follows the first image.
    QList<QPixmap> Images() const { return images_; }
    void SetImages(const QList<QPixmap>& images);
    QIcon NodeIcon(int imageIndex, int selectedIndex) const;

    QMenu* PopupMenu() const { return popupMenu_; }
    void SetPopupMenu(QMenu* menu) { popupMenu_ = menu; }

    // The node under a point of the client area (viewport coordinates); nullptr when none.
    TQvTreeNode* GetNodeAt(int X, int Y) const;
    THitTests GetHitTestInfoAt(int X, int Y) const;
    void FullExpand();
    void FullCollapse();
    TQvTreeNode* GetTopItem() const;
    void SetTopItem(TQvTreeNode* node);
    // The selected node; nullptr when none.
    TQvTreeNode* GetSelection() const;
    void SetSelection(TQvTreeNode* node);
    TQvTreeNode* DropTarget() const { return dropTarget_; }
    void SetDropTarget(TQvTreeNode* node) { dropTarget_ = node; }
    // Sorts the whole tree by text, or through OnCompare when assigned.
    void AlphaSort();
    // Sorts through a comparison given here.
    void CustomSort(const std::function<int(TQvTreeNode*, TQvTreeNode*)>& compare);

    // Where a node's state image (its check box) is drawn, in client coordinates;
    // an empty rectangle when the node shows no state image column.
    QRect StateIconRect(const TQvTreeNode* node) const;
    // Whether the tree reserves a state image column in front of every node.
    virtual bool HasStateImages() const { return false; }
    // The state image drawn for a state index; a null pixmap for none.
    virtual QPixmap StateImage(int stateIndex) const;

    // ---- events ----
    TTVChangedEvent OnChange() const { return onChange_; }
    void setOnChange(TTVChangedEvent e) { onChange_ = std::move(e); }
    TNotifyEvent OnClick() const { return onClick_; }
    void setOnClick(TNotifyEvent e) { onClick_ = std::move(e); }
    TNotifyEvent OnDblClick() const { return onDblClick_; }
    void setOnDblClick(TNotifyEvent e) { onDblClick_ = std::move(e); }
    TMouseEvent OnMouseDown() const { return onMouseDown_; }
    void setOnMouseDown(TMouseEvent e) { onMouseDown_ = std::move(e); }
    TMouseEvent OnMouseUp() const { return onMouseUp_; }
    void setOnMouseUp(TMouseEvent e) { onMouseUp_ = std::move(e); }
    TMouseMoveEvent OnMouseMove() const { return onMouseMove_; }
    void setOnMouseMove(TMouseMoveEvent e);
    TKeyEvent OnKeyDown() const { return onKeyDown_; }
    void setOnKeyDown(TKeyEvent e) { onKeyDown_ = std::move(e); }
    TKeyEvent OnKeyUp() const { return onKeyUp_; }
    void setOnKeyUp(TKeyEvent e) { onKeyUp_ = std::move(e); }
    TTVExpandedEvent OnExpanded() const { return onExpanded_; }
    void setOnExpanded(TTVExpandedEvent e) { onExpanded_ = std::move(e); }
    TTVExpandedEvent OnCollapsed() const { return onCollapsed_; }
    void setOnCollapsed(TTVExpandedEvent e) { onCollapsed_ = std::move(e); }
    TTVExpandedEvent OnDeletion() const { return onDeletion_; }
    void setOnDeletion(TTVExpandedEvent e) { onDeletion_ = std::move(e); }
    TTVCompareEvent OnCompare() const { return onCompare_; }
    void setOnCompare(TTVCompareEvent e) { onCompare_ = std::move(e); }
    TContextPopupEvent OnContextPopup() const { return onContextPopup_; }
    void setOnContextPopup(TContextPopupEvent e) { onContextPopup_ = std::move(e); }

    // Comparison of two nodes as the tree sorts them.
    int CompareNodes(TQvTreeNode* a, TQvTreeNode* b);
    // Called by a node before it goes, for it and its subtree (children first).
    void NotifyDeletion(TQvTreeNode* node);
    // Fits the column to the rows once control is back in the event loop, or
    // when a row's place is asked for first, so that a run of changes measures
    // the rows once.
    void ScheduleWidthFit();
    QRect visualRect(const QModelIndex& index) const override;
    QModelIndex indexAt(const QPoint& point) const override;

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    bool viewportEvent(QEvent* e) override;
    void drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const override;
    // A click on a node's state image; nothing here.
    virtual void StateIconClicked(TQvTreeNode* node);
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;

private:
    friend class TQvTreeNode;
    friend class TQvTreeNodes;
    void selectionChangedNow();
    void applySelectionPalette();

    TQvTreeNodes* items_;
    bool showCount_ = true;
    bool readOnly_ = false;
    bool autoExpand_ = false;
    bool hideSelection_ = true;
    bool hotTrack_ = false;
    bool rightClickSelect_ = false;
    bool rowSelect_ = false;
    bool showButtons_ = true;
    bool showLines_ = true;
    bool toolTips_ = true;
    int changeDelay_ = 0;
    TSortType sortType_ = stNone;
    QList<QPixmap> images_;
    mutable QHash<quint64, QIcon> iconCache_;
    QPointer<QMenu> popupMenu_;
    TQvTreeNode* dropTarget_ = nullptr;
    class QTimer* changeTimer_ = nullptr;
    void FitWidthNow();
    bool widthFitPending_ = false;
    bool inDataChanged_ = false;

    TTVChangedEvent onChange_;
    TNotifyEvent onClick_;
    TNotifyEvent onDblClick_;
    TMouseEvent onMouseDown_;
    TMouseEvent onMouseUp_;
    TMouseMoveEvent onMouseMove_;
    TKeyEvent onKeyDown_;
    TKeyEvent onKeyUp_;
    TTVExpandedEvent onExpanded_;
    TTVExpandedEvent onCollapsed_;
    TTVExpandedEvent onDeletion_;
    TTVCompareEvent onCompare_;
    TContextPopupEvent onContextPopup_;
};

class TQvCheckBoxTreeView : public TQvCustomTreeView {
    Q_OBJECT
    Q_PROPERTY(bool CheckBoxes READ CheckBoxes WRITE SetCheckBoxes)
    Q_PROPERTY(bool DefaultCheckDraw READ DefaultCheckDraw WRITE SetDefaultCheckDraw)
    Q_PROPERTY(QWidget* WinParent READ WinParent WRITE SetWinParent)

public:
    // The owner becomes the parent; a null owner raises
    // "请设置AOwner为TWinControl类型.".
    explicit TQvCheckBoxTreeView(QWidget* owner);
    ~TQvCheckBoxTreeView() override;

    // Texts of a window's category tree; the control itself never reads them.
    QString KindField;     // the data column the tree groups by
    QString KindCondition; // the grid condition the tree's selection filters
    QString KindCaption;   // the dictionary category that fills the tree

    bool CheckBoxes() const { return checkBoxes_; }
    // Shows (true) or hides the state images of every node.
    void SetCheckBoxes(bool v);
    // On: a click cascades through the subtree (and up the ancestors when checking).
    bool DefaultCheckDraw() const { return defaultCheckDraw_; }
    void SetDefaultCheckDraw(bool v) { defaultCheckDraw_ = v; }
    QWidget* WinParent() const { return parentWidget(); }
    // A null widget is ignored.
    void SetWinParent(QWidget* w);

    TStateClickEvent OnStateClick() const { return onStateClick_; }
    void setOnStateClick(TStateClickEvent e) { onStateClick_ = std::move(e); }

    // State of the node at absolute index i: 0 outside the tree or without a
    // box, else its state index.
    TCheckState GetState(int i) const;
    // Sets the state of the node at absolute index i (ignored outside the
    // tree); no event, Checked unchanged.
    void SetState(int i, TCheckState state);
    // Every node unchecked; no events, Checked unchanged.
    void UnCheckAll();
    void ToggleState(TQvTreeNode* node);
    void CheckWithChildren(TQvTreeNode* node);
    void UncheckWithChildren(TQvTreeNode* node);
    void CheckWithParents(TQvTreeNode* node);

    // The sixteen 16 × 16 state images: 0 empty; 1-3 flat check box
    // (unchecked, checked, three-state); 4-5 flat radio; 6-8 and 9-10 the
    // same raised; 11-13 and 14-15 disabled.
    const QList<QPixmap>& StateImages() const { return stateImages_; }

    bool HasStateImages() const override { return checkBoxes_; }
    QPixmap StateImage(int stateIndex) const override;

protected:
    void StateIconClicked(TQvTreeNode* node) override;
    // Builds the sixteen state images.
    virtual void CreateStateImages();

private:
    void setStateOf(TQvTreeNode* node, TCheckState state);
    void markNode(TQvTreeNode* node, TCheckState state);
    TCheckState stateOf(const TQvTreeNode* node) const;

    bool checkBoxes_ = true;
    bool defaultCheckDraw_ = false;
    QList<QPixmap> stateImages_;
    TStateClickEvent onStateClick_;
};
