// The edit for a document or voucher number that the system hands out: the
// operator cannot type into it unless the form allows editing; a button with
// three dots asks the window for the next number (_OnGetSeqenceNo), and the
// window fetches it from the numbering service and puts it in with SetValue.
#pragma once

#include "controls/QvCustomDBEdit.h"

class TQvCustomSeqenceNoEdit : public TQvCustomDBEdit {
    Q_OBJECT
public:
    explicit TQvCustomSeqenceNoEdit(QWidget* parent = nullptr);
    ~TQvCustomSeqenceNoEdit() override;

    // Whether the operator may type into the edit.
    bool NeedEdit() const { return needEdit_; }
    void set_NeedEdit(bool v);
    QString ButtonHelpStr() const;
    void set_ButtonHelpStr(const QString& hint);

    // Sender: the number button's control, not the edit.
    TGetSeqenceNoEvent OnGetSeqenceNo() const { return onGetSeqenceNo_; }
    void set_OnGetSeqenceNo(TGetSeqenceNoEvent e) { onGetSeqenceNo_ = std::move(e); }

protected:
    void ButtonClicked(TEditButtonControl* control) override;
    void KeyDown(int& key, Qt::KeyboardModifiers shift) override;
    void KeyPress(QChar& key) override;
    // Cut, copy, paste and delete never touch the number, whatever _NeedEdit says.
    void keyPressEvent(QKeyEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    bool needEdit_ = false;
    TGetSeqenceNoEvent onGetSeqenceNo_;
};
