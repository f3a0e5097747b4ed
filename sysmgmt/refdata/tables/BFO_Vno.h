// Voucher numbers: the trimmed prefix of a named sequence, zeros, and the
// advanced counter, padded to 12 characters. A number once taken is never
// handed out again.
#pragma once

#include <QString>
#include <QVariant>

class QSqlDatabase;
class Tdpo_connect;

namespace qv {
class EntityDpo;
}

// The number for counter value n of a sequence whose prefix is stored as
// `prefix`: the zeros are counted against the prefix as stored (blanks
// included), the number carries it trimmed.
QString FormatVoucherNo(const QString& prefix, qint64 n);

// Advances the named sequence by one in a transaction of its own and gives
// the new number in Vno; 1, or 0 with ErrMsg (Vno empty). Result := the
// sequence row. The connection is opened from Env (a failure raises).
int TakeNextVoucherNo(const QVariant& Env, const QString& Name, QString& Vno, int& ErrCode, QString& ErrMsg,
                      QVariant& Result);
// The same for an operation that holds its own writing transaction on
// `caller`: where the database lets a second writer run beside it the number
// is taken and committed on a connection of its own, so it stays taken
// whatever the caller does; where writers are serialised (the embedded file)
// it is taken on the caller's connection inside the caller's transaction, and
// a number of a rolled-back operation may be taken again.
int TakeNextVoucherNo(Tdpo_connect& caller, const QVariant& Env, const QString& Name, QString& Vno,
                      int& ErrCode, QString& ErrMsg, QVariant& Result);
int TakeNextVoucherNo(const QSqlDatabase& caller, const QVariant& Env, const QString& Name, QString& Vno,
                      int& ErrCode, QString& ErrMsg, QVariant& Result);
// Takes numbers of the named sequence, as the take above on the caller's
// connection, until one that no row of `dpo`'s table holds in `column`; the
// numbers passed over stay taken. A take that fails raises
// "获取[Name]流水号出错!". `dpo` is cleared and left holding its last query.
QString TakeUnusedVoucherNo(qv::EntityDpo& dpo, const QString& column, const QVariant& Env,
                            const QString& Name, int& ErrCode);
// The number the next take would give, without writing; 1, failures raise.
int PeekNextVoucherNo(const QVariant& Env, const QString& Name, QString& Vno, int& ErrCode, QString& ErrMsg,
                      QVariant& Result);
