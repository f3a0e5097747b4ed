// The contact book window on both databases with two operators: each lists
// only his own contacts, also after a combined query and an import; add, edit
// and import make him the owner whatever the file says; the dialogs' required
// name, duplicate refusal, glossary fields and the query dialog.
#include "office_fixture.h"

#include "controls/QvGlossaryEdit.h"
#include "controls/QvPublishedEdits.h"
#include "core/records/recordset.h"
#include "core/ui/services.h"
#include "grid/dbgridqvdata.h"
#include "sysmgmt/office/office_dialogs.h"
#include "sysmgmt/office/sm_partaker.h"
#include "sysmgmt/office/sm_partaker_mtn_frm.h"
#include "tests/support/modal.h"
#include "tests/support/testenv.h"

#include <QPushButton>
#include <QTest>

using namespace oftest;

class PartakerWindowTest : public OfficeTest {
protected:
    void TearDown() override {
        office::SetGlossaryMaintainer({});
        OfficeTest::TearDown();
    }
    QVariant windowEnv(int opr) {
        TQvParameters b;
        b.SetData(env(opr));
        b.SetParam(QStringLiteral("SvrPath"), qvtest::sourceProgramFolder());
        return b.GetData();
    }
    void contact(const QString& name, int creator, const QString& birthday = QString()) {
        Out o;
        ASSERT_EQ(sm_partaker_insert(env(), bag({{QStringLiteral("name"), name}, {QStringLiteral("birthday"), birthday},
                                                 {QStringLiteral("creator"), creator}}),
                                     o.code, o.msg, o.result),
                  1)
            << o.msg.toStdString();
    }
    std::unique_ptr<Tfrm_sm_partaker_mtn> open(int opr) {
        auto w = std::make_unique<Tfrm_sm_partaker_mtn>();
        w->SetGlobalParamstr(windowEnv(opr));
        w->SetNavParamstr(bag({{QStringLiteral("JobCode"), QStringLiteral("")}}));
        w->Init();
        w->show();
        return w;
    }
    static QStringList names(TQvListWindow& w) {
        QStringList out;
        qv::RecordSet* rs = w.Grid()->DataSet();
        if (!rs) return out;
        for (rs->first(); !rs->eof(); rs->next())
            out << rs->value(QStringLiteral("sm_partaker_name")).toString();
        return out;
    }
    QStringList owners() {
        return selectColumn(QStringLiteral("select creator from sm_partaker order by rid"), QStringLiteral("creator"));
    }
    static const qv::FormField& field(TQvEditDialog* d, const char* column) {
        return *d->Field(QString::fromLatin1(column));
    }
    qv::ScopedScriptedServices ui;
};
QVTEST_ON_BOTH_DATABASES(PartakerWindowTest);

// Each operator lists his own; an add makes him the owner and keeps the
// dialog open and empty; the same name and birthday again is refused with
// the dialog kept; an edit saved by him makes the contact his.
TEST_P(PartakerWindowTest, EachOperatorKeepsHisOwnContacts) {
    contact(QStringLiteral("甲"), zhang);
    contact(QStringLiteral("乙"), li);
    contact(QStringLiteral("丙"), zhang);
    auto w = open(zhang);
    EXPECT_EQ(names(*w), (QStringList{QStringLiteral("甲"), QStringLiteral("丙")}));
    EXPECT_EQ(names(*open(li)), QStringList{QStringLiteral("乙")});

    qvtest::onNextModal([&](QWidget* m) {
        auto* d = qobject_cast<TQvEditDialog*>(m);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("增加"));
        EXPECT_EQ(static_cast<TQvDateTimeEdit*>(field(d, "birthday").Control())->Kind(), QvCtrl::dtkDate);
        d->OkButton()->click();
        EXPECT_EQ(ui->lastText(), QStringLiteral("名称：不允许为空！"));
        field(d, "name").SetValue(QStringLiteral("丁"));
        field(d, "birthday").SetValue(QStringLiteral("1980-01-02"));
        d->OkButton()->click();
        EXPECT_TRUE(d->isVisible());
        EXPECT_FALSE(field(d, "name").Value().isValid()) << "empty for the next contact";
        field(d, "name").SetValue(QStringLiteral("丁"));
        field(d, "birthday").SetValue(QStringLiteral("1980-01-02"));
        const int shownBefore = int(ui->messages.size());
        d->OkButton()->click();
        EXPECT_GT(ui->messages.size(), shownBefore);
        EXPECT_TRUE(ui->lastText().contains(QStringLiteral("唯一关键字重复"))) << ui->lastText().toStdString();
        EXPECT_EQ(field(d, "name").Value(), QVariant(QStringLiteral("丁"))) << "the typed values stay";
        d->CancelButton()->click();
    });
    w->Button(lbInsert)->click();
    EXPECT_EQ(owners(), (QStringList{QString::number(zhang), QString::number(li), QString::number(zhang),
                                     QString::number(zhang)}));

    // A listed contact that went to li meanwhile: zhang's edit makes it his again.
    exec(QStringLiteral("update sm_partaker set creator=%1 where rid=1").arg(li));
    w->Grid()->GotoRecord(1);
    w->Grid()->SetViewEmpty(false);
    qvtest::onNextModal([&](QWidget* m) {
        auto* d = static_cast<TQvEditDialog*>(m);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("修改"));
        field(d, "tel").SetValue(QStringLiteral("123"));
        d->OkButton()->click();
    });
    w->Button(lbUpdate)->click();
    EXPECT_EQ(scalar(QStringLiteral("select tel from sm_partaker where rid=1")).toString(), QStringLiteral("123"));
    EXPECT_EQ(scalar(QStringLiteral("select creator from sm_partaker where rid=1")).toInt(), zhang);
}

// The combined query and an import keep the owner condition; an imported row
// belongs to the importing operator whatever its creator column says; the
// import asks also for an empty list.
TEST_P(PartakerWindowTest, QueryAndImportKeepToTheOwner) {
    contact(QStringLiteral("甲"), zhang);
    contact(QStringLiteral("甲"), li);
    auto w = open(zhang);
    qvtest::onNextModal([&](QWidget* m) {
        auto* d = qobject_cast<TQvQueryDialog*>(m);
        ASSERT_NE(d, nullptr);
        QStringList columns;
        for (const qv::FormField& f : d->Fields())
            columns << f.Column();
        EXPECT_FALSE(columns.contains(QStringLiteral("name")));
        EXPECT_EQ(columns.first(), QStringLiteral("code"));
        EXPECT_EQ(columns.size(), 15);
        for (auto* g : d->findChildren<TQvGlossaryEdit*>())
            EXPECT_FALSE(g->NewButtonVisible()) << g->objectName().toStdString();
        QTest::keyClick(d, Qt::Key_Escape);
    });
    w->Button(lbQuery)->click();
    EXPECT_EQ(names(*w), QStringList{QStringLiteral("甲")});
    qvtest::onNextModal([&](QWidget* m) { static_cast<TQvQueryDialog*>(m)->OkButton()->click(); });
    w->Button(lbQuery)->click();
    EXPECT_EQ(names(*w), QStringList{QStringLiteral("甲")}) << "an empty query keeps the owner";

    // The staged rows of an import: the grid's fields, creator naming li.
    const qv::RecordSetPtr staged = qv::recordSetFrom(w->Grid()->GetAllRecords());
    while (staged->recordCount() > 0) {
        staged->first();
        staged->deleteRecord();
    }
    ui->answers = {qv::IdOk};
    EXPECT_TRUE(w->ImportRows(*staged));
    EXPECT_EQ(ui->messages.at(ui->messages.size() - 2).text, QStringLiteral("将列表中的数据导入到数据库中吗?"));
    EXPECT_TRUE(ui->lastText().startsWith(QStringLiteral("数据导入完毕\n")));
    for (const char* name : {"乙", "甲"}) {
        staged->append();
        staged->setValue(QStringLiteral("sm_partaker_name"), QString::fromUtf8(name));
        staged->setValue(QStringLiteral("sm_partaker_creator"), li);
        staged->post();
    }
    ui->answers = {qv::IdOk};
    EXPECT_TRUE(w->ImportRows(*staged));
    EXPECT_EQ(names(*w), (QStringList{QStringLiteral("甲"), QStringLiteral("乙")}));
    EXPECT_EQ(owners(), (QStringList{QString::number(zhang), QString::number(li), QString::number(zhang)}))
        << "甲 of zhang overwritten, 乙 added for him";
    EXPECT_EQ(w->Desc().ImportTitle, QStringLiteral("通讯录导入"));
}

// The glossary fields list their words; the new-item button maintains the
// glossary and takes the word last added.
TEST_P(PartakerWindowTest, GlossaryFieldsAndTheirNewItemButton) {
    exec(QStringLiteral("insert into sm_glossary_desc(rid,orderno,glossarytype,name,selected) values"
                        "(1,1,'爱好','读书',''),(2,2,'爱好','游泳','')"));
    QStringList asked;
    office::SetGlossaryMaintainer([&](const QVariant&, const QString&, const QString& type, QString& word) {
        asked << type;
        exec(QStringLiteral("insert into sm_glossary_desc(rid,orderno,glossarytype,name,selected) values"
                            "(3,3,'爱好','登山','')"));
        word = QStringLiteral("登山");
        return true;
    });
    auto w = open(zhang);
    auto* fancy = qobject_cast<TQvGlossaryEdit*>(field(w->Dialog(), "fancy").Control());
    ASSERT_NE(fancy, nullptr);
    EXPECT_EQ(fancy->Items(), (QStringList{QStringLiteral("读书"), QStringLiteral("游泳")}));
    EXPECT_TRUE(fancy->NewButtonVisible());
    static_cast<Tfrm_sm_partaker_gaf*>(w->Dialog())->GlossaryNewItem(field(w->Dialog(), "fancy"));
    EXPECT_EQ(asked, QStringList{QStringLiteral("爱好")});
    EXPECT_EQ(fancy->Items().size(), 3);
    EXPECT_EQ(field(w->Dialog(), "fancy").Value(), QVariant(QStringLiteral("登山")));
    QString version;
    sm_partaker_gbf_getversion(version);
    EXPECT_EQ(version, QStringLiteral("V1.0.0"));
}
