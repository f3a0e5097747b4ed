/*
 * Maintains the entries of one glossary type in a form. A grid lists the entries, edits hold the
 * current entry, and buttons insert, update, delete and move entries through a
 * Tcio_sm_glossary_desc facade. Init must run before any action, because it reads the global and
 * navigation parameters and creates that facade; navigation parameters can fix the type, name or
 * selected flag and disable their edits. LoadEntries fills the grid whenever the type changes.
 * Each cell keeps its value as read, so that updates and moves can send it back, and rowConflict
 * drops a row or reloads the grid when the server reports a conflict. The grid always ends with
 * one empty row.
 */
#include "sysmgmt/refdata/tables/sm_glossary_desc_mtn_frm.h"

#include "controls/QvPublishedEdits.h"
#include "core/records/recordset.h"
#include "core/sql/dberror.h"
#include "core/utl_public.h"
#include "sysmgmt/refdata/entity/entity.h"
#include "sysmgmt/refdata/tables/sm_glossary.h"
#include "sysmgmt/refdata/tables/ufo_datadic.h"
#include "ui_frm_sm_glossary_desc_mtn.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QTableWidget>

namespace {
const QString kType = QStringLiteral("glossarytype");
const QString kName = QStringLiteral("name");
const QString kSelected = QStringLiteral("selected");
const QString kNotChosen = QStringLiteral("未选中");
// Grid column order. setRow and move loop from colRid to colSelected, so a new column must fall
// inside that range or those loops will skip it.
enum { colRid, colName, colSelected };
} // namespace

Tfrm_sm_glossary_desc_mtn::Tfrm_sm_glossary_desc_mtn(QWidget* parent)
    : TQvForm(parent), ui_(std::make_unique<Ui::frm_sm_glossary_desc_mtn>()) {
    ui_->setupUi(this);
    // The window keeps the size it was designed with.
    setFixedSize(size());
    edt_glossarytype = ui_->edt_glossarytype;
    edt_Name = ui_->edt_Name;
    edt_selected = ui_->edt_selected;
    btn_insert = ui_->btn_insert;
    btn_delete = ui_->btn_delete;
    btn_update = ui_->btn_update;
    btn_up = ui_->btn_up;
    btn_down = ui_->btn_down;
    btn_exit = ui_->btn_exit;
    // No button is auto-default, so Return does not trigger whichever button last had focus.
    for (QPushButton* b : {btn_insert, btn_delete, btn_update, btn_up, btn_down, btn_exit})
        b->setAutoDefault(false);

    QTableWidget* grid = Grid();
    // Three columns that match colRid, colName and colSelected. The rid column is hidden, but its
    // text is what currentRid reads.
    grid->setColumnCount(3);
    grid->setHorizontalHeaderLabels({QStringLiteral("rid"), QStringLiteral("词汇名称"), QStringLiteral("选中标志")});
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    grid->setColumnHidden(colRid, true);
    grid->setColumnWidth(colName, 80);
    grid->setColumnWidth(colSelected, 60);
    grid->horizontalHeader()->setHighlightSections(false);
    // One row even when there are no entries: the trailing empty row that EntryCount and
    // OnEmptyRow depend on.
    grid->setRowCount(1);
    // Sends the grid's Delete and Return keys to eventFilter.
    grid->installEventFilter(this);

    pop_ = new QMenu(this);
    pop_up = pop_->addAction(QStringLiteral("上移"));
    pop_down = pop_->addAction(QStringLiteral("下移"));
    // The menu actions click the buttons, so they pass the same afterHotkeyPress check that the
    // buttons do.
    connect(pop_up, &QAction::triggered, btn_up, &QPushButton::click);
    connect(pop_down, &QAction::triggered, btn_down, &QPushButton::click);
    connect(grid, &QWidget::customContextMenuRequested, this,
            [this, grid](const QPoint& p) { pop_->popup(grid->viewport()->mapToGlobal(p)); });
    // Moving the current cell refills the edits and the button states from the new row.
    connect(grid, &QTableWidget::currentCellChanged, this, [this] {
        grd_SetEdit();
        grd_SetButtonState();
    });

    connect(btn_insert, &QPushButton::clicked, this, [this] { btn_insertClick(); });
    connect(btn_update, &QPushButton::clicked, this, [this] { btn_updateClick(); });
    connect(btn_delete, &QPushButton::clicked, this, [this] { btn_deleteClick(); });
    connect(btn_up, &QPushButton::clicked, this, [this] { btn_upClick(); });
    connect(btn_down, &QPushButton::clicked, this, [this] { btn_downClick(); });
    connect(btn_exit, &QPushButton::clicked, this, &QWidget::close);

    // An entry without a flag is one not chosen.
    edt_selected->setOnEnter([this](QObject*) {
        if (!edt_selected->HasText()) edt_selected->OfferValue(kNotChosen);
    });
    // Every change of type calls LoadEntries, which does nothing if the type is the one already
    // loaded.
    edt_glossarytype->set_OnValueChanged([this](QObject*, const QVariant&) { LoadEntries(); });
}

Tfrm_sm_glossary_desc_mtn::~Tfrm_sm_glossary_desc_mtn() = default;

QTableWidget* Tfrm_sm_glossary_desc_mtn::Grid() const {
    return ui_->grd_sm_glossary_desc;
}

void Tfrm_sm_glossary_desc_mtn::Init() {
    env_.SetData(GlobalParamstr);
    nav_.SetData(NavParamstr);
    // The facade is built for the server named by the global "Server" parameter.
    facade_ = std::make_unique<Tcio_sm_glossary_desc>(env_.GetParam(QStringLiteral("Server")).toString());
    GlossaryName.clear();
    const QVariant type = nav_.GetParam(kType);
    // A type passed by the opener fixes the form to that type and loads its entries at once.
    fixedType_ = type.isValid();
    if (fixedType_) {
        edt_glossarytype->setEnabled(false);
        edt_glossarytype->SetValue(type);
        LoadEntries();
    } else {
        // Opened from the menu: the operator names the type, and it must be
        // named before an entry can be added.
        edt_glossarytype->set_Empty(false);
    }
    // A name passed by the opener fixes the name edit, and grd_SetEdit then leaves it alone.
    if (const QVariant name = nav_.GetParam(kName); name.isValid()) {
        edt_Name->SetValue(name);
        edt_Name->setEnabled(false);
    }
    // Called last, so that the edits and buttons reflect the first row of whatever was loaded.
    fillFlags();
    grd_SetEdit();
    grd_SetButtonState();
}

// Fills the flag edit with the values learned in the data dictionary category named here, each one
// trimmed. If the lookup fails or the category is empty, the function returns early: no items are
// added, and a flag passed by the opener is not applied either.
void Tfrm_sm_glossary_desc_mtn::fillFlags() {
    QVariant items;
    if (!GetDictionaryItems(GlobalParamstr, QStringLiteral("选中标志"), items)) return;
    const qv::RecordSetPtr rs = qv::recordSetFrom(items);
    if (!rs || rs->recordCount() == 0) return;
    for (rs->first(); !rs->eof(); rs->next())
        edt_selected->Items()->Add(rs->value(kName).toString().trimmed());
    if (const QVariant selected = nav_.GetParam(kSelected); selected.isValid()) {
        edt_selected->set_Value(selected);
        edt_selected->setEnabled(false);
    }
}

// Returns the name of the last entry inserted since Init, or an empty string if there was none.
void Tfrm_sm_glossary_desc_mtn::GetRetParamstr(QVariant& Data) {
    TQvParameters bag;
    bag.SetParam(QStringLiteral("GlossaryName"), GlossaryName);
    Data = bag.GetData();
}

void Tfrm_sm_glossary_desc_mtn::LoadEntries() {
    const QString text = edt_glossarytype->GetValue().toString().trimmed();
    // The comparison ignores case, and a null loadedType_ forces a load. For example, typing
    // "Colour" after "colour" has been loaded does nothing.
    if (!loadedType_.isNull() && text.compare(loadedType_, Qt::CaseInsensitive) == 0) return;
    if (text.isEmpty()) {
        // No type named: nothing to list.
        loadedType_ = text;
        clearRows();
        Grid()->setCurrentCell(0, colName);
        grd_SetEdit();
        grd_SetButtonState();
        return;
    }
    work_.Clear();
    work_.SetParam(kType, text);
    int code = 0;
    QString msg;
    QVariant result;
    LastResult = facade_->QueryMatchBy(GlobalParamstr, work_.GetData(), code, msg, result);
    // After a failed query, the grid and loadedType_ stay as they were, so the next call tries
    // again.
    if (LastResult == 0) return;
    loadedType_ = text;
    clearRows();
    if (const qv::RecordSetPtr rs = qv::recordSetFrom(result); rs && rs->recordCount() > 0) {
        // One row per entry, plus the trailing empty row.
        Grid()->setRowCount(rs->recordCount() + 1);
        int row = 0;
        for (rs->first(); !rs->eof(); rs->next(), ++row)
            setRow(row, *rs);
    }
    Grid()->setCurrentCell(0, colName);
    grd_SetEdit();
    grd_SetButtonState();
}

void Tfrm_sm_glossary_desc_mtn::clearRows() {
    Grid()->clearContents();
    Grid()->setRowCount(1);
}

void Tfrm_sm_glossary_desc_mtn::setRow(int row, const qv::RecordSet& rs) {
    // Each cell keeps the value as read beside the text it shows (the rid's
    // cell the order): an update and a move compare them with the row as it
    // is by then.
    const QVariant cells[] = {rs.value(QStringLiteral("orderno")), rs.value(kName), rs.value(kSelected)};
    for (int c = colRid; c <= colSelected; ++c) {
        auto* item =
            new QTableWidgetItem(VarToTrimStr(c == colRid ? rs.value(QStringLiteral("rid")) : cells[c]));
        item->setData(Qt::UserRole, cells[c]);
        Grid()->setItem(row, c, item);
    }
}

// Returns a null value when the cell has no item, as on the trailing empty row.
QVariant Tfrm_sm_glossary_desc_mtn::asRead(int row, int column) const {
    const QTableWidgetItem* item = Grid()->item(row, column);
    return item ? item->data(Qt::UserRole) : QVariant();
}

// ErrRowGone removes only that row. ErrRowChanged forces a full reload by clearing loadedType_.
// Any other code leaves the grid as it is and refreshes only the edits and the buttons.
void Tfrm_sm_glossary_desc_mtn::rowConflict(int row, int code) {
    if (code == qv::ErrRowGone) {
        Grid()->removeRow(row);
    } else if (code == qv::ErrRowChanged) {
        // The list is out of date: it shows the entries as they are now.
        loadedType_ = QString();
        LoadEntries();
        return;
    }
    grd_SetEdit();
    grd_SetButtonState();
}

// Rows minus the trailing empty one. For example, 4 rows mean 3 entries, at rows 0 to 2.
int Tfrm_sm_glossary_desc_mtn::EntryCount() const {
    return Grid()->rowCount() - 1;
}

bool Tfrm_sm_glossary_desc_mtn::OnEmptyRow() const {
    const int row = Grid()->currentRow();
    // True when there is no current row or when the current row is the trailing empty one.
    return row < 0 || row >= EntryCount();
}

QString Tfrm_sm_glossary_desc_mtn::CellText(int entry, int column) const {
    const QTableWidgetItem* item = Grid()->item(entry, column);
    return item ? item->text() : QString();
}

void Tfrm_sm_glossary_desc_mtn::SelectEntry(int entry) {
    Grid()->setCurrentCell(entry, colName);
}

int Tfrm_sm_glossary_desc_mtn::currentRid() const {
    // 0 on the empty row; otherwise the rid is parsed from the hidden column's text.
    return OnEmptyRow() ? 0 : CellText(Grid()->currentRow(), colRid).trimmed().toInt();
}

void Tfrm_sm_glossary_desc_mtn::grd_SetEdit() {
    const bool empty = OnEmptyRow();
    const int row = Grid()->currentRow();
    // Edits fixed by navigation parameters keep their values.
    if (!nav_.GetParam(kName).isValid()) {
        if (empty) edt_Name->ResetValue();
        else edt_Name->SetValue(CellText(row, colName));
    }
    if (!nav_.GetParam(kSelected).isValid()) {
        if (empty) edt_selected->set_Value(QVariant());
        else edt_selected->set_Value(CellText(row, colSelected));
    }
}

void Tfrm_sm_glossary_desc_mtn::grd_SetButtonState() {
    const bool entry = !OnEmptyRow();
    btn_insert->setEnabled(true);
    btn_update->setEnabled(entry);
    btn_delete->setEnabled(entry);
    ui_->pnl_child->setEnabled(entry);
    btn_exit->setEnabled(true);
    const int row = Grid()->currentRow();
    // With 3 entries, row 0 can only move down, row 2 only up, and row 1 both ways; a single entry
    // cannot move.
    const bool movable = entry && EntryCount() > 1;
    const bool up = movable && row > 0;
    const bool down = movable && row < EntryCount() - 1;
    btn_up->setEnabled(up);
    pop_up->setEnabled(up);
    btn_down->setEnabled(down);
    pop_down->setEnabled(down);
}

bool Tfrm_sm_glossary_desc_mtn::afterHotkeyPress(QWidget* sender) {
    // Refuses a disabled control, so a hotkey or menu action does nothing where its button is off.
    if (!sender->isEnabled()) return false;
    sender->setFocus(Qt::OtherFocusReason);
    return true;
}

void Tfrm_sm_glossary_desc_mtn::setFocusToFirstEdit() {
    if (edt_Name->isEnabled()) edt_Name->setFocus(Qt::OtherFocusReason);
    else if (edt_selected->isEnabled()) edt_selected->setFocus(Qt::OtherFocusReason);
}

void Tfrm_sm_glossary_desc_mtn::btn_insertClick() {
    if (!afterHotkeyPress(btn_insert)) return;
    // The type edit is checked only when the operator chooses the type.
    if (!fixedType_ && !edt_glossarytype->CheckEmpty()) return;
    if (!edt_Name->CheckEmpty()) return;
    // A type typed but not yet left lists its entries before one is added.
    LoadEntries();
    work_.Clear();
    work_.SetParam(kName, edt_Name->GetValue().toString());
    work_.SetParam(kSelected, edt_selected->Value().toString());
    work_.SetParam(kType, loadedType_);
    int code = 0;
    QString msg;
    QVariant result;
    LastResult = facade_->Insert(GlobalParamstr, work_.GetData(), code, msg, result);
    setFocusToFirstEdit();
    if (LastResult == 0) return;
    const qv::RecordSetPtr rs = qv::recordSetFrom(result);
    // Each returned row is written at the old empty row and a new empty row is added after it, so
    // the empty row stays last. GlossaryName keeps the last name returned.
    for (rs->first(); !rs->eof(); rs->next()) {
        GlossaryName = rs->value(kName).toString();
        const int last = EntryCount();
        Grid()->setRowCount(last + 2);
        setRow(last, *rs);
    }
    // Selects the trailing empty row, so the edits that are not fixed are cleared for the next
    // entry.
    Grid()->setCurrentCell(EntryCount(), colName);
    grd_SetEdit();
    grd_SetButtonState();
}

void Tfrm_sm_glossary_desc_mtn::btn_updateClick() {
    if (OnEmptyRow() || !afterHotkeyPress(btn_update) || !edt_Name->CheckEmpty()) return;
    const int row = Grid()->currentRow();
    const int rid = currentRid();
    work_.Clear();
    work_.SetParam(kName, edt_Name->GetValue().toString());
    work_.SetParam(kSelected, edt_selected->Value().toString());
    // Sends the name and flag as they were read, so the server can refuse the update if the entry
    // has changed since.
    work_.SetParam(QLatin1String(qv::kAsReadEntry),
                   qv::packAsRead({{kName, asRead(row, colName)}, {kSelected, asRead(row, colSelected)}}));
    int code = 0;
    QString msg;
    QVariant result;
    LastResult = facade_->Update(GlobalParamstr, rid, work_.GetData(), code, msg, result);
    setFocusToFirstEdit();
    if (LastResult == 0) {
        rowConflict(row, code);
        return;
    }
    const qv::RecordSetPtr rs = qv::recordSetFrom(result);
    rs->first();
    // Rewrites the row from the returned record, which also refreshes its as-read values.
    setRow(row, *rs);
    grd_SetEdit();
    grd_SetButtonState();
}

void Tfrm_sm_glossary_desc_mtn::btn_deleteClick() {
    if (OnEmptyRow() || !afterHotkeyPress(btn_delete)) return;
    // Asks for confirmation; any answer other than OK cancels the delete.
    if (ShowInfo(QStringLiteral("是否真的要删除当前记录?"), MB_OKCANCEL | MB_ICONEXCLAMATION) != qv::IdOk) return;
    const int row = Grid()->currentRow();
    int code = 0;
    QString msg;
    QVariant result;
    LastResult = facade_->Delete(GlobalParamstr, currentRid(), code, msg, result);
    setFocusToFirstEdit();
    if (LastResult == 0) {
        // An entry someone else deleted first leaves the list all the same.
        if (code == qv::ErrRowGone) rowConflict(row, code);
        return;
    }
    Grid()->removeRow(row);
    grd_SetEdit();
    grd_SetButtonState();
}

void Tfrm_sm_glossary_desc_mtn::move(bool up) {
    if (OnEmptyRow()) return;
    const int row = Grid()->currentRow();
    const int other = up ? row - 1 : row + 1;
    if (other < 0 || other >= EntryCount()) return;
    const int rid1 = currentRid();
    const int rid2 = CellText(other, colRid).trimmed().toInt();
    // The orders the list shows: refused when the entries no longer hold them.
    int o1 = asRead(row, colRid).toInt(), o2 = asRead(other, colRid).toInt(), code = 0;
    QString msg;
    QVariant result;
    LastResult = facade_->ExchgOrdNo(GlobalParamstr, rid1, rid2, o1, o2, code, msg, result);
    if (LastResult == 0) {
        // In a move, a vanished entry is treated as a changed list and reloaded, because either of
        // the two entries may be the one that is gone.
        rowConflict(row, code == qv::ErrRowGone ? int(qv::ErrRowChanged) : code);
        return;
    }
    // The new orders are stored before the swap, each on its own entry's item, which then moves
    // with that entry.
    Grid()->item(row, colRid)->setData(Qt::UserRole, o1);
    Grid()->item(other, colRid)->setData(Qt::UserRole, o2);
    for (int c = colRid; c <= colSelected; ++c) {
        // takeItem detaches items without deleting them, so the grid takes ownership back when
        // each item is set into its new row.
        QTableWidgetItem* a = Grid()->takeItem(row, c);
        QTableWidgetItem* b = Grid()->takeItem(other, c);
        Grid()->setItem(row, c, b);
        Grid()->setItem(other, c, a);
    }
    // The selection follows the moved entry.
    Grid()->setCurrentCell(other, colName);
    grd_SetEdit();
    grd_SetButtonState();
}

void Tfrm_sm_glossary_desc_mtn::btn_upClick() {
    if (afterHotkeyPress(btn_up)) move(true);
}

void Tfrm_sm_glossary_desc_mtn::btn_downClick() {
    if (afterHotkeyPress(btn_down)) move(false);
}

void Tfrm_sm_glossary_desc_mtn::keyPressEvent(QKeyEvent* e) {
    // Escape without modifiers closes the form through the exit button.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        btn_exit->click();
        return;
    }
    TQvForm::keyPressEvent(e);
}

bool Tfrm_sm_glossary_desc_mtn::eventFilter(QObject* o, QEvent* e) {
    // On key release, Delete starts a delete of the current entry and Return moves focus to the
    // first enabled edit; any other key goes to the base filter.
    if (o == Grid() && e->type() == QEvent::KeyRelease) {
        const auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Delete) {
            btn_delete->click();
            return true;
        }
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            setFocusToFirstEdit();
            return true;
        }
    }
    return TQvForm::eventFilter(o, e);
}

void Tfrm_sm_glossary_desc_mtn::showEvent(QShowEvent* e) {
    TQvForm::showEvent(e);
    // A modal window got its frame from its opener: changing it now would hide it.
    if (!placed_ && windowModality() == Qt::NonModal) {
        // placed_ ensures the frame buttons are set only once, on the first non-modal show.
        placed_ = true;
        qv::SetFrameButtons(this, Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint, true);
    }
    // Focus moves to the first enabled edit when the form is the active window or is modal.
    if (isActiveWindow() || windowModality() != Qt::NonModal) setFocusToFirstEdit();
}
