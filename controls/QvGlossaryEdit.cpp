/*
 * Implements the glossary edit: the merge of ticked phrases into its comma text, the glossary kept
 * both in entries_ and in a picker created on first use, and the value handling. glossValue_ is
 * the value: PutValue sets it from the field, Change copies typed text into it unless settingText_
 * marks a write made by the code, and PostTextToLink sends it to the data link. Opening shows
 * glossValue_ on the picker; closing with accept merges the ticked phrases into the text through
 * PutValue. The new-item button is taken as item 0 of EditButtons.
 */
#include "controls/QvGlossaryEdit.h"

#include "controls/QvGsy.h"
#include "controls/xSPbPrc.h"
#include "core/records/variant.h"

#include <QScopedValueRollback>
#include <QWheelEvent>

// ---- phrase texts -------------------------------------------------------------------------

namespace GlossaryText {

// Example with current "A,x,B", ticked "B,C" and glossary A, B, C: C is appended to give A,x,B,C,
// then A is dropped as an unticked glossary phrase, giving "x,B,C".
QString Merge(const QString& current, const QString& ticked, const QStringList& glossary) {
    const QStringList t = CommaTextSplit(ticked);
    // A blank text takes the ticked phrases as they are, in the picker's order.
    if (current.trimmed().isEmpty()) return CommaTextJoin(t);
    QStringList c = CommaTextSplit(current);
    for (const QString& p : t)
        if (!c.contains(p)) c.append(p);
    for (const QString& e : glossary)
        if (c.contains(e) && !t.contains(e)) c.removeOne(e);
    return CommaTextJoin(c);
}

} // namespace GlossaryText

// ---- TQvCustomGlossaryEdit ------------------------------------------------------------------

TQvCustomGlossaryEdit::TQvCustomGlossaryEdit(QWidget* parent) : TQvCustomDBEdit(parent) {
    InstallMainButton(MakeMainButton());
    EditButton()->set_Style(ebsGlyph);
    EditButton()->set_GlyphKind(gkGloss);
    TVisibleEditButton* add = EditButtons()->Add();
    add->set_Style(ebsGlyph);
    add->set_GlyphKind(gkFile);
    add->set_ShortCut(QKeySequence(Qt::Key_Insert));
    // Loads the field's value through PutValue and clears the modified flag, so a new edit starts
    // unmodified.
    ShowLinkedValue();
}

TQvCustomGlossaryEdit::~TQvCustomGlossaryEdit() {
    onNewItems_ = nullptr;
    OnCloseUp = nullptr;
    OnDropDown = nullptr;
}

TEditButton* TQvCustomGlossaryEdit::MakeMainButton() {
    return new TVisibleEditButton(this, this);
}

TPopupGlossary* TQvCustomGlossaryEdit::Picker() {
    // The picker stays hidden until OpenDropDown; if it has been destroyed, the QPointer reads
    // null and a new one is made.
    if (!picker_) {
        picker_ = new TPopupGlossary(this);
        picker_->hide();
    }
    return picker_;
}

bool TQvCustomGlossaryEdit::AddItem(const QString& Text, const QString& Code) {
    const QString phrase = Text.trimmed();
    // The check is case-sensitive on the trimmed phrase; a duplicate returns false and leaves the
    // picker alone.
    if (entries_.contains(phrase)) return false;
    entries_.append(phrase);
    Picker()->AddItem(phrase, Code);
    // Only when writable and the link's Edit() succeeds, the picker's ticked phrases replace the
    // whole text.
    if (!ReadOnly() && DataLink()->Edit()) {
        SetValue(Picker()->GetValue());
        if (hasFocus()) selectAll();
    }
    return true;
}

void TQvCustomGlossaryEdit::ClearItems() {
    entries_.clear();
    Picker()->Clear();
    if (!ReadOnly() && DataLink()->Edit()) {
        SetValue(QVariant());
        if (hasFocus()) selectAll();
    }
}

bool TQvCustomGlossaryEdit::NewButtonEnable() const {
    return EditButtons()->GetItem(0)->Enable();
}
void TQvCustomGlossaryEdit::set_NewButtonEnable(bool v) {
    EditButtons()->GetItem(0)->set_Enable(v);
}
bool TQvCustomGlossaryEdit::NewButtonVisible() const {
    return EditButtons()->GetItem(0)->Visible();
}
void TQvCustomGlossaryEdit::set_NewButtonVisible(bool v) {
    EditButtons()->GetItem(0)->set_Visible(v);
}
QString TQvCustomGlossaryEdit::NewButtonHelpStr() const {
    return EditButtons()->GetItem(0)->Hint();
}
void TQvCustomGlossaryEdit::set_NewButtonHelpStr(const QString& hint) {
    EditButtons()->GetItem(0)->set_Hint(hint);
}

// ---- value ------------------------------------------------------------------------------------

void TQvCustomGlossaryEdit::PutText(const QString& text) {
    // Stops re-entry, and tells Change not to overwrite glossValue_ while the code itself sets the
    // text.
    if (settingText_) return;
    QScopedValueRollback<bool> guard(settingText_, true);
    TQvCustomDBEdit::PutText(text);
}

void TQvCustomGlossaryEdit::PutValue(const QVariant& value) {
    // A value that is neither empty, a string-convertible value nor a Currency is refused with
    // EDBDateTimeError.
    if (!qv::isEmptyValue(value) && !value.canConvert<QString>() &&
        value.metaType() != QMetaType::fromType<qv::Currency>())
        throw EDBDateTimeError(xSPbPrc::SInvalidDateTime());
    const QString text = VariantToText(value);
    // An empty text is stored as unassigned, so posting it writes unassigned to the field.
    glossValue_ = text.isEmpty() ? QVariant() : QVariant(text);
    PutText(text);
}

void TQvCustomGlossaryEdit::PostTextToLink() {
    DataLink()->SetValue(glossValue_);
}

void TQvCustomGlossaryEdit::ShowLinkedValue() {
    PutValue(DataLink()->IndependentValue());
    setModified(false);
}

void TQvCustomGlossaryEdit::Change() {
    TQvCustomDBEdit::Change();
    if (!settingText_) glossValue_ = QVariant(Text());
}

void TQvCustomGlossaryEdit::rereadText() {
    // SetWindowText rewrites the text, so the selection, or else the cursor position, is saved
    // here and restored afterwards.
    const int pos = cursorPosition();
    const int start = selectionStart(), length = int(selectedText().size());
    {
        QScopedValueRollback<bool> guard(settingText_, true);
        SetWindowText(Text());
    }
    glossValue_ = QVariant(Text());
    if (length > 0)
        setSelection(start, length);
    else
        setCursorPosition(pos);
}

void TQvCustomGlossaryEdit::ExitChecks() {
    // Guards against the base checks leading back here.
    if (validating_) return;
    QScopedValueRollback<bool> guard(validating_, true);
    TQvCustomDBEdit::ExitChecks();
    rereadText();
}

void TQvCustomGlossaryEdit::KeyDown(int& key, Qt::KeyboardModifiers shift) {
    const bool arrow = (key == Qt::Key_Up || key == Qt::Key_Down) && !(shift & Qt::ShiftModifier);
    // Up or Down without Shift goes first to the OnKeyDown handlers; a handler that zeroes key
    // consumes it, and neither rereadText nor the base runs.
    if (arrow && !ReadOnly() && DataLink()->Edit()) {
        RaiseOnKeyDown(key, shift);
        if (key != 0) rereadText();
    }
    if (key != 0) TQvCustomDBEdit::KeyDown(key, shift);
}

void TQvCustomGlossaryEdit::wheelEvent(QWheelEvent* e) {
    // An unshifted wheel over a writable edit is swallowed; Shift or read-only passes it to the
    // base.
    if (!(e->modifiers() & Qt::ShiftModifier) && !ReadOnly()) {
        e->accept();
        return;
    }
    TQvCustomDBEdit::wheelEvent(e);
}

// ---- buttons and the picker ---------------------------------------------------------------------

void TQvCustomGlossaryEdit::ButtonClicked(TEditButtonControl* control) {
    // The new-item handler may destroy the edit, so the base is called only while it still exists.
    QPointer<TQvCustomGlossaryEdit> self(this);
    if (ButtonOf(control) == EditButtons()->GetItem(0) && onNewItems_) onNewItems_(control);
    if (self) TQvCustomDBEdit::ButtonClicked(control);
}

void TQvCustomGlossaryEdit::PressDropButton(bool down) {
    // With an up-down main button, a press only rereads the text.
    if (EditButton()->Style() == ebsUpDown) {
        if (!ReadOnly() && DataLink()->Edit()) rereadText();
        return;
    }
    TQvCustomDBEdit::PressDropButton(down);
}

void TQvCustomGlossaryEdit::OpenDropDown() {
    TQvCustomDBEdit::OpenDropDown();
    if (open_) return;
    if (OnDropDown) OnDropDown(this);
    TPopupGlossary* picker = Picker();
    picker->SetValue(glossValue_);
    picker->SetFlat(Flat());
    picker->move(PlaceDropDown(picker, isRightToLeft() ? 1 : 0));
    open_ = true;
    SetDroppedDown(true);
    picker->show();
    setSelection(cursorPosition(), 0);
}

void TQvCustomGlossaryEdit::CloseDropDown(bool accept) {
    if (!open_) {
        TQvCustomDBEdit::CloseDropDown(accept);
        return;
    }
    open_ = false;
    if (TEditButtonControl* c = MainButtonControl()) c->CancelMode();
    picker_->hide();
    IgnoreNextPress(MainButtonControl());
    if (!hasFocus() && isVisible()) setFocus(Qt::PopupFocusReason);
    if (accept && !ReadOnly() && DataLink()->Edit()) {
        const QString ticked = VariantToText(picker_->GetValue());
        // A refused merged value shows as a hint instead of escaping, so the close still resets
        // the dropped-down state and raises OnCloseUp.
        try {
            PutValue(GlossaryText::Merge(Text(), ticked, entries_));
        } catch (const std::exception& e) {
            ShowHintBox(this, ExceptionText(e));
        }
        if (hasFocus()) selectAll();
    }
    SetDroppedDown(false);
    TQvCustomDBEdit::CloseDropDown(accept);
    if (OnCloseUp) OnCloseUp(this, accept);
}
