// The maintenance windows of the master tables: each is its description on
// the list-window template.
#pragma once

#include "sysmgmt/refdata/maintenance/listwindow.h"
#include "sysmgmt/refdata/maintenance/selectdialog.h"

// The selection dialogs: 1 when a row was confirmed (Result {"rid"}), 2 when cancelled.
// The counterparty dialog hides closed counterparties, and with a "comptype"
// in Params lists only that kind.
int ht_company_sel(const QVariant& Env, const QString& SearchText, const QVariant& Params, QVariant& Result);
int ht_person_sel(const QVariant& Env, const QString& SearchText, const QVariant& Params, QVariant& Result);
int ht_product_sel(const QVariant& Env, const QString& SearchText, const QVariant& Params, QVariant& Result);
SelectDialogDesc masterSelectDesc(const QString& table);

// Makes the three windows known to the launcher and the three selection
// dialogs to the lookups; the executable calls it once at start.
void RegisterMasterWindows();

// The description of a master table's window ("ht_company", "ht_person", "ht_product").
ListWindowDesc masterWindowDesc(const QString& table);

#define QV_MASTER_WINDOW(t)                                                                                  \
    class Tfrm_##t##_mtn : public TQvListWindow {                                                            \
    public:                                                                                                  \
        explicit Tfrm_##t##_mtn(QWidget* owner = nullptr)                                                    \
            : TQvListWindow(owner, masterWindowDesc(QStringLiteral(#t))) {}                                  \
    };

QV_MASTER_WINDOW(ht_company)
QV_MASTER_WINDOW(ht_person)
QV_MASTER_WINDOW(ht_product)
