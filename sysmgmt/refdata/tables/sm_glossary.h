// The glossary: types (sm_glossary) and their common words and phrases
// (sm_glossary_desc), linked by the type's name.
#pragma once

#include "sysmgmt/refdata/entity/entity_bfo.h"
#include "sysmgmt/refdata/entity/entity_dpo.h"
#include "sysmgmt/refdata/entity/entity_ops.h"

// Each accessor returns the single description that sm_glossary.cpp builds.
const qv::TableDesc& sm_glossary_table();
const qv::TableDesc& sm_glossary_desc_table();

// The type side exposes only name, which is the value that entries store in glossarytype.
class Tdpo_sm_glossary : public qv::EntityDpo {
public:
    explicit Tdpo_sm_glossary(const QSqlDatabase& conn) : EntityDpo(sm_glossary_table(), conn) {}
    QV_DPO_COLUMN(name)
};

// Exposes rid and orderno beside the three described columns; entries are keyed by the pair
// (glossarytype, name).
class Tdpo_sm_glossary_desc : public qv::EntityDpo {
public:
    explicit Tdpo_sm_glossary_desc(const QSqlDatabase& conn) : EntityDpo(sm_glossary_desc_table(), conn) {}
    QV_DPO_COLUMN(rid)
    QV_DPO_COLUMN(orderno)
    QV_DPO_COLUMN(glossarytype)
    QV_DPO_COLUMN(name)
    QV_DPO_COLUMN(selected)
};

// The only business object here serves entries; no business object is declared for types.
class Tbfo_sm_glossary_desc : public qv::EntityBfo {
public:
    explicit Tbfo_sm_glossary_desc(const QSqlDatabase& conn) : EntityBfo(sm_glossary_desc_table(), conn) {}
};

int sm_glossary_desc_insert(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                            QVariant& Result);
int sm_glossary_desc_update(const QVariant& Env, int rid, const QVariant& Values, int& ErrCode,
                            QString& ErrMsg, QVariant& Result);
int sm_glossary_desc_delete(const QVariant& Env, int rid, int& ErrCode, QString& ErrMsg, QVariant& Result);
int sm_glossary_desc_querymatchby(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                                  QVariant& Result);
int sm_glossary_desc_exchgordno(const QVariant& Env, int rid1, int rid2, int& OrderNo1, int& OrderNo2,
                                int& ErrCode, QString& ErrMsg, QVariant& Result);
// The entries of one glossary type (trimmed), ordered by orderno.
int sm_glossary_getallitems(const QVariant& Env, const QString& GlossaryType, int& ErrCode, QString& ErrMsg,
                            QVariant& Result);

// Inherits EntityFacade privately, so callers can reach only the five operations listed here.
class Tcio_sm_glossary_desc : private qv::EntityFacade {
public:
    explicit Tcio_sm_glossary_desc(const QString& server = QString());
    using EntityFacade::Delete;
    using EntityFacade::ExchgOrdNo;
    using EntityFacade::Insert;
    using EntityFacade::QueryMatchBy;
    using EntityFacade::Update;
};

// A server object rather than a facade; its one operation lists the entries of a type.
class Tcio_sm_glossary : public qv::ServerObject {
public:
    using ServerObject::ServerObject;
    // Runs through callFacade; ErrCode is never set on this path.
    int GetAllItems(const QVariant& Env, const QString& GlossaryType, int& ErrCode, QString& ErrMsg,
                    QVariant& Result);
};
