/*
 * Implements the number edit: it starts read-only with one ellipsis button, and only _NeedEdit
 * opens it to typing. A button click runs the window's number handler first and then the base
 * edit's click handling. Key events pass through the base first and are cancelled afterwards
 * unless editing is allowed. The clipboard shortcuts, the context menu's clipboard and delete
 * actions, and the middle-button paste are blocked at all times.
 */
#include "controls/QvSeqenceNoEdit.h"

#include "controls/editmenu.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

TQvCustomSeqenceNoEdit::TQvCustomSeqenceNoEdit(QWidget* parent) : TQvCustomDBEdit(parent) {
    SetReadOnly(true);
    // The button added here is item 0, the one ButtonHelpStr, set_ButtonHelpStr and ButtonClicked
    // look up by index.
    TVisibleEditButton* b = EditButtons()->Add();
    b->set_Width(18);
    b->set_Style(ebsEllipsis);
    b->set_Cursor(Qt::PointingHandCursor);
    BefLabel()->SetVisible(true);
}

TQvCustomSeqenceNoEdit::~TQvCustomSeqenceNoEdit() {
    onGetSeqenceNo_ = nullptr;
}

void TQvCustomSeqenceNoEdit::set_NeedEdit(bool v) {
    needEdit_ = v;
    // ReadOnly follows _NeedEdit both ways, so set_NeedEdit(false) locks the edit again.
    SetReadOnly(!v);
    update();
}

QString TQvCustomSeqenceNoEdit::ButtonHelpStr() const {
    // An empty hint when the button collection holds no button.
    return EditButtons()->Count() > 0 ? EditButtons()->GetItem(0)->Hint() : QString();
}

void TQvCustomSeqenceNoEdit::set_ButtonHelpStr(const QString& hint) {
    if (EditButtons()->Count() > 0) EditButtons()->GetItem(0)->set_Hint(hint);
}

void TQvCustomSeqenceNoEdit::ButtonClicked(TEditButtonControl* control) {
    // If the handler destroys the edit, the QPointer becomes null and the base click handling is
    // skipped.
    QPointer<TQvCustomSeqenceNoEdit> self(this);
    if (EditButtons()->Count() > 0 && ButtonOf(control) == EditButtons()->GetItem(0) && onGetSeqenceNo_)
        onGetSeqenceNo_(control);
    if (self) TQvCustomDBEdit::ButtonClicked(control);
}

void TQvCustomSeqenceNoEdit::KeyDown(int& key, Qt::KeyboardModifiers shift) {
    // The base handles the key before it is cleared, so whatever the base does with it still
    // happens while _NeedEdit is false.
    TQvCustomDBEdit::KeyDown(key, shift);
    if (!needEdit_) key = 0;
}

void TQvCustomSeqenceNoEdit::KeyPress(QChar& key) {
    TQvCustomDBEdit::KeyPress(key);
    if (!needEdit_) key = QChar();
}

void TQvCustomSeqenceNoEdit::keyPressEvent(QKeyEvent* e) {
    // Accepting the event without passing it on swallows these shortcuts even when _NeedEdit is
    // true.
    if (e->matches(QKeySequence::Cut) || e->matches(QKeySequence::Copy) || e->matches(QKeySequence::Paste)) {
        e->accept();
        return;
    }
    TQvCustomDBEdit::keyPressEvent(e);
}

void TQvCustomSeqenceNoEdit::contextMenuEvent(QContextMenuEvent* e) {
    QMenu* menu = createStandardContextMenu();
    // An action standardEditAction cannot find comes back as nullptr and is left as it is.
    for (const qv::EditAction which :
         {qv::EditAction::Cut, qv::EditAction::Copy, qv::EditAction::Paste, qv::EditAction::Delete})
        if (QAction* a = qv::standardEditAction(menu, which)) a->setEnabled(false);
    // popup returns at once, so WA_DeleteOnClose is what frees the menu once it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(e->globalPos());
}

void TQvCustomSeqenceNoEdit::mouseReleaseEvent(QMouseEvent* e) {
    // The middle button pastes the selection on X11.
    if (e->button() == Qt::MiddleButton) {
        // Accepting the release keeps it from the base edit.
        e->accept();
        return;
    }
    TQvCustomDBEdit::mouseReleaseEvent(e);
}
