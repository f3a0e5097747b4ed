#include "sysmgmt/refdata/ufo_glossary.h"

#include "core/QvParameters.h"
#include "sysmgmt/refdata/sm_glossary.h"

bool GetGlossaryItems(const QVariant& Env, const QString& GlossaryType, QVariant& Items) {
    TQvParameters env;
    env.SetData(Env);
    Tcio_sm_glossary cio(env.GetParam(QStringLiteral("Server")).toString());
    int code = 0;
    QString msg;
    QVariant result;
    if (cio.GetAllItems(Env, GlossaryType, code, msg, result) == 0) return false;
    Items = result;
    return true;
}
