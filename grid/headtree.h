// The tree of header cells behind grouped column titles. Captions made of
// segments separated by "|" (a|b|caption) share one header cell per leading
// segment with their neighbours: a|x, a|y give one cell "a" over the cells x
// and y. Built from the columns' captions and widths alone, without a widget,
// so the painter and the exporters read the same tree.
#pragma once

#include <QFont>
#include <QString>
#include <functional>
#include <vector>

class TColumnQv;
class TDBGridColumnsQv;

// One header cell. Siblings form a ring: the last one's Next is the first
// (a single node's Next is itself); a node owns its children.
class THeadTreeNode {
public:
    THeadTreeNode();
    THeadTreeNode(const QString& text, int width, int height);
    ~THeadTreeNode();
    THeadTreeNode(const THeadTreeNode&) = delete;
    THeadTreeNode& operator=(const THeadTreeNode&) = delete;

    // The caption part of this cell; for a leaf, what is left of the column
    // caption once its group segments were taken off.
    QString Text;
    // Pixels; a group is as wide as its children plus the lines between them.
    int Width = 0;
    int Height = 0;
    // Room kept for a sort marker (16 on a sorted leaf).
    int WIndent = 0;
    // 1 when column lines are drawn.
    int VLineWidth = 0;
    TColumnQv* Column = nullptr; // leaves only
    THeadTreeNode* Host = nullptr;
    THeadTreeNode* Child = nullptr;
    THeadTreeNode* Next = this;
    // Set by a painter once the cell is painted in the current paint.
    bool Drawn = false;

    // A new sibling after `after` (which must be in this tree).
    THeadTreeNode* InsertAfter(THeadTreeNode* after, const QString& text, int width, int height);
    // A new last child of `node` (which must be in this tree).
    THeadTreeNode* AppendChild(THeadTreeNode* node, const QString& text, int width, int height);
    void FreeChildren();
    // Whether node is this one or lies below it.
    bool Contains(const THeadTreeNode* node) const;
    // Number of hosts above this node.
    int Depth() const;
    // Puts the run of siblings from..to under a new node of the given height
    // and text, which takes from's place; returns the new node.
    THeadTreeNode* Group(THeadTreeNode* from, THeadTreeNode* to, int height, const QString& text);
    // Every node below this one, parents before their children, siblings in ring order.
    void VisitAll(const std::function<void(THeadTreeNode*)>& visit);
    // The children in ring order.
    std::vector<THeadTreeNode*> Children() const;

    // Rebuilds this (root) node's children from the columns: one leaf per
    // column, then neighbouring leaves grouped by their leading caption
    // segments. Leaves come back in column order.
    void BuildFromColumns(const TDBGridColumnsQv& columns, int titleHeight, bool colLines,
                          std::vector<THeadTreeNode*>* leaves = nullptr);
};

// The n-th (1-based) segment of a caption between "|" characters; start gets
// its 1-based position, 0 when there is no such segment (then the result is empty).
QString TitleDelimiterWord(int n, const QString& caption, int* start = nullptr);

// The height a node's text needs, given the node (its text, width and indent).
using TTitleTextHeight = std::function<int(const THeadTreeNode& node)>;
// The text height of title cells in these fonts: the leaf's own title font is
// not separate from the grid's here, so one font serves both.
TTitleTextHeight TitleTextHeightIn(const QFont& font, int vTitleMargin);
// Sizes the cells below node so that leaves reach the bottom of the title row
// and each group takes what its children leave; returns (and stores in node's
// Height) the height the title row needs. A node without children measures 0.
int MeasureTitleTree(THeadTreeNode* node, const TTitleTextHeight& textHeight);
