// Fills a TQvCheckBoxTreeView from a record set whose rows form a tree through
// a key column and a parent-key column (0 marks a top-level row), copying each
// row's order number, code, job name, description and help file into its node
// and reporting progress on a bar and two labels while it works. The main
// window builds its program tree with it from the operator's granted programs.
#pragma once

#include "controls/QvCheckBoxTreeView.h"
#include "core/records/recordset.h"

#include <QHash>
#include <QLabel>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QProgressBar>
#include <QSet>
#include <QStringList>
#include <vector>

// The parts of a menu path: the text split at every "\" and line break, empty
// parts dropped; a stretch in single or double quotes stays in one part with
// its quotes. "系统管理\\-操作员" gives "系统管理" and "-操作员".
QStringList ExtractNameParts(const QString& text);

// The node images the filler chooses from, 24 × 24: 0 the root, 1 a node with
// children, 2 a program, 3 a selected program.
QList<QPixmap> DBTreeViewImages();

class TDBTreeView : public QObject {
    Q_OBJECT
public:
    explicit TDBTreeView(QObject* owner = nullptr);
    ~TDBTreeView() override;

    // The rows; the filler keeps the record set alive while it holds it.
    qv::RecordSetPtr DataSource() const { return dataSource_; }
    void SetDataSource(const qv::RecordSetPtr& rs) { dataSource_ = rs; }
    // The tree, bar and labels are forgotten when they are destroyed.
    TQvCheckBoxTreeView* TreeView() const { return treeView_; }
    void SetTreeView(TQvCheckBoxTreeView* tree) { treeView_ = tree; }
    QProgressBar* ProgressBar() const { return progressBar_; }
    void SetProgressBar(QProgressBar* bar) { progressBar_ = bar; }
    QLabel* HitLabel() const { return hitLabel_; }
    void SetHitLabel(QLabel* label) { hitLabel_ = label; }
    QLabel* ProLabel() const { return proLabel_; }
    void SetProLabel(QLabel* label) { proLabel_ = label; }
    // The node under which top-level rows go; nullptr lets LoadTree make a root.
    TQvTreeNode* RootNode() const { return rootNode_; }
    void SetRootNode(TQvTreeNode* node) { rootNode_ = node; }

    QString RootText() const { return rootText_; }
    void SetRootText(const QString& v) { rootText_ = v; }
    QString NameField() const { return nameField_; }
    void SetNameField(const QString& v) { nameField_ = v; }
    QString KeyField() const { return keyField_; }
    void SetKeyField(const QString& v) { keyField_ = v; }
    QString ParentField() const { return parentField_; }
    void SetParentField(const QString& v) { parentField_ = v; }
    QString OrderField() const { return orderField_; }
    void SetOrderField(const QString& v) { orderField_ = v; }
    QString DescrField() const { return descrField_; }
    void SetDescrField(const QString& v) { descrField_ = v; }
    QString HelpFileField() const { return helpFileField_; }
    void SetHelpFileField(const QString& v) { helpFileField_ = v; }
    QString CodeField() const { return codeField_; }
    void SetCodeField(const QString& v) { codeField_ = v; }
    QString JobNameField() const { return jobNameField_; }
    void SetJobNameField(const QString& v) { jobNameField_ = v; }

    // Empties the tree and fills it from the rows: a root node ("功能导航",
    // or "请系统管理员授权" when there are no rows) unless RootNode is given,
    // the top-level rows under it in row order, each with its children. A
    // column named in the settings that the rows lack raises qv::RecordSetError.
    void LoadTree();
    // Nothing to do: LoadTree empties the tree itself.
    void ClearTree() {}

private:
    struct Row;
    void addChildren(TQvTreeNode* parent, const std::vector<Row>& rows,
                     const QHash<int, QList<int>>& byParent, QSet<int>& ids);
    void setFields(TQvTreeNode* node, const Row& row) const;

    qv::RecordSetPtr dataSource_;
    QPointer<TQvCheckBoxTreeView> treeView_;
    QPointer<QProgressBar> progressBar_;
    QPointer<QLabel> hitLabel_;
    QPointer<QLabel> proLabel_;
    TQvTreeNode* rootNode_ = nullptr;
    QString rootText_;
    QString nameField_;
    QString keyField_;
    QString parentField_;
    QString orderField_;
    QString descrField_;
    QString helpFileField_;
    QString codeField_;
    QString jobNameField_;
};
