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
#include "controls/QvMemoryCombo.h"
#include "controls/QvPublishedEdits.h"
#include "core/ui/services.h"
#include "grid/dbgridqv.h"
#include "grid/dbgridqvdata.h"
#include "grid/import/DBImport.h"
#include "grid/import/QvImpExp.h"
#include "sysmgmt/refdata/maintenance/lookupfield.h"
#include "tests/support/modal.h"
#include "tests/support/testenv.h"
#include "tests/sysmgmt/refdata/list_import.h"

#include <QDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <vector>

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
        return cttest::launchWindow(std::make_unique<Window>(), windowEnv(), jobCode);
    }
    int line(int pact, int product, const char* remark) {
        return add(ht_pactproduct_insert, bag({{"vocno", pact}, {"item", product}, {"remark", s(remark)}}));
    }
    static QStringList remarks(TQvListWindow& w) { return inOrder(w.GridWidget(), "ht_pactproduct_remark"); }
    static QStringList feeNames(TQvListWindow& w) { return inOrder(w.GridWidget(), "ht_pactfee_hname"); }
    int fee(int pact, const char* name, const char* feetype = "", int relapar = 0) {
        return add(ht_pactfee_insert,
                   bag({{"vocno", pact}, {"relapar", relapar}, {"hname", s(name)}, {"feetype", s(feetype)}}));
    }
    // The operator clicks data row r (from 1).
    static void pick(TQvListWindow& w, int r) {
        w.GridWidget()->GotoRecord(r);
        w.GridWidget()->SetViewEmpty(false);
        w.GridWidget()->DoDataScroll();
    }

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
// dialog then empties every field but the contract, which the next line
// belongs to as well.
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
        EXPECT_EQ(vocno->GetKeyValue().toInt(), p1);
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
    EXPECT_TRUE(ui->lastText().startsWith(QStringLiteral("数据导入完毕\n")));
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

// 费用类型 lists the category's values most used first, and entering it
// empty takes the most used one; the query dialog lists the same values.
TEST_P(DetailWindowTest, FeeTypesMostUsedFirst) {
    qv::ScopedScriptedServices ui;
    fee(p1, "一", "杂费");
    fee(p1, "二", "运费");
    fee(p1, "三", "运费");
    bool seen = false;
    qvtest::onNextModal([&](QWidget* m) {
        seen = true;
        auto* d = static_cast<Tfrm_ht_pactfee_gaf*>(m);
        TQvMemoryEdit* type = d->Field(QStringLiteral("feetype"))->PickListControl();
        EXPECT_EQ(type->Items()->ToStringList(), (QStringList{s("运费"), s("杂费")}));
        EXPECT_FALSE(type->HasText());
        QApplication::setActiveWindow(d);
        type->setFocus();
        EXPECT_EQ(type->Text(), s("运费"));
        d->OkButton()->click();
        d->CancelButton()->click();
    });
    // A contract without fees: the add dialog at once, its fee type empty.
    const auto w = open<Tfrm_ht_pactfee_mtn>(QString::number(p2));
    ASSERT_TRUE(seen);
    EXPECT_EQ(scalar(QStringLiteral("select feetype from ht_pactfee where vocno=%1").arg(p2)).toString(), s("运费"));
    EXPECT_EQ(uses(s("费用类型"), s("运费")), 2);

    qvtest::onNextModal([&](QWidget* m) {
        auto* d = static_cast<Tfrm_ht_pactfee_gbf*>(m);
        const qv::FormField& type = d->Fields().at(qv::indexOfField(d->Fields(), QStringLiteral("feetype")));
        EXPECT_EQ(type.PickListControl()->Items()->ToStringList(), (QStringList{s("运费"), s("杂费")}));
        d->btn_cancelClick();
    });
    w->Button(lbQuery)->click();
}

// A delete of several fees stops at the first the database refuses (one
// deleted meanwhile): the fees before it are gone, it leaves the list too
// (it is gone), those after it stay listed and stored.
TEST_P(DetailWindowTest, ARefusedDeleteStopsTheLoop) {
    qv::ScopedScriptedServices ui;
    fee(p1, "一");
    const int second = fee(p1, "二");
    fee(p1, "三");
    const auto w = open<Tfrm_ht_pactfee_mtn>(QString::number(p1));
    ASSERT_EQ(feeNames(*w), (QStringList{s("一"), s("二"), s("三")}));
    exec(QStringLiteral("delete from ht_pactfee where rid=%1").arg(second));
    pick(*w, 1);
    for (int r = 2; r <= 3; ++r) {
        w->Grid()->DataSet()->setRecNo(r);
        w->Grid()->SelectedRows()->MarkCurrent(true);
    }
    ASSERT_EQ(w->Grid()->SelectedRows()->GetCount(), 3);
    w->Button(lbDelete)->click();
    EXPECT_EQ(ui->messages.first().text, s("是否真的要删除所选记录?"));
    EXPECT_EQ(ui->lastText(),
              s("在按主键进行[合同费用(ht_pactfee)]的记录删除前的记录查询时，查询记录不存在，可能被别人删除!"));
    EXPECT_EQ(feeNames(*w), QStringList{s("三")});
    EXPECT_EQ(count(QStringLiteral("ht_pactfee")), 1);
    EXPECT_EQ(count(QStringLiteral("ht_pactfee where hname='三'")), 1);
}

// The fee query: the caller's caption, a blank 付款日期 gives no tdate, typed
// quotes and comment markers are plain text, 关联单号 searches the
// receivables of every contract and shows hname:vocnum, and the answer
// replaces the contract condition unless the contract is entered.
TEST_P(DetailWindowTest, FeeQuery) {
    qv::ScopedScriptedServices ui;
    fee(p1, "运'费");
    fee(p1, "a/*b*/--c");
    fee(p1, "普通");
    fee(p2, "别的合同", "", 7);
    fee(p2, "普通二");
    QVariant searchedWith;
    qv::LookupOps receivables;
    receivables.PropertyStr = [](const QVariant& rid, const QVariant&, QString& text) {
        text = rid.toInt() == 7 ? s("尾款:R-7") : s("请选择");
    };
    receivables.Search = [&](const QVariant&, const QString& text, const QVariant& params, QVariant& result) {
        searchedWith = params;
        if (text != s("R-7")) return 2;
        result = bag({{"rid", 7}, {"SearchValue", text}});
        return 1;
    };
    const cttest::ScopedLookup registered(QStringLiteral("ht_pactapar"), receivables);
    const auto w = open<Tfrm_ht_pactfee_mtn>(QString::number(p1));
    ASSERT_EQ(feeNames(*w).size(), 3);

    const auto field = [](TQvQueryDialog* d, const char* column) -> const qv::FormField& {
        return d->Fields().at(qv::indexOfField(d->Fields(), QString::fromLatin1(column)));
    };
    // Each case: what is entered, what is listed.
    struct Case {
        const char* what;
        std::function<void(TQvQueryDialog*)> enter;
        QStringList listed;
    };
    const std::vector<Case> cases = {
        {"a quote", [&](TQvQueryDialog* d) { field(d, "hname").SetValue(s("运'")); }, {s("运'费")}},
        {"comment markers", [&](TQvQueryDialog* d) { field(d, "hname").SetValue(s("/*b*/--")); },
         {s("a/*b*/--c")}},
        {"a quote that would end the text",
         [&](TQvQueryDialog* d) { field(d, "hname").SetValue(s("x' OR '1'='1' --")); }, {}},
        {"a comment that would end the statement",
         [&](TQvQueryDialog* d) { field(d, "vocnum").SetValue(s("%' /*")); }, {}},
        {"the receivable, of another contract",
         [&](TQvQueryDialog* d) {
             auto* relapar = qobject_cast<TQvCustomDBlookUpEdit*>(field(d, "relapar").Control());
             qv::LookupField::Of(relapar)->OnCallByEnter(s("R-7"));
             EXPECT_EQ(relapar->GetKeyValue().toInt(), 7);
             EXPECT_EQ(relapar->AftLabel()->Text(), s("尾款:R-7"));
         },
         {s("别的合同")}},
        {"the contract entered", [&](TQvQueryDialog* d) { lookup(d, "lkp_vocno")->SetKeyValue(p2); },
         {s("别的合同"), s("普通二")}},
        {"nothing entered", [](TQvQueryDialog*) {},
         {s("运'费"), s("a/*b*/--c"), s("普通"), s("别的合同"), s("普通二")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool seen = false;
        qvtest::onNextModal([&](QWidget* m) {
            seen = true;
            auto* d = qobject_cast<Tfrm_ht_pactfee_gbf*>(m);
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->windowTitle(), s("请输入组合查询字段"));
            EXPECT_TRUE(field(d, "tdate").Value().toString().isEmpty());
            c.enter(d);
            d->btn_okClick();
        });
        w->Button(lbQuery)->click();
        ASSERT_TRUE(seen);
        EXPECT_FALSE(w->BloParams.GetParam(QStringLiteral("tdate")).isValid());
        EXPECT_EQ(feeNames(*w), c.listed);
        EXPECT_TRUE(ui->messages.isEmpty()) << ui->lastText().toStdString();
    }
    // The receivable search is asked with its caption only: no contract narrows it.
    TQvParameters params;
    params.SetData(searchedWith);
    EXPECT_EQ(params.Count(), 1);
    EXPECT_EQ(params.GetParam(QStringLiteral("Pgmcaption")).toString(), s("请选择关联单号"));
}

// Fees entered here (link 0), written to an Excel file by 导出 and read back
// by 导入 in "合同费用数据导入", update themselves instead of being refused or
// copied: the file carries each fee's position, contract and link, which the
// list does not show.
TEST_P(DetailWindowTest, FeesThroughTheExcelFile) {
    qv::ScopedScriptedServices ui;
    fee(p1, "运费", "运费");
    fee(p1, "保险", "杂费");
    fee(p2, "别的合同");
    const auto w = open<Tfrm_ht_pactfee_mtn>(QString::number(p1));
    QTemporaryDir dir;
    const QString file = dir.filePath(s("费用.xls"));
    ASSERT_NO_FATAL_FAILURE(rdtest::exportExcelFile(*w, *ui, file));
    exec(QStringLiteral("update ht_pactfee set hname='改过', relapar=0 where vocno=%1").arg(p1));
    rdtest::importExcelFile(*w, *ui, file, s("合同费用数据导入"), 2);
    EXPECT_EQ(w->LoadExcel()->ImportDataSet()->recordCount(), 0);
    EXPECT_TRUE(ui->lastText().startsWith(QStringLiteral("数据导入完毕\n")));
    EXPECT_EQ(count(QStringLiteral("ht_pactfee")), 3);
    EXPECT_EQ(count(QStringLiteral("ht_pactfee where vocno=%1 and relapar=0").arg(p1)), 2);
    EXPECT_EQ(feeNames(*w), (QStringList{s("运费"), s("保险")}));
}
