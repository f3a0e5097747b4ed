// A .xls compound document, read by libfreexl behind our own checks.
#include "fuzz/gridreader_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return qvfuzz::readGridInput([&] {
        const QString file = qvfuzz::writeInput(QStringLiteral("in.xls"), qvfuzz::bytes(data, size));
        qv::compoundClassIdAllowed(file);
        qvfuzz::walkSheet(qv::readXls(file).get());
    });
}
