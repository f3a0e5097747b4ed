/*
 * Builds the family of combo boxes the forms use, each class adding to the one below it.
 * TQvCustomCombo rewires the edit part: a validator applies the character case and cuts typed text
 * at a byte limit, and its own editingFinished handling picks the named item only when the field
 * is left. Its drop-down bookkeeping lets Esc in the open list restore the text and item from
 * before the list opened. The string-list classes present the items as lines, each with an object
 * and an integer value kept in two item-data roles. TQvCustomComboBox adds styles, sorting, case
 * and inline completion. TQvCustomEComboBox adds a caption label, Enter moving to the next field,
 * prefix completion and a self-painted flat look; TQvMemoryEdit offers a value that typing
 * replaces and can refuse text that is not in the list.
 */
#include "controls/QvMemoryCombo.h"

#include "controls/QvCustomWinControl.h"
#include "controls/QvFieldKeeper.h"
#include "controls/lengthlimit.h"
#include "controls/xSPbPrc.h"
#include "core/text/gbk.h"
#include "core/text/textorder.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDialog>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>
#include <QValidator>
#include <QWheelEvent>
#include <algorithm>

namespace {

// These are the per-item data roles for the object of AddObject and the integer of AddValue;
// sorting moves both along with the text.
constexpr int ObjectRole = Qt::UserRole;
constexpr int ValueRole = Qt::UserRole + 1;

// Character case and the byte limit of the edit part.
class ComboTextValidator : public QValidator {
public:
    // last_ follows every change of the edit's text, typed or set, and is the text a cut is
    // measured against.
    ComboTextValidator(TQvCustomCombo* combo, QLineEdit* edit) : QValidator(combo), combo_(combo), edit_(edit) {
        last_ = edit->text();
        connect(edit, &QLineEdit::textChanged, this, [this](const QString& t) { last_ = t; });
    }
    State validate(QString& text, int& pos) const override {
        // The character case is applied first, so the byte count is taken of the text as it will
        // stand.
        text = combo_->AdjustTypedText(text);
        const int limit = combo_->MaxLength();
        // A limit of 0 means no limit; a text within the limit passes as it is.
        if (limit <= 0 || qv::gbkLength(text) <= limit) return Acceptable;
        // What the operator types or pastes is cut at the limit; the program's
        // text is refused, which leaves it as set.
        if (!edit_->hasFocus() || qv::gbkLength(text) <= qv::gbkLength(last_)) return Invalid;
        // limitEdit derives the cut text and the caret from the text before the edit.
        // tellLengthLimit is told whether a cut was possible, and without one the edit is refused.
        const std::optional<qv::LimitedEdit> limited = qv::limitEdit(last_, text, limit);
        qv::tellLengthLimit(combo_, limit, limited.has_value());
        if (!limited) return Invalid;
        text = limited->text;
        pos = limited->cursor;
        return Acceptable;
    }

private:
    TQvCustomCombo* combo_;
    QLineEdit* edit_;
    QString last_;
};

// Rows of the owner-drawn styles: the list colour, the form's drawing handler
// or the text 2 pixels from the left, and the row height of the combo.
class OwnerDrawDelegate : public QStyledItemDelegate {
public:
    explicit OwnerDrawDelegate(TQvCustomComboBox* combo) : QStyledItemDelegate(combo), combo_(combo) {}

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette& pal = option.palette;
        // The background is filled first, so a drawing handler paints on the list colour or on the
        // highlight.
        p->fillRect(option.rect, selected ? pal.color(QPalette::Highlight) : combo_->ListRowColor());
        if (combo_->OnDrawItem()) {
            combo_->OnDrawItem()(combo_, index.row(), p, option.rect, option.state);
        } else {
            p->setPen(pal.color(selected ? QPalette::HighlightedText : QPalette::Text));
            p->drawText(option.rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                        index.data(Qt::DisplayRole).toString());
        }
        // The focus frame is drawn after the handler, so the handler's drawing cannot cover it.
        if (option.state & QStyle::State_HasFocus) {
            QStyleOptionFocusRect fr;
            fr.rect = option.rect;
            fr.state = option.state;
            fr.palette = pal;
            combo_->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &fr, p, combo_);
        }
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        // A row is never lower than the font: item height 13 with a 16-pixel font gives 16. Only
        // csOwnerDrawVariable lets the handler change the height row by row.
        int h = std::max(combo_->ItemHeight(), option.fontMetrics.height());
        if (combo_->Style() == TQvCustomComboBox::csOwnerDrawVariable && combo_->OnMeasureItem())
            combo_->OnMeasureItem()(combo_, index.row(), h);
        s.setHeight(h);
        return s;
    }

private:
    TQvCustomComboBox* combo_;
};

} // namespace

// ---- item lists ------------------------------------------------------------------------

int TQvCustomComboBoxStrings::Count() const {
    return combo_->count();
}

QString TQvCustomComboBoxStrings::Strings(int index) const {
    return index >= 0 && index < combo_->count() ? combo_->itemText(index) : QString();
}

// An index out of range throws here, whereas Strings gives an empty text for one.
qintptr TQvCustomComboBoxStrings::Objects(int index) const {
    if (index < 0 || index >= combo_->count())
        throw EStringListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return qintptr(combo_->itemData(index, ObjectRole).toLongLong());
}

void TQvCustomComboBoxStrings::PutObject(int index, qintptr object) {
    if (index < 0 || index >= combo_->count())
        throw EStringListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    combo_->setItemData(index, qlonglong(object), ObjectRole);
}

int TQvCustomComboBoxStrings::Add(const QString& text) {
    int at = combo_->count();
    // A sorted box puts the text after every item that compares lower or equal, so equal texts
    // stay in the order they were added.
    if (auto* box = qobject_cast<TQvCustomComboBox*>(combo_); box && box->Sorted())
        at = box->SortedPosition(text);
    Insert(at, text);
    return at;
}

int TQvCustomComboBoxStrings::AddObject(const QString& text, qintptr object) {
    const int at = Add(text);
    combo_->setItemData(at, qlonglong(object), ObjectRole);
    return at;
}

void TQvCustomComboBoxStrings::Insert(int index, const QString& text) {
    // Filling an empty list selects nothing and leaves the typed text alone.
    const bool none = combo_->currentIndex() < 0;
    const QString current = combo_->currentText();
    combo_->insertItem(index, text);
    // insertItem makes the first item of an empty list current and writes its text into the edit
    // part; both are undone here.
    if (none && combo_->currentIndex() >= 0) {
        combo_->setCurrentIndex(-1);
        if (combo_->lineEdit()) combo_->lineEdit()->setText(current);
    }
}

void TQvCustomComboBoxStrings::Delete(int index) {
    combo_->removeItem(index);
}

void TQvCustomComboBoxStrings::Clear() {
    // clear() also empties the edit part, so the text is put back and the field keeps what it
    // shows.
    const QString text = combo_->currentText();
    combo_->clear();
    if (combo_->lineEdit()) combo_->lineEdit()->setText(text);
    combo_->update();
}

int TQvCustomComboBoxStrings::IndexOf(const QString& text) const {
    // MatchFixedString without MatchCaseSensitive compares whole texts and ignores case, so "abc"
    // finds "ABC".
    return combo_->findText(text, Qt::MatchFixedString);
}

QStringList TQvCustomComboBoxStrings::ToStringList() const {
    QStringList r;
    for (int i = 0; i < combo_->count(); ++i)
        r.append(combo_->itemText(i));
    return r;
}

void TQvCustomComboBoxStrings::Assign(const QStringList& lines) {
    // Painting stays off while the items are replaced. Clear keeps the shown text, and Add keeps a
    // sorted box sorted.
    BeginUpdate();
    Clear();
    for (const QString& l : lines)
        Add(l);
    EndUpdate();
}

void TQvCustomComboBoxStrings::BeginUpdate() {
    combo_->setUpdatesEnabled(false);
}

void TQvCustomComboBoxStrings::EndUpdate() {
    combo_->setUpdatesEnabled(true);
    combo_->update();
}

int TQvComboBoxStrings::AddValue(const QString& text, int value) {
    const int at = Add(text);
    combo_->setItemData(at, value, ValueRole);
    return at;
}

int TQvComboBoxStrings::ValueAt(int index) const {
    // An index out of range and an item added without a value both give 0.
    if (index < 0 || index >= combo_->count()) return 0;
    return combo_->itemData(index, ValueRole).toInt();
}

// ---- TQvCustomCombo ------------------------------------------------------------------------

TQvCustomCombo::TQvCustomCombo(QWidget* parent) : QComboBox(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setEditable(true);
    // NoInsert keeps Enter from adding the typed text to the items.
    setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(8);
    resize(145, 25);
    wireLineEdit();
    // Every pick from the list runs Select, which falls back to Change when no select handler is
    // set.
    connect(this, &QComboBox::activated, this, [this](int) { Select(); });
    // Esc in the open list reaches the list first.
    view()->installEventFilter(this);
    // The list keeps the window colour while the field wears its focus colour.
    QPalette list = view()->palette();
    list.setColor(QPalette::Base, QApplication::palette().color(QPalette::Base));
    view()->setPalette(list);
}

void TQvCustomCombo::wireLineEdit() {
    QLineEdit* le = lineEdit();
    // Only an edit part not seen before is wired, so a second call after SetStyle does not stack
    // validators or connections.
    if (le && le != wiredLineEdit_) {
        wiredLineEdit_ = le;
        le->setValidator(new ComboTextValidator(this, le));
        // textEdited fires only for the operator's changes, not for text the program sets.
        connect(le, &QLineEdit::textEdited, this, [this](const QString&) { Change(); });
        // The platform's combo chooses the item its text names whenever the
        // edit part loses the focus, also to the combo's own list as it
        // opens: the list would choose before the operator picked anything.
        // Only leaving the field takes the text so.
        disconnect(le, SIGNAL(editingFinished()), this, nullptr);
        connect(le, &QLineEdit::editingFinished, this, [this] { EditingFinished(); });
    }
}

void TQvCustomCombo::EditingFinished() {
    QLineEdit* le = lineEdit();
    // While the list is open, the focus moves into it and the choice is left to the list.
    if (!le || droppedDown_) return;
    if (QCompleter* popupCompleter = le->completer();
        popupCompleter && popupCompleter->completionMode() != QCompleter::InlineCompletion &&
        popupCompleter->popup()->isVisible())
        return; // the completer's own choice follows
    const QString text = le->text();
    // An empty text, or the current item's own text, chooses nothing.
    if (text.isEmpty() || itemText(currentIndex()) == text) return;
    // Letter case counts unless the completion ignores it, as on the platform.
    const QCompleter* c = le->completer();
    const bool exactCase = !c || c->caseSensitivity() == Qt::CaseSensitive;
    // Example: with an item "Apple", typing "apple" finds nothing when there is no completer, and
    // chooses "Apple" with a case-insensitive completer.
    const int index =
        findText(text, exactCase ? Qt::MatchFixedString | Qt::MatchCaseSensitive : Qt::MatchFixedString);
    if (index < 0) return;
    setCurrentIndex(index);
    // Both signals are emitted as for a pick from the list, so Select runs through the activated
    // connection.
    Q_EMIT activated(index);
    Q_EMIT textActivated(itemText(index));
}

void TQvCustomCombo::SetMaxLength(int bytes) {
    // A negative limit becomes 0, which the validator reads as no limit.
    maxLength_ = std::max(0, bytes);
}

void TQvCustomCombo::SetItemHeight(int h) {
    if (h > 0) itemHeight_ = h;
}

void TQvCustomCombo::SetText(const QString& t) {
    // Without an edit part, the text can only choose an item: the first case-insensitive match, or
    // no item when none matches.
    if (lineEdit())
        lineEdit()->setText(t);
    else
        setCurrentIndex(findText(t, Qt::MatchFixedString));
}

QColor TQvCustomCombo::Color() const {
    return palette().color(QPalette::Base);
}

void TQvCustomCombo::SetColor(const QColor& c) {
    SetFieldColor(this, c);
}

void TQvCustomCombo::SetDroppedDown(bool v) {
    if (v)
        showPopup();
    else
        hidePopup();
}

void TQvCustomCombo::SelectAll() {
    if (lineEdit()) lineEdit()->selectAll();
}

QString TQvCustomCombo::AdjustTypedText(const QString& text) const {
    return text;
}

void TQvCustomCombo::showPopup() {
    // The drop-down handler runs first, so any items it adds are in place before the state is
    // recorded.
    DropDown();
    // droppedDown_ is set before the list shows, because the focus moving into the list already
    // calls EditingFinished and focusOutEvent, and both test it.
    droppedDown_ = true;
    textAtDropDown_ = currentText();
    itemAtDropDown_ = currentIndex();
    QComboBox::showPopup();
    // The highlight starts on the item the field shows (a value offered on
    // entering is text only), so that Enter takes what the operator sees.
    if (!lineEdit() || !view()->isVisible()) return;
    const int shown = findText(lineEdit()->text(), Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (shown >= 0 && shown != currentIndex())
        view()->setCurrentIndex(model()->index(shown, modelColumn(), rootModelIndex()));
}

void TQvCustomCombo::CancelDropDown() {
    if (!droppedDown_) return;
    // hidePopup clears droppedDown_ and reports CloseUp. The item is restored before the text,
    // because changing the item rewrites the edit part.
    hidePopup();
    if (currentIndex() != itemAtDropDown_) setCurrentIndex(itemAtDropDown_);
    if (lineEdit() && lineEdit()->text() != textAtDropDown_) lineEdit()->setText(textAtDropDown_);
    DropDownCancelled();
}

bool TQvCustomCombo::eventFilter(QObject* o, QEvent* e) {
    // The list's own handling closes it on Esc's shortcut check already.
    if (o == view() && (e->type() == QEvent::ShortcutOverride || e->type() == QEvent::KeyPress) &&
        static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape && droppedDown_) {
        e->accept();
        CancelDropDown();
        return true;
    }
    return QComboBox::eventFilter(o, e);
}

void TQvCustomCombo::wheelEvent(QWheelEvent* e) {
    // Only the field the operator is in takes the wheel: turning it over a
    // form changes no value in passing.
    if (!hasFocus() && !(lineEdit() && lineEdit()->hasFocus())) {
        // An ignored wheel event passes on to the parent, so a scroll area under the mouse scrolls
        // instead.
        e->ignore();
        return;
    }
    QComboBox::wheelEvent(e);
}

void TQvCustomCombo::hidePopup() {
    QComboBox::hidePopup();
    // QComboBox hides the list in several ways; the flag makes CloseUp run once for each opening.
    if (!droppedDown_) return;
    droppedDown_ = false;
    CloseUp();
}

void TQvCustomCombo::Change() {
    if (onChange_) onChange_(this);
}

void TQvCustomCombo::Select() {
    if (onSelect_)
        onSelect_(this);
    else
        Change();
}

void TQvCustomCombo::DropDown() {
    if (onDropDown_) onDropDown_(this);
}

void TQvCustomCombo::CloseUp() {
    if (onCloseUp_) onCloseUp_(this);
}

void TQvCustomCombo::mousePressEvent(QMouseEvent* e) {
    QComboBox::mousePressEvent(e);
    // The handler runs after the base handler, which may already have opened the list.
    if (onClick_) onClick_(this);
}

void TQvCustomCombo::mouseDoubleClickEvent(QMouseEvent* e) {
    QComboBox::mouseDoubleClickEvent(e);
    if (onDblClick_) onDblClick_(this);
}

// ---- TQvCustomComboBox ----------------------------------------------------------------------

TQvCustomComboBox::TQvCustomComboBox(QWidget* parent)
    : TQvCustomCombo(parent), items_(new TQvComboBoxStrings(this)) {
    // Autocomplete starts off. A later preference is stored even on a style without an edit part,
    // and SetStyle applies it once the box becomes editable.
    SetAutoComplete(false);
}

TQvCustomComboBox::~TQvCustomComboBox() {
    delete items_;
}

void TQvCustomComboBox::SetItems(const QStringList& lines) {
    items_->Assign(lines);
}

void TQvCustomComboBox::SetStyle(TComboBoxStyle s) {
    if (s == style_) return;
    style_ = s;
    const QString text = currentText();
    // csDropDown and csSimple have an edit part; the other styles show a list only.
    const bool editable = s == csDropDown || s == csSimple;
    if (editable != isEditable()) {
        // setEditable creates a new edit part, so it gets NoInsert, the completion preference and
        // the shown text back.
        setEditable(editable);
        if (editable) {
            setInsertPolicy(QComboBox::NoInsert);
            SetAutoComplete(autoComplete_);
            lineEdit()->setText(text);
        }
    }
    // The owner-drawn delegate is put in for owner-draw styles and replaced by a plain one when
    // the style leaves them.
    if (IsOwnerDraw())
        setItemDelegate(new OwnerDrawDelegate(this));
    else if (dynamic_cast<OwnerDrawDelegate*>(itemDelegate()))
        setItemDelegate(new QStyledItemDelegate(this));
    if (editable) wireLineEdit(); // a new edit part: the same checks and notification
}

void TQvCustomComboBox::SetSorted(bool v) {
    if (v == sorted_) return;
    sorted_ = v;
    // Turning sorting off leaves the current order as it is.
    if (!v) return;
    struct Row {
        QString text;
        QVariant object, value;
    };
    QList<Row> rows;
    for (int i = 0; i < count(); ++i)
        rows.append({itemText(i), itemData(i, ObjectRole), itemData(i, ValueRole)});
    // The rows carry both data roles, which clear() would drop; stable_sort keeps equal texts in
    // their old order.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const Row& a, const Row& b) { return qv::compareText(a.text, b.text) < 0; });
    const QString text = currentText();
    clear();
    for (const Row& r : rows) {
        addItem(r.text);
        setItemData(count() - 1, r.object, ObjectRole);
        setItemData(count() - 1, r.value, ValueRole);
    }
    // The edit text, emptied by clear(), is put back.
    if (lineEdit()) lineEdit()->setText(text);
}

int TQvCustomComboBox::SortedPosition(const QString& text) const {
    int i = 0;
    // Example: items "a", "b", "b", "c" and the text "b" give 3, the place after the last "b".
    while (i < count() && qv::compareText(itemText(i), text) <= 0)
        ++i;
    return i;
}

void TQvCustomComboBox::SetCharCase(TEditCharCase c) {
    charCase_ = c;
    // The new case applies at once to the text already shown.
    if (lineEdit()) lineEdit()->setText(AdjustTypedText(lineEdit()->text()));
}

QString TQvCustomComboBox::AdjustTypedText(const QString& text) const {
    if (charCase_ == ecUpperCase) return text.toUpper();
    if (charCase_ == ecLowerCase) return text.toLower();
    return text;
}

void TQvCustomComboBox::SetAutoComplete(bool v) {
    autoComplete_ = v;
    if (!isEditable()) return;
    if (!v) {
        setCompleter(nullptr);
    } else if (!completer()) {
        // The completer works on the combo's own model, so it offers the current items, ignoring
        // case and completing inline in the edit part.
        auto* c = new QCompleter(model(), this);
        c->setCaseSensitivity(Qt::CaseInsensitive);
        c->setCompletionMode(QCompleter::InlineCompletion);
        setCompleter(c);
    }
}

QColor TQvCustomComboBox::ListRowColor() const {
    return palette().color(QPalette::Base);
}

void TQvCustomComboBox::keyPressEvent(QKeyEvent* e) {
    TQvCustomCombo::keyPressEvent(e);
    // With AutoDropDown on, any typed character from the blank upward opens the list; control
    // characters below the blank do not.
    if (autoDropDown_ && !DroppedDown() && !e->text().isEmpty() && e->text()[0] >= QLatin1Char(' '))
        showPopup();
}

// ---- TQvCustomEComboBox ----------------------------------------------------------------------

TQvCustomEComboBox::TQvCustomEComboBox(QWidget* parent)
    : TQvCustomComboBox(parent), label_(new TFieldKeeper(this)) {
    // The field keeper calls back on entry, on exit and for the checks made on leaving.
    label_->OnEnter = [this] {
        if (onEnter_) onEnter_(this);
    };
    label_->OnExit = [this] {
        if (onExit_) onExit_(this);
    };
    label_->OnExitChecks = [this] { ExitChecks(); };
    SetItemHeight(13);
    disabledFont_ = font();
    normalFont_ = font();
    // The colours at construction are kept for the Office disabled style and for the list rows.
    keptColor_ = Color();
    listColor_ = palette().color(QPalette::Base);
}

TQvCustomEComboBox::~TQvCustomEComboBox() = default;

TQvLabel* TQvCustomEComboBox::EditLabel() const {
    return label_->Label();
}
QString TQvCustomEComboBox::EditLabelCaption() const {
    return label_->Caption();
}
void TQvCustomEComboBox::set_EditLabelCaption(const QString& caption) {
    label_->SetCaption(caption);
}
TLabelPosition TQvCustomEComboBox::LabelPosition() const {
    return label_->Position();
}
void TQvCustomEComboBox::set_LabelPosition(TLabelPosition p) {
    label_->SetPosition(p);
}
int TQvCustomEComboBox::LabelSpacing() const {
    return label_->Spacing();
}
void TQvCustomEComboBox::set_LabelSpacing(int s) {
    label_->SetSpacing(s);
}

void TQvCustomEComboBox::set_Empty(bool v) {
    empty_ = v;
    label_->SetEmptyColour(v);
}

QColor TQvCustomEComboBox::EditFocusColor() const {
    return label_->FocusColor();
}

void TQvCustomEComboBox::set_EditFocusColor(const QColor& c) {
    // The colour a form file leaves out loads as the constructor's sky blue.
    label_->SetFocusColor(c == QColor(0xC0, 0xDC, 0xC0) ? TQvCustomEdit::SkyBlue() : c);
    update();
}

void TQvCustomEComboBox::set_Disable(bool v) {
    if (v == disable_) return;
    disable_ = v;
    setEnabled(v);
}

void TQvCustomEComboBox::set_HelpStr(const QString& s) {
    helpStr_ = s;
    setToolTip(s);
}

void TQvCustomEComboBox::set_DefaultHeight(bool v) {
    defaultHeight_ = v;
    // This also resets the item height to 13. Unless DefaultHeight is on, the height is fixed from
    // the font.
    SetItemHeight(13);
    applyHeight();
}

void TQvCustomEComboBox::set_DisabledFont(const QFont& f) {
    disabledFont_ = f;
    if (!isEnabled()) applyDisabledLook();
}

void TQvCustomEComboBox::set_DisabledStyle(TQvDisabledStyle s) {
    disabledStyle_ = s;
    if (!isEnabled()) applyDisabledLook();
    update();
}

void TQvCustomEComboBox::set_Flat(bool v) {
    flat_ = v;
    setFrame(!v);
    // Only the flat look has a disabled look of its own; going flat while disabled applies it.
    if (v) applyDisabledLook();
    applyHeight();
    update();
}

void TQvCustomEComboBox::set_Prompt(const QString& t) {
    SetText(t);
    update();
}

bool TQvCustomEComboBox::SolidBorder() const {
    return flat_ && isEnabled() && (hasFocus() || DroppedDown() || mouseOver_);
}

bool TQvCustomEComboBox::CheckEmpty() {
    // Here the text decides, not a key; set_Empty(true) lets the field stay blank.
    if (empty_ || !Text().isEmpty()) return true;
    ShowHintBox(this, EditLabelCaption() + xSPbPrc::SNotEmpty());
    setFocus(Qt::OtherFocusReason);
    SelectAll();
    return false;
}

void TQvCustomEComboBox::showPopup() {
    // Change compares against this index, so picking the item that was current reports no value
    // change: at index 2 on opening, picking 2 again stays quiet.
    indexAtDropDown_ = currentIndex();
    TQvCustomComboBox::showPopup();
}

void TQvCustomEComboBox::Change() {
    TQvCustomComboBox::Change();
    if (currentIndex() != indexAtDropDown_ && onValueChanged_)
        onValueChanged_(this, QVariant(SelectedItemValue()));
}

void TQvCustomEComboBox::CompleteFromList() {
    QLineEdit* le = lineEdit();
    if (!le) return;
    const QString typed = le->text();
    if (typed.isEmpty()) return;
    for (int i = 0; i < count(); ++i) {
        const QString item = itemText(i);
        if (!item.startsWith(typed, Qt::CaseInsensitive)) continue;
        // Only the first item that starts with the typed text counts.
        if (item.size() == typed.size()) return; // an exact match changes nothing
        // Example: typed "ab" and item "Abcd" give "Abcd" with "cd" selected, so further typing
        // replaces the completion; the item's letter case replaces the typed one.
        le->setText(item);
        le->setCursorPosition(int(item.size()));
        le->cursorBackward(true, int(item.size() - typed.size()));
        return;
    }
}

bool TQvCustomEComboBox::dialogTakesEnter() const {
    auto* dialog = qobject_cast<QDialog*>(window());
    if (!dialog) return false;
    const auto buttons = dialog->findChildren<QPushButton*>();
    // A visible, enabled default button takes Enter, so the key is ignored and reaches the dialog.
    return std::any_of(buttons.begin(), buttons.end(),
                       [](QPushButton* b) { return b->isDefault() && b->isVisible() && b->isEnabled(); });
}

void TQvCustomEComboBox::keyPressEvent(QKeyEvent* e) {
    const Qt::KeyboardModifiers mods =
        e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    int key = e->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (enter && dialogTakesEnter()) {
        e->ignore();
        return;
    }
    // Enter and Ctrl+Down move to the next field and Ctrl+Up to the previous one; the focus moves
    // before the key handler hears the key.
    const bool move = enter || ((key == Qt::Key_Down || key == Qt::Key_Up) && mods == Qt::ControlModifier);
    QPointer<TQvCustomEComboBox> self(this);
    if (move) focusNextPrevChild(key != Qt::Key_Up);
    if (!self) return;
    // The handler gets the key by reference, and setting it to 0 swallows the key.
    if (onKeyDown_) onKeyDown_(this, key, e->modifiers());
    if (!self) return;
    if (move || key == 0) {
        e->accept();
        return;
    }
    TQvCustomComboBox::keyPressEvent(e);
}

void TQvCustomEComboBox::keyReleaseEvent(QKeyEvent* e) {
    TQvCustomComboBox::keyReleaseEvent(e);
    const QString t = e->text();
    const bool typed = !t.isEmpty() && t[0] >= QLatin1Char(' ') && t[0] != QChar(127) &&
                       !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    // Completion runs on release, after the character is in the edit part. Backspace, Delete,
    // character 127 and Ctrl or Alt chords do not complete.
    if (typed && e->key() != Qt::Key_Backspace && e->key() != Qt::Key_Delete) CompleteFromList();
}

void TQvCustomEComboBox::inputMethodEvent(QInputMethodEvent* e) {
    TQvCustomComboBox::inputMethodEvent(e);
    // Committed input-method text completes as typed characters do.
    if (!e->commitString().isEmpty()) CompleteFromList();
}

void TQvCustomEComboBox::ReturnFocus() {
    label_->ReturnFocus();
}

void TQvCustomEComboBox::focusInEvent(QFocusEvent* e) {
    TQvCustomComboBox::focusInEvent(e);
    label_->FocusIn(e);
    update();
}

void TQvCustomEComboBox::focusOutEvent(QFocusEvent* e) {
    QPointer<TQvCustomEComboBox> self(this);
    // The guarded pointer covers the field being destroyed by handlers that run while it loses
    // focus.
    TQvCustomComboBox::focusOutEvent(e);
    // The field's own list taking the focus is no leaving of the field.
    if (self && !DroppedDown()) label_->FocusOut(e);
    if (self) update();
}

void TQvCustomEComboBox::changeEvent(QEvent* e) {
    TQvCustomComboBox::changeEvent(e);
    if (e->type() == QEvent::EnabledChange) {
        applyDisabledLook();
        update();
    } else if (e->type() == QEvent::FontChange) {
        applyHeight();
    }
}

void TQvCustomEComboBox::applyDisabledLook() {
    if (!flat_) return;
    // busy is static and shared by every instance: a call made while any instance is inside this
    // one is dropped.
    static bool busy = false;
    if (busy) return;
    QScopedValueRollback<bool> guard(busy, true);
    if (!isEnabled()) {
        // Disabling saves the current font and, for the Office style, the field's own colour, so
        // that enabling can put both back; meanwhile the Office style shows the parent's
        // background.
        normalFont_ = font();
        setFont(disabledFont_);
        if (disabledStyle_ == dsOffice && parentWidget()) {
            keptColor_ = Color();
            SetColor(parentWidget()->palette().color(parentWidget()->backgroundRole()));
        }
    } else {
        setFont(normalFont_);
        if (disabledStyle_ == dsOffice) SetColor(keptColor_);
    }
}

void TQvCustomEComboBox::applyHeight() {
    if (defaultHeight_) {
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
    } else {
        // Example: a 13-pixel font line gives a fixed height of 17.
        setFixedHeight(FontLineHeight(font()) + 4);
    }
}

void TQvCustomEComboBox::enterEvent(QEnterEvent* e) {
    TQvCustomComboBox::enterEvent(e);
    mouseOver_ = true;
    if (flat_) update();
}

void TQvCustomEComboBox::leaveEvent(QEvent* e) {
    TQvCustomComboBox::leaveEvent(e);
    mouseOver_ = false;
    if (flat_) update();
}

namespace {
constexpr int FlatArrowWidth = 11;
}

void TQvCustomEComboBox::resizeEvent(QResizeEvent* e) {
    TQvCustomComboBox::resizeEvent(e);
    // Example: at 145×25 the edit part gets x 2, y 2 and 129×21, which leaves 14 pixels for the
    // arrow.
    if (flat_ && lineEdit()) lineEdit()->setGeometry(rect().adjusted(2, 2, -(FlatArrowWidth + 3), -2));
}

void TQvCustomEComboBox::paintEvent(QPaintEvent* e) {
    if (!flat_) {
        TQvCustomComboBox::paintEvent(e);
        return;
    }
    QPainter p(this);
    const QPalette& pal = palette();
    const QRect r = rect();
    p.fillRect(r, Color());
    // A disabled field in the edit-tools style shows only its text, with no arrow or frame.
    if (!isEnabled() && disabledStyle_ == dsEditTools) {
        p.setFont(disabledFont_);
        p.setPen(pal.color(QPalette::Disabled, QPalette::Text));
        p.drawText(r.adjusted(3, 0, -(FlatArrowWidth + 3), 0), Qt::AlignLeft | Qt::AlignVCenter,
                   currentText());
        return;
    }
    // An editable box's edit part paints its own text; only a list-only box draws the text here,
    // highlighted while focused.
    if (!isEditable()) {
        const QRect textRect = r.adjusted(3, 2, -(FlatArrowWidth + 3), -2);
        if (hasFocus()) {
            p.fillRect(textRect, pal.color(QPalette::Highlight));
            p.setPen(pal.color(QPalette::HighlightedText));
        } else {
            p.setPen(pal.color(QPalette::Text));
        }
        p.drawText(textRect.adjusted(1, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, currentText());
    }
    // The arrow button: pushed while the list is open, inactive when disabled.
    const QRect arrow(r.right() - FlatArrowWidth - 1, r.top() + 1, FlatArrowWidth, r.height() - 2);
    p.fillRect(arrow, pal.color(QPalette::Button));
    QStyleOption o;
    o.initFrom(this);
    o.rect = DroppedDown() ? arrow.translated(1, 1) : arrow;
    if (!isEnabled()) o.state &= ~QStyle::State_Enabled;
    style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &o, &p, this);
    // The frame: solid while focused, open or under the mouse.
    const QRect f = r.adjusted(0, 0, -1, -1);
    // The frame is dark top-left and light bottom-right while focused or hovered, and reversed
    // while the list is open.
    if (SolidBorder()) {
        const QColor tl = pal.color(DroppedDown() ? QPalette::Light : QPalette::Dark);
        const QColor br = pal.color(DroppedDown() ? QPalette::Dark : QPalette::Light);
        p.setPen(tl);
        p.drawLine(f.topLeft(), f.topRight());
        p.drawLine(f.topLeft(), f.bottomLeft());
        p.setPen(br);
        p.drawLine(f.bottomLeft(), f.bottomRight());
        p.drawLine(f.topRight(), f.bottomRight());
    } else {
        // Otherwise the frame is two flat rings: button colour outside and base colour inside.
        p.setPen(pal.color(QPalette::Button));
        p.drawRect(f);
        p.setPen(pal.color(QPalette::Base));
        p.drawRect(f.adjusted(1, 1, -1, -1));
    }
}

// ---- TQvComboBox, TQvMemoryEdit ------------------------------------------------------------

QVariant TQvComboBox::GetSelectedValue() const {
    const int v = SelectedItemValue();
    // A value of 0 comes back as a null variant, so 0 and an item without a value read the same.
    return v == 0 ? QVariant() : QVariant(v);
}

TQvMemoryEdit::TQvMemoryEdit(QWidget* parent) : TQvComboBox(parent) {
    if (QLineEdit* le = lineEdit()) {
        // Any change of the text, typed or set, takes the not-in-list hint away.
        connect(le, &QLineEdit::textChanged, this, [this] { hideHint(); });
        le->installEventFilter(this);
    }
}

bool TQvMemoryEdit::eventFilter(QObject* o, QEvent* e) {
    if (o == lineEdit() && e->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton)
        hideHint();
    if (o == lineEdit() && e->type() == QEvent::MouseButtonRelease && selectOnRelease_) {
        // The click that entered the field put the caret into the offered
        // value; it stays selected, so that typing replaces it.
        selectOnRelease_ = false;
        // The base handles the release first and places the caret; selecting afterwards keeps that
        // caret placement from undoing the selection.
        const bool handled = TQvComboBox::eventFilter(o, e);
        if (offering_) SelectAll();
        return handled;
    }
    return TQvComboBox::eventFilter(o, e);
}

void TQvMemoryEdit::OfferValue(const QVariant& value) {
    set_Value(value);
    offering_ = HasText();
    // Select-on-release is armed only when the offer arrives during a left-button press, the click
    // that entered the field.
    selectOnRelease_ = offering_ && (QApplication::mouseButtons() & Qt::LeftButton);
    SelectAll();
}

void TQvMemoryEdit::withdrawOffer() {
    offering_ = false;
    selectOnRelease_ = false;
    // Withdrawing empties the field as well as the offer.
    set_Value(QVariant());
}

void TQvMemoryEdit::Change() {
    // Typed over: the offer is the operator's text now.
    offering_ = false;
    TQvComboBox::Change();
}

void TQvMemoryEdit::Select() {
    // A pick from the list also ends the offer.
    offering_ = false;
    TQvComboBox::Select();
}

void TQvMemoryEdit::DropDownCancelled() {
    // After CancelDropDown restores the old text, an offer still pending is taken away as well.
    if (offering_) withdrawOffer();
}

void TQvMemoryEdit::keyPressEvent(QKeyEvent* e) {
    // This is read before the base handler runs, so it tests the list's state at the moment Esc
    // arrived.
    const bool closedListEsc = e->key() == Qt::Key_Escape && !DroppedDown();
    TQvComboBox::keyPressEvent(e);
    // Esc with the list closed is the form's: a dialog cancels at once, the
    // offered value with it. The open list takes its own Esc (eventFilter).
    if (closedListEsc) e->ignore();
}

TQvMemoryEdit::~TQvMemoryEdit() {
    if (hint_) delete hint_.data();
}

QVariant TQvMemoryEdit::Value() {
    if (objectToValue_) {
        const int i = currentIndex();
        // With ObjectToValue, the current item's object is the value, as an int; with no current
        // item the value is null.
        return i < 0 ? QVariant() : QVariant(int(Items()->Objects(i)));
    }
    const QString t = Text();
    // Blank text gives a null value. With CanNew, a text not yet in the list (case ignored) is
    // added to the items as reading goes: reading after typing a new name adds it once, and a
    // second read finds it.
    if (t.trimmed().isEmpty()) {
        value_ = QVariant();
    } else {
        value_ = t;
        if (canNew_ && Items()->IndexOf(t) < 0) Items()->Add(t);
    }
    return value_;
}

void TQvMemoryEdit::set_Value(const QVariant& value) {
    value_ = value;
    SetText(VariantToText(value));
}

QWidget* TQvMemoryEdit::Hint() const {
    return hint_;
}

bool TQvMemoryEdit::HintShowing() const {
    return hint_ && hint_->isVisible();
}

void TQvMemoryEdit::showHint() {
    if (!hint_) {
        // The hint is made once and reused; as a tooltip window it stands outside the form's
        // layout.
        hint_ = new QLabel(SNotInList(), this, Qt::ToolTip);
        hint_->setAutoFillBackground(true);
        hint_->setFrameStyle(QFrame::Box | QFrame::Plain);
        hint_->setMargin(1);
        QPalette p = hint_->palette();
        p.setColor(QPalette::Window, QColor(0xFE, 0xFE, 0xC9));
        p.setColor(QPalette::WindowText, Qt::black);
        hint_->setPalette(p);
        hint_->setFont(font());
    }
    // Just below the control, as wide as the text needs (at least 250 pixels).
    const QFontMetrics fm(hint_->font());
    // Example: a text 180 pixels wide in a 16-pixel font gives a hint of 250×18.
    hint_->setGeometry(
        QRect(mapToGlobal(QPoint(0, height())),
              QSize(std::max(250, fm.horizontalAdvance(SNotInList()) + 8), std::max(15, fm.height() + 2))));
    hint_->show();
}

void TQvMemoryEdit::hideHint() {
    if (hint_) hint_->hide();
}

void TQvMemoryEdit::ExitChecks() {
    // Leaving the field takes the offered value as it stands.
    offering_ = false;
    selectOnRelease_ = false;
    const QString t = Text();
    // The text is allowed as it stands with CanNew, when the field is empty, or when it is in the
    // list (case ignored).
    if (canNew_ || t.isEmpty() || Items()->IndexOf(t) >= 0) return;
    if (HintShowing()) {
        // Refused once already: the operator may leave with an empty field.
        ClearText();
        hideHint();
        return;
    }
    // On the first refusal the hint shows, the focus goes back and the text is selected for
    // retyping.
    showHint();
    ReturnFocus();
    SelectAll();
}

void TQvMemoryEdit::hideEvent(QHideEvent* e) {
    // The hint is a window of its own: it goes when the field's window does.
    hideHint();
    TQvComboBox::hideEvent(e);
}

void TQvMemoryEdit::mousePressEvent(QMouseEvent* e) {
    // A left click on the field takes the hint away, as a left press in the edit part does through
    // eventFilter.
    if (e->button() == Qt::LeftButton) hideHint();
    TQvComboBox::mousePressEvent(e);
}
