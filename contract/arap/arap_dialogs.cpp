/*
 * Builds the add and edit dialogs for receivables and payables and for receipts and payments, the
 * query dialogs that collect filter values for both tables, and the receivable picker. Each edit
 * dialog's constructor builds its form, sets up the date edits, binds the fields and hooks the
 * record-type pick list. CreateHelpers later makes the lookup object from the Server environment
 * parameter, binds the contract lookup to it and, for receipts, binds the settled-row lookup too.
 * ToggleRecordType runs on a record-type change, after a row is loaded and on each show, so the
 * side the type does not select is emptied and locked before any bag is filled.
 */
#include "contract/arap/arap_dialogs.h"

#include "contract/arap/ht_pactapar.h"
#include "contract/arap/ht_pactfeeinc.h"
#include "contract/arap/ufo_ht_pactapar.h"
#include "contract/arap/ufo_ht_pactfeeinc.h"
#include "controls/QvMemoryCombo.h"
#include "controls/QvPublishedEdits.h"
#include "core/ui/services.h"
#include "sysmgmt/refdata/maintenance/lookupwithin.h"
#include "ui_frm_ht_pactapar_gaf.h"
#include "ui_frm_ht_pactapar_gbf.h"
#include "ui_frm_ht_pactfeeinc_gaf.h"
#include "ui_frm_ht_pactfeeinc_gbf.h"

namespace {

// Formats a date as zero-padded year-month-day text, the form tdate and lastdate are given here.
QString dateText(const QDate& d) {
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

// Turns every date-time edit on the form into a date-only control with year-month-day display and
// input methods off; findChildren searches nested children too, and callers run it after setupUi
// so the edits exist.
void dateFields(QWidget* form) {
    for (TQvDateTimeEdit* d : form->findChildren<TQvDateTimeEdit*>()) {
        d->set_Kind(QvCtrl::dtkDate);
        d->set_DateKind(QvCtrl::dsYYYYMMDD);
        d->setAttribute(Qt::WA_InputMethodEnabled, false);
    }
}

// The lookups of a row's contract.
qv::LookupOps contractOps(qv::ContractLookup* u) {
    return qv::MemberLookupOps(u, &qv::ContractLookup::GetVocnoPropertyStr, &qv::ContractLookup::SearchVocno,
                               &qv::ContractLookup::GetVocnoDefault);
}

// The settled-row (relapar) lookups, answered through the receipt lookup object's receivable
// members.
qv::LookupOps relaparOps(Tufo_ht_pactfeeinc* u) {
    return qv::MemberLookupOps(u, &Tufo_ht_pactfeeinc::GetRelaparPropertyStr,
                               &Tufo_ht_pactfeeinc::SearchRelapar, &Tufo_ht_pactfeeinc::GetRelaparDefault);
}

// An invalid variant reads as empty text, so a missing field value or bag parameter passes the
// isEmpty tests below as empty.
QString text(const QVariant& v) {
    return v.isValid() ? v.toString() : QString();
}

} // namespace

// sides_ names the type column and amount columns that belong to each record type.
TArapEditDialog::TArapEditDialog(QWidget* owner, const qv::TableDesc& table, ArapSides sides)
    : TQvEditDialog(owner, table), sides_(std::move(sides)) {}

// Both the change event and the value-changed event lead to the toggle; a form without a rectype
// field hooks nothing.
void TArapEditDialog::BindToggle() {
    const qv::FormField* f = Field(QStringLiteral("rectype"));
    if (!f) return;
    TQvMemoryEdit* pick = f->PickListControl();
    pick->setOnChange([this](QObject* sender) { prp_rectypeChange(sender); });
    pick->set_OnValueChanged([this](QObject*, const QVariant&) { ToggleRecordType(); });
}

void TArapEditDialog::BindContract(qv::ContractLookup* lookups) {
    BindLookup(QStringLiteral("vocno"), contractOps(lookups));
}

void TArapEditDialog::prp_rectypeChange(QObject*) {
    ToggleRecordType();
}

// First resets to a known state: both type pick lists get their Disable flag set and every amount
// control is enabled. lockSide then acts on the side the type does not select, so repeating the
// toggle gives the same result whatever the previous type was.
void TArapEditDialog::ToggleRecordType() {
    for (const QString& column : {sides_.incomeTypeColumn, sides_.paymentTypeColumn})
        if (const qv::FormField* f = Field(column))
            if (!f->PickListControl()->Disable()) f->PickListControl()->set_Disable(true);
    for (const QString& column : sides_.incomeAmounts + sides_.paymentAmounts)
        if (const qv::FormField* f = Field(column)) f->Control()->setEnabled(true);
    const qv::FormField* rectype = Field(QStringLiteral("rectype"));
    // The shown text, not _Value: reading _Value would file every half-typed
    // text in the list of a pick list that takes new values.
    const QString type = rectype ? rectype->PickListControl()->Text() : QString();
    // The match ignores case; any other text, including an empty rectype or no rectype field,
    // locks the income side. Example: on the receipt dialog, rectype "已收" locks feetype, feemoney
    // and feevocmoney.
    if (type.compare(sides_.incomeType, Qt::CaseInsensitive) == 0)
        lockSide(sides_.paymentTypeColumn, sides_.paymentAmounts);
    else
        lockSide(sides_.incomeTypeColumn, sides_.incomeAmounts);
}

// Clears the type pick list's Disable flag, then empties its text and selection (index -1); each
// amount field is disabled and reset. Columns without a form field are skipped.
void TArapEditDialog::lockSide(const QString& typeColumn, const QStringList& amounts) {
    if (const qv::FormField* f = Field(typeColumn)) {
        TQvMemoryEdit* pick = f->PickListControl();
        pick->set_Disable(false);
        pick->ClearText();
        pick->SetItemIndex(-1);
    }
    for (const QString& column : amounts)
        if (const qv::FormField* f = Field(column)) {
            f->Control()->setEnabled(false);
            f->Reset();
        }
}

// Only an empty tdate is filled, so a typed or loaded date is kept. With DefaultDateYears 10 the
// receivable dialog offers the date ten years from now; the receipt dialog keeps 0 and offers
// today.
void TArapEditDialog::DefaultEmptyDate() {
    const qv::FormField* f = Field(QStringLiteral("tdate"));
    // A day the target month lacks (29 February) becomes its last day.
    if (f && text(f->Value()).isEmpty())
        f->SetValue(dateText(qv::services().now().date().addYears(DefaultDateYears)));
}

void TArapEditDialog::InsertBag(TQvParameters& bag) {
    // A date emptied after the dialog offered one is offered again, not saved empty.
    DefaultEmptyDate();
    // The date default runs before FieldsToBag reads the fields, and lastdate is set after it, so
    // the bag holds today whatever the fields gave.
    FieldsToBag(bag, false);
    bag.SetParam(QStringLiteral("lastdate"), dateText(qv::services().now().date()));
}

// No date default runs here, unlike InsertBag, so a tdate the operator empties during an edit is
// sent empty.
void TArapEditDialog::UpdateBag(TQvParameters& bag) {
    FieldsToBag(bag, true);
}

void TArapEditDialog::RowToFields(const std::function<QVariant(const QString& gridField)>& row) {
    // With no row function, the base load runs only when the dialog does not keep its values; the
    // receivable dialog skips it and keeps its fields. The toggle and the date default run in both
    // cases.
    if (row || !KeepsValuesWithoutRow) TQvEditDialog::RowToFields(row);
    ToggleRecordType();
    DefaultEmptyDate();
}

// The toggle runs before the base show, so the form appears with the unused side already locked,
// even when no row was loaded.
void TArapEditDialog::showEvent(QShowEvent* e) {
    ToggleRecordType();
    TQvEditDialog::showEvent(e);
}

// ---- receivables and payables ----------------------------------------------------------------

Tfrm_ht_pactapar_gaf::Tfrm_ht_pactapar_gaf(QWidget* owner)
    : TArapEditDialog(owner, ht_pactapar_table(),
                      {QStringLiteral("应收帐款"),
                       QStringLiteral("inctype"),
                       {QStringLiteral("armoney")},
                       QStringLiteral("feetype"),
                       {QStringLiteral("apmoney")}}),
      ui_(std::make_unique<Ui::frm_ht_pactapar_gaf>()) {
    // Both values are read later, by RowToFields and DefaultEmptyDate, not during construction.
    KeepsValuesWithoutRow = true;
    DefaultDateYears = 10;
    ui_->setupUi(this);
    dateFields(this);
    BindForm();
    // BindToggle finds rectype among the fields that BindForm binds, so it must follow BindForm.
    BindToggle();
}

Tfrm_ht_pactapar_gaf::~Tfrm_ht_pactapar_gaf() = default;

void Tfrm_ht_pactapar_gaf::CreateHelpers() {
    // The lookup object is built on the Server environment parameter and owned by ufo_, so it
    // lives as long as the dialog whose fields call it.
    ufo_ = std::make_unique<Tufo_ht_pactapar>(EnvParams.GetParam(QStringLiteral("Server")).toString());
    BindContract(ufo_.get());
}

// ---- received and paid ----------------------------------------------------------------------

Tfrm_ht_pactfeeinc_gaf::Tfrm_ht_pactfeeinc_gaf(QWidget* owner)
    : TArapEditDialog(owner, ht_pactfeeinc_table(),
                      {QStringLiteral("已收"),
                       QStringLiteral("inctype"),
                       {QStringLiteral("incmoney"), QStringLiteral("incvocmoney")},
                       QStringLiteral("feetype"),
                       {QStringLiteral("feemoney"), QStringLiteral("feevocmoney")}}),
      ui_(std::make_unique<Ui::frm_ht_pactfeeinc_gaf>()) {
    // Keeps the defaults: the fields are emptied when there is no row, and an empty date is
    // offered as today.
    ui_->setupUi(this);
    dateFields(this);
    BindForm();
    BindToggle();
}

Tfrm_ht_pactfeeinc_gaf::~Tfrm_ht_pactfeeinc_gaf() = default;

void Tfrm_ht_pactfeeinc_gaf::CreateHelpers() {
    ufo_ = std::make_unique<Tufo_ht_pactfeeinc>(EnvParams.GetParam(QStringLiteral("Server")).toString());
    BindContract(ufo_.get());
    // A receipt or payment settles a receivable or payable of its own contract.
    BindLookup(QStringLiteral("relapar"), qv::LookupWithinField(relaparOps(ufo_.get()), this, QStringLiteral("vocno")));
}

void Tfrm_ht_pactfeeinc_gaf::InsertBag(TQvParameters& bag) {
    // The base bag comes first, so relapar is read after FieldsToBag. An empty or absent relapar
    // becomes "0", the value the import treats as settling none.
    TArapEditDialog::InsertBag(bag);
    if (text(bag.GetParam(QStringLiteral("relapar"))).isEmpty())
        bag.SetParam(QStringLiteral("relapar"), QStringLiteral("0"));
}

// ---- combined queries and the receivable picker ------------------------------------------------

Tfrm_ht_pactapar_gbf::Tfrm_ht_pactapar_gbf(QWidget* owner)
    : TQvQueryDialog(owner, ht_pactapar_table()), ui_(std::make_unique<Ui::frm_ht_pactapar_gbf>()) {
    // Query dialogs bind their fields and date edits but hook no record-type toggle, so the
    // columns of both sides stay open for input.
    ui_->setupUi(this);
    dateFields(this);
    BindForm();
}

Tfrm_ht_pactapar_gbf::~Tfrm_ht_pactapar_gbf() = default;

void Tfrm_ht_pactapar_gbf::CreateHelpers() {
    ufo_ = std::make_unique<Tufo_ht_pactapar>(EnvParams.GetParam(QStringLiteral("Server")).toString());
    // Only the contract lookup is bound; the receipt query also binds relapar.
    BindLookup(QStringLiteral("vocno"), contractOps(ufo_.get()));
}

Tfrm_ht_pactfeeinc_gbf::Tfrm_ht_pactfeeinc_gbf(QWidget* owner)
    : TQvQueryDialog(owner, ht_pactfeeinc_table()), ui_(std::make_unique<Ui::frm_ht_pactfeeinc_gbf>()) {
    ui_->setupUi(this);
    dateFields(this);
    BindForm();
}

Tfrm_ht_pactfeeinc_gbf::~Tfrm_ht_pactfeeinc_gbf() = default;

void Tfrm_ht_pactfeeinc_gbf::CreateHelpers() {
    ufo_ = std::make_unique<Tufo_ht_pactfeeinc>(EnvParams.GetParam(QStringLiteral("Server")).toString());
    BindLookup(QStringLiteral("vocno"), contractOps(ufo_.get()));
    // Unlike the receipt edit dialog, relapar here is not limited to the entered contract.
    BindLookup(QStringLiteral("relapar"), relaparOps(ufo_.get()));
}

// Serves as the receivable window's Query and as the picker's QueryDialog.
int ht_pactapar_gbf(const QVariant& Env, const QVariant& Caption, const QVariant& Values, QVariant& Result) {
    return RunQueryDialog<Tfrm_ht_pactapar_gbf>(Env, Caption, Values, Result);
}

int ht_pactfeeinc_gbf(const QVariant& Env, const QVariant& Caption, const QVariant& Values,
                      QVariant& Result) {
    return RunQueryDialog<Tfrm_ht_pactfeeinc_gbf>(Env, Caption, Values, Result);
}

SelectDialogDesc pactaparSelectDesc() {
    SelectDialogDesc d;
    d.Table = &ht_pactapar_table();
    d.Caption = QStringLiteral("合同应收应付选择");
    // Each query builds a new Tcio_ht_pactapar for that call.
    d.Query = [](const QVariant& env, int rid, int& code, QString& msg, QVariant& result) {
        return Tcio_ht_pactapar().Query(env, rid, code, msg, result);
    };
    d.QueryDialog = ht_pactapar_gbf;
    // A caller that names a contract is offered that contract's rows only.
    d.FixedWhere = [](const TQvParameters& params, bool) -> QString {
        bool ok = false;
        // Example: vocno "42" gives " ht_pactapar.vocno=42". An absent, non-numeric or "0" vocno
        // gives empty text, which adds no restriction.
        const int contract = params.GetParam(QStringLiteral("vocno")).toString().toInt(&ok);
        return ok && contract != 0 ? QStringLiteral(" ht_pactapar.vocno=%1").arg(contract) : QString();
    };
    return d;
}

int ht_pactapar_sel(const QVariant& Env, const QString& SearchText, const QVariant& Params,
                    QVariant& Result) {
    // A new descriptor is built on every call.
    return RunSelectDialog(pactaparSelectDesc(), Env, SearchText, Params, Result);
}
