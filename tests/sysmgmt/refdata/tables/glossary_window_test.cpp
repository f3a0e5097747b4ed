// The glossary window on both databases: the list of one type with its empty
// last row, add, modify, delete of the current entry only, the move buttons'
// states and moves that last, the flag that defaults to 未选中, the window
// opened from the menu without a type, and MaintainGlossary's answer.
#include "tests/sysmgmt/refdata/refdata_fixture.h"

#include "controls/QvPublishedEdits.h"
#include "core/ui/services.h"
#include "sysmgmt/refdata/tables/sm_datadic.h"
#include "sysmgmt/refdata/tables/sm_glossary.h"
#include "sysmgmt/refdata/tables/sm_glossary_desc_mtn_frm.h"
#include "sysmgmt/refdata/tables/ufo_glossary.h"
#include "tests/support/modal.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using namespace rdtest;

class GlossaryWindowTest : public RefdataTest {
protected:
    void SetUp() override {
        RefdataTest::SetUp();
        if (IsSkipped()) return;
        for (const char* flag : {"选中", "未选中"}) {
            Out o;
            ASSERT_EQ(sm_datadic_desc_insert(env(), bag({{"datadictype", QStringLiteral("选中标志")},
                                                         {"name", QString::fromUtf8(flag)}}),
                                             o.code, o.msg, o.result),
                      1);
        }
    }
    void addEntry(const QString& type, const QString& name) {
        Out o;
        ASSERT_EQ(sm_glossary_desc_insert(
                      env(), bag({{"glossarytype", type}, {"name", name}, {"selected", QStringLiteral("未选中")}}),
                      o.code, o.msg, o.result),
                  1)
            << o.msg.toStdString();
    }
    std::unique_ptr<Tfrm_sm_glossary_desc_mtn> open(const QVariant& nav) {
        auto w = std::make_unique<Tfrm_sm_glossary_desc_mtn>();
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->SetGlobalParamstr(env());
        w->SetNavParamstr(nav);
        w->Init();
        w->show();
        return w;
    }
    static QStringList names(const Tfrm_sm_glossary_desc_mtn& w) {
        QStringList out;
        for (int i = 0; i < w.EntryCount(); ++i)
            out << w.CellText(i, 1);
        return out;
    }
    QStringList stored(const QString& type) {
        QStringList out;
        const qv::RecordSetPtr rs =
            query(QStringLiteral("select name from sm_glossary_desc where glossarytype=:t order by orderno"),
                  {{QStringLiteral("t"), type}});
        for (rs->first(); !rs->eof(); rs->next())
            out << rs->value(0).toString();
        return out;
    }
    // {insert, delete, update, up, down} enabled.
    static std::vector<bool> buttons(const Tfrm_sm_glossary_desc_mtn& w) {
        return {w.btn_insert->isEnabled(), w.btn_delete->isEnabled(), w.btn_update->isEnabled(),
                w.btn_up->isEnabled(), w.btn_down->isEnabled()};
    }
    const QString type = QStringLiteral("性格");
};
QVTEST_ON_BOTH_DATABASES(GlossaryWindowTest);

// The list's layout and the buttons' states on the first, middle, last and
// empty row; a type with one entry or none.
TEST_P(GlossaryWindowTest, ListAndButtonStates) {
    qv::ScopedScriptedServices ui;
    {
        const auto w = open(bag({{"glossarytype", QStringLiteral("爱好")}}));
        EXPECT_EQ(w->Grid()->rowCount(), 1); // the empty row alone
        EXPECT_TRUE(w->OnEmptyRow());
        EXPECT_EQ(buttons(*w), (std::vector<bool>{true, false, false, false, false}));
        EXPECT_FALSE(w->edt_glossarytype->isEnabled());
    }
    addEntry(type, QStringLiteral("开朗"));
    {
        const auto w = open(bag({{"glossarytype", type}}));
        w->SelectEntry(0);
        EXPECT_EQ(buttons(*w), (std::vector<bool>{true, true, true, false, false}));
    }
    addEntry(type, QStringLiteral("稳重"));
    addEntry(type, QStringLiteral("急躁"));
    const auto w = open(bag({{"glossarytype", QStringLiteral(" 性格 ")}}));
    EXPECT_EQ(names(*w), (QStringList{QStringLiteral("开朗"), QStringLiteral("稳重"), QStringLiteral("急躁")}));
    EXPECT_EQ(w->Grid()->rowCount(), 4);
    EXPECT_TRUE(w->Grid()->isColumnHidden(0));
    EXPECT_EQ(w->Grid()->horizontalHeaderItem(1)->text(), QStringLiteral("词汇名称"));
    EXPECT_EQ(w->Grid()->columnWidth(1), 80);
    EXPECT_EQ(w->Grid()->horizontalHeaderItem(2)->text(), QStringLiteral("选中标志"));
    EXPECT_EQ(w->Grid()->columnWidth(2), 60);
    EXPECT_EQ(w->CellText(0, 2), QStringLiteral("未选中"));
    w->SelectEntry(0);
    EXPECT_EQ(buttons(*w), (std::vector<bool>{true, true, true, false, true}));
    EXPECT_EQ(w->edt_Name->GetValue().toString(), QStringLiteral("开朗"));
    w->SelectEntry(1);
    EXPECT_EQ(buttons(*w), (std::vector<bool>{true, true, true, true, true}));
    w->SelectEntry(2);
    EXPECT_EQ(buttons(*w), (std::vector<bool>{true, true, true, true, false}));
    EXPECT_TRUE(w->pop_up->isEnabled());
    EXPECT_FALSE(w->pop_down->isEnabled());
    w->SelectEntry(3);
    EXPECT_TRUE(w->OnEmptyRow());
    EXPECT_EQ(buttons(*w), (std::vector<bool>{true, false, false, false, false}));
    EXPECT_FALSE(w->edt_Name->GetValue().isValid());
}

// Two adds go to the end with the empty row current after each; a duplicate
// is refused and changes nothing; an empty name is refused; the flag left
// empty stores empty text, entering it first gives 未选中; 修改 writes in place.
TEST_P(GlossaryWindowTest, AddAndModify) {
    qv::ScopedScriptedServices ui;
    addEntry(type, QStringLiteral("开朗"));
    const auto w = open(bag({{"glossarytype", type}}));
    w->SelectEntry(1);
    w->btn_insert->click();
    EXPECT_EQ(ui->lastText(), QStringLiteral("词汇名称：不允许为空！"));
    EXPECT_EQ(w->EntryCount(), 1);

    w->edt_Name->SetValue(QStringLiteral("稳重"));
    w->btn_insert->click();
    EXPECT_EQ(names(*w), (QStringList{QStringLiteral("开朗"), QStringLiteral("稳重")}));
    EXPECT_TRUE(w->OnEmptyRow());
    EXPECT_FALSE(w->edt_Name->GetValue().isValid());
    EXPECT_EQ(scalar(QStringLiteral("select selected from sm_glossary_desc where name='稳重'")).toString(), QString());

    w->edt_Name->SetValue(QStringLiteral("急'躁"));
    w->edt_selected->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(w->edt_selected->Value().toString(), QStringLiteral("未选中"));
    w->btn_insert->click();
    EXPECT_EQ(w->CellText(2, 1), QStringLiteral("急'躁"));
    EXPECT_EQ(w->CellText(2, 2), QStringLiteral("未选中"));

    const int shown = ui->messages.size();
    w->edt_Name->SetValue(QStringLiteral("开朗"));
    w->btn_insert->click();
    ASSERT_EQ(ui->messages.size(), shown + 1);
    EXPECT_EQ(ui->lastText(),
              QStringLiteral("在记录[新增]时，[常用词汇说明(sm_glossary_desc)]的唯一关键字重复，不可以进行记录的[新增]!"));
    EXPECT_EQ(w->EntryCount(), 3);
    EXPECT_EQ(w->edt_Name->GetValue().toString(), QStringLiteral("开朗")); // kept for correction

    QVariant ret;
    w->GetRetParamstr(ret);
    TQvParameters r;
    r.SetData(ret);
    EXPECT_EQ(r.GetParam(QStringLiteral("GlossaryName")).toString(), QStringLiteral("急'躁"));

    w->SelectEntry(1);
    w->edt_Name->SetValue(QStringLiteral("稳重大方"));
    w->edt_selected->set_Value(QStringLiteral("选中"));
    w->btn_update->click();
    EXPECT_EQ(w->CellText(1, 1), QStringLiteral("稳重大方"));
    EXPECT_EQ(w->CellText(1, 2), QStringLiteral("选中"));
    EXPECT_EQ(stored(type), (QStringList{QStringLiteral("开朗"), QStringLiteral("稳重大方"), QStringLiteral("急'躁")}));
}

// Moves exchange the stored order and keep the moved entry chosen; delete asks
// first, and deletes the current entry only.
TEST_P(GlossaryWindowTest, MoveAndDelete) {
    qv::ScopedScriptedServices ui;
    for (const char* n : {"甲", "乙", "丙"})
        addEntry(type, QString::fromUtf8(n));
    {
        const auto w = open(bag({{"glossarytype", type}}));
        w->SelectEntry(1);
        w->btn_up->click();
        EXPECT_EQ(names(*w), (QStringList{QStringLiteral("乙"), QStringLiteral("甲"), QStringLiteral("丙")}));
        EXPECT_EQ(w->Grid()->currentRow(), 0);
        w->pop_down->trigger();
        w->pop_down->trigger();
        EXPECT_EQ(w->Grid()->currentRow(), 2);
        EXPECT_EQ(names(*w), (QStringList{QStringLiteral("甲"), QStringLiteral("丙"), QStringLiteral("乙")}));
    }
    EXPECT_EQ(stored(type), (QStringList{QStringLiteral("甲"), QStringLiteral("丙"), QStringLiteral("乙")}));

    const auto w = open(bag({{"glossarytype", type}}));
    w->SelectEntry(1);
    ui->answers = {qv::IdCancel};
    w->btn_delete->click();
    EXPECT_EQ(ui->lastText(), QStringLiteral("是否真的要删除当前记录?"));
    EXPECT_EQ(w->EntryCount(), 3);
    // The Delete key's release in the list presses 删除, once.
    const int shown = ui->messages.size();
    ui->answers = {qv::IdOk};
    QTest::keyPress(w->Grid(), Qt::Key_Delete);
    QTest::keyRelease(w->Grid(), Qt::Key_Delete);
    EXPECT_EQ(ui->messages.size(), shown + 1);
    EXPECT_EQ(names(*w), (QStringList{QStringLiteral("甲"), QStringLiteral("乙")}));
    EXPECT_EQ(stored(type), (QStringList{QStringLiteral("甲"), QStringLiteral("乙")}));
}

// Two operators on one type's entries: a save of an entry someone changed
// since it was listed is refused, keeps the colleague's change and lists the
// entries again; an entry someone deleted leaves the list when it is saved or
// deleted; a move in a list whose order is out of date is refused and the
// entries are listed as they are.
TEST_P(GlossaryWindowTest, TwoOperatorsOnOneType) {
    qv::ScopedScriptedServices ui;
    for (const char* n : {"甲", "乙", "丙", "丁"})
        addEntry(type, QString::fromUtf8(n));
    const auto w = open(bag({{"glossarytype", type}}));
    const QString changed = QStringLiteral(
        "按照主键进行[常用词汇说明(sm_glossary_desc)]表的记录更新时，记录已被别人修改，请刷新后再修改!");
    exec(QStringLiteral("update sm_glossary_desc set selected='选中' where name='甲'"));
    w->SelectEntry(0);
    w->edt_Name->SetValue(QStringLiteral("甲一"));
    w->btn_update->click();
    EXPECT_EQ(ui->lastText(), changed);
    EXPECT_EQ(stored(type).first(), QStringLiteral("甲"));
    EXPECT_EQ(w->CellText(0, 2), QStringLiteral("选中"));

    exec(QStringLiteral("delete from sm_glossary_desc where name in ('乙', '丙')"));
    w->SelectEntry(1);
    w->edt_Name->SetValue(QStringLiteral("乙一"));
    w->btn_update->click();
    EXPECT_TRUE(ui->lastText().contains(QStringLiteral("可能记录已被别人删除")))
        << ui->lastText().toStdString();
    EXPECT_EQ(names(*w), (QStringList{QStringLiteral("甲"), QStringLiteral("丙"), QStringLiteral("丁")}));
    w->SelectEntry(1);
    ui->answers = {qv::IdOk};
    w->btn_delete->click();
    EXPECT_EQ(names(*w), (QStringList{QStringLiteral("甲"), QStringLiteral("丁")}));

    exec(QStringLiteral("update sm_glossary_desc set orderno = 5 - orderno where glossarytype = '性格'"));
    w->SelectEntry(0);
    w->btn_down->click();
    EXPECT_EQ(ui->lastText(), changed);
    EXPECT_EQ(names(*w), (QStringList{QStringLiteral("丁"), QStringLiteral("甲")}));
    EXPECT_EQ(stored(type), (QStringList{QStringLiteral("丁"), QStringLiteral("甲")}));
    w->SelectEntry(0);
    w->btn_down->click();
    EXPECT_EQ(stored(type), (QStringList{QStringLiteral("甲"), QStringLiteral("丁")}));
}

// Opened from the menu there is no type: the type field stays open, the list
// follows it, and adding without a type is refused. Esc closes the window.
TEST_P(GlossaryWindowTest, OpenedWithoutType) {
    qv::ScopedScriptedServices ui;
    addEntry(type, QStringLiteral("开朗"));
    addEntry(QStringLiteral("爱好"), QStringLiteral("读书"));
    const auto w = open(bag({{"JobCode", QStringLiteral("")}}));
    EXPECT_FALSE(w->HasFixedType());
    EXPECT_TRUE(w->edt_glossarytype->isEnabled());
    EXPECT_EQ(w->EntryCount(), 0);
    w->edt_Name->SetValue(QStringLiteral("游泳"));
    w->btn_insert->click();
    EXPECT_EQ(ui->lastText(), QStringLiteral("词汇分类：不允许为空！"));
    EXPECT_EQ(count(QStringLiteral("sm_glossary_desc")), 2);

    w->edt_glossarytype->SetValue(type);
    EXPECT_EQ(names(*w), QStringList{QStringLiteral("开朗")});
    w->edt_glossarytype->SetValue(QStringLiteral("爱好"));
    EXPECT_EQ(names(*w), QStringList{QStringLiteral("读书")});
    w->edt_Name->SetValue(QStringLiteral("游泳"));
    w->btn_insert->click();
    EXPECT_EQ(names(*w), (QStringList{QStringLiteral("读书"), QStringLiteral("游泳")}));
    EXPECT_EQ(scalar(QStringLiteral("select glossarytype from sm_glossary_desc where name='游泳'")).toString(),
              QStringLiteral("爱好"));

    QTest::keyClick(w.get(), Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(w->isMinimized());
}

// MaintainGlossary answers the entry last added, or nothing.
TEST_P(GlossaryWindowTest, MaintainGlossaryAnswersTheLastAdd) {
    qv::ScopedScriptedServices ui;
    QString word = QStringLiteral("old");
    qvtest::onNextModal([](QWidget* m) {
        auto* w = qobject_cast<Tfrm_sm_glossary_desc_mtn*>(m);
        ASSERT_NE(w, nullptr);
        w->btn_exit->click();
    });
    EXPECT_TRUE(MaintainGlossary(nullptr, env(), QStringLiteral("性格维护"), type, word));
    EXPECT_TRUE(word.isEmpty());

    qvtest::onNextModal([](QWidget* m) {
        auto* w = static_cast<Tfrm_sm_glossary_desc_mtn*>(m);
        EXPECT_FALSE(w->edt_glossarytype->isEnabled());
        EXPECT_EQ(w->windowTitle(), QStringLiteral("常用词汇说明维护"));
        for (const char* n : {"开朗", "稳重"}) {
            w->edt_Name->SetValue(QString::fromUtf8(n));
            w->btn_insert->click();
        }
        QTest::keyClick(w, Qt::Key_Escape);
    });
    EXPECT_TRUE(MaintainGlossary(nullptr, env(), QStringLiteral("性格维护"), type, word));
    EXPECT_EQ(word, QStringLiteral("稳重"));
    EXPECT_EQ(stored(type), (QStringList{QStringLiteral("开朗"), QStringLiteral("稳重")}));
}
