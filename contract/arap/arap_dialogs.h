// The add/edit dialogs of receivables and payables (ht_pactapar) and of what
// was received or paid (ht_pactfeeinc). Each row is of one of two record
// types, and a row holds the values of its own side only: the record-type
// toggle empties and locks the other side's type and amounts.
#pragma once

#include "sysmgmt/refdata/maintenance/editdialog.h"
#include "sysmgmt/refdata/maintenance/querydialog.h"
#include "sysmgmt/refdata/maintenance/selectdialog.h"

#include <QStringList>
#include <memory>

class Tufo_ht_pactapar;
namespace qv {
class ContractLookup;
}
class Tufo_ht_pactfeeinc;
namespace Ui {
class frm_ht_pactapar_gaf;
class frm_ht_pactfeeinc_gaf;
class frm_ht_pactapar_gbf;
class frm_ht_pactfeeinc_gbf;
} // namespace Ui

// The two sides of a record type: `incomeType` names the value of rectype that
// makes a row of the income side; any other value, or none, makes a row of
// the payment side.
struct ArapSides {
    QString incomeType;
    QString incomeTypeColumn;
    QStringList incomeAmounts;
    QString paymentTypeColumn;
    QStringList paymentAmounts;
};

// What the two dialogs share: the toggle, the date default and the bags the
// owner sends for an add and for an edit.
class TArapEditDialog : public TQvEditDialog {
    Q_OBJECT
public:
    TArapEditDialog(QWidget* owner, const qv::TableDesc& table, ArapSides sides);

    // Unlocks both sides, then empties and locks the side the record type
    // does not use.
    void ToggleRecordType();
    // The record type's change event; the owner calls it after it has put a
    // row's record type in.
    void prp_rectypeChange(QObject* Sender);
    // An empty date (tdate) becomes today plus DefaultDateYears.
    void DefaultEmptyDate();
    // What an add sends: the fields that hold a value (an empty date first
    // defaulted) and today as lastdate.
    void InsertBag(TQvParameters& bag) override;
    // What an edit sends: every field, a cleared one as an empty text; no lastdate.
    void UpdateBag(TQvParameters& bag) override;
    // A row's values with the toggle after the record type and the date
    // default after the date.
    void RowToFields(const std::function<QVariant(const QString& gridField)>& row) override;

protected:
    // Hooks the record type's events; the table's class calls it after BindForm.
    void BindToggle();
    void showEvent(QShowEvent* e) override;
    // The contract field (vocno) on the lookup object's contract lookups.
    void BindContract(qv::ContractLookup* lookups);

private:
    void lockSide(const QString& typeColumn, const QStringList& amounts);

    ArapSides sides_;

public:
    // With no row current: whether the dialog keeps what it holds (the
    // receivable dialog) rather than being emptied.
    bool KeepsValuesWithoutRow = false;
    // How far ahead an empty date is offered: a receivable's due date ten
    // years on means "not yet due"; a receipt or payment happened today.
    int DefaultDateYears = 0;
};

class Tfrm_ht_pactapar_gaf : public TArapEditDialog {
    Q_OBJECT
public:
    explicit Tfrm_ht_pactapar_gaf(QWidget* owner);
    ~Tfrm_ht_pactapar_gaf() override;

    void CreateHelpers() override;
    Tufo_ht_pactapar* Lookups() const { return ufo_.get(); }

private:
    std::unique_ptr<Ui::frm_ht_pactapar_gaf> ui_;
    std::unique_ptr<Tufo_ht_pactapar> ufo_;
};

class Tfrm_ht_pactfeeinc_gaf : public TArapEditDialog {
    Q_OBJECT
public:
    explicit Tfrm_ht_pactfeeinc_gaf(QWidget* owner);
    ~Tfrm_ht_pactfeeinc_gaf() override;

    void CreateHelpers() override;
    Tufo_ht_pactfeeinc* Lookups() const { return ufo_.get(); }
    // A new row that settles nothing is stored with relapar "0".
    void InsertBag(TQvParameters& bag) override;

private:
    std::unique_ptr<Ui::frm_ht_pactfeeinc_gaf> ui_;
    std::unique_ptr<Tufo_ht_pactfeeinc> ufo_;
};

// The combined queries: 1 after OK with Result the entered values by column,
// 2 otherwise.
class Tfrm_ht_pactapar_gbf : public TQvQueryDialog {
    Q_OBJECT
public:
    explicit Tfrm_ht_pactapar_gbf(QWidget* owner);
    ~Tfrm_ht_pactapar_gbf() override;

protected:
    void CreateHelpers() override;

private:
    std::unique_ptr<Ui::frm_ht_pactapar_gbf> ui_;
    std::unique_ptr<Tufo_ht_pactapar> ufo_;
};

class Tfrm_ht_pactfeeinc_gbf : public TQvQueryDialog {
    Q_OBJECT
public:
    explicit Tfrm_ht_pactfeeinc_gbf(QWidget* owner);
    ~Tfrm_ht_pactfeeinc_gbf() override;

protected:
    void CreateHelpers() override;

private:
    std::unique_ptr<Ui::frm_ht_pactfeeinc_gbf> ui_;
    std::unique_ptr<Tufo_ht_pactfeeinc> ufo_;
};

int ht_pactapar_gbf(const QVariant& Env, const QVariant& Caption, const QVariant& Values, QVariant& Result);
int ht_pactfeeinc_gbf(const QVariant& Env, const QVariant& Caption, const QVariant& Values, QVariant& Result);

// The receivable picker "合同应收应付选择": every contract's rows.
SelectDialogDesc pactaparSelectDesc();
int ht_pactapar_sel(const QVariant& Env, const QString& SearchText, const QVariant& Params, QVariant& Result);
