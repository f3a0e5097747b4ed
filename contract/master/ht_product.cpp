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

int ht_product_insert(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                      QVariant& Result) {
    return entity::Insert(ht_product_table(), Env, Values, ErrCode, ErrMsg, Result);
}

int ht_product_update(const QVariant& Env, int rid, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                      QVariant& Result) {
    return entity::Update(ht_product_table(), Env, rid, Values, ErrCode, ErrMsg, Result);
}

int ht_product_delete(const QVariant& Env, int rid, int& ErrCode, QString& ErrMsg, QVariant& Result) {
    return entity::Delete(ht_product_table(), Env, rid, ErrCode, ErrMsg, Result);
}

int ht_product_query(const QVariant& Env, int rid, int& ErrCode, QString& ErrMsg, QVariant& Result) {
    return entity::Query(ht_product_table(), Env, rid, ErrCode, ErrMsg, Result);
}

int ht_product_search(const QVariant& Env, const QString& Text, const QVariant& Values, int& ErrCode,
                      QString& ErrMsg, QVariant& Result) {
    return entity::Search(ht_product_table(), Env, Text, Values, ErrCode, ErrMsg, Result);
}

int ht_product_exchgordno(const QVariant& Env, int rid1, int rid2, int& OrderNo1, int& OrderNo2, int& ErrCode,
                          QString& ErrMsg, QVariant& Result) {
    return entity::ExchgOrdNo(ht_product_table(), Env, rid1, rid2, OrderNo1, OrderNo2, ErrCode, ErrMsg,
                              Result);
}

int ht_product_getpropertystr(const QVariant& Env, int rid, QString& Text, int& ErrCode, QString& ErrMsg,
                              QVariant& Result) {
    return entity::GetPropertyStr(ht_product_table(), Env, rid, Text, ErrCode, ErrMsg, Result);
}

int ht_product_getdefault(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                          QVariant& Result) {
    return entity::GetDefault(ht_product_table(), Env, Values, ErrCode, ErrMsg, Result);
}

int ht_product_loadexcel(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                         QVariant& Result) {
    return entity::LoadExcel(ht_product_table(), Env, Values, ErrCode, ErrMsg, Result);
}

Tcio_ht_product::Tcio_ht_product(const QString&) : EntityFacade(ht_product_table()) {}
