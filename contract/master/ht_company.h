// Counterparties (ht_company): customers and suppliers in one list. A
// contract names its buyer and its seller by rid, so a counterparty is not
// deleted while a contract names it in either role.
#pragma once

#include "contract/master/master_tables.h"
#include "sysmgmt/refdata/entity/entity_bfo.h"
#include "sysmgmt/refdata/entity/entity_dpo.h"
#include "sysmgmt/refdata/entity/entity_ops.h"

const qv::TableDesc& ht_company_table();

class Tdpo_ht_company : public qv::EntityDpo {
public:
    explicit Tdpo_ht_company(const QSqlDatabase& conn) : EntityDpo(ht_company_table(), conn) {}
    QV_DPO_COLUMN(rid)
    QV_DPO_COLUMN(orderno)
    QV_DPO_COLUMN(hname)
    QV_DPO_COLUMN(hcode)
    QV_DPO_COLUMN(firstpy)
    QV_DPO_COLUMN(comptype)
    QV_DPO_COLUMN(hkind)
    QV_DPO_COLUMN(harea)
    QV_DPO_COLUMN(htrade)
    QV_DPO_COLUMN(addr)
    QV_DPO_COLUMN(pstlcd)
    QV_DPO_COLUMN(relman)
    QV_DPO_COLUMN(tel)
    QV_DPO_COLUMN(fax)
    QV_DPO_COLUMN(email)
    QV_DPO_COLUMN(http)
    QV_DPO_COLUMN(bank)
    QV_DPO_COLUMN(accounts)
    QV_DPO_COLUMN(taxno)
    QV_DPO_COLUMN(setmode)
    QV_DPO_COLUMN(setmoney)
    QV_DPO_COLUMN(credit)
    QV_DPO_COLUMN(hstate)
    QV_DPO_COLUMN(remark)
};

// Values "orderno", when present, narrows ht_company_getdefault to that position;
// ht_company_loadexcel matches an imported row on orderno and hname.
QV_MASTER_TABLE(ht_company)
