#include "contract/master/ht_company.h"

#include "contract/master/master_tables.h"

using namespace qv;

const TableDesc& ht_company_table() {
    static const TableDesc t = [] {
        TableDesc d(QStringLiteral("ht_company"), QStringLiteral("单位设置(客户/供应商)"));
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

int ht_company_insert(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                      QVariant& Result) {
    return entity::Insert(ht_company_table(), Env, Values, ErrCode, ErrMsg, Result);
}

int ht_company_update(const QVariant& Env, int rid, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                      QVariant& Result) {
    return entity::Update(ht_company_table(), Env, rid, Values, ErrCode, ErrMsg, Result);
}

int ht_company_delete(const QVariant& Env, int rid, int& ErrCode, QString& ErrMsg, QVariant& Result) {
    return entity::Delete(ht_company_table(), Env, rid, ErrCode, ErrMsg, Result);
}

int ht_company_query(const QVariant& Env, int rid, int& ErrCode, QString& ErrMsg, QVariant& Result) {
    return entity::Query(ht_company_table(), Env, rid, ErrCode, ErrMsg, Result);
}

int ht_company_search(const QVariant& Env, const QString& Text, const QVariant& Values, int& ErrCode,
                      QString& ErrMsg, QVariant& Result) {
    return entity::Search(ht_company_table(), Env, Text, Values, ErrCode, ErrMsg, Result);
}

int ht_company_exchgordno(const QVariant& Env, int rid1, int rid2, int& OrderNo1, int& OrderNo2, int& ErrCode,
                          QString& ErrMsg, QVariant& Result) {
    return entity::ExchgOrdNo(ht_company_table(), Env, rid1, rid2, OrderNo1, OrderNo2, ErrCode, ErrMsg,
                              Result);
}

int ht_company_getpropertystr(const QVariant& Env, int rid, QString& Text, int& ErrCode, QString& ErrMsg,
                              QVariant& Result) {
    return entity::GetPropertyStr(ht_company_table(), Env, rid, Text, ErrCode, ErrMsg, Result);
}

int ht_company_getdefault(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                          QVariant& Result) {
    return entity::GetDefault(ht_company_table(), Env, Values, ErrCode, ErrMsg, Result);
}

int ht_company_loadexcel(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                         QVariant& Result) {
    return entity::LoadExcel(ht_company_table(), Env, Values, ErrCode, ErrMsg, Result);
}

Tcio_ht_company::Tcio_ht_company(const QString&) : EntityFacade(ht_company_table()) {}
