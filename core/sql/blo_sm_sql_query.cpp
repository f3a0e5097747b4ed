/*
 * Runs the SQL through qv::Operation in read mode. It translates the text for the connection's
 * dialect, opens the query, and returns the record set as a QVariant, which op.run passes on as
 * the result.
 */
#include "core/sql/blo_sm_sql_query.h"

#include "core/sql/dpo_execsql.h"
#include "core/sql/operation.h"
#include "core/sql/utl_sql.h"

int sm_sql_query(const QVariant& Env, const QString& SQL, int& /*ErrCode*/, QString& ErrMsg,
                 QVariant& Result) {
    qv::Operation op(Env, ErrMsg, Result);
    Tdpo_execsql query(op.connection().GetConnection());
    return op.run(qv::TxMode::Read, [&] {
        query.SetSQL(TranslateSql(SQL, op.connection().dialect()));
        query.Open();
        return qv::toVariant(query.GetRecordset());
    });
}
