/*
 * Describes the product-line table and forwards insert, update, delete and reordering to the
 * entity layer with it. A line references a contract and a product by rid, both checked on writes,
 * and is keyed by orderno.
 */
#include "contract/pact/ht_pactproduct.h"

#include "contract/master/master_tables.h"

using namespace qv;

const TableDesc& ht_pactproduct_table() {
    static const TableDesc t = [] {
        TableDesc d(QStringLiteral("ht_pactproduct"), QStringLiteral("合同产品明细"));
        d.reference(QStringLiteral("vocno"), QStringLiteral("合同编号"))
            .reference(QStringLiteral("item"), QStringLiteral("产品"))
            .floating(QStringLiteral("qty"), QStringLiteral("数量"))
            .money(QStringLiteral("price"), QStringLiteral("单价"))
            .text(QStringLiteral("hspec"), QStringLiteral("规格"), 200)
            .text(QStringLiteral("htype"), QStringLiteral("型号"), 200)
            .text(QStringLiteral("remark"), QStringLiteral("备注"), 100);
        addCustomColumns(d, 6);
        // orderno is the key; this table has no dictionary columns and no import entry.
        d.key({QStringLiteral("orderno")});
        // The contract first, then the product.
        d.referenceChecks = {
            {QStringLiteral("vocno"), QStringLiteral("ht_pact"), QStringLiteral("合同设置")},
            {QStringLiteral("item"), QStringLiteral("ht_product"), QStringLiteral("产品设置")}};
        return d;
    }();
    return t;
}

// Insert and update refuse a line whose vocno or item names no row of ht_pact or ht_product, per
// the reference checks above.
int ht_pactproduct_insert(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                          QVariant& Result) {
    return entity::Insert(ht_pactproduct_table(), Env, Values, ErrCode, ErrMsg, Result);
}

int ht_pactproduct_update(const QVariant& Env, int rid, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                          QVariant& Result) {
    return entity::Update(ht_pactproduct_table(), Env, rid, Values, ErrCode, ErrMsg, Result);
}

int ht_pactproduct_delete(const QVariant& Env, int rid, int& ErrCode, QString& ErrMsg, QVariant& Result) {
    return entity::Delete(ht_pactproduct_table(), Env, rid, ErrCode, ErrMsg, Result);
}

// OrderNo1 and OrderNo2 are filled by the entity operation for the two rows.
int ht_pactproduct_exchgordno(const QVariant& Env, int rid1, int rid2, int& OrderNo1, int& OrderNo2,
                              int& ErrCode, QString& ErrMsg, QVariant& Result) {
    return entity::ExchgOrdNo(ht_pactproduct_table(), Env, rid1, rid2, OrderNo1, OrderNo2, ErrCode, ErrMsg,
                              Result);
}

// The server name is not used; only the write and reorder operations are exposed, with no query or
// search.
Tcio_ht_pactproduct::Tcio_ht_pactproduct(const QString&) : EntityFacade(ht_pactproduct_table()) {}
