// The standard actions of a line edit's context menu, for the edits that
// change what some of them do. Later Qt versions name them ("edit-cut",
// "edit-copy", "edit-paste", "edit-delete"); the Qt this program is built on
// names none, so each is known by the shortcut its text ends with, and
// delete, which has none, by its place after paste.
#pragma once

#include <QAction>
#include <QKeySequence>
#include <QList>
#include <QMenu>
#include <QString>

namespace qv {

enum class EditAction { Cut, Copy, Paste, Delete };

// nullptr when the menu lacks it (a read-only edit offers no paste).
inline QAction* standardEditAction(const QMenu* menu, EditAction which) {
    static const char* const names[] = {"edit-cut", "edit-copy", "edit-paste", "edit-delete"};
    const QList<QAction*> actions = menu->actions();
    for (QAction* a : actions)
        if (a->objectName() == QLatin1String(names[int(which)])) return a;
    const auto withShortcut = [&actions](QKeySequence::StandardKey key) -> qsizetype {
        const QString tail = QLatin1Char('\t') + QKeySequence(key).toString(QKeySequence::NativeText);
        for (qsizetype i = 0; i < actions.size(); ++i)
            if (actions[i]->text().endsWith(tail)) return i;
        return -1;
    };
    qsizetype at = -1;
    switch (which) {
    case EditAction::Cut: at = withShortcut(QKeySequence::Cut); break;
    case EditAction::Copy: at = withShortcut(QKeySequence::Copy); break;
    case EditAction::Paste: at = withShortcut(QKeySequence::Paste); break;
    case EditAction::Delete:
        at = withShortcut(QKeySequence::Paste);
        if (at >= 0) ++at;
        break;
    }
    return at >= 0 && at < actions.size() && !actions[at]->isSeparator() ? actions[at] : nullptr;
}

} // namespace qv
