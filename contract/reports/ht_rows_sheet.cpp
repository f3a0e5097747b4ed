/*
 * Shared helpers for the contract reports' row builders: exact ties-to-even rounding of scaled
 * money units, code-point text comparison used on date texts, due and received totals by type
 * group, SQL literals, grouping of money rows by type, and Sheet, a grid of records numbered from
 * 1. Sheet keeps its cells record by record in one vector, and every access goes through at(),
 * which checks bounds. A Placement reads a sheet's key column once when it is built, then hands
 * out free records for one block's groups. The pact header functions query one contract row, read
 * its four name texts and write them down every record of a sheet.
 */
#include "contract/reports/ht_rows_sheet.h"

#include "core/files/ufo_QvDbGrid.h"
#include "core/sql/sqlbind.h"
#include "core/text/textorder.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace qv::rpt {

// Flips the signs so den is positive, then forms the product in 128 bits so units × num cannot
// overflow before dividing. Example: 5×1/2 gives q 2, r 1, a tie on even q, so 2; 7×1/2 gives q 3,
// r 1, a tie on odd q, so 4; -5×1/2 gives q -2, r -1, shifted to q -3, r 1, a tie on odd q, so -2.
std::int64_t mulDivEven(std::int64_t units, std::int64_t num, std::int64_t den) {
    if (den < 0) {
        num = -num;
        den = -den;
    }
    const __int128 p = __int128(units) * num;
    __int128 q = p / den;
    __int128 r = p % den;
    // C++ division truncates toward zero, so a negative product leaves a negative remainder; this
    // turns q into the floor so the rounding test below always sees 0 <= r < den.
    if (r < 0) {
        r += den;
        q -= 1;
    }
    // p = q·den + r with 0 <= r < den: round up past half, and on half to the even neighbour.
    if (2 * r > den || (2 * r == den && (q & 1) != 0)) q += 1;
    return std::int64_t(q);
}

bool codePointLess(const QString& a, const QString& b) {
    // UTF-16 order puts the surrogates (U+10000 and above) before U+E000…U+FFFF;
    // moving them past those code units gives code-point order.
    const auto fix = [](char16_t c) -> unsigned {
        // 0xE000…0xFFFF drop to 0xD800…0xF7FF and the surrogates 0xD800…0xDFFF rise to
        // 0xF800…0xFFFF, which keeps the order inside each range.
        if (c >= 0xE000) return unsigned(c) - 0x800;
        if (c >= 0xD800) return unsigned(c) + 0x2000;
        return c;
    };
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = a.at(i).unicode();
        const char16_t y = b.at(i).unicode();
        if (x != y) return fix(x) < fix(y);
    }
    // When one text is a prefix of the other, the shorter sorts first; equal texts are not less.
    return a.size() < b.size();
}

bool textAtMost(const QVariant& a, const QString& b) {
    // "a <= b" is written as "not b < a", so equal texts satisfy it; an empty value fails before
    // any text comparison.
    return !isEmptyValue(a) && !codePointLess(b, a.toString());
}

bool textAbove(const QVariant& a, const QString& b) {
    return !isEmptyValue(a) && codePointLess(b, a.toString());
}

int typeGroup(const QVariant& type) {
    // Callers read -1 as "no group" and skip the per-group totals.
    if (isEmptyValue(type)) return -1;
    const QString t = type.toString();
    if (t.startsWith(QStringLiteral("设备"))) return 0;
    if (t.startsWith(QStringLiteral("安装"))) return 1;
    return 2;
}

// A receivable with no type (group -1) that is dated up to the date is dropped, while one dated
// after the date still adds to later; an undated row fails both tests and adds nowhere.
void DueAccount::addReceivable(const QVariant& type, std::int64_t amount, const QVariant& tdate, const QString& date) {
    const int g = typeGroup(type);
    if (textAtMost(tdate, date)) {
        if (g >= 0) due[g] += amount;
    } else if (textAbove(tdate, date)) {
        later += amount;
    }
}

// Receipts dated after the date are not kept anywhere, unlike receivables, which go into later.
void DueAccount::addReceipt(const QVariant& type, std::int64_t amount, const QVariant& tdate, const QString& date) {
    const int g = typeGroup(type);
    if (g >= 0 && textAtMost(tdate, date)) received[g] += amount;
}

RecordSetPtr reportQuery(const QVariant& Env, const QString& sql) {
    QVariant result;
    // RunGridQuery fills result only on success; on failure nullptr is returned and nothing is
    // read from result.
    if (!RunGridQuery(Env, sql, result)) return nullptr;
    return recordSetFrom(result);
}

// Example: it's becomes 'it''s'.
QString quoted(const QString& text) {
    QString body = text;
    body.replace(u'\'', QStringLiteral("''"));
    return u'\'' + body + u'\'';
}

QString likeContaining(const QString& text) {
    // Pasted text beyond any name is refused in the program's words before
    // the database refuses the pattern in its own.
    checkSearchText(text);
    // The escape clause is appended after the closing quote, so it follows the literal in the SQL
    // text.
    return quoted(u'%' + likePatternText(text) + u'%') + QLatin1String(kLikeEscape);
}

QString typeText(const QVariant& value) {
    return isEmptyValue(value) ? QStringLiteral("") : value.toString();
}

// Field indexes are resolved once; a missing field makes the call throw before any row is read.
// Groups are built in first-met order through a text-to-index hash and then sorted.
std::vector<TypeGroup> groupByType(const RecordSetPtr& rows, const QString& typeField,
                                   const QStringList& moneyFields) {
    std::vector<TypeGroup> groups;
    if (!rows) return groups;
    const int typeAt = rows->fieldIndex(typeField);
    std::vector<int> moneyAt;
    for (const QString& f : moneyFields)
        moneyAt.push_back(rows->fieldIndex(f));
    if (typeAt < 0 || std::find(moneyAt.begin(), moneyAt.end(), -1) != moneyAt.end())
        throw std::invalid_argument("groupByType: a field is missing");
    QHash<QString, std::size_t> byText;
    // size_t(-1) marks that no NULL-type group exists yet, so at most one is made, at the position
    // where the first NULL type is met.
    std::size_t nullGroup = std::size_t(-1);
    const int n = rows->recordCount();
    for (int i = 0; i < n; ++i) {
        const Bookmark row = rows->bookmarkAt(i);
        const QVariant type = rows->cellValue(row, typeAt);
        std::size_t at;
        if (isEmptyValue(type)) {
            if (nullGroup == std::size_t(-1)) {
                nullGroup = groups.size();
                groups.push_back({Null(), std::vector<std::int64_t>(moneyAt.size(), 0)});
            }
            at = nullGroup;
        } else {
            const QString text = type.toString();
            auto it = byText.find(text);
            if (it == byText.end()) {
                it = byText.insert(text, groups.size());
                groups.push_back({QVariant(text), std::vector<std::int64_t>(moneyAt.size(), 0)});
            }
            at = *it;
        }
        for (std::size_t m = 0; m < moneyAt.size(); ++m)
            groups[at].sums[m] += unitsOf(rows->cellValue(row, moneyAt[m]));
    }
    // stable_sort keeps first-met order among types that textLess does not separate; when both
    // sides are NULL the comparator returns false.
    std::stable_sort(groups.begin(), groups.end(), [](const TypeGroup& x, const TypeGroup& y) {
        const bool xn = isNull(x.type), yn = isNull(y.type);
        if (xn || yn) return xn && !yn;
        return textLess(x.type.toString(), y.type.toString());
    });
    return groups;
}

Sheet::Sheet(FieldDefs fields) : fields_(std::move(fields)) {}

int Sheet::column(const QString& name) const {
    for (int i = 0; i < fields_.size(); ++i)
        if (fields_[i].name.compare(name, Qt::CaseInsensitive) == 0) return i;
    throw std::invalid_argument("Sheet: no column " + name.toStdString());
}

int Sheet::append() {
    // Each record adds one cell per field, so cells_ always holds records_ × field count values.
    cells_.resize(cells_.size() + std::size_t(fields_.size()));
    // Returns the new record's number, counted from 1.
    return ++records_;
}

void Sheet::padTo(int n) {
    while (recordCount() < n)
        append();
}

std::size_t Sheet::at(int record, int column) const {
    if (record < 1 || record > records_ || column < 0 || column >= fields_.size())
        throw std::out_of_range("Sheet: no such cell");
    // Row-major: with 4 fields, record 2 column 3 is index 1×4+3 = 7.
    return std::size_t(record - 1) * std::size_t(fields_.size()) + std::size_t(column);
}

void Sheet::set(int record, int column, const QVariant& value) {
    cells_[at(record, column)] = value;
}

QVariant Sheet::get(int record, int column) const {
    return cells_[at(record, column)];
}

// A record stays free when the money cell holds an explicit zero, as long as the type text is
// empty.
bool Sheet::isFree(int record, int typeColumn, int moneyColumn) const {
    return typeText(get(record, typeColumn)).isEmpty() && unitsOf(get(record, moneyColumn)) == 0;
}

std::int64_t Sheet::sum(int column) const {
    std::int64_t total = 0;
    for (int r = 1; r <= records_; ++r)
        total += unitsOf(cells_[at(r, column)]);
    return total;
}

Sheet::Placement::Placement(Sheet& sheet, int keyColumn, int typeColumn, int moneyColumn)
    : sheet_(sheet), key_(keyColumn), type_(typeColumn), money_(moneyColumn) {
    // Walks from the last record to the first so that, for a key on several records, the earliest
    // one's insert overwrites the later ones; records 2 and 5 both keyed "A" leave "A" pointing to
    // 2.
    for (int r = sheet_.recordCount(); r >= 1; --r)
        firstWithKey_.insert(typeText(sheet_.get(r, key_)), r);
}

int Sheet::Placement::place(const QString& key) {
    const auto it = firstWithKey_.constFind(key);
    // The keyed record is used only while its block cells are still free; once taken, the key
    // falls through to the first free record.
    if (it != firstWithKey_.constEnd() && sheet_.isFree(*it, type_, money_)) return *it;
    // firstFree_ only moves forward, so each call resumes the scan where the last one stopped
    // instead of starting again at record 1.
    while (firstFree_ <= sheet_.recordCount() && !sheet_.isFree(firstFree_, type_, money_))
        ++firstFree_;
    if (firstFree_ <= sheet_.recordCount()) return firstFree_;
    const int r = sheet_.append();
    // A new record's key cell is empty, so it is registered under the empty key unless an earlier
    // record already holds that key.
    if (!firstWithKey_.contains(QStringLiteral(""))) firstWithKey_.insert(QStringLiteral(""), r);
    return r;
}

void Sheet::fill(const QString& name, const QVariant& value) {
    const int c = column(name);
    for (int r = 1; r <= records_; ++r)
        set(r, c, value);
}

// Empty cells are skipped and keep the record set's own empty state; currency cells are written as
// raw units and text cells as UTF-8 bytes.
RecordSetPtr Sheet::toRecordSet() const {
    RecordSetPtr rs = RecordSet::create(fields_);
    rs->reserveRows(records_);
    for (int r = 1; r <= records_; ++r) {
        const Bookmark b = rs->appendRow();
        for (int c = 0; c < fields_.size(); ++c) {
            const QVariant& v = cells_[at(r, c)];
            if (isEmptyValue(v)) continue;
            if (fields_[c].kind == FieldKind::Currency)
                rs->setCellCurrency(b, c, unitsOf(v));
            else if (fields_[c].kind == FieldKind::Text)
                rs->setCellBytes(b, c, v.toString().toUtf8());
            else
                rs->setCellValue(b, c, v);
        }
    }
    // Leaves the cursor on the first row for the reader.
    rs->first();
    return rs;
}

namespace {
const QString kVocno = QStringLiteral("ht_pact_vocno");
const QString kCustomer = QStringLiteral("ht_companysale_hname");
const QString kSupplier = QStringLiteral("ht_companypur_hname");
const QString kSalesperson = QStringLiteral("ht_person_hname");
} // namespace

FieldDefs pactHeaderFields() {
    return {FieldDef(kVocno, FieldKind::Text, 30), FieldDef(kCustomer, FieldKind::Text, 60),
            FieldDef(kSupplier, FieldKind::Text, 60), FieldDef(kSalesperson, FieldKind::Text, 30)};
}

// rid is inserted with arg() as an integer, so it needs no quoting; the query is meant to return
// the single contract with that rid.
RecordSetPtr pactRow(const QVariant& Env, int rid) {
    return reportQuery(
        Env, QStringLiteral("select ht_companysale.rid AS ht_companysale_rid,ht_pact.rid AS ht_pact_rid,"
                            "ht_pact.orderno AS ht_pact_orderno,ht_pact.vocno AS ht_pact_vocno,"
                            "ht_pact.relvocno AS ht_pact_relvocno,ht_pact.voctype AS ht_pact_voctype,"
                            "ht_pact.saler AS ht_pact_saler,ht_person.hname AS ht_person_hname,"
                            "ht_pact.vocdate AS ht_pact_vocdate,ht_pact.salecomp AS ht_pact_salecomp,"
                            "ht_companysale.hname AS ht_companysale_hname,ht_pact.purcomp AS ht_pact_purcomp,"
                            "ht_companypur.hname AS ht_companypur_hname,ht_pact.tmoney AS ht_pact_tmoney,"
                            "ht_pact.checkdate AS ht_pact_checkdate,ht_pact.vocstate AS ht_pact_vocstate,"
                            "ht_pact.oprname AS ht_pact_oprname,ht_pact.lastdate AS ht_pact_lastdate,"
                            "ht_pact.remark AS ht_pact_remark "
                            "from (((ht_pact LEFT JOIN ht_company AS ht_companysale ON "
                            "ht_pact.salecomp=ht_companysale.rid)"
                            " LEFT JOIN ht_company AS ht_companypur ON ht_pact.purcomp=ht_companypur.rid)"
                            " LEFT JOIN ht_person ON ht_pact.saler=ht_person.rid)"
                            " WHERE ht_pact.rid=%1 ORDER BY  ht_pact.orderno ASC")
                 .arg(rid));
}

PactHeader pactHeaderOf(const RecordSetPtr& row) {
    if (!row || row->recordCount() == 0) return {};
    // Moves the row's cursor to the first record before reading, which changes the record set's
    // position for the caller.
    row->first();
    const auto text = [&](const QString& f) {
        const QVariant v = row->value(f);
        return isEmptyValue(v) ? QString() : v.toString();
    };
    return {text(kVocno), text(kCustomer), text(kSupplier), text(kSalesperson)};
}

// Each of the four header names must be a column of the sheet, or column() throws.
void fillPactHeader(Sheet& sheet, const PactHeader& header) {
    sheet.fill(kVocno, header.vocno);
    sheet.fill(kCustomer, header.customer);
    sheet.fill(kSupplier, header.supplier);
    sheet.fill(kSalesperson, header.salesperson);
}

} // namespace qv::rpt
