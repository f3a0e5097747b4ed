/*
 * Query forwards to sm_sql_query inside qv::callFacade, which also receives ErrMsg and Result. The
 * constructor discards its server text.
 */
#include "core/sql/cio_sm_sql.h"

#include "core/sql/blo_sm_sql_query.h"
#include "core/sql/operation.h"

Tcio_sm_sql::Tcio_sm_sql(const QString&) {}

int Tcio_sm_sql::Query(const QVariant& Env, const QString& SQL, int& ErrCode, QString& ErrMsg,
                       QVariant& Result) {
    return qv::callFacade(ErrMsg, Result, [&] { return sm_sql_query(Env, SQL, ErrCode, ErrMsg, Result); });
}
