// A .xlsx package: the zip directory and the sheet's XML.
#include "fuzz/gridreader_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return qvfuzz::readGridInput([&] {
        const QString file = qvfuzz::writeInput(QStringLiteral("in.xlsx"), qvfuzz::bytes(data, size));
        qvfuzz::walkSheet(qv::readXlsx(file).get());
    });
}
