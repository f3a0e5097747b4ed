// The in-cell editor of the list grid (only where editing is on, as in the
// import staging grid): a line edit with the column's edit style, a button at
// the right edge and the drop-down of its style: the pick list, the month
// calendar or the calculator. Typing in a pick-list column completes from the
// list's items.
#pragma once

#include "controls/ControlTypes.h"
#include "core/recordset.h"

#include <QLineEdit>
#include <QRect>
#include <QSize>
#include <QStringList>
#include <vector>

class TDBGridQv;
class TColumnQv;
class QListWidget;
class QToolButton;
class TPopupCalc;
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

// The edit style of a column: its ButtonStyle, and with cbsAuto a pick list
// for a writable column with items, the calendar for a writable date field,
// else plain text. (A lookup data list needs lookup fields, which the grid's
// record set does not have.)
TInplaceEditStyle EditStyleOf(const TColumnQv& column, qv::FieldKind kind, bool writable);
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
    bool listVisible_ = false;
    QRect workArea_;
};
