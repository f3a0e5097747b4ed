// The add/edit dialogs of receivables and of receipts on both databases: the
// record-type toggle for every kind of record type, the date default, what an
// add and an edit send, and the receivable lookup of a receipt.
#include "arap_fixture.h"

#include "contract/arap/arap_dialogs.h"
#include "contract/master/ufo_lookup.h"
#include "controls/QvLookUpEdit.h"
#include "controls/QvMemoryCombo.h"
#include "core/ui/services.h"
#include "grid/dbgridqvdata.h"
#include "sysmgmt/refdata/maintenance/lookupfield.h"
#include "sysmgmt/refdata/maintenance/querydialog.h"
#include "sysmgmt/refdata/maintenance/selectdialog.h"
#include "tests/support/modal.h"
#include "tests/support/testenv.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

using namespace artest;

namespace {

QString s(const char* text) {
    return QString::fromUtf8(text);
}

// The text beside a lookup's typed one, as far as the field shows it.
QString shownBeside(TQvCustomDBlookUpEdit* edit) {
    QCoreApplication::processEvents();
    const QLabel* label = edit->AftLabel()->Control();
    if (!label || !label->isVisible() || !edit->rect().contains(label->geometry())) return QString();
    return label->fontMetrics().elidedText(label->text(), Qt::ElideRight, label->contentsRect().width());
}

QString param(const TQvParameters& b, const char* key) {
    const QVariant v = b.GetParam(QString::fromLatin1(key));
    return v.isValid() ? v.toString() : QStringLiteral("<none>");
}

} // namespace

class ArapDialogsTest : public ArapTest {
protected:
    template <class Dialog> std::unique_ptr<Dialog> dialog(const QVariant& fixed = QVariant()) {
        return cttest::ownedDialog<Dialog>(env(), fixed);
    }
    static const qv::FormField& field(TQvEditDialog& d, const char* column) {
        const qv::FormField* f = d.Field(QString::fromLatin1(column));
        EXPECT_NE(f, nullptr) << column;
        return *f;
    }
    static bool enabled(TQvEditDialog& d, const char* column) {
        return field(d, column).Control()->isEnabled();
    }
    static QString value(TQvEditDialog& d, const char* column) {
        const QVariant v = field(d, column).Value();
        return v.isValid() ? v.toString() : QString();
    }
};
QVTEST_ON_BOTH_DATABASES(ArapDialogsTest);

namespace {

// One dialog's two sides: the record type of its income side, and the type
// and amount columns of each side.
struct Sides {
    const char* name;
    std::function<std::unique_ptr<TArapEditDialog>(ArapDialogsTest&)> make;
    const char* income;
    std::vector<const char*> incomeSide;  // type first
    std::vector<const char*> paymentSide; // type first
};

} // namespace

// Each record type empties and locks the other side and frees its own; a
// later change frees the locked side again, still empty.
TEST_P(ArapDialogsTest, RecordTypeTogglesTheSides) {
    const std::vector<Sides> dialogs{
        {"receivable",
         [](ArapDialogsTest&) { return std::unique_ptr<TArapEditDialog>(new Tfrm_ht_pactapar_gaf(nullptr)); },
         "应收帐款",
         {"inctype", "armoney"},
         {"feetype", "apmoney"}},
        {"receipt",
         [](ArapDialogsTest&) {
             return std::unique_ptr<TArapEditDialog>(new Tfrm_ht_pactfeeinc_gaf(nullptr));
         },
         "已收",
         {"inctype", "incmoney", "incvocmoney"},
         {"feetype", "feemoney", "feevocmoney"}},
    };
    struct TypeCase {
        const char* what;
        QString rectype;
        bool incomeSide;
    };
    for (const Sides& sides : dialogs) {
        SCOPED_TRACE(sides.name);
        auto d = sides.make(*this);
        d->SetGlobalParams(env());
        d->CreateHelpers();
        d->InitFields();
        const std::vector<TypeCase> types{
            {"income", s(sides.income), true},
            {"payment", s(sides.income) == s("已收") ? s("已付") : s("应付帐款"), false},
            {"other text", s("其他"), false},
            {"none", QString(), false},
        };
        for (const TypeCase& c : types) {
            SCOPED_TRACE(c.what);
            for (const auto* side : {&sides.incomeSide, &sides.paymentSide})
                for (size_t i = 0; i < side->size(); ++i) {
                    field(*d, (*side)[i]).Control()->setEnabled(true);
                    field(*d, (*side)[i]).SetValue(i == 0 ? QVariant(s("类型")) : QVariant(12.5));
                }
            field(*d, "rectype").PickListControl()->SetText(c.rectype);
            d->ToggleRecordType();
            const auto& kept = c.incomeSide ? sides.incomeSide : sides.paymentSide;
            const auto& locked = c.incomeSide ? sides.paymentSide : sides.incomeSide;
            for (const char* column : kept) {
                EXPECT_TRUE(enabled(*d, column)) << column;
                EXPECT_FALSE(value(*d, column).isEmpty()) << column;
            }
            for (const char* column : locked) {
                EXPECT_FALSE(enabled(*d, column)) << column;
                EXPECT_TRUE(value(*d, column).isEmpty()) << column;
            }
        }
        // From the income type to the payment type: the payment side is free
        // again and stays empty.
        field(*d, "rectype").PickListControl()->SetText(s(sides.income));
        d->ToggleRecordType();
        field(*d, "rectype").SetValue(s("其他"));
        d->prp_rectypeChange(nullptr);
        for (const char* column : sides.paymentSide) {
            EXPECT_TRUE(enabled(*d, column)) << column;
            EXPECT_TRUE(value(*d, column).isEmpty()) << column;
        }
        for (const char* column : sides.incomeSide)
            EXPECT_FALSE(enabled(*d, column)) << column;
    }
}

// The record type's own events run the toggle: typing a type locks the other side.
TEST_P(ArapDialogsTest, TypingARecordTypeToggles) {
    auto d = dialog<Tfrm_ht_pactapar_gaf>();
    TQvMemoryEdit* rectype = field(*d, "rectype").PickListControl();
    auto type = [&](const char* text) {
        rectype->lineEdit()->clear();
        // Chinese arrives committed by the input method.
        QInputMethodEvent e;
        e.setCommitString(s(text));
        QCoreApplication::sendEvent(rectype->lineEdit(), &e);
    };
    type("应收帐款");
    EXPECT_FALSE(enabled(*d, "apmoney"));
    EXPECT_TRUE(enabled(*d, "armoney"));
    type("应付帐款");
    EXPECT_TRUE(enabled(*d, "apmoney"));
    EXPECT_FALSE(enabled(*d, "armoney"));
}

// Opening the record type's list on the empty field, moving through it and
// leaving it with Esc switches nothing: the field stays empty and the sides
// stay as they were. The most used type, offered on entering, is taken back.
TEST_P(ArapDialogsTest, OpeningTheRecordTypeListSwitchesNothing) {
    exec(QStringLiteral("insert into sm_datadic_desc(rid,orderno,datadictype,name) values"
                        "(71,5,'应收应付','应收帐款'),(72,2,'应收应付','应付帐款')"));
    auto d = dialog<Tfrm_ht_pactapar_gaf>();
    d->show();
    QApplication::setActiveWindow(d.get());
    QApplication::processEvents();
    TQvMemoryEdit* rectype = field(*d, "rectype").PickListControl();
    const auto sides = [&] {
        return QStringList{enabled(*d, "feetype") ? s("feetype") : s("-"), enabled(*d, "apmoney") ? s("apmoney") : s("-"),
                           enabled(*d, "inctype") ? s("inctype") : s("-"), enabled(*d, "armoney") ? s("armoney") : s("-")};
    };
    const QStringList before = sides();
    ASSERT_EQ(before, (QStringList{s("feetype"), s("apmoney"), s("-"), s("-")}));
    QStyleOptionComboBox option;
    option.initFrom(rectype);
    option.editable = true;
    const QRect arrow =
        rectype->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, rectype);
    QTest::mouseClick(rectype, Qt::LeftButton, Qt::NoModifier, arrow.center());
    ASSERT_TRUE(rectype->view()->isVisible());
    EXPECT_EQ(sides(), before);
    QTest::keyClick(rectype->view(), Qt::Key_Down);
    EXPECT_EQ(sides(), before);
    QTest::keyClick(rectype->view(), Qt::Key_Escape);
    EXPECT_FALSE(rectype->view()->isVisible());
    EXPECT_EQ(rectype->Text(), QString());
    EXPECT_EQ(sides(), before);
    // Chosen with Enter, the type switches the sides.
    rectype->showPopup();
    rectype->view()->setCurrentIndex(rectype->view()->model()->index(0, 0));
    QTest::keyClick(rectype->view(), Qt::Key_Return);
    EXPECT_EQ(rectype->Text(), s("应收帐款"));
    EXPECT_EQ(sides(), (QStringList{s("-"), s("-"), s("inctype"), s("armoney")}));
}

// An empty date is offered as the receivable's due date ten years on (29
// February to 28 February), and as today for what was received or paid; a
// date set stays.
TEST_P(ArapDialogsTest, EmptyDateDefaults) {
    qv::ScopedScriptedServices ui;
    ui->clock = QDateTime(QDate(2024, 2, 29), QTime(9, 0));
    auto apar = dialog<Tfrm_ht_pactapar_gaf>();
    auto feeinc = dialog<Tfrm_ht_pactfeeinc_gaf>();
    const std::pair<TArapEditDialog*, QString> cases[] = {{apar.get(), s("2034-02-28")},
                                                          {feeinc.get(), s("2024-02-29")}};
    for (const auto& [d, offered] : cases) {
        d->DefaultEmptyDate();
        EXPECT_EQ(value(*d, "tdate"), offered);
        field(*d, "tdate").SetValue(s("2025-01-02"));
        d->DefaultEmptyDate();
        EXPECT_EQ(value(*d, "tdate"), s("2025-01-02"));
    }
}

// An add sends the fields holding a value and today's lastdate; an edit sends
// every field (a cleared one empty) and no lastdate. A receipt added without
// a receivable settles "0"; one edited without keeps it empty. The add's bag
// is what the table's insert takes.
TEST_P(ArapDialogsTest, InsertAndUpdateBags) {
    qv::ScopedScriptedServices ui;
    ui->clock = QDateTime(QDate(2024, 5, 6), QTime(9, 0));
    auto apar = dialog<Tfrm_ht_pactapar_gaf>();
    field(*apar, "vocno").SetValue(pact);
    field(*apar, "rectype").SetValue(s("应收帐款"));
    field(*apar, "armoney").SetValue(100.5);
    field(*apar, "hname").SetValue(s("首付款"));
    TQvParameters b;
    apar->InsertBag(b);
    EXPECT_EQ(param(b, "vocno"), QString::number(pact));
    EXPECT_EQ(param(b, "hname"), s("首付款"));
    EXPECT_EQ(param(b, "lastdate"), s("2024-05-06"));
    EXPECT_EQ(param(b, "remark"), s("<none>"));
    const int rid = add(ht_pactapar_insert, b.GetData());
    EXPECT_EQ(scalar(QStringLiteral("select hname from ht_pactapar where rid=%1").arg(rid)).toString(),
              s("首付款"));

    field(*apar, "hname").Reset();
    apar->UpdateBag(b);
    EXPECT_EQ(param(b, "hname"), QString());
    EXPECT_EQ(param(b, "custom6"), QString());
    EXPECT_EQ(param(b, "lastdate"), s("<none>"));
    EXPECT_EQ(param(b, "vocno"), QString::number(pact));

    auto feeinc = dialog<Tfrm_ht_pactfeeinc_gaf>();
    field(*feeinc, "vocno").SetValue(pact);
    field(*feeinc, "rectype").SetValue(s("已收"));
    feeinc->InsertBag(b);
    EXPECT_EQ(param(b, "relapar"), s("0"));
    EXPECT_EQ(param(b, "lastdate"), s("2024-05-06"));
    const int receipt = add(ht_pactfeeinc_insert, b.GetData());
    EXPECT_EQ(scalar(QStringLiteral("select relapar from ht_pactfeeinc where rid=%1").arg(receipt)).toInt(),
              0);
    feeinc->UpdateBag(b);
    EXPECT_EQ(param(b, "relapar"), QString());
    field(*feeinc, "relapar").SetValue(rid);
    feeinc->InsertBag(b);
    EXPECT_EQ(param(b, "relapar"), QString::number(rid));
}

// A receipt settles a receivable of its own contract: the search keeps to
// the contract's rows (a text only another contract's row holds finds
// nothing there), the picker lists the contract's rows alone with its first
// one current, and the field names the row it linked by type, amount and due
// date, whole, in the program's font, also for the largest amount.
TEST_P(ArapDialogsTest, ReceivableLookupKeepsToTheContract) {
    const auto apar = [&](int vocno, const char* type, const char* money, const char* due, const char* vocnum) {
        return add(ht_pactapar_insert,
                   bag({{QStringLiteral("vocno"), vocno},
                        {QStringLiteral("rectype"), s("应收帐款")},
                        {QStringLiteral("inctype"), s(type)},
                        {QStringLiteral("armoney"), QVariant::fromValue(*qv::Currency::fromString(s(money)))},
                        {QStringLiteral("tdate"), s(due)},
                        {QStringLiteral("vocnum"), s(vocnum)}}));
    };
    const int own = apar(other, "设备款", "1234.5", "2027-06-30", "FP-001");
    const int second = apar(other, "安装款", "999999999999.99", "2028-01-01", "FP-002");
    apar(pact, "尾款", "5", "2026-01-01", "FP-777");
    const QFont font = QApplication::font();
    QApplication::setFont(QFont(s("Noto Sans CJK SC"), 9));
    const auto restoreFont = qScopeGuard([&] { QApplication::setFont(font); });
    auto d = dialog<Tfrm_ht_pactfeeinc_gaf>();
    d->SetGlobalParams(bag({{"DBconnStr", connStr()}, {"SvrPath", qvtest::sourceProgramFolder()},
                            {"ClientPath", qvtest::sourceProgramFolder()}}));
    field(*d, "vocno").SetValue(other);
    auto* edit = qobject_cast<TQvCustomDBlookUpEdit*>(field(*d, "relapar").Control());
    d->show();
    const auto shown = [edit] { return shownBeside(edit); };
    qv::LookupField* lookup = qv::LookupField::Of(edit);
    ASSERT_NE(lookup, nullptr);
    const cttest::ScopedSelection real(QStringLiteral("ht_pactapar_sel"), ht_pactapar_sel);

    // A text only the first contract's row holds: the picker opens on this
    // contract's rows, its first one current; 确认 takes the one chosen.
    QList<int> listed;
    int current = 0;
    qvtest::onNextModal([&](QWidget* m) {
        auto* picker = qobject_cast<TQvSelectDialog*>(m);
        ASSERT_NE(picker, nullptr);
        const qv::RecordSetPtr rows = picker->Grid()->GetRecordset();
        for (rows->first(); !rows->eof(); rows->next()) listed << rows->value(QStringLiteral("ht_pactapar_rid")).toInt();
        current = picker->SelectedRid;
        picker->Grid()->GotoRecord(2);
        picker->OkButton()->click();
    });
    lookup->OnCallByEnter(s("FP"));
    EXPECT_EQ(listed, (QList<int>{own, second}));
    EXPECT_EQ(current, own);
    EXPECT_EQ(edit->GetKeyValue().toInt(), second);
    EXPECT_EQ(edit->AftLabel()->Text(), s("安装款 999,999,999,999.99 2028-01-01"));
    EXPECT_EQ(shown(), s("安装款 999,999,999,999.99 2028-01-01"));

    // One row of the contract matches: linked at once, without the picker.
    qvtest::ClosesAnyModal none([](const QString& title) { ADD_FAILURE() << title.toStdString(); });
    lookup->OnCallByEnter(s("001"));
    EXPECT_EQ(edit->GetKeyValue().toInt(), own);
    EXPECT_EQ(edit->AftLabel()->Text(), s("设备款 1,234.50 2027-06-30"));
    EXPECT_EQ(shown(), s("设备款 1,234.50 2027-06-30"));
}

// The receipts' combined query shows the receivable chosen for 关联应收应付
// whole too: its type, its amount and its due date.
TEST_P(ArapDialogsTest, TheQueryShowsTheLinkedReceivableWhole) {
    const int rid = add(ht_pactapar_insert,
                        bag({{QStringLiteral("vocno"), other},
                             {QStringLiteral("rectype"), s("应收帐款")},
                             {QStringLiteral("inctype"), s("安装款")},
                             {QStringLiteral("armoney"), QVariant::fromValue(*qv::Currency::fromString(s("999999999999.99")))},
                             {QStringLiteral("tdate"), s("2028-01-01")},
                             {QStringLiteral("vocnum"), s("FP-002")}}));
    const QFont font = QApplication::font();
    QApplication::setFont(QFont(s("Noto Sans CJK SC"), 9));
    const auto restoreFont = qScopeGuard([&] { QApplication::setFont(font); });
    QString label, whole;
    qvtest::onNextModal([&](QWidget* m) {
        auto* d = qobject_cast<TQvQueryDialog*>(m);
        ASSERT_NE(d, nullptr);
        auto* edit = d->findChild<TQvCustomDBlookUpEdit*>(QStringLiteral("lkp_relapar"));
        ASSERT_NE(edit, nullptr);
        edit->SetKeyValue(rid);
        label = edit->AftLabel()->Text();
        whole = shownBeside(edit);
        d->CancelButton()->click();
    });
    QVariant result;
    EXPECT_EQ(ht_pactfeeinc_gbf(env(), s("请输入组合查询字段"), QVariant(), result), 2);
    EXPECT_EQ(label, s("安装款 999,999,999,999.99 2028-01-01"));
    EXPECT_EQ(whole, label);
}

// Enter on a typed text opens the picker; once a row is chosen the next field
// has the focus, and the lookup field is painted as a field without it again.
TEST_P(ArapDialogsTest, AfterThePickerOnlyTheNextFieldLooksFocused) {
    for (const char* vocnum : {"FP-001", "FP-002"})
        add(ht_pactapar_insert, bag({{QStringLiteral("vocno"), other},
                                     {QStringLiteral("rectype"), s("应收帐款")},
                                     {QStringLiteral("inctype"), s("设备款")},
                                     {QStringLiteral("tdate"), s("2027-06-30")},
                                     {QStringLiteral("vocnum"), s(vocnum)}}));
    const cttest::ScopedSelection real(QStringLiteral("ht_pactapar_sel"), ht_pactapar_sel);
    auto d = dialog<Tfrm_ht_pactfeeinc_gaf>();
    d->SetGlobalParams(bag({{"DBconnStr", connStr()}, {"SvrPath", qvtest::sourceProgramFolder()},
                            {"ClientPath", qvtest::sourceProgramFolder()}}));
    field(*d, "vocno").SetValue(other);
    auto* edit = qobject_cast<TQvCustomDBlookUpEdit*>(field(*d, "relapar").Control());
    QWidget* next = field(*d, "hname").Control();
    d->show();
    QApplication::setActiveWindow(d.get());
    edit->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    const QColor unfocused = next->palette().color(QPalette::Base);
    ASSERT_EQ(edit->Color(), edit->EditFocusColor());
    qvtest::onNextModal([](QWidget* m) {
        auto* picker = qobject_cast<TQvSelectDialog*>(m);
        ASSERT_NE(picker, nullptr);
        picker->OkButton()->click();
    });
    QTest::keyClicks(edit, QStringLiteral("FP"));
    QTest::keyClick(edit, Qt::Key_Return);
    QApplication::setActiveWindow(d.get());
    QCoreApplication::processEvents();
    EXPECT_TRUE(edit->GetKeyValue().isValid());
    EXPECT_EQ(QApplication::focusWidget(), next);
    EXPECT_EQ(edit->Color(), unfocused);
}
