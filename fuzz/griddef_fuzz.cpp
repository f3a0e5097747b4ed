// A grid definition file: loaded, its query composed, and saved again.
#include "core/sql/dberror.h"
#include "fuzz/fuzz_support.h"
#include "grid/dbgridqvdata.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qvfuzz::ensureApplication();
    TDBGridQvData grid;
    // A refused definition is reported through the signal, never thrown.
    grid.LoadGridDefinition(qvfuzz::bytes(data, size));
    try {
        grid.SetBlurText(QStringLiteral("a\\'%"));
        grid.ComposeSql();
    } catch (const qv::DbError&) {
    }
    return 0;
}
