/*
 * Builds the list-window descriptions of five reference tables and the window classes that open
 * them, then registers seven windows with the launcher. refdataWindowDesc picks a description by
 * table name, each starting from the common fields that describe fills. The sequence window checks
 * the prefix before its update, and the control-option window follows each successful save with a
 * set-default.
 */
#include "sysmgmt/refdata/tables/refdata_windows.h"

#include "controls/QvPublishedEdits.h"
#include "core/records/recordset.h"
#include "core/ui/pgmregistry.h"
#include "core/utl_public.h"
#include "grid/dbgridqv.h"
#include "grid/dbgridqvdata.h"
#include "sysmgmt/refdata/tables/refdata_dialogs.h"
#include "sysmgmt/refdata/tables/sm_datadic.h"
#include "sysmgmt/refdata/tables/sm_glossary_desc_mtn_frm.h"
#include "sysmgmt/refdata/tables/sm_parameter.h"
#include "sysmgmt/refdata/tables/sm_post.h"
#include "sysmgmt/refdata/tables/sm_seqno.h"
#include "sysmgmt/refdata/tables/sm_sysctrl.h"
#include "sysmgmt/refdata/tables/sm_sysctrl_mtn_frm.h"

namespace {

// Fills what every description shares. The factories capture nothing; their dialog and facade
// classes come from the template arguments, and the facade is made for the server named when it is
// called.
template <class Dialog, class Cio>
ListWindowDesc describe(const qv::TableDesc& table, const char* job, const QString& suffix, unsigned buttons) {
    ListWindowDesc d;
    d.JobName = QString::fromLatin1(job);
    d.Table = &table;
    d.CaptionSuffix = suffix;
    d.MakeDialog = [](QWidget* owner) -> TQvEditDialog* { return new Dialog(owner); };
    d.MakeFacade = [](const QString& server) { return listFacadeOf<Cio>(server); };
    d.Buttons = buttons;
    return d;
}

} // namespace

// Names are compared exactly, with case. Any name not matched below, misspelled ones included,
// gets the postal code description.
ListWindowDesc refdataWindowDesc(const QString& table) {
    if (table == QLatin1String("sm_datadic_desc")) {
        // The dictionary-value window has every button, a combined query and an import.
        ListWindowDesc d = describe<Tfrm_sm_datadic_desc_gaf, Tcio_sm_datadic_desc>(
            sm_datadic_desc_table(), "frm_sm_datadic_desc_mtn", QStringLiteral("[数据字典说明]"), lbAll);
        d.Query = sm_datadic_desc_gbf;
        d.ImportTitle = QStringLiteral("数据字典说明数据导入");
        return d;
    }
    if (table == QLatin1String("sm_seqno")) {
        // The only buttons are update, up, down, help and exit.
        ListWindowDesc d = describe<Tfrm_sm_seqno_gaf, Tcio_sm_seqno>(sm_seqno_table(), "frm_sm_seqno_mtn", QString(),
                                                                      lbUpdate | lbUp | lbDown | lbHelp | lbExit);
        // Only changed and reordered: the record menu offers the moves, no delete.
        d.RecordMenu = rmOrder;
        // Only the sequences of documents are the operator's to change.
        d.FixedWhere = QStringLiteral(" sm_seqno.seqtype='单据流水号'");
        d.FixedAtRefresh = false;
        return d;
    }
    if (table == QLatin1String("sm_parameter")) {
        ListWindowDesc d = describe<Tfrm_sm_parameter_gaf, Tcio_sm_parameter>(
            sm_parameter_table(), "frm_sm_parameter_mtn", QString(), lbUpdate | lbUp | lbDown | lbHelp | lbExit);
        d.RecordMenu = rmOrder;
        d.FixedAtRefresh = false;
        return d;
    }
    if (table == QLatin1String("sm_sysctrl_desc")) {
        // All buttons but Excel, and a print menu with one entry.
        ListWindowDesc d = describe<Tfrm_sm_sysctrl_desc_gaf, Tcio_sm_sysctrl_desc>(
            sm_sysctrl_desc_table(), "frm_sm_sysctrl_desc_mtn", QString(), lbAll & ~lbExcel);
        d.Query = sm_sysctrl_desc_gbf;
        d.PrintEntries = {QStringLiteral("一览表")};
        d.FixedAtRefresh = false;
        return d;
    }
    // Every other name falls here: postal codes, with all buttons except up, down and print, plus
    // a query, a search label and an import title.
    ListWindowDesc d = describe<Tfrm_sm_post_gaf, Tcio_sm_post>(sm_post_table(), "frm_sm_post_mtn",
                                                                QStringLiteral("[邮编区号]"),
                                                                lbAll & ~(lbUp | lbDown | lbPrint));
    d.Query = sm_post_gbf;
    d.SearchLabel = QStringLiteral("邮编区号搜索");
    d.ImportTitle = QStringLiteral("邮编区号数据导入");
    return d;
}

// Each window passes its table's name and takes the description whole.
Tfrm_sm_post_mtn::Tfrm_sm_post_mtn(QWidget* owner)
    : TQvListWindow(owner, refdataWindowDesc(QStringLiteral("sm_post"))) {}

Tfrm_sm_datadic_desc_mtn::Tfrm_sm_datadic_desc_mtn(QWidget* owner)
    : TQvListWindow(owner, refdataWindowDesc(QStringLiteral("sm_datadic_desc"))) {}

Tfrm_sm_parameter_mtn::Tfrm_sm_parameter_mtn(QWidget* owner)
    : TQvListWindow(owner, refdataWindowDesc(QStringLiteral("sm_parameter"))) {}

// ---- sequences -------------------------------------------------------------------

Tfrm_sm_seqno_mtn::Tfrm_sm_seqno_mtn(QWidget* owner)
    : TQvListWindow(owner, refdataWindowDesc(QStringLiteral("sm_seqno"))) {}

// Before the template's click runs, the prefix edit's length is limited to the current grid row's
// prefixlen. Without that field, or if its control is not a TQvEdit, no limit is set and the click
// goes on.
void Tfrm_sm_seqno_mtn::btn_updateClick(QObject* Sender) {
    // The prefix takes no more than the sequence's prefix length (0: no limit).
    if (const qv::FormField* f = Dialog()->Field(QStringLiteral("prefixstr")))
        if (auto* edit = qobject_cast<TQvEdit*>(f->Control()))
            edit->SetMaxLength(Grid()->GetFieldValue(Desc().GridName(QStringLiteral("prefixlen"))).toInt());
    TQvListWindow::btn_updateClick(Sender);
}

void Tfrm_sm_seqno_mtn::DoUpdate(QObject* Sender) {
    // Reset first, so each early return below reads as not done.
    LastResult = 0;
    // An empty list, or a required field left empty, ends the update here.
    if (Grid()->IsViewEmpty() || !Dialog()->ChkEditNotNull()) return;
    const QString text = Dialog()->Field(QStringLiteral("prefixstr"))->Value().toString();
    // Two sequences with one prefix would number their documents alike.
    BloParams.Clear();
    BloParams.SetParam(QStringLiteral("prefixstr"), text);
    Tcio_sm_seqno cio(EnvParams.GetParam(QStringLiteral("Server")).toString());
    ErrCode = 0;
    ErrMsg.clear();
    Result = QVariant();
    // A return of 0 from the query ends the update with nothing saved; ErrMsg keeps what the query
    // left.
    if (cio.QueryMatchBy(GlobalParamstr, BloParams.GetData(), ErrCode, ErrMsg, Result) == 0) return;
    // The query is by prefix alone, so any row holding the entered prefix stops the update with a
    // notice.
    if (const qv::RecordSetPtr rs = qv::recordSetFrom(Result); rs && rs->recordCount() > 0) {
        ShowInfo(QStringLiteral("已存在相同的编号字符"), MB_OK | MB_ICONINFORMATION);
        return;
    }
    // Only a prefix that no row holds reaches the template's update.
    TQvListWindow::DoUpdate(Sender);
}

// ---- options of the system controls ---------------------------------------------

Tfrm_sm_sysctrl_desc_mtn::Tfrm_sm_sysctrl_desc_mtn(QWidget* owner)
    : TQvListWindow(owner, refdataWindowDesc(QStringLiteral("sm_sysctrl_desc"))) {}

void Tfrm_sm_sysctrl_desc_mtn::DoInsert(QObject* Sender) {
    // Reset so that a 1 left by an earlier action cannot start a set-default after a failed
    // insert.
    LastResult = 0;
    TQvListWindow::DoInsert(Sender);
    if (LastResult == 1) makeDefault();
}

void Tfrm_sm_sysctrl_desc_mtn::DoUpdate(QObject* Sender) {
    LastResult = 0;
    TQvListWindow::DoUpdate(Sender);
    if (LastResult == 1) makeDefault();
}

// Reads the saved row from Result as the insert or update left it; only its first row counts.
void Tfrm_sm_sysctrl_desc_mtn::makeDefault() {
    // A control has one default: an option saved with its mark takes it from
    // the others through the set-default, and the list shows the new marks.
    const qv::RecordSetPtr written = qv::recordSetFrom(Result);
    if (!written || written->recordCount() == 0) return;
    written->first();
    // A blank mark (spaces only) leaves the other options as they are.
    if (written->value(QStringLiteral("deftag")).toString().trimmed().isEmpty()) return;
    TQvParameters values;
    values.SetParam(QStringLiteral("sysctrltype"), written->value(QStringLiteral("sysctrltype")));
    values.SetParam(QStringLiteral("name"), written->value(QStringLiteral("name")));
    // The control type, option name and rid identify the option that becomes the default.
    values.SetParam(QStringLiteral("rid"), written->value(QStringLiteral("rid")));
    Tcio_sm_sysctrl cio(EnvParams.GetParam(QStringLiteral("Server")).toString());
    ErrCode = 0;
    ErrMsg.clear();
    QVariant result;
    // LastResult now holds the set-default's result, so a failed set-default reports 0 even though
    // the option itself was saved.
    LastResult = cio.SetDefaultItem(GlobalParamstr, values.GetData(), ErrCode, ErrMsg, result);
    // The list is read again only when the marks changed.
    if (LastResult == 1) RefreshGrid();
}

// Registers seven windows under their class names. The glossary and control windows come from
// their own headers; the other five are declared in refdata_windows.h.
void RegisterRefdataWindows() {
    qv::RegisterProgramWindow<Tfrm_sm_post_mtn>(QStringLiteral("Tfrm_sm_post_mtn"));
    qv::RegisterProgramWindow<Tfrm_sm_datadic_desc_mtn>(QStringLiteral("Tfrm_sm_datadic_desc_mtn"));
    qv::RegisterProgramWindow<Tfrm_sm_seqno_mtn>(QStringLiteral("Tfrm_sm_seqno_mtn"));
    qv::RegisterProgramWindow<Tfrm_sm_parameter_mtn>(QStringLiteral("Tfrm_sm_parameter_mtn"));
    qv::RegisterProgramWindow<Tfrm_sm_glossary_desc_mtn>(QStringLiteral("Tfrm_sm_glossary_desc_mtn"));
    qv::RegisterProgramWindow<Tfrm_sm_sysctrl_mtn>(QStringLiteral("Tfrm_sm_sysctrl_mtn"));
    qv::RegisterProgramWindow<Tfrm_sm_sysctrl_desc_mtn>(QStringLiteral("Tfrm_sm_sysctrl_desc_mtn"));
}
