// The database work of the administration windows, free of windows: the move
// of the embedded database to a PostgreSQL server, and backing up and
// restoring either database. Each step finishes whole or leaves the database
// as it was; failures throw qv::DbError with the text the operator reads.
#pragma once

#include "core/sql/dberror.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace qv {

// ---- the upgrade to the server -------------------------------------------------------------

// The refusal to upgrade into a server database that already holds the
// program's tables.
class UpgradeRefused : public DbError {
public:
    using DbError::DbError;
};

inline constexpr const char* kDatabaseExistsText = "工作站数据库已经存在,不能覆盖现有数据库！";

// Whether Qt's PostgreSQL driver is installed.
bool serverDriverAvailable();

// The login string of the upgrade's login dialog: the operating-system user
// on this machine's local socket, or a user and password at the server
// ("host" or "host:port"; empty: "localhost" at the port PGPORT names, or the
// default). No database yet.
QString upgradeLoginString(bool integrated, const QString& server, const QString& user,
                           const QString& password);

// Why a login on connStr does not reach the server's maintenance database, in
// the program's words; empty when it does.
QString serverLoginFailure(const QString& connStr);

// What the upgrade reports as it goes: the table being copied (0-based) of
// how many, and the rows copied of that table.
struct UpgradeProgress {
    std::function<void(int table, int tables, const QString& name)> onTable;
    std::function<void(qint64 rows, qint64 total)> onRows;
};

// What an upgrade that went through has to tell beyond its end: the money
// cells of the file that held no amount (the text or bytes an earlier
// version's file kept, which read as empty), each as "表 t, 记录 rid=r, 列 c",
// which went over as Null.
struct UpgradeSummary {
    QStringList emptiedAmounts;
};
// The words the upgrade's end adds about them; empty when there are none.
QString upgradeSummaryText(const UpgradeSummary& summary);

// Moves every table of the embedded database file into the server database
// that serverConnStr names. The database is created when missing (marked as
// unfinished until its rows are in, so that the leftover of an upgrade that
// was killed is removed by the next one); one that already holds any of the
// file's tables is refused (UpgradeRefused) and left alone. Money goes over
// digit for digit. In one transaction: the other sessions of the database end, the
// tables are made from the table scripts of scriptFolder, and every row of
// the file (read in one read transaction) is copied by column name; a column
// the scripts have and the file lacks takes its default, a table or column the
// file has and the scripts lack stops the upgrade. It commits only when every
// table holds as many rows as the file. A failure rolls back, drops a
// database it created, and throws in the program's words naming the table,
// and the rid and column where a row's values were refused. A money cell
// that reads as empty goes over as Null, and is named in the summary.
UpgradeSummary upgradeEmbeddedToServer(const QString& sqliteFile, const QString& serverConnStr,
                             const QString& scriptFolder, const UpgradeProgress& progress = {});

// ---- backup and restore ----------------------------------------------------------------------

// The full path of a PostgreSQL client program (pg_dump, pg_restore): from
// `pg_config --bindir`, else the newest /usr/lib/postgresql/*/bin, else PATH.
QString pgToolPath(const QString& tool);

// The client programs run by these functions die with the program, and what
// a run that was killed left behind (temporary files, databases of a restore)
// is removed by the next run of the same job.

// Dumps the server database of connStr into file (custom format). Written
// under a temporary name and renamed, so a failed dump leaves no file under
// the name; throws in the program's words with the tool's message after them.
void dumpServerDatabase(const QString& connStr, const QString& file);
// A database of the program holds every table the table scripts of
// scriptFolder make, each with every column they give it (more tables and
// columns may be there), made as the scripts make them (a column's type, on
// the server its default; nothing beside the tables that acts on rows or
// statements, such as a trigger, a view or a rule, that the scripts do not
// make), and an operator who can log in: a login code and a password that is
// empty or a cipher text of the program's cipher. A refusal names the first
// few causes (tables and columns missing, or made otherwise) and their number.

// Throws unless file is a custom-format dump that pg_restore can list and
// that makes the program's tables.
void checkServerDump(const QString& file, const QString& scriptFolder);
// Replaces the server database of connStr with the dump in file: restored
// into a new database first (in which the table scripts' tables were made and
// rolled back, to compare with) and checked there (a database of the program,
// above), then the other sessions end and both names are swapped in one
// transaction, so that a database always carries the name and a refused or
// failed restore leaves the database as it was.
void restoreServerDatabase(const QString& connStr, const QString& file, const QString& scriptFolder);

// Whether file is an SQLite database, as long as its header says, that is a
// database of the program (above).
bool isProgramSqliteFile(const QString& file, const QString& scriptFolder);
// Replaces the embedded database file target by a consistent copy of the
// backup file: filled under a temporary name beside it and checked there
// (the backup as long as its header says, SQLite's integrity check, a
// database of the program, above); only then is the old file's log folded
// into it and removed (so no log of the old file is applied to the new one)
// and the copy renamed into place. A refusal names the file and the cause
// ("备份文件已损坏，未还原", "不是本系统的数据库备份文件，未还原") and leaves
// target as it was.
void restoreEmbeddedDatabase(const QString& backupFile, const QString& target, const QString& scriptFolder);

} // namespace qv
