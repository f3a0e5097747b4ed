// Receipts and payments (ht_pactfeeinc): what was received or paid against a
// contract, each row of one contract (vocno) and settling one receivable or
// payable (relapar, 0 when it settles none). Nothing refers to these rows, so
// their delete asks nobody; the contract delete and the receivable delete ask
// this table.
#pragma once

#include "contract/master/master_tables.h"
#include "sysmgmt/refdata/entity/entity_bfo.h"
#include "sysmgmt/refdata/entity/entity_dpo.h"
#include "sysmgmt/refdata/entity/entity_ops.h"

const qv::TableDesc& ht_pactfeeinc_table();

class Tdpo_ht_pactfeeinc : public qv::EntityDpo {
public:
    explicit Tdpo_ht_pactfeeinc(const QSqlDatabase& conn) : EntityDpo(ht_pactfeeinc_table(), conn) {}
    QV_DPO_COLUMN(rid)
    QV_DPO_COLUMN(orderno)
    QV_DPO_COLUMN(vocno)
    QV_DPO_COLUMN(rectype)
    QV_DPO_COLUMN(feetype)
    QV_DPO_COLUMN(inctype)
    QV_DPO_COLUMN(relapar)
    QV_DPO_COLUMN(tdate)
    QV_DPO_COLUMN(hname)
    QV_DPO_COLUMN(incmoney)
    QV_DPO_COLUMN(feemoney)
    QV_DPO_COLUMN(incvocmoney)
    QV_DPO_COLUMN(feevocmoney)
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
    // Usage checks: refuse while a row holds the contract (vocno) or the
    // receivable or payable (relapar) set in the column.
    void ChkFk_vocno() { ChkFk(QStringLiteral("vocno")); }
    void ChkFk_relapar() { ChkFk(QStringLiteral("relapar")); }
};

QV_TABLE_BFO(ht_pactfeeinc)
QV_OP(ht_pactfeeinc, insert)
QV_OP(ht_pactfeeinc, update)
QV_OP(ht_pactfeeinc, delete)
QV_OP(ht_pactfeeinc, exchgordno)
// One imported row, matched on orderno across all contracts. Its contract must
// exist, and so must the row it settles unless relapar is 0 (settles none, as
// the window stores it), so that an exported list can be imported again.
QV_OP(ht_pactfeeinc, loadexcel)

class Tcio_ht_pactfeeinc : private qv::EntityFacade {
public:
    explicit Tcio_ht_pactfeeinc(const QString& server = QString());
    using EntityFacade::Delete;
    using EntityFacade::ExchgOrdNo;
    using EntityFacade::Insert;
    using EntityFacade::LoadExcel;
    using EntityFacade::table;
    using EntityFacade::Update;
};
