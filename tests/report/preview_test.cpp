// The preview beyond printing: its pages drawn by the report layer with no
// print system asked (a fake print server counts what reaches it), the report
// file saved and loaded back (same pages, same PDF text, damaged and foreign
// files refused with one message), find with its options and moves, the
// outline of the groups, and the navigator.
#include "core/ui/services.h"
#include "report/printing.h"
#include "report/qvxReport.h"
#include "report/report_export.h"
#include "report/report_pageview.h"
#include "report/report_preview.h"
#include "report/report_render.h"
#include "report_fixture.h"
#include "tests/support/fake_print_server.h"
#include "ui_report_pagesetup.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace qv::report;

namespace {

// 90 rows of three companies, each in two halves (rate 1 and 2): two group
// levels over four pages, and a page header with a Latin text for the case
// and whole-word options.
const QString kGrouped = QStringLiteral(
    "<pageheader height=\"8\"><text x=\"0\" y=\"0\" w=\"100\" h=\"8\">Contract list</text></pageheader>\n"
    "<group field=\"compname\"><groupheader height=\"8\"><text x=\"0\" y=\"0\" w=\"100\" h=\"8\">[compname]</text></groupheader>\n"
    "<group field=\"rate\"><groupheader height=\"8\"><text x=\"0\" y=\"0\" w=\"100\" h=\"8\">第 [rate] 批</text></groupheader></group></group>\n"
    "<data item=\"ht_araplist\" height=\"8\"><text x=\"0\" y=\"0\" w=\"100\" h=\"8\" border=\"lrb\">[vocno] [compname]</text>\n"
    "<text x=\"100\" y=\"0\" w=\"40\" h=\"8\" align=\"right\" format=\"#,##0.00\">[amount]</text><line x1=\"0\" y1=\"8\" x2=\"140\" y2=\"8\"/></data>\n"
    "<summary height=\"8\"><rect x=\"0\" y=\"0\" w=\"140\" h=\"8\"/><text x=\"100\" y=\"0\" w=\"40\" h=\"8\" bold=\"1\" align=\"right\">[SUM(amount)]</text></summary>\n"
    "<pagefooter height=\"6\"><text x=\"0\" y=\"0\" w=\"190\" h=\"6\" align=\"center\">第 [Page#] 页 共 [TotalPages#] 页</text></pagefooter>");

qv::RecordSetPtr groupedRows() {
    QList<std::tuple<QString, QString, QString, int, double>> v;
    const QString companies[] = {QStringLiteral("甲公司"), QStringLiteral("乙公司"), QStringLiteral("丙公司")};
    for (int c = 0; c < 3; ++c)
        for (int i = 1; i <= 30; ++i)
            v.append({QStringLiteral("HT-%1-%2").arg(c).arg(i, 2, 10, QLatin1Char('0')), companies[c],
                      QStringLiteral("%1.5").arg(i), i, i <= 15 ? 1.0 : 2.0});
    return reporttest::rows(v);
}

QImage picture(const LaidOutReport& r, int page) {
    QImage image(420, 594, QImage::Format_RGB32);
    image.setDotsPerMeterX(2000);
    image.setDotsPerMeterY(2000);
    image.fill(Qt::white);
    QPainter p(&image);
    PaintReportPage(p, r, page);
    return image;
}

class Preview : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterReportExports();
        data.SetName(QStringLiteral("ht_araplist"));
        data.Bind(groupedRows());
        report.Title = QStringLiteral("合同清单");
        QBuffer b;
        b.setData(reporttest::wrap(kGrouped));
        b.open(QIODevice::ReadOnly);
        ASSERT_TRUE(report.LoadFromStream(b, QStringLiteral("合同清单.qvxt")));
        report.DataSets() = {&data};
        ASSERT_TRUE(report.PrepareReport());
        ASSERT_GE(report.PageCount(), 4);
    }

    // Opens the preview and hands it to the test's steps; the dialogs the
    // preview opens go to `other`.
    void withPreview(const std::function<void(TqvxPreviewDialog&)>& steps) {
        bool ran = false;
        fake->onDialog = [&](QDialog& d) {
            auto* preview = qobject_cast<TqvxPreviewDialog*>(&d);
            if (!preview) return other ? other(d) : int(QDialog::Rejected);
            preview->resize(900, 700);
            preview->show();
            QCoreApplication::processEvents();
            ran = true;
            steps(*preview);
            return int(QDialog::Rejected);
        };
        report.ShowReport();
        fake->onDialog = {};
        EXPECT_TRUE(ran);
    }

    qv::ScopedScriptedServices fake;
    qv::ScopedScriptedPrinting printing;
    std::function<int(QDialog&)> other;
    QTemporaryDir dir;
    TqvxDBDataset data;
    TqvxReport report;
};

} // namespace

// Showing the pages, zooming, turning them and setting the page up ask the
// print system nothing, also when its server answers late.
TEST_F(Preview, NothingAsksThePrintSystem) {
    qvtest::FakePrintServer server(50);
    qvtest::ScopedPrintServerEnv env(server);
    withPreview([&](TqvxPreviewDialog& p) {
        // The first page on the screen: white paper inside its frame, the
        // dark background beside it.
        bool shown = false;
        QObject::connect(p.pageView(), &TqvxPageView::firstPageShown, [&] { shown = true; });
        p.pageView()->setReport(p.pageView()->report()); // told again for the next paint
        const QImage screen = p.pageView()->viewport()->grab().toImage();
        EXPECT_TRUE(shown);
        const QRect page = p.pageView()->pageRectInView(0);
        EXPECT_EQ(screen.pixelColor(page.topLeft() + QPoint(3, 3)), QColor(Qt::white));
        EXPECT_NE(screen.pixelColor(page.topLeft() - QPoint(4, 4)), QColor(Qt::white));
        for (const char* a : {"放大", "缩小", "整页", "适合宽度", "末页", "首页"}) p.action(QString::fromUtf8(a))->trigger();
        other = [](QDialog& d) {
            if (auto* setup = qobject_cast<TqvxPageSetupDialog*>(&d)) {
                setup->form()->rb_landscape->setChecked(true);
                return int(QDialog::Accepted);
            }
            return int(QDialog::Rejected);
        };
        const int portraitPages = p.pageView()->pageCount();
        p.action(QStringLiteral("页面设置"))->trigger();
        EXPECT_GT(p.pageView()->pageCount(), portraitPages) << "landscape holds fewer rows a page";
        EXPECT_EQ(report.PageLayout().orientation(), QPageLayout::Landscape);
    });
    EXPECT_EQ(server.connections(), 0);
}

// The page view draws the pages the report layer paints, a page number goes
// to its page, and the navigator follows.
TEST_F(Preview, Navigator) {
    withPreview([&](TqvxPreviewDialog& p) {
        const int n = report.PageCount();
        EXPECT_EQ(p.pageView()->pageCount(), n);
        EXPECT_EQ(p.currentPage(), 1);
        EXPECT_FALSE(p.action(QStringLiteral("首页"))->isEnabled());
        p.pageNumberEdit()->setValue(3);
        EXPECT_EQ(p.currentPage(), 3);
        p.action(QStringLiteral("下页"))->trigger();
        EXPECT_EQ(p.currentPage(), 4);
        p.action(QStringLiteral("末页"))->trigger();
        EXPECT_EQ(p.currentPage(), n);
        EXPECT_EQ(p.pageNumberEdit()->value(), n);
        EXPECT_FALSE(p.action(QStringLiteral("下页"))->isEnabled());
        p.action(QStringLiteral("首页"))->trigger();
        EXPECT_EQ(p.currentPage(), 1);
        // Scrolling by hand makes the page under the middle the current one.
        p.pageView()->fitToPage();
        const QRect second = p.pageView()->pageRectInView(1);
        p.pageView()->verticalScrollBar()->setValue(p.pageView()->verticalScrollBar()->value() + second.top());
        EXPECT_EQ(p.currentPage(), 2);
        EXPECT_EQ(p.pageNumberEdit()->value(), 2);
    });
}

// The outline lists the groups in report order, nested, and a click goes to
// the page where the group begins.
TEST_F(Preview, OutlineListsTheGroupsAndGoesToTheirPages) {
    const LaidOutReport& r = *report.Prepared();
    ASSERT_EQ(r.outline.size(), 9u);
    withPreview([&](TqvxPreviewDialog& p) {
        QTreeWidget* tree = p.outlineTree();
        EXPECT_TRUE(tree->isVisible()) << "a report with groups opens with its outline";
        QStringList top;
        for (int i = 0; i < tree->topLevelItemCount(); ++i) top << tree->topLevelItem(i)->text(0);
        EXPECT_EQ(top, (QStringList{"甲公司", "乙公司", "丙公司"}));
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            QTreeWidgetItem* company = tree->topLevelItem(i);
            ASSERT_EQ(company->childCount(), 2);
            EXPECT_EQ(company->child(0)->text(0), r.outline[std::size_t(i * 3 + 1)].text);
            EXPECT_EQ(company->child(1)->text(0), r.outline[std::size_t(i * 3 + 2)].text);
            for (QTreeWidgetItem* item : {company, company->child(1)}) {
                tree->setCurrentItem(item);
                emit tree->itemClicked(item, 0);
                // The page shown holds the group's header.
                const QString header = item == company ? company->text(0) : QStringLiteral("第 2 批");
                const QStringList texts = reporttest::texts(r.pages[std::size_t(p.currentPage() - 1)]);
                EXPECT_TRUE(texts.contains(header)) << header.toStdString() << " page " << p.currentPage();
            }
        }
    });
}

// Find counts the hits over all pages, with whole word and case as options,
// marks them, and steps through them from page to page and round again.
TEST_F(Preview, FindCountsMarksAndMoves) {
    const LaidOutReport& r = *report.Prepared();
    const int pages = report.PageCount();
    struct Case {
        const char* what;
        bool wholeWord, matchCase;
        int hits;
    };
    for (const Case& c : {Case{"甲公司", false, false, 31}, Case{"公司", true, false, 0}, Case{"contract", false, false, pages},
                          Case{"contract", false, true, 0}, Case{"list", true, true, pages}, Case{"lis", true, false, 0},
                          Case{"HT-1-", false, false, 30}})
        EXPECT_EQ(int(FindInReport(r, QString::fromUtf8(c.what), c.wholeWord, c.matchCase).size()), c.hits) << c.what;

    // A hit is marked where its characters stand: "丙公司" after "HT-2-01 "
    // in a left-aligned text, one line high, inside the text's box.
    const auto hits = FindInReport(r, QStringLiteral("丙公司"), false, false);
    ASSERT_FALSE(hits.empty());
    const PlacedText& placed = r.pages[std::size_t(hits.back().page)].texts[std::size_t(hits.back().text)];
    const auto boxes = TextRangeBoxes(r, placed, hits.back().from, hits.back().length);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_GT(boxes[0].left(), placed.box.left() + 5);
    EXPECT_LT(boxes[0].width(), placed.box.width() / 2);
    EXPECT_TRUE(placed.box.contains(boxes[0]));

    withPreview([&](TqvxPreviewDialog& p) {
        p.action(QStringLiteral("查找"))->trigger();
        ASSERT_TRUE(p.findEdit()->isVisible());
        p.findEdit()->setText(QStringLiteral("丙公司"));
        EXPECT_EQ(p.hits().size(), 31u);
        // From the first page the first hit; round from the last to the first.
        p.findNext();
        EXPECT_EQ(p.currentHit(), 0);
        const int firstPage = p.hits().front().page + 1;
        EXPECT_EQ(p.currentPage(), firstPage);
        p.findPrevious();
        EXPECT_EQ(p.currentHit(), 30);
        EXPECT_EQ(p.currentPage(), p.hits().back().page + 1);
        QTest::keyClick(p.findEdit(), Qt::Key_Return);
        EXPECT_EQ(p.currentHit(), 0);
        p.caseBox()->setChecked(true);
        p.findEdit()->setText(QStringLiteral("Contract"));
        EXPECT_EQ(int(p.hits().size()), pages);
        p.wholeWordBox()->setChecked(true);
        p.findEdit()->setText(QStringLiteral("Contr"));
        EXPECT_TRUE(p.hits().empty());
        // Closing the bar takes the marks away.
        p.action(QStringLiteral("查找"))->trigger();
        EXPECT_TRUE(p.hits().empty());
    });
}

// 工具: the hand drags the pages, the zoom tool zooms in where it clicks and
// out with Shift, the text tool selects the texts its rectangle touches and
// Ctrl+C copies them in reading order, a row's texts apart by tabs.
TEST_F(Preview, ToolsDragZoomAndSelectText) {
    const LaidOutReport& r = *report.Prepared();
    // The first two data rows of page 1: the texts of the two data bands.
    const ReportPage& first = r.pages[0];
    std::vector<const PlacedText*> rows;
    for (const PlacedBand& b : first.bands)
        if (b.kind == BandKind::Data && rows.size() < 4)
            for (int i = b.firstText; i < b.firstText + b.textCount; ++i) rows.push_back(&first.texts[std::size_t(i)]);
    ASSERT_EQ(rows.size(), 4u);
    const QString expected =
        rows[0]->text + QLatin1Char('\t') + rows[1]->text + QLatin1Char('\n') + rows[2]->text + QLatin1Char('\t') + rows[3]->text;

    withPreview([&](TqvxPreviewDialog& p) {
        TqvxPageView* view = p.pageView();
        QWidget* paper = view->viewport();
        ASSERT_NE(p.action(QStringLiteral("工具")), nullptr);
        EXPECT_TRUE(p.action(QStringLiteral("手形工具"))->isChecked());
        view->fitToWidth();
        const auto drag = [&](QPoint from, QPoint to, Qt::KeyboardModifiers m = Qt::NoModifier) {
            QTest::mousePress(paper, Qt::LeftButton, m, from);
            QTest::mouseMove(paper, (from + to) / 2);
            QTest::mouseMove(paper, to);
            QTest::mouseRelease(paper, Qt::LeftButton, m, to);
        };
        const int top = view->verticalScrollBar()->value();
        drag(QPoint(200, 300), QPoint(200, 200));
        EXPECT_EQ(view->verticalScrollBar()->value(), top + 100);

        p.action(QStringLiteral("缩放工具"))->trigger();
        const double zoom = view->zoom();
        QTest::mouseClick(paper, Qt::LeftButton, Qt::NoModifier, QPoint(300, 250));
        EXPECT_NEAR(view->zoom(), zoom * 1.25, 1e-9);
        QTest::mouseClick(paper, Qt::LeftButton, Qt::ShiftModifier, QPoint(300, 250));
        EXPECT_NEAR(view->zoom(), zoom, 1e-9);

        p.action(QStringLiteral("文本工具"))->trigger();
        view->setCurrentPage(1);
        const QRect page = view->pageRectInView(0);
        const double s = page.width() / r.pageWidth;
        const auto at = [&](double xMm, double yMm) {
            return QPoint(page.left() + int(xMm * s), page.top() + int(yMm * s));
        };
        // From inside the first row's first text to inside the second row's last.
        drag(at(rows[0]->box.left() + 2, rows[0]->box.center().y()),
             at(rows[3]->box.right() - 2, rows[3]->box.center().y()));
        EXPECT_EQ(view->selectedText(), expected);
        QApplication::clipboard()->clear();
        QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QApplication::clipboard()->text(), expected);
        // The drag moved no page; a click takes the one text under it.
        QTest::mouseClick(paper, Qt::LeftButton, Qt::NoModifier, at(rows[1]->box.center().x(), rows[1]->box.center().y()));
        EXPECT_EQ(view->selectedText(), rows[1]->text);
        p.action(QStringLiteral("手形工具"))->trigger();
        EXPECT_EQ(view->selectedText(), QString());
    });
}

// Saved and loaded back: the same pages (drawn alike), the same outline, and
// the same PDF text; the loaded report prints and exports like a fresh one
// and cannot be laid out again.
TEST_F(Preview, SaveAndLoadGiveTheSamePages) {
    const QString file = dir.filePath(QStringLiteral("清单"));
    const QString pdfFresh = dir.filePath(QStringLiteral("fresh.pdf"));
    const QString pdfLoaded = dir.filePath(QStringLiteral("loaded.pdf"));
    fake->fileAnswers = {file, pdfFresh};
    withPreview([&](TqvxPreviewDialog& p) {
        p.action(QStringLiteral("保存"))->trigger();
        p.exportActions()[0]->trigger();
    });
    ASSERT_TRUE(QFile::exists(file + QStringLiteral(".qvxp")));
    EXPECT_EQ(fake->fileRequests[0].filter, QStringLiteral("报表文件 (*.qvxp)"));
    EXPECT_EQ(fake->fileRequests[0].defaultName, QStringLiteral("合同清单.qvxp"));

    TqvxReport loaded;
    fake->fileAnswers = {file + QStringLiteral(".qvxp"), pdfLoaded};
    bool ran = false;
    fake->onDialog = [&](QDialog& d) {
        auto* p = qobject_cast<TqvxPreviewDialog*>(&d);
        if (!p) return int(QDialog::Rejected);
        ran = true;
        p->action(QStringLiteral("打开"))->trigger();
        EXPECT_EQ(p->pageView()->pageCount(), report.PageCount());
        EXPECT_EQ(p->outlineTree()->topLevelItemCount(), 3);
        EXPECT_FALSE(p->action(QStringLiteral("页面设置"))->isEnabled());
        EXPECT_EQ(p->windowTitle(), QStringLiteral("合同清单"));
        p->exportActions()[0]->trigger();
        p->action(QStringLiteral("打印"))->trigger();
        return int(QDialog::Rejected);
    };
    // A preview opened on a loaded file: an empty report component first.
    TqvxPreviewDialog empty(loaded);
    fake->onDialog(empty);
    EXPECT_TRUE(ran);
    ASSERT_TRUE(loaded.IsLoaded());
    EXPECT_TRUE(fake->messages.isEmpty()) << fake->lastText().toStdString();

    const LaidOutReport& a = *report.Prepared();
    const LaidOutReport& b = *loaded.Prepared();
    ASSERT_EQ(a.pages.size(), b.pages.size());
    for (std::size_t i = 0; i < a.pages.size(); ++i) {
        EXPECT_EQ(reporttest::texts(a.pages[i]), reporttest::texts(b.pages[i])) << i;
        EXPECT_TRUE(picture(a, int(i)) == picture(b, int(i))) << "page " << i + 1 << " is drawn otherwise";
    }
    ASSERT_EQ(a.outline.size(), b.outline.size());
    for (std::size_t i = 0; i < a.outline.size(); ++i) {
        EXPECT_EQ(a.outline[i].text, b.outline[i].text);
        EXPECT_EQ(a.outline[i].page, b.outline[i].page);
        EXPECT_EQ(a.outline[i].level, b.outline[i].level);
    }
    EXPECT_EQ(reporttest::pdfText(pdfFresh), reporttest::pdfText(pdfLoaded));
    EXPECT_TRUE(reporttest::pdfText(pdfLoaded).contains(QStringLiteral("第4页共")));
    // The tables of the exports read the bands and numbers the file kept.
    EXPECT_EQ(WriteReportHtml(BuildCellModel(a), QStringLiteral("t")), WriteReportHtml(BuildCellModel(b), QStringLiteral("t")));
    ASSERT_EQ(printing->printJobs.size(), 1);
    EXPECT_EQ(printing->printJobs[0].pageCount, report.PageCount());
    EXPECT_FALSE(loaded.ApplyPageLayout(report.PageLayout()));
}

// Texts the XML file must carry as they are.
TEST(PreparedFile, TextsKeepEveryCharacter) {
    const QString odd = QStringLiteral("a<b>&c \"q\" 'p' [[x] \t tab\r\nnext ￥-0.00");
    auto rs = reporttest::rows({{odd, QStringLiteral("甲"), QStringLiteral("1"), 1, 1.0}});
    const LaidOutReport r = reporttest::layout(
        reporttest::wrap(QStringLiteral("<data item=\"ht_araplist\" height=\"8\"><text x=\"0\" y=\"0\" w=\"100\" h=\"8\">[vocno]</text></data>")),
        rs);
    const PreparedResult back = ReadPreparedReport(WritePreparedReport(r, QStringLiteral("标题 <1>")), QStringLiteral("x.qvxp"));
    ASSERT_TRUE(back.ok()) << back.error.toStdString();
    EXPECT_EQ(back.prepared->title, QStringLiteral("标题 <1>"));
    EXPECT_EQ(back.prepared->report.pages[0].texts[0].text, odd);
}

// A file that is not a report file of ours, or one damaged, is refused with
// one message naming it; the report shown stays.
TEST_F(Preview, DamagedAndForeignFilesAreRefused) {
    const QByteArray good = WritePreparedReport(*report.Prepared(), report.Title);
    QByteArray noStyle = good;
    noStyle.replace("style=\"0\"", "style=\"999\"");
    QByteArray badOutline = good;
    badOutline.replace("<outline level=\"0\" page=\"1\"", "<outline level=\"0\" page=\"99\"");
    const struct {
        const char* name;
        QByteArray bytes;
        const char* cause;
    } cases[] = {
        {"picture.qvxp", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "XML 错误"},
        {"empty.qvxp", QByteArray(), "XML 错误"},
        {"template.qvxp", reporttest::wrap(kGrouped), "不是报表文件"},
        {"cut.qvxp", good.left(good.size() / 2), "XML 错误"},
        {"style.qvxp", noStyle, "样式 999 没有定义"},
        {"outline.qvxp", badOutline, "大纲指向不存在的第 99 页"},
        {"version.qvxp", QByteArray(good).replace("version=\"1\"", "version=\"7\""), "不支持的版本 \"7\""},
        // Another encoding decodes to texts the report file cannot be written with again.
        {"utf7.qvxp", QByteArray(good).replace("encoding=\"UTF-8\"", "encoding=\"UTF-7\""), "不支持的编码 \"UTF-7\""},
    };
    const int pages = report.PageCount();
    for (const auto& c : cases) {
        const QString path = dir.filePath(QString::fromUtf8(c.name));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        fake->messages.clear();
        EXPECT_FALSE(report.LoadPreparedReport(path)) << c.name;
        ASSERT_EQ(fake->messages.size(), 1) << c.name;
        const QString text = fake->lastText();
        EXPECT_TRUE(text.startsWith(QStringLiteral("文件 \"%1\" 不是报表文件或已损坏").arg(QString::fromUtf8(c.name))))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.cause))) << text.toStdString();
        EXPECT_EQ(report.PageCount(), pages);
        EXPECT_FALSE(report.IsLoaded());
    }
}

// A report file beyond the size of any report is refused by its size, before
// it is read, with one message naming it; the report shown stays.
TEST_F(Preview, AFileBeyondTheLimitIsRefusedUnread) {
    const QString path = dir.filePath(QStringLiteral("huge.qvxp"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(WritePreparedReport(*report.Prepared(), report.Title));
    ASSERT_TRUE(f.resize(kMaxPreparedBytes + 1)); // what follows the report: zero bytes, which no XML reader takes
    f.close();
    const int pages = report.PageCount();
    fake->messages.clear();
    EXPECT_FALSE(report.LoadPreparedReport(path));
    ASSERT_EQ(fake->messages.size(), 1);
    EXPECT_EQ(fake->lastText(), QStringLiteral("文件 \"huge.qvxp\" 超过32 MB，不能打开"));
    EXPECT_EQ(report.PageCount(), pages);
    EXPECT_FALSE(report.IsLoaded());
    // Bytes handed over whole are held to the same limit.
    QByteArray bytes = WritePreparedReport(*report.Prepared(), report.Title);
    bytes.resize(kMaxPreparedBytes + 1, ' ');
    EXPECT_EQ(ReadPreparedReport(bytes, QStringLiteral("x.qvxp")).error, QStringLiteral("文件 \"x.qvxp\" 超过32 MB，不能打开"));
}
