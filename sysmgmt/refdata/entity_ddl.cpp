#include "sysmgmt/refdata/entity_ddl.h"

namespace qv {

namespace {

QString sqlType(const ColumnDesc& c) {
    switch (c.kind) {
    case ColumnKind::Key:
    case ColumnKind::Integer:
    case ColumnKind::Reference:
        return QStringLiteral("integer");
    case ColumnKind::Float:
        return QStringLiteral("double precision");
    case ColumnKind::Money:
        return QStringLiteral("numeric(19,4)");
    case ColumnKind::Text:
        return QStringLiteral("varchar(%1)").arg(c.size > 0 ? c.size : 255);
    }
    return QString();
}

} // namespace

QStringList createTableStatements(const TableDesc& t) {
    QStringList cols;
    for (const ColumnDesc& c : t.columns)
        cols.append(c.name + QLatin1Char(' ') + sqlType(c) +
                    (c.kind == ColumnKind::Key ? QStringLiteral(" not null primary key") : QString()));
    QStringList out{QStringLiteral("create table ") + t.table + QStringLiteral(" (") +
                    cols.join(QStringLiteral(", ")) + QLatin1Char(')')};
    if (!t.altKey.isEmpty() && !t.altKeyHasOrderno())
        out.append(QStringLiteral("create unique index ") + t.table + QStringLiteral("_ak on ") + t.table +
                   QStringLiteral(" (") + t.altKey.join(QStringLiteral(", ")) + QLatin1Char(')'));
    return out;
}

} // namespace qv
