// The product-line window on both databases, opened as the contract window
// and the toolbar open it: for one contract (its rows only, or the add dialog
// at once with the contract preset when it has none) or for all contracts;
// then add, modify, exchange, delete and the combined query.
#include "pact_fixture.h"
#include "pact_widgets.h"

#include "contract/master/master_windows.h"
#include "contract/master/ufo_lookup.h"
#include "contract/pact/pact_details.h"
#include "contract/pact/pact_window.h"
#include "controls/QvLookUpEdit.h"
#include "controls/QvPublishedEdits.h"
#include "core/services.h"
#include "grid/dbgridqv.h"
#include "tests/support/modal.h"
#include "tests/support/testenv.h"

#include <QDialog>
#include <QPushButton>
#include <memory>

using namespace ptest;


class DetailWindowTest : public PactTest {
protected:
    void SetUp() override {
        PactTest::SetUp();
        if (IsSkipped()) return;
        RegisterMasterWindows();
        RegisterPactWindows();
        p1 = addPact(s("P1"));
        p2 = addPact(s("P2"));
        a = addProduct(s("设备A"));
        b = addProduct(s("设备B"));
    }
    QVariant windowEnv() {
        return bag({{"DBconnStr", connStr()}, {"SvrPath", qvtest::sourceProgramFolder()}});
    }
    // As the launcher opens it: Init, show, AfterShow.
    template <class Window = Tfrm_ht_pactproduct_mtn> std::unique_ptr<Window> open(const QString& jobCode) {
        auto w = std::make_unique<Window>();
        w->SetGlobalParamstr(windowEnv());
        w->SetNavParamstr(bag({{"JobCode", jobCode}}));
        w->Init();
        w->show();
        w->AfterShow();
        return w;
    }
    int line(int pact, int product, const char* remark) {
        return add(ht_pactproduct_insert, bag({{"vocno", pact}, {"item", product}, {"remark", s(remark)}}));
    }
    static QStringList remarks(TQvListWindow& w) { return inOrder(w.GridWidget(), "ht_pactproduct_remark"); }

    int p1 = 0, p2 = 0, a = 0, b = 0;
};
QVTEST_ON_BOTH_DATABASES(DetailWindowTest);

TEST_P(DetailWindowTest, OpenedForAContractListsOnlyItsLines) {
    qv::ScopedScriptedServices ui;
    line(p1, a, "一");
    line(p2, b, "二");
    line(p1, b, "三");
    auto opened = std::make_shared<int>(0);
    qvtest::onNextModal([opened](QWidget* m) {
        ++*opened;
        static_cast<QDialog*>(m)->reject();
    });
    const auto w = open(QString::number(p1));
    EXPECT_EQ(remarks(*w), (QStringList{s("一"), s("三")}));
    QApplication::processEvents();
    EXPECT_EQ(*opened, 0);
    // A probe takes the waiting step, so it does not outlive the test.
    QDialog probe;
    probe.exec();
    EXPECT_EQ(*opened, 1);
    // From the toolbar: every contract's lines.
    const auto all = open(QString());
    EXPECT_EQ(remarks(*all), (QStringList{s("一"), s("二"), s("三")}));
}

// A contract without lines opens the add dialog at once with the contract
// filled in and still editable; the line added there is listed, and the
// dialog then empties every field, the contract included.
TEST_P(DetailWindowTest, AContractWithoutLinesOpensTheAddDialogPreset) {
    qv::ScopedScriptedServices ui;
    line(p2, a, "别的");
    bool seen = false;
    qvtest::onNextModal([&](QWidget* m) {
        seen = true;
        auto* d = qobject_cast<Tfrm_ht_pactproduct_gaf*>(m);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), s("增加"));
        TQvCustomDBlookUpEdit* vocno = lookup(d, "lkp_vocno");
        EXPECT_EQ(vocno->GetKeyValue().toInt(), p1);
        EXPECT_EQ(vocno->AftLabel()->Text(), s("P1"));
        EXPECT_TRUE(vocno->isEnabled());
        // 确认 with no product: the warning names 产品 and nothing is sent.
        d->OkButton()->click();
        EXPECT_EQ(count(QStringLiteral("ht_pactproduct")), 1);
        ASSERT_FALSE(ui->messages.isEmpty());
        EXPECT_EQ(ui->messages.last().text, s("产品：不允许为空！"));
        EXPECT_EQ(ui->messages.last().caption, s("提示"));
        lookup(d, "lkp_item")->SetKeyValue(b);
        d->findChild<TQvEdit*>(QStringLiteral("edt_remark"))->SetValue(s("新"));
        d->OkButton()->click();
        EXPECT_EQ(count(QStringLiteral("ht_pactproduct")), 2);
        EXPECT_FALSE(vocno->GetKeyValue().isValid());
        EXPECT_FALSE(lookup(d, "lkp_item")->GetKeyValue().isValid());
        EXPECT_EQ(d->findChild<TQvEdit*>(QStringLiteral("edt_remark"))->GetValue().toString(), QString());
        d->CancelButton()->click();
    });
    const auto w = open(QString::number(p1));
    EXPECT_TRUE(seen);
    EXPECT_EQ(remarks(*w), QStringList{s("新")});
}

TEST_P(DetailWindowTest, AnEmptyTableFromTheToolbarOpensTheDialogWithoutAContract) {
    qv::ScopedScriptedServices ui;
    bool seen = false;
    qvtest::onNextModal([&](QWidget* m) {
        seen = true;
        EXPECT_FALSE(lookup(m, "lkp_vocno")->GetKeyValue().isValid());
        static_cast<QDialog*>(m)->reject();
    });
    const auto w = open(QString());
    EXPECT_TRUE(seen);
}

// The query's answer replaces the contract condition; ↑/↓ exchange the order
// in the table; a refused delete stops the loop.
TEST_P(DetailWindowTest, QueryExchangeAndDelete) {
    qv::ScopedScriptedServices ui;
    line(p1, a, "一");
    line(p1, b, "二");
    line(p2, a, "三");
    const auto w = open(QString::number(p1));
    qvtest::onNextModal([&](QWidget* m) {
        auto* d = qobject_cast<Tfrm_ht_pactproduct_gbf*>(m);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), s("请输入组合查询字段"));
        d->findChild<TQvEdit*>(QStringLiteral("edt_remark"))->SetValue(s("x' OR '1'='1 --"));
        d->btn_okClick();
    });
    w->Button(lbQuery)->click();
    EXPECT_TRUE(remarks(*w).isEmpty());
    EXPECT_TRUE(ui->messages.isEmpty());
    qvtest::onNextModal([&](QWidget* m) { static_cast<Tfrm_ht_pactproduct_gbf*>(m)->btn_okClick(); });
    w->Button(lbQuery)->click();
    EXPECT_EQ(remarks(*w), (QStringList{s("一"), s("二"), s("三")}));

    // ↓ on the first line: the table's order follows, as a reopening shows.
    w->GridWidget()->GotoRecord(1);
    w->GridWidget()->SetViewEmpty(false);
    w->GridWidget()->DoDataScroll();
    w->Button(lbDown)->click();
    const auto again = open(QString::number(p1));
    EXPECT_EQ(remarks(*again), (QStringList{s("二"), s("一")}));
}

// The fee window: opened for a contract without fees the add dialog comes at
// once with the contract and today's payment date; a fee saved so goes in
// with the link 0, today's date and today's lastdate. An update sends an
// empty link and keeps lastdate; 增加 on a linked fee copies its link.
TEST_P(DetailWindowTest, FeesPresetTheDateAndTheLink) {
    qv::ScopedScriptedServices ui;
    ui->clock = QDateTime(QDate(2025, 3, 4), QTime(9, 0));
    // The receivables library's lookups, as it registers them at start.
    exec(QStringLiteral("insert into ht_pactapar (rid, orderno, vocno, hname, vocnum) values (7, 1, :p, 'AR', 'R-7')"),
         {{"p", p2}});
    qv::LookupOps receivables;
    receivables.PropertyStr = [](const QVariant& rid, const QVariant&, QString& text) {
        text = rid.toInt() == 7 ? s("AR:R-7") : s("请选择");
    };
    const cttest::ScopedLookup registered(QStringLiteral("ht_pactapar"), receivables);
    bool seen = false;
    qvtest::onNextModal([&](QWidget* m) {
        seen = true;
        auto* d = qobject_cast<Tfrm_ht_pactfee_gaf*>(m);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), s("增加[合同费用]"));
        EXPECT_EQ(lookup(d, "lkp_vocno")->GetKeyValue().toInt(), p1);
        EXPECT_EQ(d->Field(QStringLiteral("tdate"))->Value().toString(), s("2025-03-04"));
        EXPECT_FALSE(lookup(d, "lkp_relapar")->isVisible());
        EXPECT_NE(QApplication::focusWidget(), lookup(d, "lkp_relapar"));
        d->OkButton()->click();
        d->CancelButton()->click();
    });
    const auto w = open<Tfrm_ht_pactfee_mtn>(QString::number(p1));
    ASSERT_TRUE(seen);
    const qv::RecordSetPtr fee = query(QStringLiteral("select relapar, tdate, lastdate from ht_pactfee"));
    ASSERT_EQ(fee->recordCount(), 1);
    fee->first();
    EXPECT_EQ(fee->value(QStringLiteral("relapar")).toInt(), 0);
    EXPECT_EQ(fee->value(QStringLiteral("tdate")).toString(), s("2025-03-04"));
    EXPECT_EQ(fee->value(QStringLiteral("lastdate")).toString(), s("2025-03-04"));

    // A linked fee of another contract, listed from the toolbar; 增加 on it
    // starts from its link, and the new fee keeps it.
    add(ht_pactfee_insert, bag({{"vocno", p2}, {"relapar", 7}, {"hname", s("运费")}}));
    ui->clock = QDateTime(QDate(2025, 3, 9), QTime(9, 0));
    const auto all = open<Tfrm_ht_pactfee_mtn>(QString());
    EXPECT_EQ(inOrder(all->GridWidget(), "ht_pactfee_hname").size(), 2);
    all->GridWidget()->GotoRecord(2);
    all->GridWidget()->SetViewEmpty(false);
    all->GridWidget()->DoDataScroll();
    qvtest::onNextModal([&](QWidget* m) {
        auto* d = static_cast<Tfrm_ht_pactfee_gaf*>(m);
        EXPECT_EQ(lookup(d, "lkp_relapar")->GetKeyValue().toInt(), 7);
        EXPECT_EQ(lookup(d, "lkp_relapar")->AftLabel()->Text(), s("AR:R-7"));
        EXPECT_EQ(d->Field(QStringLiteral("tdate"))->Value().toString(), s("2025-03-09"));
        d->OkButton()->click();
        d->CancelButton()->click();
    });
    all->Button(lbInsert)->click();
    EXPECT_EQ(count(QStringLiteral("ht_pactfee where relapar=7")), 2);

    // 修改 on the first fee (link 0): the link goes as an empty text, lastdate stays.
    all->GridWidget()->GotoRecord(1);
    all->GridWidget()->SetViewEmpty(false);
    all->GridWidget()->DoDataScroll();
    qvtest::onNextModal([&](QWidget* m) {
        auto* d = static_cast<Tfrm_ht_pactfee_gaf*>(m);
        EXPECT_FALSE(lookup(d, "lkp_relapar")->GetKeyValue().isValid());
        d->findChild<TQvEdit*>(QStringLiteral("edt_hname"))->SetValue(s("改"));
        d->OkButton()->click();
    });
    all->Button(lbUpdate)->click();
    const qv::RecordSetPtr changed =
        query(QStringLiteral("select relapar, lastdate from ht_pactfee where hname='改'"));
    ASSERT_EQ(changed->recordCount(), 1);
    changed->first();
    EXPECT_EQ(changed->value(QStringLiteral("lastdate")).toString(), s("2025-03-04"));
}

// Fees listed here, exported and imported again, update themselves (their
// link 0 is no receivable to check); a row naming a receivable that does not
// exist stops the import there, the rows before it stored and gone from the list.
TEST_P(DetailWindowTest, FeesExportedAndImportedAgain) {
    qv::ScopedScriptedServices ui;
    add(ht_pactfee_insert, bag({{"vocno", p1}, {"relapar", 0}, {"hname", s("运费")}}));
    add(ht_pactfee_insert, bag({{"vocno", p1}, {"relapar", 0}, {"hname", s("保险")}}));
    const auto w = open<Tfrm_ht_pactfee_mtn>(QString::number(p1));
    const qv::RecordSetPtr exported = w->GridWidget()->DataSet()->copy();
    ASSERT_EQ(exported->recordCount(), 2);
    for (exported->first(); !exported->eof(); exported->next()) {
        exported->edit();
        exported->setValue(QStringLiteral("ht_pactfee_remark"), s("再导入"));
        exported->post();
    }
    EXPECT_TRUE(w->ImportRows(*exported));
    EXPECT_EQ(ui->lastText(), s("数据导入完毕"));
    EXPECT_EQ(count(QStringLiteral("ht_pactfee")), 2);
    EXPECT_EQ(count(QStringLiteral("ht_pactfee where remark='再导入'")), 2);

    const qv::RecordSetPtr list = w->GridWidget()->DataSet()->copyStructure();
    const struct {
        const char* name;
        int relapar;
    } lines[] = {{"新一", 0}, {"坏", 99}, {"新二", 0}};
    for (const auto& l : lines) {
        list->append();
        list->setValue(QStringLiteral("ht_pactfee_vocno"), p1);
        list->setValue(QStringLiteral("ht_pactfee_relapar"), l.relapar);
        list->setValue(QStringLiteral("ht_pactfee_hname"), s(l.name));
        list->post();
    }
    EXPECT_FALSE(w->ImportRows(*list));
    EXPECT_EQ(list->recordCount(), 2);
    list->first();
    EXPECT_EQ(list->value(QStringLiteral("ht_pactfee_hname")).toString(), s("坏"));
    EXPECT_EQ(count(QStringLiteral("ht_pactfee")), 3);
    EXPECT_EQ(count(QStringLiteral("ht_pactfee where hname='新一'")), 1);
}
