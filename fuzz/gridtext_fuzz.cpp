// Tab-separated text (files and pasted text) into a grid.
#include "fuzz/gridreader_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return qvfuzz::readGridInput([&] { ReadBytesIntoScratchGrid(TGridReader::Text, qvfuzz::bytes(data, size)); });
}
