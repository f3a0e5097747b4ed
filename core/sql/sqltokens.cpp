/*
 * Splits SQL into tokens in one left-to-right scan. Each branch consumes one maximal run and
 * pushes exactly that slice, so no character is skipped or repeated. A literal, comment or
 * bracketed name that is never closed runs to the end of the text.
 */
#include "core/sql/sqltokens.h"

namespace qv::sqltok {

namespace {
bool isWordStart(QChar c) {
    return c.isLetter() || c == QLatin1Char('_');
}
bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

} // namespace

std::vector<Token> tokenize(const QString& s) {
    std::vector<Token> out;
    const int n = s.size();
    int i = 0;
    auto push = [&](Token::Kind k, int from, int to) { out.push_back({k, s.mid(from, to - from)}); };
    while (i < n) {
        const QChar c = s[i];
        const int start = i;
        if (c.isSpace()) {
            while (i < n && s[i].isSpace())
                ++i;
            push(Token::Space, start, i);
        } else if (c == QLatin1Char('-') && i + 1 < n && s[i + 1] == QLatin1Char('-')) {
            // The newline is left for the next Space token.
            while (i < n && s[i] != QLatin1Char('\n'))
                ++i;
            push(Token::Comment, start, i);
        } else if (c == QLatin1Char('/') && i + 1 < n && s[i + 1] == QLatin1Char('*')) {
            const int end = s.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
            push(Token::Comment, start, i);
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (s[i] == c) {
                    // A doubled quote stays inside the literal: 'it''s' is one String token.
                    if (i + 1 < n && s[i + 1] == c) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            push(c == QLatin1Char('\'') ? Token::String : Token::Quoted, start, i);
        } else if (c == QLatin1Char('[')) {
            const int end = s.indexOf(QLatin1Char(']'), i + 1);
            i = end < 0 ? n : end + 1;
            push(Token::Bracketed, start, i);
        } else if (isWordStart(c)) {
            // Digits, underscore and "$" continue a word but cannot start one.
            while (i < n && isWordChar(s[i]))
                ++i;
            push(Token::Word, start, i);
        } else if (c.isDigit()) {
            // Letters and dots continue a number, so 1.5e3 is one Number token, while 1e-3 splits
            // at the minus sign.
            while (i < n && (s[i].isLetterOrNumber() || s[i] == QLatin1Char('.')))
                ++i;
            push(Token::Number, start, i);
        } else if (c == QLatin1Char(':') && i + 1 < n && isWordStart(s[i + 1])) {
            ++i;
            while (i < n && isWordChar(s[i]))
                ++i;
            push(Token::Param, start, i);
        } else if (c == QLatin1Char(':') && i + 1 < n && s[i + 1] == QLatin1Char(':')) {
            i += 2;
            push(Token::Punct, start, i);
        } else {
            ++i;
            push(Token::Punct, start, i);
        }
    }
    return out;
}

} // namespace qv::sqltok
