// The title tree of grouped titles, without a widget.
#include "grid/columnqv.h"
#include "grid/headtree.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Columns with the given captions, 50 pixels wide.
std::unique_ptr<TDBGridColumnsQv> columns(const QStringList& captions) {
    // Each column uses its caption as both field name and title, with a fixed width of 50, so a
    // test sets grouping only through the '|' segments of the caption.
    auto cols = std::make_unique<TDBGridColumnsQv>();
    for (const QString& caption : captions) {
        TColumnQv* c = cols->Add();
        c->setFieldName(caption);
        c->Title()->setCaption(caption);
        c->setWidth(50);
    }
    return cols;
}

// The tree as text: "a(x y) b(z)".
QString shape(const THeadTreeNode* node) {
    QStringList parts;
    // Siblings come from Children(); a node with a Child is followed by its own subtree in
    // brackets, so x and y under a give "a(x y)".
    for (const THeadTreeNode* c : node->Children()) {
        QString s = c->Text;
        if (c->Child) s += QLatin1Char('(') + shape(c) + QLatin1Char(')');
        parts << s;
    }
    return parts.join(QLatin1Char(' '));
}

// Text heights of 10 per node, margins left out.
const TTitleTextHeight kTen = [](const THeadTreeNode&) { return 10; };

TEST(HeadTree, GroupsNeighboursByLeadingSegments) {
    struct Case {
        QStringList captions;
        const char* shape;
    };
    const Case cases[] = {
        {{"a|x", "a|y", "b|z"}, "a(x y) b(z)"},
        {{"a|x", "b|y", "a|z"}, "a(x) b(y) a(z)"}, // only neighbours share a cell
        {{"plain"}, "plain"},
        {{"p|q|r", "p|q|s", "t"}, "p(q(r s)) t"},
        {{"p|x", "p|q|m", "q|n"}, "p(x q(m)) q(n)"}, // a neighbour grouped elsewhere keeps its segment
    };
    // Each case is built on a fresh root. The leaves must come back one per caption, in column
    // order, and each must point at the column with the same index.
    for (const Case& c : cases) {
        auto cols = columns(c.captions);
        THeadTreeNode root(QStringLiteral("Root"), 10, 0);
        std::vector<THeadTreeNode*> leaves;
        root.BuildFromColumns(*cols, 30, true, &leaves);
        EXPECT_EQ(shape(&root), QString::fromUtf8(c.shape)) << c.captions.join(QLatin1Char(',')).toStdString();
        ASSERT_EQ(leaves.size(), std::size_t(c.captions.size()));
        for (std::size_t i = 0; i < leaves.size(); ++i)
            EXPECT_EQ(leaves[i]->Column, cols->GetColumn(int(i)));
    }
}

TEST(HeadTree, GroupsAreTwentyHighAndWideAsTheirChildren) {
    auto cols = columns({"a|x", "a|y", "b|z"});
    cols->GetColumn(1)->setVisible(false);
    THeadTreeNode root(QStringLiteral("Root"), 10, 0);
    root.BuildFromColumns(*cols, 40, true);
    const THeadTreeNode* a = root.Child;
    EXPECT_EQ(a->Height, 20);
    // A hidden column keeps its leaf (width -1 with column lines) and its group.
    const auto kids = a->Children();
    ASSERT_EQ(kids.size(), 2u);
    EXPECT_EQ(kids[1]->Width, -1);
    // A group is as wide as its children plus one pixel between each neighbouring pair: 50 for x,
    // 1 for the line, and -1 for the hidden y, which gives 50.
    EXPECT_EQ(a->Width, 50 + 1 + -1);
    EXPECT_EQ(kids[0]->Height, 20); // 40 less the group's 20
}

TEST(HeadTree, MeasureMakesLeavesReachTheBottom) {
    auto cols = columns({"a|x", "a|y", "b|z", "w"});
    THeadTreeNode root(QStringLiteral("Root"), 10, 0);
    std::vector<THeadTreeNode*> leaves;
    root.BuildFromColumns(*cols, 30, true, &leaves);
    // With every text 10 high, the grouped titles need two levels, so the measured tree and the
    // root are both 20 high.
    EXPECT_EQ(MeasureTitleTree(&root, kTen), 20);
    EXPECT_EQ(root.Height, 20);
    for (const THeadTreeNode* leaf : leaves) {
        int bottom = leaf->Height;
        // The walk adds a leaf's height to the heights of its hosts and stops before the root,
        // which has no host. x gives 10 + 10 for group a, and w gives 20 on its own.
        for (const THeadTreeNode* h = leaf->Host; h && h->Host; h = h->Host)
            bottom += h->Height;
        EXPECT_EQ(bottom, 20) << leaf->Text.toStdString();
    }
    EXPECT_EQ(leaves[3]->Height, 20); // an ungrouped title spans the whole row
    EXPECT_EQ(root.Child->Height, 10);
}

TEST(HeadTree, RenamedCaptionsRegroup) {
    auto cols = columns({"a|x", "a|y"});
    THeadTreeNode root(QStringLiteral("Root"), 10, 0);
    root.BuildFromColumns(*cols, 30, false);
    EXPECT_EQ(shape(&root), QStringLiteral("a(x y)"));
    cols->GetColumn(1)->Title()->setCaption(QStringLiteral("b|y"));
    // Building again on the same root replaces the earlier grouping, so the renamed caption moves
    // y into a new group b.
    root.BuildFromColumns(*cols, 30, false);
    EXPECT_EQ(shape(&root), QStringLiteral("a(x) b(y)"));
}

TEST(HeadTree, SortedLeafKeepsRoomForItsMarker) {
    auto cols = columns({"a|x", "a|y"});
    // Only the sorted leaf gets an indent of 16; the unsorted leaf keeps 0.
    cols->GetColumn(0)->Title()->setSortMarker(smUpEh);
    THeadTreeNode root(QStringLiteral("Root"), 10, 0);
    std::vector<THeadTreeNode*> leaves;
    root.BuildFromColumns(*cols, 30, false, &leaves);
    EXPECT_EQ(leaves[0]->WIndent, 16);
    EXPECT_EQ(leaves[1]->WIndent, 0);
}

TEST(HeadTree, TreeOperationsRefuseForeignNodes) {
    THeadTreeNode root(QStringLiteral("Root"), 10, 0);
    THeadTreeNode stranger;
    // The stranger is not in root's tree, so inserting after it throws.
    EXPECT_THROW(root.InsertAfter(&stranger, QString(), 0, 0), EGridError);
    THeadTreeNode* a = root.AppendChild(&root, QStringLiteral("a"), 10, 10);
    THeadTreeNode* b = root.AppendChild(&root, QStringLiteral("b"), 10, 10);
    THeadTreeNode* c = root.AppendChild(a, QStringLiteral("c"), 10, 10);
    EXPECT_EQ(c->Depth(), 2);
    EXPECT_TRUE(root.Contains(c));
    EXPECT_THROW(root.Group(b, c, 5, QStringLiteral("g")), EGridError); // c is not on b's level
    // Group wraps the sibling run from a to b in the new node g, which then becomes root's only
    // child. g->Next pointing back at g shows the sibling ring has one member, and a's height is
    // then 5, the value given to Group.
    THeadTreeNode* g = root.Group(a, b, 5, QStringLiteral("g"));
    EXPECT_EQ(root.Child, g);
    EXPECT_EQ(g->Next, g);
    EXPECT_EQ(shape(&root), QStringLiteral("g(a(c) b)"));
    EXPECT_EQ(a->Height, 5);
}

TEST(HeadTree, TitleDelimiterWord) {
    int start = -1;
    // The result is the n-th '|' segment, and start is its 1-based position. "cd" begins after the
    // three characters of "ab|", so start is 4.
    EXPECT_EQ(TitleDelimiterWord(1, QStringLiteral("ab|cd|e"), &start), QStringLiteral("ab"));
    EXPECT_EQ(start, 1);
    EXPECT_EQ(TitleDelimiterWord(2, QStringLiteral("ab|cd|e"), &start), QStringLiteral("cd"));
    EXPECT_EQ(start, 4);
    // A text with no '|' has no second segment, so the result is empty and start is set to 0.
    EXPECT_EQ(TitleDelimiterWord(2, QStringLiteral("plain"), &start), QString());
    EXPECT_EQ(start, 0);
    EXPECT_EQ(TitleDelimiterWord(2, QStringLiteral("合同|金额"), &start), QStringLiteral("金额"));
}

} // namespace
