#include "sysmgmt/refdata/entity/entity.h"

#include "core/records/variant.h"
#include "core/text/ascii.h"
#include "sysmgmt/refdata/entity/entity_messages.h"

#include <QtEndian>

#include <algorithm>
#include <bit>

namespace qv {

TableDesc::TableDesc(QString tableName, QString tableCaption, QString ordernoLabel)
    : table(std::move(tableName)), caption(std::move(tableCaption)) {
    columns.append(ColumnDesc{QStringLiteral("rid"), QString(), ColumnKind::Key, 0, false, false});
    columns.append(ColumnDesc{QStringLiteral("orderno"), ordernoLabel, ColumnKind::Integer, 0, true, true});
}

TableDesc& TableDesc::text(const QString& name, const QString& lbl, int size) {
    columns.append(ColumnDesc{name, lbl, ColumnKind::Text, size, true, true});
    return *this;
}

TableDesc& TableDesc::integer(const QString& name, const QString& lbl) {
    columns.append(ColumnDesc{name, lbl, ColumnKind::Integer, 0, true, true});
    return *this;
}

TableDesc& TableDesc::floating(const QString& name, const QString& lbl) {
    columns.append(ColumnDesc{name, lbl, ColumnKind::Float, 0, true, true});
    return *this;
}

TableDesc& TableDesc::money(const QString& name, const QString& lbl) {
    columns.append(ColumnDesc{name, lbl, ColumnKind::Money, 0, true, true});
    return *this;
}

TableDesc& TableDesc::reference(const QString& name, const QString& lbl) {
    columns.append(ColumnDesc{name, lbl, ColumnKind::Reference, 0, false, true});
    return *this;
}

TableDesc& TableDesc::key(const QStringList& cols) {
    altKey = cols;
    return *this;
}

TableDesc& TableDesc::withoutEmpty(const QStringList& cols) {
    for (const QString& c : cols)
        columns[columnIndex(c)].fillEmpty = false;
    return *this;
}

TableDesc& TableDesc::dictionary(const QList<DictColumn>& cols) {
    dictColumns = cols;
    dictImportColumns = cols;
    return *this;
}

TableDesc& TableDesc::caseBlind(const QString& column) {
    columns[columnIndex(column)].caseBlind = true;
    return *this;
}

QString TableDesc::label() const {
    return entitymsg::tableLabel(table, caption);
}

QString TableDesc::columnList() const {
    // Built at once into its final size: it is part of every write's text.
    qsizetype size = 0;
    for (const ColumnDesc& c : columns)
        size += c.name.size() + 1;
    QString list;
    list.reserve(size);
    for (const ColumnDesc& c : columns) {
        if (!list.isEmpty()) list += QLatin1Char(',');
        list += c.name;
    }
    return list;
}

int TableDesc::columnIndex(const QString& name) const {
    // Asked for as spelt nearly always: that match needs no case folding.
    for (int i = 0; i < columns.size(); ++i)
        if (columns.at(i).name == name) return i;
    for (int i = 0; i < columns.size(); ++i)
        if (columns.at(i).name.size() == name.size() && columns.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

const ColumnDesc* TableDesc::findColumn(const QString& name) const {
    const int i = columnIndex(name);
    return i < 0 ? nullptr : &columns.at(i);
}

bool TableDesc::altKeyHasOrderno() const {
    for (const QString& k : altKey)
        if (k.compare(QLatin1String("orderno"), Qt::CaseInsensitive) == 0) return true;
    return false;
}

namespace {
enum AsReadTag : quint8 { TagNull, TagInteger, TagFloat, TagText, TagBytes };
constexpr quint8 kAsReadVersion = 1;

// Empty text stays text: a null QString would bind as Null.
QString realText(const QString& t) {
    return t.isNull() ? QString(QLatin1String("")) : t;
}

// The values travel in QDataStream's layout (big-endian; a text as its byte
// count and UTF-16 units, a byte array as its count and bytes, 0xFFFFFFFF
// for a null one), written and read here directly: every save carries them,
// and a stream object costs more than the few values it would move.
class AsReadWriter {
public:
    explicit AsReadWriter(QByteArray& out) : out_(out) {}
    void byte(quint8 b) { out_.append(char(b)); }
    void u32(quint32 v) {
        char b[4];
        qToBigEndian(v, b);
        out_.append(b, 4);
    }
    void u64(quint64 v) {
        char b[8];
        qToBigEndian(v, b);
        out_.append(b, 8);
    }
    void text(const QString& t) {
        if (t.isNull()) return u32(0xFFFFFFFFu);
        u32(quint32(t.size()) * 2);
        const qsizetype at = out_.size();
        out_.resize(at + t.size() * 2);
        // Not utf16(): it copies a literal's text to end it in a zero.
        qToBigEndian<char16_t>(t.constData(), t.size(), out_.data() + at);
    }
    void bytes(const QByteArray& b) {
        if (b.isNull()) return u32(0xFFFFFFFFu);
        u32(quint32(b.size()));
        out_.append(b);
    }

private:
    QByteArray& out_;
};

// Reads what AsReadWriter wrote; false once the bytes run out or make no sense.
class AsReadReader {
public:
    explicit AsReadReader(const QByteArray& in) : p_(in.constData()), end_(in.constData() + in.size()) {}
    bool atEnd() const { return p_ == end_; }
    bool byte(quint8& b) {
        if (end_ - p_ < 1) return false;
        b = quint8(*p_++);
        return true;
    }
    bool u32(quint32& v) {
        if (end_ - p_ < 4) return false;
        v = qFromBigEndian<quint32>(p_);
        p_ += 4;
        return true;
    }
    bool u64(quint64& v) {
        if (end_ - p_ < 8) return false;
        v = qFromBigEndian<quint64>(p_);
        p_ += 8;
        return true;
    }
    bool text(QString& t) {
        QByteArrayView units;
        if (!text(units)) return false;
        t = textOf(units);
        return true;
    }
    // The text as it lies: its UTF-16 units big-endian, a null view for a null text.
    bool text(QByteArrayView& units) {
        quint32 n = 0;
        if (!u32(n)) return false;
        if (n == 0xFFFFFFFFu) {
            units = QByteArrayView();
            return true;
        }
        if ((n & 1) || quint64(end_ - p_) < n) return false;
        units = QByteArrayView(p_, qsizetype(n));
        p_ += n;
        return true;
    }
    static QString textOf(QByteArrayView units) {
        if (units.isNull()) return QString();
        QString t(units.size() / 2, Qt::Uninitialized);
        qFromBigEndian<char16_t>(units.data(), units.size() / 2, t.data());
        return t;
    }
    bool bytes(QByteArray& b) {
        quint32 n = 0;
        if (!u32(n)) return false;
        if (n == 0xFFFFFFFFu) {
            b = QByteArray();
            return true;
        }
        if (quint64(end_ - p_) < n) return false;
        b = QByteArray(p_, qsizetype(n));
        p_ += n;
        return true;
    }

private:
    const char* p_;
    const char* end_;
};
} // namespace

const QString& asReadEntry() {
    static const QString key = QString::fromLatin1(kAsReadEntry);
    return key;
}

QByteArray packAsRead(const QList<QPair<QString, QVariant>>& values) {
    QByteArray bytes;
    bytes.reserve(1 + values.size() * 48);
    AsReadWriter out(bytes);
    out.byte(kAsReadVersion);
    for (const auto& [column, v] : values) {
        if (!v.isValid()) continue;
        // Column names are nearly always lower-case already: kept as they are.
        const bool lower = std::none_of(column.cbegin(), column.cend(), [](QChar c) {
            return c.unicode() >= 0x80 || asciiLower(c.unicode()) != c.unicode();
        });
        out.text(lower ? column : column.toLower());
        switch (v.metaType().id()) {
        case QMetaType::QString:
            out.byte(TagText);
            out.text(realText(v.toString()));
            continue;
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
            out.byte(TagInteger);
            out.u64(quint64(v.toLongLong()));
            continue;
        case QMetaType::Double:
        case QMetaType::Float:
            out.byte(TagFloat);
            out.u64(std::bit_cast<quint64>(v.toDouble()));
            continue;
        case QMetaType::QByteArray:
            out.byte(TagBytes);
            out.bytes(v.toByteArray());
            continue;
        default:
            break;
        }
        if (isEmptyValue(v)) {
            out.byte(TagNull);
        } else {
            out.byte(TagText);
            out.text(v.metaType() == QMetaType::fromType<Currency>() ? v.value<Currency>().toString()
                                                                     : v.toString());
        }
    }
    return bytes;
}

namespace {
// The entries in the order packed, each column named by what key makes of
// the name's units as they lie (big-endian UTF-16).
template <class Key, class KeyOf>
QList<QPair<Key, QVariant>> readAsRead(const QVariant& packed, KeyOf key, qsizetype expected = 0) {
    QList<QPair<Key, QVariant>> values;
    if (packed.metaType().id() != QMetaType::QByteArray) return values;
    const QByteArray bytes = packed.toByteArray();
    AsReadReader in(bytes);
    quint8 version = 0;
    if (!in.byte(version) || version != kAsReadVersion) return values;
    values.reserve(expected);
    QByteArrayView column;
    while (!in.atEnd()) {
        quint8 tag = 0;
        if (!in.text(column) || !in.byte(tag)) return {};
        QVariant v;
        switch (tag) {
        case TagNull:
            v = Null();
            break;
        case TagInteger: {
            quint64 i = 0;
            if (!in.u64(i)) return {};
            v = qint64(i);
            break;
        }
        case TagFloat: {
            quint64 d = 0;
            if (!in.u64(d)) return {};
            v = std::bit_cast<double>(d);
            break;
        }
        case TagText: {
            QString t;
            if (!in.text(t)) return {};
            v = realText(t);
            break;
        }
        case TagBytes: {
            QByteArray b;
            if (!in.bytes(b)) return {};
            v = b;
            break;
        }
        default:
            return {};
        }
        values.append({key(column), std::move(v)});
    }
    return values;
}
} // namespace

QList<QPair<QString, QVariant>> unpackAsRead(const QVariant& packed) {
    return readAsRead<QString>(packed, [](QByteArrayView column) { return AsReadReader::textOf(column); });
}

QList<QPair<int, QVariant>> unpackAsRead(const QVariant& packed, const TableDesc& table) {
    // A name is looked for as it lies, as packed it is spelt as the column
    // nearly always: a text made of each name, and the search for it, cost
    // more than the rest of reading the row.
    const auto index = [&](QByteArrayView units) {
        const qsizetype n = units.size() / 2;
        for (int i = 0; i < table.columns.size(); ++i) {
            const QString& name = table.columns.at(i).name;
            if (name.size() != n) continue;
            qsizetype k = 0;
            while (k < n && qFromBigEndian<char16_t>(units.data() + 2 * k) == name.at(k).unicode())
                ++k;
            if (k == n) return i;
        }
        return table.columnIndex(AsReadReader::textOf(units));
    };
    return readAsRead<int>(packed, index, table.columns.size());
}

} // namespace qv
