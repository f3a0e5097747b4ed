// Helpers of the initial-data loader's writers.
#pragma once

#include "core/files/initdata.h"
#include "sysmgmt/refdata/entity/entity_dpo.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

namespace qv::loaddata {

// Column (or statement parameter) names with their values, in order.
using Values = QList<QPair<QString, QVariant>>;

inline void setValues(EntityDpo& dpo, const Values& values) {
    for (const auto& [column, value] : values)
        dpo.Set(column, value);
}

// The rid of the first row the object's last select found, 0 when none.
inline int foundRid(const EntityDpo& dpo) {
    const RecordSetPtr rows = dpo.GetRecordset();
    if (!rows || rows->recordCount() == 0) return 0;
    rows->first();
    return int(variantToInt(rows->value(QStringLiteral("rid"))));
}

// The row's values under the given columns; a column maps from the value of
// the same name unless given as "column=value name".
inline Values rowValues(const InitDataRow& row, const QStringList& columns) {
    Values values;
    for (const QString& c : columns) {
        const qsizetype eq = c.indexOf(QLatin1Char('='));
        if (eq < 0)
            values.push_back({c, row.value(c)});
        else
            values.push_back({c.left(eq), row.value(c.mid(eq + 1))});
    }
    return values;
}

} // namespace qv::loaddata
