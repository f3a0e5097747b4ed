/*
 * Builds the contract dialogs and picker on one table of reference columns. Each entry pairs a
 * column of ht_pact with the text, search and default operations of the lookup object, and
 * pactLookupOps turns an entry into lambdas bound to a given lookup object. The add/edit and query
 * dialogs each make their own lookup object from the "Server" parameter in CreateHelpers and bind
 * all four columns to it. Only the add/edit dialog limits the buyer and seller searches by
 * counterparty kind. The picker lists contracts through a fresh facade, with the open-state
 * condition.
 */
#include "contract/pact/pact_dialogs.h"

#include "contract/pact/ht_pact.h"
#include "contract/pact/ufo_ht_pact.h"
#include "controls/QvPublishedEdits.h"
#include "grid/querycompose.h"
#include "ui_frm_ht_pact_gaf.h"
#include "ui_frm_ht_pact_gbf.h"

namespace {

using PropertyStr = void (Tufo_ht_pact::*)(const QVariant&, const QVariant&, QString&);
using Search = int (Tufo_ht_pact::*)(const QVariant&, const QString&, const QVariant&, QVariant&);
using Default = void (Tufo_ht_pact::*)(const QVariant&, QVariant&);

// One reference column: member pointers into Tufo_ht_pact for its text, its search and its
// default, plus an optional counterparty kind.
struct PactReference {
    const char* column;
    PropertyStr text;
    Search search;
    Default byDefault;
    const char* kind; // the counterparty kind the column's search keeps to
};

const PactReference kReferences[] = {
    {"relvocno", &Tufo_ht_pact::GetRelvocnoPropertyStr, &Tufo_ht_pact::SearchRelvocno,
     &Tufo_ht_pact::GetRelvocnoDefault, nullptr},
    {"saler", &Tufo_ht_pact::GetSalerPropertyStr, &Tufo_ht_pact::SearchSaler, &Tufo_ht_pact::GetSalerDefault,
     nullptr},
    {"salecomp", &Tufo_ht_pact::GetSalecompPropertyStr, &Tufo_ht_pact::SearchSalecomp,
     &Tufo_ht_pact::GetSalecompDefault, "客户"},
    {"purcomp", &Tufo_ht_pact::GetPurcompPropertyStr, &Tufo_ht_pact::SearchPurcomp,
     &Tufo_ht_pact::GetPurcompDefault, "供应商"},
};

} // namespace

// Applies to every TQvDateTimeEdit anywhere under form, so it must run after setupUi has made
// them.
void dateFields(QWidget* form) {
    for (TQvDateTimeEdit* d : form->findChildren<TQvDateTimeEdit*>()) {
        d->set_Kind(QvCtrl::dtkDate);
        d->set_DateKind(QvCtrl::dsYYYYMMDD);
        d->setAttribute(Qt::WA_InputMethodEnabled, false);
    }
}

// An unknown column gives empty operations. The lambdas hold a raw pointer to ufo, which must
// outlive them.
qv::LookupOps pactLookupOps(Tufo_ht_pact& ufo, const QString& column, bool byKind) {
    qv::LookupOps ops;
    for (const PactReference& r : kReferences) {
        if (column != QLatin1String(r.column)) continue;
        Tufo_ht_pact* u = &ufo;
        ops.PropertyStr = [u, f = r.text](const QVariant& rid, const QVariant& env, QString& text) {
            (u->*f)(rid, env, text);
        };
        ops.Search = [u, f = r.search](const QVariant& env, const QString& text, const QVariant& params,
                                       QVariant& result) { return (u->*f)(env, text, params, result); };
        ops.Default = [u, f = r.byDefault](const QVariant& env, QVariant& rid) { (u->*f)(env, rid); };
        // Only salecomp ("客户") and purcomp ("供应商") have a kind, and it reaches the search as the
        // comptype parameter.
        if (byKind && r.kind) ops.SearchParams = {{QStringLiteral("comptype"), QString::fromUtf8(r.kind)}};
    }
    return ops;
}

Tfrm_ht_pact_gaf::Tfrm_ht_pact_gaf(QWidget* owner)
    : TQvEditDialog(owner, ht_pact_table()), ui_(std::make_unique<Ui::frm_ht_pact_gaf>()) {
    // setupUi, the date setup and BindForm run in this order because the fields must exist before
    // they are adjusted and bound.
    ui_->setupUi(this);
    dateFields(this);
    BindForm();
}

Tfrm_ht_pact_gaf::~Tfrm_ht_pact_gaf() = default;

void Tfrm_ht_pact_gaf::CreateHelpers() {
    const QString server = EnvParams.GetParam(QStringLiteral("Server")).toString();
    ufo_ = std::make_unique<Tufo_ht_pact>(server);
    // The facade uses the same server as the lookup object.
    cio_ = std::make_unique<Tcio_ht_pact>(server);
    for (const PactReference& r : kReferences)
        BindLookup(QString::fromLatin1(r.column), pactLookupOps(*ufo_, QString::fromLatin1(r.column), true));
}

Tfrm_ht_pact_gbf::Tfrm_ht_pact_gbf(QWidget* owner)
    : TQvQueryDialog(owner, ht_pact_table()), ui_(std::make_unique<Ui::frm_ht_pact_gbf>()) {
    ui_->setupUi(this);
    dateFields(this);
    BindForm();
}

Tfrm_ht_pact_gbf::~Tfrm_ht_pact_gbf() = default;

void Tfrm_ht_pact_gbf::CreateHelpers() {
    ufo_ = std::make_unique<Tufo_ht_pact>(EnvParams.GetParam(QStringLiteral("Server")).toString());
    // The query's 客户 and 供应商 search every counterparty.
    for (const PactReference& r : kReferences)
        BindLookup(QString::fromLatin1(r.column), pactLookupOps(*ufo_, QString::fromLatin1(r.column), false));
}

int ht_pact_gbf(const QVariant& Env, const QVariant& Caption, const QVariant& Values, QVariant& Result) {
    return RunQueryDialog<Tfrm_ht_pact_gbf>(Env, Caption, Values, Result);
}

QString openRowsCondition(const QString& stateColumn) {
    // A plain "<>" would drop a row without a state: NULL compares to nothing.
    return QStringLiteral("COALESCE(") + stateColumn + QStringLiteral(", '')<>") + qv::sqlLiteral(QStringLiteral("关闭"));
}

SelectDialogDesc pactSelectDesc() {
    SelectDialogDesc d;
    d.Table = &ht_pact_table();
    d.Caption = QStringLiteral("合同设置选择");
    // Each Query call makes its own Tcio_ht_pact. The picker's combined-query button opens
    // ht_pact_gbf.
    d.Query = [](const QVariant& env, int rid, int& code, QString& msg, QVariant& result) {
        return Tcio_ht_pact().Query(env, rid, code, msg, result);
    };
    d.QueryDialog = ht_pact_gbf;
    // The parameters are ignored, so the picker keeps to open contracts whatever it is given.
    d.FixedWhere = [](const TQvParameters&, bool) {
        return openRowsCondition(QStringLiteral("ht_pact.vocstate"));
    };
    return d;
}

// The description is built again on every call.
int ht_pact_sel(const QVariant& Env, const QString& SearchText, const QVariant& Params, QVariant& Result) {
    return RunSelectDialog(pactSelectDesc(), Env, SearchText, Params, Result);
}
