/*
 * Insert puts an unused number from the configured sequence into the configured column, replacing
 * any number in the values, before EntityBfo inserts the row.
 */
#include "sysmgmt/office/numbered_bfo.h"

#include "core/records/QvParameters.h"
#include "sysmgmt/refdata/tables/BFO_Vno.h"

int NumberedBfo::Insert(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                        QVariant& Result) {
    TQvParameters values;
    values.SetData(Values);
    values.SetParam(column_, TakeUnusedVoucherNo(dpo(), column_, Env, sequence_, ErrCode));
    return EntityBfo::Insert(Env, values.GetData(), ErrCode, ErrMsg, Result);
}
