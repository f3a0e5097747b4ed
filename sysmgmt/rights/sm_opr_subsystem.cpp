/*
 * Describes the operator-rights table once and sends every insert, delete and query entry point,
 * and the facade, through that one descriptor to the generic entity operations. The descriptor
 * fixes the two reference columns, the key, the equality terms a parameter query accepts, the
 * columns a delete matches on and the references an insert must find.
 */
#include "sysmgmt/rights/sm_opr_subsystem.h"

using namespace qv;

const TableDesc& sm_opr_subsystem_table() {
    // A function-local static, so the descriptor is built on the first call only and every later
    // call returns the same object.
    static const TableDesc t = [] {
        TableDesc d(QStringLiteral("sm_opr_subsystem"), QStringLiteral("角色对业务系统权限"));
        d.reference(QStringLiteral("opr"), QStringLiteral("人员"))
            .reference(QStringLiteral("subsystemid"), QStringLiteral("子系统"))
            .key({QStringLiteral("opr"), QStringLiteral("subsystemid")});
        d.blurForm = BlurForm::Parameter;
        // A parameter-form query accepts only equality on these three columns; the rights window
        // looks a right up by opr and subsystemid together.
        d.paramTerms = {{QStringLiteral("rid"), ParamCompare::Equal},
                        {QStringLiteral("opr"), ParamCompare::Equal},
                        {QStringLiteral("subsystemid"), ParamCompare::Equal}};
        d.deleteMatchColumns = QStringList{QStringLiteral("opr"), QStringLiteral("subsystemid")};
        // A right names an operator and a node that must both exist.
        d.referenceChecks = {
            {QStringLiteral("opr"), QStringLiteral("sm_opr"), QStringLiteral("人员")},
            {QStringLiteral("subsystemid"), QStringLiteral("sm_subsystem"), QStringLiteral("子系统")}};
        return d;
    }();
    return t;
}

int sm_opr_subsystem_insert(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                            QVariant& Result) {
    return entity::Insert(sm_opr_subsystem_table(), Env, Values, ErrCode, ErrMsg, Result);
}

int sm_opr_subsystem_delete(const QVariant& Env, int rid, int& ErrCode, QString& ErrMsg, QVariant& Result) {
    return entity::Delete(sm_opr_subsystem_table(), Env, rid, ErrCode, ErrMsg, Result);
}

int sm_opr_subsystem_queryblurby(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                                 QVariant& Result) {
    return entity::QueryBlurBy(sm_opr_subsystem_table(), Env, Values, ErrCode, ErrMsg, Result);
}

int sm_opr_subsystem_querymatchby(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                                  QVariant& Result) {
    return entity::QueryMatchBy(sm_opr_subsystem_table(), Env, Values, ErrCode, ErrMsg, Result);
}

// The server name is ignored; the facade works from the table descriptor alone.
Tcio_sm_opr_subsystem::Tcio_sm_opr_subsystem(const QString&) : EntityFacade(sm_opr_subsystem_table()) {}
