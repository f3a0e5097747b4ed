#include "core/records/podarray.h"

#include <algorithm>
#include <cstdint>
#include <malloc.h>
#include <map>
#include <mutex>
#include <new>
#include <sys/mman.h>
#include <unistd.h>
#include <unordered_map>

namespace qv::podarray {

namespace {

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

// Released mappings are kept for the next large read rather than given back
// (so an array grows by copying into kept room where there is some):
// their pages are already there, where fresh ones would each be met by a
// fault first, and a list read again (a refresh, the next window over the
// same table) asks for the same room once more. The kernel may still take
// their pages back when memory runs short (MADV_FREE): a page it took comes
// back as a fresh one. A mapping taken from them may be larger than asked
// for; each live mapping's length is known here, so the array grows into
// its room without a call.
class Mappings {
public:
    // A kept mapping of at least `len` bytes (the smallest), or null; its
    // length in `len`.
    void* takeKept(std::size_t& len) {
        std::lock_guard lock(mutex_);
        const auto found = kept_.lower_bound(len);
        if (found == kept_.end()) return nullptr;
        len = found->first;
        void* p = found->second;
        keptBytes_ -= len;
        kept_.erase(found);
        live_[p] = len;
        return p;
    }
    void setLength(void* p, std::size_t len) {
        std::lock_guard lock(mutex_);
        live_[p] = len;
    }
    // A live mapping resized by the system, perhaps to another place.
    void moved(void* from, void* to, std::size_t len) {
        std::lock_guard lock(mutex_);
        live_.erase(from);
        live_[to] = len;
    }
    // The length of a live mapping: what it was made with, or more.
    std::size_t length(void* p, std::size_t asked) {
        std::lock_guard lock(mutex_);
        const auto found = live_.find(p);
        return found == live_.end() ? pageRounded(asked) : found->second;
    }
    // Keeps a mapping no longer used, or gives it back beyond the bound.
    void release(void* p, std::size_t asked) {
        std::size_t len = pageRounded(asked);
        {
            std::lock_guard lock(mutex_);
            if (const auto found = live_.find(p); found != live_.end()) {
                len = found->second;
                live_.erase(found);
            }
            if (keptBytes_ + len <= keepAtMost()) {
#ifdef MADV_FREE
                madvise(p, len, MADV_FREE);
#endif
                kept_.emplace(len, p);
                keptBytes_ += len;
                return;
            }
        }
        munmap(p, len);
    }

    std::size_t kept() {
        std::lock_guard lock(mutex_);
        return keptBytes_;
    }
    // An eighth of the machine's memory, at most 512 MiB: the room of a
    // list of a million rows and more.
    static std::size_t keepAtMost() {
        static const std::size_t bound = [] {
            const long pages = sysconf(_SC_PHYS_PAGES);
            const std::size_t machine = pages > 0 ? std::size_t(pages) * pageRounded(1) : 0;
            return std::min(std::size_t(512) << 20, machine / 8);
        }();
        return bound;
    }

private:
    std::mutex mutex_;
    std::multimap<std::size_t, void*> kept_;
    std::size_t keptBytes_ = 0;
    std::unordered_map<void*, std::size_t> live_;
};

Mappings& mappings() {
    static Mappings* m = new Mappings; // outlives every array, static ones too
    return *m;
}

// Fresh room for `bytes`, from the kept mappings where one is large enough.
void* mapRoom(std::size_t bytes) {
    std::size_t len = pageRounded(bytes);
    if (void* p = mappings().takeKept(len)) return p;
    void* p = mapAligned(len);
    if (p == MAP_FAILED) throw std::bad_alloc();
    mappings().setLength(p, len);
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
        mappings().release(old, oldBytes);
        return p;
    }
    if (wasMapped) {
        const std::size_t oldLen = mappings().length(old, oldBytes);
        const std::size_t len = pageRounded(bytes);
        if (len <= oldLen && bytes >= oldBytes) return old; // room enough
        if (len > oldLen) {
            // Kept room, whose pages are there, is worth the copy.
            std::size_t keptLen = len;
            if (void* p = mappings().takeKept(keptLen)) {
                std::memcpy(p, old, keep);
                mappings().release(old, oldBytes);
                return p;
            }
        }
        // The pages stay where they are: only the mapping grows, shrinks or
        // moves, and when it moves, it moves onto a huge-page boundary of
        // fresh room.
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
        mappings().moved(old, p, len);
        return p;
    }
    void* p = mapRoom(bytes);
    if (keep) std::memcpy(p, old, keep);
    std::free(old);
    return p;
}

void release(void* p, std::size_t bytes) {
    if (!p) return;
    if (mapped(bytes))
        mappings().release(p, bytes);
    else
        std::free(p);
}

std::size_t keptBytes() {
    return mappings().kept();
}

std::size_t keepAtMost() {
    return Mappings::keepAtMost();
}

void setHeapThresholds() {
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
#endif
}

} // namespace qv::podarray
