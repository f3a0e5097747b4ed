// The business object of a table whose rows carry a number from a sequence:
// an insert takes, in place of any number the values bring, the next number
// of the sequence that no row of the table holds yet.
#pragma once

#include "sysmgmt/refdata/entity/entity_bfo.h"

class NumberedBfo : public qv::EntityBfo {
public:
    NumberedBfo(const qv::TableDesc& desc, const QSqlDatabase& conn, QString column, QString sequence)
        : EntityBfo(desc, conn), column_(std::move(column)), sequence_(std::move(sequence)) {}
    int Insert(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg, QVariant& Result);

private:
    QString column_;
    QString sequence_;
};
