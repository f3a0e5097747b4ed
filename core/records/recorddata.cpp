#include "core/records/recorddata.h"
#include "core/records/recordlookup.h"
#include "core/records/shareditems.h"
#include "core/text/ascii.h"

#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <limits>

namespace qv {

// ---- ByteArena -------------------------------------------------------------

ByteArena::Span ByteArena::add(const char* bytes, std::size_t len) {
    if (len == 0) return {};
    if (len > std::numeric_limits<std::uint32_t>::max())
        throw RecordSetError(QStringLiteral("Value too large for a record set cell"));
    const bool own = len > LargeValue;
    const bool fits = !own && current_ >= 0 && at(current_).data.size() - at(current_).used >= len;
    if (!fits && count_ >= MaxBlocks)
        throw RecordSetError(QStringLiteral("Too many values for a record set column"));
    // Large values get a block of their own, so small ones keep filling the current block.
    if (own) {
        Block b;
        b.data.resizeUninitialized(len);
        b.used = len;
        std::memcpy(b.data.data(), bytes, len);
        return spanOf(push(std::move(b)), 0, OwnBlock);
    }
    if (!fits) {
        // Blocks start small, so that the many one-row sets stay small, and double up to BlockSize.
        // The first is below the allocator's large requests (1 KiB and more),
        // each of which first sorts every small block freed before it.
        const std::size_t last = current_ < 0 ? 0 : at(current_).data.size();
        Block b;
        b.data.resizeUninitialized(
            current_ < 0 && len <= InlineBlock
                ? InlineBlock
                : std::max(std::min(BlockSize, std::max<std::size_t>(FirstBlock, last * 2)), len));
        current_ = int(push(std::move(b)));
    }
    Block& b = at(current_);
    std::memcpy(b.data.data() + b.used, bytes, len);
    const Span s = spanOf(std::size_t(current_), b.used, len);
    b.used += len;
    return s;
}

std::size_t ByteArena::push(Block&& b) {
    if (count_ == 0)
        first_ = std::move(b);
    else
        rest_.push_back(std::move(b));
    return count_++;
}

void ByteArena::copyFrom(const ByteArena& o) {
    if (count_ != 0) clear();
    for (std::size_t i = 0; i < o.count_; ++i) {
        const Block& from = o.at(i);
        Block b;
        b.data.resizeUninitialized(from.data.size());
        std::memcpy(b.data.data(), from.data.data(), from.used);
        b.used = from.used;
        push(std::move(b));
    }
    current_ = o.current_;
}

std::size_t ByteArena::room() const {
    std::size_t n = 0;
    for (std::size_t i = 0; i < count_; ++i)
        n += at(i).data.size();
    return n;
}

void ByteArena::clear() {
    first_ = Block();
    rest_.clear();
    count_ = 0;
    current_ = -1;
}

// ---- RecordSetError ----------------------------------------------------------

RecordSetError::RecordSetError(const QString& message)
    : std::runtime_error(message.toStdString()), message_(message) {}

RecordSetValueError::RecordSetValueError(const QString& f, FieldKind k, const QString& text)
    : RecordSetError(QStringLiteral("'%1' is not a valid %2 value for field '%3'").arg(text, fieldKindName(k), f)),
      field(f), kind(k), valueText(text) {}

QString invalidValueText(const QString& label, const QString& valueText, const QString& what) {
    constexpr qsizetype Shown = 60;
    const QString shown = valueText.size() > Shown ? valueText.left(Shown) + QStringLiteral("…") : valueText;
    return QStringLiteral("[%1]的值\"%2\"不是有效的%3").arg(label, shown, what);
}

QString invalidValueText(const QString& label, const QString& valueText, FieldKind kind) {
    QString what;
    switch (kind) {
    case FieldKind::SmallInt:
    case FieldKind::Integer:
    case FieldKind::LargeInt:
    case FieldKind::Word:
        what = QStringLiteral("整数");
        break;
    case FieldKind::Float:
    case FieldKind::Bcd:
        what = QStringLiteral("数字");
        break;
    case FieldKind::Currency:
        what = QStringLiteral("金额");
        break;
    case FieldKind::Boolean:
        what = QStringLiteral("逻辑值");
        break;
    case FieldKind::Time:
        what = QStringLiteral("时间");
        break;
    case FieldKind::Date:
    case FieldKind::DateTime:
        what = QStringLiteral("日期");
        break;
    default:
        what = QStringLiteral("文本");
        break;
    }
    return invalidValueText(label, valueText, what);
}

// ---- Field kinds -----------------------------------------------------------

QString fieldKindName(FieldKind kind) {
    switch (kind) {
    case FieldKind::Text:
        return QStringLiteral("Text");
    case FieldKind::SmallInt:
        return QStringLiteral("SmallInt");
    case FieldKind::Integer:
        return QStringLiteral("Integer");
    case FieldKind::LargeInt:
        return QStringLiteral("LargeInt");
    case FieldKind::Word:
        return QStringLiteral("Word");
    case FieldKind::Float:
        return QStringLiteral("Float");
    case FieldKind::Bcd:
        return QStringLiteral("Bcd");
    case FieldKind::Currency:
        return QStringLiteral("Currency");
    case FieldKind::Boolean:
        return QStringLiteral("Boolean");
    case FieldKind::Date:
        return QStringLiteral("Date");
    case FieldKind::Time:
        return QStringLiteral("Time");
    case FieldKind::DateTime:
        return QStringLiteral("DateTime");
    case FieldKind::Blob:
        return QStringLiteral("Blob");
    case FieldKind::Memo:
        return QStringLiteral("Memo");
    }
    return QString();
}

bool isTextKind(FieldKind k) {
    return k == FieldKind::Text || k == FieldKind::Memo;
}
bool isIntegerKind(FieldKind k) {
    return k == FieldKind::SmallInt || k == FieldKind::Integer || k == FieldKind::LargeInt ||
           k == FieldKind::Word;
}
bool isNumericKind(FieldKind k) {
    return isIntegerKind(k) || k == FieldKind::Float || k == FieldKind::Bcd || k == FieldKind::Currency;
}

namespace {

RecordData::Storage storageOf(FieldKind k) {
    switch (k) {
    case FieldKind::SmallInt:
    case FieldKind::Integer:
    case FieldKind::Word:
    case FieldKind::Date:
    case FieldKind::Time:
        return RecordData::Storage::I32;
    case FieldKind::LargeInt:
    case FieldKind::Bcd:
    case FieldKind::Currency:
    case FieldKind::DateTime:
        return RecordData::Storage::I64;
    case FieldKind::Float:
        return RecordData::Storage::F64;
    case FieldKind::Boolean:
        return RecordData::Storage::U8;
    case FieldKind::Text:
    case FieldKind::Memo:
    case FieldKind::Blob:
        return RecordData::Storage::Bytes;
    }
    return RecordData::Storage::Bytes;
}

std::size_t cellBytes(RecordData::Storage s) {
    switch (s) {
    case RecordData::Storage::I32:
        return sizeof(std::int32_t);
    case RecordData::Storage::U8:
        return sizeof(std::uint8_t);
    case RecordData::Storage::I64:
    case RecordData::Storage::F64:
    case RecordData::Storage::Bytes:
        break;
    }
    static_assert(sizeof(std::int64_t) == sizeof(double) && sizeof(double) == sizeof(ByteArena::Span));
    return sizeof(std::int64_t);
}

} // namespace

// ---- Cells compared ----------------------------------------------------------

int compareCells(const RecordData& d, int field, std::uint32_t a, std::uint32_t b) {
    const RecordData::Column& c = d.column(field);
    auto cmp = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    switch (c.storage) {
    case RecordData::Storage::I32:
        return cmp(c.i32()[a], c.i32()[b]);
    case RecordData::Storage::I64:
        return cmp(c.i64()[a], c.i64()[b]);
    case RecordData::Storage::F64:
        return cmp(c.f64()[a], c.f64()[b]);
    case RecordData::Storage::U8:
        return cmp(c.u8()[a], c.u8()[b]);
    case RecordData::Storage::Bytes: {
        if (c.kind == FieldKind::Blob) {
            const std::string_view x = d.bytes(a, field), y = d.bytes(b, field);
            const int r = x.compare(y);
            return r < 0 ? -1 : (r > 0 ? 1 : 0);
        }
        return compareTextNoCase(d.bytes(a, field), d.bytes(b, field));
    }
    }
    return 0;
}

// ---- RecordData --------------------------------------------------------------

namespace {
// Field names ignoring letter case. The comparison folds unit by unit, so
// names of different lengths never match: their lengths are looked at first,
// as most names differ in length. ASCII names (nearly all) are compared by
// their letters; one beyond ASCII may fold onto an ASCII letter (the Kelvin
// sign onto k), so Qt's folding compares those.
bool sameName(const QString& a, const QString& b) {
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const char16_t x = a[i].unicode(), y = b[i].unicode();
        if (x >= 0x80 || y >= 0x80) return a.compare(b, Qt::CaseInsensitive) == 0;
        if (asciiLower(x) != asciiLower(y)) return false;
    }
    return true;
}
// What two names the same ignoring case share: their length and their first,
// middle and last letters lowered; 0 when one of those letters is beyond
// ASCII, where the letters may fold onto ASCII ones (the Kelvin sign onto k).
std::uint64_t nameKey(const QString& name) {
    const qsizetype n = name.size();
    const char16_t a = name[0].unicode(), m = name[n / 2].unicode(), z = name[n - 1].unicode();
    if ((a | m | z) >= 0x80) return 0;
    return std::uint64_t(n) << 24 | std::uint64_t(asciiLower(a)) << 16 | std::uint64_t(asciiLower(m)) << 8 |
           asciiLower(z);
}
// Throws when a field has no name or two names are the same ignoring case.
void checkNames(const FieldDefs& d) {
    // Only names with the same key are compared, so that a wide table's check
    // is not a call per pair of fields; while a name without a key (0) is
    // there, every pair is.
    QVarLengthArray<std::uint64_t, 64> keys(d.size());
    bool keyless = false;
    for (int i = 0; i < d.size(); ++i) {
        const QString& name = d[i].name;
        if (name.isEmpty() || ((name.front().isSpace() || name.back().isSpace()) && name.trimmed().isEmpty()))
            throw RecordSetError(QStringLiteral("Field %1 has no name").arg(i + 1));
        const std::uint64_t key = keys[i] = nameKey(name);
        keyless = keyless || key == 0;
        const std::uint64_t* k = keys.constData();
        for (int j = 0; j < i; ++j) {
            if (!keyless) j = int(std::find(k + j, k + i, key) - k);
            if (j < i && sameName(d[j].name, name))
                throw RecordSetError(QStringLiteral("Duplicate field name '%1'").arg(name));
        }
    }
}

// The sets made over and over (a bag, its copies, a kept statement's rows)
// share one list of definitions each, whose names were checked when its
// first set was made. The last few lists checked are held here: a list held
// cannot change (a write to a shared list copies it) nor be freed and its
// memory given to another, so the same list at the same place with the same
// length is one checked already. Lists with lookup fields are not held: they
// would keep the record sets they look in alive.
void checkNamesOnce(const FieldDefs& d) {
    thread_local std::array<FieldDefs, 4> checked;
    thread_local std::size_t next = 0;
    for (const FieldDefs& c : checked)
        if (sharesItems(c, d) && !d.isEmpty()) return;
    checkNames(d);
    if (std::any_of(d.begin(), d.end(), [](const FieldDef& f) { return f.isLookup(); })) return;
    checked[next] = d;
    next = (next + 1) % checked.size();
}
} // namespace

RecordData::RecordData(FieldDefs defs) : defs_(std::move(defs)) {
    // Read through a const view: the definitions are often shared with the
    // caller's, and a writable access would copy them all.
    const FieldDefs& d = std::as_const(defs_);
    checkNamesOnce(d);
    cols_.reserve(std::size_t(d.size()));
    for (int i = 0; i < d.size(); ++i)
        addColumn(d[i].kind);
    // Lookup fields once every field is there: a key field may come later.
    for (int i = 0; i < d.size(); ++i)
        if (d[i].isLookup()) bindLookup(i);
}

RecordData::~RecordData() = default;

// Made in place: a column is a hundred and more bytes of empty arrays, and the
// rows of a wide table make many.
void RecordData::addColumn(FieldKind kind) {
    cols_.emplace_back(kind, storageOf(kind));
}

void RecordData::bindLookup(int field) {
    auto binding = std::make_unique<LookupBinding>(*this, defs_[field]);
    if (lookups_.empty()) lookups_.resize(std::size_t(defs_.size()));
    lookups_[std::size_t(field)] = std::move(binding);
    ++lookupCount_;
}

void RecordData::addLookupField(const FieldDef& def) {
    if (!def.isLookup()) throw RecordSetError(QStringLiteral("Field '%1' is no lookup field").arg(def.name));
    if (def.name.trimmed().isEmpty()) throw RecordSetError(QStringLiteral("Field %1 has no name").arg(fieldCount() + 1));
    if (fieldIndex(def.name) >= 0) throw RecordSetError(QStringLiteral("Duplicate field name '%1'").arg(def.name));
    // Bound before it joins, so that a refused one leaves the fields as they were.
    auto binding = std::make_unique<LookupBinding>(*this, def);
    defs_.append(def);
    addColumn(def.kind);
    lookups_.resize(std::size_t(defs_.size()));
    lookups_.back() = std::move(binding);
    ++lookupCount_;
    ++version_;
}

void RecordData::checkWritable(int field) const {
    checkField(field);
    if (isLookup(field))
        throw RecordSetError(
            QStringLiteral("Lookup field '%1' cannot be modified: its key fields can").arg(defs_[field].name));
}

QVariant RecordData::lookupValue(int field, const std::vector<QVariant>& keys) const {
    const LookupBinding& l = lookup(field);
    const qint64 row = l.find(keys);
    if (row < 0) return Null();
    return l.dataSet()->data()->value(std::uint32_t(row), l.resultField());
}

std::unique_ptr<RecordData> RecordData::resolvedCopy(const RowList& rows) const {
    FieldDefs plain = defs_;
    for (FieldDef& d : plain)
        d.lookup.reset();
    auto out = std::make_unique<RecordData>(plain);
    out->appendRowsFrom(*this, rows);
    for (int f = 0; f < fieldCount(); ++f) {
        if (!isLookup(f)) continue;
        for (std::size_t k = 0; k < rows.size(); ++k)
            out->storeNormalized(std::uint32_t(k), f, value(rows[k], f));
    }
    return out;
}

int RecordData::fieldIndex(const QString& name) const {
    // Names are unique ignoring case, so a name spelt exactly is the one
    // match; callers nearly always spell it so, and that test is the cheaper.
    for (int i = 0; i < defs_.size(); ++i)
        if (defs_[i].name == name) return i;
    for (int i = 0; i < defs_.size(); ++i)
        if (sameName(defs_[i].name, name)) return i;
    return -1;
}

void RecordData::checkField(int field) const {
    if (field < 0 || field >= fieldCount())
        throw RecordSetError(QStringLiteral("Field index %1 out of range").arg(field));
}

void RecordData::throwBadValue(int field, const QVariant& value) const {
    throw RecordSetValueError(defs_[field].name, defs_[field].kind, variantText(value));
}

qint64 RecordData::rowOf(Bookmark b) const {
    const qint64 row = b - bookmarkBase_;
    if (b == NoBookmark || row < 0 || row >= qint64(rowCount_) || deleted_[row]) return -1;
    return row;
}

// Every column is kept at the same capacity, cells past the last row already
// null, so that appending a row is a counter step. The cells themselves are
// neither zeroed nor copied when the room grows: a cell is written before it
// is read, and a null cell is never read.
void RecordData::resizeColumns(std::size_t n) {
    for (std::size_t f = 0; f < cols_.size(); ++f) {
        Column& c = cols_[f];
        if (isLookup(int(f))) continue; // nothing stored
        c.cells.resizeUninitialized(n * cellBytes(c.storage));
        c.nulls.resize((n + 63) / 64, ~std::uint64_t(0));
    }
    deleted_.resize(n, 0);
    capacity_ = std::uint32_t(n);
}

std::uint32_t RecordData::appendRow() {
    if (rowCount_ == std::numeric_limits<std::uint32_t>::max())
        throw RecordSetError(QStringLiteral("Too many rows"));
    // Doubling from one row: the one-row results of most operations keep
    // their cells inside the column arrays, without an allocation.
    if (rowCount_ == capacity_)
        resizeColumns(std::min<std::size_t>(std::max<std::size_t>(1, std::size_t(capacity_) * 2),
                                            std::numeric_limits<std::uint32_t>::max()));
    ++liveCount_;
    ++version_;
    return rowCount_++;
}

void RecordData::reserve(qsizetype rows) {
    if (rows > qsizetype(capacity_))
        resizeColumns(std::size_t(std::min<qsizetype>(rows, std::numeric_limits<std::uint32_t>::max())));
}

void RecordData::squeeze() {
    resizeColumns(rowCount_);
    for (Column& c : cols_) {
        c.cells.shrink_to_fit();
        c.nulls.shrink_to_fit();
    }
    deleted_.shrink_to_fit();
}

void RecordData::deleteRow(std::uint32_t row) {
    if (deleted_[row]) return;
    for (int f = 0; f < fieldCount(); ++f)
        if (!isLookup(f)) setNull(row, f);
    deleted_[row] = 1;
    ++version_;
    --liveCount_;
}

// With no live row left nothing refers to the old cells, so their memory goes;
// bookmarks keep counting on so that an old one never names a new row.
void RecordData::resetIfEmpty() {
    if (liveCount_ != 0 || rowCount_ == 0) return;
    ++version_;
    bookmarkBase_ += rowCount_;
    rowCount_ = 0;
    for (Column& c : cols_) {
        c.cells.clear();
        c.nulls.clear();
        c.arena.clear();
        c.liveBytes = c.deadBytes = c.longest = 0;
    }
    deleted_.clear();
    capacity_ = 0;
}

void RecordData::releaseBytes(std::uint32_t row, int field) {
    if (isNull(row, field)) return;
    Column& c = cols_[field];
    const std::size_t len = c.arena.length(c.spans()[row]);
    c.liveBytes -= len;
    c.deadBytes += len;
}

void RecordData::compactArena(int field) {
    Column& c = cols_[field];
    ByteArena fresh;
    for (std::uint32_t r = 0; r < rowCount_; ++r) {
        if (isNull(r, field)) continue;
        const std::string_view v = c.arena.view(c.spans()[r]);
        c.spans()[r] = fresh.add(v.data(), v.size());
    }
    c.arena = std::move(fresh);
    c.deadBytes = 0;
}

// Whether rows are every row of src, live and in row order, with no lookup
// field on either side and little room for bytes in src: rows this set can
// take column by column as they lie, into no rows of its own. (The bytes of
// values since replaced go along, so only where there can be few of them.)
bool RecordData::takesWhole(const RecordData& src, const RowList& rows) const {
    constexpr std::size_t SmallRoom = std::size_t(64) << 10;
    if (rowCount_ != 0 || src.liveCount_ != src.rowCount_ || rows.size() != src.rowCount_ || hasLookups() ||
        src.hasLookups() || src.fieldCount() != fieldCount())
        return false;
    for (int f = 0; f < fieldCount(); ++f)
        if (cols_[f].storage != src.cols_[f].storage || src.cols_[f].arena.room() > SmallRoom) return false;
    for (std::uint32_t r = 0; r < src.rowCount_; ++r)
        if (rows[r] != r) return false;
    return true;
}

void RecordData::appendRowsFrom(const RecordData& src, const RowList& rows) {
    if (takesWhole(src, rows)) {
        // A bag handed on (and every small set copied whole) is copied a
        // column at a time: a cell at a time cost more than making the set.
        const std::uint32_t n = src.rowCount_;
        reserve(qsizetype(n));
        for (int f = 0; f < fieldCount(); ++f) {
            Column& c = cols_[f];
            const Column& sc = src.cols_[f];
            if (n > 0) std::memcpy(c.cells.data(), sc.cells.data(), n * cellBytes(c.storage));
            // The bits past the last row are null on both sides.
            std::memcpy(c.nulls.data(), sc.nulls.data(), (n + 63) / 64 * sizeof(std::uint64_t));
            c.arena.copyFrom(sc.arena);
            c.liveBytes = sc.liveBytes;
            c.deadBytes = sc.deadBytes;
            c.longest = sc.longest;
        }
        rowCount_ = liveCount_ = n;
        ++version_;
        return;
    }
    const std::uint32_t base = rowCount_;
    reserve(qsizetype(base) + qsizetype(rows.size()));
    rowCount_ += std::uint32_t(rows.size());
    liveCount_ += std::uint32_t(rows.size());
    // Column by column, so each inner loop reads one source column.
    ++version_;
    for (int f = 0; f < fieldCount(); ++f) {
        if (isLookup(f) || src.isLookup(f)) continue; // looked up, not copied
        Column& c = cols_[f];
        const Column& sc = src.cols_[f];
        for (std::size_t k = 0; k < rows.size(); ++k) {
            const std::uint32_t r = rows[k];
            const std::uint32_t row = base + std::uint32_t(k);
            if (src.isNull(r, f)) continue; // new rows start null
            setNotNull(row, f);
            switch (c.storage) {
            case Storage::I32:
                c.i32()[row] = sc.i32()[r];
                break;
            case Storage::I64:
                c.i64()[row] = sc.i64()[r];
                break;
            case Storage::F64:
                c.f64()[row] = sc.f64()[r];
                break;
            case Storage::U8:
                c.u8()[row] = sc.u8()[r];
                break;
            case Storage::Bytes: {
                const std::string_view b = sc.arena.view(sc.spans()[r]);
                c.spans()[row] = c.arena.add(b.data(), b.size());
                c.liveBytes += b.size();
                c.longest = std::max(c.longest, b.size());
                break;
            }
            }
        }
    }
}

void RecordData::setNull(std::uint32_t row, int field) {
    ++version_;
    Column& c = cols_[field];
    if (c.storage == Storage::Bytes) releaseBytes(row, field);
    c.nulls[row >> 6] |= std::uint64_t(1) << (row & 63);
}

void RecordData::setBytes(std::uint32_t row, int field, const char* bytes, std::size_t len) {
    Column& c = cols_[field];
    releaseBytes(row, field);
    c.spans()[row] = c.arena.add(bytes, len);
    c.liveBytes += len;
    c.longest = std::max(c.longest, len);
    setNotNull(row, field);
    if (c.deadBytes > (std::size_t(1) << 20) && c.deadBytes > c.liveBytes) compactArena(field);
}

void RecordData::setI32(std::uint32_t row, int field, std::int32_t v) {
    cols_[field].i32()[row] = v;
    setNotNull(row, field);
}
void RecordData::setI64(std::uint32_t row, int field, std::int64_t v) {
    cols_[field].i64()[row] = v;
    setNotNull(row, field);
}
void RecordData::setF64(std::uint32_t row, int field, double v) {
    cols_[field].f64()[row] = v;
    setNotNull(row, field);
}
void RecordData::setU8(std::uint32_t row, int field, std::uint8_t v) {
    cols_[field].u8()[row] = v;
    setNotNull(row, field);
}

void RecordData::storeNormalized(std::uint32_t row, int field, const QVariant& v) {
    if (qv::isNull(v)) {
        setNull(row, field);
        return;
    }
    switch (std::as_const(defs_)[field].kind) {
    case FieldKind::Text:
    case FieldKind::Memo: {
        const QByteArray u = v.toString().toUtf8();
        setBytes(row, field, u.constData(), std::size_t(u.size()));
        break;
    }
    case FieldKind::Blob: {
        const QByteArray b = v.toByteArray();
        setBytes(row, field, b.constData(), std::size_t(b.size()));
        break;
    }
    case FieldKind::SmallInt:
    case FieldKind::Integer:
    case FieldKind::Word:
        setI32(row, field, v.toInt());
        break;
    case FieldKind::LargeInt:
        setI64(row, field, v.toLongLong());
        break;
    case FieldKind::Float:
        setF64(row, field, v.toDouble());
        break;
    case FieldKind::Bcd:
    case FieldKind::Currency:
        setI64(row, field, v.value<Currency>().raw());
        break;
    case FieldKind::Boolean:
        setU8(row, field, v.toBool() ? 1 : 0);
        break;
    case FieldKind::Date:
        setI32(row, field, std::int32_t(v.toDate().toJulianDay()));
        break;
    case FieldKind::Time:
        setI32(row, field, v.toTime().msecsSinceStartOfDay());
        break;
    case FieldKind::DateTime:
        setI64(row, field, dateTimeToMs(v.toDateTime()));
        break;
    }
}

QVariant RecordData::value(std::uint32_t row, int field) const {
    if (lookupCount_ > 0 && lookups_[std::size_t(field)]) {
        const std::vector<int>& keyFields = lookups_[std::size_t(field)]->keyFields();
        std::vector<QVariant> keys;
        keys.reserve(keyFields.size());
        for (int k : keyFields)
            keys.push_back(value(row, k));
        return lookupValue(field, keys);
    }
    if (isNull(row, field)) return Null();
    const Column& c = cols_[field];
    switch (c.kind) {
    case FieldKind::Text:
    case FieldKind::Memo: {
        const std::string_view s = bytes(row, field);
        if (s.empty()) return QVariant(QString(QLatin1String(""))); // empty, never a null QString
        return QVariant(QString::fromUtf8(s.data(), qsizetype(s.size())));
    }
    case FieldKind::Blob: {
        const std::string_view s = bytes(row, field);
        return QVariant(QByteArray(s.data(), qsizetype(s.size())));
    }
    case FieldKind::SmallInt:
    case FieldKind::Integer:
    case FieldKind::Word:
        return QVariant(int(c.i32()[row]));
    case FieldKind::LargeInt:
        return QVariant(qlonglong(c.i64()[row]));
    case FieldKind::Float:
        return QVariant(c.f64()[row]);
    case FieldKind::Bcd:
    case FieldKind::Currency:
        return QVariant::fromValue(Currency::fromRaw(c.i64()[row]));
    case FieldKind::Boolean:
        return QVariant(c.u8()[row] != 0);
    case FieldKind::Date:
        return QVariant(QDate::fromJulianDay(c.i32()[row]));
    case FieldKind::Time:
        return QVariant(QTime::fromMSecsSinceStartOfDay(c.i32()[row]));
    case FieldKind::DateTime:
        return QVariant(msToDateTime(c.i64()[row]));
    }
    return Null();
}

QString RecordData::text(std::uint32_t row, int field) const {
    return variantText(value(row, field));
}

} // namespace qv
