#include "core/textorder.h"

#include <QtGlobal>
#include <algorithm>
#include <array>
#include <sqlite3.h>
#include <unicode/ucol.h>
#include <unicode/ustring.h>
#include <vector>

namespace qv {

namespace {

// ICU's Chinese collation at secondary strength: letter case (a tertiary
// difference) does not count, accents and every Chinese character do. Shared
// by every thread: ICU's collators may be used concurrently once set up.
class Collation {
public:
    Collation() {
        UErrorCode e = U_ZERO_ERROR;
        coll_ = ucol_open("zh", &e);
        if (U_FAILURE(e) || !coll_) qFatal("ICU: no Chinese collation (%s)", u_errorName(e));
        ucol_setStrength(coll_, UCOL_SECONDARY);
        rankAscii();
    }
    ~Collation() { ucol_close(coll_); }
    Collation(const Collation&) = delete;
    Collation& operator=(const Collation&) = delete;

    const UCollator* get() const { return coll_; }
    unsigned char rank(unsigned char c) const { return ranks_[c]; }

private:
    // Every printable ASCII character weighs one unit of the collation's
    // first level and nothing on the second beyond the common weight, and
    // none joins its neighbours: two such texts then compare as the
    // sequences of their characters' ranks. Equal ranks for letters that
    // differ only in case.
    void rankAscii() {
        std::vector<UChar> chars;
        for (UChar c = 0x20; c < 0x7F; ++c)
            chars.push_back(c);
        std::stable_sort(chars.begin(), chars.end(),
                         [this](UChar a, UChar b) { return ucol_strcoll(coll_, &a, 1, &b, 1) == UCOL_LESS; });
        unsigned char rank = 0;
        for (std::size_t i = 0; i < chars.size(); ++i) {
            if (i == 0 || ucol_strcoll(coll_, &chars[i - 1], 1, &chars[i], 1) != UCOL_EQUAL) ++rank;
            ranks_[chars[i]] = rank;
        }
    }

    UCollator* coll_ = nullptr;
    std::array<unsigned char, 256> ranks_{}; // 0: not a character of the short keys
};

const Collation& collation() {
    static const Collation c;
    return c;
}

int sign(UCollationResult r) {
    return r == UCOL_LESS ? -1 : (r == UCOL_GREATER ? 1 : 0);
}

int32_t length(std::size_t n) {
    return int32_t(std::min<std::size_t>(n, INT32_MAX));
}

int sqliteCollate(void*, int na, const void* a, int nb, const void* b) {
    return compareText(std::string_view(static_cast<const char*>(a), std::size_t(na)),
                       std::string_view(static_cast<const char*>(b), std::size_t(nb)));
}

} // namespace

int compareText(QStringView a, QStringView b) {
    return sign(ucol_strcoll(collation().get(), reinterpret_cast<const UChar*>(a.utf16()), length(a.size()),
                             reinterpret_cast<const UChar*>(b.utf16()), length(b.size())));
}

int compareText(std::string_view a, std::string_view b) {
    UErrorCode e = U_ZERO_ERROR;
    const UCollationResult r =
        ucol_strcollUTF8(collation().get(), a.data(), length(a.size()), b.data(), length(b.size()), &e);
    if (U_FAILURE(e)) return a < b ? -1 : (b < a ? 1 : 0);
    return sign(r);
}

void appendTextKey(std::string_view utf8, std::string& out) {
    const Collation& c = collation();
    UChar stack[256];
    std::vector<UChar> heap;
    UChar* text = stack;
    int32_t n = 0;
    UErrorCode e = U_ZERO_ERROR;
    u_strFromUTF8WithSub(text, 256, &n, utf8.data(), length(utf8.size()), 0xFFFD, nullptr, &e);
    if (e == U_BUFFER_OVERFLOW_ERROR) {
        heap.resize(std::size_t(n));
        text = heap.data();
        e = U_ZERO_ERROR;
        u_strFromUTF8WithSub(text, n, &n, utf8.data(), length(utf8.size()), 0xFFFD, nullptr, &e);
    }
    if (U_FAILURE(e)) n = 0;
    const std::size_t at = out.size();
    int32_t room = 4 * n + 8;
    out.resize(at + std::size_t(room));
    int32_t size = ucol_getSortKey(c.get(), text, n, reinterpret_cast<uint8_t*>(out.data() + at), room);
    if (size > room) {
        room = size;
        out.resize(at + std::size_t(room));
        size = ucol_getSortKey(c.get(), text, n, reinterpret_cast<uint8_t*>(out.data() + at), room);
    }
    // The key ends in a zero byte, which the comparison of keys as byte
    // strings (a prefix first) does not need.
    out.resize(at + std::size_t(std::max(size - 1, 0)));
}

bool appendAsciiTextKey(std::string_view utf8, std::string& out) {
    const Collation& c = collation();
    const std::size_t at = out.size();
    out.append(utf8);
    for (std::size_t i = at; i < out.size(); ++i) {
        const unsigned char r = c.rank(static_cast<unsigned char>(out[i]));
        if (r == 0) {
            out.resize(at);
            return false;
        }
        out[i] = char(r);
    }
    return true;
}

QString textOrderTerm(const QString& expr, bool descending) {
    return expr + QStringLiteral(" COLLATE ") + QLatin1String(kTextCollation) +
           (descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
}

int registerTextCollation(sqlite3* db) {
    collation(); // set up before any statement needs it
    return sqlite3_create_collation_v2(db, kTextCollation, SQLITE_UTF8, nullptr, sqliteCollate, nullptr);
}

} // namespace qv
