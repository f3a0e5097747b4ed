// The counterparty maintenance window on both databases, driven as an
// operator drives it: the list on opening, add (the dialog stays open), the
// required name, modify in place, the combined query, a fixed kind from the
// navigation bag, up/down that lasts, and deleting selected rows up to the
// first refusal. The grid's data side stands in for the grid widget.
#include "master_fixture.h"

#include "contract/master/master_windows.h"
#include "contract/master/ufo_lookup.h"
#include "core/pgmregistry.h"
#include "core/recordset.h"
#include "core/services.h"
#include "grid/dbgridqvdata.h"
#include "sysmgmt/refdata/editdialog.h"
#include "sysmgmt/refdata/querydialog.h"
#include "tests/support/modal.h"
#include "tests/support/testenv.h"

#include <QPushButton>
#include <QTest>

using namespace mtest;

class MasterWindowsTest : public MasterTest {
protected:
    QVariant windowEnv() {
        return bag({{"DBconnStr", connStr()}, {"SvrPath", qvtest::sourceProgramFolder()}});
    }
    std::unique_ptr<Tfrm_ht_company_mtn> open(const QVariant& nav = QVariant()) {
        auto w = std::make_unique<Tfrm_ht_company_mtn>();
        w->SetGlobalParamstr(windowEnv());
        w->SetNavParamstr(nav.isValid() ? nav : bag({{"JobCode", QStringLiteral("")}}));
        w->Init();
        w->show();
        return w;
    }
    static QStringList names(TQvListWindow& w) { return names(*w.Grid()); }
    static QStringList names(TDBGridQvData& g) {
        QStringList out;
        const qv::RecordSetPtr rs = g.GetRecordset();
        if (!rs) return out;
        for (rs->first(); !rs->eof(); rs->next())
            out << rs->value(QStringLiteral("ht_company_hname")).toString();
        return out;
    }
    // The operator picks row r, or adds it to the rows already selected.
    static void pick(TQvListWindow& w, int r, bool add = false) {
        if (add) { // what Ctrl+click does in the grid widget
            w.Grid()->DataSet()->setRecNo(r);
            w.Grid()->SelectedRows()->MarkCurrent(true);
        } else {
            w.Grid()->GotoRecord(r);
        }
        w.Grid()->SetViewEmpty(false);
    }
    static const qv::FormField& field(TQvEditDialog* d, const char* column) {
        return *d->Field(QString::fromLatin1(column));
    }
};
QVTEST_ON_BOTH_DATABASES(MasterWindowsTest);

// Opening lists every row with none current; 增加 keeps its dialog open for
// the next row, refuses an empty name and learns the kind; 修改 writes in
// place and closes; a later refresh lists the whole list again.
TEST_P(MasterWindowsTest, AddAndModify) {
    qv::ScopedScriptedServices ui;
    add(companyStack(), bag({{"hname", QStringLiteral("甲一")}}));
    add(companyStack(), bag({{"hname", QStringLiteral("乙二")}}));
    const auto w = open();
    EXPECT_EQ(names(*w), (QStringList{QStringLiteral("甲一"), QStringLiteral("乙二")}));
    EXPECT_TRUE(w->Grid()->IsViewEmpty());
    EXPECT_FALSE(w->Button(lbUpdate)->isEnabled());
    EXPECT_FALSE(w->Button(lbDelete)->isEnabled());
    EXPECT_TRUE(w->Button(lbInsert)->isEnabled());
    EXPECT_TRUE(w->Button(lbQuery)->isEnabled());

    qvtest::onNextModal([&](QWidget* m) {
        auto* d = qobject_cast<TQvEditDialog*>(m);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("增加[单位设置(客户/供应商)]"));
        EXPECT_EQ(d->focusWidget(), field(d, "hname").Control());
        d->OkButton()->click();
        EXPECT_EQ(ui->lastText(), QStringLiteral("名称：不允许为空！"));
        EXPECT_EQ(ui->messages.last().caption, QStringLiteral("提示"));
        field(d, "hname").SetValue(QStringLiteral("丙'三"));
        field(d, "comptype").SetValue(QStringLiteral("客户"));
        d->OkButton()->click();
        EXPECT_TRUE(d->isVisible());
        EXPECT_FALSE(field(d, "hname").Value().isValid());
        EXPECT_EQ(names(*w).size(), 3);
        EXPECT_TRUE(w->Grid()->IsViewEmpty());
        d->CancelButton()->click();
    });
    w->Button(lbInsert)->click();
    EXPECT_EQ(uses(QStringLiteral("单位类型"), QStringLiteral("客户")), 0); // learned, not yet counted again
    EXPECT_EQ(names(*w).last(), QStringLiteral("丙'三"));
    QVariant ret;
    w->GetRetParamstr(ret);
    TQvParameters retBag;
    retBag.SetData(ret);
    EXPECT_EQ(retBag.GetParam(QStringLiteral("newrid")).toInt(), 3);

    pick(*w, 1);
    EXPECT_TRUE(w->Button(lbUpdate)->isEnabled());
    qvtest::onNextModal([&](QWidget* m) {
        auto* d = static_cast<TQvEditDialog*>(m);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("修改[单位设置(客户/供应商)]"));
        EXPECT_EQ(field(d, "hname").Value(), QVariant(QStringLiteral("甲一")));
        field(d, "hname").SetValue(QStringLiteral("甲一改"));
        d->OkButton()->click();
        if (d->isVisible()) {
            ADD_FAILURE() << "the modify dialog stays open";
            d->reject();
        }
    });
    w->Button(lbUpdate)->click();
    EXPECT_EQ(names(*w), (QStringList{QStringLiteral("甲一改"), QStringLiteral("乙二"), QStringLiteral("丙'三")}));
    EXPECT_EQ(scalar(QStringLiteral("select hname from ht_company where rid=1")).toString(), QStringLiteral("甲一改"));
    // The row fetches took nothing away from the list's query.
    w->RefreshGrid();
    EXPECT_EQ(names(*w).size(), 3);
}

// The combined query lists what it asks for, a cancelled one changes
// nothing; opened for customers only, the list, the dialog and the query
// dialog keep to customers.
TEST_P(MasterWindowsTest, QueryAndFixedKind) {
    add(companyStack(), bag({{"hname", QStringLiteral("甲'一")}, {"comptype", QStringLiteral("客户")}}));
    add(companyStack(), bag({{"hname", QStringLiteral("乙甲")}, {"comptype", QStringLiteral("供应商")}}));
    add(companyStack(), bag({{"hname", QStringLiteral("丙")}, {"comptype", QStringLiteral("客户")}}));
    {
        const auto w = open();
        qvtest::onNextModal([](QWidget* m) {
            auto* d = static_cast<TQvQueryDialog*>(m);
            d->Fields().first().SetValue(QStringLiteral("甲"));
            d->btn_okClick();
        });
        w->Button(lbQuery)->click();
        EXPECT_EQ(names(*w), (QStringList{QStringLiteral("甲'一"), QStringLiteral("乙甲")}));
        qvtest::onNextModal([](QWidget* m) { static_cast<TQvQueryDialog*>(m)->btn_cancelClick(); });
        w->Button(lbQuery)->click();
        EXPECT_EQ(names(*w).size(), 2);
    }
    const auto w = open(bag({{"comptype", QStringLiteral("客户")}}));
    EXPECT_EQ(names(*w), (QStringList{QStringLiteral("甲'一"), QStringLiteral("丙")}));
    EXPECT_FALSE(field(w->Dialog(), "comptype").Control()->isEnabled());
    EXPECT_EQ(field(w->Dialog(), "comptype").Value(), QVariant(QStringLiteral("客户")));
    qvtest::onNextModal([](QWidget* m) {
        auto* d = static_cast<TQvQueryDialog*>(m);
        const qv::FormField& type = d->Fields().at(qv::indexOfField(d->Fields(), QStringLiteral("comptype")));
        EXPECT_FALSE(type.Control()->isEnabled());
        d->btn_okClick();
    });
    w->Button(lbQuery)->click();
    EXPECT_EQ(names(*w).size(), 2);
}

// Up and down swap display orders in the table, so the order outlives the
// window; the first row cannot go up.
TEST_P(MasterWindowsTest, UpAndDownLast) {
    for (const char* n : {"一", "二", "三"})
        add(companyStack(), bag({{"hname", QString::fromUtf8(n)}}));
    {
        const auto w = open();
        pick(*w, 1);
        EXPECT_FALSE(w->Button(lbUp)->isEnabled());
        EXPECT_TRUE(w->Button(lbDown)->isEnabled());
        pick(*w, 3);
        w->Button(lbUp)->click();
        EXPECT_EQ(w->Grid()->GetCurrentRecNo(), 2);
        EXPECT_EQ(names(*w), (QStringList{QStringLiteral("一"), QStringLiteral("三"), QStringLiteral("二")}));
    }
    const auto again = open();
    EXPECT_EQ(names(*again), (QStringList{QStringLiteral("一"), QStringLiteral("三"), QStringLiteral("二")}));
}

// Of five selected rows the third is named by a contract: the first two go,
// the rest stay, the refusal is the facade's. One Del press asks once.
TEST_P(MasterWindowsTest, DeleteSelectedRows) {
    qv::ScopedScriptedServices ui;
    for (int i = 1; i <= 6; ++i)
        add(companyStack(), bag({{"hname", QStringLiteral("单位%1").arg(i)}}));
    exec(QStringLiteral("insert into ht_pact (rid, orderno, salecomp, purcomp, saler) values (1, 1, 3, 0, 0)"));
    const auto w = open();
    for (int r = 1; r <= 5; ++r)
        pick(*w, r, r > 1);
    w->OnGridDelete();
    w->OnGridKeyUp(Qt::Key_Delete);
    ASSERT_EQ(ui->messages.size(), 2);
    EXPECT_EQ(ui->messages.first().text, QStringLiteral("是否真的要删除所选记录?"));
    EXPECT_EQ(ui->messages.first().caption, QStringLiteral("信息"));
    EXPECT_EQ(ui->messages.last().text,
              QStringLiteral("[合同设置(ht_pact)]的[salecomp]字段已经使用了您要删除的记录的值,删除[合同设置(ht_pact)]的相关记录后再删除!"));
    EXPECT_EQ(names(*w), (QStringList{QStringLiteral("单位3"), QStringLiteral("单位4"), QStringLiteral("单位5"),
                                      QStringLiteral("单位6")}));
    EXPECT_EQ(count(QStringLiteral("ht_company")), 4);
}

// An import writes row by row: written rows leave the list, the first that
// fails stays first in it with no closing message and no refresh; a list
// that goes in whole ends with "数据导入完毕" and a refresh that keeps the
// last query, also after an add.
TEST_P(MasterWindowsTest, ImportRows) {
    qv::ScopedScriptedServices ui;
    add(personStack(), bag({{"hname", QStringLiteral("张三")}}));
    // The salesperson window whose import refuses the row named "坏" as a
    // failing facade call does (it has shown its text).
    ListWindowDesc desc = masterWindowDesc(QStringLiteral("ht_person"));
    const auto real = desc.MakeFacade;
    desc.MakeFacade = [real](const QString& server) {
        ListFacade f = real(server);
        const auto load = f.LoadExcel;
        f.LoadExcel = [load](const QVariant& e, const QVariant& v, int& c, QString& m, QVariant& r) {
            TQvParameters b;
            b.SetData(v);
            if (b.GetParam(QStringLiteral("hname")).toString() == QStringLiteral("坏")) return 0;
            return load(e, v, c, m, r);
        };
        return f;
    };
    auto w = std::make_unique<TQvListWindow>(nullptr, desc);
    w->SetGlobalParamstr(windowEnv());
    w->SetNavParamstr(bag({}));
    w->Init();
    w->show();
    auto list = [](const QStringList& names) {
        qv::RecordSetPtr rs = qv::RecordSet::create({qv::FieldDef(QStringLiteral("ht_person_hname"), qv::FieldKind::Text, 100),
                                                     qv::FieldDef(QStringLiteral("ht_person_dept"), qv::FieldKind::Text, 40)});
        for (const QString& n : names) {
            rs->append();
            rs->setValue(QStringLiteral("ht_person_hname"), n);
            rs->setValue(QStringLiteral("ht_person_dept"), QStringLiteral("销售部"));
            rs->post();
        }
        return rs;
    };
    const qv::RecordSetPtr failing = list({QStringLiteral("李四"), QStringLiteral("坏"), QStringLiteral("王五")});
    EXPECT_FALSE(w->ImportRows(*failing));
    EXPECT_EQ(failing->recordCount(), 2);
    failing->first();
    EXPECT_EQ(failing->value(QStringLiteral("ht_person_hname")).toString(), QStringLiteral("坏"));
    EXPECT_EQ(count(QStringLiteral("ht_person")), 2);
    EXPECT_NE(ui->lastText(), QStringLiteral("数据导入完毕"));
    EXPECT_EQ(w->Grid()->GetRecordCount(), 1); // not refreshed

    const qv::RecordSetPtr good = list({QStringLiteral("张三"), QStringLiteral("赵六")});
    EXPECT_TRUE(w->ImportRows(*good));
    EXPECT_EQ(good->recordCount(), 0);
    EXPECT_EQ(ui->lastText(), QStringLiteral("数据导入完毕"));
    EXPECT_EQ(count(QStringLiteral("ht_person")), 3);
    EXPECT_EQ(scalar(QStringLiteral("select dept from ht_person where hname='张三'")).toString(), QStringLiteral("销售部"));
    EXPECT_EQ(w->Grid()->GetRecordCount(), 3);
}

// The counterparty selection, reached by name as the lookups reach it: with
// the kind 客户 and a search text no supplier and nothing closed, the first
// row current; the combined query keeps closed ones out and never sees
// "code"; confirming an empty list gives 1 and no rid; 取消 gives 2.
TEST_P(MasterWindowsTest, SelectionDialogs) {
    RegisterMasterWindows();
    EXPECT_TRUE(qv::IsProgramWindowRegistered(QStringLiteral("Tfrm_ht_company_mtn")));
    EXPECT_TRUE(qv::IsProgramWindowRegistered(QStringLiteral("Tfrm_ht_product_mtn")));
    add(companyStack(), bag({{"hname", QStringLiteral("北方'甲")}, {"comptype", QStringLiteral("客户")}}));
    add(companyStack(), bag({{"hname", QStringLiteral("北方乙")}, {"comptype", QStringLiteral("供应商")}}));
    add(companyStack(), bag({{"hname", QStringLiteral("北方丙")}, {"comptype", QStringLiteral("客户")},
                             {"hstate", QStringLiteral("关闭")}}));
    add(companyStack(), bag({{"hname", QStringLiteral("北方丁")}, {"comptype", QStringLiteral("客户")}}));
    const QVariant params = bag({{"comptype", QStringLiteral("客户")}, {"code", QStringLiteral("x")},
                                 {"Pgmcaption", QStringLiteral("客户")}});
    QVariant result;
    qvtest::onNextModal([](QWidget* m) {
        auto* d = qobject_cast<TQvSelectDialog*>(m);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("单位设置(客户/供应商)选择"));
        EXPECT_EQ(names(*d->Grid()), (QStringList{QStringLiteral("北方'甲"), QStringLiteral("北方丁")}));
        EXPECT_EQ(d->SelectedRid, 1);
        d->Grid()->GotoRecord(2);
        d->OkButton()->click();
    });
    EXPECT_EQ(qv::CallSelection(QStringLiteral("ht_company_sel"), windowEnv(), QStringLiteral("北方"), params, result), 1);
    TQvParameters answer;
    answer.SetData(result);
    EXPECT_EQ(answer.Count(), 1);
    EXPECT_EQ(answer.GetParam(QStringLiteral("rid")).toInt(), 4);

    qvtest::onNextModal([](QWidget* m) {
        auto* d = static_cast<TQvSelectDialog*>(m);
        qvtest::onNextModal([](QWidget* q) {
            auto* query = static_cast<TQvQueryDialog*>(q);
            EXPECT_EQ(qv::indexOfField(query->Fields(), QStringLiteral("code")), -1);
            EXPECT_FALSE(query->FixedParams.GetParam(QStringLiteral("code")).isValid());
            query->btn_okClick();
        });
        d->QueryButton()->click();
        EXPECT_EQ(names(*d->Grid()), (QStringList{QStringLiteral("北方'甲"), QStringLiteral("北方丁")}));
        d->CancelButton()->click();
    });
    EXPECT_EQ(ht_company_sel(windowEnv(), QString(), params, result), 2);

    qvtest::onNextModal([](QWidget* m) { static_cast<TQvSelectDialog*>(m)->OkButton()->click(); });
    EXPECT_EQ(ht_person_sel(windowEnv(), QStringLiteral("无此人"), bag({}), result), 1);
    answer.SetData(result);
    EXPECT_EQ(answer.Count(), 0);
}
