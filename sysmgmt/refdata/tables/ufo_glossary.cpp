/*
 * Reads a glossary type's items, and runs the glossary maintenance window modally over Owner,
 * reading back the entry it reports.
 */
#include "sysmgmt/refdata/tables/ufo_glossary.h"

#include "core/records/QvParameters.h"
#include "core/sql/operation.h"
#include "sysmgmt/refdata/tables/sm_glossary.h"
#include "sysmgmt/refdata/tables/sm_glossary_desc_mtn_frm.h"

bool GetGlossaryItems(const QVariant& Env, const QString& GlossaryType, QVariant& Items) {
    Tcio_sm_glossary cio(qv::bagText(Env, QStringLiteral("Server")));
    int code = 0;
    QString msg;
    QVariant result;
    if (cio.GetAllItems(Env, GlossaryType, code, msg, result) == 0) return false;
    Items = result;
    return true;
}

bool MaintainGlossary(QWidget* Owner, const QVariant& Env, const QString& Caption, const QString& GlossaryType,
                      QString& Word) {
    Q_UNUSED(Caption);
    // Cleared first, so Word is empty when the window returns no GlossaryName.
    Word.clear();
    TQvParameters nav;
    nav.SetParam(QStringLiteral("glossarytype"), GlossaryType);
    // A window of its own that lives for this call only, not the launcher's.
    auto* window = new Tfrm_sm_glossary_desc_mtn(Owner);
    qv::SetFrameButtons(window, Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint);
    // The window is kept alive after it closes so GetRetParamstr can still be read once ShowModal
    // returns; the explicit delete below frees it.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->SetGlobalParamstr(Env);
    window->SetNavParamstr(nav.GetData());
    window->Init();
    window->ShowModal();
    QVariant ret;
    window->GetRetParamstr(ret);
    TQvParameters bag;
    bag.SetData(ret);
    Word = bag.GetParam(QStringLiteral("GlossaryName")).toString();
    delete window;
    return true;
}
