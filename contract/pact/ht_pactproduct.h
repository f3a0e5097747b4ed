// Contract product lines (ht_pactproduct): which product a contract sells or
// buys, how many and at what price. A line's writes find its contract and
// its product first; a contract or a product is not deleted while a line
// names it.
#pragma once

#include "sysmgmt/refdata/entity/entity_bfo.h"
#include "sysmgmt/refdata/entity/entity_dpo.h"
#include "sysmgmt/refdata/entity/entity_ops.h"

const qv::TableDesc& ht_pactproduct_table();

class Tdpo_ht_pactproduct : public qv::EntityDpo {
public:
    explicit Tdpo_ht_pactproduct(const QSqlDatabase& conn) : EntityDpo(ht_pactproduct_table(), conn) {}
    QV_DPO_COLUMN(rid)
    QV_DPO_COLUMN(orderno)
    QV_DPO_COLUMN(vocno)
    QV_DPO_COLUMN(item)
    QV_DPO_COLUMN(qty)
    QV_DPO_COLUMN(price)
    QV_DPO_COLUMN(hspec)
    QV_DPO_COLUMN(htype)
    QV_DPO_COLUMN(remark)
    QV_DPO_COLUMN(custom1)
    QV_DPO_COLUMN(custom2)
    QV_DPO_COLUMN(custom3)
    QV_DPO_COLUMN(custom4)
    QV_DPO_COLUMN(custom5)
    QV_DPO_COLUMN(custom6)
    // Usage checks: refuse while a line holds the value set in the column.
    void ChkFk_vocno() { ChkFk(QStringLiteral("vocno")); }
    void ChkFk_item() { ChkFk(QStringLiteral("item")); }
};

class Tbfo_ht_pactproduct : public qv::EntityBfo {
public:
    explicit Tbfo_ht_pactproduct(const QSqlDatabase& conn) : EntityBfo(ht_pactproduct_table(), conn) {}
};

int ht_pactproduct_insert(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                          QVariant& Result);
int ht_pactproduct_update(const QVariant& Env, int rid, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                          QVariant& Result);
int ht_pactproduct_delete(const QVariant& Env, int rid, int& ErrCode, QString& ErrMsg, QVariant& Result);
int ht_pactproduct_exchgordno(const QVariant& Env, int rid1, int rid2, int& OrderNo1, int& OrderNo2,
                              int& ErrCode, QString& ErrMsg, QVariant& Result);

class Tcio_ht_pactproduct : private qv::EntityFacade {
public:
    explicit Tcio_ht_pactproduct(const QString& server = QString());
    using EntityFacade::Delete;
    using EntityFacade::ExchgOrdNo;
    using EntityFacade::Insert;
    using EntityFacade::Update;
};
