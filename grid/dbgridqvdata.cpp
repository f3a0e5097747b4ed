/*
 * Keeps the grid's rows in an in-memory record set (internal_) and does all the work on them:
 * loading a query result by cloning it or copying it field by field, editing, moving, deleting,
 * sorting, filtering, checking and totalling. Loads and bulk edits run inside ControlsOff, so
 * DataChanged from dataChanged() is held back and emitted once when controls come back on, while
 * OnDataScroll is simply dropped during that time. selected_ holds bookmarks of marked rows and is
 * told whenever the view order changes. second_ is a record set with internal_'s structure that
 * hands out the selected or checked rows. columns_ drives query text, local sort and check
 * columns, and sumList_ feeds the footer text.
 */
#include "grid/dbgridqvdata.h"

#include "grid/displayformat.h"
#include "grid/querycompose.h"

#include <algorithm>
#include <cmath>

using qv::Bookmark;
using qv::FieldKind;
using qv::RecordSet;
using qv::RecordSetPtr;

// ---- navigate items ----------------------------------------------------------------------

void TQvEvent::Assign(const TQvEvent& other) {
    // Copies the three program fields, the bound flag and the grid pointer, so a copied item
    // raises OnNavigate on the same grid as the original.
    PgmLabel = other.PgmLabel;
    PgmName = other.PgmName;
    PgmParam = other.PgmParam;
    Bound = other.Bound;
    grid_ = other.grid_;
}

void TQvEvent::Click() {
    // With no grid attached the click does nothing; otherwise the grid emits OnNavigate with this
    // item and its label, name and parameter.
    if (grid_) Q_EMIT grid_->OnNavigate(this, PgmLabel, PgmName, PgmParam);
}

TQvEvent* TQvDBGEvents::Add() {
    // items_ owns the new item, which is bound to the same grid; the returned raw pointer stays
    // valid while the collection holds it.
    items_.push_back(std::make_unique<TQvEvent>(grid_));
    return items_.back().get();
}

// ---- helpers ------------------------------------------------------------------------------

// Bulk work runs with the controls switch off and turns it back on afterwards,
// also when it fails.
struct TDBGridQvData::ControlsOff {
    // The destructor turns controls back on, and SetControlsEnabled(true) emits any DataChanged
    // that was held back, also when the work threw.
    explicit ControlsOff(TDBGridQvData* g) : grid(g) { grid->SetControlsEnabled(false); }
    ~ControlsOff() { grid->SetControlsEnabled(true); }
    TDBGridQvData* grid;
};

// Rows are added and changed with the local sort emptied; the sort is put back
// once at the end.
struct TDBGridQvData::SortOff {
    // Nothing is done for a null record set or an empty sort; otherwise the sort is cleared so
    // rows appended or changed meanwhile stay where they are put instead of being reordered after
    // each change.
    explicit SortOff(RecordSet* r) : rs(r), sort(r ? r->sort() : QString()) {
        if (rs && !sort.isEmpty()) rs->setSort(QString());
    }
    ~SortOff() {
        // Restoring the remembered text reorders all the changed rows once, when the guard leaves
        // scope.
        if (rs && !sort.isEmpty()) rs->setSort(sort);
    }
    RecordSet* rs;
    QString sort;
};

namespace {

bool isFloatKind(FieldKind k) {
    // Float and Bcd are treated alike when converting, SetFieldValue parses both from text.
    return k == FieldKind::Float || k == FieldKind::Bcd;
}
bool isDateKind(FieldKind k) {
    return k == FieldKind::Date || k == FieldKind::Time || k == FieldKind::DateTime;
}

bool isChecked(const RecordSet& rs, Bookmark row, int field) {
    // A row counts as checked only for a true Boolean cell or a text cell holding exactly "-1",
    // the value writeCheck writes; empty cells and any other field kind count as unchecked.
    const QVariant v = rs.cellValue(row, field);
    if (qv::isEmptyValue(v)) return false;
    const FieldKind k = rs.fieldDef(field).kind;
    if (k == FieldKind::Boolean) return v.toBool();
    if (qv::isTextKind(k)) return v.toString() == QStringLiteral("-1");
    return false;
}

// Writes a value of another record set into a cell, converted for the
// receiving field: a float takes the text of a non-float as a number (0 when
// it is none), a date stays empty for a value that is no date, a blob keeps
// its content for an empty value; everything else takes the value as it is.
void convertCell(RecordSet& dst, Bookmark row, int field, const QVariant& value, FieldKind sourceKind) {
    // The source value is turned into edit text once, using the source's kind, and every non-float
    // branch below works from that text or the raw value. Example: text "12.5" going into a Float
    // field gives 12.5, while "abc" gives 0.0.
    const FieldKind kind = dst.fieldDef(field).kind;
    const bool empty = qv::isEmptyValue(value);
    const QString text = empty ? QString() : qv::editText(value, sourceKind);
    if (isFloatKind(kind)) {
        if (isFloatKind(sourceKind)) {
            dst.setCellValue(row, field, value);
        } else if (kind == FieldKind::Bcd) {
            const auto c = qv::Currency::fromString(text.trimmed());
            // Text that Currency::fromString rejects is stored as raw 0.
            dst.setCellCurrency(row, field, c ? c->raw() : 0);
        } else {
            bool ok = false;
            const double d = text.trimmed().toDouble(&ok);
            dst.setCellDouble(row, field, ok ? d : 0.0);
        }
    } else if (isDateKind(kind)) {
        // The date is cleared first, so a value the record set rejects with RecordSetError leaves
        // the cell null rather than holding the row's previous date.
        dst.setCellNull(row, field);
        if (!text.isEmpty()) {
            try {
                dst.setCellValue(row, field, value);
            } catch (const qv::RecordSetError&) {
                dst.setCellNull(row, field);
            }
        }
    } else if (kind == FieldKind::Blob) {
        // An empty or zero-length value leaves whatever the blob held before.
        if (!empty && !value.toByteArray().isEmpty()) dst.setCellBytes(row, field, value.toByteArray());
    } else if (qv::isTextKind(kind)) {
        // For a text field, a blob source hands over its bytes as a byte array, while any other
        // source hands over its edit text.
        if (empty)
            dst.setCellNull(row, field);
        else
            dst.setCellValue(row, field,
                             sourceKind == FieldKind::Blob ? QVariant(value.toByteArray()) : QVariant(text));
    } else {
        dst.setCellValue(row, field, value);
    }
}

// Field pairs (receiving, source) matched by name ignoring case; a lookup
// field receives nothing, it reads its key fields.
std::vector<std::pair<int, int>> matchFields(const RecordSet& dst, const RecordSet& src) {
    std::vector<std::pair<int, int>> pairs;
    // Source fields with no receiving field of that name are skipped. Example: source (ID, NAME)
    // and receiving (NAME, CITY as lookup) give one pair, (0, 1).
    for (int s = 0; s < src.fieldCount(); ++s) {
        const int d = dst.fieldIndex(src.fieldDef(s).name);
        if (d >= 0 && !dst.fieldDef(d).isLookup()) pairs.emplace_back(d, s);
    }
    return pairs;
}

// Whether b holds the stored fields of a (by name, ignoring case) with the
// same kinds and no others; a's lookup fields are a's own.
bool sameFields(const RecordSet& a, const RecordSet& b) {
    // Only a's stored fields are counted, and b must have exactly that many. Example: a = ID, NAME
    // plus lookup CITY and b = ID, NAME of the same kinds gives 2 == 2, so true; b with an extra
    // field gives false.
    int stored = 0;
    for (int i = 0; i < a.fieldCount(); ++i) {
        if (a.fieldDef(i).isLookup()) continue;
        ++stored;
        const int j = b.fieldIndex(a.fieldDef(i).name);
        if (j < 0 || b.fieldDef(j).kind != a.fieldDef(i).kind || b.fieldDef(j).isLookup()) return false;
    }
    return stored == b.fieldCount();
}

} // namespace

// ---- construction ----------------------------------------------------------------------------

QString TDBGridQvData::badRecordSetText() {
    // Message of the EGridError thrown when a QVariant yields no record set.
    return QStringLiteral("传入数据集错误!　请检查!");
}

TDBGridQvData::TDBGridQvData(QObject* parent)
    : QObject(parent), columns_(this), sumList_(this), selected_(this), navigate_(this) {
    // Every change in the sum list is passed on as FootersChanged, so the footers can be redrawn.
    connect(&sumList_, &TDBGridQvSumList::Changed, this, &TDBGridQvData::FootersChanged);
}

TDBGridQvData::~TDBGridQvData() = default;

void TDBGridQvData::setColumns(const TDBGridColumnsQv& columns) {
    // Copying a collection onto itself would clear the source before it is read, so that case
    // returns at once.
    if (&columns == &columns_) return;
    columns_.BeginUpdate();
    columns_.Clear();
    for (int i = 0; i < columns.Count(); ++i)
        columns_.Add()->Assign(*columns[i]);
    columns_.EndUpdate();
}

int TDBGridQvData::DefaultColumnWidth(const TColumnQv&) const {
    // Every column gets the same default width of 64, whatever the column.
    return 64;
}

RecordSetPtr TDBGridQvData::requireRecordSet(const QVariant& data) const {
    // Throwing here instead of returning null lets each caller use the result without a check.
    RecordSetPtr rs = qv::recordSetFrom(data);
    if (!rs) throw EGridError(badRecordSetText());
    return rs;
}

void TDBGridQvData::addLookupFields(RecordSet& rs) const {
    // Only names that rs lacks are added, so calling this again on the same record set adds
    // nothing twice.
    for (const auto& [name, def] : lookupFields_)
        if (!rs.hasField(name)) rs.addLookupField(name, def);
}

void TDBGridQvData::AddLookupField(const QString& name, const qv::LookupDef& def) {
    // Refused definitions are refused before anything changes.
    qv::lookupFieldDef(name, def);
    // With no record set yet, the definition is only registered and setInternal adds it to the
    // next record set.
    if (internal_) {
        const int f = internal_->fieldIndex(name);
        if (f >= 0 && !internal_->fieldDef(f).isLookup()) {
            // A stored field of the same name can only give way to the lookup while the grid holds
            // no rows and is browsing.
            if (!internal_->isEmpty() || internal_->state() != qv::EditState::Browse)
                throw EGridError(
                    QStringLiteral("Lookup field '%1': the grid's rows hold a field of that name").arg(name));
            // The grid's own empty rows, made from its definition: made again without it.
            qv::FieldDefs defs = internal_->fieldDefs();
            // The clashing field and all lookup definitions are dropped, because addLookupFields
            // re-creates every lookup from lookupFields_.
            defs.removeAt(f);
            qv::FieldDefs stored;
            for (const qv::FieldDef& d : defs)
                if (!d.isLookup()) stored.append(d);
            RecordSetPtr fresh = RecordSet::create(stored);
            // The definition is registered before addLookupFields so the new lookup is made too,
            // and is removed again if that throws, leaving lookupFields_ as it was.
            lookupFields_.emplace_back(name, def);
            try {
                addLookupFields(*fresh);
            } catch (...) {
                lookupFields_.pop_back();
                throw;
            }
            // fieldDefs_ takes the reduced structure, so a later ResetData builds rows without the
            // replaced field.
            fieldDefs_ = stored;
            second_ = fresh->copyStructure();
            setInternal(fresh);
            return;
        }
        // An existing lookup field of that name is kept as it is; second_ receives the field only
        // where it lacks one.
        if (f < 0) internal_->addLookupField(name, def);
        if (second_ && !second_->hasField(name)) second_->addLookupField(name, def);
    }
    lookupFields_.emplace_back(name, def);
    dataChanged();
}

void TDBGridQvData::setInternal(RecordSetPtr rs) {
    // Lookup fields are added before the record set becomes current; a null pointer detaches the
    // selection because IsDataActive is then false.
    if (rs) addLookupFields(*rs);
    internal_ = std::move(rs);
    selected_.AttachToData(IsDataActive());
    dataChanged();
}

void TDBGridQvData::dataChanged() {
    // Totals are refreshed on every change; only the DataChanged signal waits while controls are
    // off, and SetControlsEnabled(true) emits it later.
    sumList_.SumListChanged();
    if (controlsEnabled_)
        Q_EMIT DataChanged();
    else
        pendingDataChange_ = true;
}

// ---- query composition ------------------------------------------------------------------------

void TDBGridQvData::ClearConditions() {
    // Clears the active condition and parameter of every column plus the blur text and fixed
    // condition; each column's QueryWhere template stays for the next SetColumnParam.
    for (int i = 0; i < columns_.Count(); ++i) {
        columns_[i]->ActiveWhere.clear();
        columns_[i]->ActiveParam.clear();
    }
    blurText_.clear();
    FixedWhere.clear();
}

void TDBGridQvData::SetColumnParam(const QString& name, const QVariant& value) {
    // Unknown column names and columns with no QueryWhere template are ignored; currency columns
    // get their condition built with the currency flag set.
    const int at = FindColumnIndex(name);
    if (at < 0) return;
    TColumnQv* c = columns_[at];
    if (c->QueryWhere.isEmpty()) return;
    c->ActiveWhere = qv::activeCondition(c->QueryWhere, value, c->DataType == ftCurrency);
    c->ActiveParam = qv::paramText(value);
}

QString TDBGridQvData::ComposeSql() const {
    // The clone-mode flag goes to composeSql along with the template, columns, blur text and fixed
    // condition.
    return qv::composeSql(sqlTemplate_, columns_, blurText_, FixedWhere, recordMode_ == irmClone);
}

QString TDBGridQvData::BuildSortText() const {
    return qv::sortText(columns_);
}

// ---- loading ---------------------------------------------------------------------------------

void TDBGridQvData::uncheckRow(Bookmark row) {
    // Only the first check column found by CheckColumn is cleared.
    if (TColumnQv* c = CheckColumn()) writeCheck(c, row, false);
}

void TDBGridQvData::writeCheck(TColumnQv* column, Bookmark row, bool checked) {
    // A check column whose field is missing, or whose kind is neither Boolean nor Text, is left
    // untouched; text is written as "-1" or "0" to match isChecked.
    const int f = internal_->fieldIndex(column->FieldName());
    if (f < 0) return;
    const FieldKind k = internal_->fieldDef(f).kind;
    if (k == FieldKind::Boolean)
        internal_->setCellBool(row, f, checked);
    else if (k == FieldKind::Text)
        internal_->setCellValue(row, f, checked ? QStringLiteral("-1") : QStringLiteral("0"));
}

void TDBGridQvData::copyLoad(const RecordSetPtr& source, Bookmark* lastAppended) {
    // Copy loading needs an existing record set to copy into.
    if (!internal_)
        throw EInvalidGridOperation(QStringLiteral("Cannot perform this operation on a closed dataset"));
    const bool wasEmpty = internal_->isEmpty();
    if (!source->isEmpty()) {
        // The fast path needs an empty grid in browse state whose stored fields match the source
        // exactly, as sameFields checks.
        if (wasEmpty && internal_->state() == qv::EditState::Browse && sameFields(*internal_, *source)) {
            // Into an empty grid with the same fields the rows go in their stored
            // form instead of cell by cell. A query result that nothing else
            // holds (no other handle, no clone of its rows, no view of its own)
            // is taken over as it is: copying a million rows would double the
            // time and the memory of every refresh.
            const bool unshared = source.use_count() <= 2 && source->data().use_count() == 1 &&
                                  source->filter().isEmpty() && source->sort().isEmpty();
            RecordSetPtr copy = unshared ? source->clone() : source->copy();
            // The grid's sort and filter are carried over to the new record set, the filter with
            // its on or off state.
            addLookupFields(*copy); // before a sort or filter that names one
            const QString sort = internal_->sort();
            const QString filter = internal_->filter();
            const bool filtered = internal_->filtered();
            if (!filter.isEmpty()) {
                copy->setFilter(filter);
                copy->setFiltered(filtered);
            }
            if (!sort.isEmpty()) copy->setSort(sort);
            // second_ follows the new structure, so selected and checked rows are copied with the
            // fields they now have.
            second_ = copy->copyStructure();
            internal_ = copy;
            // Every loaded row is unchecked, so check values from the source never show as
            // checked.
            if (TColumnQv* c = CheckColumn(); c && internal_->hasField(c->FieldName())) {
                const int n = internal_->recordCount();
                for (int i = 0; i < n; ++i)
                    uncheckRow(internal_->bookmarkAt(i));
            }
            // The last row by position is reported, which under a carried-over sort is the last
            // row in view order.
            if (lastAppended) *lastAppended = internal_->bookmarkAt(internal_->recordCount() - 1);
            // Passing the same pointer again skips lookups already present, re-attaches the
            // selection and raises dataChanged.
            setInternal(internal_);
        } else {
            // Any pending edit is posted before rows are appended.
            internal_->post();
            SortOff sortOff(internal_.get());
            const auto pairs = matchFields(*internal_, *source);
            const int rows = source->recordCount();
            // Room for all the new rows is reserved once instead of growing row by row.
            internal_->reserveRows(internal_->recordCount() + rows);
            Bookmark last = qv::NoBookmark;
            for (int i = 0; i < rows; ++i) {
                const Bookmark from = source->bookmarkAt(i);
                // Rows are appended in the source's view order; receiving fields without a
                // matching source field keep what appendRow gave them.
                last = internal_->appendRow();
                for (const auto& [d, s] : pairs)
                    convertCell(*internal_, last, d, source->cellValue(from, s), source->fieldDef(s).kind);
                uncheckRow(last);
            }
            if (lastAppended) *lastAppended = last;
            // Appended rows bypass the filter; it is applied to them once here.
            if (internal_->filtered() && !internal_->filter().isEmpty())
                internal_->setFilter(internal_->filter());
            dataChanged();
        }
    }
    // An empty grid after the load, including an empty source, has its rows laid out again.
    if (internal_->isEmpty()) LayoutRows();
}

void TDBGridQvData::cloneLoad(const QVariant& data) {
    // The old filter is read before the old record set is dropped, so it can be put on the new
    // rows.
    const QString filter = internal_ ? internal_->filter() : QString();
    ControlsOff off(this);
    // The guard relayouts an empty grid when cloneLoad ends, also when it throws.
    struct Finally {
        TDBGridQvData* g;
        ~Finally() {
            if (g->internal_ && g->internal_->isEmpty()) g->LayoutRows();
        }
    } finally{this};
    // The old structure copy and record set are dropped before the new rows are made;
    // setInternal(nullptr) detaches the selection.
    second_.reset();
    setInternal(nullptr);
    RecordSetPtr rs = requireRecordSet(data)->clone();
    bound_ = true;
    // fieldDefs_ keeps the source's structure, which ResetData later rebuilds from.
    fieldDefs_ = rs->fieldDefs();
    setInternal(rs);
    // Every check column is cleared in each row, so cloned rows start unchecked.
    for (int i = 0; i < columns_.Count(); ++i) {
        TColumnQv* c = columns_[i];
        if (c->ColumnType != ctCheck) continue;
        const int n = internal_->recordCount();
        for (int r = 0; r < n; ++r)
            writeCheck(c, internal_->bookmarkAt(r), false);
    }
    // Like the filter, a sort the new rows cannot take is dropped: the rows
    // are loaded already, and failing the load would hide them.
    applyColumnSort(false);
    // A filter the new rows reject with RecordSetError is cleared instead of failing the load.
    if (!filter.isEmpty()) {
        try {
            internal_->setFilter(filter);
        } catch (const qv::RecordSetError&) {
            internal_->setFilter(QString());
        }
    }
    second_ = internal_->copyStructure();
    // The first record becomes current when there are rows.
    if (!internal_->isEmpty()) SetCurrentRecNo(1);
}

void TDBGridQvData::LoadRecordset(const QVariant& data) {
    ControlsOff off(this);
    try {
        // Only the clone and copy modes load; any other mode leaves the rows as they are.
        if (recordMode_ == irmClone) {
            cloneLoad(data);
        } else if (recordMode_ == irmCopy) {
            copyLoad(requireRecordSet(data), nullptr);
        }
        // The data counts as bound only when a record set exists after the load.
        if (internal_) {
            bound_ = true;
            selected_.AttachToData(true);
        }
        if (internal_ && !internal_->isEmpty()) SetCurrentRecNo(1);
    } catch (...) {
        // After a failure the first row still becomes current before the error goes on to the
        // caller.
        if (internal_ && !internal_->isEmpty()) SetCurrentRecNo(1);
        throw;
    }
    dataChanged();
}

void TDBGridQvData::AppendRecords(const QVariant& data) {
    // Before data is active only clone mode loads the rows; in copy mode the call does nothing.
    if (!IsDataActive()) {
        if (recordMode_ == irmClone) cloneLoad(data);
        return;
    }
    ControlsOff off(this);
    {
        const RecordSetPtr source = requireRecordSet(data);
        Bookmark last = qv::NoBookmark;
        copyLoad(source, &last);
        // The appended row becomes current, wherever the local sort put it.
        if (last == qv::NoBookmark || !internal_->gotoBookmark(last)) internal_->last();
    }
    // With both flags set, the view shows its empty row after each append.
    if (addAfterForceEmptyRow_ && useEmptyRow_) SetViewEmpty(true);
    dataChanged();
}

void TDBGridQvData::UpdateRecord(const QVariant& data, int recNo) {
    ControlsOff off(this);
    if (!IsDataActive()) return;
    const RecordSetPtr source = requireRecordSet(data);
    // Under a local sort record numbers shift, so the current row is updated instead of the given
    // number; -1 also means the current row.
    if (recNo == -1 || !internal_->sort().isEmpty()) recNo = GetCurrentRecNo();
    // An empty source leaves the grid unchanged.
    if (source->recordCount() == 0) return;
    // GotoRecord ignores numbers outside 1..count, so such a number updates the current row.
    GotoRecord(recNo);
    // With one row under an active filter, filtering is switched off and the cursor returns to the
    // same row by bookmark; the filter stays off afterwards.
    if (internal_->recordCount() == 1 && internal_->filtered()) {
        const Bookmark b = internal_->bookmark();
        internal_->setFiltered(false);
        internal_->gotoBookmark(b);
    }
    internal_->post();
    {
        SortOff sortOff(internal_.get());
        Bookmark row = internal_->bookmark();
        // With no current row a new row is appended and filled instead.
        if (row == qv::NoBookmark) row = internal_->appendRow();
        // Only the first source row is used.
        const Bookmark from = source->bookmarkAt(0);
        for (const auto& [d, s] : matchFields(*internal_, *source))
            convertCell(*internal_, row, d, source->cellValue(from, s), source->fieldDef(s).kind);
        uncheckRow(row);
        internal_->gotoBookmark(row);
    }
    // Totals are recalculated only while footer rows are shown.
    if (footerRowCount_ > 0) sumList_.RecalcAll();
    dataChanged();
}

void TDBGridQvData::DeleteRecord(int recNo) {
    if (!IsDataActive() || internal_->isEmpty()) return;
    // The record number is remembered so the cursor can return to the same position after the
    // delete.
    const int remembered = internal_->recNo();
    const bool oneSelected = selected_.GetCount() == 1;
    struct Finally {
        TDBGridQvData* g;
        int remembered;
        bool oneSelected;
        ~Finally() {
            // Runs after deleteRecord even when it throws. Example: with 5 rows and row 5 current,
            // the delete leaves 4 rows, setRecNo(5) fails and the cursor goes to the last row, 4.
            RecordSet* rs = g->internal_.get();
            if (rs->isEmpty())
                g->viewEmpty_ = true;
            else if (!rs->setRecNo(remembered))
                rs->last();
            // A single mark moves to the new current row; otherwise only the marks of rows that no
            // longer exist are dropped.
            if (oneSelected && !rs->isEmpty()) {
                g->selected_.UnmarkAll();
                g->selected_.MarkCurrent(true);
            } else {
                g->selected_.DropDeleted();
            }
            g->dataChanged();
            g->DoDataScroll();
        }
    } finally{this, remembered, oneSelected};
    // The given number is used only without a sort; under a sort the current row is deleted.
    if (internal_->sort().isEmpty() && recNo != -1) internal_->setRecNo(recNo);
    internal_->deleteRecord();
}

void TDBGridQvData::AppendEmptyRecord() {
    if (!IsDataActive()) return;
    // Every stored field is set to an empty string and lookups are skipped, then the row is posted
    // at once.
    internal_->append();
    for (int f = 0; f < internal_->fieldCount(); ++f)
        if (!internal_->fieldDef(f).isLookup()) internal_->setValue(f, QStringLiteral(""));
    internal_->post();
    dataChanged();
}

void TDBGridQvData::moveRecord(int delta) {
    // Under a local sort the sort fixes the order, so rows cannot be moved.
    if (!IsDataActive() || !internal_->sort().isEmpty()) return;
    const int n = internal_->recNo();
    const int target = n + delta;
    // Example: with 3 rows and row 3 current, delta +1 gives target 4 > 3, so nothing moves.
    if (n < 1 || target < 1 || target > internal_->recordCount()) return;
    ControlsOff off(this);
    internal_->post();
    // The two rows are found by position and trade the values of every field, so their bookmarks
    // stay where they were.
    const Bookmark a = internal_->bookmarkAt(n - 1);
    const Bookmark b = internal_->bookmarkAt(target - 1);
    for (int f = 0; f < internal_->fieldCount(); ++f) {
        const QVariant va = internal_->cellValue(a, f);
        internal_->setCellValue(a, f, internal_->cellValue(b, f));
        internal_->setCellValue(b, f, va);
    }
    // The rows trade their values, so their marks trade places too: a delete
    // of the marked rows after a move takes the moved row, not its neighbour.
    const bool aMarked = selected_.PositionOf(a) >= 0;
    const bool bMarked = selected_.PositionOf(b) >= 0;
    if (aMarked != bMarked) {
        internal_->gotoBookmark(a);
        selected_.MarkCurrent(bMarked);
        internal_->gotoBookmark(b);
        selected_.MarkCurrent(aMarked);
    }
    // The cursor follows the moved values to their new position.
    internal_->setRecNo(target);
    dataChanged();
}

void TDBGridQvData::MoveRecordUp() {
    moveRecord(-1);
}
void TDBGridQvData::MoveRecordDown() {
    moveRecord(+1);
}

void TDBGridQvData::onRows(void (qv::RecordSet::*step)()) {
    // With no record set the step is skipped and no change is signalled.
    if (!internal_) return;
    (internal_.get()->*step)();
    dataChanged();
}

void TDBGridQvData::NextRecord() {
    onRows(&RecordSet::next);
}

void TDBGridQvData::PriorRecord() {
    onRows(&RecordSet::prior);
}

void TDBGridQvData::LastRecord() {
    onRows(&RecordSet::last);
}

void TDBGridQvData::BeginAppend() {
    onRows(&RecordSet::append);
}

void TDBGridQvData::PostRecord() {
    if (!internal_) return;
    // In browse state with rows the current row is put into edit first, so post writes it back; a
    // pending insert or edit is posted directly.
    if (internal_->state() == qv::EditState::Browse && !internal_->isEmpty()) internal_->edit();
    internal_->post();
    dataChanged();
}

void TDBGridQvData::GotoRecord(int n) {
    // Only numbers 1..count are accepted, and the selection is replaced by the new current row.
    if (!IsDataActive() || n < 1 || n > internal_->recordCount()) return;
    internal_->setRecNo(n);
    selected_.UnmarkAll();
    selected_.MarkCurrent(true);
    dataChanged();
    DoDataScroll();
}

void TDBGridQvData::SetCurrentRecNo(int n) {
    // Unlike GotoRecord this works on unbound data too, and the selection is changed only while
    // selected_ is linked.
    if (!internal_ || n < 1 || n > internal_->recordCount()) return;
    internal_->setRecNo(n);
    if (selected_.Linked()) {
        selected_.UnmarkAll();
        selected_.MarkCurrent(true);
    }
    dataChanged();
    DoDataScroll();
}

int TDBGridQvData::GetCurrentRecNo() const {
    return IsDataActive() ? internal_->recNo() : 0;
}

int TDBGridQvData::GetRecordCount() const {
    return IsDataActive() ? internal_->recordCount() : 0;
}

bool TDBGridQvData::IsDataActive() const {
    // Loaded but unbound rows do not count as active data.
    return bound_ && internal_;
}

bool TDBGridQvData::FieldExists(const QString& name) const {
    return internal_ && internal_->hasField(name);
}

QVariant TDBGridQvData::GetFieldValue(const QString& name) {
    // An empty view with the empty row in use reads as no value.
    if (useEmptyRow_ && IsViewEmpty()) return {};
    if (!internal_) return {};
    const int f = internal_->fieldIndex(name);
    if (f < 0) return {};
    // With no row, unless a row is being inserted, the field reads as null, so the defaults below
    // apply.
    const bool noRow = internal_->isEmpty() && internal_->state() != qv::EditState::Insert;
    const QVariant v = noRow ? qv::Null() : internal_->value(f);
    const bool null = qv::isEmptyValue(v);
    // Null values become the kind's zero: "" for Text, 0 for integers, 0.0 for Word, Float and
    // Bcd, false for Boolean and a default Currency.
    switch (internal_->fieldDef(f).kind) {
    case FieldKind::Text:
        return null ? QStringLiteral("") : v.toString();
    case FieldKind::SmallInt:
    case FieldKind::Integer:
        return null ? 0 : v.toInt();
    case FieldKind::LargeInt:
        return null ? qlonglong(0) : v.toLongLong();
    case FieldKind::Word:
    case FieldKind::Float:
        return null ? 0.0 : v.toDouble();
    case FieldKind::Bcd:
        return null ? 0.0 : v.value<qv::Currency>().toDouble();
    case FieldKind::Boolean:
        return null ? false : v.toBool();
    case FieldKind::Currency:
        return QVariant::fromValue(null ? qv::Currency() : v.value<qv::Currency>());
    case FieldKind::Blob: {
        // An empty blob gives an invalid QVariant rather than an empty byte array.
        if (null || v.toByteArray().isEmpty()) return {};
        return v.toByteArray();
    }
    default:
        return v;
    }
}

void TDBGridQvData::SetFieldValue(const QString& name, const QVariant& value) {
    if (!internal_) return;
    const int f = internal_->fieldIndex(name);
    if (f < 0) return;
    // In browse state an empty grid starts a new row and a grid with rows edits the current one.
    if (internal_->state() == qv::EditState::Browse) {
        if (internal_->isEmpty())
            internal_->append();
        else
            internal_->edit();
    }
    const FieldKind kind = internal_->fieldDef(f).kind;
    const bool given = !qv::isEmptyValue(value);
    const QString text = given ? qv::paramText(value) : QString();
    if (isFloatKind(kind)) {
        double d = 0;
        if (!text.isEmpty()) {
            bool ok = false;
            d = text.trimmed().toDouble(&ok);
            if (!ok) d = 0;
        }
        if (kind == FieldKind::Bcd) {
            // Bcd takes the currency parsed from the text, and a default Currency when it cannot
            // be parsed.
            const auto c = qv::Currency::fromString(text.trimmed());
            internal_->setValue(f, QVariant::fromValue(c ? *c : qv::Currency()));
        } else {
            internal_->setValue(f, d);
        }
    } else if (isDateKind(kind)) {
        // Nulled first, so a date the record set rejects leaves the field null.
        internal_->setValue(f, qv::Null());
        if (!text.isEmpty()) {
            try {
                internal_->setValue(f, value);
            } catch (const qv::RecordSetError&) {
                internal_->setValue(f, qv::Null());
            }
        }
    } else if (kind == FieldKind::Blob) {
        internal_->setValue(f, value.toByteArray());
    } else {
        internal_->setValue(f, value);
    }
    // The row is posted only when the record set reports rows; otherwise it stays in its edit
    // state.
    if (internal_->recordCount() > 0) internal_->post();
    dataChanged();
}

void TDBGridQvData::SetFieldValueByTitle(const QString& title, const QVariant& value) {
    // Only the first column whose caption matches, ignoring case, is used; the search stops there
    // even when its field is missing. The value is not posted.
    for (int i = 0; i < columns_.Count(); ++i) {
        const TColumnQv* c = columns_[i];
        if (c->Title()->Caption().compare(title, Qt::CaseInsensitive) != 0) continue;
        if (internal_ && internal_->hasField(c->FieldName())) {
            internal_->setValue(c->FieldName(), value);
            dataChanged();
        }
        return;
    }
}

QVariant TDBGridQvData::GetAllRecords() const {
    return internal_ ? qv::toVariant(internal_) : QVariant();
}

void TDBGridQvData::copyRowInto(RecordSet& target, Bookmark sourceRow) {
    // A row is appended to target and filled from fields matched by name; target lookup fields and
    // null source cells are skipped.
    const Bookmark row = target.appendRow();
    for (int f = 0; f < internal_->fieldCount(); ++f) {
        const int t = target.fieldIndex(internal_->fieldDef(f).name);
        if (t >= 0 && !target.fieldDef(t).isLookup() && !internal_->cellIsNull(sourceRow, f))
            target.setCellValue(row, t, internal_->cellValue(sourceRow, f));
    }
}

QVariant TDBGridQvData::GetSelectedRecords() {
    // With no rows the previous structure copy is handed out as it is.
    if (!internal_) return qv::toVariant(second_);
    ControlsOff off(this);
    internal_->post();
    // second_ is rebuilt on every call and gets rows in selection order; bookmarks that no longer
    // resolve are skipped, and the cursor ends on the last selected row found.
    second_ = internal_->copyStructure();
    for (int i = 0; i < selected_.GetCount(); ++i) {
        const Bookmark b = selected_.GetItem(i);
        if (!internal_->gotoBookmark(b)) continue;
        copyRowInto(*second_, b);
    }
    dataChanged();
    return qv::toVariant(second_);
}

RecordSetPtr TDBGridQvData::GetCheckedRecords() {
    TColumnQv* check = CheckColumn();
    // With no check column or no rows the previous second_ is returned unchanged.
    if (!check || !internal_) return second_;
    ControlsOff off(this);
    internal_->post();
    const int remembered = internal_->recNo();
    second_ = internal_->copyStructure();
    const int f = internal_->fieldIndex(check->FieldName());
    if (f >= 0) {
        const int n = internal_->recordCount();
        // All rows are walked in view order by position, and the cursor is restored by record
        // number afterwards.
        for (int i = 0; i < n; ++i) {
            const Bookmark b = internal_->bookmarkAt(i);
            if (isChecked(*internal_, b, f)) copyRowInto(*second_, b);
        }
    }
    internal_->setRecNo(remembered);
    return second_;
}

QString TDBGridQvData::GetFilter() const {
    return internal_ ? internal_->filter() : QString();
}

void TDBGridQvData::SetFilter(const QString& text) {
    if (!internal_) return;
    // A new filter changes the view order, so the selection is told and totals are recalculated
    // when footers show.
    internal_->setFilter(text);
    selected_.ViewOrderChanged();
    dataChanged();
    DoDataScroll();
    if (footerRowCount_ > 0) sumList_.RecalcAll();
}

bool TDBGridQvData::GetFiltered() const {
    return internal_ && internal_->filtered();
}

void TDBGridQvData::SetFiltered(bool on) {
    // Setting the current state again is a no-op.
    if (!internal_ || internal_->filtered() == on) return;
    internal_->setFiltered(on);
    selected_.ViewOrderChanged();
    dataChanged();
    DoDataScroll();
}

void TDBGridQvData::ClearData() {
    if (!internal_) return;
    ControlsOff off(this);
    // A fresh record set: rows hidden by the filter go as well, and the rows of
    // a record set handed in by a clone load stay untouched.
    RecordSetPtr fresh = RecordSet::create(internal_->fieldDefs());
    if (!internal_->filter().isEmpty()) {
        fresh->setFilter(internal_->filter());
        fresh->setFiltered(internal_->filtered());
    }
    if (!internal_->sort().isEmpty()) fresh->setSort(internal_->sort());
    setInternal(fresh);
}

void TDBGridQvData::ResetData() {
    if (!internal_) return;
    // Rebuilt from the last loaded structure when known, otherwise the current one; sort and
    // filter are not carried over.
    setInternal(RecordSet::create(fieldDefs_.isEmpty() ? internal_->fieldDefs() : fieldDefs_));
}

void TDBGridQvData::BindDataSource() {
    // Marks the data bound and attaches the selection when a record set exists.
    bound_ = true;
    selected_.AttachToData(IsDataActive());
    dataChanged();
}

// ---- local sort and check columns ----------------------------------------------------------------

QString TDBGridQvData::UnknownSortFieldText(const QString& fieldName) {
    // Message of the EGridError thrown when a sort names a field the rows lack.
    return QStringLiteral("字段名 '%1' 没有找到").arg(fieldName);
}

void TDBGridQvData::ApplyColumnSort() { applyColumnSort(true); }

void TDBGridQvData::applyColumnSort(bool strict) {
    // Flags 2 and 1 add the field with ASC and DESC, joined by commas in column order; with no
    // flagged column the text is empty and the sort is cleared.
    if (!internal_ || internal_->isEmpty()) return;
    const int n = internal_->recNo();
    QString text;
    for (int i = 0; i < columns_.Count(); ++i) {
        const TColumnQv* c = columns_[i];
        if ((c->OrderFlag != 1 && c->OrderFlag != 2) || c->DataType == ftBlob) continue;
        const int f = internal_->fieldIndex(c->FieldName());
        // Strict mode throws on a missing field; non-strict mode, used after a clone load, skips
        // it.
        if (f < 0 && strict) throw EGridError(UnknownSortFieldText(c->FieldName()));
        if (f < 0 || internal_->fieldDef(f).kind == FieldKind::Blob) continue;
        if (!text.isEmpty()) text += u',';
        text +=
            c->FieldName() + u' ' + (c->OrderFlag == 2 ? QStringLiteral(" ASC ") : QStringLiteral(" DESC "));
    }
    internal_->setSort(text);
    selected_.ViewOrderChanged();
    // The old record number is restored, which after the new sort may point at a different row.
    SetCurrentRecNo(n);
    DoDataScroll();
}

void TDBGridQvData::SortByColumn(TSortMarkerEh marker, const QString& name) {
    if (!internal_ || internal_->isEmpty()) return;
    sortKeepingRecNo(marker, name, internal_->recNo());
}

void TDBGridQvData::sortKeepingRecNo(TSortMarkerEh marker, const QString& name, int recNo) {
    if (!internal_ || internal_->isEmpty()) return;
    // An unknown field throws before the sort changes; a marker that is neither up nor down leaves
    // the text empty and clears the sort.
    if (!internal_->hasField(name)) throw EGridError(UnknownSortFieldText(name));
    QString text;
    if (marker == smDownEh)
        text = name + QStringLiteral(" DESC");
    else if (marker == smUpEh)
        text = name + QStringLiteral(" ASC");
    internal_->setSort(text);
    selected_.ViewOrderChanged();
    SetCurrentRecNo(recNo);
}

void TDBGridQvData::SortByMarkers() {
    QString text;
    // Every column's OrderFlag is set from its marker value first, even when the sort is not
    // applied later.
    for (int i = 0; i < columns_.Count(); ++i) {
        TColumnQv* c = columns_[i];
        c->OrderFlag = int(c->Title()->SortMarker());
    }
    for (const TColumnQv* c : columns_.SortMarkedColumns()) {
        if (c->Title()->SortMarker() == smNoneEh) continue;
        // Missing fields throw even when the grid has no rows; field names are bracketed in the
        // sort text.
        if (!internal_ || !internal_->hasField(c->FieldName())) throw EGridError(UnknownSortFieldText(c->FieldName()));
        if (!text.isEmpty()) text += u',';
        text += u'[' + c->FieldName() + (c->Title()->SortMarker() == smDownEh ? QStringLiteral("] DESC") : QStringLiteral("] ASC"));
    }
    if (!internal_ || internal_->isEmpty()) return;
    const int n = internal_->recNo();
    internal_->setSort(text);
    selected_.ViewOrderChanged();
    SetCurrentRecNo(n);
}

void TDBGridQvData::ClearSortFlags() {
    // Only flagged columns have their marker reset; the sort is cleared only when the grid has
    // rows.
    for (int i = 0; i < columns_.Count(); ++i) {
        TColumnQv* c = columns_[i];
        if (c->OrderFlag == 0) continue;
        c->OrderFlag = 0;
        c->Title()->setSortMarker(smNoneEh);
    }
    if (internal_ && !internal_->isEmpty()) {
        internal_->setSort(QString());
        selected_.ViewOrderChanged();
        dataChanged();
    }
}

void TDBGridQvData::TitleBtnClick(int index) {
    // A check column's title toggles all checks; other columns cycle their sort.
    if (index < 0 || index >= columns_.Count()) return;
    TColumnQv* c = columns_[index];
    if (c->ColumnType == ctCheck) {
        checkAll_ = !checkAll_;
        if (checkAll_)
            CheckAll();
        else
            UncheckAll();
        return;
    }
    if (!FieldExists(c->FieldName())) return;
    const FieldKind kind = internal_->fieldDef(internal_->fieldIndex(c->FieldName())).kind;
    // Blob and memo fields cannot be sorted, so their titles do nothing.
    if (kind == FieldKind::Blob || kind == FieldKind::Memo) return;
    // Flag 0 goes to 2, 2 to 1 and 1 to 0; all other columns are cleared first, so one column
    // sorts at a time.
    const int next = c->OrderFlag == 0 ? 2 : (c->OrderFlag == 2 ? 1 : 0);
    // The record number the operator sees, read before the old sort goes: the
    // rows keep the current row through that, which then stands elsewhere.
    const int recNo = internal_->isEmpty() ? 0 : internal_->recNo();
    ClearSortFlags();
    c->OrderFlag = next;
    c->Title()->setSortMarker(TSortMarkerEh(next));
    sortKeepingRecNo(TSortMarkerEh(next), c->FieldName(), recNo);
}

TColumnQv* TDBGridQvData::CheckColumn() const {
    // Returns the first check column by index, or null when there is none.
    for (int i = 0; i < columns_.Count(); ++i)
        if (columns_[i]->ColumnType == ctCheck) return columns_[i];
    return nullptr;
}

void TDBGridQvData::setAllChecks(bool checked) {
    if (!internal_) return;
    // The record number is remembered and restored after every check column is written in every
    // row.
    const int n = internal_->recNo();
    ControlsOff off(this);
    internal_->post();
    const int rows = internal_->recordCount();
    for (int i = 0; i < columns_.Count(); ++i) {
        TColumnQv* c = columns_[i];
        if (c->ColumnType != ctCheck) continue;
        for (int r = 0; r < rows; ++r)
            writeCheck(c, internal_->bookmarkAt(r), checked);
    }
    internal_->setRecNo(n);
    dataChanged();
}

void TDBGridQvData::CheckAll() {
    setAllChecks(true);
}
void TDBGridQvData::UncheckAll() {
    setAllChecks(false);
}

// ---- view state ------------------------------------------------------------------------------

void TDBGridQvData::set_UseEmptyRow(bool on) {
    useEmptyRow_ = on;
    // emptyRowCount_ feeds GetExtraRowsMode: 1 with the empty row on, 0 with it off.
    emptyRowCount_ = on ? 1 : 0;
    LayoutRows();
}

void TDBGridQvData::set_UseMultiTitle(bool on) {
    useMultiTitle_ = on;
    LayoutRows();
}

bool TDBGridQvData::IsViewEmpty() {
    // Inactive or empty data forces the flag on, and it stays on after rows arrive until
    // SetViewEmpty clears it.
    if (!IsDataActive() || internal_->isEmpty()) {
        viewEmpty_ = true;
        return true;
    }
    // Without the empty row, a grid with rows never counts as view empty.
    return useEmptyRow_ ? viewEmpty_ : false;
}

bool TDBGridQvData::ViewEmptyFlag() const {
    // Reads the flag without setting it, unlike IsViewEmpty.
    return viewEmpty_ && (useEmptyRow_ || !IsDataActive() || internal_->isEmpty());
}

void TDBGridQvData::SetViewEmpty(bool on) {
    if (!IsDataActive()) return;
    viewEmpty_ = on;
    DoDataScroll();
}

void TDBGridQvData::SetControlsEnabled(bool on) {
    controlsEnabled_ = on;
    // Turning controls on emits one held-back DataChanged, however many changes were made
    // meanwhile.
    if (on && pendingDataChange_) {
        pendingDataChange_ = false;
        Q_EMIT DataChanged();
    }
}

void TDBGridQvData::DoDataScroll() {
    // Scroll notices while controls are off are dropped, not held back.
    if (controlsEnabled_) Q_EMIT OnDataScroll();
}

bool TDBGridQvData::UpEnable() {
    // IsViewEmpty is true whenever there is no record set, so internal_ is only read when one
    // exists; the first row cannot move up.
    if (IsViewEmpty()) return false;
    return !internal_->isEmpty() && internal_->recNo() != 1;
}

bool TDBGridQvData::DownEnable() {
    if (IsViewEmpty() || internal_->isEmpty()) return false;
    return internal_->recNo() != internal_->recordCount();
}

// Each selected row is visited in turn, so the last selected row is current
// afterwards, as a list window that reads the bounds expects.
int TDBGridQvData::selectionBound(bool lowest) {
    // Result is -1 when nothing resolves. Example: marks on rows 3, 7 and 5 give 3 as lowest and 7
    // as highest.
    int result = -1;
    if (!IsDataActive() || selected_.GetCount() == 0) return result;
    for (int i = 0; i < selected_.GetCount(); ++i) {
        if (!internal_->gotoBookmark(selected_.GetItem(i))) continue;
        const int recNo = internal_->recNo();
        if (result < 0 || (lowest ? recNo < result : recNo > result)) result = recNo;
    }
    dataChanged();
    return result;
}

int TDBGridQvData::SelBeginRow() {
    return selectionBound(true);
}
int TDBGridQvData::SelEndRow() {
    return selectionBound(false);
}

int TDBGridQvData::GetExtraRowsMode() const {
    // -1 means no extra rows, 0 only the empty row, 1 only footers and 2 both.
    if (emptyRowCount_ > 0 && footerRowCount_ > 0) return 2;
    if (footerRowCount_ > 0) return 1;
    if (emptyRowCount_ > 0) return 0;
    return -1;
}

void TDBGridQvData::LayoutRows() {
    Q_EMIT RowsLayoutChanged();
}

// ---- sum row and footers ------------------------------------------------------------------------

void TDBGridQvData::set_UseSumRow(bool on) {
    useSumRow_ = on;
    // Turning the sum row on ensures at least one footer row and keeps a larger count; turning it
    // off removes all footer rows.
    if (on) {
        if (!sumList_.Active()) sumList_.setActive(true);
        if (footerRowCount_ <= 0) setFooterRowCount(1);
    } else {
        if (sumList_.Active()) sumList_.setActive(false);
        if (footerRowCount_ > 0) setFooterRowCount(0);
    }
}

void TDBGridQvData::setFooterRowCount(int count) {
    // Negative counts are ignored, and an unchanged count causes no relayout.
    if (count < 0 || count == footerRowCount_) return;
    footerRowCount_ = count;
    LayoutRows();
}

void TDBGridQvData::setCurrencyDraw(bool on) {
    currencyDraw_ = on;
    LayoutRows();
}

QString TDBGridQvData::FormatFooterValue(int row, const TColumnQv* column) {
    const TColumnFooterQv* footer = column->FooterOfRow(row);
    const QString format = footer->DisplayFormat();
    const RecordSet* rs = DataSet();
    switch (footer->ValueType()) {
    case fvtNon:
        return QString();
    case fvtStaticText:
        return footer->Value();
    case fvtCount: {
        // The count comes from the sum list, formatted as a float when a display format is given.
        const int n = sumList_.Count();
        return format.isEmpty() ? QString::number(n) : qv::formatFloat(format, n);
    }
    case fvtFieldValue: {
        if (!rs || footer->FieldName().isEmpty()) return QString();
        const int f = rs->fieldIndex(footer->FieldName());
        // With no current row, unless inserting, the footer stays blank.
        if (f < 0 || (rs->isEmpty() && rs->state() != qv::EditState::Insert)) return QString();
        const QVariant v = rs->value(f);
        const FieldKind k = rs->fieldDef(f).kind;
        if (format.isEmpty() || qv::isEmptyValue(v)) return qv::displayText(v, k);
        if (k == FieldKind::Currency || k == FieldKind::Bcd)
            return qv::formatCurrency(format, v.value<qv::Currency>());
        if (qv::isNumericKind(k)) return qv::formatFloat(format, v.toDouble());
        if (k == FieldKind::DateTime) return qv::formatDateTime(format, v.toDateTime());
        if (k == FieldKind::Date) return qv::formatDateTime(format, QDateTime(v.toDate(), QTime(0, 0)));
        return qv::displayText(v, k);
    }
    case fvtSum:
    case fvtAvg:
        break;
    }
    // Sum and average use the footer's field, else the column's; a missing field shows "0".
    const QString name = footer->FieldName().isEmpty() ? column->FieldName() : footer->FieldName();
    const int f = rs ? rs->fieldIndex(name) : -1;
    if (f < 0) return QStringLiteral("0");
    const qv::Currency value = footer->ValueType() == fvtSum ? sumList_.Sum(name) : sumList_.Avg(name);
    // A display format on a numeric field formats the total as currency.
    if (!format.isEmpty() && qv::isNumericKind(rs->fieldDef(f).kind))
        return qv::formatCurrency(format, value);
    switch (rs->fieldDef(f).kind) {
    case FieldKind::SmallInt:
    case FieldKind::Integer:
    case FieldKind::LargeInt:
    case FieldKind::Word:
        return qv::formatCurrency(QStringLiteral("0"), value);
    case FieldKind::Float:
        // Floats use up to 15 significant digits, so 1234.5 shows as "1234.5".
        return QString::number(value.toDouble(), 'g', 15);
    case FieldKind::Bcd:
    case FieldKind::Currency:
        return qv::moneyText(value);
    default:
        return QStringLiteral("0");
    }
}
