/*
 * Tests TQvCheckBoxTreeView and its nodes: absolute indexes in display order and their errors,
 * node fields and the caption-with-count text, and how clicks on a state box change check states
 * with and without the DefaultCheckDraw cascade. It also covers setters that fire no events, the
 * owner requirement and defaults, fitting the column to its widest row, and pinyin sorting. The
 * Tree fixture builds A(B(C,D),E),F in a shown 300×300 window and records each OnStateClick as a
 * (state, text) pair. States are compared as ints, where 0 is csNone, 1 csUnchecked and 2
 * csChecked.
 */
#include "controls/QvCheckBoxTreeView.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A shown tree:  A (B (C, D), E), F
struct Tree : ::testing::Test {
    QWidget window;
    // The window owns the tree and deletes it. The constructor needs an owner widget, as
    // NeedsAnOwnerWidget checks.
    TQvCheckBoxTreeView* tree = new TQvCheckBoxTreeView(&window);
    TQvTreeNode *a, *b, *c, *d, *e, *f;
    // Each OnStateClick call in order, as the new state number and the node's text.
    QList<QPair<int, QString>> events;

    void SetUp() override {
        window.resize(300, 300);
        tree->setGeometry(0, 0, 300, 300);
        TQvTreeNodes* items = tree->Items();
        a = items->AddChild(nullptr, QStringLiteral("A"));
        b = items->AddChild(a, QStringLiteral("B"));
        c = items->AddChild(b, QStringLiteral("C"));
        d = items->AddChild(b, QStringLiteral("D"));
        e = items->AddChild(a, QStringLiteral("E"));
        f = items->AddChild(nullptr, QStringLiteral("F"));
        tree->setOnStateClick([this](TCheckState state, TQvTreeNode* node) {
            events.append({state, node->Text()});
        });
        // The window is shown and its events processed so the rows have geometry before
        // StateIconRect and hit tests use it.
        window.show();
        QApplication::processEvents();
    }

    // Makes the node visible by opening its ancestors, lets the layout settle, then clicks the
    // centre of its state icon. A failed ASSERT returns from this helper only, not from the test.
    void clickBox(TQvTreeNode* node) {
        node->MakeVisible();
        QApplication::processEvents();
        const QRect r = tree->StateIconRect(node);
        ASSERT_TRUE(r.isValid());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, r.center());
    }
    // Reads each node's state by absolute index, which is depth-first display order.
    QList<int> states() const {
        QList<int> s;
        for (int i = 0; i < tree->Items()->GetCount(); ++i) s.append(tree->GetState(i));
        return s;
    }
    // SetState fires no OnStateClick, so states can be prepared without filling events.
    void setAll(TCheckState state) {
        for (int i = 0; i < tree->Items()->GetCount(); ++i) tree->SetState(i, state);
    }
    static QPair<int, QString> ev(int s, const char* text) { return {s, QString::fromLatin1(text)}; }
};

} // namespace

// Absolute indexes count nodes depth-first: A0 B1 C2 D3 E4 F5. GetNext and GetPrev step across
// subtree borders, so D's next is E.
TEST_F(Tree, AbsoluteIndexIsDisplayOrderWithCollapsedSubtrees) {
    TQvTreeNodes* items = tree->Items();
    ASSERT_EQ(items->GetCount(), 6);
    const QList<TQvTreeNode*> order = {a, b, c, d, e, f};
    for (int i = 0; i < order.size(); ++i) {
        EXPECT_EQ(items->GetNodeFromIndex(i), order[i]) << i;
        EXPECT_EQ(order[i]->GetAbsoluteIndex(), i);
    }
    EXPECT_EQ(c->GetNext(), d);
    EXPECT_EQ(d->GetNext(), e);
    EXPECT_EQ(e->GetPrev(), d);
    EXPECT_EQ(f->GetPrev(), e);

    // Insertions and deletions renumber.
    TQvTreeNode* first = items->AddChildFirst(b, QStringLiteral("B0"));
    TQvTreeNode* before = items->Insert(f, QStringLiteral("F0"));
    // B0 goes first under B, so it takes 2 and pushes C to 3. F0 is inserted before F, so it takes
    // 6 and pushes F to 7.
    EXPECT_EQ(first->GetAbsoluteIndex(), 2);
    EXPECT_EQ(before->GetAbsoluteIndex(), 6);
    EXPECT_EQ(f->GetAbsoluteIndex(), 7);
    QList<QString> deleted;
    tree->setOnDeletion([&](QObject*, TQvTreeNode* n) { deleted.append(n->Text()); });
    // Deleting B reports its children first, in order, then B itself. A, E, F0 and F remain, so E
    // becomes 1, F becomes 3, and A keeps one child.
    b->Delete();
    EXPECT_EQ(deleted, (QList<QString>{QStringLiteral("B0"), QStringLiteral("C"), QStringLiteral("D"),
                                       QStringLiteral("B")}));
    EXPECT_EQ(items->GetCount(), 4);
    EXPECT_EQ(e->GetAbsoluteIndex(), 1);
    EXPECT_EQ(f->GetAbsoluteIndex(), 3);
    EXPECT_EQ(a->GetCount(), 1);
}

TEST_F(Tree, IndexErrors) {
    try {
        // Both lookups throw ETreeViewError. Past the tree's end the message is "Invalid index",
        // while GetItem names the bad index. B has two children, so GetItem(1) is D and GetItem(2)
        // fails.
        tree->Items()->GetNodeFromIndex(6);
        ADD_FAILURE() << "past the end";
    } catch (const ETreeViewError& err) {
        EXPECT_EQ(err.Message(), QStringLiteral("Invalid index"));
    }
    EXPECT_THROW(tree->Items()->GetNodeFromIndex(-1), ETreeViewError);
    EXPECT_EQ(b->GetItem(1), d);
    try {
        b->GetItem(2);
        ADD_FAILURE() << "past the last child";
    } catch (const ETreeViewError& err) {
        EXPECT_EQ(err.Message(), QStringLiteral("List index out of bounds (2)"));
    }
    // The state operations ignore indexes outside the tree.
    EXPECT_EQ(tree->GetState(-1), csNone);
    EXPECT_EQ(tree->GetState(6), csNone);
    tree->SetState(6, csChecked);
    tree->SetState(-1, csChecked);
    EXPECT_EQ(states(), (QList<int>{0, 0, 0, 0, 0, 0}));
}

TEST_F(Tree, NodeFieldsAndCounts) {
    // A new node has image and selected index 0, overlay and state index -1 (no box, hence state
    // 0), zero ids and order, empty texts, Checked false and ShowCount on.
    EXPECT_EQ(c->GetImageIndex(), 0);
    EXPECT_EQ(c->GetSelectedIndex(), 0);
    EXPECT_EQ(c->GetOverlayIndex(), -1);
    EXPECT_EQ(c->GetStateIndex(), -1);
    EXPECT_EQ(c->GetID(), 0);
    EXPECT_EQ(c->GetParentID(), 0);
    EXPECT_EQ(c->GetOrderNo(), 0);
    EXPECT_EQ(c->Kind, 0);
    EXPECT_EQ(c->CountValue(), 0);
    EXPECT_TRUE(c->GetCode().isEmpty() && c->GetDescr().isEmpty() && c->GetHelpFile().isEmpty());
    EXPECT_TRUE(c->JobName.isEmpty() && c->Path.isEmpty() && c->GetCaption().isEmpty());
    EXPECT_FALSE(c->Checked);
    EXPECT_TRUE(c->ShowCount);

    // The caption alone changes nothing shown; the count writes "caption(n)".
    c->SetCaption(QStringLiteral("客户"));
    EXPECT_EQ(c->Text(), QStringLiteral("C"));
    c->SetCount(0);
    EXPECT_EQ(c->Text(), QStringLiteral("客户(0)"));
    c->SetCount(12);
    EXPECT_EQ(c->Text(), QStringLiteral("客户(12)"));

    // A node keeps the ShowCount the tree had when the node was added.
    tree->SetShowCount(false);
    TQvTreeNode* quiet = tree->Items()->AddChild(a, QStringLiteral("安静"));
    tree->SetShowCount(true);
    quiet->SetCaption(QStringLiteral("别的"));
    quiet->SetCount(3);
    // Caption and count change nothing shown, but the count is still stored.
    EXPECT_EQ(quiet->Text(), QStringLiteral("安静"));
    EXPECT_EQ(quiet->CountValue(), 3);

    // Assign copies the record fields but not the category fields.
    d->SetID(4);
    d->SetParentID(2);
    d->SetOrderNo(9);
    d->SetCode(QStringLiteral("C9"));
    d->SetDescr(QStringLiteral("说明"));
    d->SetHelpFile(QStringLiteral("h.htm"));
    d->SetImageIndex(2);
    d->SetSelectedIndex(3);
    d->SetStateIndex(2);
    d->JobName = QStringLiteral("frm_x");
    f->Assign(*d);
    EXPECT_EQ(f->Text(), QStringLiteral("D"));
    EXPECT_EQ(f->GetID(), 4);
    EXPECT_EQ(f->GetParentID(), 2);
    EXPECT_EQ(f->GetOrderNo(), 9);
    EXPECT_EQ(f->GetCode(), QStringLiteral("C9"));
    EXPECT_EQ(f->GetDescr(), QStringLiteral("说明"));
    EXPECT_EQ(f->GetHelpFile(), QStringLiteral("h.htm"));
    EXPECT_EQ(f->GetImageIndex(), 2);
    EXPECT_EQ(f->GetSelectedIndex(), 3);
    EXPECT_EQ(f->GetStateIndex(), 2);
    EXPECT_TRUE(f->JobName.isEmpty());
}

TEST_F(Tree, AClickChecksOnlyTheClickedNodeWithoutCascade) {
    setAll(csUnchecked);
    clickBox(b);
    // A single event reports B's new state 2. Parent A and children C and D stay at 1.
    EXPECT_EQ(events, (QList<QPair<int, QString>>{ev(2, "B")}));
    EXPECT_EQ(states(), (QList<int>{1, 2, 1, 1, 1, 1}));
    EXPECT_TRUE(b->Checked);
    // Checking expands the node with its whole subtree.
    EXPECT_TRUE(a->GetExpanded());
    EXPECT_TRUE(b->GetExpanded());

    events.clear();
    // The second click reports 1 and clears Checked, but does not collapse B.
    clickBox(b);
    EXPECT_EQ(events, (QList<QPair<int, QString>>{ev(1, "B")}));
    EXPECT_EQ(states(), (QList<int>{1, 1, 1, 1, 1, 1}));
    EXPECT_FALSE(b->Checked);
    EXPECT_TRUE(b->GetExpanded());
    // The box changes; the selection does not.
    EXPECT_EQ(tree->GetSelection(), nullptr);
}

// A click on A's label selects A, and a click half an indentation left of B's row hits B's expand
// button. Neither changes a state or fires OnStateClick. GetHitTestInfoAt returns flags that tell
// the label from the state icon.
TEST_F(Tree, ClicksBesideTheBoxChangeNoState) {
    setAll(csUnchecked);
    a->Expand(false);
    QApplication::processEvents();
    const QRect text = a->DisplayRect(true);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, text.center());
    EXPECT_EQ(tree->GetSelection(), a);
    const QRect row = tree->visualItemRect(b);
    // The expand button of B lies left of its row.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(row.left() - tree->indentation() / 2,
                                                                   row.center().y()));
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(states(), (QList<int>{1, 1, 1, 1, 1, 1}));
    EXPECT_NE(tree->GetHitTestInfoAt(text.center().x(), text.center().y()) & htOnLabel, 0u);
    const QPoint box = tree->StateIconRect(a).center();
    EXPECT_NE(tree->GetHitTestInfoAt(box.x(), box.y()) & htOnStateIcon, 0u);
}

// E has no box yet (state index -1). The first click gives it an unchecked box (state index 1)
// with no event, and only the second click checks it and reports state 2.
TEST_F(Tree, ANodeWithoutABoxGetsAnUncheckedOneSilently) {
    clickBox(e);
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(e->GetStateIndex(), 1);
    clickBox(e);
    EXPECT_EQ(events, (QList<QPair<int, QString>>{ev(2, "E")}));
}

TEST_F(Tree, DefaultCheckDrawCascadesDownAndUp) {
    tree->SetDefaultCheckDraw(true);
    setAll(csUnchecked);
    a->Expand(true);
    clickBox(c);
    // The leaf, its unchecked ancestors, then the leaf once more after the toggle.
    EXPECT_EQ(events, (QList<QPair<int, QString>>{ev(2, "C"), ev(2, "B"), ev(2, "A"), ev(2, "C")}));
    // Checking C leaves its sibling D and the unrelated E and F unchecked.
    EXPECT_EQ(states(), (QList<int>{2, 2, 2, 1, 1, 1}));

    events.clear();
    clickBox(b);
    // Unchecking runs through the subtree; unchanged nodes give no event.
    EXPECT_EQ(events, (QList<QPair<int, QString>>{ev(1, "B"), ev(1, "C"), ev(1, "B")}));
    // A stays checked, because unchecking B does not climb to its ancestors.
    EXPECT_EQ(states(), (QList<int>{2, 1, 1, 1, 1, 1}));

    events.clear();
    clickBox(a);
    // A's descendants are already unchecked, so unchecking A reports only A, before and after the
    // toggle.
    EXPECT_EQ(events, (QList<QPair<int, QString>>{ev(1, "A"), ev(1, "A")}));
    events.clear();
    clickBox(a);
    // Checking A walks its whole subtree depth-first, then reports A again, leaving only F
    // unchecked.
    EXPECT_EQ(events, (QList<QPair<int, QString>>{ev(2, "A"), ev(2, "B"), ev(2, "C"), ev(2, "D"),
                                                  ev(2, "E"), ev(2, "A")}));
    EXPECT_EQ(states(), (QList<int>{2, 2, 2, 2, 2, 1}));
    EXPECT_TRUE(d->Checked);
}

// CheckWithChildren fires one event. UnCheckAll resets every box without events and leaves B's
// Checked flag true. SetState also touches only the box: checking C's box leaves C->Checked false,
// and csNone removes B's box (state index -1).
TEST_F(Tree, UnCheckAllAndSetStateLeaveCheckedAndFireNothing) {
    tree->CheckWithChildren(b);
    EXPECT_EQ(events.size(), 1);
    events.clear();
    tree->UnCheckAll();
    EXPECT_EQ(states(), (QList<int>{1, 1, 1, 1, 1, 1}));
    EXPECT_TRUE(b->Checked);
    tree->SetState(2, csChecked);
    tree->SetState(1, csNone);
    EXPECT_EQ(states(), (QList<int>{1, 0, 2, 1, 1, 1}));
    EXPECT_EQ(b->GetStateIndex(), -1);
    EXPECT_FALSE(c->Checked);
    EXPECT_TRUE(events.isEmpty());
}

// With check boxes off there is no state-icon rect. A click near the left edge of A's row only
// selects A, and its stored state stays csUnchecked.
TEST_F(Tree, WithoutCheckBoxesThereIsNoBoxToClick) {
    setAll(csUnchecked);
    tree->SetCheckBoxes(false);
    QApplication::processEvents();
    EXPECT_FALSE(tree->StateIconRect(a).isValid());
    const QRect row = tree->visualItemRect(a);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(row.left() + 4, row.center().y()));
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(tree->GetState(0), csUnchecked);
    EXPECT_EQ(tree->GetSelection(), a);
}

// Without an owner the constructor throws EMessageError. With an owner it is parented there and
// starts at 121×97 with check boxes and ShowCount on, DefaultCheckDraw off, and 16 state images in
// which 1 and 2 differ. SetWinParent(nullptr) is ignored.
TEST(CheckBoxTreeView, NeedsAnOwnerWidget) {
    try {
        TQvCheckBoxTreeView tree(nullptr);
        ADD_FAILURE() << "no owner";
    } catch (const EMessageError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("请设置AOwner为TWinControl类型."));
    }
    QWidget owner;
    auto* tree = new TQvCheckBoxTreeView(&owner);
    EXPECT_EQ(tree->parentWidget(), &owner);
    EXPECT_EQ(tree->size(), QSize(121, 97));
    EXPECT_TRUE(tree->CheckBoxes());
    EXPECT_FALSE(tree->DefaultCheckDraw());
    EXPECT_TRUE(tree->ShowCount());
    EXPECT_EQ(tree->StateImages().size(), 16);
    EXPECT_NE(tree->StateImages()[1].toImage(), tree->StateImages()[2].toImage());
    QWidget other;
    tree->SetWinParent(nullptr);
    EXPECT_EQ(tree->WinParent(), &owner);
    tree->SetWinParent(&other);
    EXPECT_EQ(tree->WinParent(), &other);
}

// The column follows its widest row, so long captions scroll sideways, and
// narrows again when that row goes; it is fitted when the work is done.
TEST_F(Tree, TheColumnFitsItsWidestRow) {
    // The tree is expanded first, so the baseline width covers every row of the fixture.
    a->Expand(true);
    QApplication::processEvents();
    const int narrow = tree->columnWidth(0);
    // 120 wide characters, far wider than the 300-pixel tree.
    const QString caption(120, u'长');
    TQvTreeNode* wide = tree->Items()->AddChild(b, caption);
    QApplication::processEvents();
    // processEvents runs the deferred fit. The column then holds the whole caption and the
    // horizontal scroll bar gets a range.
    EXPECT_GE(tree->columnWidth(0), tree->fontMetrics().horizontalAdvance(caption));
    EXPECT_GT(tree->horizontalScrollBar()->maximum(), 0);

    wide->Delete();
    QApplication::processEvents();
    EXPECT_EQ(tree->columnWidth(0), narrow);

    // A caption that grows through its count, and a subtree that opens.
    c->SetCaption(caption);
    c->SetCount(7);
    QApplication::processEvents();
    EXPECT_GE(tree->columnWidth(0), tree->fontMetrics().horizontalAdvance(c->Text()));
    // Plain text drops the count suffix, and the column returns to the baseline.
    c->SetText(QStringLiteral("C"));
    QApplication::processEvents();
    EXPECT_EQ(tree->columnWidth(0), narrow);
    a->Collapse(true);
    // Under collapsed A the new row is hidden. The column widens only once MakeVisible opens its
    // ancestors.
    TQvTreeNode* hidden = tree->Items()->AddChild(d, caption);
    QApplication::processEvents();
    const int collapsed = tree->columnWidth(0);
    hidden->MakeVisible();
    QApplication::processEvents();
    EXPECT_GT(tree->columnWidth(0), collapsed);

    // Emptied and filled again before the fit: the rows are found at once.
    tree->Items()->Clear();
    QApplication::processEvents();
    TQvTreeNode* top = tree->Items()->AddChild(nullptr, QStringLiteral("顶"));
    TQvTreeNode* child = tree->Items()->AddChild(top, caption);
    child->MakeVisible();
    // No processEvents runs between filling and these lookups, so visualItemRect and GetNodeAt
    // must already find the new row, and the column must already fit it.
    const QRect row = tree->visualItemRect(child);
    ASSERT_TRUE(row.isValid());
    EXPECT_EQ(tree->GetNodeAt(row.center().x(), row.center().y()), child);
    EXPECT_GE(tree->columnWidth(0), tree->fontMetrics().horizontalAdvance(caption));
}

// Sorting by text puts Chinese captions in pinyin order, Latin ones without
// regard to case, at every level.
TEST(TreeOrder, AlphaSortIsPinyinOrder) {
    QWidget window;
    TQvCheckBoxTreeView tree(&window);
    TQvTreeNodes* items = tree.Items();
    TQvTreeNode* top = nullptr;
    // The first node added, 乙, becomes top and keeps its children through the sort.
    for (const char* t : {"乙", "甲", "b", "丙", "A"}) {
        TQvTreeNode* n = items->AddChild(nullptr, QString::fromUtf8(t));
        if (!top) top = n;
    }
    for (const char* t : {"章", "张三", "123"})
        items->AddChild(top, QString::fromUtf8(t));
    // The tree sorts the top level and the node sorts its own children. The expected lists put
    // Chinese before Latin and digits before Chinese.
    tree.AlphaSort();
    top->AlphaSort();
    QStringList order;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        order << tree.topLevelItem(i)->text(0);
    EXPECT_EQ(order, (QStringList{"丙", "甲", "乙", "A", "b"}));
    QStringList children;
    for (int i = 0; i < top->childCount(); ++i)
        children << top->child(i)->text(0);
    EXPECT_EQ(children, (QStringList{"123", "张三", "章"}));
}
