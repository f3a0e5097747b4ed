/*
 * A window for choosing each system control's default option. Init creates both facades and loads
 * the saved grid layout, then fills the control drop-down from a match query. Choosing a control
 * looks up its description and filters the option grid by the control's name, then re-queries the
 * grid. The update button, or a double click on a row, marks the current option as the default and
 * re-queries. Up and down swap order numbers through the option facade. A refused write hands its
 * ErrCode to conflicts_.
 */
#include "sysmgmt/refdata/tables/sm_sysctrl_mtn_frm.h"

#include "controls/QvPublishedEdits.h"
#include "core/files/ufo_QvDbGrid.h"
#include "core/records/recordset.h"
#include "core/utl_public.h"
#include "grid/dbgridqv.h"
#include "sysmgmt/refdata/maintenance/listwindow.h"
#include "sysmgmt/refdata/tables/sm_sysctrl.h"
#include "ui_frm_sm_sysctrl_mtn.h"

#include <QKeyEvent>

namespace {
// The grid field holding an option's rid. It picks the row for the default write and for the order
// exchange.
const QString kDescRid = QStringLiteral("sm_sysctrl_desc_rid");
} // namespace

Tfrm_sm_sysctrl_mtn::Tfrm_sm_sysctrl_mtn(QWidget* parent)
    : TQvForm(parent), ui_(std::make_unique<Ui::frm_sm_sysctrl_mtn>()) {
    ui_->setupUi(this);
    // The public pointers alias widgets owned by the generated UI, and the form owns them through
    // ui_.
    edt_name = ui_->edt_name;
    edt_desc = ui_->edt_desc;
    btn_update = ui_->btn_update;
    btn_up = ui_->btn_up;
    btn_down = ui_->btn_down;
    btn_help = ui_->btn_help;
    btn_exit = ui_->btn_exit;
    // Chosen from the list only.
    edt_name->SetStyle(TQvCustomComboBox::csDropDownList);

    TDBGridQv* grid = Grid();
    // conflicts_ gets the grid's data and two actions, one re-reading the button state and one
    // re-running the grid query. btn_updateClick and exchange call its listRefused with the
    // ErrCode of a refused write.
    conflicts_.emplace(
        grid->Data(), [this] { grd_SetButtonState(); }, [this] { RefreshGrid(); });
    SetUpListGrid(grid, true);
    // Rows arrive only through RefreshGrid, after a control has been chosen.
    grid->set_QueryAfterInit(false);
    grid->set_UseEmptyRow(true);
    grid->set_AddAfterForceEmptyRow(true);
    grid->set_OrderVisible(true);
    // Nothing is deleted here, so the record menu offers no delete.
    grid->set_DelMuVisible(false);
    grid->set_MoveUpMuVisible(true);
    grid->set_MoveDownMuVisible(true);
    grid->set_CopyMuVisible(false);
    grid->set_NavMuVisible(false);
    grid->set_UseSumRow(false);
    connect(grid, &TDBGridQv::OnDataScroll, this, &Tfrm_sm_sysctrl_mtn::grd_SetButtonState);
    // The grid menu's move items click the buttons. A disabled button ignores click, so menu and
    // buttons share the same enabled checks.
    connect(grid, &TDBGridQv::OnMoveUp, btn_up, &QPushButton::click);
    connect(grid, &TDBGridQv::OnMoveDown, btn_down, &QPushButton::click);
    connect(grid, &TDBGridQv::OnFormatSave, this, &Tfrm_sm_sysctrl_mtn::OnGridFormatSave);
    connect(grid, &QAbstractItemView::doubleClicked, this, &Tfrm_sm_sysctrl_mtn::OnGridDblClick);

    connect(btn_update, &QPushButton::clicked, this, &Tfrm_sm_sysctrl_mtn::btn_updateClick);
    connect(btn_up, &QPushButton::clicked, this, &Tfrm_sm_sysctrl_mtn::btn_upClick);
    connect(btn_down, &QPushButton::clicked, this, &Tfrm_sm_sysctrl_mtn::btn_downClick);
    connect(btn_help, &QPushButton::clicked, this, &Tfrm_sm_sysctrl_mtn::btn_helpClick);
    connect(btn_exit, &QPushButton::clicked, this, &QWidget::close);
    // Fires when the user picks another control. LoadControls blocks signals while it refills the
    // list, so the refill does not trigger this.
    edt_name->setOnChange([this](QObject*) { edt_nameChange(); });
}

Tfrm_sm_sysctrl_mtn::~Tfrm_sm_sysctrl_mtn() = default;

TDBGridQv* Tfrm_sm_sysctrl_mtn::Grid() const {
    return ui_->grd_sm_sysctrl_desc;
}

void Tfrm_sm_sysctrl_mtn::Init() {
    env_.SetData(GlobalParamstr);
    nav_.SetData(NavParamstr);
    // The server name is passed to both facades, although their constructors do not use it.
    const QString server = env_.GetParam(QStringLiteral("Server")).toString();
    options_ = std::make_unique<Tcio_sm_sysctrl_desc>(server);
    ctrl_ = std::make_unique<Tcio_sm_sysctrl>(server);
    QVariant data;
    // When no saved layout loads, the grid keeps the layout from setupUi.
    if (LoadServerFile(GlobalParamstr, GridFile(), data)) Grid()->LoadGridDefinition(data);
    // Runs before any control is chosen. If the grid has no rows yet, update and the option panel
    // start disabled.
    grd_SetButtonState();
    LoadControls();
}

void Tfrm_sm_sysctrl_mtn::GetRetParamstr(QVariant& Data) {
    TQvParameters bag;
    // newrid is always 0, because this window adds no rows.
    bag.SetParam(QStringLiteral("newrid"), 0);
    Data = bag.GetData();
}

// Resets the outputs before each server call, so a failed call is not read with values from an
// earlier one.
void Tfrm_sm_sysctrl_mtn::clearOutputs() {
    ErrCode = 0;
    ErrMsg.clear();
    Result = QVariant();
}

void Tfrm_sm_sysctrl_mtn::LoadControls() {
    work_.Clear();
    clearOutputs();
    // work_ is cleared first, so the match query gets an empty parameter bag. If the query fails,
    // the drop-down keeps its earlier items.
    LastResult = ctrl_->QueryMatchBy(GlobalParamstr, work_.GetData(), ErrCode, ErrMsg, Result);
    if (LastResult == 0) return;
    // Signals are blocked so that clearing, refilling and resetting the index do not run
    // edt_nameChange.
    edt_name->blockSignals(true);
    edt_name->Items()->Clear();
    if (const qv::RecordSetPtr rs = qv::recordSetFrom(Result))
        for (rs->first(); !rs->eof(); rs->next())
            edt_name->Items()->AddValue(rs->value(QStringLiteral("name")).toString(),
                                         rs->value(QStringLiteral("rid")).toInt());
    // No control starts selected, so the user must choose one before any options show.
    edt_name->setCurrentIndex(-1);
    edt_name->blockSignals(false);
}

void Tfrm_sm_sysctrl_mtn::edt_nameChange() {
    // The rid stored as the item's value by LoadControls.
    const int rid = edt_name->GetSelectedValue().toInt();
    clearOutputs();
    LastResult = ctrl_->Locate(GlobalParamstr, rid, ErrCode, ErrMsg, Result);
    // If the locate fails, the description and grid still show the previous control.
    if (LastResult == 0) return;
    const qv::RecordSetPtr rs = qv::recordSetFrom(Result);
    rs->first();
    edt_desc->SetValue(rs->value(QStringLiteral("descr")));
    // Old conditions are cleared first, so filters from earlier controls do not stack.
    Grid()->ClearConditions();
    // Options store their control's name, so the filter takes the trimmed displayed name rather
    // than the rid.
    Grid()->SetColumnParam(QStringLiteral("sm_sysctrl_desc_sysctrltype"), edt_name->Prompt().trimmed());
    RefreshGrid();
}

void Tfrm_sm_sysctrl_mtn::RefreshGrid() {
    QString sql;
    Grid()->GetComposedSql(sql);
    QVariant rows;
    // If the query fails, the current rows stay and the button state is not re-read.
    if (!RunGridQuery(GlobalParamstr, sql, rows)) return;
    Grid()->ClearData();
    Grid()->LoadRecordset(rows);
    Grid()->setFocus(Qt::OtherFocusReason);
    grd_SetButtonState();
}

void Tfrm_sm_sysctrl_mtn::grd_SetButtonState() {
    // Update and the option panel need a current row, and the move buttons follow the grid's own
    // up and down checks.
    const bool row = !Grid()->IsViewEmpty();
    btn_update->setEnabled(row);
    ui_->pnl_child->setEnabled(row);
    btn_up->setEnabled(Grid()->UpEnable());
    btn_down->setEnabled(Grid()->DownEnable());
    // Exit stays available whatever the grid holds.
    btn_exit->setEnabled(true);
}

void Tfrm_sm_sysctrl_mtn::btn_updateClick() {
    // Double click reaches here too, so an empty grid makes this a no-op.
    if (Grid()->IsViewEmpty()) return;
    work_.Clear();
    // The name is sent untrimmed, and sm_sysctrl_setdefaultitem trims it, which matches the
    // trimmed filter of edt_nameChange. The option name is sent as well, but the server side reads
    // only sysctrltype and rid.
    work_.SetParam(QStringLiteral("sysctrltype"), edt_name->Prompt());
    work_.SetParam(QStringLiteral("name"), Grid()->GetFieldValue(QStringLiteral("sm_sysctrl_desc_name")));
    work_.SetParam(QStringLiteral("rid"), Grid()->GetFieldValue(kDescRid));
    clearOutputs();
    LastResult = ctrl_->SetDefaultItem(GlobalParamstr, work_.GetData(), ErrCode, ErrMsg, Result);
    if (LastResult == 0) {
        conflicts_->listRefused(ErrCode);
        return;
    }
    // Re-querying shows both the new mark and the marks that were cleared on the other options.
    RefreshGrid();
    grd_SetButtonState();
}

void Tfrm_sm_sysctrl_mtn::exchange(bool up) {
    clearOutputs();
    // ExchangeListRows finds the neighbouring row by the rid and orderno fields. It then asks the
    // server to swap their order numbers through the callback, and its result becomes LastResult.
    LastResult = ExchangeListRows(Grid()->Data(), kDescRid, QStringLiteral("sm_sysctrl_desc_orderno"), up,
                                  [this](int rid1, int rid2, int& o1, int& o2) {
                                      return options_->ExchgOrdNo(GlobalParamstr, rid1, rid2, o1, o2, ErrCode,
                                                                  ErrMsg, Result);
                                  });
    if (LastResult == 0) {
        conflicts_->listRefused(ErrCode);
        return;
    }
    // The row set is unchanged, so only the move buttons are re-read.
    btn_up->setEnabled(Grid()->UpEnable());
    btn_down->setEnabled(Grid()->DownEnable());
}

void Tfrm_sm_sysctrl_mtn::btn_upClick() {
    // The method is public and may be called directly, so both the button and the grid are
    // checked.
    if (btn_up->isEnabled() && Grid()->UpEnable()) exchange(true);
}

void Tfrm_sm_sysctrl_mtn::btn_downClick() {
    if (btn_down->isEnabled() && Grid()->DownEnable()) exchange(false);
}

void Tfrm_sm_sysctrl_mtn::btn_helpClick() {
    OpenHelpPage(ProgramFolderText(env_.GetParam(QStringLiteral("ClientPath")).toString()), JobName());
}

void Tfrm_sm_sysctrl_mtn::OnGridDblClick() {
    grd_SetButtonState();
    // The state is re-read first, so a double click on an empty view does not set a default.
    if (btn_update->isEnabled()) btn_update->click();
}

void Tfrm_sm_sysctrl_mtn::OnGridFormatSave() {
    QVariant data;
    Grid()->SaveGridDefinition(data);
    try {
        // A failed save is shown to the user instead of passed on, and the layout stays in the
        // grid.
        SaveServerFile(GlobalParamstr, GridFile(), data.toByteArray());
    } catch (const std::exception& e) {
        ShowInfo(QString::fromUtf8(e.what()), MB_OK | MB_ICONINFORMATION);
    }
}

void Tfrm_sm_sysctrl_mtn::keyPressEvent(QKeyEvent* e) {
    // Only a plain Escape closes the window, and modified Escapes go to the base form.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        btn_exit->click();
        return;
    }
    TQvForm::keyPressEvent(e);
}
