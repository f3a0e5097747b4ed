/*
 * Rewrites the ToUnicode maps inside a PDF written by Qt so that a code naming a CJK radical names
 * the ideograph drawn with the same glyph instead. MendPdfTextLayer reads the file's single
 * cross-reference table and works out each object's byte extent from the sorted offsets. For each
 * font dictionary that has a /ToUnicode reference and a /BaseFont, it takes the plain map stream
 * and asks radicalsOf for that font's radical-to-ideograph table; radicalsOf resolves the font
 * through fontconfig and QRawFont and caches one table per PostScript name under a mutex. mendCMap
 * parses the map with CMapReader and writes its body again as bfchar blocks. Changed objects get a
 * new /Length, every object is laid out again, and a new table and startxref follow.
 */
#include "report/pdftextlayer.h"

#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QHash>
#include <QMutex>
#include <QRawFont>
#include <QRegularExpression>
#include <QSaveFile>

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace qv {

namespace {

// Covers the CJK Radicals Supplement and Kangxi Radicals blocks, U+2E80 to U+2FDF. These are the
// code points the radical map is keyed on.
bool isRadical(char32_t u) {
    return u >= 0x2E80 && u <= 0x2FDF;
}

// The CJK Compatibility Ideographs block. These are excluded as candidates, so a radical is never
// named by a compatibility form.
bool isCompatibility(char32_t u) {
    return u >= 0xF900 && u <= 0xFAFF;
}

// ---- fonts ------------------------------------------------------------------------------------

// The PostScript name (name ID 6) of a font's naming table.
QByteArray postscriptName(const QRawFont& font) {
    const QByteArray t = font.fontTable("name");
    // Reads a big-endian 16-bit value, or gives -1 past the end. A missing or truncated table
    // therefore gives a count of -1, and the loop does nothing.
    auto u16 = [&](qsizetype at) { return at + 2 <= t.size() ? (uchar(t[at]) << 8) | uchar(t[at + 1]) : -1; };
    const int count = u16(2), strings = u16(4);
    for (int i = 0; i < count; ++i) {
        // Name records start at byte 6 and are 12 bytes each: platform, encoding, language, name
        // ID, length and offset. The string offset at byte 4 is added to each record's offset.
        const qsizetype r = 6 + qsizetype(i) * 12;
        const int platform = u16(r), nameId = u16(r + 6), length = u16(r + 8), offset = u16(r + 10);
        if (nameId != 6 || length < 0 || strings + offset + length > t.size()) continue;
        const QByteArray raw = t.mid(strings + offset, length);
        // Platform 1 stores the name as 8-bit bytes, which are returned as they are. The first
        // record with name ID 6 that fits inside the table decides the result.
        if (platform == 1) return raw;
        // Platforms 3 and 0 store UTF-16BE. Keeping every odd-indexed byte keeps each unit's low
        // byte, so the units 0x0041 0x0072 become "Ar".
        if (platform == 3 || platform == 0) {
            QByteArray ascii;
            for (qsizetype k = 1; k < raw.size(); k += 2) ascii += raw[k];
            return ascii;
        }
    }
    return {};
}

// The font of a PostScript name as Qt draws with it: fontconfig names its
// family and style; the font Qt then picks must carry the same name.
std::optional<QRawFont> fontOf(const QByteArray& name) {
    // Asks fontconfig for the installed fonts with exactly this PostScript name, listing only
    // their family and style. The first listed font is used.
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_POSTSCRIPT_NAME, reinterpret_cast<const FcChar8*>(name.constData()));
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_STYLE, nullptr);
    FcFontSet* set = FcFontList(nullptr, pattern, objects);
    QString family, style;
    if (set && set->nfont > 0) {
        FcChar8* text = nullptr;
        if (FcPatternGetString(set->fonts[0], FC_FAMILY, 0, &text) == FcResultMatch)
            family = QString::fromUtf8(reinterpret_cast<const char*>(text));
        if (FcPatternGetString(set->fonts[0], FC_STYLE, 0, &text) == FcResultMatch)
            style = QString::fromUtf8(reinterpret_cast<const char*>(text));
    }
    // The set, the object set and the pattern are released before any return below, so no path
    // leaks them.
    if (set) FcFontSetDestroy(set);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    if (family.isEmpty()) return std::nullopt;
    QFont font(family);
    if (!style.isEmpty()) font.setStyleName(style);
    QRawFont raw = QRawFont::fromFont(font);
    // Qt may match the family and style to another face. Comparing the PostScript name of the font
    // Qt actually resolves rejects such a substitute, so the glyph indexes used below are those of
    // the font named in the PDF.
    if (!raw.isValid() || postscriptName(raw) != name) return std::nullopt;
    return raw;
}

// For each CJK radical of the font, the ideograph it draws with the same
// glyph (none where no single one does).
using RadicalMap = QHash<char16_t, char16_t>;

// Each name's table is built once and kept for the life of the process, guarded by one mutex
// because the cache is static. Callers receive a shared pointer to a const map, so they can keep
// using it after the lock is released.
std::shared_ptr<const RadicalMap> radicalsOf(const QByteArray& name) {
    static QMutex mutex;
    static QHash<QByteArray, std::shared_ptr<const RadicalMap>> cache;
    const QMutexLocker lock(&mutex);
    if (const auto it = cache.constFind(name); it != cache.constEnd()) return *it;
    auto map = std::make_shared<RadicalMap>();
    if (const std::optional<QRawFont> font = fontOf(name)) {
        // Holds one entry per BMP code point, with the index equal to the code point. Surrogates
        // become null characters, because a lone surrogate cannot be mapped by itself.
        std::vector<QChar> chars(0x10000);
        for (char32_t u = 0; u < 0x10000; ++u)
            chars[u] = QChar::isSurrogate(u) ? QChar() : QChar(char16_t(u));
        std::vector<quint32> glyphs(0x10000);
        int n = int(glyphs.size());
        // Maps all 65536 characters in one call. A glyph index of 0 means the font has no glyph
        // for that character.
        if (font->glyphIndexesForChars(chars.data(), n, glyphs.data(), &n)) {
            // Per glyph, the ideographs drawn with it (a second one makes it ambiguous).
            QHash<quint32, char16_t> ideograph;
            QHash<quint32, bool> ambiguous;
            for (char32_t u = 1; u < 0x10000; ++u) {
                if (!glyphs[u] || QChar::isSurrogate(u) || isRadical(u) || isCompatibility(u)) continue;
                // Only Han letters outside the radical and compatibility blocks can be the
                // ideograph a radical stands for.
                if (!QChar::isLetter(u) || QChar::script(u) != QChar::Script_Han) continue;
                // When a second ideograph shares a glyph, the glyph is marked ambiguous. The first
                // ideograph stays in the ideograph table, but the ambiguous mark keeps the glyph
                // out of the radical map.
                if (ideograph.contains(glyphs[u])) ambiguous.insert(glyphs[u], true);
                else ideograph.insert(glyphs[u], char16_t(u));
            }
            for (char32_t u = 0x2E80; u <= 0x2FDF; ++u) {
                const quint32 g = glyphs[u];
                // For example, if U+2F00 and U+4E00 both map to glyph g, and no other Han letter
                // does, the map gains the entry 2F00 → 4E00.
                if (g && ideograph.contains(g) && !ambiguous.contains(g)) map->insert(char16_t(u), ideograph.value(g));
            }
        }
    }
    // An empty table is cached as well. A font that is not installed, or one with no shared
    // glyphs, is therefore looked up only once.
    cache.insert(name, map);
    return map;
}

// ---- the ToUnicode map ------------------------------------------------------------------------

// A CMap of bfchar and bfrange entries, read into code → text.
struct CMap {
    // An ordered map, so writeCodes emits codes in ascending order. A code that appears twice
    // keeps the text read last.
    std::map<quint32, QString> codes;
    qsizetype bodyBegin = -1; // the first "n beginbf…" line
    qsizetype bodyEnd = -1;   // after the last "endbf…"
};

class CMapReader {
public:
    explicit CMapReader(const QByteArray& text) : s_(text) {}

    // Scans the map token by token. Any <…> outside a block is skipped whole. The position of the
    // last number read is remembered, so that in "2 beginbfchar" the body starts at the "2".
    std::optional<CMap> read() {
        CMap out;
        qsizetype lineOfCount = -1;
        while (skipBlanks()) {
            const qsizetype at = p_;
            if (s_[p_] == '<') {
                if (!hex()) return std::nullopt;
                continue;
            }
            const QByteArray w = word();
            // A byte that starts no word and no hex string, such as '/' or '[', is stepped over on
            // its own.
            if (w.isEmpty()) {
                ++p_;
                continue;
            }
            bool isNumber = false;
            w.toInt(&isNumber);
            if (isNumber) lineOfCount = at;
            if (w == "beginbfchar" || w == "beginbfrange") {
                if (out.bodyBegin < 0) out.bodyBegin = lineOfCount >= 0 ? lineOfCount : at;
                if (!(w == "beginbfchar" ? chars(out) : ranges(out))) return std::nullopt;
                // Advanced after every block. Everything from the first block to the end of the
                // last block is replaced, including anything that lies between blocks.
                out.bodyEnd = p_;
            }
        }
        // A map with no bfchar or bfrange block is reported as unreadable, so it is left
        // untouched.
        if (out.bodyBegin < 0) return std::nullopt;
        return out;
    }

private:
    bool skipBlanks() {
        while (p_ < s_.size() && QChar::isSpace(uchar(s_[p_]))) ++p_;
        return p_ < s_.size();
    }
    QByteArray word() {
        const qsizetype b = p_;
        while (p_ < s_.size() && (std::isalnum(uchar(s_[p_])) || s_[p_] == '_')) ++p_;
        return s_.mid(b, p_ - b);
    }
    // A hex string <…>; its digits.
    std::optional<QByteArray> hex() {
        const qsizetype close = s_.indexOf('>', p_);
        if (close < 0) return std::nullopt;
        // Whitespace inside a hex string is allowed and removed, so "<4E 00>" gives the digits
        // "4E00".
        QByteArray digits = s_.mid(p_ + 1, close - p_ - 1).simplified().replace(' ', "");
        p_ = close + 1;
        return digits;
    }
    std::optional<quint32> code() {
        if (!skipBlanks() || s_[p_] != '<') return std::nullopt;
        const auto d = hex();
        bool ok = false;
        // Empty or non-hex digits make toUInt fail, so the code is rejected.
        const quint32 v = d ? d->toUInt(&ok, 16) : 0;
        return ok ? std::optional<quint32>(v) : std::nullopt;
    }
    // UTF-16BE in hex.
    std::optional<QString> text() {
        if (!skipBlanks() || s_[p_] != '<') return std::nullopt;
        const auto d = hex();
        // Each group of four digits is one UTF-16 unit, so a surrogate pair arrives as two units.
        // A digit count that is not a multiple of four is rejected.
        if (!d || d->size() % 4 != 0) return std::nullopt;
        QString t;
        for (qsizetype i = 0; i < d->size(); i += 4) {
            bool ok = false;
            t += QChar(char16_t(d->mid(i, 4).toUInt(&ok, 16)));
            if (!ok) return std::nullopt;
        }
        return t;
    }
    // Puts the position back when the end word is not there, so the next entry is read from its
    // first byte.
    bool keyword(const char* end) {
        const qsizetype at = p_;
        if (skipBlanks() && word() == end) return true;
        p_ = at;
        return false;
    }
    bool chars(CMap& out) {
        while (!keyword("endbfchar")) {
            const auto c = code();
            const auto t = text();
            if (!c || !t) return false;
            out.codes[*c] = *t;
        }
        return true;
    }
    // Accepts two forms. The array form gives one text per code. The other form adds one to the
    // text's last unit for each code: <0010> <0012> <2F00> maps 0x10, 0x11 and 0x12 to U+2F00,
    // U+2F01 and U+2F02. An empty text is rejected because it has no last unit to increment.
    bool ranges(CMap& out) {
        while (!keyword("endbfrange")) {
            const auto lo = code(), hi = code();
            if (!lo || !hi || *hi < *lo || !skipBlanks()) return false;
            if (s_[p_] == '[') {
                ++p_;
                for (quint32 c = *lo; c <= *hi; ++c) {
                    const auto t = text();
                    if (!t) return false;
                    out.codes[c] = *t;
                }
                if (!skipBlanks() || s_[p_] != ']') return false;
                ++p_;
            } else {
                auto t = text();
                if (!t || t->isEmpty()) return false;
                for (quint32 c = *lo; c <= *hi; ++c) {
                    out.codes[c] = *t;
                    (*t)[t->size() - 1] = QChar(char16_t((*t)[t->size() - 1].unicode() + 1));
                }
            }
        }
        return true;
    }

    // Holds a reference to the caller's text, so the reader must not outlive it.
    const QByteArray& s_;
    qsizetype p_ = 0;
};

QByteArray hex4(quint32 v) {
    // Writes uppercase hex padded to at least four digits, so 0x2F becomes "002F". Values above
    // 0xFFFF keep all their digits.
    return QByteArray::number(v, 16).toUpper().rightJustified(4, '0');
}

// The map's entries as bfchar blocks of at most 100 (the most a block may hold).
QByteArray writeCodes(const std::map<quint32, QString>& codes) {
    QByteArray out;
    auto it = codes.begin();
    while (it != codes.end()) {
        // Splits the entries into blocks of at most 100; 250 entries give blocks of 100, 100 and
        // 50. Ranges that were read are written back as single entries.
        const std::size_t n = std::min<std::size_t>(100, std::size_t(std::distance(it, codes.end())));
        out += QByteArray::number(qulonglong(n)) + " beginbfchar\n";
        for (std::size_t i = 0; i < n; ++i, ++it) {
            out += '<' + hex4(it->first) + "> <";
            for (QChar c : it->second) out += hex4(c.unicode());
            out += ">\n";
        }
        out += "endbfchar\n";
    }
    return out;
}

// The map with its radicals named by their ideographs; nothing when no code changes.
std::optional<QByteArray> mendCMap(const QByteArray& stream, const RadicalMap& radicals) {
    std::optional<CMap> cmap = CMapReader(stream).read();
    if (!cmap) return std::nullopt;
    bool changed = false;
    for (auto& [code, text] : cmap->codes) {
        // Only one-unit texts are checked, because every radical is a single BMP character.
        if (text.size() != 1) continue;
        const auto it = radicals.constFind(text.at(0).unicode());
        if (it == radicals.constEnd()) continue;
        text = QChar(*it);
        changed = true;
    }
    if (!changed) return std::nullopt;
    // The bytes before the first block and after the last one are kept byte for byte. Only the
    // body between them is rewritten.
    return stream.left(cmap->bodyBegin) + writeCodes(cmap->codes) + stream.mid(cmap->bodyEnd);
}

// ---- the file ---------------------------------------------------------------------------------

struct XrefEntry {
    // For an 'f' entry this field holds whatever the table had there; it is written back
    // unchanged.
    qint64 offset = 0;
    int generation = 0;
    char type = 'f';
};

struct Xref {
    // The offset of the "xref" keyword. Every in-use object must start before it.
    qsizetype position = -1;
    std::vector<XrefEntry> entries;
    // Reused verbatim after the new table. Its /Size still fits, because the number of entries
    // does not change.
    QByteArray trailer; // "trailer" up to "startxref"
};

// Reads forward from a position and never fails past the end. A number comes back empty, a literal
// gives false, and a letter gives '\0'.
class Scanner {
public:
    Scanner(const QByteArray& s, qsizetype p) : s_(s), p_(p) {}
    qsizetype pos() const { return p_; }
    void blanks() {
        while (p_ < s_.size() && QChar::isSpace(uchar(s_[p_]))) ++p_;
    }
    std::optional<qint64> number() {
        blanks();
        // Reads digits only, with no sign. No digits at all makes toLongLong fail.
        const qsizetype b = p_;
        while (p_ < s_.size() && std::isdigit(uchar(s_[p_]))) ++p_;
        bool ok = false;
        const qint64 v = s_.mid(b, p_ - b).toLongLong(&ok);
        return ok ? std::optional<qint64>(v) : std::nullopt;
    }
    bool literal(const char* text) {
        blanks();
        const QByteArray t(text);
        if (s_.mid(p_, t.size()) != t) return false;
        p_ += t.size();
        return true;
    }
    char letter() {
        blanks();
        return p_ < s_.size() ? s_[p_++] : '\0';
    }

private:
    const QByteArray& s_;
    qsizetype p_;
};

// The one cross-reference table a PDF of Qt's has; false for anything else
// (several sections, an update, a cross-reference stream).
bool readXref(const QByteArray& pdf, Xref& x) {
    // Takes the last startxref, the one that ends the file; 9 is the length of the keyword.
    const qsizetype start = pdf.lastIndexOf("startxref");
    if (start < 0) return false;
    Scanner at(pdf, start + 9);
    const auto position = at.number();
    if (!position || *position < 0 || *position >= start) return false;
    x.position = qsizetype(*position);
    Scanner s(pdf, x.position);
    if (!s.literal("xref")) return false;
    const auto first = s.number(), count = s.number();
    // Accepts only one subsection that starts at object 0, so each entry's index is its object
    // number. The cap bounds the loop on a corrupt count.
    if (!first || *first != 0 || !count || *count <= 0 || *count > 10000000) return false;
    for (qint64 i = 0; i < *count; ++i) {
        XrefEntry e;
        const auto offset = s.number(), generation = s.number();
        e.type = s.letter();
        if (!offset || !generation || (e.type != 'n' && e.type != 'f')) return false;
        e.offset = *offset;
        e.generation = int(*generation);
        // In-use objects must lie after the header and before the table, which keeps the extents
        // computed later inside the body.
        if (e.type == 'n' && (e.offset <= 0 || e.offset >= x.position)) return false;
        x.entries.push_back(e);
    }
    s.blanks();
    if (!pdf.mid(s.pos()).startsWith("trailer")) return false;
    x.trailer = pdf.mid(s.pos(), start - s.pos());
    // A /Prev key marks an incremental update, which has more than one table, so the file is
    // refused.
    return !x.trailer.contains("/Prev");
}

// The object's stream data: its first byte and length; none for a stream
// that is filtered or whose length is not written in its dictionary.
std::optional<std::pair<qsizetype, qsizetype>> streamOf(const QByteArray& pdf, qsizetype begin, qsizetype end,
                                                        qsizetype* lengthAt, qsizetype* lengthSize) {
    // The first "stream" after the object's start must lie inside the object; otherwise the object
    // has no stream.
    const qsizetype keyword = pdf.indexOf("stream", begin);
    if (keyword < 0 || keyword >= end) return std::nullopt;
    const QByteArray dict = pdf.mid(begin, keyword - begin);
    // A filtered stream, such as a compressed one, cannot be read as map text, so it is skipped.
    if (dict.contains("/Filter")) return std::nullopt;
    static const QRegularExpression lengthRe(QStringLiteral("/Length\\s+(\\d+)(\\s+\\d+\\s+R)?"));
    const QRegularExpressionMatch m = lengthRe.match(QString::fromLatin1(dict));
    // A length given as an indirect reference ("/Length 12 0 R") lives in another object and could
    // not be updated in place, so it is refused.
    if (!m.hasMatch() || m.capturedLength(2) > 0) return std::nullopt;
    qsizetype data = keyword + 6;
    // The data starts after a CRLF or an LF following the keyword. Anything else is refused.
    if (pdf.mid(data, 2) == "\r\n") data += 2;
    else if (data < pdf.size() && pdf[data] == '\n') data += 1;
    else return std::nullopt;
    const qsizetype length = m.captured(1).toLongLong();
    // The stated length must end inside the object, with "endstream" after it.
    if (data + length > end || pdf.indexOf("endstream", data + length) < 0) return std::nullopt;
    *lengthAt = begin + m.capturedStart(1);
    *lengthSize = m.capturedLength(1);
    return std::make_pair(data, length);
}

} // namespace

bool MendPdfTextLayer(QByteArray& pdf) {
    // Fonts are looked at through Qt's font machinery, which needs the GUI application.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
    Xref x;
    if (!readXref(pdf, x)) return false;

    // Each object's extent: from its offset to the next object's (or the table).
    std::vector<int> byOffset;
    // Only in-use entries get extents; free entries keep their table fields as they are.
    for (int i = 0; i < int(x.entries.size()); ++i)
        if (x.entries[std::size_t(i)].type == 'n') byOffset.push_back(i);
    std::sort(byOffset.begin(), byOffset.end(),
              [&](int a, int b) { return x.entries[std::size_t(a)].offset < x.entries[std::size_t(b)].offset; });
    QHash<int, std::pair<qsizetype, qsizetype>> extent;
    for (std::size_t k = 0; k < byOffset.size(); ++k) {
        const qsizetype b = qsizetype(x.entries[std::size_t(byOffset[k])].offset);
        // Each object ends where the next one by offset begins, and the last ends at the table.
        // Objects at 15, 80 and 300 with the table at 900 give [15,80), [80,300) and [300,900).
        const qsizetype e = k + 1 < byOffset.size() ? qsizetype(x.entries[std::size_t(byOffset[k + 1])].offset)
                                                    : x.position;
        extent.insert(byOffset[k], {b, e});
    }

    // The Type0 fonts' maps, with the font each names.
    QHash<int, QByteArray> replaced;
    static const QRegularExpression toUnicodeRe(QStringLiteral("/ToUnicode\\s+(\\d+)\\s+0\\s+R"));
    // Drops a subset prefix of six capitals and a '+', such as "ABCDEF+", leaving the font's
    // PostScript name.
    static const QRegularExpression baseFontRe(QStringLiteral("/BaseFont\\s*/(?:[A-Z]{6}\\+)?([^\\s/<>\\[\\]()]+)"));
    for (const int font : byOffset) {
        const auto [b, e] = extent.value(font);
        // Only the first 4096 bytes are searched for the dictionary. An object that contains
        // "stream" is skipped, so stream data is never taken for a font dictionary.
        const QString dict = QString::fromLatin1(pdf.mid(b, std::min<qsizetype>(e - b, 4096)));
        const QRegularExpressionMatch tu = toUnicodeRe.match(dict);
        const QRegularExpressionMatch bf = baseFontRe.match(dict);
        if (!tu.hasMatch() || !bf.hasMatch() || dict.contains(QLatin1String("stream"))) continue;
        const int object = tu.captured(1).toInt();
        // A map shared by several fonts is mended once, with the table of the first font that
        // refers to it.
        if (!extent.contains(object) || replaced.contains(object)) continue;
        const auto [ob, oe] = extent.value(object);
        qsizetype lengthAt = 0, lengthSize = 0;
        const auto stream = streamOf(pdf, ob, oe, &lengthAt, &lengthSize);
        if (!stream) continue;
        const std::shared_ptr<const RadicalMap> radicals = radicalsOf(bf.captured(1).toLatin1());
        // An empty table means the font is not installed here, or that no radical shares a glyph
        // with exactly one ideograph. The map is then left alone.
        if (radicals->isEmpty()) continue;
        const auto mended = mendCMap(pdf.mid(stream->first, stream->second), *radicals);
        if (!mended) continue;
        // Rebuilds the object from these parts: the bytes up to the length number, the new length,
        // the bytes up to the data, the new data, and the rest, including "endstream". A length
        // with a different number of digits shifts later bytes, which the re-layout below absorbs.
        replaced.insert(object, pdf.mid(ob, lengthAt - ob) + QByteArray::number(mended->size()) +
                                    pdf.mid(lengthAt + lengthSize, stream->first - lengthAt - lengthSize) + *mended +
                                    pdf.mid(stream->first + stream->second, oe - stream->first - stream->second));
    }
    if (replaced.isEmpty()) return false;

    // The objects again in their order, the changed ones with their new
    // lengths, and a table of the new offsets.
    QByteArray out = pdf.left(byOffset.empty() ? x.position : extent.value(byOffset.front()).first);
    std::vector<qint64> offsets(x.entries.size(), 0);
    for (const int object : byOffset) {
        const auto [b, e] = extent.value(object);
        offsets[std::size_t(object)] = out.size();
        out += replaced.contains(object) ? replaced.value(object) : pdf.mid(b, e - b);
    }
    const qsizetype table = out.size();
    // Writes one subsection "0 N", matching what readXref accepted.
    out += "xref\n0 " + QByteArray::number(qulonglong(x.entries.size())) + '\n';
    for (std::size_t i = 0; i < x.entries.size(); ++i) {
        const XrefEntry& entry = x.entries[i];
        // Each entry is 20 bytes: a 10-digit offset, a 5-digit generation, the type, a space and a
        // newline.
        out += QByteArray::number(entry.type == 'n' ? offsets[i] : entry.offset).rightJustified(10, '0') + ' ' +
               QByteArray::number(entry.generation).rightJustified(5, '0') + ' ' + entry.type + " \n";
    }
    out += x.trailer + "startxref\n" + QByteArray::number(qlonglong(table)) + "\n%%EOF\n";
    pdf = std::move(out);
    return true;
}

bool MendPdfTextLayerFile(const QString& path) {
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) return false;
    QByteArray pdf = in.readAll();
    in.close();
    // A false result means nothing changed or the file could not be mended. The file is left
    // untouched, and this still counts as success.
    if (!MendPdfTextLayer(pdf)) return true;
    // QSaveFile writes to a temporary file and replaces the path only on commit, so a failed write
    // leaves the original file intact.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(pdf) != pdf.size()) return false;
    return out.commit();
}

} // namespace qv
