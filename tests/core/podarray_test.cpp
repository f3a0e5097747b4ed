// The room of freed large arrays is kept for the next: taken again, it holds
// only what the new array writes, grows past itself with every value, and
// never adds up to more than its bound.
#include "core/podarray.h"
#include "core/recordset.h"

#include <gtest/gtest.h>

#include <cstdint>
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
