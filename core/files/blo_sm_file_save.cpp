/*
 * Overwrites an existing file of the server store in one go, refusing missing and read-only files;
 * it throws rather than filling ErrMsg.
 */
#include "core/files/blo_sm_file_save.h"

#include "core/files/blo_sm_file_open.h"
#include "core/sql/dberror.h"

#include <QFileInfo>
#include <QSaveFile>

int sm_file_save(const QVariant& Env, const QString& FileName, const QByteArray& Data, int& /*ErrCode*/,
                 QString& ErrMsg, QVariant& Result) {
    ErrMsg.clear();
    Result = QVariant();
    const QString path = qv::serverFilePath(Env, FileName);
    const QFileInfo info(path);
    const QString quoted = QStringLiteral("文件 \"") + path + QLatin1Char('"');
    if (!info.isFile()) throw qv::DbError(quoted + QStringLiteral(" 不存在!"));
    if (!(info.permissions() & QFileDevice::WriteOwner)) throw qv::DbError(quoted + QStringLiteral(" 只读!"));
    // Written beside and renamed into place, so a failure never leaves half a file.
    QSaveFile f(path);
    // If no temporary file can be made beside the target, QSaveFile writes the target directly
    // instead.
    f.setDirectWriteFallback(true);
    // A short write counts as a failure, and without commit the temporary file is discarded.
    if (!f.open(QIODevice::WriteOnly) || f.write(Data) != Data.size() || !f.commit())
        throw qv::DbError(quoted + QStringLiteral(": ") + f.errorString());
    return 1;
}
