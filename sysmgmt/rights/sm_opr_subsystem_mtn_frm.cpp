/*
 * Shows the whole subsystem tree with a check box per node for one operator and writes each click
 * straight to the rights table. Init loads the tree and every right through the two facades; the
 * tree rows go into a TRightsWalk, whose nodes are mirrored into the view so that viewNodes_
 * shares the walk's indices. A click runs the walk's Check or Uncheck, which writes node by node
 * through GrantOne and RevokeOne, and the view is then redrawn from the walk's states. walking_
 * turns away clicks and closing while a walk lets events run.
 */
#include "sysmgmt/rights/sm_opr_subsystem_mtn_frm.h"

#include "controls/QvProgressBar.h"
#include "core/utl_public.h"
#include "sysmgmt/rights/sm_opr_subsystem.h"
#include "sysmgmt/rights/sm_subsystem.h"
#include "ui_sm_opr_subsystem_mtn.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>

namespace {

// The same bag serves as the match query and as the insert values for one right.
TQvParameters rightBag(int opr, int nodeId) {
    TQvParameters b;
    b.SetParam(QStringLiteral("opr"), opr);
    b.SetParam(QStringLiteral("subsystemid"), nodeId);
    return b;
}

} // namespace

Tfrm_sm_opr_subsystem_mtn::Tfrm_sm_opr_subsystem_mtn(QWidget* parent)
    : TQvForm(parent), ui_(std::make_unique<Ui::Tfrm_sm_opr_subsystem_mtn>()) {
    ui_->setupUi(this);
    tree_subsystem = ui_->tree_subsystem;
    tree_subsystem->SetDefaultCheckDraw(false);
    // Every state click on the tree goes to tree_subsystemStateClick.
    tree_subsystem->setOnStateClick(
        [this](TCheckState state, TQvTreeNode* node) { tree_subsystemStateClick(state, node); });
    btn_exit = ui_->btn_exit;
    connect(btn_exit, &QPushButton::clicked, this, &QWidget::close);
}

Tfrm_sm_opr_subsystem_mtn::~Tfrm_sm_opr_subsystem_mtn() = default;

// SetOperator must come before Init: ShowRights and the writer both use opr_.
void Tfrm_sm_opr_subsystem_mtn::Init() {
    global_.SetData(GlobalParamstr);
    const QString server = global_.GetParam(QStringLiteral("Server")).toString();
    cio_subsystem_ = std::make_unique<Tcio_sm_subsystem>(server);
    cio_rights_ = std::make_unique<Tcio_sm_opr_subsystem>(server);
    // If either load fails, the tree stays with every node unchecked and no rights are shown.
    if (!LoadSubsystemTree() || !LoadRights()) return;
    tree_subsystem->SetDefaultCheckDraw(false);
    ShowRights(opr_);
}

void Tfrm_sm_opr_subsystem_mtn::GetRetParamstr(QVariant& Data) {
    TQvParameters b;
    b.SetParam(QStringLiteral("NewRid"), 0);
    Data = b.GetData();
}

bool Tfrm_sm_opr_subsystem_mtn::LoadSubsystemTree() {
    int code = 0;
    QString msg;
    QVariant result;
    // A result of 0 means failure; the empty bag asks for the whole tree.
    if (cio_subsystem_->QueryBlurBy(GlobalParamstr, TQvParameters().GetData(), code, msg, result) == 0) {
        AppMessageBox(QStringLiteral("取数据集错误"), 1, qv::mbOK);
        return false;
    }
    std::vector<TRightsWalk::Row> rows;
    if (const qv::RecordSetPtr rs = qv::recordSetFrom(result)) {
        for (rs->first(); !rs->eof(); rs->next())
            rows.push_back({rs->value(QStringLiteral("rid")).toInt(), rs->value(QStringLiteral("pid")).toInt(),
                            rs->value(QStringLiteral("name")).toString()});
    }
    walk_.Build(rows);

    tree_subsystem->Items()->BeginUpdate();
    tree_subsystem->Items()->Clear();
    // One slot per walk node, null until its view node is made.
    viewNodes_.assign(walk_.Nodes().size(), nullptr);
    // Parents before children, each child after its elder siblings.
    std::vector<int> pending(walk_.Roots().rbegin(), walk_.Roots().rend());
    while (!pending.empty()) {
        const int index = pending.back();
        pending.pop_back();
        const TRightsWalk::Node& n = walk_.Nodes()[std::size_t(index)];
        // A negative parent index marks a root, added at top level.
        TQvTreeNode* parent = n.parent >= 0 ? viewNodes_[std::size_t(n.parent)] : nullptr;
        TQvTreeNode* node = tree_subsystem->Items()->AddChild(parent, n.caption);
        node->SetCaption(n.caption);
        node->SetID(n.id);
        node->SetParentID(n.pid);
        // Every node starts unchecked; showChecks later sets the real state.
        node->SetStateIndex(csUnchecked);
        viewNodes_[std::size_t(index)] = node;
        pending.insert(pending.end(), n.children.rbegin(), n.children.rend());
    }
    tree_subsystem->Items()->EndUpdate();
    tree_subsystem->FullExpand();
    if (TQvTreeNode* first = tree_subsystem->Items()->GetFirstNode()) tree_subsystem->SetSelection(first);
    return true;
}

bool Tfrm_sm_opr_subsystem_mtn::LoadRights() {
    int code = 0;
    QString msg;
    QVariant result;
    // Unlike the tree load, this failure shows no message.
    if (cio_rights_->QueryBlurBy(GlobalParamstr, TQvParameters().GetData(), code, msg, result) == 0) return false;
    // Holds every operator's rights; ShowRights filters them by operator.
    rights_ = qv::recordSetFrom(result);
    return true;
}

void Tfrm_sm_opr_subsystem_mtn::ShowRights(int opr) {
    std::vector<int> held;
    if (rights_) {
        for (rights_->first(); !rights_->eof(); rights_->next())
            if (rights_->value(QStringLiteral("opr")).toInt() == opr)
                held.push_back(rights_->value(QStringLiteral("subsystemid")).toInt());
    }
    // With no step callback, the initial walk pumps no events and shows no progress.
    walk_.OnStep = nullptr;
    walk_.ShowRights(held, writer());
    showChecks();
}

void Tfrm_sm_opr_subsystem_mtn::tree_subsystemStateClick(TCheckState CheckState, TQvTreeNode* Node) {
    // -1 when the view node is null or its id is not in the walk.
    const int index = Node ? walk_.IndexOf(Node->GetID()) : -1;
    // A click that arrives while a walk lets events run is not taken: the
    // node shows again what the walk knows of it.
    if (walking_ || index < 0 || (CheckState != csChecked && CheckState != csUnchecked)) {
        showChecksLater();
        return;
    }
    walking_ = true;
    std::unique_ptr<TQvProgressForm> progress;
    // Only a node with children can lead to many writes, so only then is a progress form shown.
    if (Node->GetHasChildren()) {
        progress = std::make_unique<TQvProgressForm>(this);
        progress->SetBarVisible(false);
        progress->SetHitText(CheckState == csChecked ? QStringLiteral("正在授权，请稍候...")
                                                     : QStringLiteral("正在取消授权，请稍候..."));
        progress->show();
    }
    // The callback refers to the local progress form; it is cleared before that form goes out of
    // scope. processEvents is why clicks and closing can arrive mid-walk.
    walk_.OnStep = [&progress](const TRightsWalk::Node& n) {
        if (progress) progress->SetProText(n.caption);
        QApplication::processEvents();
    };
    if (CheckState == csChecked)
        walk_.Check(index, writer());
    else
        walk_.Uncheck(index, writer());
    walk_.OnStep = nullptr;
    showChecksLater();
    // Reset only after the callback is gone, so the guard covers the whole walk.
    walking_ = false;
}

void Tfrm_sm_opr_subsystem_mtn::keyPressEvent(QKeyEvent* e) {
    // Only a plain Esc closes; Esc with modifiers goes to the base form.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    TQvForm::keyPressEvent(e);
}

void Tfrm_sm_opr_subsystem_mtn::showEvent(QShowEvent* e) {
    TQvForm::showEvent(e);
    // A window of its own (opened from the operator window) stands over the
    // middle of the main window, not wherever the screen's corner is.
    if (!isWindow() || placed_ || !parentWidget()) return;
    // Centring is done on the first show only; later shows keep wherever the user moved the
    // window.
    placed_ = true;
    // Centred over the top-level window that holds the parent, not over the parent widget itself.
    const QRect over = parentWidget()->window()->frameGeometry();
    QRect frame = frameGeometry();
    frame.moveCenter(over.center());
    move(frame.topLeft());
}

void Tfrm_sm_opr_subsystem_mtn::closeEvent(QCloseEvent* e) {
    // The walk runs inside the click's handler; the window stays until it ends.
    if (walking_) {
        e->ignore();
        return;
    }
    TQvForm::closeEvent(e);
}

TRightsWalk::Writer Tfrm_sm_opr_subsystem_mtn::writer() {
    // Each callback reports success as bool; the walk decides which node each call is for.
    return {[this](int id) { return GrantOne(id); }, [this](int id) { return RevokeOne(id); }};
}

bool Tfrm_sm_opr_subsystem_mtn::GrantOne(int nodeId) {
    const QVariant values = rightBag(opr_, nodeId).GetData();
    int code = 0;
    QString msg;
    QVariant result;
    // Anything but 1 from the lookup is a failure; an existing right counts as granted, so no
    // duplicate row is inserted.
    if (cio_rights_->QueryMatchBy(GlobalParamstr, values, code, msg, result) != 1) return false;
    const qv::RecordSetPtr rs = qv::recordSetFrom(result);
    if (rs && rs->recordCount() > 0) return true;
    return cio_rights_->Insert(GlobalParamstr, values, code, msg, result) == 1;
}

bool Tfrm_sm_opr_subsystem_mtn::RevokeOne(int nodeId) {
    const QVariant values = rightBag(opr_, nodeId).GetData();
    int code = 0;
    QString msg;
    QVariant result;
    // A right that is already missing counts as revoked; only the first matching row is deleted.
    if (cio_rights_->QueryMatchBy(GlobalParamstr, values, code, msg, result) != 1) return false;
    const qv::RecordSetPtr rs = qv::recordSetFrom(result);
    if (!rs || rs->recordCount() == 0) return true;
    rs->first();
    const int rid = rs->value(QStringLiteral("rid")).toInt();
    // A row without a positive rid is treated as nothing to delete.
    if (rid < 1) return true;
    return cio_rights_->Delete(GlobalParamstr, rid, code, msg, result) == 1;
}

void Tfrm_sm_opr_subsystem_mtn::showChecksLater() {
    // The view reports a click from inside its own toggle, and reports the
    // node again when its state changed meanwhile: the result shows once the
    // toggle is over.
    QTimer::singleShot(0, this, [this] { showChecks(); });
}

void Tfrm_sm_opr_subsystem_mtn::showChecks() {
    // Slots without a view node are skipped; index i of viewNodes_ is walk node i.
    for (std::size_t i = 0; i < viewNodes_.size(); ++i)
        if (viewNodes_[i]) viewNodes_[i]->SetStateIndex(walk_.IsChecked(int(i)) ? csChecked : csUnchecked);
}
