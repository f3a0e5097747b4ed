/*
 * Builds one contract's statement of account and the dunning-letter texts around it.
 * ht_billandar_rows reads the contract header, then the receivables and non-zero receipts through
 * reportQuery, and lays both lists side by side in a Sheet from record 1. It then pads the Sheet
 * to kMinRecords and writes four remark lines ending in the outstanding total.
 * ht_billandar_arrears runs separately, on its own connection with bound parameters and a
 * DueAccount. Its result feeds the text, caption and letter-variable helpers.
 */
#include "contract/reports/ht_billandar_rows.h"

#include "contract/reports/ht_rows_sheet.h"
#include "core/sql/dpo_connect.h"
#include "core/sql/operation.h"
#include "core/sql/sqlexec.h"
#include "core/ui/services.h"

using namespace qv;
using namespace qv::rpt;

namespace {

const QString kType = QStringLiteral("ht_pactapar_artype");
const QString kName = QStringLiteral("ht_pactapar_arname");
const QString kMoney = QStringLiteral("ht_pactapar_armoney");
const QString kDate = QStringLiteral("ht_pactapar_erdate");
const QString kReceivedMoney = QStringLiteral("ht_pactapar_ermoney");
const QString kRemark = QStringLiteral("ht_pactapar_remark");

// The statement always has this many lines, empty ones below the rows.
constexpr int kMinRecords = 13;

// Any value isEmptyValue counts as empty becomes an empty string, so a missing vocno or customer
// leaves a blank in the caption.
QString textOf(const QVariant& v) {
    return isEmptyValue(v) ? QString() : v.toString();
}

} // namespace

FieldDefs ht_billandar_fields() {
    return FieldDefs{FieldDef(kType, FieldKind::Text, 20),     FieldDef(kName, FieldKind::Text, 30),
                     FieldDef(kMoney, FieldKind::Currency),    FieldDef(kDate, FieldKind::Text, 20),
                     FieldDef(kReceivedMoney, FieldKind::Currency), FieldDef(kRemark, FieldKind::Text, 60)} +
           pactHeaderFields();
}

std::optional<BillandarStatement> ht_billandar_rows(const QVariant& Env, int rid) {
    // A rid below 1 or a failed header read gives nullopt; a failed receivable or receipt query
    // below only leaves its cells empty.
    if (rid < 1) return std::nullopt;
    const RecordSetPtr header = pactRow(Env, rid);
    if (!header) return std::nullopt;
    header->first();
    BillandarStatement out;
    out.caption = QStringLiteral("往来对账及催款 - 合同编号: %1 ")
                      .arg(textOf(header->value(QStringLiteral("ht_pact_vocno"))));
    out.customerName = textOf(header->value(QStringLiteral("ht_companysale_hname")));

    Sheet sheet(ht_billandar_fields());
    // Receivables fill records from 1 in rid order, one appended record each; the receipts below
    // reuse those same records.
    if (const RecordSetPtr due = reportQuery(
            Env,
            QStringLiteral("SELECT ht_pactapar.inctype AS ht_pactapar_artype, ht_pactapar.armoney AS "
                           "ht_pactapar_armoney,ht_pactapar.hname AS ht_pactapar_arname FROM ht_pactapar "
                           "WHERE ht_pactapar.rectype=%1 AND ht_pactapar.vocno=%2 ORDER BY ht_pactapar.rid")
                .arg(quoted(QStringLiteral("应收帐款")))
                .arg(rid))) {
        for (due->first(); !due->eof(); due->next()) {
            const int r = sheet.append();
            sheet.set(r, kType, due->value(0));
            sheet.set(r, kName, due->value(2));
            sheet.set(r, kMoney, QVariant::fromValue(moneyOf(due->value(1))));
        }
    }
    // Receipts of nothing are neither listed nor summed.
    std::int64_t received = 0;
    if (const RecordSetPtr done = reportQuery(
            Env, QStringLiteral(
                     "SELECT ht_pactfeeinc.incmoney AS ht_pactapar_ermoney, ht_pactfeeinc.tdate AS "
                     "ht_pactapar_erdate FROM ht_pactfeeinc WHERE ht_pactfeeinc.rectype=%1 AND "
                     "ht_pactfeeinc.incmoney <> 0 AND ht_pactfeeinc.vocno=%2 ORDER BY ht_pactfeeinc.rid")
                     .arg(quoted(QStringLiteral("已收")))
                     .arg(rid))) {
        int i = 0;
        for (done->first(); !done->eof(); done->next()) {
            // The i-th receipt goes to record i, appending only when receipts outnumber the
            // records: with 3 receivables and 5 receipts, receipts 1–3 share records 1–3 and
            // receipts 4–5 append records 4 and 5.
            const int r = ++i > sheet.recordCount() ? sheet.append() : i;
            const Currency m = moneyOf(done->value(0));
            sheet.set(r, kDate, done->value(1));
            sheet.set(r, kReceivedMoney, QVariant::fromValue(m));
            // Summed only over the listed rows, so the total matches what the statement shows.
            received += m.raw();
        }
    }
    // Padding comes before the remarks, which write records 1 to 4; with fewer than four rows,
    // those records exist only because of it.
    sheet.padTo(kMinRecords);

    const Currency total = moneyOf(header->value(QStringLiteral("ht_pact_tmoney")));
    sheet.set(1, kRemark, QStringLiteral("验收:"));
    sheet.set(2, kRemark, textOf(header->value(QStringLiteral("ht_pact_checkdate"))));
    sheet.set(3, kRemark, QStringLiteral("应收合计:"));
    // The total is the contract's tmoney less the listed receipts, not the sum of the receivable
    // rows: tmoney 10000 with receipts 3000 and 2500 shows ￥ followed by 4500.
    sheet.set(4, kRemark, QString(QStringLiteral("￥") + (total - Currency::fromRaw(received)).toString()));
    // Runs after padding, so the header fill sees every record, blank ones included.
    fillPactHeader(sheet, pactHeaderOf(header));
    out.rows = sheet.toRecordSet();
    return out;
}

Currency ht_billandar_arrears(const QVariant& Env, int rid, const QDate& today) {
    // Unlike the statement, this reads on its own connection with bound :rid and :t, and it
    // includes zero receipts.
    Tdpo_connect conn(bagText(Env, QStringLiteral("DBConnStr")));
    // The yyyy-MM-dd text the account compares each tdate against.
    const QString date = today.toString(QStringLiteral("yyyy-MM-dd"));
    const auto rows = [&](const char* sql, const char* rectype) {
        return readSql(conn.GetConnection(), QString::fromLatin1(sql),
                       {{QStringLiteral(":rid"), rid}, {QStringLiteral(":t"), QString::fromUtf8(rectype)}});
    };
    DueAccount account;
    const RecordSetPtr due =
        rows("SELECT inctype, armoney, tdate FROM ht_pactapar WHERE vocno=:rid AND rectype=:t", "应收帐款");
    for (due->first(); !due->eof(); due->next())
        account.addReceivable(due->value(0), unitsOf(due->value(1)), due->value(2), date);
    const RecordSetPtr received =
        rows("SELECT inctype, incmoney, tdate FROM ht_pactfeeinc WHERE vocno=:rid AND rectype=:t", "已收");
    for (received->first(); !received->eof(); received->next())
        account.addReceipt(received->value(0), unitsOf(received->value(1)), received->value(2), date);
    // Signed, so that the statement shows an overpayment; the letter alone
    // never states a negative debt (ht_billandar_variables).
    return Currency::fromRaw(account.owedTotal());
}

Currency ht_billandar_arrears(const QVariant& Env, int rid) {
    // Delegates with the clock service's date.
    return ht_billandar_arrears(Env, rid, services().now().date());
}

QString ht_billandar_arrears_text(Currency arrears) {
    return arrears.toString(2);
}

QString ht_billandar_caption(const QString& statementCaption, const QString& arrearsText) {
    return QStringLiteral("%1 累积欠款: %2 ").arg(statementCaption, arrearsText);
}

// Two blanks after the number, where the caption built in ht_billandar_rows has one.
QString ht_billandar_ticked_caption(const QString& vocno) {
    return QStringLiteral("往来对账及催款 - 合同编号: %1  ").arg(vocno);
}

QString ht_billandar_date_text(const QDate& today) {
    // Month and day are not zero-padded, so January shows as 1.
    return QStringLiteral("%1年 %2月 %3日").arg(today.year()).arg(today.month()).arg(today.day());
}

BillandarVariables ht_billandar_variables(const QString& customerName, const QString& arrearsText,
                                          const QDate& today) {
    // A letter never claims a negative debt: an overpayment, which the
    // operator sees signed in the caption, leaves nothing owed here.
    const QString owed =
        arrearsText.startsWith(QLatin1Char('-')) ? ht_billandar_arrears_text(Currency()) : arrearsText;
    // In BillandarVariables order: begDate, endDate, operatorName, companyName.
    return {customerName, owed, ht_billandar_date_text(today), QString()};
}
