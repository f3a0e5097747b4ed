/*
 * Turns store-relative file names into paths under the store root, and reads a whole file into a
 * QVariant.
 */
#include "core/files/blo_sm_file_open.h"

#include "core/sql/dberror.h"
#include "core/sql/operation.h"

#include <QFile>
#include <QFileInfo>

namespace qv {

QString serverFilePath(const QVariant& Env, const QString& FileName) {
    QString root = bagText(Env, QStringLiteral("SvrPath"));
    QString name = FileName;
    root.replace(QLatin1Char('\\'), QLatin1Char('/'));
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Exactly one slash joins the parts: root D:\qv and name Console\a.txt give
    // D:/qv/Console/a.txt. An empty root leaves the name as it is.
    if (!root.isEmpty() && !root.endsWith(QLatin1Char('/')) && !name.startsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    return root + name;
}

} // namespace qv

int sm_file_open(const QVariant& Env, const QString& FileName, int& /*ErrCode*/, QString& ErrMsg,
                 QVariant& Data) {
    ErrMsg.clear();
    Data = QVariant();
    // Errors are thrown as DbError inside the lambda and handed to runGuarded together with
    // ErrMsg.
    return qv::runGuarded(ErrMsg, [&] {
        const QString path = qv::serverFilePath(Env, FileName);
        if (!QFileInfo(path).isFile())
            throw qv::DbError(QStringLiteral("文件 \"") + FileName + QStringLiteral("\" 不存在!"));
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) throw qv::DbError(f.errorString());
        QByteArray bytes = f.readAll();
        // A read error after a successful open is reported instead of returning partial bytes.
        if (f.error() != QFileDevice::NoError) throw qv::DbError(f.errorString());
        if (bytes.isNull()) bytes = QByteArray("", 0); // empty, but an array
        Data = QVariant(bytes);
    });
}
