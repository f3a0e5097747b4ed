/*
 * Works out how far an operator's change may go under a GBK byte limit, and words the tip that
 * reports a cut. limitEdit finds the changed span from the common head and tail of the two texts.
 * It trims the inserted part to the bytes the kept text leaves and rebuilds the text around it.
 */
#include "controls/lengthlimit.h"

#include "core/text/gbk.h"

#include <QToolTip>
#include <QWidget>
#include <algorithm>

namespace qv {

std::optional<LimitedEdit> limitEdit(const QString& before, const QString& after, int maxBytes) {
    const qsizetype shorter = std::min(before.size(), after.size());
    qsizetype head = 0;
    while (head < shorter && before.at(head) == after.at(head)) ++head;
    // The tail is bounded by shorter minus head so the two never overlap: before "abc", after
    // "abXbc" gives head 2, tail 1, inserted "Xb".
    qsizetype tail = 0;
    while (tail < shorter - head && before.at(before.size() - 1 - tail) == after.at(after.size() - 1 - tail)) ++tail;
    // Never split a pair of surrogates at either end.
    if (head > 0 && head < after.size() && after.at(head).isLowSurrogate()) --head;
    if (tail > 0 && after.at(after.size() - tail).isLowSurrogate()) --tail;
    const QString inserted = after.mid(head, after.size() - head - tail);
    const QString kept = before.left(head) + before.right(tail);
    // The inserted part gets only the bytes that the kept text leaves free.
    const QString fits = gbkLeft(inserted, maxBytes - gbkLength(kept));
    // nullopt only when something was inserted and none of it fits; a pure deletion always yields
    // a result.
    if (fits.isEmpty() && !inserted.isEmpty()) return std::nullopt;
    LimitedEdit out;
    out.text = before.left(head) + fits + before.right(tail);
    out.cursor = int(head + fits.size());
    out.cut = fits.size() < inserted.size();
    return out;
}

QString lengthLimitText(int maxBytes, bool cut) {
    // The character count assumes two bytes per Chinese character, so 11 bytes reads as 5.
    const QString limit = QStringLiteral("最多可输入%1个字节(%2个汉字)").arg(maxBytes).arg(maxBytes / 2);
    return cut ? QStringLiteral("输入的内容超过长度，已截去超出的部分：") + limit
               : QStringLiteral("已达到最大长度：") + limit;
}

void tellLengthLimit(QWidget* field, int maxBytes, bool cut) {
    if (!field) return;
    // A tip, not a box: the operator goes on typing.
    QToolTip::showText(field->mapToGlobal(QPoint(0, field->height())), lengthLimitText(maxBytes, cut), field);
}

} // namespace qv
