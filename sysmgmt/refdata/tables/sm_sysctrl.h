// System controls (sm_sysctrl) and their options (sm_sysctrl_desc); one option
// of a control carries "缺省" in deftag as the control's default.
#pragma once

#include "sysmgmt/refdata/entity/entity_bfo.h"
#include "sysmgmt/refdata/entity/entity_dpo.h"
#include "sysmgmt/refdata/entity/entity_ops.h"

// The control table, with name as its key.
const qv::TableDesc& sm_sysctrl_table();
// The option table, keyed by control name and option name.
const qv::TableDesc& sm_sysctrl_desc_table();

class Tdpo_sm_sysctrl : public qv::EntityDpo {
public:
    explicit Tdpo_sm_sysctrl(const QSqlDatabase& conn) : EntityDpo(sm_sysctrl_table(), conn) {}
    QV_DPO_COLUMN(rid)
    QV_DPO_COLUMN(orderno)
    QV_DPO_COLUMN(name)
    QV_DPO_COLUMN(ctype)
    QV_DPO_COLUMN(descr)
};

// sysctrltype holds the control's name, not its rid. The window filters and writes options by the
// control's name for this reason.
class Tdpo_sm_sysctrl_desc : public qv::EntityDpo {
public:
    explicit Tdpo_sm_sysctrl_desc(const QSqlDatabase& conn) : EntityDpo(sm_sysctrl_desc_table(), conn) {}
    QV_DPO_COLUMN(rid)
    QV_DPO_COLUMN(orderno)
    QV_DPO_COLUMN(sysctrltype)
    QV_DPO_COLUMN(deftag)
    QV_DPO_COLUMN(name)
    QV_DPO_COLUMN(descr)
};

// The two Tbfo types only bind the shared business base to each description.
class Tbfo_sm_sysctrl : public qv::EntityBfo {
public:
    explicit Tbfo_sm_sysctrl(const QSqlDatabase& conn) : EntityBfo(sm_sysctrl_table(), conn) {}
};

class Tbfo_sm_sysctrl_desc : public qv::EntityBfo {
public:
    explicit Tbfo_sm_sysctrl_desc(const QSqlDatabase& conn) : EntityBfo(sm_sysctrl_desc_table(), conn) {}
};

int sm_sysctrl_querymatchby(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                            QVariant& Result);
// Looks up one control by rid. The window uses it to show the control's descr.
int sm_sysctrl_locate(const QVariant& Env, int rid, int& ErrCode, QString& ErrMsg, QVariant& Result);
// Values {"sysctrltype", "rid"}: the option of that rid becomes the only
// marked option of the named control.
int sm_sysctrl_setdefaultitem(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                              QVariant& Result);
// Option edits exist as free functions and on Tcio_sm_sysctrl_desc. The maintenance window uses
// only the order exchange and never calls insert, update or delete.
int sm_sysctrl_desc_insert(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                           QVariant& Result);
int sm_sysctrl_desc_update(const QVariant& Env, int rid, const QVariant& Values, int& ErrCode,
                           QString& ErrMsg, QVariant& Result);
int sm_sysctrl_desc_delete(const QVariant& Env, int rid, int& ErrCode, QString& ErrMsg, QVariant& Result);
int sm_sysctrl_desc_exchgordno(const QVariant& Env, int rid1, int rid2, int& OrderNo1, int& OrderNo2,
                               int& ErrCode, QString& ErrMsg, QVariant& Result);

// The control facade exposes lookups and the default-option write. The write changes option rows
// even though it sits on the control facade.
class Tcio_sm_sysctrl : private qv::EntityFacade {
public:
    explicit Tcio_sm_sysctrl(const QString& server = QString());
    using EntityFacade::Locate;
    using EntityFacade::QueryMatchBy;
    // Runs sm_sysctrl_setdefaultitem through callFacade.
    int SetDefaultItem(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                       QVariant& Result);
};

// The option facade offers row edits and order exchange, but no query.
class Tcio_sm_sysctrl_desc : private qv::EntityFacade {
public:
    explicit Tcio_sm_sysctrl_desc(const QString& server = QString());
    using EntityFacade::Delete;
    using EntityFacade::ExchgOrdNo;
    using EntityFacade::Insert;
    using EntityFacade::Update;
};

// Has no members of its own and takes all its constructors from ServerObject.
class Tufo_sm_sysctrl_desc : public qv::ServerObject {
public:
    using ServerObject::ServerObject;
};

// The control and workstation facades that the start-up object keeps; they
// have no operation.
class Tcio_sm_control : public qv::ServerObject {
public:
    using ServerObject::ServerObject;
};

class Tcio_sm_workstation : public qv::ServerObject {
public:
    using ServerObject::ServerObject;
};
