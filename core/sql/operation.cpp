#include "core/sql/operation.h"

#include "core/records/QvParameters.h"
#include "core/records/recorddata.h"
#include "core/records/recordset.h"
#include "core/sql/dberror.h"
#include "core/sql/dbguard.h"
#include "core/utl_public.h"

namespace qv {

QString bagText(const QVariant& bag, const QString& name) {
    return TQvParameters::ReadParam(bag, name).toString();
}

int runGuarded(QString& ErrMsg, const std::function<void()>& action) {
    try {
        action();
        return 1;
    } catch (const std::exception& e) {
        ErrMsg = exceptionText(e);
    } catch (...) {
        ErrMsg = QStringLiteral("未知错误");
    }
    return 0;
}

namespace {
// The connection string of the last Env bag an operation of this thread was
// given, told by the bag's rows and their version: every operation is given
// the same bag, and looking an entry up in it cost a good part of the
// operation's own work. The rows are held, so that no other rows can take
// their place while they are known.
struct LastConnStr {
    std::shared_ptr<RecordData> rows;
    std::uint64_t version = 0;
    QString connStr;
};

QString clearedConnStr(const QVariant& Env, QString& ErrMsg, QVariant& Result) {
    ErrMsg.clear();
    Result = QVariant();
    thread_local LastConnStr last;
    const RecordSetPtr bag = recordSetFrom(Env);
    if (!bag) return bagText(Env, QStringLiteral("DBconnStr"));
    const std::shared_ptr<RecordData>& rows = bag->data();
    const std::uint64_t version = rows->version();
    if (rows != last.rows || version != last.version)
        last = LastConnStr{rows, version, bagText(Env, QStringLiteral("DBconnStr"))};
    return last.connStr;
}
} // namespace

Operation::Operation(const QVariant& Env, QString& ErrMsg, QVariant& Result)
    : errMsg_(ErrMsg), result_(Result), conn_(clearedConnStr(Env, ErrMsg, Result)) {}

int Operation::run(TxMode mode, const std::function<QVariant()>& action) {
    QVariant value;
    const int ok = runGuarded(errMsg_, [&] {
        conn_.BeginTrans(mode);
        value = action();
        conn_.CommitTrans();
    });
    if (ok) {
        result_ = std::move(value);
        return 1;
    }
    try {
        conn_.RollbackTrans();
    } catch (...) {
        // The connection is gone; the server ends its transaction itself.
    }
    return 0;
}

int runOperation(const QVariant& Env, QString& ErrMsg, QVariant& Result, TxMode mode,
                 const std::function<QVariant(Tdpo_connect&)>& action) {
    Operation op(Env, ErrMsg, Result);
    return op.run(mode, [&] { return action(op.connection()); });
}

BatchedWrites::BatchedWrites(const QVariant& Env, int rowsPerCommit)
    : tx_(bagText(Env, QStringLiteral("DBconnStr"))), perCommit_(std::max(rowsPerCommit, 1)) {}

int BatchedWrites::written() {
    ++pending_;
    return pending_ >= perCommit_ ? commit() : 0;
}

int BatchedWrites::commit() {
    tx_.commit();
    return std::exchange(pending_, 0);
}

int callFacade(QString& ErrMsg, QVariant& Result, const std::function<int()>& operation) {
    ErrMsg.clear();
    Result = QVariant();
    const int r = operation();
    if (r == 0) showOperationError(ErrMsg);
    return r;
}

void showOperationError(const QString& text) {
    if (text == databaseReplacedText() && databaseReplacedIsTold()) return;
    ShowMessageDlg(text, mbOK, mtInformation);
}

} // namespace qv
