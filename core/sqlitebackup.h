// A consistent copy of the embedded database file. A plain file copy of a
// database in WAL mode may miss what the log holds or catch a half-made
// checkpoint, so the copy goes through SQLite's online backup; it is written
// under a temporary name beside the target and renamed into place, so the
// target is either the old file or a whole new copy.
#pragma once

#include <QString>

namespace qv {

// Copies the database file `source` (never created when missing) to `target`,
// replacing a file of that name. Throws qv::DbError with SQLite's message.
void backupSqliteDatabase(const QString& source, const QString& target);

} // namespace qv
