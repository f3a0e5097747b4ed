/*
 * Runs the list window of one reference table: a button bar, an optional search strip, and a data
 * grid whose current row feeds the one add/edit dialog. The descriptor decides which buttons exist
 * and supplies the dialog and facade factories, the print templates, the grid layout file and the
 * query behaviour. Init must run before use, because it builds the dialog and the facade from the
 * global and navigation bags and loads the saved grid layout. Each add, change, delete or reorder
 * calls the facade, then rereads the written row through the grid's own composed SQL and patches
 * the grid. Query conditions are mirrored in conditions_, so a single-row fetch can replace them
 * and put them back.
 */
#include "sysmgmt/refdata/maintenance/listwindow.h"

#include "controls/QvPublishedEdits.h"
#include "controls/xSPbPrc.h"
#include "core/files/ufo_QvDbGrid.h"
#include "core/files/ufo_public.h"
#include "core/records/recordset.h"
#include "core/sql/operation.h"
#include "core/utl_public.h"
#include "grid/dbgridqv.h"
#include "grid/gridio.h"
#include "grid/import/DBImport.h"
#include "grid/import/QvImpExp.h"
#include "report/report_gridprint.h"
#include "sysmgmt/refdata/entity/entity.h"
#include "sysmgmt/refdata/entity/importrows.h"
#include "sysmgmt/refdata/maintenance/editdialog.h"
#include "sysmgmt/refdata/maintenance/listwindow_bar.h"

#include <QApplication>
#include <QBuffer>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <bit>

namespace {
const QString kQueryCaption = QStringLiteral("请输入组合查询字段");
// Column names that GridName joins to the table name; every grid access to the key and the order
// goes through them.
const QString kRid = QStringLiteral("rid");
const QString kOrderno = QStringLiteral("orderno");
} // namespace

// e.g. table "emp" and column "rid" give the grid field "emp_rid".
QString ListWindowDesc::GridName(const QString& column) const {
    return Table->table + QLatin1Char('_') + column;
}

// Path = folder + table caption + entry text + ".rept". For an entry index out of range,
// QList::value gives an empty text, so the path ends in caption + ".rept".
QString ListWindowDesc::PrintTemplate(int entry) const {
    return QStringLiteral("Console\\RunTimeData\\Report\\") + Table->caption + PrintEntries.value(entry) +
           QStringLiteral(".rept");
}

// An explicit GridFile wins; otherwise the path is built from the table name.
QString ListWindowDesc::GridFileName() const {
    if (!GridFile.isEmpty()) return GridFile;
    return QStringLiteral("Console\\RunTimeData\\grid\\grd_") + Table->table + QStringLiteral("_mtn.txt");
}

// Builds the layout from top to bottom: button bar, hidden navigation band, optional search strip,
// then the grid, which takes the rest of the height. Buttons exist only for the flags in
// desc_.Buttons and appear in the order of these calls. The dialog and the facade are not made
// here; Init makes them.
TQvListWindow::TQvListWindow(QWidget* owner, ListWindowDesc desc)
    : TQvForm(owner), desc_(std::move(desc)) {
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    auto* pnlButton = new QWidget(this);
    pnlButton->setObjectName(QStringLiteral("pnl_button"));
    buttonBar_ = new QHBoxLayout(pnlButton);
    buttonBar_->setContentsMargins(4, 3, 4, 3);
    buttonBar_->setSpacing(2);
    addButton(lbInsert, QStringLiteral("增加"), QStringLiteral("增加记录"));
    addButton(lbDelete, QStringLiteral("删除"), QStringLiteral("删除记录"));
    addButton(lbUpdate, QStringLiteral("修改"), QStringLiteral("修改记录"));
    if (QPushButton* up = addButton(lbUp, QStringLiteral("↑"), QStringLiteral("上移当前选中记录"))) up->setFixedWidth(32);
    if (QPushButton* down = addButton(lbDown, QStringLiteral("↓"), QStringLiteral("下移当前选中记录")))
        down->setFixedWidth(32);
    addButton(lbQuery, QStringLiteral("查询"), QStringLiteral("按F3查询"));
    // Print and Excel are drop-down buttons kept outside buttons_, so Button() never returns them;
    // Init adds their entries.
    if (desc_.Buttons & lbPrint) {
        btnPrint_ = qv::listbar::makeDropButton(buttonBar_, QStringLiteral("btn_print"), QStringLiteral("打印"),
                                                QStringLiteral("可以选择档案卡或一览表进行打印"),
                                                [this](int value) { btn_print_OnDropDown(value); });
    }
    if (desc_.Buttons & lbExcel) {
        btnExcel_ = qv::listbar::makeDropButton(buttonBar_, QStringLiteral("btn_Excel"), QStringLiteral("Excel"),
                                                QStringLiteral("Excel导入导出"),
                                                [this](int value) { btn_Excel_OnDropDown(value); });
    }
    addButton(lbHelp, QStringLiteral("帮助"), QStringLiteral("查看帮助(F1)"));
    addButton(lbExit, QStringLiteral("退出"), QStringLiteral("按ESC退出"));
    buttonBar_->addStretch(1);
    top->addWidget(pnlButton);
    // The hidden navigation band: its panel follows whether a row is current.
    auto* pnlNav = new QWidget(this);
    pnlNav->setObjectName(QStringLiteral("pnl_nav"));
    pnlNav->hide();
    pnlChild_ = new QWidget(pnlNav);
    pnlChild_->setObjectName(QStringLiteral("pnl_child"));
    if (!desc_.SearchLabel.isEmpty()) {
        // The edit's caption sits at its left, in the margin kept for it.
        auto* pnlSearch = new QWidget(this);
        pnlSearch->setObjectName(QStringLiteral("pnl_search"));
        auto* strip = new QHBoxLayout(pnlSearch);
        edtFilter_ = new TQvEdit(pnlSearch);
        edtFilter_->setObjectName(QStringLiteral("edt_filter"));
        edtFilter_->set_EditLabelCaption(desc_.SearchLabel);
        edtFilter_->setMinimumWidth(240);
        // Left margin = the caption's text width + 12 px, e.g. a caption 60 px wide gives a 72 px
        // margin.
        strip->setContentsMargins(edtFilter_->fontMetrics().horizontalAdvance(desc_.SearchLabel) + 12, 3, 4, 3);
        strip->addWidget(edtFilter_);
        strip->addStretch(1);
        top->addWidget(pnlSearch);
        connect(edtFilter_, &QLineEdit::textChanged, this, &TQvListWindow::edt_filterChange);
        // The filter edit and, below, the grid get this window as their event filter, so F3, Esc
        // and F1 reach the window's handlers while they have the focus.
        edtFilter_->installEventFilter(this);
    }
    auto* pnlFrm = new QWidget(this);
    pnlFrm->setObjectName(QStringLiteral("pnl_frm"));
    frameLayout_ = new QVBoxLayout(pnlFrm);
    frameLayout_->setContentsMargins(0, 0, 0, 0);
    gridWidget_ = new TDBGridQv(pnlFrm);
    gridWidget_->setObjectName(QStringLiteral("grd_") + desc_.Table->table);
    grid_ = gridWidget_->Data();
    // The conflict helper gets the grid and two actions: one refills the dialog and the buttons
    // from the current row, the other requeries the whole list.
    conflicts_.emplace(
        grid_,
        [this] {
            grd_SetEdit();
            grd_SetButtonState();
        },
        [this] { RefreshGrid(); });
    frameLayout_->addWidget(gridWidget_, 1);
    top->addWidget(pnlFrm, 1);

    resize(800, 500);
    SetUpListGrid(gridWidget_, true);
    gridWidget_->set_DelMuVisible(desc_.RecordMenu & rmDelete);
    gridWidget_->set_OrderVisible(desc_.RecordMenu & rmOrder);
    grid_->set_UseEmptyRow(true);
    grid_->set_AddAfterForceEmptyRow(true);
    // With QueryAfterInit on, AfterShow runs its query; it returns early when this flag is off.
    grid_->set_QueryAfterInit(true);
    grid_->set_UseSumRow(false);
    grid_->set_UseMultiTitle(false);
    gridWidget_->installEventFilter(this);
    connect(gridWidget_, &TDBGridQv::OnDataScroll, this, &TQvListWindow::OnGridScroll);
    connect(gridWidget_, &TDBGridQv::OnDelRecord, this, &TQvListWindow::OnGridDelete);
    connect(gridWidget_, &TDBGridQv::OnKeyUp, this, [this](int key, Qt::KeyboardModifiers) { OnGridKeyUp(key); });
    connect(gridWidget_, &TDBGridQv::OnDblClick, this, &TQvListWindow::OnGridDblClick);
    connect(gridWidget_, &TDBGridQv::OnMoveUp, this, &TQvListWindow::OnGridMoveUp);
    connect(gridWidget_, &TDBGridQv::OnMoveDown, this, &TQvListWindow::OnGridMoveDown);
    connect(gridWidget_, &TDBGridQv::OnFormatSave, this, &TQvListWindow::OnGridFormatSave);

    // Connects a bar button so that its handler receives the button as Sender, which lets
    // showDialog read its caption and AfterHotkeyPress check it; flags without a button are
    // skipped.
    auto click = [this](ListButton which, void (TQvListWindow::*handler)(QObject*)) {
        if (QPushButton* b = Button(which))
            connect(b, &QPushButton::clicked, this, [this, b, handler] { (this->*handler)(b); });
    };
    click(lbInsert, &TQvListWindow::btn_insertClick);
    click(lbUpdate, &TQvListWindow::btn_updateClick);
    click(lbDelete, &TQvListWindow::btn_deleteClick);
    click(lbUp, &TQvListWindow::btn_upClick);
    click(lbDown, &TQvListWindow::btn_downClick);
    click(lbQuery, &TQvListWindow::btn_queryClick);
    click(lbHelp, &TQvListWindow::btn_helpClick);
    if (QPushButton* exit = Button(lbExit)) connect(exit, &QPushButton::clicked, this, &QWidget::close);
}

TQvListWindow::~TQvListWindow() = default;

// Shared list look: rows are selected whole, multi-select is optional, rows alternate in colour,
// and amounts show 2 decimals with ￥, with negatives in the negative font and no sign, and zero
// shown empty.
void SetUpListGrid(TDBGridQv* grid, bool multiSelect) {
    grid->setOptions(dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines | dgRowSelect |
                     dgAlwaysShowSelection | (multiSelect ? dgMultiSelect : 0u));
    grid->UseMenu = true;
    grid->set_OrderVisible(false);
    grid->set_CopyMuVisible(false);
    grid->set_NavMuVisible(false);
    grid->setRowColorFlag(true);
    grid->setRowTwoColor(QColor(255, 251, 240));
    grid->Gridlinecolor = QColor(128, 128, 128);
    grid->setCurDeciNumber(2);
    grid->setCurrencySymBol(QStringLiteral("￥"));
    grid->setCurShowNegativeFont(true);
    grid->setCurShowNegativeSign(false);
    grid->setCurZeroEmpty(true);
}

// Returns null and creates nothing when the descriptor lacks the flag, so each caller tests the
// result.
QPushButton* TQvListWindow::addButton(ListButton which, const QString& caption, const QString& hint) {
    if (!(desc_.Buttons & which)) return nullptr;
    auto* b = new QPushButton(caption, buttonBar_->parentWidget());
    static const char* names[] = {"btn_insert", "btn_delete", "btn_update", "btn_up",   "btn_down",
                                  "btn_query",  "btn_print",  "btn_Excel",  "btn_help", "btn_exit"};
    // The position of the flag's lowest set bit picks the name, e.g. a flag of 4 (bit 2) gives
    // "btn_update", so the ListButton flags must be single bits in the order of this table.
    b->setObjectName(QString::fromLatin1(names[std::countr_zero(unsigned(which))]));
    b->setToolTip(hint);
    b->setAutoDefault(false);
    buttonBar_->addWidget(b);
    buttons_.append({which, b});
    return b;
}

// Linear search of the bar buttons made by addButton; null for a flag the descriptor left out.
QPushButton* TQvListWindow::Button(ListButton which) const {
    for (const auto& [w, b] : buttons_)
        if (w == which) return b;
    return nullptr;
}

// Order matters: the dialog needs its bags and helpers before InitFields, and the facade takes its
// server from the global bag, so SetData runs before MakeFacade.
void TQvListWindow::Init() {
    QApplication::processEvents();
    dialog_ = desc_.MakeDialog(this);
    dialog_->SetGlobalParams(GlobalParamstr);
    dialog_->SetFixedParams(NavParamstr);
    dialog_->CreateHelpers();
    EnvParams.SetData(GlobalParamstr);
    FixedParams.SetData(NavParamstr);
    facade_ = desc_.MakeFacade(EnvParams.GetParam(QStringLiteral("Server")).toString());
    // GetRetParamstr reports 0 until an add succeeds.
    NewRid = 0;
    dialog_->InitFields();
    if (btnPrint_) {
        for (int i = 0; i < desc_.PrintEntries.size(); ++i)
            qv::listbar::addEntry(btnPrint_, desc_.PrintEntries.at(i), i);
    }
    if (btnExcel_) {
        // The values 0 and 1 are the ones btn_Excel_OnDropDown tests for import and export.
        qv::listbar::addEntry(btnExcel_, QStringLiteral("导入"), 0);
        qv::listbar::addEntry(btnExcel_, QStringLiteral("导出"), 1);
    }
    QVariant data;
    // When the layout file cannot be loaded, the grid keeps the columns it already has.
    if (LoadServerFile(GlobalParamstr, desc_.GridFileName(), data)) grid_->LoadGridDefinition(data);
    grd_SetButtonState();
}

void TQvListWindow::showEvent(QShowEvent* e) {
    TQvForm::showEvent(e);
    // Shows that come from the window system are skipped, and without QueryOnShow the first query
    // is left to AfterShow or the operator.
    if (e->spontaneous() || !desc_.QueryOnShow || shownBefore_) return;
    // Only the first showing queries: a work-area window restored from its
    // minimized state is shown again, and it keeps what it lists (its
    // contract, the operator's query).
    shownBefore_ = true;
    clearConditions();
    RefreshGrid();
}

void TQvListWindow::AfterShow() {
    TQvForm::AfterShow();
    // Only windows with a job code column go on. Their conditions become the fixed filter plus the
    // navigation bag's JobCode; when the list then holds no row, the add dialog opens at once with
    // the code preset.
    if (desc_.JobCodeColumn.isEmpty()) return;
    QApplication::processEvents();
    clearConditions();
    const QString job = FixedParams.GetParam(QStringLiteral("JobCode")).toString();
    if (!job.isEmpty()) setCondition(desc_.JobCodeColumn, job);
    if (!grid_->QueryAfterInit()) return;
    RefreshGrid();
    if (grid_->GetRecordCount() != 0) return;
    // A row with nothing listed yet gets its first line at once.
    presetJobCode();
    if (QPushButton* insert = Button(lbInsert)) insert->click();
}

// Writes JobCode, converted by toInt, into the dialog's field for the job code column; a code that
// is not numeric gives 0. Does nothing without the column, a code or that field.
void TQvListWindow::presetJobCode() {
    if (desc_.JobCodeColumn.isEmpty()) return;
    const QString job = FixedParams.GetParam(QStringLiteral("JobCode")).toString();
    if (job.isEmpty()) return;
    if (const qv::FormField* field = dialog_->Field(desc_.JobCodeColumn)) {
        field->Reset();
        field->SetValue(job.toInt());
    }
}

// Called after each ClearConditions in this file, so the descriptor's fixed filter is set again
// every time.
void TQvListWindow::applyFixedWhere() {
    grid_->FixedWhere = desc_.FixedWhere;
}

// FixedAtRefresh adds each navigation parameter as a condition on every refresh, but only for
// windows without a job code column, which set theirs in AfterShow. When the query fails, the grid
// keeps its old rows and the dialog is not refilled.
void TQvListWindow::RefreshGrid() {
    if (desc_.FixedAtRefresh && desc_.JobCodeColumn.isEmpty())
        for (int i = 0; i < FixedParams.Count(); ++i)
            setCondition(FixedParams.ParamNames(i), FixedParams.ParamValues(i));
    QString sql;
    grid_->GetComposedSql(sql);
    QVariant rows;
    if (!RunGridQuery(GlobalParamstr, sql, rows)) return;
    grid_->ClearData();
    grid_->LoadRecordset(rows);
    grid_->SetViewEmpty(true);
    grd_SetEdit();
    gridWidget_->setFocus(Qt::OtherFocusReason);
    grd_SetButtonState();
}

// Nothing before Init makes the dialog. Otherwise the fields follow the grid's current row through
// RowValue, or are reset when no row is current.
void TQvListWindow::grd_SetEdit() {
    if (!dialog_) return;
    if (grid_->IsViewEmpty()) {
        dialog_->RowToFields({});
        // Emptied fields would leave an add without the row the window is
        // for, once its list holds rows (the list's first add has it).
        presetJobCode();
        return;
    }
    dialog_->RowToFields([this](const QString& name) { return TQvEditDialog::RowValue(*grid_, name); });
}

// Add, query and exit stay enabled; change, delete, the print button and the child panel need a
// current row, and print also needs at least one entry. Up and down follow the grid's own move
// rules.
void TQvListWindow::grd_SetButtonState() {
    const bool row = !grid_->IsViewEmpty();
    auto enable = [this](ListButton which, bool on) {
        if (QPushButton* b = Button(which)) b->setEnabled(on);
    };
    enable(lbInsert, true);
    enable(lbUpdate, row);
    enable(lbDelete, row);
    if (btnPrint_) qv::listbar::setEnabled(btnPrint_, row && qv::listbar::entryCount(btnPrint_) > 0);
    pnlChild_->setEnabled(row);
    enable(lbUp, grid_->UpEnable());
    enable(lbDown, grid_->DownEnable());
    enable(lbQuery, true);
    enable(lbExit, true);
}

// Stores the current row's key in CurRid, 0 when no row is current; DoUpdate sends the stored
// value.
int TQvListWindow::grd_SetRID() {
    CurRid = grid_->IsViewEmpty() ? 0 : grid_->GetFieldValue(desc_.GridName(kRid)).toInt();
    return CurRid;
}

// A null or non-widget Sender passes, as when code calls a handler directly. A disabled widget
// stops the action, and an enabled one takes the focus first.
bool TQvListWindow::AfterHotkeyPress(QObject* Sender) {
    auto* w = qobject_cast<QWidget*>(Sender);
    if (!w) return true;
    if (!w->isEnabled()) return false;
    w->setFocus(Qt::OtherFocusReason);
    return true;
}

void TQvListWindow::SetFocusToFirstEdit(QObject*) {
    if (dialog_) dialog_->SetFocusToFirstEdit();
}

// Caption = the pressed button's text + the descriptor's suffix. Both callbacks are set again
// before every exec, so 确认 runs DoInsert or DoUpdate according to the button that opened the
// dialog; exec returns only when the dialog closes.
void TQvListWindow::showDialog(QObject* Sender, void (TQvListWindow::*ok)(QObject*)) {
    const auto* b = qobject_cast<QPushButton*>(Sender);
    dialog_->setWindowTitle((b ? b->text() : QString()) + desc_.CaptionSuffix);
    dialog_->OnOkCallback = [this, ok](QObject* s) { (this->*ok)(s); };
    dialog_->OnShowCallback = [this](QObject* s) { SetFocusToFirstEdit(s); };
    dialog_->exec();
}

void TQvListWindow::btn_insertClick(QObject* Sender) {
    showDialog(Sender, &TQvListWindow::DoInsert);
}

void TQvListWindow::btn_updateClick(QObject* Sender) {
    // The dialog shows the row as it is now, not as the list read it.
    if (grid_->IsViewEmpty() || !refreshCurrentRow()) return;
    showDialog(Sender, &TQvListWindow::DoUpdate);
}

// Rereads the current row by its key and hands the read's success and its rows to the conflict
// helper, whose answer decides whether the change dialog opens.
bool TQvListWindow::refreshCurrentRow() {
    QVariant rows;
    const bool read = fetchRow(grd_SetRID(), rows);
    return conflicts_->reread(desc_.Table->label(), read, rows);
}

bool TQvListWindow::fetchRow(const QVariant& rid, QVariant& rows) {
    // The written row alone, through the list's own SQL; afterwards the grid
    // holds the last query's conditions again, so a later refresh (the end of
    // an import) lists what that query listed and not only this row.
    grid_->ClearConditions();
    // Only the fixed filter and the key apply to this fetch. The conditions come back before the
    // query runs, but the SQL text is composed by then, so it still selects this one row.
    applyFixedWhere();
    grid_->SetColumnParam(desc_.GridName(kRid), rid);
    QString sql;
    grid_->GetComposedSql(sql);
    restoreConditions();
    return RunGridQuery(GlobalParamstr, sql, rows);
}

// conditions_ mirrors each condition set through setCondition, so restoreConditions can rebuild
// them after fetchRow.
void TQvListWindow::clearConditions() {
    grid_->ClearConditions();
    applyFixedWhere();
    conditions_.clear();
}

void TQvListWindow::setCondition(const QString& column, const QVariant& value) {
    grid_->SetColumnParam(desc_.GridName(column), value);
    conditions_.append({column, value});
}

void TQvListWindow::restoreConditions() {
    grid_->ClearConditions();
    applyFixedWhere();
    for (const auto& [column, value] : conditions_)
        grid_->SetColumnParam(desc_.GridName(column), value);
}

// A failed empty check or a refused insert returns without accept, so the dialog stays open for
// the operator to correct and press 确认 again. A successful add also leaves the dialog open,
// refilled and focused for the next entry.
void TQvListWindow::DoInsert(QObject*) {
    if (!dialog_->ChkEditNotNull()) return;
    dialog_->InsertBag(BloParams);
    // The descriptor's hook can add entries to the bag after the dialog's own.
    if (desc_.CompleteInsertBag) desc_.CompleteInsertBag(BloParams);
    ErrCode = 0;
    ErrMsg.clear();
    Result = QVariant();
    LastResult = facade_.Insert(GlobalParamstr, BloParams.GetData(), ErrCode, ErrMsg, Result);
    if (LastResult == 0) return;
    // The new key is read from the first row of the result; the row is then fetched as the list
    // shows it and appended to the grid.
    const qv::RecordSetPtr written = qv::recordSetFrom(Result);
    written->first();
    NewRid = written->value(kRid).toInt();
    QVariant rows;
    if (fetchRow(NewRid, rows)) grid_->AppendRecords(rows);
    grid_->SetViewEmpty(true);
    grd_SetEdit();
    grd_SetButtonState();
    SetFocusToFirstEdit();
}

// The bag carries the edited values plus the values as read, so the facade can refuse a row
// changed since it was read. A refusal goes to the conflict helper while the dialog stays open; a
// success refetches the row, writes it at the edited record number and closes the dialog.
void TQvListWindow::DoUpdate(QObject*) {
    if (grid_->IsViewEmpty() || !dialog_->ChkEditNotNull()) return;
    grd_SetRID();
    dialog_->UpdateBag(BloParams);
    dialog_->AddAsRead(BloParams);
    ErrCode = 0;
    ErrMsg.clear();
    Result = QVariant();
    LastResult = facade_.Update(GlobalParamstr, CurRid, BloParams.GetData(), ErrCode, ErrMsg, Result);
    SetFocusToFirstEdit();
    if (LastResult == 0) {
        conflicts_->updateRefused(ErrCode, dialog_);
        return;
    }
    // The record number is read before the refetch, and UpdateRecord then writes the refetched row
    // at that position.
    const int recNo = grid_->GetCurrentRecNo();
    const qv::RecordSetPtr written = qv::recordSetFrom(Result);
    written->first();
    QVariant rows;
    if (fetchRow(written->value(kRid), rows)) grid_->UpdateRecord(rows, recNo);
    grd_SetEdit();
    grd_SetButtonState();
    dialog_->accept();
}

void TQvListWindow::btn_deleteClick(QObject* Sender) {
    // A window whose table deletes nothing ignores the grid's Del key too.
    if (!facade_.Delete || !Button(lbDelete) || deleting_ || grid_->IsViewEmpty() || !AfterHotkeyPress(Sender)) return;
    if (ShowInfo(QStringLiteral("是否真的要删除所选记录?"), MB_OKCANCEL | MB_ICONEXCLAMATION) != qv::IdOk) return;
    // deleting_ makes any further call return at once while this loop runs.
    deleting_ = true;
    qv::RecordSet* rows = grid_->DataSet();
    TBookmarkListQv* selected = grid_->SelectedRows();
    // The selected bookmarks are copied before any row is deleted, so the loop walks a fixed list.
    std::vector<qv::Bookmark> marked;
    for (int i = 0, n = selected->GetCount(); i < n; ++i)
        marked.push_back(selected->GetItem(i));
    bool all = true;
    for (const qv::Bookmark b : marked) {
        // A bookmark that no longer resolves, or a row MayDeleteRow rejects, is skipped and the
        // rest go on.
        if (!rows || !rows->gotoBookmark(b) || !MayDeleteRow()) continue;
        const int rid = grid_->GetFieldValue(desc_.GridName(kRid)).toInt();
        ErrCode = 0;
        ErrMsg.clear();
        Result = QVariant();
        // The first refused delete, or a row still found after its delete, stops the loop. Rows
        // deleted before it stay deleted, and the dialog and buttons are not refilled on that
        // path.
        if (facade_.Delete(GlobalParamstr, rid, ErrCode, ErrMsg, Result) == 0 || !DeletedRowGone()) {
            all = false;
            conflicts_->deleteRefused(ErrCode);
            break;
        }
        grid_->DeleteRecord(-1);
        // The data set is read again after each DeleteRecord.
        rows = grid_->DataSet();
    }
    deleting_ = false;
    if (!all) return;
    grd_SetEdit();
    grd_SetButtonState();
}

// Reads the key and the order of the current row and of its neighbour (the row above when up, else
// the row below) with the grid's controls disabled, then steps back to the first row. The exchange
// callback receives both orders by reference and may rewrite them.
int ExchangeListRows(TDBGridQvData* grid, const QString& ridField, const QString& orderField, bool up,
                     const std::function<int(int rid1, int rid2, int& order1, int& order2)>& exchange) {
    // The rows and the orders the list shows for them.
    const int rid1 = grid->GetFieldValue(ridField).toInt();
    // e.g. moving up with row 7 (order 3) above the current row 9 (order 4): rid1 = 9, order1 = 4,
    // rid2 = 7, order2 = 3.
    int order1 = grid->GetFieldValue(orderField).toInt();
    grid->SetControlsEnabled(false);
    up ? grid->PriorRecord() : grid->NextRecord();
    const int rid2 = grid->GetFieldValue(ridField).toInt();
    int order2 = grid->GetFieldValue(orderField).toInt();
    up ? grid->NextRecord() : grid->PriorRecord();
    grid->SetControlsEnabled(true);
    const int done = exchange(rid1, rid2, order1, order2);
    // On a zero result the grid is left as it was.
    if (done == 0) return 0;
    // Each row takes the order it now holds (a list without the order field
    // has nothing to take it); the move then swaps whole rows.
    grid->SetControlsEnabled(false);
    // In the example, the callback returns order1 = 3 and order2 = 4: row 9 gets 3, row 7 gets 4,
    // and MoveRecordUp puts row 9 above row 7.
    grid->SetFieldValue(orderField, order1);
    up ? grid->PriorRecord() : grid->NextRecord();
    grid->SetFieldValue(orderField, order2);
    up ? grid->NextRecord() : grid->PriorRecord();
    grid->SetControlsEnabled(true);
    up ? grid->MoveRecordUp() : grid->MoveRecordDown();
    return done;
}

void TQvListWindow::exchange(bool up) {
    // Nothing happens without the facade's order exchange. On success only up and down are
    // re-enabled, because the current record stays the same.
    if (!facade_.ExchgOrdNo) return;
    ErrCode = 0;
    ErrMsg.clear();
    Result = QVariant();
    LastResult = ExchangeListRows(grid_, desc_.GridName(kRid), desc_.GridName(kOrderno), up,
                                  [this](int rid1, int rid2, int& order1, int& order2) {
                                      return facade_.ExchgOrdNo(GlobalParamstr, rid1, rid2, order1, order2,
                                                                ErrCode, ErrMsg, Result);
                                  });
    if (LastResult == 0) {
        conflicts_->listRefused(ErrCode);
        return;
    }
    if (QPushButton* b = Button(lbUp)) b->setEnabled(grid_->UpEnable());
    if (QPushButton* b = Button(lbDown)) b->setEnabled(grid_->DownEnable());
}

// The Sender check comes first, then the grid's own rule for moving up or down.
void TQvListWindow::btn_upClick(QObject* Sender) {
    if (AfterHotkeyPress(Sender) && grid_->UpEnable()) exchange(true);
}

void TQvListWindow::btn_downClick(QObject* Sender) {
    if (AfterHotkeyPress(Sender) && grid_->DownEnable()) exchange(false);
}

// Runs the descriptor's query dialog with the fixed bag. A result of 2 changes no condition and is
// passed up, so the caller skips the refresh. Otherwise the answer bag replaces every condition,
// one per entry, on top of the fixed filter.
int TQvListWindow::SetBlurFieldsToGridMacro() {
    QVariant answer = QStringLiteral("");
    const int ret = desc_.Query(GlobalParamstr, kQueryCaption, FixedParams.GetData(), answer);
    if (ret == 2) return 2;
    BloParams.SetData(answer);
    clearConditions();
    for (int i = 0; i < BloParams.Count(); ++i)
        setCondition(BloParams.ParamNames(i), BloParams.ParamValues(i));
    return ret;
}

// Without a descriptor query, the button does nothing.
void TQvListWindow::btn_queryClick(QObject* Sender) {
    if (!AfterHotkeyPress(Sender) || !desc_.Query) return;
    if (SetBlurFieldsToGridMacro() == 2) return;
    RefreshGrid();
}

void TQvListWindow::btn_print_OnDropDown(int Value) {
    // 一览表 prints every row, 档案卡 a card per selected row, through the
    // report layer with the template fetched from the file store.
    if (!grid_->IsDataActive() || grid_->GetRecordCount() == 0 || Value < 0 || Value >= desc_.PrintEntries.size())
        return;
    // Value is the entry index: 0 prints the list, any other valid index prints cards for the
    // selected rows. Nothing prints without active data, without rows, or for an index out of
    // range.
    const QString file = desc_.PrintTemplate(Value);
    QBuffer stream;
    stream.open(QIODevice::ReadWrite);
    // The template is read into an in-memory buffer; when it cannot be loaded, nothing is printed.
    if (!LoadServerFile(GlobalParamstr, file, stream)) return;
    qv::GridPrintRequest request;
    request.kind = Value == 0 ? qv::GridPrintKind::List : qv::GridPrintKind::Card;
    request.grid = grid_;
    if (request.kind == qv::GridPrintKind::Card) request.rows = qv::CardRows(*grid_);
    // Title = the window title, or the table caption when the title is empty, + the entry text.
    request.title = (windowTitle().isEmpty() ? desc_.Table->caption : windowTitle()) + desc_.PrintEntries.at(Value);
    request.templateBytes = stream.data();
    // The template's name is the part of the path after the last backslash.
    request.templateName = file.section(QLatin1Char('\\'), -1);
    request.env = GlobalParamstr;
    request.owner = this;
    qv::report::PrintGridAsReport(request);
}

// Made on first use and kept, so its import signal is connected only once.
TQvImpExp* TQvListWindow::LoadExcel() {
    if (!loadExcel_) {
        loadExcel_ = new TQvImpExp(this);
        loadExcel_->setObjectName(QStringLiteral("LoadExcel"));
        connect(loadExcel_, &TImpExp::OnImport, this, &TQvListWindow::LoadExcelImport);
    }
    return loadExcel_;
}

// The import form copies the grid's columns, then makes the descriptor's key columns visible even
// when the grid hides them; a key column that is not found is skipped.
void TQvListWindow::setExcelColumns() {
    loadExcel_->SetColumns(*grid_->Columns());
    TDBGridColumnsQv* columns = loadExcel_->Form()->grdimport()->Columns();
    for (const QString& column : desc_.ExcelKeyColumns)
        if (const int i = columns->FindColumnIndex(desc_.GridName(column)); i >= 0)
            columns->GetColumn(i)->setVisible(true);
}

// 0 opens the import with the field definitions of the loaded record set (none when nothing is
// loaded), 1 exports the grid through GuardedCall, and any other value only makes sure the
// importer exists.
void TQvListWindow::btn_Excel_OnDropDown(int Value) {
    LoadExcel();
    if (Value == 0) {
        setExcelColumns();
        const qv::RecordSetPtr rows = grid_->GetRecordset();
        loadExcel_->SetFieldDefs(rows ? rows->fieldDefs() : qv::FieldDefs{});
        loadExcel_->ClearImport();
        loadExcel_->SetTitle(desc_.ImportTitle);
        loadExcel_->Execute();
    } else if (Value == 1) {
        setExcelColumns();
        loadExcel_->SetDataSource(gridWidget_->Io());
        GuardedCall(this, [this] { loadExcel_->ExportGrid(); });
    }
}

void TQvListWindow::LoadExcelImport() {
    qv::RecordSet* rows = loadExcel_->ImportDataSet();
    if (!rows) return;
    // The staged list is not repainted row by row, and follows again on every way out.
    TDBGridQvData* staging = loadExcel_->Form()->grdimport();
    // The Again guard re-enables the staging grid whenever this function leaves, also through an
    // exception.
    staging->SetControlsEnabled(false);
    struct Again {
        TDBGridQvData* g;
        ~Again() { g->SetControlsEnabled(true); }
    } again{staging};
    ImportRows(*rows, [this](int total, int current) { loadExcel_->Progress(total, current); });
}

// An empty staged set returns false without asking, unless the descriptor wants the question
// anyway. The bag and the error fields are handed to WriteStagedRows to use for each row.
bool TQvListWindow::ImportRows(qv::RecordSet& rows, const std::function<void(int, int)>& progress) {
    if (rows.recordCount() == 0 && !desc_.ImportAsksWhenEmpty) return false;
    if (ShowInfo(QStringLiteral("将列表中的数据导入到数据库中吗?"), MB_OKCANCEL | MB_ICONEXCLAMATION) != qv::IdOk)
        return false;
    // The row refused and those after it stay staged; the operator learns
    // how far the import went and why it stopped.
    const TImportOutcome outcome = qv::WriteStagedRows(rows, GlobalParamstr, facade_.LoadExcel,
                                                       {BloParams, ErrCode, ErrMsg, Result}, progress);
    // firstRefusedRow 0 means that no row was refused.
    const bool whole = outcome.firstRefusedRow == 0;
    ShowInfo(outcome.Text(), MB_OK | (whole ? MB_ICONINFORMATION : MB_ICONEXCLAMATION));
    // The list shows what was stored, also the rows before a refused one.
    if (whole || outcome.stored > 0) {
        // ImportReloadsAll drops the operator's conditions before the refresh; otherwise the last
        // query's conditions still apply.
        if (desc_.ImportReloadsAll) clearConditions();
        RefreshGrid();
    }
    return whole;
}

// Grid field names of the visible columns that have an SQL field and whose data set field is text;
// none when no data set is loaded.
QStringList TQvListWindow::SearchColumns() const {
    QStringList out;
    const qv::RecordSetPtr rows = grid_->GetRecordset();
    if (!rows) return out;
    TDBGridColumnsQv* columns = grid_->Columns();
    for (int i = 0; i < columns->Count(); ++i) {
        const TColumnQv* c = columns->GetColumn(i);
        if (!c->Visible() || c->SqlField.isEmpty()) continue;
        const int f = rows->fieldIndex(c->FieldName());
        if (f < 0 || rows->fieldDef(f).kind != qv::FieldKind::Text) continue;
        out << c->FieldName();
    }
    return out;
}

QString TQvListWindow::BuildFilterText(const QString& text) const {
    if (text.isEmpty()) return {};
    QString pattern = text;
    // Single quotes are doubled, e.g. the text it's in columns a and b gives "a LIKE '%it''s%' OR
    // b LIKE '%it''s%'". An empty text, or no text columns, gives an empty filter.
    pattern.replace(QLatin1Char('\''), QStringLiteral("''"));
    QStringList terms;
    for (const QString& column : SearchColumns())
        terms << column + QStringLiteral(" LIKE '%") + pattern + QStringLiteral("%'");
    return terms.join(QStringLiteral(" OR "));
}

// Each text change replaces the grid's filter; filtering stays on, also with an empty filter.
void TQvListWindow::edt_filterChange() {
    grid_->SetFilter(BuildFilterText(edtFilter_->text()));
    grid_->SetFiltered(true);
}

void TQvListWindow::btn_helpClick(QObject*) {
    OpenHelpPage(ProgramFolderText(EnvParams.GetParam(QStringLiteral("ClientPath")).toString()), desc_.JobName);
}

// F3 and Esc without modifiers go through the query and exit buttons' click, so a disabled button
// does nothing. The key is taken even when that button does not exist.
void TQvListWindow::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F3 && e->modifiers() == Qt::NoModifier) {
        if (QPushButton* b = Button(lbQuery)) b->click();
        return;
    }
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        if (QPushButton* b = Button(lbExit)) b->click();
        return;
    }
    TQvForm::keyPressEvent(e);
}

// F1 acts on the key release, not the press.
void TQvListWindow::keyReleaseEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F1 && e->modifiers() == Qt::NoModifier) {
        if (QPushButton* b = Button(lbHelp)) b->click();
        return;
    }
    TQvForm::keyReleaseEvent(e);
}

// Sends F3 and Esc presses and F1 releases from the grid and the filter edit to the window's own
// handlers and consumes them, so those children never receive them; all other events go on.
bool TQvListWindow::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) {
        auto* k = static_cast<QKeyEvent*>(e);
        const bool press = e->type() == QEvent::KeyPress;
        const int key = k->key();
        if (k->modifiers() == Qt::NoModifier &&
            (press ? (key == Qt::Key_F3 || key == Qt::Key_Escape) : key == Qt::Key_F1)) {
            press ? keyPressEvent(k) : keyReleaseEvent(k);
            return true;
        }
    }
    return TQvForm::eventFilter(watched, e);
}

void TQvListWindow::OnGridScroll() {
    grd_SetEdit();
    grd_SetButtonState();
}

// The grid's delete goes through the button's path with the button as Sender, so a window without
// a delete button deletes nothing.
void TQvListWindow::OnGridDelete() {
    btn_deleteClick(Button(lbDelete));
}

void TQvListWindow::OnGridKeyUp(int) {
    // The grid has started the delete on the press of Del already: its
    // release asks nothing more.
    grd_SetEdit();
    grd_SetButtonState();
}

// Refills the dialog first, then opens the change dialog only when its button is enabled.
void TQvListWindow::OnGridDblClick() {
    grd_SetEdit();
    grd_SetButtonState();
    if (QPushButton* b = Button(lbUpdate); b && b->isEnabled()) b->click();
}

void TQvListWindow::OnGridMoveUp() {
    if (QPushButton* b = Button(lbUp)) b->click();
}

void TQvListWindow::OnGridMoveDown() {
    if (QPushButton* b = Button(lbDown)) b->click();
}

// A failed save is shown as a message and goes no further.
void TQvListWindow::OnGridFormatSave() {
    QVariant data;
    grid_->SaveGridDefinition(data);
    try {
        SaveServerFile(GlobalParamstr, desc_.GridFileName(), data.toByteArray());
    } catch (const std::exception& e) {
        ShowInfo(QString::fromUtf8(e.what()), MB_OK | MB_ICONINFORMATION);
    }
}

// The returned bag holds only the key of the last successful add, 0 when there was none.
void TQvListWindow::GetRetParamstr(QVariant& Data) {
    TQvParameters bag;
    bag.SetParam(QStringLiteral("newrid"), NewRid);
    Data = bag.GetData();
}
