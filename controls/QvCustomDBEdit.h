// The value edit on which every data-entry field of the program stands: a value
// read with GetValue and written with SetValue, reported through
// _OnValueChanged, an empty-field check for the save buttons, edit buttons
// inside its right end, an image, a before- and an after-label and a check box
// inside it, a flat border, and the drop-down protocol that the date, lookup,
// dictionary, float and glossary edits fill in.
//
// Values are QVariants: an empty edit's value is unassigned (an invalid
// QVariant), never an empty string; Null is qv::Null().
//
// Subclasses that replace MakeMainButton() install it from their own
// constructor with InstallMainButton(MakeMainButton()): C++ does not reach an
// override from the base constructor.
#pragma once

#include "controls/ClassCtrls.h"
#include "controls/QvCustomWinControl.h"

#include <QFrame>
#include <memory>

class TQvCustomDBEdit : public TQvCustomMaskEdit, public IDropDownOwner {
    Q_OBJECT
    Q_PROPERTY(QString _Prompt READ Prompt WRITE set_Prompt)
    Q_PROPERTY(QString _DataField READ DataField WRITE set_DataField)
    Q_PROPERTY(QString _EditMask READ EditMask WRITE set_EditMask)
    Q_PROPERTY(TEditButton* _EditButton READ EditButton)
    Q_PROPERTY(TEditButtons* _EditButtons READ EditButtons)
    Q_PROPERTY(TEditImage* _EditImage READ EditImage)
    Q_PROPERTY(TEditLabel* _BefLabel READ BefLabel)
    Q_PROPERTY(TEditLabel* _AftLabel READ AftLabel)
    Q_PROPERTY(bool _Flat READ Flat WRITE set_Flat)
    Q_PROPERTY(bool _CanNew READ CanNew WRITE set_CanNew)
    Q_PROPERTY(QVariant _DefaultValue READ DefaultValue WRITE set_DefaultValue)
    Q_PROPERTY(bool AlwaysShowBorder READ AlwaysShowBorder WRITE SetAlwaysShowBorder)
    Q_PROPERTY(bool WordWrap READ WordWrap WRITE SetWordWrap)
    Q_PROPERTY(QvCtrl::TAlignment Alignment READ Alignment WRITE SetAlignment)

public:
    explicit TQvCustomDBEdit(QWidget* parent = nullptr);
    ~TQvCustomDBEdit() override;

    // ---- what windows call ----
    // The value: unbound, the text as a string, unassigned when empty.
    virtual QVariant GetValue();
    // Shows the value; reports it through _OnValueChanged when it differs from
    // the held value by the edits' change rule (IsValueChange). A value the
    // edit cannot show is reported in a box titled "提示".
    void SetValue(const QVariant& value);
    // SetValue(_DefaultValue), then the after-label's text is emptied.
    virtual void ResetValue();
    // True when the text is not empty or the field may stay empty; otherwise
    // the caption followed by "：不允许为空！" in a box titled "提示", the focus
    // back in the field with the caret at the end, and False.
    virtual bool CheckEmpty();
    // The value last reported through _OnValueChanged.
    QVariant HeldValue() const { return value_; }

    // ---- published ----
    QString Prompt() const { return Text(); }
    // Sets the text without a value report; errors go to the caller.
    void set_Prompt(const QString& text);
    QString DataField() const;
    void set_DataField(const QString& name);
    void set_EditMask(const QString& mask);
    TEditButton* EditButton() const { return mainButton_; }
    TEditButtons* EditButtons() const { return buttons_; }
    TEditImage* EditImage() const { return image_; }
    TEditLabel* BefLabel() const { return befLabel_; }
    TEditLabel* AftLabel() const { return aftLabel_; }
    TEditCheckBox* CheckBoxSettings() const { return checkBox_; }
    bool Flat() const { return flat_; }
    void set_Flat(bool v);
    bool CanNew() const { return canNew_; }
    virtual void set_CanNew(bool v) { canNew_ = v; }
    QVariant DefaultValue() const { return defaultValue_; }
    void set_DefaultValue(const QVariant& v) { defaultValue_ = v; }
    bool AlwaysShowBorder() const { return alwaysShowBorder_; }
    void SetAlwaysShowBorder(bool v);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool v);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment a);
    void SetReadOnly(bool value) override;

    // ---- events ----
    TValueChangedEvent OnValueChanged() const { return onValueChanged_; }
    void set_OnValueChanged(TValueChangedEvent e) { onValueChanged_ = std::move(e); }
    TUpdateDataEvent OnUpdateData() const { return onUpdateData_; }
    void set_OnUpdateData(TUpdateDataEvent e) { onUpdateData_ = std::move(e); }
    TNotifyEvent OnLabelClick() const { return onLabelClick_; }
    void set_OnLabelClick(TNotifyEvent e) { onLabelClick_ = std::move(e); }
    TNotifyEvent OnLabelDblClick() const { return onLabelDblClick_; }
    void set_OnLabelDblClick(TNotifyEvent e) { onLabelDblClick_ = std::move(e); }
    // Sender is the main button's control, not the edit.
    TButtonClickEvent OnButtonClick() const { return onButtonClick_; }
    void setOnButtonClick(TButtonClickEvent e) { onButtonClick_ = std::move(e); }
    TButtonDownEvent OnButtonDown() const { return onButtonDown_; }
    void setOnButtonDown(TButtonDownEvent e) { onButtonDown_ = std::move(e); }

    // IDropDownOwner: a drop-down asks to close.
    void CloseUp(bool Accept) override { CloseDropDown(Accept); }

    // ---- layout results (read by subclasses and tests) ----
    TFieldDataLink* DataLink() const { return link_.get(); }
    // Entry 0 draws _EditButton, entry i+1 item i of _EditButtons.
    TEditButtonControl* ButtonControl(int index) const;
    QFrame* ButtonSeparator(int index) const;
    int ButtonControlCount() const { return int(controls_.size()); }
    int ButtonWidth() const { return buttonWidth_; }
    int ImageWidth() const { return imageWidth_; }
    // The client area (inside the border) in the edit's coordinates.
    QRect ClientRect() const;
    // The rectangle of the text inside the client area (client coordinates).
    virtual QRect GetTextArea() const;
    bool DroppedDown() const { return droppedDown_; }
    bool BorderActive() const { return borderActive_; }
    bool IsFocusedField() const { return focused_; }
    // Lays the inner parts out again (buttons, labels, image, check box, text area).
    void UpdateInnerLayout();
    void RefreshButtonStates();

    // Where a drop-down of `dropSize` opens under an edit at `editRect` (screen
    // coordinates) inside `workArea`; alignment 0 left, 1 right, 2 centre.
    struct DropDownPlacement {
        QPoint pos;
        QSize size;
        TSizeGrip::Side gripVertical = TSizeGrip::gsBottom;
        TSizeGrip::Side gripHorizontal = TSizeGrip::gsRight;
    };
    static DropDownPlacement CalcDropDownPlacement(const QRect& editRect, QSize dropSize, int alignment,
                                                   const QRect& workArea);
    // Places a drop-down window under (or above) this edit: sizes it, moves
    // its size grip to the free corner and returns its screen position.
    QPoint PlaceDropDown(QWidget* dropDown, int alignment);

protected:
    // ---- the virtual operations subclasses replace ----
    virtual bool ButtonsAvailable() const;
    virtual TEditButton* MakeMainButton();
    void InstallMainButton(TEditButton* button);
    virtual TEditButtonControl* MakeButtonControl();
    bool IsUnbound() const { return link_->DataIndependent(); }
    virtual TAlignment FieldTextAlignment() const { return taLeftJustify; }
    virtual QString FieldMask() const { return QString(); }
    virtual QString TextToPaint() const { return WindowText(); }
    virtual bool AcceptsChar(QChar c) const;
    virtual void LinkActivated();
    int FitHeight() const override;
    // A press on the main button (down: the lower half of an up-down button).
    virtual void PressDropButton(bool down);
    virtual void CloseDropDown(bool accept);
    virtual void ShowLinkedValue();
    virtual void OpenDropDown();
    virtual void ButtonClicked(TEditButtonControl* control);
    virtual void ButtonPressed(TEditButtonControl* control, bool topButton, bool& autoRepeat, bool& handled);
    virtual void ButtonMouseMoved(TEditButtonControl* control, QMouseEvent* e);
    virtual void ButtonReleased(TEditButtonControl* control, QMouseEvent* e);
    virtual void LinkEditingChanged() { SyncReadOnly(); }
    virtual void PutText(const QString& text);
    virtual void PutValue(const QVariant& value);
    virtual void PostTextToLink();
    virtual void DropFieldLengthLimit() {}
    virtual void ApplyValue(const QVariant& value);
    virtual void DoValueChanged(const QVariant& value);
    virtual void CheckBoxClicked();
    virtual void SyncReadOnly();
    virtual void SyncFixedHeight() { ApplyAutoSize(); }
    virtual void CommitText();

    // The button description a control draws (nullptr for none).
    TEditButton* ButtonOf(TEditButtonControl* control) const;
    TEditButtonControl* MainButtonControl() const { return ButtonControl(0); }
    void SetDroppedDown(bool v) { droppedDown_ = v; }
    bool OpenedByPress() const { return openedByPress_; }
    void SetOpenedByPress(bool v) { openedByPress_ = v; }
    // Marks a press on `control` to be ignored once (the press that closed
    // its popup must not open it again); cleared at the next event-loop turn.
    void IgnoreNextPress(TEditButtonControl* control);
    bool InsideUpdate() const { return insideUpdate_; }
    bool MaskAssigned() const { return maskAssigned_; }
    // The held value that _OnValueChanged reported last.
    QVariant value_;

    void KeyDown(int& key, Qt::KeyboardModifiers shift) override;
    void KeyPress(QChar& key) override;
    bool WantsFormKey(const QKeyEvent* e) const override;
    void Change() override;
    void DoEnter() override;
    void DoExit() override;
    void FocusLost() override;

    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    struct ButtonPair {
        QFrame* separator;
        TEditButtonControl* control;
    };
    void wireButton(TEditButton* b);
    void commitUnlessUpdating();
    void updateBorderState();
    void applyAlignment();
    int frameInset() const;
    // What the automatic height adds to the font's height: border and margins.
    int borderAllowance() const;
    // The width of a button left at 0 on an edit that is not flat.
    int standardButtonWidth() const;
    int labelWidth(const TEditLabel* l, int clientWidth) const;
    void layoutLabel(TEditLabel* settings, bool autoSize);
    void popupMenu(TEditButtonControl* control, QMenu* menu);

    std::unique_ptr<TFieldDataLink> link_;
    TEditButton* mainButton_ = nullptr;
    TEditButtons* buttons_ = nullptr;
    TEditImage* image_ = nullptr;
    TEditLabel* befLabel_ = nullptr;
    TEditLabel* aftLabel_ = nullptr;
    TEditCheckBox* checkBox_ = nullptr;
    QList<ButtonPair> controls_;
    QPointer<TEditButtonControl> ignorePress_;

    bool flat_ = false;
    bool canNew_ = false;
    QVariant defaultValue_;
    bool alwaysShowBorder_ = false;
    bool wordWrap_ = false;
    TAlignment alignment_ = taLeftJustify;
    bool maskAssigned_ = false;
    bool borderActive_ = false;
    int buttonHeight_ = 0, buttonWidth_ = 0, aftLabelWidth_ = 0, befLabelWidth_ = 0, checkBoxWidth_ = 0;
    int imageWidth_ = 0;
    bool insideUpdate_ = false;
    bool droppedDown_ = false;
    bool focused_ = false;
    bool mouseOver_ = false;
    bool openedByPress_ = false;
    bool inLayout_ = false;
    bool constructed_ = false;

    TValueChangedEvent onValueChanged_;
    TUpdateDataEvent onUpdateData_;
    TNotifyEvent onLabelClick_, onLabelDblClick_;
    TButtonClickEvent onButtonClick_;
    TButtonDownEvent onButtonDown_;
};
