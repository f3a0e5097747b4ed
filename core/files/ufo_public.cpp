/*
 * Fetches a server-store file's bytes through the QVariant overload and writes them into a memory
 * buffer.
 */
#include "core/files/ufo_public.h"

#include "core/files/ufo_QvDbGrid.h"

bool LoadServerFile(const QVariant& Env, const QString& FileName, QBuffer& Stream) {
    QVariant data;
    if (!LoadServerFile(Env, FileName, data)) return false;
    // An unopened buffer is opened read-write so both this write and the caller's later reads
    // succeed.
    if (!Stream.isOpen()) Stream.open(QIODevice::ReadWrite);
    Stream.write(data.toByteArray());
    Stream.seek(0);
    return true;
}
