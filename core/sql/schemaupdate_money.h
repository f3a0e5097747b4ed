// The embedded database's one schema step of its own: files of earlier
// versions keep the amounts themselves in their money columns, where the
// program keeps counts of ten-thousandths (core/sql/sqlitemoney.h). The SQLite
// dialect runs it when it first opens a file for writing, and after a
// statement that may have made such a table.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

struct sqlite3;

namespace qv::sqlitemoney {

// Converts every table whose money columns still hold the amounts themselves
// into money_e4 columns holding ten-thousandths, in one write transaction:
// each such table is made anew under its name with its indexes and triggers
// and its rows copied over. An amount the earlier version kept with binary
// noise or more than four decimals (1234.5600000000002, 12.34567) is rounded
// to four decimals, half away from zero; a number beyond the range or not
// finite becomes Null; what is no number (text, bytes) is kept as it stands
// and reads as empty. Every cell rounded, emptied or kept so is listed in the
// conversion's list file beside the database (table, rid, column, the value
// before and after), and the conversion is noted for the operator
// (takeMoneyConversions). Nothing is written when no table needs it.
// Returns the names of the tables converted; throws qv::DbError naming the
// file and the table, and leaves the file as it was.
QStringList convertLegacyColumns(sqlite3* h);

// A conversion that changed amounts: how many were rounded and how many read
// as empty since (emptied, or kept as the text or bytes they were).
struct MoneyConversion {
    QString file;     // the database file
    QString listFile; // the list of the cells; empty when it has none (a database in memory)
    qint64 rounded = 0;
    qint64 emptied = 0;
};

// The conversions of this run that changed amounts and that nobody took yet:
// each is handed out once, for the operator to be told.
QList<MoneyConversion> takeMoneyConversions();
// What the operator reads about one.
QString moneyConversionText(const MoneyConversion& conversion);
// The list file of a database file: beside it, named after it.
QString moneyConversionListFile(const QString& databaseFile);

} // namespace qv::sqlitemoney
