// The find dialog of the list grid (Ctrl+F with dghDialogFind): a text, the
// column it is looked for in (or every shown column), how it must match and
// which way to go. It stays open beside the grid: each 查找下一个 goes on from
// the row found last.
#pragma once

#include "grid/dbgridqv.h"

#include <QDialog>
#include <QPointer>

class QComboBox;
class QLineEdit;
class QPushButton;

class TDBGridQvFindDlg : public QDialog {
    Q_OBJECT
public:
    explicit TDBGridQvFindDlg(TDBGridQv* grid);

    // Fills the column choice from the grid's shown columns, the current one chosen.
    void Prepare();
    // What the dialog's fields ask for.
    TDBGridQv::TFindRequest Request() const;
    // 查找下一个: searches the grid; a text found nowhere is told in a message box.
    bool FindNext();

    QLineEdit* TextEdit() const { return text_; }
    QComboBox* ColumnBox() const { return column_; }
    QComboBox* MatchBox() const { return match_; }
    QComboBox* DirectionBox() const { return direction_; }
    QPushButton* FindButton() const { return find_; }

    // The grid's one dialog, made on first use.
    static TDBGridQvFindDlg* Of(TDBGridQv* grid);

private:
    QPointer<TDBGridQv> grid_;
    QLineEdit* text_;
    QComboBox* column_;
    QComboBox* match_;
    QComboBox* direction_;
    QPushButton* find_;
    std::vector<int> columns_; // grid column index of each choice after 所有列
};
