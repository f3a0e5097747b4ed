// An initial-data file, read as each kind of file the console imports.
#include "core/files/initdata.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString path = qvfuzz::writeInput(QStringLiteral("input.txt"), qvfuzz::bytes(data, size));
    for (const qv::InitDataKindInfo& kind : qv::initDataKinds()) {
        try {
            qv::readInitDataFile(kind.kind, path);
        } catch (const qv::InitDataError&) {
            // The reader's own refusal.
        }
    }
    return 0;
}
