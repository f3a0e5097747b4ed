// What a column's placeholder receives, whichever way a window collected the
// value: the rules hold on both databases, so a row written on one reads the
// same on the other.
#pragma once

#include "core/records/recordset.h"

#include <QString>
#include <QVariant>

namespace qv {

// The column a value is bound for: its kind, and the label that messages name.
struct BindColumn {
    QString name;
    QString label;
    FieldKind kind = FieldKind::Text;
    int size = 0; // text: the characters the column holds; 0 leaves the length unchecked
};

// The value for a column's placeholder (for qv::SqlParams):
//  - unassigned, Null and typed nulls bind NULL;
//  - text columns take the value as text; empty text binds '' (never NULL);
//    a zero character, bytes that are no UTF-8 text, or more characters than
//    the column's size, throw DbError naming the column's label (they would
//    not be stored as given, or not the same way on both databases);
//  - numeric columns: empty text binds 0; text is read as a number (money
//    exactly, as qv::Currency; other decimals as their exact decimal text); a
//    text that is no number throws DbError naming the column's label;
//  - boolean columns: empty text binds false; "True"/"False", "1"/"0"/"-1";
//  - date and time columns: empty text binds NULL; text is read as a date
//    ("yyyy-MM-dd", "yyyy-MM-dd HH:mm:ss") or time;
//  - blob columns take byte arrays (text as its UTF-8 bytes).
QVariant bindValue(const QVariant& value, const BindColumn& column);

// Whether a text column can hold the value as it stands (no zero character,
// bytes that are UTF-8 text): a value that cannot be stored matches no row.
bool storableAsText(const QVariant& value);

// Text a user typed into a search, matched with LIKE: "%" and "_" keep their
// wildcard meaning, a backslash matches itself on both databases. Every LIKE
// that takes such a pattern ends in kLikeEscape.
inline constexpr const char* kLikeEscape = " ESCAPE '\\'";
QString likePatternText(const QString& text);
// The longest search text a search takes, in characters; far above anything
// typed, and below what the databases refuse as a pattern in their own words.
inline constexpr int kMaxSearchText = 1000;
// Throws DbError in the program's words for a longer search text.
void checkSearchText(const QString& text);

} // namespace qv
