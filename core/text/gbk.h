// Code page 936 (GBK): the 8-bit form of text. Byte lengths of bag entries and
// field limits, the cipher's input and the 8-bit export files use it.
#pragma once

#include <QByteArray>
#include <QString>

namespace qv {

QByteArray toGbk(const QString& text);
QString fromGbk(const QByteArray& bytes);
// Whether the 8-bit form holds every character of text (a character it lacks
// becomes "?").
bool fitsGbk(const QString& text);
// Length of the text's 8-bit form: a Chinese character counts two.
int gbkLength(const QString& text);
// The longest prefix of text whose 8-bit form fits into maxBytes; a double-byte
// character that would be split is left out.
QString gbkLeft(const QString& text, int maxBytes);
bool isValidUtf8(const QByteArray& bytes);
// UTF-8 when the bytes are valid UTF-8, GBK otherwise.
QString decodeUtf8OrGbk(const QByteArray& bytes, bool* wasGbk = nullptr);

} // namespace qv
