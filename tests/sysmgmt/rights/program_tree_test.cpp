// The operator's program tree, as the main window builds its tree and menu from it.
#include "rights_fixture.h"

#include "core/records/variant.h"
#include "core/sql/dberror.h"
#include "sysmgmt/rights/sm_opr_get_subsystem.h"

using namespace rtest;

namespace {

// One row as "rid/pid/jobname" (jobname "-" when null).
QStringList tree(const QVariant& result) {
    QStringList out;
    const qv::RecordSetPtr rs = rows(result);
    for (rs->first(); !rs->eof(); rs->next()) {
        const QVariant job = rs->value(QStringLiteral("jobname"));
        out.append(QStringLiteral("%1/%2/%3")
                       .arg(rs->value(QStringLiteral("rid")).toInt())
                       .arg(rs->value(QStringLiteral("pid")).toInt())
                       .arg(qv::isEmptyValue(job) ? QStringLiteral("-") : job.toString()));
    }
    return out;
}

QString row(int rid, int pid, const QString& job) {
    return QStringLiteral("%1/%2/%3").arg(rid).arg(pid).arg(job);
}

} // namespace

class ProgramTreeTest : public RightsTest {
protected:
    void SetUp() override {
        RightsTest::SetUp();
        if (IsSkipped()) return;
        opr = addOperator(QStringLiteral("zhang"));
        // Two groups; under the first three program nodes, one of them linked
        // to two programs and one to a program that is gone.
        pact = addNode(0, QStringLiteral("合同管理"));
        system = addNode(0, QStringLiteral("系统管理"));
        company = addNode(pact, QStringLiteral("客户及供应商设置"));
        contract = addNode(pact, QStringLiteral("合同设置"));
        lost = addNode(pact, QStringLiteral("旧程序"));
        users = addNode(system, QStringLiteral("人员设置"));
        link(company, addProgram(QStringLiteral("frm_ht_company_mtn")));
        link(contract, addProgram(QStringLiteral("frm_ht_pact_mtn")));
        link(contract, addProgram(QStringLiteral("frm_ht_pact_sel")));
        link(lost, addProgram(QStringLiteral("frm_old")));
        link(users, addProgram(QStringLiteral("frm_sm_opr_mtn")));
        exec(QStringLiteral("delete from sm_pgm where jobname='frm_old'"));
    }

    QStringList treeOf(int operatorRid) {
        Out o;
        Tcio_sm_opr facade;
        EXPECT_EQ(facade.GetSubsystem(env(), operatorRid, bag({{"ignored", 1}}), o.code, o.msg, o.result), 1);
        return tree(o.result);
    }

    int opr = 0, pact = 0, system = 0, company = 0, contract = 0, lost = 0, users = 0;
};
QVTEST_ON_BOTH_DATABASES(ProgramTreeTest);

// Top-level nodes first, the children of one parent in the order of their
// grants; a group opens no program, a node with two links gives two rows (its
// first link first), a link to a program that is gone gives a null job name.
TEST_P(ProgramTreeTest, GrantedNodesInGrantOrder) {
    EXPECT_TRUE(treeOf(opr).isEmpty());

    const int contractRight = grant(opr, contract);
    grant(opr, users);
    grant(opr, pact);
    grant(opr, company);
    grant(opr, lost);
    grant(opr, system);
    EXPECT_EQ(treeOf(opr),
              (QStringList{row(pact, 0, "-"), row(system, 0, "-"), row(contract, pact, "frm_ht_pact_mtn"),
                           row(contract, pact, "frm_ht_pact_sel"), row(company, pact, "frm_ht_company_mtn"),
                           row(lost, pact, "-"), row(users, system, "frm_sm_opr_mtn")}));

    // Revoked and granted again: behind every sibling still granted.
    Out o;
    ASSERT_EQ(sm_opr_subsystem_delete(env(), contractRight, o.code, o.msg, o.result), 1);
    grant(opr, contract);
    // A right on a node that is gone gives no row.
    exec(QStringLiteral("delete from sm_subsystem where rid=:r"), {{QStringLiteral("r"), lost}});
    EXPECT_EQ(treeOf(opr),
              (QStringList{row(pact, 0, "-"), row(system, 0, "-"), row(company, pact, "frm_ht_company_mtn"),
                           row(contract, pact, "frm_ht_pact_mtn"), row(contract, pact, "frm_ht_pact_sel"),
                           row(users, system, "frm_sm_opr_mtn")}));
}

TEST_P(ProgramTreeTest, RowsCarryTheColumnsTheMainWindowReads) {
    exec(QStringLiteral("update sm_subsystem set descr='合同的提示', helpfile='1', code='HT' where rid=:r"),
         {{QStringLiteral("r"), contract}});
    const int right = grant(opr, contract);
    grant(addOperator(QStringLiteral("li")), contract);
    Out o;
    ASSERT_EQ(sm_opr_getsubsystem(env(), opr, QVariant(), o.code, o.msg, o.result), 1);
    const qv::RecordSetPtr rs = rows(o.result);
    ASSERT_EQ(rs->recordCount(), 2);
    rs->first();
    EXPECT_EQ(rs->fieldNames().join(QLatin1Char(',')).toLower(),
              QStringLiteral("rid,oprsubid,jobname,pid,orderno,name,code,descr,helpfile"));
    EXPECT_EQ(rs->value(QStringLiteral("oprsubid")).toInt(), right);
    EXPECT_EQ(rs->value(QStringLiteral("orderno")).toInt(), right);
    EXPECT_EQ(rs->value(QStringLiteral("Name")).toString(), QStringLiteral("合同设置"));
    EXPECT_EQ(rs->value(QStringLiteral("Code")).toString(), QStringLiteral("HT"));
    EXPECT_EQ(rs->value(QStringLiteral("Descr")).toString(), QStringLiteral("合同的提示"));
    EXPECT_EQ(rs->value(QStringLiteral("helpfile")).toString(), QStringLiteral("1"));
}

TEST_P(ProgramTreeTest, OpenWithoutOperatorRaises) {
    Tdpo_connect c(connStr());
    Tdpo_sm_opr_get_subsystem q(c.GetConnection());
    q.Clear();
    try {
        q.Open();
        ADD_FAILURE() << "no exception";
    } catch (const qv::DbError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("[操作员(opr)]字段未赋值，请与程序员联系！"));
    }
}
