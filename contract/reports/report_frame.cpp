/*
 * Pure functions behind the filter panel that hold no state: calendar arithmetic, the date range
 * each quick choice selects on a given day, and the contract list's fixed SQL condition and
 * ordered column parameters built from the panel's values.
 */
#include "contract/reports/report_frame.h"

#include "core/records/variant.h"

namespace qv::report {

bool IsLeapYear(int year) {
    // A century year is a leap year only when it divides by 400: 1900 is not, 2000 is.
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // A month outside 1…12 gives 0 days rather than indexing past the table.
    if (month < 1 || month > 12) return 0;
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

QStringList DateChoiceItems() {
    return {QStringLiteral("本日"), QStringLiteral("昨日"), QStringLiteral("本周"), QStringLiteral("上周"),
            QStringLiteral("本月"), QStringLiteral("上月"), QStringLiteral("本年"), QStringLiteral("上年")};
}

DateRange DateChoiceRange(int index, const QDate& today) {
    const int y = today.year(), m = today.month();
    // Qt counts Monday 1 … Sunday 7; % 7 + 1 maps Sunday 7 to 1, Monday 1 to 2 and Saturday 6 to
    // 7. On a Wednesday (3), w is 4 and the week starts 3 days back.
    const int w = today.dayOfWeek() % 7 + 1; // Sunday 1 … Saturday 7
    const QDate weekStart = today.addDays(-(w - 1));
    const QDate weekEnd = today.addDays(7 - w);
    // January's previous month wraps to December of the previous year.
    const int py = m == 1 ? y - 1 : y;
    const int pm = m == 1 ? 12 : m - 1;
    switch (index) {
    case 0: return {today, today};
    case 1: return {today.addDays(-1), today.addDays(-1)};
    case 2: return {weekStart, weekEnd};
    case 3: return {weekStart.addDays(-7), weekEnd.addDays(-7)};
    case 4: return {QDate(y, m, 1), QDate(y, m, DaysInMonth(y, m))};
    case 5: return {QDate(py, pm, 1), QDate(py, pm, DaysInMonth(py, pm))};
    case 6: return {QDate(y, 1, 1), QDate(y, 12, 31)};
    case 7: return {QDate(y - 1, 1, 1), QDate(y - 1, 12, 31)};
    default: return {};
    }
}

QString QuotedSqlText(const QString& text) {
    QString s = text;
    s.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

// Dates are compared as text. With only the end date filled, the result is "ht_pact.vocdate <= '…'
// AND ht_pact.vocstate<>'关闭'"; with neither filled, it is only the state test, with a leading
// space.
QString ContractFixedWhere(const QString& begDate, const QString& endDate) {
    QString w;
    if (!begDate.isEmpty()) w = QStringLiteral("ht_pact.vocdate >= ") + QuotedSqlText(begDate);
    if (!endDate.isEmpty()) {
        if (!w.isEmpty()) w += QStringLiteral(" AND ");
        w += QStringLiteral("ht_pact.vocdate <= ") + QuotedSqlText(endDate);
    }
    const QString closed = QuotedSqlText(QStringLiteral("关闭"));
    if (w.isEmpty()) return QStringLiteral(" ht_pact.vocstate<>") + closed;
    return w + QStringLiteral(" AND ht_pact.vocstate<>") + closed;
}

// Parameters come in a fixed order: type first, then salesperson, customer and supplier, each
// giving its text before its key.
QList<std::pair<QString, QVariant>> ContractColumnParams(const ContractFilter& f) {
    QList<std::pair<QString, QVariant>> out;
    if (f.voctypeSelected) out.append({QStringLiteral("ht_pact_voctype"), f.voctype});
    auto lookup = [&](const QString& text, const QVariant& key, const char* textColumn, const char* keyColumn) {
        if (!text.isEmpty()) out.append({QLatin1String(textColumn), text});
        // A key counts when its text form is not empty.
        if (!isEmptyValue(key) && !key.toString().isEmpty()) out.append({QLatin1String(keyColumn), key});
    };
    lookup(f.salerText, f.salerKey, "ht_person_hname", "ht_pact_saler");
    lookup(f.salecompText, f.salecompKey, "ht_companysale_hname", "ht_pact_salecomp");
    lookup(f.purcompText, f.purcompKey, "ht_companypur_hname", "ht_pact_purcomp");
    return out;
}

} // namespace qv::report
