// The operator table: insert defaults and dictionary registration, order
// swap, and the delete with its usage checks and dependent rows.
#include "rights_fixture.h"

#include "core/ui/services.h"

using namespace rtest;

class OperatorTest : public RightsTest {
protected:
    void SetUp() override {
        RightsTest::SetUp();
        if (IsSkipped()) return;
        zhang = addOperator(QStringLiteral("zhang"));
        li = addOperator(QStringLiteral("li"));
        node = addNode(0, QStringLiteral("合同管理"));
    }

    // Rows of every table that names an operator, for one operator.
    void giveRows(int rid) {
        const QString r = QString::number(rid);
        exec(QStringLiteral(
                 "insert into sm_opr_desktop (rid, orderno, opr, caption, pgmid, coordx, coordy, remark) "
                 "values (%1, %1, %1, 'x', 0, 0, 0, '')")
                 .arg(r));
        exec(QStringLiteral(
                 "insert into sm_opr_tools (rid, orderno, opr, caption, cmdline, coordx, coordy, remark) "
                 "values (%1, %1, %1, 'x', 'y', 0, 0, '')")
                 .arg(r));
        exec(QStringLiteral("insert into sm_events_notify (rid, opr, sendoprid) values (%1, %1, 0)").arg(r));
        grant(rid, node);
    }
    // How many rows of the dependent tables name the operator.
    int owned(int rid) {
        const QString r = QString::number(rid);
        return count(QStringLiteral("sm_opr_desktop where opr=") + r) +
               count(QStringLiteral("sm_opr_tools where opr=") + r) +
               count(QStringLiteral("sm_opr_subsystem where opr=") + r) +
               count(QStringLiteral("sm_events_notify where opr=") + r);
    }

    int zhang = 0, li = 0, node = 0;
};
QVTEST_ON_BOTH_DATABASES(OperatorTest);

// An insert that leaves columns out stores empty texts, never null, and
// teaches the dictionary the values of sex, duty and department.
TEST_P(OperatorTest, InsertFillsEmptiesAndRegistersDictionaryValues) {
    Out o;
    ASSERT_EQ(
        sm_opr_insert(env(),
                      bag({{"code", "wang"}, {"sex", "男"}, {"dept", "财务部"}, {"rid", 50}, {"orderno", 9}}),
                      o.code, o.msg, o.result),
        1)
        << o.msg.toStdString();
    const qv::RecordSetPtr rs = rows(o.result);
    rs->first();
    EXPECT_EQ(rs->value(QStringLiteral("rid")).toInt(), 3);
    EXPECT_EQ(rs->value(QStringLiteral("orderno")).toInt(), 3);
    for (const char* c : {"passwd", "oprtype", "duty", "remark"}) {
        EXPECT_FALSE(rs->isNull(rs->fieldIndex(QString::fromLatin1(c)))) << c;
        EXPECT_EQ(rs->value(QString::fromLatin1(c)).toString(), QString()) << c;
    }
    EXPECT_EQ(count(QStringLiteral("sm_datadic_desc where datadictype='性别' and name='男'")), 1);
    EXPECT_EQ(count(QStringLiteral("sm_datadic_desc where datadictype='部门' and name='财务部'")), 1);
    EXPECT_EQ(count(QStringLiteral("sm_datadic_desc")), 2);

    // A refused insert takes its registrations back.
    EXPECT_EQ(sm_opr_insert(env(), bag({{"code", "WANG"}, {"duty", "经理"}}), o.code, o.msg, o.result), 0);
    EXPECT_EQ(count(QStringLiteral("sm_datadic_desc")), 2);
}

TEST_P(OperatorTest, QueryAndOrderSwap) {
    Out o;
    int o1 = 0, o2 = 0;
    ASSERT_EQ(sm_opr_exchgordno(env(), zhang, li, o1, o2, o.code, o.msg, o.result), 1) << o.msg.toStdString();
    EXPECT_EQ(std::pair(o1, o2), std::pair(li, zhang));
    o1 = o2 = 0; // orders given in would be the ones a list shows, checked
    ASSERT_EQ(sm_opr_exchgordno(env(), li, li, o1, o2, o.code, o.msg, o.result), 1);
    EXPECT_EQ(std::pair(o1, o2), std::pair(zhang, zhang));

    ASSERT_EQ(sm_opr_querymatchby(env(), bag({{"name", ""}}), o.code, o.msg, o.result), 1);
    const qv::RecordSetPtr rs = rows(o.result);
    QStringList codes;
    for (rs->first(); !rs->eof(); rs->next())
        codes.append(rs->value(QStringLiteral("code")).toString());
    EXPECT_EQ(codes, (QStringList{QStringLiteral("li"), QStringLiteral("zhang")}));

    EXPECT_EQ(sm_opr_exchgordno(env(), zhang, 99, o1, o2, o.code, o.msg, o.result), 0);
    EXPECT_EQ(o.msg,
              QStringLiteral("按照主键进行[人员(sm_opr)]的记录定位时，未定位到记录，可能记录已被别人删除!"));
}

// A row that names the operator refuses his delete with that table's text, in
// the fixed order of the checks; a refused delete removes nothing at all.
TEST_P(OperatorTest, DeleteRefusedWhileAnotherTableNamesHim) {
    struct Case {
        const char* what;
        QStringList uses; // statements that make rows naming zhang (%1)
        QString expected;
    };
    const QString vpd = QStringLiteral("insert into sm_vpd_list (rid, orderno, makopr) values (1, 1, %1)");
    const QString partaker = QStringLiteral("insert into sm_partaker (rid, creator) values (1, %1)");
    const QString publish = QStringLiteral("insert into sm_events_publish (rid, opr) values (1, %1)");
    const QString sent =
        QStringLiteral("insert into sm_events_notify (rid, opr, sendoprid) values (100, 0, %1)");
    const std::vector<Case> cases = {
        {"voucher",
         {vpd},
         QStringLiteral("[确认单据明细表(sm_vpd_list)]的[makopr]字段已经使用了您要删除的记录的值,"
                        "删除[确认单据明细表(sm_vpd_list)]的相关记录后再删除!")},
        {"contact, also with rights",
         {partaker, publish, sent},
         QStringLiteral("[通讯录(sm_partaker)]的[creator]字段已经使用了您要删除的记录的值,"
                        "删除[通讯录(sm_partaker)]的相关记录后再删除!")},
        {"subscription",
         {publish, sent},
         QStringLiteral("[事件订阅(sm_events_publish)]的[opr]字段已经使用了您要删除的记录的值,"
                        "删除[事件订阅(sm_events_publish)]的相关记录后再删除!")},
        {"sent message",
         {sent},
         QStringLiteral("[事件提醒(sm_events_notify)]的[sendoprid]字段已经使用了您要删除的记录的值,"
                        "删除[事件提醒(sm_events_notify)]的相关记录后再删除!")},
    };
    giveRows(zhang);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString& sql : c.uses)
            exec(sql.arg(zhang));
        qv::ScopedScriptedServices scripted;
        Tcio_sm_opr facade;
        Out o;
        EXPECT_EQ(facade.Delete(env(), zhang, o.code, o.msg, o.result), 0);
        EXPECT_EQ(o.msg, c.expected);
        EXPECT_EQ(scripted->lastText(), c.expected);
        EXPECT_EQ(count(QStringLiteral("sm_opr where rid=") + QString::number(zhang)), 1);
        EXPECT_EQ(owned(zhang), 4);
        for (const char* t : {"sm_vpd_list", "sm_partaker", "sm_events_publish"})
            exec(QStringLiteral("delete from ") + QString::fromLatin1(t));
        exec(QStringLiteral("delete from sm_events_notify where rid=100"));
    }
}

// Without such rows he goes with his desktop, tools, rights and the messages
// addressed to him, in one transaction; other operators keep theirs.
TEST_P(OperatorTest, DeleteRemovesHisOwnRows) {
    giveRows(zhang);
    giveRows(li);
    // A message li sent to zhang: it goes with zhang, and does not block him.
    exec(QStringLiteral("insert into sm_events_notify (rid, opr, sendoprid) values (100, %1, %2)")
             .arg(zhang)
             .arg(li));
    Out o;
    ASSERT_EQ(sm_opr_delete(env(), zhang, o.code, o.msg, o.result), 1) << o.msg.toStdString();
    EXPECT_EQ(count(QStringLiteral("sm_opr")), 1);
    EXPECT_EQ(owned(zhang), 0);
    EXPECT_EQ(owned(li), 4);

    // Nothing to take along is fine too; a second delete finds no operator.
    const int wang = addOperator(QStringLiteral("wang"));
    ASSERT_EQ(sm_opr_delete(env(), wang, o.code, o.msg, o.result), 1) << o.msg.toStdString();
    EXPECT_EQ(sm_opr_delete(env(), wang, o.code, o.msg, o.result), 0);
    EXPECT_EQ(o.msg,
              QStringLiteral(
                  "在按主键进行[人员(sm_opr)]的记录删除前的记录查询时，查询记录不存在，可能被别人删除!"));
}

// A dependent delete that fails takes the operator row back with it.
TEST_P(OperatorTest, DeleteIsOneTransaction) {
    giveRows(zhang);
    exec(QStringLiteral("drop table sm_opr_tools"));
    Out o;
    EXPECT_EQ(sm_opr_delete(env(), zhang, o.code, o.msg, o.result), 0);
    EXPECT_FALSE(o.msg.isEmpty());
    EXPECT_EQ(count(QStringLiteral("sm_opr where rid=") + QString::number(zhang)), 1);
    EXPECT_EQ(count(QStringLiteral("sm_opr_desktop where opr=") + QString::number(zhang)), 1);
}
