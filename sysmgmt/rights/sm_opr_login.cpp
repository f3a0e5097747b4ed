// Login and password change. Passwords are never deciphered here: the window
// side enciphers what the operator types, and both operations compare cipher
// texts.
#include "sysmgmt/rights/sm_opr.h"

#include "core/records/QvParameters.h"
#include "core/sql/dberror.h"
#include "core/sql/dpo_connect.h"
#include "core/sql/sqlbind.h"
#include "core/utl_public.h"

using namespace qv;

namespace {

const QString loginNameWrong = QStringLiteral("用户名输入错误！");
const QString loginPasswordWrong = QStringLiteral("用户密码输入错误！");
const QString oldPasswordWrong = QStringLiteral("输入的旧密码不对,请重新输入!");

// Wraps a raw QVariant in a parameter bag so its entries can be read by name.
TQvParameters bagOf(const QVariant& data) {
    TQvParameters bag;
    bag.SetData(data);
    return bag;
}

// A stored password may come padded from a fixed-width column; blanks and
// control characters at either end do not count.
bool samePassword(const QVariant& a, const QVariant& b) {
    return VarToTrimStr(a) == VarToTrimStr(b);
}

} // namespace

int sm_opr_login(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                 QVariant& Result) {
    // Set first so that a successful login reports 0; each failure below overwrites it with its
    // own code.
    ErrCode = 0;
    return entity::runReading(Env, ErrMsg, Result, [&](Tdpo_connect& c) {
        const TQvParameters request = bagOf(Values);
        Tdpo_sm_opr opr(c.GetConnection());
        opr.Clear();
        const QVariant name = request.GetParam(QStringLiteral("loginname"));
        // A name no text column can hold is no operator's name.
        if (!storableAsText(name)) {
            ErrMsg = loginNameWrong;
            ErrCode = ErrCodeLoginName;
            return;
        }
        // A missing or empty name leaves the code unset; the lookup must still give exactly one
        // row to pass.
        if (name.isValid() && !name.toString().isEmpty()) opr.Set_code(name);
        opr.FindByAk();
        const RecordSetPtr rows = opr.GetRecordset();
        // No row (unknown name) and several rows both count as a wrong name, so a password is only
        // compared against a single operator.
        if (rows->recordCount() != 1) {
            ErrMsg = loginNameWrong;
            ErrCode = ErrCodeLoginName;
            return;
        }
        // Moves onto that single row before its stored password is read.
        rows->first();
        if (!samePassword(rows->value(QStringLiteral("passwd")),
                          request.GetParam(QStringLiteral("passwd")))) {
            // A distinct code from the name error, so the caller can tell which entry was wrong.
            ErrMsg = loginPasswordWrong;
            ErrCode = ErrCodeLoginPassword;
            return;
        }
        // Only a matching name and password put the operator's row into Result.
        Result = toVariant(rows);
    });
}

// The operator comes from Env's "opr", not from Values, so the call changes the password of the
// operator the environment names; a wrong old password raises DbError inside the write and nothing
// is updated.
int sm_opr_chgpasswd(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                     QVariant& Result) {
    return entity::runWriting(Env, ErrMsg, Result, [&](Tdpo_connect& c) {
        const TQvParameters env = bagOf(Env);
        const TQvParameters request = bagOf(Values);
        const QString oldPasswd = request.GetParam(QStringLiteral("oldpasswd")).toString();
        const QString newPasswd = request.GetParam(QStringLiteral("newpasswd")).toString();
        const QVariant rid = env.GetParam(QStringLiteral("opr"));

        Tdpo_sm_opr opr(c.GetConnection());
        opr.Clear();
        opr.Set_rid(rid);
        opr.LocateByPk();
        const RecordSetPtr rows = opr.GetRecordset();
        rows->first();
        if (!samePassword(oldPasswd, rows->value(QStringLiteral("passwd")))) throw DbError(oldPasswordWrong);

        // Cleared again so the update carries only rid and the new password, not what the lookup
        // left set.
        opr.Clear();
        opr.Set_rid(rid);
        opr.Set_passwd(newPasswd);
        opr.Update();
    });
}
