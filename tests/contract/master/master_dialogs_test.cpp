// The add/edit and combined-query dialogs of the master tables on both
// databases: fields found by name in their forms' order, pick lists from the
// dictionary, fixed values locked, values moved between fields, bags and grid
// rows, the required checks, and the query dialogs' results.
#include "master_fixture.h"

#include "contract/master/master_dialogs.h"
#include "controls/QvMemoryCombo.h"
#include "controls/QvPublishedEdits.h"
#include "core/ui/services.h"
#include "tests/support/modal.h"

#include <QPushButton>
#include <QTest>
#include <functional>
#include <memory>

using namespace mtest;

class MasterDialogsTest : public MasterTest {
protected:
    // Teaches the dictionary values through the counterparty insert: 客户
    // twice, 供应商 once, so 客户 is the most used.
    void learnCompanyTypes() {
        add(companyStack(), bag({{"hname", QStringLiteral("甲")}, {"comptype", QStringLiteral("客户")}}));
        add(companyStack(), bag({{"hname", QStringLiteral("乙")}, {"comptype", QStringLiteral("供应商")}}));
        add(companyStack(), bag({{"hname", QStringLiteral("丙")}, {"comptype", QStringLiteral("客户")}}));
    }

    template <class Dialog> std::unique_ptr<Dialog> editDialog(const QVariant& fixed = QVariant()) {
        return cttest::ownedDialog<Dialog>(env(), fixed);
    }

    static QStringList columnsOf(const QList<qv::FormField>& fields) {
        QStringList out;
        for (const qv::FormField& f : fields)
            out << f.Prefix() + QLatin1Char('_') + f.Column();
        return out;
    }
};
QVTEST_ON_BOTH_DATABASES(MasterDialogsTest);

namespace {

struct EditForm {
    const char* name;
    std::function<std::unique_ptr<TQvEditDialog>()> make;
    QStringList fields;
    QString required; // the one field that must not stay empty
    int height;
};

QStringList split(const char* s) {
    return QString::fromUtf8(s).split(QLatin1Char(' '));
}

} // namespace

// Each dialog finds its fields by name in column order, which is also the tab
// order ending in 确认 and 退出; exactly one field is required.
TEST_P(MasterDialogsTest, EditFormsCarryTheirColumnsInOrder) {
    const std::vector<EditForm> forms{
        {"company", [] { return std::make_unique<Tfrm_ht_company_gaf>(nullptr); },
         split("edt_hname edt_hcode prp_firstpy prp_comptype prp_hkind prp_harea prp_htrade edt_addr edt_pstlcd "
               "edt_relman edt_tel edt_fax edt_email edt_http edt_bank edt_accounts edt_taxno prp_setmode "
               "prp_setmoney flt_credit prp_hstate edt_remark"),
         QStringLiteral("hname"), 422},
        {"person", [] { return std::make_unique<Tfrm_ht_person_gaf>(nullptr); },
         split("edt_hname prp_hsex prp_hkind prp_dept prp_duty edt_offtel edt_pritel edt_mobile edt_email edt_MSN "
               "edt_homeaddr edt_remark edt_custom1 edt_custom2 edt_custom3 edt_custom4"),
         QStringLiteral("hname"), 326},
        {"product", [] { return std::make_unique<Tfrm_ht_product_gaf>(nullptr); },
         split("edt_hcode edt_hname edt_hspec edt_htype prp_firstpy prp_hkind prp_uom flt_minqty flt_maxqty "
               "prp_warehouse edt_warepos edt_remark edt_custom1 edt_custom2 edt_custom3 edt_custom4"),
         QStringLiteral("hcode"), 326},
    };
    for (const EditForm& form : forms) {
        SCOPED_TRACE(form.name);
        const std::unique_ptr<TQvEditDialog> d = form.make();
        EXPECT_EQ(columnsOf(d->Fields()), form.fields);
        EXPECT_EQ(d->size(), QSize(480, form.height));
        QList<QWidget*> expected;
        for (const qv::FormField& f : d->Fields())
            expected << f.Control();
        expected << d->OkButton() << d->CancelButton();
        QList<QWidget*> chain;
        for (QWidget* w = expected.first(); chain.size() < expected.size(); w = w->nextInFocusChain())
            if (expected.contains(w)) chain << w;
        EXPECT_EQ(chain, expected);
        for (const qv::FormField& f : d->Fields())
            EXPECT_EQ(f.MayStayEmpty(), f.Column() != form.required) << f.Column().toStdString();
    }
}

// Pick lists hold the category's values most used first and accept new
// values; a fixed column (named in any letter case) shows its value locked,
// its list still filled; every other field stays free.
TEST_P(MasterDialogsTest, PickListsAndFixedValues) {
    learnCompanyTypes();
    const auto d = editDialog<Tfrm_ht_company_gaf>(bag({{"ComPtype", QStringLiteral("客户")}}));
    const qv::FormField* type = d->Field(QStringLiteral("comptype"));
    TQvMemoryEdit* pick = type->PickListControl();
    EXPECT_EQ(pick->Items()->ToStringList(), (QStringList{QStringLiteral("客户"), QStringLiteral("供应商")}));
    EXPECT_TRUE(pick->CanNew());
    EXPECT_EQ(pick->Text(), QStringLiteral("客户"));
    EXPECT_FALSE(pick->isEnabled());
    EXPECT_TRUE(d->IsFixed(QStringLiteral("comptype")));
    for (const qv::FormField& f : d->Fields())
        if (f.Column() != QLatin1String("comptype")) {
            EXPECT_TRUE(f.Control()->isEnabled()) << f.Column().toStdString();
        }
    // A category nobody used yet: an empty list that takes typed values.
    EXPECT_EQ(d->Field(QStringLiteral("harea"))->PickListControl()->Items()->Count(), 0);
    EXPECT_TRUE(d->Field(QStringLiteral("harea"))->PickListControl()->CanNew());
}

// Fields to bag (insert: empty fields absent; update: empty text), grid row
// to fields ("<table>_" + column) with fixed fields left alone, and the reset
// when no data row is current.
TEST_P(MasterDialogsTest, ValuesMoveByColumnName) {
    const auto d = editDialog<Tfrm_ht_person_gaf>(bag({{"dept", QStringLiteral("销售部")}}));
    d->Field(QStringLiteral("hname"))->SetValue(QStringLiteral("张三"));
    d->Field(QStringLiteral("MSN"))->SetValue(QStringLiteral("zs@msn"));
    d->Field(QStringLiteral("hsex"))->SetValue(QStringLiteral(" 男 "));
    TQvParameters b;
    d->FieldsToBag(b, false);
    EXPECT_EQ(b.Count(), 4);
    EXPECT_EQ(b.GetParam(QStringLiteral("msn")), QVariant(QStringLiteral("zs@msn")));
    EXPECT_EQ(b.GetParam(QStringLiteral("hsex")), QVariant(QStringLiteral(" 男 ")));
    EXPECT_EQ(b.GetParam(QStringLiteral("dept")), QVariant(QStringLiteral("销售部")));
    EXPECT_FALSE(b.GetParam(QStringLiteral("remark")).isValid());
    d->FieldsToBag(b, true);
    EXPECT_EQ(b.Count(), 16);
    EXPECT_EQ(b.GetParam(QStringLiteral("remark")), QVariant(QString()));
    EXPECT_EQ(b.ParamNames(0), QStringLiteral("hname"));

    QStringList asked;
    d->RowToFields([&](const QString& name) -> QVariant {
        asked << name;
        return name == QLatin1String("ht_person_remark") ? QVariant(QStringLiteral("备")) : QVariant();
    });
    EXPECT_EQ(asked.size(), 15);
    EXPECT_FALSE(asked.contains(QStringLiteral("ht_person_dept")));
    EXPECT_TRUE(asked.contains(QStringLiteral("ht_person_MSN")));
    d->FieldsToBag(b, false);
    EXPECT_EQ(b.Count(), 2); // remark from the row, dept fixed
    EXPECT_EQ(b.GetParam(QStringLiteral("remark")), QVariant(QStringLiteral("备")));
    d->RowToFields({});
    d->FieldsToBag(b, false);
    EXPECT_EQ(b.Count(), 1);
    EXPECT_EQ(b.GetParam(QStringLiteral("dept")), QVariant(QStringLiteral("销售部")));
}

// The required check stops at the first empty required field with the box
// "提示"; the product needs its code, not its name.
TEST_P(MasterDialogsTest, RequiredFields) {
    qv::ScopedScriptedServices ui;
    const auto company = editDialog<Tfrm_ht_company_gaf>();
    company->show();
    EXPECT_FALSE(company->ChkEditNotNull());
    ASSERT_EQ(ui->messages.size(), 1);
    EXPECT_EQ(ui->messages.last().caption, QStringLiteral("提示"));
    EXPECT_EQ(ui->messages.last().text, QStringLiteral("名称：不允许为空！"));
    company->Field(QStringLiteral("hname"))->SetValue(QStringLiteral("甲"));
    EXPECT_TRUE(company->ChkEditNotNull());

    const auto product = editDialog<Tfrm_ht_product_gaf>();
    product->show();
    EXPECT_FALSE(product->ChkEditNotNull());
    EXPECT_EQ(ui->lastText(), QStringLiteral("编码：不允许为空！"));
    product->Field(QStringLiteral("hcode"))->SetValue(QStringLiteral("P1"));
    EXPECT_TRUE(product->ChkEditNotNull());
    EXPECT_EQ(ui->messages.size(), 2);
}

// Entering an empty pick list offers the most used value; one with a text
// keeps it. Showing runs the owner's show callback, 确认 its OK callback and
// nothing else, 退出 closes; the first free field takes the focus.
TEST_P(MasterDialogsTest, CallbacksAndDictionaryDefault) {
    learnCompanyTypes();
    const auto d = editDialog<Tfrm_ht_company_gaf>(bag({{"hname", QStringLiteral("固定")}}));
    int shown = 0, oked = 0;
    d->OnShowCallback = [&](QObject* sender) {
        ++shown;
        EXPECT_EQ(sender, d.get());
        d->SetFocusToFirstEdit();
    };
    d->OnOkCallback = [&](QObject* sender) {
        ++oked;
        EXPECT_EQ(sender, d->OkButton());
    };
    d->show();
    QApplication::setActiveWindow(d.get());
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(QApplication::focusWidget(), d->Field(QStringLiteral("hcode"))->Control());

    TQvMemoryEdit* type = d->Field(QStringLiteral("comptype"))->PickListControl();
    type->setFocus();
    EXPECT_EQ(type->Text(), QStringLiteral("客户"));
    TQvMemoryEdit* kind = d->Field(QStringLiteral("hkind"))->PickListControl();
    kind->setFocus();
    EXPECT_EQ(kind->Text(), QString()); // nothing learned in that category
    type->set_Value(QStringLiteral("供应商"));
    d->Field(QStringLiteral("hcode"))->Control()->setFocus();
    type->setFocus();
    EXPECT_EQ(type->Text(), QStringLiteral("供应商"));

    QTest::mouseClick(d->OkButton(), Qt::LeftButton);
    EXPECT_EQ(oked, 1);
    EXPECT_TRUE(d->isVisible());
    QTest::mouseClick(d->CancelButton(), Qt::LeftButton);
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(d->result(), QDialog::Rejected);
    // Enter in a field moves on; Enter on the focused 确认 presses it; Esc leaves.
    d->show();
    QWidget* code = d->Field(QStringLiteral("hcode"))->Control();
    code->setFocus();
    QTest::keyClick(code, Qt::Key_Return);
    EXPECT_EQ(oked, 1);
    d->OkButton()->setFocus();
    QTest::keyClick(d->OkButton(), Qt::Key_Return);
    EXPECT_EQ(oked, 2);
    QTest::keyClick(code, Qt::Key_Escape);
    EXPECT_FALSE(d->isVisible());
}

// The combined query: OK with nothing typed gives 1 and an empty bag; a fixed
// column comes back although locked; names that are no column are dropped;
// edt_MSN answers as "msn"; a blank pick list gives nothing, " A " stays untrimmed.
TEST_P(MasterDialogsTest, QueryDialogResults) {
    learnCompanyTypes();
    const QVariant caption(QStringLiteral("请输入组合查询字段"));
    QVariant result = QStringLiteral("");
    qvtest::onNextModal([](QWidget* w) {
        auto* d = qobject_cast<TQvQueryDialog*>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("请输入组合查询字段"));
        EXPECT_EQ(d->focusWidget(), d->OkButton());
        QTest::mouseClick(d->OkButton(), Qt::LeftButton);
    });
    EXPECT_EQ(ht_company_gbf(env(), caption, bag({}), result), 1);
    TQvParameters answer;
    answer.SetData(result);
    EXPECT_EQ(answer.Count(), 0);

    qvtest::onNextModal([](QWidget* w) {
        auto* d = static_cast<TQvQueryDialog*>(w);
        const QList<qv::FormField>& f = d->Fields();
        const qv::FormField& type = f.at(qv::indexOfField(f, QStringLiteral("comptype")));
        EXPECT_FALSE(type.Control()->isEnabled());
        EXPECT_EQ(type.PickListControl()->Items()->Count(), 2);
        for (const qv::FormField& x : f)
            EXPECT_TRUE(x.MayStayEmpty());
        f.at(qv::indexOfField(f, QStringLiteral("hname"))).SetValue(QStringLiteral("甲'乙"));
        f.at(qv::indexOfField(f, QStringLiteral("harea"))).SetValue(QStringLiteral(" A "));
        f.at(qv::indexOfField(f, QStringLiteral("htrade"))).SetValue(QStringLiteral("   "));
        d->btn_okClick();
    });
    result = QStringLiteral("");
    EXPECT_EQ(ht_company_gbf(env(), caption,
                             bag({{"comptype", QStringLiteral("客户")}, {"Pgmcaption", QStringLiteral("x")},
                                  {"JobCode", QStringLiteral("")}}),
                             result),
              1);
    answer.SetData(result);
    EXPECT_EQ(answer.Count(), 3);
    EXPECT_EQ(answer.ParamNames(0), QStringLiteral("hname"));
    EXPECT_EQ(answer.GetParam(QStringLiteral("hname")), QVariant(QStringLiteral("甲'乙")));
    EXPECT_EQ(answer.GetParam(QStringLiteral("comptype")), QVariant(QStringLiteral("客户")));
    EXPECT_EQ(answer.GetParam(QStringLiteral("harea")), QVariant(QStringLiteral(" A ")));

    qvtest::onNextModal([](QWidget* w) {
        auto* d = static_cast<TQvQueryDialog*>(w);
        const QList<qv::FormField>& f = d->Fields();
        f.at(qv::indexOfField(f, QStringLiteral("msn"))).SetValue(QStringLiteral("x"));
        d->btn_okClick();
    });
    EXPECT_EQ(ht_person_gbf(env(), caption, QVariant(), result), 1);
    answer.SetData(result);
    EXPECT_EQ(answer.Count(), 1);
    EXPECT_EQ(answer.GetParam(QStringLiteral("msn")), QVariant(QStringLiteral("x")));
    EXPECT_EQ(answer.ParamNames(0), QStringLiteral("msn"));
}

// Esc and Enter in a field leave the dialog open; 取消 gives 2 and leaves the
// caller's Result as it was; 确认 from inside a field takes the field's
// text; Enter on the focused 确认 presses it.
TEST_P(MasterDialogsTest, QueryDialogKeysAndCancel) {
    const QVariant caption(QStringLiteral("请输入组合查询字段"));
    QVariant result = QStringLiteral("原样");
    qvtest::onNextModal([](QWidget* w) {
        auto* d = static_cast<TQvQueryDialog*>(w);
        QWidget* code = d->Fields().first().Control();
        code->setFocus();
        QTest::keyClick(code, Qt::Key_Escape);
        EXPECT_TRUE(d->isVisible()) << "esc in field";
        QTest::keyClick(code, Qt::Key_Return);
        EXPECT_TRUE(d->isVisible()) << "enter in field";
        QTest::keyClick(d, Qt::Key_Escape);
        EXPECT_TRUE(d->isVisible());
        QTest::mouseClick(d->CancelButton(), Qt::LeftButton);
    });
    EXPECT_EQ(ht_product_gbf(env(), caption, QVariant(), result), 2);
    EXPECT_EQ(result, QVariant(QStringLiteral("原样")));

    qvtest::onNextModal([](QWidget* w) {
        auto* d = static_cast<TQvQueryDialog*>(w);
        QWidget* code = d->Fields().first().Control();
        code->setFocus();
        QTest::keyClicks(code, QStringLiteral("P1"));
        EXPECT_EQ(d->OkButton()->text(), QStringLiteral("&Y确认"));
        d->OkButton()->click(); // what Alt+Y does, with the focus still in the field
        EXPECT_EQ(d->focusWidget(), d->OkButton());
    });
    EXPECT_EQ(ht_product_gbf(env(), caption, QVariant(), result), 1);
    TQvParameters answer;
    answer.SetData(result);
    EXPECT_EQ(answer.GetParam(QStringLiteral("hcode")), QVariant(QStringLiteral("P1")));

    qvtest::onNextModal([](QWidget* w) {
        auto* d = static_cast<TQvQueryDialog*>(w);
        EXPECT_EQ(d->focusWidget(), d->OkButton());
        QTest::keyClick(d->OkButton(), Qt::Key_Return);
        if (d->isVisible()) {
            ADD_FAILURE() << "Enter on the focused OK button";
            d->reject();
        }
    });
    EXPECT_EQ(ht_product_gbf(env(), caption, QVariant(), result), 1);
}
