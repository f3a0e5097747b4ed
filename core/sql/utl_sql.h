// The hook through which SQL text passes before a statement runs it.
#pragma once

#include <QString>

namespace qv {
class SqlDialect;
}

// The text as the connection's database runs it: "N'…'" prefixes and "dbo."
// owners dropped, "DELETE x FROM x" as "DELETE FROM x", the original server's
// list of databases read from this database's catalog, LIKE ignoring letter
// case (PostgreSQL: ILIKE on the left side cast to text), bracketed names
// quoted, the program's text collation as this database names it (with
// NULLs placed as on SQLite), and the column types of table scripts in this
// database's names.
// Text inside literals, quoted names and comments is never changed.
void TranslateSql(QString& Result, const QString& SQL, const qv::SqlDialect& dialect);
QString TranslateSql(const QString& SQL, const qv::SqlDialect& dialect);
