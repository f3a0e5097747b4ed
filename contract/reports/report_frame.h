// The rules of the report windows' filter panel without the window: the quick
// date choices, the contract list's fixed condition and its column
// conditions.
#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <utility>

namespace qv::report {

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);

// The date choice's items in index order: 本日, 昨日, 本周, 上周, 本月, 上月, 本年, 上年.
QStringList DateChoiceItems();
inline constexpr int DateChoiceThisYear = 6;

struct DateRange {
    QDate from, to;
    friend bool operator==(const DateRange&, const DateRange&) = default;
};
// The range a date choice selects on the given day; weeks run from Sunday to
// Saturday. An index outside 0 … 7 gives an empty range.
DateRange DateChoiceRange(int index, const QDate& today);

// A text as an SQL literal: single quotes doubled, enclosed in single quotes.
QString QuotedSqlText(const QString& text);

// The contract list's fixed condition from the texts of the two date edits:
// the date bounds that are filled, and closed contracts never listed.
QString ContractFixedWhere(const QString& begDate, const QString& endDate);

// What the filter panel holds for the contract list's column conditions.
struct ContractFilter {
    bool voctypeSelected = false; // an item of the type list is selected
    QString voctype;
    QString salerText;
    QVariant salerKey;
    QString salecompText;
    QVariant salecompKey;
    QString purcompText;
    QVariant purcompKey;
};

// The column conditions, in order, as (column name, value) for the grid's
// SetColumnParam; a lookup's text and its key both apply when both are there.
QList<std::pair<QString, QVariant>> ContractColumnParams(const ContractFilter& filter);

} // namespace qv::report
