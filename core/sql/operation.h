// The convention every operation and every facade follows.
//
// An operation opens its own connection from the Env bag's "DBconnStr",
// outside its guarded block (a connection that does not open raises to the
// caller), then inside the block begins a transaction, runs its action and
// commits; a failure inside the block is rolled back and returned as 0 with
// its message in ErrMsg. A facade clears its outputs, calls the operation and
// shows ErrMsg once when the result is 0.
#pragma once

#include "core/sql/dpo_connect.h"

#include <QString>
#include <QVariant>
#include <functional>

namespace qv {

// The text of an entry of a bag carried in a QVariant ("" when absent).
QString bagText(const QVariant& bag, const QString& name);

// One operation call. The constructor clears the outputs and opens the
// connection from Env's "DBconnStr" (raising when it does not open); objects
// that work on the connection are created next, outside the guarded block;
// run() is the guarded block. Declare those objects after the Operation, so
// that they go first and the connection last.
//
//     qv::Operation op(Env, ErrMsg, Result);
//     Tdpo_execsql query(op.connection().GetConnection());
//     return op.run(qv::TxMode::Read, [&] { …; return value; });
class Operation {
public:
    Operation(const QVariant& Env, QString& ErrMsg, QVariant& Result);
    Operation(const Operation&) = delete;
    Operation& operator=(const Operation&) = delete;

    Tdpo_connect& connection() { return conn_; }
    // Begins the transaction, runs the action, commits, and puts the action's
    // value into Result: 1. On any exception: ErrMsg := its message, roll back, 0.
    int run(TxMode mode, const std::function<QVariant()>& action);

private:
    QString& errMsg_;
    QVariant& result_;
    Tdpo_connect conn_;
};

// Operation and run() in one, for actions that need nothing but the connection.
int runOperation(const QVariant& Env, QString& ErrMsg, QVariant& Result, TxMode mode,
                 const std::function<QVariant(Tdpo_connect&)>& action);

// The guarded block alone, for operations that need no connection: runs
// `action`, returns 1, or 0 with the exception's message in ErrMsg.
int runGuarded(QString& ErrMsg, const std::function<void()>& action);

// Rows written one operation each, as an import writes them, in batches:
// each batch one transaction of the connection string of Env's "DBconnStr"
// (see SharedTransaction), in which every operation is a savepoint. A row
// that fails takes back its own writes alone; what the caller then commits is
// every row before it; a process that dies meanwhile leaves whole rows, those
// of the batches committed.
class BatchedWrites {
public:
    static constexpr int kRowsPerCommit = 500;
    explicit BatchedWrites(const QVariant& Env, int rowsPerCommit = kRowsPerCommit);
    // One more row was written; commits when the batch is full. The number
    // of rows this committed (0 or a batch).
    int written();
    // Commits the rows written since the last commit; their number.
    int commit();

private:
    SharedTransaction tx_;
    int perCommit_;
    int pending_ = 0;
};

// The facade convention around one operation call.
int callFacade(QString& ErrMsg, QVariant& Result, const std::function<int()>& operation);

// Shows an operation's error text the way every facade does.
void showOperationError(const QString& text);

} // namespace qv
