// What an edit does with text the operator types or pastes past its byte
// limit (MaxLength counts bytes of the GBK form): the characters put in are
// cut where the limit falls, and a tip beside the field says so. Text put in
// by the program is never cut.
#pragma once

#include <QString>
#include <optional>

class QWidget;

namespace qv {

// An operator's change of `before` into `after` kept within maxBytes: the
// characters it put in are cut where the limit falls, what it replaced stays
// replaced. `cursor` is where the put-in characters end; `cut` tells that
// some were left out. nullopt when none of them fits.
struct LimitedEdit {
    QString text;
    int cursor = 0;
    bool cut = false;
};
std::optional<LimitedEdit> limitEdit(const QString& before, const QString& after, int maxBytes);

// The tip beside a field whose limit of maxBytes left out what the operator
// typed or pasted: `cut` when part of it went in, else none of it did.
void tellLengthLimit(QWidget* field, int maxBytes, bool cut);
// The tip's text.
QString lengthLimitText(int maxBytes, bool cut);

} // namespace qv
