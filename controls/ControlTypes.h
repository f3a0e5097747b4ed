// Types shared by the whole control library: enumerations used by published
// properties, the event types, the exception classes and the two interfaces
// through which drop-down windows talk to their edits.
//
// Events are plain std::function values, one handler per event as a form
// assigns them: a control keeps the handler and calls it with the sender and
// the arguments; arguments the handler may change (Handled, AutoRepeat, Key)
// are references. A control stores an event `_OnX` behind the getter `OnX()`
// and the setter `set_OnX()`; events without the leading underscore
// (`OnButtonClick`, `OnEnter`, …) use `OnButtonClick()` and `setOnButtonClick()`.
// An empty std::function means "no handler assigned".
#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>
#include <stdexcept>

class QWidget;

// Enumerations of the published properties, registered with Qt's meta-object
// system so that forms can set them by name.
namespace QvCtrl {
Q_NAMESPACE

// Side of an edit where its caption label stands.
enum TLabelPosition { lpAbove, lpBelow, lpLeft, lpRight };
Q_ENUM_NS(TLabelPosition)

enum TAlignment { taLeftJustify, taRightJustify, taCenter };
Q_ENUM_NS(TAlignment)

// What the face of an edit button shows.
enum TEditButtonStyle { ebsDropDown, ebsEllipsis, ebsGlyph, ebsUpDown, ebsPlus, ebsMinus };
Q_ENUM_NS(TEditButtonStyle)

// Stock pictures of glyph buttons.
enum TGlyphKind {
    gkCustom,
    gkSearch,
    gkSave,
    gkFile,
    gkAdd,
    gkRemove,
    gkHome,
    gkOpen,
    gkCheck,
    gkEllipsis,
    gkMail,
    gkTime,
    gkDate,
    gkHelp,
    gkSilly,
    gkCancel,
    gkGloss,
    gkCalc,
    gkFdown
};
Q_ENUM_NS(TGlyphKind)

enum TDateTimeKind { dtkTime, dtkDate };
Q_ENUM_NS(TDateTimeKind)

enum TDateStyle { dsYYYYMMDD, dsYYYYMM, dsYYMMDD, dsYYMM, dsMMDD, dsYYYY, dsMM, dsDD };
Q_ENUM_NS(TDateStyle)

} // namespace QvCtrl

using QvCtrl::TAlignment;
using QvCtrl::TDateStyle;
using QvCtrl::TDateTimeKind;
using QvCtrl::TEditButtonStyle;
using QvCtrl::TGlyphKind;
using QvCtrl::TLabelPosition;
using enum QvCtrl::TLabelPosition;
using enum QvCtrl::TAlignment;
using enum QvCtrl::TEditButtonStyle;
using enum QvCtrl::TGlyphKind;
using enum QvCtrl::TDateTimeKind;
using enum QvCtrl::TDateStyle;

// ---- events -------------------------------------------------------------------

using TNotifyEvent = std::function<void(QObject* Sender)>;
using TButtonClickEvent = std::function<void(QObject* Sender, bool& Handled)>;
using TButtonDownEvent =
    std::function<void(QObject* Sender, bool TopButton, bool& AutoRepeat, bool& Handled)>;
using TCloseUpEvent = std::function<void(QObject* Sender, bool Accept)>;
using TNotInListEvent = std::function<void(QObject* Sender, const QString& NewText, bool& RecheckInList)>;
using TUpdateDataEvent = std::function<void(QObject* Sender, bool& Handled)>;
using TValueChangedEvent = std::function<void(QObject* Sender, const QVariant& Value)>;
using TCallByEnterEvent = std::function<void(QObject* Sender, const QString& Value)>;
using TCallBySpaceEvent = std::function<void(QObject* Sender)>;
using TCallByQueryAllEvent = std::function<void(QObject* Sender)>;
using TGetSeqenceNoEvent = std::function<void(QObject* Sender)>;
using TNewItemsEvent = std::function<void(QObject* Sender)>;
// Key down: Key is the Qt key code; setting it to 0 consumes the key.
using TKeyEvent = std::function<void(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift)>;
// Key press: Key is the typed character; setting it to QChar() drops it.
using TKeyPressEvent = std::function<void(QObject* Sender, QChar& Key)>;

// ---- exceptions ---------------------------------------------------------------

// An error whose message is the text shown to the operator.
class EMessageError : public std::runtime_error {
public:
    explicit EMessageError(const QString& message);
    QString Message() const { return message_; }

private:
    QString message_;
};

// Base of the errors the edits raise.
class EDBEditError : public EMessageError {
public:
    using EMessageError::EMessageError;
};

class EDBDateTimeError : public EDBEditError {
public:
    using EDBEditError::EDBEditError;
};

class EDBFloatError : public EDBEditError {
public:
    using EDBEditError::EDBEditError;
};

// A text that does not convert (a time of day whose parts form no time).
class EConvertError : public EMessageError {
public:
    using EMessageError::EMessageError;
};

// The text of any exception as the operator should read it.
QString ExceptionText(const std::exception& e);

// ---- drop-down interfaces -------------------------------------------------------

// Implemented by an edit that owns a drop-down window (the month calendar, the
// glossary picker): the drop-down asks its edit to close, accepting or not.
class IDropDownOwner {
public:
    virtual ~IDropDownOwner() = default;
    virtual void CloseUp(bool Accept) = 0;
};

// The glossary picker as the glossary edit drives it.
class IGlossaryPopup {
public:
    virtual ~IGlossaryPopup() = default;
    virtual bool IsOkState() const = 0;
    virtual bool GetFlat() const = 0;
    virtual QVariant GetValue() const = 0;
    virtual int GetWidth() const = 0;
    virtual void SetFlat(bool Value) = 0;
    virtual void SetValue(const QVariant& Value) = 0;
    virtual void SetWidth(int Value) = 0;
    virtual void AddItem(const QString& Text, const QString& Code) = 0;
    virtual void Clear() = 0;
};
