// A consistent copy of the embedded database file. A plain file copy of a
// database in WAL mode may miss what the log holds or catch a half-made
// checkpoint, so the copy goes through SQLite's online backup; it is written
// under a temporary name beside the target and renamed into place, so the
// target is either the old file or a whole new copy.
#pragma once

#include <QString>

namespace qv {

// Copies the database file `source` (never created when missing) to `target`,
// replacing a file of that name; the copy is its owner's only. What killed
// jobs left beside the two files is removed first. Throws qv::DbError naming
// the file and the cause.
void backupSqliteDatabase(const QString& source, const QString& target);

// Fills `file` with a consistent copy of the database file `source`, in
// place: for a job that has made `file`'s name itself (see partFileBeside)
// and renames it into place when it is done. A file it makes is its owner's
// only. Throws qv::DbError naming the file and the cause; what it wrote stays
// for the caller to remove.
void copySqliteDatabaseInto(const QString& source, const QString& file);

// The temporary file a job fills beside `target` before renaming it into
// place: hidden, and named after the process that writes it, so that a later
// run can tell the leftover of a killed job from the file of one still running.
QString partFileBeside(const QString& target);
// Removes what jobs of processes no longer running left beside `target`:
// their temporary files and the journals SQLite keeps beside them, under the
// names this version gives them and those earlier versions gave them (a
// restore of those made its copy beside a temporary file of its own, one dot
// more in front). Nothing else is touched.
void removeLeftoverParts(const QString& target);
// Removes a job's own temporary file and the journals SQLite keeps beside it.
void removePartFile(const QString& part);

// Makes `file` an empty file that its owner alone may read and write, unless
// it exists: SQLite makes a database in an empty file, and the journals it
// keeps beside a database take the database's permissions. The database holds
// every operator's password cipher and every contract. When the file cannot
// be made, the writer that opens it next says why.
void createOwnerOnlyFile(const QString& file);
// Takes from the database file and the journals beside it, where they are
// this user's, what other users may do with them (earlier versions made them
// readable to all). A group that may write the file shares it on purpose and
// keeps that; files of other users are left as they are.
void keepFromOthers(const QString& file);
// Gives `copy`, about to replace `file`, the group access keepFromOthers
// leaves `file`: a database its group may write stays shared with that group
// (the copy takes the file's group where this user belongs to it); else the
// copy stays its owner's only.
void shareWithGroupOf(const QString& copy, const QString& file);

} // namespace qv
