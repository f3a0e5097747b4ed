/*
 * Makes the same request as the tables variant, but reads Server by loading Env into a
 * TQvParameters bag rather than through qv::bagText.
 */
#include "sysmgmt/refdata/ufo_voucher.h"

#include "core/QvParameters.h"
#include "sysmgmt/refdata/sm_seqno.h"

bool GetVoucherNo(const QVariant& Env, const QString& Name, QString& Vno, int& ErrCode, QString& ErrMsg,
                  QVariant& Result) {
    TQvParameters env;
    env.SetData(Env);
    Tcio_sm_seqno cio(env.GetParam(QStringLiteral("Server")).toString());
    return cio.GetVno(Env, Name, Vno, ErrCode, ErrMsg, Result) != 0;
}
