// The fields of a dialog form, found by name: a field is an edit control
// whose object name is a kind prefix, "_" and the column it carries
// ("edt_hname", "prp_comptype", "flt_credit", "dat_signdate", "lkp_saler").
// The column is the text after the first "_", whatever the prefix, so a new
// kind of control needs no more than its own settings in the form. Fields
// keep the order in which the form declares them, which the forms keep equal
// to the table's column order.
#pragma once

#include <QList>
#include <QString>
#include <QVariant>

class QDialog;
class QKeyEvent;
class QPushButton;
class QWidget;
class TQvMemoryEdit;
class TQvParameters;

namespace qv {

struct TableDesc;

class FormField {
public:
    enum Kind {
        Edit,     // a data-aware edit: text, number, date, glossary, sequence number, code
        PickList, // a dictionary pick list (TQvMemoryEdit)
        Lookup,   // a reference to another table's row: its value is the key
        Memo,     // a multi-line text
    };

    FormField(QWidget* control, Kind kind, QString column);

    QWidget* Control() const { return control_; }
    Kind FieldKind() const { return kind_; }
    const QString& Column() const { return column_; }
    QString Prefix() const;
    // The pick list, or null for the other kinds.
    TQvMemoryEdit* PickListControl() const;

    // The value as the bag takes it: unassigned when the field is empty.
    QVariant Value() const;
    void SetValue(const QVariant& value) const;
    // Back to the field's default (an edit's _DefaultValue, an empty pick list).
    void Reset() const;
    // The field's own empty check (a box and the focus back on failure).
    bool CheckEmpty() const;
    bool MayStayEmpty() const;
    void SetMayStayEmpty(bool optional) const;

private:
    QWidget* control_;
    Kind kind_;
    QString column_;
};

// The fields under a form widget, in declaration order.
QList<FormField> findFormFields(QWidget* form);

// Index of the field of a column (letter case ignored), -1 when none.
int indexOfField(const QList<FormField>& fields, const QString& column);

// The data-dictionary category of a table's column, empty when it has none.
QString dictionaryCategory(const TableDesc& table, const QString& column);

// A pick list's dictionary rule: whether it accepts unlisted values, then its
// items, most used first. False when the read failed (its text shown): the
// list then stays empty.
bool fillPickList(TQvMemoryEdit* pick, const QVariant& Env, const QString& category);

// Pick lists take the height the edits fit to their font, so the rows of a
// form line up.
void evenFieldHeights(const QList<FormField>& fields);

// The dialog's buttons answer Enter only while they have the focus: none is
// a default button, so Enter in a field moves on to the next field.
void makeButtonsPlain(QDialog* dialog);
// Enter on a focused button presses it; true when the key was used.
bool pressFocusedButton(QDialog* dialog, QKeyEvent* e);

} // namespace qv
