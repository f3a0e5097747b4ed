// The receivable and receipt windows on both databases, opened for a contract
// without rows: the add dialog opens at once with the contract preset; an add
// stores the dialog's values with lastdate and the date default; afterwards
// the receivable dialog keeps its values and the receipt dialog is emptied.
#include "arap_fixture.h"

#include "contract/arap/arap_dialogs.h"
#include "contract/arap/arap_windows.h"
#include "contract/master/ufo_lookup.h"
#include "contract/pact/pact_window.h"
#include "controls/QvLookUpEdit.h"
#include "core/services.h"
#include "grid/dbgridqv.h"
#include "tests/contract/pact/pact_widgets.h"
#include "tests/support/modal.h"
#include "tests/support/testenv.h"

#include "controls/QvMemoryCombo.h"

#include <QDialog>
#include <QPushButton>
#include <memory>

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
        auto w = std::make_unique<Window>();
        w->SetGlobalParamstr(windowEnv());
        w->SetNavParamstr(bag({{"JobCode", jobCode}}));
        w->Init();
        w->show();
        w->AfterShow();
        return w;
    }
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
        EXPECT_EQ(d->Field(QStringLiteral("tdate"))->Value().toString(), ptest::s("2034-03-01"));
        d->Field(QStringLiteral("rectype"))->PickListControl()->SetText(ptest::s("已收"));
        d->ToggleRecordType();
        d->Field(QStringLiteral("incmoney"))->SetValue(50);
        d->OkButton()->click();
        EXPECT_EQ(count(QStringLiteral("ht_pactfeeinc")), 1);
        EXPECT_FALSE(d->Field(QStringLiteral("incmoney"))->Value().isValid());
        EXPECT_EQ(d->Field(QStringLiteral("tdate"))->Value().toString(), ptest::s("2034-03-01"));
        d->CancelButton()->click();
    });
    const auto w = open<Tfrm_ht_pactfeeinc_mtn>(QString::number(pact));
    ASSERT_TRUE(seen);
    const int rid = scalar(QStringLiteral("select max(rid) from ht_pactfeeinc")).toInt();
    EXPECT_EQ(cell(QStringLiteral("ht_pactfeeinc"), "relapar", rid).toInt(), 0);
    EXPECT_EQ(cell(QStringLiteral("ht_pactfeeinc"), "rectype", rid).toString(), ptest::s("已收"));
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
