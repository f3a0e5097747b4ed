/*
 * Describes the operator table and three tables tied to operators, each descriptor built once on
 * first use, and implements the operator delete that also clears the rows he owns. The sm_opr_
 * free functions pass sm_opr_table to the shared entity helpers. Tcio_sm_opr exposes those helpers
 * plus Delete, Login, ChgPasswd and GetSubsystem, each of the four running its sm_opr_ function
 * inside callFacade. A delete thus goes Tcio_sm_opr::Delete, then sm_opr_delete inside runWriting,
 * then Tbfo_sm_opr::Delete, then one delete statement per owned table.
 */
#include "sysmgmt/rights/sm_opr.h"

#include "core/sql/dpo_connect.h"
#include "core/sql/operation.h"
#include "sysmgmt/refdata/entity/entity_db.h"

using namespace qv;

const TableDesc& sm_opr_table() {
    // A function-local static, initialised by the lambda on the first call and only once even
    // under concurrent calls. Every caller shares one descriptor, and the returned reference lasts
    // for the program's run.
    static const TableDesc t = [] {
        TableDesc d(QStringLiteral("sm_opr"), QStringLiteral("人员"));
        // Each text column is given a name, a caption and a number. code alone forms the key, and
        // dictionary pairs each of sex, duty and dept with a name.
        d.text(QStringLiteral("code"), QStringLiteral("登录名称"), 20)
            .text(QStringLiteral("name"), QStringLiteral("姓名"), 40)
            .text(QStringLiteral("passwd"), QStringLiteral("登录口令"), 255)
            .text(QStringLiteral("oprtype"), QStringLiteral("人员类型"), 20)
            .text(QStringLiteral("sex"), QStringLiteral("性别"), 10)
            .text(QStringLiteral("duty"), QStringLiteral("职务"), 40)
            .text(QStringLiteral("dept"), QStringLiteral("部门"), 60)
            .text(QStringLiteral("tel"), QStringLiteral("电话"), 40)
            .text(QStringLiteral("mobile"), QStringLiteral("手机"), 40)
            .text(QStringLiteral("email"), QStringLiteral("电子邮件"), 100)
            .text(QStringLiteral("addr"), QStringLiteral("家庭地址"), 255)
            .text(QStringLiteral("birthday"), QStringLiteral("出生日期"), 10)
            .text(QStringLiteral("remark"), QStringLiteral("备注"), 255)
            .key({QStringLiteral("code")})
            .dictionary({{QStringLiteral("sex"), QStringLiteral("性别")},
                         {QStringLiteral("duty"), QStringLiteral("人员职务")},
                         {QStringLiteral("dept"), QStringLiteral("部门")}});
        // The login name is matched, and kept unique, ignoring letter case.
        d.caseBlind(QStringLiteral("code"));
        // Each entry names another table, its caption, and its column that refers to an operator,
        // as makopr is declared with reference in sm_vpd_list below.
        d.usageChecks = {
            {QStringLiteral("sm_vpd_list"), QStringLiteral("确认单据明细表"), QStringLiteral("makopr")},
            {QStringLiteral("sm_partaker"), QStringLiteral("通讯录"), QStringLiteral("creator")},
            {QStringLiteral("sm_events_publish"), QStringLiteral("事件订阅"), QStringLiteral("opr")},
            {QStringLiteral("sm_events_notify"), QStringLiteral("事件提醒"), QStringLiteral("sendoprid")},
        };
        return d;
    }();
    return t;
}

const TableDesc& sm_opr_desktop_table() {
    static const TableDesc t = [] {
        // Has no caption; opr is declared with reference, as makopr is in sm_vpd_list.
        TableDesc d(QStringLiteral("sm_opr_desktop"), QString());
        d.reference(QStringLiteral("opr"), QStringLiteral("人员"))
            .text(QStringLiteral("caption"), QStringLiteral("标题"), 60)
            .integer(QStringLiteral("pgmid"), QStringLiteral("程序"))
            .integer(QStringLiteral("coordx"), QStringLiteral("横坐标"))
            .integer(QStringLiteral("coordy"), QStringLiteral("纵坐标"))
            .text(QStringLiteral("remark"), QStringLiteral("备注"), 255);
        // Lists opr with pgmid, where sm_opr_tools lists opr alone.
        d.deleteMatchColumns = QStringList{QStringLiteral("opr"), QStringLiteral("pgmid")};
        return d;
    }();
    return t;
}

const TableDesc& sm_opr_tools_table() {
    static const TableDesc t = [] {
        TableDesc d(QStringLiteral("sm_opr_tools"), QString());
        d.reference(QStringLiteral("opr"), QStringLiteral("人员"))
            .text(QStringLiteral("caption"), QStringLiteral("标题"), 60)
            .text(QStringLiteral("cmdline"), QStringLiteral("命令行"), 255)
            .integer(QStringLiteral("coordx"), QStringLiteral("横坐标"))
            .integer(QStringLiteral("coordy"), QStringLiteral("纵坐标"))
            .text(QStringLiteral("remark"), QStringLiteral("备注"), 255);
        d.deleteMatchColumns = QStringList{QStringLiteral("opr")};
        return d;
    }();
    return t;
}

const TableDesc& sm_vpd_list_table() {
    static const TableDesc t = [] {
        TableDesc d(QStringLiteral("sm_vpd_list"), QStringLiteral("确认单据明细表"));
        d.text(QStringLiteral("vocno"), QStringLiteral("单据号"), 40)
            .text(QStringLiteral("code"), QStringLiteral("单据编码"), 40)
            .text(QStringLiteral("vocname"), QStringLiteral("单据名称"), 60)
            .text(QStringLiteral("trxdate"), QStringLiteral("业务日期"), 10)
            .text(QStringLiteral("brief"), QStringLiteral("摘要"), 255)
            .text(QStringLiteral("org"), QStringLiteral("单位"), 100)
            .text(QStringLiteral("dept"), QStringLiteral("部门"), 60)
            .text(QStringLiteral("person"), QStringLiteral("人员"), 40)
            .text(QStringLiteral("vocflag"), QStringLiteral("单据标志"), 20)
            .text(QStringLiteral("makdate"), QStringLiteral("制单日期"), 10)
            .text(QStringLiteral("maktime"), QStringLiteral("制单时间"), 8)
            .reference(QStringLiteral("makopr"), QStringLiteral("制单人"))
            .text(QStringLiteral("status"), QStringLiteral("状态"), 20)
            .text(QStringLiteral("tfrflag"), QStringLiteral("传递标志"), 20);
        return d;
    }();
    return t;
}

namespace {

// Rows that belong to an operator and go with him, in the order they are
// removed once his own row is gone. The messages table belongs to the office
// tools; only its name and column are known here.
struct OwnedRows {
    // The table whose rows are removed.
    QString table;
    // The column in that table compared with the operator's rid.
    QString column;
};

// Static, so the list is built once. Its order is the order deleteOwnedRows is called in, ending
// with sm_events_notify.
const QList<OwnedRows>& ownedRows() {
    static const QList<OwnedRows> rows = {
        {QStringLiteral("sm_opr_desktop"), QStringLiteral("opr")},
        {QStringLiteral("sm_opr_tools"), QStringLiteral("opr")},
        {QStringLiteral("sm_opr_subsystem"), QStringLiteral("opr")},
        {QStringLiteral("sm_events_notify"), QStringLiteral("opr")},
    };
    return rows;
}

void deleteOwnedRows(const QSqlDatabase& conn, const OwnedRows& owned, int rid) {
    // For sm_opr_tools this builds "delete from sm_opr_tools where opr =:H_opr", and H_opr is then
    // bound to rid. The placeholder is always H_ followed by the column's name.
    SqlStatement stmt{QStringLiteral("delete from ") + owned.table + QStringLiteral(" where ") +
                          owned.column + QStringLiteral(" =:H_") + owned.column,
                      {}};
    stmt.bind(QStringLiteral("H_") + owned.column, rid);
    entityExecute(conn, stmt);
}

} // namespace

int Tbfo_sm_opr::Delete(const QVariant& Env, int rid, int& ErrCode, QString& ErrMsg, QVariant& Result) {
    // Removes the operator's row through the shared entity delete, then runs one delete per
    // ownedRows entry on the same connection(). It returns 1 once all of them have run.
    EntityBfo::Delete(Env, rid, ErrCode, ErrMsg, Result);
    for (const OwnedRows& owned : ownedRows())
        deleteOwnedRows(connection(), owned, rid);
    return 1;
}

// The four wrappers below only add sm_opr_table to the entity helper's arguments.
int sm_opr_insert(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                  QVariant& Result) {
    return entity::Insert(sm_opr_table(), Env, Values, ErrCode, ErrMsg, Result);
}

int sm_opr_update(const QVariant& Env, int rid, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                  QVariant& Result) {
    return entity::Update(sm_opr_table(), Env, rid, Values, ErrCode, ErrMsg, Result);
}

int sm_opr_delete(const QVariant& Env, int rid, int& ErrCode, QString& ErrMsg, QVariant& Result) {
    // runWriting supplies the writing connection and produces the return value. The lambda builds
    // Tbfo_sm_opr on that connection, so the owned rows are removed along with the operator.
    return entity::runWriting(Env, ErrCode, ErrMsg, Result, [&](Tdpo_connect& c) {
        Tbfo_sm_opr(c.GetConnection()).Delete(Env, rid, ErrCode, ErrMsg, Result);
    });
}

int sm_opr_querymatchby(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                        QVariant& Result) {
    return entity::QueryMatchBy(sm_opr_table(), Env, Values, ErrCode, ErrMsg, Result);
}

int sm_opr_exchgordno(const QVariant& Env, int rid1, int rid2, int& OrderNo1, int& OrderNo2, int& ErrCode,
                      QString& ErrMsg, QVariant& Result) {
    return entity::ExchgOrdNo(sm_opr_table(), Env, rid1, rid2, OrderNo1, OrderNo2, ErrCode, ErrMsg, Result);
}

// The server name is not used; every call goes to the sm_opr descriptor.
Tcio_sm_opr::Tcio_sm_opr(const QString&) : EntityFacade(sm_opr_table()) {}

// Delete is not brought in from EntityFacade but routed to sm_opr_delete, so a delete through this
// facade takes the owned rows along.
int Tcio_sm_opr::Delete(const QVariant& Env, int rid, int& ErrCode, QString& ErrMsg, QVariant& Result) {
    return callFacade(ErrMsg, Result,
                              [&] { return sm_opr_delete(Env, rid, ErrCode, ErrMsg, Result); });
}

// Login, ChgPasswd and GetSubsystem follow the same pattern: callFacade receives ErrMsg, Result
// and a lambda that forwards every argument unchanged to the matching sm_opr_ function.
int Tcio_sm_opr::Login(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                       QVariant& Result) {
    return callFacade(ErrMsg, Result,
                              [&] { return sm_opr_login(Env, Values, ErrCode, ErrMsg, Result); });
}

int Tcio_sm_opr::ChgPasswd(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                           QVariant& Result) {
    return callFacade(ErrMsg, Result,
                              [&] { return sm_opr_chgpasswd(Env, Values, ErrCode, ErrMsg, Result); });
}

int Tcio_sm_opr::GetSubsystem(const QVariant& Env, int Opr, const QVariant& Values, int& ErrCode,
                              QString& ErrMsg, QVariant& Result) {
    return callFacade(ErrMsg, Result,
                              [&] { return sm_opr_getsubsystem(Env, Opr, Values, ErrCode, ErrMsg, Result); });
}
