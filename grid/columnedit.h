// The editing and lookup half of a grid column, and the grid-wide defaults
// columns follow until they are given their own: the recently typed values,
// the filter-row settings, the extra edit buttons, and ColumnDefValues.
#pragma once

#include "core/records/recordset.h"

#include <QKeySequence>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

// Values typed into a column, most recent first, offered while typing.
class TMRUListQv {
public:
    bool Active = false;
    bool CaseSensitive = false;
    // Rows the list shows at most.
    int Rows = 7;
    // Values kept at most.
    int Limit = 100;
    QStringList Items;
    // Puts a text in front (once); empty texts are not kept.
    void Add(const QString& text);
    // The values that begin with the text, in the list's order.
    QStringList Matching(const QString& text) const;
};

// The column's settings for the grid's filter row. With a list source, its
// ListField values are the cell's choices and stand for the KeyField values
// (the ListField's own without a KeyField) the filter compares; DataField
// names the field filtered when it is not the column's own.
struct TSTColumnFilterQv {
    QString DataField;
    QString KeyField;
    QString ListField;
    qv::RecordSetPtr ListSource;
    bool Visible = true;
    // What the operator typed, and how the filter row shows it once applied.
    QString Expression;
    QString Shown;
};

// The special first row of a column's lookup list: a text standing for a
// value (Null by default) that is no row of the list. Choosing it, or its
// short cut in the editor, gives the cell that value; a cell holding it shows
// the text, and so does a cell whose key the list lacks while
// ShowIfNotInKeyList is on.
struct TSpecRowQv {
    bool Visible = false;
    QString CellsText;
    QVariant Value;
    QKeySequence ShortCut;
    bool ShowIfNotInKeyList = true;
    friend bool operator==(const TSpecRowQv&, const TSpecRowQv&) = default;
};

// Options of a lookup list's grid.
enum TDropDownBoxOption : unsigned {
    dlgColumnResizeEh = 1u << 0,     // the operator sizes its columns
    dlgColLinesEh = 1u << 1,         // lines between columns
    dlgRowLinesEh = 1u << 2,         // lines between rows
    dlgAutoSortMarkingEh = 1u << 3,  // a title click marks the column for sorting and sorts
    dlgMultiSortMarkingEh = 1u << 4, // with Ctrl, by several columns
};
using TDropDownBoxOptions = unsigned;

enum TEditButtonStyleEh { ebsDropDownEh, ebsEllipsisEh, ebsGlyphEh, ebsUpDownEh, ebsPlusEh, ebsMinusEh };

// An extra button of the in-cell editor, right of the main one.
struct TEditButtonQv {
    TEditButtonStyleEh Style = ebsEllipsisEh;
    bool Visible = true;
    // 0: the default button width.
    int Width = 0;
    QString Hint;
    QKeySequence ShortCut;
    std::function<void(bool& handled)> OnClick;
    std::function<void(bool topButton, bool& autoRepeat, bool& handled)> OnDown;
};

// Grid-wide defaults of column titles, footers and columns.
struct TColumnTitleDefValuesQv {
    int Alignment = 0; // taLeftJustify
    bool TitleButton = false;
    bool EndEllipsis = false;
    bool ToolTips = false;
    bool Vertical = false;
};
struct TColumnFooterDefValuesQv {
    bool ToolTips = false;
};
struct TColumnDefValuesQv {
    bool AlwaysShowEditButton = false;
    bool AutoDropDown = false;
    bool DblClickNextVal = false;
    bool DropDownShowTitles = false;
    bool DropDownSizing = false;
    bool EndEllipsis = false;
    bool ToolTips = false;
    TColumnTitleDefValuesQv Title;
    TColumnFooterDefValuesQv Footer;
};
// The grid's own set (ColumnDefValues).
struct TDBGridQvColumnDefValuesQv : TColumnDefValuesQv {};

// A setting that follows a default until it is set.
class TDefaultedFlag {
public:
    bool value(bool fallback) const { return assigned_ ? value_ : fallback; }
    void set(bool v) {
        value_ = v;
        assigned_ = true;
    }
    void reset() { assigned_ = false; }
    bool assigned() const { return assigned_; }

private:
    bool value_ = false;
    bool assigned_ = false;
};
