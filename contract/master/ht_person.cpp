#include "contract/master/ht_person.h"

#include "contract/master/master_tables.h"

using namespace qv;

const TableDesc& ht_person_table() {
    static const TableDesc t = [] {
        TableDesc d(QStringLiteral("ht_person"), QStringLiteral("销售员设置"));
        d.text(QStringLiteral("hname"), QStringLiteral("姓名"), 20)
            .text(QStringLiteral("hsex"), QStringLiteral("性别"), 20)
            .text(QStringLiteral("hkind"), QStringLiteral("类型"), 20)
            .text(QStringLiteral("dept"), QStringLiteral("部门"), 20)
            .text(QStringLiteral("duty"), QStringLiteral("职务"), 20)
            .text(QStringLiteral("offtel"), QStringLiteral("办公电话"), 30)
            .text(QStringLiteral("pritel"), QStringLiteral("私人电话"), 30)
            .text(QStringLiteral("mobile"), QStringLiteral("手机"), 30)
            .text(QStringLiteral("email"), QStringLiteral("电子邮件"), 60)
            .text(QStringLiteral("MSN"), QStringLiteral("MSN"), 60)
            .text(QStringLiteral("homeaddr"), QStringLiteral("家庭住址"), 60)
            .text(QStringLiteral("remark"), QStringLiteral("备注"), 100);
        addCustomColumns(d, 4);
        d.key({QStringLiteral("hname")})
            .dictionary({{QStringLiteral("hsex"), QStringLiteral("性别")},
                         {QStringLiteral("hkind"), QStringLiteral("人员类型")},
                         {QStringLiteral("dept"), QStringLiteral("部门")},
                         {QStringLiteral("duty"), QStringLiteral("人员职务")}});
        searchAllBut(d, {});
        d.displayColumns = QStringList{QStringLiteral("hname")};
        d.usageChecks = {{QStringLiteral("ht_pact"), QStringLiteral("合同设置"), QStringLiteral("saler")}};
        return d;
    }();
    return t;
}

int ht_person_insert(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                     QVariant& Result) {
    return entity::Insert(ht_person_table(), Env, Values, ErrCode, ErrMsg, Result);
}

int ht_person_update(const QVariant& Env, int rid, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                     QVariant& Result) {
    return entity::Update(ht_person_table(), Env, rid, Values, ErrCode, ErrMsg, Result);
}

int ht_person_delete(const QVariant& Env, int rid, int& ErrCode, QString& ErrMsg, QVariant& Result) {
    return entity::Delete(ht_person_table(), Env, rid, ErrCode, ErrMsg, Result);
}

int ht_person_query(const QVariant& Env, int rid, int& ErrCode, QString& ErrMsg, QVariant& Result) {
    return entity::Query(ht_person_table(), Env, rid, ErrCode, ErrMsg, Result);
}

int ht_person_search(const QVariant& Env, const QString& Text, const QVariant& Values, int& ErrCode,
                     QString& ErrMsg, QVariant& Result) {
    return entity::Search(ht_person_table(), Env, Text, Values, ErrCode, ErrMsg, Result);
}

int ht_person_exchgordno(const QVariant& Env, int rid1, int rid2, int& OrderNo1, int& OrderNo2, int& ErrCode,
                         QString& ErrMsg, QVariant& Result) {
    return entity::ExchgOrdNo(ht_person_table(), Env, rid1, rid2, OrderNo1, OrderNo2, ErrCode, ErrMsg,
                              Result);
}

int ht_person_getpropertystr(const QVariant& Env, int rid, QString& Text, int& ErrCode, QString& ErrMsg,
                             QVariant& Result) {
    return entity::GetPropertyStr(ht_person_table(), Env, rid, Text, ErrCode, ErrMsg, Result);
}

int ht_person_getdefault(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                         QVariant& Result) {
    return entity::GetDefault(ht_person_table(), Env, Values, ErrCode, ErrMsg, Result);
}

int ht_person_loadexcel(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                        QVariant& Result) {
    return entity::LoadExcel(ht_person_table(), Env, Values, ErrCode, ErrMsg, Result);
}

Tcio_ht_person::Tcio_ht_person(const QString&) : EntityFacade(ht_person_table()) {}
