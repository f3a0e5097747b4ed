/*
 * Edits one grid cell in place as a line edit. UpdateContents picks the edit style from the
 * column's button style, lookup, pick list and field kind, loads the cell's text, and sets up the
 * main button; it must run before the other methods, since they all consult style_. The main
 * button sits at the right edge, with the column's extra buttons to its left. OpenList shows one
 * of four popups: a pick list, a lookup data list, a month calendar or a calculator. Each popup is
 * placed inside the screen's work area. Key presses go first to the recent-values list, then to
 * the extra buttons' short cuts, then to the open/close keys, the data-list and pick-list
 * matching, and last to QLineEdit.
 */
#include "grid/gridinplaceedit.h"

#include "controls/ClassCtrls.h"
#include "controls/QvPopupCalc.h"
#include "controls/xSPbPrc.h"
#include "core/ui/services.h"
#include "grid/dbgridqv.h"
#include "grid/displayformat.h"
#include "grid/gridlookuplist.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QKeyEvent>
#include <QListWidget>
#include <QScreen>
#include <QStyle>
#include <QToolButton>

using qv::FieldKind;

// An explicit ButtonStyle wins even on a read-only cell. Only cbsAuto derives a style, trying
// lookup, then pick list, then date kinds, each only when writable. For example, a read-only
// lookup column with cbsAuto gets esSimple.
TInplaceEditStyle EditStyleOf(const TColumnQv& column, FieldKind kind, bool writable) {
    switch (column.ButtonStyle) {
    case cbsEllipsis:
        return esEllipsis;
    case cbsUpDown:
        return esUpDown;
    case cbsDropDown:
        return esDropDown;
    case cbsNone:
        return esSimple;
    case cbsAuto:
        break;
    }
    if (column.LookupField() && writable) return esDataList;
    if (!column.PickList.isEmpty() && writable) return esPickList;
    if (writable && (kind == FieldKind::Date || kind == FieldKind::DateTime)) return esDateCalendar;
    return esSimple;
}

// Uses the button's own width when it is positive. Otherwise it uses 11 on a flat grid, or the
// style's scroll bar width. A flat button gets one more pixel for the line resizeEvent leaves
// before it: own 0 on a flat grid gives 12, laid out as 11 pixels starting one pixel in.
int EditButtonWidth(int own, bool flat) {
    constexpr int FlatButtonWidth = 11;
    const int w = own > 0 ? own : flat ? FlatButtonWidth : QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    return flat ? w + 1 : w;
}

// At most dropDownRows rows, plus 4 pixels of frame. For example, 3 items of height 20 with 8
// drop-down rows gives 3*20+4 = 64.
int PickListHeight(int items, int itemHeight, int dropDownRows) {
    const int rows = items < dropDownRows ? items : dropDownRows;
    return rows * itemHeight + 4;
}

// The list goes below the editor when it fits there, else above. When it fits neither way, it
// takes the larger side and shrinks to it. Example: work area 0..999, editor rows 900..919, height
// 200. Below holds only 80, above holds 900, so top = 700.
QRect PlaceDropDown(const QRect& editor, QSize size, const QRect& workArea) {
    size.setWidth(std::min(size.width(), workArea.width()));
    const int below = workArea.bottom() - editor.bottom();
    const int above = editor.top() - workArea.top();
    int top;
    if (size.height() <= below) {
        top = editor.bottom() + 1;
    } else if (size.height() <= above) {
        top = editor.top() - size.height();
    } else if (below >= above) {
        size.setHeight(below);
        top = editor.bottom() + 1;
    } else {
        size.setHeight(above);
        top = editor.top() - size.height();
    }
    int left = editor.left();
    // Right is the last pixel column. With work area right 1599, width 300 and left 1400, the last
    // column would be 1699, so left becomes 1300; it is then never left of the work area.
    if (left + size.width() - 1 > workArea.right()) left = workArea.right() - size.width() + 1;
    left = std::max(left, workArea.left());
    return QRect(QPoint(left, top), size);
}

// Returns the first item that starts with the prefix, ignoring case, so among several matches the
// earliest wins. An empty prefix matches nothing.
int MatchPickListPrefix(const QStringList& items, const QString& prefix) {
    if (prefix.isEmpty()) return -1;
    for (int i = 0; i < items.size(); ++i)
        if (items.at(i).startsWith(prefix, Qt::CaseInsensitive)) return i;
    return -1;
}

// The main button stays hidden until UpdateContents picks a style. textEdited fires only on the
// operator's edits, not on setText, so programmatic text never opens the recent-values list.
TDBGridInplaceEdit::TDBGridInplaceEdit(TDBGridQv* grid, TColumnQv* column, QWidget* parent)
    : QLineEdit(parent), grid_(grid), column_(column) {
    setFrame(false);
    button_ = new QToolButton(this);
    button_->setCursor(Qt::ArrowCursor);
    button_->setFocusPolicy(Qt::NoFocus);
    button_->hide();
    connect(button_, &QToolButton::clicked, this, &TDBGridInplaceEdit::mainButtonClicked);
    connect(this, &QLineEdit::textEdited, this, &TDBGridInplaceEdit::refreshMRUList);
    buildExtraButtons();
}

namespace {
// The face of an edit button of the given style.
void setButtonFace(QToolButton* b, TEditButtonStyleEh style) {
    // The arrow is cleared first so a text face never shows with an arrow. A glyph style gets
    // neither arrow nor text here.
    b->setArrowType(Qt::NoArrow);
    switch (style) {
    case ebsDropDownEh:
        b->setArrowType(Qt::DownArrow);
        break;
    case ebsEllipsisEh:
        b->setText(QStringLiteral("..."));
        break;
    case ebsUpDownEh:
        b->setText(QStringLiteral("±"));
        break;
    case ebsPlusEh:
        b->setText(QStringLiteral("+"));
        break;
    case ebsMinusEh:
        b->setText(QStringLiteral("-"));
        break;
    case ebsGlyphEh:
        break;
    }
}
} // namespace

void TDBGridInplaceEdit::buildExtraButtons() {
    // Only visible definitions get a button. The stored property is the index into the full
    // EditButtons list, hidden ones included; resizeEvent and keyPressEvent read it back to find
    // the width and short cut.
    for (std::size_t i = 0; i < column_->EditButtons.size(); ++i) {
        const TEditButtonQv& def = column_->EditButtons[i];
        if (!def.Visible) continue;
        auto* b = new QToolButton(this);
        b->setCursor(Qt::ArrowCursor);
        b->setFocusPolicy(Qt::NoFocus);
        b->setToolTip(def.Hint);
        b->setProperty("editButton", int(i));
        setButtonFace(b, def.Style);
        // The column's buttons may be changed while the editor is open: look them up at the click.
        connect(b, &QToolButton::pressed, this, [this, i] {
            // Checks the index again because the list may have shrunk since the button was built.
            if (i >= column_->EditButtons.size() || !column_->EditButtons[i].OnDown) return;
            bool autoRepeat = false, handled = false;
            GuardedCall(this, [&] { column_->EditButtons[i].OnDown(true, autoRepeat, handled); });
        });
        connect(b, &QToolButton::clicked, this, [this, i] {
            if (i >= column_->EditButtons.size() || !column_->EditButtons[i].OnClick) return;
            bool handled = false;
            GuardedCall(this, [&] { column_->EditButtons[i].OnClick(handled); });
        });
        extraButtons_.push_back(b);
    }
}

TDBGridInplaceEdit::~TDBGridInplaceEdit() = default;

void TDBGridInplaceEdit::UpdateContents() {
    qv::RecordSet* rs = grid_->DataSet();
    // Without a data set or a field, the kind falls back to Text.
    const int f = column_->GetField();
    const FieldKind kind = rs && f >= 0 ? rs->fieldDef(f).kind : FieldKind::Text;
    const bool writable = column_->CanEditNow(false);
    style_ = EditStyleOf(*column_, kind, writable);
    setReadOnly(!writable);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, column_->Color());
    setPalette(pal);
    setFont(grid_->font());
    const QModelIndex current = grid_->currentIndex();
    // When no cell is current, the row is NoBookmark and the value stays empty.
    const qv::Bookmark row = current.isValid() ? grid_->Model()->BookmarkAt(current.row()) : qv::NoBookmark;
    const QVariant value = row != qv::NoBookmark ? column_->CellValueAt(row) : QVariant();
    if (column_->LookupField()) {
        // The looked-up text (or the special row's) over the key the editor holds.
        editKey_ = column_->LookupKeyAt(row);
        setText(row != qv::NoBookmark ? column_->CellTextAt(row) : QString());
    } else {
        editKey_ = QVariant();
        // A column with both a pick list and a key list shows the column's cell text, the item for
        // the stored key. Otherwise it shows the value's edit text for its kind.
        setText(column_->PickList.isEmpty() || column_->KeyList.isEmpty() ? qv::editText(value, kind)
                                                                          : column_->CellText());
    }
    keyChanged_ = false;
    // The text as loaded; a cancelled data list restores it.
    cellText_ = text();
    // Only text fields with a positive size limit the length.
    if (rs && f >= 0 && kind == FieldKind::Text && rs->fieldDef(f).size > 0) setMaxLength(rs->fieldDef(f).size);
    setModified(false);
    switch (style_) {
    case esEllipsis:
        button_->setText(QStringLiteral("..."));
        button_->setArrowType(Qt::NoArrow);
        break;
    case esUpDown:
        button_->setText(QStringLiteral("±"));
        button_->setArrowType(Qt::NoArrow);
        break;
    case esPickList:
    case esDataList:
    case esDateCalendar:
    case esDropDown:
        button_->setArrowType(Qt::DownArrow);
        break;
    case esSimple:
        break;
    }
    button_->setVisible(style_ != esSimple);
    // A null event lays out the buttons and margins again without passing anything to QLineEdit.
    resizeEvent(nullptr);
}

void TDBGridInplaceEdit::resizeEvent(QResizeEvent* event) {
    if (event) QLineEdit::resizeEvent(event);
    // The main button outermost at the right edge, the column's own buttons left of it.
    const bool flat = grid_->Flat();
    // Each button takes its width off the right in turn. Example on a flat grid of width 200 with
    // the main button and one extra button of width 0: the main button lands at x 189, width 11.
    // The extra one lands at 177, width 11. That leaves right = 176, so the right text margin is
    // 24.
    int right = width();
    auto place = [&](QToolButton* b, int own) {
        const int w = EditButtonWidth(own, flat);
        // A flat grid's buttons each follow a one-pixel line.
        b->setGeometry(right - w + (flat ? 1 : 0), 0, w - (flat ? 1 : 0), height());
        right -= w;
    };
    if (!button_->isHidden()) place(button_, 0);
    for (QToolButton* b : extraButtons_) {
        const std::size_t i = std::size_t(b->property("editButton").toInt());
        place(b, i < column_->EditButtons.size() ? column_->EditButtons[i].Width : 0);
    }
    // A column showing its pictures with the text keeps the picture's room before it.
    int left = 2;
    if (column_->ShowImageAndText() && !column_->ImageList().isEmpty()) left += column_->ImageList().first().width() + 5;
    // The right margin keeps the text clear of every placed button, and is never under 2.
    setTextMargins(left, 0, std::max(2, width() - right), 0);
}

QRect TDBGridInplaceEdit::workArea() const {
    if (workArea_.isValid()) return workArea_;
    const QScreen* s = screen();
    // A set workArea_ overrides the screen. With no screen, a fixed rectangle is used.
    return s ? s->availableGeometry() : QRect(0, 0, 1600, 1000);
}

bool TDBGridInplaceEdit::ListVisible() const {
    // This is the editor's own flag, not the popup's visibility; the Hide handling in eventFilter
    // keeps the two in step.
    return listVisible_;
}

QWidget* TDBGridInplaceEdit::ActiveList() const {
    // Gives null for styles without a popup, and also for a popup not yet created.
    switch (style_) {
    case esPickList:
        return pickList_;
    case esDateCalendar:
        return calendar_;
    case esDropDown:
        return calc_;
    case esDataList:
        return dataList_;
    default:
        return nullptr;
    }
}

void TDBGridInplaceEdit::OpenList() {
    // Each popup is created on first use and reused after that. A data list that fails Setup, or a
    // calculator on a non-numeric field, returns without opening anything.
    if (listVisible_) return;
    const QRect editor(mapToGlobal(QPoint(0, 0)), size());
    QWidget* list = nullptr;
    QSize size;
    if (style_ == esPickList) {
        if (!pickList_) {
            pickList_ = new QListWidget(this);
            pickList_->setWindowFlags(Qt::Popup);
            pickList_->setFocusPolicy(Qt::NoFocus);
            connect(pickList_, &QListWidget::itemClicked, this, [this] { CloseList(true); });
            pickList_->installEventFilter(this);
        }
        pickList_->clear();
        QStringList items = column_->PickList;
        // With a key list, only as many items as there are keys are offered.
        if (!column_->KeyList.isEmpty()) items = items.mid(0, column_->KeyList.size());
        pickList_->addItems(items);
        pickList_->setFont(font());
        const int itemHeight = pickList_->fontMetrics().height() + 2;
        for (int i = 0; i < pickList_->count(); ++i)
            pickList_->item(i)->setSizeHint(QSize(0, itemHeight));
        // At least as wide as the editor, widened to the widest item plus 4.
        int widest = width();
        for (const QString& s : items)
            widest = std::max(widest, pickList_->fontMetrics().horizontalAdvance(s) + 4);
        size = QSize(widest, PickListHeight(int(items.size()), itemHeight, column_->DropDownRows));
        // Marks the item equal to the current text. With no such item, indexOf gives -1, which
        // leaves no row current.
        const int at = int(items.indexOf(text()));
        pickList_->setCurrentRow(at);
        list = pickList_;
    } else if (style_ == esDataList) {
        if (!dataList_) {
            dataList_ = new TPopupDataGridQv(this);
            dataList_->installEventFilter(this);
            connect(dataList_, &TPopupDataGridQv::Chosen, this, [this] { CloseList(true); });
        }
        if (!dataList_->Setup(column_)) return;
        dataList_->LocateKey(editKey_);
        size = dataList_->OpeningSize(width());
        list = dataList_;
    } else if (style_ == esDateCalendar) {
        if (!calendar_) calendar_ = new TPopupMonthCalendar(this);
        QDate date = QDate::fromString(text().trimmed(), QStringLiteral("yyyy-MM-dd"));
        // Text that is empty or not in yyyy-MM-dd form opens the calendar on today.
        if (text().trimmed().isEmpty() || !date.isValid()) date = qv::services().now().date();
        calendar_->SetDate(date);
        size = calendar_->sizeHint();
        list = calendar_;
    } else if (style_ == esDropDown) {
        const qv::RecordSet* rs = grid_->DataSet();
        const int f = column_->GetField();
        if (!rs || f < 0 || !qv::isNumericKind(rs->fieldDef(f).kind)) return;
        if (!calc_) calc_ = new TPopupCalc(this);
        calc_->SetValue(text().trimmed().isEmpty() ? QVariant() : QVariant(text().toDouble()));
        size = calc_->sizeHint();
        list = calc_;
    } else {
        return;
    }
    list->setGeometry(PlaceDropDown(editor, size, workArea()));
    list->show();
    listVisible_ = true;
    button_->setDown(true);
}

void TDBGridInplaceEdit::CloseList(bool accept) {
    if (!listVisible_) return;
    // The flag is cleared before hiding, so the Hide event the filter sees finds the list already
    // closed.
    listVisible_ = false;
    button_->setDown(false);
    // A size the operator dragged is kept even when the choice is cancelled.
    if (style_ == esDataList && dataList_ && dataList_->ResizedByUser()) {
        // The size the operator gave the list is the column's from now on.
        column_->DropDownRows = dataList_->RowsShown();
        column_->DropDownWidth = dataList_->width();
    }
    if (QWidget* list = ActiveList()) list->hide();
    if (!accept) {
        // Only the data list restores the loaded text on cancel; the other popups leave the text
        // as typed.
        if (style_ == esDataList) setText(cellText_);
        return;
    }
    if (style_ == esDataList && dataList_) {
        // A data-list choice is stored only when CanEditNow(true) allows it.
        if (!column_->CanEditNow(true)) return;
        setEditKey(dataList_->CurrentKey(), dataList_->CurrentText());
        selectAll();
    } else if (style_ == esPickList && pickList_ && pickList_->currentRow() >= 0) {
        setText(pickList_->currentItem()->text());
        setModified(true);
    } else if (style_ == esDateCalendar && calendar_) {
        setText(calendar_->Date().toString(QStringLiteral("yyyy-MM-dd")));
        setModified(true);
    } else if (style_ == esDropDown && calc_) {
        const QVariant v = calc_->GetValue();
        if (v.isValid()) {
            // Keeps 15 significant digits in the shortest form, so 2.5 shows as "2.5" rather than
            // with trailing zeros.
            setText(QString::number(v.toDouble(), 'g', 15));
            selectAll();
            setModified(true);
        }
    }
}

void TDBGridInplaceEdit::mainButtonClicked() {
    // Up-down steps the field by the column's Increment and reloads the text. No list is involved.
    if (style_ == esUpDown) {
        column_->StepFieldValue(column_->Increment);
        UpdateContents();
        return;
    }
    bool handled = false;
    if ((style_ == esEllipsis || style_ == esDropDown) && column_->OnEditButtonClick)
        GuardedCall(this, [&] { column_->OnEditButtonClick(column_, handled); });
    // A handled click, or any ellipsis click, ends here. Only list styles go on to toggle their
    // popup.
    if (handled || style_ == esEllipsis) return;
    if (listVisible_)
        CloseList(false);
    else
        OpenList();
}

// The key and text change together. cellText_ follows, so a later cancel restores this choice
// rather than the loaded text.
void TDBGridInplaceEdit::setEditKey(const QVariant& key, const QString& text) {
    editKey_ = key;
    keyChanged_ = true;
    setText(text);
    cellText_ = text;
    setModified(true);
}

// Always returns true, so the keystroke is consumed even when read-only or when nothing matches.
bool TDBGridInplaceEdit::matchDataList(const QString& typed) {
    if (isReadOnly()) return true;
    const qv::LookupDef* lookup = column_->LookupField();
    const qv::RecordSetPtr source = column_->LookupSourceSet();
    if (!lookup || !source) return true;
    // The prefix is the text before the selection (or the cursor) plus the typed text. With
    // "Beijing" selected from 3 and "x" typed, it is "Beix".
    const QString prefix = text().left(selectionStart() >= 0 ? selectionStart() : cursorPosition()) + typed;
    // A clone: the list keeps its own place.
    const qv::RecordSetPtr scan = source->clone();
    if (scan->locate(lookup->lookupResultField, prefix, qv::LocateCaseInsensitive | qv::LocatePartialKey)) {
        QVariantList key;
        // Several key fields, separated by ';', give a list key; a single field gives its plain
        // value.
        for (const QString& k : lookup->lookupKeyFields.split(u';', Qt::SkipEmptyParts))
            key << scan->value(k.trimmed());
        const QString found = scan->value(lookup->lookupResultField).toString();
        column_->CanEditNow(true);
        setEditKey(key.size() == 1 ? key.first() : QVariant(key), found);
        // Selects the completed tail after the prefix, so the next typed character replaces it.
        setSelection(int(prefix.size()), int(found.size() - prefix.size()));
        if (listVisible_ && dataList_) dataList_->LocateKey(editKey_);
    } else if (column_->OnNotInList) {
        // The operator's own text, with no key until the handler says otherwise.
        column_->CanEditNow(true);
        setEditKey(qv::Null(), prefix);
    }
    return true;
}

void TDBGridInplaceEdit::handTextToCell() {
    if (!column_->CanEditNow(true)) return;
    // Empty text stores a null key. Other text gets the column's key for that text.
    setEditKey(text().isEmpty() ? qv::Null() : column_->LookupKeyOfText(text()), text());
}

bool TDBGridInplaceEdit::dataListKey(QKeyEvent* event) {
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool writable = !isReadOnly();
    // Alt or Shift leave list navigation alone. Up and Down move one row without Ctrl, page keys
    // move by the rows shown, and Ctrl+Home or Ctrl+End jump to an end.
    if (listVisible_ && dataList_ && !(mods & (Qt::AltModifier | Qt::ShiftModifier))) {
        // Moves in the open list; the editor shows the row's text.
        const int page = std::max(1, dataList_->RowsShown());
        bool moved = true;
        if (key == Qt::Key_Up && !(mods & Qt::ControlModifier))
            dataList_->Step(-1);
        else if (key == Qt::Key_Down && !(mods & Qt::ControlModifier))
            dataList_->Step(1);
        else if (key == Qt::Key_PageUp)
            dataList_->Step(-page);
        else if (key == Qt::Key_PageDown)
            dataList_->Step(page);
        else if ((key == Qt::Key_Home || key == Qt::Key_End) && (mods & Qt::ControlModifier))
            dataList_->StepToEnd(key == Qt::Key_End);
        else
            moved = false;
        if (moved) {
            setText(dataList_->CurrentText());
            selectAll();
            return true;
        }
    }
    const TSpecRowQv& specialRow = column_->DropDownSpecRow();
    const QKeySequence pressed(event->keyCombination());
    // The special row's short cut stores its value and cell text as though it had been chosen from
    // the list.
    if (writable && specialRow.Visible && !specialRow.ShortCut.isEmpty() && specialRow.ShortCut.matches(pressed) == QKeySequence::ExactMatch) {
        column_->CanEditNow(true);
        setEditKey(specialRow.Value, specialRow.CellsText);
        selectAll();
        return true;
    }
    // A plain Delete is always consumed. When the whole text is selected, it clears the key to
    // null. Otherwise, with OnNotInList, it deletes a character and derives the key again. Without
    // OnNotInList, nothing changes.
    if (key == Qt::Key_Delete && !(mods & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
        if (!writable) return true;
        if (!text().isEmpty() && selectedText() == text()) {
            column_->CanEditNow(true);
            setEditKey(qv::Null(), QString());
        } else if (column_->OnNotInList) {
            del();
            handTextToCell();
        }
        return true;
    }
    // Without OnNotInList the text must stay a list entry, so Backspace only moves the cursor
    // back. With the handler, any selection is removed and then one more character.
    if (key == Qt::Key_Backspace && !mods) {
        if (writable && column_->OnNotInList) {
            if (hasSelectedText()) del();
            backspace();
            handTextToCell();
        } else {
            cursorBackward(false);
        }
        return true;
    }
    // Pasted text goes through matching as though it had been typed.
    if (pressed.matches(QKeySequence::Paste) == QKeySequence::ExactMatch ||
        (key == Qt::Key_Insert && mods == Qt::ShiftModifier)) {
        matchDataList(QApplication::clipboard()->text());
        return true;
    }
    const QString typed = event->text();
    if (!typed.isEmpty() && typed.at(0).isPrint() && !(mods & (Qt::ControlModifier | Qt::AltModifier))) {
        if (!listVisible_ && column_->AutoDropDown()) OpenList();
        return matchDataList(typed);
    }
    return false;
}

// The prefix ends at the cursor, not at the selection start. No match returns false, so QLineEdit
// then inserts the character as usual.
bool TDBGridInplaceEdit::matchTypedKey(const QString& typed) {
    if (column_->PickList.isEmpty() || isReadOnly()) return false;
    const QString prefix = text().left(cursorPosition()) + typed;
    const int at = MatchPickListPrefix(column_->PickList, prefix);
    if (at < 0) return false;
    const QString item = column_->PickList.at(at);
    setText(item);
    setSelection(int(prefix.size()), int(item.size() - prefix.size()));
    setModified(true);
    if (listVisible_ && pickList_) pickList_->setCurrentRow(at);
    return true;
}

void TDBGridInplaceEdit::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool hasList = style_ == esPickList || style_ == esDateCalendar || style_ == esDropDown || style_ == esDataList;
    // An open recent-values list takes its keys before anything else.
    if (mruKey(event)) return;
    // An extra button's short cut clicks it.
    const QKeySequence pressed(event->keyCombination());
    for (QToolButton* b : extraButtons_) {
        const std::size_t i = std::size_t(b->property("editButton").toInt());
        if (i < column_->EditButtons.size() && !column_->EditButtons[i].ShortCut.isEmpty() &&
            column_->EditButtons[i].ShortCut.matches(pressed) == QKeySequence::ExactMatch) {
            b->click();
            return;
        }
    }
    // With a list open, Enter accepts and Escape cancels, unless Alt is held.
    if (listVisible_ && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) &&
        !(mods & Qt::AltModifier)) {
        CloseList(key != Qt::Key_Escape);
        return;
    }
    if (hasList && (mods & Qt::AltModifier) && (key == Qt::Key_Down || key == Qt::Key_Up)) {
        // Alt+Up or Alt+Down toggles the list; closing it this way accepts the current choice.
        listVisible_ ? CloseList(true) : OpenList();
        return;
    }
    if (hasList && !listVisible_ && (mods & Qt::ControlModifier) && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        OpenList();
        return;
    }
    // The data list consumes most keys through dataListKey; keys it refuses fall through to the
    // usual handling.
    if (style_ == esDataList && dataListKey(event)) return;
    const QString typed = event->text();
    if (!typed.isEmpty() && typed.at(0).isPrint() && !(mods & (Qt::ControlModifier | Qt::AltModifier))) {
        if (!listVisible_ && column_->AutoDropDown() && hasList) OpenList();
        if (style_ == esPickList && matchTypedKey(typed)) return;
    }
    QLineEdit::keyPressEvent(event);
}

bool TDBGridInplaceEdit::eventFilter(QObject* watched, QEvent* event) {
    if (dataList_ && watched == dataList_) {
        // A data list hidden by any means marks the list closed. Its key presses are handled as
        // the editor's own.
        if (event->type() == QEvent::Hide) {
            listVisible_ = false;
            button_->setDown(false);
        } else if (event->type() == QEvent::KeyPress) {
            // The open list takes the keyboard as a popup: its keys are the editor's.
            keyPressEvent(static_cast<QKeyEvent*>(event));
            return true;
        }
        return false;
    }
    if (watched != pickList_) return QLineEdit::eventFilter(watched, event);
    if (event->type() == QEvent::Hide) {
        // Closed by a click outside: nothing chosen.
        listVisible_ = false;
        button_->setDown(false);
        return false;
    }
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (!(key->modifiers() & Qt::AltModifier)) {
        const int page = std::max(1, column_->DropDownRows);
        int step = 0;
        switch (key->key()) {
        case Qt::Key_Up:
            step = -1;
            break;
        case Qt::Key_Down:
            step = 1;
            break;
        case Qt::Key_PageUp:
            step = -page;
            break;
        case Qt::Key_PageDown:
            step = page;
            break;
        default:
            break;
        }
        if (step != 0) {
            // The list moves, and the editor shows its current item.
            const int last = pickList_->count() - 1;
            // When no row is current, Down starts at the first item and Up at the last. With 5
            // items and none current, Down picks 0 and Up picks 4. PageDown with a page of 8 from
            // row 2 clamps to 4.
            const int from = pickList_->currentRow() < 0 ? (step > 0 ? -1 : last + 1) : pickList_->currentRow();
            pickList_->setCurrentRow(std::clamp(from + step, 0, std::max(0, last)));
            if (pickList_->currentItem()) setText(pickList_->currentItem()->text());
            return true;
        }
    }
    // Any other key, Enter and Escape included, is handled as if pressed in the editor.
    keyPressEvent(key);
    return true;
}

void TDBGridInplaceEdit::mouseDoubleClickEvent(QMouseEvent* event) {
    // Double-clicking steps to the next value; with Shift held it steps back.
    if (column_->DblClickNextVal()) {
        column_->StepFieldValue(event->modifiers() & Qt::ShiftModifier ? -1 : 1);
        UpdateContents();
        return;
    }
    QLineEdit::mouseDoubleClickEvent(event);
}

// ---- the list of recently typed values ------------------------------------------------------------

bool TDBGridInplaceEdit::MRUListVisible() const {
    return mruList_ && mruList_->isVisible();
}

void TDBGridInplaceEdit::refreshMRUList() {
    // Closes when the text is empty, the column's list is inactive, or a drop-down popup is open.
    if (text().isEmpty() || !column_->MRUList.Active || listVisible_) {
        CloseMRUList(false);
        return;
    }
    const QStringList items = column_->MRUList.Matching(text());
    if (items.isEmpty()) {
        CloseMRUList(false);
        return;
    }
    if (!mruList_) {
        // A window of its own that never takes the focus: typing goes on in the editor.
        mruList_ = new QListWidget(this);
        mruList_->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
        mruList_->setAttribute(Qt::WA_ShowWithoutActivating);
        mruList_->setFocusPolicy(Qt::NoFocus);
        connect(mruList_, &QListWidget::itemClicked, this, [this] { CloseMRUList(true); });
    }
    mruList_->clear();
    mruList_->addItems(items);
    mruList_->setFont(font());
    const int itemHeight = mruList_->fontMetrics().height() + 2;
    for (int i = 0; i < mruList_->count(); ++i)
        mruList_->item(i)->setSizeHint(QSize(0, itemHeight));
    // No row is current at first, so Enter only closes the list until the operator moves into it.
    mruList_->setCurrentRow(-1);
    // Shows between 1 and Rows rows, never more than there are matches.
    const int rows = std::min(int(items.size()), std::max(1, column_->MRUList.Rows));
    const QRect editor(mapToGlobal(QPoint(0, 0)), size());
    mruList_->setGeometry(PlaceDropDown(editor, QSize(width(), rows * itemHeight + 4), workArea()));
    mruList_->show();
}

void TDBGridInplaceEdit::CloseMRUList(bool accept) {
    if (!MRUListVisible()) return;
    mruList_->hide();
    // Accepting with no current item just closes the list.
    if (!accept || !mruList_->currentItem()) return;
    setText(mruList_->currentItem()->text());
    selectAll();
    setModified(true);
}

bool TDBGridInplaceEdit::mruKey(QKeyEvent* event) {
    if (!MRUListVisible()) return false;
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers();
    // Enter and Escape close the list only while it is visible; otherwise they reach the other
    // handlers.
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
        CloseMRUList(key != Qt::Key_Escape);
        return true;
    }
    if (mods & Qt::AltModifier) return false;
    // With no current row, Down gives 0 and Up gives the last item. Home and End need Ctrl;
    // without it they are left for QLineEdit. With 3 items and none current, PageUp picks 2.
    const int last = mruList_->count() - 1;
    const int at = mruList_->currentRow();
    const int page = std::max(1, column_->MRUList.Rows);
    int to;
    switch (key) {
    case Qt::Key_Down:
        to = at + 1;
        break;
    case Qt::Key_Up:
        to = at < 0 ? last : at - 1;
        break;
    case Qt::Key_PageDown:
        to = at + page;
        break;
    case Qt::Key_PageUp:
        to = at < 0 ? last : at - page;
        break;
    case Qt::Key_Home:
    case Qt::Key_End:
        if (!(mods & Qt::ControlModifier)) return false;
        to = key == Qt::Key_Home ? 0 : last;
        break;
    default:
        return false;
    }
    mruList_->setCurrentRow(std::clamp(to, 0, std::max(0, last)));
    return true;
}

void TDBGridInplaceEdit::focusOutEvent(QFocusEvent* event) {
    // Losing the focus closes the recent-values list without taking its choice.
    CloseMRUList(false);
    QLineEdit::focusOutEvent(event);
}
