// The bottom of the edit stack: the single-line edit base, the caption label
// that every edit keeps beside itself, the settings objects of the data-aware
// edit (before- and after-label, image, check box), the link that holds an
// edit's independent value, the edit with the shared field behaviour (caption
// colour, focus colour, full-length check, keyboard moves) and the mask edit.
//
// Published `_X` properties are Qt properties named "_X" with the getter X()
// and the setter set_X(), so forms set them by name. Text is read and written
// through Text() and set_Prompt()/SetValue() of the data-aware edit; QLineEdit's
// own setText() bypasses the value the edit holds.
#pragma once

#include "controls/ControlTypes.h"

#include <QCheckBox>
#include <QColor>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QValidator>

class TQvCustomEdit;

// ---- TQvCustomControl ---------------------------------------------------------------

// The single-line edit from which all edits of the library descend. MaxLength
// counts bytes of the 8-bit (GBK) form of the text: a Chinese character takes
// two; 0 leaves the length open. Typing is refused beyond it; text put in by
// the program is not cut.
class TQvCustomControl : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(int MaxLength READ MaxLength WRITE SetMaxLength)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(bool AutoSelect READ AutoSelect WRITE SetAutoSelect)
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
    Q_PROPERTY(QChar PasswordChar READ PasswordChar WRITE SetPasswordChar)
    Q_PROPERTY(CharCaseKind CharCase READ CharCase WRITE SetCharCase)
    Q_PROPERTY(QColor Color READ Color WRITE SetColor)
    Q_PROPERTY(bool HideSelection READ HideSelection WRITE SetHideSelection)
    Q_PROPERTY(bool OEMConvert READ OEMConvert WRITE SetOEMConvert)

public:
    enum CharCaseKind { ecNormal, ecUpperCase, ecLowerCase };
    Q_ENUM(CharCaseKind)

    explicit TQvCustomControl(QWidget* parent = nullptr);

    int MaxLength() const { return maxLength_; }
    virtual void SetMaxLength(int bytes);
    bool ReadOnly() const { return readOnly_; }
    virtual void SetReadOnly(bool value);
    bool AutoSelect() const { return autoSelect_; }
    void SetAutoSelect(bool v) { autoSelect_ = v; }
    bool AutoSize() const { return autoSize_; }
    virtual void SetAutoSize(bool v);
    QChar PasswordChar() const { return passwordChar_; }
    virtual void SetPasswordChar(QChar c);
    CharCaseKind CharCase() const { return charCase_; }
    void SetCharCase(CharCaseKind c);
    QColor Color() const;
    void SetColor(const QColor& c);
    // Kept for the forms; Qt hides the selection of an unfocused edit anyway
    // and has no OEM character set to convert to.
    bool HideSelection() const { return hideSelection_; }
    void SetHideSelection(bool v) { hideSelection_ = v; }
    bool OEMConvert() const { return oemConvert_; }
    void SetOEMConvert(bool v) { oemConvert_ = v; }
    bool Modified() const { return isModified(); }
    void SetModified(bool m) { setModified(m); }

    // The edit's text (a mask edit: the mask text, see TQvCustomMaskEdit).
    virtual QString Text() const { return text(); }
    // The text exactly as the window shows it; a password edit's window text
    // is what was typed, not the masking characters.
    QString WindowText() const { return echoMode() == QLineEdit::Normal ? displayText() : text(); }
    void SetWindowText(const QString& t) { setText(t); }

    // Selection as the edits address it: start is the lower end or the caret.
    virtual int SelStart() const;
    virtual int SelLength() const;
    virtual QString SelText() const { return selectedText(); }
    virtual void SetSelStart(int pos);
    virtual void SetSelLength(int len);
    virtual void ClearText() { clear(); }

    // The automatic height for the font.
    virtual int FitHeight() const;

    TNotifyEvent OnChange() const { return onChange_; }
    void setOnChange(TNotifyEvent e) { onChange_ = std::move(e); }
    TKeyEvent OnKeyDown() const { return onKeyDown_; }
    void setOnKeyDown(TKeyEvent e) { onKeyDown_ = std::move(e); }
    TKeyPressEvent OnKeyPress() const { return onKeyPress_; }
    void setOnKeyPress(TKeyPressEvent e) { onKeyPress_ = std::move(e); }

    // Checks text the operator is about to leave in the edit; may adjust it.
    virtual QValidator::State ValidateInput(QString& text, int& pos) const;

protected:
    // Key handling in the order of the original library: KeyDown for every
    // key, then KeyPress for the character it types. Setting the key to 0 or
    // the character to QChar() consumes it. The base versions raise OnKeyDown
    // and OnKeyPress.
    virtual void KeyDown(int& key, Qt::KeyboardModifiers shift);
    virtual void KeyPress(QChar& key);
    // True when the form should handle the key instead of the edit (Enter with
    // a default button on a dialog). The event then goes to the form.
    virtual bool WantsFormKey(const QKeyEvent* e) const;
    // OnKeyDown was raised for the current key already (by a subclass).
    bool keyDownRaised_ = false;
    void RaiseOnKeyDown(int& key, Qt::KeyboardModifiers shift);

    // Text change (typing, pasting or put in by the program).
    virtual void Change();
    void ApplyAutoSize();

    void keyPressEvent(QKeyEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    // The other ways the operator puts text in: the menu's paste, the middle
    // button's paste of the selection, a drop.
    void contextMenuEvent(QContextMenuEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    void changeEvent(QEvent* e) override;

    // The character a key types, or QChar() for a key that types none.
    static QChar KeyChar(const QKeyEvent* e);
    // A visible, enabled default push button of the dialog the edit is on.
    bool DialogHasDefaultButton() const;

private:
    int maxLength_ = 0;
    int lastLength_ = 0;
    bool readOnly_ = false;
    bool autoSelect_ = true;
    bool autoSize_ = true;
    bool hideSelection_ = true;
    bool oemConvert_ = false;
    QChar passwordChar_;
    CharCaseKind charCase_ = ecNormal;
    TNotifyEvent onChange_;
    TKeyEvent onKeyDown_;
    TKeyPressEvent onKeyPress_;
};

// ---- TQvLabel ---------------------------------------------------------------------------

// The caption label an edit keeps beside itself. It lives in the edit's parent,
// follows the edit's position, visibility, enabled state and direction, and is
// deleted with the edit.
class TQvLabel : public QLabel {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
public:
    explicit TQvLabel(QWidget* owner);

    QString Caption() const { return text(); }
    // Sets the text, fits the label to it and re-places it beside its edit.
    void SetCaption(const QString& caption);
    QWidget* Owner() const { return owner_; }
    // Fits the size to the text and asks the owner to place the label again.
    void AdjustBounds();
    std::function<void()> OnBoundsChanged;

protected:
    void changeEvent(QEvent* e) override;

private:
    QWidget* owner_;
};

// Keeps the caption label of a field, an edit, a combo box or the memo: the
// TQvLabel in the control's parent, placed beside the control by position and
// spacing, following the control's parent, position, size, visibility,
// enabled state and direction, black while the field is required and teal
// while it may stay empty. The caption starts as the control's name until a
// form gives it one. The control owns the keeper; the label goes with it.
class TCaptionKeeper : public QObject {
    Q_OBJECT
public:
    explicit TCaptionKeeper(QWidget* control);
    ~TCaptionKeeper() override;

    TQvLabel* Label() const { return label_; }
    QString Caption() const { return label_ ? label_->Caption() : QString(); }
    void SetCaption(const QString& caption);
    TLabelPosition Position() const { return position_; }
    void SetPosition(TLabelPosition p);
    int Spacing() const { return spacing_; }
    void SetSpacing(int s);
    // Teal for a field that may stay empty, black for a required one.
    void SetEmptyColour(bool mayStayEmpty);
    // Places the label beside the control again.
    void Place();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    QWidget* Control() const { return control_; }

private:
    QWidget* control_;
    QPointer<TQvLabel> label_;
    TLabelPosition position_ = lpLeft;
    int spacing_ = 3;
};

// ---- settings objects of the data-aware edit ----------------------------------------

// A list of pictures, the image list of an edit's image or of a drop-down list.
class TImageList : public QObject {
    Q_OBJECT
public:
    explicit TImageList(int width = 16, int height = 16, QObject* parent = nullptr);
    int Width() const { return width_; }
    int Height() const { return height_; }
    int Count() const { return int(images_.size()); }
    int Add(const QPixmap& pm);
    QPixmap Image(int index) const { return images_.value(index); }
    void Clear() { images_.clear(); }

private:
    int width_, height_;
    QList<QPixmap> images_;
};

// A text shown inside the edit before (`_BefLabel`) or after (`_AftLabel`) the
// text area. Every setting but Hint lays the owning edit out again.
class TEditLabel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
    Q_PROPERTY(bool Percent READ Percent WRITE SetPercent)
    Q_PROPERTY(QColor Color READ Color WRITE SetColor)
    Q_PROPERTY(QFont Font READ Font WRITE SetFont)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(Qt::CursorShape Cursor READ Cursor WRITE SetCursor)
public:
    explicit TEditLabel(QWidget* owner);

    QString Text() const { return text_; }
    void SetText(const QString& t);
    QString Hint() const { return hint_; }
    void SetHint(const QString& h) { hint_ = h; }
    bool Visible() const { return visible_; }
    void SetVisible(bool v);
    int Width() const { return width_; }
    void SetWidth(int w);
    bool Percent() const { return percent_; }
    void SetPercent(bool p);
    QColor Color() const { return color_; }
    void SetColor(const QColor& c);
    QFont Font() const { return font_; }
    void SetFont(const QFont& f);
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool s);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool e);
    Qt::CursorShape Cursor() const { return cursor_; }
    void SetCursor(Qt::CursorShape c);

    void Assign(const TEditLabel& s);
    // The label shown inside the edit while Visible (created by the edit's layout).
    QLabel* Control() const { return control_; }
    void SetControl(QLabel* c) { control_ = c; }
    QWidget* Owner() const { return owner_; }

Q_SIGNALS:
    // A setting changed: the owner lays its inner parts out again.
    void Changed();
    // Only the text changed: the owner puts it into the shown label and lays out.
    void TextChanged();

private:
    QWidget* owner_;
    QString text_, hint_;
    bool visible_ = false;
    int width_ = 0;
    bool percent_ = false;
    QColor color_;
    QFont font_;
    bool showHint_ = false;
    bool enabled_ = true;
    Qt::CursorShape cursor_ = Qt::ArrowCursor;
    QPointer<QLabel> control_;
};

// The image at the left end of the edit.
class TEditImage : public QObject {
    Q_OBJECT
    Q_PROPERTY(int ImageIndex READ ImageIndex WRITE SetImageIndex)
    Q_PROPERTY(bool UseImageHeight READ UseImageHeight WRITE SetUseImageHeight)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
public:
    explicit TEditImage(QWidget* owner);

    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int i);
    TImageList* Images() const { return images_; }
    void SetImages(TImageList* list);
    bool UseImageHeight() const { return useImageHeight_; }
    void SetUseImageHeight(bool v);
    bool Visible() const { return visible_; }
    void SetVisible(bool v);
    int Width() const { return width_; }
    void SetWidth(int w);
    void Assign(const TEditImage& s);

Q_SIGNALS:
    void Changed();
    void Repaint();

private:
    QWidget* owner_;
    int imageIndex_ = 0;
    QPointer<TImageList> images_;
    bool useImageHeight_ = true;
    bool visible_ = false;
    int width_ = 0;
};

// The small check box beside the text.
class TEditCheckBox : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(Qt::CursorShape Cursor READ Cursor WRITE SetCursor)
public:
    explicit TEditCheckBox(QWidget* owner);

    bool Visible() const { return visible_; }
    void SetVisible(bool v);
    bool Checked() const { return checked_; }
    void SetChecked(bool c);
    QString Hint() const { return hint_; }
    void SetHint(const QString& h);
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool s);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool e);
    Qt::CursorShape Cursor() const { return cursor_; }
    void SetCursor(Qt::CursorShape c);
    void Assign(const TEditCheckBox& s);
    QCheckBox* Control() const { return control_; }
    void SetControl(QCheckBox* c) { control_ = c; }

Q_SIGNALS:
    void Changed();

private:
    QWidget* owner_;
    bool visible_ = false;
    bool checked_ = false;
    QString hint_;
    bool showHint_ = false;
    bool enabled_ = true;
    Qt::CursorShape cursor_ = Qt::ArrowCursor;
    QPointer<QCheckBox> control_;
};

// The link between a data-aware edit and its value. Every edit of this program
// is used without a data source: the link then holds an independent value of
// its own, is always active and modifiable, and reports to the edit through
// four notifications.
class TFieldDataLink {
public:
    explicit TFieldDataLink(QWidget* control);

    std::function<void(TFieldDataLink*)> OnDataChange;
    std::function<void(TFieldDataLink*)> OnEditingChange;
    std::function<void(TFieldDataLink*)> OnUpdateData;
    std::function<void(TFieldDataLink*)> OnActiveChange;

    QString FieldName() const { return fieldName_; }
    // A field name without a data source leaves the link bound to no field.
    void SetFieldName(const QString& name);
    bool DataIndependent() const { return independent_; }
    bool Active() const { return independent_; }
    bool CanModify() const { return independent_ && !readOnly_; }
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool r) { readOnly_ = r; }
    bool Editing() const { return editing_; }
    bool IsModified() const { return modified_; }

    // Enters editing (unless read-only); returns the editing state.
    bool Edit();
    void Modified() { modified_ = true; }
    void SetText(const QString& text);
    void SetValue(const QVariant& value);
    QVariant IndependentValue() const { return value_; }
    // Reports a record change (the edit shows the held value again).
    void Reset() { RecordChanged(); }
    // When modified, asks the edit to commit its text; editing ends.
    void UpdateData();
    void RecordChanged();
    QWidget* Control() const { return control_; }

private:
    void updateMode();

    QWidget* control_;
    QString fieldName_;
    bool independent_ = true;
    bool editing_ = false;
    bool modified_ = false;
    bool readOnly_ = false;
    QVariant value_;
};

// ---- TQvCustomEdit --------------------------------------------------------------------------

// The edit with the behaviour every data-entry field shares: the caption label
// (black when the field is required, teal when it may stay empty), the focus
// colour, the full-length check on leaving, and the keyboard moves: Enter and
// Ctrl+Down to the next field, Backspace at the start of an empty field and
// Ctrl+Up to the previous one. Enter reaches the form only when the dialog has
// a default button (QPushButton::isDefault); otherwise it moves on.
//
// Focus changes caused by a message box or a popup, or by the window losing
// activation, are no exit: the checks run once, when the operator really leaves.
class TQvCustomEdit : public TQvCustomControl {
    Q_OBJECT
    Q_PROPERTY(bool _BackCtl READ BackCtl WRITE set_BackCtl)
    Q_PROPERTY(bool _FullCtl READ FullCtl WRITE set_FullCtl)
    Q_PROPERTY(bool _MustFull READ MustFull WRITE set_MustFull)
    Q_PROPERTY(QString _HelpStr READ HelpStr WRITE set_HelpStr)
    Q_PROPERTY(bool _Empty READ Empty WRITE set_Empty)
    Q_PROPERTY(QColor _EditFocusColor READ EditFocusColor WRITE set_EditFocusColor)
    Q_PROPERTY(TQvLabel* _EditLabel READ EditLabel)
    Q_PROPERTY(QString _EditLabelCaption READ EditLabelCaption WRITE set_EditLabelCaption)
    Q_PROPERTY(QvCtrl::TLabelPosition _LabelPosition READ LabelPosition WRITE set_LabelPosition)
    Q_PROPERTY(int _LabelSpacing READ LabelSpacing WRITE set_LabelSpacing)

public:
    // Colours of the caption label and the focus (VCL clSkyBlue, teal).
    static QColor SkyBlue() { return QColor(0xA6, 0xCA, 0xF0); }
    static QColor Teal() { return QColor(0x00, 0x80, 0x80); }
    // The focus colour a form file leaves out; it loads as SkyBlue().
    static QColor StoredFocusColorDefault() { return QColor(0xB1, 0xFE, 0xD6); }

    explicit TQvCustomEdit(QWidget* parent = nullptr);

    bool BackCtl() const { return backCtl_; }
    void set_BackCtl(bool v) { backCtl_ = v; }
    bool FullCtl() const { return fullCtl_; }
    void set_FullCtl(bool v) { fullCtl_ = v; }
    bool MustFull() const { return mustFull_; }
    void set_MustFull(bool v) { mustFull_ = v; }
    QString HelpStr() const { return helpStr_; }
    void set_HelpStr(const QString& s);
    bool Empty() const { return empty_; }
    virtual void set_Empty(bool v);
    QColor EditFocusColor() const { return focusColor_; }
    // A value equal to the form files' default loads as sky blue.
    void set_EditFocusColor(const QColor& c);
    TQvLabel* EditLabel() const { return caption_->Label(); }
    QString EditLabelCaption() const;
    void set_EditLabelCaption(const QString& caption);
    TLabelPosition LabelPosition() const { return caption_->Position(); }
    void set_LabelPosition(TLabelPosition p) { caption_->SetPosition(p); }
    int LabelSpacing() const { return caption_->Spacing(); }
    void set_LabelSpacing(int s) { caption_->SetSpacing(s); }
    // Places the caption label beside the edit again.
    void PlaceLabel() { caption_->Place(); }

    // True between the operator's entry into the field and the exit.
    bool Entered() const { return entered_; }

    TNotifyEvent OnEnter() const { return onEnter_; }
    void setOnEnter(TNotifyEvent e) { onEnter_ = std::move(e); }
    TNotifyEvent OnExit() const { return onExit_; }
    void setOnExit(TNotifyEvent e) { onExit_ = std::move(e); }

protected:
    void KeyDown(int& key, Qt::KeyboardModifiers shift) override;
    void KeyPress(QChar& key) override;

    // Entry into the field: selection, OnEnter, focus colour.
    virtual void DoEnter();
    // Leaving the field: OnExit, then the exit checks. May raise; the error is
    // then shown as the application shows unhandled errors.
    virtual void DoExit();
    // What leaving checks after OnExit: the full-length check, then the colour.
    virtual void ExitChecks();
    // Focus loss before the exit (a data-aware edit compares its value here).
    virtual void FocusLost() {}
    void RaiseOnEnter();
    void RaiseOnExit();
    // Moves the focus to the next or the previous field of the form.
    void SelectNextField(bool forward);
    // Puts the focus back into this field without counting it as a new entry.
    void ReturnFocus();
    // Leaving the field: its focus loss, then its exit.
    void Leave();
    // Text length as the limits count it (GBK bytes).
    static int TextLength(const QString& t);
    QColor savedColor_ = Qt::white;

    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    bool backCtl_ = false;
    bool fullCtl_ = false;
    bool mustFull_ = false;
    QString helpStr_;
    bool empty_ = false;
    QColor focusColor_ = SkyBlue();
    TCaptionKeeper* caption_;
    bool entered_ = false;
    bool refocusing_ = false;
    TNotifyEvent onEnter_, onExit_;
};

// ---- TQvCustomMaskEdit ----------------------------------------------------------------------

// The edit with an edit mask in the original syntax: "mask;save literals;blank",
// with 0 a required and 9 an optional digit, L/l letters, A/a letters or
// digits, C/c any character, # a digit or sign, > and < case, \ a literal,
// "/" the date separator ("-") and ":" the time separator.
class TQvCustomMaskEdit : public TQvCustomEdit {
    Q_OBJECT
    Q_PROPERTY(QString EditMask READ EditMask WRITE SetEditMask)
public:
    explicit TQvCustomMaskEdit(QWidget* parent = nullptr);

    QString EditMask() const { return editMask_; }
    virtual void SetEditMask(const QString& mask);
    bool IsMasked() const { return !editMask_.isEmpty(); }
    bool MaskSaveLiterals() const { return saveLiterals_; }
    QChar MaskBlank() const { return blank_; }
    // The text with blanks and literals as shown.
    QString EditText() const { return displayText(); }
    // Without a mask the text; with one, blanks read as spaces and literals
    // are left out unless the mask saves them.
    QString Text() const override;
    void SetMaxLength(int bytes) override;
    QValidator::State ValidateInput(QString& text, int& pos) const override;

    // Refuses a modified text that leaves a required mask position blank:
    // focus back, caret on the position, EDBEditError.
    virtual void ValidateEdit();

    // The mask in Qt's input-mask syntax; literal positions are marked.
    struct TranslatedMask {
        QString qtMask;
        bool saveLiterals = true;
        QChar blank = QLatin1Char(' ');
        QString kinds; // per position: 'L' literal, 'R' required, 'O' optional
    };
    static TranslatedMask TranslateMask(const QString& mask);

protected:
    void ExitChecks() override;
    const TranslatedMask& Mask() const { return mask_; }

private:
    QString editMask_;
    TranslatedMask mask_;
    bool saveLiterals_ = true;
    QChar blank_ = QLatin1Char(' ');
};
