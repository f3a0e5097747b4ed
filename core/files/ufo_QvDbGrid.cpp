/*
 * Wraps the server file store and the generic query for grid windows. Each call builds a fresh
 * Tcio_sm_file or Tcio_sm_sql and passes Env through, the file store taking its server from Env's
 * "Server" entry. A zero result code becomes false, and the error code and message go unused.
 */
#include "core/files/ufo_QvDbGrid.h"

#include "core/files/cio_sm_file.h"
#include "core/records/variant.h"
#include "core/sql/cio_sm_sql.h"
#include "core/sql/operation.h"

bool LoadServerFile(const QVariant& Env, const QString& FileName, QVariant& Data) {
    Data = QVariant();
    Tcio_sm_file file(qv::bagText(Env, QStringLiteral("Server")));
    int errCode = 0;
    QString errMsg;
    QVariant bytes;
    // Data stays a null QVariant on failure, because it was cleared first.
    if (file.OpenFile(Env, FileName, errCode, errMsg, bytes) == 0) return false;
    Data = bytes;
    return true;
}

bool SaveServerFile(const QVariant& Env, const QString& FileName, const QByteArray& Data) {
    Tcio_sm_file file(qv::bagText(Env, QStringLiteral("Server")));
    int errCode = 0;
    QString errMsg;
    QVariant result;
    return file.SaveFile(Env, FileName, Data, errCode, errMsg, result) != 0;
}

bool RunGridQuery(const QVariant& Env, const QString& SQL, QVariant& Result, int /*Mode*/) {
    Result = QVariant();
    Tcio_sm_sql query{QString()};
    int errCode = 0;
    QString errMsg;
    if (query.Query(Env, SQL, errCode, errMsg, Result) == 0) return false;
    // A query that succeeds but returns an empty value also gives false.
    return !qv::isEmptyValue(Result);
}
