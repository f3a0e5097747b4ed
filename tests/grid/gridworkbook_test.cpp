// Workbooks read directly: the three readers, their choice by the first
// bytes, the import walk's counting, title matching and failures, and damaged
// input that must end in an error, never a crash or a hang.
#include "core/text/gbk.h"
#include "core/ui/services.h"
#include "grid/excelcells.h"
#include "grid/gridexport.h"
#include "grid/gridworkbook.h"
#include "grid/workbookcells.h"
#include "gridiotest.h"
#include "xlsfixture.h"

#include <QDir>
#include <QRandomGenerator>
#include <QRegularExpression>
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
        // The Excel import's own text, then why, in the program's words.
        EXPECT_TRUE(fake->messages[0].text.startsWith(QStringLiteral("工作表打开错误；请联系系统管理员！\n")))
            << fake->messages[0].text.toStdString();
        EXPECT_FALSE(fake->messages[0].text.contains(QRegularExpression(QStringLiteral("\\b(?!Excel\\b)[A-Za-z]{2,}"))))
            << fake->messages[0].text.toStdString();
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

TEST(Workbook, CellsOutsideTheSheetsDimensionsAreRefused) {
    // Found by the fuzz driver: a cell record turned into a second, short
    // DIMENSIONS record (it made the .xls library once used here write
    // outside its cell table).
    EXPECT_THROW(qv::openWorkbook(gridio::dataPath(QStringLiteral("second-dimensions.xls"))), qv::WorkbookError);
    // The good workbook it came from still reads.
    const auto sheet = qv::openWorkbookBytes(xlsfixture::xls(sampleRows()));
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->text(1, 1), QStringLiteral("12345678901"));
}

TEST(Workbook, CompoundDocumentsWhoseNumbersLeaveTheFileAreRefused) {
    // A generated workbook with a sector number and directory entry damaged
    // (the .xls library once used here read past its buffers on it).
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

TEST(Workbook, AStreamWhoseSectorsAreOutOfOrderReadsAsOneInOrder) {
    // The generated document: the sector table in sector 0, the directory in
    // sector 1, the stream from sector 2 on. Its first two sectors swapped in
    // the file and in their chain read the same cells as the stream in order.
    QTemporaryDir dir;
    const QByteArray good = xlsfixture::xls(sampleRows());
    QByteArray swapped = good;
    auto sectorAt = [](quint32 s) { return qsizetype(s + 1) * 512; };
    swapped.replace(sectorAt(2), 512, good.mid(sectorAt(3), 512));
    swapped.replace(sectorAt(3), 512, good.mid(sectorAt(2), 512));
    qToLittleEndian<quint32>(3, swapped.data() + 1024 + 128 + 0x74); // the Workbook entry's first sector
    qToLittleEndian<quint32>(2, swapped.data() + 512 + 4 * 3);
    qToLittleEndian<quint32>(4, swapped.data() + 512 + 4 * 2);
    for (const QByteArray& bytes : {good, swapped}) {
        const auto sheet = qv::openWorkbook(writeFile(dir, QStringLiteral("s.xls"), bytes));
        ASSERT_TRUE(sheet);
        ASSERT_EQ(sheet->rowCount(), 3);
        EXPECT_EQ(sheet->text(0, 2), QStringLiteral("日期"));
        EXPECT_EQ(sheet->text(2, 0), QStringLiteral("乙"));
        EXPECT_EQ(sheet->cell(2, 2), QVariant(QDate(2026, 1, 3)));
    }
}

TEST(Workbook, ClassIdsOfCompoundDocuments) {
    QTemporaryDir dir;
    const QByteArray excelTail("\xC0\0\0\0\0\0\0\x46", 8);
    const struct {
        QByteArray bytes;
        bool allowed;
    } cases[] = {{xlsfixture::xls(sampleRows(), xlsfixture::classIdBytes(0x00020820, 0, 0, excelTail)), true},
                 {xlsfixture::xls(sampleRows()), true}, // all zero: other spreadsheet programs
                 // Excel 5/95's workbook class, which LibreOffice writes into its .xls files.
                 {xlsfixture::xls(sampleRows(), xlsfixture::classIdBytes(0x00020810, 0, 0, excelTail)), true},
                 {xlsfixture::xls(sampleRows(), xlsfixture::classIdBytes(0x00020906, 0, 0, excelTail)), false},
                 {QByteArray("text, named .xls"), true},
                 {sampleBareStream(), true}};
    for (const auto& c : cases)
        EXPECT_EQ(qv::compoundClassIdAllowed(writeFile(dir, QStringLiteral("c.xls"), c.bytes)), c.allowed);
    EXPECT_TRUE(qv::compoundClassIdAllowed(dir.filePath(QStringLiteral("none.xls"))));
}

TEST(Workbook, XlsxTextEscapesAreDecoded) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"_x0041_", "A"},
        {"_x000D_\n", "\r\n"},       // Excel's line break in a cell
        {"_x005F_x0041_ literal", "_x0041_ literal"}, // an escaped escape, as LibreOffice writes it
        {"_x4e2d__x6587_", "中文"},
        {"a_x00_b", "a_x00_b"},       // too few digits
        {"_x00G1_", "_x00G1_"},       // not hexadecimal
        {"_X0041_", "_X0041_"},       // the x is small
        {"_x0041", "_x0041"},         // unfinished
        {"__x0041_", "_A"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qv::decodeXstring(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
    // In shared strings, inline strings and formula texts alike.
    const QByteArray strings = "<sst><si><t>_x005F_x0041_ literal</t></si></sst>";
    const QByteArray sheet =
        R"(<worksheet><sheetData><row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="inlineStr"><is><t>x_x000D_y</t></is></c>)"
        R"(<c r="C1" t="str"><v>_x0042_</v></c></row></sheetData></worksheet>)";
    const auto read = qv::openWorkbookBytes(xlsxPackage({{"xl/workbook.xml", XlsxWorkbook},
                                                         {"xl/_rels/workbook.xml.rels", XlsxRels},
                                                         {"xl/sharedStrings.xml", strings},
                                                         {"xl/worksheets/data.xml", sheet}}));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->text(0, 0), QStringLiteral("_x0041_ literal"));
    EXPECT_EQ(read->text(0, 1), QStringLiteral("x\ry"));
    EXPECT_EQ(read->text(0, 2), QStringLiteral("B"));
}

// Files far beyond any list an operator imports are refused at once, in the
// program's words, before they take the machine's memory or minutes.
TEST(Workbook, LimitsOnSizesAndCells) {
    const QString unpacked = QStringLiteral("文件解压后超过32 MB");
    auto refusal = [](const QByteArray& bytes) {
        try {
            qv::openWorkbookBytes(bytes);
        } catch (const qv::WorkbookError& e) {
            return e.message();
        }
        return QStringLiteral("accepted");
    };
    // A sheet of blanks, and shared strings, that unpack beyond the limit.
    QByteArray blanks = "<worksheet><sheetData><row>";
    while (blanks.size() <= qv::kMaxImportBytes) blanks += QByteArray(4096, ' ');
    blanks += "</row></sheetData></worksheet>";
    EXPECT_EQ(refusal(xlsxPackage({{"xl/workbook.xml", XlsxWorkbook},
                                   {"xl/_rels/workbook.xml.rels", XlsxRels},
                                   {"xl/worksheets/data.xml", blanks}})),
              unpacked);
    EXPECT_EQ(refusal(xlsxPackage({{"xl/workbook.xml", XlsxWorkbook},
                                   {"xl/_rels/workbook.xml.rels", XlsxRels},
                                   {"xl/sharedStrings.xml", blanks},
                                   {"xl/worksheets/data.xml", XlsxSheet}})),
              unpacked);
    // Files read whole: .xls and text beyond the limit.
    QByteArray big = xlsfixture::xls(sampleRows());
    big.resize(qv::kMaxImportBytes + 1);
    EXPECT_EQ(refusal(big), QStringLiteral("文件超过32 MB"));
    {
        qv::ScopedScriptedServices fake;
        TestGrid g = stagingGrid();
        try {
            ImportTextIntoGrid(g.io.get(), QByteArray(qv::kMaxImportBytes + 1, 'x'), true);
            ADD_FAILURE() << "accepted";
        } catch (const EGridImportError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("要导入的内容超过32 MB"));
        }
        EXPECT_EQ(g.rs()->recordCount(), 0);
    }
    // A sheet holds at most so many cells.
    qv::CellMapSheet cells;
    for (std::size_t i = 0; i < qv::kMaxImportCells; ++i) cells.put(int(i / 1000), int(i % 1000), 1.0);
    cells.put(0, 0, 2.0); // a cell written again is no new cell
    try {
        cells.put(2000, 0, 1.0);
        ADD_FAILURE() << "accepted";
    } catch (const qv::WorkbookError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("工作表的单元格超过1048576个"));
    }
}

// Workbooks written by LibreOffice Calc (the same sheet saved as Excel
// 97-2003 and as Excel 2007-365): the import window takes both, and both give
// the sheet's texts, numbers, dates, the formula's result and a long text
// that spans several records of the .xls file.
TEST(Workbook, LibreOfficeWorkbooksReadCellByCell) {
    QString longText;
    for (int i = 0; i < 1300; ++i) longText += QStringLiteral("长文本%1;").arg(i, 4, 10, QChar(u'0'));
    const QStringList expected[] = {
        {QStringLiteral("名称"), QStringLiteral("数量"), QStringLiteral("日期"), QStringLiteral("备注")},
        {QStringLiteral("甲"), QStringLiteral("12345678901"), QStringLiteral("2026-01-02"), QStringLiteral("_x0041_ literal")},
        {QStringLiteral("乙"), QStringLiteral("7.5"), QStringLiteral("2026-01-03"), QStringLiteral("第一行\n第二行")},
        {QStringLiteral("丙"), QStringLiteral("15"), QStringLiteral("2026-01-04 12:30:00"), QStringLiteral("O'Brien \"引号\"")},
        {QStringLiteral("丁"), QStringLiteral("-0.25"), QStringLiteral("1999-12-31"), longText},
    };
    for (const char* name : {"libreoffice.xls", "libreoffice.xlsx"}) {
        SCOPED_TRACE(name);
        const QString path = gridio::dataPath(QString::fromLatin1(name));
        EXPECT_TRUE(qv::compoundClassIdAllowed(path));
        const auto sheet = qv::openWorkbook(path);
        ASSERT_TRUE(sheet);
        ASSERT_EQ(sheet->rowCount(), 5);
        ASSERT_EQ(sheet->columnCount(), 4);
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 4; ++c) EXPECT_EQ(sheet->text(r, c), expected[r][c]) << r << "," << c;
        EXPECT_EQ(sheet->cell(1, 2), QVariant(QDate(2026, 1, 2)));
    }
}

// Inputs the fuzz driver found that crashed the .xls library once used here,
// or made it read outside its buffers: each one is refused.
TEST(Workbook, FormerCrashesAreRefused) {
    const QDir dir(QStringLiteral(QV_SOURCE_DIR "/tests/data/fuzz/xls"));
    const QStringList crashes = dir.entryList({QStringLiteral("crash-*.xls")}, QDir::Files);
    EXPECT_GE(crashes.size(), 15);
    for (const QString& name : crashes) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_THROW(qv::openWorkbook(dir.filePath(name)), qv::WorkbookError);
    }
}

// One sheet of dates, times, date-times, a duration and numbers under date
// formats, written by LibreOffice (dates1900.fods and dates1904.fods, which
// differ in their null date only) as .xls and .xlsx:
//   soffice --headless --convert-to xls dates1900.fods   (and xlsx, and the same for dates1904)
// dates1904-excel.xlsx is dates1904.xlsx with workbook.xml's date1904="true"
// written date1904="1", as Excel for Mac writes it. Each cell reads as Excel
// shows it, the same from every file of its date system.
TEST(Workbook, DatesAndTimesReadAlikeFromXlsAndXlsx) {
    const struct {
        const char* label;
        const char* days1900;
        const char* days1904;
    } cells[] = {
        {"日期", "2026-01-02", "2026-01-02"},
        {"中文日期", "2026-01-02", "2026-01-02"},
        {"闰日", "2000-02-29", "2000-02-29"},
        {"时间", "12:00:00", "12:00:00"},
        {"下午", "15:45:00", "15:45:00"},
        {"分秒", "00:30:15", "00:30:15"},
        {"日期时间", "2026-01-04 12:30:00", "2026-01-04 12:30:00"},
        {"时长", "36:30:00", "36:30:00"},
        {"数字日期", "2026-01-02", "2030-01-03"}, // the number 46024.75 under a date format
        {"第60天", "1900-02-29", "1904-03-01"},   // the number 60: Excel's day that never was
        {"数字", "1.5", "1.5"},
    };
    for (const char* name : {"dates1900.xls", "dates1900.xlsx", "dates1904.xls", "dates1904.xlsx", "dates1904-excel.xlsx"}) {
        SCOPED_TRACE(name);
        const bool mac = QByteArray(name).contains("1904");
        const auto sheet = qv::openWorkbook(gridio::dataPath(QString::fromLatin1(name)));
        ASSERT_TRUE(sheet);
        ASSERT_EQ(sheet->rowCount(), int(std::size(cells)));
        for (int r = 0; r < sheet->rowCount(); ++r) {
            EXPECT_EQ(sheet->text(r, 0), QString::fromUtf8(cells[r].label));
            EXPECT_EQ(sheet->text(r, 1), QString::fromUtf8(mac ? cells[r].days1904 : cells[r].days1900))
                << cells[r].label;
        }
        // A date, a time of day and a date-time keep their kinds for the fields they go to.
        EXPECT_EQ(sheet->cell(0, 1), QVariant(QDate(2026, 1, 2)));
        EXPECT_EQ(sheet->cell(3, 1), QVariant(QTime(12, 0)));
        EXPECT_EQ(sheet->cell(6, 1), QVariant(QDateTime(QDate(2026, 1, 4), QTime(12, 30))));
    }
}

// Which number formats show dates, times, both or durations, by their codes
// and by Excel's built-in numbers, and what a day number shows in each date
// system.
TEST(ExcelCells, FormatsAndDayNumbers) {
    using qv::excel::NumberKind;
    const struct {
        const char* code;
        NumberKind kind;
    } codes[] = {
        {"General", NumberKind::Number},
        {"0.00", NumberKind::Number},
        {"#,##0.00;[Red]-#,##0.00", NumberKind::Number},
        {"0.00E+00", NumberKind::Number},
        {"@", NumberKind::Number},
        {"\"day\" 0", NumberKind::Number},   // letters in quotes are text
        {"0\\d", NumberKind::Number},        // and after a backslash
        {"yyyy-mm-dd", NumberKind::Date},
        {"yyyy\\年m\\月d\\日", NumberKind::Date},
        {"[$-804]yyyy\"年\"m\"月\"d\"日\"", NumberKind::Date},
        {"mmm-yy", NumberKind::Date},        // m alone is the month
        {"[DBNum1]m\"月\"d\"日\"", NumberKind::Date},
        {"hh:mm:ss", NumberKind::Time},
        {"h:mm AM/PM", NumberKind::Time},
        {"mm:ss", NumberKind::Time},         // m before a second is minutes
        {"mm:ss.0", NumberKind::Time},
        {"[Red]h:mm", NumberKind::Time},
        {"yyyy-mm-dd hh:mm", NumberKind::DateTime},
        {"m/d/yy h:mm", NumberKind::DateTime},
        {"[h]:mm:ss", NumberKind::Duration},
        {"[mm]:ss", NumberKind::Duration},
        {"[ss]", NumberKind::Duration},
        {"yyyy-mm-dd;@", NumberKind::Date},   // the first section decides
    };
    for (const auto& c : codes) EXPECT_EQ(qv::excel::kindOfFormatCode(QString::fromUtf8(c.code)), c.kind) << c.code;
    const struct {
        int first, last;
        NumberKind kind;
    } builtIn[] = {{0, 13, NumberKind::Number},   {14, 17, NumberKind::Date},     {18, 21, NumberKind::Time},
                   {22, 22, NumberKind::DateTime}, {23, 26, NumberKind::Number},  {27, 31, NumberKind::Date},
                   {32, 35, NumberKind::Time},     {36, 36, NumberKind::Date},    {37, 44, NumberKind::Number},
                   {45, 45, NumberKind::Time},     {46, 46, NumberKind::Duration}, {47, 47, NumberKind::Time},
                   {48, 49, NumberKind::Number},   {50, 54, NumberKind::Date},    {55, 56, NumberKind::Time},
                   {57, 58, NumberKind::Date},     {59, 163, NumberKind::Number}};
    for (const auto& b : builtIn)
        for (int id = b.first; id <= b.last; ++id) EXPECT_EQ(qv::excel::kindOfBuiltInFormat(id), b.kind) << id;

    using qv::excel::DateSystem;
    const struct {
        double value;
        NumberKind kind;
        DateSystem system;
        QVariant cell;
    } numbers[] = {
        {1, NumberKind::Date, DateSystem::Days1900, QDate(1900, 1, 1)},
        {59, NumberKind::Date, DateSystem::Days1900, QDate(1900, 2, 28)},
        {60, NumberKind::Date, DateSystem::Days1900, QStringLiteral("1900-02-29")},
        {60.5, NumberKind::DateTime, DateSystem::Days1900, QStringLiteral("1900-02-29 12:00:00")},
        {61, NumberKind::Date, DateSystem::Days1900, QDate(1900, 3, 1)},
        {0, NumberKind::Date, DateSystem::Days1900, QStringLiteral("1900-01-00")},
        {0, NumberKind::Date, DateSystem::Days1904, QDate(1904, 1, 1)},
        {46024, NumberKind::Date, DateSystem::Days1900, QDate(2026, 1, 2)},
        {44562, NumberKind::Date, DateSystem::Days1904, QDate(2026, 1, 2)},
        {46024.99999999, NumberKind::DateTime, DateSystem::Days1900, QDate(2026, 1, 3)}, // to the second
        {46024.25, NumberKind::DateTime, DateSystem::Days1900, QDateTime(QDate(2026, 1, 2), QTime(6, 0))},
        {46024.25, NumberKind::Time, DateSystem::Days1900, QTime(6, 0)},
        {1.5, NumberKind::Duration, DateSystem::Days1900, QStringLiteral("36:00:00")},
        {0.0003, NumberKind::Duration, DateSystem::Days1900, QStringLiteral("0:00:26")},
        {2958465, NumberKind::Date, DateSystem::Days1900, QDate(9999, 12, 31)},
        {2958466, NumberKind::Date, DateSystem::Days1900, 2958466.0}, // no day Excel shows
        {2957003, NumberKind::Date, DateSystem::Days1904, QDate(9999, 12, 31)},
        {2957004, NumberKind::Date, DateSystem::Days1904, 2957004.0},
        {-1, NumberKind::Date, DateSystem::Days1900, -1.0},
        {12.5, NumberKind::Number, DateSystem::Days1900, 12.5},
    };
    for (const auto& n : numbers)
        EXPECT_EQ(qv::excel::numberCell(n.value, n.kind, n.system), n.cell) << n.value << " " << int(n.kind);
}
