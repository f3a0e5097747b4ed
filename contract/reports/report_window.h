// The frame of the contract report windows: a filter panel that selects
// contracts (a date range with quick choices, contract type, salesperson,
// customer, supplier), the contract list, the window's result grids on tabs,
// a toolbar with 打印, 帮助 and 退出, and a status bar whose third panel
// carries the progress bar of a long computation. Each report window is this
// frame and what its own class adds; the rows they show are computed by the
// report's row functions, never by the window.
#pragma once

#include "contract/reports/report_frame.h"
#include "core/records/QvParameters.h"
#include "core/records/recordset.h"
#include "core/ui/QvForm.h"
#include "report/qvxReport.h"
#include "sysmgmt/refdata/maintenance/lookupfield.h"

#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <memory>

namespace Ui {
class TQvReportWindow;
}
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;
class TDBGridQv;
class TQvCustomDBlookUpEdit;
class TQvDateTimeEdit;
class TQvLookUpEdit;
class TQvMemoryEdit;
class Tcio_ht_pact;
class Tcio_sm_file;
class Tufo_ht_pact;


// How a report window departs from the frame.
struct ReportWindowDesc {
    QString JobName;    // "frm_ht_araplist_rpt"
    QString PactLayout; // the contract list's layout file name ("grd_ht_pact_mtn.txt")
    // The detail lists: the contract list is the result, conditions only from
    // the lookups, open contracts whatever the dates.
    bool ListIsResult = false;
    QString QueryStatus = QStringLiteral("正在查询合同，请稍候......");
};

class TQvReportWindow : public TQvForm {
    Q_OBJECT
public:
    TQvReportWindow(QWidget* owner, ReportWindowDesc desc);
    ~TQvReportWindow() override;

    const ReportWindowDesc& Desc() const { return desc_; }

    void Init() override;
    void AfterShow() override;
    void FormDestroy() override;

    // ---- the window's operations ----
    // The contract list's query from the filter panel.
    virtual void QueryContracts();
    void LoadContractTypes();
    // Sets the message panel and lets pending events run.
    void ShowStatus(const QString& text);
    // A progress bar over the third status panel, from 0 to maximum.
    QProgressBar* PlaceProgressBar(int maximum);
    void FreeProgressBar();
    // The filter panel's contract conditions.
    qv::report::ContractFilter Filter() const;
    // Whether the type edit's text selects an item of its list.
    bool VoctypeSelected() const;

    // ---- handlers ----
    virtual void btn_queryClick();
    void rg_dateClick(int index);
    void spb_clearClick();
    virtual void btn_printClick() {}
    void btn_helpClick();
    void btn_exitClick();
    // A move to a row of the contract list.
    virtual void grd_ht_pact_OnDataScroll() {}
    // The report of the contract current in the contract window, after show.
    virtual void ShowContract(int /*rid*/) {}

    // ---- what the windows share ----
    // Maximised in the main window's work area.
    void ShowMaximized();
    QVariant Env() const;
    // Runs the print path on a grid's rows: nothing without rows or without
    // the template; preview, or print without preview. True when shown or printed.
    bool PrintGrid(TDBGridQv* grid, const QString& templateName, const QString& itemName, bool preview);
    // The statements' print: a preview, or silently straight to the printer;
    // once a silent print ran, the window's later previews are not modal and
    // print without the print dialog (the options are not switched back).
    bool PrintStatementGrid(TDBGridQv* grid, const QString& templateName, const QString& itemName, bool silent);
    // Runs `each` on every ticked contract of the list with the progress bar,
    // the panel and toolbar disabled and the result grid's controls off;
    // "请先选中合同，再打印." when the list has no tick column.
    void ForEachTicked(TDBGridQv* resultGrid, const std::function<void(qv::RecordSet& row)>& each);
    // The stretch of a long computation: panel and toolbar disabled, a close
    // meanwhile stops it at the next contract and closes the window after.
    void BeginBusy();
    void EndBusy();
    bool Busy() const { return busy_; }
    // Called between contracts: lets pending events run, then throws
    // ComputationStopped when the window is being closed.
    void BetweenContracts();
    struct ComputationStopped {};

    // A result grid on its own tab, its layout loaded at Init and saved by its
    // layout-save command.
    TDBGridQv* AddResultGrid(const QString& name, const QString& tabCaption, const QString& layoutFile);
    // Whole report rows into a grid (replacing what it held).
    static void LoadRows(TDBGridQv* grid, const qv::RecordSetPtr& rows);
    // The text of a field of the contract list's current row.
    QString PactText(const QString& field);

    // ---- the form's components ----
    std::unique_ptr<Ui::TQvReportWindow> ui;
    QLabel* lb_custom;
    QToolButton* spb_clear;
    QList<QRadioButton*> rg_date;
    TQvDateTimeEdit* dat_begdate;
    TQvDateTimeEdit* dat_enddate;
    TQvMemoryEdit* prp_voctype;
    TQvLookUpEdit* lkp_saler;
    TQvLookUpEdit* lkp_salecomp;
    TQvLookUpEdit* lkp_purcomp;
    QPushButton* btn_query;
    QPushButton* btn_exchange;
    TDBGridQv* grd_ht_pact;
    QTabWidget* pgc_result;
    QPushButton* btn_print;
    QPushButton* btn_printsel;
    QPushButton* btn_help;
    QPushButton* btn_exit;
    QLabel* st_info_panel0;
    QLabel* st_info_panel1;
    QWidget* st_info_panel2;
    QProgressBar* ProgressBar = nullptr;
    TqvxReport* Report;

    // ---- the window state ----
    TQvParameters GlobalBag;
    TQvParameters NavParams;
    QVariant QueryResult;
    // The status bar's simple text, which the panels hide.
    QString SimpleText;

protected:
    void closeEvent(QCloseEvent* e) override;
    // The lookup edits' operations; the supplier search of a window may add
    // entries to its bag.
    virtual qv::LookupOps LookupOps(TQvLookUpEdit* edit);
    // Grid settings every grid of the frame shares.
    static void ConfigureGrid(TDBGridQv* grid);

private:
    void loadLayout(TDBGridQv* grid, const QString& file);
    void saveLayout(TDBGridQv* grid, const QString& file);

    ReportWindowDesc desc_;
    QList<QPair<TDBGridQv*, QString>> resultGrids_;
    std::unique_ptr<Tcio_sm_file> cio_file_;
    std::unique_ptr<Tufo_ht_pact> ufo_pact_;
    std::unique_ptr<Tcio_ht_pact> cio_pact_;
    bool busy_ = false;
    bool stopRequested_ = false;
    bool closeWhenIdle_ = false;
};

// The report windows' file names in the file store.
QString ReportGridFile(const QString& name);
