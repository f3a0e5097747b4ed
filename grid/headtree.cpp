/*
 * Keeps header cells in rings of siblings owned by their host and builds them from column
 * captions. BuildFromColumns makes one leaf per column, then repeatedly calls Group to put
 * neighbouring leaves that share a leading "|" segment under a new node, stripping that segment
 * from each leaf. Group relinks the rings in place, so the leaf list handed back stays in column
 * order while hosts change. MeasureTitleTree then sizes the finished tree bottom-up with a
 * text-height function such as the one TitleTextHeightIn makes. InsertAfter, AppendChild and Group
 * first check that their node lies in this tree and throw EGridError otherwise.
 */
#include "grid/headtree.h"

#include "grid/columnqv.h"

#include <QFontMetrics>
#include <algorithm>

THeadTreeNode::THeadTreeNode() = default;

THeadTreeNode::THeadTreeNode(const QString& text, int width, int height)
    : Text(text), Width(width), Height(height) {}

// Each child deletes its own children in turn, so freeing the root frees the whole tree.
THeadTreeNode::~THeadTreeNode() {
    FreeChildren();
}

std::vector<THeadTreeNode*> THeadTreeNode::Children() const {
    std::vector<THeadTreeNode*> out;
    if (!Child) return out;
    THeadTreeNode* n = Child;
    do {
        out.push_back(n);
        n = n->Next;
    } while (n != Child);
    return out;
}

void THeadTreeNode::FreeChildren() {
    for (THeadTreeNode* c : Children())
        delete c;
    Child = nullptr;
}

bool THeadTreeNode::Contains(const THeadTreeNode* node) const {
    if (node == this) return true;
    for (const THeadTreeNode* c : Children())
        if (c->Contains(node)) return true;
    return false;
}

int THeadTreeNode::Depth() const {
    int depth = 0;
    for (const THeadTreeNode* h = Host; h; h = h->Host)
        ++depth;
    return depth;
}

namespace {
void requireInTree(const THeadTreeNode* tree, const THeadTreeNode* node) {
    if (!node || !tree->Contains(node)) throw EGridError(QStringLiteral("Node not in Tree"));
}
} // namespace

THeadTreeNode* THeadTreeNode::InsertAfter(THeadTreeNode* after, const QString& text, int width, int height) {
    requireInTree(this, after);
    auto* node = new THeadTreeNode(text, width, height);
    // The new node takes after's host; when after is the last sibling, its old Next is the first,
    // so the ring stays closed.
    node->Host = after->Host;
    node->Next = after->Next;
    after->Next = node;
    return node;
}

THeadTreeNode* THeadTreeNode::AppendChild(THeadTreeNode* node, const QString& text, int width, int height) {
    requireInTree(this, node);
    // A first child is a ring of one, since a new node's Next is itself.
    if (!node->Child) {
        auto* child = new THeadTreeNode(text, width, height);
        child->Host = node;
        node->Child = child;
        return child;
    }
    // The last child is the one whose Next is the first, so inserting after it keeps the new node
    // last.
    THeadTreeNode* last = node->Child;
    while (last->Next != node->Child)
        last = last->Next;
    return InsertAfter(last, text, width, height);
}

THeadTreeNode* THeadTreeNode::Group(THeadTreeNode* from, THeadTreeNode* to, int height, const QString& text) {
    requireInTree(this, from);
    THeadTreeNode* host = from->Host;
    THeadTreeNode* first = host ? host->Child : from;
    // The run from..to, walking the ring from `from` without passing the first child.
    std::vector<THeadTreeNode*> run{from};
    for (THeadTreeNode* n = from; n != to;) {
        n = n->Next;
        if (n == first) throw EGridError(QStringLiteral("ATo not in level"));
        run.push_back(n);
    }
    THeadTreeNode* before = from;
    while (before->Next != from)
        before = before->Next;
    auto* group = new THeadTreeNode(text, 0, height);
    group->Host = host;
    group->VLineWidth = to->VLineWidth;
    // When the run is the whole ring the group stands alone among its siblings; otherwise it takes
    // from's place between before and what followed to.
    const bool wholeRing = to->Next == from;
    group->Next = wholeRing ? group : to->Next;
    if (!wholeRing) before->Next = group;
    if (host && host->Child == from) host->Child = group;
    // Closing the run on itself makes it the group's own ring of children.
    to->Next = from;
    group->Child = from;
    for (THeadTreeNode* n : run) {
        n->Height -= height;
        n->Host = group;
        // Each member adds its width and one line, and the extra line is taken off after the loop:
        // widths 50 and 30 with lines of 1 give 51 + 31 - 1 = 81.
        group->Width += n->Width + group->VLineWidth;
    }
    group->Width -= group->VLineWidth;
    return group;
}

void THeadTreeNode::VisitAll(const std::function<void(THeadTreeNode*)>& visit) {
    for (THeadTreeNode* c : Children()) {
        visit(c);
        c->VisitAll(visit);
    }
}

QString TitleDelimiterWord(int n, const QString& caption, int* start) {
    int pos = 0; // 0-based start of the current segment
    // Skips n-1 bars: for "a|b|c" and n=2, pos becomes 2, start 3, and the text up to the next bar
    // is "b". For n=1, start is always 1.
    for (int i = 1; i < n; ++i) {
        const qsizetype bar = caption.indexOf(u'|', pos);
        if (bar < 0) {
            if (start) *start = 0;
            return QString();
        }
        pos = int(bar) + 1;
    }
    if (start) *start = pos + 1;
    const qsizetype bar = caption.indexOf(u'|', pos);
    return bar < 0 ? caption.mid(pos) : caption.mid(pos, bar - pos);
}

void THeadTreeNode::BuildFromColumns(const TDBGridColumnsQv& columns, int titleHeight, bool colLines,
                                     std::vector<THeadTreeNode*>* leavesOut) {
    FreeChildren();
    std::vector<THeadTreeNode*> leaves;
    for (int i = 0; i < columns.Count(); ++i) {
        TColumnQv* c = columns[i];
        // A hidden column gets -1 when lines are drawn, so in a group's width its -1 plus its line
        // adds 0.
        const int width = c->Visible() ? c->Width() : (colLines ? -1 : 0);
        auto* leaf = new THeadTreeNode(QString(), width, titleHeight);
        leaf->Host = this;
        if (leaves.empty()) {
            Child = leaf;
        } else {
            // Each new leaf points back to the first, and the previous leaf points to it, keeping
            // the ring closed as it grows.
            leaf->Next = Child;
            leaves.back()->Next = leaf;
        }
        leaf->Text = c->Title()->Caption();
        leaf->Column = c;
        leaf->WIndent = c->Title()->SortMarker() != smNoneEh ? 16 : 0;
        leaf->VLineWidth = colLines ? 1 : 0;
        leaves.push_back(leaf);
    }
    // Group neighbours by their first segment until a pass changes nothing.
    auto stripFirst = [](THeadTreeNode* leaf) {
        const qsizetype bar = leaf->Text.indexOf(u'|');
        leaf->Text = bar < 0 ? QString() : leaf->Text.mid(bar + 1);
    };
    // Each grouping ends the pass, since hosts and texts changed; each one strips a bar from at
    // least one leaf, so the loop ends. For "a|x", "a|y", "b" the first pass groups the first two
    // under "a", leaving "x" and "y", and the second pass finds no bar.
    for (bool changed = true; changed;) {
        changed = false;
        const int count = int(leaves.size());
        for (int j = 0; j < count && !changed; ++j) {
            THeadTreeNode* first = leaves[std::size_t(j)];
            int second = 0;
            TitleDelimiterWord(2, first->Text, &second);
            if (second == 0) continue;
            const QString segment = TitleDelimiterWord(1, first->Text);
            // Only leaves under the same host join the run: a neighbour already
            // grouped elsewhere keeps its segment (and its text) for its own group.
            int k = j;
            // A neighbour needs no bar of its own to match: a caption "a" after "a|x" joins the
            // run and ends with an empty text.
            while (k < count - 1 && leaves[std::size_t(k + 1)]->Host == first->Host &&
                   TitleDelimiterWord(1, leaves[std::size_t(k + 1)]->Text) == segment) {
                stripFirst(leaves[std::size_t(k)]);
                ++k;
            }
            stripFirst(leaves[std::size_t(k)]);
            // The group is 20 high and takes that height from each member.
            Group(first, leaves[std::size_t(k)], 20, segment);
            changed = true;
        }
    }
    if (leavesOut) *leavesOut = std::move(leaves);
}

TTitleTextHeight TitleTextHeightIn(const QFont& font, int vTitleMargin) {
    const QFontMetrics fm(font);
    return [fm, vTitleMargin](const THeadTreeNode& node) {
        // Hidden leaves need no height.
        if (node.Width <= 0) return 0;
        // An empty text is measured as one space, so the cell still gets one line.
        const QString shown = node.Text.isEmpty() ? QStringLiteral(" ") : node.Text;
        if (node.Column && node.Column->Title()->Orientation() == tohVertical) return fm.horizontalAdvance(shown) + 6;
        // The wrapping width leaves 4 pixels plus the sort marker's room and never drops below 1;
        // the tall box keeps wrapping from being cut off.
        const int room = std::max(1, node.Width - 4 - node.WIndent);
        const QString text = node.Text.isEmpty() ? QStringLiteral(" ") : node.Text;
        return fm.boundingRect(QRect(0, 0, room, 100000), Qt::TextWordWrap, text).height() + vTitleMargin;
    };
}

int MeasureTitleTree(THeadTreeNode* node, const TTitleTextHeight& textHeight) {
    const std::vector<THeadTreeNode*> children = node->Children();
    if (children.empty()) return 0;
    int measure = 0;
    std::vector<int> below(children.size(), 0);
    for (std::size_t i = 0; i < children.size(); ++i) {
        below[i] = MeasureTitleTree(children[i], textHeight);
        measure = std::max(measure, below[i] + textHeight(*children[i]));
    }
    for (std::size_t i = 0; i < children.size(); ++i)
        children[i]->Height = children[i]->Child ? measure - below[i] : measure;
    node->Height = measure;
    return measure;
}
