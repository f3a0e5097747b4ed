// The dictionary combo: a data-aware edit with a drop-down list of entries,
// each a code and a value. As the operator types, the list narrows to the
// entries whose code starts with the typed text; choosing an entry puts its
// value into the edit. In key mode (KeyItems holds lines) the edit is a pick
// list whose shown texts come from _Items and whose value is the parallel line
// of KeyItems. TQvCustomDataDit adds the new-item button through which the
// window adds a value to the data dictionary. The window feeds the entries
// (AddEntry) from the dictionary rows it reads.
#pragma once

#include "controls/QvCustomDBEdit.h"

#include <QColor>
#include <QListWidget>
#include <QPointer>
#include <QStringList>

class TSizeGrip;

// The entries: each line is the code, a "-" and the value's text; the record
// keeps the code (at most 50 characters) and the value text (at most 255).
class TQvDBComboBoxStrings : public QObject {
    Q_OBJECT
public:
    struct Entry {
        QString code, second, value;
    };

    explicit TQvDBComboBoxStrings(QObject* parent = nullptr) : QObject(parent) {}

    // Appends an entry unless the list holds its line already.
    void AddEntry(const QString& Code, const QVariant& Value);
    // Code and value of an entry; empty and unassigned outside the list.
    QString GetEntryCode(int index) const;
    QVariant GetEntryValue(int index) const;
    // The first entry whose value equals the text of Value, ignoring case; -1 when none.
    int IndexOfValue(const QVariant& Value) const;
    void AddEntriesFrom(const TQvDBComboBoxStrings& source);
    int Count() const { return int(lines_.size()); }
    QString Strings(int index) const { return lines_.value(index); }
    QStringList Lines() const { return lines_; }
    int IndexOf(const QString& line) const { return int(lines_.indexOf(line)); }
    void Clear();
    // Plain lines (from a form or a plain list): the code is the part before
    // the first "-", the value the rest; a line without "-" is code and value.
    void Assign(const QStringList& lines);
    void Assign(const TQvDBComboBoxStrings& source);

Q_SIGNALS:
    void Changed();

private:
    QStringList lines_;
    QList<Entry> entries_;
};

// The drop-down settings.
class TQvDropDownBox : public QObject {
    Q_OBJECT
    Q_PROPERTY(TDropDownAlign _Align READ Align WRITE set_Align)
    Q_PROPERTY(bool _AutoDrop READ AutoDrop WRITE set_AutoDrop)
    Q_PROPERTY(int _Rows READ Rows WRITE set_Rows)
    Q_PROPERTY(bool _Sizable READ Sizable WRITE set_Sizable)
    Q_PROPERTY(QColor _Color READ Color WRITE set_Color)
    Q_PROPERTY(int _Width READ Width WRITE set_Width)
public:
    enum TDropDownAlign { daLeft, daRight, daCenter };
    Q_ENUM(TDropDownAlign)

    explicit TQvDropDownBox(QObject* parent = nullptr) : QObject(parent) {}

    TDropDownAlign Align() const { return align_; }
    void set_Align(TDropDownAlign a) { align_ = a; }
    // Typing a character opens the list.
    bool AutoDrop() const { return autoDrop_; }
    void set_AutoDrop(bool v) { autoDrop_ = v; }
    int Rows() const { return rows_; }
    void set_Rows(int r) { rows_ = std::max(1, r); }
    bool Sizable() const { return sizable_; }
    void set_Sizable(bool v) { sizable_ = v; }
    QColor Color() const { return color_; }
    void set_Color(const QColor& c) { color_ = c; }
    // -1 fits the widest entry, 0 takes the edit's width, otherwise pixels.
    int Width() const { return width_; }
    void set_Width(int w) { width_ = w; }
    // Copies alignment, rows, width, colour and sizing, not AutoDrop.
    void Assign(const TQvDropDownBox& s);

private:
    TDropDownAlign align_ = daLeft;
    bool autoDrop_ = true;
    int rows_ = 7;
    bool sizable_ = true;
    QColor color_ = Qt::white;
    int width_ = 0;
};

// The drop-down list window. Navigation keys move its selection; every other
// key goes on to the edit that owns it, so typing continues in the edit while
// the list is open. A release of the left button inside the list accepts.
class TPopupListbox : public QListWidget {
    Q_OBJECT
public:
    explicit TPopupListbox(QWidget* owner);

    int RowHeight() const { return rowHeight_; }
    void SetRowHeight(int h);
    // Sizes the window to whole rows (at least one) plus the frame.
    void SetRows(int rows);
    int Rows() const { return rows_; }
    bool Resized() const { return resized_; }
    void SetResized(bool v) { resized_ = v; }
    TSizeGrip* SizeGrip() const { return grip_; }
    TImageList* Images() const { return images_; }
    void SetImages(TImageList* images) { images_ = images; }
    // Incremental search: printable characters collect (at most 32) and select
    // the first row starting with them; Backspace, Esc or a pause of more than
    // 2000 ms starts again.
    void SearchChar(QChar c);
    QString SearchText() const { return search_; }
    // Asks the owner to close.
    void CloseUp(bool accept);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    QWidget* owner_;
    TSizeGrip* grip_;
    QPointer<TImageList> images_;
    int rowHeight_ = 16;
    int rows_ = 7;
    bool resized_ = false;
    bool sizing_ = false;
    bool closing_ = false;
    QString search_;
    QDateTime lastSearch_;
};

class TQvCustomDBComboBox : public TQvCustomDBEdit {
    Q_OBJECT
public:
    explicit TQvCustomDBComboBox(QWidget* parent = nullptr);
    ~TQvCustomDBComboBox() override;

    TQvDBComboBoxStrings* Items() const { return items_; }
    void set_Items(const TQvDBComboBoxStrings& items) { items_->Assign(items); }
    QStringList KeyItems() const { return keyItems_; }
    void set_KeyItems(const QStringList& lines) {
        keyItems_ = lines;
        recount();
    }
    TQvDropDownBox* DropDownBox() const { return dropDownBox_; }
    void set_DropDownBox(const TQvDropDownBox& box) { dropDownBox_->Assign(box); }
    TImageList* Images() const { return EditImage()->Images(); }
    void set_Images(TImageList* images);

    // The entries the list shows (narrowed while typing).
    TQvDBComboBoxStrings* ShownEntries() const { return shown_; }
    int ItemIndex() const { return itemIndex_; }
    bool KeyMode() const { return keyMode_; }
    int EntryCount() const { return entryCount_; }
    bool ListOpen() const { return dropped_; }
    TPopupListbox* PopupList() const { return list_; }

    // Sets the value and chooses the entry that holds it. Raises "Data Conver
    // Error!" for a text that does not convert and "DataType Not Support!" for
    // kinds other than empty, Null, integers and texts.
    void SelectByValue(const QVariant& Value);
    QVariant GetValue() override;
    // The entries whose code starts with the text, ignoring case (all for an empty text).
    void Narrow(const QString& text);

    TNotInListEvent OnNotInList() const { return onNotInList_; }
    void setOnNotInList(TNotInListEvent e) { onNotInList_ = std::move(e); }
    // Published but never raised.
    TCloseUpEvent OnCloseUp() const { return onCloseUp_; }
    void setOnCloseUp(TCloseUpEvent e) { onCloseUp_ = std::move(e); }
    TNotifyEvent OnDropDown() const { return onDropDown_; }
    void setOnDropDown(TNotifyEvent e) { onDropDown_ = std::move(e); }

protected:
    TEditButton* MakeMainButton() override;
    TAlignment FieldTextAlignment() const override;
    bool AcceptsChar(QChar c) const override;
    void PressDropButton(bool down) override;
    void CloseDropDown(bool accept) override;
    void ShowLinkedValue() override;
    void OpenDropDown() override;
    void PutText(const QString& text) override;
    void PutValue(const QVariant& value) override;
    void PostTextToLink() override;
    void SyncReadOnly() override;
    void CommitText() override;
    void ClearText() override;

    void KeyDown(int& key, Qt::KeyboardModifiers shift) override;
    void KeyPress(QChar& key) override;
    void Change() override;
    void DoEnter() override;
    void FocusLost() override;
    void wheelEvent(QWheelEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void recount();
    // Makes the first of the entry-count lines that matches the text the
    // chosen entry; true when the chosen entry changed.
    bool locate(const QString& text, bool exact);
    void setItemIndex(int index);
    void step(bool next);
    void syncList();
    // The drop-down placement's alignment: 0 left, 1 right, 2 centre.
    int dropAlignment() const;
    void setTextGuarded(const QString& t);

    TQvDropDownBox* dropDownBox_;
    int itemIndex_ = -1;
    TQvDBComboBoxStrings* items_;
    QStringList keyItems_;
    TQvDBComboBoxStrings* shown_;
    bool dropped_ = false;
    QPointer<TPopupListbox> list_;
    QVariant keyValue_;
    int entryCount_ = 0;
    bool keyMode_ = false;
    bool settingText_ = false;
    TNotInListEvent onNotInList_;
    TCloseUpEvent onCloseUp_;
    TNotifyEvent onDropDown_;
};

// The dictionary edit: adds the new-item button (Insert) through which the
// window adds a value to the data dictionary.
class TQvCustomDataDit : public TQvCustomDBComboBox {
    Q_OBJECT
public:
    explicit TQvCustomDataDit(QWidget* parent = nullptr);
    ~TQvCustomDataDit() override;

    bool NewButtonEnable() const;
    void set_NewButtonEnable(bool v);
    bool NewButtonVisible() const;
    void set_NewButtonVisible(bool v);
    QString NewButtonHelpStr() const;
    void set_NewButtonHelpStr(const QString& hint);

    // Sender: the new-item button's control.
    TNewItemsEvent OnNewItemsEvent() const { return onNewItems_; }
    void set_OnNewItemsEvent(TNewItemsEvent e) { onNewItems_ = std::move(e); }

protected:
    void ButtonClicked(TEditButtonControl* control) override;

private:
    TNewItemsEvent onNewItems_;
};
