#include "contract/pact/pact_details.h"

#include "contract/pact/ht_pactproduct.h"
#include "contract/pact/ufo_ht_pactproduct.h"
#include "core/pgmregistry.h"
#include "ui_frm_ht_pactproduct_gaf.h"
#include "ui_frm_ht_pactproduct_gbf.h"

namespace {

// The three operations of one reference column on a lookup object.
template <class Ufo>
qv::LookupOps lookupOps(Ufo* u, void (Ufo::*text)(const QVariant&, const QVariant&, QString&),
                        int (Ufo::*search)(const QVariant&, const QString&, const QVariant&, QVariant&),
                        void (Ufo::*byDefault)(const QVariant&, QVariant&)) {
    qv::LookupOps ops;
    ops.PropertyStr = [u, text](const QVariant& rid, const QVariant& env, QString& t) { (u->*text)(rid, env, t); };
    ops.Search = [u, search](const QVariant& env, const QString& s, const QVariant& params, QVariant& result) {
        return (u->*search)(env, s, params, result);
    };
    ops.Default = [u, byDefault](const QVariant& env, QVariant& rid) { (u->*byDefault)(env, rid); };
    return ops;
}

// Both product-line dialogs: the line's contract and product.
template <class Dialog> void bindProductLookups(Dialog* d, std::unique_ptr<Tufo_ht_pactproduct>& ufo) {
    ufo = std::make_unique<Tufo_ht_pactproduct>(d->EnvParams.GetParam(QStringLiteral("Server")).toString());
    using U = Tufo_ht_pactproduct;
    d->BindLookup(QStringLiteral("vocno"),
                  lookupOps<U>(ufo.get(), &U::GetVocnoPropertyStr, &U::SearchVocno, &U::GetVocnoDefault));
    d->BindLookup(QStringLiteral("item"),
                  lookupOps<U>(ufo.get(), &U::GetItemPropertyStr, &U::SearchItem, &U::GetItemDefault));
}

} // namespace

Tfrm_ht_pactproduct_gaf::Tfrm_ht_pactproduct_gaf(QWidget* owner)
    : TQvEditDialog(owner, ht_pactproduct_table()), ui_(std::make_unique<Ui::frm_ht_pactproduct_gaf>()) {
    ui_->setupUi(this);
    BindForm();
}

Tfrm_ht_pactproduct_gaf::~Tfrm_ht_pactproduct_gaf() = default;

void Tfrm_ht_pactproduct_gaf::CreateHelpers() {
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

int ht_pactproduct_gbf(const QVariant& Env, const QVariant& Caption, const QVariant& Values, QVariant& Result) {
    return RunQueryDialog<Tfrm_ht_pactproduct_gbf>(Env, Caption, Values, Result);
}

ListWindowDesc pactProductWindowDesc() {
    ListWindowDesc d;
    d.JobName = QStringLiteral("frm_ht_pactproduct_mtn");
    d.Table = &ht_pactproduct_table();
    // The dialog is captioned by the button alone ("增加", "修改").
    d.MakeDialog = [](QWidget* owner) -> TQvEditDialog* { return new Tfrm_ht_pactproduct_gaf(owner); };
    d.MakeFacade = [](const QString& server) { return listFacadeOf<Tcio_ht_pactproduct>(server); };
    d.Query = ht_pactproduct_gbf;
    d.Buttons = lbAll & ~lbExcel;
    d.PrintEntries = {QStringLiteral("一览表")};
    d.FixedAtRefresh = false;
    d.JobCodeColumn = QStringLiteral("vocno");
    return d;
}

void RegisterPactDetailWindows() {
    qv::RegisterProgramWindow<Tfrm_ht_pactproduct_mtn>(QStringLiteral("Tfrm_ht_pactproduct_mtn"));
}
