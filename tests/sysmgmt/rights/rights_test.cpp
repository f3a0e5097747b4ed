// Rights on the subsystem tree and the look-ups of the rights check, on both databases.
#include "rights_fixture.h"

#include "core/sql/dberror.h"
#include "core/ui/services.h"

#include <functional>

using namespace rtest;

namespace {

// Reads one column as ints from every row, in the order the result set gives them, so each test
// checks both which rows came back and their order; a null or non-numeric value reads as 0.
QList<int> column(const QVariant& result, const QString& name) {
    QList<int> out;
    const qv::RecordSetPtr rs = rows(result);
    for (rs->first(); !rs->eof(); rs->next())
        out.append(rs->value(name).toInt());
    return out;
}

} // namespace

// Two operators and a two-level tree, a group at the top (pid 0) and one node under it; no right
// is granted here, so every test starts with an empty sm_opr_subsystem.
class RightsOpsTest : public RightsTest {
protected:
    void SetUp() override {
        RightsTest::SetUp();
        // A skipped run has no database, so the operators and nodes must not be written.
        if (IsSkipped()) return;
        opr = addOperator(QStringLiteral("zhang"));
        other = addOperator(QStringLiteral("li"));
        group = addNode(0, QStringLiteral("合同管理"));
        node = addNode(group, QStringLiteral("合同设置"));
    }
    int opr = 0, other = 0, group = 0, node = 0;
};
QVTEST_ON_BOTH_DATABASES(RightsOpsTest);

// A right is written only for an operator and a node that exist, once per
// pair; a refused grant writes nothing.
TEST_P(RightsOpsTest, GrantChecksOperatorNodeAndDuplicate) {
    // On an empty rights table the first right gets rid 1; every refused case below then checks
    // that this single row is still the only one.
    ASSERT_EQ(grant(opr, node), 1);
    struct Case {
        const char* what;
        QVariant values;
        QString expected;
    };
    // The operator is checked before the node: a missing opr key behaves like operator 0, and when
    // both operator and node are missing the operator's message is the one given.
    const std::vector<Case> cases = {
        {"operator 0", bag({{"opr", 0}, {"subsystemid", node}}),
         QStringLiteral("按照主键进行[人员(sm_opr)]的记录定位时，未定位到记录，可能记录已被别人删除!")},
        {"operator missing from the values", bag({{"subsystemid", node}}),
         QStringLiteral("按照主键进行[人员(sm_opr)]的记录定位时，未定位到记录，可能记录已被别人删除!")},
        {"operator and node both gone", bag({{"opr", 77}, {"subsystemid", 88}}),
         QStringLiteral("按照主键进行[人员(sm_opr)]的记录定位时，未定位到记录，可能记录已被别人删除!")},
        {"node gone", bag({{"opr", opr}, {"subsystemid", 88}}),
         QStringLiteral(
             "按照主键进行[子系统(sm_subsystem)]的记录定位时，未定位到记录，可能记录已被别人删除!")},
        {"right already held", bag({{"opr", opr}, {"subsystemid", node}}),
         QStringLiteral("在记录[新增]时，[角色对业务系统权限(sm_opr_subsystem)]"
                        "的唯一关键字重复，不可以进行记录的[新增]!")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Captures the text shown to the user, so each refused insert is checked three ways:
        // return 0 with the message, no result, and the same text shown through the services.
        qv::ScopedScriptedServices scripted;
        Tcio_sm_opr_subsystem facade;
        Out o;
        EXPECT_EQ(facade.Insert(env(), c.values, o.code, o.msg, o.result), 0);
        EXPECT_EQ(o.msg, c.expected);
        EXPECT_FALSE(o.result.isValid());
        EXPECT_EQ(scripted->lastText(), c.expected);
        // The count stays at 1 after every case, so no refused grant leaves a row behind.
        EXPECT_EQ(count(QStringLiteral("sm_opr_subsystem")), 1);
    }
}

// A new right takes max(rid)+1 as rid and orderno, so a node revoked and
// granted again comes after every right still held.
TEST_P(RightsOpsTest, NewRightsComeLast) {
    const int first = grant(opr, group);
    const int second = grant(opr, node);
    grant(other, node);
    Out o;
    ASSERT_EQ(sm_opr_subsystem_delete(env(), first, o.code, o.msg, o.result), 1) << o.msg.toStdString();
    // Rights 1, 2 and 3 were written and 1 was then deleted, so max(rid) is 3 and the new right
    // gets 4 rather than reusing 1.
    const int again = grant(opr, group);
    EXPECT_EQ(again, 4);
    ASSERT_EQ(sm_opr_subsystem_querymatchby(env(), bag({{"opr", opr}}), o.code, o.msg, o.result), 1);
    // The operator's rights come back in orderno order: the regranted group (4) follows the node
    // (2), although it was granted first.
    EXPECT_EQ(column(o.result, QStringLiteral("rid")), (QList<int>{second, again}));
    EXPECT_EQ(column(o.result, QStringLiteral("orderno")), (QList<int>{2, 4}));
}

TEST_P(RightsOpsTest, DeleteOfAMissingRightIsRefused) {
    const int right = grant(opr, node);
    Out o;
    // The first delete has to succeed; only the second, on a rid that no longer exists, is refused
    // with 0.
    ASSERT_EQ(sm_opr_subsystem_delete(env(), right, o.code, o.msg, o.result), 1);
    EXPECT_EQ(sm_opr_subsystem_delete(env(), right, o.code, o.msg, o.result), 0);
    EXPECT_EQ(o.msg,
              QStringLiteral("在按主键进行[角色对业务系统权限(sm_opr_subsystem)]的记录删除前的记录查询时，"
                             "查询记录不存在，可能被别人删除!"));
}

// Both queries list every right for an empty bag and take no condition from
// empty text; the rights check asks with SubSystemID and Opr in any case.
TEST_P(RightsOpsTest, QueriesMatchTheSetColumnsOnly) {
    // The rids a, b and c rise in grant order, and every expected list below keeps that order.
    const int a = grant(opr, node);
    const int b = grant(other, node);
    const int c = grant(opr, group);
    using Query = std::function<int(const QVariant&, Out&)>;
    const std::vector<std::pair<const char*, Query>> queries = {
        {"match", [&](const QVariant& v,
                      Out& o) { return sm_opr_subsystem_querymatchby(env(), v, o.code, o.msg, o.result); }},
        {"blur", [&](const QVariant& v,
                     Out& o) { return sm_opr_subsystem_queryblurby(env(), v, o.code, o.msg, o.result); }},
    };
    // Empty strings count as unset, mixed-case keys such as "Opr" and "SubSystemID" still match
    // their columns, and a pair that no right matches gives an empty list with return 1, not a
    // failure.
    const std::vector<std::pair<QVariant, QList<int>>> cases = {
        {bag({}), {a, b, c}},
        {bag({{"opr", ""}, {"subsystemid", ""}}), {a, b, c}},
        {bag({{"Opr", opr}}), {a, c}},
        {bag({{"SubSystemID", node}, {"Opr", other}}), {b}},
        {bag({{"SubSystemID", group}, {"Opr", other}}), {}},
    };
    // Both queries run the same cases, so on these integer columns blur and match must agree.
    for (const auto& [what, run] : queries) {
        SCOPED_TRACE(what);
        for (const auto& [values, expected] : cases) {
            Out o;
            ASSERT_EQ(run(values, o), 1);
            EXPECT_EQ(column(o.result, QStringLiteral("rid")), expected);
        }
    }
}

TEST_P(RightsOpsTest, DeleteMatchByRemovesTheSetOperatorsRightsOnly) {
    grant(opr, node);
    grant(opr, group);
    grant(other, node);
    Tdpo_connect c(connStr());
    Tdpo_sm_opr_subsystem rights(c.GetConnection());
    rights.Clear();
    // With no column set, DeleteMatchBy deletes nothing; it does not clear the table.
    rights.DeleteMatchBy();
    EXPECT_EQ(count(QStringLiteral("sm_opr_subsystem")), 3);
    rights.Set_opr(opr);
    rights.DeleteMatchBy();
    // Setting opr limits the delete to that operator's two rights; the other operator's right
    // survives.
    EXPECT_EQ(count(QStringLiteral("sm_opr_subsystem")), 1);
    EXPECT_EQ(count(QStringLiteral("sm_opr_subsystem where opr=") + QString::number(other)), 1);
}

// No shared set-up: each test writes its own programs, nodes and links.
class MenuTablesTest : public RightsTest {};
QVTEST_ON_BOTH_DATABASES(MenuTablesTest);

// The three steps of the rights check: program by job name, its first link,
// the operator's right on that node.
TEST_P(MenuTablesTest, RightsCheckLookups) {
    const int contracts = addProgram(QStringLiteral("frm_ht_pact_mtn"));
    // Both programs share one job name and are told apart only by code; the first has the empty
    // code that addProgram writes.
    const int sales = addProgram(QStringLiteral("frm_ht_pact_mtn"), QStringLiteral("sale"));
    addProgram(QStringLiteral("frm_sm_opr_mtn"));
    const int top = addNode(0, QStringLiteral("合同"));
    const int n1 = addNode(top, QStringLiteral("合同设置"));
    const int n2 = addNode(top, QStringLiteral("销售合同"));
    // sales is linked to n2 before n1; the links query returns them in that order, and the first
    // of them is the link the rights check follows.
    link(n2, sales);
    link(n1, sales);
    link(n1, contracts);

    Out o;
    Tcio_sm_pgm programs;
    // The key is spelled "JobName" and the column is read as "Rid", so both names are matched
    // without regard to case; the two programs come back in rid order.
    ASSERT_EQ(programs.QueryMatchBy(env(), bag({{"JobName", "frm_ht_pact_mtn"}}), o.code, o.msg, o.result),
              1);
    EXPECT_EQ(column(o.result, QStringLiteral("Rid")), (QList<int>{contracts, sales}));
    ASSERT_EQ(programs.QueryMatchBy(env(), bag({{"jobname", "frm_ht_pact_mtn"}, {"code", "sale"}}), o.code,
                                    o.msg, o.result),
              1);
    EXPECT_EQ(column(o.result, QStringLiteral("rid")), QList<int>{sales});
    // Empty text sets no condition, so all three programs are returned, the one with the other job
    // name included.
    ASSERT_EQ(programs.QueryMatchBy(env(), bag({{"jobname", ""}}), o.code, o.msg, o.result), 1);
    EXPECT_EQ(rows(o.result)->recordCount(), 3);

    Tcio_sm_subsystem_pgm links;
    ASSERT_EQ(links.QueryMatchBy(env(), bag({{"PgmID", sales}}), o.code, o.msg, o.result), 1);
    EXPECT_EQ(column(o.result, QStringLiteral("SubSystemID")), (QList<int>{n2, n1}));
}

// The tree query of the rights window: names anywhere, codes from the start.
TEST_P(MenuTablesTest, SubsystemBlurQuery) {
    // The codes are chosen so that matching from the start differs from matching anywhere: "SM"
    // finds SM and SMOPR but not XSM.
    const int top = addNode(0, QStringLiteral("系统管理"), QStringLiteral("SM"));
    const int opr = addNode(top, QStringLiteral("人员管理"), QStringLiteral("SMOPR"));
    const int rights = addNode(top, QStringLiteral("权限管理"), QStringLiteral("XSM"));
    struct Case {
        QVariant values;
        QList<int> expected;
    };
    // The lower-case "sm" case shows that codes match without regard to case; the rid case shows
    // that descr and helpfile set no condition.
    const std::vector<Case> cases = {
        {bag({}), {top, opr, rights}},
        {bag({{"name", "管理"}}), {top, opr, rights}},
        {bag({{"name", "人员"}}), {opr}},
        {bag({{"code", "SM"}}), {top, opr}},
        {bag({{"code", "sm"}}), {top, opr}},
        {bag({{"pid", top}, {"name", "权限"}}), {rights}},
        {bag({{"rid", opr}, {"descr", "ignored"}, {"helpfile", "x"}}), {opr}},
        {bag({{"name", ""}}), {top, opr, rights}},
    };
    for (const Case& c : cases) {
        Out o;
        ASSERT_EQ(sm_subsystem_queryblurby(env(), c.values, o.code, o.msg, o.result), 1);
        EXPECT_EQ(column(o.result, QStringLiteral("rid")), c.expected);
    }
}

// What the loader's writes are refused with, and the node look-up of the rights insert.
TEST_P(MenuTablesTest, TreeWritesAndLocate) {
    const int top = addNode(0, QStringLiteral("合同"));
    const int program = addProgram(QStringLiteral("frm_ht_pact_mtn"));
    link(top, program);
    // One connection serves every case; the lambdas capture it by reference, and it stays open for
    // the final Locate.
    Tdpo_connect c(connStr());
    struct Case {
        const char* what;
        std::function<void()> run;
        QString expected;
    };
    const std::vector<Case> cases = {
        // The parent is part of the key, so the key check speaks first.
        {"node without parent",
         [&] {
             // No pid is set, and the key-field check refuses the row before the duplicate check
             // runs.
             Tdpo_sm_subsystem n(c.GetConnection());
             n.Clear();
             n.Set_name(QStringLiteral("孤儿"));
             n.FillEmpty();
             n.Insert();
         },
         QStringLiteral("在记录[新增]时必须对[子系统(sm_subsystem)]的唯一关键字字段进行赋值!")},
        {"second node of the same name under one parent", [&] { addNode(0, QStringLiteral("合同")); },
         QStringLiteral("在记录[新增]时，[子系统(sm_subsystem)]的唯一关键字重复，不可以进行记录的[新增]!")},
        {"second link of the same pair", [&] { link(top, program); },
         QStringLiteral("在记录[新增]时，[子系统和程序绑定关系(sm_subsystem_pgm)]"
                        "的唯一关键字重复，不可以进行记录的[新增]!")},
        {"locate of a missing node",
         [&] {
             Tbfo_sm_subsystem b(c.GetConnection());
             Out o;
             // Locate on a missing rid throws a DbError instead of returning 0, which is why this
             // case sits among the throwing writes.
             b.Locate(QVariant(), 99, o.code, o.msg, o.result);
         },
         QStringLiteral(
             "按照主键进行[子系统(sm_subsystem)]的记录定位时，未定位到记录，可能记录已被别人删除!")},
    };
    // Every case must throw qv::DbError: a case that returns normally is recorded as a failure,
    // and any other exception escapes the test.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        try {
            k.run();
            ADD_FAILURE() << "no exception";
        } catch (const qv::DbError& e) {
            EXPECT_EQ(e.message(), k.expected);
        }
    }
    Tbfo_sm_subsystem b(c.GetConnection());
    Out o;
    // A node that exists is found through the same call, which returns 1 and a one-row result.
    ASSERT_EQ(b.Locate(QVariant(), top, o.code, o.msg, o.result), 1);
    EXPECT_EQ(column(o.result, QStringLiteral("rid")), QList<int>{top});
}
