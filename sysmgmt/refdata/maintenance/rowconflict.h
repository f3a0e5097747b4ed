// How a list window answers a write that found its row no longer as the list
// shows it: another operator changed it ("…记录已被别人修改，请刷新后再修改!")
// or deleted it ("…可能记录已被别人删除!"). The operation has said so in the
// table's words; the list then shows what is there now. The list windows, the
// contract window, the document window and the system-control window answer
// alike through one of these.
#pragma once

#include <QString>
#include <QVariant>
#include <functional>

class QDialog;
class TDBGridQvData;

class RowConflictReaction {
public:
    // settle: the window's fields and buttons follow its current row;
    // refresh: the window reads its list again.
    RowConflictReaction(TDBGridQvData* grid, std::function<void()> settle, std::function<void()> refresh)
        : grid_(grid), settle_(std::move(settle)), refresh_(std::move(refresh)) {}

    // The current row leaves the list; the next one becomes current.
    void dropCurrent();
    // The current row read again through the list's own SQL before it is
    // edited (`read`: whether that read worked, `rows`: what it gave): the row
    // as it is now replaces the listed one; a row that is gone is said so in
    // the table's words and leaves the list. True when it is there as it is now.
    bool reread(const QString& tableLabel, bool read, const QVariant& rows);
    // The dialog's update of the current row was refused with `code`: a row
    // someone deleted leaves the list and the dialog closes; one someone
    // changed stays in the dialog, to be cancelled and opened again as it is now.
    void updateRefused(int code, QDialog* dialog);
    // A delete of the current row was refused: a row someone else deleted
    // first leaves the list all the same.
    void deleteRefused(int code);
    // A write that rests on what the list shows of several rows (their order,
    // a move between categories, the default among them) was refused: the
    // list was out of date and is read again. Whether it was.
    bool listRefused(int code);

private:
    TDBGridQvData* grid_;
    std::function<void()> settle_;
    std::function<void()> refresh_;
};
