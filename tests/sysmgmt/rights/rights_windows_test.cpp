// The rights window and the password window driven as an operator would, on
// both databases.
#include "rights_fixture.h"

#include "controls/QvPublishedEdits.h"
#include "core/utl_public.h"
#include "sysmgmt/rights/sm_opr_subsystem_mtn_frm.h"
#include "sysmgmt/rights/sm_password_mtn_frm.h"

#include <QApplication>
#include <QPushButton>
#include <QKeyEvent>
#include <QTest>
#include <set>

using namespace rtest;

namespace {

// The exact message the rights window must show when a check box is clicked and the operator
// record cannot be found by key; it is compared whole, so a wording change in the window must be
// copied here.
const QString kNoOperator =
    QStringLiteral("按照主键进行[人员(sm_opr)]的记录定位时，未定位到记录，可能记录已被别人删除!");

} // namespace

// Each test starts with operator "zhang" and a four-node tree: two top nodes, the first holding
// two children. Grants read back from sm_opr_subsystem are then compared with the boxes the tree
// shows checked.
class RightsWindowTest : public RightsTest {
protected:
    void SetUp() override {
        RightsTest::SetUp();
        // A skipped base setup leaves no database to add rows to, so rows are added only when the
        // test will run.
        if (IsSkipped()) return;
        opr = addOperator(QStringLiteral("zhang"));
        // A parent of 0 makes a top-level node; the returned id of group becomes the parent of
        // contract and fee.
        group = addNode(0, QStringLiteral("合同管理"));
        contract = addNode(group, QStringLiteral("合同设置"));
        fee = addNode(group, QStringLiteral("合同费用"));
        system = addNode(0, QStringLiteral("系统管理"));
    }

    // The environment and operator are set before Init so that Init works with them; processEvents
    // lets the events queued by show run before the test clicks.
    std::unique_ptr<Tfrm_sm_opr_subsystem_mtn> open(int operatorRid) {
        auto w = std::make_unique<Tfrm_sm_opr_subsystem_mtn>();
        w->GlobalParamstr = env();
        w->SetOperator(operatorRid);
        w->Init();
        w->show();
        QCoreApplication::processEvents();
        return w;
    }
    // Reads the grants straight from the table, apart from the window, so a test can tell what is
    // stored from what is shown.
    std::set<int> held(int operatorRid) {
        std::set<int> out;
        const qv::RecordSetPtr rs =
            query(QStringLiteral("select subsystemid from sm_opr_subsystem where opr=:o"), {{"o", operatorRid}});
        for (rs->first(); !rs->eof(); rs->next())
            out.insert(rs->value(0).toInt());
        return out;
    }
    // A linear search over every tree item by id; it returns nullptr when no item matches, which
    // clickBox asserts against.
    static TQvTreeNode* nodeOf(Tfrm_sm_opr_subsystem_mtn& w, int id) {
        TQvTreeNodes* items = w.tree_subsystem->Items();
        for (int i = 0; i < items->GetCount(); ++i)
            if (items->Item(i)->GetID() == id) return items->Item(i);
        return nullptr;
    }
    // Only items whose state index is csChecked are collected; any other state is left out.
    static std::set<int> shownChecked(Tfrm_sm_opr_subsystem_mtn& w) {
        std::set<int> out;
        TQvTreeNodes* items = w.tree_subsystem->Items();
        for (int i = 0; i < items->GetCount(); ++i)
            if (items->Item(i)->GetStateIndex() == csChecked) out.insert(items->Item(i)->GetID());
        return out;
    }
    // A mouse click on the node's check box, as the operator makes it.
    static void clickBox(Tfrm_sm_opr_subsystem_mtn& w, int id) {
        TQvTreeNode* node = nodeOf(w, id);
        ASSERT_NE(node, nullptr);
        // The rect is used as a point in viewport coordinates. An empty rect means there is no box
        // to hit, so the test stops rather than click nothing.
        const QRect box = w.tree_subsystem->StateIconRect(node);
        ASSERT_FALSE(box.isEmpty());
        QTest::mouseClick(w.tree_subsystem->viewport(), Qt::LeftButton, {}, box.center());
        QCoreApplication::processEvents();
    }

    // Node and operator ids from SetUp; all stay 0 until then.
    int opr = 0, group = 0, contract = 0, fee = 0, system = 0;
};
// Runs every TEST_P of this fixture once per database.
QVTEST_ON_BOTH_DATABASES(RightsWindowTest);

// Only the child is granted, yet opening checks its group as well and stores that grant, with no
// message shown.
TEST_P(RightsWindowTest, OpeningShowsTheRightsAndGrantsTheirMissingGroups) {
    grant(opr, contract);
    qv::ScopedScriptedServices scripted;
    auto w = open(opr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("人员 - 子系统维护"));
    EXPECT_EQ(w->tree_subsystem->Items()->GetCount(), 4);
    EXPECT_EQ(nodeOf(*w, contract)->GetParent(), nodeOf(*w, group));
    EXPECT_EQ(shownChecked(*w), (std::set<int>{group, contract}));
    EXPECT_EQ(held(opr), (std::set<int>{group, contract}));
    EXPECT_TRUE(scripted->messages.isEmpty());
}

// Each click writes at once. Checking fee stores it with its group; unchecking the group removes
// both; checking the group again grants it and both children; unchecking contract removes contract
// alone.
TEST_P(RightsWindowTest, ClicksGrantAndRevokeAtOnce) {
    qv::ScopedScriptedServices scripted;
    auto w = open(opr);
    clickBox(*w, fee);
    EXPECT_EQ(held(opr), (std::set<int>{group, fee}));
    EXPECT_EQ(shownChecked(*w), (std::set<int>{group, fee}));

    clickBox(*w, group);
    EXPECT_TRUE(held(opr).empty()) << "unchecking the group revokes it and its checked children";
    clickBox(*w, group);
    EXPECT_EQ(held(opr), (std::set<int>{group, contract, fee}));
    clickBox(*w, contract);
    EXPECT_EQ(held(opr), (std::set<int>{group, fee}));
    EXPECT_EQ(shownChecked(*w), held(opr));
    EXPECT_TRUE(scripted->messages.isEmpty());

    // The next opening shows what is held.
    auto again = open(opr);
    EXPECT_EQ(shownChecked(*again), (std::set<int>{group, fee}));
}

// With operator 0 the click is refused with one message, the box stays unchecked and no row is
// written.
TEST_P(RightsWindowTest, WithoutAnOperatorACheckSaysSoOnceAndStaysUnchecked) {
    qv::ScopedScriptedServices scripted;
    auto w = open(0);
    clickBox(*w, group);
    ASSERT_EQ(scripted->messages.size(), 1);
    EXPECT_EQ(scripted->lastText(), kNoOperator);
    EXPECT_TRUE(shownChecked(*w).empty());
    EXPECT_EQ(count(QStringLiteral("sm_opr_subsystem")), 0);
}

// Deleting the operator after the window opened makes the first grant fail. The box then shows the
// stored state, unchecked, and no child grant is tried, so there is one message and no rows.
TEST_P(RightsWindowTest, AFailedWriteShowsTheRealStateAndStopsTheWalk) {
    qv::ScopedScriptedServices scripted;
    auto w = open(opr);
    w->show();
    // The operator goes while the window is open: the first grant fails.
    exec(QStringLiteral("delete from sm_opr where rid=:r"), {{"r", opr}});
    clickBox(*w, group);
    EXPECT_EQ(scripted->messages.size(), 1);
    EXPECT_TRUE(shownChecked(*w).empty());
    EXPECT_EQ(count(QStringLiteral("sm_opr_subsystem")), 0);
}

// zhang's stored password is the cipher of the old password; login replays the login call with a
// typed password to see which one the database now accepts.
class PasswordWindowTest : public RightsTest {
protected:
    void SetUp() override {
        RightsTest::SetUp();
        if (IsSkipped()) return;
        zhang = addOperator(QStringLiteral("zhang"), EncryptString(QStringLiteral("旧口令")));
    }
    // The call itself must return 1; the returned code is 0 when the typed password was accepted.
    int login(const QString& typed) {
        TQvParameters b;
        b.SetParam(QStringLiteral("LoginName"), QStringLiteral("zhang"));
        b.SetParam(QStringLiteral("passwd"), EncryptString(typed));
        b.SetParam(QStringLiteral("wid"), 0);
        Out o;
        EXPECT_EQ(sm_opr_login(env(), b.GetData(), o.code, o.msg, o.result), 1);
        return o.code;
    }
    // Typed key by key; the test library's key clicks take Latin-1 only.
    static void type(TQvEdit* edit, const QString& text) {
        // The field is emptied by select-all and Delete before typing, so each call replaces the
        // field's text rather than adding to it.
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(edit, &press);
        }
    }
    int zhang = 0;
};
QVTEST_ON_BOTH_DATABASES(PasswordWindowTest);

// Three submits on one window. Mismatched repeats are refused before anything is sent, with focus
// back on the new password. A wrong old password keeps the window open. The right one changes the
// password and closes the window. alive turns null if the window is destroyed, so the final delete
// goes through it.
TEST_P(PasswordWindowTest, ChangesThePasswordOnlyWithTheOldOneAndTheSameRepetition) {
    qv::ScopedScriptedServices scripted;
    auto* w = new Tfrm_sm_password_mtn;
    QPointer<Tfrm_sm_password_mtn> alive(w);
    w->GlobalParamstr = env({{QStringLiteral("Opr"), zhang}});
    w->Init();
    w->show();
    QApplication::setActiveWindow(w);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("修改密码"));
    EXPECT_EQ(w->edt_newps->echoMode(), QLineEdit::Password);

    type(w->edt_oldps, QStringLiteral("旧口令"));
    type(w->edt_newps, QStringLiteral("Abc"));
    type(w->edt_Renewps, QStringLiteral("abc"));
    QTest::mouseClick(w->btn_ok, Qt::LeftButton);
    EXPECT_EQ(scripted->lastText(), QStringLiteral("两次新密码输入不一致,请重新输入新密码"));
    EXPECT_EQ(QApplication::focusWidget(), w->edt_newps);
    EXPECT_EQ(login(QStringLiteral("旧口令")), 0) << "nothing was sent";

    type(w->edt_oldps, QStringLiteral("错的"));
    type(w->edt_Renewps, QStringLiteral("Abc"));
    QTest::mouseClick(w->btn_ok, Qt::LeftButton);
    EXPECT_EQ(scripted->lastText(), QStringLiteral("输入的旧密码不对,请重新输入!"));
    ASSERT_TRUE(alive);
    EXPECT_TRUE(w->isVisible());

    type(w->edt_oldps, QStringLiteral("旧口令"));
    QTest::mouseClick(w->btn_ok, Qt::LeftButton);
    EXPECT_EQ(scripted->lastText(), QStringLiteral("密码修改成功"));
    EXPECT_TRUE(!alive || !w->isVisible()) << "the window closes";
    EXPECT_EQ(login(QStringLiteral("Abc")), 0);
    EXPECT_NE(login(QStringLiteral("旧口令")), 0);
    delete alive.data();
}

// The cipher takes the GBK form, where a character GBK lacks becomes "?":
// such a password would open the login of "???" and be opened by it.
TEST_P(PasswordWindowTest, APasswordWithCharactersTheCipherCannotKeepIsRefused) {
    qv::ScopedScriptedServices scripted;
    Tfrm_sm_password_mtn w;
    w.GlobalParamstr = env({{QStringLiteral("Opr"), zhang}});
    w.show();
    QApplication::setActiveWindow(&w);
    for (const QString& refused : {QStringLiteral("한국어"), QStringLiteral("ä1")}) {
        SCOPED_TRACE(refused.toStdString());
        type(w.edt_oldps, QStringLiteral("旧口令"));
        type(w.edt_newps, refused);
        type(w.edt_Renewps, refused);
        QTest::mouseClick(w.btn_ok, Qt::LeftButton);
        EXPECT_EQ(scripted->lastText(), QString::fromUtf8(kPasswordNotEncipherable));
        EXPECT_EQ(QApplication::focusWidget(), w.edt_newps);
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(login(QStringLiteral("旧口令")), 0) << "nothing was changed";
        EXPECT_NE(login(QStringLiteral("???")), 0);
    }
    // Chinese, Latin letters and the usual signs are kept apart as typed.
    type(w.edt_newps, QStringLiteral("密码Ab1!@#"));
    type(w.edt_Renewps, QStringLiteral("密码Ab1!@#"));
    QTest::mouseClick(w.btn_ok, Qt::LeftButton);
    EXPECT_EQ(scripted->lastText(), QStringLiteral("密码修改成功"));
    EXPECT_EQ(login(QStringLiteral("密码Ab1!@#")), 0);
}

// An empty new password and repeat pass every check, and afterwards an empty password logs in. A
// second window, given no environment, closes on Esc.
TEST_P(PasswordWindowTest, AnEmptyNewPasswordIsAcceptedAndEscLeaves) {
    qv::ScopedScriptedServices scripted;
    Tfrm_sm_password_mtn w;
    w.GlobalParamstr = env({{QStringLiteral("Opr"), zhang}});
    w.show();
    type(w.edt_oldps, QStringLiteral("旧口令"));
    w.btn_okClick();
    EXPECT_EQ(scripted->lastText(), QStringLiteral("密码修改成功"));
    EXPECT_EQ(login(QString()), 0);

    Tfrm_sm_password_mtn other;
    other.show();
    QTest::keyClick(&other, Qt::Key_Escape);
    EXPECT_FALSE(other.isVisible());
}
