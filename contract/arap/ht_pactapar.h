// Receivables and payables (ht_pactapar): the amounts a contract is to receive
// or to pay, each row of one contract. A receipt or payment names the row it
// settles, so a row is not deleted while one does; the contract delete asks
// this table in turn.
#pragma once

#include "contract/master/master_tables.h"
#include "sysmgmt/refdata/entity/entity_bfo.h"
#include "sysmgmt/refdata/entity/entity_dpo.h"
#include "sysmgmt/refdata/entity/entity_ops.h"

const qv::TableDesc& ht_pactapar_table();

class Tdpo_ht_pactapar : public qv::EntityDpo {
public:
    explicit Tdpo_ht_pactapar(const QSqlDatabase& conn) : EntityDpo(ht_pactapar_table(), conn) {}
    QV_DPO_COLUMN(rid)
    QV_DPO_COLUMN(orderno)
    QV_DPO_COLUMN(vocno)
    QV_DPO_COLUMN(rectype)
    QV_DPO_COLUMN(feetype)
    QV_DPO_COLUMN(inctype)
    QV_DPO_COLUMN(hname)
    QV_DPO_COLUMN(armoney)
    QV_DPO_COLUMN(apmoney)
    QV_DPO_COLUMN(tdate)
    QV_DPO_COLUMN(rate)
    QV_DPO_COLUMN(vocnum)
    QV_DPO_COLUMN(oprname)
    QV_DPO_COLUMN(lastdate)
    QV_DPO_COLUMN(remark)
    QV_DPO_COLUMN(custom1)
    QV_DPO_COLUMN(custom2)
    QV_DPO_COLUMN(custom3)
    QV_DPO_COLUMN(custom4)
    QV_DPO_COLUMN(custom5)
    QV_DPO_COLUMN(custom6)
    // Usage check of the contract delete: refuses while a row holds the contract set in vocno.
    void ChkFk_vocno() { ChkFk(QStringLiteral("vocno")); }
};

// Locate (Env, rid) is what the imports of receipts, payments and fees call
// to refuse a row that settles nothing that exists.
QV_FULL_TABLE(ht_pactapar)
