// Counterparties (ht_company): customers and suppliers in one list. A
// contract names its buyer and its seller by rid, so a counterparty is not
// deleted while a contract names it in either role.
#pragma once

#include "sysmgmt/refdata/entity_bfo.h"
#include "sysmgmt/refdata/entity_dpo.h"
#include "sysmgmt/refdata/entity_ops.h"

const qv::TableDesc& ht_company_table();

class Tdpo_ht_company : public qv::EntityDpo {
public:
    explicit Tdpo_ht_company(const QSqlDatabase& conn) : EntityDpo(ht_company_table(), conn) {}
    QV_DPO_COLUMN(rid)
    QV_DPO_COLUMN(orderno)
    QV_DPO_COLUMN(hname)
    QV_DPO_COLUMN(hcode)
    QV_DPO_COLUMN(firstpy)
    QV_DPO_COLUMN(comptype)
    QV_DPO_COLUMN(hkind)
    QV_DPO_COLUMN(harea)
    QV_DPO_COLUMN(htrade)
    QV_DPO_COLUMN(addr)
    QV_DPO_COLUMN(pstlcd)
    QV_DPO_COLUMN(relman)
    QV_DPO_COLUMN(tel)
    QV_DPO_COLUMN(fax)
    QV_DPO_COLUMN(email)
    QV_DPO_COLUMN(http)
    QV_DPO_COLUMN(bank)
    QV_DPO_COLUMN(accounts)
    QV_DPO_COLUMN(taxno)
    QV_DPO_COLUMN(setmode)
    QV_DPO_COLUMN(setmoney)
    QV_DPO_COLUMN(credit)
    QV_DPO_COLUMN(hstate)
    QV_DPO_COLUMN(remark)
};

class Tbfo_ht_company : public qv::EntityBfo {
public:
    explicit Tbfo_ht_company(const QSqlDatabase& conn) : EntityBfo(ht_company_table(), conn) {}
};

int ht_company_insert(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                      QVariant& Result);
int ht_company_update(const QVariant& Env, int rid, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                      QVariant& Result);
int ht_company_delete(const QVariant& Env, int rid, int& ErrCode, QString& ErrMsg, QVariant& Result);
int ht_company_query(const QVariant& Env, int rid, int& ErrCode, QString& ErrMsg, QVariant& Result);
int ht_company_search(const QVariant& Env, const QString& Text, const QVariant& Values, int& ErrCode,
                      QString& ErrMsg, QVariant& Result);
int ht_company_exchgordno(const QVariant& Env, int rid1, int rid2, int& OrderNo1, int& OrderNo2, int& ErrCode,
                          QString& ErrMsg, QVariant& Result);
int ht_company_getpropertystr(const QVariant& Env, int rid, QString& Text, int& ErrCode, QString& ErrMsg,
                              QVariant& Result);
// Values "orderno", when present, narrows the list to that position.
int ht_company_getdefault(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                          QVariant& Result);
// One imported row, matched on orderno and hname.
int ht_company_loadexcel(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                         QVariant& Result);

class Tcio_ht_company : private qv::EntityFacade {
public:
    explicit Tcio_ht_company(const QString& server = QString());
    using EntityFacade::Delete;
    using EntityFacade::ExchgOrdNo;
    using EntityFacade::GetDefault;
    using EntityFacade::GetPropertyStr;
    using EntityFacade::Insert;
    using EntityFacade::LoadExcel;
    using EntityFacade::Query;
    using EntityFacade::Search;
    using EntityFacade::Update;
};

class Tufo_ht_company : public qv::ServerObject {
public:
    using ServerObject::ServerObject;
};
