#include "contract/arap/ht_pactapar.h"

#include "controls/QvFloatEdit.h"
#include "core/records/recordset.h"
#include "sysmgmt/refdata/maintenance/rowdisplay.h"

using namespace qv;

const TableDesc& ht_pactapar_table() {
    static const TableDesc t = [] {
        TableDesc d(QStringLiteral("ht_pactapar"), QStringLiteral("合同应收应付"));
        d.reference(QStringLiteral("vocno"), QStringLiteral("合同编号"))
            .text(QStringLiteral("rectype"), QStringLiteral("应收应付"), 20)
            .text(QStringLiteral("feetype"), QStringLiteral("应付类型"), 20)
            .text(QStringLiteral("inctype"), QStringLiteral("应收类型"), 20)
            .text(QStringLiteral("hname"), QStringLiteral("名称"), 30)
            .money(QStringLiteral("armoney"), QStringLiteral("应收金额"))
            .money(QStringLiteral("apmoney"), QStringLiteral("应付金额"))
            .text(QStringLiteral("tdate"), QStringLiteral("到期日期"), 20)
            .text(QStringLiteral("rate"), QStringLiteral("比率"), 30)
            .text(QStringLiteral("vocnum"), QStringLiteral("发票号"), 60)
            .text(QStringLiteral("oprname"), QStringLiteral("操作员"), 30)
            .text(QStringLiteral("lastdate"), QStringLiteral("更新日期"), 20)
            .text(QStringLiteral("remark"), QStringLiteral("备注"), 100);
        addCustomColumns(d, 6);
        d.key({QStringLiteral("orderno")})
            .dictionary({{QStringLiteral("rectype"), QStringLiteral("应收应付")},
                         {QStringLiteral("feetype"), QStringLiteral("应付类型")},
                         {QStringLiteral("inctype"), QStringLiteral("应收类型")}});
        // The import files its types under the categories of the received and
        // paid rows' columns of the same names.
        d.dictImportColumns = {{QStringLiteral("rectype"), QStringLiteral("应收应付")},
                               {QStringLiteral("feetype"), QStringLiteral("费用类型")},
                               {QStringLiteral("inctype"), QStringLiteral("收入类型")}};
        // The due date is matched whole, like the coded columns.
        searchAllBut(d, {QStringLiteral("armoney"), QStringLiteral("apmoney"), QStringLiteral("lastdate")},
                     {QStringLiteral("tdate")});
        d.defaultByOrderno = true;
        d.displayColumns = QStringList{QStringLiteral("hname"), QStringLiteral("vocnum")};
        // In a lookup's label a row names itself by what the operator tells
        // it by: its type, its amount and when it falls due (its name and
        // invoice number are mostly empty, and read ":").
        SetRowDisplayText(d.table, [](const RecordSet& row) {
            const bool payable = row.value(QStringLiteral("rectype")).toString() == QLatin1String("应付帐款");
            QStringList parts;
            const QVariant type = row.value(payable ? QStringLiteral("feetype") : QStringLiteral("inctype"));
            const QString kind = isEmptyValue(type) ? row.value(QStringLiteral("rectype")).toString() : type.toString();
            // A row of no kind at all keeps to its name and invoice number.
            if (kind.isEmpty())
                return QString(row.value(QStringLiteral("hname")).toString() + QLatin1Char(':') +
                               row.value(QStringLiteral("vocnum")).toString());
            parts << kind;
            const QVariant amount = row.value(payable ? QStringLiteral("apmoney") : QStringLiteral("armoney"));
            const std::optional<Currency> money = amount.metaType() == QMetaType::fromType<Currency>()
                                                      ? std::optional<Currency>(amount.value<Currency>())
                                                      : Currency::fromString(amount.toString());
            if (money && !isEmptyValue(amount)) parts << FloatText::FixedAmount(*money, 2, true);
            const QVariant due = row.value(QStringLiteral("tdate"));
            if (!isEmptyValue(due)) parts << due.toString();
            parts.removeAll(QString());
            return parts.join(QLatin1Char(' '));
        });
        d.usageChecks = {
            {QStringLiteral("ht_pactfeeinc"), QStringLiteral("合同已收已付"), QStringLiteral("relapar")}};
        d.referenceChecks = {
            {QStringLiteral("vocno"), QStringLiteral("ht_pact"), QStringLiteral("合同设置")}};
        return d;
    }();
    return t;
}

QV_FULL_TABLE_IMPL(ht_pactapar)
