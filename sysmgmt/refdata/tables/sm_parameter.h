// Parameters (sm_parameter): named settings as text, loaded from initial data;
// an operator changes only a value and the order of the list.
#pragma once

#include "sysmgmt/refdata/entity/entity_bfo.h"
#include "sysmgmt/refdata/entity/entity_dpo.h"
#include "sysmgmt/refdata/entity/entity_ops.h"

// Every Tdpo, Tbfo and Tcio of this table, and both free functions, go through this one
// description.
const qv::TableDesc& sm_parameter_table();

class Tdpo_sm_parameter : public qv::EntityDpo {
public:
    explicit Tdpo_sm_parameter(const QSqlDatabase& conn) : EntityDpo(sm_parameter_table(), conn) {}
    // Each column gets accessors. rid and orderno are listed here beside name and hvalue, although
    // the description declares only the last two. The Set_rid and Set_deftag calls in
    // sm_sysctrl.cpp show the setter form.
    QV_DPO_COLUMN(rid)
    QV_DPO_COLUMN(orderno)
    QV_DPO_COLUMN(name)
    QV_DPO_COLUMN(hvalue)
};

class Tbfo_sm_parameter : public qv::EntityBfo {
public:
    explicit Tbfo_sm_parameter(const QSqlDatabase& conn) : EntityBfo(sm_parameter_table(), conn) {}
};

int sm_parameter_update(const QVariant& Env, int rid, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                        QVariant& Result);
int sm_parameter_exchgordno(const QVariant& Env, int rid1, int rid2, int& OrderNo1, int& OrderNo2,
                            int& ErrCode, QString& ErrMsg, QVariant& Result);

// The inheritance is private, so callers reach only Update and ExchgOrdNo. These match the two
// free functions, and no insert or delete is offered.
class Tcio_sm_parameter : private qv::EntityFacade {
public:
    // The server name is accepted but not used.
    explicit Tcio_sm_parameter(const QString& server = QString());
    using EntityFacade::ExchgOrdNo;
    using EntityFacade::Update;
};

class Tufo_sm_parameter : public qv::ServerObject {
public:
    using ServerObject::ServerObject;
};
