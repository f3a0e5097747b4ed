/*
 * Describes the control table and its option table, and sends their queries, locates and edits to
 * the shared entity operations. It also implements the default-option write. That write runs two
 * statements on one connection inside entity::runWriting. The first clears deftag on every option
 * of the named control. The second writes "缺省" into the option picked by rid. Both facades ignore
 * their server argument.
 */
#include "sysmgmt/refdata/tables/sm_sysctrl.h"

#include "core/records/QvParameters.h"
#include "core/sql/dpo_connect.h"
#include "core/sql/operation.h"
#include "core/utl_public.h"

using namespace qv;

const TableDesc& sm_sysctrl_table() {
    static const TableDesc t = [] {
        TableDesc d(QStringLiteral("sm_sysctrl"), QStringLiteral("系统控制分类"));
        d.text(QStringLiteral("name"), QStringLiteral("控制名称"), 60)
            .text(QStringLiteral("ctype"), QStringLiteral("控制类型"), 40)
            .text(QStringLiteral("descr"), QStringLiteral("控制说明"), 255)
            .key({QStringLiteral("name")});
        // Name is the key, and options refer to their control by this name.
        return d;
    }();
    return t;
}

const TableDesc& sm_sysctrl_desc_table() {
    static const TableDesc t = [] {
        TableDesc d(QStringLiteral("sm_sysctrl_desc"), QStringLiteral("系统控制说明"));
        d.text(QStringLiteral("sysctrltype"), QStringLiteral("控制名称"), 60)
            .text(QStringLiteral("deftag"), QStringLiteral("缺省"), 10)
            .text(QStringLiteral("name"), QStringLiteral("控制选项"), 60)
            .text(QStringLiteral("descr"), QStringLiteral("控制说明"), 255)
            .key({QStringLiteral("sysctrltype"), QStringLiteral("name")})
            // An option without its control or name is refused, not stored empty.
            .withoutEmpty({QStringLiteral("sysctrltype"), QStringLiteral("name")});
        // With updateNullToEmpty off, deftag can be written as empty text by the clearing update
        // without being turned into something else.
        d.updateNullToEmpty = false;
        return d;
    }();
    return t;
}

int sm_sysctrl_querymatchby(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                            QVariant& Result) {
    return entity::QueryMatchBy(sm_sysctrl_table(), Env, Values, ErrCode, ErrMsg, Result);
}

int sm_sysctrl_locate(const QVariant& Env, int rid, int& ErrCode, QString& ErrMsg, QVariant& Result) {
    return entity::Locate(sm_sysctrl_table(), Env, rid, ErrCode, ErrMsg, Result);
}

int sm_sysctrl_setdefaultitem(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                              QVariant& Result) {
    TQvParameters values;
    values.SetData(Values);
    // The control name is trimmed here, so a name with surrounding spaces from the window still
    // matches sysctrltype.
    const QString control = VarToTrimStr(values.GetParam(QStringLiteral("sysctrltype")));
    // Only sysctrltype and rid are read from Values, and any name entry is ignored.
    const int rid = int(variantToInt(values.GetParam(QStringLiteral("rid"))));
    return entity::runWriting(Env, ErrCode, ErrMsg, Result, [&](Tdpo_connect& c) {
        const QSqlDatabase db = c.GetConnection();
        // Clearing comes before marking. If the order were reversed, the clear would also wipe the
        // newly marked option whenever it belongs to that control.
        SqlStatement clear{
            QStringLiteral("update sm_sysctrl_desc set deftag='' where sysctrltype=:H_sysctrltype"), {}};
        clear.bind(QStringLiteral("H_sysctrltype"), control);
        entityExecute(db, clear);
        Tdpo_sm_sysctrl_desc p(db);
        // After Clear, only rid and deftag are given values before Update writes the row with that
        // rid.
        p.Clear();
        p.Set_rid(rid);
        p.Set_deftag(QStringLiteral("缺省"));
        p.Update();
        // Result holds the data object's record set after the update, and the window re-queries
        // rather than reading it.
        Result = toVariant(p.GetRecordset());
    });
}

int sm_sysctrl_desc_insert(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                           QVariant& Result) {
    return entity::Insert(sm_sysctrl_desc_table(), Env, Values, ErrCode, ErrMsg, Result);
}

int sm_sysctrl_desc_update(const QVariant& Env, int rid, const QVariant& Values, int& ErrCode,
                           QString& ErrMsg, QVariant& Result) {
    return entity::Update(sm_sysctrl_desc_table(), Env, rid, Values, ErrCode, ErrMsg, Result);
}

int sm_sysctrl_desc_delete(const QVariant& Env, int rid, int& ErrCode, QString& ErrMsg, QVariant& Result) {
    return entity::Delete(sm_sysctrl_desc_table(), Env, rid, ErrCode, ErrMsg, Result);
}

int sm_sysctrl_desc_exchgordno(const QVariant& Env, int rid1, int rid2, int& OrderNo1, int& OrderNo2,
                               int& ErrCode, QString& ErrMsg, QVariant& Result) {
    return entity::ExchgOrdNo(sm_sysctrl_desc_table(), Env, rid1, rid2, OrderNo1, OrderNo2, ErrCode, ErrMsg,
                              Result);
}

// The server name is dropped, and the facade works only from the control description.
Tcio_sm_sysctrl::Tcio_sm_sysctrl(const QString&) : EntityFacade(sm_sysctrl_table()) {}

int Tcio_sm_sysctrl::SetDefaultItem(const QVariant& Env, const QVariant& Values, int& ErrCode,
                                    QString& ErrMsg, QVariant& Result) {
    // The free function runs inside callFacade, which shares ErrMsg and Result with it.
    return callFacade(ErrMsg, Result,
                      [&] { return sm_sysctrl_setdefaultitem(Env, Values, ErrCode, ErrMsg, Result); });
}

// The option facade likewise ignores its server name.
Tcio_sm_sysctrl_desc::Tcio_sm_sysctrl_desc(const QString&) : EntityFacade(sm_sysctrl_desc_table()) {}
