// Table scripts of the console's table step: the files "sql*.txt" of the
// script folder, split into statements and cleaned before they run. The same
// scripts serve both databases; the dialect of the connection turns their type
// names into its own when a statement runs.
#pragma once

#include <QString>
#include <QStringList>

// Replaces every case-sensitive occurrence of Old in Text by New, again and
// again until none is left. A New that holds Old (which would never end) and an
// empty Old are replaced in one pass only.
void ReplaceAll(QString& Text, const QString& Old, const QString& New);

// Cleans one statement of a script: every line loses the text from its first
// "--" on; the lines are joined with nothing between them and trimmed of blanks
// and control characters; every "dbo." becomes one blank; trimmed again.
// Because lines are joined without a separator, a script never breaks a line
// between two words, and holds no "--" or ";" inside a literal.
void CleanAccessStatement(QString& Statement);

namespace qv {

// Relative path of the script folder below the console folder.
inline constexpr const char* kCreateSqlFolder = "InitData/Sql/CreateSql/";
// Name pattern of the table scripts.
inline constexpr const char* kCreateSqlPattern = "sql*.txt";

// The statements of a script: its text split at every ";", each piece cleaned,
// the pieces that are empty after cleaning left out.
QStringList scriptStatements(const QString& script);

// The statements of every table script of a folder (see listMatchingFiles),
// in the order the table step runs them; throws qv::DbError naming a script
// that cannot be read.
QStringList folderStatements(const QString& scriptFolder);

// Names (without folder) of the plain files of a folder that match a wildcard
// pattern, ignoring letter case, in a fixed order: by the upper-cased name,
// then by name. A missing folder gives no names.
QStringList listMatchingFiles(const QString& folder, const QString& pattern);

} // namespace qv
