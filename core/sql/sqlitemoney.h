// Money on the embedded database. SQLite keeps a number as a 64-bit integer
// or as a binary double, and a column declared numeric(19,4) turns an amount
// into a double, which holds only about 15 digits: 99999999999999.9999 would
// come back as 100000000000000. So the embedded database's money columns are
// declared `money_e4` and hold the amount as an integer count of
// ten-thousandths (12.5 is stored as 125000), the count qv::Currency keeps:
// every amount of the range is stored, compared and ordered exactly.
//
// The dialect makes the rest follow: table scripts' money types
// (numeric(p,4), decimal(p,4), money, smallmoney) become money_e4 and their
// numeric defaults counts; a money amount written into SQL text as
// CAST(12.5 AS numeric(19,4)) becomes the count 125000; a Currency value binds
// as the count; the reader turns a money_e4 column back into Currency. Files
// of earlier versions, whose money columns still hold the amounts themselves,
// are converted once, when the program first opens them for writing
// (core/sql/schemaupdate_money.h).
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

struct sqlite3;
struct sqlite3_value;

namespace qv::sqlitemoney {

// The declared type of a money column of ten-thousandths.
inline constexpr const char* kType = "money_e4";

// Whether a declared type is kType (any letter case).
bool isTenThousandths(const char* decl);
// Whether a declared type is one of the money types of earlier files, whose
// values are the amounts themselves.
bool isLegacyMoney(const char* decl);

// The amount in ten-thousandths of a money_e4 value (a cell of a statement's
// row, a function's argument); nullopt for NULL and for what no program wrote
// there (text that is no whole number, a count beyond the range).
std::optional<std::int64_t> cellRaw(sqlite3_value* value);

// The SQL function that reads a money_e4 value as cellRaw does (the count,
// or Null), so that a statement compares what the program read with what
// the program would read; registered on every connection by registerReader.
inline constexpr const char* kReadFunction = "qv_money";
int registerReader(sqlite3* h);

} // namespace qv::sqlitemoney

namespace qv {

class SqlDialect;

// A money column as the program reads it, for a statement that compares it
// with what was read: on the embedded database, where a cell may hold what
// reads as empty, through kReadFunction, so that such a cell compares as Null.
QString moneyAsRead(const SqlDialect& dialect, const QString& column);

} // namespace qv
