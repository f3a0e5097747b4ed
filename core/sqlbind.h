// What a column's placeholder receives, whichever way a window collected the
// value: the rules hold on both databases, so a row written on one reads the
// same on the other.
#pragma once

#include "core/recordset.h"

#include <QString>
#include <QVariant>

namespace qv {

// The column a value is bound for: its kind, and the label that messages name.
struct BindColumn {
    QString name;
    QString label;
    FieldKind kind = FieldKind::Text;
};

// The value for a column's placeholder (for qv::SqlParams):
//  - unassigned, Null and typed nulls bind NULL;
//  - text columns take the value as text; empty text binds '' (never NULL);
//    a zero character, or bytes that are no UTF-8 text, throw DbError naming
//    the column's label (they would not be stored as given);
//  - numeric columns: empty text binds 0; text is read as a number (money
//    exactly, as qv::Currency); a text that is no number throws DbError naming
//    the column's label;
//  - boolean columns: empty text binds false; "True"/"False", "1"/"0"/"-1";
//  - date and time columns: empty text binds NULL; text is read as a date
//    ("yyyy-MM-dd", "yyyy-MM-dd HH:mm:ss") or time;
//  - blob columns take byte arrays (text as its UTF-8 bytes).
QVariant bindValue(const QVariant& value, const BindColumn& column);

} // namespace qv
