// The in-cell editor of the list grid (only where editing is on, as in the
// import staging grid): a line edit with the column's edit style, a button at
// the right edge and the drop-down of its style: the pick list, the month
// calendar or the calculator. Typing in a pick-list column completes from the
// list's items.
#pragma once

#include "controls/ControlTypes.h"
#include "core/records/recordset.h"

#include <QLineEdit>
#include <QRect>
#include <QSize>
#include <QStringList>
#include <QVariant>
#include <vector>

class TDBGridQv;
class TColumnQv;
class QListWidget;
class QToolButton;
class TPopupCalc;
class TPopupDataGridQv;
class TPopupMonthCalendar;

enum TInplaceEditStyle {
    esSimple = 0,
    esEllipsis = 1,
    esPickList = 2,
    esDataList = 3,
    esDateCalendar = 4,
    esUpDown = 5,
    esDropDown = 6,
};

// The edit style of a column: its ButtonStyle, and with cbsAuto the lookup
// list for a writable lookup column, a pick list for a writable column with
// items, the calendar for a writable date field, else plain text.
TInplaceEditStyle EditStyleOf(const TColumnQv& column, qv::FieldKind kind, bool writable);
// The width an editor's button takes in a cell: its own when above 0, else
// the default (narrower on a flat grid, which puts a one-pixel line before it).
int EditButtonWidth(int own, bool flat);
// Height of a pick list: item count × item height + 4, at most DropDownRows items.
int PickListHeight(int items, int itemHeight, int dropDownRows);
// Where a drop-down of this size opens for an editor (global rectangles):
// below when it fits, else above when it fits, else on the side with more
// room, cut to it; never wider than the work area, moved left to stay inside.
QRect PlaceDropDown(const QRect& editor, QSize size, const QRect& workArea);
// The first item that begins with the text, ignoring case; -1 when none.
int MatchPickListPrefix(const QStringList& items, const QString& prefix);

class TDBGridInplaceEdit : public QLineEdit, public IDropDownOwner {
    Q_OBJECT
public:
    TDBGridInplaceEdit(TDBGridQv* grid, TColumnQv* column, QWidget* parent);
    ~TDBGridInplaceEdit() override;

    TInplaceEditStyle EditStyle() const { return style_; }
    TColumnQv* Column() const { return column_; }
    // Prepares the editor for its cell: style, text, read-only state.
    void UpdateContents();
    void OpenList();
    void CloseList(bool accept);
    void CloseUp(bool accept) override { CloseList(accept); }
    bool ListVisible() const;
    // The open or last opened drop-down (nullptr when the style has none).
    QWidget* ActiveList() const;
    QListWidget* PickList() const { return pickList_; }
    TPopupMonthCalendar* CalendarList() const { return calendar_; }
    TPopupCalc* Calculator() const { return calc_; }
    // The lookup list of a lookup column, and the key the editor holds for
    // the cell (changed by a choice in the list, typing or the special row's
    // short cut; written to the key fields when the editor closes).
    TPopupDataGridQv* DataList() const { return dataList_; }
    QVariant EditKey() const { return editKey_; }
    bool KeyChanged() const { return keyChanged_; }
    QToolButton* MainButton() const { return button_; }
    // The column's visible extra edit buttons, right to left beside the main one.
    const std::vector<QToolButton*>& ExtraButtons() const { return extraButtons_; }
    // The list of recently typed values that begin with the text; it opens
    // below the editor while the operator types, the editor keeping the focus.
    QListWidget* MRUListBox() const { return mruList_; }
    bool MRUListVisible() const;
    void CloseMRUList(bool accept);
    // The work area drop-downs are kept in (the screen's, unless set).
    void SetWorkArea(const QRect& area) { workArea_ = area; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    // The open pick list takes the keyboard as a popup: its keys are the editor's.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // Completes typed text from the pick list; true when the key was taken.
    bool matchTypedKey(const QString& typed);
    // Completes typed (or pasted) text from the lookup list's rows: a row
    // whose text begins with it gives its key, the rest of its text selected;
    // without one, a column with OnNotInList keeps the text with no key.
    // Always takes the text.
    bool matchDataList(const QString& typed);
    // Keys of a lookup column; true when taken.
    bool dataListKey(QKeyEvent* event);
    // The editor's text after a deletion goes to the cell: its key is the
    // row whose text it is, or none.
    void handTextToCell();
    void setEditKey(const QVariant& key, const QString& text);
    void mainButtonClicked();
    void buildExtraButtons();
    // After the operator changed the text: the MRU list shows the stored values it begins.
    void refreshMRUList();
    // Keys of an open MRU list; true when taken.
    bool mruKey(QKeyEvent* event);
    QRect workArea() const;

    TDBGridQv* grid_;
    TColumnQv* column_;
    TInplaceEditStyle style_ = esSimple;
    QToolButton* button_ = nullptr;
    std::vector<QToolButton*> extraButtons_;
    QListWidget* mruList_ = nullptr;
    QListWidget* pickList_ = nullptr;
    TPopupMonthCalendar* calendar_ = nullptr;
    TPopupCalc* calc_ = nullptr;
    TPopupDataGridQv* dataList_ = nullptr;
    QVariant editKey_;
    bool keyChanged_ = false;
    QString cellText_; // the cell's text the editor came with or last took
    bool listVisible_ = false;
    QRect workArea_;
};
