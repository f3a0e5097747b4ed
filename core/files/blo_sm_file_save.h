// Writing a file of the server file store.
#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

// Replaces the whole content of an existing file with Data and returns 1. The
// store never creates files or folders: a missing file raises qv::DbError
// "文件 "<full path>" 不存在!", a read-only one (no owner write permission, as
// the file's attribute, whoever runs the program) "文件 "<full path>" 只读!",
// and the file is left as it was.
int sm_file_save(const QVariant& Env, const QString& FileName, const QByteArray& Data, int& ErrCode,
                 QString& ErrMsg, QVariant& Result);
