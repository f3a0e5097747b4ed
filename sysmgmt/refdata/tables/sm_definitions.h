// The definition tables that only initial data fills: document kinds and
// their references, segments and their contents. Persistence objects only.
#pragma once

#include "sysmgmt/refdata/entity/entity_dpo.h"

// Each accessor returns the single description defined in sm_definitions.cpp.
const qv::TableDesc& sm_voucher_def_table();
const qv::TableDesc& sm_voucher_ref_table();
const qv::TableDesc& sm_segment_table();
const qv::TableDesc& sm_segment_desc_table();

// Binds the voucher description to the given connection. rid and orderno appear among the exposed
// columns, although the description declares neither of them as a text column.
class Tdpo_sm_voucher_def : public qv::EntityDpo {
public:
    explicit Tdpo_sm_voucher_def(const QSqlDatabase& conn) : EntityDpo(sm_voucher_def_table(), conn) {}
    QV_DPO_COLUMN(rid)
    QV_DPO_COLUMN(orderno)
    QV_DPO_COLUMN(name)
    QV_DPO_COLUMN(code)
    QV_DPO_COLUMN(trxtype)
    QV_DPO_COLUMN(hlpdll)
    QV_DPO_COLUMN(seqname)
    QV_DPO_COLUMN(cancreate)
    QV_DPO_COLUMN(canimport)
    QV_DPO_COLUMN(canref)
    QV_DPO_COLUMN(canreverse)
    QV_DPO_COLUMN(remark)
};

// Exposes rid and orderno beside the four columns that the description declares.
class Tdpo_sm_voucher_ref : public qv::EntityDpo {
public:
    explicit Tdpo_sm_voucher_ref(const QSqlDatabase& conn) : EntityDpo(sm_voucher_ref_table(), conn) {}
    QV_DPO_COLUMN(rid)
    QV_DPO_COLUMN(orderno)
    QV_DPO_COLUMN(name)
    QV_DPO_COLUMN(refname)
    QV_DPO_COLUMN(loadmode)
    QV_DPO_COLUMN(refmode)
};

// Unlike the other three objects, this one exposes name only, with no rid or orderno column.
class Tdpo_sm_segment : public qv::EntityDpo {
public:
    explicit Tdpo_sm_segment(const QSqlDatabase& conn) : EntityDpo(sm_segment_table(), conn) {}
    QV_DPO_COLUMN(name)
};

// Exposes rid and orderno beside the five columns that the description declares.
class Tdpo_sm_segment_desc : public qv::EntityDpo {
public:
    explicit Tdpo_sm_segment_desc(const QSqlDatabase& conn) : EntityDpo(sm_segment_desc_table(), conn) {}
    QV_DPO_COLUMN(rid)
    QV_DPO_COLUMN(orderno)
    QV_DPO_COLUMN(name)
    QV_DPO_COLUMN(lab)
    QV_DPO_COLUMN(hlow)
    QV_DPO_COLUMN(hhigh)
    QV_DPO_COLUMN(radix)
};
