/*
 * Implements the table descriptor. The constructor seeds the rid and orderno columns; the chained
 * builders append typed columns or set the key, the dictionaries and per-column flags; the lookups
 * resolve column names without regard to case. Each builder returns *this, so a table is declared
 * in one chain and then only read.
 */
#include "sysmgmt/refdata/entity.h"

#include "sysmgmt/refdata/entity_messages.h"

namespace qv {

TableDesc::TableDesc(QString tableName, QString tableCaption, QString ordernoLabel)
    : table(std::move(tableName)), caption(std::move(tableCaption)) {
    // Every table starts with rid and orderno, so declared columns begin at index 2.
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
    // Each name must be a column declared before this call.
    for (const QString& c : cols)
        columns[columnIndex(c)].fillEmpty = false;
    return *this;
}

TableDesc& TableDesc::dictionary(const QList<DictColumn>& cols) {
    // Sets both the write and the import dictionary lists; assigning dictColumns directly, as
    // sm_events_notify does, leaves the import list as it was.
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
    // The first case-insensitive match wins; -1 when no column matches.
    for (int i = 0; i < columns.size(); ++i)
        if (columns.at(i).name.compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

const ColumnDesc* TableDesc::findColumn(const QString& name) const {
    const int i = columnIndex(name);
    // Points into columns, so it stays valid only while no column is added.
    return i < 0 ? nullptr : &columns.at(i);
}

bool TableDesc::altKeyHasOrderno() const {
    // True when the alternate key names orderno in any spelling of case.
    for (const QString& k : altKey)
        if (k.compare(QLatin1String("orderno"), Qt::CaseInsensitive) == 0) return true;
    return false;
}

} // namespace qv
