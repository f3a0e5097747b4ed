// The report component: one message for a bad template, the variables kept
// between prints, printing with and without the print dialog or a printer,
// the preview's commands, and the print path from the file store.
#include "core/records/QvParameters.h"
#include "core/ui/services.h"
#include "report/printing.h"
#include "report/qvxReport.h"
#include "report/report_export.h"
#include "report/report_preview.h"
#include "report_fixture.h"

#include "report/report_pageview.h"
#include <QAction>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The data band is 100 mm a row, so with the fixture's 277 mm of usable height the first page
// takes the 10 mm title, two rows and the 6 mm footer (216 mm); a third row would need 316 mm, so
// the three fixture rows make two pages, which later tests rely on.
const QString kTemplate = QStringLiteral(
    "<title height=\"10\"><text x=\"0\" y=\"0\" w=\"190\" h=\"8\">[CompanyName#] 收付一览表 [OperatorName#]</text></title>\n"
    "<data item=\"ht_araplist\" height=\"100\"><text x=\"0\" y=\"0\" w=\"60\" h=\"6\">[vocno] [compname]</text></data>\n"
    "<pagefooter height=\"6\"><text x=\"0\" y=\"0\" w=\"60\" h=\"6\">第 [Page] 页 共 [TotalPages] 页</text></pagefooter>");

// Each test gets its own scripted services and printing, a temporary folder, and a report bound to
// three numbered rows under the data item name the template reads.
class ReportComponent : public ::testing::Test {
protected:
    void SetUp() override {
        qv::report::RegisterReportExports();
        // Print jobs write their files into the temporary folder, so a test can read the printed
        // PDF's text back from a recorded job.
        printing->printFolder = dir.path();
        data.SetName(QStringLiteral("ht_araplist"));
        data.Bind(reporttest::numberedRows(3)); // two pages of 100 mm rows
        report.Title = QStringLiteral("收付一览表");
    }

    // Reads a template from memory. The data set list is assigned after loading whatever the
    // result, so every test works with the fixture's data set whether or not the template was
    // read.
    bool load(const QByteArray& bytes) {
        QBuffer b;
        b.setData(bytes);
        b.open(QIODevice::ReadOnly);
        // This file name is the one the error message quotes back, and the name a missing template
        // would be reported under.
        const bool ok = report.LoadFromStream(b, QStringLiteral("收付一览表.qvxt"));
        report.DataSets() = {&data};
        return ok;
    }

    // The scripted services and printing are declared before the report, so by C++ member order
    // they exist for the report's whole life and are torn down only after it.
    qv::ScopedScriptedServices fake;
    qv::ScopedScriptedPrinting printing;
    QTemporaryDir dir;
    TqvxDBDataset data;
    TqvxReport report;
};

} // namespace

TEST_F(ReportComponent, BadTemplateIsToldOnceAndNothingPrints) {
    EXPECT_FALSE(load(reporttest::wrap(QStringLiteral("<data item=\"ht_araplist\" height=\"5\">\n<txt/></data>"))));
    EXPECT_FALSE(report.PrepareReport());
    // Loading and preparing both failed, yet exactly one message is expected, so the template's
    // fault is reported once and not again by PrepareReport.
    ASSERT_EQ(fake->messages.size(), 1);
    EXPECT_EQ(fake->messages[0].text, QStringLiteral("报表模板 \"收付一览表.qvxt\" 第 5 行: 未知的元素 <txt>"));
    EXPECT_EQ(report.Prepared(), nullptr);
    EXPECT_FALSE(report.Print());
    // With nothing prepared, ShowReport opens no dialog and Print records no job.
    report.ShowReport();
    EXPECT_TRUE(printing->printJobs.isEmpty());
    EXPECT_TRUE(fake->dialogTitles.isEmpty());
}

TEST_F(ReportComponent, PrintsWithAndWithoutTheDialog) {
    ASSERT_TRUE(load(reporttest::wrap(kTemplate)));
    report.CompanyName = QStringLiteral("维姆拉公司");
    report.OperatorName = QStringLiteral("管理员");
    ASSERT_TRUE(report.PrepareReport());
    EXPECT_EQ(report.PageCount(), 2);

    // Through the print dialog; the operator cancels, then prints.
    printing->printDialogAnswers = {false};
    EXPECT_FALSE(report.Print());
    EXPECT_TRUE(report.Print());
    // Silent printing on the default printer.
    report.PrintOptions.ShowDialog = false;
    EXPECT_TRUE(report.Print());
    ASSERT_EQ(printing->printJobs.size(), 3);
    // A cancelled print is still recorded as a job, with a Cancelled result.
    EXPECT_EQ(printing->printJobs[0].result, qv::PrintResult::Cancelled);
    EXPECT_TRUE(printing->printJobs[1].showDialog);
    EXPECT_FALSE(printing->printJobs[2].showDialog);
    EXPECT_EQ(printing->printJobs[2].pageCount, 2);
    const QString text = reporttest::pdfText(printing->printJobs[2].file);
    EXPECT_TRUE(text.contains(QStringLiteral("维姆拉公司收付一览表管理员"))) << text.toStdString();
    // Row 3 falls on page 2, and its company is 公司0 because (3 - 1) / 1000000 is 0; the footer
    // shows TotalPages resolved to 2 on the last page.
    EXPECT_TRUE(text.contains(QStringLiteral("V0003公司0"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("第2页共2页"))) << text.toStdString();
    EXPECT_TRUE(fake->messages.isEmpty());
}

TEST_F(ReportComponent, WithoutAPrinterTheOperatorIsTold) {
    ASSERT_TRUE(load(reporttest::wrap(kTemplate)));
    ASSERT_TRUE(report.PrepareReport());
    printing->printerAvailable = false;
    EXPECT_FALSE(report.Print());
    ASSERT_EQ(fake->messages.size(), 1);
    EXPECT_EQ(fake->messages[0].text, QStringLiteral("没有安装打印机，不能打印。"));
    // A job entry is still recorded when no printer is available, but it has no file.
    EXPECT_TRUE(printing->printJobs[0].file.isEmpty());
}

// The four properties stay from one print to the next until set again.
TEST_F(ReportComponent, PropertiesStayBetweenPrints) {
    // Set once, before either load, to show that reloading the template does not reset it.
    report.CompanyName = QStringLiteral("甲公司");
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(load(reporttest::wrap(kTemplate)));
        ASSERT_TRUE(report.PrepareReport());
        // OperatorName is never set here, so its placeholder resolves to nothing and leaves the
        // trailing space of the title text.
        EXPECT_EQ(report.Prepared()->pages[0].texts[0].text, QStringLiteral("甲公司 收付一览表 "));
    }
    report.Clear();
    EXPECT_EQ(report.property("CompanyName").toString(), QStringLiteral("甲公司"));
    // The four properties follow eight other system variables in the list.
    EXPECT_EQ(TqvxReport::SystemVariables().mid(8),
              QStringList({"CompanyName#", "OperatorName#", "BegDate", "EndDate"}));
}

TEST_F(ReportComponent, PreviewOffersPrintExportPageSetupZoomAndPages) {
    ASSERT_TRUE(load(reporttest::wrap(kTemplate)));
    const QString pdf = dir.filePath(QStringLiteral("导出"));
    // The first answer has no extension, to check that the export adds `.pdf` to it.
    fake->fileAnswers = {pdf, dir.filePath(QStringLiteral("r.html"))};
    bool ran = false;
    fake->onDialog = [&](QDialog& d) {
        auto* preview = dynamic_cast<TqvxPreviewDialog*>(&d);
        // Any dialog other than the preview is rejected so the test never blocks on it.
        if (!preview) return int(QDialog::Rejected);
        ran = true;
        EXPECT_TRUE(preview->windowState() & Qt::WindowMaximized);
        for (const char* text : {"打印", "打开", "保存", "导出", "查找", "大纲", "页面设置", "放大", "缩小", "适合宽度",
                                 "整页", "首页", "上页", "下页", "末页", "关闭"})
            EXPECT_NE(preview->action(QString::fromUtf8(text)), nullptr) << text;
        // 编辑 only where the form places the designer.
        EXPECT_FALSE(preview->action(QStringLiteral("编辑"))->isVisible());
        QStringList exports;
        for (QAction* a : preview->exportActions()) exports << a->text();
        EXPECT_EQ(exports, QStringList({"PDF 文件", "Excel 文件", "HTML 文件", "JPEG 图片", "RTF 文件"}));
        // ShowReport is called without PrepareReport, and the preview still shows the two laid-out
        // pages.
        EXPECT_EQ(preview->pageView()->pageCount(), 2);
        preview->action(QStringLiteral("下页"))->trigger();
        EXPECT_EQ(preview->currentPage(), 2);
        preview->action(QStringLiteral("首页"))->trigger();
        EXPECT_EQ(preview->currentPage(), 1);
        preview->exportActions()[0]->trigger();
        preview->exportActions()[1]->trigger();
        // Printing from the preview goes through the print dialog, which accounts for the single
        // recorded job with showDialog set.
        preview->action(QStringLiteral("打印"))->trigger();
        return int(QDialog::Rejected);
    };
    report.ShowReport();
    EXPECT_TRUE(ran);
    // Only the preview dialog is recorded, under the report's title; the print dialog of the
    // scripted printing does not show up in this list.
    EXPECT_EQ(fake->dialogTitles, QStringList({"收付一览表"}));
    // The chooser's name without an extension gets the export's own.
    EXPECT_TRUE(QFile::exists(pdf + QStringLiteral(".pdf")));
    EXPECT_TRUE(reporttest::pdfText(pdf + QStringLiteral(".pdf")).contains(QStringLiteral("V0001公司0")));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("r.html"))));
    ASSERT_EQ(fake->fileRequests.size(), 2);
    EXPECT_EQ(fake->fileRequests[0].filter, QStringLiteral("PDF 文件 (*.pdf)"));
    EXPECT_EQ(fake->fileRequests[0].defaultName, QStringLiteral("收付一览表.pdf"));
    ASSERT_EQ(printing->printJobs.size(), 1);
    EXPECT_TRUE(printing->printJobs[0].showDialog);
}

TEST_F(ReportComponent, PageSetupLaysTheReportOutAgain) {
    ASSERT_TRUE(load(reporttest::wrap(kTemplate)));
    ASSERT_TRUE(report.PrepareReport());
    ASSERT_EQ(report.PageCount(), 2);
    // Landscape A4 leaves room for one 100 mm row a page.
    ASSERT_TRUE(report.ApplyPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                                   QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter)));
    // Landscape A4 with 10 mm margins leaves 190 mm: the title, one row and the footer take 116 mm
    // and a second row would need 216 mm, so each of the three rows gets its own page.
    EXPECT_EQ(report.PageCount(), 3);
    EXPECT_EQ(report.PageLayout().orientation(), QPageLayout::Landscape);
}

// The windows' print path: the template from the file store, the grid's own
// rows under the data item's name.
TEST_F(ReportComponent, PrintGridReportFromTheFileStore) {
    // PrintGridReport looks for the template by name under the SvrPath folder's
    // Console/RunTimeData/Report, with the `.qvxt` extension added.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("store/Console/RunTimeData/Report")));
    QFile t(dir.filePath(QStringLiteral("store/Console/RunTimeData/Report/收付一览表.qvxt")));
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    t.write(reporttest::wrap(kTemplate));
    t.close();
    TQvParameters bag;
    bag.SetParam(QStringLiteral("SvrPath"), dir.filePath(QStringLiteral("store")));
    // The parameter bag goes to PrintGridReport in its QVariant form.
    const QVariant env = bag.GetData();
    const auto rows = reporttest::numberedRows(1);
    report.PrintOptions.ShowDialog = false;

    EXPECT_TRUE(PrintGridReport(report, env, QStringLiteral("收付一览表"), QStringLiteral("ht_araplist"), rows, false));
    ASSERT_EQ(printing->printJobs.size(), 1);
    EXPECT_TRUE(report.DataSets().isEmpty()) << "the item's data set goes with the print";

    // Nothing for no rows; the file store's message for a missing template;
    // a bad item name is told.
    EXPECT_FALSE(PrintGridReport(report, env, QStringLiteral("收付一览表"), QStringLiteral("ht_araplist"),
                                 reporttest::numberedRows(0), false));
    // An empty row set returns false without a message.
    EXPECT_TRUE(fake->messages.isEmpty());
    EXPECT_FALSE(PrintGridReport(report, env, QStringLiteral("合同结算表"), QStringLiteral("ht_exchange"), rows, false));
    ASSERT_EQ(fake->messages.size(), 1);
    EXPECT_TRUE(fake->lastText().contains(QStringLiteral("合同结算表.qvxt")));
    EXPECT_FALSE(PrintGridReport(report, env, QStringLiteral("收付一览表"), QStringLiteral("ht araplist"), rows, false));
    // An item name with a space in it is refused before any template is read.
    EXPECT_EQ(fake->lastText(), QStringLiteral("\"ht araplist\" 不是有效的数据项名称"));
    // An item the template does not read.
    EXPECT_FALSE(PrintGridReport(report, env, QStringLiteral("收付一览表"), QStringLiteral("ht_exchange"), rows, false));
    // The template reads ht_araplist, so rows offered under another item name are refused.
    EXPECT_TRUE(fake->lastText().contains(QStringLiteral("与报表绑定的数据项 \"ht_exchange\" 不符")));
    // Still one job: none of the refused calls printed anything.
    EXPECT_EQ(printing->printJobs.size(), 1);
}
