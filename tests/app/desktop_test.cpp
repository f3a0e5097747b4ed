// The main window after a login on a copy of the shipped database: the tree
// and the menus of the granted programs, opening by job name with and
// without the rights check, the commands.
#include "tests/app/probe_form.h"
#include "tests/app/startup_fixture.h"
#include "tests/support/modal.h"

#include "app/Desktop.h"
#include "app/login_frm.h"
#include "app/newmsg_note.h"
#include "contract/pact/pact_details.h"
#include "controls/DBTreeView.h"
#include "controls/QvCheckBoxTreeView.h"
#include "controls/QvListView.h"
#include "controls/QvMenus.h"
#include "controls/QvPublishedEdits.h"
#include "core/files/desktop_settings.h"
#include "core/records/recordset.h"
#include "core/sql/connstr.h"
#include "core/sql/dpo_connect.h"
#include "core/sql/sqlexec.h"
#include "core/ui/pgmregistry.h"
#include "grid/dbgridqvdata.h"
#include "sysmgmt/office/eventnotify_mtn_frm.h"
#include "sysmgmt/office/office_windows.h"
#include "sysmgmt/office/sm_events_notify.h"

#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QToolButton>

namespace {

using qvtest::ProbeForm;

// Fixture for the main window's tests: each test swaps chosen window classes for ProbeForm, logs
// in, then drives the desktop through buttons, menus, the tree and OpenProgram, and reads the
// outcome from MDI counts, ProbeForm::log and the recorded message boxes.
class DesktopTest : public qvtest::StartupTest {
protected:
    // ProbeForm's log, closeWith and throwInInit are static, so every test starts from a clean
    // log, no automatic close and no failing Init; otherwise one test's entries would spoil
    // another's exact EXPECT_EQ on the log.
    void SetUp() override {
        StartupTest::SetUp();
        ProbeForm::log.clear();
        ProbeForm::closeWith = mrNone;
        ProbeForm::throwInInit = false;
    }
    void TearDown() override {
        // Registering each probed name with an empty factory drops the probe, so a later test does
        // not open ProbeForm where it expects the real window or none at all.
        for (const QString& name : registered_) qv::RegisterProgramWindow(name, {});
        // The program run, with its main window, is ended here, before the base fixture's own
        // tear-down runs.
        run_.reset();
        StartupTest::TearDown();
    }

    // Later openings of className build a ProbeForm, which records Init, AfterShow and FormDestroy
    // in its log; the name is kept so TearDown can undo the registration.
    void probe(const QString& className) {
        qv::RegisterProgramWindow<ProbeForm>(className);
        registered_ << className;
    }

    // Logs "admin" in and gives the main window.
    Tfrm_DeskTop* login() {
        // Each call builds a new run, so calling login twice in one test replaces the earlier run.
        run_ = std::make_unique<TProgramRun>(setup());
        // The queued answer fills the login form with "admin" and an empty password; the lock test
        // relies on that empty password to unlock.
        answers << qvtest::LoginAnswer{QStringLiteral("admin"), QString()};
        if (!run_->Start()) return nullptr;
        // Boxes shown during start-up are dropped, so a test sees only those its own actions
        // cause.
        fake_->messages.clear();
        return run_->MainWindow();
    }

    // Edits the copied database file directly, beside the running program, so rights can be taken
    // away after the login.
    void sql(const QString& statement) {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("desktopsql"));
            db.setDatabaseName(program_ + QStringLiteral("/Console/inidb/qvipact.db"));
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec(statement));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("desktopsql"));
    }

    static QStringList menuBarCaptions(Tfrm_DeskTop* w) {
        QStringList captions;
        for (QAction* a : w->menuBar()->actions()) captions << a->text();
        return captions;
    }

    // Walks the captions one level at a time; once a step is not found, item stays nullptr through
    // the remaining steps instead of being dereferenced. Example: entry(sys, {"修改密码"}) is
    // sys->Find("修改密码").
    static TQvMenuItem* entry(TQvMenuItem* item, const QStringList& path) {
        for (const QString& p : path) {
            item = item ? item->Find(p) : nullptr;
        }
        return item;
    }

    static TQvTreeNode* node(Tfrm_DeskTop* w, const QString& text) {
        // The search is exact and covers every level; with duplicate texts the first match is
        // taken.
        const auto found = w->tv_role->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : static_cast<TQvTreeNode*>(found.first());
    }

    int mdiCount(Tfrm_DeskTop* w) { return int(w->MdiArea()->subWindowList().size()); }

    // Class names probed by the running test, undone in TearDown.
    QStringList registered_;
    // Held by the fixture so the main window outlives the login helper; it is reset in TearDown or
    // by a test that needs a second start.
    std::unique_ptr<TProgramRun> run_;
};

TEST_F(DesktopTest, TreeAndMenusShowTheGrantedProgramsBeforeTheWindowAndHelpMenus) {
    Tfrm_DeskTop* w = login();
    ASSERT_NE(w, nullptr);
    // Six program menus come first, then Window and Help; ProgramMenus.value(5) below is therefore
    // the sixth, and value gives nullptr rather than failing if there are fewer.
    EXPECT_EQ(menuBarCaptions(w),
              (QStringList{QStringLiteral("合同管理"), QStringLiteral("基础资料"), QStringLiteral("统计报表"),
                           QStringLiteral("办公管理"), QStringLiteral("系统设置"), QStringLiteral("系统管理"),
                           QStringLiteral("窗体(&W)"), QStringLiteral("帮助(&H)")}));
    TQvMenuItem* sys = w->ProgramMenus.value(5);
    ASSERT_NE(sys, nullptr);
    TQvMenuItem* password = entry(sys, {QStringLiteral("修改密码")});
    ASSERT_NE(password, nullptr);
    EXPECT_EQ(password->JobName(), QStringLiteral("frm_sm_password_mtn"));

    TQvTreeNode* root = static_cast<TQvTreeNode*>(w->tv_role->topLevelItem(0));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->text(0), QStringLiteral("功能导航"));
    // The root node has one child for each of the six program menus shown on the bar.
    EXPECT_EQ(root->childCount(), 6);
    ASSERT_NE(node(w, QStringLiteral("修改密码")), nullptr);
    EXPECT_EQ(node(w, QStringLiteral("修改密码"))->JobName, QStringLiteral("frm_sm_password_mtn"));
    // Status-bar panels 2 and 4 show the operator and the ready state after the login.
    EXPECT_EQ(w->stb_state[2]->text(), QStringLiteral("操作员:系统管理员"));
    EXPECT_EQ(w->stb_state[4]->text(), QStringLiteral("就绪."));
}

TEST_F(DesktopTest, MenuAndTreeOpenWithoutRightsCheckAndAnOpenWindowComesToTheFront) {
    probe(QStringLiteral("Tfrm_sm_password_mtn"));
    Tfrm_DeskTop* w = login();
    ASSERT_NE(w, nullptr);
    // All grants are removed only after the login, so the menu and tree already exist; opening
    // still succeeds, which shows these paths do no rights check.
    sql(QStringLiteral("delete from sm_opr_subsystem"));

    entry(w->ProgramMenus.value(5), {QStringLiteral("修改密码")})->trigger();
    ASSERT_EQ(mdiCount(w), 1);
    EXPECT_TRUE(fake_->messages.isEmpty());
    // The log holds the caption and an empty job code from Init, then AfterShow while the window
    // is visible inside the MDI area.
    EXPECT_EQ(ProbeForm::log, (QStringList{QStringLiteral("Init:修改密码:1:"), QStringLiteral("AfterShow:visible:mdi")}));
    QMdiSubWindow* sub = w->MdiArea()->subWindowList().first();
    sub->showMinimized();

    // The tree's double-click on the same program brings the minimised window back.
    w->sb_shortmsgClick();
    TQvTreeNode* n = node(w, QStringLiteral("修改密码"));
    ASSERT_NE(n, nullptr);
    w->tv_role->scrollToItem(n);
    const QPoint at = w->tv_role->visualItemRect(n).center();
    // A single click first selects the node, then the double-click opens it; the log still holding
    // two entries shows no second Init ran.
    QTest::mouseClick(w->tv_role->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(w->tv_role->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(mdiCount(w), 1);
    EXPECT_FALSE(sub->isMinimized());
    EXPECT_EQ(w->MdiArea()->activeSubWindow(), sub);
    EXPECT_EQ(ProbeForm::log.size(), 2);

    // Once closed, Enter on the node opens it again, with no job code.
    sub->close();
    // Closing posts deferred deletions; a second pass handles any deletion posted during the
    // first, so the MDI count can reach zero before the next assertion.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(mdiCount(w), 0);
    w->tv_role->SetSelection(n);
    QTest::keyClick(w->tv_role, Qt::Key_Return);
    EXPECT_EQ(mdiCount(w), 1);
    EXPECT_TRUE(fake_->messages.isEmpty());
}

// Toolbar buttons check rights: with all grants gone, person and settlement are refused, the fee
// button still opens, and the statement of account also skips the check, so with no window
// registered for it the box reports it unregistered instead of refusing it.
TEST_F(DesktopTest, ToolbarButtonsCheckRightsExceptFeesAndTheStatementOfAccount) {
    probe(QStringLiteral("Tfrm_ht_pactfee_mtn"));
    probe(QStringLiteral("Tfrm_ht_company_mtn"));
    Tfrm_DeskTop* w = login();
    ASSERT_NE(w, nullptr);
    // With the right, the counterparty window opens after the check.
    w->Button(QStringLiteral("btn_company"))->click();
    EXPECT_EQ(mdiCount(w), 1);
    EXPECT_TRUE(fake_->messages.isEmpty());

    sql(QStringLiteral("delete from sm_opr_subsystem"));
    struct Case {
        const char* button;
        // An empty message means the window must open with no box; otherwise exactly that one box
        // must appear under the caption 信息! and nothing opens.
        QString message; // empty: the window opens
    };
    const Case cases[] = {
        {"btn_person", QStringLiteral("对不起，您没有:[人员(销售员)设置] 权限!")},
        {"btn_exchange", QStringLiteral("对不起，您没有:[合同结算表] 权限!")},
        {"btn_pactfee", QString()},
        {"btn_billandar", QStringLiteral("[往来对账及催款] 功能未注册!")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        fake_->messages.clear();
        const int before = mdiCount(w);
        // Each case compares against the count just before its click, so windows opened by earlier
        // cases do not matter.
        w->Button(QString::fromLatin1(c.button))->click();
        if (c.message.isEmpty()) {
            EXPECT_TRUE(fake_->messages.isEmpty());
            EXPECT_EQ(mdiCount(w), before + 1);
        } else {
            ASSERT_EQ(texts(), QStringList{c.message});
            EXPECT_EQ(fake_->messages[0].caption, QStringLiteral("信息!"));
            EXPECT_EQ(mdiCount(w), before);
        }
    }
}

// The fee window opened for one contract and then, still open, for another:
// the open window only comes back to the front, with its contract and its rows.
TEST_F(DesktopTest, AnOpenFeeWindowKeepsItsContractWhenAskedForAnother) {
    // The real fee window is registered, not a probe, because the test reads its grid rows; the
    // name is still recorded for TearDown.
    qv::RegisterProgramWindow<Tfrm_ht_pactfee_mtn>(QStringLiteral("Tfrm_ht_pactfee_mtn"));
    registered_ << QStringLiteral("Tfrm_ht_pactfee_mtn");
    Tfrm_DeskTop* w = login();
    ASSERT_NE(w, nullptr);
    // Two contracts, each with one fee row whose keys all equal the contract's number, so job code
    // "1" selects only 运费 and "2" would select only 保险.
    sql(QStringLiteral("insert into ht_pact (rid, orderno, vocno) values (1, 1, 'P1'), (2, 2, 'P2')"));
    sql(QStringLiteral("insert into ht_pactfee (rid, orderno, vocno, relapar, hname) values "
                       "(1, 1, 1, 0, '运费'), (2, 2, 2, 0, '保险')"));
    // Reads the hname column, named ht_pactfee_hname in the grid's recordset, row by row from
    // first to eof.
    const auto fees = [](TQvForm* form) {
        QStringList out;
        const qv::RecordSetPtr rs = static_cast<TQvListWindow*>(form)->Grid()->GetRecordset();
        for (rs->first(); !rs->eof(); rs->next()) out << rs->value(QStringLiteral("ht_pactfee_hname")).toString();
        return out;
    };
    // The job code "1" is passed in the fourth argument; false opens it inside the MDI area, as
    // the modal test below shows true does not.
    TQvForm* first = w->OpenProgram(QStringLiteral("合同费用"), QStringLiteral("frm_ht_pactfee_mtn"), QVariant(),
                                    QStringLiteral("1"), false, true);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(fees(first), QStringList{QStringLiteral("运费")});
    QMdiSubWindow* sub = w->MdiArea()->subWindowList().first();
    sub->showMinimized();

    // With the window already open, the call returns nullptr and only restores and activates it;
    // its JobCode stays "1" and its rows stay the first contract's.
    EXPECT_EQ(w->OpenProgram(QStringLiteral("合同费用"), QStringLiteral("frm_ht_pactfee_mtn"), QVariant(),
                             QStringLiteral("2"), false, true),
              nullptr);
    EXPECT_EQ(mdiCount(w), 1);
    EXPECT_FALSE(sub->isMinimized());
    EXPECT_EQ(w->MdiArea()->activeSubWindow(), sub);
    EXPECT_EQ(static_cast<TQvListWindow*>(first)->FixedParams.GetParam(QStringLiteral("JobCode")).toString(),
              QStringLiteral("1"));
    EXPECT_EQ(fees(first), QStringList{QStringLiteral("运费")});
    EXPECT_TRUE(fake_->messages.isEmpty());
}

// The contract window greets at the login only an operator who holds its
// right; one without it meets no refusal for a window he never asked for.
TEST_F(DesktopTest, TheContractWindowOpensAtTheLoginOnlyWithItsRight) {
    probe(QStringLiteral("Tfrm_ht_pact_mtn"));
    // EXPECT is used, not ASSERT, because ASSERT can only return from a void function and this
    // lambda returns the window.
    const auto start = [&] {
        run_ = std::make_unique<TProgramRun>(setup());
        answers << qvtest::LoginAnswer{QStringLiteral("admin"), QString()};
        EXPECT_TRUE(run_->Start());
        return run_->MainWindow();
    };
    Tfrm_DeskTop* w = start();
    ASSERT_NE(w, nullptr);
    // With the right, the contract window is open right after the login and no box was shown.
    EXPECT_EQ(mdiCount(w), 1);
    EXPECT_TRUE(texts().isEmpty());
    // The first run ends before the grants change, so the second start reads the reduced rights.
    run_.reset();

    // Without the contract program's right, other programs still granted.
    sql(QStringLiteral("delete from sm_opr_subsystem where subsystemid in (select subsystemid from "
                       "sm_subsystem_pgm where pgmid in (select rid from sm_pgm where jobname='frm_ht_pact_mtn'))"));
    fake_->messages.clear();
    w = start();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(mdiCount(w), 0);
    EXPECT_TRUE(texts().isEmpty()) << texts().join(u'|').toStdString();
    EXPECT_GT(w->ProgramMenus.size(), 0);
    // Asked for, it is refused as before.
    w->Button(QStringLiteral("btn_pact"))->click();
    // The same window asked for from the toolbar is still refused.
    EXPECT_EQ(texts(), QStringList{QStringLiteral("对不起，您没有:[(销售/采购)合同设置] 权限!")});
    EXPECT_EQ(mdiCount(w), 0);
}

TEST_F(DesktopTest, AnOperatorWithoutProgramsSeesTheEmptyTreeAndNoRefusal) {
    // Grants are removed before the run starts, so the login itself builds the menus from no
    // programs.
    sql(QStringLiteral("delete from sm_opr_subsystem"));
    run_ = std::make_unique<TProgramRun>(setup());
    answers << qvtest::LoginAnswer{QStringLiteral("admin"), QString()};
    ASSERT_TRUE(run_->Start());
    Tfrm_DeskTop* w = run_->MainWindow();
    // Only the Window and Help menus remain, and the tree holds a single childless root asking for
    // the administrator's grant.
    EXPECT_EQ(menuBarCaptions(w), (QStringList{QStringLiteral("窗体(&W)"), QStringLiteral("帮助(&H)")}));
    ASSERT_EQ(w->tv_role->topLevelItemCount(), 1);
    EXPECT_EQ(w->tv_role->topLevelItem(0)->text(0), QStringLiteral("请系统管理员授权"));
    EXPECT_EQ(w->tv_role->topLevelItem(0)->childCount(), 0);
    EXPECT_TRUE(texts().isEmpty()) << texts().join(u'|').toStdString();
    EXPECT_EQ(mdiCount(w), 0);
}

TEST_F(DesktopTest, SubMenusFollowTheNamePathsOfTheRows) {
    Tfrm_DeskTop* w = login();
    ASSERT_NE(w, nullptr);
    // A hand-built recordset with the fields BuildMainMenu reads, so the menu's handling of name
    // paths can be tested without the database.
    const qv::FieldDefs fields{{QStringLiteral("rid"), qv::FieldKind::Integer},
                               {QStringLiteral("pid"), qv::FieldKind::Integer},
                               {QStringLiteral("orderno"), qv::FieldKind::Integer},
                               {QStringLiteral("name"), qv::FieldKind::Text, 100},
                               {QStringLiteral("Code"), qv::FieldKind::Text, 20},
                               {QStringLiteral("Descr"), qv::FieldKind::Text, 100},
                               {QStringLiteral("helpfile"), qv::FieldKind::Text, 100},
                               {QStringLiteral("JobName"), qv::FieldKind::Text, 100}};
    const qv::RecordSetPtr rows = qv::RecordSet::create(fields);
    // Each row's orderno equals its rid, and Descr is its name followed by 说明, so the hint checked
    // below can be traced back to the row.
    auto add = [&](int rid, int pid, const QString& name, const QString& job, const QString& code = QString()) {
        rows->append();
        rows->setValue(QStringLiteral("rid"), rid);
        rows->setValue(QStringLiteral("pid"), pid);
        rows->setValue(QStringLiteral("orderno"), rid);
        rows->setValue(QStringLiteral("name"), name);
        rows->setValue(QStringLiteral("Code"), code);
        rows->setValue(QStringLiteral("Descr"), QString(name + QStringLiteral("说明")));
        rows->setValue(QStringLiteral("helpfile"), QString());
        rows->setValue(QStringLiteral("JobName"), job);
        rows->post();
    };
    // Rows with pid 0 become bar menus; a "-" name becomes a separator, so ProgramMenus holds 工具
    // and a separator.
    add(1, 0, QStringLiteral("工具"), QString());
    add(2, 0, QStringLiteral("-"), QString());
    // A backslash splits the name into a submenu path: 报表 becomes a submenu and 月报 its item; a
    // leading "-" on the last step, as in "-年报", puts a separator before the item.
    add(10, 1, QStringLiteral("报表\\月报"), QStringLiteral("frm_month"), QStringLiteral("M"));
    add(11, 1, QStringLiteral("报表\\-年报"), QStringLiteral("frm_year"));
    // Of row 1's children only the 报表 path shows: the expected counts leave no place for 时间, the
    // row that names itself as parent, the repeated 报表\月报 or the child of a leaf item.
    add(12, 1, QStringLiteral("时间"), QStringLiteral("frmSysTime"));
    add(1, 1, QStringLiteral("自己"), QStringLiteral("frm_self"));
    add(13, 1, QStringLiteral("报表\\月报"), QStringLiteral("frm_again"));
    add(20, 10, QStringLiteral("深处"), QStringLiteral("frm_deep"));
    w->BuildMainMenu(rows);

    ASSERT_EQ(w->ProgramMenus.size(), 2);
    EXPECT_TRUE(w->ProgramMenus[1]->isSeparator());
    TQvMenuItem* tools = w->ProgramMenus[0];
    ASSERT_EQ(tools->Count(), 1);
    TQvMenuItem* reports = tools->Items(0);
    EXPECT_EQ(reports->Caption(), QStringLiteral("报表"));
    QStringList captions;
    for (int i = 0; i < reports->Count(); ++i) captions << reports->Items(i)->Caption();
    EXPECT_EQ(captions, (QStringList{QStringLiteral("月报"), QStringLiteral("-"), QStringLiteral("年报")}));
    EXPECT_EQ(reports->Items(0)->JobName(), QStringLiteral("frm_month"));
    EXPECT_EQ(reports->Items(0)->Code(), QStringLiteral("M"));
    // The item's object name is the job name followed by the code, here frm_month plus M.
    EXPECT_EQ(reports->Items(0)->objectName(), QStringLiteral("frm_monthM"));
    EXPECT_EQ(reports->Items(0)->Hint(), QStringLiteral("报表\\月报说明"));
    // The first two bar entries are 工具 and the separator, then Window and Help.
    EXPECT_EQ(menuBarCaptions(w).mid(2), (QStringList{QStringLiteral("窗体(&W)"), QStringLiteral("帮助(&H)")}));

    // A caption with an accelerator in brackets opens with the text before "(".
    probe(QStringLiteral("Tfrm_month"));
    reports->Items(0)->SetCaption(QStringLiteral("月报(&M)"));
    reports->Items(0)->trigger();
    EXPECT_EQ(ProbeForm::log.value(0), QStringLiteral("Init:月报:1:M"));
}

TEST_F(DesktopTest, ModalOpeningRunsAfterShowFirstAndReturnsTheWindow) {
    probe(QStringLiteral("Tfrm_probe_dlg"));
    Tfrm_DeskTop* w = login();
    ASSERT_NE(w, nullptr);
    // closeWith makes the probe close itself with mrOk, so the modal run returns at once.
    ProbeForm::closeWith = mrOk;
    TQvParameters nav;
    // The JobCode in the passed parameters wins: Init receives N9, not the "ignored" argument.
    nav.SetParam(QStringLiteral("JobCode"), QStringLiteral("N9"));
    TQvForm* form = w->OpenProgram(QStringLiteral("对话"), QStringLiteral("frm_probe_dlg"), nav.GetData(),
                                   QStringLiteral("ignored"), true, true);
    ASSERT_NE(form, nullptr);
    // AfterShow runs while the modal window is still hidden and outside the MDI area, and no MDI
    // window is left afterwards.
    EXPECT_EQ(ProbeForm::log, (QStringList{QStringLiteral("Init:对话:1:N9"), QStringLiteral("AfterShow:hidden:own")}));
    EXPECT_EQ(mdiCount(w), 0);
    EXPECT_EQ(g_DeskTop->GlobalParams.GetParam(QStringLiteral("JobName")).toString(), QStringLiteral("frm_probe_dlg"));
}

TEST_F(DesktopTest, AWindowThatFailsToInitialiseIsReportedAndTheProgramGoesOn) {
    probe(QStringLiteral("Tfrm_ht_pactfee_mtn"));
    Tfrm_DeskTop* w = login();
    ASSERT_NE(w, nullptr);
    // With throwInInit set, the fee window fails during Init; exactly one critical box carries the
    // failure text.
    ProbeForm::throwInInit = true;
    w->Button(QStringLiteral("btn_pactfee"))->click();
    ASSERT_EQ(fake_->messages.size(), 1);
    EXPECT_EQ(fake_->messages[0].text, QStringLiteral("探针初始化失败"));
    EXPECT_EQ(fake_->messages[0].icon, qv::MsgIcon::Critical);
    EXPECT_TRUE(w->isVisible());
    // No half-made window stays behind, hidden where nobody can close it.
    EXPECT_TRUE(w->findChildren<TQvForm*>().isEmpty());
}

TEST_F(DesktopTest, CommandsOfTheWindow) {
    Tfrm_DeskTop* w = login();
    ASSERT_NE(w, nullptr);
    // The navigation pane opens at 250 and closes again.
    EXPECT_FALSE(w->ScrollBox1->isVisible());
    w->sb_shortmsgClick();
    EXPECT_EQ(w->ScrollBox1->width(), 250);
    w->sb_shortmsgClick();
    EXPECT_FALSE(w->ScrollBox1->isVisible());
    w->sb_shortmsgClick();
    w->SB_CloseClick();
    EXPECT_FALSE(w->ScrollBox1->isVisible());

    // The shipped help page opens; without it the box names the page sought.
    const QString index = program_ + QStringLiteral("/Help/index.html");
    const QString kept = index + QStringLiteral(".kept");
    // The help page is moved aside so the box must name the full path sought, then restored so the
    // page itself is opened.
    ASSERT_TRUE(QFile::rename(index, kept));
    w->N_HelpClick();
    EXPECT_EQ(texts(), QStringList{QStringLiteral("找不到帮助文件") + index});
    ASSERT_TRUE(QFile::rename(kept, index));
    w->N_HelpClick();
    ASSERT_FALSE(fake_->openedUrls.isEmpty());
    EXPECT_EQ(fake_->openedUrls.last(), QUrl::fromLocalFile(program_ + QStringLiteral("/Help/index.html")));
    w->Button(QStringLiteral("btn_site"))->click();
    // The site button opens the product's address through the same service that records opened
    // URLs.
    EXPECT_EQ(fake_->openedUrls.last(), QUrl(qv::productHttp()));
    EXPECT_FALSE(w->Button(QStringLiteral("btn_posaprice"))->isVisible());
}

// The statement of account carries its whole caption, in its title bar and
// in the window list of 窗体.
TEST_F(DesktopTest, TheStatementOfAccountKeepsItsWholeCaption) {
    probe(QStringLiteral("Tfrm_ht_billandar_rpt"));
    Tfrm_DeskTop* w = login();
    ASSERT_NE(w, nullptr);
    w->Button(QStringLiteral("btn_billandar"))->click();
    ASSERT_EQ(mdiCount(w), 1);
    EXPECT_EQ(w->MdiArea()->subWindowList().first()->windowTitle(), QStringLiteral("往来对账及催款"));
    // Emitting aboutToShow makes the Window menu rebuild its list; the checkable entries are the
    // open windows' titles.
    Q_EMIT w->M_Window->aboutToShow();
    QStringList listed;
    for (QAction* a : w->M_Window->actions())
        if (a->isCheckable()) listed << a->text();
    EXPECT_EQ(listed, QStringList{QStringLiteral("往来对账及催款")});
}

// While locked nothing of the work area can be read: a plain sheet covers
// it until the right password is typed; a wrong one keeps it covered.
TEST_F(DesktopTest, TheLockCoversTheWorkAreaUntilTheRightPassword) {
    probe(QStringLiteral("Tfrm_ht_pactfee_mtn"));
    Tfrm_DeskTop* w = login();
    ASSERT_NE(w, nullptr);
    // The main window is shown at a fixed size and the sub-window painted a known red, so
    // screenshots can tell whether the work area's content is visible.
    w->resize(1000, 700);
    w->show();
    w->Button(QStringLiteral("btn_pactfee"))->click();
    ASSERT_EQ(mdiCount(w), 1);
    QMdiSubWindow* sub = w->MdiArea()->subWindowList().first();
    QPalette red = sub->widget()->palette();
    red.setColor(QPalette::Window, QColor(0xc0, 0, 0));
    sub->widget()->setPalette(red);
    sub->widget()->setAutoFillBackground(true);
    sub->resize(400, 300);
    QApplication::processEvents();
    // What a look at the work area shows: the number of its pixels in the
    // window's red.
    const auto redShown = [&] {
        const QRect area(w->MdiArea()->mapTo(w, QPoint(0, 0)), w->MdiArea()->size());
        const QImage shot = w->grab(area).toImage();
        int red = 0;
        for (int y = 0; y < shot.height(); y += 4)
            for (int x = 0; x < shot.width(); x += 4)
                red += shot.pixelColor(x, y) == QColor(0xc0, 0, 0);
        return red;
    };
    ASSERT_GT(redShown(), 0);
    int whileLocked = -1, afterWrong = -1;
    QString wrongBox;
    // The callback runs for the next modal window; anything other than the lock screen is simply
    // closed.
    qvtest::onNextModal([&](QWidget* m) {
        auto* screen = qobject_cast<Tfrm_lockscreen*>(m);
        if (!screen) {
            m->close();
            return;
        }
        whileLocked = redShown();
        // "x" is wrong for admin, so the box reports it and the area stays covered; the empty
        // password, the one used at login, unlocks.
        screen->edt_password->setText(QStringLiteral("x"));
        screen->btn_unlock->click();
        wrongBox = fake_->lastText();
        afterWrong = redShown();
        screen->edt_password->setText(QString());
        screen->btn_unlock->click();
    });
    // The click returns only after the lock screen's modal loop ends, so the counts below were
    // taken while it was up.
    w->sb_Rest->click();
    EXPECT_EQ(whileLocked, 0);
    EXPECT_EQ(wrongBox, QStringLiteral("密码错误!"));
    EXPECT_EQ(afterWrong, 0);
    EXPECT_GT(redShown(), 0);
    EXPECT_TRUE(sub->isVisible());
}

TEST_F(DesktopTest, AboutBoxShowsTheProductAndOpensItsLinksThroughTheService) {
    Tfrm_DeskTop* w = login();
    ASSERT_NE(w, nullptr);
    g_DeskTop->GlobalParams.SetParam(QStringLiteral("Product"), QStringLiteral("某产品"));
    Tfrm_About about(w);
    about.show();
    EXPECT_EQ(about.windowTitle(), QStringLiteral("关于Vemra合同管理"));
    EXPECT_EQ(about.lbl_title->text(), QStringLiteral("某产品"));
    fake_->openedUrls.clear();
    QTest::mouseClick(about.lbl_http, Qt::LeftButton);
    QTest::mouseClick(about.lbl_email, Qt::LeftButton);
    EXPECT_EQ(fake_->openedUrls,
              (QList<QUrl>{QUrl(qv::productHttp()), QUrl(QStringLiteral("MailTo:") + qv::productEmail())}));
    about.btn_ok->click();
    EXPECT_FALSE(about.isVisible());
}

TEST_F(DesktopTest, WindowsStillOpenAtTheEndGetTheirFormDestroy) {
    probe(QStringLiteral("Tfrm_ht_pactfee_mtn"));
    Tfrm_DeskTop* w = login();
    ASSERT_NE(w, nullptr);
    w->Button(QStringLiteral("btn_pactfee"))->click();
    ASSERT_EQ(mdiCount(w), 1);
    // The queued Yes answers the question asked while closing; FormDestroy must run exactly once
    // for the window still open.
    fake_->answers << qv::IdYes;
    EXPECT_TRUE(w->close());
    run_.reset();
    EXPECT_EQ(ProbeForm::log.count(QStringLiteral("FormDestroy")), 1);
}

TEST_F(DesktopTest, ARightsCheckThatFindsNoProgramOrNoLinkOpensNothingAndSaysNothing) {
    probe(QStringLiteral("Tfrm_ht_company_mtn"));
    Tfrm_DeskTop* w = login();
    ASSERT_NE(w, nullptr);
    // First the program-to-subsystem links, then the programs themselves are removed; in both
    // cases the rights check finds nothing and neither opens the window nor shows a box.
    for (const char* table : {"sm_subsystem_pgm", "sm_pgm"}) {
        SCOPED_TRACE(table);
        sql(QStringLiteral("delete from ") + QString::fromLatin1(table));
        fake_->messages.clear();
        w->Button(QStringLiteral("btn_company"))->click();
        EXPECT_TRUE(fake_->messages.isEmpty());
        EXPECT_EQ(mdiCount(w), 0);
        EXPECT_TRUE(ProbeForm::log.isEmpty());
    }
}

TEST_F(DesktopTest, NoCommandStartsWhileTheExitStepsRun) {
    probe(QStringLiteral("Tfrm_ht_pactfee_mtn"));
    Tfrm_DeskTop* w = login();
    ASSERT_NE(w, nullptr);
    // The operator clicks on while the backup lets pending events run.
    bool clicked = false;
    // Status reports during the exit steps let events run; at the first report the test clicks two
    // commands, and neither may start anything.
    g_DeskTop->OnStatus = [&](int, const QString&) {
        if (clicked) return;
        clicked = true;
        w->Button(QStringLiteral("btn_pactfee"))->click();
        w->sb_shortmsg->click();
    };
    fake_->answers << qv::IdYes;
    EXPECT_TRUE(w->close());
    EXPECT_TRUE(clicked);
    EXPECT_TRUE(ProbeForm::log.isEmpty());
    EXPECT_FALSE(w->ScrollBox1->isVisible());
    // After a successful close the global desktop pointer is cleared.
    EXPECT_EQ(g_DeskTop, nullptr);
}

} // namespace

namespace {

// A message another operator sends is announced: at the login and, while the
// program runs, at the next check ("您有N条新信息" in the status bar); a click
// on the note opens 事件提醒 with the messages; opened ones no longer count.
TEST_F(DesktopTest, NewMessagesAreAnnouncedAndTheNoteOpensTheReminderList) {
    // The office windows are registered so the reminder list and the send-message window can open.
    RegisterOfficeWindows();
    // A second operator, rid 99, acts as the sender of the messages.
    sql(QStringLiteral("insert into sm_opr (rid, orderno, code, name) values (99, 99, 'lisi', '李四')"));
    const QString cs = qv::makeConnectionString(qv::KindEmbedded, program_, QString(), QString(), QString(),
                                                QStringLiteral("qvipact"));
    int admin = 0;
    {
        // The inner scope closes this connection once admin's rid is read.
        Tdpo_connect c(cs);
        admin = qv::readSql(c.GetConnection(), QStringLiteral("select rid from sm_opr where code = 'admin'"))
                    ->value(0)
                    .toInt();
    }
    const auto send = [&](const QString& subject) {
        TQvParameters env, message;
        env.SetParam(QStringLiteral("DBconnStr"), cs);
        // One recipient: oprcount gives the number of recipients and oprid0 the first one, here
        // admin.
        const std::initializer_list<std::pair<const char*, QVariant>> fields = {
            {"sendoprname", QStringLiteral("李四")},
            {"sendoprid", 99},
            {"subject", subject},
            {"content", QStringLiteral("请看合同HT001")},
            {"sorttype", QStringLiteral("消息")},
            {"oprcount", 1},
            {"oprid0", admin}};
        for (const auto& [k, v] : fields)
            message.SetParam(QLatin1String(k), v);
        int code = 0;
        QString msg;
        QVariant result;
        // A result other than 1 fails the test and prints the returned message.
        ASSERT_EQ(sm_events_notify_sendmsg(env.GetData(), message.GetData(), code, msg, result), 1)
            << msg.toStdString();
    };
    send(QStringLiteral("第一条"));
    // Logging in after the first message shows the note with a count of 1 at once.
    Tfrm_DeskTop* main = login();
    ASSERT_NE(main, nullptr);
    TNewMessageNote* note = main->NewMessageNote;
    EXPECT_FALSE(note->isHidden());
    EXPECT_TRUE(note->text().contains(QStringLiteral("您有1条新信息"))) << note->text().toStdString();

    send(QStringLiteral("第二条"));
    // Check reads the count again; without it the note would still say 1.
    note->Check();
    EXPECT_TRUE(note->text().contains(QStringLiteral("您有2条新信息"))) << note->text().toStdString();

    // The click needs the note's laid-out size to land on its centre.
    QCoreApplication::processEvents(); // the status bar lays the note out
    QTest::mouseClick(note, Qt::LeftButton, {}, note->contentsRect().center());
    Tfrm_eventnotify_mtn* list = nullptr;
    for (QMdiSubWindow* w : main->MdiArea()->subWindowList())
        if (auto* l = qobject_cast<Tfrm_eventnotify_mtn*>(w->widget())) list = l;
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->LV_Event->topLevelItemCount(), 2);
    // One more arrives while the list is open: the note brings it into the list.
    send(QStringLiteral("第三条"));
    note->Check();
    // With the list already open, a click on the note refreshes it to three rows rather than
    // leaving two.
    QTest::mouseClick(note, Qt::LeftButton, {}, note->contentsRect().center());
    EXPECT_EQ(list->LV_Event->topLevelItemCount(), 3);

    // Opened, a message no longer counts; none left, the note goes.
    sql(QStringLiteral("update sm_events_notify set status = '已处理' where subject <> '第三条'"));
    note->Check();
    EXPECT_TRUE(note->text().contains(QStringLiteral("您有1条新信息")));
    sql(QStringLiteral("update sm_events_notify set status = '已处理'"));
    note->Check();
    EXPECT_TRUE(note->isHidden());
}

// The new-message window comes up centred on the screen, wherever the work
// area lies on it, and wholly inside the area.
TEST_F(DesktopTest, TheNewMessageWindowOpensCentredOnTheScreen) {
    RegisterOfficeWindows();
    Tfrm_DeskTop* main = login();
    ASSERT_NE(main, nullptr);
    // Windows opened at the login are closed and their deletions flushed, so the new window is the
    // only frame in the area.
    main->N_CloseAllClick();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The main window short of the screen's foot: the area's centre lies above the screen's.
    const QRect screen = main->screen()->availableGeometry();
    // The main window is 100 pixels short of the screen's foot, so the area's centre lies above
    // the screen's; the ASSERT below checks this premise.
    main->setGeometry(QRect(screen.topLeft(), QSize(screen.width(), screen.height() - 100)));
    QApplication::processEvents();
    TQvForm* form = main->OpenProgram(QStringLiteral("新信息"), QStringLiteral("frm_sm_sendmsg_mtn"), QVariant(),
                                      QString(), false, true);
    ASSERT_NE(form, nullptr);
    auto* frame = qobject_cast<QMdiSubWindow*>(form->parentWidget());
    ASSERT_NE(frame, nullptr);
    QMdiArea* area = main->MdiArea();
    const QRect onScreen(area->viewport()->mapToGlobal(frame->pos()), frame->size());
    const QPoint screenCentre = screen.center();
    const QPoint areaCentre = area->viewport()->mapToGlobal(area->viewport()->rect().center());
    ASSERT_GT((areaCentre - screenCentre).manhattanLength(), 20) << "the area is not centred on the screen";
    // The frame's centre must lie within 2 pixels of the screen's centre, not the area's, and the
    // frame must stay wholly inside the viewport.
    EXPECT_LE((onScreen.center() - screenCentre).manhattanLength(), 2)
        << onScreen.center().x() << "," << onScreen.center().y() << " on a screen centred at " << screenCentre.x()
        << "," << screenCentre.y();
    EXPECT_TRUE(area->viewport()->rect().contains(frame->geometry()));
}

} // namespace
