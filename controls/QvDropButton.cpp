/*
 * Builds the split button from a push button for the main part, a tool button for the arrow at the
 * right, and a menu that AddItem fills. A menu action and the main part's click both lead to
 * choose, which finds the entry by its index and raises _OnDropDown with its caption and value.
 * The main part uses the menu's default action, which is the first entry added. layoutParts
 * divides the width between the two parts on construction, on resize and when SepWidth changes.
 */
#include "controls/QvDropButton.h"

#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>
#include <stdexcept>

// Draws a 7 by 4 pixel black triangle pointing down on a transparent background; the constructor
// makes it the arrow part's icon.
QPixmap DropArrowBitmap() {
    // A small downward triangle, drawn for this program.
    QPixmap pm(7, 4);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawPolygon(QPolygon({QPoint(0, 0), QPoint(7, 0), QPoint(3, 4)}));
    return pm;
}

TQvDropButton::TQvDropButton(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    main_ = new QPushButton(this);
    main_->setAutoDefault(false);
    // The panel itself takes no focus, so focus given to it goes on to the main part.
    setFocusProxy(main_);
    arrow_ = new QToolButton(this);
    arrow_->setFocusPolicy(Qt::NoFocus);
    menu_ = new QMenu(this);
    set_SepGlyph(DropArrowBitmap());
    connect(main_, &QPushButton::clicked, this, &TQvDropButton::MainClicked);
    connect(arrow_, &QToolButton::clicked, this, &TQvDropButton::ArrowClicked);
    // Esc anywhere in the window clicks the main part. Cancel, enabled and visible are checked on
    // each press, not when the shortcut is made.
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    esc->setContext(Qt::WindowShortcut);
    connect(esc, &QShortcut::activated, this, [this] {
        if (cancel_ && isEnabled() && isVisible() && main_) main_->click();
    });
    resize(75, 25);
    layoutParts();
}

TQvDropButton::~TQvDropButton() = default;

void TQvDropButton::AddItem(const QString& Caption, int Value) {
    // Duplicates are found through the upper-cased key, so "Print" and "PRINT" count as one entry;
    // the second is dropped and gets no menu action.
    const QString key = Caption.toUpper();
    if (byCaption_.contains(key)) return;
    // The index is the entry's position in entries_ and also the action's data, so choose finds
    // the entry from either path.
    const int index = int(entries_.size());
    entries_.append({Value, index, Caption});
    byCaption_.insert(key, index);
    if (!menu_) return;
    QAction* a = menu_->addAction(Caption);
    a->setObjectName(QStringLiteral("mnuAddFields"));
    a->setData(index);
    a->setEnabled(true);
    connect(a, &QAction::triggered, this, [this, index] { choose(index); });
    // Only the first entry becomes the default action, which MainClicked runs.
    if (index == 0) menu_->setDefaultAction(a);
}

void TQvDropButton::choose(int index) {
    // An index outside the list raises no event.
    if (index < 0 || index >= entries_.size()) return;
    const Entry e = entries_[index];
    if (onDropDown_) onDropDown_(this, e.caption, e.value);
}

void TQvDropButton::ArrowClicked() {
    if (!menu_ || !isEnabled()) return;
    menu_->popup(mapToGlobal(QPoint(0, height())));
}

void TQvDropButton::MainClicked() {
    if (!menu_) return;
    if (QAction* a = menu_->defaultAction()) choose(a->data().toInt());
    // After the default entry's event, a nonzero ModalResult ends the enclosing dialog with it;
    // outside a QDialog it has no effect.
    if (modalResult_ != 0)
        if (auto* d = qobject_cast<QDialog*>(window())) d->done(modalResult_);
}

void TQvDropButton::set_SepGlyph(const QPixmap& glyph) {
    sepGlyph_ = glyph;
    if (arrow_) {
        arrow_->setIcon(QIcon(glyph));
        arrow_->setIconSize(glyph.size());
    }
}

void TQvDropButton::set_SepWidth(int width) {
    if (width < 0) throw std::invalid_argument("SepWidth Value than 0!");
    sepWidth_ = width;
    layoutParts();
}

void TQvDropButton::set_Enabled(bool enabled) {
    if (enabled == isEnabled()) return;
    setEnabled(enabled);
    if (main_) main_->setEnabled(enabled);
    if (arrow_) arrow_->setEnabled(enabled);
}

QString TQvDropButton::Title() const {
    return main_ ? main_->text() : QString();
}

void TQvDropButton::SetTitle(const QString& title) {
    if (main_) main_->setText(title);
}

QIcon TQvDropButton::Glyph() const {
    return main_ ? main_->icon() : QIcon();
}

void TQvDropButton::SetGlyph(const QIcon& glyph) {
    if (main_) main_->setIcon(glyph);
}

bool TQvDropButton::Default() const {
    return main_ && main_->isDefault();
}

void TQvDropButton::SetDefault(bool v) {
    if (main_) main_->setDefault(v);
}

void TQvDropButton::layoutParts() {
    // The arrow takes SepWidth pixels at the right, capped at the whole width. With the default 11
    // and the initial width 75, the arrow gets x 64 to 74 and the main part the first 64 pixels.
    const int sep = std::min(sepWidth_, width());
    if (arrow_) arrow_->setGeometry(width() - sep, 0, sep, height());
    if (main_) main_->setGeometry(0, 0, width() - sep, height());
}

void TQvDropButton::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    layoutParts();
}
