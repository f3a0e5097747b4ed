/*
 * Turns a sort text such as "[Unit Price] DESC, Qty" into keys, checks them against a record set's
 * fields, and reorders a vector of row numbers by them. parseSortText checks only the syntax.
 * resolveSortKeys maps names to field indexes and rejects unknown and blob fields. sortRows then
 * reorders the rows: a single key with numeric storage takes a fast path over copied values, and
 * anything else uses a comparator over compareCells. Both sorts are stable, put nulls first when
 * ascending and last when descending, and change only the order of the given row numbers.
 */
#include "core/recordsort.h"
#include "core/recorddata.h"

#include <algorithm>

namespace qv {

// Blank text gives no keys. Otherwise the text is a comma-separated list of names, each optionally
// followed by ASC or DESC in any case. For example "[Unit Price] desc, Qty" gives {Unit Price,
// descending} and {Qty, ascending}.
std::vector<SortKey> parseSortText(const QString& text) {
    std::vector<SortKey> keys;
    if (text.trimmed().isEmpty()) return keys;
    // Positions in messages are 1-based, hence pos + 1.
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
        // Bracketed names may hold blanks and commas. Their inner text is trimmed, so "[ ]" gives
        // an empty name and fails below, as does a missing ']'.
        if (i < n && text[i] == QLatin1Char('[')) {
            const qsizetype end = text.indexOf(QLatin1Char(']'), i + 1);
            if (end < 0) fail(QStringLiteral("missing ']'"), i);
            key.field = text.mid(i + 1, end - i - 1).trimmed();
            i = end + 1;
        } else {
            // A bare name ends at the first blank or comma.
            while (i < n && !text[i].isSpace() && text[i] != QLatin1Char(','))
                ++i;
            key.field = text.mid(start, i - start);
        }
        if (key.field.isEmpty()) fail(QStringLiteral("expected a field name"), start);
        skipBlanks();
        // Any word after the name must be ASC or DESC. ASC leaves the default ascending order.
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
        // A trailing comma is not accepted: "A," moves past the comma, finds an empty name, and
        // fails with "expected a field name".
        if (i >= n) break;
        // Two words after a name, as in "A DESC B", fail here.
        if (text[i] != QLatin1Char(',')) fail(QStringLiteral("expected ','"), i);
        ++i;
    }
    return keys;
}

// The text is used only in error messages. Repeated fields are kept as given.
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

// One key's order on two rows; nulls before values.
template <typename Less>
int compareKey(const RecordData& d, int field, std::uint32_t a, std::uint32_t b, Less less) {
    // Two nulls compare equal, and a lone null sorts first (-1). The callable's result is returned
    // as the three-way order of two non-null cells.
    const bool na = d.isNull(a, field), nb = d.isNull(b, field);
    if (na || nb) return na == nb ? 0 : (na ? -1 : 1);
    return less(a, b);
}

// The values vector is indexed by row number, so it must cover every row in rows.
template <typename T>
void sortByValues(std::vector<std::uint32_t>& rows, const RecordData& d, int field, bool desc,
                  const std::vector<T>& values) {
    // The common case of one plain key: sort (null flag, value, position) pairs, no indirection.
    struct Entry {
        T value;
        std::uint32_t row;
        bool null;
    };
    std::vector<Entry> e;
    e.reserve(rows.size());
    for (std::uint32_t r : rows)
        e.push_back({values[r], r, d.isNull(r, field)});
    std::stable_sort(e.begin(), e.end(), [desc](const Entry& x, const Entry& y) {
        // When ascending, a null x goes first. When descending, x goes first only when y is null,
        // so nulls end up last.
        if (x.null != y.null) return desc ? y.null : x.null;
        // Two nulls are equal, so the stable sort keeps their input order.
        if (x.null) return false;
        return desc ? y.value < x.value : x.value < y.value;
    });
    for (std::size_t i = 0; i < e.size(); ++i)
        rows[i] = e[i].row;
}

} // namespace

// With no keys the rows keep their order.
void sortRows(std::vector<std::uint32_t>& rows, const RecordData& d,
              const std::vector<ResolvedSortKey>& keys) {
    if (keys.empty()) return;
    if (keys.size() == 1) {
        const RecordData::Column& c = d.column(keys[0].field);
        // Bytes storage has no value fast path and falls through to the general comparator below.
        switch (c.storage) {
        case RecordData::Storage::I32:
            return sortByValues(rows, d, keys[0].field, keys[0].descending, c.i32);
        case RecordData::Storage::I64:
            return sortByValues(rows, d, keys[0].field, keys[0].descending, c.i64);
        case RecordData::Storage::F64:
            return sortByValues(rows, d, keys[0].field, keys[0].descending, c.f64);
        case RecordData::Storage::U8:
            return sortByValues(rows, d, keys[0].field, keys[0].descending, c.u8);
        case RecordData::Storage::Bytes:
            break;
        }
    }
    std::stable_sort(rows.begin(), rows.end(), [&](std::uint32_t a, std::uint32_t b) {
        for (const ResolvedSortKey& k : keys) {
            int r = compareKey(d, k.field, a, b, [&](std::uint32_t x, std::uint32_t y) {
                return compareCells(d, k.field, x, y);
            });
            // When descending, a positive r puts a first. A tie moves on to the next key, and rows
            // equal on every key return false so that the stable sort keeps their order.
            if (r != 0) return k.descending ? r > 0 : r < 0;
        }
        return false;
    });
}

} // namespace qv
