/*
 * Restores the run's database from a backup file and, through BackupTo, can also write one.
 * btn_RestoreClick offers only files of the run's kind, starting in the backup folder, and then
 * asks for confirmation: first the other operators when on the server, then a final warning.
 * RestoreFrom hands the file and the table-script folder to the server or embedded restore. After
 * a success it forgets the logged-in database, closes the window and calls OnRestored. Every
 * failure is reported in a message box and ends the method before any login state is touched.
 */
#include "app/sm_restore_mtn_frm.h"

#include "app/Desktop.h"
#include "app/dbadmin.h"
#include "app/statuspanels.h"
#include "controls/xSPbPrc.h"
#include "core/files/desktop_settings.h"
#include "core/files/gl_defines.h"
#include "core/sql/connstr.h"
#include "core/sql/dbguard.h"
#include "core/sql/sqlitebackup.h"
#include "core/sql/tablescript.h"
#include "core/utl_public.h"
#include "ui_sm_restore_mtn_frm.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>

namespace {

// The chooser filters decide which backups can be picked, so a server dump is never offered to an
// embedded run and the other way round.
const QString kServerFilter = QStringLiteral("SQL备份文件 (*.ASQL)");
const QString kEmbeddedFilter = QStringLiteral("SQLite备份文件 (*.AAccess)");

// Case-insensitive, so "sql" also selects the server dump.
bool isServerKind(const QString& kind) {
    return kind.compare(QLatin1String("SQL"), Qt::CaseInsensitive) == 0;
}
// "Access" is accepted as another name for the embedded kind.
bool isEmbeddedKind(const QString& kind) {
    return kind.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0 ||
           kind.compare(QLatin1String("Access"), Qt::CaseInsensitive) == 0;
}

// The kind name BackupTo understands, taken from the run's DatabaseKind.
QString runKind() {
    return gl_defines.DatabaseKind == qv::KindServer ? QStringLiteral("SQL") : QStringLiteral("SQLite");
}

// The owner's permission bits rather than access(): a process of root may
// write any file, and the program should refuse what was marked read-only.
bool readableBits(const QFileInfo& info) {
    return info.permissions() & QFileDevice::ReadOwner;
}
bool writableBits(const QFileInfo& info) {
    return info.permissions() & QFileDevice::WriteOwner;
}

} // namespace

Tfrm_sm_restore_mtn::Tfrm_sm_restore_mtn(QWidget* parent)
    : TQvForm(parent), ui(std::make_unique<Ui::Tfrm_sm_restore_mtn>()) {
    ui->setupUi(this);
    setObjectName(QStringLiteral("frm_sm_restore_mtn"));
    // Two panels 150 and 300 pixels wide; setStatus writes only to the second.
    const QList<QLabel*> panels = AddStatusPanels(ui->stb_status, {150, 300});
    stb_status[0] = panels[0];
    stb_status[1] = panels[1];
    // Default action after a restore; a caller may replace it before the window is used.
    OnRestored = [] { Tfrm_DeskTop::LoginAgainLater(); };
    // Restore runs guarded so that exceptions it does not catch are reported; Exit only closes.
    connect(ui->btn_Restore, &QPushButton::clicked, this, [this] { GuardedCall(this, [this] { btn_RestoreClick(); }); });
    connect(ui->btn_exit, &QPushButton::clicked, this, [this] { btn_exitClick(); });
}

Tfrm_sm_restore_mtn::~Tfrm_sm_restore_mtn() = default;

void Tfrm_sm_restore_mtn::Init() {
    globalParams_.SetData(GlobalParamstr);
}

void Tfrm_sm_restore_mtn::setStatus(const QString& text) {
    stb_status[1]->setText(text);
    // Processes events so the text is painted before the long, blocking work the caller starts
    // next.
    QCoreApplication::processEvents();
}

QString Tfrm_sm_restore_mtn::DataFileOfConnection() const {
    const qv::ConnectionParams p =
        qv::parseConnectionString(globalParams_.GetParam(QStringLiteral("DBConnstr")).toString());
    // An empty result means the connection is not embedded, and callers treat it as a missing data
    // file.
    return p.isEmbedded() ? p.filePath : QString();
}

QString Tfrm_sm_restore_mtn::scriptFolder() const {
    // Program folder + "Console/" + kCreateSqlFolder.
    return ProgramFolderText(globalParams_.GetParam(QStringLiteral("ClientPath")).toString()) +
           QStringLiteral("Console/") + QLatin1String(qv::kCreateSqlFolder);
}

void Tfrm_sm_restore_mtn::btn_RestoreClick() {
    // The kind the run is on; the settings store's kind is empty on most runs.
    const bool server = gl_defines.DatabaseKind == qv::KindServer;
    qv::FileRequest request;
    request.owner = this;
    request.filter = server ? kServerFilter : kEmbeddedFilter;
    // Where the backups are, the exit backups and the backup window's, once
    // there is one.
    const QString programFolder = ProgramFolderText(globalParams_.GetParam(QStringLiteral("ClientPath")).toString());
    const QString backups = qv::backupFolder(programFolder);
    // Before the first backup the backup folder does not exist yet, so the chooser opens in the
    // program folder.
    request.directory = QFileInfo(backups).isDir() ? backups : programFolder;
    const QString file = qv::services().openFileName(request);
    // Empty when the chooser was cancelled.
    if (file.isEmpty()) return;
    if (!QFileInfo::exists(file)) {
        ShowInfo(file + QStringLiteral("不存在"), MB_ICONINFORMATION);
        return;
    }
    // Only the server has other operators to ask; an embedded run goes straight to the final
    // warning.
    if (server && !othersAgree()) return;
    // The one step that cannot be undone: a warning that names the file.
    if (AppMessageBox(QDir::toNativeSeparators(file) + QStringLiteral("\n\n系统还原后将不可恢复，是否继续!!"), 0,
                      qv::mbOK | qv::mbCancel) != qv::IdOk)
        return;
    // The result is not used here because RestoreFrom reports its own failures.
    RestoreFrom(file);
}

bool Tfrm_sm_restore_mtn::othersAgree() {
    // The operators working on the database now lose what they did since
    // the backup, and their programs must log in again.
    const QStringList others =
        qv::otherOperatorsOnDatabase(globalParams_.GetParam(QStringLiteral("DBConnstr")).toString());
    // Nobody else is on the database, so there is nothing to ask.
    if (others.isEmpty()) return true;
    return ShowInfo(QStringLiteral("以下操作员正在使用数据库: ") + others.join(QStringLiteral("、")) +
                        QStringLiteral("。\n还原后他们在备份之后所做的修改将全部丢失，他们的程序将重新登录。"
                                       "是否继续还原?"),
                    MB_OKCANCEL | MB_ICONEXCLAMATION) == qv::IdOk;
}

bool Tfrm_sm_restore_mtn::RestoreFrom(const QString& FileName) {
    setStatus(QStringLiteral("正在还原数据......"));
    WaitCursor cursor;
    if (gl_defines.DatabaseKind == qv::KindServer) {
        // A failed server restore shows the exception text and returns before
        // forgetLoggedInDatabase, so the run stays logged in.
        try {
            qv::restoreServerDatabase(globalParams_.GetParam(QStringLiteral("DBConnstr")).toString(), FileName,
                                      scriptFolder());
        } catch (const std::exception& e) {
            cursor.release();
            setStatus(QString());
            ShowInfo(qv::exceptionText(e), MB_ICONINFORMATION);
            return false;
        }
    } else {
        const QString target = DataFileOfConnection();
        // Also reached when the connection is not embedded, since DataFileOfConnection then
        // returns an empty name.
        if (target.isEmpty() || !QFileInfo::exists(target)) {
            cursor.release();
            setStatus(QString());
            ShowInfo(QStringLiteral("找不到数据文件") + target, MB_ICONINFORMATION);
            return false;
        }
        // A 0..0 range makes the bar a busy indicator; both the success path and the failure path
        // set it back to 0..100.
        ui->pgb_restore->setRange(0, 0);
        try {
            qv::restoreEmbeddedDatabase(FileName, target, scriptFolder());
        } catch (const std::exception& e) {
            // Which file was refused and why; the live file is as it was.
            ui->pgb_restore->setRange(0, 100);
            cursor.release();
            setStatus(QString());
            ShowInfo(qv::exceptionText(e), MB_ICONINFORMATION);
            return false;
        }
        ui->pgb_restore->setRange(0, 100);
    }
    // Shows the bar full on success for either kind.
    ui->pgb_restore->setValue(ui->pgb_restore->maximum());
    // The run itself logs in again on the restored database: it is not told
    // of its own restore.
    qv::forgetLoggedInDatabase();
    cursor.release();
    setStatus(QStringLiteral("还原完成"));
    ShowInfo(QStringLiteral("数据还原已成功，将重新登录"), MB_ICONINFORMATION);
    close();
    if (OnRestored) OnRestored();
    return true;
}

void Tfrm_sm_restore_mtn::btn_BackupClick() {
    BackupTo(runKind());
}

void Tfrm_sm_restore_mtn::BackupTo(const QString& Kind) {
    QString file;
    if (isServerKind(Kind) || isEmbeddedKind(Kind)) {
        const bool server = isServerKind(Kind);
        qv::FileRequest request;
        request.owner = this;
        request.filter = server ? kServerFilter : kEmbeddedFilter;
        file = qv::services().saveFileName(request);
        if (file.isEmpty()) return;
        const QString extension = server ? QStringLiteral(".ASQL") : QStringLiteral(".AAccess");
        // An extension is added only when the name has no suffix at all: "daily" becomes
        // "daily.AAccess", but "daily.bak" stays as it is.
        if (QFileInfo(file).suffix().isEmpty()) file += extension;
        // Both helpers report their own failures, so this returns without another message.
        if (!(server ? backupServer(file) : backupEmbedded(file))) return;
    }
    setStatus(QStringLiteral("备份完成"));
    ShowInfo(QStringLiteral("备份完成,文件已经保存为") + QDir::toNativeSeparators(file), MB_ICONINFORMATION);
}

bool Tfrm_sm_restore_mtn::backupServer(const QString& file) {
    // Only the server path asks before overwriting; choosing Cancel ends the backup with nothing
    // written.
    if (QFileInfo::exists(file) &&
        ShowInfo(QStringLiteral("该目录下已经存在一个相同的文件,是否覆盖?"), MB_OKCANCEL) == qv::IdCancel)
        return false;
    setStatus(QStringLiteral("正在备份数据库..........."));
    try {
        // Scoped inside try so the cursor is restored before the catch shows its message.
        WaitCursor cursor;
        qv::dumpServerDatabase(globalParams_.GetParam(QStringLiteral("DBConnstr")).toString(), file);
    } catch (const std::exception& e) {
        setStatus(QString());
        ShowInfo(qv::exceptionText(e), MB_ICONINFORMATION);
        return false;
    }
    return true;
}

bool Tfrm_sm_restore_mtn::backupEmbedded(const QString& file) {
    const QString source = DataFileOfConnection();
    if (source.isEmpty() || !QFileInfo::exists(source)) {
        ShowInfo(QStringLiteral("找不到数据文件") + source, MB_ICONINFORMATION);
        return false;
    }
    // The source must carry the owner's read bit.
    if (!readableBits(QFileInfo(source))) {
        ShowInfo(QStringLiteral("读备份数据文件失败"), MB_ICONINFORMATION);
        return false;
    }
    const QFileInfo target(file);
    // Checks the target file's owner write bit when the file exists, otherwise that of its folder:
    // for a new "/x/y.AAccess" the bits of "/x" decide.
    if (!writableBits(target.exists() ? target : QFileInfo(target.absolutePath()))) {
        ShowInfo(QStringLiteral("系统数据文件是只读的"), MB_ICONINFORMATION);
        return false;
    }
    setStatus(QStringLiteral("正在备份数据"));
    ui->pgb_restore->setRange(0, 0);
    try {
        WaitCursor cursor;
        qv::backupSqliteDatabase(source, file);
    } catch (const std::exception&) {
        ui->pgb_restore->setRange(0, 100);
        ui->pgb_restore->setValue(0);
        setStatus(QString());
        ShowInfo(QStringLiteral("读备份数据文件失败"), MB_ICONINFORMATION);
        return false;
    }
    ui->pgb_restore->setRange(0, 100);
    ui->pgb_restore->setValue(0);
    return true;
}

void Tfrm_sm_restore_mtn::btn_exitClick() {
    close();
}

void Tfrm_sm_restore_mtn::keyPressEvent(QKeyEvent* e) {
    // Escape closes the window; every other key goes to the base form.
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    TQvForm::keyPressEvent(e);
}
