// What an operator can open: the programs (sm_pgm), the subsystem tree that is
// both the navigation tree and the main menu (sm_subsystem), and the links of
// tree nodes to programs (sm_subsystem_pgm). Only the initial-data loader
// writes these tables, through the persistence objects; at run time the
// rights check of the main window reads them through the facades.
#pragma once

#include "sysmgmt/refdata/entity/entity_bfo.h"
#include "sysmgmt/refdata/entity/entity_dpo.h"
#include "sysmgmt/refdata/entity/entity_ops.h"

const qv::TableDesc& sm_pgm_table();
const qv::TableDesc& sm_subsystem_table();
const qv::TableDesc& sm_subsystem_pgm_table();

class Tdpo_sm_pgm : public qv::EntityDpo {
public:
    explicit Tdpo_sm_pgm(const QSqlDatabase& conn) : EntityDpo(sm_pgm_table(), conn) {}
    QV_DPO_COLUMN(rid)
    QV_DPO_COLUMN(orderno)
    QV_DPO_COLUMN(gbname)
    QV_DPO_COLUMN(jobname)
    QV_DPO_COLUMN(code)
    QV_DPO_COLUMN(dllname)
    QV_DPO_COLUMN(relpath)
    QV_DPO_COLUMN(version)
    QV_DPO_COLUMN(descr)
};

class Tdpo_sm_subsystem : public qv::EntityDpo {
public:
    explicit Tdpo_sm_subsystem(const QSqlDatabase& conn) : EntityDpo(sm_subsystem_table(), conn) {}
    QV_DPO_COLUMN(rid)
    QV_DPO_COLUMN(orderno)
    QV_DPO_COLUMN(pid)
    QV_DPO_COLUMN(name)
    QV_DPO_COLUMN(code)
    QV_DPO_COLUMN(helpfile)
    QV_DPO_COLUMN(descr)
};

class Tdpo_sm_subsystem_pgm : public qv::EntityDpo {
public:
    explicit Tdpo_sm_subsystem_pgm(const QSqlDatabase& conn) : EntityDpo(sm_subsystem_pgm_table(), conn) {}
    QV_DPO_COLUMN(rid)
    QV_DPO_COLUMN(orderno)
    QV_DPO_COLUMN(subsystemid)
    QV_DPO_COLUMN(pgmid)
};

class Tbfo_sm_pgm : public qv::EntityBfo {
public:
    explicit Tbfo_sm_pgm(const QSqlDatabase& conn) : EntityBfo(sm_pgm_table(), conn) {}
};

class Tbfo_sm_subsystem : public qv::EntityBfo {
public:
    explicit Tbfo_sm_subsystem(const QSqlDatabase& conn) : EntityBfo(sm_subsystem_table(), conn) {}
};

class Tbfo_sm_subsystem_pgm : public qv::EntityBfo {
public:
    explicit Tbfo_sm_subsystem_pgm(const QSqlDatabase& conn) : EntityBfo(sm_subsystem_pgm_table(), conn) {}
};

// Values {"jobname"[, "code"]}: the programs of that job name, lowest orderno first.
int sm_pgm_querymatchby(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                        QVariant& Result);
// Values {"rid", "pid", "name" (anywhere in the name), "code" (start of the
// code)}: the matching nodes by orderno; an empty bag gives the whole tree.
int sm_subsystem_queryblurby(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                             QVariant& Result);
// Values {"pgmid"}: the nodes linked to that program, lowest orderno first.
int sm_subsystem_pgm_querymatchby(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                                  QVariant& Result);

class Tcio_sm_pgm : private qv::EntityFacade {
public:
    explicit Tcio_sm_pgm(const QString& server = QString());
    using EntityFacade::QueryMatchBy;
};

class Tcio_sm_subsystem : private qv::EntityFacade {
public:
    explicit Tcio_sm_subsystem(const QString& server = QString());
    using EntityFacade::QueryBlurBy;
};

class Tcio_sm_subsystem_pgm : private qv::EntityFacade {
public:
    explicit Tcio_sm_subsystem_pgm(const QString& server = QString());
    using EntityFacade::QueryMatchBy;
};
