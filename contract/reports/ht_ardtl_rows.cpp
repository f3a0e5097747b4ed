/*
 * Computes one row of money columns for each contract rid in a list. computeList reads the
 * contracts in slices of kSlice, and addRows sums each slice's ht_pactapar and ht_pactfeeinc rows
 * into a per-contract Sums. A column table then turns those sums into cells. The two public lists
 * share this path and differ only in the table they pass, ardtlColumns or arapdtlColumns; the
 * *_columns functions give the names from the same tables, so grid layouts stay in step with the
 * computed fields. Amounts stay integer units of 1/10000 until written as currency.
 */
#include "contract/reports/ht_ardtl_rows.h"

#include "contract/reports/ht_rows_sheet.h"
#include "core/sql/dpo_connect.h"
#include "core/sql/operation.h"
#include "core/sql/sqlexec.h"

#include <QHash>
#include <cstdint>
#include <utility>
#include <vector>

using namespace qv;
using namespace qv::rpt;

namespace {

// The sums of one contract, in units of 1/10000.
struct Sums {
    // Receivables and receipts by type group seen on the date (A1–A4, R1–R3);
    // receivables by type group whatever their date (T1–T3); invoiced receipts
    // of equipment (V1) and the other types (V2).
    DueAccount account;
    // The columns read t[0] against v1 and t[1] plus t[2] against v2, the same group 0 versus
    // group above 0 split that addRows uses for v1 and v2.
    std::int64_t t[3] = {}, v1 = 0, v2 = 0;
    // Receivables and payables up to the date and in all (AR, ART, AP, APT);
    // receipts and payments up to the date (RC, PD); payables of equipment and
    // the other types (P1, P2); invoiced payments of those (FV1, FV2).
    std::int64_t ar = 0, art = 0, ap = 0, apt = 0, rc = 0, pd = 0, p1 = 0, p2 = 0, fv1 = 0, fv2 = 0;
};

// Compared with each row's rectype; both loops in addRows skip rows with any other rectype.
const QString kReceivable = QStringLiteral("应收帐款");
const QString kPayable = QStringLiteral("应付帐款");
const QString kReceived = QStringLiteral("已收");
const QString kPaid = QStringLiteral("已付");

// Adds the receivable and payable rows, then the received and paid rows, of
// the contracts to their sums.
void addRows(Tdpo_connect& conn, const QString& ridList, const QString& date, QHash<int, Sums>& sums) {
    // ridList is the comma-joined rid numbers from computeList, never empty because a slice is
    // only built while from < rids.size().
    const RecordSetPtr apar = readSql(
        conn.GetConnection(),
        QStringLiteral("SELECT vocno, rectype, inctype, feetype, armoney, apmoney, tdate FROM ht_pactapar "
                       "WHERE vocno IN (%1)")
            .arg(ridList));
    for (apar->first(); !apar->eof(); apar->next()) {
        const auto it = sums.find(apar->value(0).toInt());
        // Rows whose vocno is not a key of sums are skipped, so only the slice's contracts are
        // summed.
        if (it == sums.end()) continue;
        Sums& s = *it;
        const QString rectype = apar->value(1).toString();
        const QVariant tdate = apar->value(6);
        // A receivable counts in ar only when due but always in art, so art − ar is the part dated
        // after date.
        const bool due = textAtMost(tdate, date);
        if (rectype == kReceivable) {
            const std::int64_t m = unitsOf(apar->value(4));
            const int g = typeGroup(apar->value(2));
            // The account gets the raw type and date and applies its own grouping and due test;
            // the plain sums beside it feed the other columns.
            s.account.addReceivable(apar->value(2), m, tdate, date);
            if (g >= 0) s.t[g] += m;
            if (due) s.ar += m;
            s.art += m;
        } else if (rectype == kPayable) {
            // Payables take apmoney and feetype where receivables take armoney and inctype; p1 and
            // p2 ignore the date, while ap counts only due rows.
            const std::int64_t m = unitsOf(apar->value(5));
            const int g = typeGroup(apar->value(3));
            if (due) s.ap += m;
            s.apt += m;
            if (g == 0)
                s.p1 += m;
            else if (g > 0)
                s.p2 += m;
        }
    }

    const RecordSetPtr done =
        readSql(conn.GetConnection(),
                QStringLiteral(
                    "SELECT vocno, rectype, inctype, feetype, incmoney, feemoney, incvocmoney, feevocmoney, "
                    "tdate FROM ht_pactfeeinc WHERE vocno IN (%1)")
                    .arg(ridList));
    for (done->first(); !done->eof(); done->next()) {
        const auto it = sums.find(done->value(0).toInt());
        if (it == sums.end()) continue;
        Sums& s = *it;
        const QString rectype = done->value(1).toString();
        const bool due = textAtMost(done->value(8), date);
        if (rectype == kReceived) {
            const std::int64_t m = unitsOf(done->value(4));
            // v is the invoiced part, summed by group whatever the date, while m feeds rc only
            // when due. Example: incmoney 100 and incvocmoney 60 in group 0, dated after date, add
            // 600000 units to v1 and leave rc unchanged.
            const std::int64_t v = unitsOf(done->value(6));
            const int g = typeGroup(done->value(2));
            s.account.addReceipt(done->value(2), m, done->value(8), date);
            if (g == 0)
                s.v1 += v;
            else if (g > 0)
                s.v2 += v;
            if (due) s.rc += m;
        } else if (rectype == kPaid) {
            const std::int64_t m = unitsOf(done->value(5));
            const std::int64_t v = unitsOf(done->value(7));
            const int g = typeGroup(done->value(3));
            if (due) s.pd += m;
            if (g == 0)
                s.fv1 += v;
            else if (g > 0)
                s.fv2 += v;
        }
    }
}

// A computed column: its name and its value from a contract's sums.
using Column = std::pair<QString, std::int64_t (*)(const Sums&)>;

const std::vector<Column>& ardtlColumns() {
    // A function-local static, built on the first call and shared by the row computation and
    // ht_ardtl_columns, so names and values keep one order. vproductvoc is equipment receivables
    // of every date less invoiced equipment receipts, e.g. t[0] 500000 and v1 200000 give 300000.
    static const std::vector<Column> c = {
        {QStringLiteral("ht_pact_productmoney"), [](const Sums& s) { return s.account.owed(0); }},
        {QStringLiteral("ht_pact_mountmoney"), [](const Sums& s) { return s.account.owed(1); }},
        {QStringLiteral("ht_pact_othermoney"), [](const Sums& s) { return s.account.owed(2); }},
        {QStringLiteral("ht_pact_armoney"), [](const Sums& s) { return s.account.owedTotal(); }},
        {QStringLiteral("ht_pact_varmoney"), [](const Sums& s) { return s.account.later; }},
        {QStringLiteral("ht_pact_armoneysum"), [](const Sums& s) { return s.account.owedTotal() + s.account.later; }},
        {QStringLiteral("ht_pactfeeinc_eproductvoc"), [](const Sums& s) { return s.v1; }},
        {QStringLiteral("ht_pactfeeinc_vproductvoc"), [](const Sums& s) { return s.t[0] - s.v1; }},
        {QStringLiteral("ht_pactfeeinc_esetupvoc"), [](const Sums& s) { return s.v2; }},
        {QStringLiteral("ht_pactfeeinc_vsetupvoc"), [](const Sums& s) { return s.t[1] + s.t[2] - s.v2; }},
    };
    return c;
}

const std::vector<Column>& arapdtlColumns() {
    // validmoney is the due net receivable less the due net payable: ar 1000, rc 400, ap 300 and
    // pd 100 give 600 − 200 = 400. The two sum columns take art and apt of every date but subtract
    // only receipts and payments up to the date.
    static const std::vector<Column> c = {
        {QStringLiteral("ht_pact_armoney"), [](const Sums& s) { return s.ar - s.rc; }},
        {QStringLiteral("ht_pact_apmoney"), [](const Sums& s) { return s.ap - s.pd; }},
        {QStringLiteral("ht_pact_validmoney"), [](const Sums& s) { return (s.ar - s.rc) - (s.ap - s.pd); }},
        {QStringLiteral("ht_pactfeeinc_eproductvoc"), [](const Sums& s) { return s.fv1; }},
        {QStringLiteral("ht_pactfeeinc_vproductvoc"), [](const Sums& s) { return s.p1 - s.fv1; }},
        {QStringLiteral("ht_pactfeeinc_esetupvoc"), [](const Sums& s) { return s.fv2; }},
        {QStringLiteral("ht_pactfeeinc_vsetupvoc"), [](const Sums& s) { return s.p2 - s.fv2; }},
        {QStringLiteral("ht_pact_sumarmoney"), [](const Sums& s) { return s.art - s.rc; }},
        {QStringLiteral("ht_pact_sumapmoney"), [](const Sums& s) { return s.apt - s.pd; }},
    };
    return c;
}

// Keeps the table's order, which is also the order of the currency fields after ht_pact_rid.
QStringList namesOf(const std::vector<Column>& columns) {
    QStringList names;
    for (const Column& c : columns)
        names << c.first;
    return names;
}

// The contracts are read in slices, a few statements for many contracts.
constexpr int kSlice = 500;

RecordSetPtr computeList(const std::vector<Column>& columns, const QVariant& Env, const QList<int>& rids,
                         const QString& date, const ReportProgress& progress) {
    // Field 0 is the rid, and column c of the table is field c + 1, which the setCellCurrency loop
    // below relies on.
    FieldDefs fields{FieldDef(QStringLiteral("ht_pact_rid"), FieldKind::Integer)};
    for (const Column& c : columns)
        fields << FieldDef(c.first, FieldKind::Currency);
    const RecordSetPtr out = RecordSet::create(fields);
    out->reserveRows(rids.size());
    // One connection serves every slice; a failure raised here or in readSql leaves the function
    // without returning a record set.
    Tdpo_connect conn(bagText(Env, QStringLiteral("DBConnStr")));
    int done = 0;
    // Example: 1203 rids run as slices of 500, 500 and 203, with two queries each.
    for (qsizetype from = 0; from < rids.size(); from += kSlice) {
        const QList<int> slice = rids.mid(from, kSlice);
        QHash<int, Sums> sums;
        QStringList list;
        for (int rid : slice) {
            // Each rid gets zeroed sums before the query, so a contract with no rows still yields
            // a row of zeros; a rid listed twice in a slice shares one entry but gets a row for
            // each occurrence.
            sums.insert(rid, Sums{});
            list << QString::number(rid);
        }
        addRows(conn, list.join(u','), date, sums);
        for (int rid : slice) {
            // Always finds the entry inserted above, so no default is created here.
            const Sums& s = sums[rid];
            const Bookmark row = out->appendRow();
            out->setCellInt(row, 0, rid);
            for (int c = 0; c < int(columns.size()); ++c)
                out->setCellCurrency(row, c + 1, columns[std::size_t(c)].second(s));
            // done runs on across slices, so progress sees 1 up to rids.size() in order.
            if (progress) progress(++done);
        }
    }
    // Leaves the cursor on the first row for the caller.
    out->first();
    return out;
}

} // namespace

QStringList ht_ardtl_columns() {
    return namesOf(ardtlColumns());
}

QStringList ht_arapdtl_columns() {
    return namesOf(arapdtlColumns());
}

RecordSetPtr ht_ardtl_rows(const QVariant& Env, const QList<int>& rids, const QString& date,
                           const ReportProgress& progress) {
    return computeList(ardtlColumns(), Env, rids, date, progress);
}

RecordSetPtr ht_arapdtl_rows(const QVariant& Env, const QList<int>& rids, const QString& date,
                             const ReportProgress& progress) {
    return computeList(arapdtlColumns(), Env, rids, date, progress);
}
