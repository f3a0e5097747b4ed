// The restore window: replaces the run's database by a backup (a server dump
// ".ASQL" or a copy of the embedded file ".AAccess") and, after a success,
// closes every window and runs the login again on the restored database.
// The backup file is checked before anything changes, and a refused or failed
// restore leaves the database as it was.
#pragma once

#include "core/records/QvParameters.h"
#include "core/ui/QvForm.h"

#include <QLabel>
#include <functional>
#include <memory>

namespace Ui {
class Tfrm_sm_restore_mtn;
}

class Tfrm_sm_restore_mtn : public TQvForm {
    Q_OBJECT
public:
    explicit Tfrm_sm_restore_mtn(QWidget* parent = nullptr);
    ~Tfrm_sm_restore_mtn() override;

    static QString JobName() { return QStringLiteral("frm_sm_restore_mtn"); }

    void Init() override;

    void btn_RestoreClick();
    // True after a success.
    bool RestoreFrom(const QString& FileName);
    // The embedded database file of the run's connection string; empty on the
    // server.
    QString DataFileOfConnection() const;
    // The backup of the restore window, which no button calls: Kind "SQL"
    // dumps the server database, "SQLite" (or "Access") copies the embedded
    // file, into a file chosen in a save chooser.
    void btn_BackupClick();
    void BackupTo(const QString& Kind);
    void btn_exitClick();

    // Runs after a success, once the window is closing: the main window
    // closes every window and runs the login again.
    std::function<void()> OnRestored;

    std::unique_ptr<Ui::Tfrm_sm_restore_mtn> ui;
    QLabel* stb_status[2] = {nullptr, nullptr};

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void setStatus(const QString& text);
    // On the server: asks, naming them, when other operators work on the
    // database; true to go on.
    bool othersAgree();
    // The table scripts a restored database is checked against.
    QString scriptFolder() const;
    bool backupServer(const QString& file);
    bool backupEmbedded(const QString& file);

    TQvParameters globalParams_;
};
