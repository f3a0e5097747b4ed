// The backup window: a dated, time-stamped backup of the run's database, a
// server dump (".ASQL") or a consistent copy of the embedded file
// (".AAccess"), and the backup folder and name kept in the settings file for
// the exit-time copy of the embedded database.
#pragma once

#include "core/records/QvParameters.h"
#include "core/ui/QvForm.h"

#include <memory>

namespace Ui {
class Tfrm_sm_backup_mtn;
}

class Tfrm_sm_backup_mtn : public TQvForm {
    Q_OBJECT
public:
    explicit Tfrm_sm_backup_mtn(QWidget* parent = nullptr);
    ~Tfrm_sm_backup_mtn() override;

    static QString JobName() { return QStringLiteral("frm_sm_backup_mtn"); }

    // Adopts the bags and fills the two edits from the settings file, with
    // the defaults "Databasebak" below the program folder and "kelstationdb".
    void Init() override;
    void AfterShow() override;

    void btn_opendirClick();
    void btn_backupClick();
    // Creates the dated folder and writes the backup; False (after the
    // folder warning) when the folder cannot be made. Database and tool
    // errors throw.
    bool ToBackup(QString& FileName);
    bool ToRestore() { return true; }
    // Writes the folder, the name and "AutobackDB" 1 when both edits hold text.
    void btnCancelClick();
    void SaveSettings();

    std::unique_ptr<Ui::Tfrm_sm_backup_mtn> ui;

private:
    QString programFolder() const;

    TQvParameters globalParams_;
    TQvParameters navParams_;
    TQvParameters workParams_;
};
