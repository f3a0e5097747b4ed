#include "core/podarray.h"

#include <algorithm>
#include <new>
#include <sys/mman.h>
#include <unistd.h>

namespace qv::podarray {

namespace {

std::size_t pageRounded(std::size_t bytes) {
    static const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
    return (bytes + page - 1) / page * page;
}

bool mapped(std::size_t bytes) {
    return bytes > kMapFrom;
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
        // The pages stay where they are: only the mapping grows or moves.
        void* p = mremap(old, pageRounded(oldBytes), pageRounded(bytes), MREMAP_MAYMOVE);
        if (p == MAP_FAILED) throw std::bad_alloc();
        return p;
    }
    void* p = mmap(nullptr, pageRounded(bytes), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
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
