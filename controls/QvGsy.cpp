/*
 * Splits and joins the comma text of phrase lists and builds the glossary picker: a fixed 184×151
 * layout of a check list, a sunken rule and two buttons. The buttons' Tag properties send clicks
 * through CalcClick into HandleKey, the same path keyboard input takes. The base picker's
 * HandleKey does nothing. The drop-down subclass overrides it to close through its owner: it
 * accepts on Enter or "o", and on Esc or "c" it first restores the ticks of the stored value.
 * SetValue stores a comma text and ticks the items it names; GetValue joins the ticked items, or
 * hands back the stored value while a cancel is being reported.
 */
#include "controls/QvGsy.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QScopedValueRollback>
#include <QWheelEvent>

// Reads phrase by phrase: it skips leading blanks, reads an optional quoted part, then takes
// everything up to the next comma. Example: ` a, "b,c" ,x` gives "a", "b,c" and "x", and the blank
// before the second comma is trimmed away.
QStringList CommaTextSplit(const QString& text) {
    QStringList out;
    const qsizetype n = text.size();
    qsizetype i = 0;
    // The `<=` gives a last pass with i == n, for a phrase after the final comma and for an empty
    // text; an empty phrase from that pass is dropped below.
    while (i <= n) {
        while (i < n && text[i].isSpace())
            ++i;
        QString phrase;
        if (i < n && text[i] == QLatin1Char('"')) {
            for (++i; i < n; ++i) {
                if (text[i] != QLatin1Char('"')) {
                    phrase += text[i];
                } else if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
                    phrase += QLatin1Char('"');
                    ++i;
                } else {
                    // At the closing quote, i steps past it so reading goes on from the next
                    // character. An unclosed quote leaves i at n and takes the rest of the text.
                    ++i;
                    break;
                }
            }
        }
        // Up to the next comma (after a quoted part: what follows it).
        qsizetype comma = text.indexOf(QLatin1Char(','), i);
        if (comma < 0) comma = n;
        // Text between a closing quote and the comma is appended trimmed, so `"a" b` gives "ab".
        phrase += text.mid(i, comma - i).trimmed();
        // Empty phrases, such as those from ",," or from a part holding only blanks, never reach
        // the list.
        if (!phrase.isEmpty()) out.append(phrase);
        i = comma + 1;
    }
    return out;
}

QString CommaTextJoin(const QStringList& items) {
    QStringList parts;
    for (const QString& s : items) {
        // Quoting lets CommaTextSplit return such a phrase unchanged: a comma would split it, a
        // leading quote would open a quoted part, and outer blanks would be trimmed. Example: ` x`
        // is written `" x"`, while `a"b` is written as it is.
        const bool quote = s.contains(QLatin1Char(',')) || s.startsWith(QLatin1Char('"')) || s != s.trimmed();
        parts.append(quote ? QLatin1Char('"') +
                                 QString(s).replace(QStringLiteral("\""), QStringLiteral("\"\"")) +
                                 QLatin1Char('"')
                           : s);
    }
    return parts.join(QLatin1Char(','));
}

// ---- TGlossary ------------------------------------------------------------------------------

TGlossary::TGlossary(QWidget* parent, Qt::WindowFlags flags)
    : QFrame(parent, flags), list_(new QListWidget(this)), ok_(new TCalcBtn(this)),
      cancel_(new TCalcBtn(this)) {
    setObjectName(QStringLiteral("TGLOSSARY"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    list_->setObjectName(QStringLiteral("clbGlosary"));
    list_->setFrameShape(QFrame::NoFrame);
    list_->setFocusPolicy(Qt::NoFocus);
    // The list, the 4-pixel rule at y 124 and the 20-pixel buttons at y 130 together fill the
    // 184×151 design client that resize() applies.
    list_->setGeometry(0, 0, 184, 124);
    auto* bevel = new QFrame(this);
    bevel->setObjectName(QStringLiteral("Bevel1"));
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    bevel->setGeometry(0, 124, 184, 4);
    cancel_->setObjectName(QStringLiteral("cbCancel"));
    cancel_->SetCaption(QStringLiteral("取消"));
    // CalcClick reads this Tag to choose the key it feeds to HandleKey; ok_ gets Tag 1 below.
    cancel_->setProperty("Tag", 2);
    cancel_->setGeometry(92, 130, 44, 20);
    ok_->setObjectName(QStringLiteral("cbOk"));
    ok_->SetCaption(QStringLiteral("确定"));
    ok_->setProperty("Tag", 1);
    ok_->setGeometry(139, 130, 44, 20);
    // Both buttons share one handler, and each is told apart by its Tag.
    for (TCalcBtn* b : {ok_, cancel_})
        b->OnClick = [this](TCalcBtn* s) { CalcClick(s); };
    resize(designClient_);
}

void TGlossary::CalcClick(TCalcBtn* sender) {
    const int tag = sender->property("Tag").toInt();
    if (tag == 1) HandleKey(QLatin1Char('o'));
    if (tag == 2) HandleKey(QLatin1Char('c'));
}

// Rows are walked in list order, so the joined text follows the list and not the order of the
// value that was set.
QString TGlossary::TickedText() const {
    QStringList ticked;
    for (int i = 0; i < list_->count(); ++i)
        if (list_->item(i)->checkState() == Qt::Checked) ticked.append(list_->item(i)->text());
    return CommaTextJoin(ticked);
}

// The base picker ignores keys; TPopupGlossary overrides this.
void TGlossary::HandleKey(QChar) {}

void TGlossary::keyPressEvent(QKeyEvent* e) {
    // Enter becomes character 13 and Esc character 27, the codes HandleKey tests; any other key
    // passes its first typed character. Keys with no text, such as the arrows, go on to QFrame.
    QChar c;
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        c = QChar(13);
    else if (e->key() == Qt::Key_Escape)
        c = QChar(27);
    else if (!e->text().isEmpty())
        c = e->text()[0];
    if (c.isNull()) {
        QFrame::keyPressEvent(e);
        return;
    }
    HandleKey(c);
    e->accept();
}

void TGlossary::wheelEvent(QWheelEvent* e) {
    const int dy = e->angleDelta().y();
    // Clamping keeps the row within the list. From no current row (-1), both wheel directions land
    // on row 0.
    if (dy == 0 || list_->count() == 0) return;
    const int row = list_->currentRow();
    // Wheel down moves to the item above, wheel up to the item below.
    const int next = std::clamp(dy < 0 ? row - 1 : row + 1, 0, list_->count() - 1);
    list_->setCurrentRow(next);
    e->accept();
}

// ---- TPopupGlossary ---------------------------------------------------------------------------

TPopupGlossary::TPopupGlossary(QWidget* owner) : TGlossary(owner, Qt::Popup), owner_(owner) {
    setFrameStyle(QFrame::Box | QFrame::Raised);
    setLineWidth(1);
    setMidLineWidth(1);
    // Together with WA_ShowWithoutActivating, this keeps the popup from taking activation or focus
    // when it shows.
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    const int b = borderWidth_;
    setContentsMargins(b, b, b, b);
    // The design layout is shifted inside the border. Only direct children are moved, because
    // findChildren also returns their own children. With b = 2 the size grows from 184×151 to
    // 188×155.
    for (QWidget* w : findChildren<QWidget*>()) {
        if (w->parentWidget() == this) w->move(w->pos() + QPoint(b, b));
    }
    resize(designClient_ + QSize(2 * b, 2 * b));
}

QVariant TPopupGlossary::GetValue() const {
    // cancelled_ is set only inside HandleKey's cancel, so the owner reads back the value it gave
    // only during that close-up.
    if (cancelled_) return value_;
    return QVariant(TickedText());
}

void TPopupGlossary::SetFlat(bool value) {
    if (flat_ == value) return;
    flat_ = value;
    for (TCalcBtn* b : findChildren<TCalcBtn*>())
        b->SetFlat(value);
}

void TPopupGlossary::SetValue(const QVariant& value) {
    value_ = value;
    // The value is stored untouched so that a cancel can return exactly it.
    tickPhrasesOf(value);
}

void TPopupGlossary::tickPhrasesOf(const QVariant& value) {
    // Matching is exact and case-sensitive against each item's text. Items that are not named are
    // unticked, and names that match no item are ignored.
    const QStringList phrases = CommaTextSplit(value.toString());
    QListWidget* l = clbGlosary();
    for (int i = 0; i < l->count(); ++i)
        l->item(i)->setCheckState(phrases.contains(l->item(i)->text()) ? Qt::Checked : Qt::Unchecked);
}

void TPopupGlossary::SetWidth(int value) {
    // The list keeps one border on each side, so width 200 gives a 196-pixel list.
    if (value <= 0) return;
    resize(value, height());
    clbGlosary()->resize(value - 2 * borderWidth_, clbGlosary()->height());
}

void TPopupGlossary::AddItem(const QString& text, const QString& code) {
    auto* item = new QListWidgetItem(text, clbGlosary());
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // Only the single code compared here starts an item ticked; any other code leaves it unticked.
    item->setCheckState(code == QStringLiteral("选中") ? Qt::Checked : Qt::Unchecked);
}

void TPopupGlossary::Clear() {
    clbGlosary()->clear();
}

void TPopupGlossary::closeUp(bool accept) {
    // The owner's CloseUp may hide this popup, and the popup's hideEvent calls back here; the flag
    // drops that nested call, so that close is reported once.
    if (closing_) return;
    closing_ = true;
    // An owner that is no IDropDownOwner is not told.
    if (auto* o = dynamic_cast<IDropDownOwner*>(owner_)) o->CloseUp(accept);
    closing_ = false;
}

void TPopupGlossary::HandleKey(QChar key) {
    const ushort c = key.unicode();
    if (c == 13 || key == QLatin1Char('o')) {
        closeUp(true);
    } else if (c == 27 || key == QLatin1Char('c')) {
        // The ticks of this drop-down are dropped. Closing with acceptance,
        // the owner reads back the value it gave; after that the ticked
        // phrases are the answer again (a phrase added later is ticked among
        // them), so the cancel lasts only as long as the owner's close-up.
        tickPhrasesOf(value_);
        QScopedValueRollback<bool> cancelling(cancelled_, true);
        closeUp(true);
    }
}

void TPopupGlossary::hideEvent(QHideEvent* e) {
    // A popup hidden by a click outside reports a close without acceptance. A hide that happens
    // inside closeUp is dropped by its guard.
    TGlossary::hideEvent(e);
    closeUp(false);
}
