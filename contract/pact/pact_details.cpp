/*
 * Builds the edit and query dialogs of contract product lines and fees, the list windows that host
 * them, and their registration by class name. Each dialog's CreateHelpers makes a Tufo from the
 * environment's Server and binds its lookup fields through member ops. A fee's receivable or
 * payable is reached through the lookup registry under the table name, and fee edit dialogs also
 * narrow that lookup to the fee's contract. The window descriptions tie each table to its dialog,
 * facade, query entry and buttons.
 */
#include "contract/pact/pact_details.h"

#include "contract/master/ufo_lookup.h"
#include "contract/pact/ht_pactfee.h"
#include "contract/pact/ht_pactproduct.h"
#include "contract/pact/pact_dialogs.h"
#include "contract/pact/ufo_ht_pactfee.h"
#include "contract/pact/ufo_ht_pactproduct.h"
#include "controls/QvLookUpEdit.h"
#include "core/ui/pgmregistry.h"
#include "core/ui/services.h"
#include "sysmgmt/refdata/maintenance/lookupwithin.h"

#include "ui_frm_ht_pactfee_gaf.h"
#include "ui_frm_ht_pactfee_gbf.h"
#include "ui_frm_ht_pactproduct_gaf.h"
#include "ui_frm_ht_pactproduct_gbf.h"
#include <type_traits>

namespace {

// Both product-line dialogs: the line's contract and product.
template <class Dialog> void bindProductLookups(Dialog* d, std::unique_ptr<Tufo_ht_pactproduct>& ufo) {
    // The ops below keep the raw pointer ufo.get(), so the Tufo held in the dialog's unique_ptr
    // must outlive the bound fields.
    ufo = std::make_unique<Tufo_ht_pactproduct>(d->EnvParams.GetParam(QStringLiteral("Server")).toString());
    using U = Tufo_ht_pactproduct;
    d->BindLookup(QStringLiteral("vocno"), qv::MemberLookupOps<U>(ufo.get(), &U::GetVocnoPropertyStr,
                                                                  &U::SearchVocno, &U::GetVocnoDefault));
    d->BindLookup(QStringLiteral("item"), qv::MemberLookupOps<U>(ufo.get(), &U::GetItemPropertyStr,
                                                                 &U::SearchItem, &U::GetItemDefault));
}

// Both fee dialogs: the fee's contract and its receivable or payable.
template <class Dialog> void bindFeeLookups(Dialog* d, std::unique_ptr<Tufo_ht_pactfee>& ufo) {
    // Server comes from the dialog's EnvParams; an absent entry converts to an empty string.
    ufo = std::make_unique<Tufo_ht_pactfee>(d->EnvParams.GetParam(QStringLiteral("Server")).toString());
    using U = Tufo_ht_pactfee;
    d->BindLookup(QStringLiteral("vocno"), qv::MemberLookupOps<U>(ufo.get(), &U::GetVocnoPropertyStr,
                                                                  &U::SearchVocno, &U::GetVocnoDefault));
    qv::LookupOps relapar =
        qv::MemberLookupOps<U>(ufo.get(), &U::GetRelaparPropertyStr, &U::SearchRelapar, &U::GetRelaparDefault);
    // A fee settles a receivable or payable of its own contract.
    if constexpr (std::is_base_of_v<TQvEditDialog, Dialog>)
        relapar = qv::LookupWithinField(std::move(relapar), d, QStringLiteral("vocno"));
    d->BindLookup(QStringLiteral("relapar"), std::move(relapar));
}

// The table name under which the receivables library registers its lookups.
const QString kReceivables = QStringLiteral("ht_pactapar");

// The services clock's date as text in yyyy-MM-dd form, used for tdate and lastdate.
QString today() {
    return qv::services().now().date().toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

// Relapar lookups go through the registry by name; until ht_pactapar is registered the text is
// 请选择, a search counts as cancelled (2), and no default rid is set.
void Tufo_ht_pactfee::GetRelaparPropertyStr(const QVariant& Rid, const QVariant& Env, QString& Text) {
    qv::LookupPropertyStr(kReceivables, Rid, Env, Text);
}

int Tufo_ht_pactfee::SearchRelapar(const QVariant& Env, const QString& SearchText, const QVariant& Params,
                                   QVariant& Result) {
    return qv::LookupSearch(kReceivables, Env, SearchText, Params, Result);
}

void Tufo_ht_pactfee::GetRelaparDefault(const QVariant& Env, QVariant& Rid) {
    qv::LookupDefault(kReceivables, Env, Rid);
}

Tfrm_ht_pactproduct_gaf::Tfrm_ht_pactproduct_gaf(QWidget* owner)
    : TQvEditDialog(owner, ht_pactproduct_table()), ui_(std::make_unique<Ui::frm_ht_pactproduct_gaf>()) {
    // setupUi creates the widgets that BindForm then binds, so it must come first.
    ui_->setupUi(this);
    BindForm();
}

Tfrm_ht_pactproduct_gaf::~Tfrm_ht_pactproduct_gaf() = default;

void Tfrm_ht_pactproduct_gaf::CreateHelpers() {
    // The same binding serves this edit dialog and the query dialog below.
    bindProductLookups(this, ufo_);
}

Tfrm_ht_pactproduct_gbf::Tfrm_ht_pactproduct_gbf(QWidget* owner)
    : TQvQueryDialog(owner, ht_pactproduct_table()), ui_(std::make_unique<Ui::frm_ht_pactproduct_gbf>()) {
    ui_->setupUi(this);
    BindForm();
}

Tfrm_ht_pactproduct_gbf::~Tfrm_ht_pactproduct_gbf() = default;

void Tfrm_ht_pactproduct_gbf::CreateHelpers() {
    bindProductLookups(this, ufo_);
}

// Runs the query dialog; pactProductWindowDesc uses it as the list's query entry.
int ht_pactproduct_gbf(const QVariant& Env, const QVariant& Caption, const QVariant& Values, QVariant& Result) {
    return RunQueryDialog<Tfrm_ht_pactproduct_gbf>(Env, Caption, Values, Result);
}

Tfrm_ht_pactfee_gaf::Tfrm_ht_pactfee_gaf(QWidget* owner)
    : TQvEditDialog(owner, ht_pactfee_table()), ui_(std::make_unique<Ui::frm_ht_pactfee_gaf>()) {
    ui_->setupUi(this);
    // The relapar lookup is hidden before BindForm; FocusColumns is built after it, because
    // Fields() is filled by BindForm.
    dateFields(this);
    // The link to a receivable or payable is carried, never shown or entered.
    ui_->lkp_relapar->hide();
    BindForm();
    // Every column but relapar, so focus never moves to the hidden field.
    for (const qv::FormField& f : Fields())
        if (f.Column() != QLatin1String("relapar")) FocusColumns << f.Column();
}

Tfrm_ht_pactfee_gaf::~Tfrm_ht_pactfee_gaf() = default;

void Tfrm_ht_pactfee_gaf::CreateHelpers() {
    bindFeeLookups(this, ufo_);
}

void Tfrm_ht_pactfee_gaf::FieldsFilled() {
    // Runs once the fields hold their values: an empty tdate gets today's date, and a given one is
    // kept.
    if (const qv::FormField* date = Field(QStringLiteral("tdate")); date && date->Value().toString().isEmpty())
        date->SetValue(today());
}

Tfrm_ht_pactfee_gbf::Tfrm_ht_pactfee_gbf(QWidget* owner)
    : TQvQueryDialog(owner, ht_pactfee_table()), ui_(std::make_unique<Ui::frm_ht_pactfee_gbf>()) {
    ui_->setupUi(this);
    dateFields(this);
    BindForm();
}

Tfrm_ht_pactfee_gbf::~Tfrm_ht_pactfee_gbf() = default;

void Tfrm_ht_pactfee_gbf::CreateHelpers() {
    // bindFeeLookups sees a TQvQueryDialog here, so relapar is not narrowed to a contract.
    bindFeeLookups(this, ufo_);
}

int ht_pactfee_gbf(const QVariant& Env, const QVariant& Caption, const QVariant& Values, QVariant& Result) {
    return RunQueryDialog<Tfrm_ht_pactfee_gbf>(Env, Caption, Values, Result);
}

ListWindowDesc pactProductWindowDesc() {
    ListWindowDesc d;
    d.JobName = QStringLiteral("frm_ht_pactproduct_mtn");
    d.Table = &ht_pactproduct_table();
    // The dialog is captioned by the button alone ("增加", "修改").
    d.MakeDialog = [](QWidget* owner) -> TQvEditDialog* { return new Tfrm_ht_pactproduct_gaf(owner); };
    d.MakeFacade = [](const QString& server) { return listFacadeOf<Tcio_ht_pactproduct>(server); };
    d.Query = ht_pactproduct_gbf;
    // All buttons but Excel, since product lines have no import entry.
    d.Buttons = lbAll & ~lbExcel;
    d.PrintEntries = {QStringLiteral("一览表")};
    d.FixedAtRefresh = false;
    d.JobCodeColumn = QStringLiteral("vocno");
    d.QueryOnShow = false;
    return d;
}

ListWindowDesc pactFeeWindowDesc() {
    ListWindowDesc d;
    const QString caption = QStringLiteral("合同费用");
    d.JobName = QStringLiteral("frm_ht_pactfee_mtn");
    d.Table = &ht_pactfee_table();
    // The caption is used twice: between brackets as the window suffix, and as the start of the
    // import title.
    d.CaptionSuffix = QLatin1Char('[') + caption + QLatin1Char(']');
    d.MakeDialog = [](QWidget* owner) -> TQvEditDialog* { return new Tfrm_ht_pactfee_gaf(owner); };
    d.MakeFacade = [](const QString& server) { return listFacadeOf<Tcio_ht_pactfee>(server); };
    d.Query = ht_pactfee_gbf;
    d.ImportTitle = caption + QStringLiteral("数据导入");
    // A fee is found again by its position; its contract and link are checked.
    d.ExcelKeyColumns = {QStringLiteral("orderno"), QStringLiteral("vocno"), QStringLiteral("relapar")};
    d.JobCodeColumn = QStringLiteral("vocno");
    // As the product lines: the first list is the contract's, after showing.
    d.QueryOnShow = false;
    // A fee not linked to a receivable or payable is stored with the link 0,
    // which the insert requires; the date of entry goes with it.
    d.CompleteInsertBag = [](TQvParameters& bag) {
        // An absent relapar also converts to an empty string, so both cases become 0; a given rid
        // such as 12 is kept.
        if (bag.GetParam(QStringLiteral("relapar")).toString().isEmpty())
            bag.SetParam(QStringLiteral("relapar"), QStringLiteral("0"));
        // lastdate is always overwritten with today's date, even when the bag already holds one.
        bag.SetParam(QStringLiteral("lastdate"), today());
    };
    return d;
}

// Windows opened by these class names are found only after this has run.
void RegisterPactDetailWindows() {
    qv::RegisterProgramWindow<Tfrm_ht_pactproduct_mtn>(QStringLiteral("Tfrm_ht_pactproduct_mtn"));
    qv::RegisterProgramWindow<Tfrm_ht_pactfee_mtn>(QStringLiteral("Tfrm_ht_pactfee_mtn"));
}
