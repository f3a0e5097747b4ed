// Reading a file of the server file store (grid definitions, report templates).
#pragma once

#include <QString>
#include <QVariant>

namespace qv {
// The path of a store-relative name ("Console\RunTimeData\grid\x.txt") under
// the store root (Env's "SvrPath"): "\" become "/".
QString serverFilePath(const QVariant& Env, const QString& FileName);
} // namespace qv

// Data := the whole file as a QByteArray (an empty file gives an empty, non-null
// array) and 1; a missing file gives 0 and ErrMsg "文件 "<FileName>" 不存在!".
// No connection is involved.
int sm_file_open(const QVariant& Env, const QString& FileName, int& ErrCode, QString& ErrMsg, QVariant& Data);
