#include "sysmgmt/refdata/maintenance/editdialog.h"

#include "controls/ClassCtrls.h"
#include "controls/QvFloatEdit.h"
#include "controls/QvLookUpEdit.h"
#include "controls/QvMemoryCombo.h"
#include "core/records/recordset.h"
#include "core/records/variant.h"
#include "core/sql/dbguard.h"
#include "core/utl_public.h"
#include "grid/dbgridqvdata.h"
#include "sysmgmt/refdata/entity/entity.h"
#include "sysmgmt/refdata/tables/ufo_datadic.h"

#include <QPushButton>

namespace {
// What a field gave as its value right after it was filled from a row, kept
// on its control: a field that still gives it was not changed, and writes
// back the value read (an amount shown rounded writes what is stored, not
// what is shown).
const char* const kFilledValue = "qvFilledValue";
} // namespace

TQvEditDialog::TQvEditDialog(QWidget* owner, const qv::TableDesc& table)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      table_(table) {}

TQvEditDialog::~TQvEditDialog() = default;

void TQvEditDialog::BindForm() {
    // The form's size is the dialog's: it cannot be resized.
    setFixedSize(size());
    fields_ = qv::findFormFields(this);
    qv::evenFieldHeights(fields_);
    btnOk_ = findChild<QPushButton*>(QStringLiteral("btn_Ok"));
    btnCancel_ = findChild<QPushButton*>(QStringLiteral("btn_Cancel"));
    if (btnOk_)
        connect(btnOk_, &QPushButton::clicked, this, [this] {
            if (OnOkCallback) OnOkCallback(btnOk_);
        });
    if (btnCancel_) connect(btnCancel_, &QPushButton::clicked, this, &TQvEditDialog::reject);
    qv::makeButtonsPlain(this);
    for (const qv::FormField& f : fields_) {
        // A number field offers its calculator on the button at its right.
        if (auto* number = qobject_cast<TQvCustomDBFloatEdit*>(f.Control())) {
            number->EditButton()->set_Visible(true);
            // An amount is typed and kept to the four decimals the program holds.
            const qv::ColumnDesc* column = table_.findColumn(f.Column());
            if (column && column->kind == qv::ColumnKind::Money) number->set_DecimalPlaces(4);
        }
        if (TQvMemoryEdit* pick = f.PickListControl())
            pick->setOnEnter([this, f](QObject*) { PickListEntered(f); });
    }
}

void TQvEditDialog::SetGlobalParams(const QVariant& Env) {
    EnvParams.SetData(Env);
}

void TQvEditDialog::SetFixedParams(const QVariant& Values) {
    FixedParams.SetData(Values);
}

void TQvEditDialog::InitFields() {
    for (const qv::FormField& f : fields_)
        InitField(f);
}

void TQvEditDialog::BindLookup(const QString& column, qv::LookupOps ops) {
    const qv::FormField* f = Field(column);
    if (!f || f->FieldKind() != qv::FormField::Lookup) return;
    new qv::LookupField(static_cast<TQvCustomDBlookUpEdit*>(f->Control()), std::move(ops), [this] {
        QVariant env;
        GetGlobalParams(env);
        return env;
    }, true);
}

void TQvEditDialog::InitField(const qv::FormField& field) {
    if (qv::LookupField* lookup = qv::LookupField::Of(field.Control())) {
        try {
            lookup->Init(FixedParams.GetParam(field.Column()));
        } catch (const std::exception& e) {
            qv::showFailure(e);
        }
        return;
    }
    if (field.FieldKind() == qv::FormField::PickList) {
        fillPickList(field);
        return;
    }
    applyFixedValue(field);
}

void TQvEditDialog::fillPickList(const qv::FormField& field) {
    QVariant env;
    GetGlobalParams(env);
    // A failed read leaves the list empty and the field free.
    if (qv::fillPickList(field.PickListControl(), env, CategoryOf(field.Column()))) applyFixedValue(field);
}

void TQvEditDialog::applyFixedValue(const qv::FormField& field) {
    const QVariant value = FixedParams.GetParam(field.Column());
    if (!value.isValid()) return;
    field.SetValue(value);
    field.Control()->setEnabled(false);
}

void TQvEditDialog::PickListEntered(const qv::FormField& field) {
    TQvMemoryEdit* pick = field.PickListControl();
    if (pick->HasText()) return;
    QVariant env, value;
    GetGlobalParams(env);
    GetDictionaryDefault(env, CategoryOf(field.Column()), value);
    // Typing replaces the offered value; Esc in its open list takes it back.
    pick->OfferValue(value);
}

QString TQvEditDialog::CategoryOf(const QString& column) const {
    return qv::dictionaryCategory(table_, column);
}

const qv::FormField* TQvEditDialog::Field(const QString& column) const {
    const int i = qv::indexOfField(fields_, column);
    return i < 0 ? nullptr : &fields_.at(i);
}

bool TQvEditDialog::IsFixed(const QString& column) const {
    return FixedParams.GetParam(column).isValid();
}

bool TQvEditDialog::ChkEditNotNull() {
    // A lookup's typed text is taken or refused before its check: a row the
    // text names is what the field then holds.
    for (const qv::FormField& f : fields_)
        if (!qv::LookupField::Settle(f.Control()) || !f.CheckEmpty()) return false;
    return true;
}

void TQvEditDialog::FieldsToBag(TQvParameters& bag, bool forUpdate) const {
    bag.Clear();
    for (const qv::FormField& f : fields_) {
        QVariant value = f.Value();
        const QVariant filled = f.Control()->property(kFilledValue);
        const QVariant* read = nullptr;
        for (const auto& [column, v] : asRead_)
            if (column == f.Column()) read = &v;
        if (read && filled == value) {
            if (filled.isValid() && !qv::isEmptyValue(*read)) {
                value = *read;
            } else if (!filled.isValid() && qv::isEmptyValue(*read) && forUpdate) {
                // Empty as the row was (Null): left out of the update. As
                // the empty text it would store the column's empty value
                // (an amount 0.0000) in place of what the operator did not
                // touch. The update still compares it with the row (AddAsRead).
                continue;
            }
        }
        bag.SetParam(f.Column(), value);
        if (forUpdate && !bag.GetParam(f.Column()).isValid()) bag.SetParam(f.Column(), QString(QLatin1String("")));
    }
}

void TQvEditDialog::RowToFields(const std::function<QVariant(const QString& gridField)>& row) {
    const QString prefix = table_.table + QLatin1Char('_');
    asRead_.clear();
    for (const qv::FormField& f : fields_) {
        f.Control()->setProperty(kFilledValue, QVariant());
        if (IsFixed(f.Column())) continue;
        f.Reset();
        if (!row) continue;
        const QVariant value = row(prefix + f.Column());
        asRead_.append({f.Column(), value});
        f.SetValue(value);
        f.Control()->setProperty(kFilledValue, f.Value());
    }
    FieldsFilled();
}

QVariant TQvEditDialog::RowValue(TDBGridQvData& grid, const QString& gridField) {
    QVariant value = grid.GetFieldValue(gridField);
    if (value.metaType() != QMetaType::fromType<qv::Currency>()) return value;
    const qv::RecordSetPtr rows = grid.GetRecordset();
    const int f = rows ? rows->fieldIndex(gridField) : -1;
    if (f >= 0 && !rows->isEmpty() && qv::isEmptyValue(rows->value(f))) return qv::Null();
    return value;
}

void TQvEditDialog::AddAsRead(TQvParameters& bag) const {
    if (!asRead_.isEmpty()) bag.SetParam(QLatin1String(qv::kAsReadEntry), qv::packAsRead(asRead_));
}

void TQvEditDialog::SetFocusToFirstEdit() {
    if (!isVisible()) return;
    QList<QWidget*> candidates;
    if (FocusColumns.isEmpty())
        for (const qv::FormField& f : fields_)
            candidates << f.Control();
    for (const QString& column : FocusColumns)
        if (const qv::FormField* f = Field(column)) candidates << f->Control();
    for (QWidget* w : candidates) {
        if (w->isEnabled() && w->isVisible() && w->focusPolicy() != Qt::NoFocus) {
            w->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

void TQvEditDialog::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (OnShowCallback) OnShowCallback(this);
}

void TQvEditDialog::keyPressEvent(QKeyEvent* e) {
    if (!qv::pressFocusedButton(this, e)) QDialog::keyPressEvent(e);
}

void TQvEditDialog::reject() {
    if (btnCancel_ && isVisible()) btnCancel_->setFocus(Qt::OtherFocusReason);
    QDialog::reject();
}
