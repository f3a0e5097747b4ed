// The combo box family of the control library. TQvCustomCombo and
// TQvCustomComboBox follow the platform's combo box (an edit part and a drop-down
// list) and carry an integer value per item; TQvCustomEComboBox builds on them
// the combo that forms place: a caption label like the edits', the focus
// colour, Enter and Ctrl+Up/Ctrl+Down moves between fields, completion of the
// typed text from the list, a value-changed event carrying the selected item's
// value, an empty check, and an optional flat look with disabled styles.
#pragma once

#include "controls/ControlTypes.h"
#include "controls/QvCustomWinControl.h"

#include <QComboBox>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStringList>
#include <QStyle>

class QPainter;
class TFieldKeeper;
class TQvCustomCombo;

// The list errors of the item lists ("List index out of bounds (%d)").
class EStringListError : public EMessageError {
public:
    using EMessageError::EMessageError;
};

// Owner drawing of the list rows.
using TDrawItemEvent = std::function<void(QObject* Control, int Index, QPainter* Canvas, const QRect& Rect,
                                          QStyle::State State)>;
using TMeasureItemEvent = std::function<void(QObject* Control, int Index, int& Height)>;

// The item list of a combo: reads and writes the combo's own list.
class TQvCustomComboBoxStrings {
public:
    explicit TQvCustomComboBoxStrings(TQvCustomCombo* combo) : combo_(combo) {}
    virtual ~TQvCustomComboBoxStrings() = default;

    int Count() const;
    // The item's text; an empty text for an index outside the list.
    QString Strings(int index) const;
    QString operator[](int index) const { return Strings(index); }
    // The data word kept with an item; EStringListError for an index outside the list.
    qintptr Objects(int index) const;
    void PutObject(int index, qintptr object);
    int Add(const QString& text);
    int AddObject(const QString& text, qintptr object);
    void Insert(int index, const QString& text);
    void Delete(int index);
    // Empties the list; the combo's text stays.
    void Clear();
    // The item equal to the text, ignoring case; -1 when none.
    int IndexOf(const QString& text) const;
    // The items as a plain list, and replacing them all.
    QStringList ToStringList() const;
    void Assign(const QStringList& lines);
    void BeginUpdate();
    void EndUpdate();

protected:
    TQvCustomCombo* combo_;
};

// Adds an integer value per item. The value travels with its item, so
// deleting, inserting or sorting items never shifts a value onto another one.
class TQvComboBoxStrings : public TQvCustomComboBoxStrings {
public:
    using TQvCustomComboBoxStrings::TQvCustomComboBoxStrings;
    // Appends an item with its value and returns its index.
    int AddValue(const QString& text, int value);
    // The value of an item; 0 for -1, for an index outside the list and for an
    // item added without a value.
    int ValueAt(int index) const;
};

// The platform's combo box with the class library's settings and events.
class TQvCustomCombo : public QComboBox {
    Q_OBJECT
    Q_PROPERTY(int ItemIndex READ ItemIndex WRITE SetItemIndex)
    Q_PROPERTY(int DropDownCount READ DropDownCount WRITE SetDropDownCount)
    Q_PROPERTY(int MaxLength READ MaxLength WRITE SetMaxLength)
    Q_PROPERTY(int ItemHeight READ ItemHeight WRITE SetItemHeight)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(QColor Color READ Color WRITE SetColor)

public:
    explicit TQvCustomCombo(QWidget* parent = nullptr);

    int ItemIndex() const { return currentIndex(); }
    void SetItemIndex(int index) { setCurrentIndex(index); }
    int DropDownCount() const { return maxVisibleItems(); }
    void SetDropDownCount(int n) { setMaxVisibleItems(n); }
    // The longest text the edit part takes, in GBK bytes; 0 leaves it open.
    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int bytes);
    int ItemHeight() const { return itemHeight_; }
    virtual void SetItemHeight(int h);
    QString Text() const { return currentText(); }
    void SetText(const QString& t);
    QColor Color() const;
    void SetColor(const QColor& c);
    bool DroppedDown() const { return droppedDown_; }
    void SetDroppedDown(bool v);
    void SelectAll();

    TNotifyEvent OnChange() const { return onChange_; }
    void setOnChange(TNotifyEvent e) { onChange_ = std::move(e); }
    TNotifyEvent OnDropDown() const { return onDropDown_; }
    void setOnDropDown(TNotifyEvent e) { onDropDown_ = std::move(e); }
    TNotifyEvent OnCloseUp() const { return onCloseUp_; }
    void setOnCloseUp(TNotifyEvent e) { onCloseUp_ = std::move(e); }
    // A choice from the list; without a handler it raises OnChange.
    TNotifyEvent OnSelect() const { return onSelect_; }
    void setOnSelect(TNotifyEvent e) { onSelect_ = std::move(e); }
    TNotifyEvent OnClick() const { return onClick_; }
    void setOnClick(TNotifyEvent e) { onClick_ = std::move(e); }
    TNotifyEvent OnDblClick() const { return onDblClick_; }
    void setOnDblClick(TNotifyEvent e) { onDblClick_ = std::move(e); }

    // Item text case and the byte limit, applied to typed text.
    virtual QString AdjustTypedText(const QString& text) const;

    void showPopup() override;
    void hidePopup() override;
    // Closes the open list as Esc does: nothing chosen, the field as it was
    // when the list opened.
    void CancelDropDown();

protected:
    // The text changed by typing, or the choice changed.
    virtual void Change();
    virtual void Select();
    virtual void DropDown();
    virtual void CloseUp();
    // The open list was left with Esc, the field put back as it was.
    virtual void DropDownCancelled() {}
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    // Gives the edit part the text checks and the change notification.
    void wireLineEdit();
    // The edit part was left: a text that names an item chooses that item.
    void EditingFinished();

private:
    QPointer<QLineEdit> wiredLineEdit_;
    int maxLength_ = 0;
    int itemHeight_ = 16;
    bool droppedDown_ = false;
    QString textAtDropDown_;
    int itemAtDropDown_ = -1;
    TNotifyEvent onChange_, onDropDown_, onCloseUp_, onSelect_, onClick_, onDblClick_;
};

class TQvCustomComboBox : public TQvCustomCombo {
    Q_OBJECT
    Q_PROPERTY(TComboBoxStyle Style READ Style WRITE SetStyle)
    Q_PROPERTY(bool Sorted READ Sorted WRITE SetSorted)
    Q_PROPERTY(TEditCharCase CharCase READ CharCase WRITE SetCharCase)
    Q_PROPERTY(bool AutoComplete READ AutoComplete WRITE setAutoComplete)
    Q_PROPERTY(bool AutoDropDown READ AutoDropDown WRITE SetAutoDropDown)

public:
    enum TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };
    Q_ENUM(TComboBoxStyle)
    enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };
    Q_ENUM(TEditCharCase)

    explicit TQvCustomComboBox(QWidget* parent = nullptr);
    ~TQvCustomComboBox() override;

    TQvComboBoxStrings* Items() const { return items_; }
    void SetItems(const QStringList& lines);
    TComboBoxStyle Style() const { return style_; }
    void SetStyle(TComboBoxStyle s);
    bool Sorted() const { return sorted_; }
    void SetSorted(bool v);
    TEditCharCase CharCase() const { return charCase_; }
    void SetCharCase(TEditCharCase c);
    // Completes the typed text from the list while typing (the platform's
    // inline completion).
    bool AutoComplete() const { return autoComplete_; }
    void SetAutoComplete(bool v);
    // What a form file sets: a designed True is the value a form file leaves
    // out, so such a control loads with the constructor's False.
    void setAutoComplete(bool v) {
        if (!v) SetAutoComplete(false);
    }
    // Typing a character drops the list down.
    bool AutoDropDown() const { return autoDropDown_; }
    void SetAutoDropDown(bool v) { autoDropDown_ = v; }
    bool IsOwnerDraw() const { return style_ == csOwnerDrawFixed || style_ == csOwnerDrawVariable; }

    TDrawItemEvent OnDrawItem() const { return onDrawItem_; }
    void setOnDrawItem(TDrawItemEvent e) { onDrawItem_ = std::move(e); }
    TMeasureItemEvent OnMeasureItem() const { return onMeasureItem_; }
    void setOnMeasureItem(TMeasureItemEvent e) { onMeasureItem_ = std::move(e); }

    QString AdjustTypedText(const QString& text) const override;
    // The position an item of this text takes in a sorted list.
    int SortedPosition(const QString& text) const;

    // The background of owner-drawn rows (the flat combo's list colour).
    virtual QColor ListRowColor() const;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    TQvComboBoxStrings* items_;
    TComboBoxStyle style_ = csDropDown;
    bool sorted_ = false;
    TEditCharCase charCase_ = ecNormal;
    bool autoComplete_ = false;
    bool autoDropDown_ = false;
    TDrawItemEvent onDrawItem_;
    TMeasureItemEvent onMeasureItem_;
};

// The combo that forms place: caption label, focus colour, moves between
// fields, completion from the list, value-changed event, empty check and an
// optional flat look.
class TQvCustomEComboBox : public TQvCustomComboBox {
    Q_OBJECT
public:
    enum TQvDisabledStyle { dsDefault, dsOffice, dsEditTools };
    Q_ENUM(TQvDisabledStyle)

    explicit TQvCustomEComboBox(QWidget* parent = nullptr);
    ~TQvCustomEComboBox() override;

    // True when the field may stay empty or its text (not trimmed) is not
    // empty; otherwise the caption followed by "：不允许为空！" in a box titled
    // "提示", the focus back in the combo with its text selected, and False.
    virtual bool CheckEmpty();

    TQvLabel* EditLabel() const;
    QString EditLabelCaption() const;
    void set_EditLabelCaption(const QString& caption);
    TLabelPosition LabelPosition() const;
    void set_LabelPosition(TLabelPosition p);
    int LabelSpacing() const;
    void set_LabelSpacing(int s);
    bool Empty() const { return empty_; }
    virtual void set_Empty(bool v);
    QColor EditFocusColor() const;
    void set_EditFocusColor(const QColor& c);
    // True enables the control.
    bool Disable() const { return disable_; }
    void set_Disable(bool v);
    QString HelpStr() const { return helpStr_; }
    void set_HelpStr(const QString& s);
    bool DefaultHeight() const { return defaultHeight_; }
    void set_DefaultHeight(bool v);
    QFont DisabledFont() const { return disabledFont_; }
    void set_DisabledFont(const QFont& f);
    TQvDisabledStyle DisabledStyle() const { return disabledStyle_; }
    void set_DisabledStyle(TQvDisabledStyle s);
    bool Flat() const { return flat_; }
    void set_Flat(bool v);
    QColor ListColor() const { return listColor_; }
    void set_ListColor(const QColor& c) { listColor_ = c; }
    // The flat frame is drawn as a solid border now.
    bool SolidBorder() const;
    QString Prompt() const { return Text(); }
    void set_Prompt(const QString& t);
    QColor ListRowColor() const override { return listColor_; }

    TValueChangedEvent OnValueChanged() const { return onValueChanged_; }
    void set_OnValueChanged(TValueChangedEvent e) { onValueChanged_ = std::move(e); }
    TNotifyEvent OnEnter() const { return onEnter_; }
    void setOnEnter(TNotifyEvent e) { onEnter_ = std::move(e); }
    TNotifyEvent OnExit() const { return onExit_; }
    void setOnExit(TNotifyEvent e) { onExit_ = std::move(e); }
    TKeyEvent OnKeyDown() const { return onKeyDown_; }
    void setOnKeyDown(TKeyEvent e) { onKeyDown_ = std::move(e); }

    // The value kept with the selected item (0 when none).
    int SelectedItemValue() const { return Items()->ValueAt(currentIndex()); }

    // Completes the text from the first item that begins with it (ignoring
    // case) and selects the completed rest; an exact match changes nothing.
    void CompleteFromList();

    void showPopup() override;

protected:
    void Change() override;
    // Leaving the field, after OnExit and the colour: subclasses check here.
    virtual void ExitChecks() {}
    // Puts the focus back into the field without counting it as a new entry.
    void ReturnFocus();

    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void changeEvent(QEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void applyDisabledLook();
    void applyHeight();
    bool dialogTakesEnter() const;

    TFieldKeeper* label_;
    int indexAtDropDown_ = -1;
    bool disable_ = true;
    QString helpStr_;
    bool defaultHeight_ = true;
    QFont disabledFont_;
    QFont normalFont_;
    TQvDisabledStyle disabledStyle_ = dsDefault;
    bool flat_ = false;
    QColor listColor_;
    QColor keptColor_;
    bool mouseOver_ = false;
    bool empty_ = false;
    TValueChangedEvent onValueChanged_;
    TNotifyEvent onEnter_, onExit_;
    TKeyEvent onKeyDown_;
};

// The combo that forms place.
class TQvComboBox : public TQvCustomEComboBox {
    Q_OBJECT
    Q_PROPERTY(TQvLabel* _EditLabel READ EditLabel)
    Q_PROPERTY(QString _EditLabelCaption READ EditLabelCaption WRITE set_EditLabelCaption)
    Q_PROPERTY(QvCtrl::TLabelPosition _LabelPosition READ LabelPosition WRITE set_LabelPosition)
    Q_PROPERTY(int _LabelSpacing READ LabelSpacing WRITE set_LabelSpacing)
    Q_PROPERTY(bool _SolidBorder READ SolidBorder)
    Q_PROPERTY(bool _DefaultHeight READ DefaultHeight WRITE set_DefaultHeight)
    Q_PROPERTY(QFont _DisabledFont READ DisabledFont WRITE set_DisabledFont)
    Q_PROPERTY(TQvCustomEComboBox::TQvDisabledStyle _DisabledStyle READ DisabledStyle WRITE set_DisabledStyle)
    Q_PROPERTY(bool _Flat READ Flat WRITE set_Flat)
    Q_PROPERTY(QColor _ListColor READ ListColor WRITE set_ListColor)
    Q_PROPERTY(QString _Prompt READ Prompt WRITE set_Prompt)
    Q_PROPERTY(QString _HelpStr READ HelpStr WRITE set_HelpStr)
    Q_PROPERTY(bool _Disable READ Disable WRITE set_Disable)
    Q_PROPERTY(QColor _EditFocusColor READ EditFocusColor WRITE set_EditFocusColor)

public:
    explicit TQvComboBox(QWidget* parent = nullptr) : TQvCustomEComboBox(parent) {}

    // The value kept with the selected item; unassigned when it is 0 or no
    // item is selected.
    QVariant GetSelectedValue() const;
};

// The combo that remembers typed values. Reading _Value with _CanNew set adds
// a new text to the list; with _CanNew off, leaving the field with a text that
// is not in the list is refused once with a hint, and a second attempt empties
// the field.
class TQvMemoryEdit : public TQvComboBox {
    Q_OBJECT
    Q_PROPERTY(bool _Empty READ Empty WRITE set_Empty)
    Q_PROPERTY(bool _CanNew READ CanNew WRITE set_CanNew)
    Q_PROPERTY(QVariant _Value READ Value WRITE set_Value)
    Q_PROPERTY(bool _ObjectToValue READ ObjectToValue WRITE set_ObjectToValue)

public:
    explicit TQvMemoryEdit(QWidget* parent = nullptr);
    ~TQvMemoryEdit() override;

    static QString SNotInList() { return QStringLiteral("列表中没有该值，请重新输入或选择"); }

    bool CanNew() const { return canNew_; }
    void set_CanNew(bool v) { canNew_ = v; }
    bool ObjectToValue() const { return objectToValue_; }
    void set_ObjectToValue(bool v) { objectToValue_ = v; }
    // With _ObjectToValue the selected item's object, else the text (untrimmed;
    // unassigned when it is blank). With _CanNew an unlisted text joins the list.
    QVariant Value();
    // Stores the value and shows its text (unassigned and Null show an empty text).
    void set_Value(const QVariant& value);
    // Shows a value in the empty field for the operator to take or type over:
    // all of it selected, also after the click that entered the field, and
    // taken back by Esc until he types, chooses or leaves the field.
    void OfferValue(const QVariant& value);
    bool Offering() const { return offering_; }
    bool HasText() const { return !Text().isEmpty(); }
    void ClearText() { SetText(QString()); }

    // The refusal hint under the control (null while none is shown).
    QWidget* Hint() const;
    bool HintShowing() const;

protected:
    void ExitChecks() override;
    void Change() override;
    void Select() override;
    void DropDownCancelled() override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void showHint();
    void hideHint();
    // Takes the offered value back: the field is empty again.
    void withdrawOffer();

    bool canNew_ = false;
    bool objectToValue_ = false;
    QVariant value_;
    QPointer<QLabel> hint_;
    bool offering_ = false;
    bool selectOnRelease_ = false;
};
