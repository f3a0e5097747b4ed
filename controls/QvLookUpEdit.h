// The edit for a field that refers to a record of another table (a
// counterparty, a salesperson, a contract). The operator types a query code;
// the window looks the record up and hands the edit the record's key and a
// text to show. The key is held apart from the text: windows read it to store
// the reference and the empty check tests it. The after-label shows the
// referenced record's name, which the window writes there. Two extra buttons
// belong to every lookup edit: the first opens the search, the second the
// maintenance window of the referenced table; the window supplies both handlers.
#pragma once

#include "controls/QvCustomDBEdit.h"

class TQvCustomDBlookUpEdit : public TQvCustomDBEdit {
    Q_OBJECT
public:
    explicit TQvCustomDBlookUpEdit(QWidget* parent = nullptr);
    ~TQvCustomDBlookUpEdit() override;

    // Stores a key and reports it through _OnValueChanged when it changed: a
    // key of another kind, or another integer or text. Windows pass a record
    // id, and 0 or unassigned to clear.
    void SetKeyValue(const QVariant& Value);
    QVariant GetKeyValue() const { return key_; }
    // Shows a text and remembers it as looked up, so that Enter on it does not
    // look it up again.
    void SetDisplayValue(const QVariant& Value);
    // True when a record was chosen (a key that is neither unassigned, Null nor
    // 0) or the field may stay empty; the text plays no part. Otherwise the
    // caption followed by "：不允许为空！" in a box titled "提示", the focus back
    // with the caret at the end, and False.
    bool CheckEmpty() override;
    // True when a key names a record.
    static bool IsKeyChosen(const QVariant& key);

    QString QueryCode() const { return Prompt(); }
    void set_QueryCode(const QString& text) { set_Prompt(text); }
    // The text at the last look-up, at the last entry into the field or as
    // set by SetDisplayValue.
    QString LastLookedUpText() const { return lastLookedUp_; }
    bool EnterAttr() const { return enterAttr_; }
    void set_EnterAttr(bool v) { enterAttr_ = v; }

    // Enter on a changed query code (Sender the edit, Value the query code).
    TCallByEnterEvent OnCallByEnter() const { return onCallByEnter_; }
    void set_OnCallByEnter(TCallByEnterEvent e) { onCallByEnter_ = std::move(e); }
    // Space, before the edit is emptied.
    TCallBySpaceEvent OnCallBySpace() const { return onCallBySpace_; }
    void set_OnCallBySpace(TCallBySpaceEvent e) { onCallBySpace_ = std::move(e); }
    // "/" on an empty or wholly selected text.
    TCallByQueryAllEvent OnCallByQueryAll() const { return onCallByQueryAll_; }
    void set_OnCallByQueryAll(TCallByQueryAllEvent e) { onCallByQueryAll_ = std::move(e); }

protected:
    void KeyDown(int& key, Qt::KeyboardModifiers shift) override;
    void KeyPress(QChar& key) override;
    void DoEnter() override;
    void PutText(const QString& text) override;
    void PutValue(const QVariant& value) override;

private:
    QString lastLookedUp_;
    QVariant key_;
    bool enterAttr_ = true;
    bool settingText_ = false;
    TCallByEnterEvent onCallByEnter_;
    TCallBySpaceEvent onCallBySpace_;
    TCallByQueryAllEvent onCallByQueryAll_;
};
