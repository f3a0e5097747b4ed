/*
 * Builds the settlement statement of one contract or, with rid -1, of every contract a WHERE text
 * selects. ht_exchange_rows reads four blocks of ht_pactapar rows: receivables and payables, each
 * split by whether the type is LIKE the equipment prefix or not. It also reads the contract fees,
 * groups every block by type and lays the groups out in a Sheet. Equipment receivables take one
 * record each, the other blocks are placed beside them, and the fees go under the last
 * installation payable. The equipment taxes are then appended, and the installation tax burden
 * goes on the first tax record. BuildTotalsWhere turns the filter panel into the WHERE text the
 * totals use.
 */
#include "contract/reports/ht_exchange_rows.h"

#include "contract/reports/ht_rows_sheet.h"

#include <array>

using namespace qv;
using namespace qv::rpt;

namespace {

const QString kArName = QStringLiteral("ht_pact_arproductname");
const QString kArMoney = QStringLiteral("ht_pact_arproductmoney");
const QString kApName = QStringLiteral("ht_pact_approductname");
const QString kApMoney = QStringLiteral("ht_pact_approductmoney");
const QString kValid = QStringLiteral("ht_pact_validproduct");
const QString kArSetupName = QStringLiteral("ht_pact_arsetupname");
const QString kArSetupMoney = QStringLiteral("ht_pact_arsetupmoney");
const QString kApSetupName = QStringLiteral("ht_pact_apsetupname");
const QString kApSetupMoney = QStringLiteral("ht_pact_apsetupmoney");
const QString kValidSetup = QStringLiteral("ht_pact_validsetup");

// The contract tables a totals query joins to its rows, so that the filter's
// columns can be named.
QString joined(const QString& table) {
    // vocno joins ht_pact, and ht_company is joined twice under two aliases, so a WHERE from
    // BuildTotalsWhere can name columns of ht_pact, ht_person, ht_companysale and ht_companypur.
    return QStringLiteral("((((%1 INNER JOIN ht_pact ON %1.vocno=ht_pact.rid) LEFT JOIN ht_company AS "
                          "ht_companysale ON ht_pact.salecomp=ht_companysale.rid) LEFT JOIN ht_company AS "
                          "ht_companypur ON ht_pact.purcomp=ht_companypur.rid) LEFT JOIN ht_person ON "
                          "ht_pact.saler=ht_person.rid)")
        .arg(table);
}

// The rows of one side's receivables or payables: t type, m amount.
RecordSetPtr aparRows(const QVariant& Env, int rid, const QString& totalsWhere, bool receivable,
                      bool equipment) {
    const QString type = receivable ? QStringLiteral("inctype") : QStringLiteral("feetype");
    const QString money = receivable ? QStringLiteral("armoney") : QStringLiteral("apmoney");
    const QString rectype = receivable ? QStringLiteral("应收帐款") : QStringLiteral("应付帐款");
    // rid -1 selects the totals, using the joined tables and the caller's WHERE; any other rid
    // filters on vocno alone. LIKE and NOT LIKE split one side's rows between its two calls, and
    // in SQL a NULL type matches neither.
    const bool totals = rid == -1;
    return reportQuery(
        Env,
        QStringLiteral("SELECT ht_pactapar.%1 AS t, ht_pactapar.%2 AS m FROM %3 WHERE ht_pactapar.rectype=%4"
                       " AND %5 AND ht_pactapar.%1 %6 %7")
            .arg(type, money, totals ? joined(QStringLiteral("ht_pactapar")) : QStringLiteral("ht_pactapar"),
                 quoted(rectype),
                 totals ? totalsWhere : QStringLiteral("ht_pactapar.vocno=") + QString::number(rid),
                 equipment ? QStringLiteral("LIKE") : QStringLiteral("NOT LIKE"),
                 quoted(QStringLiteral("设备%"))));
}

RecordSetPtr feeRows(const QVariant& Env, int rid, const QString& totalsWhere) {
    // Fees are not split by the type prefix; all of them go on the installation side.
    if (rid == -1)
        return reportQuery(Env,
                           QStringLiteral("SELECT ht_pactfee.feetype AS t, ht_pactfee.feemoney AS m FROM %1 "
                                          "WHERE %2")
                               .arg(joined(QStringLiteral("ht_pactfee")), totalsWhere));
    return reportQuery(
        Env, QStringLiteral("SELECT ht_pactfee.feetype AS t, ht_pactfee.feemoney AS m FROM ht_pactfee WHERE "
                            "ht_pactfee.vocno=%1")
                 .arg(rid));
}

std::vector<TypeGroup> groups(const RecordSetPtr& rows) {
    // A failed query gives a null set and so no groups, which leaves its block out; sums[0] is the
    // group's total of column m.
    return rows ? groupByType(rows, QStringLiteral("t"), {QStringLiteral("m")}) : std::vector<TypeGroup>();
}

QVariant money(std::int64_t units) {
    return QVariant::fromValue(Currency::fromRaw(units));
}

// Places a side's groups beside the equipment receivables.
void placeGroups(Sheet& sheet, const std::vector<TypeGroup>& gs, const QString& name, const QString& amount) {
    // place returns the record for this type text, judged against the equipment receivable names
    // and the target name and amount columns.
    Sheet::Placement placement(sheet, sheet.column(kArName), sheet.column(name), sheet.column(amount));
    for (const TypeGroup& g : gs) {
        const int r = placement.place(typeText(g.type));
        sheet.set(r, name, g.type);
        sheet.set(r, amount, money(g.sums[0]));
    }
}

// The five taxes of the equipment side below its records; the record of the
// 增值税 row, 0 for an empty statement.
int addProductTaxes(Sheet& sheet) {
    // An empty statement gets no taxes and returns 0; addTaxBurden then also returns early on the
    // same empty sheet.
    if (sheet.recordCount() == 0) return 0;
    const std::int64_t ar = sheet.sum(sheet.column(kArMoney));
    const std::int64_t ap = sheet.sum(sheet.column(kApMoney));
    // The equipment net goes on record 1 only.
    sheet.set(1, kValid, money(ar - ap));
    // V = (ΣAR − ΣAP) / 1.17 × 0.17; the others from V or ΣAR, each to the
    // nearest 1/10000 with ties to even, computed exactly.
    const std::int64_t vat = mulDivEven(ar - ap, 17, 117);
    const std::array<std::pair<const char*, std::int64_t>, 5> taxes = {{
        {"增值税", vat},
        {"城建税", mulDivEven(vat, 7, 100)},
        {"教育附加", mulDivEven(vat, 4, 100)},
        {"所得税", mulDivEven(ar, 1, 117)},
        {"其它税", mulDivEven(ar, 3, 1170)},
    }};
    // The first tax appends exactly this record, since each tax appends one.
    const int vatRow = sheet.recordCount() + 1;
    for (const auto& [name, amount] : taxes) {
        const int r = sheet.append();
        sheet.set(r, kApName, QString::fromUtf8(name));
        sheet.set(r, kApMoney, money(amount));
        // Each tax lowers the valid column by its amount, as a payable would.
        sheet.set(r, kValid, money(-amount));
    }
    return vatRow;
}

// The installation side's net on record 1 and its tax burden on the 增值税 row.
void addTaxBurden(Sheet& sheet, int vatRow) {
    if (sheet.recordCount() == 0) return;
    const std::int64_t ar = sheet.sum(sheet.column(kArSetupMoney));
    const std::int64_t ap = sheet.sum(sheet.column(kApSetupMoney));
    sheet.set(1, kValidSetup, money(ar - ap));
    // When taxes were added, vatRow is already a record, so this keeps the burden's target valid
    // without adding records.
    sheet.padTo(vatRow);
    // The burden is 7/100 of the installation receivables, e.g. 10000 gives 700, written on the
    // 增值税 record beside the taxes.
    const std::int64_t burden = mulDivEven(ar, 7, 100);
    sheet.set(vatRow, kApSetupName, QStringLiteral("税负"));
    sheet.set(vatRow, kApSetupMoney, money(burden));
    sheet.set(vatRow, kValidSetup, money(-burden));
}

// One condition of a lookup edit: by key when it holds one, else by the
// text. A key counts without text too, as it does in the contract list's
// conditions, so that the totals cover the contracts the list shows.
QString lookupPart(const QString& text, const std::optional<qint64>& key, const QString& nameColumn,
                   const QString& keyColumn) {
    // Example: key 12 gives keyColumn=12 whatever the text; with no key, a text becomes a LIKE
    // over nameColumn, and an empty text adds no condition.
    if (key) return keyColumn + u'=' + QString::number(*key);
    if (text.isEmpty()) return QString();
    return nameColumn + QStringLiteral(" LIKE ") + likeContaining(text);
}

// Joins non-empty parts with AND, so an empty condition leaves no dangling AND.
void andWith(QString& where, const QString& part) {
    if (part.isEmpty()) return;
    if (!where.isEmpty()) where += QStringLiteral(" AND ");
    where += part;
}

} // namespace

QString BuildTotalsWhere(const ExchangeFilter& f) {
    QString w;
    // The type, when present, assigns w and so starts the text; every later part goes through
    // andWith.
    if (f.voctype) w = QStringLiteral("ht_pact.voctype=") + quoted(*f.voctype);
    if (!f.begDate.isEmpty()) andWith(w, QStringLiteral("ht_pact.vocdate >= ") + quoted(f.begDate));
    if (!f.endDate.isEmpty()) andWith(w, QStringLiteral("ht_pact.vocdate <= ") + quoted(f.endDate));
    // This condition is always added, so the result is never empty.
    andWith(w, QStringLiteral("ht_pact.vocstate<>") + quoted(QStringLiteral("关闭")));
    andWith(w, lookupPart(f.salerText, f.salerKey, QStringLiteral("ht_person.hname"),
                          QStringLiteral("ht_pact.saler")));
    andWith(w, lookupPart(f.salecompText, f.salecompKey, QStringLiteral("ht_companysale.hname"),
                          QStringLiteral("ht_pact.salecomp")));
    andWith(w, lookupPart(f.purcompText, f.purcompKey, QStringLiteral("ht_companypur.hname"),
                          QStringLiteral("ht_pact.purcomp")));
    return w;
}

FieldDefs ht_exchange_fields() {
    FieldDefs f;
    // Names ending in "name" become text fields and the rest currency; this order is the grid's
    // column order.
    for (const QString& n : {kArName, kArMoney, kApName, kApMoney, kValid, kArSetupName, kArSetupMoney,
                             kApSetupName, kApSetupMoney, kValidSetup})
        f << (n.endsWith(QStringLiteral("name")) ? FieldDef(n, FieldKind::Text, 20)
                                                 : FieldDef(n, FieldKind::Currency));
    return f + pactHeaderFields();
}

RecordSetPtr ht_exchange_rows(const QVariant& Env, int rid, const QString& totalsWhere,
                              const PactHeader& totalsHeader) {
    Sheet sheet(ht_exchange_fields());
    // The equipment receivables, one record per type.
    for (const TypeGroup& g : groups(aparRows(Env, rid, totalsWhere, true, true))) {
        const int r = sheet.append();
        sheet.set(r, kArName, g.type);
        sheet.set(r, kArMoney, money(g.sums[0]));
    }
    placeGroups(sheet, groups(aparRows(Env, rid, totalsWhere, false, true)), kApName, kApMoney);
    placeGroups(sheet, groups(aparRows(Env, rid, totalsWhere, true, false)), kArSetupName, kArSetupMoney);
    // Kept so that the fees depend on this query: when it fails, no fees are read.
    const RecordSetPtr payables = aparRows(Env, rid, totalsWhere, false, false);
    placeGroups(sheet, groups(payables), kApSetupName, kApSetupMoney);
    // The fees continue directly below the last installation payable, so a
    // group that took no record leaves no gap and none is overwritten.
    if (payables) {
        // Walks up past records whose installation payable cells are free: with 6 records and
        // payables on records 1–2, last is 2 and the fees go on records 3, 4 and so on.
        int last = sheet.recordCount();
        while (last > 0 && sheet.isFree(last, sheet.column(kApSetupName), sheet.column(kApSetupMoney)))
            --last;
        int j = 0;
        for (const TypeGroup& g : groups(feeRows(Env, rid, totalsWhere))) {
            const int r = last + ++j;
            // Makes sure record r exists before it is written.
            sheet.padTo(r);
            sheet.set(r, kApSetupName, g.type);
            sheet.set(r, kApSetupMoney, money(g.sums[0]));
        }
    }
    // Order matters: the taxes append below every record, then the burden lands on the first tax
    // record.
    addTaxBurden(sheet, addProductTaxes(sheet));
    // An empty sheet gets no header; the totals take the caller's header, and a single contract
    // reads its own through pactRow.
    if (sheet.recordCount() > 0) fillPactHeader(sheet, rid == -1 ? totalsHeader : pactHeaderOf(pactRow(Env, rid)));
    return sheet.toRecordSet();
}

QString ht_exchange_caption(const QString& vocno, bool printingTicked) {
    // The trailing blank for ticked printing makes two blanks after the number.
    return QStringLiteral("合同结算表 - 编号: %1 ").arg(vocno) +
           (printingTicked ? QStringLiteral(" ") : QString());
}

QString ht_exchange_totals_caption() {
    return QStringLiteral("合同结算表-所有符合条件的合同结算总计");
}

QString ht_exchange_initial_caption() {
    return QStringLiteral("合同结算表");
}
