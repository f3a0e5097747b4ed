// Reminders and messages between operators: a message to several operators
// in one transaction with a number per recipient, the fetch of new rows, the
// update with its operator checks and dictionary registration, the delete,
// and the records' own statements.
#include "office_fixture.h"

#include "core/sql/dberror.h"
#include "core/ui/services.h"
#include "sysmgmt/office/sm_events_notify.h"

using namespace oftest;

namespace {

const QString kNoOperator =
    QStringLiteral("按照主键进行[人员(sm_opr)]的记录定位时，未定位到记录，可能记录已被别人删除!");

// Runs `statement` and expects it refused with `text`.
template <typename F> void expectRefused(F statement, const QString& text) {
    try {
        statement();
        ADD_FAILURE() << "not refused: " << text.toStdString();
    } catch (const qv::DbError& e) {
        EXPECT_EQ(e.message(), text);
    }
}

} // namespace

class NotifyTest : public OfficeTest {
protected:
    // The send bag of the new-message window.
    QVariant message(int sender, const QList<QVariant>& recipients,
                     const QString& subject = QStringLiteral("开会"), int count = -1) {
        TQvParameters b;
        b.SetParam(QStringLiteral("sendoprname"), QStringLiteral("发件人"));
        b.SetParam(QStringLiteral("sendoprid"), QString::number(sender));
        b.SetParam(QStringLiteral("subject"), subject);
        b.SetParam(QStringLiteral("content"), QStringLiteral("下午三点\r\n"));
        b.SetParam(QStringLiteral("sorttype"), QStringLiteral("消息"));
        for (int i = 0; i < recipients.size(); ++i)
            b.SetParam(QStringLiteral("oprid") + QString::number(i), recipients.at(i));
        b.SetParam(QStringLiteral("oprcount"), count < 0 ? int(recipients.size()) : count);
        return b.GetData();
    }
    int send(const QVariant& values, Out& o) {
        return sm_events_notify_sendmsg(env(), values, o.code, o.msg, o.result);
    }

    qv::ScopedScriptedServices ui;
};
QVTEST_ON_BOTH_DATABASES(NotifyTest);

// One row per recipient, each with a number of its own, all in one
// transaction; the embedded database takes the numbers on the sending
// connection, so the send does not wait on its own write lock.
TEST_P(NotifyTest, MessageToSeveralOperatorsWritesOneNumberedRowEach) {
    ui->clock = QDateTime(QDate(2025, 3, 9), QTime(8, 7, 6));
    Out o;
    ASSERT_EQ(send(message(zhang, {li, wang, zhang}), o), 1) << o.msg.toStdString();
    EXPECT_EQ(o.code, 7);
    const qv::RecordSetPtr rs = query(QStringLiteral("select * from sm_events_notify order by rid"));
    ASSERT_EQ(rs->recordCount(), 3);
    QStringList numbers, recipients;
    int rid = 0;
    for (rs->first(); !rs->eof(); rs->next()) {
        numbers << rs->value(QStringLiteral("seqno")).toString();
        recipients << rs->value(QStringLiteral("opr")).toString();
        EXPECT_EQ(rs->value(QStringLiteral("rid")).toInt(), rid + 1);
        rid = rs->value(QStringLiteral("rid")).toInt();
        EXPECT_EQ(rs->value(QStringLiteral("orderno")).toInt(), rid);
        EXPECT_EQ(rs->value(QStringLiteral("sendoprid")).toInt(), zhang);
        EXPECT_EQ(rs->value(QStringLiteral("sendoprname")).toString(), QStringLiteral("发件人"));
        EXPECT_EQ(rs->value(QStringLiteral("subject")).toString(), QStringLiteral("开会"));
        EXPECT_EQ(rs->value(QStringLiteral("content")).toString(), QStringLiteral("下午三点\r\n"));
        EXPECT_EQ(rs->value(QStringLiteral("sorttype")).toString(), QStringLiteral("消息"));
        EXPECT_EQ(rs->value(QStringLiteral("hdate")).toString(), QStringLiteral("2025-03-09"));
        EXPECT_EQ(rs->value(QStringLiteral("htime")).toString(), QStringLiteral("08:07:06"));
        EXPECT_EQ(rs->value(QStringLiteral("excutetype")).toString(), QStringLiteral("手工执行"));
        EXPECT_EQ(rs->value(QStringLiteral("status")).toString(), QStringLiteral("未处理"));
        for (const char* c : {"execpro", "parameter"}) {
            EXPECT_FALSE(rs->isNull(rs->fieldIndex(QLatin1String(c)))) << c;
            EXPECT_EQ(rs->value(QLatin1String(c)).toString(), QString()) << c;
        }
    }
    EXPECT_EQ(numbers, (QStringList{QStringLiteral("TX0000000001"), QStringLiteral("TX0000000002"),
                                    QStringLiteral("TX0000000003")}));
    EXPECT_EQ(recipients, (QStringList{QString::number(li), QString::number(wang), QString::number(zhang)}));
    EXPECT_EQ(counter(1), 3);
    // Sending registers nothing.
    EXPECT_EQ(count(QStringLiteral("sm_datadic_desc")), 0);

    // No recipient: nothing written, no number taken.
    ASSERT_EQ(send(message(zhang, {}), o), 1) << o.msg.toStdString();
    EXPECT_EQ(count(QStringLiteral("sm_events_notify")), 3);
    EXPECT_EQ(counter(1), 3);
    EXPECT_TRUE(ui->messages.isEmpty());
}

// A number some row already holds is passed over; the message still gets
// numbers no row holds.
TEST_P(NotifyTest, NumberAlreadyHeldIsPassedOver) {
    exec(QStringLiteral("insert into sm_events_notify (rid, orderno, seqno, opr, sendoprid) "
                        "values (50, 50, 'TX0000000002', %1, %1)")
             .arg(li));
    Out o;
    ASSERT_EQ(send(message(zhang, {li, wang}), o), 1) << o.msg.toStdString();
    EXPECT_EQ(selectColumn(QStringLiteral("select seqno from sm_events_notify where rid>50 order by rid"),
                           QStringLiteral("seqno")),
              (QStringList{QStringLiteral("TX0000000001"), QStringLiteral("TX0000000003")}));
    EXPECT_EQ(counter(1), 3);
}

// A failing recipient leaves no row of the message. The numbers taken stay
// taken on the server; on the embedded database they went with the rollback.
TEST_P(NotifyTest, FailingRecipientLeavesNoRowOfTheMessage) {
    Out o;
    EXPECT_EQ(send(message(zhang, {li}, QStringLiteral("开会"), 2), o), 0);
    EXPECT_EQ(o.msg, QStringLiteral(
                         "在记录[新增]时[事件提醒(sm_events_notify)]的[人员]字段不能为空，必须进行赋值!"));
    EXPECT_FALSE(o.result.isValid());
    EXPECT_EQ(count(QStringLiteral("sm_events_notify")), 0);
    EXPECT_EQ(counter(1), isPg() ? 2 : 0);

    // A missing sequence is reported in the operation's own words.
    exec(QStringLiteral("delete from sm_seqno where rid=1"));
    EXPECT_EQ(send(message(zhang, {li}), o), 0);
    EXPECT_EQ(o.msg, QStringLiteral("获取[事件提醒序号]流水号出错!"));
    EXPECT_EQ(count(QStringLiteral("sm_events_notify")), 0);
}

// The fetch returns the logged-in operator's rows above "maxrid", in rid
// order, whatever their kind and status.
TEST_P(NotifyTest, FetchReturnsTheOperatorsRowsAboveTheHighestHeld) {
    Out o;
    ASSERT_EQ(send(message(zhang, {li, wang}), o), 1);
    ASSERT_EQ(send(message(wang, {li}, QStringLiteral("回复")), o), 1);
    exec(QStringLiteral("update sm_events_notify set status='已处理', sorttype='提醒' where rid=3"));

    Tcio_sm_events_notify facade;
    ASSERT_EQ(facade.GetNewMsg(env(li), bag({{QStringLiteral("maxrid"), 0}}), o.code, o.msg, o.result), 1);
    EXPECT_EQ(columnOf(o.result, QStringLiteral("rid")),
              (QStringList{QStringLiteral("1"), QStringLiteral("3")}));
    EXPECT_EQ(columnOf(o.result, QStringLiteral("subject")),
              (QStringList{QStringLiteral("开会"), QStringLiteral("回复")}));
    EXPECT_EQ(rows(o.result)->fieldCount(), 15);

    ASSERT_EQ(facade.GetNewMsg(env(li), bag({{QStringLiteral("maxrid"), QStringLiteral("1")}}), o.code, o.msg,
                               o.result),
              1);
    EXPECT_EQ(columnOf(o.result, QStringLiteral("rid")), QStringList{QStringLiteral("3")});
    ASSERT_EQ(facade.GetNewMsg(env(li), bag({{QStringLiteral("maxrid"), 3}}), o.code, o.msg, o.result), 1);
    EXPECT_EQ(rows(o.result)->recordCount(), 0);
    ASSERT_EQ(facade.GetNewMsg(env(wang), bag({{QStringLiteral("maxrid"), 0}}), o.code, o.msg, o.result), 1);
    EXPECT_EQ(columnOf(o.result, QStringLiteral("rid")), QStringList{QStringLiteral("2")});
    // Without a logged-in operator nothing is addressed to anyone.
    ASSERT_EQ(facade.GetNewMsg(env(), bag({{QStringLiteral("maxrid"), 0}}), o.code, o.msg, o.result), 1);
    EXPECT_EQ(rows(o.result)->recordCount(), 0);
    EXPECT_TRUE(ui->messages.isEmpty());
}

// The count behind the main window's note: the operator's messages not yet
// opened; handled ones, notes and reminders, and other operators' do not count.
TEST_P(NotifyTest, UnreadMessagesAreCountedForTheLoggedInOperator) {
    Out o;
    ASSERT_EQ(send(message(zhang, {li, wang}), o), 1);
    ASSERT_EQ(send(message(wang, {li}, QStringLiteral("回复")), o), 1);
    ASSERT_EQ(send(message(wang, {li}, QStringLiteral("提醒")), o), 1);
    exec(QStringLiteral("update sm_events_notify set sorttype='提醒' where subject='提醒'"));
    const auto unread = [&](const QVariant& who) {
        int n = -1;
        Out c;
        EXPECT_EQ(sm_events_notify_countunread(who, n, c.code, c.msg, c.result), 1) << c.msg.toStdString();
        return n;
    };
    EXPECT_EQ(unread(env(li)), 2);
    EXPECT_EQ(unread(env(wang)), 1);
    exec(QStringLiteral("update sm_events_notify set status='已处理' where rid=1"));
    EXPECT_EQ(unread(env(li)), 1);
    EXPECT_EQ(unread(env()), 0);
    EXPECT_TRUE(ui->messages.isEmpty());
}

// Marking a reminder handled writes only the status and teaches the
// dictionary; the operators an update names must exist; a refused update
// leaves the row and the dictionary as they were.
TEST_P(NotifyTest, UpdateChecksTheOperatorsItNames) {
    Out o;
    ASSERT_EQ(send(message(zhang, {li}), o), 1);
    const qv::RecordSetPtr before = query(QStringLiteral("select * from sm_events_notify"));

    Tcio_sm_events_notify facade;
    ASSERT_EQ(facade.Update(env(li), 1, bag({{QStringLiteral("status"), QStringLiteral("已处理")}}), o.code,
                            o.msg, o.result),
              1)
        << o.msg.toStdString();
    EXPECT_EQ(columnOf(o.result, QStringLiteral("status")), QStringList{QStringLiteral("已处理")});
    EXPECT_EQ(uses(QStringLiteral("事件处理标志"), QStringLiteral("已处理")), 0);
    const qv::RecordSetPtr after = query(QStringLiteral("select * from sm_events_notify"));
    for (int i = 0; i < after->fieldCount(); ++i) {
        const QString column = after->fieldDefs().at(i).name;
        if (column == QStringLiteral("status")) continue;
        EXPECT_EQ(after->value(i), before->value(i)) << column.toStdString();
    }

    struct Case {
        const char* what;
        QVariant values;
    };
    const Case refused[] = {
        {"recipient",
         bag({{QStringLiteral("opr"), 99}, {QStringLiteral("sorttype"), QStringLiteral("记事")}})},
        {"sender",
         bag({{QStringLiteral("sendoprid"), 99}, {QStringLiteral("status"), QStringLiteral("未处理")}})},
        {"empty recipient", bag({{QStringLiteral("opr"), QStringLiteral("")}})},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(facade.Update(env(li), 1, c.values, o.code, o.msg, o.result), 0);
        EXPECT_EQ(o.msg, kNoOperator);
        EXPECT_EQ(ui->lastText(), kNoOperator);
    }
    EXPECT_EQ(scalar(QStringLiteral("select status from sm_events_notify")).toString(),
              QStringLiteral("已处理"));
    EXPECT_EQ(uses(QStringLiteral("事件分类类型"), QStringLiteral("记事")), -1);
    EXPECT_EQ(uses(QStringLiteral("事件处理标志"), QStringLiteral("未处理")), -1);

    // Operators that exist pass, and the kind is registered too.
    ASSERT_EQ(facade.Update(env(li), 1,
                            bag({{QStringLiteral("opr"), wang},
                                 {QStringLiteral("sendoprid"), li},
                                 {QStringLiteral("sorttype"), QStringLiteral("记事")}}),
                            o.code, o.msg, o.result),
              1)
        << o.msg.toStdString();
    EXPECT_EQ(columnOf(o.result, QStringLiteral("opr")), QStringList{QString::number(wang)});
    EXPECT_EQ(uses(QStringLiteral("事件分类类型"), QStringLiteral("记事")), 0);

    // Another row's number is refused.
    ASSERT_EQ(send(message(zhang, {li}), o), 1);
    EXPECT_EQ(facade.Update(env(li), 2, bag({{QStringLiteral("seqno"), QStringLiteral("TX0000000001")}}),
                            o.code, o.msg, o.result),
              0);
    EXPECT_EQ(o.msg,
              QStringLiteral(
                  "在记录[修改]时，[事件提醒(sm_events_notify)]的唯一关键字重复，不可以进行记录的[修改]!"));
}

TEST_P(NotifyTest, DeleteOfARowThatIsGoneFails) {
    Out o;
    ASSERT_EQ(send(message(zhang, {li, wang}), o), 1);
    Tcio_sm_events_notify facade;
    ASSERT_EQ(facade.Delete(env(li), 1, o.code, o.msg, o.result), 1) << o.msg.toStdString();
    EXPECT_EQ(count(QStringLiteral("sm_events_notify")), 1);
    EXPECT_EQ(facade.Delete(env(li), 1, o.code, o.msg, o.result), 0);
    EXPECT_EQ(o.msg, QStringLiteral(
                         "在按主键进行[事件提醒(sm_events_notify)]的记录删除前的记录查询时，查询记录不存在，"
                         "可能被别人删除!"));
    EXPECT_EQ(count(QStringLiteral("sm_events_notify")), 1);
}

// The records' own statements as the operator delete and the loader use them.
TEST_P(NotifyTest, RecordStatements) {
    Tdpo_connect c(connStr());
    Tdpo_sm_events_notify notify(c.GetConnection());
    // A reminder needs its recipient and its sender.
    notify.Clear();
    notify.Set_seqno(QStringLiteral("A"));
    notify.Set_sendoprid(zhang);
    notify.FillEmpty();
    expectRefused(
        [&] { notify.Insert(); },
        QStringLiteral("在记录[新增]时[事件提醒(sm_events_notify)]的[人员]字段不能为空，必须进行赋值!"));
    notify.Set_opr(li);
    notify.Insert();
    EXPECT_EQ(notify.Get_orderno().toInt(), 1);
    notify.Clear();
    notify.Set_seqno(QStringLiteral("A"));
    notify.Set_opr(li);
    notify.Set_sendoprid(zhang);
    notify.FillEmpty();
    expectRefused(
        [&] { notify.Insert(); },
        QStringLiteral(
            "在记录[新增]时，[事件提醒(sm_events_notify)]的唯一关键字重复，不可以进行记录的[新增]!"));

    // DeleteMatchBy removes the rows addressed to one operator, and nothing
    // without one.
    notify.Clear();
    notify.DeleteMatchBy();
    EXPECT_EQ(count(QStringLiteral("sm_events_notify")), 1);
    notify.Set_opr(wang);
    notify.DeleteMatchBy();
    EXPECT_EQ(count(QStringLiteral("sm_events_notify")), 1);
    notify.Set_opr(li);
    notify.DeleteMatchBy();
    EXPECT_EQ(count(QStringLiteral("sm_events_notify")), 0);

    // The usage checks of the operator delete, with their texts.
    notify.Clear();
    expectRefused(
        [&] { notify.ChkFk_sendoprid(); },
        QStringLiteral("在进行[事件提醒(sm_events_notify)]的外键约束关联检查时，[sendoprid]字段必须赋值!"));
    notify.Set_sendoprid(zhang);
    EXPECT_NO_THROW(notify.ChkFk_sendoprid());
    Tdpo_sm_events_publish publish(c.GetConnection());
    publish.Clear();
    publish.Set_opr(zhang);
    EXPECT_NO_THROW(publish.ChkFk_opr());
}
