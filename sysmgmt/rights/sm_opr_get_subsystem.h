// The query of an operator's program tree: every node granted to him, each
// with the job name of the program it opens (null for a group node or a link
// whose program is gone), parents before children and the children of one
// parent in the order the rights were granted.
#pragma once

#include "core/records/recordset.h"

#include <QSqlDatabase>
#include <QVariant>

class Tdpo_sm_opr_get_subsystem {
public:
    explicit Tdpo_sm_opr_get_subsystem(const QSqlDatabase& conn) : conn_(conn) {}

    qv::RecordSetPtr GetRecordset() const { return rows_; }
    void Set_opr(const QVariant& v) { opr_ = v; }
    void Clear() { opr_ = QVariant(); }
    // Columns rid, oprsubid, jobname, pid, orderno (of the grant), Name, Code,
    // Descr, helpfile. Raises when no operator is set.
    void Open();

private:
    QSqlDatabase conn_;
    QVariant opr_;
    qv::RecordSetPtr rows_;
};
