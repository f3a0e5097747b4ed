#include "core/text/textorder.h"

#include <QtGlobal>
#include <algorithm>
#include <array>
#include <sqlite3.h>
#include <unicode/ucol.h>
#include <unicode/ustring.h>
#include <vector>

namespace qv {

namespace {

// ICU's Chinese collation as it stands (tertiary strength), the collation
// PostgreSQL's "zh-x-icu" is: letter case and width only break the ties of
// texts equal without them. Shared by every thread: ICU's collators may be
// used concurrently once set up.
class Collation {
public:
    Collation() {
        UErrorCode e = U_ZERO_ERROR;
        coll_ = ucol_open("zh", &e);
        if (U_FAILURE(e) || !coll_) qFatal("ICU: no Chinese collation (%s)", u_errorName(e));
        rankAscii();
    }
    ~Collation() { ucol_close(coll_); }
    Collation(const Collation&) = delete;
    Collation& operator=(const Collation&) = delete;

    const UCollator* get() const { return coll_; }
    unsigned char rank(unsigned char c) const { return ranks_[c]; }
    unsigned char caseRank(unsigned char c) const { return caseRanks_[c]; }

private:
    // Every printable ASCII character weighs one unit of the collation's
    // first level, the common weight on the second and one on the third, and
    // none joins its neighbours: two such texts then compare as the
    // sequences of their characters' ranks, then as those of their case
    // ranks. Equal ranks for letters that differ only in case, which their
    // case ranks tell apart.
    void rankAscii() {
        std::vector<UChar> chars;
        for (UChar c = 0x20; c < 0x7F; ++c)
            chars.push_back(c);
        std::stable_sort(chars.begin(), chars.end(),
                         [this](UChar a, UChar b) { return ucol_strcoll(coll_, &a, 1, &b, 1) == UCOL_LESS; });
        UErrorCode e = U_ZERO_ERROR;
        UCollator* primary = ucol_open("zh", &e);
        if (U_FAILURE(e) || !primary) qFatal("ICU: no Chinese collation (%s)", u_errorName(e));
        ucol_setStrength(primary, UCOL_SECONDARY);
        unsigned char rank = 0, caseRank = 0;
        for (std::size_t i = 0; i < chars.size(); ++i) {
            const bool sameLetter = i > 0 && ucol_strcoll(primary, &chars[i - 1], 1, &chars[i], 1) == UCOL_EQUAL;
            if (!sameLetter) {
                ++rank;
                caseRank = 0;
            }
            ranks_[chars[i]] = rank;
            caseRanks_[chars[i]] = ++caseRank;
        }
        ucol_close(primary);
    }

    UCollator* coll_ = nullptr;
    std::array<unsigned char, 256> ranks_{};     // 0: not a character of the short keys
    std::array<unsigned char, 256> caseRanks_{}; // from 1 among the characters of one rank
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
    const int r = sign(ucol_strcoll(collation().get(), reinterpret_cast<const UChar*>(a.utf16()),
                                    length(a.size()), reinterpret_cast<const UChar*>(b.utf16()), length(b.size())));
    if (r != 0 || a == b) return r;
    // Texts the collation finds equal (different only in what it ignores)
    // go by their bytes: no two different texts are equal in the order.
    return compareBytes(a.toUtf8().toStdString(), b.toUtf8().toStdString());
}

int compareText(std::string_view a, std::string_view b) {
    UErrorCode e = U_ZERO_ERROR;
    const UCollationResult r =
        ucol_strcollUTF8(collation().get(), a.data(), length(a.size()), b.data(), length(b.size()), &e);
    if (U_FAILURE(e) || r == UCOL_EQUAL) return compareBytes(a, b);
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
    // The key ends in a zero byte, the only one in it: the text's own bytes
    // after it break the ties of the collation, as compareText does.
    out.resize(at + std::size_t(std::max(size, 1)));
    out[out.size() - 1] = '\0';
    out.append(utf8);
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
    // The case ranks after a zero byte, below every rank: a text of other
    // letters is decided before it, one of the same letters by their case.
    out += '\0';
    for (const char ch : utf8)
        out += char(c.caseRank(static_cast<unsigned char>(ch)));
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
