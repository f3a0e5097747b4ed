/*
 * Declares the contact book table and binds its five operations to the generic entity layer. After
 * rid and orderno, the descriptor adds the contact columns. It keys a contact on name, birthday
 * and creator, registers four descriptive columns in dictionaries, and checks creator against the
 * operator table on write. Each free function passes this descriptor and its arguments to the
 * matching entity operation. The facade class exposes the same operations through EntityFacade.
 */
#include "sysmgmt/office/sm_partaker.h"

#include "sysmgmt/rights/sm_opr.h"

using namespace qv;

const TableDesc& sm_partaker_table() {
    // Built once on the first call; every later call returns the same descriptor.
    static const TableDesc t = [] {
        TableDesc d(QStringLiteral("sm_partaker"), QStringLiteral("通讯录"));
        // The three-column key lets two operators each hold a contact with the same name and
        // birthday; the import finds the row it overwrites by this key. dictionary() fills both
        // the write and the import dictionary lists.
        d.text(QStringLiteral("name"), QStringLiteral("名称"), 30)
            .text(QStringLiteral("code"), QStringLiteral("查询码"), 20)
            .text(QStringLiteral("symbol"), QStringLiteral("称谓"), 20)
            .text(QStringLiteral("relatype"), QStringLiteral("关系类型"), 20)
            .text(QStringLiteral("relagrade"), QStringLiteral("关系程度"), 20)
            .text(QStringLiteral("tel"), QStringLiteral("电话"), 30)
            .text(QStringLiteral("mobile"), QStringLiteral("手机"), 30)
            .text(QStringLiteral("email"), QStringLiteral("电子邮件"), 60)
            .text(QStringLiteral("company"), QStringLiteral("工作单位"), 60)
            .text(QStringLiteral("duty"), QStringLiteral("职务"), 30)
            .text(QStringLiteral("precinct"), QStringLiteral("管辖范围"), 255)
            .text(QStringLiteral("kidney"), QStringLiteral("性格"), 255)
            .text(QStringLiteral("fancy"), QStringLiteral("爱好"), 255)
            .text(QStringLiteral("birthday"), QStringLiteral("生日"), 20)
            .text(QStringLiteral("homeaddr"), QStringLiteral("家庭地址"), 60)
            .text(QStringLiteral("business"), QStringLiteral("商业机会"), 255)
            .reference(QStringLiteral("creator"), QStringLiteral("创建人"))
            .key({QStringLiteral("name"), QStringLiteral("birthday"), QStringLiteral("creator")})
            .dictionary({{QStringLiteral("symbol"), QStringLiteral("称谓")},
                         {QStringLiteral("relatype"), QStringLiteral("关系类型")},
                         {QStringLiteral("relagrade"), QStringLiteral("关系程度")},
                         {QStringLiteral("duty"), QStringLiteral("职务")}});
        // Update writes the values as they come: a null is not converted to empty text.
        d.updateNullToEmpty = false;
        const TableDesc& opr = sm_opr_table();
        // A write that names a creator must find that creator in the operator table.
        d.referenceChecks = {{QStringLiteral("creator"), opr.table, opr.caption}};
        return d;
    }();
    return t;
}

int sm_partaker_insert(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                       QVariant& Result) {
    return entity::Insert(sm_partaker_table(), Env, Values, ErrCode, ErrMsg, Result);
}

int sm_partaker_update(const QVariant& Env, int rid, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                       QVariant& Result) {
    return entity::Update(sm_partaker_table(), Env, rid, Values, ErrCode, ErrMsg, Result);
}

int sm_partaker_delete(const QVariant& Env, int rid, int& ErrCode, QString& ErrMsg, QVariant& Result) {
    return entity::Delete(sm_partaker_table(), Env, rid, ErrCode, ErrMsg, Result);
}

// entity::ExchgOrdNo fills OrderNo1 and OrderNo2 through these references.
int sm_partaker_exchgordno(const QVariant& Env, int rid1, int rid2, int& OrderNo1, int& OrderNo2,
                           int& ErrCode, QString& ErrMsg, QVariant& Result) {
    return entity::ExchgOrdNo(sm_partaker_table(), Env, rid1, rid2, OrderNo1, OrderNo2, ErrCode, ErrMsg,
                              Result);
}

int sm_partaker_loadexcel(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                          QVariant& Result) {
    return entity::LoadExcel(sm_partaker_table(), Env, Values, ErrCode, ErrMsg, Result);
}

// The server argument is not used.
Tcio_sm_partaker::Tcio_sm_partaker(const QString&) : EntityFacade(sm_partaker_table()) {}
