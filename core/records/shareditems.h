// Telling two of Qt's implicitly shared values the same without comparing
// their items.
#pragma once

#include <QString>

namespace qv {

// Whether a and b are copies of one another that neither has written to
// since: a write to a shared list or text gives the written one items of its
// own, so copies that still share their items hold the same ones. (Raw data
// that neither owns shares nothing: see heldSame.)
template <class C> bool sharesItems(const C& a, const C& b) {
    return a.constData() == b.constData() && a.size() == b.size();
}

// sharesItems for a text that owns its characters: one held by the caller
// keeps them from being freed and given to another text, so the same place
// is the same text. A literal or raw data owns none and is never told so.
inline bool heldSame(const QString& held, const QString& given) {
    return given.data_ptr().d != nullptr && held.data_ptr().d == given.data_ptr().d &&
           sharesItems(held, given);
}

} // namespace qv
