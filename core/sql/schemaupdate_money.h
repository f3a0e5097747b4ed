// The embedded database's one schema step of its own: files of earlier
// versions keep the amounts themselves in their money columns, where the
// program keeps counts of ten-thousandths (core/sql/sqlitemoney.h). The SQLite
// dialect runs it when it first opens a file for writing, and after a
// statement that may have made such a table.
#pragma once

#include <QStringList>

struct sqlite3;

namespace qv::sqlitemoney {

// Converts every table whose money columns still hold the amounts themselves
// into money_e4 columns holding ten-thousandths, in one write transaction:
// each such table is made anew under its name with its indexes and triggers
// and its rows copied over. A number that is no amount of the range (beyond
// it, finer than a ten-thousandth) becomes Null; what is no number (text,
// bytes) is kept as it stands. Nothing is written when no table needs it.
// Returns the names of the tables converted; throws qv::DbError naming the
// file and the table, and leaves the file as it was.
QStringList convertLegacyColumns(sqlite3* h);

} // namespace qv::sqlitemoney
