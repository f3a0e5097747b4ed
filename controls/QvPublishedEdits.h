// The controls that forms place: one published leaf per edit of the control
// library (the plain, lookup, float, glossary, sequence-number, dictionary and
// date/time edits), the remembering combos (QvMemoryCombo.h) and a memo with a
// caption label. The leaves publish their settings as Qt properties named as
// the forms set them; TQvEdit and TQvMemo add behaviour of their own.
#pragma once

#include "controls/QvDateTimeEdit.h"
#include "controls/QvDicComboEdit.h"
#include "controls/QvFloatEdit.h"
#include "controls/QvGlossaryEdit.h"
#include "controls/QvLookUpEdit.h"
#include "controls/QvMemoryCombo.h"
#include "controls/QvSeqenceNoEdit.h"

#include <QPlainTextEdit>

class TFieldKeeper;

// An error of the published edits (an invalid integer).
class EQvEditError : public EMessageError {
public:
    using EMessageError::EMessageError;
};

// The plain edit: a class of characters it takes, and with etInteger an
// integer check when the field is left.
class TQvEdit : public TQvCustomDBEdit {
    Q_OBJECT
    Q_PROPERTY(TFmtType _FmtStr READ FmtStr WRITE set_FmtStr)
public:
    // The characters the edit takes.
    enum TFmtType {
        etAllPrintable,
        etCharacter,
        etDigital,
        etString,
        etNumeral,
        etInteger,
        etChinese,
        etDigitalnChar
    };
    Q_ENUM(TFmtType)

    explicit TQvEdit(QWidget* parent = nullptr) : TQvCustomDBEdit(parent) {}

    TFmtType FmtStr() const { return fmtStr_; }
    // Stores the class and left-justifies the text.
    void set_FmtStr(TFmtType t);
    // Whether a character belongs to a class (Backspace always does).
    static bool Accepts(TFmtType type, QChar c);

protected:
    void KeyPress(QChar& key) override;
    // An integer field writes its number back plainly ("007" becomes "7"); a
    // text that is no integer keeps the focus and raises "无效的整数" + text.
    void DoExit() override;

private:
    TFmtType fmtStr_ = etAllPrintable;
};

class TQvLookUpEdit : public TQvCustomDBlookUpEdit {
    Q_OBJECT
    Q_PROPERTY(QString _QueryCode READ QueryCode WRITE set_QueryCode)
    Q_PROPERTY(bool _EnterAttr READ EnterAttr WRITE set_EnterAttr)
public:
    explicit TQvLookUpEdit(QWidget* parent = nullptr) : TQvCustomDBlookUpEdit(parent) {}
};

class TQvFloatEdit : public TQvCustomDBFloatEdit {
    Q_OBJECT
    Q_PROPERTY(bool _Currency READ Currency WRITE set_Currency)
    Q_PROPERTY(int _DecimalPlaces READ DecimalPlaces WRITE set_DecimalPlaces)
    Q_PROPERTY(QString _DisplayFormat READ DisplayFormat WRITE set_DisplayFormat)
    Q_PROPERTY(double _Increment READ Increment WRITE set_Increment)
    Q_PROPERTY(double _MaxValue READ MaxValue WRITE set_MaxValue)
    Q_PROPERTY(double _MinValue READ MinValue WRITE set_MinValue)
    Q_PROPERTY(bool _MustCorr READ MustCorr WRITE set_MustCorr)
    Q_PROPERTY(double _Precision READ Precision WRITE set_Precision)
public:
    explicit TQvFloatEdit(QWidget* parent = nullptr) : TQvCustomDBFloatEdit(parent) {}
};

class TQvGlossaryEdit : public TQvCustomGlossaryEdit {
    Q_OBJECT
    Q_PROPERTY(bool _NewButtonEnable READ NewButtonEnable WRITE set_NewButtonEnable)
    Q_PROPERTY(bool _NewButtonVisible READ NewButtonVisible WRITE set_NewButtonVisible)
    Q_PROPERTY(QString _NewButtonHelpStr READ NewButtonHelpStr WRITE set_NewButtonHelpStr)
public:
    explicit TQvGlossaryEdit(QWidget* parent = nullptr) : TQvCustomGlossaryEdit(parent) {}
};

class TQvSeqenceNoEdit : public TQvCustomSeqenceNoEdit {
    Q_OBJECT
    Q_PROPERTY(bool _NeedEdit READ NeedEdit WRITE set_NeedEdit)
    Q_PROPERTY(QString _ButtonHelpStr READ ButtonHelpStr WRITE set_ButtonHelpStr)
public:
    explicit TQvSeqenceNoEdit(QWidget* parent = nullptr) : TQvCustomSeqenceNoEdit(parent) {}
};

class TQvDataDit : public TQvCustomDataDit {
    Q_OBJECT
    Q_PROPERTY(bool _NewButtonEnable READ NewButtonEnable WRITE set_NewButtonEnable)
    Q_PROPERTY(bool _NewButtonVisible READ NewButtonVisible WRITE set_NewButtonVisible)
    Q_PROPERTY(QString _NewButtonHelpStr READ NewButtonHelpStr WRITE set_NewButtonHelpStr)
    Q_PROPERTY(QStringList _Items READ ItemLines WRITE set_ItemLines)
    Q_PROPERTY(QStringList KeyItems READ KeyItems WRITE set_KeyItems)
    Q_PROPERTY(TQvDropDownBox* DropDownBox READ DropDownBox)
public:
    explicit TQvDataDit(QWidget* parent = nullptr) : TQvCustomDataDit(parent) {}

    // The entries as plain lines ("code-value"), as a form sets them.
    QStringList ItemLines() const { return Items()->Lines(); }
    void set_ItemLines(const QStringList& lines) { Items()->Assign(lines); }
};

class TQvDateTimeEdit : public TQvCustomDBDateTimeEdit {
    Q_OBJECT
public:
    explicit TQvDateTimeEdit(QWidget* parent = nullptr) : TQvCustomDBDateTimeEdit(parent) {}
};

using TFmtType = TQvEdit::TFmtType;
using enum TQvEdit::TFmtType;

// A memo with a caption label, margins, a focus colour, a value and an empty check.
class TQvMemo : public QPlainTextEdit {
    Q_OBJECT
    Q_PROPERTY(int _MarginLeft READ MarginLeft WRITE set_MarginLeft)
    Q_PROPERTY(int _MarginTop READ MarginTop WRITE set_MarginTop)
    Q_PROPERTY(int _MarginRight READ MarginRight WRITE set_MarginRight)
    Q_PROPERTY(int _MarginBottom READ MarginBottom WRITE set_MarginBottom)
    Q_PROPERTY(bool _Empty READ Empty WRITE set_Empty)
    Q_PROPERTY(TQvLabel* _EditLabel READ EditLabel)
    Q_PROPERTY(QString _EditLabelCaption READ EditLabelCaption WRITE set_EditLabelCaption)
    Q_PROPERTY(QvCtrl::TLabelPosition _LabelPosition READ LabelPosition WRITE set_LabelPosition)
    Q_PROPERTY(int _LabelSpacing READ LabelSpacing WRITE set_LabelSpacing)
    Q_PROPERTY(QColor _FocusColor READ FocusColor WRITE set_FocusColor)
    Q_PROPERTY(QVariant _Value READ Value WRITE set_Value)
    Q_PROPERTY(QStringList Lines READ Lines WRITE SetLines)
    Q_PROPERTY(bool WantReturns READ WantReturns WRITE SetWantReturns)
    Q_PROPERTY(bool WantTabs READ WantTabs WRITE SetWantTabs)
    Q_PROPERTY(bool WordWrap READ WordWrap WRITE SetWordWrap)
    Q_PROPERTY(int MaxLength READ MaxLength WRITE SetMaxLength)
    Q_PROPERTY(QColor Color READ Color WRITE SetColor)

public:
    explicit TQvMemo(QWidget* parent = nullptr);
    ~TQvMemo() override;

    int MarginLeft() const { return margins_.left(); }
    void set_MarginLeft(int v);
    int MarginTop() const { return margins_.top(); }
    void set_MarginTop(int v);
    int MarginRight() const { return margins_.right(); }
    void set_MarginRight(int v);
    int MarginBottom() const { return margins_.bottom(); }
    void set_MarginBottom(int v);
    bool Empty() const { return empty_; }
    void set_Empty(bool v);
    TQvLabel* EditLabel() const;
    QString EditLabelCaption() const;
    void set_EditLabelCaption(const QString& caption);
    TLabelPosition LabelPosition() const;
    void set_LabelPosition(TLabelPosition p);
    int LabelSpacing() const;
    void set_LabelSpacing(int s);
    QColor FocusColor() const;
    // The colour a form file leaves out loads as sky blue.
    void set_FocusColor(const QColor& c);
    // The stored value: always a text once a value was set or the field left.
    QVariant Value() const { return value_; }
    // Shows the value's text (Null shows an empty text) and reports a change.
    void set_Value(const QVariant& v);
    QStringList Lines() const;
    void SetLines(const QStringList& lines);
    QString Text() const { return toPlainText(); }
    bool WantReturns() const { return wantReturns_; }
    void SetWantReturns(bool v) { wantReturns_ = v; }
    bool WantTabs() const { return !tabChangesFocus(); }
    void SetWantTabs(bool v) { setTabChangesFocus(!v); }
    bool WordWrap() const { return lineWrapMode() != QPlainTextEdit::NoWrap; }
    void SetWordWrap(bool v) { setLineWrapMode(v ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap); }
    // The longest text the operator may type, in GBK bytes; 0 leaves it open.
    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int bytes) { maxLength_ = std::max(0, bytes); }
    QColor Color() const;
    void SetColor(const QColor& c);

    // True when the memo has text or may stay empty; otherwise the caption
    // followed by "：不允许为空！" in a box titled "提示", the focus back, False.
    bool CheckEmpty();

    TValueChangedEvent OnValueChanged() const { return onValueChanged_; }
    void set_OnValueChanged(TValueChangedEvent e) { onValueChanged_ = std::move(e); }
    TNotifyEvent OnEnter() const { return onEnter_; }
    void setOnEnter(TNotifyEvent e) { onEnter_ = std::move(e); }
    TNotifyEvent OnExit() const { return onExit_; }
    void setOnExit(TNotifyEvent e) { onExit_ = std::move(e); }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    void applyValueChange(const QVariant& v);
    void applyMargins();

    TFieldKeeper* label_;
    QMargins margins_;
    bool empty_ = false;
    QVariant value_;
    bool wantReturns_ = true;
    int maxLength_ = 0;
    QString lastText_;
    bool restoring_ = false;
    TValueChangedEvent onValueChanged_;
    TNotifyEvent onEnter_, onExit_;
};
