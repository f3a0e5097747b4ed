// Numbering sequences (sm_seqno): a name, a prefix and a counter per row;
// the voucher numbers built from them are in BFO_Vno.h.
#pragma once

#include "sysmgmt/refdata/entity/entity_bfo.h"
#include "sysmgmt/refdata/entity/entity_dpo.h"
#include "sysmgmt/refdata/entity/entity_ops.h"

const qv::TableDesc& sm_seqno_table();

class Tdpo_sm_seqno : public qv::EntityDpo {
public:
    explicit Tdpo_sm_seqno(const QSqlDatabase& conn) : EntityDpo(sm_seqno_table(), conn) {}
    QV_DPO_COLUMN(rid)
    QV_DPO_COLUMN(orderno)
    QV_DPO_COLUMN(name)
    QV_DPO_COLUMN(codetype)
    QV_DPO_COLUMN(prefixlen)
    QV_DPO_COLUMN(prefixstr)
    QV_DPO_COLUMN(seqnolen)
    QV_DPO_COLUMN(seqno)
    QV_DPO_COLUMN(seqtype)
    QV_DPO_COLUMN(subsystem)
    QV_DPO_COLUMN(remark)
};

class Tbfo_sm_seqno : public qv::EntityBfo {
public:
    explicit Tbfo_sm_seqno(const QSqlDatabase& conn) : EntityBfo(sm_seqno_table(), conn) {}
};

int sm_seqno_update(const QVariant& Env, int rid, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                    QVariant& Result);
int sm_seqno_querymatchby(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                          QVariant& Result);
int sm_seqno_exchgordno(const QVariant& Env, int rid1, int rid2, int& OrderNo1, int& OrderNo2, int& ErrCode,
                        QString& ErrMsg, QVariant& Result);
// The number the next take of the named sequence would give, for display;
// always 1, Vno empty when the sequence cannot be read.
int sm_seqno_getvno(const QVariant& Env, const QString& Name, QString& Vno, int& ErrCode, QString& ErrMsg,
                    QVariant& Result);

class Tcio_sm_seqno : private qv::EntityFacade {
public:
    explicit Tcio_sm_seqno(const QString& server = QString());
    using EntityFacade::ExchgOrdNo;
    using EntityFacade::QueryMatchBy;
    using EntityFacade::Update;
    int GetVno(const QVariant& Env, const QString& Name, QString& Vno, int& ErrCode, QString& ErrMsg,
               QVariant& Result);
};
