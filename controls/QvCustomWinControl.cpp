/*
 * Turns a single-line edit into a form field that measures length in GBK bytes and treats the
 * operator's own typing, pasting and dropping differently from text the program sets. A file-wide
 * pointer, set only inside an OperatorInput scope, tells the validator which edit is being typed
 * in, so only operator input is cut at the byte limit. The field adds key handling for moving to
 * the next field, focus colours on enter and exit, and full-length and input-mask checks on exit.
 * A caption label sits beside the field and follows it, and small settings objects signal when a
 * property actually changes.
 */
#include "controls/QvCustomWinControl.h"

#include "controls/editmenu.h"
#include "controls/lengthlimit.h"
#include "controls/xSPbPrc.h"
#include "core/text/gbk.h"

#include <QApplication>
#include <QDialog>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTimer>
#include <QToolTip>

namespace {

// The edit whose own key or input-method handling (typing, pasting) runs now:
// only that is the operator's input; every other change of the text is the
// program's.
const TQvCustomControl* operatorInput = nullptr;

// Scope guard that marks one edit as taking operator input for its lifetime and restores the
// previous mark afterwards, so nested scopes unwind correctly.
class OperatorInput {
public:
    explicit OperatorInput(const TQvCustomControl* c) : previous_(operatorInput) { operatorInput = c; }
    ~OperatorInput() { operatorInput = previous_; }

private:
    const TQvCustomControl* previous_;
};

// Validator installed on every TQvCustomControl: it cuts operator input at the byte limit, then
// lets the control's own ValidateInput have the final say.
class ControlValidator : public QValidator {
public:
    explicit ControlValidator(TQvCustomControl* c) : QValidator(c), control_(c) {
        // Keeps a copy of the last accepted text, so validate can compare the proposed text with
        // it and limitEdit can work out what was inserted.
        connect(c, &QLineEdit::textChanged, this, [this](const QString& t) { last_ = t; });
    }
    State validate(QString& text, int& pos) const override {
        // What the operator types or pastes past the byte limit is cut there,
        // with a tip; the program's own text is refused, which leaves it as set.
        const int limit = control_->MaxLength();
        const int n = qv::gbkLength(text);
        // The cut only applies when the text grows beyond the limit and this control is the one
        // under operator input; a shortened or program-set text passes through unchanged.
        if (limit > 0 && n > limit && n > qv::gbkLength(last_) && operatorInput == control_) {
            const std::optional<qv::LimitedEdit> limited = qv::limitEdit(last_, text, limit);
            qv::tellLengthLimit(control_, limit, limited.has_value());
            // When limitEdit finds no way to fit the edit, the whole change is refused and the
            // previous text stays.
            if (!limited) return Invalid;
            text = limited->text;
            pos = limited->cursor;
        }
        return control_->ValidateInput(text, pos);
    }

private:
    TQvCustomControl* control_;
    QString last_;
};

} // namespace

// ---- TQvCustomControl -----------------------------------------------------------------------

TQvCustomControl::TQvCustomControl(QWidget* parent) : QLineEdit(parent) {
    setFocusPolicy(Qt::StrongFocus);
    // The validator is parented to this control, so it is deleted along with it.
    setValidator(new ControlValidator(this));
    SetColor(Qt::white);
    resize(189, 25);
    // lastLength_ is updated after every accepted change, whether from the operator or the
    // program, so ValidateInput can compare against it.
    connect(this, &QLineEdit::textChanged, this, [this] {
        lastLength_ = qv::gbkLength(text());
        Change();
    });
    ApplyAutoSize();
}

void TQvCustomControl::SetMaxLength(int bytes) {
    maxLength_ = std::max(0, bytes);
}

void TQvCustomControl::SetReadOnly(bool value) {
    readOnly_ = value;
    setReadOnly(value);
}

void TQvCustomControl::SetAutoSize(bool v) {
    autoSize_ = v;
    ApplyAutoSize();
}

// With auto size on, the height is fixed to fit the font; with it off, the height limits are
// cleared so layouts or resize can set it freely.
void TQvCustomControl::ApplyAutoSize() {
    if (autoSize_) {
        setFixedHeight(FitHeight());
    } else {
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
    }
}

// Example: a font height of 17 gives 25 with a frame and 21 without one.
int TQvCustomControl::FitHeight() const {
    return fontMetrics().height() + (hasFrame() ? 8 : 4);
}

// A null character switches the echo mode back to normal; any other character only selects
// password echo and is kept in passwordChar_.
void TQvCustomControl::SetPasswordChar(QChar c) {
    passwordChar_ = c;
    setEchoMode(c.isNull() ? QLineEdit::Normal : QLineEdit::Password);
}

// The text already in the field is converted at once; ValidateInput converts later input.
void TQvCustomControl::SetCharCase(CharCaseKind c) {
    charCase_ = c;
    if (c == ecUpperCase) setText(text().toUpper());
    if (c == ecLowerCase) setText(text().toLower());
}

QColor TQvCustomControl::Color() const {
    return palette().color(QPalette::Base);
}

void TQvCustomControl::SetColor(const QColor& c) {
    SetFieldColor(this, c);
}

// With a selection this is its start; without one it is the cursor, so SelLength then reports 0.
int TQvCustomControl::SelStart() const {
    return hasSelectedText() ? selectionStart() : cursorPosition();
}

int TQvCustomControl::SelLength() const {
    return hasSelectedText() ? int(selectedText().size()) : 0;
}

void TQvCustomControl::SetSelStart(int pos) {
    deselect();
    setCursorPosition(pos);
}

// Keeps the current start and extends the selection forward; a length of zero or less just
// collapses to that start.
void TQvCustomControl::SetSelLength(int len) {
    const int start = SelStart();
    if (len <= 0)
        SetSelStart(start);
    else
        setSelection(start, len);
}

// The length check compares GBK bytes against lastLength_, the length of the current text.
// Example: limit 10 and a program-set text of 12 bytes; an edit giving 11 is accepted, one giving
// 13 is refused.
QValidator::State TQvCustomControl::ValidateInput(QString& t, int&) const {
    if (charCase_ == ecUpperCase) t = t.toUpper();
    if (charCase_ == ecLowerCase) t = t.toLower();
    if (maxLength_ > 0) {
        const int n = qv::gbkLength(t);
        // Text put in by the program may be longer; the operator may shorten it.
        if (n > maxLength_ && n > lastLength_) return QValidator::Invalid;
    }
    return QValidator::Acceptable;
}

// keyDownRaised_ is reset at the start of each keyPressEvent, so OnKeyDown fires at most once per
// key, even if several KeyDown overrides call down the chain.
void TQvCustomControl::RaiseOnKeyDown(int& key, Qt::KeyboardModifiers shift) {
    if (keyDownRaised_) return;
    keyDownRaised_ = true;
    if (onKeyDown_) onKeyDown_(this, key, shift);
}

void TQvCustomControl::KeyDown(int& key, Qt::KeyboardModifiers shift) {
    RaiseOnKeyDown(key, shift);
}

void TQvCustomControl::KeyPress(QChar& key) {
    if (onKeyPress_) onKeyPress_(this, key);
}

void TQvCustomControl::Change() {
    if (onChange_) onChange_(this);
}

// Maps a key event to the character passed to OnKeyPress: Backspace, Enter and Escape become 8, 13
// and 27, and Ctrl+letter becomes its control code (Ctrl+C gives 3). Other control characters and
// DEL give a null character, which means no character.
QChar TQvCustomControl::KeyChar(const QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_Backspace:
        return QChar(8);
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QChar(13);
    case Qt::Key_Escape:
        return QChar(27);
    default:
        break;
    }
    const Qt::KeyboardModifiers m = e->modifiers();
    if ((m & Qt::ControlModifier) && !(m & Qt::AltModifier) && e->key() >= Qt::Key_A && e->key() <= Qt::Key_Z)
        return QChar(e->key() - Qt::Key_A + 1);
    const QString t = e->text();
    if (!t.isEmpty() && t[0] >= QLatin1Char(' ') && t[0] != QChar(127)) return t[0];
    return QChar();
}

// Only a visible, enabled default push button counts, searched among every descendant of the
// window when that window is a dialog.
bool TQvCustomControl::DialogHasDefaultButton() const {
    auto* dialog = qobject_cast<QDialog*>(window());
    if (!dialog) return false;
    const auto buttons = dialog->findChildren<QPushButton*>();
    for (QPushButton* b : buttons)
        if (b->isDefault() && b->isVisible() && b->isEnabled()) return true;
    return false;
}

// Enter is left to the dialog only when it has a default button to press; otherwise the field
// handles it, for example by moving to the next field.
bool TQvCustomControl::WantsFormKey(const QKeyEvent* e) const {
    return (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && DialogHasDefaultButton();
}

void TQvCustomControl::keyPressEvent(QKeyEvent* e) {
    // Ignoring the event lets it reach the dialog, which presses its default button; OnKeyDown is
    // not raised for it.
    if (WantsFormKey(e)) {
        e->ignore();
        return;
    }
    // Handlers may delete this control, so each step after a handler checks the guarded pointer
    // before touching members.
    QPointer<TQvCustomControl> self(this);
    keyDownRaised_ = false;
    int key = e->key();
    KeyDown(key, e->modifiers());
    if (!self) return;
    // A KeyDown handler that sets key to 0 swallows the key entirely.
    if (key == 0) {
        e->accept();
        return;
    }
    const QChar typed = KeyChar(e);
    if (!typed.isNull()) {
        QChar c = typed;
        // KeyPress may change the character or null it; a null character swallows the key.
        KeyPress(c);
        if (!self) return;
        // A single-line edit never takes Enter or a line feed.
        if (c.isNull() || c == QChar(13) || c == QChar(10)) {
            e->accept();
            return;
        }
        // When a handler changed the character, a copy of the event carrying the new text is given
        // to QLineEdit, and its accepted state is copied back.
        if (c != typed) {
            QKeyEvent replaced(e->type(), e->key(), e->modifiers(), QString(c));
            const OperatorInput input(this);
            QLineEdit::keyPressEvent(&replaced);
            e->setAccepted(replaced.isAccepted());
            return;
        }
    }
    // Only QLineEdit's own processing runs in the operator scope, so changes made by the KeyDown
    // and KeyPress handlers count as the program's.
    const OperatorInput input(this);
    QLineEdit::keyPressEvent(e);
}

// Only the first committed character goes to KeyPress. A null result drops the whole commit while
// the preedit stays; any other result lets the original commit through unchanged.
void TQvCustomControl::inputMethodEvent(QInputMethodEvent* e) {
    const QString commit = e->commitString();
    if (!commit.isEmpty()) {
        QChar c = commit[0];
        KeyPress(c);
        if (c.isNull()) {
            // The replacement event carries only the preedit string and attributes, so nothing is
            // committed.
            QInputMethodEvent dropped(e->preeditString(), e->attributes());
            QLineEdit::inputMethodEvent(&dropped);
            return;
        }
    }
    const OperatorInput input(this);
    QLineEdit::inputMethodEvent(e);
}

void TQvCustomControl::contextMenuEvent(QContextMenuEvent* e) {
    QMenu* menu = createStandardContextMenu();
    if (QAction* a = qv::standardEditAction(menu, qv::EditAction::Paste)) {
        // The standard paste connection is removed and replaced by one that pastes inside an
        // operator scope, so a paste from the menu is cut at the limit with a tip like a typed
        // one.
        a->disconnect(this);
        connect(a, &QAction::triggered, this, [this] {
            {
                const OperatorInput input(this);
                paste();
            }
            // The closing menu hands the focus and the pointer back after
            // this, which takes a tip away at once: the tip of a cut paste is
            // shown again once that has passed.
            if (!QToolTip::isVisible()) return;
            QTimer::singleShot(150, this, [this, tip = QToolTip::text()] {
                // The tip is shown again under the field, at its bottom-left corner in global
                // coordinates.
                QToolTip::showText(mapToGlobal(QPoint(0, height())), tip, this);
            });
        });
    }
    // The menu deletes itself once it closes, so nothing else has to free it.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(e->globalPos());
}

// Mouse release in QLineEdit can insert the selection clipboard on some platforms, so it runs as
// operator input.
void TQvCustomControl::mouseReleaseEvent(QMouseEvent* e) {
    const OperatorInput input(this);
    QLineEdit::mouseReleaseEvent(e);
}

// Text dropped onto the field counts as operator input and is cut at the limit like a paste.
void TQvCustomControl::dropEvent(QDropEvent* e) {
    const OperatorInput input(this);
    QLineEdit::dropEvent(e);
}

// The base handler runs first, so FitHeight sees the new font metrics.
void TQvCustomControl::changeEvent(QEvent* e) {
    QLineEdit::changeEvent(e);
    if (e->type() == QEvent::FontChange) ApplyAutoSize();
}

// ---- TQvLabel -------------------------------------------------------------------------------

TQvLabel::TQvLabel(QWidget* owner) : QLabel(owner->parentWidget()), owner_(owner) {
    setObjectName(QStringLiteral("SubLabel"));
    QFont f(QStringLiteral("Noto Sans CJK SC"));
    f.setPointSize(9);
    setFont(f);
    setBuddy(owner);
    setText(owner->objectName());
    adjustSize();
}

void TQvLabel::SetCaption(const QString& caption) {
    setText(caption);
    AdjustBounds();
}

// The label is first resized to its text, then OnBoundsChanged lets the caption keeper place it
// again with its new size.
void TQvLabel::AdjustBounds() {
    adjustSize();
    if (OnBoundsChanged) OnBoundsChanged();
}

void TQvLabel::changeEvent(QEvent* e) {
    QLabel::changeEvent(e);
    if (e->type() == QEvent::FontChange) AdjustBounds();
}

// ---- TCaptionKeeper ---------------------------------------------------------------------------

TCaptionKeeper::TCaptionKeeper(QWidget* control) : QObject(control), control_(control) {
    label_ = new TQvLabel(control);
    label_->OnBoundsChanged = [this] { Place(); };
    SetEmptyColour(false);
    control->installEventFilter(this);
    connect(control, &QObject::objectNameChanged, this,
            [this, previous = QString()](const QString& name) mutable {
                // The caption starts as the control's name until a form gives it one.
                if (label_ && label_->Caption() == previous) label_->SetCaption(name);
                previous = name;
            });
    Place();
}

// The label belongs to the control's parent, which may already have deleted it; the guarded
// pointer is then null and nothing is deleted twice.
TCaptionKeeper::~TCaptionKeeper() {
    if (label_) delete label_.data();
}

void TCaptionKeeper::SetCaption(const QString& caption) {
    if (label_) label_->SetCaption(caption);
}

void TCaptionKeeper::SetPosition(TLabelPosition p) {
    position_ = p;
    Place();
}

void TCaptionKeeper::SetSpacing(int s) {
    spacing_ = s;
    Place();
}

// Black marks a field that must be filled, teal one that may stay empty.
void TCaptionKeeper::SetEmptyColour(bool mayStayEmpty) {
    if (!label_) return;
    QPalette p = label_->palette();
    p.setColor(QPalette::WindowText, mayStayEmpty ? TQvCustomEdit::Teal() : QColor(Qt::black));
    label_->setPalette(p);
}

// Mirrors the control's geometry, parent, visibility, enabled state and layout direction onto the
// label; the event is always passed on.
bool TCaptionKeeper::eventFilter(QObject* o, QEvent* e) {
    if (o == control_ && label_) {
        switch (e->type()) {
        case QEvent::Move:
        case QEvent::Resize:
            Place();
            break;
        case QEvent::ParentChange:
            label_->setParent(control_->parentWidget());
            // After a reparent the label is shown unless the control was explicitly hidden, so a
            // hidden field does not show a stray caption.
            if (control_->parentWidget() &&
                !(control_->testAttribute(Qt::WA_WState_ExplicitShowHide) && control_->isHidden()))
                label_->show();
            Place();
            break;
        case QEvent::ShowToParent:
            label_->show();
            break;
        case QEvent::HideToParent:
            label_->hide();
            break;
        case QEvent::EnabledChange:
            label_->setEnabled(control_->isEnabled());
            break;
        case QEvent::LayoutDirectionChange:
            label_->setLayoutDirection(control_->layoutDirection());
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(o, e);
}

// Places the label beside the control's geometry in the parent's coordinates. Example, lpLeft:
// control at (100,50) sized 189x25, label 40x15, spacing 3 gives x = 100-40-3 = 57 and y =
// 50+(25-15)/2 = 55.
void TCaptionKeeper::Place() {
    if (!label_) return;
    const QRect r = control_->geometry();
    const QSize s = label_->size();
    QPoint p;
    switch (position_) {
    case lpAbove:
        p = QPoint(r.left(), r.top() - s.height() - spacing_);
        break;
    case lpBelow:
        p = QPoint(r.left(), r.top() + r.height() + spacing_);
        break;
    case lpLeft:
        p = QPoint(r.left() - s.width() - spacing_, r.top() + (r.height() - s.height()) / 2);
        break;
    case lpRight:
        p = QPoint(r.left() + r.width() + spacing_, r.top() + (r.height() - s.height()) / 2);
        break;
    }
    label_->move(p);
}

// ---- settings objects -------------------------------------------------------------------------

TImageList::TImageList(int width, int height, QObject* parent)
    : QObject(parent), width_(width), height_(height) {}

// Returns the index of the new image, which is the previous count; the first image gets 0.
int TImageList::Add(const QPixmap& pm) {
    images_.append(pm);
    return int(images_.size()) - 1;
}

TEditLabel::TEditLabel(QWidget* owner)
    : QObject(owner), owner_(owner), color_(0xFF, 0xFF, 0xE1), font_(QApplication::font()) {}

// Like every setter here, it signals only on a real change; text changes use a signal of their
// own, TextChanged.
void TEditLabel::SetText(const QString& t) {
    if (text_ == t) return;
    text_ = t;
    Q_EMIT TextChanged();
}

void TEditLabel::SetVisible(bool v) {
    if (visible_ == v) return;
    visible_ = v;
    Q_EMIT Changed();
}

void TEditLabel::SetWidth(int w) {
    if (width_ == w) return;
    width_ = w;
    Q_EMIT Changed();
}

void TEditLabel::SetPercent(bool p) {
    if (percent_ == p) return;
    percent_ = p;
    Q_EMIT Changed();
}

void TEditLabel::SetColor(const QColor& c) {
    if (color_ == c) return;
    color_ = c;
    try {
        Q_EMIT Changed();
    } catch (...) {
    }
}

// Unlike the other setters, this one signals even when the font is unchanged.
void TEditLabel::SetFont(const QFont& f) {
    font_ = f;
    Q_EMIT Changed();
}

void TEditLabel::SetShowHint(bool s) {
    if (showHint_ == s) return;
    showHint_ = s;
    Q_EMIT Changed();
}

void TEditLabel::SetEnabled(bool e) {
    if (enabled_ == e) return;
    enabled_ = e;
    Q_EMIT Changed();
}

void TEditLabel::SetCursor(Qt::CursorShape c) {
    if (cursor_ == c) return;
    cursor_ = c;
    Q_EMIT Changed();
}

// Copies through the setters, so only the properties that differ emit their signals.
void TEditLabel::Assign(const TEditLabel& s) {
    SetColor(s.color_);
    SetText(s.text_);
    SetVisible(s.visible_);
    SetWidth(s.width_);
    SetFont(s.font_);
    SetPercent(s.percent_);
    SetHint(s.hint_);
    SetShowHint(s.showHint_);
    SetEnabled(s.enabled_);
    SetCursor(s.cursor_);
}

TEditImage::TEditImage(QWidget* owner) : QObject(owner), owner_(owner) {}

// A new index only needs a repaint, so it emits Repaint instead of Changed.
void TEditImage::SetImageIndex(int i) {
    if (imageIndex_ == i) return;
    imageIndex_ = i;
    Q_EMIT Repaint();
}

void TEditImage::SetImages(TImageList* list) {
    if (images_ == list) return;
    images_ = list;
    Q_EMIT Changed();
}

void TEditImage::SetUseImageHeight(bool v) {
    if (useImageHeight_ == v) return;
    useImageHeight_ = v;
    Q_EMIT Changed();
}

void TEditImage::SetVisible(bool v) {
    if (visible_ == v) return;
    visible_ = v;
    Q_EMIT Changed();
}

void TEditImage::SetWidth(int w) {
    if (width_ == w) return;
    width_ = w;
    Q_EMIT Changed();
}

void TEditImage::Assign(const TEditImage& s) {
    SetImageIndex(s.imageIndex_);
    SetImages(s.images_);
    SetUseImageHeight(s.useImageHeight_);
    SetVisible(s.visible_);
    SetWidth(s.width_);
}

TEditCheckBox::TEditCheckBox(QWidget* owner) : QObject(owner), owner_(owner) {}

void TEditCheckBox::SetVisible(bool v) {
    if (visible_ == v) return;
    visible_ = v;
    Q_EMIT Changed();
}

void TEditCheckBox::SetChecked(bool c) {
    if (checked_ == c) return;
    checked_ = c;
    Q_EMIT Changed();
}

void TEditCheckBox::SetHint(const QString& h) {
    if (hint_ == h) return;
    hint_ = h;
    Q_EMIT Changed();
}

void TEditCheckBox::SetShowHint(bool s) {
    if (showHint_ == s) return;
    showHint_ = s;
    Q_EMIT Changed();
}

void TEditCheckBox::SetEnabled(bool e) {
    if (enabled_ == e) return;
    enabled_ = e;
    Q_EMIT Changed();
}

void TEditCheckBox::SetCursor(Qt::CursorShape c) {
    if (cursor_ == c) return;
    cursor_ = c;
    Q_EMIT Changed();
}

void TEditCheckBox::Assign(const TEditCheckBox& s) {
    SetVisible(s.visible_);
    SetChecked(s.checked_);
    SetHint(s.hint_);
    SetShowHint(s.showHint_);
    SetEnabled(s.enabled_);
    SetCursor(s.cursor_);
}

// ---- TFieldDataLink ---------------------------------------------------------------------------

TFieldDataLink::TFieldDataLink(QWidget* control) : control_(control) {}

// The link is independent when no field name is set. The value is cleared and OnActiveChange fires
// only when this mode flips.
void TFieldDataLink::updateMode() {
    const bool independent = fieldName_.isEmpty();
    if (independent == independent_) return;
    independent_ = independent;
    value_ = QVariant();
    if (OnActiveChange) OnActiveChange(this);
}

void TFieldDataLink::SetFieldName(const QString& name) {
    if (fieldName_ == name) return;
    fieldName_ = name;
    updateMode();
    RecordChanged();
}

// Editing can start only in independent mode, when not already editing and not read only; it
// clears modified_. The return value says whether editing is now on.
bool TFieldDataLink::Edit() {
    if (independent_ && !editing_ && !readOnly_) {
        editing_ = true;
        modified_ = false;
        if (OnEditingChange) OnEditingChange(this);
    }
    return editing_;
}

void TFieldDataLink::SetText(const QString& text) {
    SetValue(text);
}

// When bound to a field name, the value is ignored.
void TFieldDataLink::SetValue(const QVariant& value) {
    if (!independent_) return;
    value_ = value;
    RecordChanged();
}

// OnUpdateData fires only for a modified value; an independent link then leaves editing mode and
// reports it.
void TFieldDataLink::UpdateData() {
    if (modified_ && OnUpdateData) OnUpdateData(this);
    if (independent_ && editing_) {
        editing_ = false;
        if (OnEditingChange) OnEditingChange(this);
    }
}

// Handlers run first, so any change they cause to modified_ is then cleared.
void TFieldDataLink::RecordChanged() {
    if (OnDataChange) OnDataChange(this);
    modified_ = false;
}

// ---- TQvCustomEdit --------------------------------------------------------------------------

TQvCustomEdit::TQvCustomEdit(QWidget* parent)
    : TQvCustomControl(parent), caption_(new TCaptionKeeper(this)) {}

void TQvCustomEdit::set_HelpStr(const QString& s) {
    helpStr_ = s;
    setToolTip(s);
}

void TQvCustomEdit::set_Empty(bool v) {
    empty_ = v;
    caption_->SetEmptyColour(v);
}

void TQvCustomEdit::set_EditFocusColor(const QColor& c) {
    // The stored default colour stands for sky blue, so any other value is kept as it is.
    focusColor_ = (c == StoredFocusColorDefault()) ? SkyBlue() : c;
}

QString TQvCustomEdit::EditLabelCaption() const {
    return caption_->Caption();
}

void TQvCustomEdit::set_EditLabelCaption(const QString& caption) {
    caption_->SetCaption(caption);
}

int TQvCustomEdit::TextLength(const QString& t) {
    return qv::gbkLength(t);
}

// The QPointer check matters because the focus move can run handlers that delete this field.
void TQvCustomEdit::SelectNextField(bool forward) {
    // While its window is not active (a picker the field opened has just
    // closed) the move reaches the field as no focus loss: it is left here,
    // or it would keep the colour of the field being typed in.
    const bool leaving = entered_ && !hasFocus();
    QPointer<TQvCustomEdit> self(this);
    QWidget::focusNextPrevChild(forward);
    if (self && leaving && entered_ && window()->focusWidget() != this) Leave();
}

// refocusing_ stops focusInEvent from running DoEnter again; entered_ is set here directly
// instead.
void TQvCustomEdit::ReturnFocus() {
    QScopedValueRollback<bool> guard(refocusing_, true);
    setFocus(Qt::OtherFocusReason);
    entered_ = true;
}

void TQvCustomEdit::RaiseOnEnter() {
    if (onEnter_) onEnter_(this);
}

void TQvCustomEdit::RaiseOnExit() {
    if (onExit_) onExit_(this);
}

// Enter handling runs once per visit: not while already entered, during ReturnFocus, or while
// ControlBoxShowing reports true.
void TQvCustomEdit::focusInEvent(QFocusEvent* e) {
    TQvCustomControl::focusInEvent(e);
    if (entered_ || refocusing_ || ControlBoxShowing()) return;
    entered_ = true;
    try {
        DoEnter();
    } catch (const std::exception& ex) {
        ShowApplicationError(this, ex);
    }
}

// IsTransientFocusChange decides which focus losses do not count as leaving, so the field keeps
// its entered state.
void TQvCustomEdit::focusOutEvent(QFocusEvent* e) {
    TQvCustomControl::focusOutEvent(e);
    if (!entered_ || IsTransientFocusChange(e)) return;
    Leave();
}

// entered_ is cleared first, so a focus change caused by the handlers does not run Leave again. An
// exception from the exit checks, such as a mask error, is shown here.
void TQvCustomEdit::Leave() {
    entered_ = false;
    QPointer<TQvCustomEdit> self(this);
    try {
        FocusLost();
        if (self) DoExit();
    } catch (const std::exception& ex) {
        if (self) ShowApplicationError(this, ex);
    }
}

// Text is selected at once unless the left button is down, so a click can still place the cursor.
// It is selected again after OnEnter, in case the handler changed the text.
void TQvCustomEdit::DoEnter() {
    if (AutoSelect() && !(QApplication::mouseButtons() & Qt::LeftButton)) selectAll();
    RaiseOnEnter();
    try {
        // The current background is saved here so ExitChecks can restore it.
        savedColor_ = Color();
        SetColor(focusColor_);
        if (AutoSelect()) selectAll();
    } catch (...) {
    }
}

void TQvCustomEdit::DoExit() {
    RaiseOnExit();
    ExitChecks();
}

// A must-be-full field shorter than MaxLength bytes shows a hint, takes back the focus and puts
// the cursor at the end. It keeps the focus colour, since the saved colour is not restored on that
// path.
void TQvCustomEdit::ExitChecks() {
    if (mustFull_ && MaxLength() != 0 && TextLength(Text()) < MaxLength()) {
        ShowHintBox(this, xSPbPrc::SInputFull());
        ReturnFocus();
        setCursorPosition(int(text().size()));
        return;
    }
    SetColor(savedColor_);
}

void TQvCustomEdit::KeyDown(int& key, Qt::KeyboardModifiers shift) {
    // Only Shift, Ctrl and Alt count, so keypad and other modifiers do not stop Ctrl+Up or
    // Ctrl+Down.
    const Qt::KeyboardModifiers mods = shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const bool ctrlOnly = mods == Qt::ControlModifier;
    // Says whether leaving forward is allowed. Example: MaxLength 6, must be full, text "12345"
    // gives 5 bytes, so advance is false and the field stays.
    auto advance = [this] {
        const int l = TextLength(Text().trimmed());
        return (l == MaxLength() && fullCtl_) || MaxLength() == 0 || !mustFull_;
    };
    QPointer<TQvCustomEdit> self(this);
    if (key == Qt::Key_Backspace && mods == Qt::NoModifier) {
        // Backspace in an empty field with the cursor at the start moves to the previous field
        // unless backCtl_ is set.
        if (SelStart() == 0 && SelLength() == 0 && Text().isEmpty() && !backCtl_) SelectNextField(false);
    } else if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (advance()) SelectNextField(true);
    } else if (key == Qt::Key_Down && ctrlOnly) {
        if (advance()) SelectNextField(true);
    } else if (key == Qt::Key_Up && ctrlOnly) {
        if (!backCtl_) SelectNextField(false);
    }
    // OnKeyDown is raised after the move, and only if this field still exists.
    if (self) TQvCustomControl::KeyDown(key, shift);
}

void TQvCustomEdit::KeyPress(QChar& key) {
    // The byte count uses the trimmed text; Backspace is always let through, so a full field can
    // still be shortened.
    if (fullCtl_ && MaxLength() != 0 && key != QChar(8) && TextLength(Text().trimmed()) >= MaxLength()) {
        // The field was full before this key: the key belongs to the next one.
        SelectNextField(true);
        key = QChar();
        return;
    }
    TQvCustomControl::KeyPress(key);
}

// ---- TQvCustomMaskEdit ----------------------------------------------------------------------

TQvCustomMaskEdit::TQvCustomMaskEdit(QWidget* parent) : TQvCustomEdit(parent) {}

// Converts a mask of the form body;save;blank into a Qt input mask. kinds holds one letter per
// shown position: L for literal, R for required, O for optional. Example: "00/00;1;_" gives
// "99-99;_", kinds "RRLRR", saveLiterals true.
TQvCustomMaskEdit::TranslatedMask TQvCustomMaskEdit::TranslateMask(const QString& mask) {
    TranslatedMask t;
    QString body = mask;
    // Trailing fields: ";save;blank" (the last two unescaped semicolons).
    QList<int> semis;
    // An escaped character is skipped here, so an escaped semicolon is not taken as a separator.
    for (int i = 0; i < body.size(); ++i) {
        if (body[i] == QLatin1Char('\\')) {
            ++i;
            continue;
        }
        if (body[i] == QLatin1Char(';')) semis.append(i);
    }
    QChar blank = QLatin1Char('_');
    if (semis.size() >= 2) {
        const int a = semis[semis.size() - 2], b = semis.last();
        const QString save = body.mid(a + 1, b - a - 1);
        const QString bl = body.mid(b + 1);
        t.saveLiterals = save != QLatin1String("0");
        if (!bl.isEmpty()) blank = bl[0];
        body = body.left(a);
    } else if (semis.size() == 1) {
        // With one semicolon the part after it is the save flag, and the blank stays '_'. Example:
        // "000;0" keeps no literals.
        t.saveLiterals = body.mid(semis[0] + 1) != QLatin1String("0");
        body = body.left(semis[0]);
    }
    t.blank = blank;
    static const QString qtSpecial = QStringLiteral("AaNnXx90Dd#HhBb><!;[]{}\\");
    // Literal characters that Qt reads as mask codes are escaped so they show as themselves.
    auto literal = [&](QChar c) {
        if (qtSpecial.contains(c)) t.qtMask += QLatin1Char('\\');
        t.qtMask += c;
        t.kinds += QLatin1Char('L');
    };
    auto input = [&](char q, bool required) {
        t.qtMask += QLatin1Char(q);
        t.kinds += QLatin1Char(required ? 'R' : 'O');
    };
    for (int i = 0; i < body.size(); ++i) {
        const QChar c = body[i];
        switch (c.unicode()) {
        // Case modifiers add nothing to kinds, so kinds keeps one letter per shown position; '!'
        // is dropped.
        case '!':
            break;
        case '>':
            t.qtMask += QLatin1Char('>');
            break;
        case '<':
            // "<>" turns case conversion off, which Qt writes as '!'.
            if (i + 1 < body.size() && body[i + 1] == QLatin1Char('>')) {
                t.qtMask += QLatin1Char('!');
                ++i;
            } else {
                t.qtMask += QLatin1Char('<');
            }
            break;
        case '\\':
            if (i + 1 < body.size()) literal(body[++i]);
            break;
        case 'L':
            input('A', true);
            break;
        case 'l':
            input('a', false);
            break;
        case 'A':
            input('N', true);
            break;
        case 'a':
            input('n', false);
            break;
        case 'C':
            input('X', true);
            break;
        case 'c':
            input('x', false);
            break;
        case '0':
            input('9', true);
            break;
        case '9':
            input('0', false);
            break;
        case '#':
            input('#', false);
            break;
        case ':':
            literal(QLatin1Char(':'));
            break;
        case '/':
            literal(QLatin1Char('-'));
            break;
        case '_':
            literal(QLatin1Char(' '));
            break;
        default:
            literal(c);
            break;
        }
    }
    // The blank character is added to the Qt mask only when there is a mask; an empty mask leaves
    // the edit unmasked.
    if (!t.qtMask.isEmpty()) t.qtMask += QLatin1Char(';') + QString(t.blank);
    return t;
}

void TQvCustomMaskEdit::SetEditMask(const QString& mask) {
    editMask_ = mask;
    mask_ = TranslateMask(mask);
    saveLiterals_ = mask_.saveLiterals;
    blank_ = mask_.blank;
    setInputMask(mask_.qtMask);
    // When masked, the length limit becomes the number of mask positions, not a byte count.
    if (IsMasked()) TQvCustomControl::SetMaxLength(int(mask_.kinds.size()));
}

// While a mask is set, the given value is ignored and the limit stays the number of mask
// positions.
void TQvCustomMaskEdit::SetMaxLength(int bytes) {
    TQvCustomControl::SetMaxLength(IsMasked() ? int(mask_.kinds.size()) : bytes);
}

// Builds the value from the shown text: literals are dropped unless they are saved, and blanks in
// input positions become spaces. Example: "12-3_" with kinds "RRLRR", literals not saved, gives
// "123 ".
QString TQvCustomMaskEdit::Text() const {
    if (!IsMasked()) return text();
    const QString shown = displayText();
    QString r;
    for (int i = 0; i < shown.size(); ++i) {
        const bool lit = i < mask_.kinds.size() && mask_.kinds[i] == QLatin1Char('L');
        if (lit && !saveLiterals_) continue;
        r += (!lit && shown[i] == blank_) ? QChar(QLatin1Char(' ')) : shown[i];
    }
    return r;
}

QValidator::State TQvCustomMaskEdit::ValidateInput(QString& text, int& pos) const {
    if (IsMasked()) return QValidator::Acceptable; // the mask limits the input itself
    return TQvCustomEdit::ValidateInput(text, pos);
}

// Only a modified masked field is checked. The first required position still showing the blank
// character gets the focus and the cursor, with a beep, and the exception stops the exit.
void TQvCustomMaskEdit::ValidateEdit() {
    if (!IsMasked() || !isModified()) return;
    const QString shown = displayText();
    for (int i = 0; i < mask_.kinds.size() && i < shown.size(); ++i) {
        if (mask_.kinds[i] == QLatin1Char('R') && shown[i] == blank_) {
            ReturnFocus();
            setCursorPosition(i);
            QApplication::beep();
            throw EDBEditError(xSPbPrc::SMaskEditErr());
        }
    }
}

// The mask check runs first, so when it throws, the full-length check and the colour restore are
// skipped and Leave reports the error.
void TQvCustomMaskEdit::ExitChecks() {
    ValidateEdit();
    TQvCustomEdit::ExitChecks();
}
