/*
 * Makes a mask edit data-aware and decorated. A field data link drives it: data changes redisplay
 * the linked value, update requests commit the text through onUpdateData_ or to the link, and
 * focus entry and exit reset and flush the link. Around the text, UpdateInnerLayout creates,
 * removes and places one button control per edit button (each with a separator), an image column,
 * labels before and after, and a check box, then narrows the text with margins. Setting, size,
 * font and direction changes all rerun that layout, which does nothing until the constructor has
 * built every part.
 */
#include "controls/QvCustomDBEdit.h"

#include "controls/xSPbPrc.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTimer>
#include <cmath>

TQvCustomDBEdit::TQvCustomDBEdit(QWidget* parent)
    : TQvCustomMaskEdit(parent), link_(std::make_unique<TFieldDataLink>(this)) {
    // The link's callbacks capture this; the destructor clears them for that reason.
    link_->OnDataChange = [this](TFieldDataLink*) {
        ShowLinkedValue();
        RefreshButtonStates();
    };
    link_->OnEditingChange = [this](TFieldDataLink*) { LinkEditingChanged(); };
    link_->OnUpdateData = [this](TFieldDataLink*) { CommitText(); };
    link_->OnActiveChange = [this](TFieldDataLink*) { LinkActivated(); };

    // Control index 0 always belongs to this main button; InstallMainButton can replace it later.
    mainButton_ = MakeMainButton();
    wireButton(mainButton_);
    buttons_ = new TEditButtons(this, this);
    connect(buttons_, &TEditButtons::Changed, this, &TQvCustomDBEdit::UpdateInnerLayout);
    image_ = new TEditImage(this);
    // An image change can alter FitHeight, so the fixed height is synced before the relayout.
    connect(image_, &TEditImage::Changed, this, [this] {
        SyncFixedHeight();
        UpdateInnerLayout();
    });
    connect(image_, &TEditImage::Repaint, this, qOverload<>(&QWidget::update));
    befLabel_ = new TEditLabel(this);
    aftLabel_ = new TEditLabel(this);
    checkBox_ = new TEditCheckBox(this);
    for (TEditLabel* l : {befLabel_, aftLabel_}) {
        connect(l, &TEditLabel::Changed, this, &TQvCustomDBEdit::UpdateInnerLayout);
        // A label's text is pushed into its QLabel only if one exists; a hidden label has none
        // until layoutLabel creates it.
        connect(l, &TEditLabel::TextChanged, this, [this, l] {
            if (l->Control()) l->Control()->setText(l->Text());
            UpdateInnerLayout();
            update();
        });
    }
    connect(checkBox_, &TEditCheckBox::Changed, this, &TQvCustomDBEdit::UpdateInnerLayout);
    // The widget is read-only unless the link can modify and ReadOnly is off.
    SyncReadOnly();
    // constructed_ is set only now, so every relayout signalled while the parts above were built
    // returned early; one full layout follows.
    constructed_ = true;
    UpdateInnerLayout();
}

TQvCustomDBEdit::~TQvCustomDBEdit() {
    // The notifications must not reach a half-destroyed edit.
    link_->OnDataChange = nullptr;
    link_->OnEditingChange = nullptr;
    link_->OnUpdateData = nullptr;
    link_->OnActiveChange = nullptr;
}

TEditButton* TQvCustomDBEdit::MakeMainButton() {
    return new TEditButton(this, this);
}

// A null button or the current one is ignored. The old button is deleted, and the new one takes
// over control 0 on the next layout.
void TQvCustomDBEdit::InstallMainButton(TEditButton* button) {
    if (!button || button == mainButton_) return;
    delete mainButton_;
    mainButton_ = button;
    wireButton(button);
    UpdateInnerLayout();
}

void TQvCustomDBEdit::wireButton(TEditButton* b) {
    connect(b, &TEditButton::Changed, this, &TQvCustomDBEdit::UpdateInnerLayout);
}

// The control starts at 10 by 17 pixels and is shown at once; UpdateInnerLayout sets its real
// geometry.
TEditButtonControl* TQvCustomDBEdit::MakeButtonControl() {
    auto* c = new TEditButtonControl(this);
    c->resize(10, 17);
    c->show();
    return c;
}

// Out-of-range indexes give null rather than failing.
TEditButtonControl* TQvCustomDBEdit::ButtonControl(int index) const {
    return index >= 0 && index < controls_.size() ? controls_[index].control : nullptr;
}

QFrame* TQvCustomDBEdit::ButtonSeparator(int index) const {
    return index >= 0 && index < controls_.size() ? controls_[index].separator : nullptr;
}

// Control i maps to the main button for i 0 and to extra button i − 1 otherwise; KeyDown,
// UpdateInnerLayout and RefreshButtonStates use the same mapping.
TEditButton* TQvCustomDBEdit::ButtonOf(TEditButtonControl* control) const {
    for (int i = 0; i < controls_.size(); ++i)
        if (controls_[i].control == control) return i == 0 ? mainButton_ : buttons_->GetItem(i - 1);
    return nullptr;
}

// ---- value core --------------------------------------------------------------------

QVariant TQvCustomDBEdit::GetValue() {
    if (IsUnbound()) {
        const QString t = Text();
        return t.isEmpty() ? QVariant() : QVariant(t);
    }
    return value_;
}

// ApplyValue can run handlers that destroy the edit, so the QPointer is checked before touching
// value_. Only a value that differs from the cached one is stored and reported.
void TQvCustomDBEdit::SetValue(const QVariant& value) {
    QPointer<TQvCustomDBEdit> self(this);
    ApplyValue(value);
    if (self && IsValueChange(value_, value)) {
        value_ = value;
        DoValueChanged(value_);
    }
}

// Exceptions from writing or committing are shown in a hint box and not passed on; by then
// commitUnlessUpdating has already reset the link.
void TQvCustomDBEdit::ApplyValue(const QVariant& value) {
    try {
        PutValue(value);
        commitUnlessUpdating();
    } catch (const std::exception& e) {
        ShowHintBox(this, ExceptionText(e));
    }
}

void TQvCustomDBEdit::DoValueChanged(const QVariant& value) {
    if (onValueChanged_) onValueChanged_(this, value);
}

// Clearing the after-label text fires its TextChanged, which relayouts and repaints.
void TQvCustomDBEdit::ResetValue() {
    SetValue(defaultValue_);
    aftLabel_->SetText(QString());
}

// The check passes when there is text or Empty() allows none. Otherwise it shows the label caption
// with the message, focuses the edit, puts the caret at the end and returns false.
bool TQvCustomDBEdit::CheckEmpty() {
    if (!Text().isEmpty() || Empty()) return true;
    ShowHintBox(this, EditLabelCaption() + xSPbPrc::SNotEmpty());
    setFocus(Qt::OtherFocusReason);
    setCursorPosition(int(text().size()));
    return false;
}

// Writes and commits like SetValue, but leaves value_ and onValueChanged_ untouched.
void TQvCustomDBEdit::set_Prompt(const QString& text) {
    PutText(text);
    commitUnlessUpdating();
}

// While onUpdateData_ runs, text written by that handler is not committed again, so CommitText
// does not recurse. A failed commit resets the link to its last committed text and rethrows.
void TQvCustomDBEdit::commitUnlessUpdating() {
    if (insideUpdate_) return;
    try {
        CommitText();
    } catch (...) {
        link_->Reset(); // the text goes back to the value last committed
        throw;
    }
}

QString TQvCustomDBEdit::DataField() const {
    return link_->FieldName();
}

// The length limit of the old field is dropped before the link switches to the new one.
void TQvCustomDBEdit::set_DataField(const QString& name) {
    DropFieldLengthLimit();
    link_->SetFieldName(name);
    RefreshButtonStates();
    update();
}

// After the first assignment, setting the same mask again does nothing. maskAssigned_ also stops
// ShowLinkedValue from clearing the mask.
void TQvCustomDBEdit::set_EditMask(const QString& mask) {
    if (maskAssigned_ && mask == EditMask()) return;
    SetEditMask(mask);
    maskAssigned_ = true;
    if (IsUnbound()) {
        PostTextToLink();
    } else {
        ShowLinkedValue();
        RefreshButtonStates();
    }
}

void TQvCustomDBEdit::PutText(const QString& text) {
    SetWindowText(text);
}

void TQvCustomDBEdit::PutValue(const QVariant& value) {
    PutText(VariantToText(value));
}

void TQvCustomDBEdit::PostTextToLink() {
    link_->SetText(IsUnbound() ? WindowText() : Text());
}

// The mask is validated only while focused. The rollback restores insideUpdate_ even if the
// handler throws, and a handler that sets handled keeps the text from the link.
void TQvCustomDBEdit::CommitText() {
    if (focused_) ValidateEdit();
    bool handled = false;
    {
        QScopedValueRollback<bool> inside(insideUpdate_, true);
        if (onUpdateData_) onUpdateData_(this, handled);
    }
    if (!handled) PostTextToLink();
}

void TQvCustomDBEdit::ShowLinkedValue() {
    // A mask not assigned through set_EditMask is cleared before a linked value is shown.
    if (!maskAssigned_ && IsMasked()) SetEditMask(QString());
    SetWindowText(IsUnbound() ? VariantToText(link_->IndependentValue()) : QString());
    SyncReadOnly();
    // Clearing the modified flag makes Esc on this text cancel the form rather than restore the
    // text.
    setModified(false);
}

void TQvCustomDBEdit::SyncReadOnly() {
    setReadOnly(!(link_->CanModify() && !ReadOnly()));
}

// The setting goes to the base edit and to the link, and then the editing state is re-evaluated.
void TQvCustomDBEdit::SetReadOnly(bool value) {
    TQvCustomMaskEdit::SetReadOnly(value);
    link_->SetReadOnly(value);
    LinkEditingChanged();
}

// Every character is accepted here; KeyPress asks this only for characters above 31 when not
// IsUnbound.
bool TQvCustomDBEdit::AcceptsChar(QChar) const {
    return true;
}

void TQvCustomDBEdit::LinkActivated() {
    DropFieldLengthLimit();
    RefreshButtonStates();
}

bool TQvCustomDBEdit::ButtonsAvailable() const {
    return isEnabled() && link_->Active();
}

// Copies the QCheckBox state into the check-box settings object.
void TQvCustomDBEdit::CheckBoxClicked() {
    if (checkBox_->Control()) checkBox_->SetChecked(checkBox_->Control()->isChecked());
}

// The link is marked modified before the base edit's change notifications run.
void TQvCustomDBEdit::Change() {
    link_->Modified();
    TQvCustomMaskEdit::Change();
}

// ---- focus ---------------------------------------------------------------------------

void TQvCustomDBEdit::DoEnter() {
    // focused_ is set first because applyAlignment uses it. Select-all is skipped while the left
    // mouse button is held, so a click keeps its caret position.
    focused_ = true;
    link_->Reset();
    TQvCustomMaskEdit::DoEnter();
    if (AutoSelect() && !(QApplication::mouseButtons() & Qt::LeftButton)) selectAll();
    updateBorderState();
    applyAlignment();
    update();
}

// The text is compared with the cached value, and only a difference is stored and reported.
void TQvCustomDBEdit::FocusLost() {
    const QVariant text(Text());
    if (IsValueChange(value_, text)) {
        value_ = text;
        DoValueChanged(value_);
    }
}

void TQvCustomDBEdit::DoExit() {
    QPointer<TQvCustomDBEdit> self(this);
    // If UpdateData throws, the text is selected, focus is returned to the edit if it still
    // exists, and the exception propagates.
    try {
        link_->UpdateData();
    } catch (...) {
        if (self) {
            selectAll();
            ReturnFocus();
        }
        throw;
    }
    if (!self) return;
    focused_ = false;
    link_->Reset();
    if (IsMasked() && !hasSelectedText()) setCursorPosition(std::max(0, cursorPosition() - 2));
    // RaiseOnExit may destroy the edit, so the QPointer is checked again before any further use.
    RaiseOnExit();
    if (!self) return;
    updateBorderState();
    applyAlignment();
    update();
    // A button that still holds the mouse grab is told to cancel its pressed mode.
    for (const ButtonPair& p : std::as_const(controls_))
        if (QWidget::mouseGrabber() == p.control) p.control->CancelMode();
    ExitChecks();
}

// ---- keys ------------------------------------------------------------------------------

bool TQvCustomDBEdit::WantsFormKey(const QKeyEvent* e) const {
    // Esc on an unchanged text cancels the form; on a changed one it restores the text.
    if (e->key() == Qt::Key_Escape) return !(link_->IsModified() || isModified());
    return TQvCustomMaskEdit::WantsFormKey(e);
}

void TQvCustomDBEdit::KeyDown(int& key, Qt::KeyboardModifiers shift) {
    QPointer<TQvCustomDBEdit> self(this);
    // The base edit may consume the key by setting it to 0, and then nothing more is done.
    TQvCustomMaskEdit::KeyDown(key, shift);
    if (!self || key == 0) return;
    // Shortcuts are tried on the main button first and then on the extra buttons in order; the
    // first match clicks its control and consumes the key.
    for (int i = 0; i < controls_.size(); ++i) {
        TEditButton* b = i == 0 ? mainButton_ : buttons_->GetItem(i - 1);
        if (b && b->MatchesShortCut(key, shift)) {
            controls_[i].control->Click();
            key = 0;
            return;
        }
    }
    // Only Shift, Control and Alt are compared, so Ctrl+A selects all even when other modifiers
    // are reported.
    const Qt::KeyboardModifiers mods = shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (key == Qt::Key_A && mods == Qt::ControlModifier) selectAll();
    if ((key == Qt::Key_Delete || (key == Qt::Key_Insert && mods == Qt::ShiftModifier)) && !ReadOnly())
        link_->Edit();
}

void TQvCustomDBEdit::KeyPress(QChar& key) {
    QPointer<TQvCustomDBEdit> self(this);
    TQvCustomMaskEdit::KeyPress(key);
    if (!self || key.isNull()) return;
    const ushort c = key.unicode();
    // A rejected printable character beeps and is dropped before it can put the link into edit
    // mode.
    if (c > 31 && !IsUnbound() && !AcceptsChar(key)) {
        QApplication::beep();
        key = QChar();
        return;
    }
    // Backspace (8), Ctrl+V (22), Ctrl+X (24) and printable characters put the link into edit mode
    // unless the edit is read-only.
    if ((c == 8 || c == 22 || c == 24 || c >= 32) && !ReadOnly()) link_->Edit();
    // Esc restores the last committed text through the link and selects it; Enter and line feed
    // are swallowed.
    if (c == 27) {
        link_->Reset();
        selectAll();
        key = QChar();
    } else if (c == 13 || c == 10) {
        key = QChar();
    }
}

// ---- buttons and drop-downs ---------------------------------------------------------------

void TQvCustomDBEdit::PressDropButton(bool) {
    // An up-down button never opens a drop-down. openedByPress_ keeps the click that follows this
    // press from closing it again.
    if (mainButton_->Style() != ebsUpDown && !droppedDown_) {
        OpenDropDown();
        openedByPress_ = true;
    }
}

void TQvCustomDBEdit::OpenDropDown() {
    // Opening only holds the main button visually down.
    if (auto* c = MainButtonControl()) c->SetAlwaysDown(true);
}

void TQvCustomDBEdit::CloseDropDown(bool) {
    if (auto* c = MainButtonControl()) c->SetAlwaysDown(false);
}

// The zero-delay timer clears the mark once the current events are handled, so only a press
// already queued is ignored. The control check keeps a later call for another control from being
// cleared by this one.
void TQvCustomDBEdit::IgnoreNextPress(TEditButtonControl* control) {
    ignorePress_ = control;
    QTimer::singleShot(0, this, [this, control] {
        if (ignorePress_ == control) ignorePress_ = nullptr;
    });
}

void TQvCustomDBEdit::popupMenu(TEditButtonControl* control, QMenu* menu) {
    // The menu opens just below the control, aligned to its left edge, or to its right edge for
    // right-to-left menus.
    const QPoint at =
        control->mapToGlobal(menu->layoutDirection() == Qt::RightToLeft ? control->rect().bottomRight()
                                                                        : control->rect().bottomLeft());
    menu->exec(at + QPoint(0, 1));
    // exec blocks until the menu closes. The press that closed it may be queued for this same
    // control, so it is ignored rather than reopening the menu.
    IgnoreNextPress(control);
    control->CancelMode();
}

void TQvCustomDBEdit::ButtonPressed(TEditButtonControl* control, bool topButton, bool& autoRepeat,
                                    bool& handled) {
    // Focus is taken first, and handled starts false for every press.
    if (!hasFocus()) setFocus(Qt::MouseFocusReason);
    handled = false;
    if (ignorePress_ && ignorePress_ == control) {
        ignorePress_ = nullptr;
        return;
    }
    TEditButton* b = ButtonOf(control);
    if (!b) return;
    // The main button's press goes to onButtonDown_ first; if that handler leaves it, the button's
    // menu opens, or the drop-down if it has no menu.
    if (b == mainButton_) {
        if (onButtonDown_) onButtonDown_(control, topButton, autoRepeat, handled);
        if (handled) return;
        if (QMenu* m = b->DropdownMenu())
            popupMenu(control, m);
        else
            PressDropButton(!topButton);
    } else {
        // An extra button's own OnDown handler runs first, and its menu opens only if the handler
        // leaves the press unhandled.
        if (b->OnDown()) b->OnDown()(control, topButton, autoRepeat, handled);
        if (!handled && b->DropdownMenu()) popupMenu(control, b->DropdownMenu());
    }
}

void TQvCustomDBEdit::ButtonClicked(TEditButtonControl* control) {
    QPointer<TQvCustomDBEdit> self(this);
    bool handled = false;
    TEditButton* b = ButtonOf(control);
    if (b == mainButton_) {
        if (onButtonClick_) onButtonClick_(control, handled);
    } else if (b && b->OnClick()) {
        b->OnClick()(control, handled);
    }
    if (!self) return;
    // A click on the main button closes an open drop-down only if no handler took the click and
    // the drop-down was not opened by this same press.
    if (!handled && droppedDown_ && !openedByPress_ && b == mainButton_) CloseDropDown(false);
    openedByPress_ = false;
}

void TQvCustomDBEdit::ButtonMouseMoved(TEditButtonControl*, QMouseEvent*) {}

void TQvCustomDBEdit::ButtonReleased(TEditButtonControl* control, QMouseEvent* e) {
    // Releasing outside the button forgets that the press opened the drop-down.
    if (!control->rect().contains(e->position().toPoint())) openedByPress_ = false;
}

// ---- settings ------------------------------------------------------------------------------

void TQvCustomDBEdit::set_Flat(bool v) {
    // A flat edit draws its own border, so the native frame is turned off. Height and layout are
    // redone because borderAllowance and frameInset both depend on flat_.
    if (flat_ == v) return;
    flat_ = v;
    setFrame(!v);
    SyncFixedHeight();
    UpdateInnerLayout();
    update();
}

void TQvCustomDBEdit::SetAlwaysShowBorder(bool v) {
    alwaysShowBorder_ = v;
    updateBorderState();
}

void TQvCustomDBEdit::SetWordWrap(bool v) {
    wordWrap_ = v;
    applyAlignment();
}

void TQvCustomDBEdit::SetAlignment(TAlignment a) {
    alignment_ = a;
    applyAlignment();
    update();
}

void TQvCustomDBEdit::applyAlignment() {
    // Right-aligned or centred text shows so only while the field is not being
    // typed into (unless it wraps).
    TAlignment a = (focused_ && !wordWrap_) ? taLeftJustify : alignment_;
    Qt::Alignment qa = Qt::AlignLeft;
    if (a == taRightJustify) qa = Qt::AlignRight;
    if (a == taCenter) qa = Qt::AlignHCenter;
    setAlignment(qa | Qt::AlignVCenter);
}

// The height is the font height, or the image height if UseImageHeight is set and the image is
// taller, plus 6 when flat or 8 when framed: a 16-pixel font framed gives 24.
int TQvCustomDBEdit::FitHeight() const {
    int h = fontMetrics().height();
    if (image_ && image_->UseImageHeight() && image_->Images() && image_->Images()->Height() > h)
        h = image_->Images()->Height();
    return h + borderAllowance();
}

int TQvCustomDBEdit::borderAllowance() const {
    return flat_ ? 6 : 8;
}

// A button left at width 0 stands in the edit as a system scroll bar stands
// beside a one-line field of the system font: as wide as the edit is high
// inside its border at the automatic height of its font. The style's
// scroll-bar extent alone does not grow with the font, and a button narrower
// than two thirds of the inner height is drawn square at the top, which is
// meant for fields made tall by hand, not for every field of a tall CJK font.
int TQvCustomDBEdit::standardButtonWidth() const {
    // A 16-pixel font, framed allowance 8 and inset 2 give 16 + 8 − 4 = 20, which is used unless
    // the scroll-bar extent is larger.
    const int inner = fontMetrics().height() + borderAllowance() - 2 * frameInset();
    return std::max(inner, style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this));
}

void TQvCustomDBEdit::updateBorderState() {
    // Focus, hover or AlwaysShowBorder activates the border; buttons and the repaint are refreshed
    // only when that state flips.
    const bool active = focused_ || mouseOver_ || alwaysShowBorder_;
    if (active == borderActive_) return;
    borderActive_ = active;
    RefreshButtonStates();
    update();
}

// ---- inner layout ---------------------------------------------------------------------------

int TQvCustomDBEdit::frameInset() const {
    // A flat edit insets 2 pixels, a frameless one 0, and a framed one the style's frame width.
    if (flat_) return 2;
    if (!hasFrame()) return 0;
    QStyleOptionFrame o;
    o.initFrom(this);
    return style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &o, this);
}

QRect TQvCustomDBEdit::ClientRect() const {
    const int f = frameInset();
    return rect().adjusted(f, f, -f, -f);
}

// A fixed width is used as given, and a percent width is taken from the client width; both get 4
// extra, so 25% of 200 gives 54. Without a width, the text is measured in the application font.
int TQvCustomDBEdit::labelWidth(const TEditLabel* l, int clientWidth) const {
    if (!l->Visible()) return 0;
    if (l->Width() > 0)
        return l->Percent() ? int(std::trunc(clientWidth * l->Width() / 100.0)) + 4 : l->Width() + 4;
    if (l->Text().isEmpty()) return 0;
    return QFontMetrics(QApplication::font()).horizontalAdvance(l->Text()) + 4;
}

void TQvCustomDBEdit::layoutLabel(TEditLabel* s, bool autoSize) {
    // The QLabel exists only while the label is visible. Its event filter routes its clicks to
    // onLabelClick_ and onLabelDblClick_.
    if (s->Visible() && !s->Control()) {
        auto* l = new QLabel(this);
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        l->setBackgroundRole(QPalette::Window); // not the edit's Base: the label has a colour of its own
        l->setAutoFillBackground(true);
        l->installEventFilter(this);
        l->show();
        s->SetControl(l);
    } else if (!s->Visible() && s->Control()) {
        delete s->Control();
        s->SetControl(nullptr);
    }
    if (QLabel* l = s->Control()) {
        l->setFont(s->Font());
        l->setText(s->Text());
        l->setToolTip(s->ShowHint() ? s->Hint() : QString());
        QPalette p = l->palette();
        p.setColor(QPalette::Window, s->Color());
        l->setPalette(p);
        l->setEnabled(s->Enabled());
        l->setCursor(s->Cursor());
        if (autoSize) l->adjustSize();
    }
}

void TQvCustomDBEdit::UpdateInnerLayout() {
    // Placing children and setting margins can trigger events that call back here, so the
    // inLayout_ guard stops re-entry.
    if (!constructed_ || inLayout_) return;
    QScopedValueRollback<bool> guard(inLayout_, true);
    const QRect client = ClientRect();
    const int cw = client.width(), ch = client.height();
    const bool rtl = isRightToLeft();
    auto place = [&](QWidget* w, int x, int width) {
        // In right-to-left layouts, x is mirrored within the client width.
        const int left = rtl ? cw - x - width : x;
        w->setGeometry(client.left() + left, client.top(), width, ch);
    };

    // Buttons.
    const int need = buttons_->Count() + 1;
    while (controls_.size() > need) {
        ButtonPair p = controls_.takeLast();
        delete p.control;
        delete p.separator;
    }
    while (controls_.size() < need) {
        TEditButtonControl* c = MakeButtonControl();
        // A press's handled result is discarded here; only ButtonPressed itself acts on it.
        c->OnDownNotify = [this](TEditButtonControl* ctl, bool top, bool& autoRepeat) {
            bool handled = false;
            ButtonPressed(ctl, top, autoRepeat, handled);
        };
        c->OnClickNotify = [this](TEditButtonControl* ctl) { ButtonClicked(ctl); };
        c->OnMouseMoveNotify = [this](TEditButtonControl* ctl, QMouseEvent* e) { ButtonMouseMoved(ctl, e); };
        c->OnMouseUpNotify = [this](TEditButtonControl* ctl, QMouseEvent* e) { ButtonReleased(ctl, e); };
        auto* sep = new QFrame(this);
        sep->setAutoFillBackground(true);
        controls_.append({sep, c});
    }
    QList<int> widths;
    int minHeight = -1;
    for (int i = 0; i < controls_.size(); ++i) {
        TEditButton* b = i == 0 ? mainButton_ : buttons_->GetItem(i - 1);
        TEditButtonControl* c = controls_[i].control;
        c->SetStyle(b->Style());
        c->SetGlyph(b->Glyph(), b->NumGlyphs());
        c->setCursor(b->Cursor());
        c->setToolTip(b->Hint());
        c->SetFlat(flat_);
        int w = 0;
        if (b->Visible()) {
            if (b->Width() > 0)
                w = b->Width();
            else
                w = flat_ ? FlatButtonWidth() : standardButtonWidth();
            // A button stays square only if one and a half times its width is under the client
            // height: width 17 gives 26, which is square in a height of 30 and stretched to full
            // height in 20.
            const int h = int(std::lround(w * 3.0 / 2.0)) < ch ? w : ch;
            if (minHeight < 0 || h < minHeight) minHeight = h;
        }
        c->setVisible(b->Visible());
        widths.append(w);
    }
    // All buttons share the smallest height among the visible ones, or the full client height if
    // none is visible.
    buttonHeight_ = minHeight < 0 ? ch : minHeight;
    // Buttons are laid from the right edge leftwards, each flat, visible one followed on its left
    // by a 1-pixel separator; hidden buttons take 0 pixels.
    int x = cw;
    for (int i = controls_.size() - 1; i >= 0; --i) {
        TEditButton* b = i == 0 ? mainButton_ : buttons_->GetItem(i - 1);
        const int w = widths[i];
        x -= w;
        const int left = rtl ? cw - x - w : x;
        controls_[i].control->setGeometry(client.left() + left, client.top(), w, buttonHeight_);
        const int sw = (b->Visible() && flat_) ? 1 : 0;
        x -= sw;
        QFrame* sep = controls_[i].separator;
        sep->setVisible(sw > 0);
        const int sl = rtl ? cw - x - sw : x;
        sep->setGeometry(client.left() + sl, client.top(), sw, buttonHeight_);
    }
    // buttonWidth_ is everything the buttons and separators consumed.
    buttonWidth_ = cw - x;
    RefreshButtonStates();

    // An exception in the label, image or check-box step is dropped, so the text margins below are
    // still set.
    try {
        // After-label.
        layoutLabel(aftLabel_, false);
        aftLabelWidth_ = labelWidth(aftLabel_, cw);
        // The after-label sits immediately left of the buttons.
        if (QLabel* l = aftLabel_->Control()) place(l, cw - aftLabelWidth_ - buttonWidth_, aftLabelWidth_);
        // Image.
        imageWidth_ = 0;
        // The image column is its own width, or the image list's width, plus 4.
        if (image_->Visible() && image_->Images())
            imageWidth_ = (image_->Width() > 0 ? image_->Width() : image_->Images()->Width()) + 4;
        // Before-label.
        layoutLabel(befLabel_, true);
        befLabelWidth_ = labelWidth(befLabel_, cw);
        if (QLabel* l = befLabel_->Control()) place(l, imageWidth_, befLabelWidth_);
        // Check box.
        if (checkBox_->Visible() && !checkBox_->Control()) {
            auto* cb = new QCheckBox(this);
            cb->setChecked(checkBox_->Checked());
            connect(cb, &QCheckBox::clicked, this, [this] { CheckBoxClicked(); });
            cb->show();
            checkBox_->SetControl(cb);
        } else if (!checkBox_->Visible() && checkBox_->Control()) {
            delete checkBox_->Control();
            checkBox_->SetControl(nullptr);
        }
        // The check box always takes 16 pixels and sits after the image and before-label.
        checkBoxWidth_ = checkBox_->Visible() ? 16 : 0;
        if (QCheckBox* cb = checkBox_->Control()) {
            cb->setToolTip(checkBox_->ShowHint() ? checkBox_->Hint() : QString());
            cb->setEnabled(checkBox_->Enabled());
            cb->setCursor(checkBox_->Cursor());
            cb->setChecked(checkBox_->Checked());
            place(cb, imageWidth_ + befLabelWidth_, checkBoxWidth_);
        }
    } catch (...) {
    }

    // Text area.
    const QRect area = GetTextArea();
    const int inset = flat_ ? 2 : 0;
    // For example, client width 200 with 20 pixels of buttons gives an area ending at 179, so the
    // right margin is 200 − 179 − 1 = 20; flat edits add 2 on every side.
    int left = area.left() + inset, right = cw - area.right() - 1 + inset;
    if (rtl) std::swap(left, right);
    setTextMargins(left, inset, right, inset);
}

QRect TQvCustomDBEdit::GetTextArea() const {
    const QRect client = ClientRect();
    // The area is in client coordinates starting at 0, and its width never goes below 0.
    const int left = imageWidth_ + befLabelWidth_ + checkBoxWidth_;
    const int right = client.width() - buttonWidth_ - aftLabelWidth_;
    return QRect(left, 0, std::max(0, right - left), client.height());
}

void TQvCustomDBEdit::RefreshButtonStates() {
    const bool available = ButtonsAvailable();
    for (int i = 0; i < controls_.size(); ++i) {
        TEditButton* b = i == 0 ? mainButton_ : buttons_->GetItem(i - 1);
        if (!b) continue;
        // A control is enabled only if the edit is enabled, the link is active and the button's
        // Enable is set. Separators take the Button colour while the border is active and the
        // edit's Color otherwise.
        controls_[i].control->setEnabled(available && b->Enable());
        controls_[i].control->SetActive(borderActive_);
        QPalette p = controls_[i].separator->palette();
        p.setColor(QPalette::Window, borderActive_ ? palette().color(QPalette::Button) : Color());
        controls_[i].separator->setPalette(p);
    }
}

// ---- drop-down placement -----------------------------------------------------------------------

TQvCustomDBEdit::DropDownPlacement TQvCustomDBEdit::CalcDropDownPlacement(const QRect& edit, QSize size,
                                                                          int alignment, const QRect& work) {
    DropDownPlacement r;
    QPoint p = edit.topLeft();
    int y = p.y() + edit.height();
    const int top = work.top(), bottom = work.top() + work.height();
    const int left = work.left(), right = work.left() + work.width();
    int h = size.height();
    // The popup opens above when it fits only above, or when it fits neither way and there is more
    // room above; its height is then cut to the chosen side. For example, work 0 to 768, edit top
    // 700, height 20 and popup 200 open above at 500.
    const bool below = y + h > bottom && p.y() - h >= top;
    const bool aboveRoomier = p.y() - h < top && bottom - y < p.y() - top;
    if (below || aboveRoomier) {
        if (h > p.y() - top) h = p.y() - top;
        y = p.y() - h;
        r.gripVertical = TSizeGrip::gsTop;
    } else {
        if (y + h > bottom) h = bottom - y;
        r.gripVertical = TSizeGrip::gsBottom;
    }
    int w = size.width();
    // Alignment 1 lines the popup's right edge up with the edit's right edge, and 2 centres it.
    if (alignment == 1) p.rx() -= w - edit.width();
    if (alignment == 2) p.rx() -= (w - edit.width()) / 2;
    if (w > work.width()) w = work.width();
    // An over-wide popup is narrowed to the work area, one past the right edge is pushed left, and
    // one left of x 0 is moved to 0; the grip side follows.
    if (p.x() + w > right) {
        p.setX(right - w);
        r.gripHorizontal = TSizeGrip::gsLeft;
    } else if (p.x() < 0) {
        p.setX(0);
        r.gripHorizontal = TSizeGrip::gsRight;
    } else {
        r.gripHorizontal = alignment == 1 ? TSizeGrip::gsLeft : TSizeGrip::gsRight;
    }
    (void)left;
    r.pos = QPoint(p.x(), y);
    r.size = QSize(w, h);
    return r;
}

QPoint TQvCustomDBEdit::PlaceDropDown(QWidget* dropDown, int alignment) {
    QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    // Without any screen, a fixed 1024 by 768 area is used.
    const QRect work = s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
    const QRect editRect(mapToGlobal(QPoint(0, 0)), size());
    const DropDownPlacement r = CalcDropDownPlacement(editRect, dropDown->size(), alignment, work);
    // Only the size and any TSizeGrip are changed here; the caller moves the popup to the returned
    // position.
    if (r.size != dropDown->size()) dropDown->resize(r.size);
    if (auto* grip = dropDown->findChild<TSizeGrip*>()) {
        grip->MoveToSide(r.gripVertical);
        grip->MoveToSide(r.gripHorizontal);
    }
    return r.pos;
}

// ---- events --------------------------------------------------------------------------------

void TQvCustomDBEdit::paintEvent(QPaintEvent* e) {
    // The base edit paints the text first; the image and the flat border are drawn over it.
    TQvCustomMaskEdit::paintEvent(e);
    try {
        QPainter p(this);
        const QRect client = ClientRect();
        // The pixmap is centred in the image column and clipped to it.
        if (image_->Visible() && image_->Images() && image_->ImageIndex() >= 0) {
            const QRect area(client.left() + 2, client.top() + 1, imageWidth_ - 4, client.height() - 2);
            const QPixmap pm = image_->Images()->Image(image_->ImageIndex());
            if (!pm.isNull()) {
                p.setClipRect(area);
                QRect r(QPoint(0, 0), pm.size());
                r.moveCenter(area.center());
                p.drawPixmap(r.topLeft(), pm);
                p.setClipping(false);
            }
        }
        if (flat_) {
            const QPalette pal = palette();
            const QRect r = rect().adjusted(0, 0, -1, -1);
            // An active flat border is dark at the top and left and light at the bottom and right;
            // an inactive one is a Button-coloured rectangle. The inner ring is always
            // Button-coloured.
            if (borderActive_) {
                p.setPen(pal.color(QPalette::Dark));
                p.drawLine(r.topLeft(), r.topRight());
                p.drawLine(r.topLeft(), r.bottomLeft());
                p.setPen(pal.color(QPalette::Light));
                p.drawLine(r.bottomLeft(), r.bottomRight());
                p.drawLine(r.topRight(), r.bottomRight());
            } else {
                p.setPen(pal.color(QPalette::Button));
                p.drawRect(r);
            }
            p.setPen(pal.color(QPalette::Button));
            p.drawRect(r.adjusted(1, 1, -1, -1));
        }
    } catch (...) {
    }
}

void TQvCustomDBEdit::resizeEvent(QResizeEvent* e) {
    TQvCustomMaskEdit::resizeEvent(e);
    UpdateInnerLayout();
}

void TQvCustomDBEdit::showEvent(QShowEvent* e) {
    TQvCustomMaskEdit::showEvent(e);
    UpdateInnerLayout();
}

void TQvCustomDBEdit::changeEvent(QEvent* e) {
    TQvCustomMaskEdit::changeEvent(e);
    switch (e->type()) {
    case QEvent::EnabledChange:
        // Enabling or disabling passes to the labels, the check box and the buttons.
        befLabel_->SetEnabled(isEnabled());
        aftLabel_->SetEnabled(isEnabled());
        checkBox_->SetEnabled(isEnabled());
        RefreshButtonStates();
        break;
    case QEvent::FontChange:
        UpdateInnerLayout();
        break;
    case QEvent::PaletteChange:
        // Palette changes are ignored until construction ends, since the buttons may not exist
        // yet.
        if (constructed_) RefreshButtonStates();
        break;
    case QEvent::StyleChange:
        ClearButtonFaceCache();
        break;
    case QEvent::LayoutDirectionChange:
        UpdateInnerLayout();
        break;
    default:
        break;
    }
}

void TQvCustomDBEdit::enterEvent(QEnterEvent* e) {
    TQvCustomMaskEdit::enterEvent(e);
    // Hover state feeds updateBorderState, which redraws the flat border.
    mouseOver_ = true;
    updateBorderState();
}

void TQvCustomDBEdit::leaveEvent(QEvent* e) {
    TQvCustomMaskEdit::leaveEvent(e);
    mouseOver_ = false;
    updateBorderState();
}

bool TQvCustomDBEdit::eventFilter(QObject* o, QEvent* e) {
    // Only the two label widgets are watched; their release and double-click run the label
    // handlers, and every event still goes on to the base edit unconsumed.
    const bool isLabel = (befLabel_->Control() && o == befLabel_->Control()) ||
                         (aftLabel_->Control() && o == aftLabel_->Control());
    if (isLabel) {
        if (e->type() == QEvent::MouseButtonRelease && onLabelClick_) onLabelClick_(this);
        if (e->type() == QEvent::MouseButtonDblClick && onLabelDblClick_) onLabelDblClick_(this);
    }
    return TQvCustomMaskEdit::eventFilter(o, e);
}
