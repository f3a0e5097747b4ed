// The reminder list: every message, note and reminder addressed to the
// logged-in operator, appended as they arrive; a double click opens one and
// marks it handled, automatic reminders open their program when listed.
#pragma once

#include "core/records/QvParameters.h"
#include "core/records/recordset.h"
#include "core/ui/QvForm.h"

#include <memory>

namespace Ui {
class Tfrm_eventnotify_mtn;
}
class QAction;
class QMenu;
class QTreeWidgetItem;
class TQvListView;
class Tcio_sm_events_notify;

class Tfrm_eventnotify_mtn : public TQvForm {
    Q_OBJECT
public:
    // The columns of an item: caption and sub-items in this order.
    enum Column {
        colSortType,
        colSubject,
        colSender,
        colDate,
        colTime,
        colContent,
        colRid,
        colExecPro,
        colParameter,
        colStatus,
        colSenderId,
        columnCount
    };

    explicit Tfrm_eventnotify_mtn(QWidget* parent = nullptr);
    ~Tfrm_eventnotify_mtn() override;

    static QString JobName() { return QStringLiteral("frm_eventnotify_mtn"); }

    // Lists what was sent to the operator "opr" of the global bag.
    void Init() override;
    // Appends the rows above LastRid.
    void RefreshEvents();
    void LoadEvents(const qv::RecordSetPtr& rows);
    // Opens the program of an automatic reminder: Values {"caption",
    // "parameter", "execpro"}.
    void RunAutoEvent(const QVariant& Values);
    void LV_EventDblClick();
    void N_DelEventClick();
    int LastRid() const { return lastRid_; }

    TQvListView* LV_Event = nullptr;
    QMenu* POP_Events = nullptr;
    QAction* btn_OpenEvent = nullptr;
    QAction* N_DelEvent = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void fetch(int maxRid);
    void showStatus(QTreeWidgetItem* item);
    void popupMenu(const QPoint& pos);

    std::unique_ptr<Ui::Tfrm_eventnotify_mtn> ui_;
    TQvParameters bag_;
    std::unique_ptr<Tcio_sm_events_notify> cio_notify_;
    int lastRid_ = 0;
    bool watching_ = false;
};
