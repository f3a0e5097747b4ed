// Internal to the record set: the rows, stored by column in their own types,
// shared by a record set and its clones. Not for use outside core/records/record*.cpp.
#pragma once

#include "core/records/podarray.h"
#include "core/records/recordset.h"
#include "core/records/recordvalues.h"

#include <QVarLengthArray>

#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace qv {

// Byte storage for the text, memo and blob cells of one column: fixed blocks,
// so growing never copies what is stored, and a value never straddles blocks.
class ByteArena {
public:
    // The largest block: large enough for huge pages (see podarray.cpp), so
    // that the text of a large read is not written one fresh small page at a
    // time; only its written part is memory.
    static constexpr std::size_t BlockSize = std::size_t(8) << 20;
    static constexpr std::size_t FirstBlock = 256;
    static constexpr std::size_t InlineBlock = 64;
    // Values longer than this get a block of their own.
    static constexpr std::size_t LargeValue = std::size_t(256) << 10;
    static constexpr int LenBits = 22;
    static constexpr int PosBits = 23; // a place inside BlockSize
    static constexpr std::size_t OwnBlock =
        (std::size_t(1) << LenBits) - 1; // the length of a value with its own block
    static_assert(LargeValue < OwnBlock && BlockSize <= (std::size_t(1) << PosBits));
    static constexpr std::size_t MaxBlocks = std::size_t(1) << (64 - LenBits - PosBits);

    // Where a value lies, in eight bytes (a column of empty texts is mostly
    // these): its block, its place in the block and its length; a value of a
    // block of its own has that block's length. Trivial; Span{} is empty.
    struct Span {
        std::uint64_t bits;
        std::uint32_t block() const { return std::uint32_t(bits >> (LenBits + PosBits)); }
        std::size_t pos() const { return std::size_t(bits >> LenBits) & ((std::size_t(1) << PosBits) - 1); }
        std::size_t lenField() const { return std::size_t(bits) & OwnBlock; }
    };
    static Span spanOf(std::size_t block, std::size_t pos, std::size_t len) {
        return {(std::uint64_t(block) << (LenBits + PosBits)) | (std::uint64_t(pos) << LenBits) | len};
    }

    Span add(const char* bytes, std::size_t len);
    std::size_t length(Span s) const {
        const std::size_t len = s.lenField();
        return len == OwnBlock ? at(s.block()).used : len;
    }
    std::string_view view(Span s) const {
        const std::size_t len = s.lenField();
        if (len == 0) return {};
        const Block& b = at(s.block());
        return {b.data.data() + s.pos(), len == OwnBlock ? b.used : len};
    }
    void clear();
    // Makes this arena a copy of o: a span of o's is the same value's span here.
    void copyFrom(const ByteArena& o);
    // The blocks' room in all.
    std::size_t room() const;
    // The blocks' filled bytes, for scans over a whole column: they also hold
    // the bytes of values since replaced, which no span reaches any more.
    std::size_t blockCount() const { return count_; }
    std::string_view block(std::size_t i) const { return {at(i).data.data(), at(i).used}; }

private:
    // The large blocks are mappings of their own, off the heap, so that the
    // heap holes that other work leaves between them are given back.
    struct Block {
        // Its room is the block's size. The first block starts in the room
        // the array holds itself when the first value fits there: most text
        // columns of a one-row result or a bag hold less than that in all.
        PodArray<char, InlineBlock> data;
        std::size_t used = 0;
    };
    Block& at(std::size_t i) { return i == 0 ? first_ : rest_[i - 1]; }
    const Block& at(std::size_t i) const { return i == 0 ? first_ : rest_[i - 1]; }
    // Its index returned.
    std::size_t push(Block&& b);

    // The first block lies in the arena itself: most columns of the small
    // sets never need a second, and a list of blocks of their own cost each
    // of them an allocation more.
    Block first_;
    std::vector<Block> rest_;
    std::size_t count_ = 0;
    int current_ = -1; // the block small values go into
};

class LookupBinding;

class RecordData {
public:
    enum class Storage : std::uint8_t { I32, I64, F64, U8, Bytes };
    struct Column {
        // Made member by member: a column is not zeroed as a whole first.
        Column(FieldKind k, Storage s) : kind(k), storage(s) {}
        FieldKind kind;
        Storage storage;
        // Cells of the column's storage, as many as the rows have room for;
        // a null cell holds whatever was there (read only after its null bit).
        // One array of bytes read as the storage's type: a column holds one
        // kind of cell, and the narrow sets of every save make and drop
        // columns by the dozen. Room for eight cells lies in the column: a
        // bag's handful of entries (and its copy) allocates no cells then.
        PodArray<unsigned char, 8 * sizeof(std::int64_t)> cells;
        std::int32_t* i32() { return reinterpret_cast<std::int32_t*>(cells.data()); }
        const std::int32_t* i32() const { return reinterpret_cast<const std::int32_t*>(cells.data()); }
        std::int64_t* i64() { return reinterpret_cast<std::int64_t*>(cells.data()); }
        const std::int64_t* i64() const { return reinterpret_cast<const std::int64_t*>(cells.data()); }
        double* f64() { return reinterpret_cast<double*>(cells.data()); }
        const double* f64() const { return reinterpret_cast<const double*>(cells.data()); }
        std::uint8_t* u8() { return cells.data(); }
        const std::uint8_t* u8() const { return cells.data(); }
        ByteArena::Span* spans() { return reinterpret_cast<ByteArena::Span*>(cells.data()); }
        const ByteArena::Span* spans() const {
            return reinterpret_cast<const ByteArena::Span*>(cells.data());
        }
        ByteArena arena;
        std::size_t liveBytes = 0;
        std::size_t deadBytes = 0;
        // The longest value ever stored (bytes), so that a search for a longer
        // text passes the whole column by.
        std::size_t longest = 0;
        PodArray<std::uint64_t> nulls; // bit set: the cell is null
    };

    explicit RecordData(FieldDefs defs);
    ~RecordData();
    RecordData(const RecordData&) = delete;
    RecordData& operator=(const RecordData&) = delete;

    const FieldDefs& defs() const { return defs_; }
    int fieldCount() const { return int(defs_.size()); }
    int fieldIndex(const QString& name) const;
    void checkField(int field) const;
    [[noreturn]] void throwBadValue(int field, const QVariant& value) const;

    // Physical rows, deleted ones included.
    std::uint32_t rowCount() const { return rowCount_; }
    std::uint32_t liveCount() const { return liveCount_; }
    bool isDeleted(std::uint32_t row) const { return deleted_[row] != 0; }
    Bookmark bookmarkOf(std::uint32_t row) const { return bookmarkBase_ + row; }
    // The physical row of a live bookmark, or -1.
    qint64 rowOf(Bookmark b) const;

    std::uint32_t appendRow();
    void reserve(qsizetype rows);
    void squeeze();
    // Marks a row deleted; its cells' memory is given back at once or, once no
    // live row is left, by resetIfEmpty() (called when no view holds the rows).
    void deleteRow(std::uint32_t row);
    void resetIfEmpty();
    // Appends copies of the given rows of another RecordData with the same field kinds.
    void appendRowsFrom(const RecordData& src, const RowList& rows);

    // ---- Cells (row must be a physical row, field checked by the caller) ----
    bool isNull(std::uint32_t row, int field) const {
        return (cols_[field].nulls[row >> 6] >> (row & 63)) & 1u;
    }
    void setNull(std::uint32_t row, int field);
    void setBytes(std::uint32_t row, int field, const char* bytes, std::size_t len);
    // setBytes for a cell that is null, as every cell of a row just appended
    // is: there is nothing to give back, so a read does no more per cell.
    void setBytesOfNull(std::uint32_t row, int field, const char* bytes, std::size_t len) {
        Column& c = cols_[field];
        c.spans()[row] = c.arena.add(bytes, len);
        c.liveBytes += len;
        if (len > c.longest) c.longest = len;
        setNotNull(row, field);
    }
    void setI32(std::uint32_t row, int field, std::int32_t v);
    void setI64(std::uint32_t row, int field, std::int64_t v);
    void setF64(std::uint32_t row, int field, double v);
    void setU8(std::uint32_t row, int field, std::uint8_t v);

    const Column& column(int field) const { return cols_[field]; }
    std::string_view bytes(std::uint32_t row, int field) const {
        const Column& c = cols_[field];
        return c.arena.view(c.spans()[row]);
    }

    // A value converted to the field's read type (see FieldKind), or qv::Null().
    // Throws RecordSetError naming the field when it does not fit.
    QVariant normalize(int field, const QVariant& value) const;
    // Stores a value already normalised for the field.
    void storeNormalized(std::uint32_t row, int field, const QVariant& value);
    QVariant value(std::uint32_t row, int field) const;
    // The cell as text the way filters and locate see a non-text field.
    QString text(std::uint32_t row, int field) const;

    // ---- Lookup fields (see LookupDef) ----------------------------------
    // Their cells store nothing: value() looks them up; isNull() and bytes()
    // must not be asked about them (what reads cells directly reads a
    // resolvedCopy() when a lookup field is involved).
    bool hasLookups() const { return lookupCount_ > 0; }
    bool isLookup(int field) const { return lookupCount_ > 0 && lookups_[std::size_t(field)] != nullptr; }
    const LookupBinding& lookup(int field) const { return *lookups_[std::size_t(field)]; }
    // Throws RecordSetError for a lookup field, which is read, never written.
    void checkWritable(int field) const;
    // What a lookup field reads for the given key values (one per key field).
    QVariant lookupValue(int field, const std::vector<QVariant>& keys) const;
    // Adds a lookup field after the others (validated as a LookupDef says).
    void addLookupField(const FieldDef& def);
    // A copy of the given rows, in this order, with every lookup field's
    // value stored in a plain field of its kind.
    std::unique_ptr<RecordData> resolvedCopy(const RowList& rows) const;

    // Changes with every change of the rows or of a stored value.
    std::uint64_t version() const { return version_; }

    // Views on these rows (every RecordSet that shares them). Room for a
    // few lies here: most rows have one view, a bag's a clone or two more,
    // and a list of its own cost each set an allocation.
    QVarLengthArray<RecordSet*, 4> views;

private:
    void setNotNull(std::uint32_t row, int field) {
        ++version_;
        cols_[field].nulls[row >> 6] &= ~(std::uint64_t(1) << (row & 63));
    }
    bool takesWhole(const RecordData& src, const RowList& rows) const;
    void releaseBytes(std::uint32_t row, int field);
    void resizeColumns(std::size_t n);
    void compactArena(int field);

    void bindLookup(int field);
    void addColumn(FieldKind kind);

    FieldDefs defs_;
    std::vector<Column> cols_;
    std::vector<std::unique_ptr<LookupBinding>> lookups_; // per field; empty without lookup fields
    int lookupCount_ = 0;
    std::uint64_t version_ = 0;
    PodArray<std::uint8_t> deleted_;
    std::uint32_t rowCount_ = 0;
    std::uint32_t capacity_ = 0;
    std::uint32_t liveCount_ = 0;
    Bookmark bookmarkBase_ = 0;
};

// Three-way comparison of two non-null cells of the same field.
int compareCells(const RecordData& d, int field, std::uint32_t a, std::uint32_t b);

} // namespace qv
