/*
 * Implements the contract report windows on top of TQvReportWindow. Each constructor names its
 * window, picks a layout file and adds result grids. Init builds per-window helpers from the
 * global "Server" parameter, and grd_ht_pact_OnDataScroll reads the current contract's rid and
 * loads that contract's rows into the result grid. The two receivable lists instead treat the
 * contract grid itself as the result and write computed columns into it for every listed contract.
 * The settlement and statement windows keep values such as TotalsWhere, SalesmanName, CustomerName
 * and ArrearsText between display and print, so a print uses whatever the last Show call left
 * behind.
 */
#include "contract/reports/report_windows.h"

#include "contract/reports/ht_araplist_rows.h"
#include "contract/reports/ht_ardtl_rows.h"
#include "contract/reports/ht_billandar_rows.h"
#include "contract/reports/ht_exchange_rows.h"
#include "controls/QvPublishedEdits.h"
#include "core/files/gl_defines.h"
#include "core/files/ufo_public.h"
#include "core/records/variant.h"
#include "core/sql/dberror.h"
#include "core/ui/pgmregistry.h"
#include "core/utl_public.h"
#include "grid/dbgridqv.h"
#include "report/report_gridprint.h"

#include <QApplication>
#include <QBuffer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

namespace {

// An empty field value, as qv::isEmptyValue judges it, yields an empty string rather than the
// variant's own text, so callers can test isEmpty on it, and toInt on an empty rid gives 0.
QString rowText(qv::RecordSet& row, const QString& field) {
    const QVariant v = row.value(field);
    return qv::isEmptyValue(v) ? QString() : v.toString();
}

// Hides the label as well as the edit, so no caption is left standing alone in the panel.
void hideField(TQvCustomEdit* edit) {
    edit->hide();
    edit->EditLabel()->hide();
}

} // namespace

// Each window is registered under its own class name, written out as a string.
void RegisterReportWindows() {
    qv::RegisterProgramWindow<Tfrm_ht_araplist_rpt>(QStringLiteral("Tfrm_ht_araplist_rpt"));
    qv::RegisterProgramWindow<Tfrm_ht_ardtl_rpt>(QStringLiteral("Tfrm_ht_ardtl_rpt"));
    qv::RegisterProgramWindow<Tfrm_ht_arapdtl_rpt>(QStringLiteral("Tfrm_ht_arapdtl_rpt"));
    qv::RegisterProgramWindow<Tfrm_ht_exchange_rpt>(QStringLiteral("Tfrm_ht_exchange_rpt"));
    qv::RegisterProgramWindow<Tfrm_ht_billandar_rpt>(QStringLiteral("Tfrm_ht_billandar_rpt"));
}

// ---- 收付一览表 --------------------------------------------------------------------

Tfrm_ht_araplist_rpt::Tfrm_ht_araplist_rpt(QWidget* owner)
    : TQvReportWindow(owner, {QStringLiteral("frm_ht_araplist_rpt"), QStringLiteral("grd_ht_pact_mtn.txt")}) {
    setObjectName(QStringLiteral("frm_ht_araplist_rpt"));
    setWindowTitle(QStringLiteral("收付一览表"));
    // The sums grid is added before the detail grid, and setCurrentIndex(0) then opens the window
    // on the first result page.
    grd_ht_araplist_sum =
        AddResultGrid(QStringLiteral("grd_ht_araplist_sum"), QStringLiteral("收付一览表合计"), QStringLiteral("grd_ht_araplist_sum_rpt.txt"));
    grd_ht_araplist_dtl =
        AddResultGrid(QStringLiteral("grd_ht_araplist_dtl"), QStringLiteral("收付一览表明细"), QStringLiteral("grd_ht_araplist_dtl_rpt.txt"));
    pgc_result->setCurrentIndex(0);
}

Tfrm_ht_araplist_rpt::~Tfrm_ht_araplist_rpt() = default;

// The base Init runs first. The two helpers are then built for the server named by the global
// "Server" parameter, and each later Init replaces them, which frees the previous pair through
// unique_ptr.
void Tfrm_ht_araplist_rpt::Init() {
    TQvReportWindow::Init();
    const QString server = GlobalBag.GetParam(QStringLiteral("Server")).toString();
    cio_araplist_ = std::make_unique<Tcio_ht_araplist>(server);
    ufo_araplist_ = std::make_unique<Tufo_ht_araplist>(server);
}

void Tfrm_ht_araplist_rpt::grd_ht_pact_OnDataScroll() {
    // Nothing is loaded while the contract view is empty. A row with an empty rid is skipped
    // silently here, whereas the settlement and statement windows show a message for it.
    if (grd_ht_pact->IsViewEmpty()) return;
    const QString rid = PactText(QStringLiteral("ht_pact_rid"));
    if (!rid.isEmpty()) LoadContractReport(rid.toInt());
}

// Sums and details both come from a single ht_araplist_rows call, so the two grids always describe
// the same contract.
void Tfrm_ht_araplist_rpt::LoadContractReport(int rid) {
    const AraplistRows rows = ht_araplist_rows(Env(), rid);
    LoadRows(grd_ht_araplist_sum, rows.sums);
    LoadRows(grd_ht_araplist_dtl, rows.details);
}

void Tfrm_ht_araplist_rpt::btn_printClick() {
    // The company and operator names are set on the report header just before printing, and only
    // the detail grid is printed, not the sums.
    Report->CompanyName = GlobalBag.GetParam(QStringLiteral("Company")).toString();
    Report->OperatorName = GlobalBag.GetParam(QStringLiteral("OprName")).toString();
    PrintGrid(grd_ht_araplist_dtl, QStringLiteral("收付一览表"), QStringLiteral("ht_araplist"), true);
}

// ---- 应收待收明细表, 应收应付明细表 ------------------------------------------------------

namespace {
// Builds the base-class description for the two receivable lists. withPayables selects the arapdtl
// job name, layout and status text, otherwise the ardtl ones, and ListIsResult marks the contract
// list itself as the result.
ReportWindowDesc receivableListDesc(bool withPayables) {
    ReportWindowDesc d;
    d.JobName = withPayables ? QStringLiteral("frm_ht_arapdtl_rpt") : QStringLiteral("frm_ht_ardtl_rpt");
    d.PactLayout = withPayables ? QStringLiteral("grd_ht_arapdtl_rpt.txt") : QStringLiteral("grd_ht_ardtl_rpt.txt");
    d.ListIsResult = true;
    d.QueryStatus = withPayables ? QStringLiteral("正在查询合同应收应付明细，请稍候......")
                                 : QStringLiteral("正在查询合同，请稍候......");
    return d;
}
} // namespace

TReceivableListWindow::TReceivableListWindow(QWidget* owner, bool withPayables)
    : TQvReportWindow(owner, receivableListDesc(withPayables)), withPayables_(withPayables) {
    setObjectName(Desc().JobName);
    setWindowTitle(withPayables ? QStringLiteral("应收应付明细表") : QStringLiteral("应收待收明细表"));
    // The list is the result: one grid, named after the report.
    grd_ht_pact->setObjectName(withPayables ? QStringLiteral("grd_ht_arapdtl") : QStringLiteral("grd_ht_ardtl"));
    // The result pages, the date-range radio buttons and their container, the end date and the
    // voucher-type picker are hidden, which leaves one date and the lookups.
    pgc_result->hide();
    for (QRadioButton* rb : rg_date) rb->hide();
    // Hides the radio buttons' container too, which relies on rg_date holding at least one button.
    rg_date.first()->parentWidget()->hide();
    hideField(dat_enddate);
    prp_voctype->hide();
    prp_voctype->EditLabel()->hide();
    // The lkp_purcomp lookup stays only in the list with payables, where Tfrm_ht_arapdtl_rpt
    // narrows its search to suppliers.
    if (!withPayables) hideField(lkp_purcomp);
    // The one date and the lookups close up under the panel's title.
    dat_begdate->set_EditLabelCaption(QStringLiteral("日期"));
    dat_begdate->set_LabelPosition(QvCtrl::lpLeft);
    dat_begdate->setGeometry(72, 46, 204, 22);
    // Visible lookups are stacked at x 72 from y 78 in 32-pixel steps. With all three shown they
    // sit at 78, 110 and 142 and the query button at 174 + 6 = 180. Without lkp_purcomp the button
    // lands at 142 + 6 = 148.
    int y = 78;
    for (TQvLookUpEdit* e : {lkp_saler, lkp_salecomp, lkp_purcomp}) {
        if (e->isHidden()) continue;
        e->move(72, y);
        y += 32;
    }
    btn_query->move(72, y + 6);
    btn_query->setText(QStringLiteral("查询"));
}

void TReceivableListWindow::Init() {
    // Runs after the base Init, so today's date is the value the window starts with.
    TQvReportWindow::Init();
    // One date, today.
    dat_begdate->SetValue(qv::services().now().date());
}

void TReceivableListWindow::AfterShow() {
    // The window is maximised and pending events are processed so it is painted before the query
    // and computation that may follow.
    ShowMaximized();
    QApplication::processEvents();
    // A nonzero CurrentCompanyRid preselects the selling company, so the lookup already holds it
    // when the automatic query below runs.
    if (const int company = CurrentCompanyRid; company != 0)
        lkp_salecomp->SetKeyValue(company);
    // Runs only when the grid is set to query after init, in the same clear, query, compute order
    // as the query button.
    if (grd_ht_pact->QueryAfterInit()) {
        grd_ht_pact->ClearConditions();
        QueryContracts();
        ComputeAmounts();
    }
}

void TReceivableListWindow::btn_queryClick() {
    // Ignored while a computation is running or while the button is disabled.
    if (Busy() || !btn_query->isEnabled()) return;
    // Conditions are cleared, the contracts are queried again and the amounts are recomputed for
    // the new list, in that order.
    grd_ht_pact->ClearConditions();
    QueryContracts();
    ComputeAmounts();
}

// Collects the rid of every listed contract by walking the dataset's records 1 to count. It then
// asks the row helper for all the amounts in one call, with progress reported per contract.
void TReceivableListWindow::ComputeAmounts() {
    // Returns at once while already busy or with no active data, so a second computation cannot
    // start inside the first.
    if (Busy() || !grd_ht_pact->IsDataActive()) return;
    const int count = grd_ht_pact->GetRecordCount();
    QList<int> rids;
    qv::RecordSet* data = grd_ht_pact->DataSet();
    for (int i = 1; i <= count; ++i) {
        data->setRecNo(i);
        rids << data->value(QStringLiteral("ht_pact_rid")).toInt();
    }
    const QVariant date = dat_begdate->GetValue();
    // An invalid date value is passed to the row helpers as an empty string.
    const QString d = date.isValid() ? date.toString() : QString();
    // The progress bar is placed and the grid's controls disabled after BeginBusy. Re-enabling,
    // FreeProgressBar and EndBusy run after the try on a normal return, after a ComputationStopped
    // and after a caught std::exception.
    BeginBusy();
    PlaceProgressBar(count);
    grd_ht_pact->SetControlsEnabled(false);
    qv::RecordSetPtr amounts;
    try {
        // Called by the row helper with the number of contracts done. It moves the progress bar
        // when there is one and calls BetweenContracts between contracts.
        const auto progress = [this](int done) {
            if (ProgressBar) ProgressBar->setValue(done);
            BetweenContracts();
        };
        amounts = withPayables_ ? ht_arapdtl_rows(Env(), rids, d, progress) : ht_ardtl_rows(Env(), rids, d, progress);
    } catch (const ComputationStopped&) {
    } catch (const std::exception& e) {
        // Any other std::exception is shown with ShowInfo. amounts then stays null and nothing is
        // written to the grid.
        ShowInfo(qv::exceptionText(e), 48);
    }
    if (amounts) {
        const QStringList columns = withPayables_ ? ht_arapdtl_columns() : ht_ardtl_columns();
        // Values are written back by position, result row i onto grid record i, up to the smaller
        // of the two counts. For example, 10 contracts with 8 result rows fill records 1 to 8
        // only.
        for (int i = 1; i <= amounts->recordCount() && i <= count; ++i) {
            amounts->setRecNo(i);
            grd_ht_pact->GotoRecord(i);
            for (const QString& c : columns) grd_ht_pact->SetFieldValue(c, amounts->value(c));
        }
        // Returns the grid to the first record once all values are written.
        grd_ht_pact->GotoRecord(1);
    }
    grd_ht_pact->SetControlsEnabled(true);
    FreeProgressBar();
    EndBusy();
}

void TReceivableListWindow::btn_printClick() {
    // Printing does nothing while busy, with no active data, or with an empty list.
    if (Busy() || !grd_ht_pact->IsDataActive() || grd_ht_pact->GetRecordCount() == 0) return;
    const QString report = withPayables_ ? QStringLiteral("应收应付明细表") : QStringLiteral("应收待收明细表");
    // The template path is fixed per report. For the list with payables it is
    // Console\RunTimeData\Report\应收应付明细表.rept on the server.
    const QString file = QStringLiteral("Console\\RunTimeData\\Report\\") + report + QStringLiteral(".rept");
    QBuffer stream;
    stream.open(QIODevice::ReadWrite);
    // If the template cannot be loaded from the server, printing stops here without going further.
    if (!LoadServerFile(Env(), file, stream)) return;
    qv::GridPrintRequest request;
    request.grid = grd_ht_pact->Data();
    // The amounts are those up to the date.
    const QString date = dat_begdate->Text();
    // An empty window title falls back to the report name, and a non-empty date is appended in
    // parentheses after 截至.
    request.title = (windowTitle().isEmpty() ? report : windowTitle()) +
                    (date.isEmpty() ? QString() : QStringLiteral(" (截至 %1)").arg(date));
    request.templateBytes = stream.data();
    request.templateName = report + QStringLiteral(".rept");
    request.env = Env();
    request.owner = this;
    qv::report::PrintGridAsReport(request);
}

qv::LookupOps Tfrm_ht_arapdtl_rpt::LookupOps(TQvLookUpEdit* edit) {
    qv::LookupOps ops = TQvReportWindow::LookupOps(edit);
    // Only lkp_purcomp gets the extra search parameter comptype = 供应商; the base options are kept
    // for it and for every other lookup.
    if (edit == lkp_purcomp) ops.SearchParams.append({QStringLiteral("comptype"), QStringLiteral("供应商")});
    return ops;
}

// ---- 合同结算表 --------------------------------------------------------------------

Tfrm_ht_exchange_rpt::Tfrm_ht_exchange_rpt(QWidget* owner)
    : TQvReportWindow(owner, {QStringLiteral("frm_ht_exchange_rpt"), QStringLiteral("grd_ht_pact_exchange_rpt.txt")}) {
    setObjectName(QStringLiteral("frm_ht_exchange_rpt"));
    setWindowTitle(QStringLiteral("合同结算表"));
    pgc_result->setObjectName(QStringLiteral("pgc_araplist"));
    grd_ht_exchange =
        AddResultGrid(QStringLiteral("grd_ht_exchange"), ht_exchange_initial_caption(), QStringLiteral("grd_ht_exchange_rpt.txt"));
    grd_ht_pact->setToolTip(QStringLiteral("单击任一合同，查询结算信息."));
    // The form places the designer: the preview's 编辑 opens it.
    Report->HasDesigner = true;
    btn_exchange->show();
    btn_printsel->show();
    // The totals and ticked-print buttons are shown and wired only in this window.
    connect(btn_exchange, &QPushButton::clicked, this, [this] { btn_exchangeClick(); });
    connect(btn_printsel, &QPushButton::clicked, this, [this] { btn_printselClick(); });
}

Tfrm_ht_exchange_rpt::~Tfrm_ht_exchange_rpt() = default;

void Tfrm_ht_exchange_rpt::Init() {
    // SalesmanName is cleared before the base Init, so no name left from an earlier contract
    // reaches the next print.
    SalesmanName.clear();
    TQvReportWindow::Init();
    const QString server = GlobalBag.GetParam(QStringLiteral("Server")).toString();
    cio_araplist_ = std::make_unique<Tcio_ht_araplist>(server);
    ufo_araplist_ = std::make_unique<Tufo_ht_araplist>(server);
}

void Tfrm_ht_exchange_rpt::grd_ht_pact_OnDataScroll() {
    if (grd_ht_pact->IsViewEmpty()) return;
    // The first tab's caption follows the current contract's voucher number. SalesmanName is taken
    // from the same row, and PrintSettlement later uses it as the operator name.
    pgc_result->setTabText(0, ht_exchange_caption(PactText(QStringLiteral("ht_pact_vocno"))));
    SalesmanName = PactText(QStringLiteral("ht_person_hname"));
    const QString rid = PactText(QStringLiteral("ht_pact_rid"));
    if (rid.isEmpty())
        ApiMessageBox(QStringLiteral("该合同编号为空，不能查询"), 2, qv::mbOK);
    else
        ShowSettlement(rid.toInt());
}

void Tfrm_ht_exchange_rpt::ShowSettlement(int rid) {
    // Passes the current TotalsWhere and TotalsHeader along with the rid. TotalsWhere is empty
    // until btn_exchangeClick sets it.
    LoadRows(grd_ht_exchange, ht_exchange_rows(Env(), rid, TotalsWhere, TotalsHeader));
}

void Tfrm_ht_exchange_rpt::btn_exchangeClick() {
    if (Busy()) return;
    if (dat_begdate->CheckEmpty() && dat_enddate->CheckEmpty()) {
        grd_ht_pact->ClearConditions();
        QueryContracts();
    }
    pgc_result->setTabText(0, ht_exchange_totals_caption());
    ExchangeFilter f;
    if (VoctypeSelected()) f.voctype = prp_voctype->Text();
    // A lookup with no key, empty by isEmptyValue or by its text, gives nullopt, so the filter
    // carries no key for that party. Otherwise the key is passed as a 64-bit integer.
    auto key = [](TQvLookUpEdit* e) -> std::optional<qint64> {
        const QVariant k = e->GetKeyValue();
        if (qv::isEmptyValue(k) || k.toString().isEmpty()) return std::nullopt;
        return k.toLongLong();
    };
    f.salerText = lkp_saler->Text();
    f.salerKey = key(lkp_saler);
    f.salecompText = lkp_salecomp->Text();
    f.salecompKey = key(lkp_salecomp);
    f.purcompText = lkp_purcomp->Text();
    f.purcompKey = key(lkp_purcomp);
    f.begDate = dat_begdate->Text();
    f.endDate = dat_enddate->Text();
    // The clause is kept in TotalsWhere so ShowSettlement can pass it on, and the first entry of
    // TotalsHeader is left empty.
    TotalsWhere = BuildTotalsWhere(f);
    // The totals' page names the parties the filter chose.
    TotalsHeader = {QString(), f.salecompText, f.purcompText, f.salerText};
    // A rid of -1 names no single contract, so the rows are built from the TotalsWhere and
    // TotalsHeader just set.
    ShowSettlement(-1);
}

void Tfrm_ht_exchange_rpt::PrintSettlement(bool silent) {
    // The dates come from the panel. The report's company field carries the current tab caption
    // and the operator field carries the salesman name kept from the last contract shown.
    Report->BegDate = dat_begdate->Text();
    Report->EndDate = dat_enddate->Text();
    Report->CompanyName = pgc_result->tabText(0);
    Report->OperatorName = SalesmanName;
    PrintStatementGrid(grd_ht_exchange, QStringLiteral("合同结算表"), QStringLiteral("ht_exchange"), silent);
}

void Tfrm_ht_exchange_rpt::btn_printselClick() {
    // For each ticked row, the caption, salesman and settlement are loaded as a move to that row
    // would load them. Events are then processed and the row is printed silently, so each print
    // sees that row's state.
    ForEachTicked(grd_ht_exchange, [this](qv::RecordSet& row) {
        pgc_result->setTabText(0, ht_exchange_caption(rowText(row, QStringLiteral("ht_pact_vocno")), true));
        SalesmanName = rowText(row, QStringLiteral("ht_person_hname"));
        ShowSettlement(rowText(row, QStringLiteral("ht_pact_rid")).toInt());
        QApplication::processEvents();
        PrintSettlement(true);
    });
}

// ---- 往来对账及催款函 --------------------------------------------------------------------

Tfrm_ht_billandar_rpt::Tfrm_ht_billandar_rpt(QWidget* owner)
    : TQvReportWindow(owner, {QStringLiteral("frm_ht_billandar_rpt"), QStringLiteral("grd_ht_pact_exchange_rpt.txt")}) {
    setObjectName(QStringLiteral("frm_ht_billandar_rpt"));
    setWindowTitle(QStringLiteral("往来对账及催款函"));
    pgc_result->setObjectName(QStringLiteral("pgc_billarlist"));
    grd_ht_billandar = AddResultGrid(QStringLiteral("grd_ht_billandar"), QStringLiteral("往来对账及催款函"),
                                     QStringLiteral("grd_ht_billandar_rpt.txt"));
    grd_ht_pact->setToolTip(QStringLiteral("单击任一合同，查询对账信息."));
    Report->HasDesigner = true;
    btn_printsel->show();
    connect(btn_printsel, &QPushButton::clicked, this, [this] { btn_printselClick(); });
}

Tfrm_ht_billandar_rpt::~Tfrm_ht_billandar_rpt() = default;

void Tfrm_ht_billandar_rpt::Init() {
    // Both texts are cleared before the base Init, so a print made before any statement is shown
    // carries neither.
    CustomerName.clear();
    ArrearsText.clear();
    TQvReportWindow::Init();
    const QString server = GlobalBag.GetParam(QStringLiteral("Server")).toString();
    cio_araplist_ = std::make_unique<Tcio_ht_araplist>(server);
    ufo_araplist_ = std::make_unique<Tufo_ht_araplist>(server);
}

void Tfrm_ht_billandar_rpt::grd_ht_pact_OnDataScroll() {
    if (grd_ht_pact->IsViewEmpty()) return;
    const QString rid = PactText(QStringLiteral("ht_pact_rid"));
    if (rid.isEmpty())
        ApiMessageBox(QStringLiteral("该合同编号为空，不能查询"), 2, qv::mbOK);
    else
        ShowStatement(rid.toInt());
}

void Tfrm_ht_billandar_rpt::ShowStatement(int rid) {
    // With no statement nothing changes, not even the caption.
    const std::optional<BillandarStatement> statement = ht_billandar_rows(Env(), rid);
    if (!statement) return;
    // The caption is set from the statement first and is replaced by the version with arrears only
    // if the arrears call succeeds.
    pgc_result->setTabText(0, statement->caption);
    LoadRows(grd_ht_billandar, statement->rows);
    qv::Currency arrears;
    try {
        arrears = ht_billandar_arrears(Env(), rid);
    } catch (const std::exception& e) {
        // The lines are there; the caption's arrears, the arrears and the
        // customer stay as they were.
        ShowInfo(qv::exceptionText(e), 48);
        return;
    }
    // ArrearsText and CustomerName are stored only after a successful arrears call, and
    // PrintStatement reads both.
    ArrearsText = ht_billandar_arrears_text(arrears);
    pgc_result->setTabText(0, ht_billandar_caption(statement->caption, ArrearsText));
    CustomerName = statement->customerName;
}

void Tfrm_ht_billandar_rpt::PrintStatement(bool silent) {
    // The header values are derived from the customer, the arrears text and today's date by
    // ht_billandar_variables. The company name is not set here.
    const BillandarVariables v = ht_billandar_variables(CustomerName, ArrearsText, qv::services().now().date());
    Report->BegDate = v.begDate;
    Report->EndDate = v.endDate;
    Report->OperatorName = v.operatorName;
    PrintStatementGrid(grd_ht_billandar, QStringLiteral("往来对账及催款"), QStringLiteral("ht_billandar"), silent);
}

void Tfrm_ht_billandar_rpt::btn_printselClick() {
    ForEachTicked(grd_ht_billandar, [this](qv::RecordSet& row) {
        // Ticked rows are shown and printed one by one. The caption set from the voucher number is
        // overwritten by ShowStatement whenever it finds a statement.
        pgc_result->setTabText(0, ht_billandar_ticked_caption(rowText(row, QStringLiteral("ht_pact_vocno"))));
        ShowStatement(rowText(row, QStringLiteral("ht_pact_rid")).toInt());
        QApplication::processEvents();
        PrintStatement(true);
    });
}
