// The services list windows and grids call: their definition files from the
// server file store, and their rows through the generic query.
#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

// Data := the file's bytes (QByteArray) and true; false with Data unassigned
// when the file store refused (its message already shown).
bool LoadServerFile(const QVariant& Env, const QString& FileName, QVariant& Data);
// Overwrites an existing file; true when written. A missing or read-only file
// raises qv::DbError with the store's message (for the caller's window to show).
bool SaveServerFile(const QVariant& Env, const QString& FileName, const QByteArray& Data);
// Runs SQL through the generic query; true with Result holding the record set.
// False when the query failed (its message already shown) or gave nothing. A
// connection that does not open raises. Mode 0 is the only mode.
bool RunGridQuery(const QVariant& Env, const QString& SQL, QVariant& Result, int Mode = 0);
