// The clipboard's interchange format "VCLDBIF" into a grid.
#include "fuzz/gridreader_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return qvfuzz::readGridInput([&] { ReadBytesIntoScratchGrid(TGridReader::VclDbIf, qvfuzz::bytes(data, size)); });
}
