/*
 * Implements the operations on sm_events_notify. Update and delete pass straight to the generic
 * entity operations with this table's descriptor; sending, fetching and counting do their own
 * work. Sending opens one writing operation and inserts one row per recipient through the
 * numbering business object, stamping each row with the clock, a fixed execution type and a fixed
 * status. Fetching and counting run reading statements bound to the "opr" of Env. The facade class
 * takes update and delete from EntityFacade and routes send and fetch through callFacade.
 */
#include "sysmgmt/office/sm_events_notify.h"

#include "core/records/QvParameters.h"
#include "core/sql/dpo_connect.h"
#include "core/sql/operation.h"
#include "core/ui/services.h"
#include "sysmgmt/refdata/entity/entity_db.h"

using namespace qv;

int sm_events_notify_update(const QVariant& Env, int rid, const QVariant& Values, int& ErrCode,
                            QString& ErrMsg, QVariant& Result) {
    return entity::Update(sm_events_notify_table(), Env, rid, Values, ErrCode, ErrMsg, Result);
}

int sm_events_notify_delete(const QVariant& Env, int rid, int& ErrCode, QString& ErrMsg, QVariant& Result) {
    return entity::Delete(sm_events_notify_table(), Env, rid, ErrCode, ErrMsg, Result);
}

int sm_events_notify_sendmsg(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                             QVariant& Result) {
    // The reminder numbers are taken inside this transaction's reach (see
    // TakeNextVoucherNo on the caller's connection), so that the embedded
    // database, which lets one writer in at a time, does not wait on itself.
    return entity::runWriting(Env, ErrMsg, Result, [&](Tdpo_connect& c) {
        TQvParameters message;
        message.SetData(Values);
        Tbfo_sm_events_notify notify(c.GetConnection());
        // oprcount sets how many oprid entries are read; a count of 0 or below runs the loop no
        // times.
        const qint64 recipients = variantToInt(message.GetParam(QStringLiteral("oprcount")));
        for (qint64 i = 0; i < recipients; ++i) {
            TQvParameters row;
            // Recipient i comes from the key "oprid" followed by i; for example, oprcount 2 reads
            // oprid0 and oprid1.
            row.SetParam(QStringLiteral("opr"),
                         message.GetParam(QStringLiteral("oprid") + QString::number(i)));
            // These five fields are copied unchanged into every recipient's row, so all copies of
            // one message match.
            for (const char* key : {"sendoprid", "sendoprname", "subject", "content", "sorttype"})
                row.SetParam(QLatin1String(key), message.GetParam(QLatin1String(key)));
            // One reading of the clock, so that date and time belong together.
            const QDateTime now = services().now();
            row.SetParam(QStringLiteral("hdate"), now.toString(QStringLiteral("yyyy-MM-dd")));
            row.SetParam(QStringLiteral("htime"), now.toString(QStringLiteral("HH:mm:ss")));
            // Every sent row starts with an empty handler, manual execution type and the
            // unprocessed status that countunread counts.
            row.SetParam(QStringLiteral("execpro"), QStringLiteral(""));
            row.SetParam(QStringLiteral("excutetype"), QStringLiteral("手工执行"));
            row.SetParam(QStringLiteral("status"), QStringLiteral("未处理"));
            // Insert gives the row a reminder number from kNotifySequence before writing it, so
            // each recipient's row has its own seqno.
            notify.Insert(Env, row.GetData(), ErrCode, ErrMsg, Result);
        }
    });
}

int sm_events_notify_GetNewMsg(const QVariant& Env, const QVariant& Values, int&, QString& ErrMsg,
                               QVariant& Result) {
    // TxMode::Read: the select runs without writing.
    return runOperation(Env, ErrMsg, Result, TxMode::Read, [&](Tdpo_connect& c) {
        const TableDesc& t = sm_events_notify_table();
        TQvParameters env, query;
        env.SetData(Env);
        query.SetData(Values);
        // In rid order, so that the last row read is the highest rid the
        // caller holds and the next fetch starts above it.
        SqlStatement stmt{
            QStringLiteral("select ") + t.columnList() +
                QStringLiteral(" from sm_events_notify where rid>:H_rid and opr=:H_opr order by rid"),
            {}};
        // Only rows above maxrid are returned; with maxrid 57 the rows start at rid 58, and with 0
        // every row of the operator with a positive rid comes back.
        stmt.bind(QStringLiteral("H_rid"), variantToInt(query.GetParam(QStringLiteral("maxrid"))));
        // The operator value is converted as the opr column's descriptor says, so it is compared
        // in the stored column's form. findColumn finds opr because the descriptor declares it.
        stmt.bind(QStringLiteral("H_opr"), columnValueForBinding(*t.findColumn(QStringLiteral("opr")),
                                                                 env.GetParam(QStringLiteral("opr"))));
        // The selected rows go back to the caller as a variant in Result.
        return toVariant(entitySelect(c.GetConnection(), stmt));
    });
}

int sm_events_notify_countunread(const QVariant& Env, int& Count, int&, QString& ErrMsg, QVariant& Result) {
    // Count is zeroed before the operation runs, so a failing run leaves it at 0.
    Count = 0;
    return runOperation(Env, ErrMsg, Result, TxMode::Read, [&](Tdpo_connect& c) {
        const TableDesc& t = sm_events_notify_table();
        SqlStatement stmt{QStringLiteral("select count(*) from sm_events_notify where opr=:H_opr and "
                                         "sorttype=:H_sorttype and status=:H_status"),
                          {}};
        stmt.bind(QStringLiteral("H_opr"), columnValueForBinding(*t.findColumn(QStringLiteral("opr")),
                                                                 bagText(Env, QStringLiteral("opr"))));
        // Only messages are counted, not other kinds of reminder, and among them only those still
        // marked unprocessed.
        stmt.bind(QStringLiteral("H_sorttype"), QStringLiteral("消息"));
        stmt.bind(QStringLiteral("H_status"), QStringLiteral("未处理"));
        const RecordSetPtr rs = entitySelect(c.GetConnection(), stmt);
        // select count(*) yields exactly one row, so first() lands on it.
        rs->first();
        Count = int(variantToInt(rs->value(0)));
        // The count is also returned as the operation's result value.
        return QVariant(Count);
    });
}

// The server argument is not used; the facade is built over the reminder table's descriptor.
Tcio_sm_events_notify::Tcio_sm_events_notify(const QString&) : EntityFacade(sm_events_notify_table()) {}

int Tcio_sm_events_notify::SendMsg(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                                   QVariant& Result) {
    // Both facade methods pass their out parameters through to the free functions, which fill
    // them.
    return callFacade(ErrMsg, Result,
                      [&] { return sm_events_notify_sendmsg(Env, Values, ErrCode, ErrMsg, Result); });
}

int Tcio_sm_events_notify::GetNewMsg(const QVariant& Env, const QVariant& Values, int& ErrCode,
                                     QString& ErrMsg, QVariant& Result) {
    return callFacade(ErrMsg, Result,
                      [&] { return sm_events_notify_GetNewMsg(Env, Values, ErrCode, ErrMsg, Result); });
}
