// Reminders and messages between operators (sm_events_notify): a message is
// written as one row per recipient, each with a reminder number of its own
// from the sequence "事件提醒序号"; the reminder list reads the rows addressed
// to the logged-in operator ("opr" of Env) above the highest rid it holds,
// marks them handled and deletes them. Rows are never inserted one by one.
#pragma once

#include "sysmgmt/office/numbered_bfo.h"
#include "sysmgmt/office/sm_events.h"
#include "sysmgmt/refdata/entity/entity_ops.h"

// The sequence the reminder numbers come from.
inline const QString kNotifySequence = QStringLiteral("事件提醒序号");

// Insert gives a new row a reminder number that no row holds yet.
class Tbfo_sm_events_notify : public NumberedBfo {
public:
    explicit Tbfo_sm_events_notify(const QSqlDatabase& conn)
        : NumberedBfo(sm_events_notify_table(), conn, QStringLiteral("seqno"), kNotifySequence) {}
};

// Writes the columns Values carries (as they come: no empty-value conversion)
// after finding the operators "opr" and "sendoprid" it names, and registers
// "sorttype" and "status" in the dictionary.
int sm_events_notify_update(const QVariant& Env, int rid, const QVariant& Values, int& ErrCode,
                            QString& ErrMsg, QVariant& Result);
int sm_events_notify_delete(const QVariant& Env, int rid, int& ErrCode, QString& ErrMsg, QVariant& Result);
// Values: "sendoprname", "sendoprid", "subject", "content", "sorttype",
// "oprcount" and the recipients "oprid0", "oprid1", …. One row per recipient,
// all in one transaction: a failing row leaves none of the message.
int sm_events_notify_sendmsg(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                             QVariant& Result);
// Values {"maxrid"}: every row addressed to Env's "opr" whose rid is above
// "maxrid", by rid.
int sm_events_notify_GetNewMsg(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                               QVariant& Result);

// The number of messages addressed to Env's "opr" that he has not opened
// yet ("消息", "未处理"): one count, cheap enough to ask every minute. No box:
// a failure is 0 with its text in ErrMsg (a connection that does not open
// raises).
int sm_events_notify_countunread(const QVariant& Env, int& Count, int& ErrCode, QString& ErrMsg,
                                 QVariant& Result);

class Tcio_sm_events_notify : private qv::EntityFacade {
public:
    explicit Tcio_sm_events_notify(const QString& server = QString());
    using EntityFacade::Delete;
    using EntityFacade::Update;
    int SendMsg(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg, QVariant& Result);
    int GetNewMsg(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                  QVariant& Result);
};
