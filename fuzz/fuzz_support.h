// What every fuzz driver shares: the application object the readers expect,
// and the input as the readers take it.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

namespace qvfuzz {

// Creates the application object once (offscreen), for readers that use Qt's
// text, XML or widget classes.
void ensureApplication();

inline QByteArray bytes(const std::uint8_t* data, std::size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// The input as a file of a name the reader accepts, in a temporary folder of
// the run; returns its path.
QString writeInput(const QString& name, const QByteArray& data);

} // namespace qvfuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
