// The bare record stream our own Excel export writes, and the choice of
// reader by the first bytes.
#include "fuzz/gridreader_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return qvfuzz::readGridInput([&] {
        const QByteArray bytes = qvfuzz::bytes(data, size);
        qvfuzz::walkSheet(qv::readBareStream(bytes).get());
        ReadBytesIntoScratchGrid(TGridReader::Workbook, bytes);
    });
}
