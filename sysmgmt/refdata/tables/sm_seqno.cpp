/*
 * Describes the sm_seqno table and sends its update, match query and order exchange to the shared
 * entity operations. It also adds a voucher-number peek built on PeekNextVoucherNo. The peek
 * catches any standard exception and clears the number instead of passing the error on. The
 * facade's GetVno clears the number first and runs the peek inside callFacade.
 */
#include "sysmgmt/refdata/tables/sm_seqno.h"

#include "core/sql/operation.h"
#include "sysmgmt/refdata/tables/BFO_Vno.h"

using namespace qv;

const TableDesc& sm_seqno_table() {
    static const TableDesc t = [] {
        TableDesc d(QStringLiteral("sm_seqno"), QStringLiteral("流水号控制表"));
        // Name is the key, so each numbering sequence is looked up by its name.
        d.text(QStringLiteral("name"), QStringLiteral("单据名称"), 60)
            .text(QStringLiteral("codetype"), QStringLiteral("编码方式"), 40)
            .integer(QStringLiteral("prefixlen"), QStringLiteral("前缀长度"))
            .text(QStringLiteral("prefixstr"), QStringLiteral("编号前缀"), 20)
            .integer(QStringLiteral("seqnolen"), QStringLiteral("流水长度"))
            .integer(QStringLiteral("seqno"), QStringLiteral("当前号码"))
            .text(QStringLiteral("seqtype"), QStringLiteral("流水类型"), 40)
            .text(QStringLiteral("subsystem"), QStringLiteral("对应系统"), 40)
            .text(QStringLiteral("remark"), QStringLiteral("备注"), 255)
            .key({QStringLiteral("name")});
        return d;
    }();
    return t;
}

int sm_seqno_update(const QVariant& Env, int rid, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                    QVariant& Result) {
    return entity::Update(sm_seqno_table(), Env, rid, Values, ErrCode, ErrMsg, Result);
}

int sm_seqno_querymatchby(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                          QVariant& Result) {
    return entity::QueryMatchBy(sm_seqno_table(), Env, Values, ErrCode, ErrMsg, Result);
}

int sm_seqno_exchgordno(const QVariant& Env, int rid1, int rid2, int& OrderNo1, int& OrderNo2, int& ErrCode,
                        QString& ErrMsg, QVariant& Result) {
    return entity::ExchgOrdNo(sm_seqno_table(), Env, rid1, rid2, OrderNo1, OrderNo2, ErrCode, ErrMsg, Result);
}

int sm_seqno_getvno(const QVariant& Env, const QString& Name, QString& Vno, int& ErrCode, QString& ErrMsg,
                    QVariant& Result) {
    // A std::exception from the peek is caught here and ends as an empty Vno. ErrCode and ErrMsg
    // keep whatever the peek had set before it threw.
    try {
        PeekNextVoucherNo(Env, Name, Vno, ErrCode, ErrMsg, Result);
    } catch (const std::exception&) {
        Vno.clear();
    }
    // The result is 1 even when the peek threw, so callers must test Vno for emptiness rather than
    // the return value.
    return 1;
}

Tcio_sm_seqno::Tcio_sm_seqno(const QString&) : EntityFacade(sm_seqno_table()) {}

int Tcio_sm_seqno::GetVno(const QVariant& Env, const QString& Name, QString& Vno, int& ErrCode,
                          QString& ErrMsg, QVariant& Result) {
    // Vno starts empty, so a call that never reaches the peek does not return a number from an
    // earlier call.
    Vno.clear();
    return callFacade(ErrMsg, Result,
                      [&] { return sm_seqno_getvno(Env, Name, Vno, ErrCode, ErrMsg, Result); });
}
