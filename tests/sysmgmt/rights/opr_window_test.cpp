// The operator window, its add/edit dialog and its combined query, driven as
// an administrator drives them on both databases.
#include "rights_fixture.h"

#include "controls/QvDropButton.h"
#include "core/utl_public.h"
#include "grid/dbgridqv.h"
#include "grid/dbgridqvdata.h"
#include "sysmgmt/refdata/maintenance/listwindow_bar.h"
#include "sysmgmt/rights/sm_opr_dialogs.h"
#include "sysmgmt/rights/sm_opr_mtn_frm.h"
#include "tests/support/modal.h"
#include "tests/support/testenv.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QTest>

using namespace rtest;

namespace {

// Text shown when a delete reaches the super user. His row is kept and the loop carries on with
// the others.
const QString kSuperUserKept = QStringLiteral("系统超级用户不能被删除");

} // namespace

// The window fixture starts with admin stored as super user, inserted through sm_opr_insert so his
// row matches what the database set-up creates. His id is read back from the insert's result.
class OprWindowTest : public RightsTest {
protected:
    void SetUp() override {
        RightsTest::SetUp();
        if (IsSkipped()) return;
        // As the database set-up creates him.
        Out o;
        // If this insert fails, the set-up aborts, and the window cases do not run on a database
        // without admin.
        ASSERT_EQ(sm_opr_insert(env(),
                                bag({{QStringLiteral("code"), QStringLiteral("admin")},
                                     {QStringLiteral("name"), QStringLiteral("系统管理员")},
                                     {QStringLiteral("oprtype"), QStringLiteral("超级用户")}}),
                                o.code, o.msg, o.result),
                  1);
        // admin's id is taken from the row the insert returned. The cases compare his stored
        // columns by this id.
        admin = ridOf(o.result);
    }

    // SvrPath and ClientPath both point at the source program folder, so the help page resolves to
    // a shipped file. Init runs before show. The unique_ptr destroys the window when the test
    // ends.
    std::unique_ptr<Tfrm_sm_opr_mtn> open() {
        auto w = std::make_unique<Tfrm_sm_opr_mtn>();
        w->SetGlobalParamstr(env({{QStringLiteral("SvrPath"), qvtest::sourceProgramFolder()},
                                  {QStringLiteral("ClientPath"), qvtest::sourceProgramFolder()}}));
        w->SetNavParamstr(bag({{QStringLiteral("JobCode"), QStringLiteral("")}}));
        w->Init();
        w->show();
        return w;
    }
    // Walks the grid's recordset from first to eof and collects sm_opr_code in grid order. This
    // moves the recordset cursor. It returns an empty list when the grid has no recordset yet.
    static QStringList codes(TQvListWindow& w) {
        QStringList out;
        const qv::RecordSetPtr rs = w.Grid()->GetRecordset();
        if (!rs) return out;
        for (rs->first(); !rs->eof(); rs->next())
            out << rs->value(QStringLiteral("sm_opr_code")).toString();
        return out;
    }
    // Records are counted from 1, so record 1 is admin. Without add, the grid moves to record r.
    // With add, record r is also marked selected, building a multi-row selection. Clearing the
    // empty-view flag makes the window treat the row as current.
    static void pick(TQvListWindow& w, int r, bool add = false) {
        if (add) {
            w.Grid()->DataSet()->setRecNo(r);
            w.Grid()->SelectedRows()->MarkCurrent(true);
        } else {
            w.Grid()->GotoRecord(r);
        }
        w.Grid()->SetViewEmpty(false);
    }
    static const qv::FormField& field(TQvEditDialog* d, const char* column) {
        const qv::FormField* f = d->Field(QString::fromLatin1(column));
        EXPECT_NE(f, nullptr) << column;
        return *f;
    }
    QString stored(int rid, const char* column) {
        const qv::RecordSetPtr rs = query(QStringLiteral("select %1 from sm_opr where rid=:r").arg(QLatin1String(column)),
                                          {{QStringLiteral("r"), rid}});
        rs->first();
        return rs->eof() ? QStringLiteral("<none>") : rs->value(0).toString();
    }

    int admin = 0;
};
QVTEST_ON_BOTH_DATABASES(OprWindowTest);

// The window as it opens: the shipped list with its columns, the buttons in
// their order, one print entry, nothing current, and its shipped help page.
TEST_P(OprWindowTest, OpensWithTheListAndItsButtons) {
    // Scripted services capture opened URLs and message texts instead of showing them.
    qv::ScopedScriptedServices ui;
    addOperator(QStringLiteral("zhang"));
    const auto w = open();
    // Help must open exactly one local file that ends in Help/frm_sm_opr_mtn.html and exists on
    // disk.
    w->Button(lbHelp)->click();
    ASSERT_EQ(ui->openedUrls.size(), 1);
    EXPECT_TRUE(ui->openedUrls.first().toLocalFile().endsWith(QStringLiteral("/Help/frm_sm_opr_mtn.html")));
    EXPECT_TRUE(QFileInfo::exists(ui->openedUrls.first().toLocalFile()));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("人员维护"));
    // The list shows admin first, then zhang, in stored order.
    EXPECT_EQ(codes(*w), (QStringList{QStringLiteral("admin"), QStringLiteral("zhang")}));
    QStringList columns;
    for (int i = 0; i < w->Grid()->Columns()->Count(); ++i)
        columns << (*w->Grid()->Columns())[i]->FieldName();
    // Every listed column appears with the sm_opr_ prefix. The password column must not be among
    // them.
    for (const char* c : {"rid", "code", "name", "oprtype", "sex", "duty", "dept", "tel", "mobile", "email", "addr",
                          "birthday", "remark"})
        EXPECT_TRUE(columns.contains(QStringLiteral("sm_opr_") + QLatin1String(c))) << c;
    EXPECT_FALSE(columns.contains(QStringLiteral("sm_opr_passwd"))) << "cipher texts stay out of the list";

    // Button names are read from the horizontal layout that holds the insert button, in layout
    // order, so the list also checks the order of the buttons.
    QStringList bar;
    const QHBoxLayout* layout = qobject_cast<QHBoxLayout*>(w->Button(lbInsert)->parentWidget()->layout());
    ASSERT_NE(layout, nullptr);
    for (int i = 0; i < layout->count(); ++i)
        if (QWidget* b = layout->itemAt(i)->widget()) bar << b->objectName();
    EXPECT_EQ(bar, (QStringList{"btn_insert", "btn_delete", "btn_update", "btn_up", "btn_down", "btn_query",
                                "btn_print", "btn_role", "btn_help", "btn_exit"}));
    ASSERT_EQ(qv::listbar::entryCount(w->PrintButton()), 1);
    const QMenu* entries = w->findChild<QWidget*>(QStringLiteral("btn_print"))->findChild<QMenu*>();
    ASSERT_NE(entries, nullptr);
    EXPECT_EQ(entries->actions().first()->text(), QStringLiteral("一览表"));

    // With nothing current, update, delete and 权限 stay disabled. After a pick, OnGridScroll brings
    // them back.
    EXPECT_TRUE(w->Grid()->IsViewEmpty());
    for (QPushButton* b : {w->Button(lbUpdate), w->Button(lbDelete), w->RoleButton()})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    pick(*w, 2);
    w->OnGridScroll();
    for (QPushButton* b : {w->Button(lbUpdate), w->Button(lbDelete), w->RoleButton()})
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
}

// 增加 refuses an empty login name and a used one in any letter case,
// keeping what was typed, and stores a new operator without password or
// type, who then logs in with an empty password. 修改 leaves the type alone:
// the super user stays undeletable after his own data changed.
TEST_P(OprWindowTest, AddEditAndTheSuperUser) {
    qv::ScopedScriptedServices ui;
    const auto w = open();
    // The callback runs while the insert click below holds the dialog modal. Every OK press inside
    // it is checked against the message it raised.
    qvtest::onNextModal([&](QWidget* m) {
        auto* d = qobject_cast<Tfrm_sm_opr_gaf*>(m);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("增加[人员]"));
        EXPECT_EQ(d->focusWidget(), field(d, "code").Control());
        // The checks run in a fixed order: empty code first, then empty name. Only then comes the
        // case-blind duplicate check against admin.
        d->OkButton()->click();
        EXPECT_EQ(ui->lastText(), QStringLiteral("登录名称：不允许为空！"));
        field(d, "code").SetValue(QStringLiteral("ADMIN"));
        d->OkButton()->click();
        EXPECT_EQ(ui->lastText(), QStringLiteral("姓名：不允许为空！"));
        field(d, "name").SetValue(QStringLiteral("重名"));
        d->OkButton()->click();
        EXPECT_EQ(ui->lastText(),
                  QStringLiteral("在记录[新增]时，[人员(sm_opr)]的唯一关键字重复，不可以进行记录的[新增]!"));
        // A refused save keeps the dialog open, with the typed values still in their fields.
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(field(d, "code").Value(), QVariant(QStringLiteral("ADMIN")));
        EXPECT_EQ(field(d, "name").Value(), QVariant(QStringLiteral("重名")));

        field(d, "code").SetValue(QStringLiteral("zhang"));
        field(d, "name").SetValue(QStringLiteral("张三"));
        field(d, "sex").SetValue(QStringLiteral("男"));
        field(d, "birthday").SetValue(QStringLiteral("1980-02-03"));
        d->OkButton()->click();
        // A successful add keeps the dialog open with cleared fields for the next operator. Cancel
        // then ends the modal loop.
        EXPECT_TRUE(d->isVisible()) << "the dialog stays for the next operator";
        EXPECT_FALSE(field(d, "code").Value().isValid());
        d->CancelButton()->click();
    });
    w->Button(lbInsert)->click();
    ASSERT_EQ(codes(*w), (QStringList{QStringLiteral("admin"), QStringLiteral("zhang")}));
    // NewRid holds the id of the operator the dialog added last.
    const int zhang = w->NewRid;
    // The fields left out are stored as empty text. The birthday is stored as the date text typed
    // in.
    EXPECT_EQ(stored(zhang, "passwd"), QString());
    EXPECT_EQ(stored(zhang, "oprtype"), QString());
    EXPECT_EQ(stored(zhang, "birthday"), QStringLiteral("1980-02-03"));
    EXPECT_EQ(stored(zhang, "sex"), QStringLiteral("男"));
    Out login;
    // The new operator logs in with the cipher text of an empty string.
    ASSERT_EQ(sm_opr_login(env(),
                           bag({{QStringLiteral("LoginName"), QStringLiteral("zhang")},
                                {QStringLiteral("passwd"), EncryptString(QString())},
                                {QStringLiteral("wid"), 0}}),
                           login.code, login.msg, login.result),
              1);
    EXPECT_EQ(login.code, 0);

    pick(*w, 1);
    w->OnGridScroll();
    qvtest::onNextModal([&](QWidget* m) {
        auto* d = static_cast<TQvEditDialog*>(m);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("修改[人员]"));
        EXPECT_EQ(field(d, "name").Value(), QVariant(QStringLiteral("系统管理员")));
        field(d, "name").SetValue(QStringLiteral("管理员"));
        field(d, "dept").SetValue(QStringLiteral("信息部"));
        d->OkButton()->click();
        // If the dialog is still open, the save was refused. reject closes it so the click below
        // can return.
        if (d->isVisible()) {
            ADD_FAILURE() << "the edit dialog stays open: " << ui->lastText().toStdString();
            d->reject();
        }
    });
    w->Button(lbUpdate)->click();
    EXPECT_EQ(stored(admin, "name"), QStringLiteral("管理员"));
    // The edit leaves oprtype alone, so admin is still super user.
    EXPECT_EQ(stored(admin, "oprtype"), QStringLiteral("超级用户"));

    // Both selected: the super user is kept with his message, zhang goes.
    ui->messages.clear();
    // Selects admin, then adds zhang to the selection.
    pick(*w, 1);
    pick(*w, 2, true);
    w->Button(lbDelete)->click();
    ASSERT_EQ(ui->messages.size(), 2);
    EXPECT_EQ(ui->messages.first().text, QStringLiteral("是否真的要删除所选记录?"));
    EXPECT_EQ(ui->messages.last().text, kSuperUserKept);
    EXPECT_EQ(codes(*w), QStringList{QStringLiteral("admin")});
    EXPECT_EQ(count(QStringLiteral("sm_opr")), 1);
}

// A selection of three whose second created a contact: the first goes with
// his rights, the contact's text stops the loop, the third stays.
TEST_P(OprWindowTest, DeleteStopsAtTheFirstRefusal) {
    // li holds one right, wang created a contact and zhao holds nothing. With admin, the records
    // are admin 1, li 2, wang 3 and zhao 4.
    qv::ScopedScriptedServices ui;
    const int li = addOperator(QStringLiteral("li"));
    const int wang = addOperator(QStringLiteral("wang"));
    addOperator(QStringLiteral("zhao"));
    grant(li, addNode(0, QStringLiteral("合同管理")));
    exec(QStringLiteral("insert into sm_partaker (rid, creator) values (1, :c)"), {{QStringLiteral("c"), wang}});
    const auto w = open();
    pick(*w, 2);
    pick(*w, 3, true);
    pick(*w, 4, true);
    // The two messages are the confirmation and the contact refusal. li goes with his right, and
    // zhao stays because the loop stopped at wang.
    w->OnGridDelete();
    ASSERT_EQ(ui->messages.size(), 2);
    EXPECT_EQ(ui->lastText(), QStringLiteral("[通讯录(sm_partaker)]的[creator]字段已经使用了您要删除的记录的值,"
                                             "删除[通讯录(sm_partaker)]的相关记录后再删除!"));
    EXPECT_EQ(codes(*w), (QStringList{QStringLiteral("admin"), QStringLiteral("wang"), QStringLiteral("zhao")}));
    EXPECT_EQ(count(QStringLiteral("sm_opr_subsystem")), 0);
}

// Tab walks the bar in its order, 权限 between 打印 and 帮助. The record menu
// of a pressed row offers 删除, 上移 and 下移, which work as the buttons do:
// the moved row is the one deleted after it moved.
TEST_P(OprWindowTest, RecordMenuDeletesAndMovesAndTabFollowsTheBar) {
    qv::ScopedScriptedServices ui;
    addOperator(QStringLiteral("li"));
    addOperator(QStringLiteral("wang"));
    const auto w = open();
    TDBGridQv* g = w->GridWidget();
    // Processing events first lets the grid lay out, so visualRect returns real cell positions.
    QApplication::processEvents();
    // Model rows count from 0, so rowPoint(2) is the third and last row, wang.
    const auto rowPoint = [&](int row) { return g->visualRect(g->Model()->index(row, 1)).center(); };
    QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::NoModifier, rowPoint(2));
    // The window must be active for the focus and the Tab key presses to reach its widgets.
    QApplication::setActiveWindow(w.get());
    ASSERT_TRUE(w->PrintButton()->isEnabled());
    w->PrintButton()->setFocus(Qt::TabFocusReason);
    // Focus sits on the print button's focus proxy, and Tab moves on from there.
    ASSERT_EQ(QApplication::focusWidget(), w->PrintButton()->focusProxy());
    QStringList tabbed;
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        tabbed << QApplication::focusWidget()->objectName();
    }
    EXPECT_EQ(tabbed, (QStringList{QStringLiteral("btn_role"), QStringLiteral("btn_help"), QStringLiteral("btn_exit")}));

    // The context menu event is sent at the pressed row. Only entries that are visible, enabled
    // and not separators count as offered.
    QContextMenuEvent menuAt(QContextMenuEvent::Mouse, rowPoint(2), g->viewport()->mapToGlobal(rowPoint(2)));
    QApplication::sendEvent(g->viewport(), &menuAt);
    QMenu* menu = g->RecordMenu();
    ASSERT_TRUE(menu->isVisible());
    QStringList offered;
    for (QAction* a : menu->actions())
        if (a->isVisible() && !a->isSeparator() && a->isEnabled()) offered << a->text();
    EXPECT_TRUE(offered.contains(QStringLiteral("删除(&D)"))) << offered.join(u' ').toStdString();
    EXPECT_TRUE(offered.contains(QStringLiteral("上移(&U)"))) << offered.join(u' ').toStdString();
    EXPECT_FALSE(offered.contains(QStringLiteral("下移(&D)"))) << "the last row goes no further down";
    menu->hide();

    // Moving up puts wang before li. With OK scripted as the answer, the delete removes wang, the
    // row that moved.
    g->MenuItem(QStringLiteral("上移(&U)"))->trigger();
    EXPECT_EQ(codes(*w), (QStringList{QStringLiteral("admin"), QStringLiteral("wang"), QStringLiteral("li")}));
    ui->answers << qv::IdOk;
    g->MenuItem(QStringLiteral("删除(&D)"))->trigger();
    EXPECT_EQ(ui->lastText(), QStringLiteral("是否真的要删除所选记录?"));
    EXPECT_EQ(codes(*w), (QStringList{QStringLiteral("admin"), QStringLiteral("li")}));
}

// The rights window opened by 权限 stands over the middle of the window that
// opened it and leaves with Esc or with its own close button, which it has
// also where no window manager draws one.
TEST_P(OprWindowTest, TheRightsWindowStandsOverTheMiddleAndClosesWithEscOrItsButton) {
    qv::ScopedScriptedServices ui;
    addOperator(QStringLiteral("zhang"));
    const auto w = open();
    // A fixed position and size give the window a known centre to compare with the rights window's
    // centre.
    w->move(40, 30);
    w->resize(900, 600);
    pick(*w, 2);
    w->OnGridScroll();
    // Runs twice: the first pass closes with Esc, the second with the 关闭 button.
    for (const bool byKey : {true, false}) {
        SCOPED_TRACE(byKey ? "Esc" : "关闭");
        QPoint centre;
        QString button;
        bool closed = false;
        qvtest::onNextModal([&](QWidget* m) {
            // The centre and the button text are read before closing. The text is taken only when
            // the button is visible.
            centre = m->frameGeometry().center();
            auto* close = m->findChild<QPushButton*>(QStringLiteral("btn_exit"));
            button = close && close->isVisible() ? close->text() : QString();
            if (byKey)
                QTest::keyClick(m, Qt::Key_Escape);
            else if (close)
                close->click();
            closed = !m->isVisible();
            // Closes the window if the key or button did not, so the 权限 click can return and the
            // loop goes on.
            if (!closed) m->close(); // the test goes on either way
        });
        w->RoleButton()->click();
        EXPECT_TRUE(closed);
        EXPECT_EQ(button, QStringLiteral("关闭"));
        // The centres may differ by at most 2 pixels, counting horizontal plus vertical distance.
        EXPECT_LE((centre - w->frameGeometry().center()).manhattanLength(), 2);
    }
}

// The combined query: its dialog, its function and the window's conditions.
TEST_P(OprWindowTest, CombinedQuery) {
    addOperator(QStringLiteral("zhang"));
    addOperator(QStringLiteral("zhao"));
    QString version;
    sm_opr_gbf_getversion(version);
    EXPECT_EQ(version, QStringLiteral("V1.0.0"));

    // Cancelled (Esc), a prefilled Result stays as it came.
    QVariant result = bag({{QStringLiteral("code"), QStringLiteral("x")}});
    qvtest::onNextModal([](QWidget* m) {
        EXPECT_EQ(m->windowTitle(), QStringLiteral("标题"));
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(m, &esc);
    });
    EXPECT_EQ(sm_opr_gbf(env(), QStringLiteral("标题"), QVariant(), result), 2);
    TQvParameters kept;
    kept.SetData(result);
    EXPECT_EQ(kept.GetParam(QStringLiteral("code")), QVariant(QStringLiteral("x")));

    const auto w = open();
    // The query dialog has two fields. zh in the first one matches zhang and zhao but not admin.
    qvtest::onNextModal([](QWidget* m) {
        auto* d = qobject_cast<Tfrm_sm_opr_gbf*>(m);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("请输入组合查询字段"));
        ASSERT_EQ(d->Fields().size(), 2);
        d->Fields().first().SetValue(QStringLiteral("zh"));
        d->btn_okClick();
    });
    w->Button(lbQuery)->click();
    EXPECT_EQ(codes(*w), (QStringList{QStringLiteral("zhang"), QStringLiteral("zhao")}));
    // zhao in the second field leaves zhao as the only row.
    qvtest::onNextModal([](QWidget* m) {
        auto* d = static_cast<Tfrm_sm_opr_gbf*>(m);
        d->Fields().at(1).SetValue(QStringLiteral("zhao"));
        d->btn_okClick();
    });
    w->Button(lbQuery)->click();
    EXPECT_EQ(codes(*w), QStringList{QStringLiteral("zhao")});
    // OK with no values entered applies no condition, so all three operators show.
    qvtest::onNextModal([](QWidget* m) { static_cast<Tfrm_sm_opr_gbf*>(m)->btn_okClick(); });
    w->Button(lbQuery)->click();
    EXPECT_EQ(codes(*w).size(), 3) << "both edits empty: no condition";
}

// A double click opens the rights window of the row's operator, not 修改;
// 权限 does the same. Which operator it opened for shows in what opening
// writes: the missing group of a program he holds. ↑ swaps the order for good.
TEST_P(OprWindowTest, DoubleClickOpensTheRightsWindow) {
    const int zhang = addOperator(QStringLiteral("zhang"));
    // Two groups, each with one program below it. zhang holds the contract program and admin holds
    // the dictionary tool.
    const int group = addNode(0, QStringLiteral("合同管理"));
    const int program = addNode(group, QStringLiteral("合同设置"));
    const int other = addNode(0, QStringLiteral("系统管理"));
    const int tool = addNode(other, QStringLiteral("数据字典"));
    grant(zhang, program);
    grant(admin, tool);
    // Counts the sm_opr_subsystem rows of one operator, which is how the effect of opening the
    // rights window is measured.
    auto heldBy = [&](int opr) {
        return count(QStringLiteral("sm_opr_subsystem where opr=%1").arg(opr));
    };
    const auto w = open();
    QString shown;
    qvtest::onNextModal([&](QWidget* m) {
        shown = QString::fromLatin1(m->metaObject()->className());
        m->close();
    });
    // zhang's row, double-clicked in the list.
    TDBGridQv* g = w->GridWidget();
    QApplication::processEvents();
    // The cell is in row index 1, zhang, in the code column. A click then a double click opens the
    // rights window for that row.
    const QPoint cell = g->visualRect(g->Model()->index(1, g->FindColumnIndex(QStringLiteral("sm_opr_code")))).center();
    QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::NoModifier, cell);
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, Qt::NoModifier, cell);
    EXPECT_EQ(w->Grid()->GetCurrentRecNo(), 2);
    EXPECT_EQ(shown, QStringLiteral("Tfrm_sm_opr_subsystem_mtn"));
    // Opening the window wrote the missing group of zhang's program, taking him to two rows. admin
    // stays at one, which shows the window opened for zhang.
    EXPECT_EQ(heldBy(zhang), 2);
    EXPECT_EQ(heldBy(admin), 1);

    pick(*w, 1);
    w->OnGridScroll();
    shown.clear();
    qvtest::onNextModal([&](QWidget* m) {
        shown = QString::fromLatin1(m->metaObject()->className());
        m->close();
    });
    w->RoleButton()->click();
    EXPECT_EQ(shown, QStringLiteral("Tfrm_sm_opr_subsystem_mtn"));
    // 权限 on admin's row writes his missing group too.
    EXPECT_EQ(heldBy(admin), 2);

    // ↑ on zhang's row swaps the order. A newly opened window shows the same order, so the swap
    // was stored.
    pick(*w, 2);
    w->OnGridScroll();
    w->Button(lbUp)->click();
    EXPECT_EQ(codes(*w), (QStringList{QStringLiteral("zhang"), QStringLiteral("admin")}));
    const auto again = open();
    EXPECT_EQ(codes(*again), (QStringList{QStringLiteral("zhang"), QStringLiteral("admin")}));
}
