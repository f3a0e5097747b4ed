// Salespersons (ht_person). A contract names its salesperson by rid, so a
// salesperson is not deleted while a contract names him.
#pragma once

#include "contract/master/master_tables.h"
#include "sysmgmt/refdata/entity/entity_bfo.h"
#include "sysmgmt/refdata/entity/entity_dpo.h"
#include "sysmgmt/refdata/entity/entity_ops.h"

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

QV_MASTER_TABLE(ht_person)
