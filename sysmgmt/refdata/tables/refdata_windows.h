// The reference-data windows of the 系统设置 menu. Five stand on the list
// window template, each its description with what differs written in its
// class: postal codes, dictionary values, sequences, parameters and the
// options of the system controls. The glossary window and the control
// window are of their own design (sm_glossary_desc_mtn_frm.h,
// sm_sysctrl_mtn_frm.h).
#pragma once

#include "sysmgmt/refdata/maintenance/listwindow.h"

// The executable calls it once at start.
void RegisterRefdataWindows();

// The description of a reference table's window ("sm_post", "sm_datadic_desc",
// "sm_seqno", "sm_parameter", "sm_sysctrl_desc").
ListWindowDesc refdataWindowDesc(const QString& table);

class Tfrm_sm_post_mtn : public TQvListWindow {
public:
    explicit Tfrm_sm_post_mtn(QWidget* owner = nullptr);
};

class Tfrm_sm_datadic_desc_mtn : public TQvListWindow {
public:
    explicit Tfrm_sm_datadic_desc_mtn(QWidget* owner = nullptr);
};

// Only the prefix of a sequence changes here, limited to the row's prefix
// length, and never to a prefix some sequence has.
class Tfrm_sm_seqno_mtn : public TQvListWindow {
public:
    explicit Tfrm_sm_seqno_mtn(QWidget* owner = nullptr);
    void btn_updateClick(QObject* Sender) override;
    void DoUpdate(QObject* Sender) override;
};

class Tfrm_sm_parameter_mtn : public TQvListWindow {
public:
    explicit Tfrm_sm_parameter_mtn(QWidget* owner = nullptr);
};

// An option saved with 缺省 filled becomes its control's only default.
class Tfrm_sm_sysctrl_desc_mtn : public TQvListWindow {
public:
    explicit Tfrm_sm_sysctrl_desc_mtn(QWidget* owner = nullptr);
    void DoInsert(QObject* Sender) override;
    void DoUpdate(QObject* Sender) override;

private:
    void makeDefault();
};
