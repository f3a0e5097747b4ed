// The add/edit and combined-query dialogs of the master tables: each is its
// Designer form on the dialog templates of the reference-data library, with
// the table's descriptor and nothing of its own.
#pragma once

#include "sysmgmt/refdata/editdialog.h"
#include "sysmgmt/refdata/querydialog.h"

#include <memory>

#define QV_MASTER_DIALOGS(t)                                                                                 \
    namespace Ui {                                                                                           \
    class frm_##t##_gaf;                                                                                     \
    class frm_##t##_gbf;                                                                                     \
    }                                                                                                        \
    class Tfrm_##t##_gaf : public TQvEditDialog {                                                            \
    public:                                                                                                  \
        explicit Tfrm_##t##_gaf(QWidget* owner);                                                             \
        ~Tfrm_##t##_gaf() override;                                                                          \
                                                                                                             \
    private:                                                                                                 \
        std::unique_ptr<Ui::frm_##t##_gaf> ui_;                                                              \
    };                                                                                                       \
    class Tfrm_##t##_gbf : public TQvQueryDialog {                                                           \
    public:                                                                                                  \
        explicit Tfrm_##t##_gbf(QWidget* owner);                                                             \
        ~Tfrm_##t##_gbf() override;                                                                          \
                                                                                                             \
    private:                                                                                                 \
        std::unique_ptr<Ui::frm_##t##_gbf> ui_;                                                              \
    };                                                                                                       \
    /* The combined query: 1 after OK with Result the entered values, 2 otherwise. */                       \
    int t##_gbf(const QVariant& Env, const QVariant& Caption, const QVariant& Values, QVariant& Result);

QV_MASTER_DIALOGS(ht_company)
QV_MASTER_DIALOGS(ht_person)
QV_MASTER_DIALOGS(ht_product)
