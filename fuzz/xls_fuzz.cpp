// A .xls compound document and its workbook stream, read by our own reader.
#include "fuzz/gridreader_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return qvfuzz::readGridInput([&] {
        const QString file = qvfuzz::writeInput(QStringLiteral("in.xls"), qvfuzz::bytes(data, size));
        qv::compoundClassIdAllowed(file);
        qvfuzz::walkSheet(qv::readXls(file).get());
    });
}
