/*
 * Describes the contract table once and hands it to the generic entity operations, which do the
 * storage, key, dictionary, search and usage-check work. Each free function and the Tcio_ht_pact
 * facade pass that same description through, so changing a column or check here changes every
 * operation at once. The description is built on the first call of ht_pact_table and shared by
 * every later caller.
 */
#include "contract/pact/ht_pact.h"

#include "contract/master/master_tables.h"

using namespace qv;

const TableDesc& ht_pact_table() {
    // A function-local static, so the lambda runs once, on first use, and the language makes that
    // initialisation thread-safe; every caller gets the same object by reference.
    static const TableDesc t = [] {
        TableDesc d(QStringLiteral("ht_pact"), QStringLiteral("合同设置"));
        // No referenceChecks are set for this table, so the saler, salecomp and purcomp rids are
        // stored without being looked up.
        d.text(QStringLiteral("vocno"), QStringLiteral("合同编号"), 30)
            .reference(QStringLiteral("relvocno"), QStringLiteral("关联编号"))
            .text(QStringLiteral("voctype"), QStringLiteral("合同类型"), 20)
            .reference(QStringLiteral("saler"), QStringLiteral("销售员"))
            .text(QStringLiteral("vocdate"), QStringLiteral("签约日期"), 20)
            .reference(QStringLiteral("salecomp"), QStringLiteral("买家"))
            .reference(QStringLiteral("purcomp"), QStringLiteral("卖家"))
            .money(QStringLiteral("tmoney"), QStringLiteral("合同金额"))
            .text(QStringLiteral("checkdate"), QStringLiteral("验收日期"), 20)
            .text(QStringLiteral("vocstate"), QStringLiteral("合同状态"), 20)
            .text(QStringLiteral("oprname"), QStringLiteral("操作员"), 30)
            .text(QStringLiteral("lastdate"), QStringLiteral("更新日期"), 20)
            .text(QStringLiteral("remark"), QStringLiteral("备注"), 60);
        // Six custom columns, matching the custom1 to custom6 that Tdpo_ht_pact declares.
        addCustomColumns(d, 6);
        // voctype and vocstate take their values from the dictionaries named in the second field
        // of each pair.
        d.key({QStringLiteral("vocno"), QStringLiteral("voctype")})
            .dictionary({{QStringLiteral("voctype"), QStringLiteral("合同类型")},
                         {QStringLiteral("vocstate"), QStringLiteral("合同状态")}});
        // The dates are matched whole, like the coded columns.
        searchAllBut(d, {QStringLiteral("tmoney"), QStringLiteral("lastdate"), QStringLiteral("remark")},
                     {QStringLiteral("vocdate"), QStringLiteral("checkdate")});
        // A lookup of a contract shows its number alone as the display text, so a lookup field
        // shows the vocno.
        d.displayColumns = QStringList{QStringLiteral("vocno")};
        // Receivables and payables, receipts and payments, product lines, and
        // fees, in this order. The fees are asked too: a contract deleted under
        // its fees would leave them behind, to be inherited by the next
        // contract that takes the freed rid.
        d.usageChecks = {
            {QStringLiteral("ht_pactapar"), QStringLiteral("合同应收应付"), QStringLiteral("vocno")},
            {QStringLiteral("ht_pactfeeinc"), QStringLiteral("合同已收已付"), QStringLiteral("vocno")},
            {QStringLiteral("ht_pactproduct"), QStringLiteral("合同产品明细"), QStringLiteral("vocno")},
            {QStringLiteral("ht_pactfee"), QStringLiteral("合同费用"), QStringLiteral("vocno")}};
        return d;
    }();
    return t;
}

// Each wrapper passes its arguments through unchanged together with this table's description; the
// return value and the out-parameters are whatever the entity operation gives.
int ht_pact_insert(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                   QVariant& Result) {
    return entity::Insert(ht_pact_table(), Env, Values, ErrCode, ErrMsg, Result);
}

int ht_pact_update(const QVariant& Env, int rid, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                   QVariant& Result) {
    return entity::Update(ht_pact_table(), Env, rid, Values, ErrCode, ErrMsg, Result);
}

int ht_pact_delete(const QVariant& Env, int rid, int& ErrCode, QString& ErrMsg, QVariant& Result) {
    return entity::Delete(ht_pact_table(), Env, rid, ErrCode, ErrMsg, Result);
}

int ht_pact_query(const QVariant& Env, int rid, int& ErrCode, QString& ErrMsg, QVariant& Result) {
    return entity::Query(ht_pact_table(), Env, rid, ErrCode, ErrMsg, Result);
}

int ht_pact_search(const QVariant& Env, const QString& Text, const QVariant& Values, int& ErrCode,
                   QString& ErrMsg, QVariant& Result) {
    return entity::Search(ht_pact_table(), Env, Text, Values, ErrCode, ErrMsg, Result);
}

int ht_pact_getpropertystr(const QVariant& Env, int rid, QString& Text, int& ErrCode, QString& ErrMsg,
                           QVariant& Result) {
    return entity::GetPropertyStr(ht_pact_table(), Env, rid, Text, ErrCode, ErrMsg, Result);
}

int ht_pact_getdefault(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                       QVariant& Result) {
    return entity::GetDefault(ht_pact_table(), Env, Values, ErrCode, ErrMsg, Result);
}

// The server name is not used: the facade is bound to the table description only.
Tcio_ht_pact::Tcio_ht_pact(const QString&) : EntityFacade(ht_pact_table()) {}
