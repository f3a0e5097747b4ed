/*
 * Adds input rules and memo behaviour to the program's edit controls. TQvEdit filters typed
 * characters by its format type before the base edit sees them. On exit it checks an integer
 * format, returning focus and throwing EQvEditError when the text does not parse. TQvMemo is a
 * plain-text edit whose caption label, colours and enter/exit callbacks go through a TFieldKeeper,
 * whose exit-check hook turns the text into the stored value. While the memo has focus, typing
 * past a GBK byte limit is cut back, and Enter or Ctrl+Up/Down move between fields.
 */
#include "controls/QvPublishedEdits.h"

#include "controls/lengthlimit.h"

#include "controls/QvFieldKeeper.h"
#include "controls/xSPbPrc.h"
#include "core/records/variant.h"
#include "core/text/gbk.h"

#include <QKeyEvent>
#include <QScopedValueRollback>

// ---- TQvEdit -------------------------------------------------------------------------------

void TQvEdit::set_FmtStr(TFmtType t) {
    // Every format, numeric ones included, resets the alignment to left.
    fmtStr_ = t;
    SetAlignment(taLeftJustify);
}

bool TQvEdit::Accepts(TFmtType type, QChar c) {
    const ushort u = c.unicode();
    // Backspace passes every format.
    if (u == 8) return true;
    const bool digit = u >= '0' && u <= '9';
    const bool letter = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
    const bool space = u == ' ';
    const bool wide = u > 128; // a Chinese character (a double-byte one in the 8-bit form)
    switch (type) {
    case etAllPrintable:
        return true;
    case etCharacter:
        return space || letter;
    case etDigital:
        return digit;
    case etString:
        return space || digit || letter;
    case etNumeral:
        // Minus signs and points are accepted anywhere and repeatedly; only etInteger is checked
        // again on exit.
        return u == '-' || u == '.' || digit;
    case etInteger:
        return u == '-' || digit;
    case etChinese:
        return wide;
    case etDigitalnChar:
        return space || digit || letter || wide;
    }
    // A type outside the switch accepts everything.
    return true;
}

void TQvEdit::KeyPress(QChar& key) {
    // Control characters (Esc, Ctrl+V, …) are no typed text.
    if (key.unicode() >= 32 && !Accepts(fmtStr_, key)) {
        // A null key marks the character as refused, and the base KeyPress is not called.
        key = QChar();
        return;
    }
    TQvCustomDBEdit::KeyPress(key);
}

void TQvEdit::DoExit() {
    const QString t = Text();
    // The trimmed text must parse as a base-10 int, so " 12 " passes as 12, while "1.5" or a
    // number beyond int range fails.
    if (fmtStr_ == etInteger && !t.isEmpty()) {
        bool ok = false;
        const int n = t.trimmed().toInt(&ok, 10);
        if (!ok) {
            // Focus returns before the throw, and the base DoExit is then skipped.
            ReturnFocus();
            throw EQvEditError(xSPbPrc::SInvalidInteger() + t);
        }
        // The parsed number is written back in plain form, so "-007" becomes "-7".
        set_Prompt(QString::number(n));
    }
    TQvCustomDBEdit::DoExit();
}

// ---- TQvMemo ---------------------------------------------------------------------------------

TQvMemo::TQvMemo(QWidget* parent) : QPlainTextEdit(parent), label_(new TFieldKeeper(this)) {
    label_->OnEnter = [this] {
        if (onEnter_) onEnter_(this);
    };
    label_->OnExit = [this] {
        if (onExit_) onExit_(this);
    };
    // The value is taken from the text only at this exit check, not on each keystroke.
    label_->OnExitChecks = [this] { applyValueChange(QVariant(toPlainText())); };
    setTabChangesFocus(true);
    SetColor(Qt::white);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        // restoring_ marks the change made by the setPlainText below, so that change is not
        // checked again.
        if (restoring_) return;
        const QString now = toPlainText();
        // What the operator types or pastes past the byte limit is cut there;
        // text put in by the program is not cut.
        if (maxLength_ > 0 && hasFocus() && qv::gbkLength(now) > maxLength_ &&
            qv::gbkLength(now) > qv::gbkLength(lastText_)) {
            // limitEdit gives the cut text and its cursor, or nothing; with nothing, the previous
            // text is restored.
            const std::optional<qv::LimitedEdit> limited = qv::limitEdit(lastText_, now, maxLength_);
            qv::tellLengthLimit(this, maxLength_, limited.has_value());
            QScopedValueRollback<bool> guard(restoring_, true);
            // Without a cut, the cursor goes back to where the insertion began: with "ab" and
            // "xyz" pasted at the end, 5 - 3 gives 2.
            const int pos = limited ? limited->cursor : textCursor().position() - int(now.size() - lastText_.size());
            if (limited) lastText_ = limited->text;
            setPlainText(lastText_);
            QTextCursor c = textCursor();
            // setPlainText moves the cursor, so it is set again and clamped to the new text
            // length.
            c.setPosition(std::clamp(pos, 0, int(lastText_.size())));
            setTextCursor(c);
            if (!limited) return;
        }
        // Every accepted change, including text set by the program, becomes the base for the next
        // comparison.
        lastText_ = toPlainText();
    });
}

TQvMemo::~TQvMemo() {
    onValueChanged_ = nullptr;
}

TQvLabel* TQvMemo::EditLabel() const {
    return label_->Label();
}
QString TQvMemo::EditLabelCaption() const {
    return label_->Caption();
}
void TQvMemo::set_EditLabelCaption(const QString& caption) {
    label_->SetCaption(caption);
}
TLabelPosition TQvMemo::LabelPosition() const {
    return label_->Position();
}
void TQvMemo::set_LabelPosition(TLabelPosition p) {
    label_->SetPosition(p);
}
int TQvMemo::LabelSpacing() const {
    return label_->Spacing();
}
void TQvMemo::set_LabelSpacing(int s) {
    label_->SetSpacing(s);
}

void TQvMemo::set_Empty(bool v) {
    empty_ = v;
    label_->SetEmptyColour(v);
}

QColor TQvMemo::FocusColor() const {
    return label_->FocusColor();
}

void TQvMemo::set_FocusColor(const QColor& c) {
    // The stored default focus colour is replaced by sky blue; any other colour is kept.
    label_->SetFocusColor(c == TQvCustomEdit::StoredFocusColorDefault() ? TQvCustomEdit::SkyBlue() : c);
}

void TQvMemo::applyMargins() {
    setViewportMargins(margins_);
}

void TQvMemo::set_MarginLeft(int v) {
    // Negative or unchanged margins are ignored, so the viewport margins are reapplied only on a
    // real change.
    if (v < 0 || v == margins_.left()) return;
    margins_.setLeft(v);
    applyMargins();
}

void TQvMemo::set_MarginTop(int v) {
    if (v < 0 || v == margins_.top()) return;
    margins_.setTop(v);
    applyMargins();
}

void TQvMemo::set_MarginRight(int v) {
    if (v < 0 || v == margins_.right()) return;
    margins_.setRight(v);
    applyMargins();
}

void TQvMemo::set_MarginBottom(int v) {
    if (v < 0 || v == margins_.bottom()) return;
    margins_.setBottom(v);
    applyMargins();
}

QColor TQvMemo::Color() const {
    return palette().color(QPalette::Base);
}

void TQvMemo::SetColor(const QColor& c) {
    SetFieldColor(this, c);
}

QStringList TQvMemo::Lines() const {
    // Splits on line feeds only; an empty memo gives one empty line, not an empty list.
    return toPlainText().split(QLatin1Char('\n'));
}

void TQvMemo::SetLines(const QStringList& lines) {
    setPlainText(lines.join(QLatin1Char('\n')));
}

void TQvMemo::applyValueChange(const QVariant& v) {
    // A change is stored as text made by VariantToText and then reported to the handler.
    if (!IsValueChange(value_, v)) return;
    value_ = QVariant(VariantToText(v));
    if (onValueChanged_) onValueChanged_(this, value_);
}

void TQvMemo::set_Value(const QVariant& v) {
    // The text is rewritten first; the value handler hears of it only when IsValueChange sees a
    // difference.
    setPlainText(VariantToText(v));
    applyValueChange(v);
}

bool TQvMemo::CheckEmpty() {
    // Passes when there is text or emptiness is allowed; otherwise it shows a hint naming the
    // label caption and takes focus back.
    if (!toPlainText().isEmpty() || empty_) return true;
    ShowHintBox(this, EditLabelCaption() + xSPbPrc::SNotEmpty());
    setFocus(Qt::OtherFocusReason);
    return false;
}

void TQvMemo::keyPressEvent(QKeyEvent* e) {
    const Qt::KeyboardModifiers mods =
        e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    // Without wantReturns_, Enter acts like Tab; with it, the base class inserts a line break.
    if (enter && !wantReturns_) {
        focusNextPrevChild(true);
        e->accept();
        return;
    }
    // The mask keeps only Shift, Ctrl and Alt, so, for example, the keypad flag does not stop
    // Ctrl+Up/Down from moving to the previous or next field.
    if ((e->key() == Qt::Key_Up || e->key() == Qt::Key_Down) && mods == Qt::ControlModifier) {
        focusNextPrevChild(e->key() == Qt::Key_Down);
        e->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(e);
}

void TQvMemo::focusInEvent(QFocusEvent* e) {
    QPlainTextEdit::focusInEvent(e);
    // The keeper hears of the focus change after the base class has handled it.
    label_->FocusIn(e);
}

void TQvMemo::focusOutEvent(QFocusEvent* e) {
    QPlainTextEdit::focusOutEvent(e);
    label_->FocusOut(e);
}
