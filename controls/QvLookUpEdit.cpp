/*
 * Keeps a lookup field's record key apart from the text it shows, and turns Enter, Space and "/"
 * into the window's lookup, clear and list-all requests. lastLookedUp_ holds the text at the last
 * lookup, at entry into the field, or as set by SetDisplayValue; KeyDown compares against it so
 * that Enter searches only on changed text. The key changes only through SetKeyValue, which
 * reports it, and through PutValue, which drops it unreported when the shown text becomes empty.
 * CheckEmpty and IsKeyChosen judge the field by the key alone.
 */
#include "controls/QvLookUpEdit.h"

#include "controls/xSPbPrc.h"
#include "core/records/variant.h"

#include <QScopedValueRollback>

TQvCustomDBlookUpEdit::TQvCustomDBlookUpEdit(QWidget* parent) : TQvCustomDBEdit(parent) {
    // Two 18-pixel buttons are added here. Only the first gets the hand cursor, and KeyDown clicks
    // it on Enter.
    for (int i = 0; i < 2; ++i)
        EditButtons()->Add()->set_Width(18);
    EditButtons()->GetItem(0)->set_Cursor(Qt::PointingHandCursor);
    AftLabel()->SetWidth(60);
    AftLabel()->SetPercent(true);
    AftLabel()->SetColor(QColor(0xB4, 0xB4, 0xB4)); // the active-border grey
    AftLabel()->SetVisible(true);
}

TQvCustomDBlookUpEdit::~TQvCustomDBlookUpEdit() = default;

void TQvCustomDBlookUpEdit::SetKeyValue(const QVariant& Value) {
    if (!IsValueChange(key_, Value)) return;
    key_ = Value;
    DoValueChanged(key_);
}

void TQvCustomDBlookUpEdit::SetDisplayValue(const QVariant& Value) {
    // lastLookedUp_ takes the same text the query code shows, so an Enter right after this finds
    // no change.
    lastLookedUp_ = VariantToText(Value);
    set_QueryCode(lastLookedUp_);
}

bool TQvCustomDBlookUpEdit::IsKeyChosen(const QVariant& key) {
    // Examples: 0 and "0" both give False, since both convert to the number 0. 42 gives True.
    // "ABC" does not convert and counts as chosen because its text is not empty.
    if (qv::isEmptyValue(key)) return false;
    bool number = false;
    const double d = key.toDouble(&number);
    if (number) return d != 0;
    // A key that is a text names a record when it is not empty.
    return !VariantToText(key).isEmpty();
}

bool TQvCustomDBlookUpEdit::CheckEmpty() {
    if (Empty() || IsKeyChosen(key_)) return true;
    ShowHintBox(this, EditLabelCaption() + xSPbPrc::SNotEmpty());
    setFocus(Qt::OtherFocusReason);
    setCursorPosition(int(text().size()));
    return false;
}

void TQvCustomDBlookUpEdit::KeyDown(int& key, Qt::KeyboardModifiers shift) {
    // The handlers below may close the window and destroy the edit, so the guarded pointer is
    // checked after each one before the edit is used again.
    QPointer<TQvCustomDBlookUpEdit> self(this);
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        const QString current = Text();
        const bool changed = current != lastLookedUp_;
        // The text is recorded before the handlers run, so a second Enter on the same text looks
        // nothing up.
        lastLookedUp_ = current;
        if (changed && !current.isEmpty() && EditButtons()->Count() > 0) {
            TEditButton* search = EditButtons()->GetItem(0);
            // The search button's handler runs only with EnterAttr on, and its handled result is
            // not used.
            if (enterAttr_ && search->OnClick()) {
                bool handled = false;
                search->OnClick()(this, handled);
            }
            if (self && onCallByEnter_) onCallByEnter_(this, QueryCode());
        }
        if (self) TQvCustomDBEdit::KeyDown(key, shift);
        return;
    }
    case Qt::Key_Space:
        if (onCallBySpace_) onCallBySpace_(this);
        if (!self) return;
        // After the window's handler, the query code, after-label, text and value are emptied.
        // When PutValue's text comes out empty, it also drops the key.
        set_QueryCode(QString());
        AftLabel()->SetText(QString());
        PutText(QString());
        PutValue(QVariant());
        TQvCustomDBEdit::KeyDown(key, shift);
        return;
    case Qt::Key_Backspace:
    case Qt::Key_Up:
    case Qt::Key_Down:
        TQvCustomDBEdit::KeyDown(key, shift);
        return;
    case Qt::Key_Slash:
        // "/" stands for the whole list only on an empty or wholly selected text. Inside a code it
        // is left alone, and the field's own key handling never sees it.
        if (Text().isEmpty() || SelLength() == int(Text().size())) {
            if (onCallByQueryAll_) onCallByQueryAll_(this);
            if (!self) return;
            set_QueryCode(QString());
            key = 0; // the "/" asked for the whole list; it is no part of a query code
        }
        return;
    default:
        // Only the keys above take part in the field's own key handling.
        return;
    }
}

void TQvCustomDBlookUpEdit::KeyPress(QChar& key) {
    TQvCustomDBEdit::KeyPress(key);
    // Enter and Space are emptied after the base class has seen them, since KeyDown has already
    // acted on both.
    if (key == QChar(13) || key == QChar(' ')) key = QChar();
}

void TQvCustomDBlookUpEdit::DoEnter() {
    TQvCustomDBEdit::DoEnter();
    // Entering the field counts as a lookup of the text already there.
    lastLookedUp_ = Text();
}

void TQvCustomDBlookUpEdit::PutText(const QString& text) {
    // A PutText reached again while one is still running is dropped.
    if (settingText_) return;
    QScopedValueRollback<bool> guard(settingText_, true);
    TQvCustomDBEdit::PutText(text);
}

void TQvCustomDBlookUpEdit::PutValue(const QVariant& value) {
    const QString text = VariantToText(value);
    if (text.isEmpty()) key_ = QVariant(); // no record any more; not reported
    PutText(text);
}
