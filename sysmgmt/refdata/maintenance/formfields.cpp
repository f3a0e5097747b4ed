/*
 * Carries out each field operation by casting the field's control to the class its kind names,
 * finds a form's fields by walking its widget tree, and holds small helpers for dictionary
 * categories, pick-list filling, field heights, button defaults and column lookup. The kind chosen
 * in collect decides which class every later static_cast assumes, so a FormField built by hand
 * must be given the kind that matches its control. The fields keep plain pointers to controls
 * owned by the form, and findFormFields can only find controls the form has already created.
 */
#include "sysmgmt/refdata/maintenance/formfields.h"

#include "controls/QvLookUpEdit.h"
#include "controls/QvMemoryCombo.h"
#include "controls/QvPublishedEdits.h"
#include "core/records/recordset.h"
#include "sysmgmt/refdata/entity/entity.h"
#include "sysmgmt/refdata/tables/ufo_datadic.h"

#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>

namespace qv {

FormField::FormField(QWidget* control, Kind kind, QString column)
    : control_(control), kind_(kind), column_(std::move(column)) {}

// The text before the first '_', e.g. "edt_hname" gives "edt"; for a name without '_' indexOf
// gives -1 and left(-1) returns the whole name.
QString FormField::Prefix() const {
    const QString name = control_->objectName();
    return name.left(name.indexOf(QLatin1Char('_')));
}

TQvMemoryEdit* FormField::PickListControl() const {
    return kind_ == PickList ? static_cast<TQvMemoryEdit*>(control_) : nullptr;
}

// Edit falls out of the switch and reads the data-aware edit's GetValue. A memo's empty text is
// turned into an invalid QVariant here, so an empty memo gives no bag entry.
QVariant FormField::Value() const {
    switch (kind_) {
    case PickList:
        return static_cast<TQvMemoryEdit*>(control_)->Value();
    case Lookup:
        return static_cast<TQvCustomDBlookUpEdit*>(control_)->GetKeyValue();
    case Memo: {
        const QString text = static_cast<TQvMemo*>(control_)->Text();
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    case Edit:
        break;
    }
    return static_cast<TQvCustomDBEdit*>(control_)->GetValue();
}

void FormField::SetValue(const QVariant& value) const {
    switch (kind_) {
    case PickList:
        static_cast<TQvMemoryEdit*>(control_)->set_Value(value);
        return;
    case Lookup:
        static_cast<TQvCustomDBlookUpEdit*>(control_)->SetKeyValue(value);
        return;
    case Memo:
        static_cast<TQvMemo*>(control_)->set_Value(value);
        return;
    case Edit:
        static_cast<TQvCustomDBEdit*>(control_)->SetValue(value);
        return;
    }
}

// Lookup shares the data-aware edit's ResetValue here, while Value and SetValue use the lookup
// class's key methods.
void FormField::Reset() const {
    switch (kind_) {
    case PickList:
        static_cast<TQvMemoryEdit*>(control_)->ClearText();
        return;
    case Memo:
        static_cast<TQvMemo*>(control_)->set_Value(QVariant());
        return;
    case Lookup:
    case Edit:
        static_cast<TQvCustomDBEdit*>(control_)->ResetValue();
        return;
    }
}

bool FormField::CheckEmpty() const {
    switch (kind_) {
    case PickList:
        return static_cast<TQvMemoryEdit*>(control_)->CheckEmpty();
    case Memo:
        return static_cast<TQvMemo*>(control_)->CheckEmpty();
    case Lookup:
    case Edit:
        break;
    }
    return static_cast<TQvCustomDBEdit*>(control_)->CheckEmpty();
}

// Reads the control's Empty flag, which is the permission to stay empty written by
// SetMayStayEmpty, not whether the control holds a value now.
bool FormField::MayStayEmpty() const {
    switch (kind_) {
    case PickList:
        return static_cast<TQvMemoryEdit*>(control_)->Empty();
    case Memo:
        return static_cast<TQvMemo*>(control_)->Empty();
    case Lookup:
    case Edit:
        break;
    }
    return static_cast<TQvCustomDBEdit*>(control_)->Empty();
}

void FormField::SetMayStayEmpty(bool optional) const {
    switch (kind_) {
    case PickList:
        static_cast<TQvMemoryEdit*>(control_)->set_Empty(optional);
        return;
    case Memo:
        static_cast<TQvMemo*>(control_)->set_Empty(optional);
        return;
    case Lookup:
    case Edit:
        static_cast<TQvCustomDBEdit*>(control_)->set_Empty(optional);
        return;
    }
}

namespace {

// The kind of a field control; false for anything else (buttons, labels, panels).
bool fieldKind(QWidget* w, FormField::Kind& kind) {
    // The memory edit and the lookup class are tested before TQvCustomDBEdit, so a control that
    // matches more than one of these classes gets the more specific kind.
    if (qobject_cast<TQvMemoryEdit*>(w)) kind = FormField::PickList;
    else if (qobject_cast<TQvCustomDBlookUpEdit*>(w)) kind = FormField::Lookup;
    else if (qobject_cast<TQvCustomDBEdit*>(w)) kind = FormField::Edit;
    else if (qobject_cast<TQvMemo*>(w)) kind = FormField::Memo;
    else return false;
    return true;
}

// Depth first over the direct children in child order. A recognised field is taken and not
// searched further, and any other widget (a panel, a group box) is searched, so fields inside
// containers are found in tree order.
void collect(QWidget* parent, QList<FormField>& out) {
    for (QObject* child : parent->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (!w) continue;
        FormField::Kind kind;
        const QString name = w->objectName();
        const int cut = name.indexOf(QLatin1Char('_'));
        // cut > 0 needs a nonempty prefix before the first '_'. The column is everything after it,
        // so "flt_credit_x" carries "credit_x", and "name" or "_x" gives no field.
        if (fieldKind(w, kind)) {
            // A field's inner parts are no fields of the form.
            if (cut > 0) out.append(FormField(w, kind, name.mid(cut + 1)));
            continue;
        }
        collect(w, out);
    }
}

} // namespace

QList<FormField> findFormFields(QWidget* form) {
    QList<FormField> out;
    collect(form, out);
    return out;
}

// Linear, case-insensitive search; when a column is listed twice, the first entry wins.
QString dictionaryCategory(const TableDesc& table, const QString& column) {
    for (const DictColumn& d : table.dictColumns)
        if (d.column.compare(column, Qt::CaseInsensitive) == 0) return d.category;
    return QString();
}

// The CanNew rule is set and the items are cleared before the read, so a failed read leaves an
// emptied list that still has its new-value rule. A null or rowless record set returns true with
// no items.
bool fillPickList(TQvMemoryEdit* pick, const QVariant& Env, const QString& category) {
    pick->set_CanNew(DictionaryCanNew(Env, category));
    pick->Items()->Clear();
    QVariant items;
    if (!GetDictionaryItems(Env, category, items)) return false;
    if (const RecordSetPtr rs = recordSetFrom(items); rs && rs->recordCount() != 0) {
        for (rs->first(); !rs->eof(); rs->next())
            pick->Items()->Add(rs->value(QStringLiteral("name")).toString().trimmed());
    }
    return true;
}

// Only Edit and Lookup fields are measured, e.g. edits of 21 and 23 px give every pick list a
// fixed 23 px. With no such field, height stays 0 and the pick lists keep their own size. Memos
// are neither measured nor changed.
void evenFieldHeights(const QList<FormField>& fields) {
    int height = 0;
    for (const FormField& f : fields)
        if (f.FieldKind() != FormField::PickList && f.FieldKind() != FormField::Memo)
            height = std::max(height, f.Control()->height());
    if (height == 0) return;
    for (const FormField& f : fields)
        if (f.FieldKind() == FormField::PickList) f.Control()->setFixedHeight(height);
}

void makeButtonsPlain(QDialog* dialog) {
    // findChildren searches recursively, so buttons inside nested panels lose their default role
    // too.
    for (QPushButton* b : dialog->findChildren<QPushButton*>()) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
}

bool pressFocusedButton(QDialog* dialog, QKeyEvent* e) {
    // Only Return and Enter count, whatever the modifiers. A disabled button or a focus that is
    // not a button leaves the key to the caller.
    if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter) return false;
    auto* button = qobject_cast<QPushButton*>(dialog->focusWidget());
    if (!button || !button->isEnabled()) return false;
    button->click();
    return true;
}

int indexOfField(const QList<FormField>& fields, const QString& column) {
    for (int i = 0; i < fields.size(); ++i)
        if (fields.at(i).Column().compare(column, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

} // namespace qv
