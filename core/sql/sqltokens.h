// Splitting SQL text into tokens, so that rewriting and placeholder handling
// never touch what stands inside literals, quoted names or comments.
#pragma once

#include <QString>
#include <vector>

namespace qv::sqltok {

struct Token {
    enum Kind { Space, Comment, Word, Quoted, Bracketed, String, Number, Param, Punct } kind;
    QString text;
    bool removed = false;
};

// The tokens of a text; joined they give the text back. ":name" is a Param,
// "::" a Punct.
std::vector<Token> tokenize(const QString& sql);

} // namespace qv::sqltok
