// The maintenance windows of the master tables: each is its description on
// the list-window template.
#pragma once

#include "sysmgmt/refdata/listwindow.h"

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
