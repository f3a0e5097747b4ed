#include "contract/master/master_windows.h"

#include "contract/master/ht_company.h"
#include "contract/master/ht_person.h"
#include "contract/master/ht_product.h"
#include "contract/master/master_dialogs.h"

namespace {

template <class Dialog, class Cio>
ListWindowDesc describe(const qv::TableDesc& table, const char* job, const QString& caption,
                        QueryDialogEntry query, const QStringList& printTemplates) {
    ListWindowDesc d;
    d.JobName = QString::fromLatin1(job);
    d.Table = &table;
    d.CaptionSuffix = QLatin1Char('[') + caption + QLatin1Char(']');
    d.MakeDialog = [](QWidget* owner) -> TQvEditDialog* { return new Dialog(owner); };
    d.MakeFacade = [](const QString& server) { return listFacadeOf<Cio>(server); };
    d.Query = std::move(query);
    d.PrintTemplates = printTemplates;
    d.ImportTitle = caption + QStringLiteral("数据导入");
    return d;
}

QStringList reports(const QString& caption) {
    const QString folder = QStringLiteral("Console\\RunTimeData\\Report\\");
    return {folder + caption + QStringLiteral("一览表.rept"), folder + caption + QStringLiteral("档案卡.rept")};
}

} // namespace

ListWindowDesc masterWindowDesc(const QString& table) {
    if (table == QLatin1String("ht_person"))
        // The salesperson window offers both print entries and they do nothing.
        return describe<Tfrm_ht_person_gaf, Tcio_ht_person>(ht_person_table(), "frm_ht_person_mtn",
                                                             QStringLiteral("销售员设置"), ht_person_gbf, {});
    if (table == QLatin1String("ht_product"))
        return describe<Tfrm_ht_product_gaf, Tcio_ht_product>(ht_product_table(), "frm_ht_product_mtn",
                                                               QStringLiteral("产品设置"), ht_product_gbf,
                                                               reports(QStringLiteral("产品设置")));
    const QString company = QStringLiteral("单位设置(客户/供应商)");
    return describe<Tfrm_ht_company_gaf, Tcio_ht_company>(ht_company_table(), "frm_ht_company_mtn", company,
                                                           ht_company_gbf, reports(company));
}
