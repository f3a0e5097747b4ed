// The rights window's walks without widgets: which rights a click writes, in
// which order, and what the tree shows when a write fails.
#include "sysmgmt/rights/rights_walk.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <set>

namespace {

// 1 A            5 B
//   2 A1
//     4 A1a
//   3 A2
std::vector<TRightsWalk::Row> sampleTree() {
    // Each row is {rid, pid, caption}, and pid 0 puts a node at the top.
    return {{1, 0, "A"}, {2, 1, "A1"}, {3, 1, "A2"}, {4, 2, "A1a"}, {5, 0, "B"}};
}

// Records each write as "+id" for a grant or "-id" for a revoke, in call order, and fails only the
// write on failOn; no node has id 0, so the default fails nothing.
struct Recorder {
    std::vector<std::string> writes;
    int failOn = 0; // a node whose write fails
    TRightsWalk::Writer writer() {
        return {[this](int id) {
                    writes.push_back("+" + std::to_string(id));
                    return id != failOn;
                },
                [this](int id) {
                    writes.push_back("-" + std::to_string(id));
                    return id != failOn;
                }};
    }
};

// A set, because the cases compare which boxes end up checked, not their order.
std::set<int> checkedIds(const TRightsWalk& w) {
    std::set<int> out;
    for (const auto& n : w.Nodes())
        if (n.checked) out.insert(n.id);
    return out;
}

} // namespace

TEST(RightsWalk, ClicksWriteTheNodeItsSubtreeAndItsAncestors) {
    struct Case {
        const char* what;
        std::set<int> before;
        int click;
        bool check;
        int failOn;
        std::vector<std::string> writes;
        std::set<int> after;
        bool ok;
    };
    // Checking a node writes it first, then walks down in pre-order (1, 2, 4, 3) and skips any
    // subtree whose top is already checked, then writes unchecked ancestors upward; a failed write
    // ends the walk and leaves that node in its old state, while earlier writes stand.
    const std::vector<Case> cases = {
        {"a program under an unchecked group grants it and the groups above", {}, 4, true, 0,
         {"+4", "+2", "+1"}, {1, 2, 4}, true},
        {"a group skips a checked child and all below it", {2}, 1, true, 0, {"+1", "+3"}, {1, 2, 3}, true},
        {"a group grants every unchecked descendant", {}, 1, true, 0, {"+1", "+2", "+4", "+3"}, {1, 2, 3, 4}, true},
        {"unchecking a group revokes its checked descendants", {1, 2, 3, 4}, 1, false, 0,
         {"-1", "-2", "-4", "-3"}, {}, true},
        {"unchecking skips an unchecked child and all below it", {1, 3, 4}, 1, false, 0, {"-1", "-3"}, {4}, true},
        {"the last checked child leaves its group checked", {1, 3}, 3, false, 0, {"-3"}, {1}, true},
        {"a failed grant shows the node unchecked and writes nothing after it", {}, 1, true, 4,
         {"+1", "+2", "+4"}, {1, 2}, false},
        {"a failed ancestor grant stops the walk", {}, 4, true, 2, {"+4", "+2"}, {4}, false},
        {"a failed revoke keeps the node checked", {1, 2, 3}, 1, false, 2, {"-1", "-2"}, {2, 3}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TRightsWalk walk;
        walk.Build(sampleTree());
        for (const int id : c.before)
            walk.SetChecked(walk.IndexOf(id), true);
        Recorder r;
        r.failOn = c.failOn;
        const int index = walk.IndexOf(c.click);
        // Returns false when any write in the walk failed.
        const bool ok = c.check ? walk.Check(index, r.writer()) : walk.Uncheck(index, r.writer());
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(r.writes, c.writes);
        EXPECT_EQ(checkedIds(walk), c.after);
    }
}

TEST(RightsWalk, OpeningChecksTheRightsAndGrantsTheirMissingAncestors) {
    TRightsWalk walk;
    walk.Build(sampleTree());
    Recorder r;
    std::vector<std::string> steps;
    // Called once for each ancestor granted while rights are shown, nearest ancestor first.
    walk.OnStep = [&](const TRightsWalk::Node& n) { steps.push_back(n.caption.toStdString()); };
    // 99 names no node and is skipped.
    EXPECT_TRUE(walk.ShowRights({4, 99, 5}, r.writer()));
    EXPECT_EQ(r.writes, (std::vector<std::string>{"+2", "+1"}));
    EXPECT_EQ(steps, (std::vector<std::string>{"A1", "A"}));
    EXPECT_EQ(checkedIds(walk), (std::set<int>{1, 2, 4, 5}));
}

TEST(RightsWalk, TheTreeFollowsThePidLinksWhateverTheRowOrder) {
    TRightsWalk walk;
    // The rows test the edge cases: a child listed before its parent, rid 2 repeated, a pid that
    // names no row, 7 and 8 naming each other, and 6 naming itself.
    walk.Build({{4, 2, "A1a"}, {2, 1, "A1"}, {2, 0, "dup"}, {9, 77, "orphan"}, {1, 0, "A"},
                {7, 8, "x"}, {8, 7, "y"}, {6, 6, "self"}});
    auto parentId = [&](int id) {
        // parent is an index into Nodes(), or negative for a root; the lambda maps it back to a
        // rid, with 0 for the top.
        const int p = walk.Nodes()[std::size_t(walk.IndexOf(id))].parent;
        return p < 0 ? 0 : walk.Nodes()[std::size_t(p)].id;
    };
    EXPECT_EQ(parentId(4), 2);
    EXPECT_EQ(parentId(2), 1) << "a parent listed after its child still gets it";
    EXPECT_EQ(walk.Nodes()[std::size_t(walk.IndexOf(2))].caption, QStringLiteral("A1")) << "a repeated rid is skipped";
    EXPECT_EQ(parentId(9), 0) << "a pid that names no row puts the node at the top";
    EXPECT_EQ(parentId(6), 0);
    // Two rows naming each other: one of them must stay reachable from the top.
    EXPECT_TRUE(parentId(7) == 0 || parentId(8) == 0);
    std::vector<int> roots;
    for (const int r : walk.Roots())
        roots.push_back(walk.Nodes()[std::size_t(r)].id);
    // The orphan 9 is the first row left without a parent, and it comes first among the roots.
    EXPECT_EQ(roots.front(), 9);
    EXPECT_NE(std::find(roots.begin(), roots.end(), 1), roots.end());
}
