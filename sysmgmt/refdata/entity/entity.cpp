#include "sysmgmt/refdata/entity/entity.h"

#include "core/records/variant.h"
#include "sysmgmt/refdata/entity/entity_messages.h"

#include <QDataStream>
#include <QIODevice>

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
} // namespace

QByteArray packAsRead(const QList<QPair<QString, QVariant>>& values) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << kAsReadVersion;
    for (const auto& [column, v] : values) {
        if (!v.isValid()) continue;
        out << column.toLower();
        switch (v.metaType().id()) {
        case QMetaType::QString:
            out << quint8(TagText) << realText(v.toString());
            continue;
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
            out << quint8(TagInteger) << qint64(v.toLongLong());
            continue;
        case QMetaType::Double:
        case QMetaType::Float:
            out << quint8(TagFloat) << v.toDouble();
            continue;
        case QMetaType::QByteArray:
            out << quint8(TagBytes) << v.toByteArray();
            continue;
        default:
            break;
        }
        if (isEmptyValue(v))
            out << quint8(TagNull);
        else if (v.metaType() == QMetaType::fromType<Currency>())
            out << quint8(TagText) << v.value<Currency>().toString();
        else
            out << quint8(TagText) << v.toString();
    }
    return bytes;
}

QHash<QString, QVariant> unpackAsRead(const QVariant& packed) {
    QHash<QString, QVariant> values;
    if (packed.metaType().id() != QMetaType::QByteArray) return values;
    const QByteArray bytes = packed.toByteArray();
    QDataStream in(bytes);
    quint8 version = 0;
    in >> version;
    if (version != kAsReadVersion) return values;
    while (!in.atEnd() && in.status() == QDataStream::Ok) {
        QString column;
        quint8 tag = 0;
        in >> column >> tag;
        QVariant v;
        switch (tag) {
        case TagNull:
            v = Null();
            break;
        case TagInteger: {
            qint64 i = 0;
            in >> i;
            v = i;
            break;
        }
        case TagFloat: {
            double d = 0;
            in >> d;
            v = d;
            break;
        }
        case TagText: {
            QString t;
            in >> t;
            v = realText(t);
            break;
        }
        case TagBytes: {
            QByteArray b;
            in >> b;
            v = b;
            break;
        }
        default:
            return {};
        }
        if (in.status() != QDataStream::Ok) return {};
        values.insert(column, v);
    }
    return values;
}

} // namespace qv
