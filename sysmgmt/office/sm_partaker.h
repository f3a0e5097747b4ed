// The contact book (sm_partaker): each operator's own contacts, the owner in
// `creator`. A contact is written only for an operator that exists, and one
// operator holds one contact of a name and birthday.
#pragma once

#include "sysmgmt/refdata/entity/entity_bfo.h"
#include "sysmgmt/refdata/entity/entity_dpo.h"
#include "sysmgmt/refdata/entity/entity_ops.h"

const qv::TableDesc& sm_partaker_table();

class Tdpo_sm_partaker : public qv::EntityDpo {
public:
    explicit Tdpo_sm_partaker(const QSqlDatabase& conn) : EntityDpo(sm_partaker_table(), conn) {}
    QV_DPO_COLUMN(rid)
    QV_DPO_COLUMN(orderno)
    QV_DPO_COLUMN(name)
    QV_DPO_COLUMN(code)
    QV_DPO_COLUMN(symbol)
    QV_DPO_COLUMN(relatype)
    QV_DPO_COLUMN(relagrade)
    QV_DPO_COLUMN(tel)
    QV_DPO_COLUMN(mobile)
    QV_DPO_COLUMN(email)
    QV_DPO_COLUMN(company)
    QV_DPO_COLUMN(duty)
    QV_DPO_COLUMN(precinct)
    QV_DPO_COLUMN(kidney)
    QV_DPO_COLUMN(fancy)
    QV_DPO_COLUMN(birthday)
    QV_DPO_COLUMN(homeaddr)
    QV_DPO_COLUMN(business)
    QV_DPO_COLUMN(creator)
    // Refuses while a contact belongs to the operator set with Set_creator.
    void ChkFk_creator() { ChkFk(QStringLiteral("creator")); }
};

class Tbfo_sm_partaker : public qv::EntityBfo {
public:
    explicit Tbfo_sm_partaker(const QSqlDatabase& conn) : EntityBfo(sm_partaker_table(), conn) {}
};

int sm_partaker_insert(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                       QVariant& Result);
// Writes the columns Values carries as they come; the owner is checked only
// when Values names one.
int sm_partaker_update(const QVariant& Env, int rid, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                       QVariant& Result);
int sm_partaker_delete(const QVariant& Env, int rid, int& ErrCode, QString& ErrMsg, QVariant& Result);
int sm_partaker_exchgordno(const QVariant& Env, int rid1, int rid2, int& OrderNo1, int& OrderNo2,
                           int& ErrCode, QString& ErrMsg, QVariant& Result);
// One imported row: the contact of the same name, birthday and owner is
// overwritten, otherwise a new one is added.
int sm_partaker_loadexcel(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                          QVariant& Result);

class Tcio_sm_partaker : private qv::EntityFacade {
public:
    explicit Tcio_sm_partaker(const QString& server = QString());
    using EntityFacade::Delete;
    using EntityFacade::ExchgOrdNo;
    using EntityFacade::Insert;
    using EntityFacade::LoadExcel;
    using EntityFacade::table;
    using EntityFacade::Update;
};
