// The combined-query dialog of a table (Tfrm_X_gbf behind X_gbf): one field per
// searchable column, every one optional; OK hands back a bag with one entry
// per filled field, keyed by column name, which the caller turns into grid
// conditions. Columns present in the caller's values are shown with that
// value and locked. Each call creates, shows and frees a dialog of its own, so
// calls may nest.
//
// A table's dialog is its Designer form (fields named kind prefix + column,
// buttons btn_ok "&Y确认" and btn_cancel "&C取消") on this class. Enter in a
// field and Esc do not close it unless the dialog sets EscCancels.
#pragma once

#include "core/records/QvParameters.h"
#include "sysmgmt/refdata/maintenance/formfields.h"
#include "sysmgmt/refdata/maintenance/lookupfield.h"

#include <QDialog>
#include <functional>

class QPushButton;

namespace qv {
struct TableDesc;
}

class TQvQueryDialog : public QDialog {
    Q_OBJECT
public:
    TQvQueryDialog(QWidget* owner, const qv::TableDesc& table);
    ~TQvQueryDialog() override;

    // Set-up before the modal show: the three bags adopt copies of Env, Values
    // and the incoming Result; fields take the fixed values and their pick
    // lists; every field becomes optional and offers no default on entry.
    // False (its error shown) when a fixed value of a lookup field is no key:
    // the dialog is then not shown.
    virtual bool Init(const QVariant& Env, const QVariant& Values, const QVariant& Result);
    // Gives the lookup field of a column its operations (from CreateHelpers);
    // a query field takes no default row.
    void BindLookup(const QString& column, qv::LookupOps ops);

    // 1 OK, 2 cancelled.
    int Ret = 2;
    TQvParameters EnvParams;
    TQvParameters FixedParams;
    TQvParameters RetParams;

    // Esc closes the dialog as 取消 (off for the master-data dialogs).
    bool EscCancels = false;

    const QList<qv::FormField>& Fields() const { return fields_; }
    QPushButton* OkButton() const { return btnOk_; }
    QPushButton* CancelButton() const { return btnCancel_; }

    // 确认: the focus first leaves the field being edited, then the result bag
    // holds the fields that have a value, in field order.
    void btn_okClick();
    void btn_cancelClick();

protected:
    void BindForm();
    // Builds what the table's dialog needs beyond its fields (lookup fields).
    virtual void CreateHelpers() {}
    // One field's initialiser: the pick list's dictionary rule, then the
    // fixed-value rule; the contract dialogs add their lookup fields' rules.
    virtual void InitField(const qv::FormField& field);

    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    const qv::TableDesc& table_;
    QList<qv::FormField> fields_;
    QPushButton* btnOk_ = nullptr;
    QPushButton* btnCancel_ = nullptr;
};

// The entry of a table's query dialog: a new dialog of the table's class with
// Caption's text as its title; 1 after OK with Result a detached copy of the
// entered values, 2 otherwise with Result as the caller passed it.
int RunQueryDialog(TQvQueryDialog& dialog, const QVariant& Env, const QVariant& Caption, const QVariant& Values,
                   QVariant& Result);

template <class Dialog>
int RunQueryDialog(const QVariant& Env, const QVariant& Caption, const QVariant& Values, QVariant& Result) {
    Dialog dialog(nullptr);
    return RunQueryDialog(dialog, Env, Caption, Values, Result);
}
