// Names, keys and parameter texts are nearly always ASCII: these spare them
// Qt's Unicode tables, and leave anything beyond ASCII to those tables.
#pragma once

#include <QStringView>

namespace qv {

inline bool isAscii(QStringView text) {
    for (const QChar c : text)
        if (c.unicode() >= 0x80) return false;
    return true;
}

inline char16_t asciiLower(char16_t c) {
    return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
}

} // namespace qv
