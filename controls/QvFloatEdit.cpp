/*
 * Turns number texts into values and back for the float edit, and handles its typing, stepping,
 * pasting and calculator drop-down. number_ holds the current value. It is empty, a double, or a
 * qv::Currency when an amount has more than 15 significant digits and at most 4 decimals, so that
 * it is kept exactly. PutValue formats with EditFormat while the field has the focus and with
 * UnfocusedText otherwise; Change reparses the text after each edit; PostTextToLink writes number_
 * to the data link. The settingText_ guard keeps text set by the edit itself from being reparsed
 * or regrouped.
 */
#include "controls/QvFloatEdit.h"

#include "controls/QvPopupCalc.h"
#include "controls/editmenu.h"
#include "controls/xSPbPrc.h"
#include "core/records/variant.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QWheelEvent>
#include <cmath>

// ---- number texts -----------------------------------------------------------------------

namespace FloatText {

// Strips surrounding blanks and every comma, so " 1,234.5 " becomes "1234.5"; all the parsers
// below work on this form.
QString Normalize(const QString& text) {
    return text.trimmed().remove(QLatin1Char(','));
}

// Only digits, signs, exponent letters and points may appear, and a lone sign passes as an
// unfinished number. Otherwise the first 63 characters must convert to a double, so "1.2.3" fails.
bool IsNumber(const QString& text) {
    for (QChar c : text)
        if (!c.isDigit() && !QStringLiteral("+-Ee.").contains(c)) return false;
    if (text == QLatin1String("+") || text == QLatin1String("-")) return true;
    bool ok = false;
    text.left(63).toDouble(&ok);
    return ok;
}

// Counts significant digits, skipping leading zeros, signs and points; an exponent form never
// gives an amount. Only more than 15 digits with at most 4 decimals becomes a Currency.
// "12345678901234567.5" qualifies, while "12.5" gives nothing because a double holds it.
std::optional<qv::Currency> ExactAmount(const QString& normalized) {
    int digits = 0;
    bool leading = true;
    for (const QChar c : normalized) {
        if (c == QLatin1Char('e') || c == QLatin1Char('E')) return std::nullopt;
        if (!c.isDigit()) continue;
        if (leading && c == QLatin1Char('0')) continue;
        leading = false;
        ++digits;
    }
    if (digits <= 15) return std::nullopt;
    const qsizetype point = normalized.indexOf(QLatin1Char('.'));
    if (point >= 0 && normalized.size() - point - 1 > 4) return std::nullopt;
    return qv::Currency::fromString(normalized);
}

// The Currency text takes at most 4 decimals, and wider requests are padded with zeros: 6 decimals
// give toString(4) plus "00".
QString FixedAmount(const qv::Currency& amount, int decimals, bool grouped) {
    const int kept = std::clamp(decimals, 0, 4);
    QString text = amount.toString(kept);
    if (decimals > kept) text += QString(decimals - kept, QLatin1Char('0'));
    return grouped ? Group(text) : text;
}

// Rounds half up on the value's 15 significant decimal digits rather than its binary form. Because
// of this, 2.675 to 2 decimals gives "2.68": the digits "267500000000000" keep "267", and the
// following 5 rounds up.
QString Fixed(double value, int decimals) {
    if (!std::isfinite(value)) return QString::number(value);
    decimals = std::clamp(decimals, 0, 18);
    const bool negative = value < 0;
    // The number's decimal form with 15 significant digits, rounded from there.
    const QString e = QString::number(std::fabs(value), 'e', 14); // d.dddddddddddddde±XX
    // Drops the point: the first digit and the 14 after it make 15 digits.
    QString digits = e.left(1) + e.mid(2, 14);
    int intDigits = e.mid(e.indexOf(QLatin1Char('e')) + 1).toInt() + 1; // digits before the point
    const int keep = intDigits + decimals;
    // A value too small to reach the kept decimals rounds to nothing. For 0.0004 with 2 decimals,
    // intDigits is -3 and keep is -1, giving "0.00".
    if (keep < 0) {
        digits.clear();
    } else if (keep < digits.size()) {
        const bool up = digits[keep] >= QLatin1Char('5');
        digits.truncate(keep);
        // Carrying turns trailing nines into zeros. When every kept digit was a nine, a 1 goes in
        // front and the integer part grows: 9.996 to 2 decimals becomes "10.00".
        if (up) {
            int i = keep - 1;
            for (; i >= 0; --i) {
                if (digits[i] == QLatin1Char('9')) {
                    digits[i] = QLatin1Char('0');
                } else {
                    digits[i] = QChar(digits[i].unicode() + 1);
                    break;
                }
            }
            if (i < 0) {
                digits.prepend(QLatin1Char('1'));
                ++intDigits;
            }
        }
    }
    // Place the digits around the point.
    const int total = intDigits + decimals;
    // A value below 1 gets zeros in front so its digits line up after the point. For 0.05 with 3
    // decimals, intDigits is -1, so the digits "50" become "050" and the result is "0.050".
    if (intDigits <= 0) {
        digits = QString(-intDigits, QLatin1Char('0')) + digits;
        intDigits = 0;
    }
    // Pads up to the kept length. For 1e20, the 15 digits are followed by six zeros to fill its 21
    // places before the point.
    digits = digits.leftJustified(std::max(total, intDigits), QLatin1Char('0'));
    QString whole = digits.left(intDigits);
    whole.remove(QRegularExpression(QStringLiteral("^0+")));
    if (whole.isEmpty()) whole = QStringLiteral("0");
    QString r = whole;
    if (decimals > 0)
        r += QLatin1Char('.') + digits.mid(intDigits, decimals).leftJustified(decimals, QLatin1Char('0'));
    // A result that rounds to zero loses its minus, so -0.001 with 2 decimals gives "0.00".
    const bool zero = !r.contains(QRegularExpression(QStringLiteral("[1-9]")));
    return negative && !zero ? QLatin1Char('-') + r : r;
}

// Puts a comma every three digits in the integer run after an optional sign and leaves the rest as
// it is, so "-1234567.891" becomes "-1,234,567.891".
QString Group(const QString& normalized) {
    qsizetype start = 0;
    if (start < normalized.size() && (normalized[0] == QLatin1Char('-') || normalized[0] == QLatin1Char('+')))
        start = 1;
    qsizetype end = start;
    while (end < normalized.size() && normalized[end].isDigit())
        ++end;
    QString whole = normalized.mid(start, end - start);
    for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
        whole.insert(i, QLatin1Char(','));
    return normalized.left(start) + whole + normalized.mid(end);
}

namespace {

// One section of a display format: the literal text before and after the digit pattern, plus what
// the pattern asks for. That means zeros before the point, grouping, required and allowed
// decimals, and exponent form.
struct Section {
    QString prefix, suffix;
    int minInt = 0;
    bool thousands = false;
    int minDec = 0, maxDec = 0;
    bool exponent = false;
    bool any = false; // the section holds a digit pattern
};

// Characters of #0,. form the pattern until a literal or an exponent follows, and quoted text
// becomes literal without its quotes. For example, "$#,##0.0#" gives prefix "$", thousands, minInt
// 1, minDec 1 and maxDec 2.
Section parseSection(const QString& s) {
    Section r;
    bool inPattern = false, afterPoint = false, patternDone = false;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        QString literal;
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const qsizetype close = s.indexOf(c, i + 1);
            literal = s.mid(i + 1, (close < 0 ? s.size() : close) - i - 1);
            i = close < 0 ? s.size() : close;
        } else if (!patternDone && QStringLiteral("#0,.").contains(c)) {
            inPattern = r.any = true;
            if (c == QLatin1Char('.'))
                afterPoint = true;
            else if (c == QLatin1Char(','))
                r.thousands = r.thousands || !afterPoint;
            else if (afterPoint) {
                ++r.maxDec;
                if (c == QLatin1Char('0')) r.minDec = r.maxDec;
            } else if (c == QLatin1Char('0')) {
                ++r.minInt;
            }
            continue;
        } else if (inPattern && (c == QLatin1Char('E') || c == QLatin1Char('e')) && i + 1 < s.size() &&
                   (s[i + 1] == QLatin1Char('+') || s[i + 1] == QLatin1Char('-'))) {
            // An E followed by a sign ends the pattern; the zeros after the sign are skipped, and
            // QString::number decides the exponent's width.
            r.exponent = true;
            i += 1;
            while (i + 1 < s.size() && s[i + 1] == QLatin1Char('0'))
                ++i;
            patternDone = true;
            continue;
        } else {
            literal = c;
        }
        // The first literal after the pattern starts the suffix, and any later pattern characters
        // stay literal.
        if (inPattern) patternDone = true;
        (patternDone ? r.suffix : r.prefix) += literal;
    }
    return r;
}

// Splits at semicolons outside quotes and keeps the quotes for parseSection to strip, so "0;(0)"
// gives "0" and "(0)".
QStringList splitSections(const QString& format) {
    QStringList parts;
    QString cur;
    QChar quote;
    for (QChar c : format) {
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char(';')) {
            parts.append(cur);
            cur.clear();
            continue;
        }
        cur += c;
    }
    parts.append(cur);
    return parts;
}

} // namespace

// Negatives use the second section and zero the third, when that section exists and is not empty;
// otherwise the first applies. With "#,##0.00;(#,##0.00)", -1234.5 gives "(1,234.50)".
QString FormatFloat(const QString& format, double value) {
    if (format.isEmpty()) return VariantToText(value);
    const QStringList sections = splitSections(format);
    QString pattern = sections[0];
    bool minus = value < 0;
    if (value < 0 && sections.size() > 1 && !sections[1].isEmpty()) {
        pattern = sections[1];
        minus = false; // the negative section writes its own sign
    } else if (value == 0 && sections.size() > 2 && !sections[2].isEmpty()) {
        pattern = sections[2];
    }
    const Section s = parseSection(pattern);
    // A section without digits, such as a literal text for zero, is returned as that text alone.
    if (!s.any) return s.prefix + s.suffix;
    QString number;
    if (s.exponent) {
        number = QString::number(std::fabs(value), 'E', s.maxDec);
    } else {
        number = Fixed(std::fabs(value), s.maxDec);
        // Optional decimals ("#") are dropped when they are zeros.
        if (s.maxDec > s.minDec) {
            // With "0.0#" and 2.5, Fixed gives "2.50", keep is 3, and the trailing zero goes to
            // leave "2.5". With "#.##", 3 goes from "3.00" to "3.", and then the point is dropped.
            qsizetype keep = number.indexOf(QLatin1Char('.')) + 1 + s.minDec;
            while (number.size() > keep && number.endsWith(QLatin1Char('0')))
                number.chop(1);
            if (number.endsWith(QLatin1Char('.'))) number.chop(1);
        }
        const qsizetype point = number.indexOf(QLatin1Char('.'));
        const qsizetype intLen = point < 0 ? number.size() : point;
        // Zeros from the pattern are added in front, so "000" with 7 gives "007".
        if (intLen < s.minInt) number.prepend(QString(s.minInt - intLen, QLatin1Char('0')));
        if (s.thousands) number = Group(number);
    }
    // The sign is added only if a nonzero digit remains, so -0.004 with "0.00" shows "0.00".
    if (minus && number.contains(QRegularExpression(QStringLiteral("[1-9]"))))
        number.prepend(QLatin1Char('-'));
    return s.prefix + number + s.suffix;
}

} // namespace FloatText

// ---- TQvCustomDBFloatEdit --------------------------------------------------------------------

TQvCustomDBFloatEdit::TQvCustomDBFloatEdit(QWidget* parent) : TQvCustomDBEdit(parent) {
    EditButton()->set_Style(ebsGlyph);
    EditButton()->set_GlyphKind(gkCalc);
    EditButton()->set_Width(18);
    AftLabel()->SetVisible(true);
    SetMaxLength(0);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Shows the data link's current value at once, through PutValue.
    ShowLinkedValue();
}

TQvCustomDBFloatEdit::~TQvCustomDBFloatEdit() {
    OnCloseUp = nullptr;
    OnDropDown = nullptr;
}

void TQvCustomDBFloatEdit::set_Currency(bool v) {
    currency_ = v;
    rebuildText();
}

void TQvCustomDBFloatEdit::set_DecimalPlaces(int v) {
    // Decimal places stay between 0 and 9, and an unchanged value rebuilds nothing.
    v = std::clamp(v, 0, 9);
    if (v == decimalPlaces_) return;
    decimalPlaces_ = v;
    rebuildText();
}

void TQvCustomDBFloatEdit::set_DisplayFormat(const QString& f) {
    if (f == displayFormat_) return;
    displayFormat_ = f;
    rebuildText();
}

void TQvCustomDBFloatEdit::set_MinValue(double v) {
    minValue_ = v;
    // A new bound recommits the text only when IsUnbound holds.
    if (IsUnbound()) CommitText();
}

void TQvCustomDBFloatEdit::set_MaxValue(double v) {
    maxValue_ = v;
    if (IsUnbound()) CommitText();
}

void TQvCustomDBFloatEdit::set_Precision(double v) {
    precision_ = v;
    if (IsUnbound()) CommitText();
}

// Reformats the current value through PutValue so a format change shows at once; with no value,
// only a repaint follows.
void TQvCustomDBFloatEdit::rebuildText() {
    if (number_.isValid())
        PutValue(number_);
    else
        update();
}

QString TQvCustomDBFloatEdit::EditFormat() const {
    // Without a display format, the edit format groups digits and has exactly DecimalPlaces
    // decimals, so 2 gives ",#.00". Otherwise it keeps the digit characters of the first section
    // plus an E+ exponent with at most four zeros, dropping quoted and literal text. For example,
    // "￥#,##0.00;-#" gives "#,##0.00".
    if (displayFormat_.isEmpty()) return QStringLiteral(",#.") + QString(decimalPlaces_, QLatin1Char('0'));
    // The numeric part of the display format, up to its first section.
    QString r;
    QChar quote;
    for (qsizetype i = 0; i < displayFormat_.size(); ++i) {
        const QChar c = displayFormat_[i];
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char(';')) {
            break;
        } else if (QStringLiteral("#,.0").contains(c)) {
            r += c;
        } else if ((c == QLatin1Char('E') || c == QLatin1Char('e')) && i + 1 < displayFormat_.size() &&
                   displayFormat_[i + 1] == QLatin1Char('+')) {
            r += QStringLiteral("E+");
            ++i;
            for (int zeros = 0;
                 zeros < 4 && i + 1 < displayFormat_.size() && displayFormat_[i + 1] == QLatin1Char('0');
                 ++zeros)
                r += displayFormat_[++i];
        }
    }
    return r;
}

double TQvCustomDBFloatEdit::ClampToBounds(double v) const {
    // Equal bounds mean no limit. Reversed bounds act as one limit when one of them is 0: min 5
    // with max 0 keeps values at 5 or above, and min 0 with max -1 keeps them at -1 or below.
    // Reversed bounds that are both nonzero set no limit.
    if (minValue_ == maxValue_) return v;
    if (minValue_ < maxValue_) return std::clamp(v, minValue_, maxValue_);
    if (maxValue_ == 0) return std::max(v, minValue_);
    if (minValue_ == 0) return std::min(v, maxValue_);
    return v;
}

// The text shown without the focus. An exact amount shows as its Currency text, or with "￥" and
// grouping when Currency is set. Other values go through DisplayFormat, then the grouped currency
// form, and then plain text.
QString TQvCustomDBFloatEdit::UnfocusedText() const {
    if (!number_.isValid()) return QString();
    if (number_.metaType() == QMetaType::fromType<qv::Currency>() && displayFormat_.isEmpty()) {
        const qv::Currency exact = number_.value<qv::Currency>();
        return currency_ ? QStringLiteral("￥") + FloatText::FixedAmount(exact, decimalPlaces_, true)
                         : exact.toString();
    }
    const double v = number_.toDouble();
    if (!displayFormat_.isEmpty()) return FloatText::FormatFloat(displayFormat_, v);
    if (currency_) {
        const QString amount = FloatText::Fixed(qv::Currency::fromDouble(v).toDouble(), decimalPlaces_);
        return QStringLiteral("￥") + FloatText::Group(amount);
    }
    return VariantToText(v);
}

// Sets the text with settingText_ raised, so Change does not reparse it and ValidateInput does not
// regroup it; the rollback restores the flag even if SetWindowText throws.
void TQvCustomDBFloatEdit::setTextGuarded(const QString& t) {
    QScopedValueRollback<bool> guard(settingText_, true);
    SetWindowText(t);
}

// ---- value ---------------------------------------------------------------------------------------

void TQvCustomDBFloatEdit::parseText() {
    // Reads the typed text into number_: an empty text gives no value and a lone sign gives 0.
    const QString n = FloatText::Normalize(Text());
    if (n.isEmpty()) {
        number_ = QVariant();
        return;
    }
    if (n == QLatin1String("-") || n == QLatin1String("+")) {
        number_ = 0.0;
        return;
    }
    bool ok = false;
    const double v = n.left(63).toDouble(&ok);
    // The double conversion and the character check must both pass; otherwise EConvertError is
    // raised, which Change reports.
    if (!ok || !FloatText::IsNumber(n)) throw EConvertError(xSPbPrc::SInvalidFloat());
    const std::optional<qv::Currency> exact = FloatText::ExactAmount(n);
    // The exact Currency is kept only when the bounds leave the value unchanged. A clamped value
    // is stored as a double, so a 17-digit amount above MaxValue becomes MaxValue.
    if (exact && ClampToBounds(v) == v)
        number_ = QVariant::fromValue(*exact);
    else
        number_ = ClampToBounds(v);
}

// Text assigned from outside goes through a double, so it never takes PutValue's exact path; a
// text that does not convert raises EConvertError.
void TQvCustomDBFloatEdit::PutText(const QString& text) {
    const QString n = FloatText::Normalize(text);
    if (n.isEmpty()) {
        PutValue(QVariant());
        return;
    }
    bool ok = false;
    const double v = n.toDouble(&ok);
    if (!ok) throw EConvertError(xSPbPrc::SInvalidFloat());
    PutValue(v);
}

void TQvCustomDBFloatEdit::PutValue(const QVariant& value) {
    // An amount a double would not keep is shown and kept as it is, where the
    // edit's format is plain digits.
    std::optional<qv::Currency> exact;
    // Only a Currency or a text can be exact; a double never is.
    if (value.metaType() == QMetaType::fromType<qv::Currency>())
        exact = FloatText::ExactAmount(value.value<qv::Currency>().toString());
    else if (value.metaType().id() == QMetaType::QString)
        exact = FloatText::ExactAmount(FloatText::Normalize(value.toString()));
    const QString format = EditFormat();
    if (exact && !format.contains(QLatin1Char('E'), Qt::CaseInsensitive)) {
        const qsizetype point = format.indexOf(QLatin1Char('.'));
        // The exact path takes its decimal count and grouping from the edit format, so ",#.00"
        // gives 2 decimals with commas.
        const int decimals = point < 0 ? 0 : int(format.size() - point - 1);
        const QString edit = FloatText::FixedAmount(*exact, decimals, format.contains(QLatin1Char(',')));
        const QString n = FloatText::Normalize(edit);
        // The shown text is read back. If rounding to the edit's decimals leaves 15 digits or
        // fewer, number_ becomes a double instead of a Currency.
        const std::optional<qv::Currency> shown = FloatText::ExactAmount(n);
        number_ = shown ? QVariant::fromValue(*shown) : QVariant(n.toDouble());
        DataLink()->Modified();
        setTextGuarded(IsFocusedField() ? edit : UnfocusedText());
        return;
    }
    double v = 0;
    bool ok = false;
    if (value.metaType() == QMetaType::fromType<qv::Currency>()) {
        v = value.value<qv::Currency>().toDouble();
        ok = true;
    } else if (value.metaType().id() == QMetaType::QString) {
        // A value read back from a bag is its text; an empty text is no value.
        const QString n = FloatText::Normalize(value.toString());
        if (n.isEmpty()) {
            number_ = QVariant();
            setTextGuarded(QString());
            return;
        }
        v = n.toDouble(&ok);
    } else if (!qv::isEmptyValue(value)) {
        v = value.toDouble(&ok);
    } else {
        number_ = QVariant();
        setTextGuarded(QString());
        return;
    }
    // A value that is not finite or does not convert raises EDBFloatError and leaves number_ and
    // the text as they were.
    if (!ok || !std::isfinite(v)) throw EDBFloatError(xSPbPrc::SInvalidFloat());
    const QString edit = FloatText::FormatFloat(EditFormat(), v);
    // number_ keeps the value as the edit format rounds it, not the raw value: 1.2345 with ",#.00"
    // is stored as 1.23.
    number_ = FloatText::Normalize(edit).toDouble();
    DataLink()->Modified();
    // While the field has the focus it shows the number as it is typed, so
    // that it can be edited in place (a "￥" would make every key a refusal).
    if (IsFocusedField())
        setTextGuarded(edit);
    else
        setTextGuarded(UnfocusedText());
}

// Writes the parsed number_ and not the text, so a "￥" or grouping in the text never reaches the
// field.
void TQvCustomDBFloatEdit::PostTextToLink() {
    DataLink()->SetValue(number_);
}

void TQvCustomDBFloatEdit::ShowLinkedValue() {
    PutValue(DataLink()->IndependentValue());
    SyncReadOnly();
    // Clearing the modified flag after the reload means showing the linked value counts as no
    // edit.
    setModified(false);
}

QValidator::State TQvCustomDBFloatEdit::ValidateInput(QString& text, int& pos) const {
    const QValidator::State s = TQvCustomDBEdit::ValidateInput(text, pos);
    // Text set by the edit itself, and changes made without the focus, keep the base check's
    // result untouched.
    if (s == QValidator::Invalid || settingText_ || !hasFocus()) return s;
    // Group the integer digits while the operator types; the caret moves by
    // the change in length.
    const QString n = FloatText::Normalize(text);
    // Only a complete number under a grouping edit format is regrouped; a lone minus or a text
    // that is not yet a number stays as typed.
    if (n.isEmpty() || n == QLatin1String("-") || !FloatText::IsNumber(n) ||
        !EditFormat().contains(QLatin1Char(',')))
        return s;
    const QString grouped = FloatText::Group(n);
    if (grouped != text) {
        // Typing a fourth digit at the end of "123" gives text "1234" and pos 4. The grouped text
        // is "1,234", so pos moves to 5.
        pos = std::clamp(pos + int(grouped.size() - text.size()), 0, int(grouped.size()));
        text = grouped;
    }
    return s;
}

void TQvCustomDBFloatEdit::Change() {
    TQvCustomDBEdit::Change();
    if (settingText_) return;
    try {
        // After each text change the value is reparsed. During a paste, a bad text is only
        // flagged, so PasteText can restore the earlier text; otherwise the error shows in a
        // message box.
        parseText();
    } catch (const EConvertError& e) {
        if (pasting_)
            pasteFailed_ = true;
        else
            ControlMessageBox(this, e.Message(), xSPbPrc::SError(), qv::MsgIcon::Critical);
    }
}

bool TQvCustomDBFloatEdit::AcceptsChar(QChar c) const {
    // Tries the character on a copy of the text at the caret, replacing any selection. It is
    // refused if the result would not be a number or would have more decimals than DecimalPlaces
    // before an exponent. It is also refused if the result would start with a minus while min is
    // at least 0 and max is positive. So with 2 places, a fourth character at the end of "1.23" is
    // refused.
    QString t = text();
    const int start = hasSelectedText() ? selectionStart() : cursorPosition();
    const int length = hasSelectedText() ? int(selectedText().size()) : 0;
    t.replace(start, length, c);
    const QString n = FloatText::Normalize(t);
    const qsizetype point = n.indexOf(QLatin1Char('.'));
    if (point >= 0) {
        qsizetype end = n.indexOf(QLatin1Char('E'), point, Qt::CaseInsensitive);
        if (end < 0) end = n.size();
        if (end - point - 1 > decimalPlaces_) return false;
    }
    if (!n.isEmpty() && !FloatText::IsNumber(n)) return false;
    if (minValue_ >= 0 && maxValue_ > 0 && n.startsWith(QLatin1Char('-'))) return false;
    return true;
}

// ---- stepping --------------------------------------------------------------------------------------

void TQvCustomDBFloatEdit::StepValue(bool up) {
    // Stepping needs a nonzero Increment, a writable edit and a data link that enters edit mode.
    // From no value, both directions give Increment itself: with Increment 0.5, Up or Down on an
    // empty edit gives 0.5.
    if (increment_ == 0 || ReadOnly() || !DataLink()->Edit()) return;
    double v = increment_;
    if (number_.isValid()) v = number_.toDouble() + (up ? increment_ : -increment_);
    PutValue(ClampToBounds(v));
    if (hasFocus()) selectAll();
}

void TQvCustomDBFloatEdit::KeyDown(int& key, Qt::KeyboardModifiers shift) {
    TQvCustomDBEdit::KeyDown(key, shift);
    if (key != Qt::Key_Up && key != Qt::Key_Down) return;
    // Arrows with Ctrl or Alt are left to the base handling.
    if (shift & (Qt::ControlModifier | Qt::AltModifier)) return;
    if (!ReadOnly()) {
        StepValue(key == Qt::Key_Up);
        // Setting key to 0 marks the arrow as used by the step.
        key = 0;
    }
}

void TQvCustomDBFloatEdit::KeyPress(QChar& key) {
    // While the calculator is open, Enter accepts and Esc cancels it, and the key is used up.
    if (calcOpen_ && (key == QChar(13) || key == QChar(27))) {
        CloseDropDown(key == QChar(13));
        key = QChar();
        return;
    }
    // Backspace right after a thousands comma removes the digit before it.
    if (key == QChar(8) && !hasSelectedText() && cursorPosition() > 0 &&
        text()[cursorPosition() - 1] == QLatin1Char(','))
        setCursorPosition(cursorPosition() - 1);
    TQvCustomDBEdit::KeyPress(key);
    if (key.isNull()) return;
    // A typed comma counts as the decimal point, since commas in this edit only group digits.
    if (key == QLatin1Char(',')) key = QLatin1Char('.');
    // A space, too, can never be part of a number.
    if (key.unicode() >= 32 && !AcceptsChar(key))
        key = QChar();
    else if (key == QLatin1Char('-') && mustCorr_)
        key = QChar();
}

void TQvCustomDBFloatEdit::wheelEvent(QWheelEvent* e) {
    const int dy = e->angleDelta().y();
    // While the calculator is open, the wheel goes to it. Otherwise a wheel turn without Shift
    // steps the value, and Shift leaves it to the base class.
    if (calcOpen_ && calc_) {
        QApplication::sendEvent(calc_, e);
        return;
    }
    if (dy != 0 && !(e->modifiers() & Qt::ShiftModifier) && !ReadOnly()) {
        StepValue(dy > 0);
        e->accept();
        return;
    }
    TQvCustomDBEdit::wheelEvent(e);
}

void TQvCustomDBFloatEdit::PressDropButton(bool down) {
    if (EditButton()->Style() == ebsUpDown) {
        // In up-down style the button steps the value: down true steps down, false steps up.
        if (!ReadOnly()) StepValue(!down);
        return;
    }
    TQvCustomDBEdit::PressDropButton(down);
}

// ---- focus and paste -----------------------------------------------------------------------------

void TQvCustomDBFloatEdit::DoEnter() {
    TQvCustomDBEdit::DoEnter();
    setAlignment(Qt::AlignRight | Qt::AlignVCenter); // right-aligned also while typing
}

void TQvCustomDBFloatEdit::DoExit() {
    // DoExit may destroy the edit through the exit handlers; the guarded pointer keeps the
    // alignment call off a deleted object.
    QPointer<TQvCustomDBFloatEdit> self(this);
    TQvCustomDBEdit::DoExit();
    if (self) setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

// Pastes with pasting_ raised, so Change only flags a text that fails to parse. After a failure,
// the earlier text comes back, number_ is reparsed from it, and the edit is selected and focused.
void TQvCustomDBFloatEdit::PasteText() {
    const QString before = text();
    pasteFailed_ = false;
    {
        QScopedValueRollback<bool> guard(pasting_, true);
        if (!ReadOnly()) DataLink()->Edit();
        paste();
    }
    if (!pasteFailed_) return;
    setTextGuarded(before);
    try {
        parseText();
    } catch (const EConvertError&) {
    }
    selectAll();
    if (!hasFocus()) setFocus(Qt::OtherFocusReason);
}

void TQvCustomDBFloatEdit::keyPressEvent(QKeyEvent* e) {
    // Every paste key sequence goes through PasteText, so a bad paste is undone.
    if (e->matches(QKeySequence::Paste)) {
        PasteText();
        e->accept();
        return;
    }
    TQvCustomDBEdit::keyPressEvent(e);
}

void TQvCustomDBFloatEdit::contextMenuEvent(QContextMenuEvent* e) {
    QMenu* menu = createStandardContextMenu();
    // The standard menu's Paste action is rewired to PasteText, so menu pastes are checked like
    // keyboard ones; the menu deletes itself when closed.
    if (QAction* a = qv::standardEditAction(menu, qv::EditAction::Paste)) {
        a->disconnect(this);
        connect(a, &QAction::triggered, this, &TQvCustomDBFloatEdit::PasteText);
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(e->globalPos());
}

// ---- calculator ----------------------------------------------------------------------------------

TPopupCalc* TQvCustomDBFloatEdit::CalculatorWindow() {
    // The calculator is made on first use, is owned by the edit, and is reused from then on.
    if (!calc_) {
        calc_ = new TPopupCalc(this);
        calc_->hide();
    }
    return calc_;
}

void TQvCustomDBFloatEdit::OpenDropDown() {
    TQvCustomDBEdit::OpenDropDown();
    // A second open while the calculator shows does nothing more.
    if (calcOpen_) return;
    if (OnDropDown) OnDropDown(this);
    TPopupCalc* calc = CalculatorWindow();
    // The calculator starts from the current value, or from 0 when there is none.
    calc->SetValue(number_.isValid() ? number_ : QVariant(0.0));
    calc->SetFlat(Flat());
    calc->adjustSize();
    // The alignment passed is 1 in right-to-left layouts and 0 otherwise.
    calc->move(PlaceDropDown(calc, isRightToLeft() ? 1 : 0));
    calcOpen_ = true;
    SetDroppedDown(true);
    calc->show();
    deselect();
}

void TQvCustomDBFloatEdit::CloseDropDown(bool accept) {
    // Without the calculator open, only the base closing runs.
    if (!calcOpen_) {
        TQvCustomDBEdit::CloseDropDown(accept);
        return;
    }
    // calcOpen_ is cleared before the focus returns, so any close reached again through that focus
    // change takes the base path.
    calcOpen_ = false;
    if (TEditButtonControl* c = MainButtonControl()) c->CancelMode();
    calc_->hide();
    if (!hasFocus() && isVisible()) setFocus(Qt::PopupFocusReason);
    SetDroppedDown(false);
    TQvCustomDBEdit::CloseDropDown(accept);
    IgnoreNextPress(MainButtonControl());
    // The calculator's result is applied only on accept, when the edit is writable and the link
    // enters edit mode; a failure to convert is shown as a hint instead of being thrown.
    if (accept && !ReadOnly() && DataLink()->Edit()) {
        const QVariant v = calc_->GetValue();
        if (v.isValid()) {
            try {
                PutValue(v);
            } catch (const std::exception& e) {
                ShowHintBox(this, ExceptionText(e));
            }
            if (hasFocus()) selectAll();
        }
    }
    // OnCloseUp is raised on each close of the calculator, whether accepted or not.
    if (OnCloseUp) OnCloseUp(this, accept);
}
