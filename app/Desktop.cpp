/*
 * Builds the main window (navigation pane, work area, status panels, toolbars and menus) and,
 * after each login, fills the program menus and the tree from the operator's grant rows. Every way
 * of starting a program (menu entry, tree node, toolbar button, or a request through qv's program
 * opener) ends in OpenProgram, which reuses an open window of the same class or creates one
 * through a TPgmFrms item. OpenProgramChecked runs CheckRight's three queries first. desk_ is
 * shared by all commands and is set to null only while the window closes, and the hooks registered
 * in the constructor are cleared in the destructor.
 */
#include "app/Desktop.h"

#include "app/chgdb_frm.h"
#include "app/login_frm.h"
#include "app/newmsg_note.h"
#include "app/uGlobal.h"
#include "controls/DBTreeView.h"
#include "controls/QvCheckBoxTreeView.h"
#include "controls/QvMenus.h"
#include "controls/QvProgressBar.h"
#include "controls/xSPbPrc.h"
#include "core/files/desktop_settings.h"
#include "core/records/recordset.h"
#include "core/sql/dpo_connect.h"
#include "core/ui/pgmregistry.h"
#include "core/utl_public.h"
#include "sysmgmt/office/eventnotify_mtn_frm.h"
#include "sysmgmt/rights/sm_opr.h"
#include "sysmgmt/rights/sm_opr_subsystem.h"
#include "sysmgmt/rights/sm_subsystem.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <utility>

namespace {

// A toolbar program button: its window, the caption the window gets and
// whether the rights check runs first.
struct ProgramButton {
    // Object name of the button; ProgramButtonClick does not read it, since it finds the entry by
    // the index property.
    const char* name;
    const char* caption;
    // Becomes the window class "T" + jobName in OpenProgram, e.g. "frm_ht_pact_mtn" gives
    // "Tfrm_ht_pact_mtn".
    const char* jobName;
    const char* windowCaption;
    // True sends the click through OpenProgramChecked (without the code); false opens the program
    // with no rights query.
    bool checked;
};

// Each button keeps its index in this array as a property, so reordering entries here changes
// nothing else, but ProgramButtonClick must keep choosing this table for buttons of tlb_pact.
const ProgramButton kPactButtons[] = {
    {"btn_company", "单位", "frm_ht_company_mtn", "客户及供应商设置", true},
    {"btn_person", "人员", "frm_ht_person_mtn", "人员(销售员)设置", true},
    {"btn_product", "设备", "frm_ht_product_mtn", "设备(产品)设置", true},
    {"btn_pact", "合同", "frm_ht_pact_mtn", "(销售/采购)合同设置", true},
    {"btn_pactproduct", "合同设备", "frm_ht_pactproduct_mtn", "合同设备明细设置", true},
    {"btn_pactapar", "应收应付", "frm_ht_pactapar_mtn", "合同应收应付设置", true},
    {"btn_pactfeeinc", "已收已付", "frm_ht_pactfeeinc_mtn", "合同收入及费用设置", true},
    {"btn_pactfee", "费用", "frm_ht_pactfee_mtn", "合同费用", false},
};

// Chosen by ProgramButtonClick for any button whose parent is tlb_report.
const ProgramButton kReportButtons[] = {
    {"btn_billandar", "往来对账及催款", "frm_ht_billandar_rpt", "往来对账及催款", false},
    {"btn_ardtl", "应收待收表", "frm_ht_ardtl_rpt", "应收待收明细表", true},
    {"btn_arapdtl", "应收应付表", "frm_ht_arapdtl_rpt", "应收应付明细表", true},
    {"btn_araplist", "收付一览表", "frm_ht_araplist_rpt", "合同收付一览表", true},
    {"btn_exchange", "合同结算表", "frm_ht_exchange_rpt", "合同结算表", true},
};

// Name of the dynamic property holding a program button's index in its table.
const char* const kButtonSpec = "qvProgramButton";

// Zero also when the value holds no record set, so callers treat "not a set" and "empty" alike.
int rowCount(const QVariant& rows) {
    const qv::RecordSetPtr rs = qv::recordSetFrom(rows);
    return rs ? rs->recordCount() : 0;
}

// Moves the set's cursor to its first record; an invalid QVariant comes back when there is no set
// or no record.
QVariant firstValue(const QVariant& rows, const QString& field) {
    const qv::RecordSetPtr rs = qv::recordSetFrom(rows);
    if (!rs || rs->recordCount() == 0) return QVariant();
    rs->first();
    return rs->value(field);
}

} // namespace

// The order matters: buildLayout creates mdi_, which buildMenus connects to and TPgmFrms takes as
// its host.
Tfrm_DeskTop::Tfrm_DeskTop(TQvDeskTop* Desk, QWidget* parent) : QMainWindow(parent), desk_(Desk) {
    setWindowTitle(QStringLiteral("Vemra合同管理 v2.1"));
    buildLayout();
    buildToolbars();
    buildMenus();
    pgmFrms_ = std::make_unique<TPgmFrms>(mdi_);
    // Requests with CheckRights go through the three-query check; the others open at once, and the
    // result is whatever window OpenProgram returns (null when reused or refused).
    qv::SetProgramOpener([this](const qv::ProgramRequest& r) {
        if (!r.CheckRights) return OpenProgram(r.Caption, r.JobName, r.NavParams, r.JobCode, r.Modal, r.DoAfterShow);
        return OpenProgramChecked(r.Caption, r.JobName, r.JobCode, r.NavParams, r.Modal, r.DoAfterShow,
                                  r.WithCode);
    });
    // Windows opened outside TPgmFrms join the same work area, sized and maximised by the same
    // rules.
    qv::SetWindowHost([this](QWidget* window) { ShowSubWindow(mdi_, window); });
}

// The hooks and OnStatus capture this; they are cleared first so that nothing calls into a
// half-destroyed window.
Tfrm_DeskTop::~Tfrm_DeskTop() {
    qv::SetProgramOpener({});
    qv::SetWindowHost({});
    if (desk_) desk_->OnStatus = nullptr;
    // The program windows still open go with the main window: each gets its
    // FormDestroy as a window closed by the operator does.
    for (TQvForm* form : findChildren<TQvForm*>()) {
        try {
            form->NotifyFormDestroy();
        } catch (...) {
        }
    }
}

void Tfrm_DeskTop::buildLayout() {
    auto* central = new QWidget(this);
    auto* row = new QHBoxLayout(central);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    // The navigation pane: a header with a close button above the program tree; setPaneWidth shows
    // and hides it.
    ScrollBox1 = new QWidget(central);
    auto* pane = new QVBoxLayout(ScrollBox1);
    pane->setContentsMargins(0, 0, 0, 0);
    pane->setSpacing(0);
    auto* Panel1 = new QWidget(ScrollBox1);
    Panel1->setAutoFillBackground(true);
    auto* header = new QHBoxLayout(Panel1);
    header->setContentsMargins(6, 2, 2, 2);
    header->addWidget(new QLabel(QStringLiteral("功能导航"), Panel1));
    header->addStretch();
    SB_Close = new QToolButton(Panel1);
    SB_Close->setText(QStringLiteral("×"));
    SB_Close->setAutoRaise(true);
    header->addWidget(SB_Close);
    pane->addWidget(Panel1);

    tv_role = new TQvCheckBoxTreeView(ScrollBox1);
    tv_role->setObjectName(QStringLiteral("tv_role"));
    tv_role->SetCheckBoxes(false);
    tv_role->SetReadOnly(true);
    tv_role->SetShowCount(false);
    tv_role->setToolTip(QStringLiteral("双击结点打开程序"));
    tv_role->SetImages(DBTreeViewImages());
    tv_role->SetIndent(27);
    pane->addWidget(tv_role, 1);
    row->addWidget(ScrollBox1);

    mdi_ = new QMdiArea(central);
    mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    row->addWidget(mdi_, 1);
    setCentralWidget(central);
    // The pane starts hidden; sb_shortmsg, enabled after login, opens it.
    setPaneWidth(0);

    connect(SB_Close, &QToolButton::clicked, this, [this] { GuardedCall(this, [this] { SB_CloseClick(); }); });

    // The pointer position is kept because the double-click handler receives no coordinates; each
    // move also makes the tool tip the hovered node's description.
    tv_role->setOnMouseMove([this](QObject*, Qt::KeyboardModifiers, int X, int Y) {
        treeMouse_ = QPoint(X, Y);
        if (TQvTreeNode* node = tv_role->GetNodeAt(X, Y)) tv_role->setToolTip(node->GetDescr());
    });
    // A press is where the mouse is, also when no move came before it.
    tv_role->setOnMouseDown(
        [this](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int X, int Y) { treeMouse_ = QPoint(X, Y); });
    // Over empty space the event is marked handled; over a node the node is selected first,
    // because the popup's "打开" acts on the selection, not on the clicked point.
    tv_role->setOnContextPopup([this](QObject*, QPoint pos, bool& handled) {
        TQvTreeNode* node = tv_role->GetNodeAt(pos.x(), pos.y());
        if (!node) {
            handled = true;
            return;
        }
        tv_role->SetSelection(node);
    });
    // Opens only a leaf that is both under the last pointer position and selected, so a double
    // click on blank space next to the selection does nothing.
    tv_role->setOnDblClick([this](QObject*) {
        TQvTreeNode* node = tv_role->GetNodeAt(treeMouse_.x(), treeMouse_.y());
        if (node && node == tv_role->GetSelection() && !node->GetHasChildren()) openNode(node, true);
    });
    // Enter opens the selected leaf without its code, unlike the double click and the popup, which
    // pass the code.
    tv_role->setOnKeyDown([this](QObject*, int& Key, Qt::KeyboardModifiers) {
        if (Key != Qt::Key_Return && Key != Qt::Key_Enter) return;
        TQvTreeNode* node = tv_role->GetSelection();
        if (node && !node->GetHasChildren()) openNode(node, false);
    });

    // Panels 0 to 3 have fixed widths; the last one stretches and carries the state text that
    // ShowStateText and LoadDesktop write.
    const int widths[5] = {100, 150, 120, 90, 200};
    for (int i = 0; i < 5; ++i) {
        stb_state[i] = new QLabel(this);
        stb_state[i]->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        if (i < 4)
            stb_state[i]->setFixedWidth(widths[i]);
        else
            stb_state[i]->setMinimumWidth(widths[i]);
        statusBar()->addWidget(stb_state[i], i == 4 ? 1 : 0);
    }
    // The getter returns an invalid bag once desk_ is null, which happens while the window closes.
    NewMessageNote = new TNewMessageNote(
        this, [this] { return desk_ ? desk_->GlobalParams.GetData() : QVariant(); },
        [this] { OpenReminders(); });
    statusBar()->addPermanentWidget(NewMessageNote);
}

void Tfrm_DeskTop::buildToolbars() {
    auto addProgramButtons = [this](QToolBar* bar, const ProgramButton* first, const ProgramButton* last) {
        for (const ProgramButton* b = first; b != last; ++b) {
            auto* button = new QToolButton(bar);
            button->setObjectName(QString::fromLatin1(b->name));
            button->setText(QString::fromUtf8(b->caption));
            button->setToolButtonStyle(Qt::ToolButtonTextOnly);
            button->setAutoRaise(true);
            // The index is the distance from the table's start, e.g. the fourth entry of
            // kPactButtons stores 3.
            button->setProperty(kButtonSpec, QVariant::fromValue(static_cast<int>(b - first)));
            bar->addWidget(button);
            // GuardedCall wraps the click so that an exception from opening a program is handled
            // at this point instead of leaving the slot.
            connect(button, &QToolButton::clicked, this,
                    [this, button] { GuardedCall(this, [&] { ProgramButtonClick(button); }); });
        }
    };

    tlb_pact = addToolBar(QStringLiteral("合同"));
    tlb_pact->setObjectName(QStringLiteral("tlb_pact"));
    addProgramButtons(tlb_pact, std::begin(kPactButtons), std::end(kPactButtons));
    auto* site = new QToolButton(tlb_pact);
    site->setObjectName(QStringLiteral("btn_site"));
    site->setText(QStringLiteral("网站"));
    site->setAutoRaise(true);
    tlb_pact->addWidget(site);
    connect(site, &QToolButton::clicked, this, [this] { GuardedCall(this, [this] { N_SurportClick(); }); });

    tlb_report = addToolBar(QStringLiteral("报表"));
    tlb_report->setObjectName(QStringLiteral("tlb_report"));
    addProgramButtons(tlb_report, std::begin(kReportButtons), std::end(kReportButtons));
    auto* posaprice = new QToolButton(tlb_report);
    posaprice->setObjectName(QStringLiteral("btn_posaprice"));
    posaprice->setText(QStringLiteral("合同价款表"));
    // This button is hidden and has no click handler.
    tlb_report->addWidget(posaprice)->setVisible(false);

    tlb_desktop = addToolBar(QStringLiteral("桌面"));
    tlb_desktop->setObjectName(QStringLiteral("tlb_desktop"));
    auto addDesktopButton = [this](const QString& name, const QString& caption, const QString& hint) {
        auto* button = new QToolButton(tlb_desktop);
        button->setObjectName(name);
        button->setText(caption);
        button->setToolTip(hint);
        button->setAutoRaise(true);
        tlb_desktop->addWidget(button);
        return button;
    };
    sb_shortmsg = addDesktopButton(QStringLiteral("sb_shortmsg"), QStringLiteral("导航"), QString());
    sb_Rest = addDesktopButton(QStringLiteral("sb_Rest"), QStringLiteral("锁定"),
                               QStringLiteral("临时离开时，可以锁定屏幕"));
    sb_exit = addDesktopButton(QStringLiteral("sb_exit"), QStringLiteral("退出"), QStringLiteral("退出系统"));
    // Navigation and lock are offered once an operator has logged in.
    sb_shortmsg->setEnabled(false);
    sb_Rest->setEnabled(false);
    connect(sb_shortmsg, &QToolButton::clicked, this, [this] { GuardedCall(this, [this] { sb_shortmsgClick(); }); });
    connect(sb_Rest, &QToolButton::clicked, this, [this] { GuardedCall(this, [this] { sb_RestClick(); }); });
    // Exit goes through close(), so closeEvent's confirmation and shutdown steps always run.
    connect(sb_exit, &QToolButton::clicked, this, &QWidget::close);
}

void Tfrm_DeskTop::buildMenus() {
    M_Window = menuBar()->addMenu(QStringLiteral("窗体(&W)"));
    M_Window->setObjectName(QStringLiteral("M_Window"));
    connect(M_Window->addAction(QStringLiteral("关闭所有")), &QAction::triggered, this,
            [this] { GuardedCall(this, [this] { N_CloseAllClick(); }); });
    connect(M_Window->addAction(QStringLiteral("平铺窗口")), &QAction::triggered, mdi_, &QMdiArea::tileSubWindows);
    connect(M_Window->addAction(QStringLiteral("层叠窗口")), &QAction::triggered, mdi_,
            &QMdiArea::cascadeSubWindows);
    // The window list is rebuilt each time the menu opens, so it always matches the children of
    // the area at that moment.
    connect(M_Window, &QMenu::aboutToShow, this, [this] { fillWindowMenu(); });

    M_Help = menuBar()->addMenu(QStringLiteral("帮助(&H)"));
    M_Help->setObjectName(QStringLiteral("M_Help"));
    connect(M_Help->addAction(QStringLiteral("在线帮助")), &QAction::triggered, this,
            [this] { GuardedCall(this, [this] { N_HelpClick(); }); });
    connect(M_Help->addAction(QStringLiteral("支持网站")), &QAction::triggered, this,
            [this] { GuardedCall(this, [this] { N_SurportClick(); }); });
    connect(M_Help->addAction(QStringLiteral("关于本系统")), &QAction::triggered, this,
            [this] { GuardedCall(this, [this] { N_AboutClick(); }); });
}

// The window list below the arrangement commands: one entry per child, the
// active one checked.
void Tfrm_DeskTop::fillWindowMenu() {
    // The entries added the last time (separator included) are removed; deleteLater keeps an
    // action alive until the menu's current handling ends.
    for (QAction* a : windowListActions_) {
        M_Window->removeAction(a);
        a->deleteLater();
    }
    windowListActions_.clear();
    const QList<QMdiSubWindow*> windows = mdi_->subWindowList();
    if (windows.isEmpty()) return;
    windowListActions_ << M_Window->addSeparator();
    for (QMdiSubWindow* w : windows) {
        QAction* a = M_Window->addAction(w->windowTitle());
        a->setCheckable(true);
        a->setChecked(w == mdi_->activeSubWindow());
        // The window may close while the entry still exists; the guarded pointer then turns null
        // and the entry does nothing.
        connect(a, &QAction::triggered, this, [this, w = QPointer<QMdiSubWindow>(w)] {
            if (w) mdi_->setActiveSubWindow(w);
        });
        windowListActions_ << a;
    }
}

// Searches all descendants by object name; null when no button has that name.
QToolButton* Tfrm_DeskTop::Button(const QString& Name) const {
    return findChild<QToolButton*>(Name);
}

// A width of 0 also hides the pane, so it takes no room from the work area.
void Tfrm_DeskTop::setPaneWidth(int Width) {
    ScrollBox1->setFixedWidth(Width);
    ScrollBox1->setVisible(Width > 0);
}

// ---- loading ----------------------------------------------------------------------------

bool Tfrm_DeskTop::LoadDesktop() {
    // The pending events run once so that the wait cursor shows before the long work.
    WaitCursor cursor;
    QCoreApplication::processEvents();
    // Whichever way the function returns, the guard's destructor writes the ready text into the
    // last panel.
    struct Ready {
        Tfrm_DeskTop* w;
        ~Ready() { w->stb_state[4]->setText(QStringLiteral("就绪.")); }
    } ready{this};
    desk_->OnStatus = [this](int, const QString& Text) { ShowStateText(Text); };
    ShowStatusInfo();
    UnlockLoginButtons();
    // Windows left from a previous login are closed before the new operator's menus load.
    for (QMdiSubWindow* w : mdi_->subWindowList()) w->close();
    // When the query fails, the menus and tree keep what they held before, and the function still
    // reports true.
    if (!QueryOperator()) return true;
    LoadProgramTree(Result);
    // The cursor goes back before a program window opens, so an open that needs input does not sit
    // under the hourglass.
    cursor.release();
    // The contract window greets only an operator who may use it; anyone else
    // would meet a refusal at every login for a window he never asked for.
    if (CheckRight(QStringLiteral("frm_ht_pact_mtn"), QString(), false) == RightGranted)
        ProgramButtonClick(Button(QStringLiteral("btn_pact")));
    NewMessageNote->Start();
    return true;
}

// OpenProgram returns null also when the window already exists, which is the case handled below.
void Tfrm_DeskTop::OpenReminders() {
    if (OpenProgram(QStringLiteral("事件提醒"), QStringLiteral("frm_eventnotify_mtn"), QVariant(), QString(),
                    false, true))
        return;
    // Open already: brought forward, it lists what arrived since.
    for (QMdiSubWindow* w : mdi_->subWindowList())
        if (auto* list = qobject_cast<Tfrm_eventnotify_mtn*>(w->widget())) list->RefreshEvents();
}

// The repaint and the event pass let the text appear during long work that does not return to the
// event loop.
void Tfrm_DeskTop::ShowStateText(const QString& Text) {
    stb_state[4]->setText(Text);
    stb_state[4]->repaint();
    QCoreApplication::processEvents();
}

void Tfrm_DeskTop::ShowStatusInfo() {
    stb_state[0]->setText(QStringLiteral("日期: ") +
                          desk_->GlobalParams.GetParam(QStringLiteral("ServerDate")).toString());
    stb_state[1]->setText(desk_->WorkstationText);
    stb_state[2]->setText(QStringLiteral("操作员:") + desk_->GlobalParams.GetParam(QStringLiteral("OprName")).toString());
}

void Tfrm_DeskTop::UnlockLoginButtons() {
    sb_shortmsg->setEnabled(true);
    sb_Rest->setEnabled(true);
}

// Result receives the grant rows that LoadDesktop hands to LoadProgramTree; the query passes
// checkParams_ with whatever the last rights check left in it.
bool Tfrm_DeskTop::QueryOperator() {
    ErrMsg.clear();
    Result = QVariant();
    const int opr = desk_->GlobalParams.GetParam(QStringLiteral("Opr")).toInt();
    return desk_->cio_sm_opr->GetSubsystem(desk_->GlobalParams.GetData(), opr, checkParams_.GetData(), ErrCode,
                                           ErrMsg, Result) != 0;
}

void Tfrm_DeskTop::LoadProgramTree(const QVariant& Rows) {
    QCoreApplication::processEvents();
    // The progress window lives on the stack and goes when the tree is loaded; treeFiller_ is a
    // member and stays after it.
    TQvProgressForm progress(this);
    progress.SetCaption(QStringLiteral("正在装载数据"));
    treeFiller_ = std::make_unique<TDBTreeView>();
    treeFiller_->SetProgressBar(progress.prb);
    treeFiller_->SetHitLabel(progress.lbhit);
    treeFiller_->SetProLabel(progress.lbpro);
    progress.show();

    const qv::RecordSetPtr source = qv::recordSetFrom(Rows);
    // The menus and the tree walk this copy, not the bag held in Result.
    const qv::RecordSetPtr rows = source ? source->copy() : qv::RecordSetPtr();
    // Without a record set neither the menus nor the tree are rebuilt.
    if (!rows) return;
    BuildMainMenu(rows);
    // These map the grant columns to the tree: rid and pid give the hierarchy, orderno the order
    // among siblings.
    treeFiller_->SetKeyField(QStringLiteral("rid"));
    treeFiller_->SetParentField(QStringLiteral("pid"));
    treeFiller_->SetOrderField(QStringLiteral("orderno"));
    treeFiller_->SetNameField(QStringLiteral("name"));
    treeFiller_->SetDescrField(QStringLiteral("Descr"));
    treeFiller_->SetHelpFileField(QStringLiteral("helpfile"));
    treeFiller_->SetCodeField(QStringLiteral("Code"));
    treeFiller_->SetJobNameField(QStringLiteral("JobName"));
    treeFiller_->SetDataSource(rows);
    treeFiller_->SetTreeView(tv_role);
    treeFiller_->SetRootNode(nullptr);
    treeFiller_->LoadTree();
    // The popup is rebuilt after every load, because CreateTreePopup deletes the previous one.
    CreateTreePopup();
}

namespace {

// What a program entry of the menus carries: its job name and code, its key,
// its hint and its picture when the program folder has one.
void setProgramEntry(TQvMenuItem* item, const qv::RecordSet& row, const QString& programFolder) {
    const QString jobName = row.value(QStringLiteral("JobName")).toString();
    const QString code = row.value(QStringLiteral("Code")).toString();
    // Job name and code together make the object name, e.g. "frm_x" with code "01" gives
    // "frm_x01"; without a code it is the job name alone.
    item->setObjectName(code.isEmpty() ? jobName : jobName + code);
    item->SetJobName(jobName);
    item->SetCode(code);
    item->SetTag(row.value(QStringLiteral("rid")).toInt());
    item->SetHint(row.value(QStringLiteral("Descr")).toString());
    // ProgramFolder is joined without a separator, so it has to end in one for the picture to be
    // found.
    const QString bitmap = programFolder + QStringLiteral("Desktop/Image/") + jobName + QStringLiteral(".bmp");
    if (!jobName.isEmpty() && QFileInfo::exists(bitmap)) item->setIcon(QIcon(bitmap));
}

} // namespace

// The previous program menus are removed and freed first, so each login shows only the current
// operator's entries.
void Tfrm_DeskTop::BuildMainMenu(const qv::RecordSetPtr& Rows) {
    for (TQvMenuItem* item : ProgramMenus) {
        menuBar()->removeAction(item);
        delete item;
    }
    ProgramMenus.clear();
    if (!Rows || Rows->recordCount() == 0) return;
    for (Rows->first(); !Rows->eof(); Rows->next()) {
        if (Rows->value(QStringLiteral("pid")).toInt() != 0) continue;
        // AddSubMenus walks the same set from its first record; the position is restored so this
        // loop goes on from the row after this top-level row.
        const int position = Rows->recNo();
        auto* item = new TQvMenuItem(Rows->value(QStringLiteral("name")).toString(), this);
        // An entry named "-" keeps no job data and gets no program settings.
        if (item->Caption().compare(QLatin1String("-"), Qt::CaseInsensitive) != 0)
            setProgramEntry(item, *Rows, desk_->ProgramFolder);
        // The program menus stand, in row order, before "窗体(&W)" and "帮助(&H)".
        menuBar()->insertAction(M_Window->menuAction(), item);
        ProgramMenus << item;
        AddSubMenus(item, Rows);
        Rows->setRecNo(position);
    }
}

// Only rows whose pid is this item's rid count; deeper levels come from the parts of a row's name,
// not from further pid links.
void Tfrm_DeskTop::AddSubMenus(TQvMenuItem* Item, const qv::RecordSetPtr& Rows) {
    for (Rows->first(); !Rows->eof(); Rows->next()) {
        if (Rows->value(QStringLiteral("pid")).toInt() != Item->Tag()) continue;
        const int rid = Rows->value(QStringLiteral("rid")).toInt();
        bool isTop = false;
        // A row that is also a top-level menu is left out, so it does not appear twice.
        for (TQvMenuItem* top : ProgramMenus) isTop = isTop || top->Tag() == rid;
        if (isTop) continue;
        if (Rows->value(QStringLiteral("JobName")).toString() == QLatin1String("frmSysTime")) continue;

        // Each part of the name is a submenu level; a part found already under the current parent
        // is reused, so rows whose names begin with the same part share that submenu.
        const QStringList parts = ExtractNameParts(Rows->value(QStringLiteral("name")).toString());
        TQvMenuItem* parent = Item;
        for (int i = 0; i < parts.size(); ++i) {
            QString part = parts[i];
            // A leading '-' adds a separator before the entry and is removed from its caption.
            if (part.startsWith(QLatin1Char('-'))) {
                parent->AddSeparator();
                part.remove(0, 1);
            }
            if (TQvMenuItem* existing = parent->Find(part)) {
                parent = existing;
                continue;
            }
            auto* child = new TQvMenuItem(part, parent);
            // Only the last part is a program entry with a click handler; the parts before it are
            // plain submenus.
            if (i == parts.size() - 1) {
                setProgramEntry(child, *Rows, desk_->ProgramFolder);
                connect(child, &QAction::triggered, this,
                        [this, child] { GuardedCall(this, [&] { MenuItemClick(child); }); });
            }
            parent->Add(child);
            parent = child;
        }
    }
}

void Tfrm_DeskTop::MenuItemClick(TQvMenuItem* Item) {
    // An entry that has submenus opens nothing.
    if (Item->Count() > 0) return;
    // The caption is cut at the first '(', e.g. "合同(&P)" gives "合同", which becomes the window's
    // caption.
    const QString caption = Item->Caption().section(QLatin1Char('('), 0, 0);
    OpenProgram(caption, Item->JobName(), QVariant(), Item->Code(), false, true);
}

// The old popup is freed before a new one is made.
void Tfrm_DeskTop::CreateTreePopup() {
    delete TreePopup;
    TreePopup = new TQvPopupMenu(this);
    TreePopup->AddItem(2, 0, 0, QStringLiteral("打开"));
    // Moving entries is not offered: the tree keeps the order of the grants.
    TreePopup->AddItem(2, 1, 2, QStringLiteral("上移"))->setEnabled(false);
    TreePopup->AddItem(2, 2, 1, QStringLiteral("下移"))->setEnabled(false);
    // Only group 2 with after-value 0 opens the selected leaf; the two move entries are disabled
    // and do nothing here.
    TreePopup->setOnPopupSelected([this](QObject*, int GroupID, int, int AfterValue) {
        if (GroupID != 2 || AfterValue != 0) return;
        TQvTreeNode* node = tv_role->GetSelection();
        if (node && !node->GetHasChildren()) openNode(node, true);
    });
    tv_role->SetPopupMenu(TreePopup);
}

void Tfrm_DeskTop::openNode(TQvTreeNode* Node, bool WithCode) {
    tv_role->setCursor(Qt::WaitCursor);
    // The guard restores the tree's cursor also when OpenProgram throws.
    struct Restore {
        QWidget* w;
        ~Restore() { w->unsetCursor(); }
    } restore{tv_role};
    OpenProgram(Node->text(0), Node->JobName, QVariant(), WithCode ? Node->GetCode() : QString(), false, true);
}

// ---- opening programs -------------------------------------------------------------------

TQvForm* Tfrm_DeskTop::OpenProgram(const QString& Caption, const QString& JobName, const QVariant& NavParams,
                                   const QString& JobCode, bool Modal, bool DoAfterShow) {
    // The upgrade is a dialog, not a program window: it runs and null comes back.
    if (JobName.compare(QLatin1String("frm_chgdb"), Qt::CaseInsensitive) == 0) {
        N_DBChgClick();
        return nullptr;
    }
    WaitCursor cursor;
    const QString className = QStringLiteral("T") + JobName;
    // A window of that class already open is restored, activated and raised, and null comes back,
    // as for a failure; callers cannot tell the two apart.
    for (QMdiSubWindow* w : mdi_->subWindowList()) {
        auto* form = qobject_cast<TQvForm*>(w->widget());
        if (form && form->ClassName() == className) {
            w->showNormal();
            mdi_->setActiveSubWindow(w);
            w->raise();
            return nullptr;
        }
    }
    // JobName goes into the global bag before that bag is handed to the new window; JobParams is
    // cleared so it carries only this job's code.
    desk_->GlobalParams.SetParam(QStringLiteral("JobName"), JobName);
    desk_->JobParams.Clear();
    desk_->JobParams.SetParam(QStringLiteral("JobCode"), JobCode);

    // The item is made first; when creation fails it is deleted at once, and the window box has
    // already been shown by CreatePgmForm.
    TPgmFrm* item = pgmFrms_->Add();
    if (!item->CreatePgmForm(this, className, Caption)) {
        pgmFrms_->Delete(item);
        return nullptr;
    }
    item->SetCaption(Caption);
    item->SetGlobalParamstr(desk_->GlobalParams.GetData());
    // A missing or null navigation bag falls back to JobParams, so the window still receives its
    // JobCode.
    const bool noNav = !NavParams.isValid() || NavParams.isNull();
    item->SetNavParamstr(noNav ? desk_->JobParams.GetData() : NavParams);
    item->bDoAfterShow = DoAfterShow;
    if (Modal) {
        // The modal window takes the operator's input: no hourglass over it.
        cursor.release();
        item->ShowModalFrm();
    } else {
        item->ShowMDIFrm();
    }
    // After a modal run this can be null, since a window that frees itself on close is gone by
    // then.
    return item->QvForm();
}

TQvForm* Tfrm_DeskTop::OpenProgramChecked(const QString& Caption, const QString& JobName, const QString& JobCode,
                                          const QVariant& NavParams, bool Modal, bool DoAfterShow,
                                          bool WithCode) {
    // An unknown result gives null without a message; only a definite refusal tells the operator.
    switch (CheckRight(JobName, JobCode, WithCode)) {
    case RightGranted:
        return OpenProgram(Caption, JobName, NavParams, JobCode, Modal, DoAfterShow);
    case RightRefused:
        AppMessageBox(QStringLiteral("对不起，您没有:[") + Caption + QStringLiteral("] 权限!"), 2, qv::mbOK);
        return nullptr;
    default:
        return nullptr;
    }
}

// Three queries in a chain: the program by JobName (and Code when WithCode) gives Rid, its
// subsystem link gives SubSystemID, and a link of that subsystem with the operator grants. Only
// the first row of each step is used. A failing query or an empty earlier step gives RightUnknown;
// an empty last step gives RightRefused. ErrCode, ErrMsg, Result and checkParams_ are overwritten.
Tfrm_DeskTop::TRightCheck Tfrm_DeskTop::CheckRight(const QString& JobName, const QString& JobCode, bool WithCode) {
    const QVariant env = desk_->GlobalParams.GetData();
    checkParams_.Clear();
    checkParams_.SetParam(QStringLiteral("JobName"), JobName);
    if (WithCode) checkParams_.SetParam(QStringLiteral("Code"), JobCode);
    if (desk_->cio_sm_pgm->QueryMatchBy(env, checkParams_.GetData(), ErrCode, ErrMsg, Result) != 1 ||
        rowCount(Result) == 0)
        return RightUnknown;
    const QVariant pgmId = firstValue(Result, QStringLiteral("Rid"));
    checkParams_.Clear();
    checkParams_.SetParam(QStringLiteral("PgmID"), pgmId);

    if (desk_->cio_sm_subsystem_pgm->QueryMatchBy(env, checkParams_.GetData(), ErrCode, ErrMsg, Result) != 1 ||
        rowCount(Result) == 0)
        return RightUnknown;
    const QVariant subsystemId = firstValue(Result, QStringLiteral("SubSystemID"));
    checkParams_.Clear();
    checkParams_.SetParam(QStringLiteral("SubSystemID"), subsystemId);
    checkParams_.SetParam(QStringLiteral("Opr"), desk_->GlobalParams.GetParam(QStringLiteral("Opr")));

    if (desk_->cio_sm_opr_subsystem->QueryMatchBy(env, checkParams_.GetData(), ErrCode, ErrMsg, Result) != 1)
        return RightUnknown;
    return rowCount(Result) > 0 ? RightGranted : RightRefused;
}

void Tfrm_DeskTop::ProgramButtonClick(QToolButton* Button) {
    if (!Button) return;
    // The table is chosen by the button's toolbar, so the stored index only makes sense together
    // with its parent.
    const int index = Button->property(kButtonSpec).toInt();
    const bool report = Button->parentWidget() == tlb_report;
    const ProgramButton& b = report ? kReportButtons[index] : kPactButtons[index];
    const QString caption = QString::fromUtf8(b.windowCaption);
    const QString jobName = QString::fromLatin1(b.jobName);
    // Checked buttons pass no code and WithCode false, so only the job name is matched.
    if (b.checked)
        OpenProgramChecked(caption, jobName, QString(), QVariant(), false, true, false);
    else
        OpenProgram(caption, jobName, QVariant(), QString(), false, true);
}

// ---- commands ---------------------------------------------------------------------------

void Tfrm_DeskTop::sb_shortmsgClick() {
    // A visible pane wider than 200 closes; otherwise it opens at 250, e.g. from hidden (width 0)
    // to 250.
    setPaneWidth(ScrollBox1->width() > 200 && ScrollBox1->isVisible() ? 0 : 250);
}

void Tfrm_DeskTop::SB_CloseClick() {
    setPaneWidth(0);
}

namespace {

// A plain sheet over a widget, following its size: what the widget shows
// stays unreadable while the sheet is there.
class CoverSheet : public QWidget {
public:
    // A child of the covered widget, so it paints above it; the event filter keeps it the same
    // size when the widget resizes.
    explicit CoverSheet(QWidget* covered) : QWidget(covered) {
        setObjectName(QStringLiteral("lockCover"));
        // A darker sheet than the lock box, which stands out on it also
        // without a window manager's frame.
        setBackgroundRole(QPalette::Dark);
        setAutoFillBackground(true);
        setGeometry(covered->rect());
        covered->installEventFilter(this);
        show();
        raise();
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        // Returning false lets the resize reach the covered widget as usual.
        if (o == parent() && e->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
        return false;
    }
};

} // namespace

void Tfrm_DeskTop::sb_RestClick() {
    // Nothing of the work stays readable behind the lock box: the work area
    // and the navigation pane are covered until the right password is typed.
    CoverSheet cover(centralWidget());
    ShowLockScreen(desk_ ? desk_->Password : QString());
}

void Tfrm_DeskTop::N_CloseAllClick() {
    mdi_->closeAllSubWindows();
}

void Tfrm_DeskTop::N_HelpClick() {
    // The help file is looked for under the server path from the global bag; when it is missing,
    // the path is shown in the message.
    const QString path =
        desk_->GlobalParams.GetParam(QStringLiteral("svrpath")).toString() + QStringLiteral("Help/index.html");
    if (QFileInfo::exists(path))
        qv::services().openUrl(QUrl::fromLocalFile(path));
    else
        ShowInfo(QStringLiteral("找不到帮助文件") + path, MB_ICONINFORMATION);
}

void Tfrm_DeskTop::N_SurportClick() {
    qv::services().openUrl(QUrl(qv::productHttp()));
}

void Tfrm_DeskTop::N_AboutClick() {
    Tfrm_About about(this);
    about.exec();
}

void Tfrm_DeskTop::N_DBChgClick() {
    Tfrm_chgdb upgrade(desk_, this);
    upgrade.Init();
    // When ExecUpgrade is set, it runs the dialog instead of exec; anything other than Accepted
    // ends here, without a new login.
    if ((ExecUpgrade ? ExecUpgrade(upgrade) : upgrade.exec()) != QDialog::Accepted) return;
    const QString notes = upgrade.Notes();
    // The notes follow on a new line, only when there are any.
    ShowInfo(QStringLiteral("数据库升级完毕.") + (notes.isEmpty() ? QString() : QLatin1Char('\n') + notes),
             MB_ICONINFORMATION);
    // The login rebuilds the menus and the tree: not while the event that
    // opened the upgrade (a menu entry, a tree node) is still being handled.
    LoginAgainLater();
}

void Tfrm_DeskTop::LoginAgain() {
    // Notes stop and windows close before the connections go, so none of them uses a connection
    // that is closing.
    NewMessageNote->Stop();
    mdi_->closeAllSubWindows();
    // Nothing of the old database may stay open: a restored server database
    // replaced the one these connections were made on.
    qv::closeIdleConnections();
    // A failed login loop quits the application; a successful one reloads the desktop for the new
    // operator.
    if (!desk_->LoginLoop()) {
        qv::services().quitApplication();
        return;
    }
    LoadDesktop();
}

void Tfrm_DeskTop::LoginAgainLater() {
    // The first main window among the top-level widgets gets the queued call; with none there,
    // nothing happens.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* main = qobject_cast<Tfrm_DeskTop*>(w)) {
            QMetaObject::invokeMethod(main, [main] { GuardedCall(main, [main] { main->LoginAgain(); }); },
                                      Qt::QueuedConnection);
            return;
        }
    }
}

// Consuming status-tip events keeps the last panel's text from being replaced by hover hints.
bool Tfrm_DeskTop::event(QEvent* e) {
    // The status panels stay: menu and toolbar hints show as tool tips only.
    if (e->type() == QEvent::StatusTip) return true;
    return QMainWindow::event(e);
}

void Tfrm_DeskTop::closeEvent(QCloseEvent* e) {
    // Any answer other than Yes leaves the window open.
    if (ApiMessageBox(QStringLiteral("请确认退出Vemra合同软件!"), 3, qv::mbYes | qv::mbNo) != qv::IdYes) {
        e->ignore();
        return;
    }
    // The exit steps let pending events run while they back up: no command
    // may start then, since the start-up object is going.
    for (QWidget* w :
         std::initializer_list<QWidget*>{menuBar(), tlb_pact, tlb_report, tlb_desktop, centralWidget()})
        w->setEnabled(false);
    // desk_ is null before the object is deleted, so the message note's getter and the destructor
    // (which skips OnStatus) see no desk; an exception from the delete is swallowed so the close
    // still completes.
    if (TQvDeskTop* desk = std::exchange(desk_, nullptr)) {
        desk->ExitArmed = true;
        try {
            delete desk;
        } catch (...) {
        }
    }
    e->accept();
}
