// The check-box walk of the rights window without its widgets: the subsystem
// tree with one check state per node, and the grant and revoke walks that a
// click starts. Each node's right is written through a writer as the walk
// reaches it, so a window shows every change at once and a later failure
// leaves the rows already written in place.
#pragma once

#include <QHash>
#include <QString>
#include <functional>
#include <vector>

class TRightsWalk {
public:
    struct Row {
        int rid = 0;
        int pid = 0;
        QString name;
    };

    struct Node {
        int id = 0;
        int pid = 0;
        QString caption;
        int parent = -1; // index of the parent node, -1 at the top level
        std::vector<int> children;
        bool checked = false;
    };

    // Writes one right; true when the operator holds (grant) or no longer
    // holds (revoke) the node afterwards. A writer that fails has shown why.
    struct Writer {
        std::function<bool(int nodeId)> grant;
        std::function<bool(int nodeId)> revoke;
    };

    // Builds the tree from the rows in their order. A row whose rid was seen
    // already is skipped. A node hangs under the node its pid names wherever
    // that row stands, at the top level when no row has that rid or when it
    // would become its own ancestor; children keep the order of their rows.
    void Build(const std::vector<Row>& rows);

    const std::vector<Node>& Nodes() const { return nodes_; }
    // The top-level nodes in row order.
    const std::vector<int>& Roots() const { return roots_; }
    // The index of the node with this id, -1 when none.
    int IndexOf(int id) const;
    bool IsChecked(int index) const { return nodes_.at(std::size_t(index)).checked; }
    // Marks a node without writing anything.
    void SetChecked(int index, bool checked) { nodes_.at(std::size_t(index)).checked = checked; }

    // Called before each node a walk writes (a window shows the node's caption
    // and lets pending events run there).
    std::function<void(const Node& node)> OnStep;

    // Checks the nodes of the operator's rights and grants every ancestor of
    // them that is not checked yet, so the rights are closed upwards. Rights
    // naming no node are skipped. False when a write failed; the walk stops
    // there.
    bool ShowRights(const std::vector<int>& subsystemIds, const Writer& writer);

    // The walk of a click that checked the node: the node, each unchecked
    // descendant not below a checked one, then each ancestor that is not
    // checked. Siblings are never touched. False when a write failed: that
    // node shows its state before the walk and nothing after it is written.
    bool Check(int index, const Writer& writer);
    // The walk of a click that unchecked the node: the node and each checked
    // descendant not below an unchecked one; ancestors stay.
    bool Uncheck(int index, const Writer& writer);

private:
    bool grantSubtree(int index, const Writer& writer, bool descend);
    bool revokeSubtree(int index, const Writer& writer);
    bool grantAncestors(int index, const Writer& writer);
    bool isAncestor(int candidate, int index) const;

    std::vector<Node> nodes_;
    std::vector<int> roots_;
    QHash<int, int> byId_;
};
