// Postal and area codes (sm_post): a look-up list kept by the operators.
#pragma once

#include "sysmgmt/refdata/entity/entity_bfo.h"
#include "sysmgmt/refdata/entity/entity_dpo.h"
#include "sysmgmt/refdata/entity/entity_ops.h"

// The single description that the data objects, the four free functions and the facade all share.
const qv::TableDesc& sm_post_table();

class Tdpo_sm_post : public qv::EntityDpo {
public:
    explicit Tdpo_sm_post(const QSqlDatabase& conn) : EntityDpo(sm_post_table(), conn) {}
    // rid and orderno come first, and the five described columns follow in their declared order.
    QV_DPO_COLUMN(rid)
    QV_DPO_COLUMN(orderno)
    QV_DPO_COLUMN(country)
    QV_DPO_COLUMN(province)
    QV_DPO_COLUMN(city)
    QV_DPO_COLUMN(post)
    QV_DPO_COLUMN(code)
};

class Tbfo_sm_post : public qv::EntityBfo {
public:
    explicit Tbfo_sm_post(const QSqlDatabase& conn) : EntityBfo(sm_post_table(), conn) {}
};

// These four free functions mirror the four operations that Tcio_sm_post exposes.
int sm_post_insert(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                   QVariant& Result);
int sm_post_update(const QVariant& Env, int rid, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                   QVariant& Result);
int sm_post_delete(const QVariant& Env, int rid, int& ErrCode, QString& ErrMsg, QVariant& Result);
int sm_post_loadexcel(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                      QVariant& Result);

// Only Delete, Insert, LoadExcel, Update and the table accessor are exposed. No order exchange is
// offered here, even though the data object lists orderno.
class Tcio_sm_post : private qv::EntityFacade {
public:
    // The server name defaults to empty and is ignored by the constructor.
    explicit Tcio_sm_post(const QString& server = QString());
    using EntityFacade::Delete;
    using EntityFacade::Insert;
    using EntityFacade::LoadExcel;
    using EntityFacade::table;
    using EntityFacade::Update;
};

class Tufo_sm_post : public qv::ServerObject {
public:
    using ServerObject::ServerObject;
};
