// The import window "导入" and the import component: opening a workbook or a
// text file into the staging rows, the refused compound document, the
// progress and status texts, and both fixed sequences the maintenance windows
// drive with a stub OnImport.
#include "../gridiotest.h"
#include "../xlsfixture.h"
#include "core/text/gbk.h"
#include "core/ui/services.h"
#include "grid/dbgridqv.h"
#include "grid/dbgridqvdata.h"
#include "grid/gridimport.h"
#include "grid/import/DBImport.h"
#include "grid/import/QvImpExp.h"

#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using gridio::TestGrid;

using gridio::writeFile;

namespace {

// The list grid a maintenance window hands over: its columns and fields.
TestGrid listGrid() {
    // Two columns, a string 名称 and an integer 数量, with one row already in the list; the export
    // test at the end expects exactly this row, 旧 and 1, in the written file.
    return TestGrid({{"name", "名称", ftString}, {"qty", "数量", ftInteger}}, {{QStringLiteral("旧"), 1}});
}

// The import sequence of the windows, without showing the window.
void prepare(TImpExp& imp, const TestGrid& list) {
    imp.SetColumns(*list.data->Columns());
    imp.SetFieldDefs(list.rs()->fieldDefs());
    imp.ClearImport();
    imp.SetTitle(QStringLiteral("销售员设置数据导入"));
    imp.Form()->SetDialogTitle(imp.Title());
}

// True only when all three tool buttons are enabled; the tests expect false while the OnImport
// handler runs and true once any open or import has ended, even a failed one.
bool buttonsEnabled(TfrmImport* f) {
    return f->btnOpen()->isEnabled() && f->btn_insert()->isEnabled() && f->btn_exit()->isEnabled();
}

} // namespace

TEST(ImportWindow, LayoutTextsAndHints) {
    TfrmImport f;
    EXPECT_EQ(f.size(), QSize(674, 408));
    EXPECT_EQ(f.windowTitle(), QStringLiteral("导入"));
    // Each of the three buttons is checked for its caption, its tooltip and the same 60 by 30
    // size.
    const struct {
        QToolButton* b;
        const char* text;
        const char* hint;
    } buttons[] = {{f.btnOpen(), "打开", "打开数据文件"},
                   {f.btn_insert(), "导入", "将列表中的数据导入到数据库中"},
                   {f.btn_exit(), "退出", "退出"}};
    for (const auto& b : buttons) {
        EXPECT_EQ(b.b->text(), QString::fromUtf8(b.text));
        EXPECT_EQ(b.b->toolTip(), QString::fromUtf8(b.hint));
        EXPECT_EQ(b.b->size(), QSize(60, 30));
    }
    EXPECT_EQ(f.Panel(0)->width(), 300);
    EXPECT_EQ(f.Panel(1)->width(), 300);
    EXPECT_EQ(f.Panel(2)->width(), 50);
}

TEST(ImportWindow, OpensATextFileWithTheChosenFilterAndItsExtension) {
    qv::ScopedScriptedServices fake;
    QTemporaryDir dir;
    // GBK text with CRLF between the rows and no line break after the last, so the second row's 4
    // proves that a final line without CRLF is still read.
    writeFile(dir, QStringLiteral("rows.txt"), qv::toGbk(QStringLiteral("甲\t3\r\n乙\t4")));
    TestGrid list = listGrid();
    TImpExp imp;
    prepare(imp, list);
    // The chooser answers a name without extension; with the text filter chosen, the form has to
    // add .txt to find rows.txt.
    fake->fileAnswers = {dir.filePath(QStringLiteral("rows"))};
    fake->filterAnswers = {QStringLiteral("文本文件(*.txt)")};
    imp.Form()->OpenImportFile();
    ASSERT_EQ(fake->fileRequests.size(), 1);
    // The workbook filter comes first and the text filter second, joined by ";;".
    EXPECT_EQ(fake->fileRequests[0].filter, QStringLiteral("Execl文件(*.xls *.xlsx);;文本文件(*.txt)"));
    EXPECT_EQ(fake->fileRequests[0].caption, QStringLiteral("销售员设置数据导入"));
    EXPECT_TRUE(fake->messages.isEmpty()) << fake->lastText().toStdString();
    ASSERT_EQ(imp.ImportDataSet()->recordCount(), 2);
    // recNo counts from 1, so the cursor is on the first record; bookmarkAt counts from 0, so
    // bookmarkAt(1), column 1, is the second line's 4.
    EXPECT_EQ(imp.ImportDataSet()->recNo(), 1);
    EXPECT_EQ(imp.ImportDataSet()->cellValue(imp.ImportDataSet()->bookmarkAt(1), 1).toInt(), 4);
    EXPECT_TRUE(buttonsEnabled(imp.Form()));
    // Once the open has finished, the progress bar is gone and the first status panel is empty.
    EXPECT_FALSE(imp.Form()->ProgressBar());
    EXPECT_TRUE(imp.Form()->PanelText(0).isEmpty());
}

TEST(ImportWindow, ReadsAWorkbookAndRefusesAnotherCompoundDocument) {
    QTemporaryDir dir;
    // Eight bytes handed to classIdBytes below; only the second workbook uses them.
    const QByteArray tail("\xC0\0\0\0\0\0\0\x46", 8);
    // A header row and one data row; the header is not staged, so one record results and its first
    // cell is 甲.
    const QList<QVariantList> rows = {{QStringLiteral("名称"), QStringLiteral("数量")}, {QStringLiteral("甲"), 7.0}};
    {
        qv::ScopedScriptedServices fake;
        TestGrid list = listGrid();
        TImpExp imp;
        prepare(imp, list);
        fake->fileAnswers = {writeFile(dir, QStringLiteral("w.xls"), xlsfixture::xls(rows))};
        imp.Form()->OpenImportFile();
        EXPECT_TRUE(fake->messages.isEmpty()) << fake->lastText().toStdString();
        ASSERT_EQ(imp.ImportDataSet()->recordCount(), 1);
        EXPECT_EQ(imp.ImportDataSet()->cellValue(imp.ImportDataSet()->bookmarkAt(0), 0).toString(), QStringLiteral("甲"));
    }
    {
        qv::ScopedScriptedServices fake;
        TestGrid list = listGrid();
        TImpExp imp;
        prepare(imp, list);
        // The same rows, but written with the class identifier built from the bytes above; the
        // form refuses the file with one 提示 message, stages nothing and gives the buttons back.
        fake->fileAnswers = {writeFile(dir, QStringLiteral("doc.xls"),
                                       xlsfixture::xls(rows, xlsfixture::classIdBytes(0x00020906, 0, 0, tail)))};
        imp.Form()->OpenImportFile();
        ASSERT_EQ(fake->messages.size(), 1);
        EXPECT_EQ(fake->messages[0].caption, QStringLiteral("提示"));
        EXPECT_EQ(fake->messages[0].text, QStringLiteral("您选中的文件不是Excel文件，请重新选择."));
        EXPECT_EQ(imp.ImportDataSet()->recordCount(), 0);
        EXPECT_TRUE(buttonsEnabled(imp.Form()));
    }
}

TEST(ImportWindow, ProgressAndStatusTexts) {
    TfrmImport f;
    // The total comes before the current count: (10, 3) reads 共10条,当前3条; the sender may be null.
    f.ReadProgress(nullptr, 10, 3);
    EXPECT_EQ(f.PanelText(0), QStringLiteral("正在读取Excel中的数据...共10条,当前3条."));
    // Same order as above: (5, 2) gives 共5条 and 当前第2条, with 第 before the count in this form only.
    f.ShowImportProgress(5, 2);
    EXPECT_EQ(f.PanelText(0), QStringLiteral("正在导入数据...共5条,当前第2条."));
    f.StatusText(nullptr, QStringLiteral("正在比较列信息, 请稍候..."));
    EXPECT_EQ(f.PanelText(0), QStringLiteral("正在比较列信息, 请稍候..."));
}

TEST(ImportWindow, ImportButtonRunsTheHandlerWithButtonsOffAndEndsWithDone) {
    qv::ScopedScriptedServices fake;
    QTemporaryDir dir;
    writeFile(dir, QStringLiteral("r.txt"), "a\t1\r\nb\t2\r\nc\t3");
    TestGrid list = listGrid();
    TQvImpExp imp;
    prepare(imp, list);
    fake->fileAnswers = {dir.filePath(QStringLiteral("r.txt"))};
    fake->filterAnswers = {QStringLiteral("文本文件(*.txt)")};
    imp.Form()->OpenImportFile();
    QStringList written;
    QList<QString> panels;
    // The handler takes the place of a window's writer: it reads the first staged row, reports
    // progress and deletes that row, so the first row is always the next one not yet written.
    QObject::connect(&imp, &TImpExp::OnImport, [&](QObject* sender) {
        EXPECT_EQ(sender, imp.Form()->btn_insert());
        EXPECT_FALSE(buttonsEnabled(imp.Form()));
        ASSERT_TRUE(imp.Form()->ProgressBar());
        qv::RecordSet* rs = imp.ImportDataSet();
        const int total = rs->recordCount();
        for (int n = 1; n <= total; ++n) {
            rs->first();
            written << rs->value(0).toString();
            imp.Progress(total, n);
            panels << imp.Form()->PanelText(0);
            rs->deleteRecord();
        }
    });
    imp.Form()->btn_insertClick();
    EXPECT_EQ(written, QStringList({"a", "b", "c"}));
    EXPECT_EQ(panels.last(), QStringLiteral("正在导入数据...共3条,当前第3条."));
    EXPECT_EQ(imp.ImportDataSet()->recordCount(), 0);
    // After the handler returns, the panel reads 完成., the buttons are back and the bar is gone;
    // the staging rows stay empty because the handler deleted all three.
    EXPECT_EQ(imp.Form()->PanelText(0), QStringLiteral("完成."));
    EXPECT_TRUE(buttonsEnabled(imp.Form()));
    EXPECT_FALSE(imp.Form()->ProgressBar());
}

// A handler writes staged rows away behind the grid's back: while it works
// the rows gone show as empty, never as black blocks, and afterwards the grid
// shows the rows left, readable.
TEST(ImportWindow, RowsWrittenAwayLeaveTheRestReadable) {
    qv::ScopedScriptedServices fake;
    TestGrid list = listGrid();
    TQvImpExp imp;
    prepare(imp, list);
    // Three rows are staged straight from text through the grid's io object, without a file
    // chooser.
    ImportTextIntoGrid(imp.Form()->grdimportIo(), "a\t1\r\nb\t2\r\nc\t3", true);
    TDBGridQv* staging = imp.Form()->StagingGrid();
    imp.Form()->show();
    ASSERT_EQ(staging->Model()->rowCount(), 3);
    // The colour of a row's first cell away from its text.
    auto rowColour = [&](int row) {
        const QRect cell = staging->visualRect(staging->Model()->index(row, 0));
        // The pixel three to the left of the cell's right edge, at its vertical centre; the
        // one-letter texts a, b and c do not reach that far.
        return staging->viewport()->grab().toImage().pixelColor(cell.right() - 3, cell.center().y());
    };
    QList<QColor> during;
    QObject::connect(&imp, &TImpExp::OnImport, [&](QObject*) {
        qv::RecordSet* rs = imp.ImportDataSet();
        for (int n = 0; n < 2; ++n) { // the first two written, the third refused
            rs->first();
            rs->deleteRecord();
        }
        // Rows 1 and 2 are sampled inside the handler, after two of the three records are gone
        // from the record set.
        during = {rowColour(1), rowColour(2)};
    });
    imp.Form()->btn_insertClick();
    ASSERT_EQ(during.size(), 2);
    for (const QColor& c : during) EXPECT_NE(c, QColor(Qt::black)) << c.name().toStdString();
    // After the click the model holds one row, the unwritten c.
    ASSERT_EQ(staging->Model()->rowCount(), 1);
    EXPECT_EQ(staging->Model()->index(0, 0).data().toString(), QStringLiteral("c"));
    EXPECT_NE(rowColour(0), QColor(Qt::black));
}

TEST(ImportWindow, FailuresGiveTheButtonsBack) {
    qv::ScopedScriptedServices fake;
    TImpExp imp; // no handler: only the bar and "完成."
    imp.Form()->btn_insertClick();
    EXPECT_EQ(imp.Form()->PanelText(0), QStringLiteral("完成."));
    // A handler that throws: its EGridError reaches the operator as one message carrying its text,
    // and the buttons and 完成. come back as after a normal run.
    QObject::connect(&imp, &TImpExp::OnImport, [](QObject*) { throw EGridError(QStringLiteral("写入失败")); });
    // A mouse click on the button, unlike the direct call above, has to reach the same handler.
    QTest::mouseClick(imp.Form()->btn_insert(), Qt::LeftButton);
    EXPECT_TRUE(buttonsEnabled(imp.Form()));
    EXPECT_EQ(imp.Form()->PanelText(0), QStringLiteral("完成."));
    ASSERT_EQ(fake->messages.size(), 1);
    EXPECT_EQ(fake->messages[0].text, QStringLiteral("写入失败"));
    // A text file that cannot be read: the reader's error, after the window is whole again.
    QTemporaryDir dir;
    TestGrid list = listGrid();
    // The same component is prepared again; gone.txt is never written, so reading it fails.
    prepare(imp, list);
    const QString gone = dir.filePath(QStringLiteral("gone.txt"));
    fake->fileAnswers = {gone};
    fake->filterAnswers = {QStringLiteral("文本文件(*.txt)")};
    QTest::mouseClick(imp.Form()->btnOpen(), Qt::LeftButton);
    EXPECT_TRUE(buttonsEnabled(imp.Form()));
    // The last message names the path that could not be opened.
    EXPECT_EQ(fake->lastText(), QStringLiteral("文件 %1 打不开").arg(gone));
}

// A second 打开 stages the new file alone: no row and no cell of the file
// before stays, whether the new rows are shorter or fewer.
TEST(ImportWindow, OpeningAFileStartsFromAnEmptyList) {
    QTemporaryDir dir;
    const QString text = QStringLiteral("文本文件(*.txt)"), excel = QStringLiteral("Execl文件(*.xls *.xlsx)");
    const struct {
        const char* what;
        QString wide, narrow, filter;
    } cases[] = {
        {"text", writeFile(dir, QStringLiteral("wide.txt"), qv::toGbk(QStringLiteral("甲\t3\r\n乙\t4\r\n丁\t5"))),
         writeFile(dir, QStringLiteral("narrow.txt"), qv::toGbk(QStringLiteral("丙"))), text},
        {"workbook",
         writeFile(dir, QStringLiteral("wide.xls"),
                   xlsfixture::xls({{QStringLiteral("名称"), QStringLiteral("数量")},
                                    {QStringLiteral("甲"), 3.0},
                                    {QStringLiteral("乙"), 4.0},
                                    {QStringLiteral("丁"), 5.0}})),
         writeFile(dir, QStringLiteral("narrow.xls"),
                   xlsfixture::xls({{QStringLiteral("名称")}, {QStringLiteral("丙")}})),
         excel},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        qv::ScopedScriptedServices fake;
        fake->answers = {qv::IdYes}; // the narrow workbook lacks 数量: go on
        TestGrid list = listGrid();
        TImpExp imp;
        prepare(imp, list);
        // Two chooser rounds: the wide file first, then the narrow one, each with the same filter.
        fake->fileAnswers = {c.wide, c.narrow};
        fake->filterAnswers = {c.filter, c.filter};
        imp.Form()->OpenImportFile();
        // Three rows in both cases: the text file has no header line, and the workbook's header
        // row is not staged.
        ASSERT_EQ(imp.ImportDataSet()->recordCount(), 3);
        imp.Form()->OpenImportFile();
        qv::RecordSet* rs = imp.ImportDataSet();
        ASSERT_EQ(rs->recordCount(), 1);
        EXPECT_EQ(rs->cellValue(rs->bookmarkAt(0), 0).toString(), QStringLiteral("丙"));
        // The single row's 数量 cell is empty, not the 3 left from the wide file's first row.
        EXPECT_EQ(rs->cellValue(rs->bookmarkAt(0), 1).toString(), QString());
        EXPECT_EQ(imp.Form()->StagingGrid()->Model()->rowCount(), 1);
        // A chooser left with 取消 keeps what is staged.
        fake->fileAnswers = {QString()};
        imp.Form()->OpenImportFile();
        EXPECT_EQ(imp.ImportDataSet()->recordCount(), 1);
    }
}

// A list saved by LibreOffice as tab-separated text on Linux (LF line ends,
// a quoted cell holding a line break and doubled quotes) stages cell for cell.
TEST(ImportWindow, ATextFileLibreOfficeWroteOnLinuxStagesCellForCell) {
    qv::ScopedScriptedServices fake;
    // Three string columns and no rows, so every cell is compared as text.
    TestGrid list({{"name", "名称", ftString}, {"qty", "数量", ftString}, {"note", "备注", ftString}}, {});
    TImpExp imp;
    prepare(imp, list);
    fake->fileAnswers = {gridio::dataPath(QStringLiteral("libreoffice.txt"))};
    fake->filterAnswers = {QStringLiteral("文本文件(*.txt)")};
    imp.Form()->OpenImportFile();
    EXPECT_TRUE(fake->messages.isEmpty()) << fake->lastText().toStdString();
    // Every line of a text file is staged, so the header line is row 0; row 1's note keeps its
    // line break as LF, and empty cells read back as empty strings.
    const QStringList expected[] = {{QStringLiteral("名称"), QStringLiteral("数量"), QStringLiteral("备注")},
                                    {QStringLiteral("甲公司"), QStringLiteral("12"), QStringLiteral("第一行\n第二行")},
                                    {QStringLiteral("乙 \"引号\" 公司"), QStringLiteral("-0.25"), QString()},
                                    {QStringLiteral("\"丙\""), QString(), QStringLiteral("末行")}};
    qv::RecordSet* rs = imp.ImportDataSet();
    ASSERT_EQ(rs->recordCount(), 4);
    for (int r = 0; r < 4; ++r)
        for (int f = 0; f < 3; ++f) EXPECT_EQ(rs->cellValue(rs->bookmarkAt(r), f).toString(), expected[r][f]) << r << "," << f;
}

TEST(ImportWindow, EscapeClosesAndEmptiesTheStagingRows) {
    qv::ScopedScriptedServices fake;
    TestGrid list = listGrid();
    TImpExp imp;
    prepare(imp, list);
    // A blank row appended by hand stands for staged data.
    imp.ImportDataSet()->appendRow();
    ASSERT_EQ(imp.ImportDataSet()->recordCount(), 1);
    imp.Form()->show();
    // Esc on the window both hides it and empties the staging rows.
    QTest::keyClick(imp.Form(), Qt::Key_Escape);
    EXPECT_FALSE(imp.Form()->isVisible());
    EXPECT_EQ(imp.ImportDataSet()->recordCount(), 0);
}

TEST(ImportWindow, TheStagingGridShowsTheRowsAndPassesEscToTheWindow) {
    qv::ScopedScriptedServices fake;
    TestGrid list = listGrid();
    TImpExp imp;
    prepare(imp, list);
    TDBGridQv* staging = imp.Form()->StagingGrid();
    ASSERT_TRUE(staging);
    EXPECT_EQ(staging->objectName(), QStringLiteral("grdimport"));
    EXPECT_EQ(staging->Columns()->Count(), 2);
    EXPECT_EQ(staging->RowTwoColor(), QColor(255, 251, 240));
    EXPECT_FALSE(staging->UseSumRow());
    EXPECT_FALSE(staging->CopyMuVisible());
    EXPECT_EQ(staging->CurrencySymBol(), QStringLiteral("￥"));
    // The operator corrects staged rows in place and pastes into them.
    EXPECT_TRUE(staging->EditsOwnRows());
    EXPECT_TRUE(staging->EditActions() & geaPasteEh);
    imp.ImportDataSet()->appendRow();
    imp.ImportDataSet()->appendRow();
    // The grid is told about rows appended outside it, after which its model counts both.
    staging->RowsChangedOutside();
    EXPECT_EQ(staging->Model()->rowCount(), 2);
    // The grid's io object works on the same record set the component stages into.
    EXPECT_EQ(imp.Form()->grdimportIo()->DataSet(), imp.ImportDataSet());

    imp.Form()->show();
    staging->setFocus();
    // Esc given to the focused staging grid reaches the window, which closes and empties as in the
    // test before.
    QTest::keyClick(staging, Qt::Key_Escape);
    EXPECT_FALSE(imp.Form()->isVisible());
    EXPECT_EQ(imp.ImportDataSet()->recordCount(), 0);
}

TEST(ImportComponent, ImportSequenceShowsTheWindowModally) {
    qv::ScopedScriptedServices fake;
    TestGrid list = listGrid();
    TQvImpExp imp;
    // RecreateForm runs before prepare, so the sequence acts on the new form.
    imp.RecreateForm();
    prepare(imp, list);
    bool shown = false;
    // Execute blocks in a modal loop; this zero-delay timer fires inside that loop, records
    // whether the form is visible and modal, and rejects it so that Execute returns.
    QTimer::singleShot(0, imp.Form(), [&] {
        shown = imp.Form()->isVisible() && imp.Form()->isModal();
        imp.Form()->reject();
    });
    imp.Execute();
    EXPECT_TRUE(shown);
    // Both the window title and the dialog title carry the title that prepare set.
    EXPECT_EQ(imp.Form()->windowTitle(), QStringLiteral("销售员设置数据导入"));
    EXPECT_EQ(imp.Form()->DialogTitle(), QStringLiteral("销售员设置数据导入"));
}

TEST(ImportComponent, ExportSequenceWritesTheListThroughSaveAs) {
    qv::ScopedScriptedServices fake;
    QTemporaryDir dir;
    TestGrid list = listGrid();
    TQvImpExp imp;
    imp.SetColumns(*list.data->Columns());
    // Export needs only the columns and the list's io object, without prepare.
    imp.SetDataSource(list.io.get());
    // A name without extension plus the text filter: list.txt is written in GBK with CRLF, the
    // header line first and then the one row.
    fake->fileAnswers = {dir.filePath(QStringLiteral("list"))};
    fake->filterAnswers = {QStringLiteral("文本文件(*.txt)")};
    imp.ExportGrid();
    ASSERT_EQ(fake->fileRequests.size(), 1);
    EXPECT_EQ(fake->fileRequests[0].caption, QStringLiteral("另存为..."));
    EXPECT_EQ(gridtest::readFile(dir.filePath(QStringLiteral("list.txt"))), qv::toGbk(QStringLiteral("名称\t数量\r\n旧\t1")));
    // An existing file is kept unless the question is answered Yes.
    fake->fileAnswers = {dir.filePath(QStringLiteral("list.txt"))};
    fake->filterAnswers = {QStringLiteral("Excel文件(*.xls)")};
    fake->answers = {qv::IdNo};
    imp.ExportGrid();
    // The overwrite question is asked, and No leaves the earlier text file unchanged even though
    // the Excel filter was chosen.
    EXPECT_EQ(fake->lastText(), QStringLiteral("文件已存在，是否覆盖?"));
    EXPECT_EQ(gridtest::readFile(dir.filePath(QStringLiteral("list.txt"))), qv::toGbk(QStringLiteral("名称\t数量\r\n旧\t1")));
}
