// The windows of receivables and payables (ht_pactapar) and of what was
// received or paid (ht_pactfeeinc): opened from the contract window for the
// current contract or from the main window for every contract.
#pragma once

#include "sysmgmt/refdata/maintenance/listwindow.h"

ListWindowDesc pactaparWindowDesc();
ListWindowDesc pactfeeincWindowDesc();

class Tfrm_ht_pactapar_mtn : public TQvListWindow {
public:
    explicit Tfrm_ht_pactapar_mtn(QWidget* owner = nullptr) : TQvListWindow(owner, pactaparWindowDesc()) {}
};

class Tfrm_ht_pactfeeinc_mtn : public TQvListWindow {
public:
    explicit Tfrm_ht_pactfeeinc_mtn(QWidget* owner = nullptr)
        : TQvListWindow(owner, pactfeeincWindowDesc()) {}
};

// Makes the two windows known to the launcher, the receivable picker to the
// selection registry, and the receivable lookups to the lookup registry (the
// contract fee dialogs below reach them by the table name).
void RegisterArapWindows();
