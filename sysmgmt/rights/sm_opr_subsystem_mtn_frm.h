// The rights window: the whole subsystem tree with a check box on every node,
// checked where the operator holds the right. A click grants or revokes at
// once; there is nothing to confirm.
#pragma once

#include "controls/QvCheckBoxTreeView.h"
#include "core/records/QvParameters.h"
#include "core/records/recordset.h"
#include "core/ui/QvForm.h"
#include "sysmgmt/rights/rights_walk.h"

#include <memory>
#include <vector>

namespace Ui {
class Tfrm_sm_opr_subsystem_mtn;
}
class Tcio_sm_opr_subsystem;
class Tcio_sm_subsystem;
class QPushButton;
class TQvProgressForm;

class Tfrm_sm_opr_subsystem_mtn : public TQvForm {
    Q_OBJECT
public:
    explicit Tfrm_sm_opr_subsystem_mtn(QWidget* parent = nullptr);
    ~Tfrm_sm_opr_subsystem_mtn() override;

    static QString JobName() { return QStringLiteral("frm_sm_opr_subsystem_mtn"); }

    // The operator whose rights the window shows; 0 (none) until set.
    void SetOperator(int rid) { opr_ = rid; }
    int Operator() const { return opr_; }

    // Builds the tree and shows the operator's rights, granting the missing
    // ancestors of the nodes he holds.
    void Init() override;
    // {"NewRid": 0}.
    void GetRetParamstr(QVariant& Data) override;

    bool LoadSubsystemTree();
    bool LoadRights();
    void ShowRights(int opr);
    // The tree's state click: the view toggled the node alone; the walk
    // writes the node and what follows from it and the view shows the result.
    void tree_subsystemStateClick(TCheckState CheckState, TQvTreeNode* Node);

    const TRightsWalk& Walk() const { return walk_; }
    TQvCheckBoxTreeView* tree_subsystem = nullptr;
    // Closes the window, as Esc does.
    QPushButton* btn_exit = nullptr;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    bool GrantOne(int nodeId);
    bool RevokeOne(int nodeId);
    TRightsWalk::Writer writer();
    // Shows the walk's check states in the view.
    void showChecks();
    void showChecksLater();

    std::unique_ptr<Ui::Tfrm_sm_opr_subsystem_mtn> ui_;
    int opr_ = 0;
    TQvParameters global_;
    std::unique_ptr<Tcio_sm_subsystem> cio_subsystem_;
    std::unique_ptr<Tcio_sm_opr_subsystem> cio_rights_;
    qv::RecordSetPtr rights_;
    TRightsWalk walk_;
    std::vector<TQvTreeNode*> viewNodes_; // by walk index
    TQvProgressForm* progress_ = nullptr;
    bool walking_ = false;
    bool placed_ = false;
};
