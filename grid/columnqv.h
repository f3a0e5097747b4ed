// The columns of the definition-driven list grid, without any widget: what a
// grid definition says about each column, its title and footers, and the rules
// by which a cell's text, check state and next value follow from its field.
// The grid widget reads and paints these; the grid data (dbgridqvdata.h) owns
// the collection and the rows the fields live in.
#pragma once

#include "controls/ControlTypes.h" // TAlignment
#include "core/records/recordset.h"
#include "grid/columnedit.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

class QPainter;
class QRect;
class TDBGridQvData;
class TDBGridColumnsQv;

// Field types as the grid definition and the column menus number them.
enum TFieldType : int {
    ftUnknown = 0,
    ftString = 1,
    ftSmallint = 2,
    ftInteger = 3,
    ftWord = 4,
    ftBoolean = 5,
    ftFloat = 6,
    ftCurrency = 7,
    ftBCD = 8,
    ftDate = 9,
    ftTime = 10,
    ftDateTime = 11,
    ftAutoInc = 14,
    ftBlob = 15,
    ftMemo = 16,
    ftWideString = 24,
    ftLargeint = 25,
};

// The record-set kind that holds a column of the given definition type;
// false for "no type" (0) and for types the grid cannot hold.
bool FieldKindOfType(int dataType, qv::FieldKind* kind);

enum TSortMarkerEh { smNoneEh, smDownEh, smUpEh };
enum TFooterValueType { fvtNon, fvtSum, fvtAvg, fvtCount, fvtFieldValue, fvtStaticText };
enum TColumnButtonStyleEh : int { cbsAuto, cbsEllipsis, cbsNone, cbsUpDown, cbsDropDown };

// Column types of the definition.
enum TColumnTypeQv : int {
    ctData = 6,
    ctCombination = 7,
    ctCheck = 8,
    ctSequence = 9,
    ctExtension = 10,
    ctComputed = 11,
};

// Failures of the grid's own operations, with the text the operator sees.
class EGridError : public std::runtime_error {
public:
    explicit EGridError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    QString message() const { return message_; }

private:
    QString message_;
};

// An operation the grid's current state does not allow.
class EInvalidGridOperation : public EGridError {
public:
    using EGridError::EGridError;
};

// A display conversion: the cell text to show for condition pairs ("name;value").
struct TCellDisplayConvert {
    QStringList Express;
    QString Display;
};
using TCellDisplayConverts = std::vector<TCellDisplayConvert>;

// A row-colour conversion: the row colour for condition pairs ("name;value").
struct TRowColorConvert {
    QStringList Express;
    QColor Color;
};
using TRowColorConverts = std::vector<TRowColorConvert>;

class TColumnQv;

// What one cell is drawn with; handed to OnGetCellParams and OnGetFooterParams,
// which may change it before the cell is painted.
struct TColCellParamsQv {
    TColumnQv* Column = nullptr;
    int RecNo = 0; // the cell's record number; 0 for a footer
    QColor Background;
    QFont Font;
    TAlignment Alignment = taLeftJustify;
    QString Text;
    int CheckState = 0;
    int ImageIndex = -1;
    bool ReadOnly = false;
    bool Highlighted = false;
};

// The settings of a column's lookup list, the grid that drops down under a
// lookup cell.
class TColumnDropDownBoxQv {
public:
    TColumnDropDownBoxQv();
    ~TColumnDropDownBoxQv();
    TColumnDropDownBoxQv(const TColumnDropDownBoxQv&) = delete;
    TColumnDropDownBoxQv& operator=(const TColumnDropDownBoxQv&) = delete;

    // The rows listed; without it, the record set the lookup field looks in.
    qv::RecordSetPtr ListSource;
    // The list's columns (field, title, width); without any, a column for
    // each of the lookup column's LookupDisplayFields.
    TDBGridColumnsQv* Columns() const { return columns_.get(); }
    TDropDownBoxOptions Options = dlgColLinesEh;
    bool AutoFitColWidths = true;
    bool UseMultiTitle = false;
    void Assign(const TColumnDropDownBoxQv& other);

private:
    std::unique_ptr<TDBGridColumnsQv> columns_;
};

// The footer of a column for one footer row.
class TColumnFooterQv {
public:
    explicit TColumnFooterQv(TColumnQv* column = nullptr) : column_(column) {}

    TFooterValueType ValueType() const { return valueType_; }
    void setValueType(TFooterValueType type);
    // Empty: the column's field.
    QString FieldName() const { return fieldName_; }
    void setFieldName(const QString& name);
    QString Value() const { return value_; }
    void setValue(const QString& value);
    QString DisplayFormat() const { return displayFormat_; }
    void setDisplayFormat(const QString& format);
    // The column's field alignment until set.
    TAlignment Alignment() const;
    void setAlignment(TAlignment alignment);
    bool EndEllipsis = false;
    bool ToolTips = false;
    bool WordWrap = false;

    TColumnQv* Column() const { return column_; }
    void Assign(const TColumnFooterQv& other);

private:
    void changed();

    TColumnQv* column_;
    TFooterValueType valueType_ = fvtNon;
    QString fieldName_;
    QString value_;
    QString displayFormat_;
    TAlignment alignment_ = taLeftJustify;
    bool alignmentAssigned_ = false;
};

enum TTextOrientationEh { tohHorizontal, tohVertical };

// The title of a column.
class TColumnTitleQv {
public:
    explicit TColumnTitleQv(TColumnQv* column) : column_(column) {}

    // The column's FieldName until set.
    QString Caption() const;
    void setCaption(const QString& caption);
    TAlignment Alignment() const;
    void setAlignment(TAlignment alignment);
    TSortMarkerEh SortMarker() const { return sortMarker_; }
    void setSortMarker(TSortMarkerEh marker);
    // Position among several sorted columns, 1-based; 0 when not sorted.
    int SortIndex() const { return sortIndex_; }
    void setSortIndex(int index);
    bool TitleButton() const { return titleButton_; }
    void setTitleButton(bool on);
    QString Hint;
    int ImageIndex = -1;
    bool EndEllipsis = false;
    bool ToolTips = false;
    // Vertical titles read from bottom to top; the grid's column defaults decide until set.
    TTextOrientationEh Orientation() const;
    void setOrientation(TTextOrientationEh orientation);

    // Without keepMulti the other columns lose their markers first; then none
    // becomes down, down up, and up down (or none with keepMulti).
    void CycleSortMarker(bool keepMulti);
    // The room the sort marker takes at the title's trailing edge: 0 without
    // a sort index; 16, or with two or more sorted columns the index text's
    // width in SortIndexFont() + 16; 14 less when the column's width - 4 is
    // below that, and 0 when it is below that too.
    int SortMarkRoom() const;
    void ResetToDefaults();
    void Assign(const TColumnTitleQv& other);

private:
    friend class TColumnQv;
    friend class TDBGridColumnsQv;
    TColumnQv* column_;
    QString caption_;
    bool captionAssigned_ = false;
    TAlignment alignment_ = taLeftJustify;
    bool alignmentAssigned_ = false;
    TSortMarkerEh sortMarker_ = smNoneEh;
    int sortIndex_ = 0;
    bool titleButton_ = false;
    TTextOrientationEh orientation_ = tohHorizontal;
    bool orientationAssigned_ = false;
};

// One column of the grid.
class TColumnQv {
public:
    enum TColumnKind { ckCommon, ckPickList, ckKeyPickList, ckCheckboxes, ckLookup, ckKeyImageList };

    explicit TColumnQv(TDBGridColumnsQv* collection = nullptr);
    virtual ~TColumnQv();
    TColumnQv(const TColumnQv&) = delete;
    TColumnQv& operator=(const TColumnQv&) = delete;

    // ---- Currency settings ------------------------------------------------
    bool IsCurrency() const { return isCurrency_; }
    void setIsCurrency(bool on);
    QString CurSymbol() const { return curSymbol_; }
    void setCurSymbol(const QString& symbol);
    int CurDeciNumBer() const { return curDeciNumber_; }
    void setCurDeciNumBer(int decimals);
    bool DisplayNullIfZero() const { return displayNullIfZero_; }
    void setDisplayNullIfZero(bool on);

    // ---- Definition fields --------------------------------------------------
    int DataType = ftUnknown;
    bool CanBeAlignment = false;
    bool CanBeSort = false;
    bool CanBeSum = false;
    bool CanBeDisplay = false;
    int OrderFlag = 0; // 0 none, 1 descending, 2 ascending
    int ColumnType = ctData;
    QString SumStr;
    QString SqlTable;
    QString SqlField;
    QString SubQueryStr;
    QString Formula;
    QString CompandColumn;
    QString QueryWhere;
    int Length = 0;
    int Precision = 0;
    int DispPrecision = 0;
    QString ActiveWhere;
    // The value the active condition was made from, held to its length limit
    // when the query is composed.
    QString ActiveParam;
    int DefinitionIndex = 0; // position in the definition it was read from
    TRowColorConverts ColorConverts;
    TCellDisplayConverts DisplayConverts;

    // ---- Data-grid settings -------------------------------------------------
    QString FieldName() const { return fieldName_; }
    void setFieldName(const QString& name);
    bool Visible() const { return visible_; }
    void setVisible(bool on);
    // The stored width, or the default width while none is set.
    int Width() const;
    // -1 is ignored; the value is clamped to MaxWidth and MinWidth.
    void setWidth(int width);
    bool WidthAssigned() const { return widthAssigned_; }
    int MinWidth() const { return minWidth_; }
    void setMinWidth(int w);
    int MaxWidth() const { return maxWidth_; }
    void setMaxWidth(int w);
    int ClampWidth(int width) const;
    bool AutoFitColWidth = true;
    // The field's alignment until set (numbers right, everything else left).
    TAlignment Alignment() const;
    TAlignment FieldAlignment() const;
    void setAlignment(TAlignment alignment);
    // The grid's or the field's read-only state until set.
    bool ReadOnly() const;
    void setReadOnly(bool on);
    // True for text and memo fields until set.
    bool WordWrap() const;
    void setWordWrap(bool on);
    // True for a Boolean field until set.
    bool Checkboxes() const;
    void setCheckboxes(bool on);
    QColor Color() const;
    void setColor(const QColor& color);
    QString DisplayFormat() const { return displayFormat_; }
    void setDisplayFormat(const QString& format);
    QString EditMask;
    TColumnButtonStyleEh ButtonStyle = cbsAuto;
    QStringList PickList;
    QStringList KeyList;
    int NotInKeyListIndex = -1;
    double Increment = 1.0;
    int DropDownRows = 7;
    int DropDownWidth = 0;
    int Tag = 0;
    // These follow the grid's ColumnDefValues until set.
    bool ToolTips() const;
    void setToolTips(bool on) { toolTips_.set(on); }
    bool EndEllipsis() const;
    void setEndEllipsis(bool on);
    bool AlwaysShowEditButton() const;
    void setAlwaysShowEditButton(bool on);
    bool AutoDropDown() const;
    void setAutoDropDown(bool on) { autoDropDown_.set(on); }
    bool DblClickNextVal() const;
    void setDblClickNextVal(bool on) { dblClickNextVal_.set(on); }
    bool DropDownShowTitles() const;
    void setDropDownShowTitles(bool on) { dropDownShowTitles_.set(on); }
    bool DropDownSizing() const;
    void setDropDownSizing(bool on) { dropDownSizing_.set(on); }

    // ---- Editing and lookup ---------------------------------------------------
    TMRUListQv MRUList;
    TSTColumnFilterQv STFilter;
    std::vector<TEditButtonQv> EditButtons;
    // The main edit button was clicked (handled: nothing more happens).
    std::function<void(TColumnQv* column, bool& handled)> OnEditButtonClick;
    std::function<void(TColumnQv* column, bool topButton, bool& autoRepeat, bool& handled)> OnEditButtonDown;
    // A typed text matches no pick-list item: the handler may accept it.
    std::function<void(TColumnQv* column, const QString& text, bool& accept)> OnNotInList;
    // Before a typed value is written (handled: the handler wrote it).
    std::function<void(TColumnQv* column, QString& text, QVariant& value, bool& useText, bool& handled)> OnUpdateData;

    TColumnTitleQv* Title() { return &title_; }
    const TColumnTitleQv* Title() const { return &title_; }
    TColumnFooterQv* Footer() { return &footer_; }
    const TColumnFooterQv* Footer() const { return &footer_; }
    // Footers of further footer rows; a row without its own item uses Footer.
    std::vector<std::unique_ptr<TColumnFooterQv>>& Footers() { return footers_; }
    const std::vector<std::unique_ptr<TColumnFooterQv>>& Footers() const { return footers_; }
    TColumnFooterQv* AddFooter();
    // The footer of footer row `row` (0-based).
    TColumnFooterQv* FooterOfRow(int row);
    const TColumnFooterQv* FooterOfRow(int row) const;

    // The field's text-setting handler: a typed text goes to it instead of
    // the field's own conversion, and a blob column with it can be edited.
    std::function<void(TColumnQv* column, const QString& text)> OnSetText;

    // ---- Lookup columns -------------------------------------------------------
    // The lookup definition of the column's field; nullptr for a stored field.
    const qv::LookupDef* LookupField() const;
    // Fields of the looked-up record set that the lookup list shows,
    // separated by ';'; the lookup field's result field until set.
    QString LookupDisplayFields() const;
    void setLookupDisplayFields(const QString& fields);
    // DropDownBox.ListSource when set, else the lookup field's record set.
    qv::RecordSetPtr LookupSourceSet() const;
    TColumnDropDownBoxQv DropDownBox;
    const TSpecRowQv& DropDownSpecRow() const { return specRow_; }
    void setDropDownSpecRow(const TSpecRowQv& row);
    // The special row changed: the cells repaint and an open list follows.
    void SpecialRowChanged();
    // Whether the cell of a lookup column with this key shows the special
    // row's text: the key is the special value, or it finds no row while the
    // row is to show then.
    bool ShowsSpecRow(const QVariant& key) const;
    // The key fields' values of a row (one value; a list for several fields).
    QVariant LookupKeyAt(qv::Bookmark row) const;
    // The key of the list's first row whose result field holds the text
    // (ignoring letter case; the special row's text gives its value); Null
    // when none does.
    QVariant LookupKeyOfText(const QString& text) const;
    // The events of the lookup list's grid, which it raises for this column;
    // listColumn is the list's column concerned.
    std::function<void(TColumnQv* column, TColumnQv* listColumn, bool& enabled)> OnDropDownBoxCheckButton;
    std::function<void(TColumnQv* column, QPainter& painter, const QRect& rect, TColumnQv* listColumn, bool selected)>
        OnDropDownBoxDrawColumnCell;
    std::function<void(TColumnQv* column, TColumnQv* listColumn, TColCellParamsQv& params)>
        OnDropDownBoxGetCellParams;
    std::function<void(TColumnQv* column)> OnDropDownBoxSortMarkingChanged;
    std::function<void(TColumnQv* column, TColumnQv* listColumn)> OnDropDownBoxTitleBtnClick;

    // ---- Images ---------------------------------------------------------------
    // Pictures for the cells' key values; a change repaints the grid.
    QList<QPixmap> ImageList() const { return imageList_; }
    void setImageList(const QList<QPixmap>& images);
    // Without it a column with images shows the picture alone.
    bool ShowImageAndText() const { return showImageAndText_; }
    void setShowImageAndText(bool on);
    // The picture of the current row's cell: the index of the field's text in
    // KeyList (when it has lines), else in PickList (when it has lines), else
    // the field's value for an integer field; NotInKeyListIndex when that
    // gives -1.
    int CellImageIndex() const;
    int CellImageIndexAt(qv::Bookmark row) const;

    // ---- Widths -----------------------------------------------------------------
    // A column the grid made for a field of its own (not customized).
    bool IsAutoColumn() const { return !customized_; }
    // Asks the grid to fit this column's width to its title, texts and footers.
    void FitWidthToData();
    // The width the editor's buttons take in a cell of this column: the main
    // button (when its edit style has one) and every visible extra button,
    // each its own width or the default button width.
    int ButtonsRoom() const;

    // ---- Relations ----------------------------------------------------------
    TDBGridColumnsQv* Collection() const { return collection_; }
    TDBGridQvData* Grid() const;
    int Index() const;
    QString GetDisplayName() const;

    // ---- Field and cells ----------------------------------------------------
    // The record set the column reads, and its field index there (-1: none).
    qv::RecordSet* DataSet() const;
    int GetField() const;
    TColumnKind ClassifyColumn() const;
    // The text the current row's cell shows.
    QString CellText() const;
    // The same for any row, read without moving the cursor (what a view
    // shows row by row), and the cell's value there.
    QString CellTextAt(qv::Bookmark row) const;
    QVariant CellValueAt(qv::Bookmark row) const;
    // 0 unchecked, 1 checked, 2 grayed.
    int ReadCheckState() const;
    int CheckStateAt(qv::Bookmark row) const;
    void WriteCheckState(int state);
    // Whether the column can take a value now; with edit on, the current row
    // is put into edit state.
    bool CanEditNow(bool edit);
    void WriteFieldValue(const QString& text, const QVariant& value, bool useText);
    // The next-value step of double clicks and up-down buttons.
    void StepFieldValue(double step);

    // Copies every setting and definition field of another column (not the
    // conversions).
    virtual void Assign(const TColumnQv& other);
    void ResetToDefaults();

    // Every change that affects the display ends here (all: every column).
    void Changed(bool all = false);

private:
    friend class TDBGridColumnsQv;
    QString fieldEditText() const;
    QString cellTextOf(const QVariant& value, qv::FieldKind kind) const;
    int imageIndexOf(const QVariant& value, qv::FieldKind kind) const;
    // Writes a key into the lookup field's key fields (a list for several).
    void writeLookupKey(const QVariant& key);
    void stepLookup(double step);
    int checkStateOf(const QVariant& value, qv::FieldKind kind) const;

    TDBGridColumnsQv* collection_;
    bool customized_ = true;
    bool isCurrency_ = false;
    QString curSymbol_;
    int curDeciNumber_ = 2;
    bool displayNullIfZero_ = false;

    QString fieldName_;
    bool visible_ = true;
    int width_ = 0;
    bool widthAssigned_ = false;
    int minWidth_ = 0;
    int maxWidth_ = 0;
    TAlignment alignment_ = taLeftJustify;
    bool alignmentAssigned_ = false;
    bool readOnly_ = false;
    bool readOnlyAssigned_ = false;
    bool wordWrap_ = false;
    bool wordWrapAssigned_ = false;
    bool checkboxes_ = false;
    bool checkboxesAssigned_ = false;
    QColor color_;
    bool colorAssigned_ = false;
    QString displayFormat_;
    QString lookupDisplayFields_;
    bool lookupDisplayFieldsAssigned_ = false;
    TSpecRowQv specRow_;
    QList<QPixmap> imageList_;
    bool showImageAndText_ = false;

    TDefaultedFlag toolTips_, endEllipsis_, alwaysShowEditButton_, autoDropDown_, dblClickNextVal_,
        dropDownShowTitles_, dropDownSizing_;

    TColumnTitleQv title_;
    TColumnFooterQv footer_;
    std::vector<std::unique_ptr<TColumnFooterQv>> footers_;
};

// The small font of the sort indexes every grid's titles show.
QFont SortIndexFont();

// The published column class; it adds no state.
class TDBGridColumnQv : public TColumnQv {
public:
    using TColumnQv::TColumnQv;
};

// The grid's columns, in display order. Every change of a column reaches the
// grid through Updated().
class TDBGridColumnsQv : public QObject {
    Q_OBJECT
public:
    explicit TDBGridColumnsQv(TDBGridQvData* grid = nullptr);
    ~TDBGridColumnsQv() override;

    TDBGridQvData* Grid() const { return grid_; }
    int Count() const { return int(items_.size()); }
    TDBGridColumnQv* GetColumn(int index) const { return items_.at(std::size_t(index)).get(); }
    TDBGridColumnQv* operator[](int index) const { return GetColumn(index); }
    // A customized column at the end.
    TDBGridColumnQv* Add();
    // A default column (made for a field when the grid has none of its own).
    TDBGridColumnQv* AddAutoColumn();
    void Clear();
    void Delete(int index);
    void Move(int from, int to);
    int IndexOf(const TColumnQv* column) const;
    // Index of the first column whose FieldName equals name ignoring case; -1 when none.
    int FindColumnIndex(const QString& name) const;
    // Customized when the first column is, else default.
    bool IsCustomized() const;

    // Sort markers: with multi-sort marking several columns carry indexes in
    // marking order, otherwise one marked column at most.
    bool MultiSortMarking() const { return multiSort_; }
    void setMultiSortMarking(bool on) { multiSort_ = on; }
    const std::vector<TColumnQv*>& SortMarkedColumns() const { return sortMarked_; }

    void BeginUpdate();
    void EndUpdate();
    bool Updating() const { return updateCount_ > 0; }
    // Between these the changes reach the grid once, as one Updated(nullptr)
    // at the end; unlike an update, a batch leaves the sort-marker rules as
    // they are.
    void BeginBatch();
    void EndBatch();

Q_SIGNALS:
    // A column changed (nullptr: the whole collection or several columns).
    void Updated(TColumnQv* column);

private:
    friend class TColumnQv;
    friend class TColumnTitleQv;
    void notify(TColumnQv* column);
    void sortMarkerChanged(TColumnQv* column, TSortMarkerEh old);
    void sortIndexChanged(TColumnQv* column, int index);
    void forgetSortMarked(TColumnQv* column);

    TDBGridQvData* grid_;
    std::vector<std::unique_ptr<TDBGridColumnQv>> items_;
    std::vector<TColumnQv*> sortMarked_;
    bool multiSort_ = false;
    int updateCount_ = 0;
    int batchCount_ = 0;
    bool pendingAll_ = false;
};
