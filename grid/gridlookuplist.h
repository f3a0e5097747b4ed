// The lookup list of a lookup column: the grid that drops down under the
// cell's editor, listing the rows of the record set the column's lookup field
// looks in (or of its DropDownBox.ListSource) in the columns its DropDownBox
// or LookupDisplayFields name, with the special row above them. The list
// works on a clone of those rows: sorting it leaves the lookup alone.
#pragma once

#include "grid/dbgridqv.h"

#include <QFrame>
#include <QVariant>

class QSizeGrip;
class TSpecRowBar;

class TPopupDataGridQv : public QFrame {
    Q_OBJECT
public:
    explicit TPopupDataGridQv(QWidget* owner);
    ~TPopupDataGridQv() override;

    // Lists the rows of the column's lookup source with its settings: the
    // columns, titles (DropDownShowTitles), options, multi-line titles, the
    // special row and the column's OnDropDownBox* events. False when the
    // column has no lookup source.
    bool Setup(TColumnQv* column);
    TColumnQv* Column() const { return column_; }
    TDBGridQv* Grid() const { return grid_; }

    // The size it opens with for an editor of the given width: as many rows
    // as the list has, at most DropDownRows; as wide as DropDownWidth says
    // (-1 the list's columns, 0 or less the editor), never narrower than the editor.
    QSize OpeningSize(int editorWidth) const;
    // Rows the list shows at its present height.
    int RowsShown() const;

    // Makes the row of a key current (the special row for its value); false
    // when the list has no such row.
    bool LocateKey(const QVariant& key);
    // The special row is the current row.
    bool SpecRowSelected() const { return specSelected_; }
    void SelectSpecRow(bool on);
    // The chosen row's key (one value; a list for several key fields), or the
    // special row's value; Null without a row.
    QVariant CurrentKey() const;
    // The chosen row's text: its result field, or the special row's text.
    QString CurrentText() const;
    // Moves the current row by a number of rows (the special row above the
    // first); to the first or last row with Home and End.
    void Step(int rows);
    void StepToEnd(bool last);
    // Whether the operator sized the list since it opened.
    bool ResizedByUser() const { return resized_; }

Q_SIGNALS:
    // A row or the special row was clicked.
    void Chosen();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    int chromeHeight() const;

    TColumnQv* column_ = nullptr;
    TDBGridQv* grid_ = nullptr;
    TSpecRowBar* specialRowBar_ = nullptr;
    QSizeGrip* grip_ = nullptr;
    QStringList lookupKeys_;
    QString resultField_;
    bool specSelected_ = false;
    bool resized_ = false;
};
