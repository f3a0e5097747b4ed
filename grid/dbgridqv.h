// The list grid every list window shows: a table view over the rows of its
// TDBGridQvData (the definition, the SQL, the record set, the sums), with a
// grouped title header, an indicator header, a cell delegate (number and
// money cells, check boxes, the chosen column) and a strip at the bottom edge
// for the placeholder row and the sum row. Sort and filter stay in the record
// set: the model only follows it.
//
// The data operations are the grid data's, called on the widget by the same
// names; its notifications come out of the widget as signals. Keyboard,
// mouse, selection and menus live in files of their own.
#pragma once

#include "grid/dbgridqvdata.h"
#include "grid/dbgridqvmodel.h"
#include "grid/gridio.h"
#include "grid/headtree.h"

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QPixmap>
#include <QPointer>
#include <QStringList>
#include <QTableView>
#include <functional>
#include <memory>
#include <vector>

class TQvCurrencyEdit;
class TDBGridQvDelegate;
class TGridTitleHeader;
class TGridIndicatorHeader;
class TGridFooterStrip;
class TGridFilterRow;
class QDrag;
class QMenu;
class TDesignQv_frm;
class QAction;
class QTimer;

// The options of the conventional grid part.
enum TGridOption : unsigned {
    dgEditing = 1u << 0,
    dgAlwaysShowEditor = 1u << 1,
    dgTitles = 1u << 2,
    dgIndicator = 1u << 3,
    dgColumnResize = 1u << 4,
    dgColLines = 1u << 5,
    dgRowLines = 1u << 6,
    dgTabs = 1u << 7,
    dgRowSelect = 1u << 8,
    dgAlwaysShowSelection = 1u << 9,
    dgConfirmDelete = 1u << 10,
    dgCancelOnExit = 1u << 11,
    dgMultiSelect = 1u << 12,
};
using TGridOptions = unsigned;

// The edit actions the grid's keys may run on its selection.
enum TGridEditAction : unsigned {
    geaCutEh = 1u << 0,
    geaCopyEh = 1u << 1,
    geaPasteEh = 1u << 2,
    geaDeleteEh = 1u << 3,
    geaSelectAllEh = 1u << 4,
};
using TGridEditActions = unsigned;

// What the keys may do to the grid's rows (AllowedOperations).
enum TGridAllowedOperation : unsigned {
    alopInsertEh = 1u << 0,
    alopUpdateEh = 1u << 1,
    alopDeleteEh = 1u << 2,
    alopAppendEh = 1u << 3,
};
using TGridAllowedOperations = unsigned;

// The switches of the grid's own behaviours (OptionsEh).
enum TDBGridQvOption : unsigned {
    dghFixed3D = 1u << 0,                  // titles and indicator cells raised
    dghFrozen3D = 1u << 1,                 // frozen columns' cells raised
    dghFooter3D = 1u << 2,                 // footer cells raised
    dghData3D = 1u << 3,                   // data cells raised
    dghResizeWholeRightPart = 1u << 4,     // fitted widths: a sized column's change spreads over all on its right
    dghHighlightFocus = 1u << 5,           // the focused grid highlights its current cell
    dghClearSelection = 1u << 6,           // moving without Ctrl or Shift clears the marked rows and cells
    dghFitRowHeightToText = 1u << 7,       // rows as tall as whole lines of text
    dghAutoSortMarking = 1u << 8,          // a title click marks its column for sorting and sorts
    dghMultiSortMarking = 1u << 9,         // with Ctrl, by several columns
    dghEnterAsTab = 1u << 10,              // Enter moves to the next column
    dghTraceColSizing = 1u << 11,          // a column follows the mouse while sized (else a line shows where)
    dghIncSearch = 1u << 12,               // typing in a cell that cannot be edited searches its column
    dghPreferIncSearch = 1u << 13,         // typing searches while no editor shows
    dghRowHighlight = 1u << 14,            // the whole current row is highlighted
    dghDblClickOptimizeColWidth = 1u << 15, // a double click on a title border fits the column
    dghDialogFind = 1u << 16,              // Ctrl+F opens the find dialog
};
using TGridOptionsEh = unsigned;

class TDBGridQv : public QTableView {
    Q_OBJECT
    // ---- grid data ----
    Q_PROPERTY(int InitRecordMode READ InitRecordMode WRITE setInitRecordMode)
    Q_PROPERTY(bool _QueryAfterInit READ QueryAfterInit WRITE set_QueryAfterInit)
    Q_PROPERTY(bool _AddAfterForceEmptyRow READ AddAfterForceEmptyRow WRITE set_AddAfterForceEmptyRow)
    Q_PROPERTY(bool _UseMultiTitle READ UseMultiTitle WRITE set_UseMultiTitle)
    Q_PROPERTY(bool _UseEmptyRow READ UseEmptyRow WRITE set_UseEmptyRow)
    Q_PROPERTY(bool _UseSumRow READ UseSumRow WRITE set_UseSumRow)
    Q_PROPERTY(bool _UpEnable READ UpEnable WRITE set_UpEnable)
    Q_PROPERTY(bool _DownEnable READ DownEnable WRITE set_DownEnable)
    Q_PROPERTY(int _SelBeginRow READ SelBeginRow)
    Q_PROPERTY(int _SelEndRow READ SelEndRow)
    Q_PROPERTY(int FooterRowCount READ FooterRowCount WRITE setFooterRowCount)
    // ---- display options ----
    Q_PROPERTY(bool CurrencyDraw READ CurrencyDraw WRITE setCurrencyDraw)
    Q_PROPERTY(bool CurrencyNeedPaintHead READ CurrencyNeedPaintHead WRITE setCurrencyNeedPaintHead)
    Q_PROPERTY(int CurDeciNumber READ CurDeciNumber WRITE setCurDeciNumber)
    Q_PROPERTY(bool CurShowNegativeFont READ CurShowNegativeFont WRITE setCurShowNegativeFont)
    Q_PROPERTY(bool CurShowNegativeColor READ CurShowNegativeColor WRITE setCurShowNegativeColor)
    Q_PROPERTY(bool CurShowNegativeSign READ CurShowNegativeSign WRITE setCurShowNegativeSign)
    Q_PROPERTY(QColor CurDeciSeparatColor READ CurDeciSeparatColor WRITE setCurDeciSeparatColor)
    Q_PROPERTY(QString CurrencySymBol READ CurrencySymBol WRITE setCurrencySymBol)
    Q_PROPERTY(bool CurrencySymBolAlained READ CurrencySymBolAlained WRITE setCurrencySymBolAlained)
    Q_PROPERTY(QColor CurGridLineColor READ CurGridLineColor WRITE setCurGridLineColor)
    Q_PROPERTY(int CurGridLineWidth READ CurGridLineWidth WRITE setCurGridLineWidth)
    Q_PROPERTY(QColor CurKilobitColor READ CurKilobitColor WRITE setCurKilobitColor)
    Q_PROPERTY(QColor CurNegativeColor READ CurNegativeColor WRITE setCurNegativeColor)
    Q_PROPERTY(int CurTextLayout READ CurTextLayout WRITE setCurTextLayout)
    Q_PROPERTY(bool CurZeroEmpty READ CurZeroEmpty WRITE setCurZeroEmpty)
    Q_PROPERTY(QFont CurrencyFont READ CurrencyFont WRITE setCurrencyFont)
    Q_PROPERTY(QFont CurNegativeFont READ CurNegativeFont WRITE setCurNegativeFont)
    Q_PROPERTY(bool _HideZeros READ HideZeros WRITE set_HideZeros)
    Q_PROPERTY(bool RowColorFlag READ RowColorFlag WRITE setRowColorFlag)
    Q_PROPERTY(QColor RowOneColor READ RowOneColor WRITE setRowOneColor)
    Q_PROPERTY(QColor RowTwoColor READ RowTwoColor WRITE setRowTwoColor)
    Q_PROPERTY(QColor _SelColColor READ SelColColor WRITE set_SelColColor)
    Q_PROPERTY(bool ShowBmp READ ShowBmp WRITE setShowBmp)
    Q_PROPERTY(bool ShowImage READ ShowImage WRITE setShowImage)
    Q_PROPERTY(bool DrawMemoText READ DrawMemoText WRITE setDrawMemoText)
    Q_PROPERTY(bool AutoSort READ AutoSort WRITE setAutoSort)
    Q_PROPERTY(bool SortOnColumnClick READ SortOnColumnClick WRITE setSortOnColumnClick)
    Q_PROPERTY(bool FooterDisplayStyle MEMBER FooterDisplayStyle)
    Q_PROPERTY(QColor FixGridlinecolor MEMBER FixGridlinecolor)
    Q_PROPERTY(QColor Gridlinecolor MEMBER Gridlinecolor)
    Q_PROPERTY(bool UseMenu MEMBER UseMenu)
    Q_PROPERTY(bool AutoRestoreGrid MEMBER AutoRestoreGrid)
    Q_PROPERTY(bool AllowMoveColumn MEMBER AllowMoveColumn)
    Q_PROPERTY(bool AutoSetFooterWhenRestore MEMBER AutoSetFooterWhenRestore)
    Q_PROPERTY(QStringList SumFieldNotInclude MEMBER SumFieldNotInclude)
    Q_PROPERTY(QStringList ProtectFieldList MEMBER ProtectFieldList)
    // ---- the conventional grid part ----
    Q_PROPERTY(QColor Color READ Color WRITE setColor)
    Q_PROPERTY(QColor FixedColor READ FixedColor WRITE setFixedColor)
    Q_PROPERTY(QColor FooterColor READ FooterColor WRITE setFooterColor)
    Q_PROPERTY(QFont TitleFont READ TitleFont WRITE setTitleFont)
    Q_PROPERTY(QFont FooterFont READ FooterFont WRITE setFooterFont)
    Q_PROPERTY(int TitleHeight READ TitleHeight WRITE setTitleHeight)
    Q_PROPERTY(int TitleLines READ TitleLines WRITE setTitleLines)
    Q_PROPERTY(int VTitleMargin READ VTitleMargin WRITE setVTitleMargin)
    Q_PROPERTY(int RowHeight READ RowHeight WRITE setRowHeight)
    Q_PROPERTY(int RowLines READ RowLines WRITE setRowLines)
    Q_PROPERTY(bool RowSizingAllowed READ RowSizingAllowed WRITE setRowSizingAllowed)
    Q_PROPERTY(bool AutoFitColWidths READ AutoFitColWidths WRITE setAutoFitColWidths)
    Q_PROPERTY(int MinAutoFitWidth READ MinAutoFitWidth WRITE setMinAutoFitWidth)
    Q_PROPERTY(int FrozenCols READ FrozenCols WRITE setFrozenCols)
    Q_PROPERTY(bool Flat READ Flat WRITE setFlat)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE setReadOnly)
    Q_PROPERTY(unsigned Options READ Options WRITE setOptions)
    Q_PROPERTY(unsigned OptionsEh READ OptionsEh WRITE setOptionsEh)
    Q_PROPERTY(unsigned EditActions READ EditActions WRITE setEditActions)
    Q_PROPERTY(unsigned AllowedOperations READ AllowedOperations WRITE setAllowedOperations)
    Q_PROPERTY(bool STFilterVisible READ STFilterVisible WRITE setSTFilterVisible)
    // ---- the record menu's items ----
    Q_PROPERTY(bool _DelMuVisible READ DelMuVisible WRITE set_DelMuVisible)
    Q_PROPERTY(bool _CopyMuVisible READ CopyMuVisible WRITE set_CopyMuVisible)
    Q_PROPERTY(bool _MoveUpMuVisible READ MoveUpMuVisible WRITE set_MoveUpMuVisible)
    Q_PROPERTY(bool _MoveDownMuVisible READ MoveDownMuVisible WRITE set_MoveDownMuVisible)
    Q_PROPERTY(bool _OrderVisible READ OrderVisible WRITE set_OrderVisible)
    Q_PROPERTY(bool _NavMuVisible READ NavMuVisible WRITE set_NavMuVisible)

public:
    explicit TDBGridQv(QWidget* parent = nullptr);
    ~TDBGridQv() override;

    // The grid's data side and the model on it.
    TDBGridQvData* Data() const { return data_.get(); }
    TDBGridQvModel* Model() const { return model_; }

    // ---- Columns ------------------------------------------------------------------
    TDBGridColumnsQv* Columns() const { return data_->Columns(); }
    void setColumns(const TDBGridColumnsQv& columns) { data_->setColumns(columns); }
    int FindColumnIndex(const QString& name) const { return data_->FindColumnIndex(name); }
    // After a title was dragged: the column, the model column and the
    // definition element move together (data-column positions).
    void ColumnMoved(int from, int to);

    // ---- Definition and query ----------------------------------------------------
    void LoadGridDefinition(const QVariant& data) { data_->LoadGridDefinition(data); }
    void SaveGridDefinition(QVariant& data);
    void ClearConditions() { data_->ClearConditions(); }
    void SetColumnParam(const QString& name, const QVariant& value) { data_->SetColumnParam(name, value); }
    void SetBlurText(const QString& text) { data_->SetBlurText(text); }
    QString& FixedWhere() { return data_->FixedWhere; }
    void GetComposedSql(QString& sql) const { data_->GetComposedSql(sql); }
    QString ComposeSql() const { return data_->ComposeSql(); }

    // ---- Records -----------------------------------------------------------------
    int InitRecordMode() const { return data_->InitRecordMode(); }
    void setInitRecordMode(int mode) { data_->setInitRecordMode(mode); }
    void LoadRecordset(const QVariant& data) { data_->LoadRecordset(data); }
    void AppendRecords(const QVariant& data) { data_->AppendRecords(data); }
    void UpdateRecord(const QVariant& data, int recNo = -1) { data_->UpdateRecord(data, recNo); }
    void DeleteRecord(int recNo = -1) { data_->DeleteRecord(recNo); }
    void AppendEmptyRecord() { data_->AppendEmptyRecord(); }
    void MoveRecordUp() { data_->MoveRecordUp(); }
    void MoveRecordDown() { data_->MoveRecordDown(); }
    void NextRecord() { data_->NextRecord(); }
    void PriorRecord() { data_->PriorRecord(); }
    void LastRecord() { data_->LastRecord(); }
    void MoveToLastRow() { data_->MoveToLastRow(); }
    void BeginAppend() { data_->BeginAppend(); }
    void AppendRow() { data_->AppendRow(); }
    void PostRecord() { data_->PostRecord(); }
    void PostRow() { data_->PostRow(); }
    void GotoRecord(int n) { data_->GotoRecord(n); }
    void SetCurrentRecNo(int n) { data_->SetCurrentRecNo(n); }
    int GetCurrentRecNo() const { return data_->GetCurrentRecNo(); }
    int GetRecNo() const { return data_->GetRecNo(); }
    int GetRecordCount() const { return data_->GetRecordCount(); }
    bool IsDataActive() const { return data_->IsDataActive(); }
    bool FieldExists(const QString& name) const { return data_->FieldExists(name); }
    QVariant GetFieldValue(const QString& name) { return data_->GetFieldValue(name); }
    void SetFieldValue(const QString& name, const QVariant& value) { data_->SetFieldValue(name, value); }
    void SetFieldValueByTitle(const QString& title, const QVariant& value) { data_->SetFieldValueByTitle(title, value); }
    void SetValueByTitle(const QString& title, const QVariant& value) { data_->SetValueByTitle(title, value); }
    QVariant GetAllRecords() const { return data_->GetAllRecords(); }
    qv::RecordSetPtr GetRecordset() const { return data_->GetRecordset(); }
    QVariant GetSelectedRecords() { return data_->GetSelectedRecords(); }
    qv::RecordSetPtr GetCheckedRecords() { return data_->GetCheckedRecords(); }
    QString GetFilter() const { return data_->GetFilter(); }
    void SetFilter(const QString& text) { data_->SetFilter(text); }
    bool GetFiltered() const { return data_->GetFiltered(); }
    void SetFiltered(bool on) { data_->SetFiltered(on); }
    void ClearData() { data_->ClearData(); }
    void ResetData() { data_->ResetData(); }
    void BindDataSource() { data_->BindDataSource(); }
    qv::RecordSet* DataSet() const { return data_->DataSet(); }

    // ---- Sorting and check columns --------------------------------------------------
    void ApplyColumnSort() { data_->ApplyColumnSort(); }
    void SortByColumn(TSortMarkerEh marker, const QString& name) { data_->SortByColumn(marker, name); }
    void ClearSortFlags() { data_->ClearSortFlags(); }
    // A click on the title of column `index`: check-all on a check column,
    // else the next sort of the column (none, ascending, descending, none).
    void TitleBtnClick(int index);
    void CheckAll() { data_->CheckAll(); }
    // Title clicks run this: with dghAutoSortMarking the markers turn and the
    // rows sort by them (Ctrl with dghMultiSortMarking keeps the other
    // columns' markers and sorts when Ctrl is let go); else the program's own
    // sort of one column.
    virtual void TitleButtonClicked(int index, Qt::KeyboardModifiers modifiers);
    void UncheckAll() { data_->UncheckAll(); }

    // ---- Placeholder row, view state, sum row ----------------------------------------
    bool UseEmptyRow() const { return data_->UseEmptyRow(); }
    void set_UseEmptyRow(bool on) { data_->set_UseEmptyRow(on); }
    int EmptyRowCount() const { return data_->EmptyRowCount(); }
    bool AddAfterForceEmptyRow() const { return data_->AddAfterForceEmptyRow(); }
    void set_AddAfterForceEmptyRow(bool on) { data_->set_AddAfterForceEmptyRow(on); }
    bool QueryAfterInit() const { return data_->QueryAfterInit(); }
    void set_QueryAfterInit(bool on) { data_->set_QueryAfterInit(on); }
    bool UseMultiTitle() const { return data_->UseMultiTitle(); }
    void set_UseMultiTitle(bool on) { data_->set_UseMultiTitle(on); }
    bool IsViewEmpty() { return data_->IsViewEmpty(); }
    void SetViewEmpty(bool on) { data_->SetViewEmpty(on); }
    void SetControlsEnabled(bool on) { data_->SetControlsEnabled(on); }
    bool ControlsEnabled() const { return data_->ControlsEnabled(); }
    void DoDataScroll() { data_->DoDataScroll(); }
    bool UpEnable() { return data_->UpEnable(); }
    void set_UpEnable(bool) {}
    bool DownEnable() { return data_->DownEnable(); }
    void set_DownEnable(bool) {}
    int SelBeginRow() { return data_->SelBeginRow(); }
    int SelEndRow() { return data_->SelEndRow(); }
    int GetExtraRowsMode() const { return data_->GetExtraRowsMode(); }
    bool UseSumRow() const { return data_->UseSumRow(); }
    void set_UseSumRow(bool on) { data_->set_UseSumRow(on); }
    int FooterRowCount() const { return data_->FooterRowCount(); }
    void setFooterRowCount(int count) { data_->setFooterRowCount(count); }
    TDBGridQvSumList* SumList() const { return data_->SumList(); }
    QString FormatFooterValue(int row, const TColumnQv* column) { return data_->FormatFooterValue(row, column); }
    // The footer cell's text as the sum row shows it.
    QString FooterText(int row, const TColumnQv* column);
    TQvDBGEvents* NavigateEvents() const { return data_->NavigateEvents(); }
    TBookmarkListQv* SelectedRows() const { return data_->SelectedRows(); }
    // Lays the rows out again (title row, row height, strip) and repaints.
    void LayoutRows() { ApplyLayout(); }

    // ---- What exporters and copies read --------------------------------------------
    // The shown columns in display order.
    std::vector<TColumnQv*> VisibleColumns() const;
    // A data cell's text as shown (view row, column index).
    QString ShownText(int row, int column) const;

    // ---- Display options ---------------------------------------------------------
    bool CurrencyDraw() const { return data_->CurrencyDraw(); }
    void setCurrencyDraw(bool on);
    bool CurrencyNeedPaintHead() const { return currencyNeedPaintHead_; }
    void setCurrencyNeedPaintHead(bool on);
    int CurDeciNumber() const { return cur_.deciNumber; }
    void setCurDeciNumber(int v) { setCur(cur_.deciNumber, v); }
    bool CurShowNegativeFont() const { return cur_.showNegativeFont; }
    void setCurShowNegativeFont(bool v) { setCur(cur_.showNegativeFont, v); }
    bool CurShowNegativeColor() const { return cur_.showNegativeColor; }
    void setCurShowNegativeColor(bool v) { setCur(cur_.showNegativeColor, v); }
    bool CurShowNegativeSign() const { return cur_.showNegativeSign; }
    void setCurShowNegativeSign(bool v) { setCur(cur_.showNegativeSign, v); }
    QColor CurDeciSeparatColor() const { return cur_.deciSeparatColor; }
    void setCurDeciSeparatColor(const QColor& v) { setCur(cur_.deciSeparatColor, v); }
    QString CurrencySymBol() const { return format_.CurrencySymBol; }
    // Columns that showed the old symbol take the new one; a blank symbol
    // clears every column's own symbol.
    void setCurrencySymBol(const QString& symbol);
    bool CurrencySymBolAlained() const { return cur_.symbolAligned; }
    void setCurrencySymBolAlained(bool v) { setCur(cur_.symbolAligned, v); }
    QColor CurGridLineColor() const { return cur_.gridLineColor; }
    void setCurGridLineColor(const QColor& v) { setCur(cur_.gridLineColor, v); }
    int CurGridLineWidth() const { return cur_.gridLineWidth; }
    void setCurGridLineWidth(int v) { setCur(cur_.gridLineWidth, v); }
    QColor CurKilobitColor() const { return cur_.kilobitColor; }
    void setCurKilobitColor(const QColor& v) { setCur(cur_.kilobitColor, v); }
    QColor CurNegativeColor() const { return cur_.negativeColor; }
    void setCurNegativeColor(const QColor& v) { setCur(cur_.negativeColor, v); }
    int CurTextLayout() const { return cur_.textLayout; }
    void setCurTextLayout(int v) { setCur(cur_.textLayout, v); }
    bool CurZeroEmpty() const { return cur_.zeroEmpty; }
    void setCurZeroEmpty(bool v) { setCur(cur_.zeroEmpty, v); }
    QFont CurrencyFont() const { return cur_.font; }
    // The negative font takes the new font too, keeping its own colour.
    void setCurrencyFont(const QFont& font);
    QFont CurNegativeFont() const { return cur_.negativeFont; }
    void setCurNegativeFont(const QFont& v) { setCur(cur_.negativeFont, v); }
    QColor CurNegativeFontColor() const { return cur_.negativeFontColor; }
    void setCurNegativeFontColor(const QColor& v) { setCur(cur_.negativeFontColor, v); }
    // The painter of money cells, and whether it holds the grid's present
    // settings (they are copied at the next money cell after a change).
    TQvCurrencyEdit* CurrencyPainter() const { return painter_.get(); }
    bool PainterSynced() const { return painterSynced_; }
    // Copies the grid's money settings into the painter when one changed.
    void ApplyCurrencySettings();

    bool HideZeros() const { return format_.HideZeros; }
    void set_HideZeros(bool on);
    bool RowColorFlag() const { return format_.RowColorFlag; }
    void setRowColorFlag(bool on);
    QColor RowOneColor() const { return format_.RowOneColor; }
    void setRowOneColor(const QColor& c);
    QColor RowTwoColor() const { return format_.RowTwoColor; }
    void setRowTwoColor(const QColor& c);
    QColor SelColColor() const { return format_.SelColColor; }
    void set_SelColColor(const QColor& c);
    // The column chosen through its title menu (-1: none); painted in _SelColColor.
    int SelectedColumn() const { return format_.SelectedColumn; }
    void setSelectedColumn(int column);
    bool ShowBmp() const { return showBmp_; }
    void setShowBmp(bool on);
    // The bitmap ShowBmp draws at (2, 2) of the top-left cell, and that cell.
    static QPixmap CornerBitmap();
    QWidget* CornerCell() const;
    bool ShowImage() const { return showImage_; }
    void setShowImage(bool on);
    bool DrawMemoText() const { return data_->DrawMemoText; }
    void setDrawMemoText(bool on);
    bool AutoSort() const { return autoSort_; }
    void setAutoSort(bool on);
    bool SortOnColumnClick() const { return sortOnColumnClick_; }
    void setSortOnColumnClick(bool on) { sortOnColumnClick_ = on; }
    // Stored only: form files set them, nothing reads them.
    bool FooterDisplayStyle = false;
    QColor FixGridlinecolor = QColor(128, 128, 128);
    QColor Gridlinecolor = QColor(128, 128, 128);
    bool UseMenu = true;
    bool AutoRestoreGrid = false;
    bool AllowMoveColumn = true;
    bool AutoSetFooterWhenRestore = true;
    QStringList SumFieldNotInclude;
    QStringList ProtectFieldList;

    // ---- The conventional grid part ---------------------------------------------
    QColor Color() const { return data_->Color; }
    void setColor(const QColor& c);
    QColor FixedColor() const { return fixedColor_; }
    void setFixedColor(const QColor& c);
    QColor FooterColor() const { return footerColor_; }
    void setFooterColor(const QColor& c);
    QFont TitleFont() const { return titleFont_; }
    void setTitleFont(const QFont& f);
    QFont FooterFont() const { return footerFont_; }
    void setFooterFont(const QFont& f);
    int TitleHeight() const { return titleHeight_; }
    void setTitleHeight(int h);
    int TitleLines() const { return titleLines_; }
    void setTitleLines(int n);
    int VTitleMargin() const { return vTitleMargin_; }
    void setVTitleMargin(int m);
    int RowHeight() const { return rowHeight_; }
    void setRowHeight(int h);
    int RowLines() const { return rowLines_; }
    void setRowLines(int n);
    bool RowSizingAllowed() const { return rowSizingAllowed_; }
    void setRowSizingAllowed(bool on);
    bool AutoFitColWidths() const { return autoFit_; }
    void setAutoFitColWidths(bool on);
    int MinAutoFitWidth() const { return minAutoFitWidth_; }
    void setMinAutoFitWidth(int w);
    int FrozenCols() const { return frozenCols_; }
    void setFrozenCols(int n);
    // The leading columns that stay at the left (with right-to-left reading at
    // the right) while the others scroll: the first FrozenCols shown columns
    // and the hidden ones among them. Nothing is frozen while they would fill
    // the view.
    int FrozenColumnCount() const;
    bool IsFrozenColumn(int column) const { return column >= 0 && column < FrozenColumnCount(); }
    // Width of the frozen band at the leading edge of the view (0: none).
    int FrozenWidth() const;
    // The band's place in the viewport, as high as given.
    QRect FrozenBand(int height) const;
    bool InFrozenBand(int x) const;
    // Where a column starts in the viewport: frozen columns at their place
    // before any scrolling, the others where they scrolled to.
    int ColumnViewportX(int column) const;
    // Where a column starts in the viewport before any scrolling.
    int UnscrolledX(int column) const;
    // Pictures for the titles; a title's ImageIndex picks one (-1: none).
    QList<QPixmap> TitleImages() const { return titleImages_; }
    void setTitleImages(const QList<QPixmap>& images);
    // The picture of a column's title, null when it has none.
    QPixmap TitleImage(const TColumnQv* column) const;
    bool Flat() const { return flat_; }
    void setFlat(bool on);
    bool ReadOnly() const { return data_->ReadOnly; }
    void setReadOnly(bool on);
    TGridOptions Options() const { return options_; }
    void setOptions(TGridOptions options);
    bool HasOption(TGridOption o) const { return (options_ & o) != 0; }
    TGridOptionsEh OptionsEh() const { return optionsEh_; }
    void setOptionsEh(TGridOptionsEh options);
    bool HasOptionEh(TDBGridQvOption o) const { return (optionsEh_ & o) != 0; }
    // Whether a cell of the given kind is drawn raised (dghFixed3D and the like).
    bool Cell3D(TDBGridQvOption kind) const { return HasOptionEh(kind) && !flat_; }

    // ---- Layout ------------------------------------------------------------------
    // Re-lays the grid: title tree and title row, row height, column widths,
    // the strip at the bottom.
    void ApplyLayout();
    // The height of a data row (text of "Wg" + 3, or RowHeight / RowLines) and
    // the row pitch with its grid line.
    int DefaultRowHeight() const { return defaultRowHeight_; }
    int RowPitch() const;
    // Rows taller than one line of text: word wrap in cells needs it.
    bool MultiLineRows() const { return multiLineRows_; }
    int TitleRowHeight() const { return titleRowHeight_; }
    // The title tree of the grouped titles and the leaf of each column.
    THeadTreeNode* TitleTree() const { return titleRoot_.get(); }
    const std::vector<THeadTreeNode*>& TitleLeaves() const { return leaves_; }
    // Height of the strip below the data (placeholder and footer rows).
    int StripHeight() const;
    TGridTitleHeader* TitleHeader() const { return titleHeader_; }
    TGridIndicatorHeader* IndicatorHeader() const { return indicator_; }
    TGridFooterStrip* FooterStrip() const { return strip_; }
    TDBGridQvDelegate* CellDelegate() const { return delegate_; }

    // Lines between data cells: silver, grey on a silver grid. (FixGridlinecolor
    // and Gridlinecolor are stored only.)
    QColor DataLineColor() const;
    // The colours of a highlighted cell (selected, current row): blends of its
    // own colour with the palette's highlight (focused) or shadow.
    QColor HighlightBackground(const QColor& own, bool current, bool focused) const;
    QColor HighlightTextColor(const QColor& ownText, bool current) const;

    // Where the grid's current record is shown in the view (-1: none, the
    // placeholder row is current).
    int CurrentViewRow();

    // ---- Keyboard, mouse and selection (dbgridqv_input.cpp) ---------------------------
    // Marks or unmarks one row (record number) in the selected rows.
    void SelectRow(int recNo, bool on);
    // Every row, or none.
    void SelectAll();
    void ClearSelection();
    // Shows the marked rows in the view.
    void ShowMarkedRows();
    // Fits a column to its title, its widest shown text and its footers.
    void OptimizeColumnWidth(int column);

    // ---- Incremental search and the find dialog (gridsearch.cpp) ------------------------
    // The time a typed search waits for the next character (milliseconds).
    static constexpr int IncSearchPause = 1500;
    bool InIncSearch() const { return incSearch_.active; }
    QString IncSearchText() const { return incSearch_.text; }
    // Starts a search without a time limit (Ctrl+F), or ends one.
    void StartIncSearch();
    void StopIncSearch();
    // Adds typed text to the search: the current row stays when its text in
    // the current column begins with it (ignoring letter case), else the
    // first row that does becomes current and the search text takes that
    // row's letters; without one nothing moves and the text stays as it was.
    // True when the text was taken.
    bool IncSearchType(const QString& typed);
    // The next or the previous row matching the search text.
    bool IncSearchNext(bool backward);
    // Ends a typed search once its pause has passed by the clock service
    // (the timer that repaints its end asks here).
    void CheckIncSearchPause();
    // Searches the grid's rows for a text, from the row after (or before) the
    // current one, wrapping round: in one column (-1: every shown column), the
    // whole cell text or a part of it, ignoring letter case. The row found
    // becomes current and its column too; false when none matches.
    struct TFindRequest {
        QString Text;
        int Column = -1;
        bool WholeField = false; // else a part of the cell
        bool FromStart = false;  // a part at the cell's start
        bool Backward = false;
    };
    bool FindText(const TFindRequest& request);
    // Opens the find dialog for this grid (what Ctrl+F opens with dghDialogFind).
    void ShowFindDialog();
    // The procedure that shows the find dialog; the grid library installs
    // its own, a program may install another.
    static std::function<void(TDBGridQv* grid)>& FindDialogProc();
    // What the grid runs on a title click while dghAutoSortMarking is on:
    // asked whether a column's title button is enabled (enabled starts true).
    std::function<void(TColumnQv* column, bool& enabled)> OnCheckButton;
    // Sorts the rows by the columns the title markers name, in marking order.
    void SortByMarkers();

    // ---- The filter row (gridfilterrow.cpp) ----------------------------------------
    // STFilter: Visible shows the row under the titles. Local is kept but
    // changes nothing: the grid's record set holds no query to run again, so
    // without an OnApplyFilter handler the filter is always applied in it.
    bool STFilterLocal = false;
    bool STFilterVisible() const { return stFilterVisible_; }
    void setSTFilterVisible(bool on);
    TGridFilterRow* FilterRow() const { return filterRow_; }
    // Every column's filter expression through the record set (AND between
    // columns); a value that does not fit its field throws EGridError and
    // changes no filter.
    void ApplyFilterRow();
    // Enter in the filter row: OnApplyFilter when connected (then the sums
    // are taken again), else ApplyFilterRow.
    void DoApplyFilter();
    // The column shown at x of a strip as wide as the grid (frozen columns
    // first), -1 when none.
    int StripColumnAt(const QWidget* strip, int x) const;

    // ---- Export, clipboard and the selection kinds (dbgridqvio.cpp) ------------------
    // The grid as its exports, imports and clipboard operations see it.
    TGridIo* Io() const;
    // "另存为": Excel, text or web page by the chosen filter.
    void SaveAs();
    // The record menu's "Execl 文件(&E)".
    void ExcelItemClick();
    // What the keys may do: copy and select-all for every grid; cut, paste and
    // delete only where they are allowed and the grid edits its own rows.
    TGridEditActions EditActions() const { return editActions_; }
    void setEditActions(TGridEditActions actions) { editActions_ = actions; }
    // Insert inserts a row, Down below the last row appends one, Ctrl+Delete
    // deletes, each where it is allowed here and the grid edits its rows.
    TGridAllowedOperations AllowedOperations() const { return allowedOperations_; }
    void setAllowedOperations(TGridAllowedOperations operations) { allowedOperations_ = operations; }
    bool EditsOwnRows() const;
    bool CanCopySelection() const;
    bool CanCut() const;
    bool CanPaste() const;
    bool CanDeleteSelection() const;
    void CopySelection();
    void CutSelection();
    void PasteClipboard();
    void DeleteSelection();
    // The selection: a rectangle of cells, whole columns or everything, else
    // the marked rows. Choosing one kind clears the others.
    TGridSelection Selection() const;
    // A rectangle of cells, whole columns or everything is selected.
    bool HasCellSelection() const { return cellSelection_.kind != gstNon; }
    // Visible-column positions and record numbers, in any order.
    void SelectCellRectangle(int left, int topRecNo, int right, int bottomRecNo);
    void SelectColumns(const std::vector<TColumnQv*>& columns);
    void SelectAllCells();
    // The rows were changed behind the grid's back: model, sums and view follow.
    void RowsChangedOutside();
    // Makes the column (column index) current.
    void SetCurrentColumn(int column) { moveToColumn(column); }

    // ---- Pop-up menus (dbgridqv_menus.cpp) -------------------------------------------
    QMenu* RecordMenu() const { return recordMenu_; }
    QMenu* ColumnMenu() const { return columnMenu_; }
    // The menu a right click shows now: the column menu after a title press,
    // the record menu after a data-row press.
    QMenu* PopupMenu() const { return popupMenu_; }
    // A record-menu or column-menu item by its caption (nullptr: none).
    QAction* MenuItem(const QString& caption) const;
    int MenuColumn() const { return format_.SelectedColumn; }
    void SetMenuColumn(int index);
    void UpdateColumnMenu(int column);
    void DisableRecordItems();
    void EnableRecordItems();
    bool DelMuVisible() const;
    void set_DelMuVisible(bool on);
    bool CopyMuVisible() const;
    void set_CopyMuVisible(bool on);
    bool MoveUpMuVisible() const;
    void set_MoveUpMuVisible(bool on);
    bool MoveDownMuVisible() const;
    void set_MoveDownMuVisible(bool on);
    bool OrderVisible() const { return MoveUpMuVisible() || MoveDownMuVisible(); }
    void set_OrderVisible(bool on);
    bool NavMuVisible() const;
    void set_NavMuVisible(bool on);
    // The text after the last "|" that is not the caption's last character.
    static QString TextAfterLastBar(const QString& caption);
    // The column-visibility dialog over the displayable columns.
    void ShowColumnDialog();
    // Lists the displayable columns in the dialog; applies its ticks.
    void FillColumnDialog(TDesignQv_frm& dialog) const;
    void ApplyColumnDialog(const TDesignQv_frm& dialog);

Q_SIGNALS:
    void OnDataScroll();
    void OnDelRecord();
    void OnCopyRecord();
    void OnMoveUp();
    void OnMoveDown();
    void OnFormatSave();
    // The grid's Excel export item; the export fills it.
    void OnExcelItem();
    void OnKeyDown(int key, Qt::KeyboardModifiers modifiers);
    void OnKeyUp(int key, Qt::KeyboardModifiers modifiers);
    void OnCellClick(TColumnQv* column);
    void OnTitleClick(TColumnQv* column);
    void OnDblClick();
    void OnXMLInitError(const QString& message);
    void OnNavigate(TQvEvent* item, const QString& pgmLabel, const QString& pgmName, const QString& pgmPara);
    void OnSortChanged(const QString& colName, TSortMarkerEh sortMark);
    // Enter in the filter row stored the edited column's expression; a
    // connected handler filters instead of the grid (ApplyFilterRow).
    void OnApplyFilter();
    // Before a data cell or footer cell is drawn (connect directly).
    void OnGetCellParams(TColumnQv* column, TColCellParamsQv& params);
    // After a data cell was drawn, to draw over it (connect directly).
    void OnDrawColumnCell(QPainter& painter, const QRect& rect, TColumnQv* column, bool selected);
    // With dghAutoSortMarking: a title button was clicked, and the sort
    // markers changed; a connected OnSortMarkingChanged sorts instead of the grid.
    void OnTitleBtnClick(TColumnQv* column);
    void OnSortMarkingChanged();
    void OnGetFooterParams(TColumnQv* column, int footerRow, TColCellParamsQv& params);

public:
    QModelIndex indexAt(const QPoint& point) const override;
    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void updateGeometries() override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void focusInEvent(QFocusEvent* event) override;
    // Leaving the grid posts a pending edit, or cancels an untouched new row
    // with dgCancelOnExit; a refused post takes the focus back.
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Runs the row drag the first move after a press started; the drag's
    // mime data names this grid as its source.
    virtual void execRowDrag(QDrag* drag);

private:
    struct CurrencyOptions {
        int deciNumber = 2;
        bool showNegativeFont = true;
        bool showNegativeColor = false;
        bool showNegativeSign = false;
        QColor deciSeparatColor = QColor(255, 0, 0);
        bool symbolAligned = false;
        QColor gridLineColor = QColor(192, 192, 192);
        int gridLineWidth = 1;
        QColor kilobitColor = QColor(0, 128, 0);
        QColor negativeColor = QColor(255, 0, 0);
        int textLayout = 1; // centred
        bool zeroEmpty = true;
        QFont font;
        QFont negativeFont;
        QColor fontColor = QColor(Qt::black);
        QColor negativeFontColor = QColor(255, 0, 0);
    };
    template <class T> void setCur(T& field, const T& value) {
        if (field == value) return;
        field = value;
        painterSynced_ = false;
        viewport()->update();
    }
    void onDataChanged();
    void onColumnsUpdated(TColumnQv* column);
    void onSectionResized(int logical, int oldSize, int newSize);
    void onSectionMoved(int logical, int oldVisual, int newVisual);
    void syncCurrentIndex();
    void applyColumnWidths();
    void fitColumnWidths();
    void placeStrip();
    void installCornerPainter();
    void repaintAll();
    // Keyboard and mouse.
    void installInput();
    bool handleKey(QKeyEvent* event);
    // Moves the current record without the data-scroll notification; Shift
    // with multi-select extends the marked rows from the anchor.
    void moveToRecord(int recNo, bool extend);
    void stepDown(bool extend);
    void stepUp(bool extend);
    void moveToColumn(int column);
    int stepColumn(int from, int direction) const;
    int visibleDataRows() const;
    void extendSelection(int recNo);
    void toggleCheckOnSelected(const QString& fieldName);
    void deleteFromGrid();
    bool editsRows(TGridAllowedOperations operation) const;
    // A new empty row: before the current one, or after the last.
    void addRow(bool before);
    // The new row the operator left untouched is current: moving away takes it back.
    bool onUntouchedNewRow() const;
    void dropNewRow();
    void showCellSelection();
    void copyFromAbove();
    bool openFilterEditor(int column);
    void leaveEditing();
    void extendCellRectangle(int toColumn, int toRecNo);
    // Runs a step that changes rows and lets the model follow, also on failure.
    void afterRowsChanged(const std::function<void()>& step);
    void titlePressed(int column, Qt::MouseButton button);
    void placeholderPressed();
    void leaveViewEmptyQuietly();
    // Menus.
    void buildMenus();
    void runMenuColumnItem(const std::function<void(TColumnQv*)>& action);

    std::unique_ptr<TDBGridQvData> data_;
    TGridCellFormat format_;
    TDBGridQvModel* model_ = nullptr;
    TDBGridQvDelegate* delegate_ = nullptr;
    TGridTitleHeader* titleHeader_ = nullptr;
    TGridIndicatorHeader* indicator_ = nullptr;
    TGridFooterStrip* strip_ = nullptr;
    TGridFilterRow* filterRow_ = nullptr;
    bool stFilterVisible_ = false;
    std::unique_ptr<TQvCurrencyEdit> painter_;
    bool painterSynced_ = false;
    CurrencyOptions cur_;
    bool currencyNeedPaintHead_ = false;
    bool showBmp_ = false;
    bool showImage_ = false;
    bool autoSort_ = true;
    bool sortOnColumnClick_ = true;

    QColor fixedColor_;
    QColor footerColor_ = QColor(Qt::white);
    QFont titleFont_;
    QFont footerFont_;
    int titleHeight_ = 0;
    int titleLines_ = 0;
    int vTitleMargin_ = 10;
    int rowHeight_ = 0;
    int rowLines_ = 0;
    bool rowSizingAllowed_ = false;
    bool autoFit_ = false;
    int minAutoFitWidth_ = 0;
    int frozenCols_ = 0;
    QList<QPixmap> titleImages_;
    bool flat_ = false;
    TGridOptions options_ = 0;
    TGridOptionsEh optionsEh_ = dghFixed3D | dghHighlightFocus | dghClearSelection | dghDialogFind;
    bool sortMarkingPending_ = false;
    bool searchMoving_ = false;
    struct IncSearch {
        bool active = false;
        bool timed = false;
        QString text;
        QDateTime last;
    } incSearch_;
    QTimer* incSearchTimer_ = nullptr;
    // Column sizing with a line (without dghTraceColSizing): the column and where the line stands.
    int sizingColumn_ = -1;
    int sizingX_ = 0;
    int sizingLeft_ = 0;
    bool searchKey(QKeyEvent* event);
    void sizingLinePressed(int column, int x);
    bool titleSizing(QObject* watched, QEvent* event);
    TGridEditActions editActions_ = geaCopyEh | geaSelectAllEh;
    TGridAllowedOperations allowedOperations_ = alopInsertEh | alopUpdateEh | alopDeleteEh | alopAppendEh;
    qv::Bookmark newRow_ = qv::NoBookmark;
    TGridSelection cellSelection_;
    int rectAnchorColumn_ = 0;
    int rectAnchorRecNo_ = 1;
    mutable std::unique_ptr<TGridIo> io_;

    std::unique_ptr<THeadTreeNode> titleRoot_;
    std::vector<THeadTreeNode*> leaves_;
    int defaultRowHeight_ = 0;
    int titleRowHeight_ = 0;
    bool multiLineRows_ = false;
    int layoutLock_ = 0;
    int syncing_ = 0;
    bool inGeometry_ = false;

    int anchorRecNo_ = 0;
    int pressedRecNo_ = 0;
    bool pendingDrag_ = false;
    // The pending drag began on an already marked row: a release without a
    // move settles the marks then.
    bool dragFromMarked_ = false;
    int wheelRest_ = 0;
    QMenu* recordMenu_ = nullptr;
    QMenu* columnMenu_ = nullptr;
    QMenu* popupMenu_ = nullptr;
};
