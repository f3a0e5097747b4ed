// The control window: the operator picks a system control, sees its options
// in the shared option grid, makes one of them the control's only default
// (选中) and reorders them. It adds, changes and deletes nothing else.
#pragma once

#include "core/records/QvParameters.h"
#include "core/ui/QvForm.h"
#include "sysmgmt/refdata/maintenance/rowconflict.h"

#include <memory>
#include <optional>

namespace Ui {
class frm_sm_sysctrl_mtn;
}
class QPushButton;
class TDBGridQv;
class TQvComboBox;
class TQvEdit;
class Tcio_sm_sysctrl;
class Tcio_sm_sysctrl_desc;

class Tfrm_sm_sysctrl_mtn : public TQvForm {
    Q_OBJECT
public:
    explicit Tfrm_sm_sysctrl_mtn(QWidget* parent = nullptr);
    ~Tfrm_sm_sysctrl_mtn() override;

    static QString JobName() { return QStringLiteral("frm_sm_sysctrl_mtn"); }
    static QString GridFile() { return QStringLiteral("Console\\RunTimeData\\grid\\grd_sm_sysctrl_desc_mtn.txt"); }

    void Init() override;
    // {"newrid": 0}.
    void GetRetParamstr(QVariant& Data) override;

    // ---- the window's operations ----
    void LoadControls();
    // The chosen control's description and options.
    void edt_nameChange();
    void RefreshGrid();
    void btn_updateClick();
    void btn_upClick();
    void btn_downClick();
    void btn_helpClick();
    void grd_SetButtonState();
    void OnGridFormatSave();
    void OnGridDblClick();

    TDBGridQv* Grid() const;
    TQvComboBox* edt_name = nullptr;
    TQvEdit* edt_desc = nullptr;
    QPushButton* btn_update = nullptr;
    QPushButton* btn_up = nullptr;
    QPushButton* btn_down = nullptr;
    QPushButton* btn_help = nullptr;
    QPushButton* btn_exit = nullptr;

    int LastResult = 0;
    int ErrCode = 0;
    QString ErrMsg;
    QVariant Result;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void exchange(bool up);
    void clearOutputs();

    std::unique_ptr<Ui::frm_sm_sysctrl_mtn> ui_;
    std::unique_ptr<Tcio_sm_sysctrl> ctrl_;
    std::unique_ptr<Tcio_sm_sysctrl_desc> options_;
    // How the options answer a write refused because an option changed or went.
    std::optional<RowConflictReaction> conflicts_;
    TQvParameters env_;
    TQvParameters nav_;
    TQvParameters work_;
};
