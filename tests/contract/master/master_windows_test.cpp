// The counterparty maintenance window on both databases, driven as an
// operator drives it: the list on opening, add (the dialog stays open), the
// required name, modify in place, the combined query, a fixed kind from the
// navigation bag, up/down that lasts, and deleting selected rows up to the
// first refusal; the grid widget's clicks and keys, the search strip and
// the Excel entries.
#include "master_fixture.h"

#include "contract/master/master_windows.h"
#include "contract/master/ufo_lookup.h"
#include "controls/ClassCtrls.h"
#include "controls/QvMemoryCombo.h"
#include "controls/QvPublishedEdits.h"
#include "core/records/recordset.h"
#include "core/records/variant.h"
#include "core/sql/operation.h"
#include "core/ui/pgmregistry.h"
#include "core/ui/services.h"
#include "grid/dbgridqv.h"
#include "grid/dbgridqvdata.h"
#include "grid/gridheaders.h"
#include "grid/import/DBImport.h"
#include "grid/import/QvImpExp.h"
#include "sysmgmt/refdata/maintenance/editdialog.h"
#include "sysmgmt/refdata/maintenance/listwindow_bar.h"
#include "sysmgmt/refdata/maintenance/querydialog.h"
#include "tests/support/modal.h"
#include "tests/support/testenv.h"
#include "tests/sysmgmt/refdata/list_import.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <csignal>

using namespace mtest;

class MasterWindowsTest : public MasterTest {
protected:
    QVariant windowEnv() {
        return bag({{"DBconnStr", connStr()}, {"SvrPath", qvtest::sourceProgramFolder()},
                    {"ClientPath", qvtest::sourceProgramFolder()}});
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
    // The middle of a data row's name cell in the grid widget (row from 0).
    static QPoint nameCell(TQvListWindow& w, int row) {
        TDBGridQv* g = w.GridWidget();
        const int column = g->FindColumnIndex(w.Desc().GridName(QStringLiteral("hname")));
        return g->visualRect(g->Model()->index(row, column)).center();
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

// Esc in a dictionary field that shows the value offered on entering it:
// with its list open it closes the list only and takes the offer back; with
// the list closed one press cancels the add dialog, and nothing is stored,
// neither the row nor a use of the offered value.
TEST_P(MasterWindowsTest, EscCancelsAnAddDialogOverAnOfferedValue) {
    qv::ScopedScriptedServices ui;
    add(companyStack(), bag({{"hname", QStringLiteral("甲一")}, {"comptype", QStringLiteral("客户")}}));
    add(companyStack(), bag({{"hname", QStringLiteral("甲二")}, {"comptype", QStringLiteral("客户")}}));
    const int usesBefore = uses(QStringLiteral("单位类型"), QStringLiteral("客户"));
    const auto w = open();
    QPointer<QDialog> dialog;
    bool closedByOnePress = false;
    qvtest::onNextModal([&](QWidget* m) {
        auto* d = qobject_cast<TQvEditDialog*>(m);
        ASSERT_NE(d, nullptr);
        dialog = d;
        field(d, "hname").SetValue(QStringLiteral("乙二"));
        QApplication::setActiveWindow(d);
        TQvMemoryEdit* type = field(d, "comptype").PickListControl();
        type->setFocus();
        if (type->Text() != QStringLiteral("客户")) {
            ADD_FAILURE() << "no value offered on entering the field";
            d->reject();
            return;
        }
        type->showPopup();
        QTest::keyClick(type->view(), Qt::Key_Escape);
        EXPECT_FALSE(type->view()->isVisible());
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(type->Text(), QString());
        field(d, "hname").Control()->setFocus();
        type->setFocus();
        EXPECT_TRUE(type->Offering());
        QTest::keyClick(type, Qt::Key_Escape);
        closedByOnePress = !d->isVisible();
        if (!closedByOnePress) d->reject();
    });
    w->Button(lbInsert)->click();
    EXPECT_TRUE(closedByOnePress);
    EXPECT_TRUE(dialog.isNull() || dialog->result() == QDialog::Rejected);
    EXPECT_EQ(count(QStringLiteral("ht_company")), 2);
    EXPECT_EQ(names(*w), (QStringList{QStringLiteral("甲一"), QStringLiteral("甲二")}));
    EXPECT_EQ(uses(QStringLiteral("单位类型"), QStringLiteral("客户")), usesBefore);
}

// 修改 that changes only the telephone leaves the credit limit of four
// decimals as it was stored, though the field shows fewer; an amount typed
// keeps its four decimals. A name pasted past its 48 bytes is cut there and
// typing at the limit is refused, each with a notice beside the field; the
// list shows a name too long for its column with an ellipsis.
TEST_P(MasterWindowsTest, ModifyKeepsWhatWasNotTouchedAndCutsLongNames) {
    qv::ScopedScriptedServices ui;
    add(companyStack(), bag({{"hname", QStringLiteral("甲一")},
                             {"credit", QVariant::fromValue(*qv::Currency::fromString(QStringLiteral("1234.5678")))},
                             {"tel", QStringLiteral("010-1")}}));
    const auto credit = [&] {
        return scalar(QStringLiteral("select credit from ht_company where rid=1")).value<qv::Currency>().toString();
    };
    const auto w = open();
    pick(*w, 1);
    qvtest::onNextModal([&](QWidget* m) {
        auto* d = static_cast<TQvEditDialog*>(m);
        // The operator passes through the amount on the way to 电话.
        QWidget* amount = field(d, "credit").Control();
        amount->setFocus(Qt::TabFocusReason);
        auto* tel = qobject_cast<TQvEdit*>(field(d, "tel").Control());
        tel->setFocus(Qt::TabFocusReason);
        tel->selectAll();
        QTest::keyClicks(tel, QStringLiteral("010-2"));
        d->OkButton()->click();
    });
    w->Button(lbUpdate)->click();
    EXPECT_EQ(scalar(QStringLiteral("select tel from ht_company where rid=1")).toString(), QStringLiteral("010-2"));
    EXPECT_EQ(credit(), QStringLiteral("1234.5678"));

    const QString thirty = QStringLiteral("北京华东机电设备安装工程有限责任公司第一分公司销售部");
    ASSERT_EQ(thirty.size(), 26);
    const QString pasted = thirty + QStringLiteral("华南片区");
    ASSERT_EQ(pasted.size(), 30);
    pick(*w, 1);
    qvtest::onNextModal([&](QWidget* m) {
        auto* d = static_cast<TQvEditDialog*>(m);
        auto* amount = qobject_cast<TQvFloatEdit*>(field(d, "credit").Control());
        amount->setFocus(Qt::TabFocusReason);
        amount->selectAll();
        QTest::keyClicks(amount, QStringLiteral("9876.5432"));
        auto* name = qobject_cast<TQvEdit*>(field(d, "hname").Control());
        name->setFocus(Qt::TabFocusReason);
        name->selectAll();
        QApplication::clipboard()->setText(pasted);
        QTest::keyClick(name, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(name->text(), pasted.left(24));
        EXPECT_TRUE(QToolTip::isVisible());
        EXPECT_EQ(QToolTip::text(), QStringLiteral("输入的内容超过长度，已截去超出的部分：最多可输入48个字节(24个汉字)"));
        QToolTip::hideText();
        const auto typeText = [](QWidget* w, const QString& text) {
            for (const QChar c : text) QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
        };
        typeText(name, QStringLiteral("部"));
        EXPECT_EQ(name->text(), pasted.left(24));
        EXPECT_EQ(QToolTip::text(), QStringLiteral("已达到最大长度：最多可输入48个字节(24个汉字)"));
        // Typed one by one, the name stops at the limit too, and says so.
        name->clear();
        QToolTip::hideText();
        typeText(name, pasted);
        EXPECT_EQ(name->text(), pasted.left(24));
        EXPECT_EQ(QToolTip::text(), QStringLiteral("已达到最大长度：最多可输入48个字节(24个汉字)"));
        EXPECT_TRUE(ui->messages.isEmpty()) << ui->lastText().toStdString();
        d->OkButton()->click();
    });
    w->Button(lbUpdate)->click();
    EXPECT_EQ(credit(), QStringLiteral("9876.5432"));
    EXPECT_EQ(names(*w).first(), pasted.left(24));
    const int column = w->Grid()->FindColumnIndex(QStringLiteral("ht_company_hname"));
    ASSERT_GE(column, 0);
    EXPECT_TRUE(w->Grid()->Columns()->GetColumn(column)->EndEllipsis());
}

// An amount that reads as empty (Null; on the embedded file also a text the
// conversion of an earlier version's file kept) stays as it is when its row
// is saved through 修改 with the amount not touched. Typed, the amount is
// stored; cleared, the empty value 0 as ever. Another operator's amount
// typed meanwhile refuses the save and stays.
TEST_P(MasterWindowsTest, AnAmountReadEmptyStaysAsItIsWhenItsRowIsSaved) {
    qv::ScopedScriptedServices ui;
    add(companyStack(), bag({{"hname", QStringLiteral("甲一")}, {"credit", 5}, {"tel", QStringLiteral("010-1")}}));
    add(companyStack(), bag({{"hname", QStringLiteral("乙二")}, {"credit", 5}, {"tel", QStringLiteral("010-1")}}));
    exec(QStringLiteral("update ht_company set credit = NULL where rid = 1"));
    exec(QStringLiteral("update ht_company set credit = %1 where rid = 2")
             .arg(isPg() ? QStringLiteral("NULL") : QStringLiteral("'abc'")));
    const auto credit = [&](int rid) {
        return scalar(QStringLiteral("select coalesce(") + (isPg() ? QStringLiteral("CAST(credit AS varchar)")
                                                                 : QStringLiteral("typeof(credit) || ':' || credit")) +
                      QStringLiteral(", '<null>') from ht_company where rid = ") + QString::number(rid))
            .toString();
    };
    const auto tel = [&](int rid) {
        return scalar(QStringLiteral("select tel from ht_company where rid = ") + QString::number(rid)).toString();
    };
    const QString kept = isPg() ? QStringLiteral("<null>") : QStringLiteral("text:abc");
    const auto w = open();
    // The operator changes the telephone, passing through the amount.
    const auto saveTelephone = [&](int row, const QString& number) {
        pick(*w, row);
        qvtest::onNextModal([&](QWidget* m) {
            auto* d = static_cast<TQvEditDialog*>(m);
            EXPECT_FALSE(field(d, "credit").Value().isValid());
            field(d, "credit").Control()->setFocus(Qt::TabFocusReason);
            auto* t = qobject_cast<TQvEdit*>(field(d, "tel").Control());
            t->setFocus(Qt::TabFocusReason);
            t->selectAll();
            QTest::keyClicks(t, number);
            d->OkButton()->click();
            if (d->isVisible()) {
                ADD_FAILURE() << ui->lastText().toStdString();
                d->reject();
            }
        });
        w->Button(lbUpdate)->click();
        EXPECT_EQ(tel(row), number);
    };
    saveTelephone(1, QStringLiteral("010-2"));
    EXPECT_EQ(credit(1), QStringLiteral("<null>"));
    saveTelephone(2, QStringLiteral("010-2"));
    EXPECT_EQ(credit(2), kept);

    // Typed, then cleared.
    const auto typeAmount = [&](const QString& amount) {
        pick(*w, 1);
        qvtest::onNextModal([&](QWidget* m) {
            auto* d = static_cast<TQvEditDialog*>(m);
            auto* a = qobject_cast<TQvFloatEdit*>(field(d, "credit").Control());
            a->setFocus(Qt::TabFocusReason);
            a->selectAll();
            if (amount.isEmpty())
                QTest::keyClick(a, Qt::Key_Delete);
            else
                QTest::keyClicks(a, amount);
            d->OkButton()->click();
            if (d->isVisible()) d->reject();
        });
        w->Button(lbUpdate)->click();
    };
    typeAmount(QStringLiteral("12.5"));
    EXPECT_EQ(scalar(QStringLiteral("select credit from ht_company where rid = 1")).value<qv::Currency>().toString(4),
              QStringLiteral("12.5000"));
    typeAmount(QString());
    EXPECT_EQ(scalar(QStringLiteral("select credit from ht_company where rid = 1")).value<qv::Currency>().toString(4),
              QStringLiteral("0.0000"));

    // While the dialog shows 乙二's amount empty, another operator types one:
    // the save is refused and his amount stays.
    pick(*w, 2);
    qvtest::onNextModal([&](QWidget* m) {
        auto* d = static_cast<TQvEditDialog*>(m);
        exec(QStringLiteral("update ht_company set credit = :c where rid = 2"),
             {{QStringLiteral(":c"), QVariant::fromValue(qv::Currency::fromRaw(770000))}});
        field(d, "tel").SetValue(QStringLiteral("010-3"));
        ui->messages.clear();
        d->OkButton()->click();
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(ui->lastText(), QStringLiteral("按照主键进行[单位设置(客户/"
                                                 "供应商)(ht_company)]表的记录更新时，记录已被别人修改，请刷新后再修改!"));
        d->reject();
    });
    w->Button(lbUpdate)->click();
    EXPECT_EQ(tel(2), QStringLiteral("010-2"));
    EXPECT_EQ(scalar(QStringLiteral("select credit from ht_company where rid = 2")).value<qv::Currency>().toString(4),
              QStringLiteral("77.0000"));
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
// fails stays first in it, the import ends there saying how far it went,
// and the list shows the rows stored before it; a list that goes in whole ends with "数据导入完毕", the
// count, and a refresh that keeps the last query, also after an add.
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
    EXPECT_EQ(ui->lastText(), QStringLiteral("数据导入未完成\n存入1条, 留下2条.\n第2条: 未能存入"));
    EXPECT_EQ(w->Grid()->GetRecordCount(), 2); // 李四 is shown

    const qv::RecordSetPtr good = list({QStringLiteral("张三"), QStringLiteral("赵六")});
    EXPECT_TRUE(w->ImportRows(*good));
    EXPECT_EQ(good->recordCount(), 0);
    EXPECT_EQ(ui->lastText(), QStringLiteral("数据导入完毕\n存入2条."));
    EXPECT_EQ(count(QStringLiteral("ht_person")), 3);
    EXPECT_EQ(scalar(QStringLiteral("select dept from ht_person where hname='张三'")).toString(), QStringLiteral("销售部"));
    EXPECT_EQ(w->Grid()->GetRecordCount(), 3);
}

// An import of a list longer than a batch, in a process killed while it
// writes the second batch: the database keeps the rows of the first batch,
// each whole (the counterparty and its dictionary counts), and nothing of the
// rows written after it. The child is this test program, running
// ImportChild.KilledWhileItWrites on this test's database.
constexpr int kImportedRows = qv::BatchedWrites::kRowsPerCommit + 20;
constexpr int kKilledAtRow = qv::BatchedWrites::kRowsPerCommit + 10;

TEST_P(MasterWindowsTest, AKilledImportLeavesWholeRows) {
    QProcess child;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("QV_IMPORT_CHILD_DB"), connStr());
    e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(e);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=ImportChild.KilledWhileItWrites")});
    ASSERT_TRUE(child.waitForFinished(120000));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAllStandardOutput().toStdString();
    EXPECT_EQ(count(QStringLiteral("ht_company")), qv::BatchedWrites::kRowsPerCommit);
    EXPECT_EQ(count(QStringLiteral("ht_company where hname='单位%1'").arg(qv::BatchedWrites::kRowsPerCommit)),
              1);
    // A value is counted from its second use on (the first learns it): two
    // kinds and one area were learned among the kept rows.
    EXPECT_EQ(uses(QStringLiteral("单位类型"), QStringLiteral("客户")) +
                  uses(QStringLiteral("单位类型"), QStringLiteral("供应商")),
              qv::BatchedWrites::kRowsPerCommit - 2);
    EXPECT_EQ(uses(QStringLiteral("地域"), QStringLiteral("北京")), qv::BatchedWrites::kRowsPerCommit - 1);
}

TEST(ImportChild, KilledWhileItWrites) {
    const QString cs = qEnvironmentVariable("QV_IMPORT_CHILD_DB");
    if (cs.isEmpty()) GTEST_SKIP() << "the child process of AKilledImportLeavesWholeRows";
    qv::ScopedScriptedServices ui;
    auto w = std::make_unique<Tfrm_ht_company_mtn>();
    w->SetGlobalParamstr(bag({{"DBconnStr", cs},
                              {"SvrPath", qvtest::sourceProgramFolder()},
                              {"ClientPath", qvtest::sourceProgramFolder()}}));
    w->SetNavParamstr(bag({{"JobCode", QStringLiteral("")}}));
    w->Init();
    const qv::RecordSetPtr list =
        qv::RecordSet::create({qv::FieldDef(QStringLiteral("ht_company_hname"), qv::FieldKind::Text, 60),
                               qv::FieldDef(QStringLiteral("ht_company_comptype"), qv::FieldKind::Text, 20),
                               qv::FieldDef(QStringLiteral("ht_company_harea"), qv::FieldKind::Text, 20)});
    for (int i = 1; i <= kImportedRows; ++i) {
        list->append();
        list->setValue(0, QStringLiteral("单位%1").arg(i));
        list->setValue(1, i % 2 ? QStringLiteral("客户") : QStringLiteral("供应商"));
        list->setValue(2, QStringLiteral("北京"));
        list->post();
    }
    w->ImportRows(*list, [](int, int current) {
        if (current == kKilledAtRow) raise(SIGKILL);
    });
    ADD_FAILURE() << "the import ran to its end";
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
        // The first row is current and drawn so.
        EXPECT_FALSE(d->Grid()->ViewEmptyFlag());
        EXPECT_TRUE(d->GridWidget()->selectionModel()->isRowSelected(0, QModelIndex()));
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

    // Enter in the grid confirms.
    qvtest::onNextModal([](QWidget* m) {
        auto* d = static_cast<TQvSelectDialog*>(m);
        EXPECT_EQ(d->focusWidget(), d->GridWidget());
        QTest::keyClick(d->GridWidget(), Qt::Key_Return);
    });
    EXPECT_EQ(ht_person_sel(windowEnv(), QStringLiteral("无此人"), bag({}), result), 1);
    answer.SetData(result);
    EXPECT_EQ(answer.Count(), 0);
}

// The list is the grid widget's: a click makes a row current and fills the
// dialog, a double click opens 修改 on it, Del asks once (press and
// release) and deletes the current row when it is selected.
TEST_P(MasterWindowsTest, GridWidgetDrivesTheWindow) {
    qv::ScopedScriptedServices ui;
    for (const char* n : {"一", "二", "三"})
        add(companyStack(), bag({{"hname", QString::fromUtf8(n)}}));
    const auto w = open();
    ASSERT_NE(w->GridWidget(), nullptr);
    EXPECT_EQ(w->GridWidget()->Data(), w->Grid());
    EXPECT_TRUE(w->GridWidget()->isVisible());
    EXPECT_EQ(w->GridWidget()->parentWidget()->objectName(), QStringLiteral("pnl_frm"));
    EXPECT_EQ(w->focusWidget(), w->GridWidget());
    QApplication::processEvents();

    QTest::mouseClick(w->GridWidget()->viewport(), Qt::LeftButton, Qt::NoModifier, nameCell(*w, 1));
    EXPECT_EQ(w->Grid()->GetCurrentRecNo(), 2);
    EXPECT_FALSE(w->Grid()->IsViewEmpty());
    EXPECT_TRUE(w->Button(lbUpdate)->isEnabled());
    EXPECT_EQ(field(w->Dialog(), "hname").Value(), QVariant(QStringLiteral("二")));

    bool opened = false;
    qvtest::onNextModal([&](QWidget* m) {
        opened = true;
        EXPECT_EQ(m->windowTitle(), QStringLiteral("修改[单位设置(客户/供应商)]"));
        static_cast<TQvEditDialog*>(m)->CancelButton()->click();
    });
    QTest::mouseDClick(w->GridWidget()->viewport(), Qt::LeftButton, Qt::NoModifier, nameCell(*w, 1));
    EXPECT_TRUE(opened);

    ui->answers = {qv::IdCancel};
    QTest::keyClick(w->GridWidget(), Qt::Key_Delete);
    ASSERT_EQ(ui->messages.size(), 1);
    EXPECT_EQ(ui->messages.first().text, QStringLiteral("是否真的要删除所选记录?"));
    EXPECT_EQ(count(QStringLiteral("ht_company")), 3);
    QTest::keyClick(w->GridWidget(), Qt::Key_Delete);
    EXPECT_EQ(ui->messages.size(), 2);
    EXPECT_EQ(names(*w), (QStringList{QStringLiteral("一"), QStringLiteral("三")}));
    EXPECT_EQ(count(QStringLiteral("ht_company")), 2);

    // The window sees F3 and Esc before the grid does.
    opened = false;
    qvtest::onNextModal([&](QWidget* m) {
        opened = qobject_cast<TQvQueryDialog*>(m) != nullptr;
        static_cast<TQvQueryDialog*>(m)->btn_cancelClick();
    });
    QTest::keyClick(w->GridWidget(), Qt::Key_F3);
    EXPECT_TRUE(opened);
    QTest::keyClick(w->GridWidget(), Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
}

// A click on the 名称 title lists the counterparties as a Chinese reader
// expects them: digits first, Chinese by pinyin, Latin letters without regard
// to case; a second click turns the order round.
TEST_P(MasterWindowsTest, NameTitleSortsInPinyinOrder) {
    for (const char* n : {"乙", "abc", "甲", "123", "ABD", "北京", "丙", "安徽"})
        add(companyStack(), bag({{"hname", QString::fromUtf8(n)}}));
    const auto w = open();
    QApplication::processEvents();
    QHeaderView* titles = w->GridWidget()->TitleHeader();
    const int column = w->GridWidget()->FindColumnIndex(w->Desc().GridName(QStringLiteral("hname")));
    ASSERT_GE(column, 0);
    EXPECT_EQ(w->GridWidget()->Model()->headerData(column, Qt::Horizontal).toString(),
              QStringLiteral("名称"));
    const QPoint title(titles->sectionViewportPosition(column) + titles->sectionSize(column) / 2,
                       titles->height() / 2);
    // What the rows show in the 名称 column, top to bottom.
    auto shownNames = [&] {
        QStringList out;
        const QAbstractItemModel* m = w->GridWidget()->Model();
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, column).data().toString();
        return out;
    };
    const QStringList pinyin = {QStringLiteral("123"), QStringLiteral("安徽"), QStringLiteral("北京"),
                                QStringLiteral("丙"),  QStringLiteral("甲"),   QStringLiteral("乙"),
                                QStringLiteral("abc"), QStringLiteral("ABD")};
    QTest::mouseClick(titles->viewport(), Qt::LeftButton, Qt::NoModifier, title);
    EXPECT_EQ(names(*w), pinyin);
    EXPECT_EQ(shownNames(), pinyin);
    QTest::mouseClick(titles->viewport(), Qt::LeftButton, Qt::NoModifier, title);
    EXPECT_EQ(names(*w), QStringList(pinyin.rbegin(), pinyin.rend()));
}

// The search strip narrows the loaded rows at each keystroke over the shown
// text columns, a quote included, and shows them all again when emptied.
TEST_P(MasterWindowsTest, SearchStripFiltersTheLoadedRows) {
    qv::ScopedScriptedServices ui;
    add(companyStack(), bag({{"hname", QStringLiteral("北京'甲")}, {"addr", QStringLiteral("东城")}}));
    add(companyStack(), bag({{"hname", QStringLiteral("上海乙")}, {"addr", QStringLiteral("北京路")}}));
    add(companyStack(), bag({{"hname", QStringLiteral("广州丙")}}));
    ListWindowDesc desc = masterWindowDesc(QStringLiteral("ht_company"));
    desc.SearchLabel = QStringLiteral("单位搜索");
    TQvListWindow w(nullptr, desc);
    w.SetGlobalParamstr(windowEnv());
    w.SetNavParamstr(bag({}));
    w.Init();
    w.show();
    TQvEdit* edit = w.SearchEdit();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->EditLabelCaption(), QStringLiteral("单位搜索"));
    auto shown = [&] {
        QStringList out;
        qv::RecordSet* rs = w.Grid()->DataSet();
        for (rs->first(); !rs->eof(); rs->next()) out << rs->value(QStringLiteral("ht_company_hname")).toString();
        return out;
    };
    edit->setText(QStringLiteral("北"));
    EXPECT_EQ(shown().size(), 2);
    edit->setText(QStringLiteral("北京"));
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("北京'甲"), QStringLiteral("上海乙")}));
    edit->setText(QStringLiteral("京'甲"));
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("北京'甲")}));
    edit->clear();
    EXPECT_EQ(shown().size(), 3);
    EXPECT_TRUE(ui->messages.isEmpty());
    EXPECT_EQ(TQvListWindow(nullptr, masterWindowDesc(QStringLiteral("ht_person"))).SearchEdit(), nullptr);
}

// 导出 writes the list through the save-as chooser; 导入, in the import
// window titled for the table, reads that file back onto the same rows,
// changed since, and the list shows what the last query listed.
TEST_P(MasterWindowsTest, ExcelExportImportsBackOntoItsRows) {
    qv::ScopedScriptedServices ui;
    add(companyStack(), bag({{"hname", QStringLiteral("甲'一")}, {"comptype", QStringLiteral("客户")},
                             {"credit", 12.5}}));
    add(companyStack(), bag({{"hname", QStringLiteral("乙二")}, {"comptype", QStringLiteral("供应商")}}));
    add(companyStack(), bag({{"hname", QStringLiteral("丙三")}, {"comptype", QStringLiteral("客户")}}));
    const auto w = open();
    qvtest::onNextModal([](QWidget* m) {
        auto* d = static_cast<TQvQueryDialog*>(m);
        d->Fields().at(qv::indexOfField(d->Fields(), QStringLiteral("comptype"))).SetValue(QStringLiteral("客户"));
        d->btn_okClick();
    });
    w->Button(lbQuery)->click();
    ASSERT_EQ(names(*w), (QStringList{QStringLiteral("甲'一"), QStringLiteral("丙三")}));

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("单位.xls"));
    ui->fileAnswers = {file};
    ui->filterAnswers = {QStringLiteral("Excel文件(*.xls)")};
    w->btn_Excel_OnDropDown(1);
    ASSERT_TRUE(QFile::exists(file));
    // The grid's own Excel item writes the same list.
    const QString again = dir.filePath(QStringLiteral("again.xls"));
    ui->fileAnswers = {again};
    w->GridWidget()->ExcelItemClick();
    ASSERT_TRUE(QFile::exists(again));
    EXPECT_EQ(QFileInfo(again).size(), QFileInfo(file).size());

    exec(QStringLiteral("update ht_company set addr='改过', credit=0 where rid=1"));
    // An add between the query and the import: its row fetch leaves the query in force.
    qvtest::onNextModal([&](QWidget* m) {
        auto* d = static_cast<TQvEditDialog*>(m);
        field(d, "hname").SetValue(QStringLiteral("丁四"));
        field(d, "comptype").SetValue(QStringLiteral("供应商"));
        d->OkButton()->click();
        d->CancelButton()->click();
    });
    w->Button(lbInsert)->click();
    rdtest::importExcelFile(*w, *ui, file, QStringLiteral("单位设置(客户/供应商)数据导入"), 2);
    EXPECT_EQ(w->LoadExcel()->ImportDataSet()->recordCount(), 0);
    EXPECT_TRUE(ui->lastText().startsWith(QStringLiteral("数据导入完毕\n")));
    EXPECT_EQ(count(QStringLiteral("ht_company")), 4);
    EXPECT_EQ(scalar(QStringLiteral("select addr from ht_company where rid=1")).toString(), QString());
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("select credit from ht_company where rid=1")).toDouble(), 12.5);
    EXPECT_EQ(names(*w), (QStringList{QStringLiteral("甲'一"), QStringLiteral("丙三")}));
}

// An operator opens a wide text file in the import window, then the narrower
// one he meant: the list holds the second file's rows alone, none of the
// first file's cells, and 导入 stores them so; a second operator's list shows
// them as stored.
TEST_P(MasterWindowsTest, ASecondOpenStagesAndStoresOnlyTheNewFile) {
    qv::ScopedScriptedServices ui;
    QTemporaryDir dir;
    auto writeFile = [&](const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    // The visible columns in order: 记录顺序, 名称, 查询码, 首字拼音, 分类, 客户分类, 地域, 行业, 地址.
    const QString wide = writeFile(QStringLiteral("wide.txt"),
                                           QStringLiteral("\t导入一号\tI01\t\t客户\t大客户\t华东\t制造\t一路\n"
                                                          "\t导入二号\tI02\t\t客户\t大客户\t华北\t贸易\t二路\n"
                                                          "\t导入三号\tI03\t\t客户\t小客户\t华南\t服务\t三路\n")
                                               .toUtf8());
    const QString narrow = writeFile(QStringLiteral("narrow.txt"),
                                             QStringLiteral("\t窄一\tN1\t\t供应商\n\t窄二\tN2\t\t供应商\n").toUtf8());
    const auto w = open();
    const auto other = open();
    bool seen = false;
    qvtest::onNextModal([&](QWidget* m) {
        seen = true;
        auto* f = qobject_cast<TfrmImport*>(m);
        ASSERT_NE(f, nullptr);
        for (const QString& file : {wide, narrow}) {
            ui->fileAnswers = {file};
            ui->filterAnswers = {QStringLiteral("文本文件(*.txt)")};
            f->OpenImportFile();
        }
        const qv::RecordSetPtr staged = f->grdimport()->GetRecordset();
        ASSERT_EQ(staged->recordCount(), 2);
        for (staged->first(); !staged->eof(); staged->next())
            for (const char* column : {"ht_company_hkind", "ht_company_harea", "ht_company_htrade", "ht_company_addr"})
                EXPECT_EQ(staged->value(QString::fromLatin1(column)).toString(), QString()) << column;
        f->btn_insertClick();
        f->reject();
    });
    w->btn_Excel_OnDropDown(0);
    ASSERT_TRUE(seen);
    EXPECT_TRUE(ui->lastText().startsWith(QStringLiteral("数据导入完毕\n存入2条."))) << ui->lastText().toStdString();
    EXPECT_EQ(count(QStringLiteral("ht_company")), 2);
    EXPECT_EQ(count(QStringLiteral("ht_company where hname like '导入%'")), 0);
    EXPECT_EQ(count(QStringLiteral("ht_company where coalesce(hkind,'') <> '' or coalesce(harea,'') <> '' or "
                                   "coalesce(htrade,'') <> '' or coalesce(addr,'') <> ''")),
              0);
    other->RefreshGrid();
    EXPECT_EQ(names(*other), (QStringList{QStringLiteral("窄一"), QStringLiteral("窄二")}));
}

// Each of the three windows, opened by its class name: the dialog's caption
// after the pressed button, the one required field (a product without a
// name saves), the import window's title, the float edits' calculator
// button, and F1 and 帮助 opening the shipped page of its job.
TEST_P(MasterWindowsTest, EachWindowItsTextsHelpAndRequiredField) {
    RegisterMasterWindows();
    struct Case {
        const char* window;
        const char* table;
        const char* suffix;
        const char* required; // column, and its message
        const char* message;
        const char* importTitle;
    };
    const Case cases[] = {
        {"Tfrm_ht_company_mtn", "ht_company", "[单位设置(客户/供应商)]", "hname", "名称：不允许为空！",
         "单位设置(客户/供应商)数据导入"},
        {"Tfrm_ht_person_mtn", "ht_person", "[销售员设置]", "hname", "姓名：不允许为空！", "销售员设置数据导入"},
        {"Tfrm_ht_product_mtn", "ht_product", "[产品设置]", "hcode", "编码：不允许为空！", "产品设置数据导入"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        qv::ScopedScriptedServices ui;
        std::unique_ptr<TQvForm> form(qv::CreateProgramWindow(QString::fromLatin1(c.window), nullptr));
        auto* w = qobject_cast<TQvListWindow*>(form.get());
        ASSERT_NE(w, nullptr);
        w->SetGlobalParamstr(windowEnv());
        w->SetNavParamstr(bag({}));
        w->Init();
        w->show();
        EXPECT_FALSE(qv::listbar::enabled(w->PrintButton()));
        qvtest::onNextModal([&](QWidget* m) {
            auto* d = static_cast<TQvEditDialog*>(m);
            EXPECT_EQ(d->windowTitle(), QStringLiteral("增加") + QString::fromUtf8(c.suffix));
            d->OkButton()->click();
            EXPECT_EQ(ui->lastText(), QString::fromUtf8(c.message));
            d->Field(QString::fromLatin1(c.required))->SetValue(QStringLiteral("X1"));
            d->OkButton()->click();
            for (TQvFloatEdit* f : d->findChildren<TQvFloatEdit*>()) {
                EXPECT_TRUE(f->EditButton()->Visible()) << f->objectName().toStdString();
                EXPECT_EQ(f->EditButton()->GlyphKind(), gkCalc);
            }
            d->CancelButton()->click();
        });
        w->Button(lbInsert)->click();
        EXPECT_EQ(count(QString::fromLatin1(c.table)), 1);
        EXPECT_EQ(w->Grid()->GetRecordCount(), 1);

        qvtest::onNextModal([&](QWidget* m) {
            EXPECT_EQ(m->windowTitle(), QString::fromUtf8(c.importTitle));
            static_cast<QDialog*>(m)->reject();
        });
        w->btn_Excel_OnDropDown(0);

        const QString page = QStringLiteral("/Help/") + w->Desc().JobName + QStringLiteral(".html");
        w->Button(lbHelp)->click();
        QTest::keyClick(w, Qt::Key_F1);
        ASSERT_EQ(ui->openedUrls.size(), 2);
        for (const QUrl& url : ui->openedUrls) {
            EXPECT_TRUE(url.toLocalFile().endsWith(page)) << url.toString().toStdString();
            EXPECT_TRUE(QFileInfo::exists(url.toLocalFile()));
        }
    }
}

// Two operators, each with the counterparty window open on the same
// database. 李四's change shows in admin's 修改 although admin's list was
// read before; with both dialogs open at once the second save is refused in
// the program's words and 李四's change stays; a row 李四 deleted leaves
// admin's list when admin modifies or deletes it; admin's ↓ in a list that
// no longer shows the order is refused and the list shows the rows as they are.
TEST_P(MasterWindowsTest, TwoOperatorsNeverOverwriteEachOther) {
    qv::ScopedScriptedServices ui;
    add(companyStack(), bag({{"hname", QStringLiteral("HT001")}, {"remark", QStringLiteral("原")}}));
    add(companyStack(), bag({{"hname", QStringLiteral("HT002")}}));
    add(companyStack(), bag({{"hname", QStringLiteral("HT003")}}));
    const auto admin = open();
    const auto lisi = open();
    const QString remark = QStringLiteral("ht_company_remark");

    pick(*lisi, 1);
    qvtest::onNextModal([&](QWidget* m) {
        auto* d = static_cast<TQvEditDialog*>(m);
        field(d, "remark").SetValue(QStringLiteral("李四改"));
        d->OkButton()->click();
    });
    lisi->Button(lbUpdate)->click();
    pick(*admin, 1);
    EXPECT_EQ(admin->Grid()->GetFieldValue(remark).toString(), QStringLiteral("原"));
    qvtest::onNextModal([&](QWidget* m) {
        auto* d = static_cast<TQvEditDialog*>(m);
        EXPECT_EQ(field(d, "remark").Value().toString(), QStringLiteral("李四改"));
        // 李四 saves again while admin's dialog is open.
        qvtest::onNextModal([&](QWidget* m2) {
            auto* d2 = static_cast<TQvEditDialog*>(m2);
            field(d2, "remark").SetValue(QStringLiteral("李四再改"));
            d2->OkButton()->click();
        });
        pick(*lisi, 1);
        lisi->Button(lbUpdate)->click();
        field(d, "hcode").SetValue(QStringLiteral("A1"));
        ui->messages.clear();
        d->OkButton()->click();
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(ui->lastText(),
                  QStringLiteral("按照主键进行[单位设置(客户/"
                                 "供应商)(ht_company)]表的记录更新时，记录已被别人修改，请刷新后再修改!"));
        d->reject();
    });
    admin->Button(lbUpdate)->click();
    EXPECT_EQ(scalar(QStringLiteral("select remark from ht_company where rid=1")).toString(),
              QStringLiteral("李四再改"));
    EXPECT_EQ(scalar(QStringLiteral("select hcode from ht_company where rid=1")).toString(), QString());
    // Opened again, the dialog shows the row as it is and the save goes through.
    qvtest::onNextModal([&](QWidget* m) {
        auto* d = static_cast<TQvEditDialog*>(m);
        EXPECT_EQ(field(d, "remark").Value().toString(), QStringLiteral("李四再改"));
        field(d, "hcode").SetValue(QStringLiteral("A1"));
        d->OkButton()->click();
        if (d->isVisible()) d->reject();
    });
    admin->Button(lbUpdate)->click();
    EXPECT_EQ(scalar(QStringLiteral("select hcode from ht_company where rid=1")).toString(),
              QStringLiteral("A1"));

    // 李四 deletes HT002 and HT003; admin's 修改 of the one and 删除 of the
    // other say so, and both rows leave his list.
    pick(*lisi, 2);
    pick(*lisi, 3, true);
    ui->answers = {qv::IdOk};
    lisi->Button(lbDelete)->click();
    ASSERT_EQ(count(QStringLiteral("ht_company")), 1);
    pick(*admin, 2);
    ui->messages.clear();
    {
        qvtest::ClosesAnyModal none([](const QString& t) { ADD_FAILURE() << "opened " << t.toStdString(); });
        admin->Button(lbUpdate)->click();
    }
    EXPECT_EQ(ui->lastText(),
              QStringLiteral("按照主键进行[单位设置(客户/"
                             "供应商)(ht_company)]的记录定位时，未定位到记录，可能记录已被别人删除!"));
    EXPECT_EQ(names(*admin), (QStringList{QStringLiteral("HT001"), QStringLiteral("HT003")}));
    pick(*admin, 2);
    ui->answers = {qv::IdOk};
    admin->Button(lbDelete)->click();
    EXPECT_TRUE(ui->lastText().contains(QStringLiteral("可能被别人删除"))) << ui->lastText().toStdString();
    EXPECT_EQ(names(*admin), QStringList{QStringLiteral("HT001")});

    // Orders: 李四 moves 三 above 二; admin, whose list still shows 二 above
    // 三, moves 二 down: refused, and his list shows 一 三 二 as they are.
    for (const char* n : {"一", "二", "三"})
        add(companyStack(), bag({{"hname", QString::fromUtf8(n)}}));
    lisi->RefreshGrid();
    admin->RefreshGrid();
    pick(*lisi, 4);
    lisi->Button(lbUp)->click();
    EXPECT_EQ(names(*lisi).mid(1),
              (QStringList{QStringLiteral("一"), QStringLiteral("三"), QStringLiteral("二")}));
    pick(*admin, 3);
    ui->messages.clear();
    admin->Button(lbDown)->click();
    EXPECT_EQ(ui->lastText(),
              QStringLiteral("按照主键进行[单位设置(客户/"
                             "供应商)(ht_company)]表的记录更新时，记录已被别人修改，请刷新后再修改!"));
    EXPECT_EQ(names(*admin).mid(1),
              (QStringList{QStringLiteral("一"), QStringLiteral("三"), QStringLiteral("二")}));
    const qv::RecordSetPtr order =
        query(QStringLiteral("select hname from ht_company where rid > 1 order by orderno"));
    QStringList stored;
    for (order->first(); !order->eof(); order->next())
        stored << order->value(0).toString();
    EXPECT_EQ(stored, (QStringList{QStringLiteral("一"), QStringLiteral("三"), QStringLiteral("二")}));
    // On the list as it is now, the move goes through and lasts.
    pick(*admin, 3);
    admin->Button(lbDown)->click();
    EXPECT_EQ(names(*admin).mid(1),
              (QStringList{QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三")}));
    pick(*admin, 3);
    admin->Button(lbDown)->click();
    EXPECT_EQ(names(*admin).mid(1),
              (QStringList{QStringLiteral("一"), QStringLiteral("三"), QStringLiteral("二")}));
    const auto again = open();
    EXPECT_EQ(names(*again).mid(1),
              (QStringList{QStringLiteral("一"), QStringLiteral("三"), QStringLiteral("二")}));
}
