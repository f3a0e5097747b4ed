// The message windows driven as two operators use them: zhang writes, li
// reads his reminder list, opens, replies, forwards and deletes.
#include "office_fixture.h"

#include "controls/QvListView.h"
#include "controls/QvPublishedEdits.h"
#include "core/ui/pgmregistry.h"
#include "core/ui/services.h"
#include "sysmgmt/office/eventnotify_mtn_frm.h"
#include "sysmgmt/office/receivemsg_frm.h"
#include "sysmgmt/office/sm_events_notify.h"
#include "sysmgmt/office/sm_sendmsg_mtn_frm.h"

#include <QCheckBox>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

using namespace oftest;

// Fixture for the message windows: program requests and window hand-offs are caught and recorded
// rather than acted on, so each test can check what a double click or a listing asked for.
class MessageWindowsTest : public OfficeTest {
protected:
    void SetUp() override {
        OfficeTest::SetUp();
        // A skipped test returns here, before any hook is installed, so TearDown only resets hooks
        // to empty.
        if (IsSkipped()) return;
        // Each program request is kept in `opened` and answered with no form. Tests then check the
        // job name, caption and rights flag without building the program.
        qv::SetProgramOpener([this](const qv::ProgramRequest& r) {
            opened.append(r);
            return static_cast<TQvForm*>(nullptr);
        });
        // Windows handed to the host are kept in `shown` and then shown, so a test can cast the
        // last one and inspect its buttons and title.
        qv::SetWindowHost([this](QWidget* w) {
            shown.append(w);
            w->show();
        });
    }
    void TearDown() override {
        // Both hooks are cleared before the windows are deleted, so nothing later calls lambdas
        // that captured this fixture.
        qv::SetProgramOpener({});
        qv::SetWindowHost({});
        // A QPointer reads null once its window is gone, and deleting null does nothing, so
        // windows closed during the test are skipped.
        for (const QPointer<QWidget>& w : shown)
            delete w.data();
        OfficeTest::TearDown();
    }

    // The global bag of operator `opr`'s session.
    QVariant session(int opr, const QString& name) {
        // Starts from the env(opr) bag and adds OprName. The name need not match the operator's
        // code: test 106 passes 张三 for zhang, and that is what lands in sendoprname.
        TQvParameters b;
        b.SetData(env(opr));
        b.SetParam(QStringLiteral("OprName"), name);
        return b.GetData();
    }
    // A message from zhang to the given operators through the facade.
    void send(const QList<int>& to, const QString& subject) {
        // Recipients are flattened into oprid0, oprid1, … plus oprcount. For example, {li, wang}
        // gives oprid0=li, oprid1=wang, oprcount=2, and each recipient gets his own row.
        TQvParameters b;
        b.SetParam(QStringLiteral("sendoprname"), QStringLiteral("zhang"));
        b.SetParam(QStringLiteral("sendoprid"), QString::number(zhang));
        b.SetParam(QStringLiteral("subject"), subject);
        b.SetParam(QStringLiteral("content"), QStringLiteral("正文\n"));
        b.SetParam(QStringLiteral("sorttype"), QStringLiteral("消息"));
        for (int i = 0; i < to.size(); ++i)
            b.SetParam(QStringLiteral("oprid") + QString::number(i), QString::number(to.at(i)));
        b.SetParam(QStringLiteral("oprcount"), int(to.size()));
        Out o;
        // The ASSERT returns only from this helper on failure. gtest still marks the test failed.
        ASSERT_EQ(sm_events_notify_sendmsg(env(), b.GetData(), o.code, o.msg, o.result), 1) << o.msg.toStdString();
    }
    // The list window is shown and pending events are handled before it is returned, so whatever
    // the list does on loading (such as an automatic reminder's program request) is already
    // recorded.
    std::unique_ptr<Tfrm_eventnotify_mtn> reminderList(int opr) {
        auto w = std::make_unique<Tfrm_eventnotify_mtn>();
        w->GlobalParamstr = session(opr, QStringLiteral("li"));
        w->Init();
        w->show();
        QCoreApplication::processEvents();
        return w;
    }
    static QStringList column(const QTreeWidget* list, int c) {
        QStringList out;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            out.append(list->topLevelItem(i)->text(c));
        return out;
    }
    // Ticks every item whose first column equals `name`. A name that is absent ticks nothing.
    static void tick(QTreeWidget* list, const QString& name) {
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->text(0) == name) list->topLevelItem(i)->setCheckState(0, Qt::Checked);
    }
    static QStringList ticked(const QTreeWidget* list) {
        QStringList out;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->checkState(0) == Qt::Checked) out.append(list->topLevelItem(i)->text(0));
        return out;
    }
    static void doubleClick(Tfrm_eventnotify_mtn& w, int row) {
        // The selection is cleared and the current item set, so only the target row is acted on.
        w.LV_Event->clearSelection();
        QTreeWidgetItem* item = w.LV_Event->topLevelItem(row);
        w.LV_Event->setCurrentItem(item);
        const QRect r = w.LV_Event->visualItemRect(item);
        // The view takes a double click only on the row its press went to.
        QTest::mouseClick(w.LV_Event->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(w.LV_Event->viewport(), Qt::LeftButton, {}, r.center());
    }

    qv::ScopedScriptedServices ui;
    QList<qv::ProgramRequest> opened;
    QList<QPointer<QWidget>> shown;
};
// Every TEST_P below runs once on each database kind the fixture provides.
QVTEST_ON_BOTH_DATABASES(MessageWindowsTest);

TEST_P(MessageWindowsTest, NewMessageGoesToTheTickedOperatorsOnly) {
    // Built on the stack with a 张三 session: the list shows only li and wang, never the sender.
    Tfrm_sm_sendmsg_mtn w;
    w.GlobalParamstr = session(zhang, QStringLiteral("张三"));
    w.Init();
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("新信息"));
    // The recipients and the body take the window's height; the status bar
    // its line.
    const auto* status = w.findChild<QStatusBar*>();
    ASSERT_NE(status, nullptr);
    // The status bar must stay at or below its preferred height, leaving the rest of the window to
    // the recipients and the body.
    EXPECT_LE(status->height(), status->sizeHint().height());
    EXPECT_EQ(column(w.lv_opr, 0), (QStringList{QStringLiteral("li"), QStringLiteral("wang")}))
        << "the sender is never among the recipients";

    w.edt_subject->SetValue(QStringLiteral("开会"));
    w.edt_content->setPlainText(QStringLiteral("下午三点"));
    // With no recipient ticked, the send is refused with a message and no row is written (checked
    // next).
    QTest::mouseClick(w.btnOk, Qt::LeftButton);
    EXPECT_EQ(ui->lastText(), QStringLiteral("请选择人员"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from sm_events_notify")).toInt(), 0);

    w.Chk_all->click();
    EXPECT_EQ(ticked(w.lv_opr).size(), 2);
    QTest::mouseClick(w.btnOk, Qt::LeftButton);
    EXPECT_EQ(ui->lastText(), QStringLiteral("信息已经成功发出"));
    // One row per ticked operator, in list order. rid 1 goes to li and rid 2 to wang, and both
    // carry the sender's session name.
    EXPECT_EQ(selectColumn(QStringLiteral("select opr from sm_events_notify order by rid"), QStringLiteral("opr")),
              (QStringList{QString::number(li), QString::number(wang)}));
    EXPECT_EQ(selectColumn(QStringLiteral("select sendoprname from sm_events_notify where rid=1"),
                           QStringLiteral("sendoprname")),
              QStringList{QStringLiteral("张三")});
    // After a successful send the subject and body are cleared, but the ticks are kept for the
    // next message.
    EXPECT_TRUE(w.edt_subject->Text().isEmpty());
    EXPECT_TRUE(w.edt_content->toPlainText().isEmpty());
    EXPECT_EQ(ticked(w.lv_opr).size(), 2) << "the ticks stay";
}

TEST_P(MessageWindowsTest, TheReminderListOpensItemsAndMarksThemHandled) {
    send({li}, QStringLiteral("开会"));
    send({li}, QStringLiteral("提醒一下"));
    send({li}, QStringLiteral("报表"));
    // The three rows become a message (rid 1), a reminder (rid 2) and a report naming a program
    // (rid 3). Each kind reacts differently to a double click.
    exec(QStringLiteral("update sm_events_notify set sorttype='提醒' where rid=2"));
    exec(QStringLiteral("update sm_events_notify set sorttype='报表', execpro='frm_ht_araplist_rpt' where rid=3"));
    auto w = reminderList(li);
    EXPECT_EQ(column(w->LV_Event, Tfrm_eventnotify_mtn::colSubject),
              (QStringList{QStringLiteral("开会"), QStringLiteral("提醒一下"), QStringLiteral("报表")}));
    // LastRid is the highest rid loaded, here 3.
    EXPECT_EQ(w->LastRid(), 3);

    // A message opens a receive window with reply and forward, and send is disabled. The row turns
    // grey and is marked 已处理 in both the list and the table.
    doubleClick(*w, 0);
    ASSERT_EQ(shown.size(), 1);
    auto* message = qobject_cast<Tfrm_receivemsg*>(shown.last().data());
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->windowTitle(), QStringLiteral("zhang【开会】"));
    EXPECT_FALSE(message->btn_reback->isHidden());
    EXPECT_FALSE(message->btn_resend->isHidden());
    EXPECT_FALSE(message->btn_send->isEnabled());
    EXPECT_EQ(w->LV_Event->topLevelItem(0)->text(Tfrm_eventnotify_mtn::colStatus), QStringLiteral("已处理"));
    EXPECT_EQ(w->LV_Event->topLevelItem(0)->foreground(0).color(), QColor(128, 128, 128));
    EXPECT_EQ(scalar(QStringLiteral("select status from sm_events_notify where rid=1")).toString(),
              QStringLiteral("已处理"));

    // A reminder's window hides reply and send, leaving only exit.
    doubleClick(*w, 1);
    ASSERT_EQ(shown.size(), 2);
    auto* reminder = qobject_cast<Tfrm_receivemsg*>(shown.last().data());
    EXPECT_TRUE(reminder->btn_reback->isHidden());
    EXPECT_TRUE(reminder->btn_send->isHidden());
    EXPECT_FALSE(reminder->btn_exit->isHidden());

    // A report opens the program in execpro, with the subject as its caption and no rights check.
    // No window is shown through the host.
    doubleClick(*w, 2);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.last().JobName, QStringLiteral("frm_ht_araplist_rpt"));
    EXPECT_EQ(opened.last().Caption, QStringLiteral("报表"));
    EXPECT_FALSE(opened.last().CheckRights);

    // New rows are appended, rows deleted elsewhere stay listed.
    exec(QStringLiteral("delete from sm_events_notify where rid=2"));
    // Sending to li and wang writes rid 4 for li and rid 5 for wang. The refresh adds only rid 4
    // and keeps rid 2, whose row is already gone from the table.
    send({li, wang}, QStringLiteral("新的"));
    w->RefreshEvents();
    EXPECT_EQ(column(w->LV_Event, Tfrm_eventnotify_mtn::colRid),
              (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")}));
}

// An automatically executed reminder requests its program as soon as the list loads. It is not
// marked handled and stays in the list.
TEST_P(MessageWindowsTest, AnAutomaticReminderOpensItsProgramWhenListedAndStaysOpen) {
    send({li}, QStringLiteral("月报"));
    exec(QStringLiteral("update sm_events_notify set sorttype='提醒', excutetype='自动执行', "
                        "execpro='frm_ht_araplist_rpt', parameter='a=1' where rid=1"));
    auto w = reminderList(li);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.last().JobName, QStringLiteral("frm_ht_araplist_rpt"));
    EXPECT_EQ(opened.last().Caption, QStringLiteral("月报"));
    EXPECT_EQ(w->LV_Event->topLevelItemCount(), 1);
    EXPECT_EQ(scalar(QStringLiteral("select status from sm_events_notify where rid=1")).toString(),
              QStringLiteral("未处理"));
}

TEST_P(MessageWindowsTest, DeleteRemovesExactlyTheItemsWhoseRowsWent) {
    // Creates rids 1 to 4, all addressed to li.
    for (const char* s : {"一", "二", "三", "四"})
        send({li}, QString::fromUtf8(s));
    auto w = reminderList(li);
    // Two items that are not next to each other.
    w->LV_Event->topLevelItem(0)->setSelected(true);
    w->LV_Event->topLevelItem(2)->setSelected(true);
    ui->answers = {qv::IdOk};
    // The confirmation is answered OK, so rows 0 and 2 (rids 1 and 3) are deleted from the list
    // and the table, leaving 2 and 4.
    w->N_DelEventClick();
    EXPECT_EQ(ui->messages.first().text, QStringLiteral("确认删除所选择的事件提醒吗?"));
    EXPECT_EQ(column(w->LV_Event, Tfrm_eventnotify_mtn::colRid), (QStringList{QStringLiteral("2"), QStringLiteral("4")}));
    EXPECT_EQ(selectColumn(QStringLiteral("select rid from sm_events_notify order by rid"), QStringLiteral("rid")),
              (QStringList{QStringLiteral("2"), QStringLiteral("4")}));

    // A row that went meanwhile stops the loop: what was deleted before it
    // leaves the list, and so does the row that went; the rest stays.
    send({li}, QStringLiteral("五"));
    w->RefreshEvents();
    exec(QStringLiteral("delete from sm_events_notify where rid=4"));
    w->LV_Event->clearSelection();
    for (int i = 0; i < 3; ++i)
        w->LV_Event->topLevelItem(i)->setSelected(true);
    ui->answers = {qv::IdOk};
    w->N_DelEventClick();
    EXPECT_EQ(column(w->LV_Event, Tfrm_eventnotify_mtn::colRid), QStringList{QStringLiteral("5")});
    EXPECT_EQ(selectColumn(QStringLiteral("select rid from sm_events_notify order by rid"), QStringLiteral("rid")),
              QStringList{QStringLiteral("5")});

    // Cancel deletes nothing.
    w->LV_Event->topLevelItem(0)->setSelected(true);
    // A cancelled confirmation leaves the list untouched.
    ui->answers = {qv::IdCancel};
    w->N_DelEventClick();
    EXPECT_EQ(w->LV_Event->topLevelItemCount(), 1);
}

TEST_P(MessageWindowsTest, ReplyTicksTheSenderAndForwardShowsTheRecipients) {
    // The receive window is set up through setters before Init. Panel4, the recipient panel, stays
    // hidden until a forward.
    Tfrm_receivemsg w(session(li, QStringLiteral("li")));
    w.SetSortType(QStringLiteral("消息"));
    w.SetSenderName(QStringLiteral("zhang"));
    w.SetSubject(QStringLiteral("开会"));
    w.SetContent(QStringLiteral("下午三点\n")); // as a body is stored: every line ends in a break
    w.SetSenderId(zhang);
    w.Init();
    w.show();
    EXPECT_TRUE(w.Panel4->isHidden());
    const int narrow = w.width();

    w.btn_reback->setFocus();
    // Reply ticks only the sender, puts focus on the subject, disables reply and enables send.
    w.btn_reback->click();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("回复zhang"));
    EXPECT_EQ(w.focusWidget(), w.edt_subject) << "typing after 回复 goes into the reply";
    EXPECT_EQ(ticked(w.lv_opr), QStringList{QStringLiteral("zhang")});
    EXPECT_FALSE(w.btn_reback->isEnabled());
    EXPECT_TRUE(w.btn_send->isEnabled());
    // The body is still empty, so the send is refused with a message naming edt_content and no row
    // is written.
    w.btn_send->click();
    EXPECT_EQ(ui->lastText(), QStringLiteral("edt_content：不允许为空！"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from sm_events_notify")).toInt(), 0);

    w.btn_resend->setFocus();
    // Forward shows the recipient panel and widens the window, keeps the reply's tick, and shows
    // the body without its trailing break.
    w.btn_resend->click();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("转发给多人"));
    EXPECT_EQ(w.focusWidget(), w.lv_opr) << "after 转发 the recipients are chosen";
    EXPECT_FALSE(w.Panel4->isHidden());
    EXPECT_GT(w.width(), narrow);
    EXPECT_EQ(ticked(w.lv_opr), QStringList{QStringLiteral("zhang")}) << "the reply's tick stays";
    EXPECT_EQ(w.edt_content->toPlainText(), QStringLiteral("下午三点"));
    tick(w.lv_opr, QStringLiteral("wang"));
    // zhang and wang each get a row. The stored body keeps the single trailing break it came with.
    w.btn_send->click();
    EXPECT_EQ(ui->lastText(), QStringLiteral("信息已经成功发出"));
    EXPECT_EQ(selectColumn(QStringLiteral("select opr from sm_events_notify order by rid"), QStringLiteral("opr")),
              (QStringList{QString::number(zhang), QString::number(wang)}));
    EXPECT_EQ(selectColumn(QStringLiteral("select subject from sm_events_notify where rid=1"),
                           QStringLiteral("subject")),
              QStringList{QStringLiteral("开会")});
    EXPECT_EQ(selectColumn(QStringLiteral("select content from sm_events_notify where rid=1"),
                           QStringLiteral("content")),
              QStringList{QStringLiteral("下午三点\n")})
        << "a forward stores the body it was given, with no empty line added";
}
