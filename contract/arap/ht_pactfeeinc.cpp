/*
 * Defines the receipt and payment table description once, on first use, and provides the bodies of
 * its insert, update, delete, order-number exchange and Excel-load operations along with the
 * facade constructor. The description sets the columns, the orderno key, the dictionary categories
 * of the three type columns, and the contract and settled-row reference checks. The receivable
 * description is read here for the relapar check, so that table's name and caption are written
 * only once.
 */
#include "contract/arap/ht_pactfeeinc.h"

#include "contract/arap/ht_pactapar.h"

using namespace qv;

const TableDesc& ht_pactfeeinc_table() {
    // Under C++ static initialization the lambda runs once, even if several threads call at the
    // same time, and every caller gets the same description.
    static const TableDesc t = [] {
        TableDesc d(QStringLiteral("ht_pactfeeinc"), QStringLiteral("合同已收已付"));
        d.reference(QStringLiteral("vocno"), QStringLiteral("合同编号"))
            .text(QStringLiteral("rectype"), QStringLiteral("记录类型"), 20)
            .text(QStringLiteral("feetype"), QStringLiteral("费用类型"), 20)
            .text(QStringLiteral("inctype"), QStringLiteral("收入类型"), 20)
            .reference(QStringLiteral("relapar"), QStringLiteral("关联单号"))
            .text(QStringLiteral("tdate"), QStringLiteral("收付日期"), 20)
            .text(QStringLiteral("hname"), QStringLiteral("名称"), 30)
            .money(QStringLiteral("incmoney"), QStringLiteral("收入金额"))
            .money(QStringLiteral("feemoney"), QStringLiteral("费用金额"))
            .money(QStringLiteral("incvocmoney"), QStringLiteral("收入开票金额"))
            .money(QStringLiteral("feevocmoney"), QStringLiteral("费用开票金额"))
            .text(QStringLiteral("vocnum"), QStringLiteral("发票号"), 60)
            .text(QStringLiteral("oprname"), QStringLiteral("操作员"), 30)
            .text(QStringLiteral("lastdate"), QStringLiteral("更新日期"), 20)
            .text(QStringLiteral("remark"), QStringLiteral("备注"), 100);
        // Adds six custom columns, matching custom1 to custom6 of the data object.
        addCustomColumns(d, 6);
        // Rows are keyed by orderno; rectype, feetype and inctype take their values from the named
        // dictionary categories.
        d.key({QStringLiteral("orderno")})
            .dictionary({{QStringLiteral("rectype"), QStringLiteral("已收已付")},
                         {QStringLiteral("feetype"), QStringLiteral("应付类型")},
                         {QStringLiteral("inctype"), QStringLiteral("应收类型")}});
        // The contract first, then (on import) the settled row.
        d.referenceChecks = {
            {QStringLiteral("vocno"), QStringLiteral("ht_pact"), QStringLiteral("合同设置")},
            {QStringLiteral("relapar"), ht_pactapar_table().table, ht_pactapar_table().caption, true}};
        return d;
    }();
    return t;
}

// Bodies of the five operations the header declares for this table.
QV_OP_IMPL(ht_pactfeeinc, insert)
QV_OP_IMPL(ht_pactfeeinc, update)
QV_OP_IMPL(ht_pactfeeinc, delete)
QV_OP_IMPL(ht_pactfeeinc, exchgordno)
QV_OP_IMPL(ht_pactfeeinc, loadexcel)

Tcio_ht_pactfeeinc::Tcio_ht_pactfeeinc(const QString&) : EntityFacade(ht_pactfeeinc_table()) {}
