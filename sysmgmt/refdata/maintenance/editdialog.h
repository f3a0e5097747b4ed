// The add/edit dialog of a table (Tfrm_X_gaf): one modal dialog that a list
// window keeps for its whole life and shows for every add and every change.
// The dialog owns no saving logic: it shows one field per editable column of
// its form, fills the pick lists from the data dictionary, shows the columns
// its owner fixes locked, offers the most used dictionary value when an empty
// pick list is entered, and hands its show and its 确认 to the owner's
// callbacks. The owner reads the fields into a bag, checks them, saves and
// decides whether the dialog closes, through the helpers below, which move
// values between fields, bags and grid rows by column name.
//
// A table's dialog is its Designer form (fields named kind prefix + column,
// labels, lengths and required flags set in the form, buttons btn_Ok and
// btn_Cancel) on this class, given the table's descriptor.
#pragma once

#include "core/records/QvParameters.h"
#include "sysmgmt/refdata/maintenance/formfields.h"
#include "sysmgmt/refdata/maintenance/lookupfield.h"

#include <QDialog>
#include <QStringList>
#include <functional>

class QPushButton;
class TDBGridQvData;

namespace qv {
struct TableDesc;
}

class TQvEditDialog : public QDialog {
    Q_OBJECT
public:
    using Callback = std::function<void(QObject* Sender)>;

    TQvEditDialog(QWidget* owner, const qv::TableDesc& table);
    ~TQvEditDialog() override;

    // ---- set-up by the owner, once, in this order ----
    void SetGlobalParams(const QVariant& Env);
    void SetFixedParams(const QVariant& Values);
    // Builds what the table's dialog needs beyond its fields (the contract
    // dialogs' lookups); the master dialogs need nothing.
    virtual void CreateHelpers() {}
    // Every field's initialiser, in field order: the dictionary rule of a pick
    // list, then the fixed-value rule; a lookup field's own set-up.
    void InitFields();
    // Gives the lookup field of a column its three operations (from
    // CreateHelpers); entering it without a key takes the default row.
    void BindLookup(const QString& column, qv::LookupOps ops);

    // A detached copy of the global bag.
    void GetGlobalParams(QVariant& Env) const { Env = EnvParams.GetData(); }

    // Set by the owner before every show.
    Callback OnShowCallback;
    Callback OnOkCallback;

    // ---- what the owner uses between shows ----
    const QList<qv::FormField>& Fields() const { return fields_; }
    // The field of a column, null when the form has none.
    const qv::FormField* Field(const QString& column) const;
    // Whether the owner fixed the column (its field shows that value, locked).
    bool IsFixed(const QString& column) const;
    // Each field's empty check in field order, stopping at the first failure;
    // a lookup field's typed text is settled first (qv::LookupField::SettleTyped).
    bool ChkEditNotNull();
    // The bag := the fields' values by column name. An empty field gives no
    // entry; for an update it gives the empty text, so the column is emptied,
    // unless it is still as it was filled from a row that held Null there:
    // then the update leaves the column as it is.
    void FieldsToBag(TQvParameters& bag, bool forUpdate) const;
    // What an add and an edit send; a table's dialog adds its own entries.
    virtual void InsertBag(TQvParameters& bag) { FieldsToBag(bag, false); }
    virtual void UpdateBag(TQvParameters& bag) { FieldsToBag(bag, true); }
    // Every field the owner did not fix takes the row's value of the grid
    // field "<table>_" + column after a reset, or is only reset when `row` is
    // empty (no data row is current).
    virtual void RowToFields(const std::function<QVariant(const QString& gridField)>& row);
    // The grid's value of a field of its current row as RowToFields takes it:
    // GetFieldValue, but Null for an amount the row holds none of, which the
    // grid gives as 0: shown and written back, that 0 would replace the empty
    // amount the operator did not touch.
    static QVariant RowValue(TDBGridQvData& grid, const QString& gridField);
    // What a table's dialog adds once its fields were reset or filled from a row.
    virtual void FieldsFilled() {}
    // Adds to an update's bag the values the fields were last filled from
    // (qv::kAsReadEntry), so that the update is refused when someone changed
    // the row since; nothing when they were only reset.
    void AddAsRead(TQvParameters& bag) const;
    // Focuses the first enabled field that can take the focus; only while the
    // dialog is showing.
    void SetFocusToFirstEdit();
    // The columns the focus rule chooses from, in that order; empty: every
    // field in form order.
    QStringList FocusColumns;

    QPushButton* OkButton() const { return btnOk_; }
    QPushButton* CancelButton() const { return btnCancel_; }
    const qv::TableDesc& Table() const { return table_; }
    // The dictionary category of a column, empty when it has none.
    QString CategoryOf(const QString& column) const;

    TQvParameters EnvParams;
    TQvParameters FixedParams;

protected:
    // Finds the fields and buttons of the form; the table's class calls it
    // once its form is set up.
    void BindForm();
    // One field's initialiser; the contract dialogs add their lookup fields' rules.
    virtual void InitField(const qv::FormField& field);
    // Entering an empty pick list offers the most used value of its category.
    virtual void PickListEntered(const qv::FormField& field);

    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

public:
    // 退出, Esc and the close box: the focus first leaves the field being
    // edited (its exit checks run), then the dialog closes whatever they did.
    void reject() override;

private:
    void applyFixedValue(const qv::FormField& field);
    void fillPickList(const qv::FormField& field);

    const qv::TableDesc& table_;
    QList<qv::FormField> fields_;
    // The row's values the fields were last filled from, by column.
    QList<QPair<QString, QVariant>> asRead_;
    QPushButton* btnOk_ = nullptr;
    QPushButton* btnCancel_ = nullptr;
};
