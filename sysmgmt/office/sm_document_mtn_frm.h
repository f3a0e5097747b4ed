// The document window: the list template over sm_document with a category
// tree beside the list. The tree holds the paths of the dictionary category
// "文档分类" as nested nodes, each with the number of loaded documents filed
// under it; a click filters the loaded rows to a category, the search box
// filters them by text within it, and rows dropped on a node are filed there.
#pragma once

#include "sysmgmt/refdata/maintenance/listwindow.h"

#include <memory>

class QLabel;
class QMimeData;
class QProgressBar;
class QPushButton;
class QStatusBar;
class TQvCheckBoxTreeView;
class TQvEdit;
class TQvTreeNode;
class Tcio_sm_datadic_desc;
class Tcio_sm_document;

class Tfrm_sm_document_mtn : public TQvListWindow {
    Q_OBJECT
public:
    // Node kinds of the tree.
    enum { nkAll = 2, nkCategory = 3 };

    explicit Tfrm_sm_document_mtn(QWidget* owner = nullptr);
    ~Tfrm_sm_document_mtn() override;

    static QString JobName() { return QStringLiteral("frm_sm_document_mtn"); }

    void Init() override;
    void grd_SetButtonState() override;

    // The tree afresh from the dictionary: "所有" and the nested paths.
    void tree_hkind_Init();
    // The node's category filter on the loaded rows ("所有": none).
    void TreeClick();
    // The search box's text within the chosen category.
    void edt_filterChange();
    // Every node's count, from one pass over the loaded rows.
    void QueryAllTreeItemCount();
    // Files the selected rows under the node; 1 (rows the facade refused are skipped).
    int UpdateKindForDrop(TQvTreeNode* node);
    // A drop of grid rows on a node: filed there, then counted again.
    void TreeDragDrop(TQvTreeNode* node);
    // "新增分类": asks for a name, whose levels become categories below the selected node.
    void NewKind();
    // "删除分类": the selected node, when it has no children, after a question.
    void DelKind();

    // The filter the last node click left.
    QString TreeFilter;

    TQvCheckBoxTreeView* Tree_hkind = nullptr;
    TQvEdit* edt_filter = nullptr;
    QPushButton* btn_input = nullptr;
    QPushButton* btn_print = nullptr;
    QPushButton* btn_output = nullptr;
    QStatusBar* stbbottom = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    bool DeletedRowGone() override;

private:
    bool treeBuilt_ = false;
    TQvTreeNode* addNode(TQvTreeNode* parent, const QString& caption, const QString& path, int id);
    TQvTreeNode* childByCaption(TQvTreeNode* parent, const QString& caption) const;
    // Whether a drag carries rows of this window's list.
    bool fromList(const QMimeData* mime) const;
    // The grid field holding a document's category.
    QString filterField() const;
    void setStateText(const QString& text);

    std::unique_ptr<Tcio_sm_document> cio_;
    std::unique_ptr<Tcio_sm_datadic_desc> cio_datadic_;
    QLabel* statePanel_ = nullptr;
    QProgressBar* progress_ = nullptr;
};
