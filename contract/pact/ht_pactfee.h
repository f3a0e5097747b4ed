// Contract fees (ht_pactfee): what a contract costs besides its goods, each
// fee tied to its contract and, where it has one, to a receivable or payable
// (relapar holds that row's rid, or 0 for none). A fee's writes find its
// contract first; the import also finds the receivable or payable.
#pragma once

#include "sysmgmt/refdata/entity/entity_bfo.h"
#include "sysmgmt/refdata/entity/entity_dpo.h"
#include "sysmgmt/refdata/entity/entity_ops.h"

const qv::TableDesc& ht_pactfee_table();

class Tdpo_ht_pactfee : public qv::EntityDpo {
public:
    explicit Tdpo_ht_pactfee(const QSqlDatabase& conn) : EntityDpo(ht_pactfee_table(), conn) {}
    QV_DPO_COLUMN(rid)
    QV_DPO_COLUMN(orderno)
    QV_DPO_COLUMN(vocno)
    QV_DPO_COLUMN(feetype)
    QV_DPO_COLUMN(relapar)
    QV_DPO_COLUMN(tdate)
    QV_DPO_COLUMN(hname)
    QV_DPO_COLUMN(feemoney)
    QV_DPO_COLUMN(feevocmoney)
    QV_DPO_COLUMN(vocnum)
    QV_DPO_COLUMN(oprname)
    QV_DPO_COLUMN(lastdate)
    QV_DPO_COLUMN(remark)
    QV_DPO_COLUMN(custom1)
    QV_DPO_COLUMN(custom2)
    QV_DPO_COLUMN(custom3)
    QV_DPO_COLUMN(custom4)
    QV_DPO_COLUMN(custom5)
    QV_DPO_COLUMN(custom6)
};

class Tbfo_ht_pactfee : public qv::EntityBfo {
public:
    explicit Tbfo_ht_pactfee(const QSqlDatabase& conn) : EntityBfo(ht_pactfee_table(), conn) {}
};

int ht_pactfee_insert(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                      QVariant& Result);
int ht_pactfee_update(const QVariant& Env, int rid, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                      QVariant& Result);
int ht_pactfee_delete(const QVariant& Env, int rid, int& ErrCode, QString& ErrMsg, QVariant& Result);
int ht_pactfee_exchgordno(const QVariant& Env, int rid1, int rid2, int& OrderNo1, int& OrderNo2, int& ErrCode,
                          QString& ErrMsg, QVariant& Result);
// One imported row, matched on orderno across all contracts. Its contract must
// exist, and so must its receivable or payable unless relapar is 0 (no related
// row, as the fees window stores it), so that exported fees can be imported again.
int ht_pactfee_loadexcel(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                         QVariant& Result);

class Tcio_ht_pactfee : private qv::EntityFacade {
public:
    explicit Tcio_ht_pactfee(const QString& server = QString());
    using EntityFacade::Delete;
    using EntityFacade::ExchgOrdNo;
    using EntityFacade::Insert;
    using EntityFacade::LoadExcel;
    using EntityFacade::table;
    using EntityFacade::Update;
};
