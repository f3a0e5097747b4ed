// The values of the record set's cells: what a value of any type becomes in a
// cell of a kind, the text forms of dates, times and numbers, and the
// case-blind order of UTF-8 texts.
#include "core/records/recordvalues.h"
#include "core/records/recorddata.h"

#include <QLocale>
#include <cmath>
#include <limits>

namespace qv {

// ---- Field kinds -----------------------------------------------------------

std::pair<std::int64_t, std::int64_t> integerRange(FieldKind k) {
    // Signed 16-bit for SmallInt, signed 32-bit for Integer, unsigned 16-bit for Word; every other
    // kind gets the full int64 range, so normalize's range check never refuses a LargeInt that
    // toInt64 could produce.
    switch (k) {
    case FieldKind::SmallInt:
        return {-32768, 32767};
    case FieldKind::Integer:
        return {std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()};
    case FieldKind::Word:
        return {0, 65535};
    default:
        return {std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()};
    }
}

namespace {

// 24 * 60 * 60 * 1000, used to join a julian day and the milliseconds since midnight into one
// number and split it back.
constexpr std::int64_t MsPerDay = 86400000;

bool isStringType(int id) {
    return id == QMetaType::QString || id == QMetaType::QChar || id == QMetaType::QByteArray;
}

// Unassigned, Null, or a typed null handed back by QtSql (not an empty text).
bool isNullInput(const QVariant& v) {
    // A QDate, QTime or QDateTime that is not valid counts as no value before normalize reaches
    // its date cases; a null QString or QByteArray still counts as a value, so normalize can treat
    // it as an empty text.
    if (!v.isValid() || isNull(v)) return true;
    switch (v.metaType().id()) {
    case QMetaType::QDate:
        return !v.toDate().isValid();
    case QMetaType::QTime:
        return !v.toTime().isValid();
    case QMetaType::QDateTime:
        return !v.toDateTime().isValid();
    default:
        return v.isNull() && !isStringType(v.metaType().id());
    }
}

std::optional<qint64> toInt64(const QVariant& v) {
    switch (v.metaType().id()) {
    case QMetaType::Bool:
        // True becomes -1, the same form variantText writes for a boolean.
        return v.toBool() ? -1 : 0;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Long:
    case QMetaType::ULong:
        return v.toLongLong();
    // An unsigned value above the qint64 maximum has no int64, so it is refused instead of
    // wrapping to a negative number.
    case QMetaType::ULongLong: {
        const qulonglong u = v.toULongLong();
        if (u > qulonglong(std::numeric_limits<qint64>::max())) return std::nullopt;
        return qint64(u);
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        // 9.2e18 lies just under 2^63 (about 9.223e18), so llround cannot overflow; NaN and
        // infinities are refused. llround rounds half away from zero: 2.5 gives 3, -2.5 gives -3.
        if (!std::isfinite(d) || std::fabs(d) >= 9.2e18) return std::nullopt;
        return qint64(std::llround(d));
    }
    default:
        break;
    }
    if (v.metaType() == QMetaType::fromType<Currency>()) {
        const qint64 raw = v.value<Currency>().raw();
        // Rounds ten-thousandths half away from zero: raw 25000 (2.5) gives 30000 / 10000 = 3, raw
        // -25000 gives -3, raw 14999 gives 1.
        return (raw >= 0 ? raw + 5000 : raw - 5000) / 10000;
    }
    // A whole number is read directly; otherwise the text is read as a money amount and rounded as
    // above, so "2.5" gives 3 and "1,234" gives 1234 because fromString drops the commas.
    if (v.metaType().id() == QMetaType::QString || v.metaType().id() == QMetaType::QByteArray) {
        const QString t = v.toString().trimmed();
        bool ok = false;
        const qint64 i = t.toLongLong(&ok);
        if (ok) return i;
        if (auto c = Currency::fromString(t)) return toInt64(QVariant::fromValue(*c));
    }
    return std::nullopt;
}

std::optional<double> toDouble(const QVariant& v) {
    const int id = v.metaType().id();
    // A boolean follows the -1/0 form used for integers.
    if (id == QMetaType::Bool) return v.toBool() ? -1.0 : 0.0;
    if (id == QMetaType::QString || id == QMetaType::QByteArray) {
        QString t = v.toString().trimmed();
        bool ok = false;
        // The C locale fixes '.' as the decimal mark; if that fails, commas are taken as grouping
        // and removed, so "1,234.5" gives 1234.5.
        double d = QLocale::c().toDouble(t, &ok);
        if (!ok) {
            t.remove(QLatin1Char(','));
            d = QLocale::c().toDouble(t, &ok);
        }
        if (ok) return d;
        return std::nullopt;
    }
    if (v.metaType() == QMetaType::fromType<Currency>()) return v.value<Currency>().toDouble();
    bool ok = false;
    const double d = v.toDouble(&ok);
    // Dates and times are refused even when QVariant reports a successful conversion to double.
    if (ok && (id != QMetaType::QDate && id != QMetaType::QDateTime && id != QMetaType::QTime)) return d;
    return std::nullopt;
}

std::optional<Currency> toCurrency(const QVariant& v) {
    if (v.metaType() == QMetaType::fromType<Currency>()) return v.value<Currency>();
    const int id = v.metaType().id();
    if (id == QMetaType::QString || id == QMetaType::QByteArray) return Currency::fromString(v.toString());
    // Doubles go through the range-checked conversion, so an amount past the money range gives
    // nullopt rather than a wrapped raw count.
    if (id == QMetaType::Double || id == QMetaType::Float) return Currency::fromDoubleInRange(v.toDouble());
    if (auto i = toInt64(v)) {
        // The integer is scaled to ten-thousandths only if the product fits in int64: 5 becomes
        // raw 50000. A boolean reaches here through toInt64, so true becomes raw -10000.
        if (*i > std::numeric_limits<qint64>::max() / 10000 ||
            *i < std::numeric_limits<qint64>::min() / 10000)
            return std::nullopt;
        return Currency::fromRaw(*i * 10000);
    }
    return std::nullopt;
}

} // namespace

// ---- Text forms ------------------------------------------------------------

std::int64_t dateTimeToMs(const QDateTime& dt) {
    // The time zone is ignored and only the wall-clock date and time are kept. One second past
    // midnight on julian day J gives J * 86400000 + 1000.
    return dt.date().toJulianDay() * MsPerDay + dt.time().msecsSinceStartOfDay();
}

QDateTime msToDateTime(std::int64_t ms) {
    // C++ division truncates toward zero, so a negative remainder is moved into the day before.
    // For ms = -1 the first split is day 0 with rest -1, which becomes day -1 with rest 86399999,
    // that is 23:59:59.999.
    std::int64_t day = ms / MsPerDay;
    std::int64_t rest = ms % MsPerDay;
    if (rest < 0) {
        rest += MsPerDay;
        --day;
    }
    return QDateTime(QDate::fromJulianDay(day), QTime::fromMSecsSinceStartOfDay(int(rest)));
}

namespace {

// Reads digits from text[i]; false when there are none.
bool readNumber(QStringView t, qsizetype& i, int& out, int maxDigits = 9) {
    const qsizetype start = i;
    out = 0;
    // maxDigits (at most 9) keeps out below 2^31. Reading stops at the first non-digit or after
    // maxDigits digits, and i is left there.
    while (i < t.size() && i - start < maxDigits && t[i] >= QLatin1Char('0') && t[i] <= QLatin1Char('9'))
        out = out * 10 + (t[i++].unicode() - '0');
    return i > start;
}

// Date part at text[i]: yyyy-M-d, yyyy/M/d or M/d/yyyy; i moves past it.
std::optional<QDate> readDate(QStringView t, qsizetype& i) {
    int a = 0, b = 0, c = 0;
    const qsizetype start = i;
    if (!readNumber(t, i, a)) return std::nullopt;
    const qsizetype firstLen = i - start;
    if (i >= t.size() || (t[i] != QLatin1Char('-') && t[i] != QLatin1Char('/') && t[i] != QLatin1Char('.')))
        return std::nullopt;
    const QChar sep = t[i++];
    // Both separators must be the same character, so a text mixing '-' and '/' is refused.
    if (!readNumber(t, i, b) || i >= t.size() || t[i] != sep) return std::nullopt;
    ++i;
    if (!readNumber(t, i, c)) return std::nullopt;
    QDate d;
    // A four-digit first number means year-month-day with any of the three separators. Otherwise
    // only '/' is accepted, read as month/day/year. A '-' or '.' form with a short first number
    // leaves d invalid, so it is refused.
    if (firstLen == 4)
        d = QDate(a, b, c);
    else if (sep == QLatin1Char('/'))
        d = QDate(c, a, b); // M/d/yyyy
    if (!d.isValid()) return std::nullopt;
    return d;
}

std::optional<QTime> readTime(QStringView t, qsizetype& i) {
    int h = 0, m = 0, s = 0, ms = 0;
    // Hours and minutes are required, each at most two digits. Seconds are optional, and a
    // fraction is allowed only after the seconds.
    if (!readNumber(t, i, h, 2) || i >= t.size() || t[i] != QLatin1Char(':')) return std::nullopt;
    ++i;
    if (!readNumber(t, i, m, 2)) return std::nullopt;
    if (i < t.size() && t[i] == QLatin1Char(':')) {
        ++i;
        if (!readNumber(t, i, s, 2)) return std::nullopt;
        if (i < t.size() && t[i] == QLatin1Char('.')) {
            ++i;
            const qsizetype start = i;
            int frac = 0;
            if (!readNumber(t, i, frac, 3)) return std::nullopt;
            for (qsizetype n = i - start; n < 3; ++n)
                frac *= 10;
            ms = frac;
            while (i < t.size() && t[i].isDigit())
                ++i; // finer digits are dropped
        }
    }
    QTime time(h, m, s, ms);
    // QTime rejects values out of range, such as hour 24 or minute 61.
    if (!time.isValid()) return std::nullopt;
    return time;
}

// Skips a trailing time-zone mark ("Z", "+08", "+08:00") as the server may send it.
void skipZone(QStringView t, qsizetype& i) {
    if (i < t.size() && (t[i] == QLatin1Char('Z') || t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))) {
        qsizetype j = i + 1;
        while (j < t.size() && (t[j].isDigit() || t[j] == QLatin1Char(':')))
            ++j;
        // 'Z' is always consumed, but '+' or '-' only when digits or colons follow; a bare sign
        // stays and makes the caller's end-of-text check fail. The offset is skipped, not applied,
        // so the time stays as written.
        if (t[i] == QLatin1Char('Z') || j > i + 1) i = j;
    }
}

} // namespace

std::optional<QDate> parseDateText(QStringView text) {
    const QStringView t = text.trimmed();
    qsizetype i = 0;
    auto d = readDate(t, i);
    if (!d) return std::nullopt;
    // A plain date, or a full date-time whose time is dropped; any other trailing text gives
    // nullopt.
    if (i == t.size()) return d;
    // A date-time text gives its date.
    if (t[i] == QLatin1Char(' ') || t[i] == QLatin1Char('T')) {
        ++i;
        if (readTime(t, i)) {
            skipZone(t, i);
            if (i == t.size()) return d;
        }
    }
    return std::nullopt;
}

std::optional<QTime> parseTimeText(QStringView text) {
    const QStringView t = text.trimmed();
    qsizetype i = 0;
    auto tm = readTime(t, i);
    if (tm) {
        skipZone(t, i);
        if (i == t.size()) return tm;
    }
    // A date-time text gives its time; a date alone also gets here and gives midnight, because
    // parseDateTimeText fills in 00:00.
    if (auto dt = parseDateTimeText(t)) return dt->time();
    return std::nullopt;
}

std::optional<QDateTime> parseDateTimeText(QStringView text) {
    const QStringView t = text.trimmed();
    qsizetype i = 0;
    auto d = readDate(t, i);
    if (!d) return std::nullopt;
    // A date without a time is taken as midnight.
    if (i == t.size()) return QDateTime(*d, QTime(0, 0));
    if (t[i] != QLatin1Char(' ') && t[i] != QLatin1Char('T')) return std::nullopt;
    ++i;
    auto tm = readTime(t, i);
    if (!tm) return std::nullopt;
    skipZone(t, i);
    if (i != t.size()) return std::nullopt;
    return QDateTime(*d, *tm);
}

std::optional<bool> parseBoolText(QStringView text) {
    const QStringView t = text.trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
        t.compare(QLatin1String("t"), Qt::CaseInsensitive) == 0 ||
        t.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0 ||
        t.compare(QLatin1String("y"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 ||
        t.compare(QLatin1String("f"), Qt::CaseInsensitive) == 0 ||
        t.compare(QLatin1String("no"), Qt::CaseInsensitive) == 0 ||
        t.compare(QLatin1String("n"), Qt::CaseInsensitive) == 0)
        return false;
    // Any other text counts as a C-locale number, where non-zero means true: "-1" gives true and
    // "0.0" gives false; anything else gives nullopt.
    bool ok = false;
    const double d = QLocale::c().toDouble(t, &ok);
    if (ok) return d != 0;
    return std::nullopt;
}

QString variantText(const QVariant& v) {
    if (!v.isValid() || isNull(v)) return QString();
    switch (v.metaType().id()) {
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("-1") : QStringLiteral("0");
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime: {
        const QTime t = v.toTime();
        return t.toString(t.msec() ? QStringLiteral("HH:mm:ss.zzz") : QStringLiteral("HH:mm:ss"));
    }
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        // A date-time at exactly midnight is written as its date only, the same text a Date cell
        // gives. Milliseconds appear only when they are non-zero.
        if (dt.time().msecsSinceStartOfDay() == 0) return dt.date().toString(QStringLiteral("yyyy-MM-dd"));
        return dt.toString(dt.time().msec() ? QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")
                                            : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    case QMetaType::Double:
    case QMetaType::Float:
        // Fifteen significant digits drop the binary noise, so 0.1 is written "0.1".
        return QString::number(v.toDouble(), 'g', 15);
    case QMetaType::QByteArray:
        return QString::fromUtf8(v.toByteArray());
    default:
        break;
    }
    if (v.metaType() == QMetaType::fromType<Currency>()) return v.value<Currency>().toString();
    return v.toString();
}

// ---- Text comparison ---------------------------------------------------------

namespace {

// The code point at s[i], moving i past it; a malformed byte stands for itself
// above the Unicode range, so that every text still has one order.
char32_t nextCodePoint(std::string_view s, std::size_t& i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
        ++i;
        return c;
    }
    // The lead byte decides the length: C0–DF gives 2, E0–EF gives 3, F0–F7 gives 4. A stray
    // continuation byte or F8–FF gives 0.
    const std::size_t len = c >= 0xF8 ? 0 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
    if (len == 0 || i + len > s.size()) {
        ++i;
        return 0x110000 + c;
    }
    // The mask keeps the lead byte's payload bits: 0x1F, 0x0F or 0x07. For C3 A9 the result is
    // (0x03 << 6) | 0x29 = 0xE9.
    char32_t cp = c & (0x3F >> (len - 1));
    for (std::size_t k = 1; k < len; ++k) {
        const unsigned char cc = static_cast<unsigned char>(s[i + k]);
        // A broken sequence consumes only its lead byte, so the following bytes are decoded again
        // on their own.
        if ((cc & 0xC0) != 0x80) {
            ++i;
            return 0x110000 + c;
        }
        cp = (cp << 6) | (cc & 0x3F);
    }
    i += len;
    return cp;
}

char32_t foldCodePoint(char32_t cp) {
    if (cp < 0x80) return (cp >= 'A' && cp <= 'Z') ? cp + 32 : cp;
    // Marker values above Unicode are returned unchanged, so a malformed byte never folds into a
    // real letter.
    if (cp > 0x10FFFF) return cp;
    return QChar::toCaseFolded(cp);
}

void appendUtf8(std::string& out, char32_t cp) {
    if (cp > 0x10FFFF) {
        // Beyond Unicode (a malformed byte, or a sequence decoding past U+10FFFF):
        // behind a byte no UTF-8 text has, then the number in three bytes, so
        // the bytes order as the numbers do, after every real character.
        out += char(0xFF);
        // For example, the malformed byte 0x80 becomes 0x110080 and is written as FF 11 00 80.
        out += char(cp >> 16);
        out += char((cp >> 8) & 0xFF);
        out += char(cp & 0xFF);
    } else if (cp < 0x80)
        out += char(cp);
    else if (cp < 0x800) {
        // Standard UTF-8 encoding; 0xE9 is written as C3 A9, and the byte order of the output
        // follows code-point order.
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

} // namespace

int compareTextNoCase(std::string_view a, std::string_view b) {
    std::size_t i = 0, j = 0;
    // Because UTF-8 byte order matches code-point order, this order is the same as comparing the
    // outputs of foldUtf8 byte by byte. A pair of ASCII bytes is compared after lowering A–Z; if
    // either byte is non-ASCII, both sides are decoded and folded. "abc" against "ABD" gives -1.
    while (i < a.size() && j < b.size()) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[j]);
        if ((x | y) < 0x80) {
            if (x >= 'A' && x <= 'Z') x += 32;
            if (y >= 'A' && y <= 'Z') y += 32;
            if (x != y) return x < y ? -1 : 1;
            ++i;
            ++j;
            continue;
        }
        const char32_t p = foldCodePoint(nextCodePoint(a, i));
        const char32_t q = foldCodePoint(nextCodePoint(b, j));
        if (p != q) return p < q ? -1 : 1;
    }
    if (i == a.size() && j == b.size()) return 0;
    // When all compared code points are equal, the text that ran out first sorts first: "ab" comes
    // before "AbC".
    return i == a.size() ? -1 : 1;
}

void appendFoldedUtf8(std::string_view in, std::string& out) {
    // Bytes that fold to themselves are copied a run at a time.
    std::size_t run = 0, i = 0;
    const auto cont = [&](std::size_t k) { return (static_cast<unsigned char>(in[k]) & 0xC0) == 0x80; };
    while (i < in.size()) {
        const unsigned char c = static_cast<unsigned char>(in[i]);
        if (c < 0x80) {
            if (c >= 'A' && c <= 'Z') {
                out.append(in.data() + run, i - run);
                out += char(c + 32);
                run = i + 1;
            }
            ++i;
            continue;
        }
        // U+3000 to U+9FFF (CJK punctuation, kana, ideographs) have no letter case.
        if (c >= 0xE3 && c <= 0xE9 && i + 2 < in.size() && cont(i + 1) && cont(i + 2)) {
            i += 3;
            continue;
        }
        out.append(in.data() + run, i - run);
        // A malformed byte comes out as four bytes, so the output can be longer than the input.
        appendUtf8(out, foldCodePoint(nextCodePoint(in, i)));
        run = i;
    }
    // Flushes whatever run is left at the end of the input.
    out.append(in.data() + run, i - run);
}

void foldUtf8(std::string_view in, std::string& out) {
    out.clear();
    // Folding mostly keeps the byte length, so the input size is a close reservation.
    out.reserve(in.size());
    appendFoldedUtf8(in, out);
}

// ---- Cell values -------------------------------------------------------------

QVariant RecordData::normalize(int field, const QVariant& v) const {
    // Every kind first turns missing, Null and typed-null inputs into Null.
    if (isNullInput(v)) return Null();
    const FieldKind kind = defs_[field].kind;
    const int id = v.metaType().id();
    // Blank text sent to a non-text kind becomes Null, so clearing a number cell with "" empties
    // it instead of failing.
    const bool isText = id == QMetaType::QString || id == QMetaType::QChar;
    // An empty text empties any cell that holds no text.
    if (isText && kind != FieldKind::Text && kind != FieldKind::Memo && v.toString().trimmed().isEmpty())
        return Null();
    switch (kind) {
    case FieldKind::Text:
    case FieldKind::Memo:
        if (isText) return QVariant(v.toString());
        // A non-text value put into a text cell takes variantText's form, such as "-1" for true.
        return QVariant(variantText(v));
    case FieldKind::SmallInt:
    case FieldKind::Integer:
    case FieldKind::LargeInt:
    case FieldKind::Word: {
        std::optional<qint64> i;
        if (id == QMetaType::Bool)
            i = v.toBool() ? (kind == FieldKind::Word ? 1 : -1) : 0;
        else
            i = toInt64(v);
        const auto [lo, hi] = integerRange(kind);
        // Out-of-range values go to throwBadValue; for example, 70000 fails for SmallInt and 40000
        // fits Word.
        if (!i || *i < lo || *i > hi) throwBadValue(field, v);
        // Only LargeInt is stored as qlonglong; the narrower kinds are stored as int.
        if (kind == FieldKind::LargeInt) return QVariant(qlonglong(*i));
        return QVariant(int(*i));
    }
    case FieldKind::Float:
        if (auto d = toDouble(v)) return QVariant(*d);
        throwBadValue(field, v);
    case FieldKind::Bcd:
    case FieldKind::Currency:
        if (auto c = toCurrency(v)) return QVariant::fromValue(*c);
        throwBadValue(field, v);
    case FieldKind::Boolean:
        if (id == QMetaType::Bool) return v;
        if (isText || id == QMetaType::QByteArray) {
            if (auto b = parseBoolText(v.toString())) return QVariant(*b);
        } else if (auto d = toDouble(v)) {
            return QVariant(*d != 0);
        }
        throwBadValue(field, v);
    case FieldKind::Date:
        if (id == QMetaType::QDate && v.toDate().isValid()) return v;
        // A date-time gives only its date here, and below only its time for Time cells.
        if (id == QMetaType::QDateTime && v.toDateTime().isValid()) return QVariant(v.toDateTime().date());
        if (isText || id == QMetaType::QByteArray)
            if (auto d = parseDateText(v.toString())) return QVariant(*d);
        throwBadValue(field, v);
    case FieldKind::Time:
        if (id == QMetaType::QTime && v.toTime().isValid()) return v;
        if (id == QMetaType::QDateTime && v.toDateTime().isValid()) return QVariant(v.toDateTime().time());
        if (isText || id == QMetaType::QByteArray)
            if (auto t = parseTimeText(v.toString())) return QVariant(*t);
        throwBadValue(field, v);
    case FieldKind::DateTime:
        if (id == QMetaType::QDateTime && v.toDateTime().isValid()) {
            const QDateTime dt = v.toDateTime();
            // The result is rebuilt from the date and time alone, so only the wall-clock parts are
            // kept.
            return QVariant(QDateTime(dt.date(), dt.time()));
        }
        if (id == QMetaType::QDate && v.toDate().isValid())
            return QVariant(QDateTime(v.toDate(), QTime(0, 0)));
        if (isText || id == QMetaType::QByteArray)
            if (auto dt = parseDateTimeText(v.toString())) return QVariant(*dt);
        throwBadValue(field, v);
    case FieldKind::Blob:
        if (id == QMetaType::QByteArray) return v;
        // Text put into a blob cell is stored as its UTF-8 bytes.
        if (isText) return QVariant(v.toString().toUtf8());
        throwBadValue(field, v);
    }
    throwBadValue(field, v);
}

} // namespace qv
