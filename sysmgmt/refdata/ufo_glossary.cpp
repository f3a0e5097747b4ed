/*
 * Reads a glossary type's items through the facade on Env's Server; Items is left untouched when
 * GetAllItems returns 0.
 */
#include "sysmgmt/refdata/ufo_glossary.h"

#include "core/operation.h"
#include "sysmgmt/refdata/sm_glossary.h"

bool GetGlossaryItems(const QVariant& Env, const QString& GlossaryType, QVariant& Items) {
    Tcio_sm_glossary cio(qv::bagText(Env, QStringLiteral("Server")));
    int code = 0;
    QString msg;
    QVariant result;
    if (cio.GetAllItems(Env, GlossaryType, code, msg, result) == 0) return false;
    Items = result;
    return true;
}
