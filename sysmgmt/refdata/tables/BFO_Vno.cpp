/*
 * Hands out voucher numbers from named rows of sm_seqno. A take advances the row's counter with
 * one update that returns the row, then formats the prefix and the new counter. TakeNextVoucherNo
 * runs the take in a writing transaction of its own, or inside the caller's transaction where that
 * database serialises writers. TakeUnusedVoucherNo repeats takes until a number is free in a
 * table. PeekNextVoucherNo reads the next number without writing.
 */
#include "sysmgmt/refdata/tables/BFO_Vno.h"

#include "core/sql/dberror.h"
#include "core/sql/dpo_connect.h"
#include "core/utl_public.h"
#include "sysmgmt/refdata/entity/entity_messages.h"
#include "sysmgmt/refdata/entity/entity_ops.h"
#include "sysmgmt/refdata/tables/sm_seqno.h"

#include <limits>

using namespace qv;

namespace {

// The counter stops at the largest 32-bit int, so 2147483647 is the last number a sequence gives.
constexpr qint64 kMaxCounter = std::numeric_limits<qint32>::max();

// Advances the counter in one statement, so that two takes at once queue on
// the row instead of reading the same counter.
QString takeSql() {
    // The where clause leaves a row at the limit unchanged, so its take returns no row instead of
    // overflowing.
    return QStringLiteral("update sm_seqno set seqno=coalesce(seqno,0)+1 where name=:H_name and "
                          "coalesce(seqno,0)<") +
           QString::number(kMaxCounter) + QStringLiteral(" returning ") + sm_seqno_table().columnList();
}

// Takes a number on `db` inside the transaction running there.
QString takeOn(const QSqlDatabase& db, const QString& name, QVariant& Result) {
    SqlStatement stmt{takeSql(), {}};
    stmt.bind(QStringLiteral("H_name"), name);
    const RecordSetPtr rs = entitySelect(db, stmt);
    if (rs->recordCount() == 1) {
        rs->first();
        Result = toVariant(rs);
        return FormatVoucherNo(rs->value(QStringLiteral("prefixstr")).toString(),
                               variantToInt(rs->value(QStringLiteral("seqno"))));
    }
    // Nothing advanced (or, without a key constraint, more than one row):
    // tell why with the locate messages, or the counter is at its end.
    Tdpo_sm_seqno p(db);
    p.Clear();
    p.Set_name(name);
    p.LocateByAk();
    throw DbError(entitymsg::integerOverflow);
}

} // namespace

QString FormatVoucherNo(const QString& prefix, qint64 n) {
    const QString digits = QString::number(n);
    // Zeros fill up to 12 characters. Prefix "AB" with counter 37 gives 12-2-2=8 zeros,
    // "AB0000000037". Stored as "AB " it gives 7 zeros and the 11-character "AB000000037". When
    // prefix and digits already reach 12, nothing is added.
    const qsizetype zeros = 12 - prefix.size() - digits.size();
    return VarToTrimStr(prefix) + (zeros >= 1 ? QString(zeros, QLatin1Char('0')) : QString()) + digits;
}

int TakeNextVoucherNo(const QVariant& Env, const QString& Name, QString& Vno, int&, QString& ErrMsg,
                      QVariant& Result) {
    Vno.clear();
    QString vno;
    const int r = entity::runWriting(Env, ErrMsg, Result,
                                     [&](Tdpo_connect& c) { vno = takeOn(c.GetConnection(), Name, Result); });
    // Vno is set only on success, so a failed take leaves it empty.
    if (r == 1) Vno = vno;
    return r;
}

int TakeNextVoucherNo(Tdpo_connect& caller, const QVariant& Env, const QString& Name, QString& Vno,
                      int& ErrCode, QString& ErrMsg, QVariant& Result) {
    return TakeNextVoucherNo(caller.GetConnection(), Env, Name, Vno, ErrCode, ErrMsg, Result);
}

int TakeNextVoucherNo(const QSqlDatabase& db, const QVariant& Env, const QString& Name, QString& Vno,
                      int& ErrCode, QString& ErrMsg, QVariant& Result) {
    // Where writers may run side by side, db is not used: the take commits on a connection opened
    // from Env.
    if (!entityWritersSerialised(db)) return TakeNextVoucherNo(Env, Name, Vno, ErrCode, ErrMsg, Result);
    Vno.clear();
    ErrMsg.clear();
    Result = QVariant();
    // Vno is assigned only after the take returns. Any exception becomes 0 with its text in
    // ErrMsg, and Result is emptied so no half-read row is left.
    try {
        Vno = takeOn(db, Name, Result);
        return 1;
    } catch (const std::exception& e) {
        ErrMsg = exceptionText(e);
        Result = QVariant();
        return 0;
    }
}

QString TakeUnusedVoucherNo(EntityDpo& dpo, const QString& column, const QVariant& Env, const QString& Name,
                            int& ErrCode) {
    // Each pass takes a new number; the loop ends only on a number no row holds, or by the raise
    // below.
    for (;;) {
        QString vno, msg;
        QVariant row;
        if (TakeNextVoucherNo(dpo.connection(), Env, Name, vno, ErrCode, msg, row) != 1)
            throw DbError(QStringLiteral("获取[") + Name + QStringLiteral("]流水号出错!"));
        dpo.Clear();
        dpo.Set(column, vno);
        dpo.QueryMatchBy();
        // Numbers that matched a row are not given back; they stay taken.
        if (dpo.GetRecordset()->recordCount() == 0) return vno;
    }
}

int PeekNextVoucherNo(const QVariant& Env, const QString& Name, QString& Vno, int&, QString& ErrMsg,
                      QVariant& Result) {
    Vno.clear();
    return entity::runReading(Env, ErrMsg, Result, [&](Tdpo_connect& c) {
        Tdpo_sm_seqno p(c.GetConnection());
        p.Clear();
        p.Set_name(Name);
        p.LocateByAk();
        const RecordSetPtr rs = p.GetRecordset();
        Result = toVariant(rs);
        rs->first();
        const qint64 counter = variantToInt(rs->value(QStringLiteral("seqno")));
        // The same limit as the take: a sequence at 2147483647 has no next number.
        if (counter >= kMaxCounter) throw DbError(entitymsg::integerOverflow);
        // The peeked number is not reserved; a take that runs in between moves the counter on.
        Vno = FormatVoucherNo(rs->value(QStringLiteral("prefixstr")).toString(), counter + 1);
    });
}
