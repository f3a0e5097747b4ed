// The maintenance list window of a table (Tfrm_X_mtn): the table's rows in a
// definition-driven grid, add and modify through the table's add/edit dialog,
// delete of the selected rows, up and down in the display order, the combined
// query, print entries, Excel import and export, help and close. A window is
// its description (ListWindowDesc) on this template; what a table's window
// does differently is written in its own class.
//
// The list is a grid widget (TDBGridQv) in the window's frame; the window
// fills its data (TDBGridQvData) through the grid's composed SQL and the
// generic query, and reads the current row, the selection and the up/down
// state from it. The widget's events call OnGridScroll, OnGridDelete,
// OnGridKeyUp, OnGridDblClick, OnGridMoveUp, OnGridMoveDown and
// OnGridFormatSave.
#pragma once

#include "core/records/QvParameters.h"
#include "core/ui/QvForm.h"
#include "sysmgmt/refdata/entity/entity_ops.h"
#include "sysmgmt/refdata/entity/importrows.h"
#include "sysmgmt/refdata/maintenance/rowconflict.h"

#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

class QHBoxLayout;
class QPushButton;
class QVBoxLayout;
class TDBGridQv;
class TDBGridQvData;
class TQvDropButton;
class TQvEditDialog;
class TQvEdit;
class TQvImpExp;
class TGridIo;

namespace qv {
struct TableDesc;
}

// The facade calls a list window makes, each with the facade's outputs.
struct ListFacade {
    std::function<int(const QVariant& Env, const QVariant& Values, int&, QString&, QVariant&)> Insert;
    std::function<int(const QVariant& Env, int rid, const QVariant& Values, int&, QString&, QVariant&)> Update;
    std::function<int(const QVariant& Env, int rid, int&, QString&, QVariant&)> Delete;
    std::function<int(const QVariant& Env, int rid1, int rid2, int&, int&, int&, QString&, QVariant&)> ExchgOrdNo;
    std::function<int(const QVariant& Env, const QVariant& Values, int&, QString&, QVariant&)> LoadExcel;
};

// Whether a facade class's import is the engine's own (qv::EntityFacade::LoadExcel).
template <class Cio> constexpr bool importsThroughEngine() {
    if constexpr (requires { &Cio::LoadExcel; })
        return std::is_same_v<decltype(&Cio::LoadExcel), decltype(&qv::EntityFacade::LoadExcel)>;
    else
        return false;
}

// The calls of a table's facade class (Tcio_X), made on one facade the window
// keeps; a call the facade does not offer stays empty (its button is not offered).
template <class Cio> ListFacade listFacadeOf(const QString& server) {
    auto cio = std::make_shared<Cio>(server);
    ListFacade f;
    if constexpr (requires(Cio& c, const QVariant& v, int& i, QString& m, QVariant& r) { c.Insert(v, v, i, m, r); })
        f.Insert = [cio](const QVariant& e, const QVariant& v, int& c, QString& m, QVariant& r) {
            return cio->Insert(e, v, c, m, r);
        };
    if constexpr (requires(Cio& c, const QVariant& v, int& i, QString& m, QVariant& r) {
                      c.Update(v, i, v, i, m, r);
                  })
        f.Update = [cio](const QVariant& e, int rid, const QVariant& v, int& c, QString& m, QVariant& r) {
            return cio->Update(e, rid, v, c, m, r);
        };
    if constexpr (requires(Cio& c, const QVariant& v, int& i, QString& m, QVariant& r) { c.Delete(v, i, i, m, r); })
        f.Delete = [cio](const QVariant& e, int rid, int& c, QString& m, QVariant& r) {
            return cio->Delete(e, rid, c, m, r);
        };
    if constexpr (requires(Cio& c, const QVariant& v, int& i, QString& m, QVariant& r) {
                      c.ExchgOrdNo(v, i, i, i, i, i, m, r);
                  })
        f.ExchgOrdNo = [cio](const QVariant& e, int a, int b, int& o1, int& o2, int& c, QString& m, QVariant& r) {
            return cio->ExchgOrdNo(e, a, b, o1, o2, c, m, r);
        };
    // A table that is never imported has no LoadExcel.
    if constexpr (requires(Cio& c, const QVariant& v, int& i, QString& m, QVariant& r) { c.LoadExcel(v, v, i, m, r); })
        f.LoadExcel = [cio](const QVariant& e, const QVariant& v, int& c, QString& m, QVariant& r) {
            return cio->LoadExcel(e, v, c, m, r);
        };
    // The engine's own import names its table, so that it is written a batch
    // at a time.
    if constexpr (importsThroughEngine<Cio>()) f.LoadExcel = qv::TableImport{&cio->table(), f.LoadExcel};
    return f;
}

// The settings every list of a maintenance window or a selection dialog
// shares: whole-row selection (several rows when multiSelect), cream
// alternate rows, the record menu without order, copy, move and navigation
// items, amounts with "￥" and 2 decimals, negatives in red, zero empty.
void SetUpListGrid(TDBGridQv* grid, bool multiSelect);

// The up and down move of a list's current row: `exchange` swaps the orders
// of the row and its neighbour, told the orders the list shows for them (the
// exchange is refused when the rows no longer hold them, see
// EntityBfo::ExchgOrdNo); done, the rows take the orders they now hold and
// swap places. The exchange's result.
int ExchangeListRows(TDBGridQvData* grid, const QString& ridField, const QString& orderField, bool up,
                     const std::function<int(int rid1, int rid2, int& order1, int& order2)>& exchange);

using QueryDialogEntry =
    std::function<int(const QVariant& Env, const QVariant& Caption, const QVariant& Values, QVariant& Result)>;

// The buttons a list window offers.
enum ListButton : unsigned {
    lbInsert = 1u << 0,
    lbDelete = 1u << 1,
    lbUpdate = 1u << 2,
    lbUp = 1u << 3,
    lbDown = 1u << 4,
    lbQuery = 1u << 5,
    lbPrint = 1u << 6,
    lbExcel = 1u << 7,
    lbHelp = 1u << 8,
    lbExit = 1u << 9,
    lbAll = (1u << 10) - 1,
};

// The record-menu items a list window offers besides the grid's own.
enum ListRecordMenu : unsigned {
    rmDelete = 1u << 0, // "删除(&D)": the window's delete
    rmOrder = 1u << 1,  // "上移(&U)" and "下移(&D)": the window's moves
};

struct ListWindowDesc {
    QString JobName;                // "frm_ht_company_mtn": help page and default grid file
    const qv::TableDesc* Table = nullptr;
    QString CaptionSuffix;          // "[单位设置(客户/供应商)]" after the button's caption
    QString GridFile;               // empty: "Console\RunTimeData\grid\grd_<table>_mtn.txt"
    std::function<TQvEditDialog*(QWidget* owner)> MakeDialog;
    std::function<ListFacade(const QString& server)> MakeFacade;
    QueryDialogEntry Query;
    unsigned Buttons = lbAll;
    // The record menu's delete and move items (ListRecordMenu); none by default.
    unsigned RecordMenu = 0;
    // The print button's entries, their values counted from 0.
    QStringList PrintEntries{QStringLiteral("一览表"), QStringLiteral("档案卡")};
    QString ImportTitle;
    // Hidden columns that 导出 writes and 导入 reads besides the shown ones:
    // what the import needs to find a row again and to check it (a fee's
    // position, contract and link), so that an exported list imports onto
    // its own rows. The list itself keeps them hidden.
    QStringList ExcelKeyColumns;
    // Whether the navigation bag's entries become conditions at every refresh.
    bool FixedAtRefresh = true;
    // A window opened for one row of another table (a contract): the column
    // that the navigation bag's JobCode (that row's rid as text, empty for
    // all rows) is a condition on. The first query then runs after the
    // window has shown, and only when the grid definition asks for it; a
    // list it leaves empty opens the add dialog at once, this column preset
    // to JobCode. The navigation bag is then never a condition of a refresh.
    // The query on showing (QueryOnShow) still runs first unless turned off.
    QString JobCodeColumn;
    // Whether showing the window runs a query of its own (before AfterShow's).
    bool QueryOnShow = true;
    // Completes the bag of an insert after the fields were read into it.
    std::function<void(TQvParameters& bag)> CompleteInsertBag;
    // A condition every query of the list keeps (joined to the others by AND).
    QString FixedWhere;
    // The import asks its question also for an empty list, and its closing
    // reload lists the whole list, whatever query listed it before.
    bool ImportAsksWhenEmpty = false;
    bool ImportReloadsAll = false;
    // The label of the search strip under the buttons, whose text narrows the
    // loaded rows as it is typed; empty: no strip.
    QString SearchLabel;

    // The grid name of a column: "<table>_" + column.
    QString GridName(const QString& column) const;
    // The template of a print entry in the file store:
    // "Console\RunTimeData\Report\" + the table's caption + the entry + ".rept".
    QString PrintTemplate(int entry) const;
    QString GridFileName() const;
};

class TQvListWindow : public TQvForm {
    Q_OBJECT
public:
    TQvListWindow(QWidget* owner, ListWindowDesc desc);
    ~TQvListWindow() override;

    void Init() override;
    void AfterShow() override;
    void GetRetParamstr(QVariant& Data) override;

    const ListWindowDesc& Desc() const { return desc_; }
    // The grid's data, and the widget that shows it.
    TDBGridQvData* Grid() const { return grid_; }
    TDBGridQv* GridWidget() const { return gridWidget_; }
    TQvEditDialog* Dialog() const { return dialog_; }
    QPushButton* Button(ListButton which) const;
    TQvDropButton* PrintButton() const { return btnPrint_; }
    TQvDropButton* ExcelButton() const { return btnExcel_; }
    TQvEdit* SearchEdit() const { return edtFilter_; }
    // The import component (LoadExcel): its import window and the export;
    // made at its first use, so that opening the window does not pay for it.
    TQvImpExp* LoadExcel();

    // ---- the window's operations ----
    void RefreshGrid();
    void grd_SetEdit();
    virtual void grd_SetButtonState();
    int grd_SetRID();
    void btn_insertClick(QObject* Sender);
    virtual void btn_updateClick(QObject* Sender);
    void btn_deleteClick(QObject* Sender);
    void btn_upClick(QObject* Sender);
    void btn_downClick(QObject* Sender);
    void btn_queryClick(QObject* Sender);
    void btn_helpClick(QObject* Sender);
    void btn_print_OnDropDown(int Value);
    // 0 "导入": the import window over the list's columns; 1 "导出": the list
    // through the grid's save-as.
    void btn_Excel_OnDropDown(int Value);
    // The import window's 导入: its staged rows through ImportRows.
    void LoadExcelImport();
    // 1 after a confirmed combined query (its answer is the grid's conditions), 2 cancelled.
    int SetBlurFieldsToGridMacro();
    // Writes the import list's rows, one facade call each; rows written leave
    // the list, the first that fails stays first in it. True when all went in.
    bool ImportRows(qv::RecordSet& rows, const std::function<void(int Total, int Current)>& progress = {});
    bool AfterHotkeyPress(QObject* Sender);
    // The search strip's filter over the loaded rows: every shown text column
    // the definition reads from the database, like '%text%', joined by OR;
    // empty for an empty text.
    QString BuildFilterText(const QString& text) const;
    // The columns the search text is looked for in: the visible text columns
    // that the definition reads from a field.
    QStringList SearchColumns() const;
    void edt_filterChange();
    void SetFocusToFirstEdit(QObject* Sender = nullptr);

    // ---- what the grid widget's events call ----
    void OnGridScroll();
    void OnGridDelete();
    void OnGridKeyUp(int Key);
    virtual void OnGridDblClick();
    void OnGridMoveUp();
    void OnGridMoveDown();
    void OnGridFormatSave();

    int NewRid = 0;
    int CurRid = 0;
    int LastResult = 0;
    int ErrCode = 0;
    QString ErrMsg;
    QVariant Result;
    TQvParameters EnvParams;
    TQvParameters FixedParams;
    TQvParameters BloParams;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    // The window sees F3, Esc and F1 before the grid and the search strip do.
    bool eventFilter(QObject* watched, QEvent* e) override;
    // Where a table's own buttons go (after 查询 … 退出 are placed).
    QHBoxLayout* ButtonBar() const { return buttonBar_; }
    QVBoxLayout* FrameLayout() const { return frameLayout_; }
    // Whether the delete loop may delete the current row; a table that keeps
    // some rows says why for the row and the loop goes on with the next.
    virtual bool MayDeleteRow() { return true; }
    // Whether the row the facade's delete answered with 1 is gone (Result is
    // the operation's); a table whose delete may keep the row says why, and
    // the loop stops there with the row listed.
    virtual bool DeletedRowGone() { return true; }
    // How the list answers a write refused because its row changed or went.
    RowConflictReaction& RowConflicts() { return *conflicts_; }

public:
    // The dialog's 确认 while adding or modifying.
    virtual void DoInsert(QObject* Sender);
    virtual void DoUpdate(QObject* Sender);

private:
    void showDialog(QObject* Sender, void (TQvListWindow::*ok)(QObject*));
    // The current row read again from the database into the list, and the
    // dialog filled from it; false when the read failed or the row is gone
    // (then it is said so and the row leaves the list).
    bool refreshCurrentRow();
    void exchange(bool up);
    // The written row fetched again through the grid's own SQL.
    bool fetchRow(const QVariant& rid, QVariant& rows);
    QPushButton* addButton(ListButton which, const QString& caption, const QString& hint);
    void applyFixedWhere();
    // The dialog's field of JobCodeColumn := the row the window was opened
    // for (nothing for a window of every row).
    void presetJobCode();
    // The import list's columns: the list's, with its Excel key columns shown.
    void setExcelColumns();
    // The conditions the window set since the last clear, kept so that
    // fetching one written row does not take the list's query away.
    void clearConditions();
    void setCondition(const QString& column, const QVariant& value);
    void restoreConditions();
    QList<QPair<QString, QVariant>> conditions_;

    ListWindowDesc desc_;
    TDBGridQv* gridWidget_ = nullptr;
    TDBGridQvData* grid_ = nullptr; // gridWidget_->Data()
    std::optional<RowConflictReaction> conflicts_;
    TQvEditDialog* dialog_ = nullptr;
    ListFacade facade_;
    QHBoxLayout* buttonBar_ = nullptr;
    QVBoxLayout* frameLayout_ = nullptr;
    QWidget* pnlChild_ = nullptr;
    QList<QPair<ListButton, QPushButton*>> buttons_;
    TQvDropButton* btnPrint_ = nullptr;
    TQvDropButton* btnExcel_ = nullptr;
    TQvEdit* edtFilter_ = nullptr;
    TQvImpExp* loadExcel_ = nullptr;
    // What the exports read the list through.
    bool deleting_ = false;
    bool shownBefore_ = false;
};
