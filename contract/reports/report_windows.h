// The five contract report windows on the report frame: the receipts-and-
// payments overview, the two receivable detail lists, the settlement
// statement and the statement of account with its dunning letter.
#pragma once

#include "contract/reports/ht_rows_sheet.h"
#include "report/qvxDataModel.h"
#include "contract/reports/report_window.h"

#include <memory>

// Makes the five windows known to the launcher; the executable calls it once
// at start.
void RegisterReportWindows();

// 收付一览表: what the contract the user moves to is to receive and to pay,
// by type and row by row, against what was received and paid.
class Tfrm_ht_araplist_rpt : public TQvReportWindow {
    Q_OBJECT
public:
    explicit Tfrm_ht_araplist_rpt(QWidget* owner = nullptr);
    ~Tfrm_ht_araplist_rpt() override;

    void Init() override;
    void LoadContractReport(int rid);
    void grd_ht_pact_OnDataScroll() override;
    void ShowContract(int rid) override { LoadContractReport(rid); }
    void btn_printClick() override;

    TDBGridQv* grd_ht_araplist_sum;
    TDBGridQv* grd_ht_araplist_dtl;

private:
    std::unique_ptr<Tcio_ht_araplist> cio_araplist_;
    std::unique_ptr<Tufo_ht_araplist> ufo_araplist_;
};

// 应收待收明细表 and 应收应付明细表: every open contract of the filter with its
// outstanding amounts up to the date, computed for all listed contracts at once.
class TReceivableListWindow : public TQvReportWindow {
    Q_OBJECT
public:
    void Init() override;
    void AfterShow() override;
    void btn_queryClick() override;
    // The list as it stands, through the template "<report>.rept" (a list of
    // the grid's visible columns), titled with the caption and the date.
    void btn_printClick() override;
    // The computed columns of every listed contract, on a connection of the
    // window's own, with the progress bar; stopped by closing the window.
    void ComputeAmounts();

protected:
    TReceivableListWindow(QWidget* owner, bool withPayables);

private:
    bool withPayables_;
};

class Tfrm_ht_ardtl_rpt : public TReceivableListWindow {
    Q_OBJECT
public:
    explicit Tfrm_ht_ardtl_rpt(QWidget* owner = nullptr) : TReceivableListWindow(owner, false) {}
};

class Tfrm_ht_arapdtl_rpt : public TReceivableListWindow {
    Q_OBJECT
public:
    explicit Tfrm_ht_arapdtl_rpt(QWidget* owner = nullptr) : TReceivableListWindow(owner, true) {}

protected:
    qv::LookupOps LookupOps(TQvLookUpEdit* edit) override;
};

// 合同结算表: the settlement statement of the contract moved to, or the
// totals over the filter; printed one at a time or for every ticked contract.
class Tfrm_ht_exchange_rpt : public TQvReportWindow {
    Q_OBJECT
public:
    explicit Tfrm_ht_exchange_rpt(QWidget* owner = nullptr);
    ~Tfrm_ht_exchange_rpt() override;

    void Init() override;
    void grd_ht_pact_OnDataScroll() override;
    void ShowContract(int rid) override { ShowSettlement(rid); }
    void ShowSettlement(int rid);
    void btn_exchangeClick();
    void btn_printClick() override { PrintSettlement(false); }
    void btn_printselClick();
    void PrintSettlement(bool silent);

    TDBGridQv* grd_ht_exchange;
    QString TotalsWhere;
    qv::rpt::PactHeader TotalsHeader;
    QString SalesmanName;

private:
    std::unique_ptr<Tcio_ht_araplist> cio_araplist_;
    std::unique_ptr<Tufo_ht_araplist> ufo_araplist_;
};

// 往来对账及催款函: the statement of account of the contract moved to, with the
// customer's arrears up to today; printed as a dunning letter.
class Tfrm_ht_billandar_rpt : public TQvReportWindow {
    Q_OBJECT
public:
    explicit Tfrm_ht_billandar_rpt(QWidget* owner = nullptr);
    ~Tfrm_ht_billandar_rpt() override;

    void Init() override;
    void grd_ht_pact_OnDataScroll() override;
    void ShowContract(int rid) override { ShowStatement(rid); }
    void ShowStatement(int rid);
    void btn_printClick() override { PrintStatement(false); }
    void btn_printselClick();
    void PrintStatement(bool silent);

    TDBGridQv* grd_ht_billandar;
    QString CustomerName;
    QString ArrearsText;

private:
    std::unique_ptr<Tcio_ht_araplist> cio_araplist_;
    std::unique_ptr<Tufo_ht_araplist> ufo_araplist_;
};
