/*
 * Builds the frame that every contract report window shares and runs its contract list. The
 * constructor copies the designer widgets into public members, styles the grids, lays out the
 * status bar and binds buttons and keys. Init must run before AfterShow: it fills the parameter
 * bags behind Env(), creates the server objects that the lookups call, and loads the grid layouts
 * and contract types. AfterShow maximises the window and runs the first query, which builds its
 * SQL from Filter() and a fixed where clause. ForEachTicked walks the ticked contracts under a
 * busy state, and the flags busy_, stopRequested_ and closeWhenIdle_ turn a close during that walk
 * into a stop followed by a deferred close.
 */
#include "contract/reports/report_window.h"

#include "ui_report_window.h"

#include "contract/pact/ht_pact.h"
#include "contract/pact/ufo_ht_pact.h"
#include "controls/QvPublishedEdits.h"
#include "core/files/cio_sm_file.h"
#include "core/files/gl_defines.h"
#include "core/files/ufo_QvDbGrid.h"
#include "core/records/variant.h"
#include "core/sql/dberror.h"
#include "core/utl_public.h"
#include "grid/dbgridqv.h"
#include "grid/dbgridqvdata.h"
#include "sysmgmt/refdata/tables/ufo_datadic.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QShortcut>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

// Loading and saving a layout both go through this name, so they address the same file; for
// example "grd_ht_pact_mtn.txt" becomes Console\RunTimeData\grid\grd_ht_pact_mtn.txt.
QString ReportGridFile(const QString& name) {
    return QStringLiteral("Console\\RunTimeData\\grid\\") + name;
}

// Nothing here touches the server: the service objects and lookups are created in Init, once the
// parameter bags are filled.
TQvReportWindow::TQvReportWindow(QWidget* owner, ReportWindowDesc desc)
    : TQvForm(owner), ui(std::make_unique<Ui::TQvReportWindow>()), desc_(std::move(desc)) {
    ui->setupUi(this);
    lb_custom = ui->lb_custom;
    spb_clear = ui->spb_clear;
    // The list order is the date-choice index: rg_dateClick(i) receives the position here, and
    // Init uses DateChoiceThisYear to index this list.
    for (QRadioButton* rb : {ui->rb_date0, ui->rb_date1, ui->rb_date2, ui->rb_date3, ui->rb_date4, ui->rb_date5,
                             ui->rb_date6, ui->rb_date7})
        rg_date << rb;
    dat_begdate = ui->dat_begdate;
    dat_enddate = ui->dat_enddate;
    prp_voctype = ui->prp_voctype;
    lkp_saler = ui->lkp_saler;
    lkp_salecomp = ui->lkp_salecomp;
    lkp_purcomp = ui->lkp_purcomp;
    btn_query = ui->btn_query;
    btn_exchange = ui->btn_exchange;
    grd_ht_pact = ui->grd_ht_pact;
    pgc_result = ui->pgc_result;
    btn_print = ui->btn_print;
    btn_printsel = ui->btn_printsel;
    btn_help = ui->btn_help;
    btn_exit = ui->btn_exit;
    // The window is the parent, so Qt deletes the report object together with the window.
    Report = new TqvxReport(this);
    Report->Owner = this;

    for (TQvDateTimeEdit* d : {dat_begdate, dat_enddate}) {
        d->set_Kind(QvCtrl::dtkDate);
        d->set_LabelPosition(QvCtrl::lpAbove);
        d->EditLabel()->setBuddy(d);
    }
    ui->spl_main->setStretchFactor(1, 1);
    ui->spl_right->setStretchFactor(0, 1);
    ui->spl_right->setStretchFactor(1, 1);

    // Status bar: the prompt, the message panel and the progress panel.
    st_info_panel0 = new QLabel(QStringLiteral("系统提示:"), ui->st_info);
    st_info_panel0->setFixedWidth(80);
    st_info_panel1 = new QLabel(ui->st_info);
    st_info_panel1->setFixedWidth(300);
    st_info_panel2 = new QWidget(ui->st_info);
    st_info_panel2->setFixedWidth(50);
    ui->st_info->addWidget(st_info_panel0);
    ui->st_info->addWidget(st_info_panel1);
    // Only the third panel stretches, taking the rest of the bar; PlaceProgressBar sizes its bar
    // to this panel's rectangle.
    ui->st_info->addWidget(st_info_panel2, 1);

    ConfigureGrid(grd_ht_pact);
    // AfterShow runs the first query only when this flag is set; result grids get false in
    // AddResultGrid and are filled by the subclass instead.
    grd_ht_pact->set_QueryAfterInit(true);
    grd_ht_pact->setOptions(grd_ht_pact->Options() | dgMultiSelect);

    connect(btn_query, &QPushButton::clicked, this, [this] { btn_queryClick(); });
    // i is captured by value, so each radio button reports its own position in rg_date.
    for (int i = 0; i < rg_date.size(); ++i)
        connect(rg_date[i], &QRadioButton::clicked, this, [this, i] { rg_dateClick(i); });
    connect(spb_clear, &QToolButton::clicked, this, [this] { spb_clearClick(); });
    connect(btn_print, &QPushButton::clicked, this, [this] { btn_printClick(); });
    connect(btn_help, &QPushButton::clicked, this, [this] { btn_helpClick(); });
    connect(btn_exit, &QPushButton::clicked, this, [this] { btn_exitClick(); });
    connect(grd_ht_pact, &TDBGridQv::OnDataScroll, this, [this] { grd_ht_pact_OnDataScroll(); });
    // The layout is saved under the same name that Init loads it from, so the user's column
    // changes come back the next time the window opens.
    connect(grd_ht_pact, &TDBGridQv::OnFormatSave, this,
            [this] { saveLayout(grd_ht_pact, ReportGridFile(desc_.PactLayout)); });

    // F3 queries, F1 opens the help, Esc closes, wherever the focus is.
    auto key = [this](int k, void (TQvReportWindow::*handler)()) {
        auto* s = new QShortcut(QKeySequence(k), this);
        s->setContext(Qt::WidgetWithChildrenShortcut);
        connect(s, &QShortcut::activated, this, [this, handler] { (this->*handler)(); });
    };
    key(Qt::Key_F3, &TQvReportWindow::btn_queryClick);
    key(Qt::Key_F1, &TQvReportWindow::btn_helpClick);
    key(Qt::Key_Escape, &TQvReportWindow::btn_exitClick);

    resize(1000, 640);
}

TQvReportWindow::~TQvReportWindow() = default;

// Called for the contract list in the constructor and for each grid added through AddResultGrid,
// so all of the frame's grids draw money and rows alike.
void TQvReportWindow::ConfigureGrid(TDBGridQv* grid) {
    grid->set_UseEmptyRow(true);
    // The rows are what the window computed: the keys add none to them.
    grid->setAllowedOperations(alopUpdateEh | alopDeleteEh);
    grid->set_UseSumRow(false);
    grid->set_OrderVisible(false);
    grid->set_CopyMuVisible(false);
    grid->set_MoveUpMuVisible(false);
    grid->set_MoveDownMuVisible(false);
    grid->set_NavMuVisible(false);
    // Money: "￥", two decimals, negatives in red, zero left empty.
    grid->setCurrencyDraw(true);
    grid->setCurrencySymBol(QStringLiteral("￥"));
    grid->setCurDeciNumber(2);
    grid->setCurShowNegativeFont(true);
    grid->setCurNegativeFontColor(Qt::red);
    grid->setCurZeroEmpty(true);
    grid->set_HideZeros(true);
    // Of the ledger's lines only the decimal point and the thousands show.
    grid->setCurGridLineWidth(1);
    grid->setCurGridLineColor(Qt::transparent);
    grid->setCurKilobitColor(QColor(0xC8, 0xC8, 0xC8));
    grid->setCurDeciSeparatColor(Qt::red);
    // Rows alternate with cream.
    grid->setRowColorFlag(true);
    grid->setRowOneColor(Qt::white);
    grid->setRowTwoColor(QColor(0xFF, 0xFB, 0xF0));
    connect(grid, &TDBGridQv::OnDblClick, grid, [] {});
}

// Must be called before Init, because Init walks resultGrids_ only once to load layouts; a grid
// added later keeps its default layout.
TDBGridQv* TQvReportWindow::AddResultGrid(const QString& name, const QString& tabCaption, const QString& layoutFile) {
    auto* grid = new TDBGridQv(pgc_result);
    grid->setObjectName(name);
    ConfigureGrid(grid);
    grid->set_QueryAfterInit(false);
    pgc_result->addTab(grid, tabCaption);
    resultGrids_.append({grid, layoutFile});
    // grid and layoutFile are captured by value, so each grid saves to its own file even when
    // several result grids exist.
    connect(grid, &TDBGridQv::OnFormatSave, this, [this, grid, layoutFile] { saveLayout(grid, ReportGridFile(layoutFile)); });
    return grid;
}

// Every server call passes this value. It is only filled once Init has set GlobalBag from
// GlobalParamstr, so calls made before Init get an empty bag.
QVariant TQvReportWindow::Env() const {
    return GlobalBag.GetData();
}

// ---- Init and after show ----------------------------------------------------------

void TQvReportWindow::Init() {
    // Lets pending events, such as the window's first paint, run before the blocking server calls
    // below.
    QApplication::processEvents();
    GlobalBag.SetData(GlobalParamstr);
    NavParams.SetData(NavParamstr);
    const QString server = GlobalBag.GetParam(QStringLiteral("Server")).toString();
    // All three service objects connect to the server named in the bag. They must exist before the
    // lookups are set up, because LookupOps reaches ufo_pact_.
    cio_file_ = std::make_unique<Tcio_sm_file>(server);
    ufo_pact_ = std::make_unique<Tufo_ht_pact>(server);
    cio_pact_ = std::make_unique<Tcio_ht_pact>(server);
    // The lookups: empty allowed, no new values, the display text after the
    // edit, the default on entry, the search button; the second button hidden.
    for (TQvLookUpEdit* e : {lkp_saler, lkp_salecomp, lkp_purcomp})
        (new qv::LookupField(e, LookupOps(e), [this] { return Env(); }, true))->Init(QVariant());
    for (const auto& [grid, file] : resultGrids_)
        loadLayout(grid, ReportGridFile(file));
    loadLayout(grd_ht_pact, ReportGridFile(desc_.PactLayout));
    LoadContractTypes();
    // setChecked does not emit clicked, so the handler is called directly to fill the two date
    // edits with this year's range.
    rg_date[qv::report::DateChoiceThisYear]->setChecked(true);
    rg_dateClick(qv::report::DateChoiceThisYear);
}

void TQvReportWindow::ShowMaximized() {
    // Outside an MDI sub-window this does nothing; inside one, it skips a frame that is already
    // maximised.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
        if (!frame->isMaximized()) frame->showMaximized();
}

void TQvReportWindow::AfterShow() {
    ShowMaximized();
    QApplication::processEvents();
    if (grd_ht_pact->QueryAfterInit()) {
        // Grid conditions are cleared first, so the first query is shaped only by the filter panel
        // and the fixed where clause.
        grd_ht_pact->ClearConditions();
        QueryContracts();
    }
    // A nonzero rid is handed to ShowContract, which does nothing unless a subclass overrides it.
    if (const int rid = CurrentPactRid; rid != 0) ShowContract(rid);
}

void TQvReportWindow::FormDestroy() {
    // The service objects are released in the reverse order of their creation in Init.
    cio_pact_.reset();
    ufo_pact_.reset();
    cio_file_.reset();
}

void TQvReportWindow::loadLayout(TDBGridQv* grid, const QString& file) {
    QVariant data;
    // When the file cannot be loaded, the grid keeps the layout it already has.
    if (LoadServerFile(Env(), file, data)) grid->LoadGridDefinition(data);
}

void TQvReportWindow::saveLayout(TDBGridQv* grid, const QString& file) {
    QVariant data;
    grid->SaveGridDefinition(data);
    SaveServerFile(Env(), file, data.toByteArray());
}

void TQvReportWindow::LoadContractTypes() {
    const QString category = QStringLiteral("合同类型");
    // The dictionary decides whether the user may type a new contract type.
    prp_voctype->set_CanNew(DictionaryCanNew(Env(), category));
    prp_voctype->Items()->Clear();
    QVariant items;
    // On failure the list stays empty, since it was cleared just above.
    if (!GetDictionaryItems(Env(), category, items)) return;
    // A null recordset or zero rows leaves the list empty; names are trimmed before they are
    // added.
    if (const qv::RecordSetPtr rs = qv::recordSetFrom(items); rs && rs->recordCount() != 0)
        for (rs->first(); !rs->eof(); rs->next())
            prp_voctype->Items()->Add(rs->value(QStringLiteral("name")).toString().trimmed());
    const QVariant voctype = NavParams.GetParam(QStringLiteral("voctype"));
    // A contract type passed in through the navigation parameters fixes the filter: it is set in
    // the edit, and the edit is disabled so the user cannot change it.
    if (voctype.isValid()) {
        prp_voctype->set_Value(voctype);
        prp_voctype->setEnabled(false);
    }
}

// ---- the contract list ----------------------------------------------------------

bool TQvReportWindow::VoctypeSelected() const {
    const QString text = prp_voctype->Text();
    // Free text is not a selection: a typed type that is not in the list gives false, even though
    // Filter still carries the text in voctype.
    return !text.isEmpty() && prp_voctype->Items()->IndexOf(text) >= 0;
}

qv::report::ContractFilter TQvReportWindow::Filter() const {
    qv::report::ContractFilter f;
    f.voctypeSelected = VoctypeSelected();
    f.voctype = prp_voctype->Text();
    f.salerText = lkp_saler->Text();
    f.salerKey = lkp_saler->GetKeyValue();
    f.salecompText = lkp_salecomp->Text();
    f.salecompKey = lkp_salecomp->GetKeyValue();
    f.purcompText = lkp_purcomp->Text();
    f.purcompKey = lkp_purcomp->GetKeyValue();
    // For a detail list the contract type never becomes a condition, and the supplier condition is
    // dropped whenever its lookup is hidden.
    if (desc_.ListIsResult) {
        f.voctypeSelected = false;
        if (lkp_purcomp->isHidden()) {
            f.purcompText.clear();
            f.purcompKey = QVariant();
        }
    }
    return f;
}

void TQvReportWindow::QueryContracts() {
    ShowStatus(desc_.QueryStatus);
    {
        // The arrow comes back also when the query fails.
        WaitCursor wait;
        // Each column condition built from the filter is set on the grid before the SQL is
        // composed, so GetComposedSql includes them.
        for (const auto& [column, value] : qv::report::ContractColumnParams(Filter()))
            grd_ht_pact->SetColumnParam(column, value);
        // A detail list ignores the date range and keeps every contract whose state differs from
        // the quoted closed text; the other windows restrict by the two date edits.
        if (desc_.ListIsResult)
            grd_ht_pact->FixedWhere() =
                QStringLiteral("ht_pact.vocstate <> ") + qv::report::QuotedSqlText(QStringLiteral("关闭"));
        else
            grd_ht_pact->FixedWhere() = qv::report::ContractFixedWhere(dat_begdate->Text(), dat_enddate->Text());
        QString sql;
        grd_ht_pact->GetComposedSql(sql);
        // The result is cleared before the call. If the query fails, the grid keeps its previous
        // rows while QueryResult stays empty.
        QueryResult = QVariant();
        if (RunGridQuery(Env(), sql, QueryResult, 0)) {
            grd_ht_pact->ClearData();
            grd_ht_pact->LoadRecordset(QueryResult);
            grd_ht_pact->SetViewEmpty(true);
        }
    }
    // The ready text is shown after a failed query as well.
    ShowStatus(QStringLiteral("已就绪."));
}

QString TQvReportWindow::PactText(const QString& field) {
    // An empty field value gives an empty string; any other value gives its text.
    return qv::isEmptyValue(grd_ht_pact->GetFieldValue(field)) ? QString()
                                                                 : grd_ht_pact->GetFieldValue(field).toString();
}

void TQvReportWindow::LoadRows(TDBGridQv* grid, const qv::RecordSetPtr& rows) {
    grid->ClearData();
    // A null recordset leaves the grid emptied.
    if (rows) grid->LoadRecordset(qv::toVariant(rows));
}

// ---- handlers -------------------------------------------------------------------

void TQvReportWindow::btn_queryClick() {
    // Needed for the F3 key, which reaches this method even when the button itself is hidden or
    // disabled.
    if (!btn_query->isVisible() || !btn_query->isEnabled()) return;
    // Both dates must pass; if the begin date fails, the end date is not checked at all.
    if (!dat_begdate->CheckEmpty() || !dat_enddate->CheckEmpty()) return;
    grd_ht_pact->ClearConditions();
    QueryContracts();
}

void TQvReportWindow::rg_dateClick(int index) {
    const qv::report::DateRange range =
        qv::report::DateChoiceRange(index, qv::services().now().date());
    // A choice that yields no range, marked by an invalid start date, leaves the date edits
    // unchanged.
    if (!range.from.isValid()) return;
    dat_begdate->SetValue(range.from);
    dat_enddate->SetValue(range.to);
}

void TQvReportWindow::spb_clearClick() {
    // Resets to choice 0 and then applies that choice; if choice 0 yields no range, the edits keep
    // their reset values.
    rg_date[0]->setChecked(true);
    dat_begdate->ResetValue();
    dat_enddate->ResetValue();
    SimpleText = QStringLiteral("请输入你的查询条件，然后开始");
    rg_dateClick(0);
}

void TQvReportWindow::btn_helpClick() {
    OpenHelpPage(ProgramFolderText(GlobalBag.GetParam(QStringLiteral("ClientPath")).toString()),
                 QStringLiteral("frm_ht_araplist_mtn"));
}

void TQvReportWindow::btn_exitClick() {
    close();
}

void TQvReportWindow::ShowStatus(const QString& text) {
    st_info_panel1->setText(text);
    // Processing events makes the new text paint before the caller goes on to blocking work.
    QApplication::processEvents();
}

QProgressBar* TQvReportWindow::PlaceProgressBar(int maximum) {
    // Any earlier bar is deleted first, so at most one bar exists at a time.
    FreeProgressBar();
    ui->st_info->repaint();
    ProgressBar = new QProgressBar(st_info_panel2);
    ProgressBar->setTextVisible(false);
    // The bar takes the panel's size at this moment and does not follow later resizes.
    ProgressBar->setGeometry(st_info_panel2->rect());
    ProgressBar->setMinimum(0);
    ProgressBar->setMaximum(maximum);
    ProgressBar->setValue(0);
    ProgressBar->show();
    return ProgressBar;
}

void TQvReportWindow::FreeProgressBar() {
    // Deleting a null pointer does nothing, so this can be called when no bar has been placed.
    delete ProgressBar;
    ProgressBar = nullptr;
}

// ---- lookups ----------------------------------------------------------------------

qv::LookupOps TQvReportWindow::LookupOps(TQvLookUpEdit* edit) {
    qv::LookupOps ops;
    // The accessor reads ufo_pact_ at each call, so the operations use whatever object Init
    // created. Any edit other than the salesperson or customer lookup gets the supplier
    // operations.
    auto u = [this]() { return ufo_pact_.get(); };
    if (edit == lkp_saler) {
        ops.PropertyStr = [u](const QVariant& r, const QVariant& e, QString& t) { u()->GetSalerPropertyStr(r, e, t); };
        ops.Search = [u](const QVariant& e, const QString& s, const QVariant& p, QVariant& r) {
            return u()->SearchSaler(e, s, p, r);
        };
        ops.Default = [u](const QVariant& e, QVariant& r) { u()->GetSalerDefault(e, r); };
    } else if (edit == lkp_salecomp) {
        ops.PropertyStr = [u](const QVariant& r, const QVariant& e, QString& t) { u()->GetSalecompPropertyStr(r, e, t); };
        ops.Search = [u](const QVariant& e, const QString& s, const QVariant& p, QVariant& r) {
            return u()->SearchSalecomp(e, s, p, r);
        };
        ops.Default = [u](const QVariant& e, QVariant& r) { u()->GetSalecompDefault(e, r); };
    } else {
        ops.PropertyStr = [u](const QVariant& r, const QVariant& e, QString& t) { u()->GetPurcompPropertyStr(r, e, t); };
        ops.Search = [u](const QVariant& e, const QString& s, const QVariant& p, QVariant& r) {
            return u()->SearchPurcomp(e, s, p, r);
        };
        ops.Default = [u](const QVariant& e, QVariant& r) { u()->GetPurcompDefault(e, r); };
    }
    return ops;
}

// ---- print --------------------------------------------------------------------------

bool TQvReportWindow::PrintGrid(TDBGridQv* grid, const QString& templateName, const QString& itemName, bool preview) {
    // With no active data, or zero rows, nothing is printed and the result is false.
    if (!grid->IsDataActive() || grid->GetRecordCount() == 0) return false;
    Report->Title = templateName;
    return PrintGridReport(*Report, Env(), templateName, itemName, grid->GetRecordset(), preview);
}

bool TQvReportWindow::PrintStatementGrid(TDBGridQv* grid, const QString& templateName, const QString& itemName,
                                         bool silent) {
    if (silent) {
        Report->PreviewOptions.Modal = false;
        Report->PrintOptions.ShowDialog = false;
    }
    return PrintGrid(grid, templateName, itemName, !silent);
}

void TQvReportWindow::ForEachTicked(TDBGridQv* resultGrid, const std::function<void(qv::RecordSet& row)>& each) {
    // A second call while a walk is running returns at once, so walks never nest.
    if (busy_) return;
    const qv::RecordSetPtr ticked = grd_ht_pact->GetCheckedRecords();
    if (!ticked) {
        ApiMessageBox(QStringLiteral("请先选中合同，再打印."), 2, qv::mbOK);
        return;
    }
    BeginBusy();
    // The bar runs from 0 to the ticked count, and each finished contract advances it by one.
    PlaceProgressBar(ticked->recordCount());
    resultGrid->SetControlsEnabled(false);
    // The guard restores the grid, removes the bar and ends the busy state on a normal finish, on
    // a stop and on any other exception.
    const auto end = qScopeGuard([&] {
        resultGrid->SetControlsEnabled(true);
        FreeProgressBar();
        EndBusy();
    });
    try {
        // Record numbers start at 1. For example, with 3 ticked contracts rows 1, 2 and 3 are
        // visited, and the bar reaches its maximum of 3.
        for (int i = 1; i <= ticked->recordCount(); ++i) {
            ticked->setRecNo(i);
            each(*ticked);
            if (ProgressBar) ProgressBar->setValue(i);
            BetweenContracts();
        }
    } catch (const ComputationStopped&) {
    }
}

// ---- busy -----------------------------------------------------------------------------

void TQvReportWindow::BeginBusy() {
    busy_ = true;
    // Clearing the stop flag keeps an earlier stop request from ending a new run.
    stopRequested_ = false;
    ui->pnl_filter->setEnabled(false);
    ui->pnl_tool->setEnabled(false);
}

void TQvReportWindow::EndBusy() {
    busy_ = false;
    ui->pnl_filter->setEnabled(true);
    ui->pnl_tool->setEnabled(true);
    // The zero-delay timer defers the close until control is back in the event loop, after the
    // computation has unwound, so closeEvent then finds busy_ false.
    if (closeWhenIdle_) QTimer::singleShot(0, this, &QWidget::close);
}

void TQvReportWindow::BetweenContracts() {
    QApplication::processEvents();
    // The throw passes up through `each` to ForEachTicked, so any code in between must let
    // ComputationStopped pass through.
    if (stopRequested_) throw ComputationStopped{};
}

void TQvReportWindow::closeEvent(QCloseEvent* e) {
    if (busy_) {
        // The computation's stack is below this event: it stops at the next
        // contract, and the window closes once it has unwound.
        stopRequested_ = true;
        closeWhenIdle_ = true;
        e->ignore();
        return;
    }
    // When the window is not busy, the close goes through normally.
    TQvForm::closeEvent(e);
}
