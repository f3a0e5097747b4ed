/*
 * Builds two kinds of Qt menu. TQvPopupMenu keeps two lists side by side, the line records and
 * their QActions, both in menu order. AddItem puts a line after its group's last line or starts a
 * new group behind a separator. A click on a line goes through GuardedCall to Choose, which looks
 * the tag up in the records and reports the group, value and data to the OnPopupSelected handler.
 * TQvMenuItem is a QAction that builds a tree, creating its owned sub-menu when the first child is
 * added.
 */
#include "controls/QvMenus.h"

#include "controls/xSPbPrc.h"

// ---- TQvPopupMenu ---------------------------------------------------------------

TQvPopupMenu::TQvPopupMenu(QWidget* parent) : QMenu(parent) {}

TQvPopupMenu::~TQvPopupMenu() = default;

QAction* TQvPopupMenu::AddItem(int GroupID, int Value, int Data, const QString& Caption) {
    // The position of the group's last line; it stays -1 while the group has none, and that
    // decides both the separator and where the line goes.
    int last = -1;
    for (int i = 0; i < list_.size(); ++i)
        if (list_[i].group == GroupID) last = i;

    // Example: adding group 2 after two lines of group 1 makes the separator the third line and
    // gives the new line tag 3.
    if (!list_.isEmpty() && last < 0) {
        auto* sep = new QAction(QStringLiteral("-"), this);
        sep->setSeparator(true);
        sep->setData(int(list_.size()));
        // The separator's record has QvSeparatorMark as index, so Choose never reports it, while
        // its action's data is still the line count.
        list_.append({QvSeparatorMark, QvSeparatorMark, QStringLiteral("-"), QvSeparatorMark,
                      QvSeparatorMark});
        actions_.append(sep);
        addAction(sep);
    }

    // Tags are the line count at creation, so after an insertion into an earlier group they no
    // longer match positions: a group 1 line, a separator and a group 2 line (tag 2), then a
    // second group 1 line, gives tag 3 at position 1.
    const int tag = int(list_.size());
    auto* item = new QAction(Caption, this);
    item->setData(tag);
    // The tree's menu is useless with its lines greyed out, so lines start enabled.
    item->setEnabled(true);
    const TValueParams params{GroupID, Value, Caption, Data, tag};
    // Inserting before the action that follows the group keeps actions_ and list_ in step with the
    // menu; when the group ends the menu, the line is appended instead.
    if (last >= 0 && last + 1 < list_.size()) {
        insertAction(actions_[last + 1], item);
        list_.insert(last + 1, params);
        actions_.insert(last + 1, item);
    } else {
        addAction(item);
        list_.append(params);
        actions_.append(item);
    }
    // The lambda captures the tag rather than the position, because later insertions shift
    // positions.
    connect(item, &QAction::triggered, this, [this, tag] { GuardedCall(parentWidget(), [&] { Choose(tag); }); });
    return item;
}

QAction* TQvPopupMenu::ItemAt(int position) const {
    // QList::value gives nullptr for a position out of range.
    return actions_.value(position);
}

QAction* TQvPopupMenu::FindItemByTag(int tag) const {
    for (QAction* a : actions_)
        if (a->data().toInt() == tag) return a;
    return nullptr;
}

// Searches by index, not position, since the two part after insertions; an unknown tag or a
// missing handler reports nothing.
void TQvPopupMenu::Choose(int tag) {
    for (const TValueParams& p : list_) {
        if (p.index != tag) continue;
        if (onPopupSelected_) onPopupSelected_(this, p.group, p.value, p.data);
        return;
    }
}

// ---- TQvMenuItem ----------------------------------------------------------------

TQvMenuItem::TQvMenuItem(QObject* parent) : QAction(parent) {}

TQvMenuItem::TQvMenuItem(const QString& caption, QObject* parent) : QAction(parent) {
    SetCaption(caption);
}

TQvMenuItem::~TQvMenuItem() = default;

QString TQvMenuItem::Caption() const {
    return text();
}

void TQvMenuItem::SetCaption(const QString& caption) {
    setText(caption);
    // Any caption other than "-" clears the separator flag, so renaming a separator turns it back
    // into an ordinary item.
    setSeparator(caption == QLatin1String("-"));
}

void TQvMenuItem::SetHint(const QString& hint) {
    setStatusTip(hint);
    setToolTip(hint);
}

void TQvMenuItem::Add(TQvMenuItem* child) {
    if (!child) return;
    if (!subMenu_) {
        // The sub-menu is owned by the unique_ptr, not by a Qt parent, and takes the item's text
        // at this moment as its title; a later SetCaption does not change it.
        subMenu_ = std::make_unique<QMenu>();
        subMenu_->setTitle(text());
        setMenu(subMenu_.get());
    }
    // As the child's QObject parent, the item deletes it along with itself.
    child->setParent(this);
    children_.append(child);
    subMenu_->addAction(child);
}

TQvMenuItem* TQvMenuItem::AddSeparator() {
    auto* sep = new TQvMenuItem(QStringLiteral("-"), this);
    Add(sep);
    return sep;
}

TQvMenuItem* TQvMenuItem::Find(const QString& caption) const {
    for (TQvMenuItem* c : children_)
        if (!c->isSeparator() && c->text() == caption) return c;
    return nullptr;
}
