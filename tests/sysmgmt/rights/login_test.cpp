// Login, password change and the case-blind login name on both databases.
#include "rights_fixture.h"

#include "core/sql/dberror.h"
#include "core/ui/services.h"
#include "core/utl_public.h"

using namespace rtest;

namespace {

// Message that comes with code 600002, when no operator row matches the login name; the case loop
// compares o.msg against it.
const QString nameWrong = QStringLiteral("用户名输入错误！");
// Message that comes with code 600003, when the name matched a row but the typed cipher text did
// not match the stored one.
const QString passwordWrong = QStringLiteral("用户密码输入错误！");

} // namespace

// Three operators are shared by every login case: admin with no password, zhang holding the cipher
// text of a known password, and li whose stored cipher text ends in three blanks.
// PasswordChangeTest reuses this set-up.
class LoginTest : public RightsTest {
protected:
    // When the base set-up marks the run skipped, it returns before adding rows, so every test
    // body may rely on all three operators existing.
    void SetUp() override {
        RightsTest::SetUp();
        if (IsSkipped()) return;
        admin = addOperator(QStringLiteral("admin"));
        // The password is enciphered before it is stored, because the login compares the typed
        // cipher text with the stored cipher text and never sees clear text.
        zhang = addOperator(QStringLiteral("zhang"), EncryptString(QStringLiteral("秘密123")));
        // A password as a fixed-width column hands it back: padded with blanks.
        exec(QStringLiteral("update sm_opr set passwd=:p where rid=:r"),
             {{QStringLiteral("p"), QString(EncryptString(QStringLiteral("pad")) + QStringLiteral("   "))},
              {QStringLiteral("r"), addOperator(QStringLiteral("li"))}});
    }

    // The login is called the way the dialog calls it: a parameter bag with LoginName, passwd and
    // wid 0. The result, code, message and row are written into o. The name is a QVariant so that
    // a null value can also be passed.
    int login(const QVariant& name, const QString& typed, Out& o) {
        TQvParameters b;
        b.SetParam(QStringLiteral("LoginName"), name);
        b.SetParam(QStringLiteral("passwd"), typed);
        b.SetParam(QStringLiteral("wid"), 0);
        return sm_opr_login(env(), b.GetData(), o.code, o.msg, o.result);
    }

    // Row ids from addOperator. The update, rename and password-change cases address operators by
    // these ids.
    int admin = 0;
    int zhang = 0;
};
// Runs every TEST_P of this fixture once for each database backend.
QVTEST_ON_BOTH_DATABASES(LoginTest);

// Passwords travel and are stored enciphered; the login name matches whatever
// its letter case; every refusal is a result of 1 with the code and text, and
// never hands out the row.
TEST_P(LoginTest, AcceptsOnlyTheMatchingNameAndCipherText) {
    // The expected code is 0 for a login that is let in, 600002 for an unknown name and 600003 for
    // a wrong password. rowCode is the code column the accepted row must carry.
    struct Case {
        const char* what;
        QString name;
        QString typed;
        int code;
        QString rowCode;
    };
    // Computed once, so the padded and lower-cased variants below derive from exactly the cipher
    // text that was stored for zhang.
    const QString secret = EncryptString(QStringLiteral("秘密123"));
    // Taken together, the cases pin down these rules: the name's letter case is ignored, blanks
    // around the typed text are tolerated, and trailing blanks in the stored value are tolerated.
    // The cipher text's letter case is not ignored, and % is not treated as a wildcard. A name
    // with a zero character never matches.
    const std::vector<Case> cases = {
        {"right password", QStringLiteral("zhang"), secret, 0, QStringLiteral("zhang")},
        {"name in other letter case", QStringLiteral("ZHANG"), secret, 0, QStringLiteral("zhang")},
        {"typed text padded", QStringLiteral("Zhang"), QStringLiteral(" ") + secret + QStringLiteral("\t"), 0,
         QStringLiteral("zhang")},
        {"no password stored, none typed", QStringLiteral("admin"), EncryptString(QString()), 0,
         QStringLiteral("admin")},
        {"stored password padded", QStringLiteral("li"), EncryptString(QStringLiteral("pad")), 0,
         QStringLiteral("li")},
        {"clear text instead of cipher text", QStringLiteral("zhang"), QStringLiteral("秘密123"), 600003, {}},
        {"cipher text in other letter case", QStringLiteral("zhang"), secret.toLower(), 600003, {}},
        {"wrong password", QStringLiteral("zhang"), EncryptString(QStringLiteral("秘密124")), 600003, {}},
        {"password where none is stored",
         QStringLiteral("admin"),
         EncryptString(QStringLiteral("x")),
         600003,
         {}},
        {"unknown name", QStringLiteral("wang"), secret, 600002, {}},
        {"name of blanks", QStringLiteral("   "), secret, 600002, {}},
        {"name with a pattern character", QStringLiteral("zhan%"), secret, 600002, {}},
        {"name with a zero character", QStringLiteral("zhang") + QChar(0), secret, 600002, {}},
        {"name of a zero character alone", QString(QChar(0)), secret, 600002, {}},
    };
    // SCOPED_TRACE labels any failure with the case's description. Each case starts from a fresh
    // Out, so nothing carries over from the previous case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Out o;
        // Refusals also return 1. The outcome is read only from the code and the message, never
        // from the return value.
        ASSERT_EQ(login(c.name, c.typed, o), 1);
        EXPECT_EQ(o.code, c.code);
        // On success the message must be empty. On a refusal it must be exactly the text that
        // belongs to the code.
        EXPECT_EQ(o.msg, c.code == 600002 ? nameWrong : c.code == 600003 ? passwordWrong : QString());
        // A refused login must leave the result invalid, so that no operator row is handed out on
        // any refusal.
        if (c.code != 0) {
            EXPECT_FALSE(o.result.isValid());
            continue;
        }
        // An accepted login returns exactly one row. Its code is the stored one, so typing ZHANG
        // gives back zhang. Its columns follow sm_opr_table().columnList() in order.
        const qv::RecordSetPtr rs = rows(o.result);
        ASSERT_EQ(rs->recordCount(), 1);
        rs->first();
        EXPECT_EQ(rs->value(QStringLiteral("code")).toString(), c.rowCode);
        EXPECT_EQ(rs->fieldNames().join(QLatin1Char(',')), sm_opr_table().columnList());
    }
}

// The login dialog always sends a name; without one the lookup refuses to run.
TEST_P(LoginTest, MissingNameRaisesTheKeyMessage) {
    // A null variant and an empty string must both throw DbError carrying the unique-key message,
    // instead of returning a refusal code.
    for (const QVariant& name : {QVariant(), QVariant(QStringLiteral(""))}) {
        Out o;
        try {
            login(name, QString(), o);
            // This line is reached only if the login returned normally instead of throwing.
            ADD_FAILURE() << "no exception";
        } catch (const qv::DbError& e) {
            EXPECT_EQ(
                e.message(),
                QStringLiteral(
                    "在记录[按唯一关键字进行记录的查找]时必须对[人员(sm_opr)]的唯一关键字字段进行赋值!"));
        }
    }
}

// The facade never shows anything for a refused login: the caller reads ErrCode.
TEST_P(LoginTest, FacadeLeavesTheRefusalToTheCaller) {
    // Scripted services record messages instead of showing them. An empty list afterwards proves
    // that the facade showed nothing for the refusal.
    qv::ScopedScriptedServices scripted;
    Tcio_sm_opr facade;
    Out o;
    EXPECT_EQ(facade.Login(env(), bag({{"loginname", "zhang"}, {"passwd", "x"}}), o.code, o.msg, o.result),
              1);
    EXPECT_EQ(o.code, 600003);
    EXPECT_TRUE(scripted->messages.isEmpty());
}

// "Admin" cannot stand beside "admin": not through the insert, not through an
// update, and not by a statement that passes the persistence object by.
TEST_P(LoginTest, LoginNameStaysUniqueIgnoringCase) {
    // Texts for a unique-key clash on insert and on update. The clash here comes from a name that
    // differs only in letter case.
    const QString duplicateOnInsert =
        QStringLiteral("在记录[新增]时，[人员(sm_opr)]的唯一关键字重复，不可以进行记录的[新增]!");
    const QString duplicateOnUpdate =
        QStringLiteral("在记录[修改]时，[人员(sm_opr)]的唯一关键字重复，不可以进行记录的[修改]!");
    Out o;
    // Inserting Admin returns 0 because admin already exists. The uniqueness check compares names
    // without regard to letter case.
    EXPECT_EQ(sm_opr_insert(env(), bag({{"code", "Admin"}}), o.code, o.msg, o.result), 0);
    EXPECT_EQ(o.msg, duplicateOnInsert);
    EXPECT_EQ(sm_opr_update(env(), zhang, bag({{"code", "ADMIN"}}), o.code, o.msg, o.result), 0);
    EXPECT_EQ(o.msg, duplicateOnUpdate);
    // An operator may change the letter case of his own name.
    EXPECT_EQ(sm_opr_update(env(), admin, bag({{"code", "Admin"}}), o.code, o.msg, o.result), 1)
        << o.msg.toStdString();
    // A raw insert that skips the persistence object is also rejected, here by the database
    // itself, which throws DbError.
    EXPECT_THROW(exec(QStringLiteral("insert into sm_opr (rid, orderno, code) values (99, 99, 'ADMIN')")),
                 qv::DbError);
    // Three rows means admin, zhang and li from the set-up: none of the refused writes left a row
    // behind.
    EXPECT_EQ(count(QStringLiteral("sm_opr")), 3);
}

// An empty subclass, so the password-change cases are registered and reported under their own
// name.
class PasswordChangeTest : public LoginTest {};
QVTEST_ON_BOTH_DATABASES(PasswordChangeTest);

// The change checks the old cipher text of the operator named by Env "opr"
// and stores the new one as received; afterwards only the new one logs in.
TEST_P(PasswordChangeTest, ReplacesThePasswordOnlyAfterTheOldOne) {
    const QString oldSecret = EncryptString(QStringLiteral("秘密123"));
    const QString newSecret = EncryptString(QStringLiteral("新口令"));
    // An Env that names zhang as the operator. The change checks and rewrites the password of
    // whichever operator the Env names.
    const QVariant asZhang = env({{QStringLiteral("Opr"), zhang}});
    Out o;
    // The new cipher text is offered as the old one, so the change is refused with 0 and the
    // old-password message.
    EXPECT_EQ(sm_opr_chgpasswd(asZhang, bag({{"oldpasswd", newSecret}, {"newpasswd", newSecret}}), o.code,
                               o.msg, o.result),
              0);
    EXPECT_EQ(o.msg, QStringLiteral("输入的旧密码不对,请重新输入!"));
    // o.code still holds the 7 it had before the call. A refused change writes only the message.
    EXPECT_EQ(o.code, 7) << "the change leaves ErrCode alone";
    // After the refusal the old password still logs in, so nothing was written.
    ASSERT_EQ(login(QStringLiteral("zhang"), oldSecret, o), 1);
    EXPECT_EQ(o.code, 0);

    // The old cipher text with a trailing blank is accepted as the old password.
    ASSERT_EQ(sm_opr_chgpasswd(
                  asZhang,
                  bag({{"oldpasswd", QString(oldSecret + QStringLiteral(" "))}, {"newpasswd", newSecret}}),
                  o.code, o.msg, o.result),
              1)
        << o.msg.toStdString();
    // The stored value is read straight from the table and must equal the new cipher text exactly
    // as it was sent.
    const qv::RecordSetPtr stored =
        query(QStringLiteral("select passwd from sm_opr where rid=:r"), {{QStringLiteral("r"), zhang}});
    stored->first();
    EXPECT_EQ(stored->value(0).toString(), newSecret);
    // Once changed, the old cipher text gets 600003 and the new one logs in.
    ASSERT_EQ(login(QStringLiteral("zhang"), oldSecret, o), 1);
    EXPECT_EQ(o.code, 600003);
    ASSERT_EQ(login(QStringLiteral("zhang"), newSecret, o), 1);
    EXPECT_EQ(o.code, 0);

    // The same value again rewrites the column and succeeds.
    EXPECT_EQ(sm_opr_chgpasswd(asZhang, bag({{"oldpasswd", newSecret}, {"newpasswd", newSecret}}), o.code,
                               o.msg, o.result),
              1);
}

// Unlike Login, ChgPasswd shows its refusal. A missing operator key and a missing operator row
// each give their own text, both shown once and returned.
TEST_P(PasswordChangeTest, UnknownOperatorIsRefusedAndShown) {
    struct Case {
        const char* what;
        QVariant env;
        QString expected;
    };
    const std::vector<Case> cases = {
        {"no operator in Env", env(),
         QStringLiteral("在记录[按主键进行记录定位]时必须对[人员(sm_opr)]的主键字段进行赋值!")},
        {"operator gone", env({{QStringLiteral("opr"), 42}}),
         QStringLiteral("按照主键进行[人员(sm_opr)]的记录定位时，未定位到记录，可能记录已被别人删除!")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Fresh scripted services per case, so the size check below counts only this case's
        // message.
        qv::ScopedScriptedServices scripted;
        Tcio_sm_opr facade;
        Out o;
        EXPECT_EQ(
            facade.ChgPasswd(c.env, bag({{"oldpasswd", ""}, {"newpasswd", "x"}}), o.code, o.msg, o.result),
            0);
        EXPECT_EQ(o.msg, c.expected);
        // Exactly one message is shown, and its text equals the returned message.
        ASSERT_EQ(scripted->messages.size(), 1);
        EXPECT_EQ(scripted->lastText(), c.expected);
    }
}
