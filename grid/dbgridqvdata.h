// The list grid without its widget: the grid definition a window loads, the
// SQL composed from it, the rows the window hands in as record sets, the local
// sort and filter, the sums of the footer row, the navigate items, the empty
// placeholder row and the data-scroll notification. The grid widget TDBGridQv
// shows this state and forwards the operator's clicks to it.
#pragma once

#include "core/records/recordset.h"
#include "grid/bookmarklistqv.h"
#include "grid/columnqv.h"
#include "grid/sumlistqv.h"

#include <QColor>
#include <QDomDocument>
#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

class TDBGridQvData;

// A navigate item: a program the record menu's "导航" submenu offers.
class TQvEvent {
public:
    explicit TQvEvent(TDBGridQvData* grid = nullptr) : grid_(grid) {}
    QString PgmLabel;
    QString PgmName;
    QString PgmParam;
    // Whether the menu item is bound to this item (the entry named a program).
    bool Bound = false;
    TDBGridQvData* Grid() const { return grid_; }
    void Assign(const TQvEvent& other);
    // Raises the grid's OnNavigate with this item's texts.
    void Click();

private:
    TDBGridQvData* grid_;
};

// The grid's navigate items, in definition order over all loads.
class TQvDBGEvents {
public:
    explicit TQvDBGEvents(TDBGridQvData* grid) : grid_(grid) {}
    TQvEvent* Add();
    int Count() const { return int(items_.size()); }
    TQvEvent* Item(int index) const { return items_.at(std::size_t(index)).get(); }
    void Clear() { items_.clear(); }

private:
    TDBGridQvData* grid_;
    std::vector<std::unique_ptr<TQvEvent>> items_;
};

enum TInitRecordMode { irmNone = 0, irmClone = 1, irmCopy = 2 };

class TDBGridQvData : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool _UseEmptyRow READ UseEmptyRow WRITE set_UseEmptyRow)
    Q_PROPERTY(bool _UseSumRow READ UseSumRow WRITE set_UseSumRow)
    Q_PROPERTY(bool _AddAfterForceEmptyRow READ AddAfterForceEmptyRow WRITE set_AddAfterForceEmptyRow)
    Q_PROPERTY(bool _QueryAfterInit READ QueryAfterInit WRITE set_QueryAfterInit)
    Q_PROPERTY(bool _UseMultiTitle READ UseMultiTitle WRITE set_UseMultiTitle)
    Q_PROPERTY(bool _UpEnable READ UpEnable WRITE set_UpEnable)
    Q_PROPERTY(bool _DownEnable READ DownEnable WRITE set_DownEnable)
    Q_PROPERTY(int _SelBeginRow READ SelBeginRow)
    Q_PROPERTY(int _SelEndRow READ SelEndRow)
    Q_PROPERTY(bool CurrencyDraw READ CurrencyDraw WRITE setCurrencyDraw)
    Q_PROPERTY(int FooterRowCount READ FooterRowCount WRITE setFooterRowCount)
    Q_PROPERTY(int InitRecordMode READ InitRecordMode WRITE setInitRecordMode)

public:
    // The text of the failure when a data operation is handed no record set.
    static QString badRecordSetText();

    explicit TDBGridQvData(QObject* parent = nullptr);
    ~TDBGridQvData() override;

    // ---- Columns ----------------------------------------------------------
    TDBGridColumnsQv* Columns() { return &columns_; }
    const TDBGridColumnsQv* Columns() const { return &columns_; }
    // The grid's columns become copies of the given ones.
    void setColumns(const TDBGridColumnsQv& columns);
    // Index of the first column named name, ignoring case; -1 when none.
    int FindColumnIndex(const QString& name) const { return columns_.FindColumnIndex(name); }
    // Moves a column and its definition element (data-column positions).
    void ColumnMoved(int from, int to);

    // ---- Grid definition ----------------------------------------------------
    // Loads a definition held as a byte array; a bad one leaves the grid
    // without columns and raises OnXMLInitError, never an exception.
    void LoadGridDefinition(const QVariant& data);
    // Writes the layout into the loaded definition and returns it as bytes.
    void SaveGridDefinition(QVariant& data);
    QVariant SavedDefinition() const { return savedDefinition_; }
    QString SqlTemplate() const { return sqlTemplate_; }

    // ---- Query composition --------------------------------------------------
    void ClearConditions();
    void SetColumnParam(const QString& name, const QVariant& value);
    void SetBlurText(const QString& text) { blurText_ = text; }
    QString BlurText() const { return blurText_; }
    QString FixedWhere;
    void GetComposedSql(QString& sql) const { sql = ComposeSql(); }
    QString ComposeSql() const;
    QString BuildSortText() const;

    // ---- Record mode and data ----------------------------------------------
    int InitRecordMode() const { return recordMode_; }
    void setInitRecordMode(int mode) { recordMode_ = TInitRecordMode(mode); }

    // Copies the rows of a record set into the grid's fields. Into an empty
    // grid whose fields the record set has alike, a result nothing else holds
    // is taken over without copying: a caller does not change a record set
    // after handing it to a grid.
    void LoadRecordset(const QVariant& data);
    void AppendRecords(const QVariant& data);
    void UpdateRecord(const QVariant& data, int recNo = -1);
    void DeleteRecord(int recNo = -1);
    void AppendEmptyRecord();
    void MoveRecordUp();
    void MoveRecordDown();
    void NextRecord();
    void PriorRecord();
    void LastRecord();
    void MoveToLastRow() { LastRecord(); }
    void BeginAppend();
    void AppendRow() { BeginAppend(); }
    void PostRecord();
    void PostRow() { PostRecord(); }
    void GotoRecord(int n);
    void SetCurrentRecNo(int n);
    int GetCurrentRecNo() const;
    int GetRecNo() const { return GetCurrentRecNo(); }
    int GetRecordCount() const;
    bool IsDataActive() const;
    bool FieldExists(const QString& name) const;
    QVariant GetFieldValue(const QString& name);
    void SetFieldValue(const QString& name, const QVariant& value);
    void SetFieldValueByTitle(const QString& title, const QVariant& value);
    void SetValueByTitle(const QString& title, const QVariant& value) { SetFieldValueByTitle(title, value); }
    QVariant GetAllRecords() const;
    qv::RecordSetPtr GetRecordset() const { return internal_; }
    QVariant GetSelectedRecords();
    qv::RecordSetPtr GetCheckedRecords();
    QString GetFilter() const;
    void SetFilter(const QString& text);
    bool GetFiltered() const;
    void SetFiltered(bool on);
    void ClearData();
    void ResetData();
    void BindDataSource();
    // The rows the grid shows (nullptr while it has none). The object can be
    // replaced by loads and ClearData; DataChanged tells when.
    qv::RecordSet* DataSet() const { return bound_ ? internal_.get() : nullptr; }

    // ---- Lookup fields --------------------------------------------------------
    // Declares a lookup field of the grid's rows (see qv::LookupDef): the rows
    // held now and every record set loaded later have it, and a column shows
    // it by its name. Declared over a field of the grid definition, it takes
    // that field's place while the grid holds no rows; with rows it throws
    // EGridError. A record set handed in with a field of that name keeps its own.
    void AddLookupField(const QString& name, const qv::LookupDef& def);
    const std::vector<std::pair<QString, qv::LookupDef>>& LookupFields() const { return lookupFields_; }

    // ---- Local sort and check columns ---------------------------------------
    // Sorting by a field the rows do not have (SortByColumn, ApplyColumnSort)
    // throws EGridError "字段名 'x' 没有找到" (UnknownSortFieldText); a title
    // click on such a column does nothing, and a load keeps its rows unsorted
    // by that column.
    static QString UnknownSortFieldText(const QString& fieldName);
    virtual void ApplyColumnSort();
    void SortByColumn(TSortMarkerEh marker, const QString& name);
    // Sorts by the sort-marked columns in marking order (down descending, up
    // ascending); each column's OrderFlag follows its marker.
    void SortByMarkers();
    virtual void ClearSortFlags();
    // A click on the title of column `index`.
    void TitleBtnClick(int index);
    void CheckAll();
    void UncheckAll();
    // The first check column, or nullptr.
    TColumnQv* CheckColumn() const;

    // ---- Empty row, view state and the controls switch -----------------------
    bool UseEmptyRow() const { return useEmptyRow_; }
    void set_UseEmptyRow(bool on);
    int EmptyRowCount() const { return emptyRowCount_; }
    bool AddAfterForceEmptyRow() const { return addAfterForceEmptyRow_; }
    void set_AddAfterForceEmptyRow(bool on) { addAfterForceEmptyRow_ = on; }
    bool QueryAfterInit() const { return queryAfterInit_; }
    void set_QueryAfterInit(bool on) { queryAfterInit_ = on; }
    bool UseMultiTitle() const { return useMultiTitle_; }
    void set_UseMultiTitle(bool on);
    bool IsViewEmpty();
    void SetViewEmpty(bool on);
    // The flag as the grid shows it: without a placeholder row a stored flag
    // does not count while there are rows, as IsViewEmpty has it.
    bool ViewEmptyFlag() const;
    void SetControlsEnabled(bool on);
    bool ControlsEnabled() const { return controlsEnabled_; }
    void DoDataScroll();
    bool UpEnable();
    void set_UpEnable(bool) {}
    bool DownEnable();
    void set_DownEnable(bool) {}
    // The smallest and largest record number of the selected rows (-1 when
    // none); reading either leaves the last selected row current.
    int SelBeginRow();
    int SelEndRow();
    // 2 empty row and footer rows, 1 footer rows only, 0 empty row only, -1 neither.
    int GetExtraRowsMode() const;
    // Lays the rows out again; the widget answers RowsLayoutChanged.
    virtual void LayoutRows();

    // ---- Sum row and footers ------------------------------------------------
    bool UseSumRow() const { return useSumRow_; }
    void set_UseSumRow(bool on);
    int FooterRowCount() const { return footerRowCount_; }
    void setFooterRowCount(int count);
    TDBGridQvSumList* SumList() { return &sumList_; }
    // The text of the footer cell of `column` in footer row `row` (0-based).
    QString FormatFooterValue(int row, const TColumnQv* column);
    bool CurrencyDraw() const { return currencyDraw_; }
    void setCurrencyDraw(bool on);

    // ---- Navigate items and selection -----------------------------------------
    TQvDBGEvents* NavigateEvents() { return &navigate_; }
    bool NavigateMenuVisible() const { return navigateVisible_; }
    TBookmarkListQv* SelectedRows() { return &selected_; }

    // ---- Settings the columns follow -----------------------------------------
    bool ReadOnly = false;
    bool EditingAllowed = true;
    bool DrawMemoText = true;
    // Defaults of the columns' settings they have not set themselves.
    TDBGridQvColumnDefValuesQv ColumnDefValues;
    QColor Color = QColor(Qt::white);
    // The grid draws flat: the editor's buttons are narrower.
    bool Flat = false;
    virtual int DefaultColumnWidth(const TColumnQv& column) const;
    // The first and last view row (0-based) the grid's widget shows; without
    // a widget every row counts as shown.
    std::function<std::pair<int, int>()> RowsOnScreen;

Q_SIGNALS:
    // The current row or the empty-row state changed (only while the controls
    // are enabled).
    void OnDataScroll();
    void OnXMLInitError(const QString& message);
    void OnNavigate(TQvEvent* item, const QString& pgmLabel, const QString& pgmName, const QString& pgmPara);
    void OnSortChanged(const QString& colName, TSortMarkerEh sortMark);
    // The rows, their order, the current row or the record set object changed;
    // held back while the controls are disabled and sent once on enabling.
    void DataChanged();
    void RowsLayoutChanged();
    // The footer texts must be read again.
    void FootersChanged();
    // A column asked to be as wide as its contents (TColumnQv::FitWidthToData).
    void ColumnFitRequested(TColumnQv* column);

private:
    friend class TQvEvent;
    friend class TDBGridQv; // moves the cursor without the scroll notification
    friend class TBookmarkListQv;
    struct ControlsOff;
    struct SortOff;

    void readDefinition(const QDomDocument& doc);
    void buildCopyDataSet();
    void copyLoad(const qv::RecordSetPtr& source, qv::Bookmark* lastAppended);
    void cloneLoad(const QVariant& data);
    void setInternal(qv::RecordSetPtr rs);
    // Adds the declared lookup fields a record set lacks.
    void addLookupFields(qv::RecordSet& rs) const;
    // strict: a sorted column whose field the rows lack throws, else it is passed over.
    void applyColumnSort(bool strict);
    void dataChanged();
    void uncheckRow(qv::Bookmark row);
    void writeCheck(TColumnQv* column, qv::Bookmark row, bool checked);
    void copyRowInto(qv::RecordSet& target, qv::Bookmark sourceRow);
    void moveRecord(int delta);
    // Runs a cursor step on the rows, when there are any.
    void onRows(void (qv::RecordSet::*step)());
    void setAllChecks(bool checked);
    // Sorts by one column and makes the given record number current again.
    int selectionBound(bool lowest);
    void sortKeepingRecNo(TSortMarkerEh marker, const QString& name, int recNo);
    qv::RecordSetPtr requireRecordSet(const QVariant& data) const;

    TDBGridColumnsQv columns_;
    TDBGridQvSumList sumList_;
    TBookmarkListQv selected_;
    TQvDBGEvents navigate_;

    QDomDocument definition_;
    QByteArray definitionEncoding_;
    QString sqlTemplate_;
    QString blurText_;
    QVariant savedDefinition_;
    TInitRecordMode recordMode_ = irmCopy;

    qv::RecordSetPtr internal_;
    qv::RecordSetPtr second_;
    qv::FieldDefs fieldDefs_;
    std::vector<std::pair<QString, qv::LookupDef>> lookupFields_;
    bool bound_ = false;

    bool useEmptyRow_ = true;
    int emptyRowCount_ = 1;
    bool viewEmpty_ = true;
    bool controlsEnabled_ = true;
    bool pendingDataChange_ = false;
    bool addAfterForceEmptyRow_ = true;
    bool queryAfterInit_ = true;
    bool useMultiTitle_ = false;
    bool useSumRow_ = false;
    int footerRowCount_ = 0;
    bool currencyDraw_ = false;
    bool checkAll_ = false;
    bool navigateVisible_ = false;
};
