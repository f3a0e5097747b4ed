// Events, event subscriptions, and the reminders and messages addressed to
// one operator each. Event definitions come only from the initial data; the
// subscriptions are only looked at when an operator is deleted; the
// reminders and messages are written and read through sm_events_notify.h.
//
// The operator delete of the rights library names sm_events_publish.opr and
// sm_events_notify.sendoprid in its usage checks and removes the rows of
// sm_events_notify.opr by name: these descriptors must keep those names.
#pragma once

#include "sysmgmt/refdata/entity/entity_dpo.h"

const qv::TableDesc& sm_events_table();
const qv::TableDesc& sm_events_publish_table();
const qv::TableDesc& sm_events_notify_table();

class Tdpo_sm_events : public qv::EntityDpo {
public:
    explicit Tdpo_sm_events(const QSqlDatabase& conn) : EntityDpo(sm_events_table(), conn) {}
    QV_DPO_COLUMN(rid)
    // The order is given by the insert (the new rid) or by FillEmpty (0).
    QVariant Get_orderno() const { return Get(QStringLiteral("orderno")); }
    QV_DPO_COLUMN(name)
    QV_DPO_COLUMN(types)
    QV_DPO_COLUMN(subject)
    QV_DPO_COLUMN(execpro)
    QV_DPO_COLUMN(parameter)
};

class Tdpo_sm_events_publish : public qv::EntityDpo {
public:
    explicit Tdpo_sm_events_publish(const QSqlDatabase& conn) : EntityDpo(sm_events_publish_table(), conn) {}
    void Set_opr(const QVariant& v) { Set(QStringLiteral("opr"), v); }
    // Refuses while a subscription names the operator set with Set_opr.
    void ChkFk_opr() { ChkFk(QStringLiteral("opr")); }
};

class Tdpo_sm_events_notify : public qv::EntityDpo {
public:
    explicit Tdpo_sm_events_notify(const QSqlDatabase& conn) : EntityDpo(sm_events_notify_table(), conn) {}
    QV_DPO_COLUMN(rid)
    QV_DPO_COLUMN(orderno)
    QV_DPO_COLUMN(seqno)
    QV_DPO_COLUMN(opr)
    QV_DPO_COLUMN(sorttype)
    QV_DPO_COLUMN(sendoprname)
    QV_DPO_COLUMN(sendoprid)
    QV_DPO_COLUMN(hdate)
    QV_DPO_COLUMN(htime)
    QV_DPO_COLUMN(subject)
    QV_DPO_COLUMN(content)
    QV_DPO_COLUMN(execpro)
    QV_DPO_COLUMN(parameter)
    QV_DPO_COLUMN(excutetype)
    QV_DPO_COLUMN(status)
    // Refuses while a message was sent by the operator set with Set_sendoprid.
    void ChkFk_sendoprid() { ChkFk(QStringLiteral("sendoprid")); }
};
