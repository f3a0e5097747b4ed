/*
 * Lists the event notifications the server holds for the operator and appends newer ones as they
 * arrive. Init creates the server facade and fetches every row. RefreshEvents then fetches only
 * rows above the highest rid listed so far; it runs each time the window's work-area frame becomes
 * active again. LoadEvents adds one item per row, keeping the fields read back later in hidden
 * columns, and launches unhandled automatic events. A double click opens a row and marks it
 * handled on the server, and the context menu or the Delete key deletes the selected rows there
 * and then from the list. Init must run before any fetch, open or delete, since all of them use
 * the facade it creates.
 */
#include "sysmgmt/office/eventnotify_mtn_frm.h"

#include "controls/QvListView.h"
#include "controls/xSPbPrc.h"
#include "core/records/variant.h"
#include "core/sql/dberror.h"
#include "core/ui/pgmregistry.h"
#include "core/utl_public.h"
#include "sysmgmt/office/receivemsg_frm.h"
#include "sysmgmt/office/sm_events_notify.h"
#include "ui_eventnotify_mtn.h"

#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMenu>
#include <QRegularExpression>
#include <QStyle>

namespace {

// Status written to the server when a row is opened; showStatus compares it exactly to decide
// whether a row is greyed.
const QString kHandled = QStringLiteral("已处理");

// Reads a field through VarToTrimStr and is used for the short fields of a row.
QString text(const qv::RecordSetPtr& rs, const char* field) {
    return VarToTrimStr(rs->value(QString::fromLatin1(field)));
}

// A long text as stored, only Null made empty.
QString plain(const QVariant& v) {
    // Unlike text(), the value does not go through VarToTrimStr, so the line breaks that
    // RunAutoEvent splits on reach it unchanged.
    return qv::isEmptyValue(v) ? QString() : v.toString();
}

} // namespace

Tfrm_eventnotify_mtn::Tfrm_eventnotify_mtn(QWidget* parent)
    : TQvForm(parent), ui_(std::make_unique<Ui::Tfrm_eventnotify_mtn>()) {
    ui_->setupUi(this);
    LV_Event = ui_->LV_Event;
    // The column count includes the hidden columns from colContent on, which carry the fields that
    // the double click and the delete read back.
    LV_Event->setColumnCount(columnCount);
    LV_Event->setHeaderLabels({QStringLiteral("分类"), QStringLiteral("主题"), QStringLiteral("发信人"),
                               QStringLiteral("日期"), QStringLiteral("时间")});
    // Widths of the five visible columns, colSortType to colTime; colContent is the first hidden
    // one.
    const int widths[] = {80, 200, 100, 80, 100};
    for (int c = 0; c < colContent; ++c)
        LV_Event->setColumnWidth(c, widths[c]);
    for (int c = colContent; c < columnCount; ++c)
        LV_Event->setColumnHidden(c, true);
    LV_Event->setRootIsDecorated(false);
    // Extended selection lets one delete remove several rows.
    LV_Event->setSelectionMode(QAbstractItemView::ExtendedSelection);
    LV_Event->setSelectionBehavior(QAbstractItemView::SelectRows);
    LV_Event->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LV_Event->setAlternatingRowColors(false);
    // Grid lines; the selection keeps the palette's colours, also while the
    // window is not the active one.
    LV_Event->setStyleSheet(QStringLiteral(
        "QTreeView::item { border-bottom: 1px solid #d0d0d0; border-right: 1px solid #d0d0d0; }"
        "QTreeView::item:selected { background: palette(highlight); color: palette(highlighted-text); }"));
    LV_Event->setMouseTracking(true);
    LV_Event->viewport()->setCursor(Qt::PointingHandCursor);
    // With sorting off, items stay in the order they were appended, which is ascending rid.
    LV_Event->SetSortEnabled(false);

    POP_Events = new QMenu(this);
    btn_OpenEvent = POP_Events->addAction(QStringLiteral("打开"));
    N_DelEvent = POP_Events->addAction(QStringLiteral("删除"));
    connect(N_DelEvent, &QAction::triggered, this, [this] { GuardedCall(this, [this] { N_DelEventClick(); }); });
    LV_Event->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu's actions are enabled anew on each request in popupMenu.
    connect(LV_Event, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) { popupMenu(p); });
    connect(LV_Event, &QTreeWidget::itemDoubleClicked, this,
            [this] { GuardedCall(this, [this] { LV_EventDblClick(); }); });
    // The filter turns the Delete key into a delete of the selection (see eventFilter).
    LV_Event->installEventFilter(this);
}

Tfrm_eventnotify_mtn::~Tfrm_eventnotify_mtn() = default;

void Tfrm_eventnotify_mtn::Init() {
    TQvParameters global;
    global.SetData(GlobalParamstr);
    // The facade talks to the server named by the "Server" parameter of the global bag.
    cio_notify_ = std::make_unique<Tcio_sm_events_notify>(global.GetParam(QStringLiteral("Server")).toString());
    // A maxrid of 0 asks for every row above rid 0.
    fetch(0);
}

void Tfrm_eventnotify_mtn::RefreshEvents() {
    // Only rows above lastRid_ come back, so items already listed stay and new ones are appended
    // below them.
    fetch(lastRid_);
}

void Tfrm_eventnotify_mtn::fetch(int maxRid) {
    // bag_ is shared with the double click, so it is cleared to keep a "status" parameter out of
    // the fetch.
    bag_.Clear();
    bag_.SetParam(QStringLiteral("maxrid"), maxRid);
    int code = 0;
    QString msg;
    QVariant result;
    // On any result but 1 the list stays as it is, and the error code and message are dropped.
    if (cio_notify_->GetNewMsg(GlobalParamstr, bag_.GetData(), code, msg, result) != 1) return;
    LoadEvents(qv::recordSetFrom(result));
}

void Tfrm_eventnotify_mtn::LoadEvents(const qv::RecordSetPtr& rows) {
    if (!rows) return;
    // Ascending rid makes the last row the highest, so lastRid_ ends on the newest row.
    rows->setSort(QStringLiteral("rid ASC"));
    for (rows->first(); !rows->eof(); rows->next()) {
        // Automatic, unhandled rows start their program while they are listed; their status is not
        // changed here.
        if (text(rows, "excutetype") == QStringLiteral("自动执行") && text(rows, "status") == QStringLiteral("未处理")) {
            TQvParameters autoEvent;
            autoEvent.SetParam(QStringLiteral("caption"), rows->value(QStringLiteral("subject")));
            autoEvent.SetParam(QStringLiteral("parameter"), rows->value(QStringLiteral("parameter")));
            autoEvent.SetParam(QStringLiteral("execpro"), rows->value(QStringLiteral("execpro")));
            RunAutoEvent(autoEvent.GetData());
        }
        const QString kind = text(rows, "sorttype");
        // The sub-items must follow the Column enum from colSubject to colSenderId, because other
        // methods read them back by those indices.
        auto* item = LV_Event->AddItem(
            kind, {text(rows, "subject"), text(rows, "sendoprname"), text(rows, "hdate"), text(rows, "htime"),
                   plain(rows->value(QStringLiteral("content"))), text(rows, "rid"), text(rows, "execpro"),
                   plain(rows->value(QStringLiteral("parameter"))), text(rows, "status"),
                   text(rows, "sendoprid")});
        // Only the three known kinds get an icon; SP_CustomBase stands for "no icon".
        const QStyle::StandardPixmap icon = kind == QStringLiteral("提醒")   ? QStyle::SP_MessageBoxWarning
                                            : kind == QStringLiteral("记事") ? QStyle::SP_FileIcon
                                            : kind == QStringLiteral("消息") ? QStyle::SP_MessageBoxInformation
                                                                               : QStyle::SP_CustomBase;
        if (icon != QStyle::SP_CustomBase) item->setIcon(colSortType, style()->standardIcon(icon));
        showStatus(item);
        // Rows with rid 3, 7 and 5 are walked as 3, 5, 7, so lastRid_ becomes 7 and the next
        // refresh asks for maxrid 7.
        lastRid_ = rows->value(QStringLiteral("rid")).toInt();
    }
}

void Tfrm_eventnotify_mtn::showStatus(QTreeWidgetItem* item) {
    if (item->text(colStatus) != kHandled) return;
    for (int c = 0; c < columnCount; ++c)
        item->setForeground(c, QColor(128, 128, 128));
}

// Each "key=value" line of the parameter text becomes a parameter of the same bag. The line is
// split at its first '=', so "b=x=y" gives b the value "x=y", and lines without '=' are skipped.
// Only caption and execpro reach the request, so a line keyed caption or execpro replaces them.
void Tfrm_eventnotify_mtn::RunAutoEvent(const QVariant& Values) {
    TQvParameters b;
    b.SetData(Values);
    // Splits on CRLF, LF or lone CR line ends.
    const QStringList lines = plain(b.GetParam(QStringLiteral("parameter"))).split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    for (const QString& line : lines) {
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq < 0) continue;
        b.SetParam(line.left(eq), line.mid(eq + 1));
    }
    qv::ProgramRequest request;
    request.Caption = plain(b.GetParam(QStringLiteral("caption")));
    request.JobName = plain(b.GetParam(QStringLiteral("execpro")));
    request.DoAfterShow = true;
    request.Modal = false;
    request.CheckRights = false;
    qv::OpenProgramChecked(request);
}

void Tfrm_eventnotify_mtn::LV_EventDblClick() {
    QTreeWidgetItem* item = LV_Event->currentItem();
    // Acts only on the current item, and only while it is selected.
    if (!item || !item->isSelected()) return;
    const QString kind = item->text(colSortType);
    // The three message kinds open the message window; any other kind opens the program named in
    // its hidden execpro column.
    if (kind == QStringLiteral("消息") || kind == QStringLiteral("记事") || kind == QStringLiteral("提醒")) {
        auto* message = new Tfrm_receivemsg(qv::copyBag(GlobalParamstr));
        // Owned by the list: it goes when the list goes.
        connect(this, &QObject::destroyed, message, &QObject::deleteLater);
        message->SetSortType(kind);
        message->SetSenderName(item->text(colSender));
        message->SetSubject(item->text(colSubject));
        message->SetContent(item->text(colContent));
        message->SetSenderId(item->text(colSenderId).toInt());
        // Init hides buttons by sort type, so SetSortType must come before it.
        message->Init();
        qv::ShowInWorkArea(message);
    } else {
        qv::ProgramRequest request;
        request.Caption = item->text(colSubject);
        request.JobName = item->text(colExecPro);
        request.DoAfterShow = true;
        request.Modal = false;
        request.CheckRights = false;
        qv::OpenProgramChecked(request);
    }
    // Whichever branch opened the row, it is then marked handled on the server.
    bag_.Clear();
    bag_.SetParam(QStringLiteral("status"), kHandled);
    int code = 0;
    QString msg;
    QVariant result;
    if (cio_notify_->Update(GlobalParamstr, item->text(colRid).toInt(), bag_.GetData(), code, msg, result) !=
        1) {
        // A row already gone on the server loses its item; any other failure leaves the item as it
        // was. The early return keeps the code from touching the item after it is deleted.
        if (code == qv::ErrRowGone) delete item;
        return;
    }
    // The item is changed only after the server accepts the update.
    item->setText(colStatus, kHandled);
    showStatus(item);
}

void Tfrm_eventnotify_mtn::N_DelEventClick() {
    const QList<QTreeWidgetItem*> selected = LV_Event->selectedItems();
    if (selected.isEmpty()) return;
    // Nothing is deleted unless the answer is IdOk.
    if (ShowInfo(QStringLiteral("确认删除所选择的事件提醒吗?"), MB_OKCANCEL | MB_ICONEXCLAMATION) != qv::IdOk) return;
    // List order, whatever order the items were selected in.
    QList<QTreeWidgetItem*> ordered;
    for (int i = 0; i < LV_Event->topLevelItemCount(); ++i)
        if (LV_Event->topLevelItem(i)->isSelected()) ordered.append(LV_Event->topLevelItem(i));
    // Each row deleted takes its item along, so a refusal half-way leaves
    // listed exactly what is still in the table.
    for (QTreeWidgetItem* item : ordered) {
        int code = 0;
        QString msg;
        QVariant result;
        if (cio_notify_->Delete(GlobalParamstr, item->text(colRid).toInt(), code, msg, result) != 1) {
            // One deleted elsewhere first leaves the list all the same.
            if (code == qv::ErrRowGone) delete item;
            // The loop stops at the first failure, so the selected rows after it stay both on the
            // server and in the list.
            break;
        }
        // Deleting a QTreeWidgetItem also takes it out of the tree.
        delete item;
    }
}

void Tfrm_eventnotify_mtn::popupMenu(const QPoint& pos) {
    // With nothing selected, both actions are shown disabled.
    const bool any = !LV_Event->selectedItems().isEmpty();
    btn_OpenEvent->setEnabled(any);
    N_DelEvent->setEnabled(any);
    // For a scroll area the requested position is in viewport coordinates, so it is mapped to
    // global coordinates from the viewport.
    POP_Events->popup(LV_Event->viewport()->mapToGlobal(pos));
}

void Tfrm_eventnotify_mtn::showEvent(QShowEvent* e) {
    TQvForm::showEvent(e);
    // showEvent fires on every show; watching_ makes the activation hook connect only once.
    if (watching_) return;
    watching_ = true;
    // New rows are fetched each time the list becomes the active window again.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        connect(sub, &QMdiSubWindow::windowStateChanged, this,
                [this](Qt::WindowStates before, Qt::WindowStates now) {
                    // Only the change into the active state triggers a refresh, not other state
                    // changes made while the window is already active.
                    if ((now & Qt::WindowActive) && !(before & Qt::WindowActive))
                        GuardedCall(this, [this] { RefreshEvents(); });
                });
    }
}

bool Tfrm_eventnotify_mtn::eventFilter(QObject* watched, QEvent* e) {
    if (watched == LV_Event && e->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(e)->key() == Qt::Key_Delete && LV_Event->currentItem()) {
        GuardedCall(this, [this] { N_DelEventClick(); });
        // Returning true consumes the key, so the list never sees it.
        return true;
    }
    return TQvForm::eventFilter(watched, e);
}
