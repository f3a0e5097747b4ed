// The windows of a contract's details: its product lines (ht_pactproduct)
// and its fees (ht_pactfee), each
// opened from the contract window for the current contract or from the main
// window for every contract, with their add/edit and combined-query dialogs.
#pragma once

#include "sysmgmt/refdata/maintenance/editdialog.h"
#include "sysmgmt/refdata/maintenance/listwindow.h"
#include "sysmgmt/refdata/maintenance/querydialog.h"

#include <memory>

class Tufo_ht_pactfee;
class Tufo_ht_pactproduct;
namespace Ui {
class frm_ht_pactfee_gaf;
class frm_ht_pactfee_gbf;
class frm_ht_pactproduct_gaf;
class frm_ht_pactproduct_gbf;
} // namespace Ui

class Tfrm_ht_pactproduct_gaf : public TQvEditDialog {
    Q_OBJECT
public:
    explicit Tfrm_ht_pactproduct_gaf(QWidget* owner);
    ~Tfrm_ht_pactproduct_gaf() override;
    // The line's contract and product lookups, from the global bag's "Server".
    void CreateHelpers() override;

private:
    std::unique_ptr<Ui::frm_ht_pactproduct_gaf> ui_;
    std::unique_ptr<Tufo_ht_pactproduct> ufo_;
};

class Tfrm_ht_pactproduct_gbf : public TQvQueryDialog {
    Q_OBJECT
public:
    explicit Tfrm_ht_pactproduct_gbf(QWidget* owner);
    ~Tfrm_ht_pactproduct_gbf() override;

protected:
    void CreateHelpers() override;

private:
    std::unique_ptr<Ui::frm_ht_pactproduct_gbf> ui_;
    std::unique_ptr<Tufo_ht_pactproduct> ufo_;
};

// The combined query of product lines: 1 after OK with Result the entered
// values by column, 2 otherwise.
int ht_pactproduct_gbf(const QVariant& Env, const QVariant& Caption, const QVariant& Values, QVariant& Result);

ListWindowDesc pactProductWindowDesc();

class Tfrm_ht_pactproduct_mtn : public TQvListWindow {
public:
    explicit Tfrm_ht_pactproduct_mtn(QWidget* owner = nullptr) : TQvListWindow(owner, pactProductWindowDesc()) {}
};

// The fee dialog: 付款日期 shows today whenever it is empty; the hidden
// 关联单号 carries the link of the row shown and never takes the focus.
class Tfrm_ht_pactfee_gaf : public TQvEditDialog {
    Q_OBJECT
public:
    explicit Tfrm_ht_pactfee_gaf(QWidget* owner);
    ~Tfrm_ht_pactfee_gaf() override;
    void CreateHelpers() override;
    void FieldsFilled() override;

private:
    std::unique_ptr<Ui::frm_ht_pactfee_gaf> ui_;
    std::unique_ptr<Tufo_ht_pactfee> ufo_;
};

class Tfrm_ht_pactfee_gbf : public TQvQueryDialog {
    Q_OBJECT
public:
    explicit Tfrm_ht_pactfee_gbf(QWidget* owner);
    ~Tfrm_ht_pactfee_gbf() override;

protected:
    void CreateHelpers() override;

private:
    std::unique_ptr<Ui::frm_ht_pactfee_gbf> ui_;
    std::unique_ptr<Tufo_ht_pactfee> ufo_;
};

int ht_pactfee_gbf(const QVariant& Env, const QVariant& Caption, const QVariant& Values, QVariant& Result);

// The fees window: the whole template (print entries, Excel import and
// export); it lists all fees when shown, then those of its contract.
ListWindowDesc pactFeeWindowDesc();

class Tfrm_ht_pactfee_mtn : public TQvListWindow {
public:
    explicit Tfrm_ht_pactfee_mtn(QWidget* owner = nullptr) : TQvListWindow(owner, pactFeeWindowDesc()) {}
};

// Makes the detail windows known to the launcher.
void RegisterPactDetailWindows();
