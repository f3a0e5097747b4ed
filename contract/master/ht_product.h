// Products (ht_product): the goods and equipment contracts sell or buy. A
// contract product line names its product by rid, so a product is not deleted
// while a line names it, and the line writes find the product first
// (Tbfo_ht_product::Locate).
#pragma once

#include "sysmgmt/refdata/entity_bfo.h"
#include "sysmgmt/refdata/entity_dpo.h"
#include "sysmgmt/refdata/entity_ops.h"

const qv::TableDesc& ht_product_table();

class Tdpo_ht_product : public qv::EntityDpo {
public:
    explicit Tdpo_ht_product(const QSqlDatabase& conn) : EntityDpo(ht_product_table(), conn) {}
    QV_DPO_COLUMN(rid)
    QV_DPO_COLUMN(orderno)
    QV_DPO_COLUMN(hcode)
    QV_DPO_COLUMN(hname)
    QV_DPO_COLUMN(hspec)
    QV_DPO_COLUMN(htype)
    QV_DPO_COLUMN(firstpy)
    QV_DPO_COLUMN(hkind)
    QV_DPO_COLUMN(uom)
    QV_DPO_COLUMN(minqty)
    QV_DPO_COLUMN(maxqty)
    QV_DPO_COLUMN(warehouse)
    QV_DPO_COLUMN(warepos)
    QV_DPO_COLUMN(remark)
    QV_DPO_COLUMN(custom1)
    QV_DPO_COLUMN(custom2)
    QV_DPO_COLUMN(custom3)
    QV_DPO_COLUMN(custom4)
};

class Tbfo_ht_product : public qv::EntityBfo {
public:
    explicit Tbfo_ht_product(const QSqlDatabase& conn) : EntityBfo(ht_product_table(), conn) {}
};

int ht_product_insert(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                      QVariant& Result);
int ht_product_update(const QVariant& Env, int rid, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                      QVariant& Result);
int ht_product_delete(const QVariant& Env, int rid, int& ErrCode, QString& ErrMsg, QVariant& Result);
int ht_product_query(const QVariant& Env, int rid, int& ErrCode, QString& ErrMsg, QVariant& Result);
int ht_product_search(const QVariant& Env, const QString& Text, const QVariant& Values, int& ErrCode,
                      QString& ErrMsg, QVariant& Result);
int ht_product_exchgordno(const QVariant& Env, int rid1, int rid2, int& OrderNo1, int& OrderNo2, int& ErrCode,
                          QString& ErrMsg, QVariant& Result);
int ht_product_getpropertystr(const QVariant& Env, int rid, QString& Text, int& ErrCode, QString& ErrMsg,
                              QVariant& Result);
int ht_product_getdefault(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                          QVariant& Result);
int ht_product_loadexcel(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                         QVariant& Result);

class Tcio_ht_product : private qv::EntityFacade {
public:
    explicit Tcio_ht_product(const QString& server = QString());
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

class Tufo_ht_product : public qv::ServerObject {
public:
    using ServerObject::ServerObject;
};
