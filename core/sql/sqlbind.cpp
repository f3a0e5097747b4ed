/*
 * Turns a value a window collected into the value bound for one column's placeholder, chosen by
 * the column's kind. bindValue handles text and blob columns itself and hands each other kind
 * family to its own converter: integer, float, money, boolean or date and time. Each converter
 * passes its kind's native type through, reads text by fixed rules and converts other types. A
 * value it cannot read throws DbError through refuse, naming the column's label, or its name when
 * the label is empty.
 */
#include "core/sql/sqlbind.h"

#include "core/sql/dberror.h"

#include <QLocale>
#include <cmath>
#include <optional>
#include <string_view>

namespace qv {

namespace {

QString labelOf(const BindColumn& column) {
    return column.label.isEmpty() ? column.name : column.label;
}

[[noreturn]] void refuse(const BindColumn& column, const QString& text, const char* what) {
    throw DbError(invalidValueText(labelOf(column), text, QString::fromUtf8(what)));
}

[[noreturn]] void refuseAsText(const BindColumn& column) {
    throw DbError(QStringLiteral("[%1]的值含有不能作为文本保存的字符").arg(labelOf(column)));
}

// Characters as the databases count them: a pair of surrogates is one.
qsizetype characterCount(const QString& t) {
    qsizetype n = 0;
    for (const QChar c : t)
        if (!c.isLowSurrogate()) ++n;
    return n;
}

bool isText(const QVariant& v) {
    return v.metaType().id() == QMetaType::QString;
}

// The text form of a non-text value, used both in refusal messages and as what text and blob
// columns store. A double gives its shortest round-trip text (0.1 gives "0.1"), a bool gives "1"
// or "0", dates and times use fixed formats, and bytes are decoded as UTF-8.
QString plainText(const QVariant& v) {
    switch (v.metaType().id()) {
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::QByteArray:
        return QString::fromUtf8(v.toByteArray());
    default:
        return v.toString();
    }
}

// Whole numbers come back as qlonglong. Empty text binds 0, integer text is parsed directly, and a
// Currency or double is truncated toward zero rather than rounded.
QVariant integerValue(const QVariant& v, const BindColumn& column) {
    // A key or a count as it comes, without the general conversion.
    if (v.metaType().id() == QMetaType::Int)
        return QVariant(qlonglong(*static_cast<const int*>(v.constData())));
    if (v.metaType().id() == QMetaType::LongLong) return v;
    if (isText(v)) {
        const QString t = v.toString().trimmed();
        if (t.isEmpty()) return QVariant(qlonglong(0));
        bool ok = false;
        const qlonglong n = t.toLongLong(&ok);
        if (ok) return QVariant(n);
        // A whole number written as a decimal or with an exponent is accepted: "1e3" gives 1000,
        // while "2.5" fails the trunc test and is refused. The 9.2e18 bound keeps the cast inside
        // the qlonglong range.
        const double d = QLocale::c().toDouble(t, &ok);
        if (ok && std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.2e18)
            return QVariant(qlonglong(d));
        refuse(column, v.toString(), "整数");
    }
    if (v.metaType() == QMetaType::fromType<Currency>())
        return QVariant(qlonglong(v.value<Currency>().raw() / 10000));
    if (v.metaType().id() == QMetaType::Double || v.metaType().id() == QMetaType::Float)
        return QVariant(qlonglong(std::trunc(v.toDouble())));
    bool ok = false;
    const qlonglong n = v.toLongLong(&ok);
    if (!ok) refuse(column, plainText(v), "整数");
    return QVariant(n);
}

QVariant floatValue(const QVariant& v, const BindColumn& column) {
    if (isText(v)) {
        const QString t = v.toString().trimmed();
        if (t.isEmpty()) return QVariant(0.0);
        bool ok = false;
        // The C locale always reads '.' as the decimal point, whatever the system locale. Text
        // such as "inf" parses but is refused as not finite.
        const double d = QLocale::c().toDouble(t, &ok);
        if (!ok || !std::isfinite(d)) refuse(column, v.toString(), "数字");
        return QVariant(d);
    }
    if (v.metaType() == QMetaType::fromType<Currency>()) return QVariant(v.value<Currency>().toDouble());
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok) refuse(column, plainText(v), "数字");
    return QVariant(d);
}

// An amount's text with no blank, separator or character beyond ASCII (as
// amounts nearly always come) read where it is: Currency::fromString's
// trimming, removal of separators and conversion would each copy it and
// leave it as it is. Nothing for any other text (fromString reads it); else
// the amount read, or none when the text is no amount.
std::optional<std::optional<Currency>> plainAmount(const QString& t) {
    constexpr qsizetype kMax = 64;
    // The limit keeps the copy inside the stack buffer; empty or longer text goes to
    // Currency::fromString instead.
    if (t.isEmpty() || t.size() > kMax) return std::nullopt;
    char ascii[kMax];
    for (qsizetype i = 0; i < t.size(); ++i) {
        const char16_t c = t[i].unicode();
        // A blank, a control character, a comma or anything beyond ASCII sends the text to the
        // general path, so "12.50" is read here while "1,234.50" and " 12" are not.
        if (c <= u' ' || c > u'~' || c == u',') return std::nullopt;
        ascii[i] = char(c);
    }
    return Currency::fromAscii(std::string_view(ascii, std::size_t(t.size())));
}

QVariant currencyValue(const QVariant& v, const BindColumn& column) {
    if (v.metaType() == QMetaType::fromType<Currency>()) return v;
    if (isText(v)) {
        // An engaged outer optional means the fast path has decided; an empty inner optional then
        // means the text is no amount.
        if (const auto plain = plainAmount(*static_cast<const QString*>(v.constData()))) {
            if (!*plain) refuse(column, v.toString(), "金额");
            return QVariant::fromValue(**plain);
        }
        const QString t = v.toString().trimmed();
        // Text of blanks only reaches this point, because plainAmount declines empty and blank
        // text, and binds a default Currency.
        if (t.isEmpty()) return QVariant::fromValue(Currency());
        const std::optional<Currency> c = Currency::fromString(t);
        if (!c) refuse(column, v.toString(), "金额");
        return QVariant::fromValue(*c);
    }
    switch (v.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const std::optional<Currency> c = Currency::fromDoubleInRange(v.toDouble());
        if (!c) refuse(column, plainText(v), "金额");
        return QVariant::fromValue(*c);
    }
    case QMetaType::Bool:
        // True is one whole unit, raw 10000.
        return QVariant::fromValue(Currency::fromRaw(v.toBool() ? 10000 : 0));
    default:
        break;
    }
    bool ok = false;
    const qlonglong n = v.toLongLong(&ok);
    // The bound keeps n * 10000 within kMaxRaw, so an integer 5 becomes raw 50000 without
    // overflow.
    if (!ok || n > Currency::kMaxRaw / 10000 || n < -Currency::kMaxRaw / 10000)
        refuse(column, plainText(v), "金额");
    return QVariant::fromValue(Currency::fromRaw(n * 10000));
}

QVariant boolValue(const QVariant& v, const BindColumn& column) {
    if (!isText(v)) {
        if (v.metaType().id() == QMetaType::Bool) return v;
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!ok) refuse(column, plainText(v), "逻辑值");
        // Any nonzero number is true, so 2 and -0.5 both bind true.
        return QVariant(d != 0);
    }
    const QString t = v.toString().trimmed().toLower();
    if (t.isEmpty() || t == QLatin1String("false") || t == QLatin1String("f") || t == QLatin1String("0"))
        return QVariant(false);
    if (t == QLatin1String("true") || t == QLatin1String("t") || t == QLatin1String("1") ||
        t == QLatin1String("-1"))
        return QVariant(true);
    // Text outside both lists, such as "yes", is refused.
    refuse(column, v.toString(), "逻辑值");
}

QDateTime parseDateTime(const QString& t) {
    static const char* formats[] = {"yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm",
                                    "yyyy-MM-ddTHH:mm:ss.zzz", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd"};
    // Formats are tried in order and the first valid one wins; a bare date gives midnight, and
    // text matching none gives an invalid QDateTime.
    for (const char* f : formats) {
        const QDateTime dt = QDateTime::fromString(t, QLatin1String(f));
        if (dt.isValid()) return dt;
    }
    return {};
}

QVariant dateValue(const QVariant& v, const BindColumn& column) {
    const FieldKind k = column.kind;
    if (isText(v)) {
        const QString t = v.toString().trimmed();
        // Empty text binds NULL for date and time columns, unlike the 0 or false bound for numeric
        // and boolean ones.
        if (t.isEmpty()) return Null();
        if (k == FieldKind::Time) {
            for (const char* f : {"HH:mm:ss.zzz", "HH:mm:ss", "HH:mm"}) {
                const QTime tm = QTime::fromString(t, QLatin1String(f));
                if (tm.isValid()) return QVariant(tm);
            }
            // A time column also takes a full date-time text and keeps only its time part.
            const QDateTime dt = parseDateTime(t);
            if (dt.isValid()) return QVariant(dt.time());
            refuse(column, v.toString(), "时间");
        }
        const QDateTime dt = parseDateTime(t);
        if (!dt.isValid()) refuse(column, v.toString(), "日期");
        return k == FieldKind::Date ? QVariant(dt.date()) : QVariant(dt);
    }
    switch (v.metaType().id()) {
    case QMetaType::QDate:
        if (k == FieldKind::Time) refuse(column, plainText(v), "时间");
        // A QDate bound to a date-time column becomes midnight of that day.
        return k == FieldKind::Date ? v : QVariant(v.toDate().startOfDay());
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        if (k == FieldKind::Date) return QVariant(dt.date());
        if (k == FieldKind::Time) return QVariant(dt.time());
        return v;
    }
    case QMetaType::QTime:
        if (k == FieldKind::Time) return v;
        break;
    default:
        break;
    }
    // A QTime is accepted only by a time column; for a date or date-time column it falls through
    // to this refusal.
    refuse(column, plainText(v), k == FieldKind::Time ? "时间" : "日期");
}

} // namespace

bool storableAsText(const QVariant& value) {
    if (value.metaType().id() == QMetaType::QByteArray) {
        const QByteArray bytes = value.toByteArray();
        // Invalid UTF-8 decodes to replacement characters, so re-encoding differs from the
        // original bytes and the value is refused.
        return !bytes.contains('\0') && QString::fromUtf8(bytes).toUtf8() == bytes;
    }
    return !(isText(value) ? value.toString() : plainText(value)).contains(QChar(0));
}

QString likePatternText(const QString& text) {
    // Only the backslash is doubled, so under kLikeEscape "%" and "_" stay wildcards while a typed
    // "a\b" becomes "a\\b" and matches itself.
    return QString(text).replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
}

void checkSearchText(const QString& text) {
    if (text.size() > kMaxSearchText)
        throw DbError(QStringLiteral("查询内容太长，不能超过%1个字符").arg(kMaxSearchText));
}

QVariant bindValue(const QVariant& value, const BindColumn& column) {
    if (!value.isValid() || isNull(value)) return Null();
    const bool text = isText(value);
    // Typed nulls such as a null QDate bind NULL, but a null QString is exempt and reaches the
    // text handling, where it binds ''.
    if (!text && value.isNull()) return Null();
    switch (column.kind) {
    case FieldKind::Text:
    case FieldKind::Memo: {
        // Text, as nearly every value comes, is read where it is: no copy of
        // it is made to look at it, and the value itself goes on.
        const QString made = text ? QString() : plainText(value);
        // For text, the reference points into the value's own data, so no copy is made.
        const QString& t = text ? *static_cast<const QString*>(value.constData()) : made;
        // A text column gives back what it was given or nothing: bytes that
        // are no UTF-8 text would come back altered, and the server cuts a
        // text at a zero character while reporting success.
        if (text ? t.contains(QChar(0)) : !storableAsText(value)) refuseAsText(column);
        // The character count never exceeds the QChar count, so it is worked out only when the
        // QChar count is over the size. With size 10, eleven QChars holding one surrogate pair
        // count as 10 characters and pass.
        if (column.size > 0 && t.size() > column.size && characterCount(t) > column.size)
            throw DbError(QStringLiteral("[%1]的值不能超过%2个字符").arg(labelOf(column)).arg(column.size));
        // A null QString is bound as empty text so the database gets '' rather than NULL.
        if (t.isNull()) return QVariant(QString(QLatin1String("")));
        // A non-text value binds its text form; text binds the value itself.
        return text ? value : QVariant(t);
    }
    case FieldKind::SmallInt:
    case FieldKind::Integer:
    case FieldKind::LargeInt:
    case FieldKind::Word:
        return integerValue(value, column);
    case FieldKind::Float:
        return floatValue(value, column);
    case FieldKind::Bcd: {
        // A number column other than money takes the exact decimal text: a
        // Currency binds as money does, which the embedded database keeps as
        // a count of ten-thousandths (core/sql/sqlitemoney.h).
        const QVariant c = currencyValue(value, column);
        return c.metaType() == QMetaType::fromType<Currency>() ? QVariant(c.value<Currency>().toString()) : c;
    }
    case FieldKind::Currency:
        return currencyValue(value, column);
    case FieldKind::Boolean:
        return boolValue(value, column);
    case FieldKind::Date:
    case FieldKind::Time:
    case FieldKind::DateTime:
        return dateValue(value, column);
    case FieldKind::Blob:
        // Byte arrays pass as they are; anything else binds the UTF-8 bytes of its text form.
        return QVariant(value.metaType().id() == QMetaType::QByteArray ? value.toByteArray()
                                                                       : plainText(value).toUtf8());
    }
    // Only a kind missing from the switch reaches this point, and its value passes unchanged.
    return value;
}

} // namespace qv
