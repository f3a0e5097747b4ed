// Loading a file of the server file store into a memory stream (templates of
// the report and print buttons).
#pragma once

#include <QBuffer>
#include <QString>
#include <QVariant>

// Writes the file's bytes into Stream at its current position and leaves the
// stream at position 0; true on success. False when the file store refused
// (its message already shown). Callers pass a new, empty buffer.
bool LoadServerFile(const QVariant& Env, const QString& FileName, QBuffer& Stream);
