// Facade of the server file store.
#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

class Tcio_sm_file {
public:
    // The server text is accepted and ignored, as by every facade.
    explicit Tcio_sm_file(const QString& Server = QString());

    // sm_file_open by the facade convention (the error text shown once on 0).
    int OpenFile(const QVariant& Env, const QString& FileName, int& ErrCode, QString& ErrMsg, QVariant& Data);
    // sm_file_save by the facade convention; its exceptions pass through.
    int SaveFile(const QVariant& Env, const QString& FileName, const QByteArray& Data, int& ErrCode,
                 QString& ErrMsg, QVariant& Result);
};
