/*
 * Describes the sm_parameter table once and sends its two server operations, update of one row by
 * rid and a swap of two rows' order numbers, to the shared entity operations along with that
 * description. The description lives in a function-local static, so every caller gets the same
 * object.
 */
#include "sysmgmt/refdata/tables/sm_parameter.h"

using namespace qv;

const TableDesc& sm_parameter_table() {
    // The lambda runs once, on the first call, and later calls return the same static.
    static const TableDesc t = [] {
        TableDesc d(QStringLiteral("sm_parameter"), QStringLiteral("参数设置"));
        // The name column is the key, so each parameter is one named row.
        d.text(QStringLiteral("name"), QStringLiteral("名称"), 60)
            .text(QStringLiteral("hvalue"), QStringLiteral("值"), 255)
            .key({QStringLiteral("name")});
        // The value is written as it comes, an empty text as empty text.
        d.updateNullToEmpty = false;
        return d;
    }();
    return t;
}

int sm_parameter_update(const QVariant& Env, int rid, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                        QVariant& Result) {
    return entity::Update(sm_parameter_table(), Env, rid, Values, ErrCode, ErrMsg, Result);
}

int sm_parameter_exchgordno(const QVariant& Env, int rid1, int rid2, int& OrderNo1, int& OrderNo2,
                            int& ErrCode, QString& ErrMsg, QVariant& Result) {
    return entity::ExchgOrdNo(sm_parameter_table(), Env, rid1, rid2, OrderNo1, OrderNo2, ErrCode, ErrMsg,
                              Result);
}

// The server argument is ignored, so the facade is bound only to the table description.
Tcio_sm_parameter::Tcio_sm_parameter(const QString&) : EntityFacade(sm_parameter_table()) {}
