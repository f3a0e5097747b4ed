/*
 * Defines the reference-table dialogs declared in refdata_dialogs.h by expanding one macro per
 * dialog. Each constructor hands the table's descriptor to its template base, builds the Designer
 * form, binds it, and then applies the per-table setting. The edit dialogs take a focus list and
 * the query dialogs take the Esc rule. Each query expansion also defines the table's free query
 * function on RunQueryDialog.
 */
#include "sysmgmt/refdata/tables/refdata_dialogs.h"

#include "sysmgmt/refdata/tables/sm_datadic.h"
#include "sysmgmt/refdata/tables/sm_parameter.h"
#include "sysmgmt/refdata/tables/sm_post.h"
#include "sysmgmt/refdata/tables/sm_seqno.h"
#include "sysmgmt/refdata/tables/sm_sysctrl.h"
#include "ui_frm_sm_datadic_desc_gaf.h"
#include "ui_frm_sm_datadic_desc_gbf.h"
#include "ui_frm_sm_parameter_gaf.h"
#include "ui_frm_sm_parameter_gbf.h"
#include "ui_frm_sm_post_gaf.h"
#include "ui_frm_sm_post_gbf.h"
#include "ui_frm_sm_seqno_gaf.h"
#include "ui_frm_sm_sysctrl_desc_gaf.h"
#include "ui_frm_sm_sysctrl_desc_gbf.h"

// settings: statements run on the new dialog (`this`) once its form is bound.
#define QV_REFDATA_EDIT_DIALOG_IMPL(t, settings)                                                             \
    Tfrm_##t##_gaf::Tfrm_##t##_gaf(QWidget* owner)                                                           \
        : TQvEditDialog(owner, t##_table()), ui_(std::make_unique<Ui::frm_##t##_gaf>()) {                    \
        ui_->setupUi(this);                                                                                  \
        BindForm();                                                                                          \
        settings;                                                                                            \
    }                                                                                                        \
    Tfrm_##t##_gaf::~Tfrm_##t##_gaf() = default;

// The destructors are defaulted here, where the generated Ui class is complete, as unique_ptr
// needs for deleting it.
#define QV_REFDATA_QUERY_DIALOG_IMPL(t, escCancels)                                                          \
    Tfrm_##t##_gbf::Tfrm_##t##_gbf(QWidget* owner)                                                           \
        : TQvQueryDialog(owner, t##_table()), ui_(std::make_unique<Ui::frm_##t##_gbf>()) {                   \
        ui_->setupUi(this);                                                                                  \
        BindForm();                                                                                          \
        EscCancels = escCancels;                                                                             \
    }                                                                                                        \
    Tfrm_##t##_gbf::~Tfrm_##t##_gbf() = default;                                                             \
    int t##_gbf(const QVariant& Env, const QVariant& Caption, const QVariant& Values, QVariant& Result) {    \
        return RunQueryDialog<Tfrm_##t##_gbf>(Env, Caption, Values, Result);                                 \
    }

// sm_post and sm_seqno keep the template's focus rule. sm_seqno gets only an edit dialog.
// EscCancels is true only for sm_parameter and sm_sysctrl_desc.
QV_REFDATA_EDIT_DIALOG_IMPL(sm_post, {})
QV_REFDATA_QUERY_DIALOG_IMPL(sm_post, false)
// The category is named once; the focus always goes to the value.
QV_REFDATA_EDIT_DIALOG_IMPL(sm_datadic_desc, FocusColumns = QStringList{QStringLiteral("name")})
QV_REFDATA_QUERY_DIALOG_IMPL(sm_datadic_desc, false)
QV_REFDATA_EDIT_DIALOG_IMPL(sm_seqno, {})
QV_REFDATA_EDIT_DIALOG_IMPL(sm_parameter, {})
QV_REFDATA_QUERY_DIALOG_IMPL(sm_parameter, true)
// The control an option belongs to is never where the focus goes.
QV_REFDATA_EDIT_DIALOG_IMPL(sm_sysctrl_desc, FocusColumns = (QStringList{QStringLiteral("deftag"), QStringLiteral("name"),
                                                                         QStringLiteral("descr")}))
QV_REFDATA_QUERY_DIALOG_IMPL(sm_sysctrl_desc, true)
