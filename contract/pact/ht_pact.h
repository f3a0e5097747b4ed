// Contracts (ht_pact): sales and purchase contracts with their salesperson,
// buyer and seller. Product lines, fees, receivables and payments belong to a
// contract by its rid, so a contract is not deleted while any of them does;
// the contract's own references are stored as given, without a look-up.
#pragma once

#include "sysmgmt/refdata/entity/entity_bfo.h"
#include "sysmgmt/refdata/entity/entity_dpo.h"
#include "sysmgmt/refdata/entity/entity_ops.h"

const qv::TableDesc& ht_pact_table();

class Tdpo_ht_pact : public qv::EntityDpo {
public:
    explicit Tdpo_ht_pact(const QSqlDatabase& conn) : EntityDpo(ht_pact_table(), conn) {}
    QV_DPO_COLUMN(rid)
    QV_DPO_COLUMN(orderno)
    QV_DPO_COLUMN(vocno)
    QV_DPO_COLUMN(relvocno)
    QV_DPO_COLUMN(voctype)
    QV_DPO_COLUMN(saler)
    QV_DPO_COLUMN(vocdate)
    QV_DPO_COLUMN(salecomp)
    QV_DPO_COLUMN(purcomp)
    QV_DPO_COLUMN(tmoney)
    QV_DPO_COLUMN(checkdate)
    QV_DPO_COLUMN(vocstate)
    QV_DPO_COLUMN(oprname)
    QV_DPO_COLUMN(lastdate)
    QV_DPO_COLUMN(remark)
    QV_DPO_COLUMN(custom1)
    QV_DPO_COLUMN(custom2)
    QV_DPO_COLUMN(custom3)
    QV_DPO_COLUMN(custom4)
    QV_DPO_COLUMN(custom5)
    QV_DPO_COLUMN(custom6)
    // Usage checks: refuse while a contract holds the value set in the column.
    void ChkFk_saler() { ChkFk(QStringLiteral("saler")); }
    void ChkFk_salecomp() { ChkFk(QStringLiteral("salecomp")); }
    void ChkFk_purcomp() { ChkFk(QStringLiteral("purcomp")); }
};

// Locate (Env, rid) is what the writes of the contract's detail rows call to
// refuse a row of a contract that does not exist.
class Tbfo_ht_pact : public qv::EntityBfo {
public:
    explicit Tbfo_ht_pact(const QSqlDatabase& conn) : EntityBfo(ht_pact_table(), conn) {}
};

int ht_pact_insert(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                   QVariant& Result);
int ht_pact_update(const QVariant& Env, int rid, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                   QVariant& Result);
int ht_pact_delete(const QVariant& Env, int rid, int& ErrCode, QString& ErrMsg, QVariant& Result);
int ht_pact_query(const QVariant& Env, int rid, int& ErrCode, QString& ErrMsg, QVariant& Result);
int ht_pact_search(const QVariant& Env, const QString& Text, const QVariant& Values, int& ErrCode,
                   QString& ErrMsg, QVariant& Result);
int ht_pact_getpropertystr(const QVariant& Env, int rid, QString& Text, int& ErrCode, QString& ErrMsg,
                           QVariant& Result);
int ht_pact_getdefault(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                       QVariant& Result);

class Tcio_ht_pact : private qv::EntityFacade {
public:
    explicit Tcio_ht_pact(const QString& server = QString());
    using EntityFacade::Delete;
    using EntityFacade::GetDefault;
    using EntityFacade::GetPropertyStr;
    using EntityFacade::Insert;
    using EntityFacade::Query;
    using EntityFacade::Search;
    using EntityFacade::Update;
};
