// The contact book's maintenance window: the list template with each
// operator's own contacts only. Every list it shows keeps the owner
// condition, and every add, saved edit and imported row is stamped with the
// logged-in operator as owner, whatever the dialog or the file held.
#pragma once

#include "sysmgmt/refdata/maintenance/listwindow.h"

#include <memory>

class Tfrm_sm_partaker_mtn : public TQvListWindow {
    Q_OBJECT
public:
    explicit Tfrm_sm_partaker_mtn(QWidget* owner = nullptr);

    static QString JobName() { return QStringLiteral("frm_sm_partaker_mtn"); }

    void Init() override;
    // The logged-in operator's rid as the global bag holds it.
    QVariant Owner() const;
};

// The contacts' lookup object: the owner is never picked, so it offers no lookup.
class Tufo_sm_partaker {
public:
    explicit Tufo_sm_partaker(const QString& server = QString());
    ~Tufo_sm_partaker();

private:
    std::unique_ptr<class Tcio_sm_opr> opr_;
};
