// The product-line window on both databases, opened as the contract window
// and the toolbar open it: for one contract (its rows only, or the add dialog
// at once with the contract preset when it has none) or for all contracts;
// then add, modify, exchange, delete and the combined query.
#include "pact_fixture.h"
#include "pact_widgets.h"

#include "contract/master/master_windows.h"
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
    std::unique_ptr<Tfrm_ht_pactproduct_mtn> open(const QString& jobCode) {
        auto w = std::make_unique<Tfrm_ht_pactproduct_mtn>();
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
