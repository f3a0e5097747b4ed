/*
 * A thin facade over sm_file_open and sm_file_save, with each call wrapped in callFacade along
 * with its message and result variables.
 */
#include "core/files/cio_sm_file.h"

#include "core/files/blo_sm_file_open.h"
#include "core/files/blo_sm_file_save.h"
#include "core/sql/operation.h"

Tcio_sm_file::Tcio_sm_file(const QString&) {}

int Tcio_sm_file::OpenFile(const QVariant& Env, const QString& FileName, int& ErrCode, QString& ErrMsg,
                           QVariant& Data) {
    // ErrCode goes straight to the worker, while callFacade is given ErrMsg and Data to apply the
    // facade convention.
    return qv::callFacade(ErrMsg, Data, [&] { return sm_file_open(Env, FileName, ErrCode, ErrMsg, Data); });
}

int Tcio_sm_file::SaveFile(const QVariant& Env, const QString& FileName, const QByteArray& Data, int& ErrCode,
                           QString& ErrMsg, QVariant& Result) {
    return qv::callFacade(ErrMsg, Result,
                          [&] { return sm_file_save(Env, FileName, Data, ErrCode, ErrMsg, Result); });
}
