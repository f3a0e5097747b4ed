// The generic query: any SELECT text in, its rows out as a detached record set.
#pragma once

#include <QString>
#include <QVariant>

// Runs one SELECT text on a connection of its own (Env's "DBconnStr") and
// returns 1 with Result holding the rows as a record set (qv::recordSetFrom)
// that stays readable after the connection is gone; an empty result keeps its
// columns. A text that fails, or that returns no rows (an UPDATE or DELETE,
// whose effect is rolled back), gives 0 with the database's message in
// ErrMsg. A connection that does not open raises qv::DbError. ErrCode is not
// touched.
int sm_sql_query(const QVariant& Env, const QString& SQL, int& ErrCode, QString& ErrMsg, QVariant& Result);
