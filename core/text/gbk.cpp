#include "core/text/gbk.h"

#include "core/text/ascii.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace qv {

namespace {
// One encoder per thread: opening one costs far more than most texts' encoding.
QStringEncoder& gbkEncoder() {
    thread_local QStringEncoder enc("GBK", QStringConverter::Flag::Stateless);
    return enc;
}
} // namespace

QByteArray toGbk(const QString& text) {
    QStringEncoder& enc = gbkEncoder();
    if (!enc.isValid()) return text.toLocal8Bit();
    return enc.encode(text);
}

QString fromGbk(const QByteArray& bytes) {
    QStringDecoder dec("GBK");
    if (!dec.isValid()) return QString::fromLocal8Bit(bytes);
    return dec.decode(bytes);
}

bool fitsGbk(const QString& text) {
    return fromGbk(toGbk(text)) == text;
}

int gbkLength(const QString& text) {
    if (isAscii(text)) return int(text.size());
    return int(toGbk(text).size());
}

QString gbkLeft(const QString& text, int maxBytes) {
    if (maxBytes <= 0) return QString();
    // No character takes more than two bytes per UTF-16 unit: text that fits
    // by that measure, or ASCII, is cut without an encoder (opening one costs
    // more than most texts' checks).
    if (text.size() * 2 <= maxBytes) return text;
    if (isAscii(text)) return text.left(maxBytes);
    QStringEncoder& enc = gbkEncoder();
    int used = 0;
    int i = 0;
    while (i < text.size()) {
        const int step = (text.at(i).isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        const int len = int(QByteArray(enc.encode(QStringView(text).mid(i, step))).size());
        if (used + len > maxBytes) break;
        used += len;
        i += step;
    }
    return text.left(i);
}

bool isValidUtf8(const QByteArray& bytes) {
    QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() only converts when its result is turned into a string.
    const QString text = dec.decode(bytes);
    return !dec.hasError();
}

QString decodeUtf8OrGbk(const QByteArray& bytes, bool* wasGbk) {
    const bool utf8 = isValidUtf8(bytes);
    if (wasGbk) *wasGbk = !utf8;
    return utf8 ? QString::fromUtf8(bytes) : fromGbk(bytes);
}

} // namespace qv
