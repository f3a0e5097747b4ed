/*
 * Turns a master table's name into the descriptions its list window and its selection dialog are
 * built from. Each description pairs the table descriptor with the table's edit dialog, facade and
 * combined-query entry. The <table>_sel functions run a selection dialog from a fresh description
 * on each call. RegisterMasterWindows puts the three windows and three selections in the
 * registries under the names by which they are launched and looked up, so it has to run before
 * either is used.
 */
#include "contract/master/master_windows.h"

#include "contract/master/ht_company.h"
#include "contract/master/ht_person.h"
#include "contract/master/ht_product.h"
#include "contract/master/master_dialogs.h"
#include "contract/master/ufo_lookup.h"
#include "core/ui/pgmregistry.h"
#include "grid/querycompose.h"

namespace {

// Dialog and Cio are fixed by the template, so the factory lambdas capture nothing. Each call of
// MakeDialog makes a new dialog for the given owner.
template <class Dialog, class Cio>
ListWindowDesc describe(const qv::TableDesc& table, const char* job, const QString& caption,
                        QueryDialogEntry query) {
    ListWindowDesc d;
    d.JobName = QString::fromLatin1(job);
    d.Table = &table;
    // For example, the caption 产品设置 becomes the suffix [产品设置] and the import title 产品设置数据导入.
    d.CaptionSuffix = QLatin1Char('[') + caption + QLatin1Char(']');
    d.MakeDialog = [](QWidget* owner) -> TQvEditDialog* { return new Dialog(owner); };
    d.MakeFacade = [](const QString& server) { return listFacadeOf<Cio>(server); };
    d.Query = std::move(query);
    d.ImportTitle = caption + QStringLiteral("数据导入");
    return d;
}

} // namespace

// Any name other than ht_person or ht_product, including an empty or unknown one, gets the
// counterparty window.
ListWindowDesc masterWindowDesc(const QString& table) {
    if (table == QLatin1String("ht_person"))
        return describe<Tfrm_ht_person_gaf, Tcio_ht_person>(ht_person_table(), "frm_ht_person_mtn",
                                                             QStringLiteral("销售员设置"), ht_person_gbf);
    if (table == QLatin1String("ht_product"))
        return describe<Tfrm_ht_product_gaf, Tcio_ht_product>(ht_product_table(), "frm_ht_product_mtn",
                                                               QStringLiteral("产品设置"), ht_product_gbf);
    return describe<Tfrm_ht_company_gaf, Tcio_ht_company>(ht_company_table(), "frm_ht_company_mtn",
                                                           QStringLiteral("单位设置(客户/供应商)"), ht_company_gbf);
}

namespace {

template <class Cio> SelectDialogDesc selectOf(const qv::TableDesc& table, const QString& caption,
                                               QueryDialogEntry query) {
    SelectDialogDesc d;
    d.Table = &table;
    d.Caption = caption + QStringLiteral("选择");
    // Each query makes its own facade with the default server argument.
    d.Query = [](const QVariant& env, int rid, int& code, QString& msg, QVariant& result) {
        return Cio().Query(env, rid, code, msg, result);
    };
    d.QueryDialog = std::move(query);
    return d;
}

} // namespace

SelectDialogDesc masterSelectDesc(const QString& table) {
    if (table == QLatin1String("ht_person"))
        return selectOf<Tcio_ht_person>(ht_person_table(), QStringLiteral("销售员设置"), ht_person_gbf);
    if (table == QLatin1String("ht_product"))
        return selectOf<Tcio_ht_product>(ht_product_table(), QStringLiteral("产品设置"), ht_product_gbf);
    // Only the counterparty dialog gets a FixedWhere; the person and product selections are not
    // filtered here.
    SelectDialogDesc d =
        selectOf<Tcio_ht_company>(ht_company_table(), QStringLiteral("单位设置(客户/供应商)"), ht_company_gbf);
    // Closed counterparties are never offered; the opening query keeps to the
    // kind asked for, the combined query through its locked kind field.
    d.FixedWhere = [](const TQvParameters& params, bool opening) -> QString {
        // Under SQL's rules for NULL, a row with no hstate fails this comparison as well.
        const QString open = QStringLiteral("ht_company.hstate<>") + qv::sqlLiteral(QStringLiteral("关闭"));
        const QString kind = params.GetParam(QStringLiteral("comptype")).toString();
        // When opening with a comptype K, the clause is the comptype equality on K's literal, then
        // AND, then the hstate test. Otherwise it is the hstate test alone, after a space.
        if (opening && !kind.isEmpty())
            return QStringLiteral("ht_company.comptype=") + qv::sqlLiteral(kind) + QStringLiteral(" AND ") + open;
        return QLatin1Char(' ') + open;
    };
    return d;
}

int ht_company_sel(const QVariant& Env, const QString& SearchText, const QVariant& Params, QVariant& Result) {
    return RunSelectDialog(masterSelectDesc(QStringLiteral("ht_company")), Env, SearchText, Params, Result);
}

int ht_person_sel(const QVariant& Env, const QString& SearchText, const QVariant& Params, QVariant& Result) {
    return RunSelectDialog(masterSelectDesc(QStringLiteral("ht_person")), Env, SearchText, Params, Result);
}

int ht_product_sel(const QVariant& Env, const QString& SearchText, const QVariant& Params, QVariant& Result) {
    return RunSelectDialog(masterSelectDesc(QStringLiteral("ht_product")), Env, SearchText, Params, Result);
}

// The window names are the class names. Registering a selection under a name that is already taken
// replaces the earlier entry.
void RegisterMasterWindows() {
    qv::RegisterProgramWindow<Tfrm_ht_company_mtn>(QStringLiteral("Tfrm_ht_company_mtn"));
    qv::RegisterProgramWindow<Tfrm_ht_person_mtn>(QStringLiteral("Tfrm_ht_person_mtn"));
    qv::RegisterProgramWindow<Tfrm_ht_product_mtn>(QStringLiteral("Tfrm_ht_product_mtn"));
    qv::RegisterSelection(QStringLiteral("ht_company_sel"), ht_company_sel);
    qv::RegisterSelection(QStringLiteral("ht_person_sel"), ht_person_sel);
    qv::RegisterSelection(QStringLiteral("ht_product_sel"), ht_product_sel);
}
