// Facade of the generic query.
#pragma once

#include <QString>
#include <QVariant>

class Tcio_sm_sql {
public:
    // The server text is accepted and ignored, as by every facade.
    explicit Tcio_sm_sql(const QString& Server = QString());

    // sm_sql_query by the facade convention: on 0 the error text is shown once.
    int Query(const QVariant& Env, const QString& SQL, int& ErrCode, QString& ErrMsg, QVariant& Result);
};
