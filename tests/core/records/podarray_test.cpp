// The room of freed large arrays is kept for the next: taken again, it holds
// only what the new array writes, grows past itself with every value, and
// never adds up to more than its bound. The edges of an array's room and of
// the byte storage of text cells.
#include "core/records/podarray.h"
#include "core/records/recorddata.h"
#include "core/records/recordset.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

using namespace qv;

namespace {

// A length no other test frees, so that the room taken is the one freed here.
constexpr std::size_t kOdd = (std::size_t(1) << 20) + 12345;

} // namespace

TEST(PodArrayRoom, AFreedArrayIsTheRoomOfTheNextOne) {
    const std::uint64_t* freed = nullptr;
    {
        PodArray<std::uint64_t> a;
        a.resize(kOdd, ~std::uint64_t(0));
        freed = a.data();
    }
    const std::size_t kept = podarray::keptBytes();
    ASSERT_GE(kept, kOdd * sizeof(std::uint64_t));

    PodArray<std::uint64_t> b;
    b.resize(kOdd, 0);
    EXPECT_EQ(b.data(), freed);
    EXPECT_LT(podarray::keptBytes(), kept);
    std::size_t written = 0;
    for (std::uint64_t v : b)
        written += v == 0;
    EXPECT_EQ(written, kOdd);
}

// The columns' cells are never zeroed: a record set on the room of another
// one reads its own values and its own nulls, not what the other left.
TEST(PodArrayRoom, ARecordSetOnAFreedOnesRoomReadsOnlyItsOwnCells) {
    constexpr int kRows = 1'000'000;
    const FieldDefs fields{{"n", FieldKind::Integer}, {"t", FieldKind::Text, 20}, {"m", FieldKind::Currency}};
    {
        RecordSetPtr full = RecordSet::create(fields);
        full->reserveRows(kRows);
        for (int i = 0; i < kRows; ++i) {
            const Bookmark b = full->appendRow();
            full->setCellInt(b, 0, i);
            full->setCellText(b, 1, "full");
            full->setCellCurrency(b, 2, 7);
        }
    }
    ASSERT_GT(podarray::keptBytes(), 0u);
    RecordSetPtr sparse = RecordSet::create(fields);
    std::vector<Bookmark> rows;
    rows.reserve(kRows);
    for (int i = 0; i < kRows; ++i) {
        const Bookmark b = sparse->appendRow();
        rows.push_back(b);
        if (i % 3 == 0) sparse->setCellInt(b, 0, -i);
    }
    int wrong = 0;
    for (int i = 0; i < kRows; ++i) {
        const Bookmark b = rows[std::size_t(i)];
        const bool set = i % 3 == 0;
        wrong += sparse->cellIsNull(b, 0) == set;
        wrong += set && sparse->cellValue(b, 0).toLongLong() != -i;
        wrong += !sparse->cellIsNull(b, 1) || !sparse->cellIsNull(b, 2);
    }
    EXPECT_EQ(wrong, 0);
}

// A view's order of a large read is kept room as the cells are: a refresh
// finds it again instead of heap pages given back and faulted in anew.
TEST(PodArrayRoom, AViewsRowOrderIsKeptForTheNextRead) {
    constexpr int kRows = 200'000;
    RecordSetPtr rows = RecordSet::create({{"n", FieldKind::Integer}});
    rows->reserveRows(kRows);
    for (int i = 0; i < kRows; ++i)
        rows->appendRow();
    RecordSetPtr view = rows->clone(); // a second view of the same rows
    const std::size_t kept = podarray::keptBytes();
    view.reset();
    EXPECT_GE(podarray::keptBytes(), kept + kRows * sizeof(std::uint32_t));
    EXPECT_EQ(rows->recordCount(), kRows);
}

TEST(PodArrayRoom, AnArrayGrowsPastTheKeptRoomWithEveryValue) {
    {
        PodArray<std::int64_t> a;
        a.resize(kOdd / 2, -1);
    }
    PodArray<std::int64_t> b;
    constexpr std::int64_t kValues = 3 * std::int64_t(kOdd);
    for (std::int64_t i = 0; i < kValues; ++i)
        b.push_back(i);
    b.shrink_to_fit();
    ASSERT_EQ(b.size(), std::size_t(kValues));
    std::int64_t wrong = 0;
    for (std::int64_t i = 0; i < kValues; ++i)
        wrong += b[std::size_t(i)] != i;
    EXPECT_EQ(wrong, 0);
}

TEST(PodArrayRoom, WhatIsKeptStaysWithinItsBound) {
    const std::size_t bound = podarray::keepAtMost();
    ASSERT_GT(bound, 0u);
    {
        // Only the address room: pages come when written, and none is.
        std::vector<PodArray<char>> arrays(5);
        for (PodArray<char>& a : arrays)
            a.resizeUninitialized(bound / 3 + 12345);
    }
    EXPECT_GT(podarray::keptBytes(), 0u);
    EXPECT_LE(podarray::keptBytes(), bound);
}

// An array keeps its values through every move of its room: out of its own
// few bytes onto the heap, from the heap into a mapping, past a huge page,
// and back onto the heap and into itself as it shrinks to fit.
TEST(PodArrayEdges, KeepsItsValuesThroughEveryMoveOfItsRoom) {
    constexpr std::size_t kHeapValues = podarray::kMapFrom / sizeof(std::int64_t);
    PodArray<std::int64_t> a;
    const auto wrongValues = [&a] {
        std::size_t wrong = 0;
        for (std::size_t i = 0; i < a.size(); ++i)
            wrong += a[i] != std::int64_t(i) * 7;
        return wrong;
    };
    for (const std::size_t n : {std::size_t(2), std::size_t(3), kHeapValues, kHeapValues + 1,
                                (std::size_t(3) << 20) / sizeof(std::int64_t)}) {
        SCOPED_TRACE(n);
        while (a.size() < n)
            a.push_back(std::int64_t(a.size()) * 7);
        EXPECT_EQ(wrongValues(), 0u);
    }
    for (const std::size_t n : {kHeapValues + 1, kHeapValues, std::size_t(2), std::size_t(0)}) {
        SCOPED_TRACE(n);
        a.resizeUninitialized(n);
        a.shrink_to_fit();
        EXPECT_EQ(a.size(), n);
        EXPECT_EQ(wrongValues(), 0u);
    }
    a.push_back(0);
    EXPECT_EQ(wrongValues(), 0u);
}

// Room no bound would keep: a fresh mapping on a huge-page boundary, which
// stays there (or moves onto another) as it grows, keeping what was written,
// and goes back to the system when freed rather than into the kept room.
TEST(PodArrayEdges, RoomBeyondTheBoundStartsOnAHugePageAndIsGivenBack) {
    constexpr std::uintptr_t kHugePage = std::uintptr_t(2) << 20;
    const std::size_t len = podarray::keepAtMost() + kHugePage + 12345;
    const std::size_t keptBefore = podarray::keptBytes();
    {
        // Only the address room: the pages come when written, and few are.
        PodArray<char> a;
        a.resizeUninitialized(len);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(a.data()) % kHugePage, 0u);
        const std::size_t marks[] = {0, len / 2, len - 1};
        for (const std::size_t m : marks)
            a[m] = char('a' + m % 26);
        a.reserve(len + 3 * kHugePage);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(a.data()) % kHugePage, 0u);
        for (const std::size_t m : marks)
            EXPECT_EQ(a[m], char('a' + m % 26)) << m;
    }
    EXPECT_EQ(podarray::keptBytes(), keptBefore);
}

// Values longer than their share of a block get blocks of their own, the
// others fill blocks that double up to the largest and never split a value.
TEST(ByteArenaEdges, EveryValueReadsBackWhereverItLies) {
    ByteArena arena;
    const auto valueOf = [](std::size_t i, std::size_t len) {
        std::string v(len, '\0');
        for (std::size_t j = 0; j < len; ++j)
            v[j] = char((i * 31 + j) & 0xFF);
        return v;
    };
    std::vector<std::pair<ByteArena::Span, std::size_t>> spans;
    const std::size_t lengths[] = {0, 1, ByteArena::LargeValue, ByteArena::LargeValue + 1, 1000};
    for (std::size_t i = 0; i < 400; ++i) {
        const std::size_t len = i < std::size(lengths) ? lengths[i] : 60000 + i;
        const std::string v = valueOf(i, len);
        spans.emplace_back(arena.add(v.data(), v.size()), len);
    }
    EXPECT_EQ(spans[0].first.bits, 0u);
    EXPECT_NE(spans[2].first.lenField(), ByteArena::OwnBlock);
    EXPECT_EQ(spans[3].first.lenField(), ByteArena::OwnBlock);
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < spans.size(); ++i) {
        const auto& [span, len] = spans[i];
        wrong += arena.length(span) != len || arena.view(span) != valueOf(i, len);
    }
    EXPECT_EQ(wrong, 0u);
    std::size_t largest = 0;
    for (std::size_t b = 0; b < arena.blockCount(); ++b)
        if (arena.block(b).size() != ByteArena::LargeValue + 1) largest = std::max(largest, arena.block(b).size());
    EXPECT_GT(largest, ByteArena::BlockSize / 2);
    EXPECT_LE(largest, ByteArena::BlockSize);

    arena.clear();
    EXPECT_EQ(arena.blockCount(), 0u);
    const ByteArena::Span again = arena.add("abc", 3);
    EXPECT_EQ(arena.view(again), "abc");

    // A first value with a block of its own: the small ones after it start the next.
    ByteArena own;
    const std::string big = valueOf(1, ByteArena::LargeValue + 1);
    const ByteArena::Span large = own.add(big.data(), big.size());
    const ByteArena::Span small = own.add("xy", 2);
    EXPECT_EQ(own.blockCount(), 2u);
    EXPECT_EQ(own.view(large), big);
    EXPECT_EQ(own.view(small), "xy");
}

TEST(ByteArenaEdges, AValueTooLongForACellIsRefusedBeforeItIsRead) {
    ByteArena arena;
    EXPECT_THROW(arena.add(nullptr, std::size_t(std::numeric_limits<std::uint32_t>::max()) + 1), RecordSetError);
    EXPECT_EQ(arena.blockCount(), 0u);
}
