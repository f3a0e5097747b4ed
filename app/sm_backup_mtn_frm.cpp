/*
 * Fills the folder and file-name edits when Init runs, writes a backup into a dated subfolder when
 * the backup button is pressed, and saves both edits to the settings file when the window is left.
 * btn_backupClick checks that both edits hold text, then ToBackup builds the path and chooses the
 * server dump or the SQLite copy by the run's DatabaseKind. Init must run before any click,
 * because programFolder and the connection string are read from the global bag it adopts.
 */
#include "app/sm_backup_mtn_frm.h"

#include "app/dbadmin.h"
#include "controls/xSPbPrc.h"
#include "core/files/desktop_settings.h"
#include "core/files/gl_defines.h"
#include "core/files/inifile.h"
#include "core/sql/connstr.h"
#include "core/sql/sqlitebackup.h"
#include "core/utl_public.h"
#include "ui_sm_backup_mtn_frm.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

// Section of the settings file that Init reads and SaveSettings writes.
const QString kOption = QStringLiteral("Option");

} // namespace

Tfrm_sm_backup_mtn::Tfrm_sm_backup_mtn(QWidget* parent)
    : TQvForm(parent), ui(std::make_unique<Ui::Tfrm_sm_backup_mtn>()) {
    ui->setupUi(this);
    setObjectName(QStringLiteral("frm_sm_backup_mtn"));
    // Every handler runs inside GuardedCall; ToBackup lets database and tool errors throw, so they
    // end there rather than in btn_backupClick.
    connect(ui->btn_opendir, &QToolButton::clicked, this, [this] { GuardedCall(this, [this] { btn_opendirClick(); }); });
    connect(ui->btn_backup, &QPushButton::clicked, this, [this] { GuardedCall(this, [this] { btn_backupClick(); }); });
    connect(ui->btnCancel, &QPushButton::clicked, this, [this] { GuardedCall(this, [this] { btnCancelClick(); }); });
}

Tfrm_sm_backup_mtn::~Tfrm_sm_backup_mtn() = default;

QString Tfrm_sm_backup_mtn::programFolder() const {
    return ProgramFolderText(globalParams_.GetParam(QStringLiteral("ClientPath")).toString());
}

void Tfrm_sm_backup_mtn::Init() {
    globalParams_.SetData(GlobalParamstr);
    navParams_.SetData(NavParamstr);
    workParams_.Clear();
    const qv::IniFile ini(qv::desktopIniPath(programFolder()));
    // The folder shown always comes from backupFolder; of the saved keys only AutobackDBFile is
    // read back, and kelstationdb is used when it is missing or empty.
    const QString dir = qv::backupFolder(programFolder());
    QString file = ini.readString(kOption, u"AutobackDBFile");
    if (file.isEmpty()) file = QStringLiteral("kelstationdb");
    ui->edt_backupdir->setText(QDir::toNativeSeparators(dir));
    ui->edt_backupfile->setText(file);
}

void Tfrm_sm_backup_mtn::AfterShow() {
    QCoreApplication::processEvents();
}

void Tfrm_sm_backup_mtn::btn_opendirClick() {
    const QString folder = SelectFolder();
    if (!folder.isEmpty()) ui->edt_backupdir->setText(QDir::toNativeSeparators(folder));
}

void Tfrm_sm_backup_mtn::btn_backupClick() {
    // Released before each message box so the dialog does not sit under the busy cursor.
    WaitCursor cursor;
    if (ui->edt_backupdir->text().isEmpty() || ui->edt_backupfile->text().isEmpty()) {
        cursor.release();
        ShowMessageDlg(QStringLiteral("请设置备份文件夹及文件名!"), qv::mbOK, mtInformation);
        return;
    }
    QString fileName;
    const bool done = ToBackup(fileName);
    cursor.release();
    if (done)
        ShowMessageDlg(QStringLiteral("备份成功！备份数据库文件名:") + QDir::toNativeSeparators(fileName), qv::mbOK,
                       mtInformation);
    else
        ApiMessageBox(QStringLiteral("备份数据库失败."), 2, qv::mbOK);
}

bool Tfrm_sm_backup_mtn::ToBackup(QString& FileName) {
    const QDateTime now = qv::services().now();
    QString folder = QDir::fromNativeSeparators(ui->edt_backupdir->text());
    while (folder.endsWith(QLatin1Char('/')) && folder.size() > 1) folder.chop(1);
    folder += QLatin1Char('/') + now.date().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('/');
    // mkpath also succeeds when the folder already exists, so every backup of one day lands in the
    // same folder.
    if (!QDir().mkpath(folder)) {
        ShowMessageDlg(QStringLiteral("备份文件夹") + QDir::toNativeSeparators(folder) + QStringLiteral("不存在！"),
                       qv::mbOK, mtWarning);
        return false;
    }
    const QString connStr = globalParams_.GetParam(QStringLiteral("DBConnStr")).toString();
    const bool server = gl_defines.DatabaseKind == qv::KindServer;
    // For example kelstationdb(<yyyy-MM-dd_HH-mm-ss>).ASQL on the server; the stamp keeps backups
    // taken in different seconds from sharing a name.
    FileName = folder + ui->edt_backupfile->text() + QLatin1Char('(') +
               now.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss")) + QLatin1Char(')') +
               (server ? QStringLiteral(".ASQL") : QStringLiteral(".AAccess"));
    if (server)
        qv::dumpServerDatabase(connStr, FileName);
    else
        qv::backupSqliteDatabase(qv::parseConnectionString(connStr).filePath, FileName);
    // Reached only when neither call threw.
    return true;
}

void Tfrm_sm_backup_mtn::btnCancelClick() {
    // Saves only when both edits hold text; the window closes with mrOk either way.
    if (!ui->edt_backupdir->text().isEmpty() && !ui->edt_backupfile->text().isEmpty()) SaveSettings();
    SetModalResult(mrOk);
    close();
}

void Tfrm_sm_backup_mtn::SaveSettings() {
    qv::IniFile ini(qv::desktopIniPath(programFolder()));
    ini.writeString(kOption, u"AutobackDBDir", ui->edt_backupdir->text());
    ini.writeString(kOption, u"AutobackDBFile", ui->edt_backupfile->text());
    ini.writeInteger(kOption, u"AutobackDB", 1);
}
