// The reference-data windows on the list template, on both databases, driven
// as an operator drives them: postal codes, dictionary values, sequences,
// parameters and the options of the system controls, with their dialogs and
// combined queries; the control window; the launcher's registrations and the
// help pages. The grid's data side stands in for the grid widget.
#include "tests/sysmgmt/refdata/list_import.h"
#include "tests/sysmgmt/refdata/refdata_fixture.h"

#include "controls/QvPublishedEdits.h"
#include "core/ui/pgmregistry.h"
#include "core/ui/services.h"
#include "grid/dbgridqv.h"
#include "grid/dbgridqvdata.h"
#include "grid/import/DBImport.h"
#include "grid/import/QvImpExp.h"
#include "report/printing.h"
#include "sysmgmt/refdata/maintenance/editdialog.h"
#include "sysmgmt/refdata/maintenance/querydialog.h"
#include "sysmgmt/refdata/tables/BFO_Vno.h"
#include "sysmgmt/refdata/tables/refdata_dialogs.h"
#include "sysmgmt/refdata/tables/refdata_windows.h"
#include "sysmgmt/refdata/tables/sm_datadic.h"
#include "sysmgmt/refdata/tables/sm_parameter.h"
#include "sysmgmt/refdata/tables/sm_post.h"
#include "sysmgmt/refdata/tables/sm_seqno.h"
#include "sysmgmt/refdata/tables/sm_sysctrl.h"
#include "sysmgmt/refdata/tables/sm_sysctrl_mtn_frm.h"
#include "sysmgmt/refdata/tables/ufo_voucher.h"
#include "tests/report/preview_capture.h"
#include "tests/support/modal.h"

#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace rdtest;

// Fixture for the list-template windows. It opens a window with the test database's parameter
// bags, reads one grid field over the window's own recordset, moves the current row as the grid
// would, and seeds tables through their insert functions. Every helper here works on windows owned
// by the calling test.
class RefdataWindowsTest : public RefdataTest {
protected:
    // Global bag given to every window: the connection string of the database under test, and the
    // source program folder as both server and client path. The help checks expect the opened
    // pages to exist under that folder.
    QVariant windowEnv() {
        return bag({{"DBconnStr", connStr()}, {"SvrPath", qvtest::sourceProgramFolder()},
                    {"ClientPath", qvtest::sourceProgramFolder()}});
    }
    // Builds, configures, initialises and shows a window of type W. Both parameter bags are set
    // before Init, the same order the registration test follows for windows made by the launcher.
    template <class W> std::unique_ptr<W> open(const QVariant& nav = QVariant()) {
        auto w = std::make_unique<W>();
        // With delete-on-close left on, a close would let Qt delete the widget while the returned
        // unique_ptr still owns it. Turning it off leaves the pointer the only owner.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->SetGlobalParamstr(windowEnv());
        // Without a navigation bag the window gets one holding only an empty JobCode, so nothing
        // in the list or dialogs is fixed.
        w->SetNavParamstr(nav.isValid() ? nav : bag({{"JobCode", QStringLiteral("")}}));
        w->Init();
        w->show();
        return w;
    }
    // The values of one grid field, in list order.
    static QStringList column(TQvListWindow& w, const QString& column) {
        QStringList out;
        const qv::RecordSetPtr rs = w.Grid()->GetRecordset();
        // A grid with no recordset yet gives an empty list instead of a null dereference.
        if (!rs) return out;
        // The column name is mapped through the window's descriptor to the recordset field, so
        // callers can name the table column.
        const QString field = w.Desc().GridName(column);
        // The list's own rows: their current row stays where it was.
        const int at = rs->recNo();
        for (rs->first(); !rs->eof(); rs->next())
            out << rs->value(field).toString();
        // Without this the recordset would be left past its last row, and a later pick, update or
        // move could act on a row other than the one the test chose.
        rs->setRecNo(at);
        return out;
    }
    // r is 1-based, e.g. pick(*w, 1) is the first listed row. OnGridScroll lets the window react
    // to the new row as it does to a scroll; in the sequences test 修改 is still disabled before any
    // pick.
    static void pick(TQvListWindow& w, int r) {
        w.Grid()->GotoRecord(r);
        w.Grid()->SetViewEmpty(false);
        w.OnGridScroll();
    }
    // The dialog's field is dereferenced unchecked, so the column must exist in that dialog.
    static const qv::FormField& field(TQvEditDialog* d, const char* column) {
        return *d->Field(QString::fromLatin1(column));
    }
    // Walks every single-bit ListButton value from 1 up to, but not including, lbAll, doubling
    // each time. Absent buttons are skipped, so the captions come in bit order; the sequences
    // window yields five.
    static QStringList captions(TQvListWindow& w) {
        QStringList out;
        for (unsigned b = 1; b < lbAll; b <<= 1)
            if (QPushButton* p = w.Button(ListButton(b))) out << p->text();
        return out;
    }
    // Runs a table insert function with the test environment and requires the result 1, printing
    // the returned message otherwise. The ASSERT ends only this helper, not the calling test.
    void insert(int (*op)(const QVariant&, const QVariant&, int&, QString&, QVariant&), const QVariant& values) {
        Out o;
        ASSERT_EQ(op(env(), values, o.code, o.msg, o.result), 1) << o.msg.toStdString();
    }
};
// Every TEST_P of this fixture runs once on each of the two databases.
QVTEST_ON_BOTH_DATABASES(RefdataWindowsTest);

// ---- postal codes -----------------------------------------------------------------

// The dialog's fields, captions and required marks; a row differing from one
// already there only in its country is refused and the dialog keeps it;
// emptying 邮编 in a change stores empty text.
TEST_P(RefdataWindowsTest, PostalCodes) {
    // Scripted services capture the messages the window shows and supply scripted answers;
    // lastText reads the latest message.
    qv::ScopedScriptedServices ui;
    insert(sm_post_insert, bag({{"country", QStringLiteral("中国")}, {"province", QStringLiteral("江苏")},
                                {"city", QStringLiteral("南京")}, {"post", QStringLiteral("210000")},
                                {"code", QStringLiteral("025")}}));
    const auto w = open<Tfrm_sm_post_mtn>();
    EXPECT_EQ(captions(*w), (QStringList{QStringLiteral("增加"), QStringLiteral("删除"), QStringLiteral("修改"),
                                         QStringLiteral("查询"), QStringLiteral("帮助"), QStringLiteral("退出")}));
    // This window offers the Excel button but no print button.
    EXPECT_NE(w->ExcelButton(), nullptr);
    EXPECT_EQ(w->PrintButton(), nullptr);
    EXPECT_EQ(w->Desc().ImportTitle, QStringLiteral("邮编区号数据导入"));
    EXPECT_EQ(column(*w, QStringLiteral("city")), QStringList{QStringLiteral("南京")});

    TQvEditDialog* d = w->Dialog();
    EXPECT_EQ(d->windowTitle(), QStringLiteral("邮政区号维护"));
    struct Expect {
        const char* column;
        int length;
        bool optional;
    };
    // Required place columns allow 20 characters; the postal code and area code allow 6 and may be
    // left empty.
    const Expect expected[] = {
        {"country", 20, false}, {"province", 20, false}, {"city", 20, false}, {"post", 6, true}, {"code", 6, true}};
    // The count is asserted first so the loop's at(i) stays within the five fields.
    ASSERT_EQ(d->Fields().size(), 5);
    for (int i = 0; i < 5; ++i) {
        const qv::FormField& f = d->Fields().at(i);
        EXPECT_EQ(f.Column(), QString::fromLatin1(expected[i].column));
        EXPECT_EQ(static_cast<TQvEdit*>(f.Control())->MaxLength(), expected[i].length) << expected[i].column;
        EXPECT_EQ(f.MayStayEmpty(), expected[i].optional) << expected[i].column;
    }

    // The add dialog copies the current row's values, so picking row 1 pre-fills the dialog with
    // 南京's data.
    pick(*w, 1);
    // The handler must be registered before the click below, because it runs inside that click
    // once the dialog goes modal.
    qvtest::onNextModal([&](QWidget* m) {
        auto* dlg = static_cast<TQvEditDialog*>(m);
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("增加[邮编区号]"));
        EXPECT_EQ(field(dlg, "city").Value().toString(), QStringLiteral("南京")); // starts from the current row
        // Only the country now differs from row 1. The expected refusal shows the uniqueness check
        // ignores the country, and the dialog keeps the typed value.
        field(dlg, "country").SetValue(QStringLiteral("中华"));
        dlg->OkButton()->click();
        EXPECT_EQ(ui->lastText(), QStringLiteral("在记录[新增]时，[邮政编码(sm_post)]的唯一关键字重复，不可以进行记录的[新增]!"));
        EXPECT_EQ(field(dlg, "country").Value().toString(), QStringLiteral("中华"));
        // A new postal code makes the row unique. The add dialog stays open after saving, so
        // Cancel is needed to close it.
        field(dlg, "post").SetValue(QStringLiteral("211100"));
        dlg->OkButton()->click();
        dlg->CancelButton()->click();
    });
    w->Button(lbInsert)->click();
    EXPECT_EQ(column(*w, QStringLiteral("post")), (QStringList{QStringLiteral("210000"), QStringLiteral("211100")}));

    pick(*w, 1);
    qvtest::onNextModal([&](QWidget* m) {
        auto* dlg = static_cast<TQvEditDialog*>(m);
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("修改[邮编区号]"));
        field(dlg, "post").SetValue(QVariant());
        dlg->OkButton()->click();
        // If OK left the dialog open, rejecting it ends the modal loop so the test cannot hang.
        if (dlg->isVisible()) dlg->reject();
    });
    w->Button(lbUpdate)->click();
    EXPECT_EQ(scalar(QStringLiteral("select post from sm_post where rid=1")).toString(), QString());
    // This checks the cell holds a value that reads as empty text, and not just something that
    // converts to an empty string.
    EXPECT_TRUE(scalar(QStringLiteral("select post from sm_post where rid=1")).isValid());
}

// The combined query offers 省份 and 区县 and narrows the list to what they hold.
TEST_P(RefdataWindowsTest, PostalCodesQuery) {
    qv::ScopedScriptedServices ui;
    // Two cities go into 江苏 and 杭州 into 浙江, so filtering on 江苏 must return exactly two rows.
    for (const char* city : {"南京", "苏州", "杭州"})
        insert(sm_post_insert,
               bag({{"country", QStringLiteral("中国")},
                    {"province", QString::fromUtf8(city) == QStringLiteral("杭州") ? QStringLiteral("浙江")
                                                                                 : QStringLiteral("江苏")},
                    {"city", QString::fromUtf8(city)}}));
    const auto w = open<Tfrm_sm_post_mtn>();
    qvtest::onNextModal([&](QWidget* m) {
        // qobject_cast with ASSERT checks the dialog's type. A failure ends only this handler, not
        // the test.
        auto* q = qobject_cast<TQvQueryDialog*>(m);
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(q->windowTitle(), QStringLiteral("请输入组合查询字段"));
        ASSERT_EQ(q->Fields().size(), 2);
        EXPECT_EQ(q->Fields().at(0).Column(), QStringLiteral("province"));
        EXPECT_EQ(q->Fields().at(1).Column(), QStringLiteral("city"));
        // A province containing a quote must give an empty list rather than the unfiltered list.
        q->Fields().at(0).SetValue(QStringLiteral("江'苏"));
        q->btn_okClick();
    });
    w->Button(lbQuery)->click();
    EXPECT_TRUE(column(*w, QStringLiteral("city")).isEmpty());
    qvtest::onNextModal([&](QWidget* m) {
        // The type was checked on the first query, so a static_cast is enough here.
        auto* q = static_cast<TQvQueryDialog*>(m);
        q->Fields().at(0).SetValue(QStringLiteral("江苏"));
        q->btn_okClick();
    });
    w->Button(lbQuery)->click();
    EXPECT_EQ(column(*w, QStringLiteral("city")), (QStringList{QStringLiteral("南京"), QStringLiteral("苏州")}));
}

// "邮编区号搜索" narrows the loaded rows at each keystroke, a quote included.
TEST_P(RefdataWindowsTest, PostalCodesSearchStrip) {
    qv::ScopedScriptedServices ui;
    for (const char* city : {"南京", "南通", "苏州"})
        insert(sm_post_insert, bag({{"country", QStringLiteral("中国")}, {"province", QStringLiteral("江苏")},
                                    {"city", QString::fromUtf8(city)}}));
    const auto w = open<Tfrm_sm_post_mtn>();
    TQvEdit* edit = w->SearchEdit();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->EditLabelCaption(), QStringLiteral("邮编区号搜索"));
    // Reads the grid's DataSet, the rows the strip leaves visible, rather than the window's
    // recordset. It does not restore the position.
    auto shown = [&] {
        QStringList out;
        qv::RecordSet* rs = w->Grid()->DataSet();
        for (rs->first(); !rs->eof(); rs->next())
            out << rs->value(QStringLiteral("sm_post_city")).toString();
        return out;
    };
    edit->setFocus();
    edit->insert(QStringLiteral("南")); // one keystroke of the input method
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("南京"), QStringLiteral("南通")}));
    // Each further character narrows the list again: 南京 alone matches 南京.
    edit->insert(QStringLiteral("京"));
    EXPECT_EQ(shown(), QStringList{QStringLiteral("南京")});
    // A quote in the search text leaves no rows. The messages check below shows it raises no error
    // either.
    edit->setText(QStringLiteral("南'"));
    EXPECT_TRUE(shown().isEmpty());
    // Clearing the strip shows all three loaded rows again.
    edit->clear();
    EXPECT_EQ(shown().size(), 3);
    EXPECT_TRUE(ui->messages.isEmpty());
    // The test expects the grid's delete menu entry hidden in this window.
    EXPECT_FALSE(w->GridWidget()->DelMuVisible());
}

// 导出 writes the list; 导入, in the window "邮编区号数据导入", reads it back:
// known rows are updated, the list refreshed.
TEST_P(RefdataWindowsTest, PostalCodesExportImport) {
    qv::ScopedScriptedServices ui;
    insert(sm_post_insert, bag({{"country", QStringLiteral("中国")}, {"province", QStringLiteral("江苏")},
                                {"city", QStringLiteral("南京")}, {"post", QStringLiteral("210000")}}));
    insert(sm_post_insert, bag({{"country", QStringLiteral("中国")}, {"province", QStringLiteral("浙江")},
                                {"city", QStringLiteral("杭州")}, {"post", QStringLiteral("310000")}}));
    const auto w = open<Tfrm_sm_post_mtn>();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("邮编.xls"));
    // The next file dialog answers with this path and this filter, so the export writes into the
    // temporary folder.
    ui->fileAnswers = {file};
    ui->filterAnswers = {QStringLiteral("Excel文件(*.xls)")};
    // Drop-down entry 1 of the Excel button is the export.
    w->btn_Excel_OnDropDown(1);
    ASSERT_TRUE(QFile::exists(file));
    // Row 1 is changed after the export, so the import can only restore 中国 from the file.
    exec(QStringLiteral("update sm_post set country='改过' where rid=1"));
    rdtest::importExcelFile(*w, *ui, file, QStringLiteral("邮编区号数据导入"), 2);
    EXPECT_TRUE(ui->lastText().startsWith(QStringLiteral("数据导入完毕\n")));
    // Still two rows: the imported rows matched existing ones and were updated, not added.
    EXPECT_EQ(count(QStringLiteral("sm_post")), 2);
    EXPECT_EQ(scalar(QStringLiteral("select country from sm_post where rid=1")).toString(), QStringLiteral("中国"));
    // The window's list shows the restored value, so it was refreshed after the import.
    EXPECT_EQ(column(*w, QStringLiteral("country")), (QStringList{QStringLiteral("中国"), QStringLiteral("中国")}));
}

// ---- dictionary values ---------------------------------------------------------------

// Captions, the focus always in 字典内容, use counts kept by an edit, and a
// category fixed by the navigation bag in both dialogs and the list.
TEST_P(RefdataWindowsTest, DictionaryValues) {
    qv::ScopedScriptedServices ui;
    insert(sm_datadic_desc_insert, bag({{"datadictype", QStringLiteral("部门")}, {"name", QStringLiteral("销售部")}}));
    insert(sm_datadic_desc_insert, bag({{"datadictype", QStringLiteral("单位类型")}, {"name", QStringLiteral("客户")}}));
    // 销售部 gets use count 5, so the rename below can show that an edit keeps the count.
    exec(QStringLiteral("update sm_datadic_desc set orderno=5 where name='销售部'"));
    {
        const auto w = open<Tfrm_sm_datadic_desc_mtn>();
        // The list goes by category in pinyin order: 部门 (bù) before 单位类型 (dān).
        EXPECT_EQ(column(*w, QStringLiteral("datadictype")), (QStringList{QStringLiteral("部门"), QStringLiteral("单位类型")}));
        qvtest::onNextModal([&](QWidget* m) {
            auto* d = static_cast<TQvEditDialog*>(m);
            EXPECT_EQ(d->windowTitle(), QStringLiteral("增加[数据字典说明]"));
            EXPECT_EQ(d->focusWidget(), field(d, "name").Control());
            field(d, "datadictype").SetValue(QStringLiteral("部门"));
            field(d, "name").SetValue(QStringLiteral("财务部"));
            d->OkButton()->click();
            // After a successful add the dialog stays open and the focus returns to 字典内容.
            EXPECT_EQ(d->focusWidget(), field(d, "name").Control());
            d->CancelButton()->click();
        });
        w->Button(lbInsert)->click();
        // A new value starts with use count 0.
        EXPECT_EQ(scalar(QStringLiteral("select orderno from sm_datadic_desc where name='财务部'")).toInt(), 0);

        pick(*w, 1); // 部门/销售部, used five times
        qvtest::onNextModal([&](QWidget* m) {
            auto* d = static_cast<TQvEditDialog*>(m);
            EXPECT_EQ(d->windowTitle(), QStringLiteral("修改[数据字典说明]"));
            EXPECT_EQ(d->focusWidget(), field(d, "name").Control());
            field(d, "name").SetValue(QStringLiteral("销售一部"));
            d->OkButton()->click();
            if (d->isVisible()) d->reject();
        });
        w->Button(lbUpdate)->click();
        // The renamed row still has use count 5, so the update did not reset it.
        EXPECT_EQ(scalar(QStringLiteral("select orderno from sm_datadic_desc where name='销售一部'")).toInt(), 5);
    }

    // The navigation bag fixes the category to 部门, and the list holds only that category's two
    // rows.
    const auto w = open<Tfrm_sm_datadic_desc_mtn>(bag({{"datadictype", QStringLiteral("部门")}}));
    EXPECT_EQ(column(*w, QStringLiteral("datadictype")), (QStringList{QStringLiteral("部门"), QStringLiteral("部门")}));
    EXPECT_EQ(column(*w, QStringLiteral("name")), (QStringList{QStringLiteral("销售一部"), QStringLiteral("财务部")}));
    for (ListButton b : {lbInsert, lbUpdate}) {
        // Update needs a current row, so the first one is picked before 修改.
        if (b == lbUpdate) pick(*w, 1);
        qvtest::onNextModal([&](QWidget* m) {
            auto* d = static_cast<TQvEditDialog*>(m);
            EXPECT_EQ(field(d, "datadictype").Value().toString(), QStringLiteral("部门"));
            EXPECT_FALSE(field(d, "datadictype").Control()->isEnabled());
            d->reject();
        });
        w->Button(b)->click();
    }
    qvtest::onNextModal([&](QWidget* m) {
        auto* q = static_cast<TQvQueryDialog*>(m);
        // The query dialog's first field is preset from the bag and locked too.
        EXPECT_EQ(q->Fields().at(0).Value().toString(), QStringLiteral("部门"));
        EXPECT_FALSE(q->Fields().at(0).Control()->isEnabled());
        q->btn_cancelClick();
    });
    w->Button(lbQuery)->click();
}

// ↑/↓ exchange use counts; the print entries fetch their templates and print
// nothing; one Del press asks once.
TEST_P(RefdataWindowsTest, DictionaryMovesPrintAndDelete) {
    qv::ScopedScriptedServices ui;
    // Scripted printing records print jobs instead of sending them anywhere.
    qv::ScopedScriptedPrinting printing;
    for (const char* n : {"甲", "乙", "丙"})
        insert(sm_datadic_desc_insert, bag({{"datadictype", QStringLiteral("部门")}, {"name", QString::fromUtf8(n)}}));
    // Use counts are 3, 2 and 0 for 甲, 乙 and 丙. The list shows them in that descending order.
    exec(QStringLiteral("update sm_datadic_desc set orderno=3 where name='甲'"));
    exec(QStringLiteral("update sm_datadic_desc set orderno=2 where name='乙'"));
    const auto w = open<Tfrm_sm_datadic_desc_mtn>();
    EXPECT_EQ(column(*w, QStringLiteral("name")), (QStringList{QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")}));
    pick(*w, 2);
    // 乙 exchanges use counts with 甲 above it, 2 for 3, and the list re-sorts so 乙 comes first.
    w->Button(lbUp)->click();
    EXPECT_EQ(column(*w, QStringLiteral("name")), (QStringList{QStringLiteral("乙"), QStringLiteral("甲"), QStringLiteral("丙")}));
    EXPECT_EQ(scalar(QStringLiteral("select orderno from sm_datadic_desc where name='乙'")).toInt(), 3);
    EXPECT_EQ(scalar(QStringLiteral("select orderno from sm_datadic_desc where name='甲'")).toInt(), 2);

    pick(*w, 3);
    // The print entries show the list in the report's preview with their
    // shipped templates: every row, then the row picked as a card.
    std::vector<reporttest::ShownReport> printed;
    // Each preview the print entries would show is recorded here instead of being displayed.
    ui->onDialog = reporttest::recordPreviews(printed);
    // Baseline for checking that printing shows no message.
    const int shown = ui->messages.size();
    // Entry 0 is the list report with every row; entry 1 is the card of the current row, 丙.
    w->btn_print_OnDropDown(0);
    w->btn_print_OnDropDown(1);
    // Clears the recorder so later dialogs are not captured as previews.
    ui->onDialog = {};
    EXPECT_EQ(ui->messages.size(), shown);
    ASSERT_EQ(printed.size(), 2u);
    EXPECT_EQ(printed[0].title, QStringLiteral("数据字典说明一览表"));
    for (const char* n : {"甲", "乙", "丙"}) EXPECT_TRUE(printed[0].texts.contains(QString::fromUtf8(n))) << n;
    EXPECT_EQ(printed[1].title, QStringLiteral("数据字典说明档案卡"));
    EXPECT_TRUE(printed[1].texts.contains(QStringLiteral("丙")));
    EXPECT_FALSE(printed[1].texts.contains(QStringLiteral("甲")));
    // Previews only: no job reached the printer.
    EXPECT_TRUE(printing->printJobs.isEmpty());

    // Marks 丙, the current row, as selected for deletion; the OK answer below confirms the
    // question.
    w->Grid()->SelectedRows()->MarkCurrent(true);
    ui->answers = {qv::IdOk};
    const int before = ui->messages.size();
    // Key down and key up of one Del press together add only one question.
    w->OnGridDelete();          // the grid's Delete going down
    w->OnGridKeyUp(Qt::Key_Delete); // and coming up
    EXPECT_EQ(ui->messages.size(), before + 1);
    // 丙 is gone, and the other two keep their order.
    EXPECT_EQ(column(*w, QStringLiteral("name")), (QStringList{QStringLiteral("乙"), QStringLiteral("甲")}));
}

// ---- sequences ------------------------------------------------------------------------

// Only document sequences are listed; 修改 limits the prefix to the row's
// prefix length; a prefix any sequence has is refused and nothing is written;
// a new prefix shows in the row and in the next number.
TEST_P(RefdataWindowsTest, Sequences) {
    qv::ScopedScriptedServices ui;
    // Two document sequences and one system sequence. 文档编号 has prefix length 2 and 合同编号 has 0.
    exec(QStringLiteral("insert into sm_seqno(rid,orderno,name,codetype,prefixlen,prefixstr,seqnolen,seqno,seqtype,"
                        "subsystem,remark) values(1,1,'文档编号','',2,'WD',12,0,'单据流水号','','')"));
    exec(QStringLiteral("insert into sm_seqno(rid,orderno,name,codetype,prefixlen,prefixstr,seqnolen,seqno,seqtype,"
                        "subsystem,remark) values(2,2,'合同编号','',0,'HT',12,4,'单据流水号','','')"));
    exec(QStringLiteral("insert into sm_seqno(rid,orderno,name,codetype,prefixlen,prefixstr,seqnolen,seqno,seqtype,"
                        "subsystem,remark) values(3,3,'事件提醒序号','',0,'SJ',12,0,'系统流水号','','')"));
    const auto w = open<Tfrm_sm_seqno_mtn>();
    EXPECT_EQ(captions(*w), (QStringList{QStringLiteral("修改"), QStringLiteral("↑"), QStringLiteral("↓"),
                                         QStringLiteral("帮助"), QStringLiteral("退出")}));
    // The system sequence 事件提醒序号 is not listed.
    EXPECT_EQ(column(*w, QStringLiteral("name")), (QStringList{QStringLiteral("文档编号"), QStringLiteral("合同编号")}));
    // 修改 stays disabled until a row is picked.
    EXPECT_FALSE(w->Button(lbUpdate)->isEnabled());
    // Nothing is deleted here: no delete in the record menu, and Del asks nothing.
    EXPECT_FALSE(w->GridWidget()->DelMuVisible());
    EXPECT_TRUE(w->GridWidget()->MoveUpMuVisible());
    pick(*w, 1);
    // Del on a picked row shows nothing and removes nothing.
    w->OnGridDelete();
    EXPECT_TRUE(ui->messages.isEmpty());
    EXPECT_EQ(column(*w, QStringLiteral("name")).size(), 2);

    pick(*w, 1);
    qvtest::onNextModal([&](QWidget* m) {
        auto* d = static_cast<TQvEditDialog*>(m);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("修改"));
        auto* edit = static_cast<TQvEdit*>(field(d, "prefixstr").Control());
        // The maximum length comes from the row's prefix length, 2.
        EXPECT_EQ(edit->MaxLength(), 2);
        EXPECT_EQ(d->focusWidget(), edit);
        // Each prefix already in use is refused, including the row's own WD and SJ from the
        // unlisted system sequence. The dialog stays open each time.
        for (const char* taken : {"WD", "HT", "SJ"}) {
            const int shown = ui->messages.size();
            edit->SetValue(QString::fromLatin1(taken));
            d->OkButton()->click();
            ASSERT_EQ(ui->messages.size(), shown + 1) << taken;
            EXPECT_EQ(ui->lastText(), QStringLiteral("已存在相同的编号字符"));
            EXPECT_TRUE(d->isVisible());
        }
        edit->SetValue(QStringLiteral("XY"));
        d->OkButton()->click();
        if (d->isVisible()) {
            ADD_FAILURE() << "the dialog stays open";
            d->reject();
        }
    });
    w->Button(lbUpdate)->click();
    EXPECT_EQ(column(*w, QStringLiteral("prefixstr")), (QStringList{QStringLiteral("XY"), QStringLiteral("HT")}));
    // Only the edited row changed; the system sequence keeps SJ.
    EXPECT_EQ(scalar(QStringLiteral("select prefixstr from sm_seqno where rid=3")).toString(), QStringLiteral("SJ"));
    QString vno;
    int code = 0;
    QString msg;
    QVariant result;
    // With seqno 0 and length 12, the next number is the new prefix XY followed by 1 padded to 10
    // digits: XY0000000001.
    ASSERT_EQ(TakeNextVoucherNo(env(), QStringLiteral("文档编号"), vno, code, msg, result), 1);
    EXPECT_EQ(vno, QStringLiteral("XY0000000001"));

    pick(*w, 2);
    qvtest::onNextModal([&](QWidget* m) {
        auto* d = static_cast<TQvEditDialog*>(m);
        // Prefix length 0 leaves the prefix unlimited.
        EXPECT_EQ(static_cast<TQvEdit*>(field(d, "prefixstr").Control())->MaxLength(), 0); // open
        d->reject();
    });
    w->Button(lbUpdate)->click();
}

// ---- parameters -----------------------------------------------------------------------

// 修改 and the moves only; the value may be emptied; a value fixed by the
// navigation bag locks the field but never narrows the list.
TEST_P(RefdataWindowsTest, Parameters) {
    qv::ScopedScriptedServices ui;
    exec(QStringLiteral("insert into sm_parameter(rid,orderno,name,hvalue) values(1,1,'公司名称','甲公司')"));
    exec(QStringLiteral("insert into sm_parameter(rid,orderno,name,hvalue) values(2,2,'打印份数','2')"));
    {
        const auto w = open<Tfrm_sm_parameter_mtn>();
        EXPECT_EQ(captions(*w), (QStringList{QStringLiteral("修改"), QStringLiteral("↑"), QStringLiteral("↓"),
                                             QStringLiteral("帮助"), QStringLiteral("退出")}));
        EXPECT_FALSE(w->GridWidget()->DelMuVisible());
        // The field is read from the window's dialog before it is opened: it allows 40 characters
        // and may be left empty.
        const qv::FormField& value = *w->Dialog()->Field(QStringLiteral("hvalue"));
        EXPECT_EQ(static_cast<TQvEdit*>(value.Control())->MaxLength(), 40);
        EXPECT_TRUE(value.MayStayEmpty());
        pick(*w, 1);
        qvtest::onNextModal([&](QWidget* m) {
            auto* d = static_cast<TQvEditDialog*>(m);
            EXPECT_EQ(d->windowTitle(), QStringLiteral("修改"));
            field(d, "hvalue").SetValue(QVariant());
            d->OkButton()->click();
            if (d->isVisible()) d->reject();
        });
        w->Button(lbUpdate)->click();
        const QVariant stored = scalar(QStringLiteral("select hvalue from sm_parameter where rid=1"));
        // An emptied value is stored as empty text, not as a missing value.
        EXPECT_TRUE(stored.isValid());
        EXPECT_EQ(stored.toString(), QString());
        pick(*w, 2);
        // The list here is in ascending order: 打印份数 moves above 公司名称 and takes order number 1.
        w->Button(lbUp)->click();
        EXPECT_EQ(column(*w, QStringLiteral("name")), (QStringList{QStringLiteral("打印份数"), QStringLiteral("公司名称")}));
        EXPECT_EQ(scalar(QStringLiteral("select orderno from sm_parameter where rid=2")).toInt(), 1);
    }
    // The bag presets and locks hvalue, yet both parameters stay listed.
    const auto w = open<Tfrm_sm_parameter_mtn>(bag({{"hvalue", QStringLiteral("3")}}));
    EXPECT_EQ(column(*w, QStringLiteral("name")).size(), 2);
    const qv::FormField& value = *w->Dialog()->Field(QStringLiteral("hvalue"));
    EXPECT_EQ(value.Value().toString(), QStringLiteral("3"));
    EXPECT_FALSE(value.Control()->isEnabled());
    // The combined query of the table, which no window offers.
    QVariant answer = QStringLiteral("keep");
    // Escape closes the query dialog that opens next.
    qvtest::onNextModal([](QWidget* m) { QTest::keyClick(m, Qt::Key_Escape); });
    // With the dialog cancelled, the query returns 2 and leaves the answer untouched.
    EXPECT_EQ(sm_parameter_gbf(env(), QStringLiteral("查"), QVariant(), answer), 2);
    EXPECT_EQ(answer.toString(), QStringLiteral("keep"));
}

// ---- system controls ---------------------------------------------------------------

class SysctrlWindowsTest : public RefdataWindowsTest {
protected:
    // Seeds two controls, one with a quote in its name, and four options. 预览 and 开 carry the 缺省
    // mark.
    void SetUp() override {
        RefdataWindowsTest::SetUp();
        // If the base set-up skipped the test, nothing is inserted.
        if (IsSkipped()) return;
        exec(QStringLiteral("insert into sm_sysctrl(rid,orderno,name,ctype,descr) values(1,1,'打印方式','','打印时的方式')"));
        // The doubled quote is SQL escaping, so the stored name is O'Neil控制.
        exec(QStringLiteral("insert into sm_sysctrl(rid,orderno,name,ctype,descr) values(2,2,'O''Neil控制','','带引号')"));
        addOption(1, "打印方式", "缺省", "预览");
        addOption(2, "打印方式", "", "直接打印");
        addOption(3, "打印方式", "", "导出");
        addOption(4, "O'Neil控制", "缺省", "开");
    }
    void addOption(int rid, const char* control, const char* tag, const char* name) {
        // The parameter :r is bound to both rid and orderno, so an option's order number equals
        // its rid.
        exec(QStringLiteral("insert into sm_sysctrl_desc(rid,orderno,sysctrltype,deftag,name,descr) "
                            "values(:r,:r,:c,:t,:n,'')"),
             {{QStringLiteral("r"), rid},
              {QStringLiteral("c"), QString::fromUtf8(control)},
              {QStringLiteral("t"), QString::fromUtf8(tag)},
              {QStringLiteral("n"), QString::fromUtf8(name)}});
    }
    // The options of a control that carry the mark.
    QStringList marked(const QString& control) {
        // Rows come back by rid, so several marked options would appear in insertion order.
        QStringList out;
        const qv::RecordSetPtr rs = query(
            QStringLiteral("select name from sm_sysctrl_desc where sysctrltype=:c and deftag='缺省' order by rid"),
            {{QStringLiteral("c"), control}});
        for (rs->first(); !rs->eof(); rs->next())
            out << rs->value(0).toString();
        return out;
    }
    // The operator clicks option row r (1-based) of the grid.
    static void click(Tfrm_sm_sysctrl_mtn& w, int r) {
        // The row is converted from 1-based to the model's 0-based index; column 1 is the clicked
        // cell.
        w.Grid()->setCurrentIndex(w.Grid()->Model()->index(r - 1, 1));
    }
    // What choosing an entry of the list does.
    static void choose(Tfrm_sm_sysctrl_mtn& w, int index) {
        w.edt_name->setCurrentIndex(index);
        // In Qt, setCurrentIndex does not emit activated, which fires only on user choice, so the
        // signal is emitted here as an operator's pick would.
        Q_EMIT w.edt_name->activated(index);
    }
    // Like column(), but for the control window's grid, reading the option name field and
    // restoring the current row.
    static QStringList options(TDBGridQvData& g) {
        QStringList out;
        const qv::RecordSetPtr rs = g.GetRecordset();
        if (!rs) return out;
        // The list's own rows: their current row stays where it was.
        const int at = rs->recNo();
        for (rs->first(); !rs->eof(); rs->next())
            out << rs->value(QStringLiteral("sm_sysctrl_desc_name")).toString();
        rs->setRecNo(at);
        return out;
    }
};
QVTEST_ON_BOTH_DATABASES(SysctrlWindowsTest);

// Every control offered, none chosen; choosing one shows its description and
// options (a name with a quote too); 选中 leaves one mark; moves last.
TEST_P(SysctrlWindowsTest, ControlWindow) {
    qv::ScopedScriptedServices ui;
    const auto w = open<Tfrm_sm_sysctrl_mtn>();
    // Two controls are offered, none is selected, the combo is a fixed list, the grid is empty,
    // and 选中 is disabled.
    ASSERT_EQ(w->edt_name->count(), 2);
    EXPECT_EQ(w->edt_name->itemText(0), QStringLiteral("打印方式"));
    EXPECT_EQ(w->edt_name->currentIndex(), -1);
    EXPECT_EQ(w->edt_name->Style(), TQvCustomComboBox::csDropDownList);
    EXPECT_EQ(w->Grid()->GetRecordCount(), 0);
    EXPECT_FALSE(w->btn_update->isEnabled());
    EXPECT_EQ(w->btn_update->text(), QStringLiteral("选中"));
    EXPECT_FALSE(w->Grid()->DelMuVisible());

    // Index 1 is O'Neil控制. Its quote must not stop its description and single option from loading.
    choose(*w, 1);
    EXPECT_EQ(w->edt_desc->GetValue().toString(), QStringLiteral("带引号"));
    EXPECT_EQ(options(*w->Grid()->Data()), QStringList{QStringLiteral("开")});

    choose(*w, 0);
    EXPECT_EQ(w->edt_desc->GetValue().toString(), QStringLiteral("打印时的方式"));
    EXPECT_EQ(options(*w->Grid()->Data()),
              (QStringList{QStringLiteral("预览"), QStringLiteral("直接打印"), QStringLiteral("导出")}));
    // Row 3 is 导出. Choosing it moves the mark off 预览 and leaves the other control's 开 marked.
    click(*w, 3);
    ASSERT_TRUE(w->btn_update->isEnabled());
    w->btn_update->click();
    EXPECT_EQ(marked(QStringLiteral("打印方式")), QStringList{QStringLiteral("导出")});
    EXPECT_EQ(marked(QStringLiteral("O'Neil控制")), QStringList{QStringLiteral("开")});

    click(*w, 1);
    // 预览 moves down past 直接打印 and stays the current row, now row 2.
    w->btn_down->click();
    EXPECT_EQ(options(*w->Grid()->Data()),
              (QStringList{QStringLiteral("直接打印"), QStringLiteral("预览"), QStringLiteral("导出")}));
    EXPECT_EQ(w->Grid()->GetCurrentRecNo(), 2); // the moved option stays current
    w->btn_up->click();
    // Moving back up restores order numbers 1 and 2.
    EXPECT_EQ(scalar(QStringLiteral("select orderno from sm_sysctrl_desc where rid=1")).toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("select orderno from sm_sysctrl_desc where rid=2")).toInt(), 2);

    w->btn_help->click();
    ASSERT_FALSE(ui->openedUrls.isEmpty());
    // The help page is opened as a local file named after the window, and the file must exist.
    EXPECT_TRUE(ui->openedUrls.last().toLocalFile().endsWith(QStringLiteral("Help/frm_sm_sysctrl_mtn.html")));
    EXPECT_TRUE(QFileInfo::exists(ui->openedUrls.last().toLocalFile()));
}

// 选中 of an option another operator deleted meanwhile is refused in the
// table's words, nothing is marked, and the list shows the options as they are
// now, as a refused move shows them.
TEST_P(SysctrlWindowsTest, ChoosingAnOptionSomeoneDeleted) {
    qv::ScopedScriptedServices ui;
    const auto w = open<Tfrm_sm_sysctrl_mtn>();
    choose(*w, 0);
    click(*w, 3);
    // Another session deletes 导出 while it is still the current row.
    exec(QStringLiteral("delete from sm_sysctrl_desc where rid=3"));
    w->btn_update->click();
    EXPECT_TRUE(ui->lastText().contains(QStringLiteral("未更新到记录，可能记录已被别人删除!"))) << ui->lastText().toStdString();
    // The refusal leaves 预览 marked, and the list is reloaded without 导出.
    EXPECT_EQ(marked(QStringLiteral("打印方式")), QStringList{QStringLiteral("预览")});
    EXPECT_EQ(options(*w->Grid()->Data()), (QStringList{QStringLiteral("预览"), QStringLiteral("直接打印")}));

    exec(QStringLiteral("delete from sm_sysctrl_desc where rid=2"));
    click(*w, 1);
    // Moving 预览 down past a row that was just deleted shows the reloaded list with 预览 alone.
    w->btn_down->click();
    EXPECT_EQ(options(*w->Grid()->Data()), QStringList{QStringLiteral("预览")});
}

// The option window: captions without a suffix, the focus order, 缺省 may stay
// empty, an option saved with it becomes the only default; 一览表 does nothing.
TEST_P(SysctrlWindowsTest, OptionWindow) {
    qv::ScopedScriptedServices ui;
    const auto w = open<Tfrm_sm_sysctrl_desc_mtn>(bag({{"sysctrltype", QStringLiteral("打印方式")}}));
    EXPECT_EQ(w->ExcelButton(), nullptr);
    ASSERT_NE(w->PrintButton(), nullptr);
    // The option window uses the control window's grid file.
    EXPECT_EQ(w->Desc().GridFileName(), Tfrm_sm_sysctrl_mtn::GridFile());
    // Four options in all: three of 打印方式 plus O'Neil's 开, although the bag names 打印方式.
    EXPECT_EQ(column(*w, QStringLiteral("name")).size(), 4); // the navigation bag never narrows it
    qvtest::onNextModal([&](QWidget* m) {
        auto* d = static_cast<TQvEditDialog*>(m);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("增加"));
        EXPECT_FALSE(field(d, "sysctrltype").Control()->isEnabled());
        EXPECT_EQ(d->focusWidget(), field(d, "deftag").Control());
        field(d, "name").SetValue(QStringLiteral("邮件"));
        // Saving without 缺省 shows no message and keeps the dialog open.
        d->OkButton()->click(); // 缺省 left empty
        EXPECT_EQ(ui->messages.size(), 0);
        // Saving 传真 with 缺省 makes it the only marked option of 打印方式, so 预览 loses its mark.
        field(d, "deftag").SetValue(QStringLiteral("缺省"));
        field(d, "name").SetValue(QStringLiteral("传真"));
        d->OkButton()->click();
        d->CancelButton()->click();
    });
    w->Button(lbInsert)->click();
    EXPECT_EQ(marked(QStringLiteral("打印方式")), QStringList{QStringLiteral("传真")});
    EXPECT_EQ(scalar(QStringLiteral("select deftag from sm_sysctrl_desc where name='邮件'")).toString(), QString());

    // indexOf is 0-based, while pick expects a 1-based row.
    const int row = column(*w, QStringLiteral("name")).indexOf(QStringLiteral("导出")) + 1;
    pick(*w, row);
    qvtest::onNextModal([&](QWidget* m) {
        auto* d = static_cast<TQvEditDialog*>(m);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("修改"));
        field(d, "deftag").SetValue(QStringLiteral("缺省"));
        d->OkButton()->click();
        if (d->isVisible()) d->reject();
    });
    w->Button(lbUpdate)->click();
    EXPECT_EQ(marked(QStringLiteral("打印方式")), QStringList{QStringLiteral("导出")});
    const QStringList tags = column(*w, QStringLiteral("deftag"));
    // The list covers every control, so O'Neil's 开 is counted along with 导出.
    EXPECT_EQ(tags.count(QStringLiteral("缺省")), 2); // 导出 and O'Neil's 开

    // Its one print entry shows the list in the report's preview.
    std::vector<reporttest::ShownReport> printed;
    ui->onDialog = reporttest::recordPreviews(printed);
    const int shown = ui->messages.size();
    pick(*w, 1);
    // Entry 0 is the window's only print entry, the list report.
    w->btn_print_OnDropDown(0);
    ui->onDialog = {};
    EXPECT_EQ(ui->messages.size(), shown);
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0].title, QStringLiteral("系统控制说明一览表"));
}

// ---- registration and help --------------------------------------------------------

TEST_P(RefdataWindowsTest, RegisteredWithTheirHelpPages) {
    qv::ScopedScriptedServices ui;
    // Registers the windows with the launcher; each is known by its job name prefixed with T.
    RegisterRefdataWindows();
    const char* jobs[] = {"frm_sm_post_mtn",      "frm_sm_datadic_desc_mtn", "frm_sm_seqno_mtn",
                          "frm_sm_parameter_mtn", "frm_sm_glossary_desc_mtn", "frm_sm_sysctrl_mtn",
                          "frm_sm_sysctrl_desc_mtn"};
    for (const char* job : jobs) {
        const QString name = QStringLiteral("T") + QString::fromLatin1(job);
        EXPECT_TRUE(qv::IsProgramWindowRegistered(name)) << job;
    }
    // Only these five are created through the launcher and checked for a help page.
    for (const char* job : {"frm_sm_post_mtn", "frm_sm_datadic_desc_mtn", "frm_sm_seqno_mtn", "frm_sm_parameter_mtn",
                            "frm_sm_sysctrl_desc_mtn"}) {
        std::unique_ptr<TQvForm> form(qv::CreateProgramWindow(QStringLiteral("T") + QString::fromLatin1(job), nullptr));
        // A launcher window that is not a TQvListWindow fails here with its job name.
        auto* w = qobject_cast<TQvListWindow*>(form.get());
        ASSERT_NE(w, nullptr) << job;
        // The same set-up as open(), except the window is never shown; the help button still opens
        // its page.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->SetGlobalParamstr(windowEnv());
        w->SetNavParamstr(bag({{"JobCode", QStringLiteral("")}}));
        w->Init();
        w->Button(lbHelp)->click();
        ASSERT_FALSE(ui->openedUrls.isEmpty());
        const QString page = ui->openedUrls.last().toLocalFile();
        // Each window's help page is named after its job.
        EXPECT_TRUE(page.endsWith(QStringLiteral("Help/") + QString::fromLatin1(job) + QStringLiteral(".html")));
        EXPECT_TRUE(QFileInfo::exists(page)) << job;
    }
}
