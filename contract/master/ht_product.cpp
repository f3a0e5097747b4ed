/*
 * Describes the product table once, on its first call, and defines its operations and facade on
 * that description. A product is keyed by code, name, specification and model together, and its
 * stock limits are floating-point. Four custom text columns follow remark, and a contract product
 * line that names the product in its item column keeps it from deletion.
 */
#include "contract/master/ht_product.h"

#include "contract/master/master_tables.h"

using namespace qv;

const TableDesc& ht_product_table() {
    static const TableDesc t = [] {
        TableDesc d(QStringLiteral("ht_product"), QStringLiteral("产品设置"));
        d.text(QStringLiteral("hcode"), QStringLiteral("编码"), 40)
            .text(QStringLiteral("hname"), QStringLiteral("名称"), 60)
            .text(QStringLiteral("hspec"), QStringLiteral("规格"), 200)
            .text(QStringLiteral("htype"), QStringLiteral("型号"), 20)
            .text(QStringLiteral("firstpy"), QStringLiteral("首字拼音"), 20)
            .text(QStringLiteral("hkind"), QStringLiteral("分类"), 100)
            .text(QStringLiteral("uom"), QStringLiteral("单位"), 20)
            .floating(QStringLiteral("minqty"), QStringLiteral("最低库存"))
            .floating(QStringLiteral("maxqty"), QStringLiteral("最高库存"))
            .text(QStringLiteral("warehouse"), QStringLiteral("仓库"), 20)
            .text(QStringLiteral("warepos"), QStringLiteral("存放地点"), 60)
            .text(QStringLiteral("remark"), QStringLiteral("备注"), 100);
        // custom1 to custom4 go in before searchAllBut, so they are filtered and searched anywhere
        // in the text like the other uncoded text columns.
        addCustomColumns(d, 4);
        d.key({QStringLiteral("hcode"), QStringLiteral("hname"), QStringLiteral("hspec"),
               QStringLiteral("htype")})
            .dictionary({{QStringLiteral("firstpy"), QStringLiteral("拼音")},
                         {QStringLiteral("hkind"), QStringLiteral("物料分类")},
                         {QStringLiteral("uom"), QStringLiteral("物料计量单位")},
                         {QStringLiteral("warehouse"), QStringLiteral("仓库")}});
        // The storage place is neither a filter nor searched, nor are the stock limits.
        searchAllBut(d, {QStringLiteral("minqty"), QStringLiteral("maxqty"), QStringLiteral("warepos")});
        d.displayColumns = QStringList{QStringLiteral("hname")};
        d.usageChecks = {
            {QStringLiteral("ht_pactproduct"), QStringLiteral("合同产品明细"), QStringLiteral("item")}};
        return d;
    }();
    return t;
}

QV_MASTER_TABLE_IMPL(ht_product)
