// Shared set-up of the office-tools tests: a fresh database per test on
// SQLite or on the run's PostgreSQL cluster (through the helpers of the
// contract tests' fixture, which are not tied to contracts), the
// reference-data, rights and office tables made from their descriptors, the
// two numbering sequences of the office tools, and three operators.
#pragma once

#include "sysmgmt/office/office_tables.h"
#include "sysmgmt/refdata/tables/refdata_tables.h"
#include "sysmgmt/rights/rights_tables.h"
#include "sysmgmt/rights/sm_opr.h"
#include "tests/contract/contract_fixture.h"

namespace oftest {

using cttest::bag;
using cttest::columnOf;
using cttest::Out;
using cttest::ridOf;
using cttest::rows;

class OfficeTest : public cttest::ContractTest {
protected:
    void SetUp() override {
        ContractTest::SetUp();
        if (IsSkipped()) return;
        createTables(refdataTables() + rightsTables() + officeTables(), {});
        exec(QStringLiteral("insert into sm_seqno(rid,orderno,name,codetype,prefixlen,prefixstr,seqnolen,"
                            "seqno,seqtype,subsystem,remark) values"
                            "(1,1,'事件提醒序号','',2,'TX',12,0,'','',''),"
                            "(2,2,'文档编号','',2,'WD',12,0,'','','')"));
        zhang = addOperator(QStringLiteral("zhang"));
        li = addOperator(QStringLiteral("li"));
        wang = addOperator(QStringLiteral("wang"));
    }

    // The global bag of a session of operator `opr` (none when 0).
    QVariant env(int opr = 0) {
        TQvParameters b;
        b.SetParam(QStringLiteral("DBconnStr"), connStr());
        if (opr != 0) b.SetParam(QStringLiteral("opr"), QString::number(opr));
        return b.GetData();
    }
    // The counter of a sequence (1 "事件提醒序号", 2 "文档编号").
    int counter(int sequenceRid) {
        return scalar(QStringLiteral("select seqno from sm_seqno where rid=") + QString::number(sequenceRid))
            .toInt();
    }
    // A result's rows in one column, from a select.
    QStringList selectColumn(const QString& sql, const QString& column) {
        return columnOf(qv::toVariant(query(sql)), column);
    }

    int addOperator(const QString& code) {
        Out o;
        EXPECT_EQ(sm_opr_insert(env(), bag({{QStringLiteral("code"), code}, {QStringLiteral("name"), code}}),
                                o.code, o.msg, o.result),
                  1)
            << o.msg.toStdString();
        return o.result.isValid() ? ridOf(o.result) : 0;
    }

    int zhang = 0, li = 0, wang = 0;
};

} // namespace oftest
