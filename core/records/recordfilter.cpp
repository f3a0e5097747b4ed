/*
 * Parses filter text such as "[Name] LIKE '%ab%' AND Qty > 3" into a FilterNode tree, compiles
 * that tree against one RecordData into a FilterProgram of flat nodes, and picks out the rows that
 * pass. FilterParser tokenizes and descends recursively; compile() first factors a condition
 * shared by every OR term, then build() gives each comparison a CellTest. A CellTest holds the
 * compared value in the same form as the column's cells (int64, double, exact and case-folded
 * bytes, or LIKE parts), so each cell test is a direct comparison. select() drops comparisons that
 * can pass no row, then walks the tree row by row or runs each comparison over a whole column's
 * bit set of rows. narrows() checks, node by node, whether every row one program passes also
 * passes a wider one.
 */
#include "core/records/recordfilter.h"

#include <QLocale>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qv {

// ---- Tokens ------------------------------------------------------------------

namespace {

// One lexical unit. text holds the name, literal or operator as it will be used or reported, op is
// meaningful only for Op and Like tokens, and an End token's pos is the text's length.
struct Token {
    enum Type { End, LParen, RParen, Name, String, Number, Date, Op, And, Or, Like };
    Type type = End;
    QString text;
    CompareOp op = CompareOp::Eq;
    int pos = 0; // 0-based offset in the text
};

// Any character above ASCII starts a name, so names in other scripts need no brackets; digits may
// follow but not lead, which keeps numbers apart.
bool isNameStart(QChar c) {
    return c.isLetter() || c == QLatin1Char('_') || c.unicode() > 0x7f;
}
bool isNameChar(QChar c) {
    return isNameStart(c) || c.isDigit();
}

// Limits far above any filter a window writes or a user types. The parser
// descends once per bracket, and every comparison deepens the tree that the
// compiled filter walks, so text past them is refused, not a crash.
constexpr int kMaxBracketNesting = 1000;
constexpr int kMaxComparisons = 5000;

// Builds an And or Or node that takes ownership of both sides.
std::unique_ptr<FilterNode> joined(FilterNode::Kind kind, std::unique_ptr<FilterNode> left,
                                   std::unique_ptr<FilterNode> right) {
    auto n = std::make_unique<FilterNode>();
    n->kind = kind;
    n->left = std::move(left);
    n->right = std::move(right);
    return n;
}

// Recursive descent with one token of lookahead in tok_: or := and {OR and}, and := primary {AND
// primary}, primary := '(' or ')' | name op literal. AND binds tighter than OR. The parser keeps a
// reference to the text, so the text must outlive it.
class FilterParser {
public:
    // Reading the first token here keeps tok_ always the next unconsumed token, which every parse
    // step relies on.
    explicit FilterParser(const QString& text) : text_(text) { advance(); }

    // Empty or all-blank text yields no tree (no filter) rather than an error. Any token left
    // after the top expression is refused, a stray ')' with its own message.
    std::unique_ptr<FilterNode> parseAll() {
        if (tok_.type == Token::End) return nullptr;
        auto e = parseOr();
        if (tok_.type == Token::RParen) fail(QStringLiteral("unexpected ')'"), tok_.pos);
        if (tok_.type != Token::End) fail(QStringLiteral("unexpected '%1'").arg(tok_.text), tok_.pos);
        return e;
    }

private:
    // Positions are reported 1-based: an error at offset 0 says "position 1".
    [[noreturn]] void fail(const QString& what, int pos) const {
        throw RecordSetError(
            QStringLiteral("Invalid filter \"%1\": %2 at position %3").arg(text_, what).arg(pos + 1));
    }

    void advance() { tok_ = next(); }

    // Skips blanks, then reads one token from i_ and leaves i_ just past it; every branch that
    // does not return calls fail(), which throws.
    Token next() {
        const QString& t = text_;
        while (i_ < t.size() && t[i_].isSpace())
            ++i_;
        Token k;
        k.pos = int(i_);
        if (i_ >= t.size()) return k;
        const QChar c = t[i_];
        if (c == QLatin1Char('(')) {
            ++i_;
            k.type = Token::LParen;
            k.text = c;
            return k;
        }
        if (c == QLatin1Char(')')) {
            ++i_;
            k.type = Token::RParen;
            k.text = c;
            return k;
        }
        // Two-character operators are checked before their one-character prefixes: "a<>1" sees '<'
        // then '>' and gives Ne with i_ advanced by 2, while "a<1" gives Lt. "==" becomes two Eq
        // tokens, the second of which the parser then rejects as a value.
        if (c == QLatin1Char('=') || c == QLatin1Char('<') || c == QLatin1Char('>')) {
            k.type = Token::Op;
            const QChar d = i_ + 1 < t.size() ? t[i_ + 1] : QChar();
            if (c == QLatin1Char('<') && d == QLatin1Char('>'))
                k.op = CompareOp::Ne, i_ += 2;
            else if (c == QLatin1Char('<') && d == QLatin1Char('='))
                k.op = CompareOp::Le, i_ += 2;
            else if (c == QLatin1Char('>') && d == QLatin1Char('='))
                k.op = CompareOp::Ge, i_ += 2;
            else if (c == QLatin1Char('<'))
                k.op = CompareOp::Lt, ++i_;
            else if (c == QLatin1Char('>'))
                k.op = CompareOp::Gt, ++i_;
            else
                k.op = CompareOp::Eq, ++i_;
            // The operator as typed, kept for the "expected a value after" message.
            k.text = t.mid(k.pos, i_ - k.pos);
            return k;
        }
        // Either quote may open a literal and only the same quote closes it, so 'say "hi"' needs
        // no doubling; 'it''s' reads as it's.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // Quoted text; the quote doubled inside stands for itself.
            ++i_;
            while (true) {
                if (i_ >= t.size()) fail(QStringLiteral("unterminated text literal"), k.pos);
                if (t[i_] == c) {
                    if (i_ + 1 < t.size() && t[i_ + 1] == c) {
                        k.text += c;
                        i_ += 2;
                        continue;
                    }
                    ++i_;
                    break;
                }
                k.text += t[i_++];
            }
            k.type = Token::String;
            return k;
        }
        // The date is only validated here; build() parses the trimmed text again when it turns it
        // into a value.
        if (c == QLatin1Char('#')) {
            const qsizetype end = t.indexOf(QLatin1Char('#'), i_ + 1);
            if (end < 0) fail(QStringLiteral("unterminated date literal"), k.pos);
            k.text = t.mid(i_ + 1, end - i_ - 1).trimmed();
            if (!parseDateTimeText(k.text)) fail(QStringLiteral("invalid date #%1#").arg(k.text), k.pos);
            i_ = end + 1;
            k.type = Token::Date;
            return k;
        }
        // A bracketed name ends at the first ']', so it may hold blanks and operator characters
        // but never ']' itself; surrounding blanks are trimmed.
        if (c == QLatin1Char('[')) {
            const qsizetype end = t.indexOf(QLatin1Char(']'), i_ + 1);
            if (end < 0) fail(QStringLiteral("missing ']'"), k.pos);
            k.text = t.mid(i_ + 1, end - i_ - 1).trimmed();
            if (k.text.isEmpty()) fail(QStringLiteral("empty field name"), k.pos);
            i_ = end + 1;
            k.type = Token::Name;
            return k;
        }
        // A sign belongs to a number only when a digit or '.' follows it: "-5" and "-.5" are
        // numbers, while a lone "-" falls through to the unexpected-character error.
        const bool sign = (c == QLatin1Char('-') || c == QLatin1Char('+')) && i_ + 1 < t.size() &&
                          (t[i_ + 1].isDigit() || t[i_ + 1] == QLatin1Char('.'));
        if (c.isDigit() || sign || (c == QLatin1Char('.') && i_ + 1 < t.size() && t[i_ + 1].isDigit())) {
            qsizetype j = i_ + (sign ? 1 : 0);
            while (j < t.size() && (t[j].isDigit() || t[j] == QLatin1Char('.')))
                ++j;
            if (j < t.size() && (t[j] == QLatin1Char('e') || t[j] == QLatin1Char('E'))) {
                qsizetype e = j + 1;
                if (e < t.size() && (t[e] == QLatin1Char('+') || t[e] == QLatin1Char('-'))) ++e;
                if (e < t.size() && t[e].isDigit()) {
                    j = e;
                    while (j < t.size() && t[j].isDigit())
                        ++j;
                }
            }
            k.text = t.mid(i_, j - i_);
            bool ok = false;
            QLocale::c().toDouble(k.text, &ok);
            // A number that runs straight into a name character, as in "12abc" or "1e" (the 'e' is
            // left unread), is refused; the message shows the text up to and including that
            // character.
            if (!ok || (j < t.size() && isNameChar(t[j])))
                fail(QStringLiteral("invalid number '%1'").arg(t.mid(i_, j - i_ + 1)), k.pos);
            i_ = j;
            k.type = Token::Number;
            return k;
        }
        // Keywords match case-insensitively, so a field literally named "and" or "Like" must be
        // written in brackets.
        if (isNameStart(c)) {
            qsizetype j = i_;
            while (j < t.size() && isNameChar(t[j]))
                ++j;
            k.text = t.mid(i_, j - i_);
            i_ = j;
            k.type = Token::Name;
            if (k.text.compare(QLatin1String("AND"), Qt::CaseInsensitive) == 0)
                k.type = Token::And;
            else if (k.text.compare(QLatin1String("OR"), Qt::CaseInsensitive) == 0)
                k.type = Token::Or;
            else if (k.text.compare(QLatin1String("LIKE"), Qt::CaseInsensitive) == 0) {
                k.type = Token::Like;
                k.op = CompareOp::Like;
            }
            return k;
        }
        fail(QStringLiteral("unexpected character '%1'").arg(c), k.pos);
    }

    // Builds left-leaning chains: "a OR b OR c" becomes Or(Or(a, b), c), the shape heldSets()
    // expects to stay cheap.
    std::unique_ptr<FilterNode> parseOr() {
        auto l = parseAnd();
        while (tok_.type == Token::Or) {
            advance();
            l = joined(FilterNode::Kind::Or, std::move(l), parseAnd());
        }
        return l;
    }

    std::unique_ptr<FilterNode> parseAnd() {
        auto l = parsePrimary();
        while (tok_.type == Token::And) {
            advance();
            l = joined(FilterNode::Kind::And, std::move(l), parsePrimary());
        }
        return l;
    }

    // Only successful brackets decrement nesting_; a failure throws, so the counter needs no
    // restoring on that path.
    std::unique_ptr<FilterNode> parsePrimary() {
        if (tok_.type == Token::LParen) {
            const int open = tok_.pos;
            if (++nesting_ > kMaxBracketNesting)
                fail(QStringLiteral("brackets nested more than %1 deep").arg(kMaxBracketNesting), open);
            advance();
            auto e = parseOr();
            if (tok_.type != Token::RParen) fail(QStringLiteral("missing ')' for '('"), open);
            advance();
            --nesting_;
            return e;
        }
        // Counts every comparison in the whole text, including those inside brackets, and runs
        // before the field name is checked.
        if (++comparisons_ > kMaxComparisons)
            fail(QStringLiteral("more than %1 comparisons").arg(kMaxComparisons), tok_.pos);
        if (tok_.type != Token::Name) {
            if (tok_.type == Token::End) fail(QStringLiteral("expected a field name"), tok_.pos);
            fail(QStringLiteral("expected a field name instead of '%1'").arg(tok_.text), tok_.pos);
        }
        auto n = std::make_unique<FilterNode>();
        n->field = tok_.text;
        advance();
        if (tok_.type != Token::Op && tok_.type != Token::Like)
            fail(QStringLiteral("expected a comparison operator after '%1'").arg(n->field), tok_.pos);
        n->op = tok_.op;
        const QString opText = tok_.text;
        advance();
        // The literal's kind comes from the token; a name or keyword in the value position is an
        // error, and LIKE further demands a quoted pattern.
        switch (tok_.type) {
        case Token::String:
            n->literal.type = FilterLiteral::Type::Text;
            break;
        case Token::Number:
            n->literal.type = FilterLiteral::Type::Number;
            break;
        case Token::Date:
            n->literal.type = FilterLiteral::Type::Date;
            break;
        default:
            fail(QStringLiteral("expected a value after '%1'").arg(opText), tok_.pos);
        }
        if (n->op == CompareOp::Like && tok_.type != Token::String)
            fail(QStringLiteral("LIKE needs a quoted pattern"), tok_.pos);
        n->literal.text = tok_.text;
        advance();
        return n;
    }

    // A reference: the parser must not outlive the text it was built on.
    const QString& text_;
    qsizetype i_ = 0;
    Token tok_;
    int nesting_ = 0;
    int comparisons_ = 0;
};

// The inverse of the tokenizer's operator mapping, so toString() output parses back to the same
// operators.
QString opText(CompareOp op) {
    switch (op) {
    case CompareOp::Eq:
        return QStringLiteral("=");
    case CompareOp::Ne:
        return QStringLiteral("<>");
    case CompareOp::Lt:
        return QStringLiteral("<");
    case CompareOp::Gt:
        return QStringLiteral(">");
    case CompareOp::Le:
        return QStringLiteral("<=");
    case CompareOp::Ge:
        return QStringLiteral(">=");
    case CompareOp::Like:
        return QStringLiteral("LIKE");
    }
    return QString();
}

// Matches wildcard-free parts against s: the first anchored at the start, the
// last at the end, the others leftmost in order between them.
bool matchParts(std::string_view s, const std::vector<std::string>& parts, bool anchorStart, bool anchorEnd) {
    // With no parts the pattern was empty or all wildcards: an empty pattern (anchored at both
    // ends) matches only empty text, and "%" matches anything. Example: parts {"ab","cd"} anchored
    // at both ends against "abxcd" strips "ab" and "cd", leaves "x", and passes. With one part
    // anchored at both ends, once the prefix is stripped first == last and the rest must be empty,
    // so "abc" does not match "abcabc".
    const std::size_t n = parts.size();
    if (n == 0) return !(anchorStart && anchorEnd) || s.empty();
    std::size_t first = 0, last = n;
    if (anchorStart) {
        if (!s.starts_with(parts[0])) return false;
        s.remove_prefix(parts[0].size());
        first = 1;
    }
    if (anchorEnd) {
        if (last == first) return s.empty();
        if (!s.ends_with(parts[n - 1])) return false;
        s.remove_suffix(parts[n - 1].size());
        last = n - 1;
    }
    for (std::size_t i = first; i < last; ++i) {
        const std::size_t at = s.find(parts[i]);
        if (at == std::string_view::npos) return false;
        s.remove_prefix(at + parts[i].size());
    }
    return true;
}

// Sets in `passed` the bits of the rows of `rows` (a word of bits per 64 rows)
// that `test` passes.
template <class Test> void selectBits(const RowBits& rows, RowBits& passed, Test&& test) {
    // Visits only set bits: countr_zero finds the lowest one and m &= m - 1 clears it. Bits are
    // only ever set in passed, never cleared, so passed must start zeroed.
    for (std::size_t w = 0; w < rows.size(); ++w) {
        std::uint64_t m = rows[w];
        while (m) {
            const int bit = std::countr_zero(m);
            m &= m - 1;
            if (test((w << 6) + std::size_t(bit))) passed[w] |= std::uint64_t(1) << bit;
        }
    }
}

// The rows of `rows` whose cells in `c` are not null.
RowBits notNull(const RecordData::Column& c, const RowBits& rows) {
    // Relies on the column's null words covering at least as many words as rows has.
    RowBits out(rows.size());
    for (std::size_t w = 0; w < rows.size(); ++w)
        out[w] = rows[w] & ~c.nulls[w];
    return out;
}

// Appends the starts of `needle` in `hay` from `from` on to `at`, overlapping
// ones too, until `at` holds `limit`; returns where the search ended: every
// start before it is in `at`. Sixteen places are tested at once on the
// needle's first and last bytes, and the bytes between are compared only where
// both agree: the first byte alone (the lead byte of a Chinese character)
// agrees nearly everywhere.
std::size_t findAll(std::string_view hay, std::size_t from, std::string_view needle, RowList& at,
                    std::size_t limit) {
    // A hay shorter than the needle returns SIZE_MAX at once, which callers read as "searched to
    // the end, nothing found". In the SSE loop, i + 16 <= starts keeps both loads inside hay: the
    // second reads up to index i + n - 1 + 15, which is less than hay.size(). For n <= 2 the first
    // and last bytes cover the whole needle, so memcmp is skipped. Returning k + 1 when limit is
    // reached lets a caller resume the search there; limit 1 stops at the first find.
    const std::size_t n = needle.size();
    if (hay.size() < n) return SIZE_MAX;
    const char* h = hay.data();
    const std::size_t starts = hay.size() - n + 1;
    std::size_t i = from;
#if defined(__SSE2__)
    const __m128i first = _mm_set1_epi8(needle.front()), last = _mm_set1_epi8(needle.back());
    for (; i + 16 <= starts; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + i + n - 1));
        auto m =
            unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last))));
        while (m) {
            const std::size_t k = i + std::size_t(std::countr_zero(m));
            m &= m - 1;
            if (n > 2 && std::memcmp(h + k + 1, needle.data() + 1, n - 2) != 0) continue;
            at.push_back(std::uint32_t(k));
            if (at.size() == limit) return k + 1;
        }
    }
#endif
    // The scalar loop picks up wherever the SIMD loop stopped, or does the whole search without
    // SSE2.
    for (; i < starts; ++i)
        if (h[i] == needle.front() && std::memcmp(h + i, needle.data(), n) == 0) {
            at.push_back(std::uint32_t(i));
            if (at.size() == limit) return i + 1;
        }
    return SIZE_MAX;
}

} // namespace

// Returns nullptr for empty text; throws RecordSetError on bad syntax.
std::unique_ptr<FilterNode> parseFilterText(const QString& text) {
    return FilterParser(text).parseAll();
}

// A canonical form: every And and Or is bracketed, names are written in [], and quotes are
// doubled. factorCommonCondition compares subtrees by this text, so two subtrees that print alike
// are treated as the same condition.
QString FilterNode::toString() const {
    if (kind != Kind::Compare)
        return QLatin1Char('(') + left->toString() +
               (kind == Kind::And ? QLatin1String(" AND ") : QLatin1String(" OR ")) + right->toString() +
               QLatin1Char(')');
    QString lit;
    switch (literal.type) {
    case FilterLiteral::Type::Text:
        lit = QLatin1Char('\'') + QString(literal.text).replace(QLatin1String("'"), QLatin1String("''")) +
              QLatin1Char('\'');
        break;
    case FilterLiteral::Type::Number:
        lit = literal.text;
        break;
    case FilterLiteral::Type::Date:
        lit = QLatin1Char('#') + literal.text + QLatin1Char('#');
        break;
    }
    return QLatin1Char('[') + field + QLatin1String("] ") + opText(op) + QLatin1Char(' ') + lit;
}

// ---- CellTest ------------------------------------------------------------------

CellTest::CellTest(const RecordData& data, int field, CompareOp op, const QVariant& value,
                   bool caseInsensitive, bool partialKey)
    : field_(field), op_(op), storage_(data.column(field).storage), caseInsensitive_(caseInsensitive),
      partial_(partialKey) {
    // A null or invalid value sets valueNull_ and skips all other setup: matches() then tests only
    // whether the cell is null.
    const FieldKind kind = data.defs()[field].kind;
    if (!value.isValid() || isNull(value)) {
        valueNull_ = true;
        return;
    }
    // The pattern is folded the same way cells are, then split at '%' or '*'. Example: "%ab*cd"
    // gives anchorStart_ false, anchorEnd_ true, parts {"ab","cd"}, and likeBytes_ 4. Consecutive
    // wildcards produce no empty parts.
    if (op == CompareOp::Like) {
        textCell_ = true;
        std::string pattern;
        foldUtf8(variantText(value).toStdString(), pattern);
        anchorStart_ = !(pattern.starts_with('%') || pattern.starts_with('*'));
        anchorEnd_ = !(pattern.ends_with('%') || pattern.ends_with('*'));
        std::string part;
        for (char ch : pattern) {
            if (ch == '%' || ch == '*') {
                if (!part.empty()) parts_.push_back(part);
                part.clear();
            } else {
                part += ch;
            }
        }
        if (!part.empty()) parts_.push_back(part);
        // rawLike_ holds when the pattern has no ASCII letters and, beyond ASCII, only three-byte
        // characters whose lead byte is 0xE3 to 0xE9. Folding cannot change such a pattern's
        // matches, so cells are compared unfolded. A control character below 0x20 clears it too.
        rawLike_ = true;
        for (std::size_t i = 0; i < pattern.size() && rawLike_; ++i) {
            const unsigned char c = static_cast<unsigned char>(pattern[i]);
            if (c >= 0x20 && c < 0x80) {
                rawLike_ = !((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'));
            } else if (c >= 0xE3 && c <= 0xE9 && i + 2 < pattern.size()) {
                // U+3000 to U+9FFF: no letter case, nothing folds to them.
                i += 2;
            } else {
                rawLike_ = false;
            }
        }
        // The fewest bytes any matching cell can have; cells shorter than this are rejected before
        // matching.
        for (const std::string& p : parts_)
            likeBytes_ += p.size();
        return;
    }
    // The value is first normalized to the field's type. Blobs keep the exact bytes only; text
    // keeps both the exact bytes (for case-sensitive or ordering tests) and the folded form (for
    // case-insensitive prefix tests).
    if (isTextKind(kind) || kind == FieldKind::Blob) {
        textCell_ = kind != FieldKind::Blob;
        const QVariant v = data.normalize(field, value);
        if (kind == FieldKind::Blob) {
            const QByteArray b = v.toByteArray();
            bytes_.assign(b.constData(), std::size_t(b.size()));
            return;
        }
        bytes_ = v.toString().toStdString();
        foldUtf8(bytes_, folded_);
        return;
    }
    // Example: an Integer field filtered with "> 2.5" keeps f64_ = 2.5 and compares each cell as a
    // double, so 3 passes and 2 does not. A whole number such as "3.0" falls through to normal
    // conversion.
    if (isIntegerKind(kind)) {
        // Integers against a fractional number compare as numbers, not rounded.
        const int id = value.metaType().id();
        if (id == QMetaType::Double || id == QMetaType::Float || id == QMetaType::QString) {
            bool ok = false;
            const double d = id == QMetaType::QString ? QLocale::c().toDouble(value.toString().trimmed(), &ok)
                                                      : value.toDouble(&ok);
            if (ok && std::isfinite(d) && d != std::floor(d)) {
                useDouble_ = true;
                f64_ = d;
                return;
            }
        }
    }
    // normalize() throws RecordSetError when the value does not fit the field; build() rewraps
    // that with the filter text.
    const QVariant v = data.normalize(field, value);
    if (isNull(v)) {
        valueNull_ = true;
        return;
    }
    // Each value takes the same form as its column's cells, so compareCell() compares them
    // directly: dates as Julian days, times as milliseconds since midnight, Bcd and Currency as
    // their raw integers, and Boolean as 0 or 1.
    switch (kind) {
    case FieldKind::SmallInt:
    case FieldKind::Integer:
    case FieldKind::Word:
    case FieldKind::LargeInt:
        i64_ = v.toLongLong();
        break;
    case FieldKind::Float:
        f64_ = v.toDouble();
        break;
    case FieldKind::Bcd:
    case FieldKind::Currency:
        i64_ = v.value<Currency>().raw();
        break;
    case FieldKind::Boolean:
        i64_ = v.toBool() ? 1 : 0;
        break;
    case FieldKind::Date:
        i64_ = v.toDate().toJulianDay();
        break;
    case FieldKind::Time:
        i64_ = v.toTime().msecsSinceStartOfDay();
        break;
    case FieldKind::DateTime:
        i64_ = dateTimeToMs(v.toDateTime());
        break;
    default:
        break;
    }
}

// A case-sensitive test compares bytes exactly, or as a prefix for a partial key. A
// case-insensitive full test uses compareTextNoCase. A partial one folds the cell into a
// per-thread buffer that is reused across rows and checks that it starts with folded_.
bool CellTest::textEquals(std::string_view cell) const {
    if (!caseInsensitive_) {
        if (partial_) return cell.starts_with(bytes_);
        return cell == bytes_;
    }
    if (!partial_) return compareTextNoCase(cell, bytes_) == 0;
    thread_local std::string folded;
    foldUtf8(cell, folded);
    return std::string_view(folded).starts_with(folded_);
}

// Raw patterns skip folding and reject short cells by byte count first; others fold each cell into
// a reused per-thread buffer before matching.
bool CellTest::likeMatches(std::string_view cell) const {
    if (rawLike_) return cell.size() >= likeBytes_ && matchParts(cell, parts_, anchorStart_, anchorEnd_);
    thread_local std::string folded;
    foldUtf8(cell, folded);
    return matchParts(folded, parts_, anchorStart_, anchorEnd_);
}

// Returns -1, 0 or 1. useDouble_ is set only for integer kinds, so the column is read as I32 or
// else as I64.
int CellTest::compareCell(const RecordData& data, std::uint32_t row) const {
    const RecordData::Column& c = data.column(field_);
    auto cmp = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    if (useDouble_) {
        const double x = c.storage == RecordData::Storage::I32 ? double(c.i32()[row]) : double(c.i64()[row]);
        return cmp(x, f64_);
    }
    switch (storage_) {
    case RecordData::Storage::I32:
        return cmp(std::int64_t(c.i32()[row]), i64_);
    case RecordData::Storage::I64:
        return cmp(c.i64()[row], i64_);
    case RecordData::Storage::F64:
        return cmp(c.f64()[row], f64_);
    case RecordData::Storage::U8:
        return cmp(std::int64_t(c.u8()[row]), i64_);
    // Only text compares case-insensitively; blob cells and case-sensitive text compare bytewise,
    // and the std::string compare result is clamped to -1, 0 or 1.
    case RecordData::Storage::Bytes: {
        const std::string_view cell = data.bytes(row, field_);
        if (textCell_ && caseInsensitive_) return compareTextNoCase(cell, bytes_);
        const int r = cell.compare(bytes_);
        return r < 0 ? -1 : (r > 0 ? 1 : 0);
    }
    }
    return 0;
}

// The column fast path applies only to a raw LIKE on a non-blob text column with a non-null
// pattern, where the cells' own bytes can be searched. Other tests go row by row through
// matches(), which also handles nulls.
void CellTest::select(const RecordData& data, const RowBits& candidates, RowBits& passed) const {
    if (op_ == CompareOp::Like && rawLike_ && !valueNull_ && storage_ == RecordData::Storage::Bytes &&
        data.defs()[field_].kind != FieldKind::Blob) {
        // A search in a text column, straight over the column's cells.
        const RecordData::Column& c = data.column(field_);
        // bytes counts every filled block byte, including replaced values, and rows counts the
        // candidate rows. Example: 1000 candidates over 20000 block bytes is less than 32000, so
        // the blocks are scanned first.
        std::size_t bytes = 0, rows = 0;
        for (std::size_t b = 0; b < c.arena.blockCount(); ++b)
            bytes += c.arena.block(b).size();
        for (std::uint64_t w : candidates)
            rows += std::size_t(std::popcount(w));
        // Over many of the cells, the column's bytes are searched whole,
        // many cells at a time: a search in every shown column mostly finds
        // nothing in most of them (codes, kinds, places), and a part found
        // nowhere in the column's bytes is in none of its cells.
        if (bytes < rows * 32) {
            // A missing part leaves passed untouched, so no candidate passes. A single unanchored
            // part can instead be located in the blocks and each find mapped back to its cell.
            if (!occursInBlocks(c)) return;
            if (parts_.size() == 1 && !anchorStart_ && !anchorEnd_) return selectInBlocks(c, candidates, passed);
        }
        // The general path tests each non-null candidate's cell in place, with no copy or folding.
        selectBits(notNull(c, candidates), passed, [&](std::size_t row) {
            const ByteArena::Span s = c.spans()[row];
            return c.arena.length(s) >= likeBytes_ && matchParts(c.arena.view(s), parts_, anchorStart_, anchorEnd_);
        });
        return;
    }
    // Each remaining candidate goes through matches(), which handles nulls, non-text kinds and
    // folding.
    selectBits(candidates, passed, [&](std::size_t row) { return matches(data, std::uint32_t(row)); });
}

// Each part is looked for on its own, in any order and anywhere in the blocks, so a find may lie
// in a replaced value or straddle two neighbouring values. A true result therefore only lets the
// per-row test run; a false one proves no cell matches.
bool CellTest::occursInBlocks(const RecordData::Column& c) const {
    RowList at;
    for (const std::string& part : parts_) {
        bool found = false;
        for (std::size_t b = 0; b < c.arena.blockCount() && !found; ++b) {
            findAll(c.arena.block(b), 0, part, at, 1);
            found = !at.empty();
        }
        if (!found) return false;
        at.clear();
    }
    return true;
}

// A cell spanning [pos, pos + len) matches when some find start s satisfies pos <= s <= pos + len
// - needle size. Example: needle "ab", cell at 100 with length 10, finds {40, 105}: the cursor
// moves past 40 to 105, and 105 <= 108 passes.
void CellTest::selectInBlocks(const RecordData::Column& c, const RowBits& candidates, RowBits& passed) const {
    const std::string_view needle = parts_.front();
    // Per block, the finds of one search from `from` up to `to`, a few
    // thousand at a time. Cells mostly lie in their blocks in row order, so
    // each block is searched through once and its finds walked forward; a
    // cell outside the searched stretch starts a search of its own.
    struct Found {
        // from > to makes the first cell of each block start a fresh search.
        std::size_t from = 1, to = 0; // nothing searched yet
        RowList at;
        std::size_t next = 0;
    };
    std::vector<Found> found(c.arena.blockCount());
    selectBits(notNull(c, candidates), passed, [&](std::size_t row) {
        const ByteArena::Span s = c.spans()[row];
        const std::size_t len = c.arena.length(s);
        if (len < needle.size()) return false;
        const std::size_t pos = s.pos();
        Found& f = found[s.block()];
        const std::size_t lastStart = pos + len - needle.size();
        // The stretch searched so far does not cover this cell, so a new search starts at pos. It
        // keeps up to 4096 starts; to is SIZE_MAX when the whole rest of the block was searched.
        if (pos < f.from || lastStart >= f.to) {
            f.at.clear();
            f.from = pos;
            f.to = findAll(c.arena.block(s.block()), pos, needle, f.at, 4096);
            f.next = 0;
        } else if (f.next > 0 && f.at[f.next - 1] >= pos) {
            f.next = std::size_t(
                std::lower_bound(f.at.begin(), f.at.begin() + std::ptrdiff_t(f.next), pos) - f.at.begin());
        }
        while (f.next < f.at.size() && f.at[f.next] < pos)
            ++f.next;
        return f.next < f.at.size() && f.at[f.next] <= lastStart;
    });
}

// Settings and kind must match exactly. A non-LIKE test narrows only an identical one, since an
// equal test passes the same rows.
bool CellTest::narrows(const CellTest& w) const {
    if (field_ != w.field_ || op_ != w.op_ || storage_ != w.storage_ || valueNull_ != w.valueNull_ ||
        caseInsensitive_ != w.caseInsensitive_ || partial_ != w.partial_ || textCell_ != w.textCell_)
        return false;
    if (op_ != CompareOp::Like)
        return useDouble_ == w.useDouble_ && i64_ == w.i64_ && f64_ == w.f64_ && bytes_ == w.bytes_ &&
               folded_ == w.folded_;
    // Both compare the case-folded cell with their parts in order: a cell
    // holding this pattern's parts holds the wider one's inside them.
    if (anchorStart_ != w.anchorStart_ || anchorEnd_ != w.anchorEnd_ || parts_.size() != w.parts_.size())
        return false;
    // Each of this pattern's parts must contain the wider pattern's part in the same place.
    // Example: "%abc%" narrows "%b%", and "abc%" narrows "ab%". A part anchored at both ends must
    // be equal.
    const std::size_t n = parts_.size();
    for (std::size_t i = 0; i < n; ++i) {
        const std::string_view mine = parts_[i], theirs = w.parts_[i];
        const bool atStart = i == 0 && anchorStart_, atEnd = i == n - 1 && anchorEnd_;
        if (atStart && atEnd) {
            if (mine != theirs) return false;
        } else if (atStart) {
            if (!mine.starts_with(theirs)) return false;
        } else if (atEnd) {
            if (!mine.ends_with(theirs)) return false;
        } else if (mine.find(theirs) == std::string_view::npos) {
            return false;
        }
    }
    return true;
}

// A raw LIKE that needs more bytes than the column's longest stored value can match no cell.
// rawLike_ is required because likeBytes_ counts folded bytes, which bound a cell's own length
// only when nothing was folded.
bool CellTest::passesNone(const RecordData& data) const {
    return op_ == CompareOp::Like && rawLike_ && !valueNull_ && storage_ == RecordData::Storage::Bytes &&
           data.defs()[field_].kind != FieldKind::Blob && likeBytes_ > data.column(field_).longest;
}

// With a null value, "=" passes the null cells and every other operator passes the non-null ones.
// A non-null value never matches a null cell.
bool CellTest::matches(const RecordData& data, std::uint32_t row) const {
    const bool cellNull = data.isNull(row, field_);
    if (valueNull_) return cellNull == (op_ == CompareOp::Eq);
    if (cellNull) return false;
    if (op_ == CompareOp::Like) {
        if (storage_ == RecordData::Storage::Bytes && data.defs()[field_].kind != FieldKind::Blob)
            return likeMatches(data.bytes(row, field_));
        // LIKE on a blob or non-text field matches the cell's text rendering, as filters show it,
        // folded if the pattern needs folding.
        return likeMatches(data.text(row, field_).toStdString());
    }
    // Text equality goes through textEquals() so partial keys and case folding apply; ordering
    // operators use compareCell().
    if (textCell_ && (op_ == CompareOp::Eq || op_ == CompareOp::Ne)) {
        const bool eq = textEquals(data.bytes(row, field_));
        return op_ == CompareOp::Eq ? eq : !eq;
    }
    const int r = compareCell(data, row);
    switch (op_) {
    case CompareOp::Eq:
        return r == 0;
    case CompareOp::Ne:
        return r != 0;
    case CompareOp::Lt:
        return r < 0;
    case CompareOp::Gt:
        return r > 0;
    case CompareOp::Le:
        return r <= 0;
    case CompareOp::Ge:
        return r >= 0;
    case CompareOp::Like:
        break;
    }
    return false;
}

// ---- FilterProgram ---------------------------------------------------------------

namespace {

// "(A AND B1) OR (A AND B2) OR …" as "A AND (B1 OR B2 OR …)": a search
// inside a narrowing condition repeats that condition once per searched
// column, and each row then tests it once instead. The same rows match.
std::unique_ptr<FilterNode> factorCommonCondition(std::unique_ptr<FilterNode> tree) {
    // Anything but an OR is returned unchanged.
    if (!tree || tree->kind != FilterNode::Kind::Or) return tree;
    // The disjuncts left to right, without recursion: a chain may be long.
    std::vector<std::unique_ptr<FilterNode>> terms, stack;
    // Pushing the right side before the left pops the left first, so terms ends up in
    // left-to-right order.
    stack.push_back(std::move(tree));
    while (!stack.empty()) {
        std::unique_ptr<FilterNode> n = std::move(stack.back());
        stack.pop_back();
        if (n->kind == FilterNode::Kind::Or) {
            stack.push_back(std::move(n->right));
            stack.push_back(std::move(n->left));
        } else {
            terms.push_back(std::move(n));
        }
    }
    // Only the left side of each AND term is compared, by its toString() text: "(s AND a) OR (s
    // AND b)" factors, while "(a AND s) OR (b AND s)" does not.
    bool common = true;
    QString first;
    for (std::size_t i = 0; i < terms.size() && common; ++i) {
        if (terms[i]->kind != FilterNode::Kind::And) {
            common = false;
            break;
        }
        const QString left = terms[i]->left->toString();
        if (i == 0)
            first = left;
        else
            common = left == first;
    }
    std::unique_ptr<FilterNode> shared;
    if (common) {
        shared = std::move(terms.front()->left);
        for (std::unique_ptr<FilterNode>& t : terms)
            t = std::move(t->right);
    }
    // The terms are rebuilt as a left-leaning OR chain whether or not factoring happened. Example:
    // "(s AND a) OR (s AND b) OR (s AND c)" becomes "s AND ((a OR b) OR c)".
    std::unique_ptr<FilterNode> chain = std::move(terms.front());
    for (std::size_t i = 1; i < terms.size(); ++i)
        chain = joined(FilterNode::Kind::Or, std::move(chain), std::move(terms[i]));
    return shared ? joined(FilterNode::Kind::And, std::move(shared), std::move(chain)) : std::move(chain);
}

} // namespace

// Returns nullptr for empty text, meaning no filter. Throws RecordSetError for bad syntax, an
// unknown field, a compared blob, or a value that does not fit its field.
std::shared_ptr<const FilterProgram> FilterProgram::compile(const QString& text, const RecordData& data) {
    const auto tree = factorCommonCondition(parseFilterText(text));
    if (!tree) return nullptr;
    auto program = std::make_shared<FilterProgram>();
    program->root_ = program->build(*tree, data, text);
    return program;
}

// Post-order: children are pushed before their parent, so each child's index is below its parent's
// and the root is last. fields_ records each comparison's field in test order.
int FilterProgram::build(const FilterNode& n, const RecordData& data, const QString& text) {
    Node node;
    node.kind = n.kind;
    if (n.kind == FilterNode::Kind::Compare) {
        const int field = data.fieldIndex(n.field);
        if (field < 0)
            throw RecordSetError(
                QStringLiteral("Invalid filter \"%1\": field '%2' not found").arg(text, n.field));
        QVariant value;
        switch (n.literal.type) {
        case FilterLiteral::Type::Text:
        case FilterLiteral::Type::Number:
            value = n.literal.text;
            break;
        case FilterLiteral::Type::Date: {
            // Dereferenced without a check because the tokenizer already refused dates that do not
            // parse. A midnight time becomes a plain date, so date fields compare by day.
            const QDateTime dt = *parseDateTimeText(n.literal.text);
            value = dt.time().msecsSinceStartOfDay() == 0 ? QVariant(dt.date()) : QVariant(dt);
            break;
        }
        }
        if (data.defs()[field].kind == FieldKind::Blob && n.op != CompareOp::Like)
            throw RecordSetError(QStringLiteral("Invalid filter \"%1\": blob field '%2' cannot be compared")
                                     .arg(text, n.field));
        fields_.push_back(field);
        // The true argument makes filters compare text case-insensitively.
        try {
            tests_.emplace_back(data, field, n.op, value, true);
        } catch (const RecordSetError& e) {
            throw RecordSetError(QStringLiteral("Invalid filter \"%1\": %2").arg(text, e.message()));
        }
        node.test = int(tests_.size() - 1);
    } else {
        node.left = build(*n.left, data, text);
        node.right = build(*n.right, data, text);
    }
    nodes_.push_back(node);
    return int(nodes_.size() - 1);
}

// Short-circuits: the right side of an AND is not tested once the left fails, nor an OR's once the
// left passes. Recursion depth follows the tree's depth, which the parser's limits bound.
bool FilterProgram::eval(const std::vector<Node>& nodes, const std::vector<CellTest>& tests, int i,
                         const RecordData& data, std::uint32_t row) {
    const Node& n = nodes[std::size_t(i)];
    switch (n.kind) {
    case FilterNode::Kind::Compare:
        return tests[std::size_t(n.test)].matches(data, row);
    case FilterNode::Kind::And:
        return eval(nodes, tests, n.left, data, row) && eval(nodes, tests, n.right, data, row);
    case FilterNode::Kind::Or:
        return eval(nodes, tests, n.left, data, row) || eval(nodes, tests, n.right, data, row);
    }
    return false;
}

bool FilterProgram::matches(const RecordData& data, std::uint32_t row) const {
    return eval(nodes_, tests_, root_, data, row);
}

// Copies the tree into out without comparisons that passesNone() rules out, returning the new root
// or -1 when nothing can pass. An AND with a -1 side is -1 (its right side is not even visited if
// the left is), and an OR with one -1 side becomes its other side. Example: "[a] LIKE '%longer
// than any cell%' OR [b] = 1" reduces to the b test alone.
int FilterProgram::pruned(int i, const RecordData& data, std::vector<Node>& out) const {
    const Node& n = nodes_[std::size_t(i)];
    if (n.kind == FilterNode::Kind::Compare) {
        if (tests_[std::size_t(n.test)].passesNone(data)) return -1;
        out.push_back(n);
        return int(out.size() - 1);
    }
    const int left = pruned(n.left, data, out);
    if (left < 0 && n.kind == FilterNode::Kind::And) return -1;
    const int right = pruned(n.right, data, out);
    if (right < 0) return n.kind == FilterNode::Kind::And ? -1 : left;
    if (left < 0) return right;
    Node kept = n;
    kept.left = left;
    kept.right = right;
    out.push_back(kept);
    return int(out.size() - 1);
}

namespace {
// How many row sets a pass over the tree holds at once: an OR holds what its
// left side passed while its right side runs, an AND what its left side
// passed. Chains of one kind grow to the left, and hold few.
int heldSets(const std::vector<FilterProgram::Node>& nodes, int i) {
    const FilterProgram::Node& n = nodes[std::size_t(i)];
    if (n.kind == FilterNode::Kind::Compare) return 1;
    const int right = heldSets(nodes, n.right) + (n.kind == FilterNode::Kind::Or ? 2 : 1);
    return std::max(heldSets(nodes, n.left), right);
}
} // namespace

// Every returned set is sized like candidates. An AND hands its left side's survivors to its right
// side as candidates, so the right side tests only those rows.
RowBits FilterProgram::passing(const std::vector<Node>& nodes, int i, const RecordData& data,
                               const RowBits& candidates) const {
    const Node& n = nodes[std::size_t(i)];
    if (n.kind == FilterNode::Kind::Compare) {
        RowBits passed(candidates.size(), 0);
        tests_[std::size_t(n.test)].select(data, candidates, passed);
        return passed;
    }
    RowBits left = passing(nodes, n.left, data, candidates);
    if (n.kind == FilterNode::Kind::And) return passing(nodes, n.right, data, left);
    // OR: the right side runs on the rows the left side did not take.
    RowBits rest(candidates.size());
    bool any = false;
    for (std::size_t w = 0; w < rest.size(); ++w) {
        rest[w] = candidates[w] & ~left[w];
        any = any || rest[w];
    }
    // Every candidate already passed on the left, so the right side is skipped.
    if (!any) return left;
    const RowBits right = passing(nodes, n.right, data, rest);
    for (std::size_t w = 0; w < left.size(); ++w)
        left[w] |= right[w];
    return left;
}

void FilterProgram::select(const RecordData& data, RowList& rows) const {
    select(data, nullptr, rows);
}

// With among, only those rows are considered, deleted or not, and the passing ones keep among's
// order; without it, every live row is tested. Passing rows are appended to rows, except when rows
// is among, which is then replaced.
void FilterProgram::select(const RecordData& data, const RowList* among, RowList& rows) const {
    // A search in every shown column mostly finds nothing in most of them
    // (codes, empty remarks): those comparisons are left out of the pass.
    std::vector<Node> nodes;
    const int root = pruned(root_, data, nodes);
    // Nothing can pass: no row is appended, and an among that is rows itself is emptied.
    if (root < 0) {
        if (among == &rows) rows.clear();
        return;
    }
    const std::uint32_t count = data.rowCount();
    // The rows of `among` that pass, in the order given; `rows` may be `among` itself.
    const auto keepAmong = [&](auto&& passes) {
        RowList kept;
        for (std::uint32_t r : *among)
            if (passes(r)) kept.push_back(r);
        if (&rows == among)
            rows = std::move(kept);
        else
            rows.insert(rows.end(), kept.begin(), kept.end());
    };
    if (heldSets(nodes, root) > 32) {
        // A tree deep to the right: row by row, holding no sets.
        if (among) return keepAmong([&](std::uint32_t r) { return eval(nodes, tests_, root, data, r); });
        for (std::uint32_t r = 0; r < count; ++r)
            if (!data.isDeleted(r) && eval(nodes, tests_, root, data, r)) rows.push_back(r);
        return;
    }
    // One comparison at a time over the whole column: the comparisons of a
    // search run over their own columns' cells, each row's OR ends where it
    // first passes, and no tree is walked per row.
    RowBits live((std::size_t(count) + 63) / 64, 0);
    if (among) {
        for (std::uint32_t r : *among)
            live[r >> 6] |= std::uint64_t(1) << (r & 63);
    } else {
        for (std::uint32_t r = 0; r < count; ++r)
            if (!data.isDeleted(r)) live[r >> 6] |= std::uint64_t(1) << (r & 63);
    }
    const RowBits passed = passing(nodes, root, data, live);
    if (among) return keepAmong([&](std::uint32_t r) { return (passed[r >> 6] >> (r & 63) & 1) != 0; });
    // Without among, rows come out in ascending physical order.
    for (std::size_t w = 0; w < passed.size(); ++w) {
        std::uint64_t m = passed[w];
        while (m) {
            rows.push_back(std::uint32_t((w << 6) + std::size_t(std::countr_zero(m))));
            m &= m - 1;
        }
    }
}

// Programs match only when built from the same shape: build() numbers nodes in a fixed post-order,
// so equal indices mean the same place in the tree. Every comparison must narrow its counterpart;
// reordered terms are not recognized.
bool FilterProgram::narrows(const FilterProgram& wider) const {
    if (root_ != wider.root_ || nodes_.size() != wider.nodes_.size()) return false;
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
        const Node& a = nodes_[i];
        const Node& b = wider.nodes_[i];
        if (a.kind != b.kind || a.left != b.left || a.right != b.right) return false;
        if (a.kind == FilterNode::Kind::Compare &&
            !tests_[std::size_t(a.test)].narrows(wider.tests_[std::size_t(b.test)]))
            return false;
    }
    return true;
}

} // namespace qv
