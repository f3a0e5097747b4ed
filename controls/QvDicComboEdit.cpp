/*
 * Keeps code-and-value entries for a drop-down edit and shows them in a popup list that the edit
 * opens, narrows and closes. Each entry is stored twice: as a "code-value" line in lines_ and as a
 * record in entries_, both in the same order. TQvCustomDBComboBox narrows the full list items_
 * into shown_ by the typed code prefix, and it tracks the chosen entry as itemIndex_, an index
 * into items_. It fills TPopupListbox from shown_ and maps a picked row back to items_ through the
 * row's line. In key mode, when keyItems_ is not empty, the edit is a pick list: keyItems_ runs
 * parallel to items_, and the value written to the field is the key at the chosen index, not the
 * text.
 */
#include "controls/QvDicComboEdit.h"

#include "controls/xSPbPrc.h"
#include "core/records/variant.h"
#include "core/ui/services.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStringDecoder>
#include <QWheelEvent>

// ---- TQvDBComboBoxStrings -------------------------------------------------------------------

void TQvDBComboBoxStrings::AddEntry(const QString& Code, const QVariant& Value) {
    // The line joins code and value with a dash, so adding "A1" with "Red" twice keeps only one
    // "A1-Red"; the record's code is cut to 50 characters and its value to 255.
    const QString value = VariantToText(Value);
    const QString line = Code + QLatin1Char('-') + value;
    if (lines_.contains(line)) return;
    lines_.append(line);
    entries_.append({Code.left(50), QString(), value.left(255)});
    Q_EMIT Changed();
}

QString TQvDBComboBoxStrings::GetEntryCode(int index) const {
    return index >= 0 && index < entries_.size() ? entries_[index].code : QString();
}

QVariant TQvDBComboBoxStrings::GetEntryValue(int index) const {
    return index >= 0 && index < entries_.size() ? QVariant(entries_[index].value) : QVariant();
}

int TQvDBComboBoxStrings::IndexOfValue(const QVariant& Value) const {
    const QString text = VariantToText(Value);
    for (int i = 0; i < entries_.size(); ++i)
        if (entries_[i].value.compare(text, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

// Each entry goes through AddEntry, so lines already present in this list are skipped.
void TQvDBComboBoxStrings::AddEntriesFrom(const TQvDBComboBoxStrings& source) {
    const QSignalBlocker block(this);
    for (int i = 0; i < source.Count(); ++i)
        AddEntry(source.entries_[i].code, source.entries_[i].value);
    Q_EMIT Changed();
}

void TQvDBComboBoxStrings::Clear() {
    lines_.clear();
    entries_.clear();
    Q_EMIT Changed();
}

// Each line splits at its first dash: "A1-Red-Dark" gives code "A1" and value "Red-Dark", and a
// line without a dash, "X", is both code and value; unlike AddEntry, duplicate lines are kept.
void TQvDBComboBoxStrings::Assign(const QStringList& lines) {
    lines_.clear();
    entries_.clear();
    for (const QString& l : lines) {
        const qsizetype dash = l.indexOf(QLatin1Char('-'));
        const QString code = dash < 0 ? l : l.left(dash);
        const QString value = dash < 0 ? l : l.mid(dash + 1);
        lines_.append(l);
        entries_.append({code.left(50), QString(), value.left(255)});
    }
    Q_EMIT Changed();
}

void TQvDBComboBoxStrings::Assign(const TQvDBComboBoxStrings& source) {
    lines_ = source.lines_;
    entries_ = source.entries_;
    Q_EMIT Changed();
}

// ---- TQvDropDownBox -------------------------------------------------------------------------

void TQvDropDownBox::Assign(const TQvDropDownBox& s) {
    align_ = s.align_;
    rows_ = s.rows_;
    width_ = s.width_;
    color_ = s.color_;
    sizable_ = s.sizable_;
}

// ---- TPopupListbox --------------------------------------------------------------------------

TPopupListbox::TPopupListbox(QWidget* owner) : QListWidget(owner), owner_(owner) {
    // A popup with no focus leaves the keyboard with the edit, and mouse tracking lets the row
    // under a hovering pointer become current.
    setWindowFlags(Qt::Popup);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    setUniformItemSizes(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    grip_ = new TSizeGrip(this);
    // After the operator drags the grip, rows_ is the whole rows that fit: a height of 102 with a
    // frame of 1 and rows of 20 gives (102-2)/20 = 5.
    grip_->OnParentResized = [this](TSizeGrip*) {
        resized_ = true;
        rows_ = std::max(1, (height() - 2 * frameWidth()) / std::max(1, rowHeight_));
    };
}

void TPopupListbox::SetRowHeight(int h) {
    rowHeight_ = std::max(1, h);
    for (int i = 0; i < count(); ++i)
        item(i)->setSizeHint(QSize(-1, rowHeight_));
}

void TPopupListbox::SetRows(int rows) {
    rows_ = std::max(1, rows);
    // sizing_ stops resizeEvent from snapping this resize a second time.
    QScopedValueRollback<bool> guard(sizing_, true);
    resize(width(), rows_ * rowHeight_ + 2 * frameWidth());
}

void TPopupListbox::resizeEvent(QResizeEvent* e) {
    QListWidget::resizeEvent(e);
    // The height snaps to whole rows.
    const int want =
        std::max(1, (height() - 2 * frameWidth() + rowHeight_ / 2) / std::max(1, rowHeight_)) * rowHeight_ +
        2 * frameWidth();
    if (!sizing_ && want != height()) {
        QScopedValueRollback<bool> guard(sizing_, true);
        resize(width(), want);
    }
    grip_->UpdatePosition();
}

void TPopupListbox::SearchChar(QChar c) {
    // Backspace (8) and Escape (27) only clear the search text.
    if (c == QChar(8) || c == QChar(27)) {
        search_.clear();
        return;
    }
    const QDateTime now = qv::services().now();
    // A pause of more than two seconds between keys starts a new search; the search text grows to
    // at most 32 characters, and the first row beginning with it becomes current.
    if (lastSearch_.isValid() && lastSearch_.msecsTo(now) > 2000) search_.clear();
    lastSearch_ = now;
    if (search_.size() < 32) search_ += c;
    for (int i = 0; i < count(); ++i) {
        if (item(i)->text().startsWith(search_, Qt::CaseInsensitive)) {
            setCurrentRow(i);
            return;
        }
    }
}

void TPopupListbox::CloseUp(bool accept) {
    // closing_ stops re-entry: hiding the list during the owner's close runs hideEvent, which
    // calls here again with false and must not override the first call.
    if (closing_) return;
    QScopedValueRollback<bool> guard(closing_, true);
    if (auto* o = dynamic_cast<IDropDownOwner*>(owner_)) o->CloseUp(accept);
}

void TPopupListbox::keyPressEvent(QKeyEvent* e) {
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    // Only the navigation keys, Ctrl+Home and Ctrl+End move the list; Return or Enter accepts the
    // current row and Escape cancels.
    switch (e->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        QListWidget::keyPressEvent(e);
        return;
    case Qt::Key_Home:
    case Qt::Key_End:
        if (ctrl) {
            QListWidget::keyPressEvent(e);
            return;
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        CloseUp(true);
        e->accept();
        return;
    case Qt::Key_Escape:
        CloseUp(false);
        e->accept();
        return;
    default:
        break;
    }
    // Every other key goes to the owning edit; the incremental search runs only for a list with no
    // owner.
    if (owner_) {
        // Typing goes on in the edit while the list is open.
        QApplication::sendEvent(owner_, e);
        return;
    }
    if (!e->text().isEmpty()) SearchChar(e->text()[0]);
}

void TPopupListbox::mouseMoveEvent(QMouseEvent* e) {
    if (e->buttons() == Qt::NoButton) {
        const QModelIndex i = indexAt(e->position().toPoint());
        if (i.isValid()) setCurrentIndex(i);
    }
    QListWidget::mouseMoveEvent(e);
}

void TPopupListbox::mouseReleaseEvent(QMouseEvent* e) {
    QListWidget::mouseReleaseEvent(e);
    // A left release inside the rows accepts the current row; a release outside them closes the
    // list without taking a row.
    if (e->button() == Qt::LeftButton) CloseUp(viewport()->rect().contains(e->position().toPoint()));
}

void TPopupListbox::wheelEvent(QWheelEvent* e) {
    const int dy = e->angleDelta().y();
    // Each wheel event moves one row whatever its delta, down when the delta is negative.
    if (dy != 0) verticalScrollBar()->setValue(verticalScrollBar()->value() + (dy < 0 ? 1 : -1));
    e->accept();
}

void TPopupListbox::hideEvent(QHideEvent* e) {
    QListWidget::hideEvent(e);
    CloseUp(false); // closed by a click outside or by the window system
}

// ---- TQvCustomDBComboBox ----------------------------------------------------------------------

TQvCustomDBComboBox::TQvCustomDBComboBox(QWidget* parent)
    : TQvCustomDBEdit(parent), dropDownBox_(new TQvDropDownBox(this)), items_(new TQvDBComboBoxStrings(this)),
      shown_(new TQvDBComboBoxStrings(this)) {
    // Each change to items_ recounts the entries and may switch key mode on or off.
    InstallMainButton(MakeMainButton());
    set_CanNew(true);
    connect(items_, &TQvDBComboBoxStrings::Changed, this, &TQvCustomDBComboBox::recount);
    SyncReadOnly();
}

TQvCustomDBComboBox::~TQvCustomDBComboBox() {
    onNotInList_ = nullptr;
    // list_ is a guarded pointer, so a list that is already gone is not deleted twice.
    if (list_) delete list_.data();
}

TEditButton* TQvCustomDBComboBox::MakeMainButton() {
    return new TVisibleEditButton(this, this);
}

void TQvCustomDBComboBox::set_Images(TImageList* images) {
    EditImage()->SetImages(images);
    EditImage()->SetVisible(true);
}

void TQvCustomDBComboBox::recount() {
    entryCount_ = items_->Count();
    keyMode_ = !keyItems_.isEmpty();
    // In key mode only lines that have a key count: 10 lines with 7 keys give entryCount_ 7; the
    // text is cleared because it may name no entry now.
    if (keyMode_) {
        entryCount_ = std::min(entryCount_, int(keyItems_.size()));
        setTextGuarded(QString());
    }
    SyncReadOnly();
}

void TQvCustomDBComboBox::setTextGuarded(const QString& t) {
    QScopedValueRollback<bool> guard(settingText_, true);
    SetWindowText(t);
}

void TQvCustomDBComboBox::SyncReadOnly() {
    // A pick list is read-only as a line edit; its characters are taken by KeyPress and never
    // typed into the text.
    setReadOnly(ReadOnly() || keyMode_ || !DataLink()->CanModify());
}

TAlignment TQvCustomDBComboBox::FieldTextAlignment() const {
    return keyMode_ ? taLeftJustify : TQvCustomDBEdit::FieldTextAlignment();
}

bool TQvCustomDBComboBox::AcceptsChar(QChar c) const {
    return keyMode_ || TQvCustomDBEdit::AcceptsChar(c);
}

QVariant TQvCustomDBComboBox::GetValue() {
    return keyMode_ ? keyValue_ : TQvCustomDBEdit::GetValue();
}

// ---- narrowing and locating ---------------------------------------------------------------------

void TQvCustomDBComboBox::Narrow(const QString& text) {
    // shown_ is rebuilt from scratch with its signals blocked; the code tested is the part of the
    // line before its first dash, compared case-insensitively.
    const QSignalBlocker block(shown_);
    shown_->Clear();
    const QString upper = text.toUpper();
    for (int i = 0; i < items_->Count(); ++i) {
        const QString line = items_->Strings(i);
        const qsizetype dash = line.indexOf(QLatin1Char('-'));
        const QString code = dash < 0 ? line : line.left(dash);
        // With items "AB-Apple", "AC-Acorn" and "B-Bee", the text "a" keeps the first two, and
        // empty text keeps all of them.
        if (text.isEmpty() || code.toUpper().startsWith(upper))
            shown_->AddEntry(items_->GetEntryCode(i), items_->GetEntryValue(i));
    }
    syncList();
}

bool TQvCustomDBComboBox::locate(const QString& text, bool exact) {
    const int before = itemIndex_;
    // Only the first entryCount_ lines are searched, and the first match wins; exact needs the
    // whole line to be equal, ignoring case, and otherwise a prefix is enough.
    for (int i = 0; i < entryCount_; ++i) {
        const QString line = items_->Strings(i);
        const bool match =
            exact ? line.compare(text, Qt::CaseInsensitive) == 0 : line.startsWith(text, Qt::CaseInsensitive);
        if (match) {
            setItemIndex(i);
            return itemIndex_ != before;
        }
    }
    // A free-text edit with no match has no entry chosen; a pick list keeps its previous entry.
    if (!keyMode_) setItemIndex(-1);
    // The result tells whether the chosen index changed, not whether a match was found.
    return itemIndex_ != before;
}

void TQvCustomDBComboBox::setItemIndex(int index) {
    itemIndex_ = index;
    if (EditImage()->Images()) EditImage()->SetImageIndex(index);
    syncList();
}

void TQvCustomDBComboBox::syncList() {
    // Nothing is done while the list is closed; OpenDropDown sets dropped_ before calling here.
    if (!list_ || !dropped_) return;
    QStringList rows;
    for (int i = 0; i < list_->count(); ++i)
        rows.append(list_->item(i)->text());
    // Rows are rebuilt only when their texts differ from shown_, so stepping through an unchanged
    // list keeps its scroll position.
    if (rows != shown_->Lines()) {
        list_->clear();
        for (int i = 0; i < shown_->Count(); ++i) {
            auto* it = new QListWidgetItem(shown_->Strings(i), list_);
            it->setSizeHint(QSize(-1, list_->RowHeight()));
            if (TImageList* images = Images()) it->setIcon(images->Image(i));
        }
    }
    // The current row is where the chosen line sits in shown_, or -1 when narrowing has hidden it.
    const int row = itemIndex_ >= 0 ? shown_->IndexOf(items_->Strings(itemIndex_)) : -1;
    list_->setCurrentRow(row);
    // A list the operator did not size follows the number of shown entries.
    if (list_->isVisible() && !list_->Resized()) {
        // With Rows 8 and 3 shown entries the list is 3 rows high, and with none it is 1 row.
        const int rows = std::min(dropDownBox_->Rows(), std::max(1, shown_->Count()));
        if (rows != list_->Rows()) {
            list_->SetRows(rows);
            list_->move(PlaceDropDown(list_, dropAlignment()));
        }
    }
}

// ---- values -----------------------------------------------------------------------------------

void TQvCustomDBComboBox::PutText(const QString& text) {
    if (!keyMode_) {
        // The guard keeps Change from treating this text as typing and narrowing the list.
        QScopedValueRollback<bool> guard(settingText_, true);
        TQvCustomDBEdit::PutText(text);
        return;
    }
    // In key mode only the exact text of a counted line is taken, matching case; any other text is
    // ignored.
    const int i = int(items_->Lines().mid(0, entryCount_).indexOf(text));
    if (i < 0) return;
    keyValue_ = keyItems_.value(i);
    setItemIndex(i);
    setTextGuarded(text);
}

void TQvCustomDBComboBox::PutValue(const QVariant& value) {
    if (!keyMode_) {
        TQvCustomDBEdit::PutValue(value);
        return;
    }
    keyValue_ = value;
    // An unassigned value, or one whose text is empty, clears the key, the text and the choice.
    if (qv::isUnassigned(value) || VariantToText(value).isEmpty()) {
        keyValue_ = QVariant();
        setTextGuarded(QString());
        setItemIndex(-1);
        return;
    }
    // The value is looked up among the keys; a key that is missing or beyond entryCount_ shows an
    // empty text.
    const int i = int(keyItems_.indexOf(VariantToText(value)));
    setTextGuarded(i >= 0 && i < entryCount_ ? items_->Strings(i) : QString());
    setItemIndex(i);
}

void TQvCustomDBComboBox::PostTextToLink() {
    // A pick list writes its key to the field, not the shown line.
    if (keyMode_)
        DataLink()->SetValue(GetValue());
    else
        TQvCustomDBEdit::PostTextToLink();
}

void TQvCustomDBComboBox::ShowLinkedValue() {
    if (keyMode_)
        PutValue(DataLink()->IndependentValue());
    else
        setTextGuarded(VariantToText(DataLink()->IndependentValue()));
    setModified(false);
}

void TQvCustomDBComboBox::CommitText() {
    // An operator handler hears about text that chose no entry before the text is committed.
    if (onNotInList_ && itemIndex_ == -1) {
        bool recheck = false;
        onNotInList_(this, Text(), recheck);
    }
    TQvCustomDBEdit::CommitText();
}

void TQvCustomDBComboBox::ClearText() {
    if (keyMode_)
        SelectByValue(QVariant());
    else
        setTextGuarded(QString());
}

void TQvCustomDBComboBox::SelectByValue(const QVariant& Value) {
    // The value is set before its type is checked, so an unsupported type throws after SetValue
    // has run.
    SetValue(Value);
    if (qv::isEmptyValue(Value)) {
        setTextGuarded(QString());
        setItemIndex(-1);
        return;
    }
    QString text;
    switch (Value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::SChar:
    case QMetaType::UChar:
        // Integer types read as decimal text, so the value 7 finds an entry whose value is "7",
        // ignoring case; byte arrays must be valid UTF-8.
        text = QString::number(Value.toLongLong());
        break;
    case QMetaType::QString:
        text = Value.toString();
        break;
    case QMetaType::QByteArray: {
        QStringDecoder utf8(QStringDecoder::Utf8);
        text = utf8.decode(Value.toByteArray());
        if (utf8.hasError()) throw EMessageError(QStringLiteral("Data Conver Error!"));
        break;
    }
    default:
        throw EMessageError(QStringLiteral("DataType Not Support!"));
    }
    const int i = items_->IndexOfValue(text);
    // The record is put into edit mode and the entry is chosen only when a matching entry exists.
    if (i >= 0) {
        DataLink()->Edit();
        setItemIndex(i);
    }
}

// ---- keys -----------------------------------------------------------------------------------------

void TQvCustomDBComboBox::step(bool next) {
    const int before = itemIndex_;
    if (!next) {
        // Stepping back from the first entry (index 0) leaves no entry chosen (-1), and stepping
        // back from -1 does nothing; stepping forward stops at the last counted entry.
        if (itemIndex_ < 0) return;
        setItemIndex(itemIndex_ - 1);
    } else {
        if (itemIndex_ >= entryCount_ - 1) return;
        setItemIndex(itemIndex_ + 1);
    }
    const int i = itemIndex_;
    // The value is the key in key mode, or unassigned at -1, and otherwise the entry's value; the
    // index is applied again after SetValue so the stepped entry stays chosen.
    SetValue(keyMode_ ? (i >= 0 ? QVariant(keyItems_.value(i)) : QVariant()) : items_->GetEntryValue(i));
    setItemIndex(i);
    if (itemIndex_ != before) selectAll();
}

void TQvCustomDBComboBox::KeyDown(int& key, Qt::KeyboardModifiers shift) {
    TQvCustomDBEdit::KeyDown(key, shift);
    // The base class clears key to 0 when it has handled the key.
    if (key == 0) return;
    const bool plain = !(shift & (Qt::ControlModifier | Qt::AltModifier));
    // Plain Up and Down step through entries only while the list is closed and the record can go
    // into edit mode; Down steps to the next entry.
    if ((key == Qt::Key_Up || key == Qt::Key_Down) && plain) {
        if (!dropped_ && !ReadOnly() && DataLink()->Edit()) {
            step(key == Qt::Key_Down);
            key = 0;
        }
    } else if (key == Qt::Key_Delete && keyMode_ && !ReadOnly()) {
        SetValue(QVariant());
        key = 0;
    }
}

void TQvCustomDBComboBox::KeyPress(QChar& key) {
    // While the list is open, Enter (13) accepts its row and Escape (27) closes it without taking
    // one.
    if (dropped_ && (key == QChar(13) || key == QChar(27))) {
        CloseDropDown(key == QChar(13));
        key = QChar();
        return;
    }
    const ushort c = key.unicode();
    // Dash and space are swallowed; the dash joins code and value in every line.
    if (key == QLatin1Char('-') || key == QLatin1Char(' ')) {
        key = QChar();
        return;
    }
    // With AutoDrop, any printable character opens a closed list that has entries.
    if (c >= 32 && dropDownBox_->AutoDrop() && !dropped_ && entryCount_ > 0 && !ReadOnly()) OpenDropDown();
    if (c >= 32 && keyMode_) {
        // A pick list: typing chooses the first line that begins with the typed text.
        const QString t = Text().left(SelStart()) + key;
        Narrow(t);
        if (locate(t, false) || itemIndex_ >= 0) {
            keyValue_ = keyItems_.value(itemIndex_);
            setTextGuarded(items_->Strings(itemIndex_));
            setSelection(int(t.size()), int(Text().size()) - int(t.size()));
        }
        key = QChar();
        return;
    }
    TQvCustomDBEdit::KeyPress(key);
}

void TQvCustomDBComboBox::Change() {
    TQvCustomDBEdit::Change();
    // Only typing by the operator narrows the list; text set by code, pick lists and edits without
    // focus are skipped.
    if (settingText_ || keyMode_ || !hasFocus()) return;
    // The operator typed: the list narrows to the codes starting with the text
    // before the caret, and the first line beginning with it is chosen.
    const QString t = Text().left(cursorPosition());
    Narrow(t);
    locate(t, false);
}

void TQvCustomDBComboBox::keyPressEvent(QKeyEvent* e) {
    // In a pick list, pasting does not change the text; it narrows and locates by the clipboard
    // text instead.
    if (keyMode_ && e->matches(QKeySequence::Paste)) {
        const QString t = QApplication::clipboard()->text();
        Narrow(t);
        locate(t, false);
        e->accept();
        return;
    }
    TQvCustomDBEdit::keyPressEvent(e);
}

void TQvCustomDBComboBox::wheelEvent(QWheelEvent* e) {
    const int dy = e->angleDelta().y();
    // Turning the wheel down steps to the next entry; Shift, an open list or a read-only edit
    // leaves the event to the base class.
    if (!dropped_ && dy != 0 && !(e->modifiers() & Qt::ShiftModifier) && !ReadOnly() && DataLink()->Edit()) {
        step(dy < 0);
        e->accept();
        return;
    }
    TQvCustomDBEdit::wheelEvent(e);
}

void TQvCustomDBComboBox::mousePressEvent(QMouseEvent* e) {
    if (keyMode_ && e->button() == Qt::LeftButton) {
        // A pick list opens and closes by a click; no caret is placed.
        if (dropped_) {
            CloseDropDown(false);
        } else if (EditButton()->Enable()) {
            setFocus(Qt::MouseFocusReason);
            OpenDropDown();
        }
        e->accept();
        return;
    }
    TQvCustomDBEdit::mousePressEvent(e);
}

void TQvCustomDBComboBox::DoEnter() {
    TQvCustomDBEdit::DoEnter();
    // Entering an empty edit shows the whole list again.
    if (Text().isEmpty()) Narrow(QString());
}

void TQvCustomDBComboBox::FocusLost() {
    // Leaving closes the list without taking its row; the value stays.
    if (dropped_) CloseDropDown(false);
    TQvCustomDBEdit::FocusLost();
}

// ---- the list -----------------------------------------------------------------------------------

int TQvCustomDBComboBox::dropAlignment() const {
    // The number gives PlaceDropDown its side: 0 left, 1 right, 2 centre.
    switch (dropDownBox_->Align()) {
    case TQvDropDownBox::daRight:
        return 1;
    case TQvDropDownBox::daCenter:
        return 2;
    default:
        return 0;
    }
}

void TQvCustomDBComboBox::PressDropButton(bool down) {
    // An up-down button steps through entries instead of opening the list.
    if (EditButton()->Style() != ebsUpDown) {
        TQvCustomDBEdit::PressDropButton(down);
        return;
    }
    if (!ReadOnly() && DataLink()->Edit()) step(down);
}

void TQvCustomDBComboBox::OpenDropDown() {
    if (dropped_) return;
    // Every opening starts from the whole list, whatever was narrowed before.
    Narrow(QString());
    TQvCustomDBEdit::OpenDropDown();
    if (!list_) {
        list_ = new TPopupListbox(this);
        list_->hide();
    }
    TPopupListbox* l = list_;
    QPalette p = l->palette();
    p.setColor(QPalette::Base, dropDownBox_->Color());
    l->setPalette(p);
    l->setFont(font());
    // Rows are the font height plus 2, or the image height when UseImageHeight is set and the
    // images are taller.
    int rowHeight = l->fontMetrics().height() + 2;
    TImageList* images = Images();
    if (images && EditImage()->UseImageHeight()) rowHeight = std::max(rowHeight, images->Height());
    l->SetRowHeight(rowHeight);
    l->SetImages(images);
    // dropped_ must be set before syncList, which does nothing while the list is closed.
    dropped_ = true;
    SetDroppedDown(true);
    syncList();
    int w = width();
    // Width -1 fits the widest shown line: 120 pixels of text, no images, frame 1 and a scroll bar
    // of 16 give 120+5+2+16 = 143; Width 1 or more is used as it is; the list is never narrower
    // than the edit.
    if (dropDownBox_->Width() == -1) {
        int widest = 0;
        for (int i = 0; i < shown_->Count(); ++i)
            widest = std::max(widest, l->fontMetrics().horizontalAdvance(shown_->Strings(i)));
        w = widest + 5 + (images ? images->Width() + 4 : 0) + 2 * l->frameWidth() +
            l->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    } else if (dropDownBox_->Width() >= 1) {
        w = dropDownBox_->Width();
    }
    l->resize(std::max(w, width()), l->height());
    l->SetRows(std::min(dropDownBox_->Rows(), std::max(1, shown_->Count())));
    l->move(PlaceDropDown(l, dropAlignment()));
    l->SizeGrip()->setVisible(dropDownBox_->Sizable());
    // The resized flag is cleared so syncList can size the rows again until the operator drags the
    // grip.
    l->SetResized(false);
    l->show();
}

void TQvCustomDBComboBox::CloseDropDown(bool accept) {
    if (!dropped_) {
        TQvCustomDBEdit::CloseDropDown(accept);
        return;
    }
    // dropped_ is cleared first, so a close that arrives again while the list hides takes the
    // first branch.
    dropped_ = false;
    SetDroppedDown(false);
    if (TEditButtonControl* c = MainButtonControl()) c->CancelMode();
    // The row is read before hiding, because the hide itself runs a cancelling close.
    const int row = list_->currentRow();
    list_->hide();
    // A size the operator dragged is kept in the drop-down settings for the next opening.
    if (list_->Resized()) {
        dropDownBox_->set_Rows(list_->Rows());
        dropDownBox_->set_Width(list_->width());
    }
    if (!hasFocus() && isVisible()) setFocus(Qt::PopupFocusReason);
    IgnoreNextPress(MainButtonControl());
    if (accept && !ReadOnly() && DataLink()->Edit() && row >= 0) {
        // The chosen row names its entry in the whole list.
        const int index = items_->IndexOf(shown_->Strings(row));
        const QVariant value = keyMode_ ? QVariant(keyItems_.value(index)) : shown_->GetEntryValue(row);
        SetValue(value);
        setItemIndex(index);
        if (isModified() || DataLink()->IsModified()) selectAll();
    }
    TQvCustomDBEdit::CloseDropDown(accept);
}

// ---- TQvCustomDataDit ---------------------------------------------------------------------------

TQvCustomDataDit::TQvCustomDataDit(QWidget* parent) : TQvCustomDBComboBox(parent) {
    // This glyph button is item 0 of EditButtons, the one that all the NewButton properties below
    // read and write; Insert presses it.
    TVisibleEditButton* b = EditButtons()->Add();
    b->set_Style(ebsGlyph);
    b->set_GlyphKind(gkFile);
    b->set_ShortCut(QKeySequence(Qt::Key_Insert));
}

TQvCustomDataDit::~TQvCustomDataDit() {
    onNewItems_ = nullptr;
}

bool TQvCustomDataDit::NewButtonEnable() const {
    return EditButtons()->GetItem(0)->Enable();
}
void TQvCustomDataDit::set_NewButtonEnable(bool v) {
    EditButtons()->GetItem(0)->set_Enable(v);
}
bool TQvCustomDataDit::NewButtonVisible() const {
    return EditButtons()->GetItem(0)->Visible();
}
void TQvCustomDataDit::set_NewButtonVisible(bool v) {
    EditButtons()->GetItem(0)->set_Visible(v);
}
QString TQvCustomDataDit::NewButtonHelpStr() const {
    return EditButtons()->GetItem(0)->Hint();
}
void TQvCustomDataDit::set_NewButtonHelpStr(const QString& hint) {
    EditButtons()->GetItem(0)->set_Hint(hint);
}

void TQvCustomDataDit::ButtonClicked(TEditButtonControl* control) {
    // self turns null if the new-items handler destroys this edit, and then the base handler is
    // not called.
    QPointer<TQvCustomDataDit> self(this);
    if (ButtonOf(control) == EditButtons()->GetItem(0) && onNewItems_) onNewItems_(control);
    if (self) TQvCustomDBComboBox::ButtonClicked(control);
}
