// The program's one order of texts, the order a Chinese reader expects a list
// in: Chinese characters by pinyin (tone, then stroke, break ties as the usual
// Chinese collation breaks them), digits before letters, Latin letters without
// regard to their case, the empty text first. It is the Chinese collation of
// ICU, so the record set's sort, the lists the program sorts itself and the
// databases' ORDER BY (through the collation named below) agree row for row.
#pragma once

#include <QString>
#include <QStringView>
#include <string>
#include <string_view>

struct sqlite3;

namespace qv {

// Three-way comparison of two texts: negative, zero or positive. Zero for
// texts the order does not tell apart ("abc" and "ABC"); a sort keeps such
// texts in the order it found them.
int compareText(QStringView a, QStringView b);
// The same for UTF-8 texts (a malformed sequence counts as U+FFFD).
int compareText(std::string_view a, std::string_view b);
inline bool textLess(QStringView a, QStringView b) {
    return compareText(a, b) < 0;
}
// Three-way comparison of bytes as unsigned numbers, a prefix first: how
// texts the collation finds equal are ordered (UTF-8 bytes, as PostgreSQL
// breaks such ties), and how the sort keys below compare.
inline int compareBytes(std::string_view a, std::string_view b) {
    const int r = a.compare(b); // char_traits<char> compares as unsigned char
    return (r > 0) - (r < 0);
}

// Sort keys: bytes that compare (as unsigned bytes, a prefix first) as
// compareText compares the texts. Keys of the two kinds below never meet in
// one comparison: a sort takes the short kind for all its texts or none.
//
// The key of any UTF-8 text, appended to `out`.
void appendTextKey(std::string_view utf8, std::string& out);
// One byte per character for a text of printable ASCII characters only;
// false, with nothing appended, for any other text.
bool appendAsciiTextKey(std::string_view utf8, std::string& out);

// ---- SQL ----------------------------------------------------------------
// The collation an SQL text names where it orders text ("ORDER BY name
// COLLATE qvtext ASC"). SQLite knows it on every connection the program
// opens; PostgreSQL's dialect turns it into the server's ICU collation of the
// same order, and places NULLs as SQLite does (first ascending, last
// descending) where a direction follows it. Tables never name it, so a tool
// that does not know it still reads and writes the file.
inline constexpr char kTextCollation[] = "qvtext";
// "<expr> COLLATE qvtext ASC" (or DESC): a text term of an ORDER BY.
QString textOrderTerm(const QString& expr, bool descending);
// Makes the collation known to a SQLite connection; the SQLite result code.
int registerTextCollation(sqlite3* db);

} // namespace qv
