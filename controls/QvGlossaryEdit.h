// The edit for a text field that holds several common phrases from a glossary,
// written as one comma-separated text (a contact's responsibilities, interests,
// business). The window fills the edit's glossary with AddItem; the main button
// drops down the glossary picker, on which the operator ticks phrases; accepting
// merges the ticked phrases into the text and keeps words the operator typed
// that are no glossary phrase. The new-item button asks the window to add a
// phrase to the glossary (_OnNewItemsEvent).
//
// The text is the picker's comma text (CommaTextSplit): phrases are separated
// by commas only, so a phrase may hold blanks ("售后 服务" stays one phrase).
#pragma once

#include "controls/QvCustomDBEdit.h"

#include <QPointer>
#include <QStringList>

class TPopupGlossary;

namespace GlossaryText {
// Adds the ticked phrases the text lacks at its end and removes the glossary
// phrases that are not ticked; other words stay where they are.
QString Merge(const QString& current, const QString& ticked, const QStringList& glossary);
} // namespace GlossaryText

class TQvCustomGlossaryEdit : public TQvCustomDBEdit {
    Q_OBJECT
public:
    explicit TQvCustomGlossaryEdit(QWidget* parent = nullptr);
    ~TQvCustomGlossaryEdit() override;

    // Adds a phrase (blanks around it removed) unless the glossary holds it
    // already; the code "选中" ticks it. An editable edit then takes the ticked
    // phrases as its value. True when the phrase was added.
    bool AddItem(const QString& Text, const QString& Code);
    // Empties the glossary and the picker; an editable edit empties too.
    void ClearItems();
    QStringList Items() const { return entries_; }
    // The glossary edit never refuses an empty text.
    bool CheckEmpty() override { return true; }
    // Unassigned or a text (an emptied text reads as an empty text).
    QVariant GetValue() override { return glossValue_; }

    bool NewButtonEnable() const;
    void set_NewButtonEnable(bool v);
    bool NewButtonVisible() const;
    void set_NewButtonVisible(bool v);
    QString NewButtonHelpStr() const;
    void set_NewButtonHelpStr(const QString& hint);

    // Sender: the new-item button's control.
    TNewItemsEvent OnNewItemsEvent() const { return onNewItems_; }
    void set_OnNewItemsEvent(TNewItemsEvent e) { onNewItems_ = std::move(e); }

    TPopupGlossary* Picker();
    bool PickerOpen() const { return open_; }
    std::function<void(QObject* Sender, bool Accept)> OnCloseUp;
    TNotifyEvent OnDropDown;

protected:
    TEditButton* MakeMainButton() override;
    void PressDropButton(bool down) override;
    void CloseDropDown(bool accept) override;
    void ShowLinkedValue() override;
    void OpenDropDown() override;
    void ButtonClicked(TEditButtonControl* control) override;
    void PutText(const QString& text) override;
    void PutValue(const QVariant& value) override;
    void PostTextToLink() override;
    void ExitChecks() override;
    void Change() override;
    void KeyDown(int& key, Qt::KeyboardModifiers shift) override;
    void wheelEvent(QWheelEvent* e) override;

private:
    void rereadText();

    QVariant glossValue_;
    bool settingText_ = false;
    bool validating_ = false;
    bool open_ = false;
    QPointer<TPopupGlossary> picker_;
    QStringList entries_;
    TNewItemsEvent onNewItems_;
};
