/*
 * Both overloads return the dialect's translation of the text; the first writes it into Result.
 */
#include "core/sql/utl_sql.h"

#include "core/sql/sqldialect.h"

void TranslateSql(QString& Result, const QString& SQL, const qv::SqlDialect& dialect) {
    Result = dialect.translate(SQL);
}

QString TranslateSql(const QString& SQL, const qv::SqlDialect& dialect) {
    return dialect.translate(SQL);
}
