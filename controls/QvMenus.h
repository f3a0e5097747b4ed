// Menus of the main window: a popup menu whose lines are grouped values
// (TQvPopupMenu, the program tree's "打开 / 上移 / 下移" menu) and a menu item
// that carries the job name and code of the program it opens (TQvMenuItem,
// the run-time program menus).
#pragma once

#include <QAction>
#include <QList>
#include <QMenu>
#include <QString>
#include <functional>
#include <memory>

// One line of a TQvPopupMenu, separators included (65535 in every number
// and "-" as caption mark a separator).
struct TValueParams {
    int group = 0;
    int value = 0;
    QString caption;
    int data = 0;
    // Equal to the line's tag: the number of lines when the line was made.
    int index = 0;
};

inline constexpr int QvSeparatorMark = 65535;

// The lines of a popup menu in menu order.
using TQvList = QList<TValueParams>;

// Sender is the menu; BeforeValue is the line's value, AfterValue its data.
using TPopupSelectedEvent =
    std::function<void(QObject* Sender, int GroupID, int BeforeValue, int AfterValue)>;

class TQvPopupMenu : public QMenu {
    Q_OBJECT
public:
    explicit TQvPopupMenu(QWidget* parent = nullptr);
    ~TQvPopupMenu() override;

    // Adds a line to its group: after the group's last line when the group
    // has lines, else at the end with a separator before it (unless it is
    // the first line of the menu). Lines are created enabled.
    QAction* AddItem(int GroupID, int Value, int Data, const QString& Caption);

    // The lines in menu order, and the menu's actions in the same order.
    const TQvList& List() const { return list_; }
    int Count() const { return int(list_.size()); }
    QAction* ItemAt(int position) const;
    // The line whose tag is the given one; nullptr when there is none.
    QAction* FindItemByTag(int tag) const;

    TPopupSelectedEvent OnPopupSelected() const { return onPopupSelected_; }
    void setOnPopupSelected(TPopupSelectedEvent e) { onPopupSelected_ = std::move(e); }

    // A line was chosen (the click handler of every line): reports the line
    // whose index equals the tag.
    void Choose(int tag);

private:
    TQvList list_;
    QList<QAction*> actions_;
    TPopupSelectedEvent onPopupSelected_;
};

// A menu item of the run-time program menus. Top-level items stand in the
// menu bar; an item gains a sub-menu as soon as a child is added to it.
// A caption of "-" makes the item a separator.
class TQvMenuItem : public QAction {
    Q_OBJECT
public:
    explicit TQvMenuItem(QObject* parent = nullptr);
    TQvMenuItem(const QString& caption, QObject* parent);
    ~TQvMenuItem() override;

    QString JobName() const { return jobName_; }
    void SetJobName(const QString& v) { jobName_ = v; }
    QString Code() const { return code_; }
    void SetCode(const QString& v) { code_ = v; }
    int Tag() const { return tag_; }
    void SetTag(int v) { tag_ = v; }

    // The caption; "-" for a separator.
    QString Caption() const;
    void SetCaption(const QString& caption);
    // Shown in the status bar and as tool tip.
    QString Hint() const { return statusTip(); }
    void SetHint(const QString& hint);

    // Appends a child (the item takes it over), creating the sub-menu on the first one.
    void Add(TQvMenuItem* child);
    // Appends a separator child.
    TQvMenuItem* AddSeparator();
    int Count() const { return int(children_.size()); }
    TQvMenuItem* Items(int i) const { return children_.value(i); }
    // The first child with exactly this caption (letter case counts); nullptr when none.
    TQvMenuItem* Find(const QString& caption) const;
    // The sub-menu, nullptr while the item has no children.
    QMenu* SubMenu() const { return subMenu_.get(); }

private:
    QString jobName_;
    QString code_;
    int tag_ = 0;
    QList<TQvMenuItem*> children_;
    std::unique_ptr<QMenu> subMenu_;
};
