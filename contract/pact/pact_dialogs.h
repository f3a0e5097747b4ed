// The contract dialogs: the add/edit dialog of the contract window, the
// combined query of contracts and the contract picker. Their lookup fields
// (the related contract, the salesperson, the buyer and the seller) stand on
// the contract's lookup object.
#pragma once

#include "sysmgmt/refdata/maintenance/editdialog.h"
#include "sysmgmt/refdata/maintenance/lookupfield.h"
#include "sysmgmt/refdata/maintenance/querydialog.h"
#include "sysmgmt/refdata/maintenance/selectdialog.h"

#include <memory>

class Tufo_ht_pact;
class Tcio_ht_pact;
namespace Ui {
class frm_ht_pact_gaf;
class frm_ht_pact_gbf;
} // namespace Ui

// The three operations of a reference column of ht_pact ("relvocno", "saler",
// "salecomp", "purcomp") on a lookup object. The buyer's search keeps to
// customers and the seller's to suppliers when `byKind` is on.
// The contract dialogs show dates as yyyy-mm-dd, typed without an input method.
void dateFields(QWidget* form);

qv::LookupOps pactLookupOps(Tufo_ht_pact& ufo, const QString& column, bool byKind);

class Tfrm_ht_pact_gaf : public TQvEditDialog {
    Q_OBJECT
public:
    explicit Tfrm_ht_pact_gaf(QWidget* owner);
    ~Tfrm_ht_pact_gaf() override;

    // The lookup object (and the contract facade it comes with) from the
    // global bag's "Server"; the four lookup fields bound to it.
    void CreateHelpers() override;
    Tufo_ht_pact* Lookups() const { return ufo_.get(); }

private:
    std::unique_ptr<Ui::frm_ht_pact_gaf> ui_;
    std::unique_ptr<Tufo_ht_pact> ufo_;
    std::unique_ptr<Tcio_ht_pact> cio_;
};

class Tfrm_ht_pact_gbf : public TQvQueryDialog {
    Q_OBJECT
public:
    explicit Tfrm_ht_pact_gbf(QWidget* owner);
    ~Tfrm_ht_pact_gbf() override;

protected:
    void CreateHelpers() override;

private:
    std::unique_ptr<Ui::frm_ht_pact_gbf> ui_;
    std::unique_ptr<Tufo_ht_pact> ufo_;
};

// The combined query of contracts: 1 after OK with Result the entered values
// by column, 2 otherwise.
int ht_pact_gbf(const QVariant& Env, const QVariant& Caption, const QVariant& Values, QVariant& Result);

// The condition that keeps the rows whose state column is not 关闭; a row
// without a state counts as open.
QString openRowsCondition(const QString& stateColumn);

// The contract picker "合同设置选择": never lists a contract in state 关闭.
SelectDialogDesc pactSelectDesc();
int ht_pact_sel(const QVariant& Env, const QString& SearchText, const QVariant& Params, QVariant& Result);
