/*
 * Describes the counterparty table once and defines its operations on that description.
 * ht_company_table builds the descriptor on its first call and returns the same instance
 * afterwards. QV_MASTER_TABLE_IMPL then defines the table's operation functions and the
 * Tcio_ht_company facade on it. Every column is text except the money column credit, orderno with
 * hname forms the key, and eight columns are dictionary-coded.
 */
#include "contract/master/ht_company.h"

#include "contract/master/master_tables.h"

using namespace qv;

const TableDesc& ht_company_table() {
    // A function-local static built by an immediately called lambda is initialised only once, even
    // when first calls run concurrently, and it lives until exit, so callers may keep the returned
    // reference.
    static const TableDesc t = [] {
        TableDesc d(QStringLiteral("ht_company"), QStringLiteral("单位设置(客户/供应商)"));
        // searchAllBut walks the columns in this order, so the search terms follow the same order.
        d.text(QStringLiteral("hname"), QStringLiteral("名称"), 60)
            .text(QStringLiteral("hcode"), QStringLiteral("查询码"), 30)
            .text(QStringLiteral("firstpy"), QStringLiteral("首字拼音"), 20)
            .text(QStringLiteral("comptype"), QStringLiteral("分类"), 20)
            .text(QStringLiteral("hkind"), QStringLiteral("分类"), 20)
            .text(QStringLiteral("harea"), QStringLiteral("地域"), 20)
            .text(QStringLiteral("htrade"), QStringLiteral("行业"), 20)
            .text(QStringLiteral("addr"), QStringLiteral("地址"), 60)
            .text(QStringLiteral("pstlcd"), QStringLiteral("邮编"), 10)
            .text(QStringLiteral("relman"), QStringLiteral("联系人"), 20)
            .text(QStringLiteral("tel"), QStringLiteral("电话"), 30)
            .text(QStringLiteral("fax"), QStringLiteral("传真"), 30)
            .text(QStringLiteral("email"), QStringLiteral("电子邮件"), 60)
            .text(QStringLiteral("http"), QStringLiteral("网址"), 60)
            .text(QStringLiteral("bank"), QStringLiteral("开户银行"), 60)
            .text(QStringLiteral("accounts"), QStringLiteral("帐号"), 60)
            .text(QStringLiteral("taxno"), QStringLiteral("税号"), 30)
            .text(QStringLiteral("setmode"), QStringLiteral("结算方式"), 20)
            .text(QStringLiteral("setmoney"), QStringLiteral("结算货币"), 20)
            .money(QStringLiteral("credit"), QStringLiteral("信用额度"))
            .text(QStringLiteral("hstate"), QStringLiteral("单位状态"), 20)
            .text(QStringLiteral("remark"), QStringLiteral("备注"), 100)
            .key({QStringLiteral("orderno"), QStringLiteral("hname")})
            .dictionary({{QStringLiteral("firstpy"), QStringLiteral("拼音")},
                         {QStringLiteral("comptype"), QStringLiteral("单位类型")},
                         {QStringLiteral("hkind"), QStringLiteral("客户分类")},
                         {QStringLiteral("harea"), QStringLiteral("地域")},
                         {QStringLiteral("htrade"), QStringLiteral("行业")},
                         {QStringLiteral("setmode"), QStringLiteral("结算方式")},
                         {QStringLiteral("setmoney"), QStringLiteral("结算货币")},
                         {QStringLiteral("hstate"), QStringLiteral("单位状态")}});
        // This runs after the columns and dictionary are set, because searchAllBut reads both as
        // they stand. credit leaves the equality filters. Of the text columns, the eight
        // dictionary ones must match the search text whole, and the rest, such as addr, may match
        // it anywhere.
        searchAllBut(d, {QStringLiteral("credit")});
        d.displayColumns = QStringList{QStringLiteral("hname")};
        d.defaultByOrderno = true;
        // The buyer role is looked at before the seller role.
        d.usageChecks = {{QStringLiteral("ht_pact"), QStringLiteral("合同设置"), QStringLiteral("salecomp")},
                         {QStringLiteral("ht_pact"), QStringLiteral("合同设置"), QStringLiteral("purcomp")}};
        return d;
    }();
    return t;
}

QV_MASTER_TABLE_IMPL(ht_company)
