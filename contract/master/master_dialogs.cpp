/*
 * Defines, for each master table, the add/edit dialog (gaf), the combined-query dialog (gbf) and
 * the entry function <table>_gbf that runs the query dialog. Each dialog is the library template,
 * given the table descriptor and its Designer form.
 */
#include "contract/master/master_dialogs.h"

#include "contract/master/ht_company.h"
#include "contract/master/ht_person.h"
#include "contract/master/ht_product.h"
#include "ui_frm_ht_company_gaf.h"
#include "ui_frm_ht_company_gbf.h"
#include "ui_frm_ht_person_gaf.h"
#include "ui_frm_ht_person_gbf.h"
#include "ui_frm_ht_product_gaf.h"
#include "ui_frm_ht_product_gbf.h"

// setupUi builds the form's widgets before BindForm is called. The destructors are defaulted here,
// where the Ui classes are complete, because std::unique_ptr must see the full type to delete it.
// <table>_gbf only forwards to RunQueryDialog with the table's query dialog type.
#define QV_MASTER_DIALOGS_IMPL(t)                                                                            \
    Tfrm_##t##_gaf::Tfrm_##t##_gaf(QWidget* owner)                                                           \
        : TQvEditDialog(owner, t##_table()), ui_(std::make_unique<Ui::frm_##t##_gaf>()) {                    \
        ui_->setupUi(this);                                                                                  \
        BindForm();                                                                                          \
    }                                                                                                        \
    Tfrm_##t##_gaf::~Tfrm_##t##_gaf() = default;                                                             \
    Tfrm_##t##_gbf::Tfrm_##t##_gbf(QWidget* owner)                                                           \
        : TQvQueryDialog(owner, t##_table()), ui_(std::make_unique<Ui::frm_##t##_gbf>()) {                   \
        ui_->setupUi(this);                                                                                  \
        BindForm();                                                                                          \
    }                                                                                                        \
    Tfrm_##t##_gbf::~Tfrm_##t##_gbf() = default;                                                             \
    int t##_gbf(const QVariant& Env, const QVariant& Caption, const QVariant& Values, QVariant& Result) {    \
        return RunQueryDialog<Tfrm_##t##_gbf>(Env, Caption, Values, Result);                                 \
    }

// Each expansion matches a table declared by QV_MASTER_DIALOGS in the header. A table added there
// needs its line here and its two forms included above.
QV_MASTER_DIALOGS_IMPL(ht_company)
QV_MASTER_DIALOGS_IMPL(ht_person)
QV_MASTER_DIALOGS_IMPL(ht_product)
