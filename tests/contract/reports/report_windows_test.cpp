// The five report windows on both databases, driven as an operator drives
// them: the frame's texts, dates, keys, lookups and contract list; each
// window's rows read back through the grid's CSV export; the prints as PDF
// files read with pdftotext; a computation stopped by closing the window.
#include "contract/reports/report_windows.h"
#include "report/printing.h"
#include "report/report_designer.h"
#include "report/report_preview.h"
#include "rows_fixture.h"
#include "tests/report/pdf_text.h"

#include "controls/QvCurrencyEdit.h"
#include "controls/QvPublishedEdits.h"
#include "core/files/gl_defines.h"
#include "core/ui/pgmregistry.h"
#include "grid/dbgridqv.h"
#include "grid/dbgridqvdata.h"
#include "grid/dbgridqvmodel.h"
#include "grid/gridexport.h"
#include "grid/gridio.h"
#include "tests/support/testenv.h"

#include "ui_report_window.h"

#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QStringDecoder>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

using namespace rptest;

namespace {

// A grid's rows as its CSV export writes them (GBK), one list per line.
QList<QStringList> csv(TDBGridQv* grid) {
    TGridDataIo io(grid->Data());
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    WriteGridToStream(csCsv, &io, &buf, true);
    QStringDecoder gbk("GBK");
    const QString text = gbk(buf.data());
    QList<QStringList> out;
    for (const QString& line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        QStringList cells = line.split(QLatin1Char(';'));
        for (QString& c : cells)
            if (c.size() >= 2 && c.startsWith(QLatin1Char('"')) && c.endsWith(QLatin1Char('"'))) c = c.mid(1, c.size() - 2);
        out << cells;
    }
    return out;
}

// The cells of one column (by its title) below the title line.
QStringList column(const QList<QStringList>& rows, int index) {
    QStringList out;
    for (int i = 1; i < rows.size(); ++i) out << rows[i].value(index);
    return out;
}

QString folded(const QString& s) {
    return QString(s).remove(QLatin1Char(' '));
}

} // namespace

class ReportWindowsTest : public RowsTest {
protected:
    void SetUp() override {
        RowsTest::SetUp();
        if (IsSkipped()) return;
        ASSERT_TRUE(program_.isValid());
        copyRunTimeData(program_.path());
        // The contracts fall in the year the date choice starts with.
        exec(QStringLiteral("update ht_pact set vocdate='2025-03-01'"));
        CurrentPactRid = 0;
        CurrentCompanyRid = 0;
        printing_->printFolder = printed_.path();
    }
    void TearDown() override {
        CurrentPactRid = 0;
        CurrentCompanyRid = 0;
        RowsTest::TearDown();
    }

    QVariant windowEnv() {
        return artest::bag({{"DBconnStr", connStr()},
                    {"SvrPath", QString(program_.path() + QLatin1Char('/'))},
                    {"ClientPath", QString(program_.path() + QLatin1Char('/'))},
                    {"Company", QStringLiteral("华东机电")},
                    {"OprName", QStringLiteral("张三")},
                    {"Server", QStringLiteral("")}});
    }
    template <class W> std::unique_ptr<W> open(bool afterShow = true) {
        auto w = std::make_unique<W>();
        w->SetGlobalParamstr(windowEnv());
        w->SetNavParamstr(artest::bag({{"JobCode", QStringLiteral("")}}));
        w->Init();
        w->show();
        if (afterShow) w->AfterShow();
        return w;
    }
    // Moves the contract list to the row of a contract number, as a click does.
    static void moveTo(TQvReportWindow& w, const QString& vocno) {
        TDBGridQv* g = w.grd_ht_pact;
        for (int i = 1; i <= g->GetRecordCount(); ++i) {
            g->Data()->DataSet()->setRecNo(i);
            if (g->Data()->DataSet()->value(QStringLiteral("ht_pact_vocno")).toString() == vocno) {
                g->SetViewEmpty(false);
                g->GotoRecord(i);
                return;
            }
        }
        ADD_FAILURE() << "no contract " << vocno.toStdString();
    }
    static QStringList vocnos(TQvReportWindow& w) {
        QStringList out;
        if (qv::RecordSet* rs = w.grd_ht_pact->DataSet())
            for (int i = 1; i <= rs->recordCount(); ++i) {
                rs->setRecNo(i);
                out << rs->value(QStringLiteral("ht_pact_vocno")).toString();
            }
        return out;
    }
    static void tick(TQvReportWindow& w, const QString& vocno) {
        moveTo(w, vocno);
        w.grd_ht_pact->SetFieldValue(QStringLiteral("ht_pact_check"), true);
    }
    // The folded text of the n-th PDF printed (from 0).
    QString printedText(int n) {
        if (printing_->printJobs.size() <= n) {
            ADD_FAILURE() << "print job " << n << " missing";
            return {};
        }
        return reporttest::pdfText(printing_->printJobs[n].file).remove(QLatin1Char('\n'));
    }
    // Runs 打印 with the preview answered by printing from it.
    void printFromPreview(QPushButton* print) {
        ui_->onDialog = [](QDialog& d) {
            if (auto* p = qobject_cast<TqvxPreviewDialog*>(&d)) p->action(QStringLiteral("打印"))->trigger();
            return 0;
        };
        print->click();
        ui_->onDialog = {};
    }

    qv::ScopedScriptedServices ui_;
    qv::ScopedScriptedPrinting printing_;
    QTemporaryDir program_;
    QTemporaryDir printed_;
};
QVTEST_ON_BOTH_DATABASES(ReportWindowsTest);

// The frame as the operator first sees it: its texts and hints, 本年 at
// start, the date choices on the clock's day, 新查询, and the keys.
TEST_P(ReportWindowsTest, FrameTextsDatesAndKeys) {
    const auto w = open<Tfrm_ht_exchange_rpt>();
    EXPECT_EQ(w->lb_custom->text(), QStringLiteral("请输入查询条件"));
    EXPECT_TRUE(w->lb_custom->font().bold());
    EXPECT_EQ(w->spb_clear->text(), QStringLiteral("新查询(&N)"));
    EXPECT_EQ(w->spb_clear->toolTip(), QStringLiteral("清除当前查询条件，重新开始"));
    EXPECT_EQ(w->ui->rg_date->title(), QStringLiteral("日期(&D)"));
    QStringList items;
    for (QRadioButton* rb : w->rg_date) items << rb->text();
    EXPECT_EQ(items, qv::report::DateChoiceItems());
    EXPECT_EQ(w->dat_begdate->EditLabelCaption(), QStringLiteral("从(&B)："));
    EXPECT_EQ(w->dat_enddate->EditLabelCaption(), QStringLiteral("至(&E)："));
    EXPECT_EQ(w->prp_voctype->EditLabelCaption(), QStringLiteral("合同类型"));
    EXPECT_EQ(w->lkp_saler->EditLabelCaption(), QStringLiteral("销售员"));
    EXPECT_EQ(w->lkp_salecomp->EditLabelCaption(), QStringLiteral("客户名称"));
    EXPECT_EQ(w->lkp_purcomp->EditLabelCaption(), QStringLiteral("供应商"));
    EXPECT_EQ(w->btn_query->text(), QStringLiteral("查询合同"));
    EXPECT_EQ(w->btn_query->toolTip(), QStringLiteral("按F3查询"));
    EXPECT_EQ(w->btn_exchange->text(), QStringLiteral("查询结算合计"));
    EXPECT_EQ(w->btn_exchange->toolTip(), QStringLiteral("根据设定的条件，查询所有符合条件的合同的结算总计"));
    EXPECT_EQ(w->ui->lbl_pactlist->text(), QStringLiteral("  合同列表"));
    EXPECT_EQ(w->grd_ht_pact->toolTip(), QStringLiteral("单击任一合同，查询结算信息."));
    EXPECT_EQ(w->btn_print->toolTip(), QStringLiteral("打印"));
    EXPECT_EQ(w->btn_printsel->text(), QStringLiteral("打印选中"));
    EXPECT_EQ(w->btn_help->toolTip(), QStringLiteral("查看帮助(F1)"));
    EXPECT_EQ(w->btn_exit->toolTip(), QStringLiteral("按ESC退出"));
    EXPECT_EQ(w->st_info_panel0->text(), QStringLiteral("系统提示:"));
    EXPECT_EQ(w->st_info_panel1->text(), QStringLiteral("已就绪."));
    EXPECT_EQ(w->pgc_result->tabText(0), QStringLiteral("合同结算表"));
    // The money cells.
    EXPECT_EQ(w->grd_ht_pact->CurrencySymBol(), QStringLiteral("￥"));
    EXPECT_TRUE(w->grd_ht_pact->HideZeros());
    EXPECT_EQ(w->grd_ht_pact->CurNegativeFontColor(), QColor(Qt::red));

    // The clock reads Sunday 2025-01-12.
    EXPECT_TRUE(w->rg_date[qv::report::DateChoiceThisYear]->isChecked());
    EXPECT_EQ(w->dat_begdate->Text(), QStringLiteral("2025-01-01"));
    EXPECT_EQ(w->dat_enddate->Text(), QStringLiteral("2025-12-31"));
    struct Case {
        int index;
        const char *from, *to;
    };
    for (const Case& c : {Case{2, "2025-01-12", "2025-01-18"}, Case{3, "2025-01-05", "2025-01-11"},
                          Case{5, "2024-12-01", "2024-12-31"}, Case{7, "2024-01-01", "2024-12-31"}}) {
        w->rg_date[c.index]->click();
        EXPECT_EQ(w->dat_begdate->Text(), QLatin1String(c.from)) << c.index;
        EXPECT_EQ(w->dat_enddate->Text(), QLatin1String(c.to)) << c.index;
    }
    w->spb_clear->click();
    EXPECT_TRUE(w->rg_date[0]->isChecked());
    EXPECT_EQ(w->dat_begdate->Text(), QStringLiteral("2025-01-12"));
    EXPECT_EQ(w->dat_enddate->Text(), QStringLiteral("2025-01-12"));

    // F1 opens the shared help page, F3 queries, Esc closes.
    w->activateWindow();
    w->lkp_saler->setFocus();
    QTest::keyClick(w->lkp_saler, Qt::Key_F1);
    ASSERT_FALSE(ui_->openedUrls.isEmpty());
    EXPECT_TRUE(ui_->openedUrls.last().toLocalFile().endsWith(QStringLiteral("/Help/frm_ht_araplist_mtn.html")));
    EXPECT_TRUE(QFile::exists(qvtest::sourceProgramFolder() + QStringLiteral("/Help/frm_ht_araplist_mtn.html")));
    w->st_info_panel1->clear();
    QTest::keyClick(w->lkp_saler, Qt::Key_F3);
    EXPECT_EQ(w->st_info_panel1->text(), QStringLiteral("已就绪."));
    // An empty date blocks the query with the edit's own warning.
    w->dat_begdate->SetValue(QString());
    const int shown = int(ui_->messages.size());
    w->btn_query->click();
    EXPECT_EQ(ui_->messages.size(), shown + 1);
    QTest::keyClick(w->lkp_saler, Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
}

// The contract list: open contracts of the dates only; the lookups by name
// and by key; a typed text reaches the SQL only quoted.
TEST_P(ReportWindowsTest, ContractListAndLookups) {
    const int obrien = addCompany(QStringLiteral("O'Brien"));
    const int saler = addPerson(QStringLiteral("王五"));
    const int closed = addPact(QStringLiteral("HT-C"));
    exec(QStringLiteral("update ht_pact set vocstate='关闭' where rid=:r"), {{"r", closed}});
    exec(QStringLiteral("update ht_pact set salecomp=:c, saler=:s where rid=:r"), {{"c", obrien}, {"s", saler}, {"r", pact}});
    exec(QStringLiteral("update ht_pact set vocdate='2025-03-01'"));
    const auto w = open<Tfrm_ht_billandar_rpt>();
    EXPECT_EQ(vocnos(*w), (QStringList{QStringLiteral("HT-1"), QStringLiteral("HT-2")}));
    EXPECT_TRUE(w->grd_ht_pact->IsViewEmpty());

    // A customer typed: the search with exactly one hit sets key and text.
    w->lkp_salecomp->set_QueryCode(QStringLiteral("O'Bri"));
    w->lkp_salecomp->OnCallByEnter()(w->lkp_salecomp, QStringLiteral("O'Bri"));
    EXPECT_EQ(w->lkp_salecomp->GetKeyValue().toInt(), obrien);
    EXPECT_EQ(w->lkp_salecomp->AftLabel()->Text(), QStringLiteral("O'Brien"));
    EXPECT_TRUE(qv::LookupField::Of(w->lkp_salecomp)->SearchText.isEmpty());
    w->btn_query->click();
    EXPECT_EQ(vocnos(*w), QStringList{QStringLiteral("HT-1")});

    // Typed texts are data: a quote or an attempt at SQL lists nothing and
    // changes nothing.
    w->lkp_salecomp->SetKeyValue(QVariant());
    EXPECT_EQ(w->lkp_salecomp->AftLabel()->Text(), QStringLiteral("请选择"));
    for (const QString& text : {QStringLiteral("O'Brien"), QStringLiteral("x'); drop table ht_pact; --")}) {
        w->lkp_salecomp->set_QueryCode(text);
        w->btn_query->click();
        EXPECT_EQ(vocnos(*w), text.startsWith(QLatin1Char('O')) ? QStringList{QStringLiteral("HT-1")} : QStringList())
            << text.toStdString();
    }
    EXPECT_EQ(count(QStringLiteral("ht_pact")), 3);

    // The dates bound the list; the salesperson by key with its name.
    w->lkp_salecomp->set_QueryCode(QString());
    w->lkp_saler->SetKeyValue(saler);
    EXPECT_EQ(w->lkp_saler->AftLabel()->Text(), QStringLiteral("王五"));
    w->lkp_saler->SetKeyValue(0); // a stored 0 is no salesperson
    EXPECT_FALSE(w->lkp_saler->GetKeyValue().isValid());
    w->lkp_saler->SetKeyValue(saler);
    w->btn_query->click();
    EXPECT_EQ(vocnos(*w), QStringList{QStringLiteral("HT-1")});
    w->rg_date[0]->click(); // today, 2025-01-12: before the contracts' date
    w->btn_query->click();
    EXPECT_TRUE(vocnos(*w).isEmpty());
}

// 收付一览表: the contract moved to fills both tabs; 打印 previews the details
// with the company and the operator of the run.
TEST_P(ReportWindowsTest, ReceiptsAndPaymentsOverview) {
    write({{'R', "设备款", "1000"}, {'R', "安装款", "200"}, {'r', "设备款", "600"}, {'r', "服务费", "50"}});
    const auto w = open<Tfrm_ht_araplist_rpt>();
    EXPECT_EQ(w->pgc_result->tabText(0), QStringLiteral("收付一览表合计"));
    EXPECT_EQ(w->pgc_result->tabText(1), QStringLiteral("收付一览表明细"));
    EXPECT_EQ(w->pgc_result->currentIndex(), 0);
    w->btn_print->click(); // nothing to print yet
    EXPECT_TRUE(ui_->dialogTitles.isEmpty());
    moveTo(*w, QStringLiteral("HT-1"));
    const QList<QStringList> sums = csv(w->grd_ht_araplist_sum);
    ASSERT_EQ(sums.size(), 3);
    // Groups in the text order of their type (安 ān before 服 fú before 设 shè);
    // the balances on record 1.
    EXPECT_EQ(sums[1].mid(0, 4), (QStringList{"安装款", "￥200.00", "服务费", "￥50.00"})) << sums[1].join('|').toStdString();
    EXPECT_EQ(sums[2].mid(0, 4), (QStringList{"设备款", "￥1,000.00", "设备款", "￥600.00"})) << sums[2].join('|').toStdString();
    EXPECT_TRUE(sums[1].contains(QStringLiteral("￥550.00")));
    EXPECT_FALSE(sums[2].contains(QStringLiteral("￥550.00")));
    EXPECT_EQ(csv(w->grd_ht_araplist_dtl).size(), 3);

    printFromPreview(w->btn_print);
    ASSERT_EQ(ui_->dialogTitles.size(), 1);
    const QString text = printedText(0);
    for (const char* e : {"合同收付一览表", "单位:华东机电", "制表人:张三", "合同编号:HT-1", "1,000.00", "600.00",
                          "1,200.00", "650.00", "应收余额(应收-已收)550.00"})
        EXPECT_TRUE(text.contains(folded(QString::fromUtf8(e)))) << e << "\n" << text.toStdString();

    // Another contract without rows empties both tabs.
    moveTo(*w, QStringLiteral("HT-2"));
    EXPECT_EQ(csv(w->grd_ht_araplist_sum).size(), 1);
    EXPECT_EQ(csv(w->grd_ht_araplist_dtl).size(), 1);
    // The contract current in the contract window is shown after opening.
    CurrentPactRid = pact;
    const auto again = open<Tfrm_ht_araplist_rpt>();
    EXPECT_EQ(csv(again->grd_ht_araplist_sum).size(), 3);
}

// The detail lists: the frame's panel cut down to one date, the amounts of
// every open contract, the customer preset from the contract window; 打印
// previews the list.
TEST_P(ReportWindowsTest, ReceivableDetailLists) {
    write({{'R', "设备费", "1000", "2007-01-10"}, {'R', "安装费", "500", "2007-03-01"}, {'r', "设备费", "400", "2007-01-20"},
           {'P', "设备款", "800", "2007-01-05", "0", 1}, {'p', "设备款", "300", "2007-01-06", "0", 1},
           {'R', "其它", "1000", "2007-01-05", "0", 1}, {'r', "其它", "200", "2007-01-06", "0", 1},
           {'r', "其它", "900", "2007-01-07", "0", 1}});
    const int closed = addPact(QStringLiteral("HT-C"));
    exec(QStringLiteral("update ht_pact set vocstate='关闭' where rid=:r"), {{"r", closed}});
    {
        const auto w = open<Tfrm_ht_ardtl_rpt>(false);
        EXPECT_EQ(w->windowTitle(), QStringLiteral("应收待收明细表"));
        EXPECT_EQ(w->dat_begdate->EditLabelCaption(), QStringLiteral("日期"));
        EXPECT_EQ(w->dat_begdate->Text(), QStringLiteral("2025-01-12"));
        EXPECT_EQ(w->btn_query->text(), QStringLiteral("查询"));
        EXPECT_FALSE(w->dat_enddate->isVisible());
        EXPECT_FALSE(w->ui->rg_date->isVisible());
        EXPECT_FALSE(w->prp_voctype->isVisible());
        EXPECT_FALSE(w->lkp_purcomp->isVisible());
        EXPECT_TRUE(w->lkp_salecomp->isVisible());
        EXPECT_EQ(w->grd_ht_pact->objectName(), QStringLiteral("grd_ht_ardtl"));
        w->AfterShow();
        EXPECT_EQ(vocnos(*w), (QStringList{QStringLiteral("HT-1"), QStringLiteral("HT-2")}));
        w->dat_begdate->SetValue(QStringLiteral("2007-02-01"));
        w->btn_query->click();
        EXPECT_EQ(w->st_info_panel1->text(), QStringLiteral("已就绪."));
        EXPECT_EQ(w->ProgressBar, nullptr);
        const QList<QStringList> rows = csv(w->grd_ht_pact);
        const QStringList titles = rows[0];
        auto value = [&](const char* title, int row) { return rows[row].value(titles.indexOf(QString::fromUtf8(title))); };
        ASSERT_EQ(rows.size(), 3);
        QStringList first;
        for (const char* t : {"到期应收|设备款", "到期应收|安装款", "到期应收|其它款", "到期应收|小计", "未到期应收", "应收合计"}) first << value(t, 1);
        EXPECT_EQ(first, (QStringList{"￥600.00", "￥0.00", "￥0.00", "￥600.00", "￥500.00", "￥1,100.00"})) << rows[1].join('|').toStdString();
        // HT-2 received 100 more than was due: its due column reads the signed
        // balance, and nothing is taken from what is not yet due.
        QStringList second;
        for (const char* t : {"到期应收|其它款", "到期应收|小计", "未到期应收", "应收合计"}) second << value(t, 2);
        EXPECT_EQ(second, (QStringList{"-￥100.00", "-￥100.00", "￥0.00", "-￥100.00"})) << rows[2].join('|').toStdString();
        // 打印 previews the list as it stands, titled with the date of its amounts.
        w->btn_print->click();
        EXPECT_EQ(ui_->dialogTitles, QStringList{QStringLiteral("应收待收明细表 (截至 2007-02-01)")});
        EXPECT_TRUE(printing_->printJobs.isEmpty());
    }
    {
        // The customer of the contract window's current company.
        const int customer = addCompany(QStringLiteral("甲方"));
        exec(QStringLiteral("update ht_pact set salecomp=:c where rid=:r"), {{"c", customer}, {"r", other}});
        CurrentCompanyRid = customer;
        const auto w = open<Tfrm_ht_arapdtl_rpt>(false);
        EXPECT_EQ(w->windowTitle(), QStringLiteral("应收应付明细表"));
        EXPECT_TRUE(w->lkp_purcomp->isVisible());
        w->dat_begdate->SetValue(QStringLiteral("2007-02-01"));
        w->AfterShow();
        EXPECT_EQ(w->lkp_salecomp->AftLabel()->Text(), QStringLiteral("甲方"));
        EXPECT_EQ(vocnos(*w), QStringList{QStringLiteral("HT-2")});
        const QList<QStringList> rows = csv(w->grd_ht_pact);
        ASSERT_EQ(rows.size(), 2);
        const QStringList titles = rows[0];
        auto value = [&](const char* title) { return rows[1].value(titles.indexOf(QString::fromUtf8(title))); };
        EXPECT_EQ(value("到期未结|应收"), QStringLiteral("-￥100.00")) << titles.join('|').toStdString();
        EXPECT_EQ(value("到期未结|应付"), QStringLiteral("￥500.00"));
        EXPECT_EQ(value("到期未结|差额"), QStringLiteral("-￥600.00"));
    }
}

// Closing a detail list while it computes stops the computation at the next
// contract and closes the window after; meanwhile the panel and the toolbar
// take no input.
TEST_P(ReportWindowsTest, ClosingStopsTheComputation) {
    for (int i = 0; i < 30; ++i) addPact(QStringLiteral("HT-X%1").arg(i));
    auto w = open<Tfrm_ht_arapdtl_rpt>(false);
    QPointer<Tfrm_ht_arapdtl_rpt> alive(w.get());
    bool panelOff = false, toolOff = false;
    int valueAtClose = -1;
    // The close comes from the event loop once the computation runs.
    auto* timer = new QTimer(w.get());
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, w.get(), [&, timer] {
        if (!w->Busy() || !w->ProgressBar || w->ProgressBar->value() < 1) return;
        timer->stop();
        panelOff = !w->ui->pnl_filter->isEnabled();
        toolOff = !w->ui->pnl_tool->isEnabled();
        valueAtClose = w->ProgressBar ? w->ProgressBar->value() : -1;
        w->close();
        EXPECT_TRUE(w->isVisible()); // not while the computation runs
    });
    timer->start();
    w->AfterShow();
    EXPECT_TRUE(panelOff);
    EXPECT_TRUE(toolOff);
    EXPECT_GE(valueAtClose, 1);
    EXPECT_TRUE(w->ui->pnl_filter->isEnabled());
    QApplication::processEvents();
    EXPECT_FALSE(w->isVisible());
    w.release(); // the window frees itself once closed
    QTest::qWait(0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
}

// 合同结算表: one contract's statement, the totals of the filter, 打印 and
// 打印选中 (one print job per ticked contract, after which previews stay
// non-modal).
TEST_P(ReportWindowsTest, SettlementStatement) {
    const int saler = addPerson(QStringLiteral("李四"));
    exec(QStringLiteral("update ht_pact set saler=:s where rid=:r"), {{"s", saler}, {"r", pact}});
    write({{'R', "设备款", "1170"}, {'R', "安装款", "100"}, {'R', "设备款", "117", "", "0", 1}});
    const auto w = open<Tfrm_ht_exchange_rpt>();
    moveTo(*w, QStringLiteral("HT-1"));
    EXPECT_EQ(w->pgc_result->tabText(0), QStringLiteral("合同结算表 - 编号: HT-1 "));
    EXPECT_EQ(w->SalesmanName, QStringLiteral("李四"));
    QList<QStringList> rows = csv(w->grd_ht_exchange);
    ASSERT_GE(rows.size(), 7);
    EXPECT_EQ(rows[1].mid(0, 2), (QStringList{"设备款", "￥1,170.00"}));
    EXPECT_EQ(rows[2].mid(2, 2), (QStringList{"增值税", "￥170.00"})) << rows[2].join('|').toStdString();
    EXPECT_EQ(rows[2].mid(7, 2), (QStringList{"税负", "￥7.00"})) << rows[2].join('|').toStdString();

    printFromPreview(w->btn_print);
    EXPECT_TRUE(w->Report->PreviewOptions.Modal);
    QString text = printedText(0);
    for (const char* e : {"合同结算表-编号:HT-1", "销售员:李四", "合同日期:2025-01-01至2025-12-31", "170.00", "税负"})
        EXPECT_TRUE(text.contains(folded(QString::fromUtf8(e)))) << e << "\n" << text.toStdString();

    // The totals over both contracts of the list.
    w->btn_exchange->click();
    EXPECT_EQ(w->pgc_result->tabText(0), QStringLiteral("合同结算表-所有符合条件的合同结算总计"));
    rows = csv(w->grd_ht_exchange);
    EXPECT_EQ(rows[1].mid(0, 2), (QStringList{"设备款", "￥1,287.00"}));
    EXPECT_TRUE(w->TotalsWhere.contains(QStringLiteral("ht_pact.vocstate<>'关闭'")));

    // 打印选中: nothing ticked prints nothing; two ticked, two jobs, no preview.
    const int jobs = int(printing_->printJobs.size());
    w->btn_printsel->click();
    EXPECT_EQ(printing_->printJobs.size(), jobs);
    tick(*w, QStringLiteral("HT-1"));
    tick(*w, QStringLiteral("HT-2"));
    const int dialogs = int(ui_->dialogTitles.size());
    w->btn_printsel->click();
    ASSERT_EQ(printing_->printJobs.size(), jobs + 2);
    EXPECT_EQ(ui_->dialogTitles.size(), dialogs);
    EXPECT_FALSE(printing_->printJobs[jobs].showDialog);
    EXPECT_TRUE(printedText(jobs).contains(folded(QStringLiteral("合同结算表 - 编号: HT-1  "))));
    EXPECT_TRUE(printedText(jobs + 1).contains(QStringLiteral("117.00")));
    EXPECT_EQ(w->ProgressBar, nullptr);
    EXPECT_FALSE(w->Report->PreviewOptions.Modal);
}

// 合同结算表 opened on the contract current in the contract window: its
// print names the contract's salesperson and customer as a move to the row does.
TEST_P(ReportWindowsTest, SettlementOfTheCurrentContractNamesItsParties) {
    const int saler = addPerson(QStringLiteral("李四"));
    const int customer = addCompany(QStringLiteral("乙方公司"));
    exec(QStringLiteral("update ht_pact set saler=:s, salecomp=:c where rid=:r"), {{"s", saler}, {"c", customer}, {"r", pact}});
    write({{'R', "设备款", "1170"}});
    CurrentPactRid = pact;
    const auto w = open<Tfrm_ht_exchange_rpt>();
    printFromPreview(w->btn_print);
    const QString text = printedText(0);
    for (const char* e : {"销售员:李四", "客户:乙方公司", "1,170.00"})
        EXPECT_TRUE(text.contains(folded(QString::fromUtf8(e)))) << e << "\n" << text.toStdString();
}

// 往来对账及催款函: the statement with the arrears in the caption, the letter
// printed with the customer, the arrears and the date; 打印选中 of two.
TEST_P(ReportWindowsTest, StatementOfAccount) {
    const int customer = addCompany(QStringLiteral("乙方公司"));
    exec(QStringLiteral("update ht_pact set salecomp=:c, tmoney=:t"),
         {{"c", customer}, {"t", QVariant::fromValue(qv::Currency::fromRaw(10000000))}});
    write({{'R', "设备款", "1634.5", "2025-01-10"}, {'r', "设备款", "400", "2025-01-11"},
           {'R', "安装款", "300", "2025-02-01"}, {'R', "设备款", "50", "2025-01-01", "0", 1}});
    const auto w = open<Tfrm_ht_billandar_rpt>();
    EXPECT_EQ(w->grd_ht_pact->toolTip(), QStringLiteral("单击任一合同，查询对账信息."));
    moveTo(*w, QStringLiteral("HT-1"));
    // The arrears in two decimals, no thousands separator, in the tab and in the letter.
    EXPECT_EQ(w->pgc_result->tabText(0), QStringLiteral("往来对账及催款 - 合同编号: HT-1  累积欠款: 1234.50 "));
    EXPECT_EQ(w->CustomerName, QStringLiteral("乙方公司"));
    EXPECT_EQ(w->ArrearsText, QStringLiteral("1234.50"));
    const QList<QStringList> rows = csv(w->grd_ht_billandar);
    ASSERT_EQ(rows.size(), 14);
    EXPECT_EQ(column(rows, 5).mid(0, 4), (QStringList{"验收:", "", "应收合计:", "￥600"}));

    printFromPreview(w->btn_print);
    const QString text = printedText(0);
    for (const char* e : {"致:乙方公司", "截至2025年1月12日", "人民币1234.50元", "累积欠款:￥1234.50", "1,634.50",
                          "300.00", "400.00"})
        EXPECT_TRUE(text.contains(folded(QString::fromUtf8(e)))) << e << "\n" << text.toStdString();

    tick(*w, QStringLiteral("HT-1"));
    tick(*w, QStringLiteral("HT-2"));
    w->btn_printsel->click();
    ASSERT_EQ(printing_->printJobs.size(), 3);
    EXPECT_TRUE(printedText(2).contains(QStringLiteral("人民币50.00元"))) << printedText(2).toStdString();
    EXPECT_EQ(w->pgc_result->tabText(0), QStringLiteral("往来对账及催款 - 合同编号: HT-2  累积欠款: 50.00 "));
}

// A receivable not yet due (its ten-year default) beside a receipt made: the
// tab shows the overpayment signed, the letter states no debt, never a
// negative one; the statement's lines stay.
TEST_P(ReportWindowsTest, DunningLetterNeverClaimsANegativeDebt) {
    const int customer = addCompany(QStringLiteral("乙方公司"));
    exec(QStringLiteral("update ht_pact set salecomp=:c, tmoney=:t"),
         {{"c", customer}, {"t", QVariant::fromValue(qv::Currency::fromRaw(10000000))}});
    write({{'R', "设备款", "1000", "2035-01-12"}, {'r', "设备款", "1100", "2025-01-12"}});
    const auto w = open<Tfrm_ht_billandar_rpt>();
    moveTo(*w, QStringLiteral("HT-1"));
    EXPECT_EQ(w->pgc_result->tabText(0), QStringLiteral("往来对账及催款 - 合同编号: HT-1  累积欠款: -1100.00 "));
    EXPECT_EQ(w->ArrearsText, QStringLiteral("-1100.00"));
    printFromPreview(w->btn_print);
    const QString text = printedText(0);
    for (const char* e : {"人民币0.00元", "累积欠款:￥0.00", "应收合计:", "￥-100", "1,100.00"})
        EXPECT_TRUE(text.contains(folded(QString::fromUtf8(e)))) << e << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("-1100"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("-1,100"))) << text.toStdString();
}

// The largest amount the dialogs take, as a contract's amount and as a
// receivable, shows whole in the statement window's money cells: every digit
// in a cell of the ledger lines, no star in place of one; a negative amount
// of that size (a balance) keeps its sign too.
TEST_P(ReportWindowsTest, StatementWindowShowsTheLargestAmountWhole) {
    const qv::Currency largest = *qv::Currency::fromString(QStringLiteral("999999999999.99"));
    exec(QStringLiteral("update ht_pact set tmoney=:t"), {{"t", QVariant::fromValue(largest)}});
    write({{'R', "设备款", "999999999999.99", "2025-01-10"}, {'r', "设备款", "999999999999.99", "2025-01-11"}});
    const auto w = open<Tfrm_ht_billandar_rpt>();
    moveTo(*w, QStringLiteral("HT-1"));
    // The characters the money cell of the first row shows, laid out by the
    // grid's painter in the cell's rectangle, for the cell's amount and for
    // its negative.
    const auto shown = [](TDBGridQv* g, const QString& field) {
        for (int c = 0; c < g->Model()->columnCount(); ++c) {
            if (g->Model()->ColumnAt(c)->FieldName() != field) continue;
            const QModelIndex index = g->Model()->index(0, c);
            const qv::Currency amount = index.data(TDBGridQvModel::AmountRole).value<qv::Currency>();
            g->ApplyCurrencySettings();
            const TQvCurrencyEdit& settings = *g->CurrencyPainter();
            const QFontMetrics fm(settings.Font());
            CurrencyMetrics m;
            m.zeroWidth = fm.horizontalAdvance(QLatin1Char('0'));
            m.symbolWidth = fm.horizontalAdvance(settings.CurrencySymbol());
            m.textHeight = fm.height();
            const QRect rect = g->visualRect(index).adjusted(0, 0, -1, -1);
            // The report grids write a negative amount in red, without its sign.
            return QStringList{LayoutCurrency(settings, rect, amount, m).cells.trimmed(),
                               LayoutCurrency(settings, rect, qv::Currency::fromRaw(-amount.raw()), m)
                                   .cells.remove(QLatin1Char('-'))
                                   .trimmed()};
        }
        ADD_FAILURE() << "no column " << field.toStdString();
        return QStringList();
    };
    const QStringList whole{QStringLiteral("99999999999999"), QStringLiteral("99999999999999")};
    EXPECT_EQ(shown(w->grd_ht_pact, QStringLiteral("ht_pact_tmoney")), whole);
    EXPECT_EQ(shown(w->grd_ht_billandar, QStringLiteral("ht_pactapar_armoney")), whole);
    EXPECT_EQ(shown(w->grd_ht_billandar, QStringLiteral("ht_pactapar_ermoney")), whole);
}

// The template designer: only the previews of the settlement statement and
// the statement of account open it; its data tree shows the data item's
// fields and the twelve variables; a bad format or a name that is no field is
// refused with the reader's message and nothing is written; a text edited and
// an object dragged are saved to the file store, shown, and printed at once
// and by the next print.
TEST_P(ReportWindowsTest, TemplateDesigner) {
    const int customer = addCompany(QStringLiteral("乙方公司"));
    exec(QStringLiteral("update ht_pact set salecomp=:c, tmoney=:t"),
         {{"c", customer}, {"t", QVariant::fromValue(qv::Currency::fromRaw(10000000))}});
    write({{'R', "设备款", "1000", "2025-01-10"}, {'r', "设备款", "400", "2025-01-11"}});
    const QString store = program_.filePath(QStringLiteral("Console/RunTimeData/Report/往来对账及催款.qvxt"));
    auto readStore = [&] {
        QFile f(store);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray shipped = readStore();

    {
        const auto overview = open<Tfrm_ht_araplist_rpt>();
        moveTo(*overview, QStringLiteral("HT-1"));
        bool previewed = false;
        ui_->onDialog = [&](QDialog& d) {
            if (auto* p = qobject_cast<TqvxPreviewDialog*>(&d)) {
                previewed = true;
                EXPECT_FALSE(p->action(QStringLiteral("编辑"))->isVisible());
            }
            return 0;
        };
        overview->btn_print->click();
        EXPECT_TRUE(previewed);
    }

    const auto w = open<Tfrm_ht_billandar_rpt>();
    moveTo(*w, QStringLiteral("HT-1"));
    int designers = 0;
    double movedFrom = -1, movedTo = -1;
    ui_->onDialog = [&](QDialog& d) -> int {
        if (auto* p = qobject_cast<TqvxPreviewDialog*>(&d)) {
            QAction* edit = p->action(QStringLiteral("编辑"));
            EXPECT_TRUE(edit->isVisible());
            EXPECT_TRUE(edit->isEnabled());
            edit->trigger();
            // The preview shows the saved template at once.
            bool shown = false;
            for (const auto& t : p->pageView()->report()->pages[0].texts) shown = shown || t.text.contains(QStringLiteral("台鉴"));
            EXPECT_TRUE(shown);
            p->action(QStringLiteral("打印"))->trigger();
            return 0;
        }
        auto* designer = qobject_cast<TqvxDesignerDialog*>(&d);
        if (!designer) return 0;
        ++designers;
        designer->show();
        QTreeWidget* data = designer->dataTree();
        EXPECT_EQ(data->topLevelItemCount(), 2);
        if (data->topLevelItemCount() != 2) return 0;
        EXPECT_EQ(data->topLevelItem(0)->text(0), QStringLiteral("ht_billandar"));
        QStringList fields, variables;
        for (int i = 0; i < data->topLevelItem(0)->childCount(); ++i) fields << data->topLevelItem(0)->child(i)->text(0);
        for (int i = 0; i < data->topLevelItem(1)->childCount(); ++i) variables << data->topLevelItem(1)->child(i)->text(0);
        for (const char* f : {"ht_pactapar_artype", "ht_pactapar_armoney", "ht_pactapar_erdate", "ht_pactapar_remark"})
            EXPECT_TRUE(fields.contains(QLatin1String(f))) << f;
        EXPECT_EQ(data->topLevelItem(1)->text(0), QStringLiteral("系统变量"));
        EXPECT_EQ(variables, (QStringList{"Date", "Time", "Page", "Page#", "TotalPages", "TotalPages#", "Line", "Line#",
                                          "CompanyName#", "OperatorName#", "BegDate", "EndDate"}));

        // The first text of the title band, and a money text of the data band.
        QTreeWidgetItem* title = nullptr;
        QTreeWidgetItem* money = nullptr;
        QTreeWidgetItem* root = designer->structureTree()->topLevelItem(0);
        for (int i = 0; i < root->childCount(); ++i) {
            QTreeWidgetItem* band = root->child(i);
            if (band->text(0) == QStringLiteral("报表标题") && band->childCount() > 0) title = band->child(0);
            if (band->text(0).startsWith(QStringLiteral("数据:")))
                for (int j = 0; j < band->childCount(); ++j)
                    if (band->child(j)->text(0).contains(QStringLiteral("money]"))) money = band->child(j);
        }
        EXPECT_TRUE(title && money);
        if (!title || !money) return 0;

        // The report's own properties: the paper and the font, each its own size.
        designer->structureTree()->setCurrentItem(root);
        auto* paper = qobject_cast<QComboBox*>(designer->propertyEditor(QStringLiteral("page.size")));
        auto* fontSize = qobject_cast<QDoubleSpinBox*>(designer->propertyEditor(QStringLiteral("font.size")));
        EXPECT_TRUE(paper && fontSize);
        if (!paper || !fontSize) return 0;
        EXPECT_EQ(paper->currentData().toString(), QStringLiteral("A4"));
        EXPECT_GT(fontSize->value(), 0);

        // A format the reader does not know, then a name that is no field.
        designer->structureTree()->setCurrentItem(money);
        auto* format = qobject_cast<QComboBox*>(designer->propertyEditor(QStringLiteral("format")));
        EXPECT_NE(format, nullptr);
        if (!format) return 0;
        format->setEditText(QStringLiteral("0.000"));
        ui_->messages.clear();
        EXPECT_FALSE(designer->save());
        EXPECT_EQ(ui_->messages.size(), 1);
        EXPECT_TRUE(ui_->lastText().startsWith(QStringLiteral("报表模板 \"往来对账及催款.qvxt\" 第 "))) << ui_->lastText().toStdString();
        EXPECT_TRUE(ui_->lastText().endsWith(QStringLiteral("属性 \"format\" 的值 \"0.000\" 无效"))) << ui_->lastText().toStdString();
        format->setCurrentIndex(format->findData(QStringLiteral("#,##0.00")));
        designer->structureTree()->setCurrentItem(title);
        auto* text = qobject_cast<QLineEdit*>(designer->propertyEditor(QStringLiteral("text")));
        EXPECT_NE(text, nullptr);
        if (!text) return 0;
        text->setText(QStringLiteral("往来对账函 [客户]"));
        EXPECT_FALSE(designer->save());
        EXPECT_TRUE(ui_->lastText().contains(QStringLiteral("\"客户\" 既不是数据项 \"ht_billandar\" 的字段，也不是报表变量")))
            << ui_->lastText().toStdString();
        EXPECT_EQ(readStore(), shipped);

        // A text edited with a variable from the data tree, and dragged 20 mm left.
        text->setText(QStringLiteral("往来对账函 "));
        text->setCursorPosition(text->text().size());
        for (int i = 0; i < data->topLevelItem(1)->childCount(); ++i)
            if (data->topLevelItem(1)->child(i)->text(0) == QStringLiteral("BegDate"))
                emit data->itemDoubleClicked(data->topLevelItem(1)->child(i), 0);
        text->insert(QStringLiteral(" 台鉴"));
        EXPECT_EQ(designer->selected().text(), QStringLiteral("往来对账函 [BegDate] 台鉴"));
        movedFrom = designer->selected().attribute(QStringLiteral("x")).toDouble();
        TqvxDesignSheet* sheet = designer->sheet();
        const QPoint from = sheet->objectRect(designer->selected()).center();
        const QPoint to = from + QPoint(int(std::lround(20 * sheet->pxPerMm())), 0);
        QTest::mousePress(sheet, Qt::LeftButton, {}, from);
        QTest::mouseMove(sheet, to);
        QTest::mouseRelease(sheet, Qt::LeftButton, {}, to);
        movedTo = designer->selected().attribute(QStringLiteral("x")).toDouble();
        EXPECT_TRUE(designer->isDirty());
        EXPECT_TRUE(designer->save());
        EXPECT_FALSE(designer->isDirty());
        return int(QDialog::Accepted);
    };
    w->btn_print->click();
    ui_->onDialog = {};
    EXPECT_EQ(designers, 1);
    EXPECT_DOUBLE_EQ(movedTo - movedFrom, 20);

    const QByteArray saved = readStore();
    const auto parsed = qv::report::parseReportTemplate(saved, QStringLiteral("往来对账及催款.qvxt"));
    ASSERT_TRUE(parsed.ok()) << parsed.error->message().toStdString();
    EXPECT_DOUBLE_EQ(parsed.report->title->texts[0].x, movedTo);
    EXPECT_TRUE(saved.contains("<!--")) << "the template's comments stay";
    ASSERT_EQ(printing_->printJobs.size(), 1);
    EXPECT_TRUE(printedText(0).contains(QStringLiteral("往来对账函乙方公司台鉴"))) << printedText(0).toStdString();
    // The next print reads the template from the file store again.
    printFromPreview(w->btn_print);
    ASSERT_EQ(printing_->printJobs.size(), 2);
    EXPECT_TRUE(printedText(1).contains(QStringLiteral("往来对账函乙方公司台鉴")));
}

// The launcher finds the five windows by their class names.
TEST(ReportWindowsRegistry, FiveWindows) {
    RegisterReportWindows();
    for (const char* name : {"Tfrm_ht_araplist_rpt", "Tfrm_ht_ardtl_rpt", "Tfrm_ht_arapdtl_rpt", "Tfrm_ht_exchange_rpt",
                             "Tfrm_ht_billandar_rpt"})
        EXPECT_TRUE(qv::IsProgramWindowRegistered(QString::fromLatin1(name))) << name;
}
