// Table creation from a descriptor: the statements that make a table the
// engine can serve, in the types of the connection's database.
#pragma once

#include "sysmgmt/refdata/entity/entity.h"

#include <QStringList>

namespace qv {

class SqlDialect;

// "create table" with rid as primary key, an index on the alternate key,
// unique unless the key holds orderno (an order exchange passes through a
// moment in which two rows share one orderno; the persistence object keeps
// that key), and one on orderno where the key index does not begin with it.
QStringList createTableStatements(const TableDesc& t, const SqlDialect& dialect);

} // namespace qv
