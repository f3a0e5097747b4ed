// The recipient list of the message windows: every operator but the one
// logged in, each a check item, and the send bag built from the ticks.
#pragma once

#include "core/records/QvParameters.h"

#include <QString>

class QTreeWidget;
class Tcio_sm_events_notify;
class Tcio_sm_opr;
class TQvEdit;
class TQvListView;
class TQvMemo;

namespace office {

// Lists every operator (by orderno) except the global bag's "opr": caption his
// name, column 1 his rid. Empties the list first; a failed query (shown by the
// facade) leaves it empty.
void FillRecipients(QTreeWidget* list, Tcio_sm_opr& facade, const QVariant& global);
// Every item's tick.
void CheckAllRecipients(QTreeWidget* list, bool checked);
// Ticks the operator with this rid only.
void CheckOnly(QTreeWidget* list, int rid);

// The send bag of a message: sender from the global bag's "OprName" and
// "opr", subject, kind, body, and "oprid0" … with "oprcount" for the ticked
// recipients in list order. False (bag without recipients) when none is ticked.
bool BuildMessage(TQvParameters& bag, const QTreeWidget* list, const TQvParameters& global,
                  const QString& subject, const QString& sortType, const QString& content);

// Sends a message built by BuildMessage. Without a recipient: "请选择人员"
// and the focus to the list. After a send: "信息已经成功发出", subject and body
// emptied, the ticks kept. A failed send has been shown by the facade.
void SendBuiltMessage(bool hasRecipients, Tcio_sm_events_notify& facade, const QVariant& env,
                      const TQvParameters& bag, QTreeWidget* list, TQvEdit* subject, TQvMemo* content);

// The body as it is stored: every line followed by a line break.
QString MemoText(const TQvMemo* memo);
// One column "人员" (120) over a hidden rid column.
void SetUpRecipientList(TQvListView* list);
// Subject and body in bold; the body takes at most 250 characters.
void SetUpMessageFields(TQvEdit* subject, TQvMemo* content);

} // namespace office
