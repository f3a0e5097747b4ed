/*
 * A document maintenance window built on the list-window template. It adds a category tree, a
 * search box, a status bar, and list, export and import buttons. The tree is built once, on the
 * first non-spontaneous show, from the entries of the dictionary type 文档分类, and each node is then
 * counted over the rows the grid holds. Clicking a node sets a grid filter that is kept in
 * TreeFilter and combined with the search text. Dropping selected grid rows on a node writes the
 * node's path into each row's hkind through an update that carries the content as read, stopping
 * at the first refusal. The tree's menu adds and deletes dictionary entries through cio_datadic_,
 * which, like cio_, only exists after Init.
 */
#include "sysmgmt/office/sm_document_mtn_frm.h"

#include "controls/QvCheckBoxTreeView.h"
#include "controls/QvPublishedEdits.h"
#include "controls/xSPbPrc.h"
#include "core/records/recorddata.h"
#include "core/records/recordset.h"
#include "core/sql/dberror.h"
#include "core/ui/services.h"
#include "core/utl_public.h"
#include "grid/dbgridqv.h"
#include "grid/dbgridqvdata.h"
#include "grid/import/QvImpExp.h"
#include "sysmgmt/office/doccategories.h"
#include "sysmgmt/office/office_dialogs.h"
#include "sysmgmt/office/sm_document.h"
#include "sysmgmt/refdata/entity/entity.h"
#include "sysmgmt/refdata/tables/sm_datadic.h"
#include "sysmgmt/refdata/tables/ufo_datadic.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// kCategories is the dictionary type and the tree's KindCaption. kCategoryField is the grid field
// used to filter and count. kUpdateField is the column the drop update writes.
const QString kCategories = QStringLiteral("文档分类");
const QString kCategoryField = QStringLiteral("sm_document_hkind");
const QString kUpdateField = QStringLiteral("hkind");

ListWindowDesc documentDesc() {
    ListWindowDesc d;
    d.JobName = Tfrm_sm_document_mtn::JobName();
    d.Table = &sm_document_table();
    d.CaptionSuffix = QStringLiteral("[文档]");
    d.MakeDialog = [](QWidget* owner) -> TQvEditDialog* { return new Tfrm_sm_document_gaf(owner); };
    d.MakeFacade = [](const QString& server) { return listFacadeOf<Tcio_sm_document>(server); };
    d.Buttons = lbInsert | lbDelete | lbUpdate | lbHelp | lbExit;
    d.ImportTitle = QStringLiteral("文档数据导入");
    // These settings are passed to the list template; the three extra buttons are added by the
    // constructor.
    d.ImportReloadsAll = true;
    return d;
}

QPushButton* barButton(QHBoxLayout* bar, int at, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, bar->parentWidget());
    b->setObjectName(QLatin1String(name));
    // With auto-default off, the button does not become the default button when it takes focus.
    b->setAutoDefault(false);
    bar->insertWidget(at, b);
    return b;
}

} // namespace

Tfrm_sm_document_mtn::Tfrm_sm_document_mtn(QWidget* owner) : TQvListWindow(owner, documentDesc()) {
    setWindowTitle(QStringLiteral("文档维护"));
    resize(808, 453);
    // 导入 增加 删除 修改 列表 导出 帮助 退出
    btn_print = barButton(ButtonBar(), 3, "btn_print", QStringLiteral("列表"));
    btn_output = barButton(ButtonBar(), 4, "btn_output", QStringLiteral("导出"));
    btn_input = barButton(ButtonBar(), 0, "btn_input", QStringLiteral("导入"));
    connect(btn_input, &QPushButton::clicked, this, [this] { btn_Excel_OnDropDown(0); });
    connect(btn_output, &QPushButton::clicked, this, [this] { btn_Excel_OnDropDown(1); });
    // The rows of the list are dragged onto the tree; an import recounts it.
    GridWidget()->setDragEnabled(true);
    connect(LoadExcel(), &TImpExp::OnImport, this, [this] { GuardedCall(this, [this] { QueryAllTreeItemCount(); }); });

    // The list's own widgets move to the right of the category tree.
    QVBoxLayout* frame = FrameLayout();
    auto* splitter = new QSplitter(Qt::Horizontal, frame->parentWidget());
    splitter->setObjectName(QStringLiteral("Splitter1"));
    auto* pages = new QTabWidget(splitter);
    pages->setObjectName(QStringLiteral("PageControl1"));
    Tree_hkind = new TQvCheckBoxTreeView(pages);
    Tree_hkind->setObjectName(QStringLiteral("Tree_hkind"));
    Tree_hkind->SetCheckBoxes(false);
    Tree_hkind->SetDefaultCheckDraw(false);
    Tree_hkind->SetReadOnly(true);
    Tree_hkind->SetShowCount(true);
    Tree_hkind->SetHideSelection(false);
    Tree_hkind->setHeaderHidden(true);
    // Item views receive drag events on their viewport, so the drop is enabled there and filtered
    // through eventFilter.
    Tree_hkind->setAcceptDrops(true);
    Tree_hkind->viewport()->setAcceptDrops(true);
    Tree_hkind->viewport()->installEventFilter(this);
    pages->addTab(Tree_hkind, QStringLiteral("分类"));
    auto* right = new QWidget(splitter);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(0);
    auto* panel2 = new QWidget(right);
    panel2->setObjectName(QStringLiteral("Panel2"));
    panel2->setFixedHeight(28);
    auto* searchLayout = new QHBoxLayout(panel2);
    searchLayout->setContentsMargins(48, 3, 4, 3);
    edt_filter = new TQvEdit(panel2);
    edt_filter->setObjectName(QStringLiteral("edt_filter"));
    edt_filter->set_EditLabelCaption(QStringLiteral("搜索"));
    edt_filter->set_Empty(true);
    searchLayout->addWidget(edt_filter, 1);
    rightLayout->addWidget(panel2);
    // Every widget of the frame goes into the right pane under the search panel. Deleting the
    // taken item frees the layout item, not the widget, and items that are not widgets are
    // dropped.
    while (QLayoutItem* item = frame->takeAt(0)) {
        if (QWidget* w = item->widget()) rightLayout->addWidget(w, 1);
        delete item;
    }
    // If nothing moved, the stretch keeps the search panel at the top.
    if (rightLayout->count() == 1) rightLayout->addStretch(1);
    splitter->addWidget(pages);
    splitter->addWidget(right);
    splitter->setStretchFactor(1, 1);
    // 185 plus 623 is the window's width of 808.
    splitter->setSizes({185, 623});
    frame->addWidget(splitter, 1);

    stbbottom = new QStatusBar(frame->parentWidget());
    stbbottom->setObjectName(QStringLiteral("stbbottom"));
    stbbottom->setSizeGripEnabled(false);
    auto* hint = new QLabel(QStringLiteral("系统提示:"), stbbottom);
    hint->setFixedWidth(80);
    statePanel_ = new QLabel(stbbottom);
    statePanel_->setMinimumWidth(300);
    stbbottom->addWidget(hint);
    stbbottom->addWidget(statePanel_, 1);
    frame->addWidget(stbbottom);

    auto* pop = new QMenu(Tree_hkind);
    pop->setObjectName(QStringLiteral("pop_hkind"));
    QAction* newKind = pop->addAction(QStringLiteral("新增分类"));
    QAction* delKind = pop->addAction(QStringLiteral("删除分类"));
    connect(newKind, &QAction::triggered, this, [this] { GuardedCall(this, [this] { NewKind(); }); });
    connect(delKind, &QAction::triggered, this, [this] { GuardedCall(this, [this] { DelKind(); }); });
    Tree_hkind->SetPopupMenu(pop);
    // Right-click selection makes NewKind and DelKind act on the node that was clicked.
    Tree_hkind->SetRightClickSelect(true);
    Tree_hkind->setOnClick([this](QObject*) { GuardedCall(this, [this] { TreeClick(); }); });
    Tree_hkind->setOnKeyUp([this](QObject*, int& key, Qt::KeyboardModifiers) {
        // Moving with the arrow keys refilters as the selection changes, as a click does.
        if (key == Qt::Key_Up || key == Qt::Key_Down) GuardedCall(this, [this] { TreeClick(); });
    });
    // Every change of the text refilters the grid.
    connect(edt_filter, &QLineEdit::textChanged, this, [this] { GuardedCall(this, [this] { edt_filterChange(); }); });
}

Tfrm_sm_document_mtn::~Tfrm_sm_document_mtn() = default;

void Tfrm_sm_document_mtn::Init() {
    TQvListWindow::Init();
    const QString server = EnvParams.GetParam(QStringLiteral("Server")).toString();
    // Both facades are created here, so tree, drop and category actions need Init to have run.
    cio_ = std::make_unique<Tcio_sm_document>(server);
    cio_datadic_ = std::make_unique<Tcio_sm_datadic_desc>(server);
    // The grid is not queried as part of Init.
    Grid()->set_QueryAfterInit(false);
    grd_SetButtonState();
}

void Tfrm_sm_document_mtn::grd_SetButtonState() {
    TQvListWindow::grd_SetButtonState();
    // The list button is enabled only while the grid shows rows.
    if (btn_print) btn_print->setEnabled(!Grid()->IsViewEmpty());
}

void Tfrm_sm_document_mtn::showEvent(QShowEvent* e) {
    // A work-area window restored from its minimized state is shown again; it
    // keeps its tree, the category picked in it and what the list holds.
    const bool first = !e->spontaneous() && !treeBuilt_;
    // The tree is built before the base class handles the show and counted after it. treeBuilt_
    // keeps later shows from building it again.
    if (first) tree_hkind_Init();
    TQvListWindow::showEvent(e);
    if (first) {
        treeBuilt_ = true;
        QueryAllTreeItemCount();
    }
}

// ---- the tree ------------------------------------------------------------------------

TQvTreeNode* Tfrm_sm_document_mtn::addNode(TQvTreeNode* parent, const QString& caption, const QString& path,
                                            int id) {
    TQvTreeNode* node = Tree_hkind->Items()->AddChild(parent, caption);
    node->SetCaption(caption);
    node->Path = path;
    node->Kind = nkCategory;
    node->SetID(id);
    // The dictionary rid goes in the ID, which DelKind deletes by, and the count stays 0 until
    // counted.
    node->SetCount(0);
    return node;
}

TQvTreeNode* Tfrm_sm_document_mtn::childByCaption(TQvTreeNode* parent, const QString& caption) const {
    // Only direct children are searched, without regard to case.
    const QString wanted = caption.trimmed();
    for (int i = 0; i < parent->GetCount(); ++i) {
        TQvTreeNode* child = parent->GetItem(i);
        if (child->GetCaption().compare(wanted, Qt::CaseInsensitive) == 0) return child;
    }
    return nullptr;
}

void Tfrm_sm_document_mtn::tree_hkind_Init() {
    Tree_hkind->Items()->Clear();
    // The root 所有 is always the first node, and every category sits beneath it.
    TQvTreeNode* root = Tree_hkind->Items()->AddChildFirst(nullptr, QStringLiteral("所有"));
    root->SetCaption(QStringLiteral("所有"));
    root->Kind = nkAll;
    root->SetCount(0);
    // These fields are read later: KindField by the drop update, KindCondition as the filter
    // field, KindCaption as the dictionary type for new categories.
    Tree_hkind->KindField = kUpdateField;
    Tree_hkind->KindCondition = kCategoryField;
    Tree_hkind->KindCaption = kCategories;
    QVariant items;
    // If the dictionary cannot be read, the tree holds only the root.
    if (GetDictionaryItems(GlobalParamstr, kCategories, items)) {
        const qv::RecordSetPtr rs = qv::recordSetFrom(items);
        if (rs && rs->recordCount() != 0) {
            for (rs->first(); !rs->eof(); rs->next()) {
                const int id = rs->value(QStringLiteral("rid")).toInt();
                TQvTreeNode* at = root;
                // Each entry's name is a path split into levels. Levels already in the tree are
                // reused and missing ones are created, each with the entry's rid. The entries 合同
                // (rid 4) and 合同, separator, 销售 (rid 9) give 合同 with id 4 and, under it, 销售 with
                // id 9.
                for (const QString& level : office::CategoryLevels(rs->value(QStringLiteral("name")).toString())) {
                    if (TQvTreeNode* child = childByCaption(at, level)) {
                        at = child;
                        continue;
                    }
                    const QString path = at == root ? level : at->Path + office::kCategorySeparator + level;
                    at = addNode(at, level, path, id);
                }
            }
        }
    }
    // All levels are shown open.
    Tree_hkind->FullExpand();
}

QString Tfrm_sm_document_mtn::filterField() const {
    return Tree_hkind->KindCondition;
}

void Tfrm_sm_document_mtn::TreeClick() {
    TQvTreeNode* node = Tree_hkind->GetSelection();
    if (!node) return;
    // The root removes the filter; a category node filters the field on the node's path.
    if (node->Kind == 1 || node->Kind == nkAll) {
        Grid()->SetFiltered(false);
        Grid()->SetFilter(QString());
    } else if (node->Kind == nkCategory) {
        if (filterField().isEmpty()) return;
        Grid()->SetFilter(office::CategoryFilter(filterField(), node->Path));
        Grid()->SetFiltered(true);
    }
    // The filter is kept so the search box can combine with it; after the root it is empty.
    TreeFilter = Grid()->GetFilter();
}

void Tfrm_sm_document_mtn::edt_filterChange() {
    if (!Grid()->GetRecordset()) return;
    // Searching within TreeFilter keeps the chosen category while the text narrows the rows.
    Grid()->SetFilter(office::SearchFilter(SearchColumns(), edt_filter->text(), TreeFilter));
    Grid()->SetFiltered(true);
}

void Tfrm_sm_document_mtn::QueryAllTreeItemCount() {
    const qv::RecordSetPtr rows = Grid()->GetRecordset();
    const int field = rows ? rows->fieldIndex(filterField()) : -1;
    // Without rows or without the category field, the counts stay as they were.
    if (!rows || field < 0) return;
    const office::CategoryCounts counts(*rows->data(), field);
    TQvTreeNodes* nodes = Tree_hkind->Items();
    // Every node in the tree is visited through its flat index, at any depth, and reads its count
    // by path.
    for (int i = 0, n = nodes->GetCount(); i < n; ++i) {
        TQvTreeNode* node = nodes->GetNodeFromIndex(i);
        if (node->Kind == nkAll) node->SetCount(counts.Total());
        else if (node->Kind == nkCategory) node->SetCount(counts.Count(node->Path));
    }
}

// ---- re-classifying ------------------------------------------------------------------

void Tfrm_sm_document_mtn::setStateText(const QString& text) {
    statePanel_->setText(text);
    // The label repaints during the update loop, while user input is held back.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

int Tfrm_sm_document_mtn::UpdateKindForDrop(TQvTreeNode* node) {
    TDBGridQvData* grid = Grid();
    std::vector<qv::Bookmark> marked;
    // The bookmarks are copied before filtering is turned off, so the loop works on a fixed set of
    // rows.
    for (int i = 0, n = grid->SelectedRows()->GetCount(); i < n; ++i)
        marked.push_back(grid->SelectedRows()->GetItem(i));
    auto* progress = new QProgressBar(stbbottom);
    progress->setFixedWidth(120);
    // For five marked rows the bar runs from 0 to 5 and moves after each row that is saved.
    progress->setRange(0, int(marked.size()));
    progress->setValue(0);
    stbbottom->addPermanentWidget(progress);
    const int keep = grid->GetCurrentRecNo();
    // Controls are disabled during the loop and filtering is off, then turned on again afterwards
    // so the filter applies to the new categories.
    grid->SetControlsEnabled(false);
    grid->SetFiltered(false);
    const QString ridField = Desc().GridName(QStringLiteral("rid"));
    const QString contentField = Desc().GridName(QStringLiteral("content"));
    int i = 0;
    int refused = 0;
    for (const qv::Bookmark b : marked) {
        ++i;
        setStateText(QStringLiteral("正在更新分类,共 %1 条, 当前 %2 条.").arg(marked.size()).arg(i));
        qv::RecordSet* rows = grid->DataSet();
        // A bookmark that no longer leads to a row is skipped.
        if (!rows || !rows->gotoBookmark(b)) continue;
        const int rid = grid->GetFieldValue(ridField).toInt();
        const QVariant listed = grid->GetFieldValue(contentField);
        BloParams.Clear();
        BloParams.SetParam(QStringLiteral("content"), listed);
        BloParams.SetParam(Tree_hkind->KindField, node->Path);
        // The content goes back as listed: a colleague's edit since the list
        // was read must refuse the move, not be overwritten by it.
        BloParams.SetParam(QLatin1String(qv::kAsReadEntry), qv::packAsRead({{QStringLiteral("content"), listed}}));
        // The out values are reset so one row's call cannot carry a previous row's code or text.
        ErrCode = 0;
        ErrMsg.clear();
        Result = QVariant();
        if (cio_->Update(GlobalParamstr, rid, BloParams.GetData(), ErrCode, ErrMsg, Result) != 1) {
            // The first refusal ends the loop with its code kept. Rows saved before it keep their
            // new category.
            refused = ErrCode;
            break;
        }
        // The grid row is changed in place, so the filter and counts match without reloading.
        grid->SetFieldValue(filterField(), node->Path);
        progress->setValue(i);
    }
    grid->SetFiltered(true);
    // The earlier position is restored only while it still lies within the rows.
    if (keep > 0 && keep <= grid->GetRecordCount()) grid->GotoRecord(keep);
    grid->SetControlsEnabled(true);
    statePanel_->clear();
    delete progress;
    // The refusal code goes to RowConflicts, and stays 0 when every row was saved.
    RowConflicts().listRefused(refused);
    // The result is always 1, so TreeDragDrop always recounts.
    return 1;
}

void Tfrm_sm_document_mtn::TreeDragDrop(TQvTreeNode* node) {
    if (node && UpdateKindForDrop(node) == 1) QueryAllTreeItemCount();
}

bool Tfrm_sm_document_mtn::fromList(const QMimeData* mime) const {
    // The grid's row drag names the grid it comes from.
    const QString format = QStringLiteral("application/x-qv-gridrows");
    // The payload is the source grid's address as a number, so rows dragged from another window's
    // grid do not match.
    return mime && mime->hasFormat(format) && mime->data(format) == QByteArray::number(quintptr(GridWidget()));
}

bool Tfrm_sm_document_mtn::eventFilter(QObject* watched, QEvent* e) {
    if (watched != Tree_hkind->viewport()) return TQvListWindow::eventFilter(watched, e);
    if (e->type() == QEvent::DragEnter || e->type() == QEvent::DragMove) {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both types.
        auto* d = static_cast<QDragMoveEvent*>(e);
        const QPoint at = d->position().toPoint();
        TQvTreeNode* node = Tree_hkind->GetNodeAt(at.x(), at.y());
        // Only rows of this window's list, while one of them is current.
        if (fromList(d->mimeData()) && node && Grid()->IsDataActive() && Grid()->GetRecordCount() > 0 && !Grid()->IsViewEmpty()) {
            // The node under the cursor is selected to show where the rows will be filed.
            Tree_hkind->SetSelection(node);
            d->acceptProposedAction();
        } else {
            d->ignore();
        }
        // Returning true keeps the tree view's own drag handling from running.
        return true;
    }
    if (e->type() == QEvent::Drop) {
        auto* d = static_cast<QDropEvent*>(e);
        const QPoint at = d->position().toPoint();
        TQvTreeNode* node = Tree_hkind->GetNodeAt(at.x(), at.y());
        // A drop that is not on a node or not from this list is swallowed without effect.
        if (!node || !fromList(d->mimeData())) return true;
        d->acceptProposedAction();
        GuardedCall(this, [this, node] { TreeDragDrop(node); });
        return true;
    }
    return TQvListWindow::eventFilter(watched, e);
}

// ---- categories ----------------------------------------------------------------------

void Tfrm_sm_document_mtn::NewKind() {
    TQvTreeNode* selected = Tree_hkind->GetSelection();
    // New categories go under the selected node; under the root they start new top-level paths.
    if (!selected) return;
    qv::InputRequest ask;
    ask.caption = QStringLiteral("新增文档分类");
    ask.prompt = QStringLiteral("请输入名称:        ");
    ask.owner = this;
    QString answer;
    // A cancelled or empty answer adds nothing.
    if (!qv::services().inputText(ask, answer) || answer.isEmpty()) return;
    // Each level of the answer either moves into an existing child or is inserted into the
    // dictionary with its full path. Under 合同, the answer 销售, separator, 华东 reuses 销售 and inserts
    // 华东 with the path 合同, 销售, 华东.
    for (const QString& level : office::CategoryLevels(answer)) {
        const QString name = level.trimmed();
        if (TQvTreeNode* child = childByCaption(selected, name)) {
            Tree_hkind->SetSelection(child);
            selected = child;
            continue;
        }
        const QString path =
            selected->Kind != nkCategory ? name : selected->Path + office::kCategorySeparator + name;
        TQvParameters value;
        value.SetParam(QStringLiteral("datadictype"), Tree_hkind->KindCaption);
        value.SetParam(QStringLiteral("name"), path);
        int code = 0;
        QString msg;
        QVariant result;
        // A failed insert stops here; levels already inserted stay in the dictionary and the tree.
        if (cio_datadic_->Insert(GlobalParamstr, value.GetData(), code, msg, result) != 1) return;
        const qv::RecordSetPtr row = qv::recordSetFrom(result);
        if (!row || row->recordCount() == 0) return;
        row->first();
        TQvTreeNode* node = addNode(selected, level, path, row->value(QStringLiteral("rid")).toInt());
        selected->SetExpanded(true);
        Tree_hkind->SetSelection(node);
        selected = node;
    }
    // The counts are taken again so the new nodes show their numbers.
    QueryAllTreeItemCount();
}

void Tfrm_sm_document_mtn::DelKind() {
    TQvTreeNode* node = Tree_hkind->GetSelection();
    if (!node) return;
    // Only a node without children can be deleted.
    if (node->GetHasChildren()) {
        ShowInfo(QStringLiteral("要删除的文档分类有子项,请先删除子项后再删除该文档分类!"), MB_ICONEXCLAMATION);
        return;
    }
    if (ShowInfo(QStringLiteral("是否真的要删除所选文档分类?"), MB_OKCANCEL | MB_ICONEXCLAMATION) != qv::IdOk) return;
    int code = 0;
    QString msg;
    QVariant result;
    // The dictionary entry goes first, and the node is removed only once that delete returns 1.
    // Documents filed under the path are not changed here.
    if (cio_datadic_->Delete(GlobalParamstr, node->GetID(), code, msg, result) != 1) return;
    node->Delete();
}

// ---- delete, import ------------------------------------------------------------------

bool Tfrm_sm_document_mtn::DeletedRowGone() {
    // A document in use is kept by the delete, which answers with its row.
    const qv::RecordSetPtr kept = qv::recordSetFrom(Result);
    // With no row in Result, the document was deleted.
    if (!kept || kept->recordCount() == 0) return true;
    kept->first();
    // The message names the kept document's number, and false reports that the row remains.
    ShowInfo(QStringLiteral("文档[%1]正在使用，不能删除!").arg(kept->value(QStringLiteral("fno")).toString().trimmed()),
             MB_ICONEXCLAMATION);
    return false;
}
