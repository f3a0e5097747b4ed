// Products (ht_product): the goods and equipment contracts sell or buy. A
// contract product line names its product by rid, so a product is not deleted
// while a line names it, and the line writes find the product first
// (Tbfo_ht_product::Locate).
#pragma once

#include "contract/master/master_tables.h"
#include "sysmgmt/refdata/entity/entity_bfo.h"
#include "sysmgmt/refdata/entity/entity_dpo.h"
#include "sysmgmt/refdata/entity/entity_ops.h"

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

QV_MASTER_TABLE(ht_product)
