/*
 * Supplies the file-facing side of a grid: default title, data and footer cell parameters, the
 * saved view position, the deletion prompt, TGridDataIo's forwarding to the grid data, and the
 * layout of grouped captions. TGridTitleTree::build splits each caption at its bars and nests
 * neighbouring columns that share leading segments under common nodes, each node getting a height
 * in title rows. titleLevels turns that tree into a table of title rows by columns, with row and
 * column spans, for the formatted files to lay out as header cells.
 */
#include "grid/gridio.h"

#include "core/utl_public.h"
#include "grid/dbgridqvdata.h"

#include <algorithm>

TGridIo::~TGridIo() = default;

TGridCellParams TGridIo::TitleParams(TColumnQv* column) const {
    const TGridLook look = Look();
    TGridCellParams p;
    p.text = column->Title()->Caption();
    p.alignment = column->Title()->Alignment();
    p.background = look.fixedColor;
    p.font = look.titleFont;
    return p;
}

TGridCellParams TGridIo::CellParams(TColumnQv* column) const {
    TGridCellParams p;
    p.text = column->CellText();
    p.alignment = column->Alignment();
    p.background = column->Color();
    p.checkState = column->ReadCheckState();
    return p;
}

TGridCellParams TGridIo::FooterParams(int row, TColumnQv* column, const QString& text) const {
    TGridCellParams p;
    p.text = text;
    p.alignment = column->FooterOfRow(row)->Alignment();
    // Footers start white whatever the column's colour. Alignment comes from that row's footer, so
    // each footer row can align differently.
    p.background = QColor(Qt::white);
    return p;
}

void TGridIo::SaveView() {
    const qv::RecordSet* rs = DataSet();
    // With no rows the saved position is NoBookmark, which RestoreView ignores.
    savedRow_ = rs ? rs->bookmark() : qv::NoBookmark;
}

void TGridIo::RestoreView() {
    qv::RecordSet* rs = DataSet();
    if (rs && savedRow_ != qv::NoBookmark && rs->bookmarkValid(savedRow_)) rs->gotoBookmark(savedRow_);
}

bool TGridIo::Confirm(const QString& question) {
    return ShowMessageDlg(question, qv::mbOK | qv::mbCancel, mtConfirmation) == qv::IdOk;
}

// ---- TGridDataIo ----------------------------------------------------------------

qv::RecordSet* TGridDataIo::DataSet() const {
    return grid_->DataSet();
}

std::vector<TColumnQv*> TGridDataIo::VisibleColumns() const {
    // Hidden columns are skipped and order is kept, so positions here are the visible indexes the
    // selection's left and right use.
    std::vector<TColumnQv*> out;
    const TDBGridColumnsQv* cols = grid_->Columns();
    for (int i = 0; i < cols->Count(); ++i)
        if (cols->GetColumn(i)->Visible()) out.push_back(cols->GetColumn(i));
    return out;
}

int TGridDataIo::FooterRowCount() const {
    return grid_->FooterRowCount();
}

QString TGridDataIo::FooterValue(int row, TColumnQv* column) {
    return grid_->FormatFooterValue(row, column);
}

void TGridDataIo::SetControlsEnabled(bool on) {
    grid_->SetControlsEnabled(on);
}

std::vector<TColumnQv*> columnRange(const std::vector<TColumnQv*>& visible, int left, int right) {
    std::vector<TColumnQv*> out;
    // Out-of-range bounds shrink the range: left -1 and right 9 over 4 visible columns give
    // columns 0 to 3, and left above right gives none.
    for (int i = std::max(0, left); i <= right && i < int(visible.size()); ++i) out.push_back(visible[std::size_t(i)]);
    return out;
}

// ---- Title tree -------------------------------------------------------------------

namespace {

struct Builder {
    TGridTitleTree& tree;
    const std::vector<QStringList>& segs;

    // Groups columns [from, to) whose captions still have segments from depth
    // on, under parent; returns the sibling nodes made and their measure.
    int group(int from, int to, int depth, int parent, std::vector<int>& made) {
        int measure = 0;
        std::vector<std::pair<int, int>> children; // node, measure of its children
        for (int j = from; j < to;) {
            const QStringList& s = segs[std::size_t(j)];
            // One segment left from this depth makes a leaf. Recursion passes on only columns with
            // more than one segment left, so s.value(depth) is always a real segment.
            if (s.size() - depth <= 1) {
                TGridTitleNode leaf{s.value(depth), 0, parent};
                tree.nodes.push_back(leaf);
                tree.leaves[std::size_t(j)] = int(tree.nodes.size()) - 1;
                children.push_back({int(tree.nodes.size()) - 1, 0});
                measure = std::max(measure, 1);
                ++j;
                continue;
            }
            // A group takes only the directly following columns that still have more segments and
            // share this one; the same text further on starts a separate group.
            int k = j + 1;
            while (k < to && segs[std::size_t(k)].size() - depth > 1 &&
                   segs[std::size_t(k)].at(depth) == s.at(depth))
                ++k;
            tree.nodes.push_back(TGridTitleNode{s.at(depth), 0, parent});
            const int node = int(tree.nodes.size()) - 1;
            std::vector<int> sub;
            const int below = group(j, k, depth + 1, node, sub);
            children.push_back({node, below});
            measure = std::max(measure, below + 1);
            j = k;
        }
        // Every child that has children keeps what they leave; leaves take all.
        for (const auto& [node, below] : children) {
            // Heights on any path from a top node to a leaf then add up to the measure. With A|x,
            // A|y and B, x and y get 1, A gets 2-1=1 and B gets 2, so B fills both title rows.
            tree.nodes[std::size_t(node)].height = measure - below;
            made.push_back(node);
        }
        return measure;
    }
};

} // namespace

TGridTitleTree TGridTitleTree::build(const QStringList& captions) {
    TGridTitleTree tree;
    std::vector<QStringList> segs;
    for (const QString& c : captions) {
        QStringList s = c.split(u'|');
        // A bar in the last position separates nothing.
        if (s.size() > 1 && s.last().isEmpty()) {
            // So "a|" stays one segment "a|", and "a|b|" becomes "a" over "b|".
            s.removeLast();
            s.last() += u'|';
        }
        segs.push_back(s);
    }
    tree.leaves.assign(segs.size(), -1);
    Builder b{tree, segs};
    std::vector<int> top;
    b.group(0, int(segs.size()), 0, -1, top);
    return tree;
}

std::vector<std::vector<TGridTitleCell>> titleLevels(const TGridTitleTree& tree) {
    constexpr int Root = -2;
    const std::size_t n = tree.leaves.size();
    // acc counts the title rows, from the bottom, filled by each column's current node and the
    // nodes below it.
    std::vector<int> cur(tree.leaves.begin(), tree.leaves.end());
    std::vector<int> acc(n);
    for (std::size_t c = 0; c < n; ++c) acc[c] = tree.nodes[std::size_t(cur[c])].height;
    std::vector<std::vector<int>> levels{cur};
    for (bool first = true;; first = false) {
        if (!first) levels.push_back(cur);
        // Only columns with the lowest acc climb, so a tall node waits and reappears in the
        // following levels until its neighbours catch up. A pass that moves nothing has recorded a
        // repeat, which is dropped.
        const int lowest = n ? *std::min_element(acc.begin(), acc.end()) : 0;
        bool moved = false;
        for (std::size_t c = 0; c < n; ++c) {
            if (acc[c] != lowest || cur[c] == Root) continue;
            const int parent = tree.nodes[std::size_t(cur[c])].parent;
            cur[c] = parent < 0 ? Root : parent;
            acc[c] += parent < 0 ? 0 : tree.nodes[std::size_t(parent)].height;
            moved = true;
        }
        if (!moved) {
            if (!first) levels.pop_back();
            break;
        }
        // Every column reaches the root in the same pass, once all fill the full height; that
        // all-root state is never recorded.
        if (std::all_of(cur.begin(), cur.end(), [](int v) { return v == Root; })) break;
    }
    // Levels were gathered bottom first. For A|x, A|y, B this gives [A,A,B] over [x,y,B].
    std::reverse(levels.begin(), levels.end());
    const std::size_t rows = levels.size();
    std::vector<std::vector<TGridTitleCell>> cells(rows, std::vector<TGridTitleCell>(n));
    for (std::size_t l = 0; l < rows; ++l)
        for (std::size_t c = 0; c < n; ++c) cells[l][c].node = levels[l][c];
    for (std::size_t l = 0; l < rows; ++l) {
        for (std::size_t c = 0; c < n; ++c) {
            TGridTitleCell& cell = cells[l][c];
            if (cell.node < 0) continue;
            // Repeats down a column become a row span and repeats along a level a column span;
            // covered cells get node -1 and zero spans so files skip them. Above, A spans two
            // columns and B two rows.
            std::size_t rs = 1;
            while (l + rs < rows && levels[l + rs][c] == cell.node) ++rs;
            std::size_t cs = 1;
            while (c + cs < n && cells[l][c + cs].node == cell.node) ++cs;
            cell.rowSpan = int(rs);
            cell.colSpan = int(cs);
            for (std::size_t i = l; i < l + rs; ++i)
                for (std::size_t j = c; j < c + cs; ++j)
                    if (i != l || j != c) cells[i][j] = TGridTitleCell{-1, 0, 0};
        }
    }
    return cells;
}
