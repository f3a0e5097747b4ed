// Salespersons (ht_person). A contract names its salesperson by rid, so a
// salesperson is not deleted while a contract names him.
#pragma once

#include "sysmgmt/refdata/entity_bfo.h"
#include "sysmgmt/refdata/entity_dpo.h"
#include "sysmgmt/refdata/entity_ops.h"

const qv::TableDesc& ht_person_table();

class Tdpo_ht_person : public qv::EntityDpo {
public:
    explicit Tdpo_ht_person(const QSqlDatabase& conn) : EntityDpo(ht_person_table(), conn) {}
    QV_DPO_COLUMN(rid)
    QV_DPO_COLUMN(orderno)
    QV_DPO_COLUMN(hname)
    QV_DPO_COLUMN(hsex)
    QV_DPO_COLUMN(hkind)
    QV_DPO_COLUMN(dept)
    QV_DPO_COLUMN(duty)
    QV_DPO_COLUMN(offtel)
    QV_DPO_COLUMN(pritel)
    QV_DPO_COLUMN(mobile)
    QV_DPO_COLUMN(email)
    QV_DPO_COLUMN(MSN)
    QV_DPO_COLUMN(homeaddr)
    QV_DPO_COLUMN(remark)
    QV_DPO_COLUMN(custom1)
    QV_DPO_COLUMN(custom2)
    QV_DPO_COLUMN(custom3)
    QV_DPO_COLUMN(custom4)
};

class Tbfo_ht_person : public qv::EntityBfo {
public:
    explicit Tbfo_ht_person(const QSqlDatabase& conn) : EntityBfo(ht_person_table(), conn) {}
};

int ht_person_insert(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                     QVariant& Result);
int ht_person_update(const QVariant& Env, int rid, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                     QVariant& Result);
int ht_person_delete(const QVariant& Env, int rid, int& ErrCode, QString& ErrMsg, QVariant& Result);
int ht_person_query(const QVariant& Env, int rid, int& ErrCode, QString& ErrMsg, QVariant& Result);
int ht_person_search(const QVariant& Env, const QString& Text, const QVariant& Values, int& ErrCode,
                     QString& ErrMsg, QVariant& Result);
int ht_person_exchgordno(const QVariant& Env, int rid1, int rid2, int& OrderNo1, int& OrderNo2, int& ErrCode,
                         QString& ErrMsg, QVariant& Result);
int ht_person_getpropertystr(const QVariant& Env, int rid, QString& Text, int& ErrCode, QString& ErrMsg,
                             QVariant& Result);
int ht_person_getdefault(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                         QVariant& Result);
int ht_person_loadexcel(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                        QVariant& Result);

class Tcio_ht_person : private qv::EntityFacade {
public:
    explicit Tcio_ht_person(const QString& server = QString());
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

class Tufo_ht_person : public qv::ServerObject {
public:
    using ServerObject::ServerObject;
};
