/*
 * Keeps rows in a RecordData that several record sets can share. Each record set is a view whose
 * View holds its own row order, cursor, filter, sort and pending edit. Cursor edits are buffered
 * and written by post. Posting an insert, appendRow and the deletions reach every view registered
 * on the data through rowAppended and rowsDeleted. The cursor moves, append, insert, locate and
 * the filter and sort setters post a pending edit first. The setCell and cell methods read and
 * write cells by bookmark, bypassing cursor and buffer, and Field converts one column of the
 * current row.
 */
#include "core/records/recordset.h"

#include "core/records/recorddata.h"
#include "core/records/recordfilter.h"
#include "core/records/recordlookup.h"
#include "core/records/recordsort.h"

#include <QLocale>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace qv {

namespace {

// Registers RecordSetPtr with Qt's meta-type system once, during static initialisation of this
// file; the constructor names the flag.
const bool metaTypeRegistered = [] {
    qRegisterMetaType<RecordSetPtr>();
    return true;
}();

// Thrown by edit, deleteRecord and deleteRecords when the cursor is -1, that is, when the view
// shows no rows.
[[noreturn]] void throwEmpty() {
    throw RecordSetError(QStringLiteral("Cannot perform this operation on an empty record set"));
}

} // namespace

struct RecordSet::View {
    RowList index; // physical rows shown, in view order
    // Position of each physical row in index (-1 when not shown); built on demand.
    mutable std::vector<std::int32_t, PodAllocator<std::int32_t>> posOf;
    // Cleared by invalidate and by showUnshownRows; rowAppended keeps it valid by patching the one
    // new entry.
    mutable bool posValid = false;
    int pos = -1; // cursor, -1 when the view is empty
    // Both flags start true because a new view may have no rows; setPos decides them again.
    bool bof = true;
    bool eof = true;
    std::uint64_t version = 0; // changes with the rows shown and their order
    // The data's version and the view's when the filter last chose the rows
    // shown: while both stand, a narrower filter needs to test only those.
    std::pair<std::uint64_t, std::uint64_t> chosenAt{~std::uint64_t(0), 0};

    QString filterText;
    bool filtered = false;
    std::shared_ptr<const FilterProgram> program;
    QString sortText;
    std::vector<ResolvedSortKey> sortKeys;

    EditState state = EditState::Browse;
    // Physical row the buffer is written to; only meaningful in Edit state.
    std::uint32_t editRow = 0;
    // Indexed by field; an invalid QVariant marks a field that was not set, so post leaves that
    // cell alone.
    std::vector<QVariant> buffer; // pending values (valid entries only)
    // Bookmark of the row a posted insert goes before; NoBookmark, or a bookmark whose row is
    // gone, puts it at the end.
    Bookmark insertBefore = NoBookmark;

    // Rebuilds when invalidated or when the data's row count differs from the map's size, as after
    // rows were appended unshown; rows this view does not show map to -1.
    void ensurePositions(std::uint32_t rowCount) const {
        if (posValid && posOf.size() == rowCount) return;
        posOf.assign(rowCount, -1);
        for (std::size_t i = 0; i < index.size(); ++i)
            posOf[index[i]] = std::int32_t(i);
        posValid = true;
    }
    // Must follow any change to which rows index holds or to their order: it drops the position
    // map and moves the version that changeStamp and the narrowing check in setFilter read.
    void invalidate() {
        posValid = false;
        ++version;
    }
    // Clamps into the rows shown, giving -1 for an empty view, and clears both end flags unless
    // the view is empty; callers that land on an end set that flag afterwards. With three rows,
    // setPos(7) gives 2.
    void setPos(int p) {
        pos = index.empty() ? -1 : std::clamp(p, 0, int(index.size()) - 1);
        bof = eof = index.empty();
    }
};

// ---- Construction -------------------------------------------------------------

RecordSet::RecordSet(FieldDefs fields) : RecordSet(std::make_shared<RecordData>(std::move(fields))) {}

// Registers itself so that changes made through other views on the same data reach it, then shows
// every live row in physical order with the cursor on the first.
RecordSet::RecordSet(std::shared_ptr<RecordData> data)
    : data_(std::move(data)), view_(std::make_unique<View>()) {
    (void)metaTypeRegistered;
    data_->views.push_back(this);
    View& v = *view_;
    v.index.reserve(data_->liveCount());
    for (std::uint32_t r = 0; r < data_->rowCount(); ++r)
        if (!data_->isDeleted(r)) v.index.push_back(r);
    v.setPos(0);
}

// Unregisters, so broadcasts from the remaining views never reach a destroyed one.
RecordSet::~RecordSet() {
    auto& views = data_->views;
    views.erase(std::remove(views.begin(), views.end(), this), views.end());
}

RecordSetPtr RecordSet::create(FieldDefs fields) {
    return std::make_shared<RecordSet>(std::move(fields));
}

// Builds separate data holding only the rows this view shows, given in its view order, and sets
// the copy's index to 0 to n-1; the copy has no filter or sort and its cursor is on the first row.
RecordSetPtr RecordSet::copy() const {
    auto out = create(data_->defs());
    out->data_->appendRowsFrom(*data_, view_->index);
    View& ov = *out->view_;
    ov.index.resize(view_->index.size());
    for (std::uint32_t i = 0; i < ov.index.size(); ++i)
        ov.index[i] = i;
    ov.setPos(0);
    return out;
}

// Same field definitions, no rows.
RecordSetPtr RecordSet::copyStructure() const {
    return create(data_->defs());
}

// A second view on the same data. It starts unfiltered and unsorted and shows every live row. It
// sees cell changes, row additions and deletions made through this one.
RecordSetPtr RecordSet::clone() const {
    return RecordSetPtr(new RecordSet(data_));
}

// True only when both views use the same RecordData object, as a clone and its source do; a copy
// never shares.
bool RecordSet::sharesRowsWith(const RecordSet& other) const {
    return data_ == other.data_;
}

// ---- Fields ---------------------------------------------------------------------

int RecordSet::fieldCount() const {
    return data_->fieldCount();
}
const FieldDefs& RecordSet::fieldDefs() const {
    return data_->defs();
}
const FieldDef& RecordSet::fieldDef(int index) const {
    data_->checkField(index);
    return data_->defs()[index];
}

QStringList RecordSet::fieldNames() const {
    QStringList names;
    for (const FieldDef& d : data_->defs())
        names << d.name;
    return names;
}

// The fast path skips trimmed() and its allocation; a name with leading or trailing blanks, or an
// empty one, is trimmed first.
int RecordSet::fieldIndex(const QString& name) const {
    // Names are nearly always asked for as they are spelt, without blanks.
    if (!name.isEmpty() && !name.front().isSpace() && !name.back().isSpace()) return data_->fieldIndex(name);
    return data_->fieldIndex(name.trimmed());
}

// Like fieldIndex, but throws RecordSetError instead of returning -1.
int RecordSet::requireField(const QString& name) const {
    const int i = fieldIndex(name);
    if (i < 0) throw RecordSetError(QStringLiteral("Field '%1' not found").arg(name));
    return i;
}

Field RecordSet::fieldByName(const QString& name) {
    return Field(this, requireField(name));
}

Field RecordSet::field(int index) {
    data_->checkField(index);
    return Field(this, index);
}

// Copies the result field's definition from the lookup record set, so the lookup field takes its
// kind, then renames it and attaches the lookup definition; throws when the set is null or lacks
// the result field.
FieldDef lookupFieldDef(const QString& name, LookupDef def) {
    if (!def.lookupDataSet)
        throw RecordSetError(QStringLiteral("Lookup field '%1': no lookup record set").arg(name));
    const int result = def.lookupDataSet->fieldIndex(def.lookupResultField);
    if (result < 0)
        throw RecordSetError(
            QStringLiteral("Lookup field '%1': field '%2' not found in the lookup record set")
                .arg(name, def.lookupResultField));
    FieldDef out = def.lookupDataSet->fieldDef(result);
    out.name = name;
    out.lookup = std::make_shared<const LookupDef>(std::move(def));
    return out;
}

// Pending buffers are indexed by field, so without the resize a view in the middle of an edit
// would index past its buffer's end on the new field.
void RecordSet::addLookupField(const QString& name, const LookupDef& def) {
    data_->addLookupField(lookupFieldDef(name, def));
    // A pending row gets room for the new field in every view.
    for (RecordSet* rs : data_->views)
        if (rs->view_->state != EditState::Browse) rs->view_->buffer.resize(std::size_t(fieldCount()));
}

// Returns a bookmark in the lookup record set, not in this one, for the row the keys find;
// NoBookmark when the field is not a lookup field or nothing matches.
Bookmark RecordSet::lookupBookmark(int field, const QVariantList& keys) const {
    data_->checkField(field);
    if (!data_->isLookup(field)) return NoBookmark;
    const LookupBinding& l = data_->lookup(field);
    const qint64 row = l.find(std::vector<QVariant>(keys.begin(), keys.end()));
    return row < 0 ? NoBookmark : l.dataSet()->data()->bookmarkOf(std::uint32_t(row));
}

std::uint64_t RecordSet::changeStamp() const {
    // Both only grow, so their sum changes whenever either does.
    return data_->version() + view_->version;
}

// ---- Cursor ---------------------------------------------------------------------

namespace {
// Moving or re-ordering first posts a pending edit, as the data-set classes did.
void postPending(RecordSet& rs) {
    // Called first by the cursor moves, append, insert, locate and the filter and sort setters, so
    // a buffered edit is written before the cursor leaves its row.
    if (rs.state() != EditState::Browse) rs.post();
}
} // namespace

bool RecordSet::bof() const {
    return view_->bof;
}
bool RecordSet::eof() const {
    return view_->eof;
}
int RecordSet::recordCount() const {
    return int(view_->index.size());
}
// 1-based; 0 for an empty view, since pos is then -1.
int RecordSet::recNo() const {
    return view_->pos + 1;
}

// Posts even when n is out of range, then returns false with the cursor where it was.
bool RecordSet::setRecNo(int n) {
    postPending(*this);
    if (n < 1 || n > recordCount()) return false;
    view_->setPos(n - 1);
    return true;
}

void RecordSet::first() {
    postPending(*this);
    view_->setPos(0);
    // setPos cleared the flag, so it is set again here; on an empty view setPos already set both.
    view_->bof = true;
}

void RecordSet::last() {
    postPending(*this);
    // recordCount() - 1 is -1 on an empty view, which setPos turns into the empty cursor.
    view_->setPos(recordCount() - 1);
    view_->eof = true;
}

void RecordSet::next() {
    moveBy(1);
}
void RecordSet::prior() {
    moveBy(-1);
}

// Returns the rows actually moved. With three rows and the cursor at 1, moveBy(5) moves 1, lands
// on row 2 and sets eof. prior() at row 0 moves 0 and sets bof. moveBy(0) still posts but keeps
// both flags.
int RecordSet::moveBy(int n) {
    postPending(*this);
    View& v = *view_;
    if (v.index.empty()) {
        v.bof = v.eof = true;
        return 0;
    }
    if (n == 0) return 0;
    // Widened so that pos + n cannot overflow int when n is near its limits.
    const qint64 target = qint64(v.pos) + n;
    const int last = int(v.index.size()) - 1;
    const int clamped = int(std::clamp<qint64>(target, 0, last));
    const int moved = clamped - v.pos;
    v.pos = clamped;
    // bof is set when the target fell before the first row, or a backward move at row 0 could not
    // move; eof likewise at the last row.
    v.bof = target < 0 || (n < 0 && moved == 0 && clamped == 0);
    v.eof = target > last || (n > 0 && moved == 0 && clamped == last);
    if (n != 0 && moved != 0) {
        // Leaving an end clears its flag.
        if (n > 0)
            v.bof = false;
        else
            v.eof = false;
    }
    return moved;
}

// ---- Bookmarks ----------------------------------------------------------------------

Bookmark RecordSet::bookmark() const {
    // NoBookmark on an empty view; while inserting it is still the current row's bookmark, not the
    // pending row's.
    if (view_->pos < 0) return NoBookmark;
    return data_->bookmarkOf(view_->index[std::size_t(view_->pos)]);
}

// Gives -1 both for a bookmark whose row is gone and for a live row this view filters out. The
// first call after a change builds the position map in one pass over all rows; later calls take
// constant time.
int RecordSet::viewIndexOf(Bookmark b) const {
    const qint64 row = data_->rowOf(b);
    if (row < 0) return -1;
    view_->ensurePositions(data_->rowCount());
    return view_->posOf[std::size_t(row)];
}

bool RecordSet::bookmarkValid(Bookmark b) const {
    return viewIndexOf(b) >= 0;
}

bool RecordSet::gotoBookmark(Bookmark b) {
    // Checked before posting, so a bookmark this view cannot reach leaves a pending edit pending.
    if (viewIndexOf(b) < 0) return false;
    postPending(*this);
    const int i = viewIndexOf(b); // the post may have moved rows
    if (i < 0) return false;
    view_->setPos(i);
    return true;
}

// Rows this view shows compare by view position, shown rows sort before unshown ones, and two
// unshown bookmarks compare by value; a shown at 4 and b shown at 2 gives 1.
int RecordSet::compareBookmarks(Bookmark a, Bookmark b) const {
    const int ia = viewIndexOf(a), ib = viewIndexOf(b);
    if (ia >= 0 && ib >= 0) return ia < ib ? -1 : (ia > ib ? 1 : 0);
    if (ia >= 0) return -1;
    if (ib >= 0) return 1;
    return a < b ? -1 : (a > b ? 1 : 0);
}

// Bookmark of a 0-based view position, unlike recNo; NoBookmark when out of range.
Bookmark RecordSet::bookmarkAt(int viewIndex) const {
    if (viewIndex < 0 || viewIndex >= recordCount()) return NoBookmark;
    return data_->bookmarkOf(view_->index[std::size_t(viewIndex)]);
}

// ---- Current row --------------------------------------------------------------------

QVariant RecordSet::value(int field) const {
    // While editing or inserting, a lookup field is looked up again from the key values as value()
    // returns them, buffered ones included, so a changed key shows its new result before post.
    // Other fields read the buffer first. An unset field of a pending insert is null, and so is
    // any field on an empty view.
    data_->checkField(field);
    const View& v = *view_;
    if (v.state != EditState::Browse && data_->isLookup(field)) {
        // Looked up with the key as edited.
        std::vector<QVariant> keys;
        for (int k : data_->lookup(field).keyFields())
            keys.push_back(value(k));
        return data_->lookupValue(field, keys);
    }
    if (v.state != EditState::Browse && v.buffer[std::size_t(field)].isValid())
        return v.buffer[std::size_t(field)];
    if (v.state == EditState::Insert || v.pos < 0) return Null();
    return data_->value(v.index[std::size_t(v.pos)], field);
}

QVariant RecordSet::value(const QString& fieldName) const {
    return value(requireField(fieldName));
}

bool RecordSet::isNull(int field) const {
    return qv::isNull(value(field));
}

// Starts an edit when browsing, which throws on an empty view, so setting a value never starts an
// insert. The value is normalized to the field's kind when set, so post stores it without
// converting.
void RecordSet::setValue(int field, const QVariant& value) {
    data_->checkWritable(field);
    if (view_->state == EditState::Browse) edit();
    view_->buffer[std::size_t(field)] = data_->normalize(field, value);
}

void RecordSet::setValue(const QString& fieldName, const QVariant& value) {
    setValue(requireField(fieldName), value);
}

// ---- Editing --------------------------------------------------------------------------

EditState RecordSet::state() const {
    return view_->state;
}

// A no-op when already editing or inserting, so repeated setValue calls share one buffer; the row
// is kept by physical number for post.
void RecordSet::edit() {
    View& v = *view_;
    if (v.state != EditState::Browse) return;
    if (v.pos < 0) throwEmpty();
    v.state = EditState::Edit;
    v.editRow = v.index[std::size_t(v.pos)];
    v.buffer.assign(std::size_t(fieldCount()), QVariant());
}

// The pending row goes to the end of this view when posted; unlike edit, this works on an empty
// view.
void RecordSet::append() {
    postPending(*this);
    View& v = *view_;
    v.state = EditState::Insert;
    v.insertBefore = NoBookmark;
    v.buffer.assign(std::size_t(fieldCount()), QVariant());
}

// The pending row goes before the current row when posted; on an empty view bookmark() is
// NoBookmark, so it goes to the end.
void RecordSet::insert() {
    postPending(*this);
    View& v = *view_;
    v.state = EditState::Insert;
    v.insertBefore = bookmark();
    v.buffer.assign(std::size_t(fieldCount()), QVariant());
}

// An edit writes only the fields that were set into its row and leaves the view's index alone, so
// the row keeps its place even if it no longer matches the filter or sort. An insert adds a
// physical row, places it in this view and hands it to every other view.
void RecordSet::post() {
    View& v = *view_;
    RecordData& d = *data_;
    if (v.state == EditState::Browse) return;
    if (v.state == EditState::Edit) {
        for (int f = 0; f < fieldCount(); ++f)
            if (v.buffer[std::size_t(f)].isValid()) d.storeNormalized(v.editRow, f, v.buffer[std::size_t(f)]);
        v.state = EditState::Browse;
        v.buffer.clear();
        return;
    }
    // Always appended physically; only this view's index records where it sits.
    const std::uint32_t row = d.appendRow();
    for (int f = 0; f < fieldCount(); ++f)
        if (v.buffer[std::size_t(f)].isValid()) d.storeNormalized(row, f, v.buffer[std::size_t(f)]);
    v.state = EditState::Browse;
    v.buffer.clear();
    // For index {3,0,2} with insertBefore on row 0, i is 1, the index becomes {3,row,0,2} and the
    // cursor goes to position 1; a bookmark this view no longer shows leaves the row at the end.
    int at = int(v.index.size());
    if (v.insertBefore != NoBookmark) {
        const int i = viewIndexOf(v.insertBefore);
        if (i >= 0) at = i;
    }
    v.index.insert(v.index.begin() + at, row);
    // Rows after at moved along by one, so the position map is stale.
    v.invalidate();
    v.setPos(at);
    // Other views show the row at their end, whatever their filter or sort.
    for (RecordSet* other : d.views)
        if (other != this) other->rowAppended(row);
}

// Discards the buffer; a pending insert never created a row, so nothing else needs undoing.
void RecordSet::cancel() {
    View& v = *view_;
    v.state = EditState::Browse;
    v.buffer.clear();
}

// Cancelling a pending insert is all this does then; otherwise a pending edit is discarded, not
// posted, before the row under the cursor is deleted and every view drops it.
void RecordSet::deleteRecord() {
    View& v = *view_;
    if (v.state == EditState::Insert) {
        cancel();
        return;
    }
    cancel();
    if (v.pos < 0) throwEmpty();
    data_->deleteRow(v.index[std::size_t(v.pos)]);
    rowsDeleted();
}

// Deletes count rows from the cursor on, in view order, stopping at the last row. A pending insert
// counts as one: with count 3 it is cancelled and two stored rows are deleted.
void RecordSet::deleteRecords(int count) {
    if (count <= 0) return;
    if (count == 1 || view_->state == EditState::Insert) {
        deleteRecord();
        return deleteRecords(count - 1);
    }
    cancel();
    const View& v = *view_;
    if (v.pos < 0) throwEmpty();
    // With five rows, the cursor at 3 and count 4, end is 5, so positions 3 and 4 go.
    const std::size_t end = std::min(v.index.size(), std::size_t(v.pos) + std::size_t(count));
    for (std::size_t i = std::size_t(v.pos); i < end; ++i)
        data_->deleteRow(v.index[i]);
    rowsDeleted();
}

// Deletes only the rows this view shows; rows its filter hides stay in the data and in other
// views.
void RecordSet::deleteAll() {
    cancel();
    for (std::uint32_t r : view_->index)
        data_->deleteRow(r);
    rowsDeleted();
}

// Every view drops the rows the data marked deleted; the cursor keeps its place.
void RecordSet::rowsDeleted() {
    RecordData& d = *data_;
    for (RecordSet* rs : d.views) {
        View& v = *rs->view_;
        // A view editing a row that was deleted drops its edit, so post cannot write to the
        // deleted row.
        if (v.state == EditState::Edit && d.isDeleted(v.editRow)) rs->cancel();
        // A dangling insert position falls back to appending.
        if (v.insertBefore != NoBookmark && d.rowOf(v.insertBefore) < 0) v.insertBefore = NoBookmark;
        std::size_t out = 0;
        int newPos = -1;
        // Compacts index in place. newPos counts the rows kept before the old cursor, so the
        // cursor lands on the next surviving row. For {7,8,9,10} at position 1 with 8 and 9
        // deleted, the index becomes {7,10} and the cursor is on 10. Past the end it clamps to the
        // last row.
        for (std::size_t i = 0; i < v.index.size(); ++i) {
            if (int(i) == v.pos) newPos = int(out);
            if (!d.isDeleted(v.index[i])) v.index[out++] = v.index[i];
        }
        // A view that lost no rows keeps its position map, version and flags.
        if (out == v.index.size()) continue;
        v.index.resize(out);
        v.invalidate();
        // Each end flag survives only if the cursor still sits at that end.
        const bool bof = v.bof, eof = v.eof;
        v.setPos(newPos);
        if (!v.index.empty()) {
            v.bof = bof && v.pos == 0;
            v.eof = eof && v.pos == int(v.index.size()) - 1;
        }
    }
    d.resetIfEmpty();
}

// Appends at the end and patches the position map instead of invalidating it; a view that was
// empty gets the new row as current.
void RecordSet::rowAppended(std::uint32_t row) {
    View& v = *view_;
    v.index.push_back(row);
    ++v.version;
    if (v.posValid) {
        // Grows to the data's row count, which is now larger than the map.
        v.posOf.resize(data_->rowCount(), -1);
        v.posOf[row] = std::int32_t(v.index.size() - 1);
    }
    if (v.pos < 0) v.setPos(0);
}

// ---- Locate ---------------------------------------------------------------------------

bool RecordSet::locate(const QString& fieldNames, const QVariantList& values, LocateOptions options) {
    // Names are split on ';' and empty parts dropped, so 'A;;B' names two fields and needs two
    // values.
    const QStringList names = fieldNames.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (names.isEmpty()) throw RecordSetError(QStringLiteral("Locate needs at least one field"));
    if (names.size() != values.size())
        throw RecordSetError(
            QStringLiteral("Locate: %1 fields but %2 values").arg(names.size()).arg(values.size()));
    postPending(*this);
    std::vector<CellTest> tests;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const int f = requireField(names[i]);
        try {
            // Partial-key matching applies only to text kinds; for other kinds the flag is
            // dropped.
            tests.emplace_back(*data_, f, CompareOp::Eq, values[i], (options & LocateCaseInsensitive) != 0,
                               (options & LocatePartialKey) != 0 && isTextKind(fieldDef(f).kind));
        } catch (const RecordSetError&) {
            return false; // a value the field cannot hold matches no row
        }
    }
    const View& v = *view_;
    // Lookup fields are compared on a copy holding what they read, row i for view row i.
    std::unique_ptr<RecordData> resolved;
    // Built at most once, over the view's rows in view order, and only when a named field is a
    // lookup field.
    for (const QString& n : names)
        if (data_->isLookup(fieldIndex(n)) && !resolved) resolved = data_->resolvedCopy(v.index);
    // Searches from the first row in view order, not from the cursor. The first row passing every
    // test becomes current. On no match the cursor stays.
    for (std::size_t i = 0; i < v.index.size(); ++i) {
        const std::uint32_t row = resolved ? std::uint32_t(i) : v.index[i];
        const RecordData& cells = resolved ? *resolved : *data_;
        bool all = true;
        for (const CellTest& t : tests)
            if (!t.matches(cells, row)) {
                all = false;
                break;
            }
        if (all) {
            view_->setPos(int(i));
            return true;
        }
    }
    return false;
}

bool RecordSet::locate(const QString& fieldName, const QVariant& value, LocateOptions options) {
    return locate(fieldName, QVariantList{value}, options);
}

// ---- Filter and sort --------------------------------------------------------------------

void RecordSet::rebuildIndex() {
    // Chooses the rows shown, and their order, afresh from all live rows: the filter applies only
    // while it is switched on, and the sort follows.
    View& v = *view_;
    const RecordData& d = *data_;
    v.index.clear();
    v.index.reserve(d.liveCount());
    // A switched-off filter keeps its program, so setFiltered can switch it back on without
    // compiling.
    const FilterProgram* p = v.filtered ? v.program.get() : nullptr;
    bool lookups = false;
    for (const ResolvedSortKey& k : v.sortKeys)
        lookups = lookups || d.isLookup(k.field);
    if (p)
        for (int f : p->fields())
            lookups = lookups || d.isLookup(f);
    // Without lookup fields among the filter's fields or the sort keys, both work on the stored
    // cells directly.
    if (!lookups) {
        if (p) {
            p->select(d, v.index);
        } else {
            for (std::uint32_t r = 0; r < d.rowCount(); ++r)
                if (!d.isDeleted(r)) v.index.push_back(r);
        }
        sortRows(v.index, d, v.sortKeys);
        v.invalidate();
        // Taken after invalidate, so it matches the view's current version. The lookup path below
        // records nothing, so after it the next filter rebuilds in full.
        v.chosenAt = {d.version(), v.version};
        return;
    }
    // Filtered and sorted on a copy of the live rows holding what the lookup
    // fields read; its row i is live[i].
    RowList live;
    live.reserve(d.liveCount());
    for (std::uint32_t r = 0; r < d.rowCount(); ++r)
        if (!d.isDeleted(r)) live.push_back(r);
    const std::unique_ptr<RecordData> resolved = d.resolvedCopy(live);
    RowList at;
    at.reserve(live.size());
    for (std::uint32_t i = 0; i < live.size(); ++i)
        if (!p || p->matches(*resolved, i)) at.push_back(i);
    sortRows(at, *resolved, v.sortKeys);
    // Row i of resolved is live[i]: with live {0,2,5} and at sorted to {2,0}, the index becomes
    // {5,0}.
    for (std::uint32_t i : at)
        v.index.push_back(live[i]);
    v.invalidate();
}

void RecordSet::setFilter(const QString& text) {
    // Compiled before anything changes; a null program clears the filter.
    auto program = FilterProgram::compile(text, *data_);
    postPending(*this);
    View& v = *view_;
    // Each keystroke of a search sets a filter; one that only narrows the
    // last (a letter typed on) looks only at the rows that one let through.
    bool narrowing = program && v.filtered && v.program &&
                     v.chosenAt == std::pair(data_->version(), v.version) && program->narrows(*v.program);
    // Narrowing needs a filter that is on, no change to the data or the view since it chose the
    // rows, a program that narrows the old one, and no lookup field in the new program; otherwise
    // the index is rebuilt from all rows.
    if (narrowing)
        for (int f : program->fields())
            narrowing = narrowing && !data_->isLookup(f);
    v.program = std::move(program);
    v.filterText = v.program ? text : QString();
    v.filtered = v.program != nullptr;
    if (narrowing) {
        // Tests only the rows the previous filter let through and writes the survivors back into
        // index.
        v.program->select(*data_, &v.index, v.index);
        v.invalidate();
        v.chosenAt = {data_->version(), v.version};
    } else {
        rebuildIndex();
    }
    // Either way the cursor goes to the first row with bof set.
    v.setPos(0);
    v.bof = true;
}

QString RecordSet::filter() const {
    return view_->filterText;
}

// Switching on without a compiled filter leaves it off; a request that changes nothing neither
// posts nor rebuilds.
void RecordSet::setFiltered(bool on) {
    View& v = *view_;
    on = on && v.program;
    if (on == v.filtered) return;
    postPending(*this);
    v.filtered = on;
    rebuildIndex();
    v.setPos(0);
    v.bof = true;
}

bool RecordSet::filtered() const {
    return view_->filtered;
}

void RecordSet::setSort(const QString& text) {
    // Parsed and resolved against the fields before anything changes.
    auto keys = resolveSortKeys(parseSortText(text), *data_, text);
    postPending(*this);
    View& v = *view_;
    // Taken after posting, so a just-posted insert is the row the cursor follows.
    const Bookmark current = bookmark();
    v.sortKeys = std::move(keys);
    v.sortText = v.sortKeys.empty() ? QString() : text;
    rebuildIndex();
    const int i = viewIndexOf(current);
    // The cursor stays on the same row at its new position, or goes to the first row when there
    // was none.
    v.setPos(i >= 0 ? i : 0);
}

QString RecordSet::sort() const {
    return view_->sortText;
}

// ---- Cells by bookmark ------------------------------------------------------------------

namespace {

// Throws for a bookmark whose row no longer exists; every by-bookmark accessor below goes through
// this.
std::uint32_t checkedRow(const RecordData& d, Bookmark b) {
    const qint64 row = d.rowOf(b);
    if (row < 0) throw RecordSetError(QStringLiteral("Invalid bookmark %1").arg(b));
    return std::uint32_t(row);
}

// Trims spaces (not tabs) and one leading '+', which from_chars does not accept, then requires all
// the text to be consumed: ' +42 ' gives 42, while '42x', '' and out-of-range values give nullopt.
std::optional<std::int64_t> parseInt(std::string_view s) {
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    std::int64_t v = 0;
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size() || s.empty()) return std::nullopt;
    return v;
}

// Same rules for doubles; from_chars also takes exponents, so '1.5e3' gives 1500.
std::optional<double> parseDouble(std::string_view s) {
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    double v = 0;
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size() || s.empty()) return std::nullopt;
    return v;
}

// Exact decimal text to ten-thousandths, rounding half away from zero.
std::optional<std::int64_t> parseCurrencyRaw(std::string_view s) {
    // The ASCII parser is tried first; only text it rejects is decoded as UTF-8 for the general
    // parser.
    if (auto c = Currency::fromAscii(s)) return c->raw();
    // Grouping commas and other forms go the slow way.
    if (auto c = Currency::fromString(QString::fromUtf8(s.data(), qsizetype(s.size())))) return c->raw();
    return std::nullopt;
}

// Reads exactly n decimal digits starting at at; the caller checks the length first. '0123' gives
// 123.
bool digits(std::string_view s, std::size_t at, std::size_t n, int& out) {
    out = 0;
    for (std::size_t i = at; i < at + n; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        out = out * 10 + (s[i] - '0');
    }
    return true;
}

// The forms the databases send, read without building a QString:
// "yyyy-MM-dd" and "yyyy-MM-dd HH:mm:ss" (or with 'T'). Anything else: nullopt.
std::optional<std::int64_t> isoDay(std::string_view s) {
    int y, m, d;
    // Only the first ten characters are checked, so the date-time parser can reuse this. QDate
    // rejects impossible days such as month 13. The result is a Julian day number.
    if (s.size() < 10 || s[4] != '-' || s[7] != '-' || !digits(s, 0, 4, y) || !digits(s, 5, 2, m) ||
        !digits(s, 8, 2, d))
        return std::nullopt;
    const QDate date(y, m, d);
    if (!date.isValid()) return std::nullopt;
    return date.toJulianDay();
}

std::optional<std::int64_t> isoDateTimeMs(std::string_view s) {
    const auto day = isoDay(s);
    if (!day) return std::nullopt;
    // A bare date means midnight.
    if (s.size() == 10) return *day * 86400000;
    int h, mi, se;
    // Exactly 19 characters: fractional seconds or a zone offset fail here and fall back to the
    // general parser.
    if (s.size() != 19 || (s[10] != ' ' && s[10] != 'T') || s[13] != ':' || s[16] != ':' ||
        !digits(s, 11, 2, h) || !digits(s, 14, 2, mi) || !digits(s, 17, 2, se) || h > 23 || mi > 59 ||
        se > 59)
        return std::nullopt;
    // Milliseconds from the start of Julian day 0; 12:30:05 adds (43200 + 1800 + 5) * 1000 =
    // 45005000. The time part peaks at 86399000, within int.
    return *day * 86400000 + (h * 3600 + mi * 60 + se) * 1000;
}

} // namespace

// Adds an empty row and shows it at the end of every view on the data, this one included, whatever
// their filter; the edit buffer is bypassed.
Bookmark RecordSet::appendRow() {
    RecordData& d = *data_;
    const std::uint32_t row = d.appendRow();
    for (RecordSet* rs : d.views)
        rs->rowAppended(row);
    return d.bookmarkOf(row);
}

// No view shows the row until showUnshownRows; ensurePositions notices the larger row count on its
// next use.
Bookmark RecordSet::appendRowUnshown() {
    return data_->bookmarkOf(data_->appendRow());
}

// Appends physical rows from index.size() up to the row count, treating the first index.size()
// rows as already shown, which suits a view showing every row in physical order. With 100 shown
// and 150 rows, rows 100 to 149 are added. Other views are not told.
void RecordSet::showUnshownRows() {
    View& v = *view_;
    const std::uint32_t from = std::uint32_t(v.index.size()), to = data_->rowCount();
    if (from >= to) return;
    v.index.reserve(to);
    for (std::uint32_t row = from; row < to; ++row)
        v.index.push_back(row);
    ++v.version;
    v.posValid = false;
    if (v.pos < 0) v.setPos(0);
}

void RecordSet::reserveRows(qsizetype rows) {
    data_->reserve(rows);
    // A negative count reserves nothing for the index.
    view_->index.reserve(std::size_t(std::max<qsizetype>(rows, 0)));
}

void RecordSet::squeeze() {
    data_->squeeze();
    view_->index.shrink_to_fit();
}

// Writes straight to the data, past any pending edit; no view is re-filtered or re-sorted.
void RecordSet::setCellNull(Bookmark row, int field) {
    data_->checkWritable(field);
    data_->setNull(checkedRow(*data_, row), field);
}

// Parses UTF-8 text into the field's kind and stores it. Text that does not parse or does not fit
// stores null and returns false. Text, memo and blob fields take the bytes as they are.
bool RecordSet::setCellText(Bookmark b, int field, std::string_view utf8) {
    RecordData& d = *data_;
    d.checkWritable(field);
    const std::uint32_t row = checkedRow(d, b);
    const FieldKind kind = d.defs()[field].kind;
    switch (kind) {
    case FieldKind::Text:
    case FieldKind::Memo:
    case FieldKind::Blob:
        d.setBytes(row, field, utf8.data(), utf8.size());
        return true;
    case FieldKind::SmallInt:
    case FieldKind::Integer:
    case FieldKind::Word:
    case FieldKind::LargeInt: {
        // Integer text is tried first, then a finite double under about 9.2e18, the int64 limit,
        // rounded half away from zero: '12.0' gives 12 and '2.5' gives 3.
        auto v = parseInt(utf8);
        if (!v) {
            // "12.0" and the like, as some drivers give numbers.
            if (auto dv = parseDouble(utf8); dv && std::isfinite(*dv) && std::fabs(*dv) < 9.2e18)
                v = std::int64_t(std::llround(*dv));
        }
        if (!v) break;
        if (kind == FieldKind::LargeInt) {
            d.setI64(row, field, *v);
            return true;
        }
        const auto [lo, hi] = integerRange(kind);
        // A value outside integerRange for the kind is stored as null.
        if (*v < lo || *v > hi) break;
        d.setI32(row, field, std::int32_t(*v));
        return true;
    }
    case FieldKind::Float:
        if (auto v = parseDouble(utf8)) {
            d.setF64(row, field, *v);
            return true;
        }
        break;
    case FieldKind::Bcd:
    case FieldKind::Currency:
        // Stored as ten-thousandths, so '1.5' becomes 15000.
        if (auto v = parseCurrencyRaw(utf8)) {
            d.setI64(row, field, *v);
            return true;
        }
        break;
    case FieldKind::Boolean:
        if (auto v = parseBoolText(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())))) {
            d.setU8(row, field, *v ? 1 : 0);
            return true;
        }
        break;
    case FieldKind::Date:
        // A ten-character ISO date takes the fast path; other forms are decoded as Latin-1 for the
        // general date parser.
        if (utf8.size() == 10) {
            if (auto jd = isoDay(utf8)) {
                d.setI32(row, field, std::int32_t(*jd));
                return true;
            }
        }
        if (auto v = parseDateText(QString::fromLatin1(utf8.data(), qsizetype(utf8.size())))) {
            d.setI32(row, field, std::int32_t(v->toJulianDay()));
            return true;
        }
        break;
    case FieldKind::Time:
        if (auto v = parseTimeText(QString::fromLatin1(utf8.data(), qsizetype(utf8.size())))) {
            // Stored as milliseconds since midnight.
            d.setI32(row, field, v->msecsSinceStartOfDay());
            return true;
        }
        break;
    case FieldKind::DateTime:
        if (auto ms = isoDateTimeMs(utf8)) {
            d.setI64(row, field, *ms);
            return true;
        }
        if (auto v = parseDateTimeText(QString::fromLatin1(utf8.data(), qsizetype(utf8.size())))) {
            d.setI64(row, field, dateTimeToMs(*v));
            return true;
        }
        break;
    }
    // Reached by every failed parse and by any kind the switch does not list.
    d.setNull(row, field);
    return false;
}

namespace {
// Stores a typed value straight into a field of one of the kinds it is made for
// (store returns false to decline); any other field converts it as setCellValue does.
template <typename Store, typename Value>
void setTyped(RecordData& d, Bookmark b, int field, std::initializer_list<FieldKind> kinds,
              const Store& store, const Value& value) {
    d.checkWritable(field);
    const std::uint32_t r = checkedRow(d, b);
    const FieldKind k = d.defs()[field].kind;
    // The store function runs only for the listed kinds. When it declines, or the field is of
    // another kind, the value is wrapped in a QVariant and normalized for the field, which
    // converts or rejects it.
    if (std::find(kinds.begin(), kinds.end(), k) != kinds.end() && store(r)) return;
    d.storeNormalized(r, field, d.normalize(field, QVariant::fromValue(value)));
}
} // namespace

void RecordSet::setCellInt(Bookmark row, int field, qint64 value) {
    RecordData& d = *data_;
    const auto kinds = {FieldKind::SmallInt, FieldKind::Integer, FieldKind::Word, FieldKind::LargeInt,
                        FieldKind::Boolean};
    setTyped(
        d, row, field, kinds,
        [&](std::uint32_t r) {
            const FieldKind k = d.defs()[field].kind;
            const auto [lo, hi] = integerRange(k);
            // Booleans store whether the value is non-zero and LargeInt takes any value; the other
            // kinds decline values outside their range.
            if (k == FieldKind::Boolean)
                d.setU8(r, field, value != 0);
            else if (k == FieldKind::LargeInt)
                d.setI64(r, field, value);
            else if (value < lo || value > hi)
                return false; // refused with its message by the conversion
            else
                d.setI32(r, field, std::int32_t(value));
            return true;
        },
        qlonglong(value));
}

void RecordSet::setCellDouble(Bookmark row, int field, double value) {
    RecordData& d = *data_;
    setTyped(
        d, row, field, {FieldKind::Float},
        [&](std::uint32_t r) {
            d.setF64(r, field, value);
            return true;
        },
        value);
}

// The raw value is in ten-thousandths and is stored as it is for Currency and Bcd, so 12345 means
// 1.2345.
void RecordSet::setCellCurrency(Bookmark row, int field, qint64 tenThousandths) {
    RecordData& d = *data_;
    setTyped(
        d, row, field, {FieldKind::Currency, FieldKind::Bcd},
        [&](std::uint32_t r) {
            d.setI64(r, field, tenThousandths);
            return true;
        },
        Currency::fromRaw(tenThousandths));
}

void RecordSet::setCellBool(Bookmark row, int field, bool value) {
    RecordData& d = *data_;
    setTyped(
        d, row, field, {FieldKind::Boolean},
        [&](std::uint32_t r) {
            d.setU8(r, field, value ? 1 : 0);
            return true;
        },
        value);
}

void RecordSet::setCellDate(Bookmark row, int field, const QDate& value) {
    RecordData& d = *data_;
    setTyped(
        d, row, field, {FieldKind::Date},
        [&](std::uint32_t r) {
            // An invalid date is declined and goes through the general conversion instead, as are
            // invalid times and date-times below.
            if (!value.isValid()) return false;
            d.setI32(r, field, std::int32_t(value.toJulianDay()));
            return true;
        },
        value);
}

void RecordSet::setCellTime(Bookmark row, int field, const QTime& value) {
    RecordData& d = *data_;
    setTyped(
        d, row, field, {FieldKind::Time},
        [&](std::uint32_t r) {
            if (!value.isValid()) return false;
            d.setI32(r, field, value.msecsSinceStartOfDay());
            return true;
        },
        value);
}

void RecordSet::setCellDateTime(Bookmark row, int field, const QDateTime& value) {
    RecordData& d = *data_;
    setTyped(
        d, row, field, {FieldKind::DateTime},
        [&](std::uint32_t r) {
            if (!value.isValid()) return false;
            d.setI64(r, field, dateTimeToMs(value));
            return true;
        },
        value);
}

void RecordSet::setCellBytes(Bookmark row, int field, const QByteArray& value) {
    // Bytes have no direct store; they go through the general conversion.
    setCellValue(row, field, QVariant(value));
}

void RecordSet::setCellValue(Bookmark row, int field, const QVariant& value) {
    RecordData& d = *data_;
    d.checkWritable(field);
    const std::uint32_t r = checkedRow(d, row);
    d.storeNormalized(r, field, d.normalize(field, value));
}

// For a lookup field the looked-up value is tested, not the null flag of the stored cell.
bool RecordSet::cellIsNull(Bookmark row, int field) const {
    data_->checkField(field);
    if (data_->isLookup(field)) return qv::isNull(data_->value(checkedRow(*data_, row), field));
    return data_->isNull(checkedRow(*data_, row), field);
}

QVariant RecordSet::cellValue(Bookmark row, int field) const {
    data_->checkField(field);
    return data_->value(checkedRow(*data_, row), field);
}

// Returns a view of bytes it does not own. Null and empty text both give an empty view, so
// cellIsNull tells them apart. Fields of other kinds throw.
std::string_view RecordSet::cellBytes(Bookmark row, int field) const {
    data_->checkField(field);
    const std::uint32_t r = checkedRow(*data_, row);
    switch (data_->defs()[field].kind) {
    case FieldKind::Text:
    case FieldKind::Memo:
    case FieldKind::Blob:
        if (data_->isLookup(field)) {
            // The bytes of the row looked up.
            const LookupBinding& l = data_->lookup(field);
            std::vector<QVariant> keys;
            for (int k : l.keyFields())
                keys.push_back(data_->value(r, k));
            const qint64 found = l.find(keys);
            const RecordData& ld = *l.dataSet()->data();
            if (found < 0 || ld.isNull(std::uint32_t(found), l.resultField())) return {};
            return ld.bytes(std::uint32_t(found), l.resultField());
        }
        return data_->isNull(r, field) ? std::string_view() : data_->bytes(r, field);
    default:
        throw RecordSetError(QStringLiteral("Field '%1' holds no text").arg(data_->defs()[field].name));
    }
}

// ---- Field ------------------------------------------------------------------------------

const FieldDef& Field::def() const {
    // Field holds a record set and a field index, and the members below read and write through
    // that record set's current row and pending edit.
    return rs_->fieldDef(index_);
}
bool Field::isNull() const {
    return rs_->isNull(index_);
}
QVariant Field::value() const {
    return rs_->value(index_);
}
void Field::setValue(const QVariant& value) {
    rs_->setValue(index_, value);
}
void Field::clear() {
    rs_->setValue(index_, Null());
}

QString Field::asString() const {
    const QVariant v = value();
    if (qv::isNull(v)) return QString();
    // Booleans read as True or False.
    if (v.metaType().id() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return variantText(v);
}

// Null gives 0 and booleans give 0 or 1; currency and double values round half away from zero, so
// 2.5 gives 3 and -2.5 gives -3.
qint64 Field::asInteger() const {
    const QVariant v = value();
    if (qv::isNull(v)) return 0;
    if (kind() == FieldKind::Boolean) return v.toBool() ? 1 : 0;
    if (v.metaType() == QMetaType::fromType<Currency>())
        return qint64(std::llround(v.value<Currency>().toDouble()));
    if (v.metaType().id() == QMetaType::Double) return qint64(std::llround(v.toDouble()));
    // Other types convert as QVariant does, which gives 0 for text that is not a number.
    return v.toLongLong();
}

double Field::asFloat() const {
    const QVariant v = value();
    if (qv::isNull(v)) return 0;
    if (v.metaType() == QMetaType::fromType<Currency>()) return v.value<Currency>().toDouble();
    // Text is trimmed and read in the C locale, so the decimal point is '.'; text it cannot read
    // gives 0.
    if (v.metaType().id() == QMetaType::QString) return QLocale::c().toDouble(v.toString().trimmed());
    return v.toDouble();
}

Currency Field::asCurrency() const {
    const QVariant v = value();
    if (qv::isNull(v)) return Currency();
    if (v.metaType() == QMetaType::fromType<Currency>()) return v.value<Currency>();
    // Text that does not parse gives a zero Currency.
    if (v.metaType().id() == QMetaType::QString)
        return Currency::fromString(v.toString()).value_or(Currency());
    return Currency::fromDouble(v.toDouble());
}

bool Field::asBoolean() const {
    const QVariant v = value();
    if (qv::isNull(v)) return false;
    // Text goes through parseBoolText, and anything it does not recognise is false; a currency is
    // true when non-zero.
    if (v.metaType().id() == QMetaType::QString) return parseBoolText(v.toString()).value_or(false);
    if (v.metaType() == QMetaType::fromType<Currency>()) return v.value<Currency>().raw() != 0;
    return v.toBool();
}

QDateTime Field::asDateTime() const {
    const QVariant v = value();
    if (qv::isNull(v)) return QDateTime();
    // A date becomes its midnight and a time alone is put on a fixed base date; other types, and
    // text that does not parse, give an invalid QDateTime.
    switch (v.metaType().id()) {
    case QMetaType::QDateTime:
        return v.toDateTime();
    case QMetaType::QDate:
        return QDateTime(v.toDate(), QTime(0, 0));
    case QMetaType::QTime:
        return QDateTime(QDate(1899, 12, 30), v.toTime());
    case QMetaType::QString:
        return parseDateTimeText(v.toString()).value_or(QDateTime());
    default:
        return QDateTime();
    }
}

QByteArray Field::asBytes() const {
    const QVariant v = value();
    if (qv::isNull(v)) return QByteArray();
    // Byte arrays are returned as they are; anything else as the UTF-8 of its text.
    if (v.metaType().id() == QMetaType::QByteArray) return v.toByteArray();
    return variantText(v).toUtf8();
}

// ---- Variants ---------------------------------------------------------------------------

QVariant toVariant(const RecordSetPtr& rs) {
    return QVariant::fromValue(rs);
}

RecordSetPtr recordSetFrom(const QVariant& value) {
    // Only a variant holding exactly a RecordSetPtr counts; anything else, convertible or not,
    // gives null.
    if (value.metaType() != QMetaType::fromType<RecordSetPtr>()) return nullptr;
    return value.value<RecordSetPtr>();
}

bool holdsRecordSet(const QVariant& value) {
    // False also for a variant holding a null RecordSetPtr.
    return recordSetFrom(value) != nullptr;
}

} // namespace qv
