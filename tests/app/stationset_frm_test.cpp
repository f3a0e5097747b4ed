// The database-login settings window, opened through the launcher offscreen,
// with the scripted message service answering its questions.
#include "app/CallPgmFrm.h"
#include "app/app_windows.h"
#include "app/login_frm.h"
#include "app/serversearch.h"
#include "app/sm_stationset_mtn_frm.h"
#include "app/stationset.h"
#include "app/uGlobal.h"
#include "controls/QvMemoryCombo.h"
#include "core/files/desktop_settings.h"
#include "core/files/gl_defines.h"
#include "core/records/QvParameters.h"
#include "core/sql/connstr.h"
#include "core/sql/dpo_connect.h"
#include "core/ui/services.h"
#include "core/utl_public.h"
#include "tests/app/dbcreate_fixture.h"
#include "tests/support/dbfixture.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QUuid>
#include <gtest/gtest.h>

using namespace qvtest;

namespace {

const QString kOkQuestion = QStringLiteral("设置服务器参数后必须重新启动本软件，确认要进行该操作吗?");
const QString kConnectFailed = QStringLiteral("连接数据库失败，请确认: 1:服务器名称是否正确, 2:用户名,密码是否正确?");

QString clusterHost() {
    return QStringLiteral("127.0.0.1:") + QString::number(pgPort());
}

// A program folder of its own, the window opened on it through the launcher,
// and the run's database name and kind option put back afterwards.
class StationWindow : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterAppWindows();
        savedRun_ = gl_defines;
        desk_ = std::make_unique<TQvDeskTop>(setup());
        g_DeskTop = desk_.get();
        global_.SetData(desk_->GlobalParams.GetData());
        global_.SetParam(QStringLiteral("DBConnStr"), runningConnStr());
    }
    void TearDown() override {
        if (window_) window_->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        qv::closeIdleConnections();
        if (createdOnServer_ && pgPort()) dropPgDatabase(databaseName_);
        g_DeskTop = nullptr;
        desk_.reset();
        gl_defines = savedRun_;
    }

    // A run of the program on this folder, with a database of its own.
    TDeskTopSetup setup() const {
        TDeskTopSetup s;
        s.ProgramFolder = folder();
        s.LockFolder = folder() + QStringLiteral("/lock");
        s.DatabaseName = databaseName_;
        return s;
    }

    QString folder() const { return dir_.path(); }
    // The connection string the program runs on, which the window leaves alone.
    static QString runningConnStr() { return QStringLiteral("Provider=QSQLITE;Data Source=/running.db;"); }

    void writeIni(const QByteArray& bytes) {
        QFile f(qv::desktopIniPath(folder()));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    Tfrm_sm_stationset_mtn* open() {
        TPgmFrm* item = frms_.Add();
        EXPECT_TRUE(item->CreatePgmForm(nullptr, QStringLiteral("Tfrm_sm_stationset_mtn"),
                                        QStringLiteral("数据库登录设置")));
        item->SetCaption(QStringLiteral("数据库登录设置"));
        item->SetGlobalParamstr(global_.GetData());
        item->SetNavParamstr(QVariant());
        item->bDoAfterShow = true;
        item->ShowMDIFrm();
        window_ = qobject_cast<Tfrm_sm_stationset_mtn*>(item->QvForm());
        return window_;
    }

    void fill(const QString& server, const QString& user, const QString& password, const QString& kind) {
        window_->edtServerIP->setText(server);
        window_->edtSQLUser->setText(user);
        window_->edtSQLPassword->setText(password);
        window_->prp_serverdbtype->set_Prompt(kind);
    }

    qv::ScopedScriptedServices ui;
    QTemporaryDir dir_;
    TQvParameters global_;
    TPgmFrms frms_;
    QPointer<Tfrm_sm_stationset_mtn> window_;
    bool createdOnServer_ = false;
    const QString databaseName_ = QStringLiteral("qvstation_") + QUuid::createUuid().toString(QUuid::Id128);
    std::unique_ptr<TQvDeskTop> desk_;

private:
    TRunSettings savedRun_;
};

} // namespace

// The window opens by its class name and shows the login the next start will
// use: the fields of [Station] and the kind its "dbtype" names; both kinds are
// offered with or without the file.
TEST_F(StationWindow, ShowsTheLoginOfTheNextStart) {
    struct Case {
        const char* what;
        QByteArray ini; // empty: no file
        quint8 option;
        QString server, user, password, kind;
    };
    const QByteArray secret = EncryptString(QStringLiteral("秘密pw")).toUtf8();
    const std::vector<Case> cases = {
        {"server database", "[Station]\nnameorip=db.local\nusername=sa\npassword=" + secret + "\ndbtype=2\n", 1,
         QStringLiteral("db.local"), QStringLiteral("sa"), QStringLiteral("秘密pw"), QStringLiteral("PostgreSQL")},
        {"embedded file", "[Station]\ndbtype=1\n", 0, {}, {}, {}, QStringLiteral("SQLite")},
        {"no dbtype: the embedded file", "[Option]\nProduct=x\n", 0, {}, {}, {}, QStringLiteral("SQLite")},
        {"no file", {}, 0, {}, {}, {}, QStringLiteral("PostgreSQL")},
        {"no file, the embedded file chosen in this run", {}, 1, {}, {}, {}, QStringLiteral("SQLite")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(qv::desktopIniPath(folder()));
        if (!c.ini.isEmpty()) writeIni(c.ini);
        gl_defines.ServerKindOption = c.option;
        Tfrm_sm_stationset_mtn* w = open();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->windowTitle(), QStringLiteral("数据库登录设置"));
        EXPECT_EQ(w->edtServerIP->text(), c.server);
        EXPECT_EQ(w->edtSQLUser->text(), c.user);
        EXPECT_EQ(w->edtSQLPassword->text(), c.password);
        EXPECT_EQ(w->edtSQLPassword->echoMode(), QLineEdit::Password);
        EXPECT_EQ(w->prp_serverdbtype->Text(), c.kind);
        EXPECT_EQ(w->prp_serverdbtype->count(), 2);
        EXPECT_EQ(w->focusWidget(), w->edtServerIP);
        w->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_TRUE(ui->messages.isEmpty());
}

TEST_F(StationWindow, CaptionHint) {
    Tfrm_sm_stationset_mtn* w = open();
    w->AppendCaptionHint(QStringLiteral("正在连接"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("数据库登录设置  提示: 正在连接"));
}

// OK asks first; the login reaches [Station] before the connection is tried,
// and stays there when the server does not answer, with the window open.
TEST_F(StationWindow, OkWritesTheLoginAndStaysOpenWhenTheServerDoesNotAnswer) {
    writeIni("[Station]\nwid=3\nWName=前台\n");
    Tfrm_sm_stationset_mtn* w = open();
    fill(QStringLiteral("127.0.0.1:1"), QStringLiteral("sa"), QStringLiteral("a;b"), QStringLiteral("PostgreSQL"));

    ui->answers = {qv::IdNo};
    w->btnOK->click();
    ASSERT_EQ(ui->messages.size(), 1);
    EXPECT_EQ(ui->messages[0].text, kOkQuestion);
    EXPECT_EQ(ui->messages[0].caption, QStringLiteral("确认!"));
    EXPECT_EQ(ui->messages[0].buttons, qv::mbYes | qv::mbNo);
    EXPECT_TRUE(qv::readDesktopSettings(folder()).nameOrIp.isEmpty()) << "nothing written after No";

    ui->messages.clear();
    gl_defines.ServerKindOption = 1;
    ui->answers = {qv::IdYes};
    w->btnOK->click();
    ASSERT_EQ(ui->messages.size(), 2);
    EXPECT_EQ(ui->messages[1].text, QStringLiteral("连接服务器数据库失败，请设置正确的连接参数,或取消退出"));
    EXPECT_EQ(ui->messages[1].caption, QStringLiteral("错误!"));
    const qv::DesktopSettings s = qv::readDesktopSettings(folder());
    EXPECT_EQ(s.nameOrIp, QStringLiteral("127.0.0.1:1"));
    EXPECT_EQ(s.userName, QStringLiteral("sa"));
    EXPECT_EQ(s.password, EncryptString(QStringLiteral("a;b")));
    EXPECT_EQ(s.dbType, 2);
    EXPECT_EQ(s.wid, 3);
    EXPECT_EQ(s.wName, QStringLiteral("前台"));
    EXPECT_EQ(gl_defines.ServerKindOption, 0);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(ui->quitRequests, 0);
}

// A password the cipher would turn into "?" is refused before anything is
// asked or written: the next start would log in with another password.
TEST_F(StationWindow, APasswordTheCipherCannotKeepIsRefused) {
    Tfrm_sm_stationset_mtn* w = open();
    fill(QStringLiteral("srv"), QStringLiteral("sa"), QStringLiteral("비밀"), QStringLiteral("PostgreSQL"));
    w->btnOK->click();
    ASSERT_EQ(ui->messages.size(), 1);
    EXPECT_EQ(ui->messages[0].text, QString::fromUtf8(kPasswordNotEncipherable));
    EXPECT_FALSE(QFileInfo::exists(qv::desktopIniPath(folder())));
    EXPECT_TRUE(w->isVisible());
}

// Cancel closes the window and writes nothing; Enter in a field is OK, Esc
// is Cancel.
TEST_F(StationWindow, CancelWritesNothingAndTheKeysReachTheButtons) {
    Tfrm_sm_stationset_mtn* w = open();
    fill(QStringLiteral("srv"), QStringLiteral("sa"), QStringLiteral("pw"), QStringLiteral("SQLite"));
    ui->answers = {qv::IdNo};
    QTest::keyClick(w->edtSQLUser, Qt::Key_Return);
    ASSERT_EQ(ui->messages.size(), 1);
    EXPECT_EQ(ui->messages[0].text, kOkQuestion);
    QTest::keyClick(w->edtSQLPassword, Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->ModalResult(), mrCancel);
    EXPECT_FALSE(QFileInfo::exists(qv::desktopIniPath(folder())));
    EXPECT_EQ(ui->messages.size(), 1);
}

namespace {

// A source of the test's names, answering when the event loop next runs, or
// never.
class FakeSource : public qv::ServerSource {
public:
    FakeSource(QString origin, QStringList names, bool answers = true)
        : origin_(std::move(origin)), names_(std::move(names)), answers_(answers) {}
    QString Origin() const override { return origin_; }
    void Start() override {
        if (!answers_) return;
        QTimer::singleShot(0, this, [this] {
            for (const QString& n : names_) emit Found(n);
            emit Finished();
        });
    }

private:
    QString origin_;
    QStringList names_;
    bool answers_;
};

QStringList listed(const qv::TfrmServerSearch& d) {
    QStringList out;
    for (int i = 0; i < d.List()->topLevelItemCount(); ++i)
        out << d.List()->topLevelItem(i)->text(0) + QLatin1Char('|') + d.List()->topLevelItem(i)->text(1);
    return out;
}

} // namespace

// "..." opens 查找服务器: over the window: every name once, as the sources
// answer (one that never answers keeps no one waiting), and the chosen one
// goes into the server field; 取消, or no name to choose, leaves the field.
TEST_F(StationWindow, SearchPutsTheChosenServerIntoTheField) {
    Tfrm_sm_stationset_mtn* w = open();
    w->edtServerIP->setText(QStringLiteral("old"));
    bool silent = false;
    w->MakeServerSources = [&] {
        qv::ServerSources s;
        s.push_back(std::make_unique<FakeSource>(QStringLiteral("使用过"),
                                                 QStringList{QStringLiteral("db.local"), QStringLiteral("pg2:5433")}));
        s.push_back(std::make_unique<FakeSource>(QStringLiteral("局域网"),
                                                 QStringList{QStringLiteral("PG2:5433"), QStringLiteral("lan-db.local")}));
        s.push_back(std::make_unique<FakeSource>(QStringLiteral("hosts 文件"), QStringList(), !silent));
        return s;
    };
    struct Step {
        const char* what;
        bool silent;
        int choose; // the row chosen, -1 none
        int answer;
        QString field;
    };
    const std::vector<Step> steps = {
        {"chosen and confirmed", true, 2, QDialog::Accepted, QStringLiteral("lan-db.local")},
        {"cancelled", false, 0, QDialog::Rejected, QStringLiteral("lan-db.local")},
        {"the first one is chosen at once", false, -1, QDialog::Accepted, QStringLiteral("db.local")},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        silent = step.silent;
        ui->onDialog = [&](QDialog& d) {
            auto* search = qobject_cast<qv::TfrmServerSearch*>(&d);
            EXPECT_NE(search, nullptr);
            if (!search) return int(QDialog::Rejected);
            EXPECT_EQ(d.parentWidget(), w);
            QApplication::processEvents();
            EXPECT_EQ(listed(*search), (QStringList{"db.local|使用过", "pg2:5433|使用过", "lan-db.local|局域网"}));
            EXPECT_EQ(search->Done(), !step.silent);
            EXPECT_EQ(search->State()->text(),
                      step.silent ? QStringLiteral("正在查找服务器…") : QStringLiteral("找到 3 台服务器。"));
            if (step.choose >= 0) search->List()->setCurrentItem(search->List()->topLevelItem(step.choose));
            return step.answer;
        };
        w->btn_Search->click();
        EXPECT_EQ(ui->dialogTitles.last(), QStringLiteral("查找服务器:"));
        EXPECT_EQ(w->edtServerIP->text(), step.field);
    }

    // No source knows a server: the list is empty and says so.
    w->MakeServerSources = [] {
        qv::ServerSources s;
        s.push_back(std::make_unique<FakeSource>(QStringLiteral("局域网"), QStringList()));
        s.push_back(std::make_unique<qv::ZeroconfSource>(QStringLiteral("/nonexistent/avahi-browse")));
        return s;
    };
    ui->onDialog = [&](QDialog& d) {
        auto* search = qobject_cast<qv::TfrmServerSearch*>(&d);
        QApplication::processEvents();
        EXPECT_TRUE(search->Done());
        EXPECT_EQ(search->List()->topLevelItemCount(), 0);
        EXPECT_EQ(search->State()->text(), QStringLiteral("没有找到服务器，请直接输入服务器名称或IP。"));
        EXPECT_FALSE(search->OkButton()->isEnabled());
        return int(QDialog::Accepted);
    };
    w->btn_Search->click();
    EXPECT_EQ(w->edtServerIP->text(), QStringLiteral("db.local"));
    EXPECT_TRUE(ui->messages.isEmpty());
}

// Opened from a window inside the main window, 查找服务器: stands over that
// window, by the field it fills, not in the middle of the main window.
TEST(ServerSearch, StandsOverTheWindowThatAsked) {
    QMainWindow main;
    main.setGeometry(0, 0, 780, 560);
    auto* area = new QMdiArea;
    main.setCentralWidget(area);
    auto* caller = new QWidget;
    QMdiSubWindow* sub = area->addSubWindow(caller);
    sub->setGeometry(380, 120, 380, 260);
    main.show();
    QApplication::processEvents();
    qv::TfrmServerSearch dialog(qv::ServerSources(), caller);
    dialog.show();
    QApplication::processEvents();
    const QPoint over = caller->mapToGlobal(caller->rect().center());
    EXPECT_LE((dialog.frameGeometry().center() - over).manhattanLength(), 2)
        << dialog.frameGeometry().center().x() << "," << dialog.frameGeometry().center().y() << " over " << over.x()
        << "," << over.y();
    EXPECT_EQ(dialog.parentWidget(), caller);
}

// A server a login was saved for is offered next time, the last first and
// once; the embedded kind's field is no server.
TEST_F(StationWindow, SavedServersAreOfferedAgain) {
    Tfrm_sm_stationset_mtn* w = open();
    for (const char* server : {"127.0.0.1:1", "127.0.0.2:1", "127.0.0.1:1"}) {
        fill(QString::fromUtf8(server), QStringLiteral("sa"), QStringLiteral("pw"), QStringLiteral("PostgreSQL"));
        w->btnOK->click();
    }
    fill(QStringLiteral("ignored"), QString(), QString(), QStringLiteral("SQLite"));
    w->btnOK->click();
    EXPECT_EQ(qv::loadUsedServers(folder()), (QStringList{"127.0.0.1:1", "127.0.0.2:1"}));
    qv::UsedServerSource used(folder());
    QStringList found;
    QObject::connect(&used, &qv::ServerSource::Found, [&](const QString& n) { found << n; });
    used.Start();
    EXPECT_EQ(found, (QStringList{"127.0.0.1:1", "127.0.0.2:1"}));
}

// The server the settings file logs in to now is offered first, also when no
// login was saved through the window (the upgrade or a hand wrote the file),
// and once; a file that selects the embedded database names no server.
TEST_F(StationWindow, TheServerOfTheSettingsFileIsOfferedToo) {
    struct Case {
        const char* what;
        const char* station; // the [Station] lines
        const char* used;    // [Station] UsedServers, none when null
        QStringList found;
    };
    const std::vector<Case> cases = {
        {"written by the upgrade", "dbtype=2\nnameorip=pg.example:5433\n", nullptr, {"pg.example:5433"}},
        {"beside the saved ones, once", "dbtype=2\nnameorip= PG.example:5433 \n", "a.local;pg.example:5433",
         {"PG.example:5433", "a.local"}},
        {"the embedded database", "dbtype=1\nnameorip=pg.example\n", "a.local", {"a.local"}},
        {"no server named", "dbtype=2\nnameorip=\n", nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile file(qv::desktopIniPath(folder()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QByteArray text = QByteArray("[Station]\n") + c.station;
        if (c.used) text += QByteArray("UsedServers=") + c.used + '\n';
        file.write(text);
        file.close();
        qv::UsedServerSource used(folder());
        QStringList found;
        QObject::connect(&used, &qv::ServerSource::Found, [&](const QString& n) { found << n; });
        used.Start();
        EXPECT_EQ(found, c.found);
    }
}

// The names of a hosts file and of avahi-browse's output.
TEST(ServerSources, HostsFileAndZeroconfNames) {
    EXPECT_EQ(qv::HostsFileSource::Names(QStringLiteral("127.0.0.1\tlocalhost\n"
                                                        "# 10.0.0.1 commented\n"
                                                        "10.0.0.5  db.corp db # the database\n"
                                                        "::1 localhost ip6-localhost ip6-loopback\n"
                                                        "fe00::0 ip6-localnet\n"
                                                        "ff02::1 ip6-allnodes\n"
                                                        "10.0.0.6\n"
                                                        "10.0.0.7 DB.corp\n")),
              (QStringList{"localhost", "db.corp", "db", "ip6-localhost", "ip6-loopback"}));
    const QByteArray avahi = "+;eth0;IPv4;PostgreSQL on pg1;_postgresql._tcp;local\n"
                             "=;eth0;IPv4;PostgreSQL on pg1;_postgresql._tcp;local;pg1.local;192.168.1.5;5432;\n"
                             "=;eth0;IPv6;PostgreSQL on pg1;_postgresql._tcp;local;pg1.local;fe80::1;5432;\n"
                             "=;eth0;IPv4;second\\059one;_postgresql._tcp;local;pg2.local;192.168.1.6;5433;\"a=b\"\n"
                             "=;eth0;IPv4;short;_postgresql._tcp\n"
                             "Failed to create client object: Daemon not running\n";
    EXPECT_EQ(qv::ZeroconfSource::Names(avahi), (QStringList{"pg1.local", "pg2.local:5433"}));
}

TEST_F(StationWindow, HelpOpensTheWindowsPage) {
    Tfrm_sm_stationset_mtn* w = open();
    w->btnHelp->click();
    ASSERT_EQ(ui->openedUrls.size(), 1);
    EXPECT_EQ(ui->openedUrls[0],
              QUrl::fromLocalFile(folder() + QStringLiteral("/Help/frm_sm_stationset_mtn.html")));
}

// A server database is created only with a complete login and a server that
// answers; nothing is created otherwise.
TEST_F(StationWindow, CreateNeedsACompleteLoginAndAnAnsweringServer) {
    Tfrm_sm_stationset_mtn* w = open();
    struct Case {
        QString server, user, password, message;
    };
    const QString prefix = QStringLiteral("创建数据库时，请输入完整的登录信息，");
    const std::vector<Case> cases = {
        {{}, {}, {}, prefix + QStringLiteral("[名称或IP]不能为空.")},
        {QStringLiteral("srv"), {}, QStringLiteral("pw"), prefix + QStringLiteral("[数据库用户名：]不能为空.")},
        {QStringLiteral("srv"), QStringLiteral("sa"), {}, prefix + QStringLiteral("[数据库密码：]不能为空.")},
        {QStringLiteral("127.0.0.1:1"), QStringLiteral("sa"), QStringLiteral("pw"), kConnectFailed},
    };
    for (const Case& c : cases) {
        ui->messages.clear();
        fill(c.server, c.user, c.password, QStringLiteral("PostgreSQL"));
        w->btn_CreateStationDB->click();
        ASSERT_EQ(ui->messages.size(), 1) << c.message.toStdString();
        EXPECT_EQ(ui->messages[0].text, c.message);
        EXPECT_EQ(ui->messages[0].caption, QStringLiteral("信息!"));
    }
    EXPECT_TRUE(w->isEnabled());
}

// The test button on a server that does not answer, and on a missing
// database that the operator chooses not to create.
TEST_F(StationWindow, TestReportsAnUnreachableServerAndAskedBeforeCreating) {
    Tfrm_sm_stationset_mtn* w = open();
    fill(QStringLiteral("127.0.0.1:1"), QStringLiteral("sa"), QStringLiteral("pw"), QStringLiteral("PostgreSQL"));
    w->btnTestConnect->click();
    ASSERT_EQ(ui->messages.size(), 1);
    EXPECT_EQ(ui->messages[0].text, kConnectFailed);
    EXPECT_EQ(ui->messages[0].caption, QStringLiteral("信息!"));

    ui->messages.clear();
    fill({}, {}, {}, QStringLiteral("SQLite"));
    ui->answers = {qv::IdCancel};
    w->btnTestConnect->click();
    ASSERT_EQ(ui->messages.size(), 1);
    EXPECT_EQ(ui->messages[0].text, QStringLiteral("QVIPACT数据库尚未创建,是否现在创建数据库?"));
    EXPECT_EQ(ui->messages[0].caption, QStringLiteral("信息"));
    EXPECT_EQ(ui->messages[0].buttons, qv::mbOK | qv::mbCancel);
    EXPECT_FALSE(QFileInfo::exists(qv::embeddedDatabasePath(folder(), databaseName_)));
}

// A failure inside the console's run is shown; the window is usable again and
// the cursor is back.
TEST_F(StationWindow, AFailedRunIsShownAndTheWindowIsUsableAgain) {
    copyShippedFolder(QStringLiteral("Console/InitData"), folder());
    QDir().mkpath(folder() + QStringLiteral("/Console"));
    QFile blocker(folder() + QStringLiteral("/Console/inidb"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the database folder belongs
    blocker.close();
    Tfrm_sm_stationset_mtn* w = open();
    fill({}, {}, {}, QStringLiteral("SQLite"));
    w->btn_CreateStationDB->click();
    ASSERT_FALSE(ui->messages.isEmpty());
    EXPECT_EQ(ui->messages.last().caption, QStringLiteral("错误!"));
    EXPECT_TRUE(ui->messages.last().text.startsWith(QStringLiteral("无法创建数据库文件")))
        << ui->messages.last().text.toStdString();
    EXPECT_TRUE(w->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    for (QWidget* top : QApplication::topLevelWidgets())
        EXPECT_NE(top->windowTitle(), QStringLiteral("QVIPACT-初始化")) << "the console is gone";
}

// What an operator does: from the settings window, create and initialise the
// database through the console, then OK, which writes [Station] and ends the
// program; the settings read back as the next start reads them connect to the
// new database, where "admin" with an empty password logs in. The program's
// own connection string is not touched on the way.
class StationWindowEndToEnd : public StationWindow, public ::testing::WithParamInterface<Backend> {};

TEST_P(StationWindowEndToEnd, CreateInitialiseAndLogInAfterTheRestart) {
    const bool server = GetParam() == Backend::Postgres;
    if (server) QVTEST_REQUIRE_PG();
    copyShippedFolder(QStringLiteral("Console/InitData"), folder());
    writeIni("[Station]\ndbtype=1\nwid=0\nWName=无\n[Option]\nLastLoginUser=admin\n");
    Tfrm_sm_stationset_mtn* w = open();
    if (server)
        fill(clusterHost(), QStringLiteral("postgres"), QStringLiteral("pw"), QStringLiteral("PostgreSQL"));
    else
        fill({}, {}, {}, QStringLiteral("SQLite"));
    createdOnServer_ = server;

    ui->answers = {qv::IdOk};
    w->btnTestConnect->click();
    QStringList texts;
    for (const auto& m : ui->messages)
        texts << m.text;
    EXPECT_EQ(texts, (QStringList{QStringLiteral("QVIPACT数据库尚未创建,是否现在创建数据库?"),
                                  QStringLiteral("初始化完成, 默认登录用户为: Admin, 密码为空 !"),
                                  QStringLiteral("QVIPACT数据库联接测试成功!")}));
    EXPECT_TRUE(w->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    ui->messages.clear();
    ui->answers = {qv::IdYes};
    w->btnOK->click();
    ASSERT_EQ(ui->messages.size(), 1) << ui->lastText().toStdString();
    EXPECT_EQ(ui->quitRequests, 1);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(global_.GetParam(QStringLiteral("DBConnStr")).toString(), runningConnStr());

    // The next start: the settings read as the start-up reads them, and the
    // login of "admin" with an empty password.
    const qv::DesktopSettings s = qv::readDesktopSettings(folder());
    EXPECT_EQ(s.dbType, server ? 2 : 1);
    g_DeskTop = nullptr;
    desk_.reset();
    gl_defines = TRunSettings();
    TDeskTopSetup next = setup();
    next.ExecLogin = [](Tfrm_login& dialog) {
        dialog.SetLoginName(QStringLiteral("admin"));
        dialog.edt_password->setText(QString());
        return int(QDialog::Accepted);
    };
    desk_ = std::make_unique<TQvDeskTop>(next);
    ASSERT_TRUE(desk_->InitializeSession());
    EXPECT_EQ(qv::parseConnectionString(desk_->GlobalParams.GetParam(QStringLiteral("DBConnStr")).toString())
                  .isServer(),
              server);
    ASSERT_TRUE(desk_->ShowLoginDialog());
    ASSERT_TRUE(desk_->ConnectFacades());
    ASSERT_TRUE(desk_->VerifyLogin()) << ui->lastText().toStdString();
    EXPECT_EQ(desk_->GlobalParams.GetParam(QStringLiteral("LoginName")).toString(), QStringLiteral("admin"));
    EXPECT_EQ(desk_->OprName, QStringLiteral("系统管理员"));
}

INSTANTIATE_TEST_SUITE_P(Db, StationWindowEndToEnd, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         backendName);
