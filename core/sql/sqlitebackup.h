// A consistent copy of the embedded database file. A plain file copy of a
// database in WAL mode may miss what the log holds or catch a half-made
// checkpoint, so the copy goes through SQLite's online backup; it is written
// under a temporary name beside the target and renamed into place, so the
// target is either the old file or a whole new copy.
#pragma once

#include <QString>

namespace qv {

// Copies the database file `source` (never created when missing) to `target`,
// replacing a file of that name. Leftovers of a copy to `target` that was
// killed are removed first. Throws qv::DbError naming the file and the cause.
void backupSqliteDatabase(const QString& source, const QString& target);

// Fills `file` with a consistent copy of the database file `source`, in
// place: for a job that has made `file`'s name itself (see partFileBeside)
// and renames it into place when it is done. Throws qv::DbError naming the
// file and the cause; what it wrote stays for the caller to remove.
void copySqliteDatabaseInto(const QString& source, const QString& file);

// The temporary file a job fills beside `target` before renaming it into
// place: hidden, and named after the process that writes it, so that a later
// run can tell the leftover of a killed job from the file of one still running.
QString partFileBeside(const QString& target);
// Removes what jobs of processes no longer running left beside `target`:
// their temporary files and the journals SQLite keeps beside them.
void removeLeftoverParts(const QString& target);
// Removes a job's own temporary file and the journals SQLite keeps beside it.
void removePartFile(const QString& part);

} // namespace qv
