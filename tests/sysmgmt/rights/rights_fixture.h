// Shared set-up of the operators-and-rights tests: a fresh database per test
// on SQLite or on the run's PostgreSQL cluster, with the tables of this
// library and of the reference data made from their descriptors, and small
// stand-ins of the office tables whose rows keep an operator from going.
#pragma once

#include "core/records/QvParameters.h"
#include "core/sql/dpo_connect.h"
#include "core/sql/sqlexec.h"
#include "sysmgmt/refdata/entity/entity_ddl.h"
#include "sysmgmt/refdata/tables/refdata_tables.h"
#include "sysmgmt/rights/rights_tables.h"
#include "sysmgmt/rights/sm_opr.h"
#include "sysmgmt/rights/sm_opr_subsystem.h"
#include "sysmgmt/rights/sm_subsystem.h"
#include "tests/support/dbfixture.h"
#include "tests/support/testenv.h"
#include "tests/sysmgmt/refdata/refdata_fixture.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <utility>

namespace rtest {

using rdtest::bag;
using rdtest::rows;

// The outputs of an operation; ErrCode starts at a value no operation gives.
struct Out {
    int code = 7;
    QString msg;
    QVariant result;
};

inline int ridOf(const QVariant& result) {
    const qv::RecordSetPtr rs = rows(result);
    rs->first();
    return rs->value(QStringLiteral("rid")).toInt();
}

class RightsTest : public qvtest::DbTest {
protected:
    void SetUp() override {
        qvtest::DbTest::SetUp();
        if (IsSkipped()) return;
        Tdpo_connect c(connStr());
        for (const qv::TableDesc* t : refdataTables() + rightsTables())
            for (const QString& sql : qv::createTableStatements(*t, qv::SqlDialect::of(c.GetConnection())))
                qv::execSql(c.GetConnection(), sql);
        // Only the columns the operator delete looks at.
        for (const char* sql :
             {"create table sm_partaker (rid integer not null primary key, creator integer)",
              "create table sm_events_publish (rid integer not null primary key, opr integer)",
              "create table sm_events_notify (rid integer not null primary key, opr integer, "
              "sendoprid integer)"})
            qv::execSql(c.GetConnection(), QString::fromLatin1(sql));
    }

    QString connStr() { return db().connStr(); }
    QVariant env(std::initializer_list<std::pair<QString, QVariant>> more = {}) {
        TQvParameters b;
        b.SetParam(QStringLiteral("DBconnStr"), connStr());
        for (const auto& [k, v] : more)
            b.SetParam(k, v);
        return b.GetData();
    }

    qv::RecordSetPtr query(const QString& sql, const qv::SqlParams& params = {}) {
        Tdpo_connect c(connStr());
        return qv::readSql(c.GetConnection(), sql, params);
    }
    void exec(const QString& sql, const qv::SqlParams& params = {}) {
        Tdpo_connect c(connStr());
        qv::execSql(c.GetConnection(), sql, params);
    }
    int count(const QString& sqlFromWhere) {
        const qv::RecordSetPtr rs = query(QStringLiteral("select count(*) from ") + sqlFromWhere);
        rs->first();
        return rs->value(0).toInt();
    }

    // An operator through the insert operation; his rid.
    int addOperator(const QString& code, const QString& passwd = QString()) {
        TQvParameters b;
        b.SetParam(QStringLiteral("code"), code);
        b.SetParam(QStringLiteral("name"), code);
        if (!passwd.isNull()) b.SetParam(QStringLiteral("passwd"), passwd);
        Out o;
        EXPECT_EQ(sm_opr_insert(env(), b.GetData(), o.code, o.msg, o.result), 1) << o.msg.toStdString();
        return o.result.isValid() ? ridOf(o.result) : 0;
    }

    // Tree nodes and programs as the initial-data loader writes them: through
    // the persistence objects.
    int addNode(int pid, const QString& name, const QString& code = QString()) {
        Tdpo_connect c(connStr());
        Tdpo_sm_subsystem n(c.GetConnection());
        n.Clear();
        n.Set_pid(pid);
        n.Set_name(name);
        n.Set_code(code.isNull() ? name : code);
        n.FillEmpty();
        n.Insert();
        return n.Get_rid().toInt();
    }
    int addProgram(const QString& jobname, const QString& code = QString()) {
        Tdpo_connect c(connStr());
        Tdpo_sm_pgm p(c.GetConnection());
        p.Clear();
        p.Set_gbname(jobname);
        p.Set_jobname(jobname);
        p.Set_code(code.isNull() ? QStringLiteral("") : code);
        p.FillEmpty();
        p.Insert();
        return p.Get_rid().toInt();
    }
    void link(int node, int program) {
        Tdpo_connect c(connStr());
        Tdpo_sm_subsystem_pgm l(c.GetConnection());
        l.Clear();
        l.Set_subsystemid(node);
        l.Set_pgmid(program);
        l.FillEmpty();
        l.Insert();
    }
    int grant(int opr, int node) {
        Out o;
        EXPECT_EQ(sm_opr_subsystem_insert(
                      env(), bag({{QStringLiteral("opr"), opr}, {QStringLiteral("subsystemid"), node}}),
                      o.code, o.msg, o.result),
                  1)
            << o.msg.toStdString();
        return o.result.isValid() ? ridOf(o.result) : 0;
    }
};

} // namespace rtest
