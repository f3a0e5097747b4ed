/*
 * Runs the start-up object's life. The constructor fixes the program folder, workstation text,
 * last login name and default global parameters, and InitializeSession reads the settings file and
 * sets DBConnStr. LoginLoop fills and shows the login dialog, builds the facades on the server it
 * returned and checks the operator. Exit, which the destructor runs once ExitArmed is set, backs
 * up an embedded database, frees the facades and bags and writes the login name. GlobalParams is
 * the bag these steps share: the connection string, the settings' values and, after a login, the
 * operator's entries.
 */
#include "app/uGlobal.h"

#include "app/login_frm.h"
#include "controls/QvMemoryCombo.h"
#include "core/files/cio_sm_file.h"
#include "core/files/desktop_settings.h"
#include "core/files/gl_defines.h"
#include "core/files/inifile.h"
#include "core/files/ufo_QvDbGrid.h"
#include "core/records/recordset.h"
#include "core/sql/connstr.h"
#include "core/sql/dbguard.h"
#include "core/sql/schemaupdate.h"
#include "core/sql/schemaupdate_money.h"
#include "core/sql/sqlitebackup.h"
#include "core/sql/tablescript.h"
#include "core/utl_public.h"
#include "sysmgmt/office/sm_events_notify.h"
#include "sysmgmt/refdata/tables/sm_parameter.h"
#include "sysmgmt/refdata/tables/sm_sysctrl.h"
#include "sysmgmt/rights/sm_opr.h"
#include "sysmgmt/rights/sm_opr_subsystem.h"
#include "sysmgmt/rights/sm_subsystem.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QLockFile>
#include <stdexcept>

TQvDeskTop* g_DeskTop = nullptr;

namespace {

// On Windows, "C:\qv" becomes "C:/qv/"; a folder already ending in "/" gets no second one.
QString withSlash(QString folder) {
    folder = QDir::fromNativeSeparators(folder);
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    return folder;
}

void processEvents() {
    QCoreApplication::processEvents();
}

} // namespace

// ProgramFolder is set before LoadLastLoginUser and SetDefaultParameters because both read it;
// GlobalParams is emptied first, so only these defaults are in it afterwards.
TQvDeskTop::TQvDeskTop(const TDeskTopSetup& setup)
    : LockFolder(setup.LockFolder.isEmpty() ? QDir::tempPath() : setup.LockFolder),
      DatabaseName(setup.DatabaseName), execLogin_(setup.ExecLogin) {
    Register = std::make_unique<TQvRegister>();
    GlobalParams.Clear();
    ProgramFolder = withSlash(setup.ProgramFolder.isEmpty() ? QCoreApplication::applicationDirPath()
                                                            : setup.ProgramFolder);
    WorkstationText = QStringLiteral("工作站: ") + GetLocalHostName();
    LoadLastLoginUser();
    SetDefaultParameters();
}

TQvDeskTop::~TQvDeskTop() {
    if (ExitArmed) {
        try {
            Exit();
        } catch (...) {
        }
    }
    // Only a pointer to this very object is cleared, so destroying another instance leaves the
    // run's global alone.
    if (g_DeskTop == this) g_DeskTop = nullptr;
}

bool TQvDeskTop::CheckSingleInstance(const QString& MutexName, std::unique_ptr<QLockFile>& Handle) const {
    // The lock folder is made first so the lock file can be created in it.
    QDir().mkpath(LockFolder);
    auto lock = std::make_unique<QLockFile>(QDir(LockFolder).filePath(MutexName + QStringLiteral(".lock")));
    // tryLock(0) does not wait: a held lock drops the new lock object and answers true; otherwise
    // Handle keeps the lock until the caller releases it.
    if (!lock->tryLock(0)) return true;
    Handle = std::move(lock);
    return false;
}

bool TQvDeskTop::InitializeSession() {
    try {
        ReadConfiguration();
        return true;
    } catch (const std::exception& e) {
        ApiMessageBox(QStringLiteral("初始化时发生错误，错误信息:") + QString::fromStdString(e.what()), 1, qv::mbOK);
    } catch (...) {
        // A thrown type that is not a std::exception gives the same box without a message.
        ApiMessageBox(QStringLiteral("初始化时发生错误，错误信息:"), 1, qv::mbOK);
    }
    return false;
}

void TQvDeskTop::ReadConfiguration() {
    const qv::DesktopSettings s = qv::readDesktopSettings(ProgramFolder);
    // Without a settings file, the server, user, password and kind keep their present values, and
    // the connection string below is built from them all the same.
    if (s.exists) {
        ServerName = s.nameOrIp;
        DBUser = s.userName;
        // DBPassword holds the deciphered password in clear, as the connection string needs it.
        DBPassword = DecryptString(s.password);
        gl_defines.DatabaseKind = s.databaseKind();
    }
    GlobalParams.SetParam(QStringLiteral("DBConnStr"),
                          qv::makeConnectionString(gl_defines.DatabaseKind, ProgramFolder, ServerName, DBUser,
                                                   DBPassword, DatabaseName));
    // The remaining settings are read only from an existing file.
    if (!s.exists) return;
    GlobalParams.SetParam(QStringLiteral("wid"), s.wid);
    GlobalParams.SetParam(QStringLiteral("WName"), s.wName);
    Register->Desktop()->SetLoginName(DBUser);
    // The file's last login name replaces the one the constructor loaded.
    LastLoginUser = s.lastLoginUser;
    qv::applyDesktopSettings(s, gl_defines);
    GlobalParams.SetParam(QStringLiteral("Product"), s.product);
    GlobalParams.SetParam(QStringLiteral("Company"), s.company);
    GlobalParams.SetParam(QStringLiteral("Caption"), s.caption);
}

void TQvDeskTop::LoadLastLoginUser() {
    LastLoginUser = qv::loadLastLoginUser(ProgramFolder);
}

void TQvDeskTop::SaveLastLoginUser() {
    // Writes LoginName, which each accepted dialog sets, even when the login check after it
    // failed.
    qv::saveLastLoginUser(ProgramFolder, LoginName);
}

void TQvDeskTop::SetDefaultParameters() {
    GlobalParams.SetParam(QStringLiteral("SvrPath"), ProgramFolder);
    // The date is taken once, at construction, as yyyy-MM-dd.
    GlobalParams.SetParam(QStringLiteral("ServerDate"), qv::services().now().date().toString(QStringLiteral("yyyy-MM-dd")));
    GlobalParams.SetParam(QStringLiteral("Email"), qv::productEmail());
    GlobalParams.SetParam(QStringLiteral("Http"), qv::productHttp());
    GlobalParams.SetParam(QStringLiteral("DBType"), QStringLiteral("ACCESS"));
    // SvrPath and ClientPath both hold the program folder with its trailing "/".
    GlobalParams.SetParam(QStringLiteral("ClientPath"), ProgramFolder);
}

bool TQvDeskTop::ShowLoginDialog() {
    Tfrm_login dialog;
    FillLoginNames(dialog);
    // Reading the names opened the database first: a file of an earlier
    // version was converted then.
    TellMoneyConversions();
    // Within a run the operator who was working is offered: whoever left the
    // program last may be anyone.
    if (!WorkingOperator.isEmpty())
        dialog.SetLoginName(WorkingOperator);
    else if (!LastLoginUser.isEmpty())
        dialog.SetLoginName(LastLoginUser);
    else if (dialog.edt_name->Items()->Count() > 0)
        dialog.SetLoginName(dialog.edt_name->Items()->Strings(0));
    // A setup's ExecLogin replaces the modal exec; any result but Accepted means the operator left
    // the dialog.
    const int result = execLogin_ ? execLogin_(dialog) : dialog.exec();
    if (result != QDialog::Accepted) return false;
    LoginName = dialog.GetLoginName();
    Password = dialog.GetPassword();
    // The typed server becomes the remote host that ConnectFacades reads and trims.
    Register->Desktop()->SetRemoteHost(dialog.GetServer());
    Register->Desktop()->SetLoginName(LoginName);
    return true;
}

void TQvDeskTop::FillLoginNames(Tfrm_login& Dialog) {
    // The rows land in Result, which VerifyLogin also uses; a failed query throws out of
    // ShowLoginDialog and the login loop.
    if (!RunGridQuery(GlobalParams.GetData(), QStringLiteral("SELECT Code FROM sm_opr ORDER BY orderno"), Result))
        throw std::runtime_error("查询操作员时发生错误");
    const qv::RecordSetPtr rows = qv::recordSetFrom(Result);
    if (!rows) return;
    for (rows->first(); !rows->eof(); rows->next())
        Dialog.edt_name->Items()->Add(rows->value(QStringLiteral("Code")).toString());
}

void TQvDeskTop::TellMoneyConversions() {
    for (const qv::sqlitemoney::MoneyConversion& c : qv::sqlitemoney::takeMoneyConversions())
        ShowInfo(qv::sqlitemoney::moneyConversionText(c), MB_ICONINFORMATION);
}

bool TQvDeskTop::LoginLoop() {
    // Whatever the run's database was, the login starts on it afresh.
    qv::forgetLoggedInDatabase();
    for (;;) {
        if (!ShowLoginDialog()) return false;
        processEvents();
        // The checks run in order and stop at the first false. So facades are built only for an
        // allowed name, and the login is verified only through built facades; any false shows the
        // dialog again.
        if (MayLogInAs(LoginName, Password) && ConnectFacades() && VerifyLogin()) break;
    }
    WorkingOperator = LoginName;
    // From here on the run's sessions name the operator, and a database
    // replaced under the run (a colleague's restore) is noticed.
    qv::setSessionOperator(GlobalParams.GetParam(QStringLiteral("Opr")).toInt());
    try {
        qv::noteLoggedInDatabase(GlobalParams.GetParam(QStringLiteral("DBConnStr")).toString());
    } catch (const std::exception&) {
        // The database just answered the login: its next failure says why.
    }
    return true;
}

// Example: with WorkingOperator "admin", the name " Admin " with an empty password passes
// (trimmed, case ignored), while "clerk" with an empty password is refused. Before the run's first
// login, every answer passes.
bool TQvDeskTop::MayLogInAs(const QString& Name, const QString& TypedPassword) const {
    // An operator without a password (every new one, admin of a new
    // database) would otherwise take over the session of the one who was
    // working by a mere Enter.
    if (WorkingOperator.isEmpty() || !TypedPassword.isEmpty() ||
        Name.trimmed().compare(WorkingOperator.trimmed(), Qt::CaseInsensitive) == 0)
        return true;
    ShowInfo(QStringLiteral("重新登录时更换操作员，必须输入操作员") + Name.trimmed() + QStringLiteral("的密码!"),
             MB_ICONINFORMATION);
    return false;
}

bool TQvDeskTop::ConnectFacades() {
    const QString server = Register->Desktop()->GetRemoteHost().trimmed();
    processEvents();
    try {
        // Each new facade replaces the earlier one as soon as it is built. When one constructor
        // throws, the facades before it are already new and those after it keep their earlier
        // objects.
        cio_sm_file = std::make_unique<Tcio_sm_file>(server);
        cio_sm_opr_subsystem = std::make_unique<Tcio_sm_opr_subsystem>(server);
        cio_sm_opr = std::make_unique<Tcio_sm_opr>(server);
        cio_sm_subsystem = std::make_unique<Tcio_sm_subsystem>(server);
        cio_sm_events_notify = std::make_unique<Tcio_sm_events_notify>(server);
        cio_sm_subsystem_pgm = std::make_unique<Tcio_sm_subsystem_pgm>(server);
        cio_sm_pgm = std::make_unique<Tcio_sm_pgm>(server);
        cio_sm_control = std::make_unique<Tcio_sm_control>(server);
        cio_sm_parameter = std::make_unique<Tcio_sm_parameter>(server);
        cio_sm_workstation = std::make_unique<Tcio_sm_workstation>(server);
    } catch (...) {
        ShowInfo(QStringLiteral("连接") + server + QStringLiteral("失败,请检查网络连接情况"), MB_ICONINFORMATION);
        return false;
    }
    Register->Desktop()->SetRemoteHost(server);
    return true;
}

bool TQvDeskTop::VerifyLogin() {
    // JobParams is emptied first, so nothing of an earlier job reaches the login call.
    JobParams.Clear();
    // The name chosen in the dialog, whether or not the settings store took it.
    JobParams.SetParam(QStringLiteral("loginname"), LoginName);
    JobParams.SetParam(QStringLiteral("passwd"), EncryptString(Password));
    JobParams.SetParam(QStringLiteral("wid"), 0);
    ErrMsg.clear();
    Result = QVariant();
    // A zero return from Login fails without a message; a nonzero ErrCode shows ErrMsg.
    if (cio_sm_opr->Login(GlobalParams.GetData(), JobParams.GetData(), ErrCode, ErrMsg, Result) == 0) return false;
    if (ErrCode != 0) {
        ShowInfo(ErrMsg, MB_ICONINFORMATION);
        return false;
    }
    const qv::RecordSetPtr row = qv::recordSetFrom(Result);
    // An answer without a row also fails, and the loop shows the dialog again.
    if (!row || row->recordCount() == 0) return false;
    row->first();
    OprName = row->value(QStringLiteral("name")).toString().trimmed();
    // Opr holds the operator's rid, which LoginLoop passes on as the session operator.
    GlobalParams.SetParam(QStringLiteral("Opr"), row->value(QStringLiteral("rid")));
    GlobalParams.SetParam(QStringLiteral("LoginName"), LoginName);
    GlobalParams.SetParam(QStringLiteral("OprName"), OprName);
    GlobalParams.SetParam(QStringLiteral("OprType"), row->value(QStringLiteral("OprType")).toString().trimmed());
    // A database made by an earlier version gets what the table scripts now
    // hold; one that cannot be written is used as it stands.
    qv::updateSchema(GlobalParams.GetParam(QStringLiteral("DBConnStr")).toString(),
                     ProgramFolder + QStringLiteral("Console/") + QLatin1String(qv::kCreateSqlFolder));
    return true;
}

void TQvDeskTop::FreeFacades() {
    cio_sm_file.reset();
    cio_sm_opr_subsystem.reset();
    cio_sm_opr.reset();
    cio_sm_subsystem.reset();
    cio_sm_events_notify.reset();
    cio_sm_subsystem_pgm.reset();
    cio_sm_pgm.reset();
    cio_sm_control.reset();
    cio_sm_parameter.reset();
    cio_sm_workstation.reset();
    // Both bags are emptied too, so DBConnStr and the operator entries are gone until they are set
    // again.
    GlobalParams.Clear();
    JobParams.Clear();
}

QString TQvDeskTop::EmbeddedDatabaseFile() const {
    return qv::embeddedDatabasePath(ProgramFolder, DatabaseName);
}

void TQvDeskTop::BackupAccessDatabase() {
    const qv::IniFile ini(qv::desktopIniPath(ProgramFolder));
    QString dir = ini.readString(QStringLiteral("Option"), u"AutobackDBDir");
    if (dir.isEmpty()) dir = ProgramFolder + QStringLiteral("Databasebak");
    // Trailing "/" are cut, keeping a lone "/", so the date folder follows a single "/".
    dir = QDir::fromNativeSeparators(dir);
    while (dir.endsWith(QLatin1Char('/')) && dir.size() > 1) dir.chop(1);
    const QDateTime now = qv::services().now();
    // The cut-off is the date ten days before today, in the same yyyy-MM-dd form as the date
    // folders' names.
    PruneDatedFolders(dir, now.date().addDays(-10).toString(QStringLiteral("yyyy-MM-dd")));
    dir += QLatin1Char('/') + now.date().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('/');
    // The name is AutobackDBFile (default "qvipact") with the time stamp in brackets and
    // ".AAccess", so several backups of one day lie side by side in one date folder.
    const QString name = ini.readString(QStringLiteral("Option"), u"AutobackDBFile", QStringLiteral("qvipact")) +
                         QLatin1Char('(') + now.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss")) +
                         QStringLiteral(").AAccess");
    // mkpath also succeeds for an existing folder; only a folder that cannot be made stops the
    // backup, with a warning.
    if (!QDir().mkpath(dir)) {
        ShowMessageDlg(QStringLiteral("备份文件夹") + dir + QStringLiteral("不存在！"), qv::mbOK, mtWarning);
        return;
    }
    qv::backupSqliteDatabase(EmbeddedDatabaseFile(), dir + name);
}

void TQvDeskTop::Exit() {
    WaitCursor cursor;
    qv::services().wait(100);
    processEvents();
    // The server database gets no backup here; only the embedded kind copies its file.
    if (gl_defines.DatabaseKind == qv::KindServer) {
        processEvents();
    } else {
        ReportStatus(0, QStringLiteral("正在备份数据库，请稍候......"));
        processEvents();
        // A failed copy leaves the earlier backups; the exit goes on, so the
        // login name is still remembered.
        try {
            BackupAccessDatabase();
        } catch (...) {
        }
    }
    ReportStatus(0, QStringLiteral("正在退出，请稍候......"));
    // The facades and bags go before the last login name is written, and the register is released
    // last.
    FreeFacades();
    SaveLastLoginUser();
    Register.reset();
}

void TQvDeskTop::ReportStatus(int Kind, const QString& Text) {
    if (OnStatus) OnStatus(Kind, Text);
}
