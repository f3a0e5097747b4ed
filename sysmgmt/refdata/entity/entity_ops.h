// The operation functions and the facade, once for every table.
//
// An operation opens its own connection from the global bag's "DBconnStr"
// (a connection that does not open raises out of it), creates the business
// object on it and runs one business method. A writing operation does so in
// a transaction, after the reference checks and the dictionary registration
// of its table, and turns any failure into a rollback, 0 and the message in
// ErrMsg; a reading operation runs without transaction and lets failures
// pass. Each table's own operation functions (`sm_post_insert`, …) and facade
// (`Tcio_sm_post`) are one-line wrappers of these.
#pragma once

#include "sysmgmt/refdata/entity/entity.h"

#include <QString>
#include <QVariant>
#include <functional>

class Tdpo_connect;
class QSqlDatabase;

namespace qv {

class EntityBfo;

namespace entity {

// ---- writing operations ------------------------------------------------------------
int Insert(const TableDesc& t, const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
           QVariant& Result);
int Update(const TableDesc& t, const QVariant& Env, int rid, const QVariant& Values, int& ErrCode,
           QString& ErrMsg, QVariant& Result);
int Delete(const TableDesc& t, const QVariant& Env, int rid, int& ErrCode, QString& ErrMsg, QVariant& Result);
int ExchgOrdNo(const TableDesc& t, const QVariant& Env, int rid1, int rid2, int& OrderNo1, int& OrderNo2,
               int& ErrCode, QString& ErrMsg, QVariant& Result);
int LoadExcel(const TableDesc& t, const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
              QVariant& Result);

// ---- reading operations ------------------------------------------------------------
int Query(const TableDesc& t, const QVariant& Env, int rid, int& ErrCode, QString& ErrMsg, QVariant& Result);
int Locate(const TableDesc& t, const QVariant& Env, int rid, int& ErrCode, QString& ErrMsg, QVariant& Result);
int Search(const TableDesc& t, const QVariant& Env, const QString& Text, const QVariant& Values, int& ErrCode,
           QString& ErrMsg, QVariant& Result);
int QueryMatchBy(const TableDesc& t, const QVariant& Env, const QVariant& Values, int& ErrCode,
                 QString& ErrMsg, QVariant& Result);
int QueryBlurBy(const TableDesc& t, const QVariant& Env, const QVariant& Values, int& ErrCode,
                QString& ErrMsg, QVariant& Result);
int GetPropertyStr(const TableDesc& t, const QVariant& Env, int rid, QString& Text, int& ErrCode,
                   QString& ErrMsg, QVariant& Result);
int GetDefault(const TableDesc& t, const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
               QVariant& Result);

// ---- the frames, for operations written by hand --------------------------------------
// A writing operation (the program's operation convention, see core/sql/operation.h)
// whose body puts its rows into Result itself; a failure leaves Result unassigned.
int runWriting(const QVariant& Env, QString& ErrMsg, QVariant& Result,
               const std::function<void(Tdpo_connect&)>& body);
// The same, with ErrCode set to the qv::RowConflictCode of a write refused
// because its row is gone or was changed since it was read.
int runWriting(const QVariant& Env, int& ErrCode, QString& ErrMsg, QVariant& Result,
               const std::function<void(Tdpo_connect&)>& body);
// A reading operation: the connection, then the body without transaction or
// guard, so that its failures pass to the caller; 1.
int runReading(const QVariant& Env, QString& ErrMsg, QVariant& Result,
               const std::function<void(Tdpo_connect&)>& body);

// Registers in the data dictionary each column of `columns` that Values carries,
// inside the running transaction.
void registerDictionary(const QSqlDatabase& conn, const QList<DictColumn>& columns, const QVariant& Env,
                        const QVariant& Values, int& ErrCode);
// The write a reference check runs for.
enum class CheckFor { Insert, Update, Import };
// The table's reference checks against Values: on insert and import every
// check, on update only those whose column Values carries; the import-only
// checks on import alone.
void checkReferences(const QSqlDatabase& conn, const TableDesc& t, const QVariant& Values, CheckFor write);

} // namespace entity

// What lookup objects and facades are made with: the server text, which they
// ignore. A table's lookup object without lookups of its own is just this.
class ServerObject {
public:
    explicit ServerObject(const QString& server = QString()) { Q_UNUSED(server); }
};

// The facade of a table; each `Tcio_X` exposes the methods of the operations
// its table has.
class EntityFacade {
public:
    explicit EntityFacade(const TableDesc& t) : t_(t) {}

    int Insert(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg, QVariant& Result);
    int Update(const QVariant& Env, int rid, const QVariant& Values, int& ErrCode, QString& ErrMsg,
               QVariant& Result);
    int Delete(const QVariant& Env, int rid, int& ErrCode, QString& ErrMsg, QVariant& Result);
    int Query(const QVariant& Env, int rid, int& ErrCode, QString& ErrMsg, QVariant& Result);
    int Search(const QVariant& Env, const QString& Text, const QVariant& Values, int& ErrCode,
               QString& ErrMsg, QVariant& Result);
    int ExchgOrdNo(const QVariant& Env, int rid1, int rid2, int& OrderNo1, int& OrderNo2, int& ErrCode,
                   QString& ErrMsg, QVariant& Result);
    int GetPropertyStr(const QVariant& Env, int rid, QString& Text, int& ErrCode, QString& ErrMsg,
                       QVariant& Result);
    int GetDefault(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                   QVariant& Result);
    int LoadExcel(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                  QVariant& Result);
    int QueryMatchBy(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                     QVariant& Result);
    int QueryBlurBy(const QVariant& Env, const QVariant& Values, int& ErrCode, QString& ErrMsg,
                    QVariant& Result);
    int Locate(const QVariant& Env, int rid, int& ErrCode, QString& ErrMsg, QVariant& Result);

protected:
    // The facade's table; a table's facade class that imports through the
    // engine offers it, so that its imports go a batch at a time.
    const TableDesc& table() const { return t_; }

private:
    const TableDesc& t_;
};

} // namespace qv
