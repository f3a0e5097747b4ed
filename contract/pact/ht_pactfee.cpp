/*
 * Describes the fee table and forwards the fee operations, including reordering and the
 * spreadsheet import, to the entity layer with that description. Fees are keyed by orderno and
 * checked against their contract and their receivable or payable.
 */
#include "contract/pact/ht_pactfee.h"

#include "contract/master/master_tables.h"

using namespace qv;

const TableDesc& ht_pactfee_table() {
    static const TableDesc t = [] {
        TableDesc d(QStringLiteral("ht_pactfee"), QStringLiteral("合同费用"));
        // vocno and relapar hold rids; relapar is 0 when the fee has no receivable or payable.
        d.reference(QStringLiteral("vocno"), QStringLiteral("合同编号"))
            .text(QStringLiteral("feetype"), QStringLiteral("费用类型"), 20)
            .reference(QStringLiteral("relapar"), QStringLiteral("关联单号"))
            .text(QStringLiteral("tdate"), QStringLiteral("付款日期"), 20)
            .text(QStringLiteral("hname"), QStringLiteral("名称"), 30)
            .money(QStringLiteral("feemoney"), QStringLiteral("费用金额"))
            .money(QStringLiteral("feevocmoney"), QStringLiteral("费用开票金额"))
            .text(QStringLiteral("vocnum"), QStringLiteral("发票号"), 60)
            .text(QStringLiteral("oprname"), QStringLiteral("操作员"), 30)
            .text(QStringLiteral("lastdate"), QStringLiteral("更新日期"), 20)
            .text(QStringLiteral("remark"), QStringLiteral("备注"), 100);
        addCustomColumns(d, 6);
        // orderno alone is the key, which is why an imported row is matched on it across all
        // contracts.
        d.key({QStringLiteral("orderno")})
            .dictionary({{QStringLiteral("feetype"), QStringLiteral("费用类型")}});
        // Checked in list order, the contract before the link; only the relapar check carries the
        // extra flag.
        d.referenceChecks = {
            {QStringLiteral("vocno"), QStringLiteral("ht_pact"), QStringLiteral("合同设置")},
            {QStringLiteral("relapar"), QStringLiteral("ht_pactapar"), QStringLiteral("合同应收应付"), true}};
        return d;
    }();
    return t;
}

int ht_pactfee_insert(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                      QVariant& Result) {
    return entity::Insert(ht_pactfee_table(), Env, Values, ErrCode, ErrMsg, Result);
}

int ht_pactfee_update(const QVariant& Env, int rid, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                      QVariant& Result) {
    return entity::Update(ht_pactfee_table(), Env, rid, Values, ErrCode, ErrMsg, Result);
}

int ht_pactfee_delete(const QVariant& Env, int rid, int& ErrCode, QString& ErrMsg, QVariant& Result) {
    return entity::Delete(ht_pactfee_table(), Env, rid, ErrCode, ErrMsg, Result);
}

// OrderNo1 and OrderNo2 are outputs, filled by the entity operation for the two rows.
int ht_pactfee_exchgordno(const QVariant& Env, int rid1, int rid2, int& OrderNo1, int& OrderNo2, int& ErrCode,
                          QString& ErrMsg, QVariant& Result) {
    return entity::ExchgOrdNo(ht_pactfee_table(), Env, rid1, rid2, OrderNo1, OrderNo2, ErrCode, ErrMsg,
                              Result);
}

// One row per call, matched by the key columns the fee window lists for its import.
int ht_pactfee_loadexcel(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                         QVariant& Result) {
    return entity::LoadExcel(ht_pactfee_table(), Env, Values, ErrCode, ErrMsg, Result);
}

// The server name is not used; besides the writes, this facade also exposes table() to its
// callers.
Tcio_ht_pactfee::Tcio_ht_pactfee(const QString&) : EntityFacade(ht_pactfee_table()) {}
