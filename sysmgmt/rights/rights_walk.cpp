/*
 * Builds an index-based subsystem tree from rows and runs the check walks over it. Nodes live in
 * nodes_ and refer to each other by index, and byId_ maps a rid to that index. Each walk asks the
 * Writer about one node at a time: it sets the node's flag before the write and restores only that
 * node's flag when the write fails. Build must run before any walk, and indices from IndexOf hold
 * until the next Build.
 */
#include "sysmgmt/rights/rights_walk.h"

void TRightsWalk::Build(const std::vector<Row>& rows) {
    nodes_.clear();
    roots_.clear();
    byId_.clear();
    for (const Row& row : rows) {
        // The first row with a given rid wins; byId_ holds its index in nodes_.
        if (byId_.contains(row.rid)) continue;
        byId_.insert(row.rid, int(nodes_.size()));
        Node n;
        n.id = row.rid;
        n.pid = row.pid;
        n.caption = row.name;
        nodes_.push_back(std::move(n));
    }
    // Parents are looked up by rid over all rows, so a parent listed after its
    // child still gets it.
    for (int i = 0; i < int(nodes_.size()); ++i) {
        Node& n = nodes_[std::size_t(i)];
        const int parent = n.pid != 0 ? byId_.value(n.pid, -1) : -1;
        // This is the cycle guard. With rows rid 1 pid 2 then rid 2 pid 1, node 0 hangs under node
        // 1; then isAncestor(1, 0) finds 1 above 0, so node 1 becomes a root.
        if (parent < 0 || parent == i || isAncestor(i, parent)) {
            roots_.push_back(i);
            continue;
        }
        n.parent = parent;
        nodes_[std::size_t(parent)].children.push_back(i);
    }
}

bool TRightsWalk::isAncestor(int candidate, int index) const {
    for (int p = nodes_[std::size_t(index)].parent; p >= 0; p = nodes_[std::size_t(p)].parent)
        if (p == candidate) return true;
    return false;
}

int TRightsWalk::IndexOf(int id) const {
    return byId_.value(id, -1);
}

bool TRightsWalk::ShowRights(const std::vector<int>& subsystemIds, const Writer& writer) {
    // Cleared first, so only listed nodes and their ancestors end up checked; the listed nodes
    // themselves are marked, not written.
    for (Node& n : nodes_)
        n.checked = false;
    for (const int id : subsystemIds) {
        const int index = IndexOf(id);
        if (index < 0) continue;
        nodes_[std::size_t(index)].checked = true;
        if (!grantAncestors(index, writer)) return false;
    }
    return true;
}

bool TRightsWalk::Check(int index, const Writer& writer) {
    return grantSubtree(index, writer, true) && grantAncestors(index, writer);
}

bool TRightsWalk::Uncheck(int index, const Writer& writer) {
    return revokeSubtree(index, writer);
}

bool TRightsWalk::grantSubtree(int index, const Writer& writer, bool descend) {
    Node& n = nodes_[std::size_t(index)];
    if (OnStep) OnStep(n);
    const bool before = n.checked;
    n.checked = true;
    if (!writer.grant(n.id)) {
        nodes_[std::size_t(index)].checked = before;
        return false;
    }
    // grantAncestors passes false, so an ancestor is granted alone and its other children are left
    // as they are.
    if (!descend) return true;
    // A copy: the walk below does not change the shape, but keeps no
    // reference into the vector across calls.
    const std::vector<int> children = nodes_[std::size_t(index)].children;
    for (const int child : children)
        if (!nodes_[std::size_t(child)].checked && !grantSubtree(child, writer, true)) return false;
    return true;
}

bool TRightsWalk::revokeSubtree(int index, const Writer& writer) {
    Node& n = nodes_[std::size_t(index)];
    if (OnStep) OnStep(n);
    const bool before = n.checked;
    n.checked = false;
    if (!writer.revoke(n.id)) {
        nodes_[std::size_t(index)].checked = before;
        return false;
    }
    const std::vector<int> children = nodes_[std::size_t(index)].children;
    for (const int child : children)
        if (nodes_[std::size_t(child)].checked && !revokeSubtree(child, writer)) return false;
    return true;
}

bool TRightsWalk::grantAncestors(int index, const Writer& writer) {
    for (int p = nodes_[std::size_t(index)].parent; p >= 0; p = nodes_[std::size_t(p)].parent)
        if (!nodes_[std::size_t(p)].checked && !grantSubtree(p, writer, false)) return false;
    return true;
}
