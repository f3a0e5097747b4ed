// The process's memory, as the timed tools report it: a figure of
// /proc/self/status in kB (resident "VmRSS:", peak "VmHWM:") and a restart of
// the peak from the current size.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace benchmem {

inline long statusKb(const char* key) {
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return 0;
    char line[256];
    long kb = 0;
    const std::size_t n = std::strlen(key);
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, key, n) == 0) kb = std::atol(line + n + 1);
    std::fclose(f);
    return kb;
}

inline void resetPeak() {
    if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

} // namespace benchmem
