#include "core/records/QvParameters.h"
#include "core/records/shareditems.h"

#include "core/records/recorddata.h"

#include "core/text/ascii.h"
#include "core/text/utf8.h"
#include "core/text/gbk.h"

#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <limits>

using qv::FieldKind;
using qv::RecordSet;
using qv::RecordSetError;
using qv::RecordSetPtr;

namespace {

const QString ParamName = QStringLiteral("ParamName");
const QString ParamString = QStringLiteral("ParamString");
const QString ParamInteger = QStringLiteral("ParamInteger");
const QString ParamFloat = QStringLiteral("ParamFloat");
const QString ParamDateTime = QStringLiteral("ParamDateTime");
const QString ParamBoolean = QStringLiteral("ParamBoolean");
const QString ParamBlob = QStringLiteral("ParamBlob");
const QString ParamMemo = QStringLiteral("ParamMemo");

constexpr int NameBytes = 30;
constexpr int LongTextBytes = 256; // text this long (GBK bytes) goes to ParamMemo

QString keyOf(const QString& name) {
    // A short ASCII name (nearly every name) is lowered by its letters and
    // needs no cut; one already lower-case is its own key. Qt's lowering of
    // any text cost more than the entry's write.
    if (name.size() <= NameBytes && qv::isAscii(name)) {
        const auto upper = std::find_if(name.begin(), name.end(),
                                        [](QChar c) { return qv::asciiLower(c.unicode()) != c.unicode(); });
        if (upper == name.end()) return name;
        QString key = name;
        for (QChar& c : key)
            c = QChar(qv::asciiLower(c.unicode()));
        return key;
    }
    return qv::gbkLeft(name.toLower(), NameBytes);
}

// A float the way the bag has always shown it: up to 15 significant digits,
// exponent as "E" without "+" or leading zeros ("1.5", "1E20", "1.5E-6").
QString formatFloat(double d) {
    if (std::isnan(d)) return QStringLiteral("NAN");
    if (std::isinf(d)) return d < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    QString s = QString::number(d, 'g', 15);
    const qsizetype e = s.indexOf(QLatin1Char('e'));
    if (e < 0) return s;
    QString exp = s.mid(e + 1);
    const bool neg = exp.startsWith(QLatin1Char('-'));
    if (neg || exp.startsWith(QLatin1Char('+'))) exp.remove(0, 1);
    while (exp.size() > 1 && exp.startsWith(QLatin1Char('0')))
        exp.remove(0, 1);
    return s.left(e) + QLatin1Char('E') + (neg ? QStringLiteral("-") : QString()) + exp;
}

// The bag's fields in the order this program makes them.
enum Slot { NameSlot, StringSlot, IntegerSlot, FloatSlot, DateTimeSlot, BooleanSlot, BlobSlot, MemoSlot };
const QString* const slotNames[] = {&ParamName,     &ParamString,  &ParamInteger, &ParamFloat,
                                    &ParamDateTime, &ParamBoolean, &ParamBlob,    &ParamMemo};
using Fields = std::array<int, 8>;

// The fields every bag this program makes starts from, one list shared by all.
const qv::FieldDefs& bagDefs() {
    static const qv::FieldDefs defs{
        {ParamName, FieldKind::Text, NameBytes},
        {ParamString, FieldKind::Text, LongTextBytes - 1},
        {ParamInteger, FieldKind::Integer},
        {ParamFloat, FieldKind::Float},
        {ParamDateTime, FieldKind::Date},
        {ParamBoolean, FieldKind::Boolean},
        {ParamBlob, FieldKind::Blob},
        {ParamMemo, FieldKind::Memo},
    };
    return defs;
}

// Where the bag's fields are in rs; false when it holds no bag.
bool bagFields(const RecordSet& rs, Fields& fields) {
    // A bag this program made holds its fields in this order, spelt so; one
    // made of the shared list (nearly every bag) needs no name compared.
    const qv::FieldDefs& defs = rs.fieldDefs();
    const bool shared = qv::sharesItems(defs, bagDefs());
    bool inOrder = shared || defs.size() == qsizetype(fields.size());
    for (std::size_t i = 0; !shared && inOrder && i < fields.size(); ++i)
        inOrder = defs[qsizetype(i)].name == *slotNames[i];
    for (std::size_t i = 0; i < fields.size(); ++i) {
        fields[i] = inOrder ? int(i) : rs.fieldIndex(*slotNames[i]);
        if (fields[i] < 0) return false;
    }
    return true;
}

// A cell the way the bag hands values out: scalars as text.
QString cellText(const QVariant& v) {
    switch (v.metaType().id()) {
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float:
        return formatFloat(v.toDouble());
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime:
        return v.toDateTime().date().toString(QStringLiteral("yyyy-MM-dd"));
    default:
        return v.toString();
    }
}

// Whether a stored name (UTF-8) is the ASCII name `name` with its capitals
// lowered: compared unit by unit, without converting the name.
bool sameLowered(std::string_view stored, QStringView name) {
    if (stored.size() != std::size_t(name.size())) return false;
    for (qsizetype k = 0; k < name.size(); ++k) {
        if (char16_t(static_cast<unsigned char>(stored[std::size_t(k)])) != qv::asciiLower(name[k].unicode()))
            return false;
    }
    return true;
}

// Whether a stored name is the key (as keyOf makes it, in UTF-8 as `utf8`
// when it is beyond ASCII).
bool sameKey(std::string_view stored, const QString& key, const QByteArray& utf8) {
    return utf8.isNull() ? sameLowered(stored, key)
                         : stored == std::string_view(utf8.constData(), std::size_t(utf8.size()));
}

// The stored names of a bag's rows, read where they lie when the name field
// is plain text: a read through the record set checks field, bookmark and
// kind on each cell, and a bag's names are read many times over.
class StoredNames {
public:
    StoredNames(const RecordSet& rs, int field)
        : rs_(rs), d_(*rs.data()), field_(field),
          direct_(!d_.isLookup(field) && qv::isTextKind(d_.defs()[field].kind)) {}
    std::string_view at(qv::Bookmark b) const {
        const qint64 row = direct_ ? d_.rowOf(b) : -1;
        if (row < 0) return rs_.cellBytes(b, field_);
        return d_.isNull(std::uint32_t(row), field_) ? std::string_view()
                                                     : d_.bytes(std::uint32_t(row), field_);
    }

private:
    const RecordSet& rs_;
    const qv::RecordData& d_;
    int field_;
    bool direct_;
};

// The value of a bag record set's row, as GetParam reads it.
QVariant readEntry(const RecordSet& rs, const Fields& fields, qv::Bookmark b) {
    // Cells are read where they lie unless a lookup field needs the record
    // set's own reads (or the bookmark is bad, which they report).
    const qv::RecordData& d = *rs.data();
    const qint64 row = d.rowOf(b);
    const bool direct = row >= 0 && !d.hasLookups();
    const auto r = std::uint32_t(row);
    const auto isNull = [&](int i) { return direct ? d.isNull(r, i) : rs.cellIsNull(b, i); };
    const auto value = [&](int i) { return direct ? d.value(r, i) : rs.cellValue(b, i); };
    for (const int slot : {StringSlot, IntegerSlot, FloatSlot, DateTimeSlot, BooleanSlot, MemoSlot}) {
        const int i = fields[slot];
        if (isNull(i)) continue;
        // Text is its stored bytes: no value of the cell's own is made first.
        const qv::FieldDef& def = rs.fieldDef(i);
        if (qv::isTextKind(def.kind) && !def.isLookup())
            return QVariant(QString::fromUtf8(direct ? d.bytes(r, i) : rs.cellBytes(b, i)));
        return QVariant(cellText(value(i)));
    }
    const int blob = fields[BlobSlot];
    if (!isNull(blob)) return QVariant(value(blob).toByteArray());
    return QVariant();
}

QVariant readRow(const RecordSet& rs, const Fields& fields, int index) {
    const qv::Bookmark b = rs.bookmarkAt(index);
    return b == qv::NoBookmark ? QVariant() : readEntry(rs, fields, b);
}

QString nameAt(const RecordSet& rs, int index, int nameField) {
    const qv::Bookmark b = rs.bookmarkAt(index);
    if (b == qv::NoBookmark) return QString();
    const QVariant v = rs.cellValue(b, nameField);
    return qv::isNull(v) ? QString() : v.toString();
}

bool isEmptyText(const QVariant& v) {
    return v.metaType().id() == QMetaType::QString && v.toString().isEmpty();
}

// A variant list of byte values, as an array handed in from outside arrives.
QByteArray listToBytes(const QVariantList& list) {
    QByteArray bytes;
    bytes.reserve(list.size());
    for (const QVariant& e : list) {
        bool ok = false;
        const int n = e.toInt(&ok);
        if (!ok || n < -128 || n > 255)
            throw RecordSetError(QStringLiteral("Invalid variant type conversion"));
        bytes.append(char(n));
    }
    return bytes;
}

// Text into a cell as its UTF-8 bytes, encoded on the stack: names and
// values are mostly short, and a UTF-8 copy of each on the heap cost more
// than the write itself.
void storeText(RecordSet& rs, qv::Bookmark b, int field, QStringView text) {
    // A bag of other kinds, adopted from elsewhere, converts as any cell does.
    qv::RecordData& d = *rs.data();
    const qint64 row = d.rowOf(b);
    if (row < 0 || d.isLookup(field) || !qv::isTextKind(d.defs()[field].kind)) {
        rs.setCellValue(b, field, text.toString());
        return;
    }
    QVarLengthArray<char, 256> bytes(3 * text.size());
    const char* end = qv::putUtf8(bytes.data(), text);
    // Into the rows where they lie: the entry's row and field are the bag's
    // own, so the record set's checks of both on every cell are spared. The
    // cells of an entry just added are null, with no bytes to give back.
    const auto r = std::uint32_t(row);
    const auto len = std::size_t(end - bytes.data());
    if (d.isNull(r, field))
        d.setBytesOfNull(r, field, bytes.data(), len);
    else
        d.setBytes(r, field, bytes.data(), len);
}

// A value into the cell of its slot, as SetParam prepared it. The bag's own
// kinds take the typed writes, which spare the value's conversion through
// another QVariant; anything else converts as any cell does.
void storeValue(RecordSet& rs, qv::Bookmark b, int field, Slot slot, const QVariant& value) {
    const FieldKind kind = rs.fieldDef(field).kind;
    switch (slot) {
    case StringSlot:
    case MemoSlot:
        return storeText(rs, b, field, value.toString());
    case IntegerSlot: // within 32 bits: wider numbers came as text
        if (kind == FieldKind::Integer) return rs.setCellInt(b, field, value.toLongLong());
        break;
    case FloatSlot:
        if (kind == FieldKind::Float) return rs.setCellDouble(b, field, value.toDouble());
        break;
    case BooleanSlot:
        if (kind == FieldKind::Boolean) return rs.setCellBool(b, field, value.toBool());
        break;
    case DateTimeSlot:
        if (kind == FieldKind::Date && value.metaType().id() == QMetaType::QDate)
            return rs.setCellDate(b, field, value.toDate());
        break;
    default:
        break;
    }
    rs.setCellValue(b, field, value);
}

} // namespace

TQvParameters::TQvParameters() {
    adopt(RecordSet::create(fieldDefs()));
}

TQvParameters::TQvParameters(const QVariant& data) {
    // Reading a bag handed in is the common case: no empty bag is made first.
    if (data.isValid() && !isEmptyText(data)) {
        const RecordSetPtr rs = qv::recordSetFrom(data);
        if (rs) adopt(rs->clone());
    }
    if (!rs_) adopt(RecordSet::create(fieldDefs()));
}

void TQvParameters::adopt(RecordSetPtr rs) {
    Fields fields;
    if (!bagFields(*rs, fields)) return;
    rs_ = std::move(rs);
    fields_ = fields;
}

qv::FieldDefs TQvParameters::fieldDefs() {
    return bagDefs();
}

int TQvParameters::find(const QString& key) const {
    if (rs_->recordCount() == 0) return -1;
    // Names are compared as the stored bytes: no text is decoded per entry,
    // and an ASCII key (lowered already) is not even encoded.
    const QByteArray utf8 = qv::isAscii(key) ? QByteArray() : key.toUtf8();
    const StoredNames names(*rs_, fields_[NameSlot]);
    for (int i = 0; i < rs_->recordCount(); ++i) {
        const qv::Bookmark b = rs_->bookmarkAt(i);
        if (b != qv::NoBookmark && sameKey(names.at(b), key, utf8)) return i;
    }
    return -1;
}

void TQvParameters::SetParam(const QString& name, const QVariant& value) {
    // The key is cut the same way for every call, so a long name finds its own entry.
    const QString key = keyOf(name);
    int slot = -1;
    QVariant converted; // what the entry keeps when it is not the value itself
    const int id = value.metaType().id();
    const bool typedNull = value.isNull() && id != QMetaType::QString && id != QMetaType::QByteArray;
    if (!value.isValid() || qv::isNull(value) || typedNull) {
        // removal, or an entry without a value
    } else if (id == QMetaType::QString || id == QMetaType::QChar) {
        const QString text = value.toString();
        // No character takes more than two GBK bytes per UTF-16 unit: most
        // texts are short enough to need no encoder.
        const bool shortText = text.size() * 2 < LongTextBytes || qv::gbkLength(text) < LongTextBytes;
        slot = shortText ? StringSlot : MemoSlot;
    } else if (id == QMetaType::Bool) {
        slot = BooleanSlot;
    } else if (id == QMetaType::Int || id == QMetaType::UInt || id == QMetaType::LongLong ||
               id == QMetaType::ULongLong || id == QMetaType::Short || id == QMetaType::UShort ||
               id == QMetaType::Char || id == QMetaType::SChar || id == QMetaType::UChar ||
               id == QMetaType::Long || id == QMetaType::ULong) {
        slot = IntegerSlot;
        if (id == QMetaType::ULongLong || id == QMetaType::ULong || id == QMetaType::UInt) {
            const qulonglong u = value.toULongLong();
            if (u > qulonglong(std::numeric_limits<qint32>::max()))
                slot = StringSlot, converted = QString::number(u);
        } else {
            const qlonglong n = value.toLongLong();
            // Beyond 32 bits the digits are kept as text rather than cut.
            if (n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<qint32>::max())
                slot = StringSlot, converted = QString::number(n);
        }
    } else if (id == QMetaType::Double || id == QMetaType::Float) {
        slot = FloatSlot;
    } else if (value.metaType() == QMetaType::fromType<qv::Currency>()) {
        // Money past 15 significant digits would lose cents as a float; it keeps its exact text then.
        // Below 10^15 ten-thousandths an amount has at most 15 digits, which
        // a float keeps and shows again: the round trip through text is spared.
        const qv::Currency c = value.value<qv::Currency>();
        constexpr qint64 FloatExact = Q_INT64_C(1000000000000000);
        if ((c.raw() > -FloatExact && c.raw() < FloatExact) ||
            qv::Currency::fromString(formatFloat(c.toDouble())) == c)
            slot = FloatSlot, converted = c.toDouble();
        else
            slot = StringSlot, converted = c.toString();
    } else if (id == QMetaType::QDate || id == QMetaType::QDateTime) {
        slot = DateTimeSlot;
    } else if (id == QMetaType::QTime) {
        slot = StringSlot;
        converted = value.toTime().toString(QStringLiteral("HH:mm:ss"));
    } else if (id == QMetaType::QByteArray) {
        slot = BlobSlot;
    } else if (id == QMetaType::QVariantList) {
        slot = BlobSlot;
        converted = listToBytes(value.toList());
    } else {
        throw RecordSetError(QStringLiteral("Variant is not an array"));
    }

    // The old entry goes only once the new value is known to be storable.
    const int at = find(key);
    if (at >= 0) {
        rs_->setRecNo(at + 1);
        rs_->deleteRecord();
    }
    if (!value.isValid()) return;

    // Written into the rows directly: an entry needs no edit buffer of its own.
    // A bag mostly carries a handful of entries: room for them at once
    // rather than by doubling from one.
    if (rs_->recordCount() == 0) rs_->reserveRows(8);
    const qv::Bookmark b = rs_->appendRow();
    try {
        storeText(*rs_, b, fields_[NameSlot], key);
        if (slot >= 0)
            storeValue(*rs_, b, fields_[slot], Slot(slot), converted.isValid() ? converted : value);
    } catch (...) {
        if (rs_->gotoBookmark(b)) rs_->deleteRecord();
        throw;
    }
}

QVariant TQvParameters::GetParam(const QString& name) const {
    const int at = find(keyOf(name));
    return at < 0 ? QVariant() : readRow(*rs_, fields_, at);
}

QVariant TQvParameters::ReadParam(const QVariant& bag, const QString& name) {
    if (!bag.isValid() || isEmptyText(bag)) return QVariant();
    const RecordSetPtr rs = qv::recordSetFrom(bag);
    Fields fields;
    if (!rs || !bagFields(*rs, fields)) return QVariant();
    // The rows as a clone would show them: every live row in row order,
    // whatever filter or sort the bag's own view has.
    const QString key = keyOf(name);
    const QByteArray utf8 = qv::isAscii(key) ? QByteArray() : key.toUtf8();
    const StoredNames names(*rs, fields[NameSlot]);
    const qv::RecordData& d = *rs->data();
    for (std::uint32_t r = 0; r < d.rowCount(); ++r) {
        if (d.isDeleted(r)) continue;
        const qv::Bookmark b = d.bookmarkOf(r);
        if (sameKey(names.at(b), key, utf8)) return readEntry(*rs, fields, b);
    }
    return QVariant();
}

QList<QVariant> TQvParameters::GetParams(const QStringList& names) const {
    // The entries' names are read once, then each name looked for among
    // them. Most names asked for (a table's columns) are in no entry, and an
    // ASCII name as long as no entry is passed by without a comparison. An
    // entry's value is read once, however many names find it.
    const StoredNames stored(*rs_, fields_[NameSlot]);
    QVarLengthArray<qv::Bookmark, 16> rows;
    QVarLengthArray<std::string_view, 16> entries;
    std::uint64_t lengths = 0; // bit n: an entry n bytes long; all bits when one is 64 or longer
    for (int j = 0; j < rs_->recordCount(); ++j) {
        const qv::Bookmark b = rs_->bookmarkAt(j);
        if (b == qv::NoBookmark) continue;
        rows.append(b);
        entries.append(stored.at(b));
        const std::size_t n = entries.back().size();
        lengths |= n < 64 ? std::uint64_t(1) << n : ~std::uint64_t(0);
    }
    QVarLengthArray<qsizetype, 16> readInto(rows.size(), -1); // the name an entry's value went to first
    QList<QVariant> out(names.size());
    for (qsizetype i = 0; i < names.size(); ++i) {
        // An ASCII name short of the cut (as nearly every name is) is its
        // own key, lowered while compared.
        const QString& name = names[i];
        const bool own = name.size() <= NameBytes && qv::isAscii(name);
        if (own && !((lengths >> name.size()) & 1)) continue;
        const QString key = own ? QString() : keyOf(name);
        const QByteArray utf8 = own || qv::isAscii(key) ? QByteArray() : key.toUtf8();
        for (qsizetype k = 0; k < entries.size(); ++k) {
            if (!(own ? sameLowered(entries[k], name) : sameKey(entries[k], key, utf8))) continue;
            if (readInto[k] < 0)
                out[i] = readEntry(*rs_, fields_, rows[k]), readInto[k] = i;
            else
                out[i] = out[readInto[k]];
            break;
        }
    }
    return out;
}

QVariant TQvParameters::GetData() const {
    return qv::toVariant(rs_->copy());
}

void TQvParameters::SetData(const QVariant& data) {
    if (!data.isValid() || isEmptyText(data)) {
        Clear();
        return;
    }
    const RecordSetPtr rs = qv::recordSetFrom(data);
    if (rs) adopt(rs->clone());
}

void TQvParameters::AddFrom(const QVariant& data) {
    if (!data.isValid() || isEmptyText(data)) return;
    const RecordSetPtr rs = qv::recordSetFrom(data);
    Fields fields;
    if (!rs || !bagFields(*rs, fields))
        throw RecordSetError(QStringLiteral("The value holds no parameter bag"));
    // Read everything first: data may share its rows with this bag.
    QList<std::pair<QString, QVariant>> entries;
    for (int i = 0; i < rs->recordCount(); ++i)
        entries.append({nameAt(*rs, i, fields[NameSlot]), readRow(*rs, fields, i)});
    for (const auto& [name, value] : entries)
        SetParam(name, value);
}

void TQvParameters::Clear() {
    rs_->deleteAll();
}

int TQvParameters::Count() const {
    return rs_->recordCount();
}

QString TQvParameters::ParamNames(int index) const {
    return nameAt(*rs_, index, fields_[NameSlot]);
}

QVariant TQvParameters::ParamValues(int index) const {
    return readRow(*rs_, fields_, index);
}
