/*
 * Builds a checkbox tree from a record set in two passes. LoadTree first copies every row into a
 * plain Row through Reader. It then empties the tree, makes or keeps a root and hangs each row
 * with parent key 0 under it, while addChildren recurses down the rows grouped by parent key.
 * Child captions are the last part that ExtractNameParts finds in the row's name. The labels and
 * bar report each row as it is visited, and the image indices refer to DBTreeViewImages.
 */
#include "controls/DBTreeView.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

// Walks the text once with at most one open quote, so separators end a part only outside quotes.
// An unclosed quote keeps the rest of the text in its part. The text a\'b\c'\d gives a, then 'b\c'
// with its quotes, then d.
QStringList ExtractNameParts(const QString& text) {
    QStringList parts;
    QString part;
    QChar quote;
    // Empty parts are dropped here, so a CR LF pair or a doubled or leading separator adds
    // nothing.
    auto flush = [&] {
        if (!part.isEmpty()) parts.append(part);
        part.clear();
    };
    for (const QChar ch : text) {
        // Inside quotes every character is kept, separators too. Only the same quote sign closes
        // it, so a double quote inside single quotes is plain text.
        if (!quote.isNull()) {
            part.append(ch);
            if (ch == quote) quote = QChar();
            continue;
        }
        if (ch == u'\\' || ch == u'\r' || ch == u'\n') {
            flush();
            continue;
        }
        if (ch == u'\'' || ch == u'"') quote = ch;
        part.append(ch);
    }
    flush();
    return parts;
}

namespace {

QPixmap canvas() {
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    return pm;
}

// A sheet of paper with a folded corner and a few lines of text.
QPixmap programImage(bool selected) {
    QPixmap pm = canvas();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath sheet;
    sheet.moveTo(5.5, 2.5);
    sheet.lineTo(14.5, 2.5);
    sheet.lineTo(19.5, 7.5);
    sheet.lineTo(19.5, 21.5);
    sheet.lineTo(5.5, 21.5);
    sheet.closeSubpath();
    p.setPen(QPen(QColor(0x50, 0x60, 0x78), 1));
    p.setBrush(selected ? QColor(0xFF, 0xF4, 0xC8) : QColor(Qt::white));
    p.drawPath(sheet);
    p.setBrush(QColor(0xD8, 0xE0, 0xEA));
    p.drawPolygon(QPolygonF({QPointF(14.5, 2.5), QPointF(14.5, 7.5), QPointF(19.5, 7.5)}));
    p.setPen(QPen(selected ? QColor(0xC0, 0x70, 0x10) : QColor(0x40, 0x80, 0xC0), 1.5));
    for (double y : {11.0, 14.5, 18.0}) p.drawLine(QPointF(8, y), QPointF(17, y));
    if (selected) {
        // An arrow that says "this one opens".
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x20, 0x90, 0x30));
        p.drawPolygon(QPolygonF({QPointF(1, 8), QPointF(7, 12), QPointF(1, 16)}));
    }
    return pm;
}

// A folder.
QPixmap groupImage() {
    QPixmap pm = canvas();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x9A, 0x6A, 0x10), 1));
    p.setBrush(QColor(0xF0, 0xC0, 0x50));
    QPainterPath back;
    back.moveTo(2.5, 5.5);
    back.lineTo(9.5, 5.5);
    back.lineTo(11.5, 8.5);
    back.lineTo(21.5, 8.5);
    back.lineTo(21.5, 19.5);
    back.lineTo(2.5, 19.5);
    back.closeSubpath();
    p.drawPath(back);
    p.setBrush(QColor(0xFA, 0xD8, 0x78));
    p.drawPolygon(QPolygonF({QPointF(2.5, 19.5), QPointF(5.5, 11.5), QPointF(23.5, 11.5), QPointF(21.5, 19.5)}));
    return pm;
}

// A compass rose: the navigation root.
QPixmap rootImage() {
    QPixmap pm = canvas();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x30, 0x50, 0x90), 1.2));
    p.setBrush(QColor(0xE4, 0xEE, 0xFA));
    p.drawEllipse(QPointF(12, 12), 10, 10);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xD0, 0x30, 0x30));
    p.drawPolygon(QPolygonF({QPointF(12, 3), QPointF(15, 12), QPointF(9, 12)}));
    p.setBrush(QColor(0x30, 0x50, 0x90));
    p.drawPolygon(QPolygonF({QPointF(12, 21), QPointF(9, 12), QPointF(15, 12)}));
    return pm;
}

} // namespace

QList<QPixmap> DBTreeViewImages() {
    // The function-local static is painted on the first call only, and later calls return the same
    // list. Painting a QPixmap needs a QGuiApplication, so the first call must come after one
    // exists.
    static const QList<QPixmap> images = {rootImage(), groupImage(), programImage(false),
                                          programImage(true)};
    return images;
}

// ---- TDBTreeView ----------------------------------------------------------------

struct TDBTreeView::Row {
    // Key, parent and order number read 0 from a null cell or an unnamed column, so a row without
    // a parent value becomes a top-level row.
    int key = 0;
    int parent = 0;
    int orderNo = 0;
    QString name;
    QString shownName; // the column "Name" that the labels show
    QString code;
    QString jobName;
    QString descr;
    QString helpFile;
};

TDBTreeView::TDBTreeView(QObject* owner) : QObject(owner) {}

// The root belongs to the tree widget, so it is only forgotten here and never deleted.
TDBTreeView::~TDBTreeView() {
    ClearTree();
    dataSource_.reset();
    rootNode_ = nullptr;
}

namespace {

// Reads every row once, in view order, without moving the cursor.
struct Reader {
    qv::RecordSet& rs;
    // An unnamed column gives -1 without a lookup, so every row reads empty text or 0 for it. A
    // named column that is missing goes through fieldByName for its error; if that call returns,
    // the index stays -1.
    int column(const QString& name, bool required) const {
        if (name.isEmpty()) return -1;
        const int i = rs.fieldIndex(name);
        if (i < 0 && required) rs.fieldByName(name); // raises "Field 'x' not found"
        return i;
    }
    QString text(qv::Bookmark b, int f) const {
        if (f < 0 || rs.cellIsNull(b, f)) return {};
        return rs.cellValue(b, f).toString();
    }
    int integer(qv::Bookmark b, int f) const {
        if (f < 0 || rs.cellIsNull(b, f)) return 0;
        return rs.cellValue(b, f).toInt();
    }
};

// repaint paints at once instead of queueing, so the label changes visibly while LoadTree keeps
// the event loop busy.
void showText(QLabel* label, const QString& text) {
    if (!label) return;
    label->setText(text);
    label->repaint();
}

} // namespace

// Copies every column but the caption, which the caller passes to AddChild. The ID set here is
// what addChildren later looks up in byParent.
void TDBTreeView::setFields(TQvTreeNode* node, const Row& row) const {
    node->SetID(row.key);
    node->SetParentID(row.parent);
    node->SetOrderNo(row.orderNo);
    node->SetCode(row.code);
    node->JobName = row.jobName;
    node->SetDescr(row.descr);
    node->SetHelpFile(row.helpFile);
}

void TDBTreeView::LoadTree() {
    TQvCheckBoxTreeView* tree = treeView_;
    if (!tree) return;

    // Clearing deletes a root that an earlier run made in this tree; a second
    // run then makes a new one instead of filling a deleted node.
    if (rootNode_ && rootNode_->treeWidget() == tree) rootNode_ = nullptr;
    // The tree is emptied before any column is resolved, so a missing column leaves it empty,
    // without even a root.
    tree->Items()->Clear();

    std::vector<Row> rows;
    if (dataSource_) {
        qv::RecordSet& rs = *dataSource_;
        const Reader r{rs};
        const int fKey = r.column(keyField_, true);
        const int fParent = r.column(parentField_, true);
        const int fName = r.column(nameField_, true);
        const int fOrder = r.column(orderField_, true);
        const int fCode = r.column(codeField_, true);
        const int fJob = r.column(jobNameField_, true);
        const int fDescr = r.column(descrField_, true);
        const int fHelp = r.column(helpFileField_, true);
        // The labels show the column "Name"; rows without one show the name column.
        int fShown = rs.fieldIndex(QStringLiteral("Name"));
        if (fShown < 0) fShown = fName;
        const int n = rs.recordCount();
        rows.reserve(size_t(n));
        for (int i = 0; i < n; ++i) {
            const qv::Bookmark b = rs.bookmarkAt(i);
            Row row;
            row.key = r.integer(b, fKey);
            row.parent = r.integer(b, fParent);
            row.orderNo = r.integer(b, fOrder);
            row.name = r.text(b, fName);
            row.shownName = fShown == fName ? row.name : r.text(b, fShown);
            row.code = r.text(b, fCode);
            row.jobName = r.text(b, fJob);
            row.descr = r.text(b, fDescr);
            row.helpFile = r.text(b, fHelp);
            rows.push_back(std::move(row));
        }
    }

    TQvTreeNodes* items = tree->Items();
    items->BeginUpdate();
    // The guard ends the update on every way out, including the early return below and any
    // exception. BeginUpdate counts its calls, so a missed EndUpdate would keep the tree from
    // repainting.
    struct EndUpdate {
        TQvTreeNodes* items;
        ~EndUpdate() { items->EndUpdate(); }
    } endUpdate{items};

    // A root is made only when none was given or the old one was cleared with the tree. Its text
    // is chosen here and replaces any RootText set before.
    if (!rootNode_) {
        rootText_ = rows.empty() ? QStringLiteral("请系统管理员授权") : QStringLiteral("功能导航");
        rootNode_ = items->AddChild(nullptr, rootText_);
        rootNode_->SetImageIndex(0);
    }
    if (rows.empty()) return;

    // Children are looked up by parent key, in row order.
    QHash<int, QList<int>> byParent;
    // Rows with parents 0, 5, 5, 0 give {0: [0, 3], 5: [1, 2]}. Each list keeps row order, so
    // children appear in the order the record set lists them.
    for (int i = 0; i < int(rows.size()); ++i) byParent[rows[size_t(i)].parent].append(i);
    // A node keeps the first row with its key; the root counts too.
    QSet<int> ids;
    if (rootNode_->treeWidget() == tree) ids.insert(rootNode_->GetID());

    if (QProgressBar* bar = progressBar_) {
        // A range of 0 … 0 would make the bar a busy indicator.
        bar->setRange(0, std::max(int(rows.size()) - 1, 1));
        bar->setValue(0);
    }
    for (const Row& row : rows) {
        showText(hitLabel_, row.shownName);
        // Top-level rows are placed without checking ids. A row whose parent key names no placed
        // node is never shown.
        if (row.parent == 0) {
            TQvTreeNode* node = items->AddChild(rootNode_, row.name);
            setFields(node, row);
            node->SetImageIndex(2);
            node->SetSelectedIndex(2);
            ids.insert(row.key);
            addChildren(node, rows, byParent, ids);
        }
        // With 5 rows the range is 0 … 4, and the fifth step is capped at 4. With 1 row the range
        // is 0 … 1.
        if (QProgressBar* bar = progressBar_) bar->setValue(std::min(bar->value() + 1, bar->maximum()));
    }
    rootNode_->Expand(false);
}

// Works depth-first: each child is placed and its own children are added before the next sibling,
// so the recursion is as deep as the tree.
void TDBTreeView::addChildren(TQvTreeNode* parent, const std::vector<Row>& rows,
                              const QHash<int, QList<int>>& byParent, QSet<int>& ids) {
    const auto it = byParent.constFind(parent->GetID());
    if (it == byParent.constEnd()) return;
    for (const int i : *it) {
        const Row& row = rows[size_t(i)];
        showText(proLabel_, row.shownName);
        // An already placed key is skipped. A row naming itself as parent is therefore not added
        // below itself, which ends the recursion.
        if (ids.contains(row.key)) continue;
        // The parent becomes a folder only once a child is actually added, so a node whose child
        // rows are all skipped keeps the program image.
        parent->SetImageIndex(1);
        parent->SetSelectedIndex(1);
        const QStringList parts = ExtractNameParts(row.name);
        // A\B\-C splits into A, B and -C, and the dash removal leaves C. A name made only of
        // separators falls back to itself.
        QString caption = parts.isEmpty() ? row.name : parts.last();
        if (caption.startsWith(u'-')) caption.remove(0, 1);
        TQvTreeNode* node = parent->TreeView()->Items()->AddChild(parent, caption);
        setFields(node, row);
        node->SetImageIndex(2);
        node->SetSelectedIndex(3);
        ids.insert(row.key);
        addChildren(node, rows, byParent, ids);
    }
}
