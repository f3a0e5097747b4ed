// The login dialog and the lock screen, driven as an operator drives them.
#include "app/login_frm.h"
#include "controls/QvMemoryCombo.h"
#include "controls/QvPublishedEdits.h"
#include "core/ui/services.h"
#include "core/utl_public.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Fixture for the login and lock-screen tests; it reaches the services object behind
// qv::services() as a ScriptedServices so each test can read the message boxes the dialogs raised.
class LoginDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        // The static_cast needs the test program to have installed a ScriptedServices before any
        // test runs; with any other services object this pointer would be wrong.
        fake_ = static_cast<qv::ScriptedServices*>(&qv::services());
        // The services object outlives each test, so clearing here keeps lastText() and
        // messages.last() to what this test itself raised.
        fake_->messages.clear();
    }
    qv::ScriptedServices* fake_ = nullptr;
};

TEST_F(LoginDialogs, LoginNeedsANameButNoPasswordAndEnterLogsInOnItsRelease) {
    Tfrm_login dialog;
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("登录"));
    // When no widget in the application holds focus, focusWidget() is null, so the check also
    // passes then.
    EXPECT_TRUE(dialog.edt_password->hasFocus() || QApplication::focusWidget() == nullptr);
    EXPECT_FALSE(dialog.edt_server->isVisible());

    // With an empty name the Online button raises the name-required box and leaves the dialog open
    // with its result unset.
    dialog.SetLoginName(QString());
    dialog.btn_online->click();
    EXPECT_EQ(fake_->lastText(), QStringLiteral("请输入用户名!"));
    EXPECT_EQ(fake_->messages.last().caption, QStringLiteral("信息!"));
    EXPECT_TRUE(dialog.isVisible());

    // A name that is not in the list is taken as typed.
    dialog.edt_name->Items()->Add(QStringLiteral("admin"));
    dialog.SetLoginName(QStringLiteral("newcomer"));
    // The release of an Enter pressed elsewhere (the box of a failed login
    // closes on the press) does not log in.
    QTest::keyRelease(dialog.edt_password, Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    // A result of 0 means the dialog was neither accepted nor rejected yet.
    EXPECT_EQ(dialog.result(), 0);
    QTest::keyPress(dialog.edt_password, Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible()); // the press alone does nothing
    // Only a release that follows a press in the password box accepts; the name comes back as
    // typed even though it is not in the list, and with no password typed and the server box
    // hidden both read back empty.
    QTest::keyRelease(dialog.edt_password, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    EXPECT_EQ(dialog.GetLoginName(), QStringLiteral("newcomer"));
    EXPECT_EQ(dialog.GetPassword(), QString());
    EXPECT_EQ(dialog.GetServer(), QString());
}

// The password is checked against what the cipher can hold before the login is accepted: Hangul
// text is refused with kPasswordNotEncipherable and leaves the result 0, while Chinese mixed with
// ASCII is accepted.
TEST_F(LoginDialogs, APasswordTheCipherCannotKeepIsRefusedBeforeTheLogin) {
    Tfrm_login dialog;
    dialog.show();
    dialog.SetLoginName(QStringLiteral("admin"));
    dialog.edt_password->setText(QStringLiteral("한국어"));
    dialog.btn_online->click();
    EXPECT_EQ(fake_->lastText(), QString::fromUtf8(kPasswordNotEncipherable));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), 0);
    dialog.edt_password->setText(QStringLiteral("中文abc"));
    dialog.btn_online->click();
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
}

// Alt+F4 leaves the dialog shown, while Escape and the Cancel button both reject; the inner block
// destroys the first dialog before the second is built.
TEST_F(LoginDialogs, EscapeAndExitLeaveTheLoginAltF4DoesNot) {
    {
        Tfrm_login dialog;
        dialog.show();
        QTest::keyClick(dialog.edt_password, Qt::Key_F4, Qt::AltModifier);
        EXPECT_TRUE(dialog.isVisible());
        QTest::keyClick(&dialog, Qt::Key_Escape);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), int(QDialog::Rejected));
    }
    Tfrm_login dialog;
    dialog.show();
    dialog.btn_Cancel->click();
    EXPECT_EQ(dialog.result(), int(QDialog::Rejected));
}

TEST_F(LoginDialogs, LockScreenOpensOnlyForTheExactPassword) {
    struct Case {
        const char* kept;
        const char* typed;
        bool unlocks;
    };
    // The typed entry is trimmed and the kept one is compared as it is, so " pw " typed against a
    // kept " pw " becomes "pw" and fails; an empty entry against an empty kept password opens.
    const Case cases[] = {
        {"secret", "secret", true},   {"secret", "  secret ", true}, // the entry is trimmed
        {" pw ", " pw ", false},      // the kept password is not
        {"secret", "SECRET", false},  {"", "", true},
    };
    for (const Case& c : cases) {
        // Failures are labelled with the typed text so the failing row can be told apart.
        SCOPED_TRACE(c.typed);
        // Cleared per row so the isEmpty check on an unlocking row sees only its own messages.
        fake_->messages.clear();
        Tfrm_lockscreen screen(QString::fromUtf8(c.kept));
        screen.show();
        screen.edt_password->SetValue(QString::fromUtf8(c.typed));
        screen.btn_unlock->click();
        // A right password hides the screen; a wrong one keeps it shown and raises a box whose
        // caption has no exclamation mark, unlike the login dialog's.
        EXPECT_EQ(screen.isVisible(), !c.unlocks);
        if (!c.unlocks) {
            EXPECT_EQ(fake_->lastText(), QStringLiteral("密码错误!"));
            EXPECT_EQ(fake_->messages.last().caption, QStringLiteral("信息"));
        } else {
            EXPECT_TRUE(fake_->messages.isEmpty());
        }
    }
}

// The lock screen ignores Escape, refuses close() by returning false, and has no close-button hint
// in its window flags.
TEST_F(LoginDialogs, LockScreenCannotBeClosedOrEscaped) {
    Tfrm_lockscreen screen(QStringLiteral("pw"));
    screen.show();
    QTest::keyClick(&screen, Qt::Key_Escape);
    EXPECT_TRUE(screen.isVisible());
    EXPECT_FALSE(screen.close());
    EXPECT_TRUE(screen.isVisible());
    EXPECT_FALSE(screen.windowFlags() & Qt::WindowCloseButtonHint);
}

// Enter in the password box runs the same check as the Unlock button: a wrong value raises the
// wrong-password box and keeps the screen, the right one hides it.
TEST_F(LoginDialogs, EnterInTheLockScreenUnlocksWithTheRightPassword) {
    Tfrm_lockscreen screen(QStringLiteral("pw"));
    screen.show();
    screen.edt_password->setFocus();
    screen.edt_password->SetValue(QStringLiteral("bad"));
    QTest::keyClick(screen.edt_password, Qt::Key_Return);
    EXPECT_EQ(fake_->lastText(), QStringLiteral("密码错误!"));
    EXPECT_TRUE(screen.isVisible());
    screen.edt_password->SetValue(QStringLiteral("pw"));
    QTest::keyClick(screen.edt_password, Qt::Key_Return);
    EXPECT_FALSE(screen.isVisible());
}

} // namespace
