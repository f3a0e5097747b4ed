// Workbooks read directly: the three readers, their choice by the first
// bytes, the import walk's counting, title matching and failures, and damaged
// input that must end in an error, never a crash or a hang.
#include "core/gbk.h"
#include "core/services.h"
#include "grid/gridexport.h"
#include "grid/gridworkbook.h"
#include "gridiotest.h"
#include "xlsfixture.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <minizip/zip.h>

using gridio::TestGrid;

using gridio::writeFile;

namespace {

// A .xlsx package of the given parts.
QByteArray xlsxPackage(const QList<std::pair<QString, QByteArray>>& parts) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.xlsx"));
    zipFile z = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    for (const auto& [name, data] : parts) {
        zipOpenNewFileInZip64(z, name.toUtf8().constData(), nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                              Z_DEFAULT_COMPRESSION, 0);
        zipWriteInFileInZip(z, data.constData(), unsigned(data.size()));
        zipCloseFileInZip(z);
    }
    zipClose(z, nullptr);
    return gridtest::readFile(path);
}

const QByteArray XlsxWorkbook =
    R"(<workbook xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="S" sheetId="1" r:id="rId7"/></sheets></workbook>)";
const QByteArray XlsxRels =
    R"(<Relationships><Relationship Id="rId7" Type="ws" Target="worksheets/data.xml"/></Relationships>)";
const QByteArray XlsxStyles =
    R"(<styleSheet><numFmts count="1"><numFmt numFmtId="164" formatCode="yyyy/m/d"/></numFmts><cellXfs count="3"><xf numFmtId="0"/><xf numFmtId="164"/><xf numFmtId="14"/></cellXfs></styleSheet>)";
const QByteArray XlsxStrings =
    "<sst><si><t>名称</t></si><si><r><t>数</t></r><r><t>量</t></r><rPh><t>x</t></rPh></si><si><t>日期</t></si><si><t>甲</t></si></sst>";
const QByteArray XlsxSheet =
    R"(<worksheet><sheetData><row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c><c r="C1" t="s"><v>2</v></c></row>)"
    R"(<row r="2"><c r="A2" t="s"><v>3</v></c><c r="B2"><v>12345678901</v></c><c r="C2" s="1"><v>46024</v></c></row>)"
    R"(<row r="3"><c r="A3" t="inlineStr"><is><t>乙</t></is></c><c r="B3"><v>7</v></c><c r="C3" s="2"><v>46025</v></c></row></sheetData></worksheet>)";

QByteArray sampleXlsx() {
    return xlsxPackage({{"xl/workbook.xml", XlsxWorkbook}, {"xl/_rels/workbook.xml.rels", XlsxRels},
                        {"xl/styles.xml", XlsxStyles}, {"xl/sharedStrings.xml", XlsxStrings},
                        {"xl/worksheets/data.xml", XlsxSheet}});
}

QList<QVariantList> sampleRows() {
    return {{QStringLiteral("名称"), QStringLiteral("数量"), QStringLiteral("日期")},
            {QStringLiteral("甲"), 12345678901.0, QDate(2026, 1, 2)},
            {QStringLiteral("乙"), 7.0, QDate(2026, 1, 3)}};
}

// The same rows as our own export's bare record stream.
QByteArray sampleBareStream() {
    TestGrid g({{"n", "名称", ftString}, {"q", "数量", ftFloat}, {"d", "日期", ftDate}},
               {{QStringLiteral("甲"), 12345678901.0, QDate(2026, 1, 2)}, {QStringLiteral("乙"), 7.0, QDate(2026, 1, 3)}});
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    WriteGridToStream(csXls, g.io.get(), &buf, true);
    return buf.data();
}

// The staging grid of the tests: text columns named as the titles, a number
// column and the two columns the title check passes over.
TestGrid stagingGrid() {
    return TestGrid({{"seq", "序号", ftInteger}, {"name", "名称", ftString}, {"qty", "数量", ftString},
                     {"day", "日期", ftString}, {"chk", "√", ftString}},
                    {});
}

} // namespace

TEST(Workbook, EachReaderGivesTheSameCellTexts) {
    QTemporaryDir dir;
    const struct {
        const char* name;
        QByteArray bytes;
        qv::WorkbookKind kind;
    } cases[] = {{"a.xls", xlsfixture::xls(sampleRows()), qv::WorkbookKind::Xls},
                 {"a.xlsx", sampleXlsx(), qv::WorkbookKind::Xlsx},
                 {"a.bin", sampleBareStream(), qv::WorkbookKind::BareStream}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(qv::workbookKindOf(c.bytes), c.kind);
        // The name does not decide: every file is called .xls here.
        const auto sheet = qv::openWorkbook(writeFile(dir, QStringLiteral("x.xls"), c.bytes));
        ASSERT_TRUE(sheet);
        ASSERT_EQ(sheet->rowCount(), 3);
        ASSERT_GE(sheet->columnCount(), 3);
        EXPECT_EQ(sheet->text(0, 1), QStringLiteral("数量"));
        EXPECT_EQ(sheet->text(1, 0), QStringLiteral("甲"));
        EXPECT_EQ(sheet->text(1, 1), QStringLiteral("12345678901"));
        EXPECT_EQ(sheet->text(2, 1), QStringLiteral("7"));
        if (c.kind != qv::WorkbookKind::BareStream) { // our stream carries dates as text
            EXPECT_EQ(sheet->text(1, 2), QStringLiteral("2026-01-02"));
            EXPECT_EQ(sheet->cell(2, 2), QVariant(QDate(2026, 1, 3)));
        } else {
            EXPECT_EQ(sheet->text(1, 2), QStringLiteral("2026-01-02"));
        }
    }
}

TEST(Workbook, ImportCountsMatchesTitlesAndReportsProgress) {
    qv::ScopedScriptedServices fake;
    QTemporaryDir dir;
    QList<QVariantList> rows = {{QStringLiteral("名称"), QStringLiteral("数量"), QStringLiteral("日期"),
                                 QStringLiteral("多余")}};
    for (int i = 1; i <= 10; ++i) rows << QVariantList{QStringLiteral("n%1").arg(i), double(i) + 0.5, QDate(2026, 1, i), 1.0};
    rows << QVariantList{} << QVariantList{QStringLiteral("below a blank row")};
    const QString path = writeFile(dir, QStringLiteral("w.xls"), xlsfixture::xls(rows));
    TestGrid g = stagingGrid();
    QStringList statuses;
    QList<std::pair<int, int>> progress;
    TDBGridImportASXls handle;
    ImportFromExcel(
        &handle, g.data.get(), path, [&](TDBGridImportASXls*, int total, int cur) { progress.append({total, cur}); },
        [&](TDBGridImportASXls* sender, const QString& text) {
            EXPECT_EQ(sender, &handle);
            statuses << text;
        });
    EXPECT_TRUE(fake->messages.isEmpty()) << fake->lastText().toStdString();
    ASSERT_EQ(g.rs()->recordCount(), 10);
    EXPECT_EQ(g.cell(0, 1).toString(), QStringLiteral("n1"));
    EXPECT_EQ(g.cell(0, 2).toString(), QStringLiteral("1.5"));
    EXPECT_EQ(g.cell(9, 3).toString(), QStringLiteral("2026-01-10"));
    ASSERT_EQ(progress.size(), 10);
    EXPECT_EQ(progress.first(), std::make_pair(10, 1));
    EXPECT_EQ(progress.last(), std::make_pair(10, 10));
    EXPECT_EQ(statuses.first(), QStringLiteral("正在打开Excel, 请稍候..."));
    EXPECT_EQ(statuses.last(), QStringLiteral("正在导入数据, 请稍候..."));
    EXPECT_EQ(statuses.size(), 7);
}

TEST(Workbook, MissingTitlesAreAskedAndAnEmptyTitleRowReadsNothing) {
    QTemporaryDir dir;
    {
        qv::ScopedScriptedServices fake;
        fake->answers = {qv::IdNo};
        TestGrid g = stagingGrid();
        const QString path =
            writeFile(dir, QStringLiteral("m.xls"), xlsfixture::xls({{QStringLiteral("名称")}, {QStringLiteral("x")}}));
        ImportFromExcel(nullptr, g.data.get(), path, nullptr, nullptr);
        ASSERT_EQ(fake->messages.size(), 1);
        EXPECT_EQ(fake->messages[0].text, QStringLiteral("文件中缺少下列字段:  数量, 日期, 是否继续?"));
        EXPECT_EQ(g.rs()->recordCount(), 0);
    }
    {
        qv::ScopedScriptedServices fake;
        fake->answers = {qv::IdYes};
        TestGrid g = stagingGrid();
        const QString path = writeFile(dir, QStringLiteral("e.xls"), xlsfixture::xls({{}, {QStringLiteral("x")}}));
        ImportFromExcel(nullptr, g.data.get(), path, nullptr, nullptr);
        ASSERT_EQ(fake->messages.size(), 1);
        EXPECT_EQ(fake->messages[0].text, QStringLiteral("文件中缺少下列字段:  序号, 名称, 数量, 日期, √, 是否继续?"));
        EXPECT_EQ(g.rs()->recordCount(), 0);
    }
}

TEST(Workbook, AValueTheFieldRefusesRemovesItsRowAndStops) {
    qv::ScopedScriptedServices fake;
    QTemporaryDir dir;
    TestGrid g({{"name", "名称", ftString}, {"n", "数", ftInteger}}, {});
    const QString path = writeFile(
        dir, QStringLiteral("r.xls"),
        xlsfixture::xls({{QStringLiteral("名称"), QStringLiteral("数")}, {QStringLiteral("a"), 1.0},
                         {QStringLiteral("b"), QStringLiteral("many")}, {QStringLiteral("c"), 3.0}}));
    ImportFromExcel(nullptr, g.data.get(), path, nullptr, nullptr);
    ASSERT_EQ(fake->messages.size(), 1);
    EXPECT_EQ(fake->messages[0].text, QStringLiteral("数 many 错误；请联系系统管理员！"));
    ASSERT_EQ(g.rs()->recordCount(), 1);
    EXPECT_EQ(g.cell(0, 0).toString(), QStringLiteral("a"));
}

TEST(Workbook, FilesNoReaderAcceptsGiveTheOpenError) {
    QTemporaryDir dir;
    const QByteArray zipWithoutSheet = xlsxPackage({{"xl/workbook.xml", XlsxWorkbook}, {"xl/_rels/workbook.xml.rels", XlsxRels}});
    for (const QByteArray& bytes : {QByteArray("plain text\r\n"), zipWithoutSheet, sampleBareStream().left(40),
                                    xlsfixture::xls(sampleRows()).left(600)}) {
        qv::ScopedScriptedServices fake;
        TestGrid g = stagingGrid();
        ImportFromExcel(nullptr, g.data.get(), writeFile(dir, QStringLiteral("bad.xls"), bytes), nullptr, nullptr);
        ASSERT_EQ(fake->messages.size(), 1);
        EXPECT_EQ(fake->messages[0].text, QStringLiteral("工作表打开错误；请联系系统管理员！"));
    }
    qv::ScopedScriptedServices fake;
    TestGrid g = stagingGrid();
    ImportFromExcel(nullptr, g.data.get(), dir.filePath(QStringLiteral("absent.xls")), nullptr, nullptr);
    EXPECT_TRUE(fake->messages.isEmpty());
}

TEST(Workbook, DamagedInputEndsInAnErrorOrAResult) {
    QRandomGenerator rng(17);
    const QByteArray goods[] = {xlsfixture::xls(sampleRows()), sampleXlsx(), sampleBareStream()};
    qv::ScopedScriptedServices fake;
    auto tryRead = [](const QByteArray& bytes) {
        for (TGridReader reader : {TGridReader::Workbook, TGridReader::Text, TGridReader::VclDbIf}) {
            try {
                ReadBytesIntoScratchGrid(reader, bytes);
            } catch (const EGridError&) {
            }
        }
    };
    for (const QByteArray& good : goods) {
        for (int cut = 0; cut < good.size(); cut += std::max<qsizetype>(1, good.size() / 97)) tryRead(good.left(cut));
        for (int i = 0; i < 60; ++i) {
            QByteArray flipped = good;
            for (int k = 0; k < 4; ++k) flipped[rng.bounded(int(flipped.size()))] = char(rng.bounded(256));
            tryRead(flipped);
        }
    }
    for (int i = 0; i < 60; ++i) {
        QByteArray noise(int(rng.bounded(2000)), '\0');
        for (char& ch : noise) ch = char(rng.bounded(256));
        if (i % 2) noise.replace(0, 2, "\x09\x08");
        tryRead(noise);
    }
    // A record claiming more than the stream holds.
    QByteArray claim = sampleBareStream().left(12);
    claim += QByteArray("\x04\x02\xFF\xFF", 4);
    EXPECT_THROW(qv::readBareStream(claim), qv::WorkbookError);
}

TEST(Workbook, CellsOutsideTheSheetsDimensionsAreRefusedBeforeTheLibraryReadsThem) {
    // Found by the fuzz driver: a cell record turned into a second, short
    // DIMENSIONS record made the .xls library write outside its cell table.
    EXPECT_THROW(qv::openWorkbook(gridio::dataPath(QStringLiteral("second-dimensions.xls"))), qv::WorkbookError);
    // The good workbook it came from still reads.
    const auto sheet = qv::openWorkbookBytes(xlsfixture::xls(sampleRows()));
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->text(1, 1), QStringLiteral("12345678901"));
}

TEST(Workbook, CompoundDocumentsWhoseNumbersLeaveTheFileAreRefused) {
    // A generated workbook with a sector number and directory entry damaged:
    // the .xls library read past its buffers on it.
    EXPECT_THROW(qv::openWorkbook(gridio::dataPath(QStringLiteral("damaged-compound.xls"))), qv::WorkbookError);
    QTemporaryDir dir;
    const QByteArray good = xlsfixture::xls(sampleRows());
    QByteArray bigStream = good;
    qToLittleEndian<quint32>(0x7FFFFFFF, bigStream.data() + 1024 + 128 + 0x78); // the Workbook entry's size
    QByteArray badFat = good;
    qToLittleEndian<quint32>(0x00FFFFFF, badFat.data() + 0x4C); // the first sector-table sector
    QByteArray loop = good;
    qToLittleEndian<quint32>(1, loop.data() + 512 + 4 * 1); // the directory's sector points to itself
    for (const QByteArray& bad : {bigStream, badFat, loop})
        EXPECT_THROW(qv::openWorkbook(writeFile(dir, QStringLiteral("d.xls"), bad)), qv::WorkbookError);
    EXPECT_TRUE(qv::openWorkbook(writeFile(dir, QStringLiteral("g.xls"), good)));
}

TEST(Workbook, ClassIdsOfCompoundDocuments) {
    QTemporaryDir dir;
    const QByteArray excelTail("\xC0\0\0\0\0\0\0\x46", 8);
    const struct {
        QByteArray bytes;
        bool allowed;
    } cases[] = {{xlsfixture::xls(sampleRows(), xlsfixture::classIdBytes(0x00020820, 0, 0, excelTail)), true},
                 {xlsfixture::xls(sampleRows()), true}, // all zero: other spreadsheet programs
                 {xlsfixture::xls(sampleRows(), xlsfixture::classIdBytes(0x00020906, 0, 0, excelTail)), false},
                 {QByteArray("text, named .xls"), true},
                 {sampleBareStream(), true}};
    for (const auto& c : cases)
        EXPECT_EQ(qv::compoundClassIdAllowed(writeFile(dir, QStringLiteral("c.xls"), c.bytes)), c.allowed);
    EXPECT_TRUE(qv::compoundClassIdAllowed(dir.filePath(QStringLiteral("none.xls"))));
}
