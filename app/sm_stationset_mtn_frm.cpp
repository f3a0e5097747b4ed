/*
 * Builds the database-login window in code at fixed positions, fills it from the settings file in
 * Init, and turns its four fields, together with the program folder and database name, into one
 * connection string through BuildConnectionString. Testing, checking, creating a database and OK
 * all read the current edits, so they work on what is typed and not on what is saved. OK writes
 * the login, remembers a server choice, and quits the program only when the new connection works.
 * The "..." button fills the server edit from TfrmServerSearch.
 */
#include "app/sm_stationset_mtn_frm.h"

#include "app/stationset.h"
#include "app/uGlobal.h"
#include "controls/QvMemoryCombo.h"
#include "core/files/desktop_settings.h"
#include "core/files/gl_defines.h"
#include "core/sql/connstr.h"
#include "core/sql/dberror.h"
#include "core/ui/services.h"
#include "core/utl_public.h"

#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

// Shown by both the test and the create button when CheckServer reports the server unreachable.
const QString kConnectFailed = QStringLiteral("连接数据库失败，请确认: 1:服务器名称是否正确, 2:用户名,密码是否正确?");

// The label sits at x 16, three pixels lower than the 24-pixel edit at x 130 so their text lines
// up, and is the edit's buddy.
QLineEdit* placeEdit(QWidget* parent, const char* name, const QString& caption, int top) {
    auto* label = new QLabel(caption, parent);
    label->setGeometry(16, top + 3, 110, 18);
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setGeometry(130, top, 200, 24);
    label->setBuddy(edit);
    return edit;
}

QPushButton* placeButton(QWidget* parent, const char* name, const QString& caption, const QRect& where) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(where);
    // Auto-default is off for every placed button; btnOK alone is made the default.
    button->setAutoDefault(false);
    return button;
}

} // namespace

Tfrm_sm_stationset_mtn::Tfrm_sm_stationset_mtn(QWidget* parent) : TQvForm(parent) {
    setObjectName(QStringLiteral("frm_sm_stationset_mtn"));
    setWindowTitle(QStringLiteral("数据库登录设置"));
    setFixedSize(372, 262);

    grp_database = new QGroupBox(QStringLiteral("数据库信息 "), this);
    grp_database->setGeometry(8, 6, 356, 204);
    edtServerIP = placeEdit(grp_database, "edtServerIP", QStringLiteral("服务器名称或IP："), 24);
    // Narrowed to 172 pixels so the edit ends at x 302, leaving room for the "..." button at x
    // 306.
    edtServerIP->resize(172, 24);
    btn_Search = new QToolButton(grp_database);
    btn_Search->setObjectName(QStringLiteral("btn_Search"));
    btn_Search->setText(QStringLiteral("..."));
    btn_Search->setGeometry(306, 24, 24, 24);
    edtSQLUser = placeEdit(grp_database, "edtSQLUser", QStringLiteral("数据库用户名："), 56);
    edtSQLPassword = placeEdit(grp_database, "edtSQLPassword", QStringLiteral("数据库密码："), 88);
    edtSQLPassword->setEchoMode(QLineEdit::Password);

    prp_serverdbtype = new TQvMemoryEdit(grp_database);
    prp_serverdbtype->setObjectName(QStringLiteral("prp_serverdbtype"));
    prp_serverdbtype->setGeometry(130, 120, 200, 24);
    prp_serverdbtype->set_EditLabelCaption(QStringLiteral("数据库类型：   "));
    prp_serverdbtype->set_CanNew(false);
    prp_serverdbtype->set_Empty(true);

    btnTestConnect = new QToolButton(grp_database);
    btnTestConnect->setObjectName(QStringLiteral("btnTestConnect"));
    btnTestConnect->setText(QStringLiteral("测试联接"));
    btnTestConnect->setAutoRaise(true);
    btnTestConnect->setGeometry(16, 160, 100, 28);
    btn_CreateStationDB = placeButton(grp_database, "btn_CreateStationDB", QStringLiteral("创建数据库"),
                                      QRect(130, 160, 200, 28));

    btnOK = placeButton(this, "btnOK", QStringLiteral("确定"), QRect(110, 222, 80, 28));
    btnOK->setDefault(true);
    btnCancel = placeButton(this, "btnCancel", QStringLiteral("取消"), QRect(196, 222, 80, 28));
    btnHelp = placeButton(this, "btnHelp", QStringLiteral("帮助"), QRect(282, 222, 80, 28));

    // Each handler runs through guarded, which turns a std::exception into a message box.
    connect(btnOK, &QPushButton::clicked, this, [this] { guarded([this] { btnOKClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { guarded([this] { btnCancelClick(); }); });
    connect(btnTestConnect, &QToolButton::clicked, this, [this] { guarded([this] { btnTestConnectClick(); }); });
    connect(btnHelp, &QPushButton::clicked, this, [this] { guarded([this] { btnHelpClick(); }); });
    connect(btn_Search, &QToolButton::clicked, this, [this] { guarded([this] { btn_SearchClick(); }); });
    connect(btn_CreateStationDB, &QPushButton::clicked, this,
            [this] { guarded([this] { btn_CreateStationDBClick(); }); });
}

Tfrm_sm_stationset_mtn::~Tfrm_sm_stationset_mtn() = default;

// Only std::exception is caught; exceptions of other types pass on to the caller.
template <class F> void Tfrm_sm_stationset_mtn::guarded(F&& work) {
    try {
        work();
    } catch (const std::exception& e) {
        ApiMessageBox(qv::exceptionText(e), 1, qv::mbOK);
    }
}

QString Tfrm_sm_stationset_mtn::DatabaseName() const {
    // Uses the desktop's database name when a desktop exists, otherwise the name a default
    // TDeskTopSetup holds.
    return g_DeskTop ? g_DeskTop->DatabaseName : TDeskTopSetup().DatabaseName;
}

QString Tfrm_sm_stationset_mtn::ProgramFolder() const {
    return ProgramFolderText(params_.GetParam(QStringLiteral("ClientPath")).toString());
}

void Tfrm_sm_stationset_mtn::Init() {
    params_.SetData(GlobalParamstr);
    work_.Clear();
    // The drop-down always offers both kinds, so a window opened without the
    // file still has a kind to write.
    FillDatabaseKinds();
    const qv::DesktopSettings file = qv::readDesktopSettings(ProgramFolder());
    if (file.exists) {
        edtServerIP->setText(file.nameOrIp);
        edtSQLUser->setText(file.userName);
        // The file keeps the password encrypted; the edit holds plain text, which is what
        // writeStationLogin later receives.
        edtSQLPassword->setText(DecryptString(file.password));
        // The kind the next start will use, which the file names; the run's
        // option only remembers the last choice until the program ends.
        prp_serverdbtype->set_Prompt(qv::stationKindText(file.dbType));
    } else if (gl_defines.ServerKindOption == 1) {
        prp_serverdbtype->set_Prompt(QLatin1String(qv::kStationKindEmbedded));
    }
}

void Tfrm_sm_stationset_mtn::AfterShow() {
    edtServerIP->setFocus();
}

void Tfrm_sm_stationset_mtn::FillDatabaseKinds() {
    prp_serverdbtype->SetItems(qv::stationKinds());
    prp_serverdbtype->set_Prompt(QLatin1String(qv::kStationKindServer));
}

// Built from the current edits each time, so changing a field between clicks changes what is
// tested or created.
QString Tfrm_sm_stationset_mtn::BuildConnectionString() const {
    return qv::stationConnectionString(prp_serverdbtype->Text(), ProgramFolder(), edtServerIP->text(),
                                       edtSQLUser->text(), edtSQLPassword->text(), DatabaseName());
}

bool Tfrm_sm_stationset_mtn::TestConnection() const {
    return qv::testStationConnection(BuildConnectionString());
}

int Tfrm_sm_stationset_mtn::CheckServer(int Mode) const {
    return qv::checkStationServer(BuildConnectionString(), DatabaseName(), Mode);
}

// Appends to whatever title is current, so each call adds one more "  提示: " part.
void Tfrm_sm_stationset_mtn::AppendCaptionHint(const QString& Text) {
    setWindowTitle(QStringLiteral("%1  提示: %2").arg(windowTitle(), Text));
}

void Tfrm_sm_stationset_mtn::btnOKClick() {
    // Rejected before the restart question, so nothing is written for a password that cannot be
    // enciphered.
    if (!Encipherable(edtSQLPassword->text())) {
        ApiMessageBox(QString::fromUtf8(kPasswordNotEncipherable), 2, qv::mbOK);
        edtSQLPassword->setFocus();
        return;
    }
    if (ApiMessageBox(QStringLiteral("设置服务器参数后必须重新启动本软件，确认要进行该操作吗?"), 3,
                      qv::mbYes | qv::mbNo) != qv::IdYes)
        return;
    const int dbType = qv::stationDbType(prp_serverdbtype->Text());
    const QString folder = ProgramFolder();
    // A login that did not reach the file must not end the program as if it
    // had: the next start would use the old one.
    if (!qv::writeStationLogin(folder,
                               {edtServerIP->text(), edtSQLUser->text(), edtSQLPassword->text(), dbType})) {
        ApiMessageBox(QStringLiteral("无法写入设置文件 ") + QDir::toNativeSeparators(qv::desktopIniPath(folder)),
                      1, qv::mbOK);
        return;
    }
    // dbType 2 stores option 0, any other kind stores 1, the value Init maps to the embedded
    // prompt.
    gl_defines.ServerKindOption = dbType == 2 ? 0 : 1;
    // 查找服务器: offers it from now on; a list not written loses nothing else.
    if (dbType == 2) qv::rememberUsedServer(folder, edtServerIP->text());
    // The login is already written at this point; on a failed test the window stays open so the
    // fields can be corrected or the user can cancel.
    if (TestConnection()) {
        close();
        qv::services().quitApplication();
        return;
    }
    ApiMessageBox(QStringLiteral("连接服务器数据库失败，请设置正确的连接参数,或取消退出"), 1, qv::mbOK);
}

void Tfrm_sm_stationset_mtn::btnCancelClick() {
    SetModalResult(mrCancel);
    close();
}

void Tfrm_sm_stationset_mtn::btnTestConnectClick() {
    const int state = CheckServer(1);
    // An unreachable server stops here; a missing database offers creation and then falls through
    // to a fresh test.
    if (state == qv::StationUnreachable) {
        ApiMessageBox(kConnectFailed, 2, qv::mbOK);
        return;
    }
    if (state == qv::StationDatabaseMissing) {
        if (ShowInfo(QStringLiteral("QVIPACT数据库尚未创建,是否现在创建数据库?"), MB_ICONEXCLAMATION | MB_OKCANCEL) !=
            qv::IdOk)
            return;
        // An exception from the creation leaves this whole handler through guarded, so no test
        // message follows.
        btn_CreateStationDBClick();
    }
    ApiMessageBox(TestConnection() ? QStringLiteral("QVIPACT数据库联接测试成功!")
                                   : QStringLiteral("QVIPACT数据库联接失败,  请确认连接参数是否正确?"),
                  2, qv::mbOK);
}

void Tfrm_sm_stationset_mtn::btn_CreateStationDBClick() {
    // The embedded file needs no login; a server database is created only
    // with a complete one.
    if (qv::stationKindOf(prp_serverdbtype->Text()) != qv::KindEmbedded) {
        // Checked in this order and the first empty field is named, for example an empty user edit
        // gives "[数据库用户名：]不能为空".
        const struct {
            QLineEdit* edit;
            const char* name;
        } required[] = {{edtServerIP, "名称或IP"}, {edtSQLUser, "数据库用户名："}, {edtSQLPassword, "数据库密码："}};
        for (const auto& r : required) {
            if (r.edit->text().isEmpty()) {
                ApiMessageBox(QStringLiteral("创建数据库时，请输入完整的登录信息，[") + QString::fromUtf8(r.name) +
                                  QStringLiteral("]不能为空."),
                              2, qv::mbOK);
                return;
            }
        }
    }
    // Runs for the embedded kind too, with mode 0.
    if (CheckServer(0) == qv::StationUnreachable) {
        ApiMessageBox(kConnectFailed, 2, qv::mbOK);
        return;
    }

    // The new database's connection string goes to the console only: the
    // running program keeps its own until the restart.
    const QString connStr = BuildConnectionString();
    // Stored in params_ because its data is what the console receives.
    params_.SetParam(QStringLiteral("DBConnStr"), connStr);
    WaitCursor cursor;
    // No second run can start from this window while the console runs.
    setEnabled(false);
    // Its destructor re-enables the window whether createStationDatabase returns or throws.
    struct Restore {
        Tfrm_sm_stationset_mtn* self;
        ~Restore() { self->setEnabled(true); }
    } restore{this};
    qv::createStationDatabase(params_.GetData(), connStr, DatabaseName());
}

void Tfrm_sm_stationset_mtn::btn_SearchClick() {
    // A MakeServerSources set on the window replaces the default sources.
    qv::TfrmServerSearch dialog(MakeServerSources ? MakeServerSources() : qv::defaultServerSources(ProgramFolder()),
                                this);
    // A rejected dialog or an empty choice leaves the server edit unchanged.
    if (qv::services().runDialog(dialog, true) != QDialog::Accepted || dialog.Chosen().isEmpty()) return;
    edtServerIP->setText(dialog.Chosen());
    edtServerIP->setFocus();
}

void Tfrm_sm_stationset_mtn::btnHelpClick() {
    // The help page is looked up by the window's job name.
    OpenHelpPage(ProgramFolder(), JobName());
}

void Tfrm_sm_stationset_mtn::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter clicks the focused button; from any other widget, such as a line edit, it clicks
        // OK.
        if (auto* button = qobject_cast<QAbstractButton*>(focusWidget()))
            button->click();
        else
            btnOK->click();
        return;
    case Qt::Key_Escape:
        // Escape acts as Cancel, which sets mrCancel and closes.
        btnCancel->click();
        return;
    default:
        TQvForm::keyPressEvent(e);
    }
}
