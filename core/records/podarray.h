// A growable array of plain values for the record set's columns: growing
// neither zero-fills nor copies what is there. A large array lives in a
// mapping of its own, which the kernel extends or remaps without copying the
// pages; freed, it is kept (within a bound) as room for the next large array,
// and the rest goes back to the system; so a column of a million rows is
// written once, and a read that grows its columns row by row leaves no holes
// in the heap behind it. The first few values live
// in the array itself (InlineBytes of them), so the many one-row results
// allocate nothing for them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace qv {

namespace podarray {
// Blocks from the heap up to this size; a mapping above it.
inline constexpr std::size_t kMapFrom = std::size_t(64) << 10;
// Memory for `bytes`, keeping the first `keep` bytes of `old` (of `oldBytes`,
// null for none); null for no bytes.
void* reallocate(void* old, std::size_t oldBytes, std::size_t keep, std::size_t bytes);
void release(void* p, std::size_t bytes);
// The bytes of freed mappings kept as room for the next large array, and
// their bound.
std::size_t keptBytes();
std::size_t keepAtMost();

// The allocator raises its thresholds for giving the heap's top back and for
// mapping large blocks when it sees a large mapped block freed; the columns
// map their large arrays themselves, so it never would, and would give back
// and take again the top of the heap on every small round of work (an import
// row's statement buffers), each time at the cost of a TLB flush. Set, they
// no longer rise by themselves, so they are the highest the allocator would
// reach on its own: Qt's PDF writer takes a block of 10 MB for each page it
// compresses, and under a lower bound every page mapped, faulted in and
// unmapped its blocks afresh. What a large read leaves free is given back by
// its settling (settle(), core/sql/sqlexec_p.h). A setting of the whole process: the program (and a benchmark
// that measures it) sets it first thing, before anything is allocated.
void setHeapThresholds();
} // namespace podarray

// The same memory behind a std::vector, for the record set's lists of rows
// (a view's order, a filter's or a sort's choice): a list of a million rows is
// kept room a refresh finds again, not heap pages given back and faulted in
// anew by each read.
template <typename T> struct PodAllocator {
    static_assert(std::is_trivially_copyable_v<T>, "PodAllocator holds plain values");
    using value_type = T;
    PodAllocator() = default;
    template <typename U> PodAllocator(const PodAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) { return static_cast<T*>(podarray::reallocate(nullptr, 0, 0, n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { podarray::release(p, n * sizeof(T)); }
    template <typename U> bool operator==(const PodAllocator<U>&) const noexcept { return true; }
};
// Physical rows of a record set's data, in some order.
using RowList = std::vector<std::uint32_t, PodAllocator<std::uint32_t>>;

template <typename T, std::size_t InlineBytes = 16> class PodArray {
    static_assert(std::is_trivially_copyable_v<T>, "PodArray holds plain values");
    static constexpr std::size_t kInline = InlineBytes / sizeof(T);

public:
    PodArray() = default;
    PodArray(const PodArray& o) { *this = o; }
    PodArray(PodArray&& o) noexcept { take(o); }
    PodArray& operator=(const PodArray& o) {
        if (this != &o) {
            size_ = 0;
            reserve(o.size_);
            if (o.size_) std::memcpy(data_, o.data_, o.size_ * sizeof(T));
            size_ = o.size_;
        }
        return *this;
    }
    PodArray& operator=(PodArray&& o) noexcept {
        if (this != &o) {
            freeHeap();
            take(o);
        }
        return *this;
    }
    ~PodArray() { freeHeap(); }

    std::size_t size() const { return size_; }
    std::size_t capacity() const { return cap_; }
    bool empty() const { return size_ == 0; }
    T* data() { return data_; }
    const T* data() const { return data_; }
    T& operator[](std::size_t i) { return data_[i]; }
    const T& operator[](std::size_t i) const { return data_[i]; }
    T* begin() { return data_; }
    T* end() { return data_ + size_; }
    const T* begin() const { return data_; }
    const T* end() const { return data_ + size_; }

    void reserve(std::size_t n) {
        if (n <= cap_) return;
        if (isInline()) {
            T* heap = static_cast<T*>(podarray::reallocate(nullptr, 0, 0, n * sizeof(T)));
            if (size_) std::memcpy(heap, data_, size_ * sizeof(T));
            data_ = heap;
        } else {
            data_ = static_cast<T*>(
                podarray::reallocate(data_, cap_ * sizeof(T), size_ * sizeof(T), n * sizeof(T)));
        }
        cap_ = n;
    }
    // New values are left as they come (whatever the caller writes first).
    void resizeUninitialized(std::size_t n) {
        if (n > cap_) reserve(std::max(n, cap_ * 2));
        size_ = n;
    }
    void resize(std::size_t n, const T& fill) {
        const std::size_t old = size_;
        resizeUninitialized(n);
        for (std::size_t i = old; i < n; ++i)
            data_[i] = fill;
    }
    void push_back(const T& v) {
        if (size_ == cap_) reserve(std::max<std::size_t>(8, cap_ * 2));
        data_[size_++] = v;
    }
    // Empties the array and gives its memory back.
    void clear() {
        freeHeap();
        data_ = inlineData();
        size_ = 0;
        cap_ = kInline;
    }
    void shrink_to_fit() {
        if (cap_ == size_ || isInline()) return;
        if (size_ <= kInline) {
            T* heap = data_;
            const std::size_t heapCap = cap_;
            std::memcpy(inlineData(), heap, size_ * sizeof(T));
            data_ = inlineData();
            cap_ = kInline;
            podarray::release(heap, heapCap * sizeof(T));
            return;
        }
        data_ = static_cast<T*>(podarray::reallocate(data_, cap_ * sizeof(T), size_ * sizeof(T), size_ * sizeof(T)));
        cap_ = size_;
    }

private:
    T* inlineData() { return reinterpret_cast<T*>(inline_); }
    bool isInline() const { return data_ == reinterpret_cast<const T*>(inline_); }
    void freeHeap() {
        if (!isInline()) podarray::release(data_, cap_ * sizeof(T));
    }
    // Takes o's values, leaving o empty.
    void take(PodArray& o) {
        if (o.isInline()) {
            std::memcpy(inline_, o.inline_, sizeof inline_);
            data_ = inlineData();
        } else {
            data_ = o.data_;
        }
        size_ = o.size_;
        cap_ = o.cap_;
        o.data_ = o.inlineData();
        o.size_ = 0;
        o.cap_ = kInline;
    }

    // Aligned for the widest cell a column reads from its bytes (eight).
    alignas(std::max(alignof(T), alignof(std::uint64_t))) unsigned char inline_[InlineBytes];
    T* data_ = reinterpret_cast<T*>(inline_);
    std::size_t size_ = 0;
    std::size_t cap_ = kInline;
};

} // namespace qv
