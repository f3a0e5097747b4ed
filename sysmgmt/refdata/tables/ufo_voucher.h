// The next voucher number of a sequence for a window to show.
#pragma once

#include <QString>
#include <QVariant>

// Vno := the number the next take of the named sequence would give (empty when
// the sequence cannot be read); always true.
bool GetVoucherNo(const QVariant& Env, const QString& Name, QString& Vno, int& ErrCode, QString& ErrMsg,
                  QVariant& Result);
