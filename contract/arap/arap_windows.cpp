#include "contract/arap/arap_windows.h"

#include "contract/arap/arap_dialogs.h"
#include "contract/arap/ht_pactapar.h"
#include "contract/arap/ht_pactfeeinc.h"
#include "contract/arap/ufo_ht_pactfeeinc.h"
#include "contract/master/ufo_lookup.h"
#include "core/ui/pgmregistry.h"

namespace {

// What both windows share: one contract's rows or every contract's.
ListWindowDesc arapWindowDesc(const char* job, const qv::TableDesc& table) {
    ListWindowDesc d;
    d.JobName = QString::fromLatin1(job);
    d.Table = &table;
    d.CaptionSuffix = QLatin1Char('[') + table.caption + QLatin1Char(']');
    d.ImportTitle = table.caption + QStringLiteral("数据导入");
    d.FixedAtRefresh = false;
    d.JobCodeColumn = QStringLiteral("vocno");
    // The first list comes after showing, for the contract the window was
    // opened for; one on showing would read every contract's rows first.
    d.QueryOnShow = false;
    return d;
}

} // namespace

ListWindowDesc pactaparWindowDesc() {
    ListWindowDesc d = arapWindowDesc("frm_ht_pactapar_mtn", ht_pactapar_table());
    d.MakeDialog = [](QWidget* owner) -> TQvEditDialog* { return new Tfrm_ht_pactapar_gaf(owner); };
    d.MakeFacade = [](const QString& server) { return listFacadeOf<Tcio_ht_pactapar>(server); };
    d.Query = ht_pactapar_gbf;
    // A receivable is found again by its position; its contract is checked.
    d.ExcelKeyColumns = {QStringLiteral("orderno"), QStringLiteral("vocno")};
    return d;
}

ListWindowDesc pactfeeincWindowDesc() {
    ListWindowDesc d = arapWindowDesc("frm_ht_pactfeeinc_mtn", ht_pactfeeinc_table());
    d.MakeDialog = [](QWidget* owner) -> TQvEditDialog* { return new Tfrm_ht_pactfeeinc_gaf(owner); };
    d.MakeFacade = [](const QString& server) { return listFacadeOf<Tcio_ht_pactfeeinc>(server); };
    d.Query = ht_pactfeeinc_gbf;
    // A receipt is found again by its position; its contract and the
    // receivable it settles (0: none) are checked, and a row the import adds
    // cannot go in without the receivable.
    d.ExcelKeyColumns = {QStringLiteral("orderno"), QStringLiteral("vocno"), QStringLiteral("relapar")};
    return d;
}

void RegisterArapWindows() {
    qv::RegisterProgramWindow<Tfrm_ht_pactapar_mtn>(QStringLiteral("Tfrm_ht_pactapar_mtn"));
    qv::RegisterProgramWindow<Tfrm_ht_pactfeeinc_mtn>(QStringLiteral("Tfrm_ht_pactfeeinc_mtn"));
    qv::RegisterSelection(QStringLiteral("ht_pactapar_sel"), ht_pactapar_sel);
    // Each call reads through a lookup object of its own, so the registry
    // holds nothing that outlives a database.
    qv::LookupOps ops;
    ops.PropertyStr = [](const QVariant& rid, const QVariant& env, QString& text) {
        Tufo_ht_pactfeeinc().GetRelaparPropertyStr(rid, env, text);
    };
    ops.Search = [](const QVariant& env, const QString& text, const QVariant& params, QVariant& result) {
        return Tufo_ht_pactfeeinc().SearchRelapar(env, text, params, result);
    };
    ops.Default = [](const QVariant& env, QVariant& rid) {
        Tufo_ht_pactfeeinc().GetRelaparDefault(env, rid);
    };
    qv::RegisterLookup(ht_pactapar_table().table, std::move(ops));
}
