// The operator delete of the rights library against the office tables: an
// operator who sent messages, keeps contacts or holds a subscription stays;
// the messages addressed to him go with him.
#include "office_fixture.h"

#include "core/ui/services.h"
#include "sysmgmt/office/sm_events.h"
#include "sysmgmt/office/sm_events_notify.h"
#include "sysmgmt/office/sm_partaker.h"

using namespace oftest;

// The operator delete knows the office tables only by name: its usage checks
// must name tables, captions and operator columns these descriptors have.
TEST(OfficeTables, OperatorUsageChecksMatchTheDescriptors) {
    int seen = 0;
    for (const qv::UsageCheck& check : sm_opr_table().usageChecks) {
        for (const qv::TableDesc* t : officeTables()) {
            if (t->table != check.table) continue;
            ++seen;
            EXPECT_EQ(t->caption, check.caption) << t->table.toStdString();
            const qv::ColumnDesc* c = t->findColumn(check.column);
            ASSERT_NE(c, nullptr) << check.column.toStdString();
            EXPECT_EQ(c->kind, qv::ColumnKind::Reference) << check.column.toStdString();
        }
    }
    EXPECT_EQ(seen, 3);
}

class OperatorDeleteTest : public OfficeTest {
protected:
    qv::ScopedScriptedServices ui;
    int removeOperator(int rid, Out& o) {
        Tcio_sm_opr facade;
        return facade.Delete(env(), rid, o.code, o.msg, o.result);
    }
    bool exists(int rid) { return count(QStringLiteral("sm_opr where rid=") + QString::number(rid)) == 1; }
};
QVTEST_ON_BOTH_DATABASES(OperatorDeleteTest);

TEST_P(OperatorDeleteTest, SenderStaysRecipientGoesWithHisMessages) {
    Out o;
    TQvParameters m;
    m.SetParam(QStringLiteral("sendoprid"), zhang);
    m.SetParam(QStringLiteral("sendoprname"), QStringLiteral("zhang"));
    m.SetParam(QStringLiteral("sorttype"), QStringLiteral("消息"));
    m.SetParam(QStringLiteral("oprid0"), li);
    m.SetParam(QStringLiteral("oprid1"), wang);
    m.SetParam(QStringLiteral("oprcount"), 2);
    ASSERT_EQ(sm_events_notify_sendmsg(env(), m.GetData(), o.code, o.msg, o.result), 1)
        << o.msg.toStdString();

    EXPECT_EQ(removeOperator(zhang, o), 0);
    EXPECT_EQ(o.msg,
              QStringLiteral("[事件提醒(sm_events_notify)]的[sendoprid]字段已经使用了您要删除的记录的值,"
                             "删除[事件提醒(sm_events_notify)]的相关记录后再删除!"));
    EXPECT_TRUE(exists(zhang));

    ASSERT_EQ(removeOperator(li, o), 1) << o.msg.toStdString();
    EXPECT_FALSE(exists(li));
    EXPECT_EQ(count(QStringLiteral("sm_events_notify where opr=") + QString::number(li)), 0);
    EXPECT_EQ(count(QStringLiteral("sm_events_notify where opr=") + QString::number(wang)), 1);

    // Once the last message he sent is gone, the sender may go too.
    ASSERT_EQ(sm_events_notify_delete(env(), 2, o.code, o.msg, o.result), 1) << o.msg.toStdString();
    ASSERT_EQ(removeOperator(zhang, o), 1) << o.msg.toStdString();
}

TEST_P(OperatorDeleteTest, ContactOwnerAndSubscriberStay) {
    Out o;
    ASSERT_EQ(sm_partaker_insert(
                  env(),
                  bag({{QStringLiteral("name"), QStringLiteral("王五")}, {QStringLiteral("creator"), li}}),
                  o.code, o.msg, o.result),
              1)
        << o.msg.toStdString();
    const int contact = ridOf(o.result);
    EXPECT_EQ(removeOperator(li, o), 0);
    EXPECT_EQ(o.msg, QStringLiteral("[通讯录(sm_partaker)]的[creator]字段已经使用了您要删除的记录的值,"
                                    "删除[通讯录(sm_partaker)]的相关记录后再删除!"));
    EXPECT_TRUE(exists(li));
    ASSERT_EQ(sm_partaker_delete(env(), contact, o.code, o.msg, o.result), 1) << o.msg.toStdString();

    // Nothing writes subscriptions yet but the data itself.
    exec(QStringLiteral(
             "insert into sm_events_publish (rid, orderno, name, opr, auto) values (1, 1, 'e', %1, '')")
             .arg(li));
    EXPECT_EQ(removeOperator(li, o), 0);
    EXPECT_EQ(o.msg, QStringLiteral("[事件订阅(sm_events_publish)]的[opr]字段已经使用了您要删除的记录的值,"
                                    "删除[事件订阅(sm_events_publish)]的相关记录后再删除!"));
    exec(QStringLiteral("delete from sm_events_publish"));
    ASSERT_EQ(removeOperator(li, o), 1) << o.msg.toStdString();
    EXPECT_FALSE(exists(li));
}
