#include "core/records/recordsort.h"
#include "core/records/recorddata.h"
#include "core/text/textorder.h"

#include <algorithm>
#include <memory>
#include <string>

namespace qv {

std::vector<SortKey> parseSortText(const QString& text) {
    std::vector<SortKey> keys;
    if (text.trimmed().isEmpty()) return keys;
    auto fail = [&](const QString& what, qsizetype pos) {
        throw RecordSetError(
            QStringLiteral("Invalid sort \"%1\": %2 at position %3").arg(text, what).arg(pos + 1));
    };
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto skipBlanks = [&] {
        while (i < n && text[i].isSpace())
            ++i;
    };
    while (true) {
        skipBlanks();
        SortKey key;
        const qsizetype start = i;
        if (i < n && text[i] == QLatin1Char('[')) {
            const qsizetype end = text.indexOf(QLatin1Char(']'), i + 1);
            if (end < 0) fail(QStringLiteral("missing ']'"), i);
            key.field = text.mid(i + 1, end - i - 1).trimmed();
            i = end + 1;
        } else {
            while (i < n && !text[i].isSpace() && text[i] != QLatin1Char(','))
                ++i;
            key.field = text.mid(start, i - start);
        }
        if (key.field.isEmpty()) fail(QStringLiteral("expected a field name"), start);
        skipBlanks();
        if (i < n && text[i] != QLatin1Char(',')) {
            const qsizetype wordStart = i;
            while (i < n && !text[i].isSpace() && text[i] != QLatin1Char(','))
                ++i;
            const QString word = text.mid(wordStart, i - wordStart);
            if (word.compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0)
                key.descending = true;
            else if (word.compare(QLatin1String("ASC"), Qt::CaseInsensitive) != 0)
                fail(QStringLiteral("expected ASC, DESC or ',' instead of '%1'").arg(word), wordStart);
            skipBlanks();
        }
        keys.push_back(key);
        if (i >= n) break;
        if (text[i] != QLatin1Char(',')) fail(QStringLiteral("expected ','"), i);
        ++i;
    }
    return keys;
}

std::vector<ResolvedSortKey> resolveSortKeys(const std::vector<SortKey>& keys, const RecordData& data,
                                             const QString& text) {
    std::vector<ResolvedSortKey> out;
    for (const SortKey& k : keys) {
        const int f = data.fieldIndex(k.field);
        if (f < 0)
            throw RecordSetError(
                QStringLiteral("Invalid sort \"%1\": field '%2' not found").arg(text, k.field));
        if (data.defs()[f].kind == FieldKind::Blob)
            throw RecordSetError(
                QStringLiteral("Invalid sort \"%1\": blob field '%2' cannot be sorted").arg(text, k.field));
        out.push_back({f, k.descending});
    }
    return out;
}

namespace {

// Sorts (value, row, null) entries side by side: nulls first, then compare(x, y,
// rowX, rowY), a three-way order; stable.
template <typename ValueOf, typename Compare>
void sortEntries(RowList& rows, const RecordData& d, int field, bool desc, const ValueOf& valueOf,
                 const Compare& compare) {
    using V = decltype(valueOf(std::uint32_t()));
    struct Entry {
        V value;
        std::uint32_t row;
        bool null;
    };
    std::vector<Entry> e;
    e.reserve(rows.size());
    for (std::uint32_t r : rows) {
        const bool null = d.isNull(r, field);
        e.push_back({null ? V{} : valueOf(r), r, null});
    }
    std::stable_sort(e.begin(), e.end(), [&](const Entry& x, const Entry& y) {
        if (x.null != y.null) return desc ? y.null : x.null;
        if (x.null) return false;
        const int r = compare(x.value, y.value, x.row, y.row);
        return desc ? r > 0 : r < 0;
    });
    for (std::size_t i = 0; i < e.size(); ++i)
        rows[i] = e[i].row;
}

template <typename T>
void sortByValues(RowList& rows, const RecordData& d, int field, bool desc, const T* values) {
    sortEntries(
        rows, d, field, desc, [&](std::uint32_t r) { return values[r]; },
        [](T x, T y, std::uint32_t, std::uint32_t) { return x < y ? -1 : (y < x ? 1 : 0); });
}

// The sort keys of one field's texts, end to end in one buffer, found by row:
// made once per sort, their bytes order as compareText orders the texts. A
// field of printable ASCII texts only takes the short keys, one byte a
// character; any other text makes every key the collation's own.
class TextKeys {
public:
    TextKeys(const RecordData& d, int field, const RowList& rows)
        : start_(d.rowCount()), size_(d.rowCount()) {
        const RecordData::Column& c = d.column(field);
        bytes_.reserve(c.liveBytes + c.liveBytes / 8);
        if (!build(d, field, rows, true)) {
            bytes_.clear();
            build(d, field, rows, false);
        }
    }
    std::string_view of(std::uint32_t row) const { return {bytes_.data() + start_[row], size_[row]}; }
    // The key after what every key begins with.
    std::string_view rest(std::uint32_t row) const { return of(row).substr(common_); }
    // Eight bytes of the rest from `from` on as a number (zero padded): orders
    // as the keys do wherever the two numbers differ.
    std::uint64_t chunk(std::uint32_t row, std::size_t from) const {
        std::uint64_t p = 0;
        const std::string_view t = rest(row);
        for (std::size_t i = from; i < from + 8; ++i)
            p = (p << 8) | (i < t.size() ? static_cast<unsigned char>(t[i]) : 0u);
        return p;
    }

private:
    // False when a text has no short key.
    bool build(const RecordData& d, int field, const RowList& rows, bool ascii) {
        // What every key begins with: the first key, cut where another differs.
        std::int64_t first = -1;
        for (std::uint32_t r : rows) {
            if (d.isNull(r, field)) continue;
            start_[r] = bytes_.size();
            if (!ascii)
                appendTextKey(d.bytes(r, field), bytes_);
            else if (!appendAsciiTextKey(d.bytes(r, field), bytes_))
                return false;
            size_[r] = std::uint32_t(bytes_.size() - start_[r]);
            if (first < 0) {
                first = r;
                common_ = size_[r];
                continue;
            }
            const std::string_view a = of(std::uint32_t(first)).substr(0, common_), b = of(r);
            common_ = std::size_t(std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first - a.begin());
        }
        return true;
    }

    std::string bytes_;
    std::vector<std::size_t> start_;
    RowList size_;
    std::size_t common_ = 0; // bytes every key begins with
};

struct TextEntry {
    std::uint64_t key;  // eight bytes of the rest at the depth being sorted
    std::uint32_t row;
    std::uint32_t pos;  // place before the sort: ties keep it
    std::uint32_t size; // bytes of the rest
};

// Sorts entries whose rests are equal before `depth` by their eight bytes from
// there; the runs those leave equal go on with the next eight. Every
// comparison reads numbers inside the entries, never the texts. A rest that
// ends within the eight bytes is a prefix of the longer ones of its run: it
// comes first (last descending), the shorter first among such.
void sortChunks(TextEntry* first, TextEntry* last, std::size_t depth, const TextKeys& text, bool desc) {
    for (TextEntry* x = first; x != last; ++x)
        x->key = text.chunk(x->row, depth);
    const std::size_t end = depth + 8;
    std::sort(first, last, [&](const TextEntry& x, const TextEntry& y) {
        if (x.key != y.key) return desc ? x.key > y.key : x.key < y.key;
        const bool xEnds = x.size <= end, yEnds = y.size <= end;
        if (xEnds != yEnds) return desc ? yEnds : xEnds;
        if (xEnds && x.size != y.size) return desc ? x.size > y.size : x.size < y.size;
        return x.pos < y.pos;
    });
    for (TextEntry* x = first; x != last;) {
        TextEntry* y = x + 1;
        if (x->size > end) {
            while (y != last && y->key == x->key && y->size > end)
                ++y;
            if (y - x > 1) sortChunks(x, y, end, text, desc);
        }
        x = y;
    }
}

// Nulls in their order, first ascending and last descending; the other rows by
// their sort keys, ties in their order (the position breaks them, so the
// faster unstable sort gives the stable order).
void sortByText(RowList& rows, const RecordData& d, int field, bool desc) {
    const TextKeys text(d, field, rows);
    std::vector<TextEntry> e;
    RowList nulls;
    e.reserve(rows.size());
    for (std::uint32_t i = 0; i < rows.size(); ++i) {
        const std::uint32_t r = rows[i];
        if (d.isNull(r, field))
            nulls.push_back(r);
        else
            e.push_back({0, r, i, std::uint32_t(text.rest(r).size())});
    }
    sortChunks(e.data(), e.data() + e.size(), 0, text, desc);
    auto out = rows.begin();
    if (!desc) out = std::copy(nulls.begin(), nulls.end(), out);
    for (const TextEntry& x : e)
        *out++ = x.row;
    if (desc) std::copy(nulls.begin(), nulls.end(), out);
}

} // namespace

void sortRows(RowList& rows, const RecordData& d, const std::vector<ResolvedSortKey>& keys) {
    if (keys.empty()) return;
    if (keys.size() == 1) {
        const int f = keys[0].field;
        const bool desc = keys[0].descending;
        const RecordData::Column& c = d.column(f);
        switch (c.storage) {
        case RecordData::Storage::I32:
            return sortByValues(rows, d, f, desc, c.i32());
        case RecordData::Storage::I64:
            return sortByValues(rows, d, f, desc, c.i64());
        case RecordData::Storage::F64:
            return sortByValues(rows, d, f, desc, c.f64());
        case RecordData::Storage::U8:
            return sortByValues(rows, d, f, desc, c.u8());
        case RecordData::Storage::Bytes:
            return sortByText(rows, d, f, desc);
        }
    }
    // Text keys compare their sort keys, made once here.
    std::vector<std::unique_ptr<TextKeys>> text(keys.size());
    for (std::size_t k = 0; k < keys.size(); ++k)
        if (d.column(keys[k].field).storage == RecordData::Storage::Bytes &&
            d.defs()[keys[k].field].kind != FieldKind::Blob)
            text[k] = std::make_unique<TextKeys>(d, keys[k].field, rows);
    std::stable_sort(rows.begin(), rows.end(), [&](std::uint32_t a, std::uint32_t b) {
        for (std::size_t k = 0; k < keys.size(); ++k) {
            const int f = keys[k].field;
            const bool na = d.isNull(a, f), nb = d.isNull(b, f);
            int r = 0;
            if (na || nb)
                r = na == nb ? 0 : (na ? -1 : 1);
            else if (text[k])
                r = compareBytes(text[k]->of(a), text[k]->of(b));
            else
                r = compareCells(d, f, a, b);
            if (r != 0) return keys[k].descending ? r > 0 : r < 0;
        }
        return false;
    });
}

} // namespace qv
