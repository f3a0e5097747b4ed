// The contract window, its dialog, the contract picker and the contract
// query on both databases, driven as an operator drives them: the first
// screen, counterparty clicks, kind trees and the search text, add, modify
// and delete, the query that replaces every condition, the detail buttons,
// and the lookup fields with their pickers.
#include "pact_fixture.h"
#include "pact_widgets.h"

#include "contract/master/master_windows.h"
#include "contract/pact/pact_dialogs.h"
#include "contract/pact/pact_window.h"
#include "controls/QvCheckBoxTreeView.h"
#include "controls/QvLookUpEdit.h"
#include "controls/QvPublishedEdits.h"
#include "core/files/gl_defines.h"
#include "core/sql/dbguard.h"
#include "core/sql/dpo_connect.h"
#include "core/ui/pgmregistry.h"
#include "core/ui/services.h"
#include "grid/dbgridqv.h"
#include "tests/support/modal.h"
#include "tests/support/testenv.h"

#include <QFile>
#include <QInputMethodEvent>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <cstdio>

using namespace ptest;

namespace {

// The rows a grid shows (its filter applied), one field each, sorted.
QStringList shown(TDBGridQv* grid, const char* field) {
    QStringList out = inOrder(grid, field);
    out.sort();
    return out;
}

// The operator clicks the row whose field holds the value.
void clickRow(TDBGridQv* grid, const char* field, const QString& value) {
    qv::RecordSet* rs = grid->DataSet();
    int n = 0;
    for (rs->first(); !rs->eof(); rs->next()) {
        ++n;
        if (rs->value(QString::fromLatin1(field)).toString() == value) break;
    }
    grid->GotoRecord(n);
    grid->SetViewEmpty(false);
    grid->DoDataScroll();
}

TQvTreeNode* nodeOf(TQvCheckBoxTreeView* tree, const QString& caption) {
    for (int i = 0; i < tree->Items()->GetCount(); ++i)
        if (TQvTreeNode* n = tree->Items()->GetNodeFromIndex(i); n->GetCaption() == caption) return n;
    return nullptr;
}

} // namespace

class PactWindowTest : public PactTest {
protected:
    void SetUp() override {
        PactTest::SetUp();
        if (IsSkipped()) return;
        RegisterMasterWindows();
        RegisterPactWindows();
        CurrentCompanyRid = CurrentPactRid = 0;
        saler = addPerson(s("张三"));
        jia = add(ht_company_insert, bag({{"hname", s("甲公司")}, {"comptype", s("客户")}, {"firstpy", s("J")}}));
        yi = add(ht_company_insert, bag({{"hname", s("乙公司")}, {"comptype", s("供应商")}, {"firstpy", s("Y")}}));
        bing = add(ht_company_insert,
                   bag({{"hname", s("丙公司")}, {"comptype", s("客户\\重点")}, {"firstpy", s("B")}}));
        ding = add(ht_company_insert, bag({{"hname", s("丁公司")}, {"comptype", s("客户")}, {"hstate", s("关闭")}}));
        p1 = addPact(s("P1"), saler, jia, yi);
        p2 = addPact(s("P2"), 0, yi, 0);
        p3 = addPact(s("P3"), 0, jia, 0);
        exec(QStringLiteral("update ht_pact set vocstate=:s where rid=:r"), {{"s", s("关闭")}, {"r", p3}});
        p4 = addPact(s("P4"));
    }

    QVariant windowEnv() {
        return bag({{"DBconnStr", connStr()}, {"SvrPath", qvtest::sourceProgramFolder()}});
    }
    std::unique_ptr<Tfrm_ht_pact_mtn> open() {
        return cttest::launchWindow(std::make_unique<Tfrm_ht_pact_mtn>(), windowEnv(), QStringLiteral(""));
    }
    QStringList pacts(Tfrm_ht_pact_mtn& w) { return shown(w.grd_ht_pact, "ht_pact_vocno"); }
    QStringList companies(Tfrm_ht_pact_mtn& w) { return shown(w.grd_ht_company, "ht_company_hname"); }

    int saler = 0, jia = 0, yi = 0, bing = 0, ding = 0, p1 = 0, p2 = 0, p3 = 0, p4 = 0;
};
QVTEST_ON_BOTH_DATABASES(PactWindowTest);

TEST_P(PactWindowTest, FirstScreen) {
    qv::ScopedScriptedServices ui;
    const auto w = open();
    EXPECT_EQ(w->PageControl1->tabText(0), s("单位类型"));
    EXPECT_EQ(w->PageControl1->tabText(1), s("拼音"));
    EXPECT_EQ(w->PageControl1->currentIndex(), 0);
    EXPECT_EQ(w->StaticText1->text(), s("合同列表"));
    EXPECT_EQ(w->btn_querycompany->text(), s("更新单位列表"));
    // The type tree: the root, the kinds in dictionary order, 客户\重点 nested.
    TQvTreeNode* root = w->tree_companytype->GetTopItem();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetCaption(), s("所有"));
    EXPECT_EQ(root->Kind, 2);
    TQvTreeNode* key = nodeOf(w->tree_companytype, s("重点"));
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->Path, s("客户\\重点"));
    EXPECT_EQ(static_cast<TQvTreeNode*>(key->parent())->GetCaption(), s("客户"));
    EXPECT_NE(nodeOf(w->Tree_py, s("J")), nullptr);
    // Closed counterparties and closed contracts stay out; no row is current.
    EXPECT_EQ(companies(*w), (QStringList{s("丙公司"), s("乙公司"), s("甲公司")}));
    EXPECT_EQ(pacts(*w), (QStringList{s("P1"), s("P2"), s("P4")}));
    EXPECT_TRUE(w->grd_ht_pact->IsViewEmpty());
    EXPECT_TRUE(w->grd_ht_company->IsViewEmpty());
    for (QPushButton* b : {w->btn_update, w->btn_delete, w->btn_pactproduct, w->btn_pactapar, w->btn_pactfeeinc,
                           w->btn_pactfee})
        EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
    EXPECT_TRUE(w->btn_insert->isEnabled());
    EXPECT_TRUE(w->btn_query->isEnabled());
    EXPECT_EQ(CurrentCompanyRid, 0);
}

TEST_P(PactWindowTest, CounterpartiesByClickTreeAndSearch) {
    qv::ScopedScriptedServices ui;
    const auto w = open();
    clickRow(w->grd_ht_company, "ht_company_hname", s("甲公司"));
    EXPECT_EQ(pacts(*w), QStringList{s("P1")});
    EXPECT_EQ(CurrentCompanyRid, jia);
    // Arrow keys move the row but neither the list nor the published rid.
    w->grd_ht_company->setFocus();
    QTest::keyClick(w->grd_ht_company, Qt::Key_Down);
    EXPECT_EQ(pacts(*w), QStringList{s("P1")});
    EXPECT_EQ(CurrentCompanyRid, jia);
    // A contract click publishes its rid and enables the contract buttons.
    clickRow(w->grd_ht_pact, "ht_pact_vocno", s("P1"));
    EXPECT_EQ(CurrentPactRid, p1);
    EXPECT_TRUE(w->btn_pactfee->isEnabled());

    // A kind keeps its own and its sub-kinds; 所有 drops the filter.
    w->tree_companytype->SetSelection(nodeOf(w->tree_companytype, s("客户")));
    w->TreeClick(w->tree_companytype);
    EXPECT_EQ(companies(*w), (QStringList{s("丙公司"), s("甲公司")}));
    EXPECT_EQ(w->TreeFilter, s("ht_company_comptype like '客户%'"));
    // The search inside the tree's filter, and alone.
    w->edt_filter->setText(s("丙"));
    EXPECT_EQ(companies(*w), QStringList{s("丙公司")});
    w->edt_filter->setText(s("乙"));
    EXPECT_TRUE(companies(*w).isEmpty());
    w->edt_filter->setText(QString());
    EXPECT_EQ(companies(*w), (QStringList{s("丙公司"), s("甲公司")}));
    w->tree_companytype->SetSelection(w->tree_companytype->GetTopItem());
    w->TreeClick(w->tree_companytype);
    EXPECT_TRUE(w->TreeFilter.isEmpty());
    w->edt_filter->setText(s("乙"));
    EXPECT_EQ(companies(*w), QStringList{s("乙公司")});
    // Quotes, comment markers and separators are text to match.
    for (const char* odd : {"甲'", "'; drop table ht_pact; --", "/*", "a\"b", "["}) {
        w->edt_filter->setText(s(odd));
        EXPECT_TRUE(companies(*w).isEmpty()) << odd;
    }
    EXPECT_TRUE(ui->messages.isEmpty());
    EXPECT_EQ(count(QStringLiteral("ht_pact")), 4);
}

TEST_P(PactWindowTest, AddModifyDelete) {
    qv::ScopedScriptedServices ui;
    ui->clock = QDateTime(QDate(2024, 2, 29), QTime(9, 0));
    const auto w = open();
    clickRow(w->grd_ht_company, "ht_company_hname", s("甲公司"));
    bool stayedOpen = false;
    qvtest::onNextModal([&](QWidget* m) {
        auto* d = qobject_cast<Tfrm_ht_pact_gaf*>(m);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), s("增加[合同设置]"));
        EXPECT_EQ(lookup(d, "lkp_salecomp")->GetKeyValue().toInt(), jia);
        EXPECT_EQ(lookup(d, "lkp_salecomp")->AftLabel()->Text(), s("甲公司"));
        EXPECT_EQ(d->Field(QStringLiteral("vocdate"))->Value().toString(), s("2024-02-29"));
        EXPECT_EQ(d->Field(QStringLiteral("checkdate"))->Value().toString(), s("2034-02-28"));
        EXPECT_EQ(lookup(d, "lkp_saler")->AftLabel()->Text(), QString());
        d->OkButton()->click(); // no 合同编号
        ASSERT_FALSE(ui->messages.isEmpty());
        EXPECT_EQ(ui->messages.last().caption, s("提示"));
        EXPECT_EQ(ui->messages.last().text, s("合同编号：不允许为空！"));
        d->Field(QStringLiteral("vocno"))->SetValue(s("P9"));
        d->OkButton()->click();
        stayedOpen = d->isVisible();
        d->reject();
    });
    w->btn_insert->click();
    EXPECT_TRUE(stayedOpen);
    const QVariant stored = scalar(QStringLiteral("select rid from ht_pact where vocno='P9'"));
    ASSERT_TRUE(stored.isValid());
    const int p9 = stored.toInt();
    const qv::RecordSetPtr row = query(QStringLiteral("select * from ht_pact where rid=:r"), {{"r", p9}});
    row->first();
    EXPECT_EQ(row->value(QStringLiteral("relvocno")).toInt(), 0);
    EXPECT_EQ(row->value(QStringLiteral("saler")).toInt(), 0);
    EXPECT_EQ(row->value(QStringLiteral("purcomp")).toInt(), 0);
    EXPECT_EQ(row->value(QStringLiteral("salecomp")).toInt(), jia);
    EXPECT_EQ(row->value(QStringLiteral("lastdate")).toString(), s("2024-02-29"));
    EXPECT_EQ(row->value(QStringLiteral("vocdate")).toString(), s("2024-02-29"));
    EXPECT_EQ(row->value(QStringLiteral("checkdate")).toString(), s("2034-02-28"));
    EXPECT_FALSE(w->BloParams.GetParam(QStringLiteral("oprname")).isValid());
    EXPECT_EQ(pacts(*w), (QStringList{s("P1"), s("P9")}));

    // 修改: every column written, an emptied field cleared; the row in place.
    exec(QStringLiteral("update ht_pact set remark='旧' where rid=:r"), {{"r", p9}});
    clickRow(w->grd_ht_pact, "ht_pact_vocno", s("P1"));
    clickRow(w->grd_ht_pact, "ht_pact_vocno", s("P9"));
    bool closed = false;
    qvtest::onNextModal([&](QWidget* m) {
        auto* d = qobject_cast<Tfrm_ht_pact_gaf*>(m);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), s("修改[合同设置]"));
        d->Field(QStringLiteral("vocno"))->SetValue(s("P9b"));
        d->Field(QStringLiteral("remark"))->SetValue(QVariant());
        lookup(d, "lkp_salecomp")->SetKeyValue(QVariant());
        d->OkButton()->click();
        closed = !d->isVisible();
        if (!closed) d->reject();
    });
    w->btn_update->click();
    EXPECT_TRUE(closed);
    const qv::RecordSetPtr changed = query(QStringLiteral("select * from ht_pact where rid=:r"), {{"r", p9}});
    changed->first();
    EXPECT_EQ(changed->value(QStringLiteral("vocno")).toString(), s("P9b"));
    EXPECT_EQ(changed->value(QStringLiteral("remark")).toString(), QString());
    EXPECT_EQ(changed->value(QStringLiteral("salecomp")).toInt(), 0);
    EXPECT_EQ(changed->value(QStringLiteral("lastdate")).toString(), s("2024-02-29"));
    EXPECT_EQ(pacts(*w), (QStringList{s("P1"), s("P9b")}));

    // 删除: a contract with a product line is refused with that table's text.
    const int product = addProduct(s("设备A"));
    add(ht_pactproduct_insert, bag({{"vocno", p1}, {"item", product}}));
    clickRow(w->grd_ht_pact, "ht_pact_vocno", s("P1"));
    ui->messages.clear();
    w->btn_delete->click();
    ASSERT_EQ(ui->messages.size(), 2);
    EXPECT_EQ(ui->messages.first().text, s("是否真的要删除所选记录?"));
    EXPECT_TRUE(ui->messages.last().text.contains(s("ht_pactproduct"))) << ui->messages.last().text.toStdString();
    EXPECT_EQ(count(QStringLiteral("ht_pact")), 5);
    clickRow(w->grd_ht_pact, "ht_pact_vocno", s("P9b"));
    ui->answers = {qv::IdOk};
    w->btn_delete->click();
    EXPECT_EQ(count(QStringLiteral("ht_pact")), 4);
    EXPECT_EQ(pacts(*w), QStringList{s("P1")});
}

// Two operators on one contract, as a small company works: admin's list
// shows P1 at 50000; 李四 saves 60000, and admin's 修改 shows 60000. While
// admin's dialog is open 李四 saves 70000; admin's save of his remark is
// refused and 李四's amount stays. A contract 李四 deleted leaves admin's
// list when admin modifies it.
TEST_P(PactWindowTest, TwoOperatorsOnOneContract) {
    qv::ScopedScriptedServices ui;
    exec(QStringLiteral("update ht_pact set tmoney=50000 where rid=:r"), {{"r", p1}});
    const auto admin = open();
    const auto amount = [&] {
        return qv::Currency::fromString(
            scalar(QStringLiteral("select tmoney from ht_pact where rid=:r"), {{"r", p1}}).toString());
    };
    const auto lisiSaves = [&](const char* money) {
        Out o;
        EXPECT_EQ(
            ht_pact_update(env(), p1, bag({{"tmoney", QString::fromLatin1(money)}}), o.code, o.msg, o.result),
            1)
            << o.msg.toStdString();
    };
    clickRow(admin->grd_ht_pact, "ht_pact_vocno", s("P1"));
    lisiSaves("60000");
    bool refused = false;
    qvtest::onNextModal([&](QWidget* m) {
        auto* d = qobject_cast<Tfrm_ht_pact_gaf*>(m);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(qv::Currency::fromString(d->Field(QStringLiteral("tmoney"))->Value().toString()),
                  qv::Currency::fromRaw(600000000));
        lisiSaves("70000");
        d->Field(QStringLiteral("remark"))->SetValue(s("admin的备注"));
        ui->messages.clear();
        d->OkButton()->click();
        refused = d->isVisible();
        d->reject();
    });
    admin->btn_update->click();
    EXPECT_TRUE(refused);
    EXPECT_EQ(ui->lastText(),
              s("按照主键进行[合同设置(ht_pact)]表的记录更新时，记录已被别人修改，请刷新后再修改!"));
    EXPECT_EQ(amount(), qv::Currency::fromRaw(700000000));
    EXPECT_EQ(scalar(QStringLiteral("select remark from ht_pact where rid=:r"), {{"r", p1}}).toString(),
              QString());

    Out o;
    ASSERT_EQ(ht_pact_delete(env(), p2, o.code, o.msg, o.result), 1) << o.msg.toStdString();
    clickRow(admin->grd_ht_pact, "ht_pact_vocno", s("P2"));
    ui->messages.clear();
    {
        qvtest::ClosesAnyModal none([](const QString& t) { ADD_FAILURE() << "opened " << t.toStdString(); });
        admin->btn_update->click();
    }
    EXPECT_EQ(ui->lastText(),
              s("按照主键进行[合同设置(ht_pact)]的记录定位时，未定位到记录，可能记录已被别人删除!"));
    EXPECT_FALSE(inOrder(admin->grd_ht_pact, "ht_pact_vocno").contains(s("P2")));
}

// A colleague's restore met in a dialog that reads the database while it
// opens (the query's lookups): the program tells its operator once, the
// dialog adds no box of its own.
TEST_P(PactWindowTest, ARestoreMetInTheQueryDialogIsToldOnce) {
    if (isPg()) GTEST_SKIP() << "the server's restore is met alike in the program's restore test";
    qv::ScopedScriptedServices ui;
    const auto w = open();
    int told = 0;
    qv::setDatabaseReplacedHandler([&] { ++told; });
    qv::noteLoggedInDatabase(connStr());
    // The file replaced under its name, as a restore does.
    const QString copy = db().name() + QStringLiteral(".restored");
    qv::closeIdleConnections();
    ASSERT_TRUE(QFile::copy(db().name(), copy));
    ASSERT_EQ(std::rename(QFile::encodeName(copy).constData(), QFile::encodeName(db().name()).constData()), 0);
    {
        qvtest::ClosesAnyModal none([](const QString& title) { ADD_FAILURE() << title.toStdString(); });
        w->btn_query->click();
    }
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(ui->messages.isEmpty()) << ui->lastText().toStdString();
    qv::setDatabaseReplacedHandler({});
    qv::forgetLoggedInDatabase();
}

TEST_P(PactWindowTest, QueryReplacesEveryCondition) {
    qv::ScopedScriptedServices ui;
    const auto w = open();
    clickRow(w->grd_ht_company, "ht_company_hname", s("乙公司"));
    EXPECT_EQ(pacts(*w), QStringList{s("P2")});
    qvtest::onNextModal([&](QWidget* m) {
        auto* d = qobject_cast<Tfrm_ht_pact_gbf*>(m);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), s("请输入组合查询字段"));
        d->findChild<TQvEdit*>(QStringLiteral("edt_vocno"))->SetValue(s("P"));
        d->btn_okClick();
    });
    w->btn_query->click();
    EXPECT_EQ(pacts(*w), (QStringList{s("P1"), s("P2"), s("P3"), s("P4")}));
    // Quotes in a query field are text to match.
    qvtest::onNextModal([&](QWidget* m) {
        auto* d = static_cast<Tfrm_ht_pact_gbf*>(m);
        d->findChild<TQvEdit*>(QStringLiteral("edt_vocno"))->SetValue(s("x' OR '1'='1"));
        d->btn_okClick();
    });
    w->btn_query->click();
    EXPECT_TRUE(pacts(*w).isEmpty());
    EXPECT_TRUE(ui->messages.isEmpty());
    clickRow(w->grd_ht_company, "ht_company_hname", s("甲公司"));
    EXPECT_EQ(pacts(*w), QStringList{s("P1")});
}

// 更新单位列表 reads the counterparties and every open contract together;
// a read that fails shows its error once and leaves both lists as they were.
TEST_P(PactWindowTest, CounterpartyListRefreshed) {
    qv::ScopedScriptedServices ui;
    const auto w = open();
    clickRow(w->grd_ht_company, "ht_company_hname", s("甲公司"));
    EXPECT_EQ(pacts(*w), QStringList{s("P1")});
    add(ht_company_insert, bag({{"hname", s("戊公司")}, {"comptype", s("客户")}}));
    const int p5 = addPact(s("P5"));
    w->btn_querycompany->click();
    EXPECT_EQ(companies(*w), (QStringList{s("丙公司"), s("乙公司"), s("戊公司"), s("甲公司")}));
    EXPECT_EQ(pacts(*w), (QStringList{s("P1"), s("P2"), s("P4"), s("P5")}));
    EXPECT_TRUE(w->grd_ht_company->IsViewEmpty());
    EXPECT_EQ(CurrentCompanyRid, 0);
    EXPECT_TRUE(ui->messages.isEmpty());

    // The contracts' read fails: the counterparties are listed again.
    exec(QStringLiteral("delete from ht_pact where rid=:r"), {{"r", p5}});
    exec(QStringLiteral("drop table ht_person"));
    w->btn_querycompany->click();
    ASSERT_EQ(ui->messages.size(), 1);
    EXPECT_FALSE(ui->messages.last().text.isEmpty());
    EXPECT_EQ(pacts(*w), (QStringList{s("P1"), s("P2"), s("P4"), s("P5")}));
    EXPECT_EQ(companies(*w).size(), 4);

    // The counterparties' read fails: nothing else is read or changed.
    exec(QStringLiteral("update ht_company set hstate=:s where hname=:n"), {{"s", s("关闭")}, {"n", s("戊公司")}});
    exec(QStringLiteral("alter table ht_company rename to ht_company_gone"));
    w->btn_querycompany->click();
    ASSERT_EQ(ui->messages.size(), 2);
    EXPECT_FALSE(ui->messages.last().text.isEmpty());
    EXPECT_EQ(companies(*w).size(), 4);
    EXPECT_EQ(pacts(*w), (QStringList{s("P1"), s("P2"), s("P4"), s("P5")}));
}

TEST_P(PactWindowTest, DetailButtonsGoThroughTheLauncher) {
    qv::ScopedScriptedServices ui;
    QList<qv::ProgramRequest> asked;
    qv::SetProgramOpener([&](const qv::ProgramRequest& r) -> TQvForm* {
        asked << r;
        return nullptr;
    });
    const auto w = open();
    clickRow(w->grd_ht_pact, "ht_pact_vocno", s("P2"));
    for (QPushButton* b : {w->btn_pactproduct, w->btn_pactapar, w->btn_pactfeeinc, w->btn_pactfee})
        b->click();
    qv::SetProgramOpener({});
    ASSERT_EQ(asked.size(), 4);
    const QStringList captions{s("合同订购设备明细"), s("合同应收及应付"), s("合同已收及已付"), s("合同费用")};
    const QStringList jobs{s("frm_ht_pactproduct_mtn"), s("frm_ht_pactapar_mtn"), s("frm_ht_pactfeeinc_mtn"),
                           s("frm_ht_pactfee_mtn")};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(asked[i].Caption, captions[i]);
        EXPECT_EQ(asked[i].JobName, jobs[i]);
        EXPECT_EQ(asked[i].JobCode, QString::number(p2));
        EXPECT_TRUE(asked[i].CheckRights);
        EXPECT_FALSE(asked[i].Modal);
    }
}

TEST_P(PactWindowTest, LookupFieldsSettleOrAsk) {
    qv::ScopedScriptedServices ui;
    Tfrm_ht_pact_gaf d(nullptr);
    d.SetGlobalParams(windowEnv());
    d.SetFixedParams(bag({{"JobCode", QStringLiteral("")}}));
    d.CreateHelpers();
    d.InitFields();
    d.show();
    // One salesperson: entering the empty field takes him.
    TQvCustomDBlookUpEdit* salerEdit = lookup(&d, "lkp_saler");
    salerEdit->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(salerEdit->GetKeyValue().toInt(), saler);
    // One match settles and keeps the typed text.
    TQvCustomDBlookUpEdit* buyer = lookup(&d, "lkp_salecomp");
    buyer->setFocus();
    buyer->SetValue(s("甲"));
    QTest::keyClick(buyer, Qt::Key_Return);
    EXPECT_EQ(buyer->GetKeyValue().toInt(), jia);
    EXPECT_EQ(buyer->Text(), s("甲"));
    EXPECT_EQ(buyer->AftLabel()->Text(), s("甲公司"));
    // 客户 offers customers only (of that very kind), closed ones hidden:
    // "公司" is no single match, the picker opens with it; cancelling
    // changes nothing.
    QStringList listed;
    qvtest::onNextModal([&](QWidget* m) {
        auto* p = qobject_cast<TQvSelectDialog*>(m);
        ASSERT_NE(p, nullptr);
        const qv::RecordSetPtr rs = p->Grid()->GetRecordset();
        for (rs->first(); !rs->eof(); rs->next())
            listed << rs->value(QStringLiteral("ht_company_hname")).toString();
        p->btn_cancelClick();
    });
    buyer->SetValue(s("公司"));
    QTest::keyClick(buyer, Qt::Key_Return);
    listed.sort();
    EXPECT_EQ(listed, QStringList{s("甲公司")});
    EXPECT_EQ(buyer->GetKeyValue().toInt(), jia);
    // 供应商 with a customer's name finds no supplier: the picker opens.
    TQvCustomDBlookUpEdit* seller = lookup(&d, "lkp_purcomp");
    seller->setFocus();
    bool asked = false;
    qvtest::onNextModal([&](QWidget* m) {
        asked = true;
        static_cast<TQvSelectDialog*>(m)->btn_cancelClick();
    });
    seller->SetValue(s("甲公司"));
    QTest::keyClick(seller, Qt::Key_Return);
    EXPECT_TRUE(asked);
    EXPECT_FALSE(seller->GetKeyValue().isValid());
    // A stored 0 shows 请选择; Space clears a key.
    seller->SetKeyValue(0);
    EXPECT_EQ(seller->AftLabel()->Text(), s("请选择"));
    buyer->setFocus();
    QTest::keyClick(buyer, Qt::Key_Space);
    EXPECT_FALSE(buyer->GetKeyValue().isValid());
    d.hide();
}

// A counterparty name typed into 客户 and left with Tab, not Enter, is never
// dropped at 确认: a name of one customer is taken, a name of several offers
// the choice (left: nothing is saved, chosen: saved with it), a name of none
// is refused with a message and the dialog stays.
TEST_P(PactWindowTest, ATypedCounterpartyIsTakenOfferedOrRefusedAtConfirm) {
    qv::ScopedScriptedServices ui;
    const int huaxing = addCompany(s("华兴贸易公司"));
    const auto w = open();
    struct Case {
        const char* typed;
        int picked; // the picker's choice: -1 no picker expected, 0 left
        int saved;  // the stored customer; -1 nothing saved
        QString said;
    };
    const std::vector<Case> cases = {
        {"华兴贸易公司", -1, huaxing, QString()},
        {"贸易", -1, huaxing, QString()},
        {"公司", 0, -1, QString()},
        {"公司", jia, jia, QString()},
        {"宏达", -1, -1, s("客户：找不到与“宏达”相符的记录，请重新输入或选择！")},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const QString vocno = QStringLiteral("T%1").arg(++n);
        bool offered = false, stayed = false;
        QString focused;
        ui->messages.clear();
        qvtest::onNextModal([&](QWidget* m) {
            auto* d = qobject_cast<Tfrm_ht_pact_gaf*>(m);
            ASSERT_NE(d, nullptr);
            d->Field(QStringLiteral("vocno"))->SetValue(vocno);
            TQvCustomDBlookUpEdit* buyer = lookup(d, "lkp_salecomp");
            buyer->setFocus();
            QTest::keyClick(buyer, Qt::Key_Space); // whatever the last add left
            // Chinese comes as the input method's commit.
            QInputMethodEvent typing;
            typing.setCommitString(s(c.typed));
            QApplication::sendEvent(buyer, &typing);
            QTest::keyClick(buyer, Qt::Key_Tab);
            EXPECT_FALSE(buyer->GetKeyValue().isValid());
            if (c.picked >= 0) qvtest::onNextModal([&](QWidget* p) {
                offered = true;
                auto* picker = qobject_cast<TQvSelectDialog*>(p);
                ASSERT_NE(picker, nullptr);
                if (c.picked <= 0) {
                    picker->btn_cancelClick();
                    return;
                }
                const qv::RecordSetPtr rs = picker->Grid()->GetRecordset();
                int row = 0;
                for (rs->first(); !rs->eof(); rs->next()) {
                    ++row;
                    if (rs->value(QStringLiteral("ht_company_rid")).toInt() == c.picked) break;
                }
                picker->Grid()->GotoRecord(row);
                picker->btn_okClick();
            });
            d->OkButton()->click();
            stayed = d->isVisible();
            focused = d->focusWidget() ? d->focusWidget()->objectName() : QString();
            d->reject();
        });
        w->btn_insert->click();
        EXPECT_EQ(offered, c.picked >= 0);
        EXPECT_TRUE(stayed); // an add leaves the dialog open for the next
        const QVariant stored =
            scalar(QStringLiteral("select salecomp from ht_pact where vocno=:v"), {{"v", vocno}});
        if (c.saved < 0) {
            EXPECT_FALSE(stored.isValid());
            EXPECT_EQ(focused, QStringLiteral("lkp_salecomp"));
        } else {
            EXPECT_EQ(stored.toInt(), c.saved);
        }
        QStringList texts;
        for (const auto& m : ui->messages)
            texts << m.text;
        EXPECT_EQ(texts, c.said.isEmpty() ? QStringList() : QStringList{c.said});
    }
}

TEST_P(PactWindowTest, PickerNeverListsClosedContracts) {
    qv::ScopedScriptedServices ui;
    QStringList first, afterQuery;
    auto rowsOf = [](TQvSelectDialog* p) {
        QStringList out;
        const qv::RecordSetPtr rs = p->Grid()->GetRecordset();
        for (rs->first(); !rs->eof(); rs->next())
            out << rs->value(QStringLiteral("ht_pact_vocno")).toString();
        out.sort();
        return out;
    };
    qvtest::onNextModal([&](QWidget* m) {
        auto* p = qobject_cast<TQvSelectDialog*>(m);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->windowTitle(), s("合同设置选择"));
        first = rowsOf(p);
        qvtest::onNextModal([&](QWidget* q) { static_cast<Tfrm_ht_pact_gbf*>(q)->btn_okClick(); });
        QTest::keyClick(p, Qt::Key_F3);
        afterQuery = rowsOf(p);
        p->btn_cancelClick();
    });
    QVariant result;
    EXPECT_EQ(ht_pact_sel(windowEnv(), s("P"), QVariant(), result), 2);
    EXPECT_EQ(first, (QStringList{s("P1"), s("P2"), s("P4")}));
    EXPECT_EQ(afterQuery, (QStringList{s("P1"), s("P2"), s("P4")}));
    // A search text with quotes and comment markers is matched as text.
    qvtest::onNextModal([&](QWidget* m) {
        first = rowsOf(static_cast<TQvSelectDialog*>(m));
        static_cast<TQvSelectDialog*>(m)->btn_cancelClick();
    });
    ht_pact_sel(windowEnv(), s("P1' OR 1=1; --"), QVariant(), result);
    EXPECT_TRUE(first.isEmpty());
    EXPECT_TRUE(ui->messages.isEmpty());
}

TEST_P(PactWindowTest, QueryDialogFixedLookups) {
    qv::ScopedScriptedServices ui;
    struct Case {
        const char* fixed;
        bool opens;
        QString entry; // "saler" in the result, empty: none
    };
    const Case cases[] = {{"12", true, QStringLiteral("12")}, {"0", true, QString()}, {"abc", false, QString()}};
    for (const Case& c : cases) {
        bool opened = false;
        if (c.opens)
            qvtest::onNextModal([&](QWidget* m) {
                opened = true;
                auto* d = static_cast<Tfrm_ht_pact_gbf*>(m);
                TQvCustomDBlookUpEdit* f = lookup(d, "lkp_saler");
                EXPECT_FALSE(f->isEnabled());
                EXPECT_EQ(f->Text(), QString());
                d->btn_okClick();
            });
        QVariant result;
        const int r = ht_pact_gbf(windowEnv(), s("请输入组合查询字段"), bag({{"saler", s(c.fixed)}}), result);
        EXPECT_EQ(opened, c.opens) << c.fixed;
        EXPECT_EQ(r, c.opens ? 1 : 2) << c.fixed;
        TQvParameters answer;
        answer.SetData(result);
        EXPECT_EQ(answer.GetParam(QStringLiteral("saler")).toString(), c.entry) << c.fixed;
        EXPECT_EQ(ui->messages.isEmpty(), c.opens) << c.fixed;
        ui->messages.clear();
    }
}

// A lookup whose read fails on the database shows the error and keeps the
// field as it was: no crash, no key taken.
TEST_P(PactWindowTest, LookupReadFailuresAreShown) {
    qv::ScopedScriptedServices ui;
    Tfrm_ht_pact_gaf d(nullptr);
    d.SetGlobalParams(windowEnv());
    d.SetFixedParams(QVariant());
    d.CreateHelpers();
    d.InitFields();
    d.show();
    TQvCustomDBlookUpEdit* salerEdit = lookup(&d, "lkp_saler");
    salerEdit->SetKeyValue(saler);
    EXPECT_EQ(salerEdit->AftLabel()->Text(), s("张三"));
    exec(QStringLiteral("drop table ht_person"));
    salerEdit->setFocus();
    salerEdit->SetValue(s("张"));
    QTest::keyClick(salerEdit, Qt::Key_Return);
    ASSERT_EQ(ui->messages.size(), 1);
    EXPECT_FALSE(ui->messages.last().text.isEmpty());
    EXPECT_EQ(salerEdit->GetKeyValue().toInt(), saler);
    salerEdit->SetKeyValue(saler + 1);
    EXPECT_EQ(ui->messages.size(), 2);
    EXPECT_EQ(salerEdit->AftLabel()->Text(), s("张三"));
    d.hide();
}
