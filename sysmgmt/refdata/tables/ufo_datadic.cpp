/*
 * Three lookups for a dictionary-backed field. Each builds a facade on Env's Server and answers
 * through its out parameters: the category's item list, the name on the first row of its
 * GetMaxOrdno result, and whether its canNew equals kYes. A missing category is created along the
 * way.
 */
#include "sysmgmt/refdata/tables/ufo_datadic.h"

#include "core/records/QvParameters.h"
#include "core/records/recordset.h"
#include "core/sql/operation.h"
#include "sysmgmt/refdata/tables/sm_datadic.h"

namespace {
// The only canNew value that counts as accepting new values, and the value a newly created
// category is given.
const QString kYes = QStringLiteral("是");
} // namespace

bool GetDictionaryItems(const QVariant& Env, const QString& DataDicType, QVariant& Items) {
    Tcio_sm_datadic cio(qv::bagText(Env, QStringLiteral("Server")));
    int code = 0;
    QString msg;
    QVariant result;
    // Items is left as it was when the read fails.
    if (cio.GetAllItems(Env, DataDicType, code, msg, result) == 0) return false;
    Items = result;
    return true;
}

void GetDictionaryDefault(const QVariant& Env, const QString& DataDicType, QVariant& Value) {
    // Cleared first, so every early return leaves Value unassigned.
    Value = QVariant();
    Tcio_sm_datadic_desc cio(qv::bagText(Env, QStringLiteral("Server")));
    TQvParameters bag;
    bag.SetParam(QStringLiteral("datadictype"), DataDicType);
    int code = 0;
    QString msg;
    QVariant result;
    if (cio.GetMaxOrdno(Env, bag.GetData(), code, msg, result) == 0) return;
    const qv::RecordSetPtr rs = qv::recordSetFrom(result);
    if (!rs || rs->recordCount() == 0) return;
    rs->first();
    Value = rs->value(QStringLiteral("name"));
}

bool DictionaryCanNew(const QVariant& Env, const QString& DataDicType) {
    Tcio_sm_datadic cio(qv::bagText(Env, QStringLiteral("Server")));
    TQvParameters bag;
    bag.SetParam(QStringLiteral("name"), DataDicType);
    int code = 0;
    QString msg;
    QVariant result;
    if (cio.QueryMatchBy(Env, bag.GetData(), code, msg, result) == 0) return false;
    qv::RecordSetPtr rs = qv::recordSetFrom(result);
    // When no category has that name, one is inserted. The same bag is reused, so the new row gets
    // name = DataDicType plus canNew = kYes, and canNew is then read from the row the insert
    // returns.
    if (!rs || rs->recordCount() == 0) {
        bag.SetParam(QStringLiteral("canNew"), kYes);
        if (cio.Insert(Env, bag.GetData(), code, msg, result) == 0) return false;
        rs = qv::recordSetFrom(result);
        if (!rs || rs->recordCount() == 0) return false;
    }
    rs->first();
    return rs->value(QStringLiteral("canNew")).toString() == kYes;
}
