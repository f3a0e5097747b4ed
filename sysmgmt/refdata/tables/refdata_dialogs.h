// The add/edit and combined-query dialogs of the reference tables: each is its
// Designer form on the dialog templates, with the table's descriptor; only the
// focus rule and Esc differ between them.
#pragma once

#include "sysmgmt/refdata/maintenance/editdialog.h"
#include "sysmgmt/refdata/maintenance/querydialog.h"

#include <memory>

// For table t, forward-declares the Designer form class Ui::frm_t_gaf and declares the add/edit
// dialog Tfrm_t_gaf, which owns the form through a unique_ptr. The form class stays incomplete in
// this header, so the destructor is only declared here. It must be defined where the generated ui
// header is included, which QV_REFDATA_EDIT_DIALOG_IMPL does.
#define QV_REFDATA_EDIT_DIALOG(t)                                                                            \
    namespace Ui {                                                                                           \
    class frm_##t##_gaf;                                                                                     \
    }                                                                                                        \
    class Tfrm_##t##_gaf : public TQvEditDialog {                                                            \
    public:                                                                                                  \
        explicit Tfrm_##t##_gaf(QWidget* owner);                                                             \
        ~Tfrm_##t##_gaf() override;                                                                          \
                                                                                                             \
    private:                                                                                                 \
        std::unique_ptr<Ui::frm_##t##_gaf> ui_;                                                              \
    };

// The same for the query dialog Tfrm_t_gbf, plus the free function t_gbf, whose address a list
// window description takes as its query (refdataWindowDesc sets sm_post_gbf, for one). Each
// declaration needs the matching QV_REFDATA_QUERY_DIALOG_IMPL in refdata_dialogs.cpp, or linking
// fails.
#define QV_REFDATA_QUERY_DIALOG(t)                                                                           \
    namespace Ui {                                                                                           \
    class frm_##t##_gbf;                                                                                     \
    }                                                                                                        \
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

// Of the five tables, sm_seqno alone has no query dialog, and its list window sets none. A table
// added here needs the same expansions in refdata_dialogs.cpp.
QV_REFDATA_EDIT_DIALOG(sm_post)
QV_REFDATA_QUERY_DIALOG(sm_post)
QV_REFDATA_EDIT_DIALOG(sm_datadic_desc)
QV_REFDATA_QUERY_DIALOG(sm_datadic_desc)
QV_REFDATA_EDIT_DIALOG(sm_seqno)
QV_REFDATA_EDIT_DIALOG(sm_parameter)
QV_REFDATA_QUERY_DIALOG(sm_parameter)
QV_REFDATA_EDIT_DIALOG(sm_sysctrl_desc)
QV_REFDATA_QUERY_DIALOG(sm_sysctrl_desc)
