/*
 * Asks the sequence facade on Env's Server for the next number, and returns whether GetVno
 * reported non-zero.
 */
#include "sysmgmt/refdata/tables/ufo_voucher.h"

#include "core/sql/operation.h"
#include "sysmgmt/refdata/tables/sm_seqno.h"

bool GetVoucherNo(const QVariant& Env, const QString& Name, QString& Vno, int& ErrCode, QString& ErrMsg,
                  QVariant& Result) {
    Tcio_sm_seqno cio(qv::bagText(Env, QStringLiteral("Server")));
    return cio.GetVno(Env, Name, Vno, ErrCode, ErrMsg, Result) != 0;
}
