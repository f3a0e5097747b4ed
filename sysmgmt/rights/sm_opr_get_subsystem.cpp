#include "sysmgmt/rights/sm_opr_get_subsystem.h"

#include "core/sql/dberror.h"
#include "core/sql/dpo_connect.h"
#include "sysmgmt/refdata/entity/entity_db.h"
#include "sysmgmt/refdata/entity/entity_ops.h"
#include "sysmgmt/rights/sm_opr.h"

using namespace qv;

void Tdpo_sm_opr_get_subsystem::Open() {
    if (!opr_.isValid()) throw DbError(QStringLiteral("[操作员(opr)]字段未赋值，请与程序员联系！"));
    // The inner join drops rights on nodes that are gone; the left joins keep
    // group nodes, which open no program. A node linked to several programs
    // gives a row per link, its first link (the one the rights check uses)
    // first.
    SqlStatement stmt{
        QStringLiteral("select sm_subsystem.rid,"
                       "sm_opr_subsystem.rid as oprsubid,"
                       "sm_pgm.jobname as jobname,"
                       "sm_subsystem.pid,"
                       "sm_opr_subsystem.orderno,"
                       "sm_subsystem.Name, "
                       "sm_subsystem.Code, "
                       "sm_subsystem.Descr, "
                       "sm_subsystem.helpfile "
                       "from (((sm_opr_subsystem "
                       " inner join sm_subsystem on sm_opr_subsystem.subsystemid=sm_subsystem.rid) "
                       " LEFT join sm_subsystem_pgm on sm_subsystem_pgm.subsystemid=sm_subsystem.rid) "
                       " LEFT join sm_pgm on sm_pgm.rid=sm_subsystem_pgm.pgmid) "
                       "where sm_opr_subsystem.opr=:h_opr "
                       "order by sm_subsystem.pid,"
                       "         sm_opr_subsystem.orderno,"
                       "         sm_subsystem_pgm.orderno "),
        {}};
    stmt.bind(QStringLiteral("h_opr"),
              columnValueForBinding(
                  ColumnDesc{QStringLiteral("opr"), QStringLiteral("操作员"), ColumnKind::Reference}, opr_));
    rows_ = entitySelect(conn_, stmt);
}

int sm_opr_getsubsystem(const QVariant& Env, int Opr, const QVariant&, int&, QString& ErrMsg,
                        QVariant& Result) {
    return entity::runReading(Env, ErrMsg, Result, [&](Tdpo_connect& c) {
        Tdpo_sm_opr_get_subsystem query(c.GetConnection());
        query.Clear();
        query.Set_opr(Opr);
        query.Open();
        Result = toVariant(query.GetRecordset());
    });
}
