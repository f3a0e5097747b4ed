// The receivable and receipt windows on both databases, opened for a contract
// without rows: the add dialog opens at once with the contract preset; an add
// stores the dialog's values with lastdate and the date default (a
// receivable falls due ten years on, a receipt happened today); afterwards
// the receivable dialog keeps its values and the receipt dialog is emptied.
#include "arap_fixture.h"

#include "contract/arap/arap_dialogs.h"
#include "contract/arap/arap_windows.h"
#include "contract/master/ufo_lookup.h"
#include "contract/pact/pact_details.h"
#include "contract/pact/pact_window.h"
#include "controls/QvLookUpEdit.h"
#include "core/ui/services.h"
#include "grid/dbgridqv.h"
#include "grid/dbgridqvdata.h"
#include "sysmgmt/refdata/entity/entity.h"
#include "sysmgmt/refdata/maintenance/listwindow_bar.h"
#include "sysmgmt/refdata/maintenance/lookupfield.h"
#include "tests/contract/pact/pact_widgets.h"
#include "tests/report/preview_capture.h"
#include "tests/support/modal.h"
#include "tests/support/testenv.h"
#include "tests/sysmgmt/refdata/list_import.h"

#include "controls/QvMemoryCombo.h"

#include <QDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>
#include <vector>

using namespace artest;

class ArapWindowTest : public ArapTest {
protected:
    void SetUp() override {
        ArapTest::SetUp();
        if (IsSkipped()) return;
        RegisterPactWindows();
        RegisterArapWindows();
    }
    QVariant windowEnv() {
        return bag({{"DBconnStr", connStr()}, {"SvrPath", qvtest::sourceProgramFolder()}});
    }
    template <class Window> std::unique_ptr<Window> open(const QString& jobCode) {
        return launch(std::make_unique<Window>(), jobCode);
    }
    // As the launcher opens a window: the bags, Init, shown, AfterShow.
    template <class Window>
    std::unique_ptr<Window> launch(std::unique_ptr<Window> w, const QString& jobCode) {
        return cttest::launchWindow(std::move(w), windowEnv(), jobCode);
    }
    // A dialog set up as its owner sets it up, without fixed values.
    template <class Dialog> std::unique_ptr<Dialog> dialog() { return cttest::ownedDialog<Dialog>(windowEnv()); }
    QVariant cell(const QString& table, const char* column, int rid) {
        return scalar(QStringLiteral("select %1 from %2 where rid=%3")
                          .arg(QString::fromLatin1(column), table)
                          .arg(rid));
    }
};
QVTEST_ON_BOTH_DATABASES(ArapWindowTest);

TEST_P(ArapWindowTest, ReceivableAddedForAContractKeepsTheDialogValues) {
    qv::ScopedScriptedServices ui;
    ui->clock = QDateTime(QDate(2024, 3, 1), QTime(9, 0));
    addApar(other, ptest::s("别的"));
    bool seen = false;
    qvtest::onNextModal([&](QWidget* m) {
        seen = true;
        auto* d = qobject_cast<Tfrm_ht_pactapar_gaf*>(m);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), ptest::s("增加[合同应收应付]"));
        TQvCustomDBlookUpEdit* vocno = ptest::lookup(d, "lkp_vocno");
        EXPECT_EQ(vocno->GetKeyValue().toInt(), pact);
        EXPECT_TRUE(vocno->isEnabled());
        d->Field(QStringLiteral("rectype"))->PickListControl()->SetText(ptest::s("应收帐款"));
        d->ToggleRecordType();
        d->Field(QStringLiteral("armoney"))->SetValue(80);
        d->Field(QStringLiteral("hname"))->SetValue(ptest::s("首付"));
        d->Field(QStringLiteral("tdate"))->Reset();
        d->OkButton()->click();
        EXPECT_EQ(count(QStringLiteral("ht_pactapar")), 2);
        // The values stay for the next, similar row.
        EXPECT_EQ(d->Field(QStringLiteral("hname"))->Value().toString(), ptest::s("首付"));
        EXPECT_FALSE(d->Field(QStringLiteral("apmoney"))->Control()->isEnabled());
        d->CancelButton()->click();
    });
    const auto w = open<Tfrm_ht_pactapar_mtn>(QString::number(pact));
    ASSERT_TRUE(seen);
    const int rid = scalar(QStringLiteral("select max(rid) from ht_pactapar")).toInt();
    EXPECT_EQ(cell(QStringLiteral("ht_pactapar"), "vocno", rid).toInt(), pact);
    EXPECT_EQ(cell(QStringLiteral("ht_pactapar"), "tdate", rid).toString(), ptest::s("2034-03-01"));
    EXPECT_EQ(cell(QStringLiteral("ht_pactapar"), "lastdate", rid).toString(), ptest::s("2024-03-01"));
    EXPECT_EQ(ptest::inOrder(w->GridWidget(), "ht_pactapar_hname"), QStringList{ptest::s("首付")});
    EXPECT_FALSE(w->Button(lbUpdate)->isEnabled());
    EXPECT_FALSE(w->Button(lbDelete)->isEnabled());
}

TEST_P(ArapWindowTest, ReceiptAddedWithoutReceivableSettlesNoneAndEmptiesTheDialog) {
    qv::ScopedScriptedServices ui;
    ui->clock = QDateTime(QDate(2024, 3, 1), QTime(9, 0));
    bool seen = false;
    qvtest::onNextModal([&](QWidget* m) {
        seen = true;
        auto* d = qobject_cast<Tfrm_ht_pactfeeinc_gaf*>(m);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), ptest::s("增加[合同已收已付]"));
        // A receipt happened today, on opening and after every add.
        EXPECT_EQ(d->Field(QStringLiteral("tdate"))->Value().toString(), ptest::s("2024-03-01"));
        d->Field(QStringLiteral("rectype"))->PickListControl()->SetText(ptest::s("已收"));
        d->ToggleRecordType();
        d->Field(QStringLiteral("incmoney"))->SetValue(50);
        d->OkButton()->click();
        EXPECT_EQ(count(QStringLiteral("ht_pactfeeinc")), 1);
        EXPECT_FALSE(d->Field(QStringLiteral("incmoney"))->Value().isValid());
        EXPECT_EQ(d->Field(QStringLiteral("tdate"))->Value().toString(), ptest::s("2024-03-01"));
        d->CancelButton()->click();
    });
    const auto w = open<Tfrm_ht_pactfeeinc_mtn>(QString::number(pact));
    ASSERT_TRUE(seen);
    const int rid = scalar(QStringLiteral("select max(rid) from ht_pactfeeinc")).toInt();
    EXPECT_EQ(cell(QStringLiteral("ht_pactfeeinc"), "relapar", rid).toInt(), 0);
    EXPECT_EQ(cell(QStringLiteral("ht_pactfeeinc"), "rectype", rid).toString(), ptest::s("已收"));
    EXPECT_EQ(cell(QStringLiteral("ht_pactfeeinc"), "tdate", rid).toString(), ptest::s("2024-03-01"));
}

// A window opened for a contract that already lists rows: 增加 carries the
// contract in each of the four lists a contract opens, not only when the
// list was empty; a receivable added there is the contract's, and so is the
// next add.
TEST_P(ArapWindowTest, AddFromAContractsListWithRowsCarriesTheContract) {
    qv::ScopedScriptedServices ui;
    const int product = addProduct(ptest::s("设备"));
    addApar(pact, ptest::s("首付"));
    addFeeinc(pact, 0);
    add(ht_pactproduct_insert, bag({{"vocno", pact}, {"item", product}}));
    add(ht_pactfee_insert, bag({{"vocno", pact}, {"relapar", 0}, {"hname", ptest::s("运费")}}));
    const QString job = QString::number(pact);
    const std::vector<std::pair<const char*, std::function<std::unique_ptr<TQvListWindow>()>>> windows = {
        {"receivables", [&] { return std::unique_ptr<TQvListWindow>(open<Tfrm_ht_pactapar_mtn>(job)); }},
        {"receipts", [&] { return std::unique_ptr<TQvListWindow>(open<Tfrm_ht_pactfeeinc_mtn>(job)); }},
        {"product lines", [&] { return std::unique_ptr<TQvListWindow>(open<Tfrm_ht_pactproduct_mtn>(job)); }},
        {"fees", [&] { return std::unique_ptr<TQvListWindow>(open<Tfrm_ht_pactfee_mtn>(job)); }}};
    for (const auto& [what, openWindow] : windows) {
        SCOPED_TRACE(what);
        const auto w = openWindow();
        ASSERT_EQ(w->Grid()->GetRecordCount(), 1);
        int seen = 0;
        qvtest::onNextModal([&](QWidget* m) {
            ++seen;
            EXPECT_EQ(ptest::lookup(m, "lkp_vocno")->GetKeyValue().toInt(), pact);
            EXPECT_EQ(ptest::lookup(m, "lkp_vocno")->AftLabel()->Text(), ptest::s("HT-1"));
            static_cast<QDialog*>(m)->reject();
        });
        w->Button(lbInsert)->click();
        EXPECT_EQ(seen, 1);
    }

    const auto w = open<Tfrm_ht_pactapar_mtn>(job);
    bool added = false;
    qvtest::onNextModal([&](QWidget* m) {
        auto* d = qobject_cast<Tfrm_ht_pactapar_gaf*>(m);
        ASSERT_NE(d, nullptr);
        d->Field(QStringLiteral("rectype"))->PickListControl()->SetText(ptest::s("应收帐款"));
        d->ToggleRecordType();
        d->Field(QStringLiteral("hname"))->SetValue(ptest::s("尾款"));
        d->OkButton()->click();
        EXPECT_TRUE(ui->messages.isEmpty()) << ui->lastText().toStdString();
        added = count(QStringLiteral("ht_pactapar")) == 2;
        EXPECT_EQ(ptest::lookup(d, "lkp_vocno")->GetKeyValue().toInt(), pact);
        d->CancelButton()->click();
    });
    w->Button(lbInsert)->click();
    ASSERT_TRUE(added);
    const int rid = scalar(QStringLiteral("select max(rid) from ht_pactapar")).toInt();
    EXPECT_EQ(cell(QStringLiteral("ht_pactapar"), "vocno", rid).toInt(), pact);
}

// The fee dialogs below reach the receivables through the registry: the
// display text is name and invoice number, a single match settles at once,
// and several open the registered picker.
TEST_P(ArapWindowTest, RegisteredReceivableLookup) {
    qv::ScopedScriptedServices ui;
    addApar(pact, ptest::s("预付款"), ptest::s("FP-001"));
    const int second = addApar(other, ptest::s("尾款"), ptest::s("FP-777"));
    QString text;
    qv::LookupPropertyStr(QStringLiteral("ht_pactapar"), second, env(), text);
    EXPECT_EQ(text, ptest::s("尾款:FP-777"));
    QVariant result;
    EXPECT_EQ(qv::LookupSearch(QStringLiteral("ht_pactapar"), env(), ptest::s("777"), QVariant(), result), 1);
    TQvParameters b;
    b.SetData(result);
    EXPECT_EQ(b.GetParam(QStringLiteral("rid")).toInt(), second);
    bool picked = false;
    qvtest::onNextModal([&](QWidget* m) {
        picked = true;
        EXPECT_EQ(m->windowTitle(), ptest::s("合同应收应付选择"));
        static_cast<QDialog*>(m)->reject();
    });
    EXPECT_EQ(qv::LookupSearch(QStringLiteral("ht_pactapar"), env(), ptest::s("FP"), QVariant(), result), 2);
    EXPECT_TRUE(picked);
}

class ArapWindowPathsTest : public ArapWindowTest {
protected:
    // One of the two windows, as the tests below drive it.
    struct WindowCase {
        const char* name;
        ListWindowDesc (*desc)();
        QString table;
        // A row of a contract named `hname`, settling `relapar` when it is a receipt.
        std::function<int(int vocno, const QString& hname, int relapar)> add;
        QString grid(const char* column) const { return table + QLatin1Char('_') + QLatin1String(column); }
    };
    std::vector<WindowCase> windows() {
        return {
            {"receivables", pactaparWindowDesc, QStringLiteral("ht_pactapar"),
             [this](int vocno, const QString& hname, int) {
                 return add(ht_pactapar_insert, bag({{"vocno", vocno},
                                                     {"rectype", ptest::s("应收帐款")},
                                                     {"hname", hname},
                                                     {"vocnum", QString(QStringLiteral("FP-") + hname)}}));
             }},
            {"receipts", pactfeeincWindowDesc, QStringLiteral("ht_pactfeeinc"),
             [this](int vocno, const QString& hname, int relapar) {
                 return add(ht_pactfeeinc_insert, bag({{"vocno", vocno},
                                                       {"relapar", relapar},
                                                       {"rectype", ptest::s("已收")},
                                                       {"hname", hname}}));
             }},
        };
    }
    // A window of a description as the launcher opens it.
    std::unique_ptr<TQvListWindow> openDesc(const ListWindowDesc& desc, const QString& jobCode) {
        return launch(std::make_unique<TQvListWindow>(nullptr, desc), jobCode);
    }
    static QStringList names(TQvListWindow& w, const WindowCase& c) {
        return ptest::inOrder(w.GridWidget(), c.grid("hname").toLatin1().constData());
    }
    // The operator clicks row r, or Ctrl+clicks it into the selection.
    static void pick(TQvListWindow& w, int r, bool add = false) {
        if (add) {
            w.Grid()->DataSet()->setRecNo(r);
            w.Grid()->SelectedRows()->MarkCurrent(true);
            w.Grid()->SetViewEmpty(false);
            return;
        }
        w.GridWidget()->GotoRecord(r);
        w.GridWidget()->SetViewEmpty(false);
        w.GridWidget()->DoDataScroll();
    }
    static QStringList fieldColumns(const TQvEditDialog& d) {
        QStringList out;
        for (const qv::FormField& f : d.Fields())
            out << f.Column();
        return out;
    }
};
QVTEST_ON_BOTH_DATABASES(ArapWindowPathsTest);

// 修改 sends every field of the dialog, a cleared one as an empty text that
// empties its column, and no lastdate, which keeps the date of entry. A
// receipt whose receivable is cleared sends it empty, never "0".
TEST_P(ArapWindowPathsTest, EditSendsEveryColumn) {
    qv::ScopedScriptedServices ui;
    ui->clock = QDateTime(QDate(2024, 3, 1), QTime(9, 0));
    const int receivable = addApar(other, ptest::s("首付"));
    for (const WindowCase& c : windows()) {
        SCOPED_TRACE(c.name);
        const int rid = c.add(pact, ptest::s("名称"), receivable);
        exec(QStringLiteral("update %1 set lastdate='2020-01-01', remark='旧', vocnum='V-1' where rid=%2")
                 .arg(c.table)
                 .arg(rid));
        ListWindowDesc desc = c.desc();
        QList<TQvParameters> sent;
        const auto real = desc.MakeFacade;
        desc.MakeFacade = [real, &sent](const QString& server) {
            ListFacade f = real(server);
            const auto update = f.Update;
            f.Update = [update, &sent](const QVariant& e, int r, const QVariant& v, int& code, QString& m,
                                       QVariant& res) {
                sent.append(TQvParameters());
                sent.last().SetData(v);
                return update(e, r, v, code, m, res);
            };
            return f;
        };
        const auto w = openDesc(desc, QString::number(pact));
        pick(*w, 1);
        QStringList columns;
        qvtest::onNextModal([&](QWidget* m) {
            auto* d = static_cast<TQvEditDialog*>(m);
            columns = fieldColumns(*d);
            d->Field(QStringLiteral("hname"))->Reset();
            d->Field(QStringLiteral("remark"))->SetValue(ptest::s("新"));
            d->OkButton()->click();
        });
        w->Button(lbUpdate)->click();
        ASSERT_EQ(sent.size(), 1);
        QStringList keys;
        for (int i = 0; i < sent[0].Count(); ++i)
            keys << sent[0].ParamNames(i);
        // Every column, and the row as the dialog read it.
        EXPECT_EQ(keys.takeLast(), QLatin1String(qv::kAsReadEntry));
        EXPECT_EQ(keys, columns);
        EXPECT_EQ(sent[0].GetParam(QStringLiteral("hname")).toString(), QString());
        const qv::RecordSetPtr row = query(
            QStringLiteral(
                "select coalesce(hname, '') as hname, remark, vocnum, lastdate, vocno from %1 where rid=%2")
                .arg(c.table)
                .arg(rid));
        ASSERT_EQ(row->recordCount(), 1);
        row->first();
        EXPECT_EQ(row->value(QStringLiteral("hname")).toString(), QString());
        EXPECT_EQ(row->value(QStringLiteral("remark")).toString(), ptest::s("新"));
        EXPECT_EQ(row->value(QStringLiteral("vocnum")).toString(), ptest::s("V-1"));
        EXPECT_EQ(row->value(QStringLiteral("lastdate")).toString(), ptest::s("2020-01-01"));
        EXPECT_EQ(row->value(QStringLiteral("vocno")).toInt(), pact);
        if (c.table != QLatin1String("ht_pactfeeinc")) continue;

        // The receivable cleared: sent empty, not as "0".
        EXPECT_EQ(sent[0].GetParam(QStringLiteral("relapar")).toInt(), receivable);
        pick(*w, 1);
        qvtest::onNextModal([&](QWidget* m) {
            auto* d = static_cast<TQvEditDialog*>(m);
            d->Field(QStringLiteral("relapar"))->Reset();
            d->OkButton()->click();
            if (d->isVisible()) d->CancelButton()->click();
        });
        w->Button(lbUpdate)->click();
        ASSERT_EQ(sent.size(), 2);
        EXPECT_EQ(sent[1].GetParam(QStringLiteral("relapar")), QVariant(QString()));
    }
}

// 上移 and 下移 exchange the display order, which a window opened again keeps.
TEST_P(ArapWindowPathsTest, ExchangeLastsAfterReopening) {
    for (const WindowCase& c : windows()) {
        SCOPED_TRACE(c.name);
        for (const char* n : {"一", "二", "三"})
            c.add(pact, ptest::s(n), 0);
        {
            const auto w = openDesc(c.desc(), QString::number(pact));
            pick(*w, 3);
            EXPECT_TRUE(w->Button(lbUp)->isEnabled());
            EXPECT_FALSE(w->Button(lbDown)->isEnabled());
            w->Button(lbUp)->click();
            pick(*w, 1);
            w->Button(lbDown)->click();
            EXPECT_EQ(names(*w, c), (QStringList{ptest::s("三"), ptest::s("一"), ptest::s("二")}));
        }
        const auto again = openDesc(c.desc(), QString::number(pact));
        EXPECT_EQ(names(*again, c), (QStringList{ptest::s("三"), ptest::s("一"), ptest::s("二")}));
        const auto all = openDesc(c.desc(), QString());
        EXPECT_EQ(names(*all, c), (QStringList{ptest::s("三"), ptest::s("一"), ptest::s("二")}));
    }
}

// 打印 offers 一览表 and 档案卡: each fetches its shipped template (no
// "不存在" any more) and shows the list in the report's preview under the
// table's caption: every row for 一览表, the selected rows for 档案卡.
TEST_P(ArapWindowPathsTest, PrintEntriesHandTheListToTheReports) {
    qv::ScopedScriptedServices ui;
    std::vector<reporttest::ShownReport> printed;
    ui->onDialog = reporttest::recordPreviews(printed);
    for (const WindowCase& c : windows()) {
        SCOPED_TRACE(c.name);
        for (const char* n : {"一", "二", "三"}) c.add(pact, ptest::s(n), 0);
        const auto w = openDesc(c.desc(), QString::number(pact));
        ASSERT_EQ(qv::listbar::entryCount(w->PrintButton()), 2);
        const QString caption =
            c.table == QLatin1String("ht_pactapar") ? ptest::s("合同应收应付") : ptest::s("合同已收已付");
        pick(*w, 1, true);
        pick(*w, 3, true);
        printed.clear();
        const int shown = ui->messages.size();
        w->btn_print_OnDropDown(0);
        w->btn_print_OnDropDown(1);
        EXPECT_EQ(ui->messages.size(), shown);
        ASSERT_EQ(printed.size(), 2u);
        EXPECT_EQ(printed[0].title, caption + ptest::s("一览表"));
        for (const char* n : {"一", "二", "三"}) EXPECT_TRUE(printed[0].texts.contains(ptest::s(n))) << n;
        EXPECT_EQ(printed[1].title, caption + ptest::s("档案卡"));
        EXPECT_TRUE(printed[1].texts.contains(ptest::s("一")));
        EXPECT_TRUE(printed[1].texts.contains(ptest::s("三")));
        EXPECT_FALSE(printed[1].texts.contains(ptest::s("二")));
        exec(QStringLiteral("delete from %1").arg(c.table));
    }
}

// Deleting three selected receivables when a receipt settles the second: the
// question once, the first gone, the refusal in the usage text, and the
// loop stopped there with the second and third still listed.
TEST_P(ArapWindowPathsTest, DeleteStopsAtASettledReceivable) {
    qv::ScopedScriptedServices ui;
    const WindowCase c = windows().front();
    c.add(pact, ptest::s("甲"), 0);
    const int settled = c.add(pact, ptest::s("乙"), 0);
    c.add(pact, ptest::s("丙"), 0);
    addFeeinc(other, settled);
    const auto w = openDesc(c.desc(), QString::number(pact));
    for (int r = 1; r <= 3; ++r)
        pick(*w, r, r > 1);
    w->OnGridDelete();
    ASSERT_EQ(ui->messages.size(), 2);
    EXPECT_EQ(ui->messages.first().text, ptest::s("是否真的要删除所选记录?"));
    EXPECT_EQ(ui->messages.last().text, inUse(kFeeinc, QStringLiteral("relapar")));
    EXPECT_EQ(names(*w, c), (QStringList{ptest::s("乙"), ptest::s("丙")}));
    EXPECT_EQ(count(QStringLiteral("ht_pactapar")), 2);
}

// An import asks first, stores row by row and stops at the first refused row,
// which stays first in the list with the rest; a list that goes in whole ends
// with "数据导入完毕" and the contract's list read again.
TEST_P(ArapWindowPathsTest, ImportStopsAtTheFirstRefusedRow) {
    qv::ScopedScriptedServices ui;
    const int receivable = addApar(other, ptest::s("首付"));
    for (const WindowCase& c : windows()) {
        SCOPED_TRACE(c.name);
        ui->messages.clear();
        c.add(pact, ptest::s("已有"), receivable);
        const auto w = openDesc(c.desc(), QString::number(pact));
        const bool receipts = c.table == QLatin1String("ht_pactfeeinc");
        auto list = [&](const std::vector<std::pair<const char*, bool>>& rows) {
            const qv::RecordSetPtr rs = w->GridWidget()->DataSet()->copyStructure();
            for (const auto& [name, good] : rows) {
                rs->append();
                // A receipt is refused for a receivable that is not there,
                // a receivable for a contract that is not there.
                rs->setValue(c.grid("vocno"), receipts || good ? pact : 99);
                if (receipts) rs->setValue(c.grid("relapar"), good ? receivable : 99);
                rs->setValue(c.grid("hname"), ptest::s(name));
                rs->post();
            }
            return rs;
        };
        const int before = count(c.table);
        const qv::RecordSetPtr failing = list({{"新一", true}, {"坏", false}, {"新二", true}});
        EXPECT_FALSE(w->ImportRows(*failing));
        ASSERT_FALSE(ui->messages.isEmpty());
        EXPECT_EQ(ui->messages.first().text, ptest::s("将列表中的数据导入到数据库中吗?"));
        // The refusal as the operation tells it, then how far the import went.
        EXPECT_EQ(ui->lastText(), QStringLiteral("数据导入未完成\n存入1条, 留下2条.\n第2条: ") +
                                      (receipts ? kAparMissing : kPactMissing));
        EXPECT_EQ(failing->recordCount(), 2);
        failing->first();
        EXPECT_EQ(failing->value(c.grid("hname")).toString(), ptest::s("坏"));
        EXPECT_EQ(count(c.table), before + 1);
        EXPECT_EQ(names(*w, c), (QStringList{ptest::s("已有"), ptest::s("新一")})); // the stored row shows

        const qv::RecordSetPtr good = list({{"新三", true}});
        EXPECT_TRUE(w->ImportRows(*good));
        EXPECT_TRUE(ui->lastText().startsWith(QStringLiteral("数据导入完毕\n")));
        EXPECT_EQ(good->recordCount(), 0);
        EXPECT_EQ(names(*w, c), (QStringList{ptest::s("已有"), ptest::s("新一"), ptest::s("新三")}));
    }
}

// A contract's list written to an Excel file by 导出 and read back by 导入
// in the window's import window goes onto its own rows instead of being
// refused or copied: the file carries each row's position and contract, and
// a receipt's receivable (0 for none, which the import accepts), all of
// which the list keeps hidden. A changed row takes the file's values again,
// a deleted one comes back.
TEST_P(ArapWindowPathsTest, ListThroughTheExcelFile) {
    qv::ScopedScriptedServices ui;
    const int receivable = addApar(other, ptest::s("首付"));
    QTemporaryDir dir;
    for (const WindowCase& c : windows()) {
        SCOPED_TRACE(c.name);
        const bool receipts = c.table == QLatin1String("ht_pactfeeinc");
        const int changed = c.add(pact, ptest::s("一"), receivable);
        const int deleted = c.add(pact, ptest::s("二"), 0);
        c.add(other, ptest::s("别的合同"), 0);
        const auto w = openDesc(c.desc(), QString::number(pact));
        const QString file = dir.filePath(c.table + QStringLiteral(".xls"));
        ASSERT_NO_FATAL_FAILURE(rdtest::exportExcelFile(*w, *ui, file));
        const int before = count(c.table);
        exec(QStringLiteral("update %1 set hname='改过'%2 where rid=%3")
                 .arg(c.table, receipts ? QStringLiteral(", relapar=0") : QString())
                 .arg(changed));
        exec(QStringLiteral("delete from %1 where rid=%2").arg(c.table).arg(deleted));
        rdtest::importExcelFile(*w, *ui, file, c.desc().Table->caption + ptest::s("数据导入"), 2);
        EXPECT_TRUE(ui->lastText().startsWith(QStringLiteral("数据导入完毕\n")));
        EXPECT_EQ(count(c.table), before);
        EXPECT_EQ(names(*w, c), (QStringList{ptest::s("一"), ptest::s("二")}));
        EXPECT_EQ(cell(c.table, "hname", changed).toString(), ptest::s("一"));
        const int back = scalar(QStringLiteral("select rid from %1 where hname='%2'").arg(c.table, ptest::s("二")))
                             .toInt();
        for (const int rid : {changed, back})
            EXPECT_EQ(cell(c.table, "vocno", rid).toInt(), pact);
        if (!receipts) continue;
        EXPECT_EQ(cell(c.table, "relapar", changed).toInt(), receivable);
        EXPECT_EQ(cell(c.table, "relapar", back).toInt(), 0);
    }
}

namespace {

QStringList pickerRows(TQvSelectDialog* p) {
    return ptest::inOrder(p->GridWidget(), "ht_pactapar_hname");
}

} // namespace

// The receivable of a receipt, typed and settled with Enter: one matching row
// of any contract settles without the picker and keeps the typed text;
// otherwise the picker lists the rows containing the text; 确认 on an empty
// list leaves the field without a key; 取消 changes nothing; F3 in the picker
// runs the combined query. Each case starts from the first receivable.
TEST_P(ArapWindowPathsTest, ReceivablePickerPaths) {
    qv::ScopedScriptedServices ui;
    const int first = addApar(pact, ptest::s("预付款"), ptest::s("FP-001"));
    const int second = addApar(other, ptest::s("尾款"), ptest::s("FP-777"));
    const int third = addApar(other, ptest::s("质保金"), ptest::s("ZB-1"));
    const auto d = dialog<Tfrm_ht_pactfeeinc_gaf>();
    TQvCustomDBlookUpEdit* edit = ptest::lookup(d.get(), "lkp_relapar");
    qv::LookupField* lookup = qv::LookupField::Of(edit);
    ASSERT_NE(lookup, nullptr);
    struct Case {
        const char* what;
        QString typed;
        QStringList listed;                             // what the picker lists
        std::function<void(TQvSelectDialog*)> inPicker; // none: no picker expected
        QVariant key;
        QString text;
        QString label;
    };
    const std::vector<Case> cases = {
        {"one match", ptest::s("777"), {}, {}, second, ptest::s("777"), ptest::s("尾款:FP-777")},
        {"several, the second confirmed",
         ptest::s("FP"),
         {ptest::s("预付款"), ptest::s("尾款")},
         [](TQvSelectDialog* p) {
             p->Grid()->GotoRecord(2);
             p->OkButton()->click();
         },
         second,
         QString(),
         ptest::s("尾款:FP-777")},
        {"cancelled",
         ptest::s("FP"),
         {ptest::s("预付款"), ptest::s("尾款")},
         [](TQvSelectDialog* p) { p->CancelButton()->click(); },
         first,
         ptest::s("FP"),
         ptest::s("预付款:FP-001")},
        {"nothing listed, confirmed",
         ptest::s("无此款"),
         {},
         [](TQvSelectDialog* p) { p->OkButton()->click(); },
         QVariant(),
         QString(),
         ptest::s("请选择")},
        {"F3 narrows the list",
         QString(),
         {ptest::s("预付款"), ptest::s("尾款"), ptest::s("质保金")},
         [](TQvSelectDialog* p) {
             qvtest::onNextModal([](QWidget* q) {
                 auto* query = qobject_cast<Tfrm_ht_pactapar_gbf*>(q);
                 ASSERT_NE(query, nullptr);
                 EXPECT_EQ(query->windowTitle(), ptest::s("请输入组合查询字段"));
                 const QList<qv::FormField>& f = query->Fields();
                 f.at(qv::indexOfField(f, QStringLiteral("vocnum"))).SetValue(ptest::s("ZB"));
                 query->btn_okClick();
             });
             QTest::keyClick(p, Qt::Key_F3);
             EXPECT_EQ(pickerRows(p), QStringList{ptest::s("质保金")});
             p->OkButton()->click();
         },
         third,
         QString(),
         ptest::s("质保金:ZB-1")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        edit->SetKeyValue(first);
        edit->SetValue(c.typed);
        bool opened = false;
        QStringList listed;
        if (c.inPicker)
            qvtest::onNextModal([&](QWidget* m) {
                opened = true;
                auto* p = qobject_cast<TQvSelectDialog*>(m);
                ASSERT_NE(p, nullptr);
                EXPECT_EQ(p->windowTitle(), ptest::s("合同应收应付选择"));
                listed = pickerRows(p);
                c.inPicker(p);
            });
        lookup->OnCallByEnter(c.typed);
        EXPECT_EQ(opened, bool(c.inPicker));
        EXPECT_EQ(listed, c.listed);
        EXPECT_EQ(edit->GetKeyValue(), c.key);
        EXPECT_EQ(edit->text(), c.text);
        EXPECT_EQ(edit->AftLabel()->Text(), c.label);
    }
    EXPECT_TRUE(ui->messages.isEmpty());
}

// The fee dialog of the contract library reaches the receivables through
// the registered lookup: a single match settles at once, several open this
// library's picker, and the chosen row shows as name and invoice number.
TEST_P(ArapWindowPathsTest, FeeDialogFindsAReceivable) {
    qv::ScopedScriptedServices ui;
    addApar(pact, ptest::s("预付款"), ptest::s("FP-001"));
    const int second = addApar(other, ptest::s("尾款"), ptest::s("FP-777"));
    const auto d = dialog<Tfrm_ht_pactfee_gaf>();
    TQvCustomDBlookUpEdit* edit = ptest::lookup(d.get(), "lkp_relapar");
    qv::LookupField* lookup = qv::LookupField::Of(edit);
    ASSERT_NE(lookup, nullptr);
    lookup->OnCallByEnter(ptest::s("777"));
    EXPECT_EQ(edit->GetKeyValue().toInt(), second);
    EXPECT_EQ(edit->AftLabel()->Text(), ptest::s("尾款:FP-777"));

    edit->SetKeyValue(QVariant());
    QStringList listed;
    qvtest::onNextModal([&](QWidget* m) {
        auto* p = qobject_cast<TQvSelectDialog*>(m);
        ASSERT_NE(p, nullptr);
        listed = pickerRows(p);
        p->Grid()->GotoRecord(2);
        p->OkButton()->click();
    });
    lookup->OnCallByEnter(ptest::s("FP"));
    EXPECT_EQ(listed, (QStringList{ptest::s("预付款"), ptest::s("尾款")}));
    EXPECT_EQ(edit->GetKeyValue().toInt(), second);
    EXPECT_EQ(edit->AftLabel()->Text(), ptest::s("尾款:FP-777"));
    EXPECT_TRUE(ui->messages.isEmpty());

    // A database error in the lookup is shown; the field keeps its key.
    exec(QStringLiteral("drop table ht_pactfeeinc"));
    exec(QStringLiteral("drop table ht_pactapar"));
    lookup->OnCallByEnter(ptest::s("FP"));
    EXPECT_EQ(ui->messages.size(), 1);
    EXPECT_EQ(edit->GetKeyValue().toInt(), second);
}

// The lookups of a receipt read through operations that raise on a database
// error: the text is shown in the error box, the field stays as it was.
TEST_P(ArapWindowPathsTest, LookupReadFailuresAreShown) {
    qv::ScopedScriptedServices ui;
    const int receivable = addApar(pact, ptest::s("预付款"), ptest::s("FP-001"));
    const auto d = dialog<Tfrm_ht_pactfeeinc_gaf>();
    TQvCustomDBlookUpEdit* relapar = ptest::lookup(d.get(), "lkp_relapar");
    TQvCustomDBlookUpEdit* vocno = ptest::lookup(d.get(), "lkp_vocno");
    relapar->SetKeyValue(receivable);
    vocno->SetKeyValue(pact);
    const QString relaparLabel = relapar->AftLabel()->Text();
    const QString vocnoLabel = vocno->AftLabel()->Text();
    EXPECT_EQ(relaparLabel, ptest::s("预付款:FP-001"));
    exec(QStringLiteral("drop table ht_pactfeeinc"));
    exec(QStringLiteral("drop table ht_pactapar"));
    exec(QStringLiteral("drop table ht_pact"));
    struct Case {
        const char* what;
        TQvCustomDBlookUpEdit* edit;
        QVariant key;
        QString label;
    };
    for (const Case& c :
         {Case{"receivable", relapar, receivable, relaparLabel}, Case{"contract", vocno, pact, vocnoLabel}}) {
        SCOPED_TRACE(c.what);
        ui->messages.clear();
        qv::LookupField::Of(c.edit)->OnCallByEnter(ptest::s("FP"));
        ASSERT_EQ(ui->messages.size(), 1);
        EXPECT_FALSE(ui->messages.last().text.isEmpty());
        EXPECT_EQ(c.edit->GetKeyValue(), c.key);
        EXPECT_EQ(c.edit->AftLabel()->Text(), c.label);
        c.edit->SetKeyValue(c.key.toInt() + 1);
        EXPECT_EQ(ui->messages.size(), 2);
    }
}

// Both combined queries: 确认 has the focus at opening; a preset column shows
// locked and comes back; a field left or made empty gives no entry; 取消 and
// the close box give 2 with the caller's Result as it was.
TEST_P(ArapWindowPathsTest, QueryDialogs) {
    qv::ScopedScriptedServices ui;
    const QVariant caption(ptest::s("请输入组合查询字段"));
    struct Case {
        const char* what;
        QueryDialogEntry query;
    };
    const Case cases[] = {{"receivables", ht_pactapar_gbf}, {"receipts", ht_pactfeeinc_gbf}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QVariant result = QStringLiteral("");
        qvtest::onNextModal([&](QWidget* m) {
            auto* d = qobject_cast<TQvQueryDialog*>(m);
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->windowTitle(), caption.toString());
            EXPECT_EQ(d->focusWidget(), d->OkButton());
            TQvCustomDBlookUpEdit* vocno = ptest::lookup(d, "lkp_vocno");
            EXPECT_FALSE(vocno->isEnabled());
            EXPECT_EQ(vocno->GetKeyValue().toInt(), pact);
            const QList<qv::FormField>& f = d->Fields();
            f.at(qv::indexOfField(f, QStringLiteral("hname"))).SetValue(ptest::s("首付"));
            f.at(qv::indexOfField(f, QStringLiteral("hname"))).Reset();
            f.at(qv::indexOfField(f, QStringLiteral("remark"))).SetValue(ptest::s("备"));
            QTest::keyClick(d->OkButton(), Qt::Key_Return);
        });
        EXPECT_EQ(c.query(windowEnv(), caption, bag({{"vocno", QString::number(pact)}}), result), 1);
        TQvParameters answer;
        answer.SetData(result);
        ASSERT_EQ(answer.Count(), 2);
        EXPECT_EQ(answer.ParamNames(0), QStringLiteral("vocno"));
        EXPECT_EQ(answer.GetParam(QStringLiteral("vocno")).toInt(), pact);
        EXPECT_EQ(answer.GetParam(QStringLiteral("remark")).toString(), ptest::s("备"));

        struct Way {
            const char* what;
            std::function<void(TQvQueryDialog*)> close;
        };
        for (const Way& way : {Way{"取消", [](TQvQueryDialog* d) { d->CancelButton()->click(); }},
                               Way{"close box", [](TQvQueryDialog* d) { d->close(); }}}) {
            SCOPED_TRACE(way.what);
            result = ptest::s("原样");
            qvtest::onNextModal([&](QWidget* m) {
                auto* d = static_cast<TQvQueryDialog*>(m);
                d->Fields().first().SetValue(pact);
                way.close(d);
            });
            EXPECT_EQ(c.query(windowEnv(), caption, QVariant(), result), 2);
            EXPECT_EQ(result, QVariant(ptest::s("原样")));
        }
    }
    EXPECT_TRUE(ui->messages.isEmpty());
}

// Quotes and comment markers typed in a window's combined query are looked
// for as text on both databases: they find the row that holds them and
// nothing else, with no error.
TEST_P(ArapWindowPathsTest, QueryTextIsPlainText) {
    qv::ScopedScriptedServices ui;
    for (const WindowCase& c : windows()) {
        SCOPED_TRACE(c.name);
        for (const char* n : {"甲'乙", "注释 -- 后", "块/*注*/", "普通"})
            c.add(pact, ptest::s(n), 0);
        const auto w = openDesc(c.desc(), QString());
        struct Typed {
            const char* text;
            QStringList found;
        };
        const Typed typed[] = {
            {"甲'乙", {ptest::s("甲'乙")}},    {"' or '1'='1", {}},
            {"-- ", {ptest::s("注释 -- 后")}}, {"/*", {ptest::s("块/*注*/")}},
            {"'; drop table ht_pact; --", {}},
        };
        for (const Typed& t : typed) {
            SCOPED_TRACE(t.text);
            qvtest::onNextModal([&](QWidget* m) {
                auto* d = static_cast<TQvQueryDialog*>(m);
                const QList<qv::FormField>& f = d->Fields();
                f.at(qv::indexOfField(f, QStringLiteral("hname"))).SetValue(ptest::s(t.text));
                d->btn_okClick();
            });
            w->Button(lbQuery)->click();
            EXPECT_EQ(names(*w, c), t.found);
        }
        EXPECT_EQ(count(QStringLiteral("ht_pact")), 2);
    }
    EXPECT_TRUE(ui->messages.isEmpty());
}
