/*
 * Maintains contracts grouped by counterparty. Kind trees and a search edit narrow the
 * counterparty grid, and the counterparty current there chooses, as buyer, the open contracts in
 * the lower grid. One add/edit dialog is created in Init, and its OK callback inserts or updates
 * through the facade, then rereads the affected row. Init must run before use, because it makes
 * dialog_ and facade_. AfterShow builds the trees and loads the counterparties, which lists the
 * contracts. filtering_ and listedFor_ avoid rereading contracts for the same counterparty, and
 * readAhead_ carries the contract rows into the first refresh.
 */
#include "contract/pact/pact_window.h"

#include "contract/master/ufo_lookup.h"
#include "contract/pact/ht_pact.h"
#include "contract/pact/pact_details.h"
#include "contract/pact/pact_dialogs.h"
#include "controls/QvCheckBoxTreeView.h"
#include "controls/QvLookUpEdit.h"
#include "controls/QvPublishedEdits.h"
#include "core/files/gl_defines.h"
#include "core/files/ufo_QvDbGrid.h"
#include "core/files/ufo_public.h"
#include "core/records/recordset.h"
#include "core/sql/blo_sm_sql_query.h"
#include "core/ui/pgmregistry.h"
#include "core/utl_public.h"
#include "grid/dbgridqv.h"
#include "grid/querycompose.h"
#include "sysmgmt/refdata/maintenance/listwindow.h"
#include "sysmgmt/refdata/tables/ufo_datadic.h"

#include <QApplication>
#include <QDate>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <future>

namespace {

// Grid layout files on the server: Init loads them into the grids, and each grid's OnFormatSave
// writes its file back.
const QString kCompanyGrid = QStringLiteral("Console\\RunTimeData\\grid\\grd_ht_company_mtn.txt");
const QString kPactGrid = QStringLiteral("Console\\RunTimeData\\grid\\grd_ht_pact_mtn.txt");
// Key columns read from the current row of each grid; kCompanyRid also supplies the buyer
// condition of the contract list.
const QString kCompanyRid = QStringLiteral("ht_company_rid");
const QString kPactRid = QStringLiteral("ht_pact_rid");
// Separates the levels of a dictionary value and of a tree node's Path, so a value "A\B" makes
// node B under A, with Path "A\B".
const QString kSeparator = QStringLiteral("\\");
// The contract's reference columns; keyBagEntries stores each one as "0" when the dialog leaves it
// empty.
const QStringList kReferenceColumns{QStringLiteral("relvocno"), QStringLiteral("saler"),
                                    QStringLiteral("salecomp"), QStringLiteral("purcomp")};

QString dateText(const QDate& d) {
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

// Values that qv::isEmptyValue judges empty become an empty string, so callers need to test only
// one kind of emptiness.
QString text(const QVariant& v) {
    return qv::isEmptyValue(v) ? QString() : v.toString();
}

// The rows of a SELECT text read through the generic query, without the
// facade's error box: empty when the read fails, so that the caller reads the
// text again the usual way (and the operator sees its error then). Safe on a
// worker thread: the operation opens a connection of that thread's own.
QVariant readRows(const QVariant& env, const QString& sql) {
    int code = 0;
    QString message;
    QVariant rows;
    try {
        // Only a return of 1 counts as rows; any other code falls through to the empty result.
        if (sm_sql_query(env, sql, code, message, rows) == 1) return rows;
    } catch (...) {
        // A connection that does not open: the usual read reports it.
    }
    return QVariant();
}

// Both grids share this setup. QueryAfterInit on the counterparty grid is what lets AfterShow load
// the counterparties.
void setupGrid(TDBGridQv* g) {
    SetUpListGrid(g, true);
    g->set_QueryAfterInit(true);
    g->set_UseEmptyRow(true);
    g->set_AddAfterForceEmptyRow(true);
    g->set_UseSumRow(false);
    g->set_UseMultiTitle(false);
    g->set_MoveUpMuVisible(false);
    g->set_MoveDownMuVisible(false);
    g->FixGridlinecolor = QColor(128, 128, 128);
    g->setCurNegativeFontColor(QColor(255, 0, 0));
    g->setCurKilobitColor(QColor(0, 128, 0));
    g->setCurDeciSeparatColor(QColor(255, 0, 0));
    // Money cells as ledger cells: thousands and decimal lines, the symbol.
    g->setCurrencyDraw(true);
}

// Buttons of the top bar, parented to the bar's widget; they never become the default button and
// take focus only by Tab.
QPushButton* barButton(QHBoxLayout* bar, const char* name, const QString& caption, const QString& hint) {
    auto* b = new QPushButton(caption, bar->parentWidget());
    b->setObjectName(QString::fromLatin1(name));
    if (!hint.isEmpty()) b->setToolTip(hint);
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::TabFocus);
    bar->addWidget(b);
    return b;
}

// The read-only, headerless trees of the left tabs; buildKindTree fills them.
TQvCheckBoxTreeView* kindTree(QWidget* parent, const char* name) {
    auto* t = new TQvCheckBoxTreeView(parent);
    t->setObjectName(QString::fromLatin1(name));
    t->SetDefaultCheckDraw(false);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setIndentation(19);
    t->setHeaderHidden(true);
    return t;
}

} // namespace

// Builds the whole layout in code and wires every grid, tree and button event; no data is read
// until Init and AfterShow.
Tfrm_ht_pact_mtn::Tfrm_ht_pact_mtn(QWidget* owner) : TQvForm(owner), facade_() {
    setWindowTitle(QStringLiteral("合同设置维护"));
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);

    auto* pnlButton = new QWidget(this);
    pnlButton->setObjectName(QStringLiteral("pnl_button"));
    auto* bar = new QHBoxLayout(pnlButton);
    bar->setContentsMargins(4, 3, 4, 3);
    bar->setSpacing(2);
    btn_insert = barButton(bar, "btn_insert", QStringLiteral("增加"), QStringLiteral("增加记录"));
    btn_delete = barButton(bar, "btn_delete", QStringLiteral("删除"), QStringLiteral("删除记录"));
    btn_update = barButton(bar, "btn_update", QStringLiteral("修改"), QStringLiteral("修改记录"));
    btn_query = barButton(bar, "btn_query", QStringLiteral("查询"), QStringLiteral("按F3查询"));
    btn_pactproduct = barButton(bar, "btn_pactproduct", QStringLiteral("设备"), {});
    btn_pactapar = barButton(bar, "btn_pactapar", QStringLiteral("应收应付"), {});
    btn_pactfeeinc = barButton(bar, "btn_pactfeeinc", QStringLiteral("已收已付"), {});
    btn_pactfee = barButton(bar, "btn_pactfee", QStringLiteral("费用"), {});
    btn_help = barButton(bar, "btn_help", QStringLiteral("帮助"), QStringLiteral("查看帮助(F1)"));
    btn_exit = barButton(bar, "btn_exit", QStringLiteral("退出"), QStringLiteral("按ESC退出"));
    bar->addStretch(1);
    top->addWidget(pnlButton);
    // The hidden navigation band: its panel follows whether a contract is current.
    auto* pnlNav = new QWidget(this);
    pnlNav->setObjectName(QStringLiteral("pnl_nav"));
    pnlNav->hide();
    // Only enabled and disabled, together with the contract buttons, in
    // grd_ht_pact_SetButtonState.
    pnl_child = new QWidget(pnlNav);
    pnl_child->setObjectName(QStringLiteral("pnl_child"));

    auto* pnlFrm = new QWidget(this);
    pnlFrm->setObjectName(QStringLiteral("pnl_frm"));
    auto* frame = new QHBoxLayout(pnlFrm);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->setSpacing(2);
    PageControl1 = new QTabWidget(pnlFrm);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setFixedWidth(142);
    tree_companytype = kindTree(PageControl1, "tree_companytype");
    Tree_py = kindTree(PageControl1, "Tree_py");
    PageControl1->addTab(tree_companytype, QStringLiteral("单位类型"));
    PageControl1->addTab(Tree_py, QStringLiteral("拼音"));
    PageControl1->setCurrentIndex(0);
    frame->addWidget(PageControl1);

    auto* panel1 = new QWidget(pnlFrm);
    panel1->setObjectName(QStringLiteral("Panel1"));
    auto* right = new QVBoxLayout(panel1);
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(2);
    auto* panel2 = new QWidget(panel1);
    panel2->setObjectName(QStringLiteral("Panel2"));
    auto* strip = new QHBoxLayout(panel2);
    strip->setContentsMargins(4, 2, 4, 2);
    edt_filter = new TQvEdit(panel2);
    edt_filter->setObjectName(QStringLiteral("edt_filter"));
    edt_filter->set_EditLabelCaption(QStringLiteral("搜索单位"));
    edt_filter->setFixedWidth(200);
    edt_filter->set_EditFocusColor(QColor(0xA6, 0xCA, 0xF0)); // sky blue
    btn_querycompany = new QPushButton(QStringLiteral("更新单位列表"), panel2);
    btn_querycompany->setObjectName(QStringLiteral("btn_querycompany"));
    btn_querycompany->setFlat(true);
    btn_querycompany->setAutoDefault(false);
    // Room for the edit's own caption at its left.
    strip->addSpacing(QFontMetrics(font()).horizontalAdvance(QStringLiteral("搜索单位")) + 8);
    strip->addWidget(edt_filter);
    strip->addWidget(btn_querycompany);
    strip->addStretch(1);
    right->addWidget(panel2);

    auto* splitter = new QSplitter(Qt::Vertical, panel1);
    splitter->setObjectName(QStringLiteral("Splitter2"));
    grd_ht_company = new TDBGridQv(splitter);
    grd_ht_company->setObjectName(QStringLiteral("grd_ht_company"));
    auto* lower = new QWidget(splitter);
    auto* lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    lowerLayout->setSpacing(0);
    StaticText1 = new QLabel(QStringLiteral("合同列表"), lower);
    StaticText1->setObjectName(QStringLiteral("StaticText1"));
    StaticText1->setContentsMargins(4, 2, 4, 2);
    grd_ht_pact = new TDBGridQv(lower);
    grd_ht_pact->setObjectName(QStringLiteral("grd_ht_pact"));
    // The conflict helper is built on the contract grid's data. Its first callback reloads the
    // dialog fields and buttons from the current row; the second rereads the contract list.
    conflicts_.emplace(
        grd_ht_pact->Data(),
        [this] {
            grd_ht_pact_SetEdit();
            grd_ht_pact_SetButtonState();
        },
        [this] { RefreshGrid(); });
    lowerLayout->addWidget(StaticText1);
    lowerLayout->addWidget(grd_ht_pact, 1);
    splitter->addWidget(grd_ht_company);
    splitter->addWidget(lower);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({147, 400});
    splitter->setChildrenCollapsible(false);
    right->addWidget(splitter, 1);
    frame->addWidget(panel1, 1);
    top->addWidget(pnlFrm, 1);

    auto* status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("stbbottom"));
    status->setSizeGripEnabled(false);
    auto* hint = new QLabel(QStringLiteral("系统提示:"), status);
    hint->setMinimumWidth(80);
    auto* empty = new QLabel(status);
    empty->setMinimumWidth(300);
    status->addWidget(hint);
    status->addWidget(empty);
    status->addWidget(new QLabel(status));
    top->addWidget(status);

    setupGrid(grd_ht_company);
    setupGrid(grd_ht_pact);
    resize(980, 620);

    connect(grd_ht_company, &TDBGridQv::OnDataScroll, this, &Tfrm_ht_pact_mtn::grd_ht_company_OnDataScroll);
    connect(grd_ht_company, &TDBGridQv::OnCellClick, this, &Tfrm_ht_pact_mtn::grd_ht_companyCellClick);
    connect(grd_ht_pact, &TDBGridQv::OnDataScroll, this, &Tfrm_ht_pact_mtn::grd_ht_pact_OnDataScroll);
    connect(grd_ht_pact, &TDBGridQv::OnCellClick, this, &Tfrm_ht_pact_mtn::grd_ht_pactCellClick);
    connect(grd_ht_pact, &TDBGridQv::OnDblClick, this, &Tfrm_ht_pact_mtn::grd_ht_pactDblClick);
    connect(grd_ht_pact, &TDBGridQv::OnKeyUp, this, [this](int key, Qt::KeyboardModifiers) { grd_ht_pactKeyUp(key); });
    connect(grd_ht_pact, &TDBGridQv::OnDelRecord, this, [this] { btn_deleteClick(btn_delete); });
    // Saving a grid layout reports a server error in an information box instead of passing the
    // exception on.
    auto formatSave = [this](TDBGridQv* grid, const QString& file) {
        QVariant data;
        grid->SaveGridDefinition(data);
        try {
            SaveServerFile(GlobalParamstr, file, data.toByteArray());
        } catch (const std::exception& e) {
            ShowInfo(QString::fromUtf8(e.what()), MB_OK | MB_ICONINFORMATION);
        }
    };
    connect(grd_ht_company, &TDBGridQv::OnFormatSave, this, [this, formatSave] { formatSave(grd_ht_company, kCompanyGrid); });
    connect(grd_ht_pact, &TDBGridQv::OnFormatSave, this, [this, formatSave] { formatSave(grd_ht_pact, kPactGrid); });
    tree_companytype->setOnClick([this](QObject*) { TreeClick(tree_companytype); });
    Tree_py->setOnClick([this](QObject*) { TreeClick(Tree_py); });
    connect(edt_filter, &QLineEdit::textChanged, this, &Tfrm_ht_pact_mtn::edt_filterChange);
    connect(btn_querycompany, &QPushButton::clicked, this, &Tfrm_ht_pact_mtn::btn_querycompanyClick);
    // Wires a button to a handler that takes the sender, so the handler learns which button ran
    // it; showDialog uses that button's caption for the title.
    auto click = [this](QPushButton* b, void (Tfrm_ht_pact_mtn::*handler)(QObject*)) {
        connect(b, &QPushButton::clicked, this, [this, b, handler] { (this->*handler)(b); });
    };
    click(btn_insert, &Tfrm_ht_pact_mtn::btn_insertClick);
    click(btn_update, &Tfrm_ht_pact_mtn::btn_updateClick);
    click(btn_delete, &Tfrm_ht_pact_mtn::btn_deleteClick);
    click(btn_query, &Tfrm_ht_pact_mtn::btn_queryClick);
    // Each detail button opens its window for the current contract through OpenDetail; the caption
    // is read as UTF-8 and the job name as Latin-1.
    auto detail = [this](QPushButton* b, const char* caption, const char* job) {
        connect(b, &QPushButton::clicked, this, [this, caption, job] {
            OpenDetail(QString::fromUtf8(caption), QString::fromLatin1(job));
        });
    };
    detail(btn_pactproduct, "合同订购设备明细", "frm_ht_pactproduct_mtn");
    detail(btn_pactapar, "合同应收及应付", "frm_ht_pactapar_mtn");
    detail(btn_pactfeeinc, "合同已收及已付", "frm_ht_pactfeeinc_mtn");
    detail(btn_pactfee, "合同费用", "frm_ht_pactfee_mtn");
    connect(btn_help, &QPushButton::clicked, this, &Tfrm_ht_pact_mtn::btn_helpClick);
    connect(btn_exit, &QPushButton::clicked, this, &QWidget::close);
}

Tfrm_ht_pact_mtn::~Tfrm_ht_pact_mtn() = default;

// The dialog receives the bags and builds its lookups before this window's own EnvParams and
// FixedParams are filled. facade_ is made only after EnvParams holds "Server".
void Tfrm_ht_pact_mtn::Init() {
    QApplication::processEvents();
    dialog_ = new Tfrm_ht_pact_gaf(this);
    dialog_->SetGlobalParams(GlobalParamstr);
    dialog_->SetFixedParams(NavParamstr);
    dialog_->CreateHelpers();
    EnvParams.SetData(GlobalParamstr);
    FixedParams.SetData(NavParamstr);
    facade_ = std::make_unique<Tcio_ht_pact>(EnvParams.GetParam(QStringLiteral("Server")).toString());
    // NewRid stays 0 until an insert succeeds; GetRetParamstr hands it back as "newrid".
    NewRid = 0;
    dialog_->InitFields();
    QVariant data;
    // A layout file that fails to load leaves the grid with its built-in layout.
    if (LoadServerFile(GlobalParamstr, kPactGrid, data)) grd_ht_pact->LoadGridDefinition(data);
    grd_ht_pact_SetButtonState();
    if (LoadServerFile(GlobalParamstr, kCompanyGrid, data)) grd_ht_company->LoadGridDefinition(data);
}

// Builds both kind trees, then reads the counterparty list and, with it, every open contract.
void Tfrm_ht_pact_mtn::AfterShow() {
    TQvForm::AfterShow();
    tree_hpy_Init();
    tree_companytype_Init();
    if (!grd_ht_company->QueryAfterInit()) return;
    btn_querycompanyClick();
}

// Returns to the caller a bag whose "newrid" is the rid of the last inserted contract, or 0.
void Tfrm_ht_pact_mtn::GetRetParamstr(QVariant& Data) {
    TQvParameters bag;
    bag.SetParam(QStringLiteral("newrid"), NewRid);
    Data = bag.GetData();
}

// ---- kind trees ------------------------------------------------------------------------

namespace {

// Rebuilds a tree from nothing: a root "所有" of Kind 2 with an empty Path, then one branch per item
// of the dictionary named by category. KindField is the counterparty column that a click on a node
// filters.
void buildKindTree(Tfrm_ht_pact_mtn* w, TQvCheckBoxTreeView* tree, const char* field, const char* category) {
    tree->Items()->Clear();
    TQvTreeNode* root = tree->Items()->AddChildFirst(nullptr, QStringLiteral("所有"));
    root->SetCaption(QStringLiteral("所有"));
    root->Path.clear();
    root->Kind = 2;
    tree->KindField = QString::fromLatin1(field);
    tree->KindCaption = QString::fromUtf8(category);
    w->ExpandKindTree(tree);
}

} // namespace

void Tfrm_ht_pact_mtn::tree_hpy_Init() {
    buildKindTree(this, Tree_py, "ht_company_firstpy", "拼音");
}

void Tfrm_ht_pact_mtn::tree_companytype_Init() {
    buildKindTree(this, tree_companytype, "ht_company_comptype", "单位类型");
}

// Leaves only the root when the dictionary cannot be read or has no items. Otherwise each item's
// name is added as a path of Kind 3 nodes carrying the item's rid.
void Tfrm_ht_pact_mtn::ExpandKindTree(TQvCheckBoxTreeView* tree) {
    QVariant items;
    if (!GetDictionaryItems(GlobalParamstr, tree->KindCaption, items)) return;
    const qv::RecordSetPtr rs = qv::recordSetFrom(items);
    if (!rs || rs->recordCount() == 0) return;
    TQvTreeNode* root = tree->GetTopItem();
    for (rs->first(); !rs->eof(); rs->next())
        AddKindTreeItem(tree, root, rs->value(QStringLiteral("rid")).toInt(), kSeparator,
                        text(rs->value(QStringLiteral("name"))), 3);
    tree->FullExpand();
}

namespace {

// The pieces of a dictionary value: split at the separator and at line ends,
// a passage in quotes kept whole, empty pieces dropped.
QStringList splitValue(const QString& value, const QString& separator) {
    QStringList pieces;
    QString piece;
    QChar quote;
    for (int i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
            piece += c;
            continue;
        }
        // A quote opens a passage that runs to the same quote character, and the quotes stay in
        // the piece: "X\'A\B'\Y" gives X, 'A\B' and Y.
        if (c == u'\'' || c == u'"') {
            quote = c;
            piece += c;
            continue;
        }
        if (c == u'\r' || c == u'\n' || value.mid(i, separator.size()) == separator) {
            if (!piece.isEmpty()) pieces << piece;
            piece.clear();
            // A separator longer than one character is skipped whole; a line end is a single
            // character.
            if (c != u'\r' && c != u'\n') i += int(separator.size()) - 1;
            continue;
        }
        piece += c;
    }
    if (!piece.isEmpty()) pieces << piece;
    return pieces;
}

} // namespace

// Walks the pieces down from parent. At each level it reuses a child whose caption matches the
// trimmed piece without regard to case, and adds one otherwise. Only added nodes take the id and
// kind, so a shared level keeps the id of the item that made it. For "A\B" then "A\C", A is made
// once and B and C sit under it.
void Tfrm_ht_pact_mtn::AddKindTreeItem(TQvCheckBoxTreeView* tree, TQvTreeNode* parent, int id,
                                       const QString& separator, const QString& value, quint8 kind) {
    TQvTreeNode* current = parent;
    for (const QString& piece : splitValue(value, separator)) {
        if (TQvTreeNode* found = GetTreeNodeByValue(tree, current, piece.trimmed())) {
            current = found;
            continue;
        }
        TQvTreeNode* node = tree->Items()->AddChild(current, piece);
        node->SetCaption(piece);
        node->Path = GetParentNodeText(node, separator);
        node->Kind = kind;
        node->SetID(id);
        current = node;
    }
}

// Looks only among the direct children of parent. With no parent it looks at each node that
// tree->Items() indexes, and returns the first match.
TQvTreeNode* Tfrm_ht_pact_mtn::GetTreeNodeByValue(TQvCheckBoxTreeView* tree, TQvTreeNode* parent,
                                                  const QString& value) {
    auto matches = [&](TQvTreeNode* n) { return n && n->GetCaption().compare(value, Qt::CaseInsensitive) == 0; };
    if (parent) {
        for (int i = 0; i < parent->childCount(); ++i)
            if (auto* n = static_cast<TQvTreeNode*>(parent->child(i)); matches(n)) return n;
        return nullptr;
    }
    for (int i = 0; i < tree->Items()->GetCount(); ++i)
        if (TQvTreeNode* n = tree->Items()->GetNodeFromIndex(i); matches(n)) return n;
    return nullptr;
}

// Joins the captions from the node up to, but not including, the Kind 2 root: C under B under A
// gives "A\B\C" with separator "\".
QString Tfrm_ht_pact_mtn::GetParentNodeText(TQvTreeNode* node, const QString& separator) {
    QString path = node->GetCaption();
    for (auto* p = static_cast<TQvTreeNode*>(node->parent()); p && p->Kind != 2;
         p = static_cast<TQvTreeNode*>(p->parent()))
        path = p->GetCaption() + separator + path;
    return path;
}

// Kind 1 and 2 nodes (the root is 2) clear the tree filter. A Kind 3 node keeps the counterparties
// whose KindField starts with its Path, so node B of "A\B" gives "<KindField> like 'A\B%'". The
// filter the grid ends up with is kept in TreeFilter, for the search edit to combine with.
void Tfrm_ht_pact_mtn::TreeClick(TQvCheckBoxTreeView* tree) {
    TQvTreeNode* node = tree->GetSelection();
    if (!node) return;
    switch (node->Kind) {
    case 1:
    case 2:
        filterCompanies(QString(), false);
        break;
    case 3:
        if (tree->KindField.isEmpty()) return;
        filterCompanies(tree->KindField + QStringLiteral(" like ") + qv::sqlLiteral(node->Path + u'%'), true);
        break;
    default:
        break;
    }
    TreeFilter = grd_ht_company->GetFilter();
}

// ---- search ------------------------------------------------------------------------------

namespace {

// The terms "field LIKE '%text%'" of the counterparty columns that are shown,
// come from a database column and hold text.
QStringList searchTerms(TDBGridQv* grid, const QString& text) {
    QStringList terms;
    const qv::RecordSet* rs = grid->DataSet();
    const QString pattern = qv::sqlLiteral(u'%' + text + u'%');
    for (int i = 0; i < grid->Columns()->Count(); ++i) {
        const TColumnQv* c = grid->Columns()->GetColumn(i);
        // With no data set there are no terms, and the search then yields an empty filter.
        if (!c->Visible() || c->SqlField.isEmpty() || !rs) continue;
        const int field = rs->fieldIndex(c->FieldName());
        if (field < 0 || !qv::isTextKind(rs->fieldDef(field).kind)) continue;
        // The term names the column's field, with the text wrapped in % on both sides and quoted
        // by qv::sqlLiteral.
        terms << c->FieldName() + QStringLiteral(" LIKE ") + pattern;
    }
    return terms;
}

} // namespace

// The search alone, its terms joined with OR; an empty text gives an empty filter.
QString Tfrm_ht_pact_mtn::GetVisibleFullSearchFilter(const QString& value) const {
    if (value.isEmpty()) return QString();
    return searchTerms(grd_ht_company, value).join(QStringLiteral(" OR "));
}

// Each term gets its own copy of the tree filter: filter T with terms t1 and t2 gives " (T AND t1)
// OR  (T AND t2)". An empty text gives T alone, and no qualifying column gives an empty filter.
QString Tfrm_ht_pact_mtn::GetVisibleSearchFileter(const QString& value, const QString& treeFilter) const {
    if (value.isEmpty()) return treeFilter;
    QString filter;
    for (const QString& term : searchTerms(grd_ht_company, value)) {
        if (!filter.isEmpty()) filter += QStringLiteral(" OR ");
        filter += QStringLiteral(" (%1 AND %2)").arg(treeFilter, term);
    }
    return filter;
}

void Tfrm_ht_pact_mtn::edt_filterChange() {
    const QString value = edt_filter->text();
    try {
        filterCompanies(TreeFilter.isEmpty() ? GetVisibleFullSearchFilter(value)
                                             : GetVisibleSearchFileter(value, TreeFilter),
                        true);
    } catch (const std::exception&) {
        // A text the row filter cannot read (a lone bracket) leaves the
        // list as the previous keystroke filtered it.
    }
}

// The rollback resets filtering_ however the call ends, an exception from SetFilter included, so
// grd_ht_company_OnDataScroll sees the flag only for scrolls this filter causes.
void Tfrm_ht_pact_mtn::filterCompanies(const QString& filter, bool on) {
    const QScopedValueRollback<bool> guard(filtering_, true);
    if (on) {
        grd_ht_company->SetFilter(filter);
        grd_ht_company->SetFiltered(true);
    } else {
        grd_ht_company->SetFiltered(false);
        grd_ht_company->SetFilter(filter);
    }
}

// ---- lists -------------------------------------------------------------------------------

void Tfrm_ht_pact_mtn::btn_querycompanyClick() {
    // Starts the counterparty list over, with only the open-state condition on ht_company.hstate.
    grd_ht_company->ClearConditions();
    grd_ht_company->FixedWhere() = openRowsCondition(QStringLiteral("ht_company.hstate"));
    RefreshCompanyGrid();
}

void Tfrm_ht_pact_mtn::RefreshCompanyGrid() {
    QString sql;
    grd_ht_company->GetComposedSql(sql);
    // A loaded counterparty list has no current row, so every open contract
    // is listed next (grd_ht_company_OnDataScroll). At 100,000 rows each list
    // takes a good part of the opening: the two are read at once, the
    // counterparties on a connection of a worker thread.
    setBuyerConditions(QString());
    QString contractsSql;
    grd_ht_pact->GetComposedSql(contractsSql);
    // The worker thread gets its own copies of the bag and the SQL. Meanwhile the contract rows
    // are read on this thread and kept together with their SQL text.
    std::future<QVariant> companies = std::async(std::launch::async, readRows, GlobalParamstr, sql);
    readAhead_ = ReadAhead{contractsSql, readRows(GlobalParamstr, contractsSql)};
    QVariant rows = companies.get();
    // Drop clears readAhead_ on every way out of this method, the early return included. Rows not
    // taken by the contract refresh that loading the counterparties starts are never used later.
    struct Drop {
        std::optional<ReadAhead>& readAhead;
        ~Drop() { readAhead.reset(); }
    } drop{readAhead_};
    // An empty result from the worker is read again through RunGridQuery; if that also fails, the
    // grid keeps its old rows.
    if (qv::isEmptyValue(rows) && !RunGridQuery(GlobalParamstr, sql, rows)) return;
    grd_ht_company->ClearData();
    grd_ht_company->LoadRecordset(rows);
    grd_ht_company->SetViewEmpty(true);
}

// Conditions of the contract list: the buyer rid when one is given, and always the open state. An
// empty rid lists every open contract.
void Tfrm_ht_pact_mtn::setBuyerConditions(const QString& rid) {
    grd_ht_pact->ClearConditions();
    if (!rid.isEmpty()) grd_ht_pact->SetColumnParam(QStringLiteral("ht_companysale_rid"), rid);
    grd_ht_pact->FixedWhere() = openRowsCondition(QStringLiteral("ht_pact.vocstate"));
}

// The read-ahead serves one request only and is cleared even when it does not fit. It fits only
// when its SQL text equals the one now composed and it holds rows.
bool Tfrm_ht_pact_mtn::takeReadAhead(const QString& sql, QVariant& rows) {
    if (!readAhead_) return false;
    ReadAhead ahead = std::move(*readAhead_);
    readAhead_.reset();
    if (ahead.sql != sql || qv::isEmptyValue(ahead.rows)) return false;
    rows = std::move(ahead.rows);
    return true;
}

// Lists the contracts whose buyer is the counterparty now current. listedFor_ is set only after a
// successful read, so a failed read is retried on the next scroll, even while filtering.
void Tfrm_ht_pact_mtn::grd_ht_company_OnDataScroll() {
    const QString rid = text(grd_ht_company->GetFieldValue(kCompanyRid));
    // Each keystroke in the search filters the counterparties again; while
    // the current one stays, its contracts are listed already.
    if (filtering_ && listedFor_ == rid) return;
    listedFor_.reset();
    setBuyerConditions(rid);
    CurrentCompanyRid = rid.toInt();
    if (RefreshGrid()) listedFor_ = rid;
}

// A click updates CurrentCompanyRid only when exactly one counterparty is listed; otherwise the
// scroll handler keeps it current.
void Tfrm_ht_pact_mtn::grd_ht_companyCellClick() {
    if (grd_ht_company->GetRecordCount() != 1) return;
    CurrentCompanyRid = text(grd_ht_company->GetFieldValue(kCompanyRid)).toInt();
}

// Reads the contract list from its composed SQL, taking the read-ahead rows when they fit. On
// failure the grid keeps its rows and false is returned. Focus moves to the list only while the
// window is visible.
bool Tfrm_ht_pact_mtn::RefreshGrid() {
    QString sql;
    grd_ht_pact->GetComposedSql(sql);
    QVariant rows;
    if (!takeReadAhead(sql, rows) && !RunGridQuery(GlobalParamstr, sql, rows)) return false;
    grd_ht_pact->ClearData();
    grd_ht_pact->LoadRecordset(rows);
    grd_ht_pact->SetViewEmpty(true);
    grd_ht_pact_SetEdit();
    if (isVisible()) grd_ht_pact->setFocus(Qt::OtherFocusReason);
    grd_ht_pact_SetButtonState();
    return true;
}

// Empty when no contract row is shown; toInt then gives 0.
QString Tfrm_ht_pact_mtn::GetCurrentPactRid() {
    if (grd_ht_pact->IsViewEmpty()) return QString();
    return text(grd_ht_pact->GetFieldValue(kPactRid));
}

void Tfrm_ht_pact_mtn::grd_ht_pact_OnDataScroll() {
    grd_ht_pact_SetEdit();
    grd_ht_pact_SetButtonState();
    CurrentPactRid = GetCurrentPactRid().toInt();
}

// As with the counterparties, a click matters only when exactly one contract is listed.
void Tfrm_ht_pact_mtn::grd_ht_pactCellClick() {
    if (grd_ht_pact->GetRecordCount() != 1) return;
    grd_ht_pact_SetButtonState();
    CurrentPactRid = GetCurrentPactRid().toInt();
}

// A double-click edits only when the button state just computed allows it, that is, when a row is
// shown.
void Tfrm_ht_pact_mtn::grd_ht_pactDblClick() {
    grd_ht_pact_SetEdit();
    grd_ht_pact_SetButtonState();
    if (btn_update->isEnabled()) btn_update->click();
}

void Tfrm_ht_pact_mtn::grd_ht_pactKeyUp(int) {
    // The grid starts the delete on the press of Del already.
    grd_ht_pact_SetEdit();
    grd_ht_pact_SetButtonState();
}

// ---- the dialog and the buttons -------------------------------------------------------------

void Tfrm_ht_pact_mtn::grd_ht_pact_SetEdit() {
    // Before Init there is no dialog to fill.
    if (!dialog_) return;
    if (grd_ht_pact->IsViewEmpty())
        dialog_->RowToFields({});
    else
        dialog_->RowToFields([this](const QString& name) { return TQvEditDialog::RowValue(*grd_ht_pact->Data(), name); });
    // The date comes from qv::services(). vocdate and checkdate are filled only when the row
    // leaves them empty, so an empty view gets both defaults.
    const QDate today = qv::services().now().date();
    auto dateDefault = [this](const char* column, const QDate& date) {
        const qv::FormField* f = dialog_->Field(QString::fromLatin1(column));
        if (f && text(f->Value()).isEmpty()) f->SetValue(dateText(date));
    };
    dateDefault("vocdate", today);
    // Ten years on; a day the target month lacks (29 February) becomes its last day.
    dateDefault("checkdate", today.addYears(10));
}

// Insert and exit stay enabled; update, delete, the child panel and the four detail buttons need a
// shown row.
void Tfrm_ht_pact_mtn::grd_ht_pact_SetButtonState() {
    const bool row = !grd_ht_pact->IsViewEmpty();
    btn_insert->setEnabled(true);
    for (QWidget* w : {static_cast<QWidget*>(btn_update), static_cast<QWidget*>(btn_delete), pnl_child,
                       static_cast<QWidget*>(btn_pactproduct), static_cast<QWidget*>(btn_pactapar),
                       static_cast<QWidget*>(btn_pactfeeinc), static_cast<QWidget*>(btn_pactfee)})
        w->setEnabled(row);
    btn_exit->setEnabled(true);
}

int Tfrm_ht_pact_mtn::grd_ht_pact_SetRID() {
    CurRid = GetCurrentPactRid().toInt();
    return CurRid;
}

// A sender that is not a widget passes. A disabled widget stops the action, so a hotkey cannot run
// a disabled button; otherwise the widget takes the focus first.
bool Tfrm_ht_pact_mtn::AfterHotkeyPress(QObject* Sender) {
    auto* w = qobject_cast<QWidget*>(Sender);
    if (!w) return true;
    if (!w->isEnabled()) return false;
    w->setFocus(Qt::OtherFocusReason);
    return true;
}

void Tfrm_ht_pact_mtn::SetFocusToFirstEdit() {
    if (dialog_) dialog_->SetFocusToFirstEdit();
}

bool Tfrm_ht_pact_mtn::ChkEditNotNull() {
    return dialog_->ChkEditNotNull();
}

// The title is the sender's caption plus "[合同设置]", for example "修改[合同设置]". DoInsert does not close
// the dialog on success; DoUpdate closes it with accept.
void Tfrm_ht_pact_mtn::showDialog(QObject* Sender, void (Tfrm_ht_pact_mtn::*ok)()) {
    const auto* b = qobject_cast<QPushButton*>(Sender);
    dialog_->setWindowTitle((b ? b->text() : QString()) + QStringLiteral("[合同设置]"));
    dialog_->OnOkCallback = [this, ok](QObject*) { (this->*ok)(); };
    dialog_->OnShowCallback = [this](QObject*) { SetFocusToFirstEdit(); };
    dialog_->exec();
}

void Tfrm_ht_pact_mtn::btn_insertClick(QObject* Sender) {
    // The new contract's buyer is the counterparty current above.
    const QVariant buyer = grd_ht_company->IsViewEmpty() ? QVariant() : grd_ht_company->GetFieldValue(kCompanyRid);
    // An empty counterparty leaves salecomp as the last grd_ht_pact_SetEdit filled it.
    if (!text(buyer).isEmpty())
        if (const qv::FormField* f = dialog_->Field(QStringLiteral("salecomp"))) f->SetValue(buyer);
    showDialog(Sender, &Tfrm_ht_pact_mtn::DoInsert);
}

void Tfrm_ht_pact_mtn::btn_updateClick(QObject* Sender) {
    // The dialog shows the contract as it is now, not as the list read it.
    if (grd_ht_pact->IsViewEmpty() || !refreshCurrentPact()) return;
    showDialog(Sender, &Tfrm_ht_pact_mtn::DoUpdate);
}

// Rereads the current contract by rid, and conflicts_->reread decides from the read's outcome
// whether the dialog may open. The contract grid is left conditioned on this one rid.
bool Tfrm_ht_pact_mtn::refreshCurrentPact() {
    QVariant rows;
    const bool read = fetchRow(grd_ht_pact_SetRID(), rows);
    return conflicts_->reread(ht_pact_table().label(), read, rows);
}

void Tfrm_ht_pact_mtn::keyBagEntries() {
    // A reference without a row is stored as 0.
    for (const QString& column : kReferenceColumns)
        if (text(BloParams.GetParam(column)).isEmpty()) BloParams.SetParam(column, QStringLiteral("0"));
}

// Insert bag: the fields taken with FieldsToBag(..., false), references defaulted to "0", and
// lastdate set to today.
void Tfrm_ht_pact_mtn::SetEditToBloParam() {
    dialog_->FieldsToBag(BloParams, false);
    keyBagEntries();
    BloParams.SetParam(QStringLiteral("lastdate"), dateText(qv::services().now().date()));
}

// Update bag: FieldsToBag with true and the same reference defaults; lastdate is left alone.
void Tfrm_ht_pact_mtn::SetEditToUpdateBloParam() {
    dialog_->FieldsToBag(BloParams, true);
    keyBagEntries();
}

// Clears listedFor_ because the contract grid's conditions become this rid alone, so the next
// counterparty scroll lists that counterparty's contracts again.
bool Tfrm_ht_pact_mtn::fetchRow(const QVariant& rid, QVariant& rows) {
    listedFor_.reset();
    grd_ht_pact->ClearConditions();
    grd_ht_pact->SetColumnParam(kPactRid, rid);
    QString sql;
    grd_ht_pact->GetComposedSql(sql);
    return RunGridQuery(GlobalParamstr, sql, rows);
}

// A refused insert (0) changes nothing in the grid. On success the new rid comes from the first
// row of Result, and the contract is reread through fetchRow and appended.
void Tfrm_ht_pact_mtn::DoInsert() {
    if (!ChkEditNotNull()) return;
    SetEditToBloParam();
    ErrCode = 0;
    ErrMsg.clear();
    Result = QVariant();
    LastResult = facade_->Insert(GlobalParamstr, BloParams.GetData(), ErrCode, ErrMsg, Result);
    if (LastResult == 0) return;
    const qv::RecordSetPtr written = qv::recordSetFrom(Result);
    written->first();
    NewRid = written->value(QStringLiteral("rid")).toInt();
    QVariant rows;
    if (fetchRow(NewRid, rows)) grd_ht_pact->AppendRecords(rows);
    grd_ht_pact->SetViewEmpty(true);
    grd_ht_pact_SetEdit();
    grd_ht_pact_SetButtonState();
    SetFocusToFirstEdit();
}

void Tfrm_ht_pact_mtn::DoUpdate() {
    if (grd_ht_pact->IsViewEmpty() || !ChkEditNotNull()) return;
    grd_ht_pact_SetRID();
    SetEditToUpdateBloParam();
    dialog_->AddAsRead(BloParams);
    ErrCode = 0;
    ErrMsg.clear();
    Result = QVariant();
    LastResult = facade_->Update(GlobalParamstr, CurRid, BloParams.GetData(), ErrCode, ErrMsg, Result);
    SetFocusToFirstEdit();
    // A refused update goes to the conflict helper together with the dialog, which stays open.
    if (LastResult == 0) {
        conflicts_->updateRefused(ErrCode, dialog_);
        return;
    }
    // The record number is taken before the reread, so the refreshed row replaces the same grid
    // record.
    const int recNo = grd_ht_pact->GetCurrentRecNo();
    QVariant rows;
    if (fetchRow(CurRid, rows)) grd_ht_pact->UpdateRecord(rows, recNo);
    grd_ht_pact_SetEdit();
    grd_ht_pact_SetButtonState();
    dialog_->accept();
}

// deleting_ keeps a second delete, such as one from the grid's OnDelRecord, from starting while
// one is running.
void Tfrm_ht_pact_mtn::btn_deleteClick(QObject* Sender) {
    if (deleting_ || grd_ht_pact->IsViewEmpty() || !AfterHotkeyPress(Sender)) return;
    if (ShowInfo(QStringLiteral("是否真的要删除所选记录?"), MB_OKCANCEL | MB_ICONEXCLAMATION) != qv::IdOk) return;
    deleting_ = true;
    std::vector<qv::Bookmark> marked;
    TBookmarkListQv* selected = grd_ht_pact->SelectedRows();
    for (int i = 0, n = selected->GetCount(); i < n; ++i)
        marked.push_back(selected->GetItem(i));
    bool all = true;
    // Each bookmark is revisited in turn; one that no longer resolves is skipped.
    for (const qv::Bookmark b : marked) {
        qv::RecordSet* rows = grd_ht_pact->DataSet();
        if (!rows || !rows->gotoBookmark(b)) continue;
        const int rid = text(grd_ht_pact->GetFieldValue(kPactRid)).toInt();
        ErrCode = 0;
        ErrMsg.clear();
        Result = QVariant();
        // The first refused delete stops the loop; contracts deleted before it stay deleted.
        if (facade_->Delete(GlobalParamstr, rid, ErrCode, ErrMsg, Result) == 0) {
            all = false;
            conflicts_->deleteRefused(ErrCode);
            break;
        }
        grd_ht_pact->DeleteRecord(-1);
    }
    deleting_ = false;
    if (!all) return;
    grd_ht_pact_SetEdit();
    grd_ht_pact_SetButtonState();
}

// Returns 2 when the query dialog is cancelled, leaving the conditions as they were. Each answered
// value becomes a column parameter named with the prefix "ht_pact_", so a value for x sets
// ht_pact_x.
int Tfrm_ht_pact_mtn::SetBlurFieldsToGridMacro() {
    QVariant answer = QStringLiteral("");
    const int ret = ht_pact_gbf(GlobalParamstr, QStringLiteral("请输入组合查询字段"), FixedParams.GetData(), answer);
    if (ret == 2) return 2;
    BloParams.SetData(answer);
    listedFor_.reset();
    // The query's answer is the whole condition: the counterparty and the
    // open state are dropped with the rest.
    grd_ht_pact->ClearConditions();
    for (int i = 0; i < BloParams.Count(); ++i)
        grd_ht_pact->SetColumnParam(QStringLiteral("ht_pact_") + BloParams.ParamNames(i), BloParams.ParamValues(i));
    return ret;
}

void Tfrm_ht_pact_mtn::btn_queryClick(QObject* Sender) {
    if (!AfterHotkeyPress(Sender)) return;
    if (SetBlurFieldsToGridMacro() == 2) return;
    RefreshGrid();
}

// Opens the detail window non-modally, with the current contract's rid as the job code, empty when
// no contract is shown.
void Tfrm_ht_pact_mtn::OpenDetail(const QString& caption, const QString& jobName) {
    qv::ProgramRequest r;
    r.Caption = caption;
    r.JobName = jobName;
    r.JobCode = GetCurrentPactRid();
    r.NavParams = qv::Null();
    r.Modal = false;
    r.DoAfterShow = true;
    qv::OpenProgramChecked(r);
}

void Tfrm_ht_pact_mtn::btn_helpClick() {
    OpenHelpPage(ProgramFolderText(EnvParams.GetParam(QStringLiteral("ClientPath")).toString()),
                 QStringLiteral("frm_ht_pact_mtn"));
}

// Plain Esc closes through btn_exit; F1 is handled on key release, below.
void Tfrm_ht_pact_mtn::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        btn_exit->click();
        return;
    }
    TQvForm::keyPressEvent(e);
}

void Tfrm_ht_pact_mtn::keyReleaseEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F1 && e->modifiers() == Qt::NoModifier) {
        btn_help->click();
        return;
    }
    TQvForm::keyReleaseEvent(e);
}

// Registers the window under its class name, the picker as "ht_pact_sel", and the detail windows.
void RegisterPactWindows() {
    qv::RegisterProgramWindow<Tfrm_ht_pact_mtn>(QStringLiteral("Tfrm_ht_pact_mtn"));
    qv::RegisterSelection(QStringLiteral("ht_pact_sel"), ht_pact_sel);
    RegisterPactDetailWindows();
}
