// Operator rights (sm_opr_subsystem): one row per operator and granted node
// of the subsystem tree. A right on a program node lets the operator open the
// program; rights on group nodes make the groups appear in his tree and menu.
#pragma once

#include "sysmgmt/refdata/entity/entity_bfo.h"
#include "sysmgmt/refdata/entity/entity_dpo.h"
#include "sysmgmt/refdata/entity/entity_ops.h"

const qv::TableDesc& sm_opr_subsystem_table();

class Tdpo_sm_opr_subsystem : public qv::EntityDpo {
public:
    explicit Tdpo_sm_opr_subsystem(const QSqlDatabase& conn) : EntityDpo(sm_opr_subsystem_table(), conn) {}
    void Set_rid(const QVariant& v) { Set(QStringLiteral("rid"), v); }
    void Set_orderno(const QVariant& v) { Set(QStringLiteral("orderno"), v); }
    void Set_opr(const QVariant& v) { Set(QStringLiteral("opr"), v); }
    void Set_subsystemid(const QVariant& v) { Set(QStringLiteral("subsystemid"), v); }
};

class Tbfo_sm_opr_subsystem : public qv::EntityBfo {
public:
    explicit Tbfo_sm_opr_subsystem(const QSqlDatabase& conn) : EntityBfo(sm_opr_subsystem_table(), conn) {}
};

// Values {"opr", "subsystemid"}: grants the node to the operator after proving
// that both exist; Result := the new row.
int sm_opr_subsystem_insert(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                            QVariant& Result);
int sm_opr_subsystem_delete(const QVariant& Env, int rid, int& ErrCode, QString& ErrMsg, QVariant& Result);
int sm_opr_subsystem_queryblurby(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                                 QVariant& Result);
int sm_opr_subsystem_querymatchby(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                                  QVariant& Result);

class Tcio_sm_opr_subsystem : private qv::EntityFacade {
public:
    explicit Tcio_sm_opr_subsystem(const QString& server = QString());
    using EntityFacade::Delete;
    using EntityFacade::Insert;
    using EntityFacade::QueryBlurBy;
    using EntityFacade::QueryMatchBy;
};
