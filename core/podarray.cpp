#include "core/podarray.h"

#include <algorithm>
#include <cstdint>
#include <malloc.h>
#include <new>
#include <sys/mman.h>
#include <unistd.h>

namespace qv::podarray {

namespace {

#ifdef __GLIBC__
// The allocator raises its thresholds for giving the heap's top back and for
// mapping large blocks when it sees a large mapped block freed; the columns
// map their large arrays themselves, so it never would, and would give back
// and take again the top of the heap on every small round of work (an import
// row's statement buffers), each time at the cost of a TLB flush. The values
// are those it reaches by itself after a large block; what a large read
// leaves free is given back by its settling (see settle()).
[[maybe_unused]] const bool heapThresholdsSet = [] {
    mallopt(M_MMAP_THRESHOLD, 4 << 20);
    mallopt(M_TRIM_THRESHOLD, 8 << 20);
    return true;
}();
#endif

std::size_t pageRounded(std::size_t bytes) {
    static const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
    return (bytes + page - 1) / page * page;
}

bool mapped(std::size_t bytes) {
    return bytes > kMapFrom;
}

// A large column is written from end to end once, and each of its pages is
// met first by a fault that the system fills with zeros: in 4 KiB pages that
// first touch costs more than the read that fills them (several times a plain
// step through the rows on a virtual machine). Large mappings therefore start
// on a huge-page boundary and ask for huge pages, where the system offers
// them: a million rows cost a few hundred faults instead of tens of thousands.
constexpr std::size_t kHugePage = std::size_t(2) << 20;

void preferHugePages(void* p, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
    if (bytes >= kHugePage) madvise(p, pageRounded(bytes), MADV_HUGEPAGE);
#endif
}

// Address room for `bytes` at a huge-page boundary (only the room: the pages
// come when written); MAP_FAILED when there is none.
void* mapAligned(std::size_t bytes) {
    const std::size_t len = pageRounded(bytes);
    if (len < kHugePage)
        return mmap(nullptr, len, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    void* raw = mmap(nullptr, len + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return raw;
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
    if (aligned > start) munmap(raw, aligned - start);
    const std::uintptr_t end = start + len + kHugePage;
    if (end > aligned + len) munmap(reinterpret_cast<void*>(aligned + len), end - (aligned + len));
    void* p = reinterpret_cast<void*>(aligned);
    preferHugePages(p, len);
    return p;
}

} // namespace

void* reallocate(void* old, std::size_t oldBytes, std::size_t keep, std::size_t bytes) {
    if (bytes == 0) {
        release(old, oldBytes);
        return nullptr;
    }
    keep = std::min(keep, bytes);
    const bool wasMapped = old && mapped(oldBytes);
    if (!mapped(bytes)) {
        if (!wasMapped) {
            void* p = std::realloc(old, bytes);
            if (!p) throw std::bad_alloc();
            return p;
        }
        void* p = std::malloc(bytes);
        if (!p) throw std::bad_alloc();
        std::memcpy(p, old, keep);
        munmap(old, pageRounded(oldBytes));
        return p;
    }
    if (wasMapped) {
        // The pages stay where they are: only the mapping grows or moves, and
        // when it moves, it moves onto a huge-page boundary of fresh room.
        const std::size_t oldLen = pageRounded(oldBytes);
        const std::size_t len = pageRounded(bytes);
        void* p = mremap(old, oldLen, len, 0);
        if (p == MAP_FAILED) {
            void* room = mapAligned(len);
            if (room == MAP_FAILED) throw std::bad_alloc();
            p = mremap(old, oldLen, len, MREMAP_MAYMOVE | MREMAP_FIXED, room);
            if (p == MAP_FAILED) {
                munmap(room, len);
                throw std::bad_alloc();
            }
        }
        preferHugePages(p, bytes);
        return p;
    }
    void* p = mapAligned(bytes);
    if (p == MAP_FAILED) throw std::bad_alloc();
    if (keep) std::memcpy(p, old, keep);
    std::free(old);
    return p;
}

void release(void* p, std::size_t bytes) {
    if (!p) return;
    if (mapped(bytes))
        munmap(p, pageRounded(bytes));
    else
        std::free(p);
}

} // namespace qv::podarray
