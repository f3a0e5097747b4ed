/*
 * Moves the run's embedded database to a PostgreSQL server, with a login dialog to reach the
 * server. Init fixes the current kind. OK then calls Upgrade, which asks for confirmation, checks
 * the driver, fills and shows Tfrm_ConfigDB, tests its login, copies every table and records the
 * new login. Each step that refuses or fails stops the chain with false after its own message. The
 * window stays open for another try.
 */
#include "app/chgdb_frm.h"

#include "app/dbadmin.h"
#include "app/statuspanels.h"
#include "app/uGlobal.h"
#include "core/files/desktop_settings.h"
#include "core/files/gl_defines.h"
#include "core/sql/connstr.h"
#include "core/sql/tablescript.h"
#include "core/utl_public.h"
#include "ui_chgdb_frm.h"
#include "ui_configdb_frm.h"

#include <QCoreApplication>

namespace {

// These names serve both as status-bar text and as Upgrade's argument, which Upgrade compares
// without regard to case.
const QString kServerKind = QStringLiteral("PostgreSQL");
const QString kEmbeddedKind = QStringLiteral("SQLite");

} // namespace

// ---- login dialog ---------------------------------------------------------------------------

Tfrm_ConfigDB::Tfrm_ConfigDB(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::Tfrm_ConfigDB>()) {
    ui->setupUi(this);
    // A toggle of either radio button re-enables or disables the server, user and password fields.
    // So Prefill's choice of button updates them as well.
    connect(ui->rb_nt, &QRadioButton::toggled, this, [this] { ClickCheckBox(); });
    connect(ui->rb_default, &QRadioButton::toggled, this, [this] { ClickCheckBox(); });
    connect(ui->btn_OK, &QPushButton::clicked, this, [this] { btn_OKClick(); });
    connect(ui->btn_exit, &QPushButton::clicked, this, &QDialog::reject);
}

Tfrm_ConfigDB::~Tfrm_ConfigDB() = default;

void Tfrm_ConfigDB::ClickCheckBox() {
    const bool named = ui->rb_default->isChecked();
    ui->edt_server->setEnabled(named);
    ui->edt_name->setEnabled(named);
    ui->edt_key->setEnabled(named);
}

void Tfrm_ConfigDB::Prefill(bool Named, const QString& Server, const QString& User, const QString& Password) {
    ui->edt_server->setText(Server);
    ui->edt_name->setText(User);
    ui->edt_key->setText(Password);
    (Named ? ui->rb_default : ui->rb_nt)->setChecked(true);
}

void Tfrm_ConfigDB::btn_OKClick() {
    ui->btn_OK->setEnabled(false);
    ui->lab_status->setText(QStringLiteral("正在登陆PostgreSQL数据库......"));
    // rb_nt selects integrated login. Only the server text is trimmed; the user and password go in
    // as typed.
    connStr_ = qv::upgradeLoginString(ui->rb_nt->isChecked(), ui->edt_server->text().trimmed(),
                                      ui->edt_name->text(), ui->edt_key->text());
    ui->btn_OK->setEnabled(true);
    ui->lab_status->clear();
    accept();
}

// ---- upgrade window -------------------------------------------------------------------------

Tfrm_chgdb::Tfrm_chgdb(TQvDeskTop* Desk, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::Tfrm_chgdb>()), desk_(Desk) {
    ui->setupUi(this);
    const QList<QLabel*> panels = AddStatusPanels(ui->stb_status, {150, 200});
    stb_status[0] = panels[0];
    stb_status[1] = panels[1];
    connect(ui->btn_ok, &QPushButton::clicked, this, [this] { btn_okClick(); });
    connect(ui->btn_exit, &QPushButton::clicked, this, &QDialog::reject);
}

Tfrm_chgdb::~Tfrm_chgdb() = default;

bool Tfrm_chgdb::Init() {
    // The kind the run is on: the bag's "DBType" reads "ACCESS" on every run,
    // so it would take a server database for the embedded file.
    kind_ = gl_defines.DatabaseKind == qv::KindServer ? kServerKind : kEmbeddedKind;
    stb_status[0]->setText(QStringLiteral("当前数据库:") + kind_);
    return true;
}

void Tfrm_chgdb::btn_okClick() {
    // Both buttons stay disabled through Upgrade, because its progress callbacks run pending
    // events and a second click could otherwise start it again.
    ui->btn_ok->setEnabled(false);
    ui->btn_exit->setEnabled(false);
    bool done = false;
    try {
        done = Upgrade(kind_);
    } catch (const std::exception& e) {
        ShowInfo(qv::exceptionText(e), MB_ICONINFORMATION);
    }
    ui->btn_ok->setEnabled(true);
    ui->btn_exit->setEnabled(true);
    // A refusal or failure leaves the dialog open. Only a completed upgrade closes it with
    // Accepted.
    if (done) accept();
}

bool Tfrm_chgdb::Upgrade(const QString& Kind) {
    // On a server run there is nothing to copy, so only the kind is recorded.
    if (Kind.compare(kEmbeddedKind, Qt::CaseInsensitive) != 0) {
        recordKind();
        return true;
    }
    if (ShowInfo(QStringLiteral("在升级到PostgreSQL数据库之前请做好Sql数据库备份,是否现在就开始将系统数据库升级到PostgreSQL?"),
                 MB_ICONEXCLAMATION | MB_OKCANCEL) != qv::IdOk)
        return false;
    if (!FindSqlDataRoot()) return false;
    Tfrm_ConfigDB dialog(this);
    prefillLogin(dialog);
    if ((ExecConfigDB ? ExecConfigDB(dialog) : dialog.exec()) != QDialog::Accepted) return false;
    // The answer is stored ahead of TestLogin and CopyDatabase, whichever of them fails.
    typed_ = TypedLogin{dialog.ui->rb_default->isChecked(), dialog.ui->edt_server->text(),
                        dialog.ui->edt_name->text(), dialog.ui->edt_key->text()};
    const QString login = dialog.ConnStr();
    if (!TestLogin(login)) return false;
    // The dialog's string names no database, so the run's database name is appended as the
    // catalog, quoted and closed with ';'.
    const QString connStr =
        login + QStringLiteral("Initial Catalog=") + qv::quoteConnectionValue(desk_->DatabaseName) + QLatin1Char(';');
    if (!CopyDatabase(connStr)) return false;
    return recordServerLogin(connStr);
}

bool Tfrm_chgdb::FindSqlDataRoot() {
    if (qv::serverDriverAvailable()) return true;
    ShowInfo(QStringLiteral("您没有安装PostgreSQL,请先安装后再切换数据库"), MB_ICONINFORMATION);
    return false;
}

void Tfrm_chgdb::prefillLogin(Tfrm_ConfigDB& dialog) const {
    if (typed_) {
        dialog.Prefill(typed_->named, typed_->server, typed_->user, typed_->password);
        return;
    }
    try {
        const qv::DesktopSettings s = qv::readDesktopSettings(desk_->ProgramFolder);
        // The stored password is decrypted before it fills the field. Without a settings file the
        // dialog stays blank.
        if (s.exists) dialog.Prefill(!s.userName.isEmpty(), s.nameOrIp, s.userName, DecryptString(s.password));
    } catch (const std::exception&) {
        // Unreadable settings: the operator types the login.
    }
}

bool Tfrm_chgdb::TestLogin(const QString& ConnStr) {
    stb_status[1]->setText(QStringLiteral("正在登陆PostgreSQL...... "));
    // Lets the status text paint before the blocking login attempt.
    QCoreApplication::processEvents();
    const QString failure = qv::serverLoginFailure(ConnStr);
    stb_status[1]->clear();
    if (failure.isEmpty()) return true;
    ShowInfo(QStringLiteral("连接服务器失败: ") + failure, MB_ICONINFORMATION);
    return false;
}

bool Tfrm_chgdb::CopyDatabase(const QString& ConnStr) {
    stb_status[1]->setText(QStringLiteral("正在初始化PostgreSQL数据库......"));
    WaitCursor cursor;
    QCoreApplication::processEvents();
    qv::UpgradeProgress progress;
    progress.onTable = [this](int table, int tables, const QString&) {
        // Counts finished tables: index 0 of 4 gives 25, and index 3 gives 100. No tables gives
        // 100. The row bar restarts for each table.
        ui->pgs_table->setValue(tables > 0 ? (table + 1) * 100 / tables : 100);
        ui->pgs_record->setValue(0);
        QCoreApplication::processEvents();
    };
    progress.onRows = [this](qint64 rows, qint64 total) {
        // The percentage is computed in 64 bits before narrowing, so large tables do not overflow;
        // 50 of 200 rows gives 25.
        ui->pgs_record->setValue(total > 0 ? int(rows * 100 / total) : 100);
        QCoreApplication::processEvents();
    };
    const QString source =
        qv::parseConnectionString(desk_->GlobalParams.GetParam(QStringLiteral("DBConnStr")).toString()).filePath;
    try {
        notes_ = qv::upgradeSummaryText(qv::upgradeEmbeddedToServer(
            source, ConnStr, desk_->ProgramFolder + QStringLiteral("Console/") + QLatin1String(qv::kCreateSqlFolder),
            progress));
    } catch (const std::exception& e) {
        stb_status[1]->clear();
        cursor.release();
        ShowInfo(qv::exceptionText(e), MB_ICONINFORMATION);
        return false;
    }
    stb_status[1]->clear();
    return true;
}

void Tfrm_chgdb::recordKind() {
    // The kind goes to the settings store and to the run's bag alike.
    desk_->Register->Console()->SetDBType(QStringLiteral("SQL"));
    desk_->GlobalParams.SetParam(QStringLiteral("DBType"), QStringLiteral("SQL"));
}

bool Tfrm_chgdb::recordServerLogin(const QString& ConnStr) {
    // The next start must open the new database too, or the work done from
    // now on would seem lost with the old file.
    const qv::ConnectionParams p = qv::parseConnectionString(ConnStr);
    // Integrated login leaves the server and user empty. Otherwise the server is the host, with
    // ':port' when a port is set: host db1 and port 5432 give db1:5432.
    QString server;
    if (!p.integrated) {
        server = p.host;
        if (p.port > 0) server += QLatin1Char(':') + QString::number(p.port);
    }
    // The settings file is written first. When that fails, the bag, the desk fields and the global
    // kind are left untouched, so the run stays on the embedded file.
    if (!qv::writeStationLogin(desk_->ProgramFolder, {server, p.integrated ? QString() : p.user, p.password, 2})) {
        ApiMessageBox(QStringLiteral("无法写入设置文件 ") + qv::desktopIniPath(desk_->ProgramFolder), 1, qv::mbOK);
        return false;
    }
    recordKind();
    desk_->GlobalParams.SetParam(QStringLiteral("DBconnStr"), ConnStr);
    desk_->ServerName = server;
    desk_->DBUser = p.integrated ? QString() : p.user;
    desk_->DBPassword = p.password;
    // Init and every other reader of gl_defines now see the server kind.
    gl_defines.DatabaseKind = qv::KindServer;
    return true;
}
