// Operators (sm_opr): the people who log in, with their enciphered passwords,
// and the tables reached only through an operator: his desktop shortcuts
// (sm_opr_desktop) and tools (sm_opr_tools), which go with him, and the
// confirmed vouchers (sm_vpd_list), which keep him from being deleted.
#pragma once

#include "sysmgmt/refdata/entity/entity_bfo.h"
#include "sysmgmt/refdata/entity/entity_dpo.h"
#include "sysmgmt/refdata/entity/entity_ops.h"

const qv::TableDesc& sm_opr_table();
const qv::TableDesc& sm_opr_desktop_table();
const qv::TableDesc& sm_opr_tools_table();
const qv::TableDesc& sm_vpd_list_table();

// Business codes of the login.
inline constexpr int ErrCodeLoginName = 600002;
inline constexpr int ErrCodeLoginPassword = 600003;

class Tdpo_sm_opr : public qv::EntityDpo {
public:
    explicit Tdpo_sm_opr(const QSqlDatabase& conn) : EntityDpo(sm_opr_table(), conn) {}
    QV_DPO_COLUMN(rid)
    QV_DPO_COLUMN(orderno)
    QV_DPO_COLUMN(code)
    QV_DPO_COLUMN(name)
    QV_DPO_COLUMN(passwd)
    QV_DPO_COLUMN(oprtype)
    QV_DPO_COLUMN(sex)
    QV_DPO_COLUMN(duty)
    QV_DPO_COLUMN(dept)
    QV_DPO_COLUMN(tel)
    QV_DPO_COLUMN(mobile)
    QV_DPO_COLUMN(email)
    QV_DPO_COLUMN(addr)
    QV_DPO_COLUMN(birthday)
    QV_DPO_COLUMN(remark)
};

class Tdpo_sm_opr_desktop : public qv::EntityDpo {
public:
    explicit Tdpo_sm_opr_desktop(const QSqlDatabase& conn) : EntityDpo(sm_opr_desktop_table(), conn) {}
    void Set_opr(const QVariant& v) { Set(QStringLiteral("opr"), v); }
};

class Tdpo_sm_opr_tools : public qv::EntityDpo {
public:
    explicit Tdpo_sm_opr_tools(const QSqlDatabase& conn) : EntityDpo(sm_opr_tools_table(), conn) {}
    void Set_opr(const QVariant& v) { Set(QStringLiteral("opr"), v); }
};

class Tdpo_sm_vpd_list : public qv::EntityDpo {
public:
    explicit Tdpo_sm_vpd_list(const QSqlDatabase& conn) : EntityDpo(sm_vpd_list_table(), conn) {}
    void Set_makopr(const QVariant& v) { Set(QStringLiteral("makopr"), v); }
    void ChkFk_makopr() { ChkFk(QStringLiteral("makopr")); }
};

class Tbfo_sm_opr : public qv::EntityBfo {
public:
    explicit Tbfo_sm_opr(const QSqlDatabase& conn) : EntityBfo(sm_opr_table(), conn) {}
    // Refuses while a voucher, a contact, a subscription or a sent message
    // names the operator (in that order); otherwise deletes him and then his
    // desktop shortcuts, tools, rights and the messages addressed to him. The
    // caller's transaction makes it one unit.
    int Delete(const QVariant& Env, int rid, int& ErrCode, QString& ErrMsg, QVariant& Result);
};

int sm_opr_insert(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                  QVariant& Result);
int sm_opr_update(const QVariant& Env, int rid, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                  QVariant& Result);
int sm_opr_delete(const QVariant& Env, int rid, int& ErrCode, QString& ErrMsg, QVariant& Result);
int sm_opr_querymatchby(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                        QVariant& Result);
int sm_opr_exchgordno(const QVariant& Env, int rid1, int rid2, int& OrderNo1, int& OrderNo2, int& ErrCode,
                      QString& ErrMsg, QVariant& Result);

// Values {"loginname", "passwd" (enciphered), "wid"}. Returns 1 whenever it
// finishes: ErrCode 0 and Result := the operator's row when the login name
// (ignoring letter case) and the password match; ErrCode 600002 for a login
// name that no operator has, 600003 for a wrong password, Result then
// unassigned. A missing login name and database failures raise.
int sm_opr_login(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                 QVariant& Result);
// Values {"oldpasswd", "newpasswd"}, both enciphered; Env "opr" is the
// operator. Stores the new password when the old one matches; 0 otherwise.
int sm_opr_chgpasswd(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                     QVariant& Result);
// The operator's granted nodes with the job names of their programs, for the
// main window's tree and menu; Values is not read.
int sm_opr_getsubsystem(const QVariant& Env, int Opr, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                        QVariant& Result);

class Tcio_sm_opr : private qv::EntityFacade {
public:
    explicit Tcio_sm_opr(const QString& server = QString());
    using EntityFacade::ExchgOrdNo;
    using EntityFacade::Insert;
    using EntityFacade::QueryMatchBy;
    using EntityFacade::Update;
    int Delete(const QVariant& Env, int rid, int& ErrCode, QString& ErrMsg, QVariant& Result);
    int Login(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg, QVariant& Result);
    int ChgPasswd(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                  QVariant& Result);
    int GetSubsystem(const QVariant& Env, int Opr, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                     QVariant& Result);
};
