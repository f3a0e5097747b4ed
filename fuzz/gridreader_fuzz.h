// What the grid's reader drivers share: one input through one reader into a
// scratch grid, with the boxes the readers raise answered by the scripted
// services (a fresh one per input, so nothing grows between inputs). A
// damaged input must end in the reader's own error, nothing else.
#pragma once

#include "core/ui/services.h"
#include "fuzz/fuzz_support.h"
#include "grid/gridworkbook.h"

#include <functional>

namespace qvfuzz {

inline int readGridInput(const std::function<void()>& read) {
    ensureApplication();
    qv::ScopedScriptedServices fake;
    try {
        read();
    } catch (const EGridError&) {
    }
    return 0;
}

// The used range of a sheet read as the import reads it, within bounds.
inline void walkSheet(const qv::WorkbookSheet* sheet) {
    if (!sheet) return;
    for (int r = 0; r < std::min(sheet->rowCount(), 1000); ++r)
        for (int c = 0; c < std::min(sheet->columnCount(), 100); ++c) sheet->text(r, c);
}

} // namespace qvfuzz
