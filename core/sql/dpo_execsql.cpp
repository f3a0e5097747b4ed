/*
 * Runs SQL text with named values on a connection borrowed from the pool: SetSQL or
 * LoadSQLFromFile sets the text, SetParam collects the values, then ExecSQL runs it for a change
 * count, or Open keeps its rows for GetRecordset.
 */
#include "core/sql/dpo_execsql.h"

#include "core/sql/connpool.h"
#include "core/sql/dberror.h"
#include "core/sql/dpo_connect.h"
#include "core/text/gbk.h"

#include <QFile>

Tdpo_execsql::Tdpo_execsql(QSqlDatabase Connection) : db_(std::move(Connection)) {
    qv::pool::reopen(db_);
}

Tdpo_execsql::~Tdpo_execsql() {
    // A shared transaction's connection stays open in its transaction.
    if (!qv::isSharedConnection(db_)) qv::pool::release(db_);
}

void Tdpo_execsql::SetSQL(const QString& Text) {
    sql_ = Text;
    // New text drops the rows that were read for the old text.
    rows_.reset();
}

void Tdpo_execsql::LoadSQLFromFile(const QString& FileName, QString& Text) {
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly))
        throw qv::DbError(QStringLiteral("无法读取文件 %1: %2").arg(FileName, f.errorString()));
    Text = qv::decodeUtf8OrGbk(f.readAll());
    SetSQL(Text);
}

void Tdpo_execsql::SetParam(const QString& Name, const QVariant& Value) {
    for (qv::SqlParam& p : params_) {
        // Names match without case, so setting ":ID" after ":id" replaces the value instead of
        // adding a second entry.
        if (p.name.compare(Name, Qt::CaseInsensitive) == 0) {
            p.value = Value;
            return;
        }
    }
    params_.push_back({Name, Value});
}

int Tdpo_execsql::ExecSQL() {
    rows_.reset();
    // Without values the text may be a script of several statements.
    if (params_.isEmpty() && !qv::hasPlaceholders(sql_)) return int(qv::execBatch(db_, sql_));
    return int(qv::execSql(db_, sql_, params_));
}

void Tdpo_execsql::Open() {
    // The rows are reset first, so if readSql throws, GetRecordset gives nullptr rather than the
    // rows of an earlier run.
    rows_.reset();
    rows_ = qv::readSql(db_, sql_, params_);
}
