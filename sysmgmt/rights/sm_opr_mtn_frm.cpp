#include "sysmgmt/rights/sm_opr_mtn_frm.h"

#include "controls/QvDropButton.h"
#include "core/utl_public.h"
#include "grid/dbgridqvdata.h"
#include "sysmgmt/rights/sm_opr.h"
#include "sysmgmt/rights/sm_opr_dialogs.h"
#include "sysmgmt/rights/ufo_sm_opr.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace {

const QString kSuperUser = QStringLiteral("超级用户");

} // namespace

ListWindowDesc sm_opr_windowDesc() {
    ListWindowDesc d;
    d.JobName = QStringLiteral("frm_sm_opr_mtn");
    d.Table = &sm_opr_table();
    d.CaptionSuffix = QStringLiteral("[人员]");
    d.MakeDialog = [](QWidget* owner) -> TQvEditDialog* { return new Tfrm_sm_opr_gaf(owner); };
    // The update bag holds the dialog's fields only, so the operator's type
    // (the super user's mark) stays as stored.
    d.MakeFacade = [](const QString& server) { return listFacadeOf<Tcio_sm_opr>(server); };
    d.Query = sm_opr_gbf;
    d.Buttons = lbAll & ~lbExcel;
    d.RecordMenu = rmDelete | rmOrder;
    d.PrintEntries = {QStringLiteral("一览表")};
    // The list shows every operator: a refresh sets no condition of its own.
    d.FixedAtRefresh = false;
    return d;
}

Tfrm_sm_opr_mtn::Tfrm_sm_opr_mtn(QWidget* owner) : TQvListWindow(owner, sm_opr_windowDesc()) {
    setWindowTitle(QStringLiteral("人员维护"));
    btnRole_ = new QPushButton(QStringLiteral("权限"), ButtonBar()->parentWidget());
    btnRole_->setObjectName(QStringLiteral("btn_role"));
    btnRole_->setToolTip(QStringLiteral("权限"));
    btnRole_->setAutoDefault(false);
    // Between 打印 and 帮助, on the bar and in the tab order.
    QPushButton* help = Button(lbHelp);
    ButtonBar()->insertWidget(ButtonBar()->indexOf(help), btnRole_);
    // The print button is compound: its main part is where the tab stops.
    QWidget::setTabOrder(PrintButton()->focusProxy(), btnRole_);
    QWidget::setTabOrder(btnRole_, help);
    QWidget::setTabOrder(help, Button(lbExit));
    connect(btnRole_, &QPushButton::clicked, this, [this] { btn_roleClick(btnRole_); });
}

Tfrm_sm_opr_mtn::~Tfrm_sm_opr_mtn() = default;

void Tfrm_sm_opr_mtn::Init() {
    TQvListWindow::Init();
    ufo_ = std::make_unique<Tufo_sm_opr>(EnvParams.GetParam(QStringLiteral("Server")).toString());
}

void Tfrm_sm_opr_mtn::grd_SetButtonState() {
    TQvListWindow::grd_SetButtonState();
    if (btnRole_) btnRole_->setEnabled(!Grid()->IsViewEmpty());
}

void Tfrm_sm_opr_mtn::btn_roleClick(QObject* Sender) {
    if (!AfterHotkeyPress(Sender) || Grid()->IsViewEmpty()) return;
    ShowOperatorRights(this, GlobalParamstr, grd_SetRID());
}

void Tfrm_sm_opr_mtn::OnGridDblClick() {
    grd_SetEdit();
    grd_SetButtonState();
    if (btnRole_->isEnabled()) btnRole_->click();
}

bool Tfrm_sm_opr_mtn::MayDeleteRow() {
    if (Grid()->GetFieldValue(Desc().GridName(QStringLiteral("oprtype"))).toString() != kSuperUser) return true;
    ShowInfo(QStringLiteral("系统超级用户不能被删除"), MB_OK | MB_ICONINFORMATION);
    return false;
}
