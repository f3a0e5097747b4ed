#include "contract/reports/ht_araplist_rows.h"

#include "contract/reports/ht_rows_sheet.h"

#include <array>
#include <optional>

using namespace qv;
using namespace qv::rpt;

namespace {

// One block of the overview: where its rows come from and the column prefix
// it writes ("ar" gives ht_pactapar_artype, ht_pactapar_armoney, …).
struct Block {
    const char* table;
    const char* rectype;
    const char* typeColumn;
    const char* moneyColumn;
    const char* invoicedColumn; // summed beside the amount; nullptr: none
    const char* invoicedField;  // its field in the sums grid
    const char* prefix;
    bool hasRate;
    const char* keyField; // the sums grid's column its groups line up with; nullptr: appended
};

// Receivables, receipts, payables, payments, in the order they are filled.
const std::array<Block, 4> kBlocks = {{
    {"ht_pactapar", "应收帐款", "inctype", "armoney", nullptr, nullptr, "ar", true, nullptr},
    {"ht_pactfeeinc", "已收", "inctype", "incmoney", "incvocmoney", "ht_pactapar_arvocmoney", "er", false,
     "ht_pactapar_artype"},
    // A payable lines up with the receivable of the same type name.
    {"ht_pactapar", "应付帐款", "feetype", "apmoney", nullptr, nullptr, "ap", true, "ht_pactapar_artype"},
    {"ht_pactfeeinc", "已付", "feetype", "feemoney", "feevocmoney", "ht_pactapar_apvocmoney", "ep", false,
     "ht_pactapar_aptype"},
}};

const QString kArBalance = QStringLiteral("ht_pactapar_arvalidmoney");
const QString kApBalance = QStringLiteral("ht_pactapar_apvalidmoney");

QString field(const Block& b, const char* what) {
    return QStringLiteral("ht_pactapar_") + QLatin1String(b.prefix) + QLatin1String(what);
}

// The rows of one block of the contract, by rid: t type, m amount, v invoiced
// amount, n name, r rate, d date.
RecordSetPtr blockRows(const QVariant& Env, const Block& b, int rid) {
    const QString t = QString::fromLatin1(b.table);
    QString sql = QStringLiteral("SELECT %1.rid, %1.%2 AS t, %1.%3 AS m, %1.hname AS n, %1.tdate AS d")
                      .arg(t, QLatin1String(b.typeColumn), QLatin1String(b.moneyColumn));
    if (b.invoicedColumn) sql += QStringLiteral(", %1.%2 AS v").arg(t, QLatin1String(b.invoicedColumn));
    if (b.hasRate) sql += QStringLiteral(", %1.rate AS r").arg(t);
    sql += QStringLiteral(" FROM %1 WHERE %1.rectype=%2 AND %1.vocno=%3 ORDER BY %1.rid")
               .arg(t, quoted(QString::fromUtf8(b.rectype)))
               .arg(rid);
    return reportQuery(Env, sql);
}

} // namespace

FieldDefs ht_araplist_sum_fields() {
    FieldDefs f;
    for (const Block& b : kBlocks) {
        f << FieldDef(field(b, "type"), FieldKind::Text, 20)
          << FieldDef(field(b, "money"), FieldKind::Currency);
        if (b.invoicedField) f << FieldDef(QString::fromLatin1(b.invoicedField), FieldKind::Currency);
    }
    f << FieldDef(kArBalance, FieldKind::Currency) << FieldDef(kApBalance, FieldKind::Currency);
    return f;
}

FieldDefs ht_araplist_dtl_fields() {
    FieldDefs f;
    for (const Block& b : kBlocks) {
        f << FieldDef(field(b, "type"), FieldKind::Text, 20)
          << FieldDef(field(b, "money"), FieldKind::Currency)
          << FieldDef(field(b, "name"), FieldKind::Text, 30);
        if (b.hasRate) f << FieldDef(field(b, "rate"), FieldKind::Text, 30);
        f << FieldDef(field(b, "date"), FieldKind::Text, 20);
    }
    // What the printed page names beside the rows: the contract and the balances.
    return f + pactHeaderFields() + FieldDefs{FieldDef(kArBalance, FieldKind::Currency),
                                               FieldDef(kApBalance, FieldKind::Currency)};
}

AraplistRows ht_araplist_rows(const QVariant& Env, int rid) {
    Sheet sums(ht_araplist_sum_fields());
    Sheet details(ht_araplist_dtl_fields());
    for (const Block& b : kBlocks) {
        const RecordSetPtr rows = blockRows(Env, b, rid);
        if (!rows) continue;

        // The sums: groups by type; the first block appends one record per
        // group, the others take the record their placement (FindSumRow) gives.
        const int typeAt = sums.column(field(b, "type"));
        const int moneyAt = sums.column(field(b, "money"));
        QStringList summed{QStringLiteral("m")};
        if (b.invoicedColumn) summed << QStringLiteral("v");
        std::optional<Sheet::Placement> placement;
        if (b.keyField)
            placement.emplace(sums, sums.column(QString::fromLatin1(b.keyField)), typeAt, moneyAt);
        for (const TypeGroup& g : groupByType(rows, QStringLiteral("t"), summed)) {
            const int r = placement ? placement->place(typeText(g.type)) : sums.append();
            sums.set(r, typeAt, g.type);
            sums.set(r, moneyAt, QVariant::fromValue(Currency::fromRaw(g.sums[0])));
            if (b.invoicedField)
                sums.set(r, QString::fromLatin1(b.invoicedField),
                         QVariant::fromValue(Currency::fromRaw(g.sums[1])));
        }

        // The details: the first block appends, the others fill records 1, 2, … beside it.
        const bool appends = !b.keyField;
        const int type = details.column(field(b, "type")), money = details.column(field(b, "money")),
                  name = details.column(field(b, "name")), date = details.column(field(b, "date")),
                  rate = b.hasRate ? details.column(field(b, "rate")) : -1;
        const int t = rows->fieldIndex(QStringLiteral("t")), m = rows->fieldIndex(QStringLiteral("m")),
                  n = rows->fieldIndex(QStringLiteral("n")), d = rows->fieldIndex(QStringLiteral("d")),
                  rr = rows->fieldIndex(QStringLiteral("r"));
        for (int i = 1; i <= rows->recordCount(); ++i) {
            const Bookmark row = rows->bookmarkAt(i - 1);
            const int r = appends || i > details.recordCount() ? details.append() : i;
            details.set(r, type, rows->cellValue(row, t));
            details.set(r, money, QVariant::fromValue(moneyOf(rows->cellValue(row, m))));
            details.set(r, name, rows->cellValue(row, n));
            if (rate >= 0) details.set(r, rate, rows->cellValue(row, rr));
            details.set(r, date, rows->cellValue(row, d));
        }
    }

    // The balances: everything receivable (payable) less everything received (paid), on record 1.
    if (sums.recordCount() > 0) {
        const auto balance = [&](const char* due, const char* done) {
            return QVariant::fromValue(Currency::fromRaw(sums.sum(sums.column(QString::fromLatin1(due))) -
                                                         sums.sum(sums.column(QString::fromLatin1(done)))));
        };
        sums.set(1, kArBalance, balance("ht_pactapar_armoney", "ht_pactapar_ermoney"));
        sums.set(1, kApBalance, balance("ht_pactapar_apmoney", "ht_pactapar_epmoney"));
        details.fill(kArBalance, sums.get(1, sums.column(kArBalance)));
        details.fill(kApBalance, sums.get(1, sums.column(kApBalance)));
    }
    if (details.recordCount() > 0) fillPactHeader(details, pactHeaderOf(pactRow(Env, rid)));
    return {sums.toRecordSet(), details.toRecordSet()};
}
