// The grid's file formats: golden files per format, the walk over each kind of
// selection, footer sums, and the limits of the Excel record stream.
#include "core/text/gbk.h"
#include "grid/gridexport.h"
#include "grid/xlswriter.h"
#include "gridiotest.h"

#include <QTemporaryDir>
#include <QtEndian>

using gridio::TestGrid;
using qv::FieldKind;

namespace {

// Writes one export into an in-memory buffer and returns the bytes. When allRows is false, only
// the io's selection is written.
QByteArray exportBytes(TExportFileType type, TGridIo* io, bool allRows = true) {
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    WriteGridToStream(type, io, &buf, allRows);
    return buf.data();
}

// Four columns, three rows (one with nulls and characters that need care),
// a footer row summing the amount and counting the names.
TestGrid sampleGrid() {
    // Columns are given as field, title and type, and rows as values in column order; qv::Null()
    // makes a null cell.
    TestGrid g({{"name", "名称", ftString}, {"qty", "数量", ftInteger}, {"amount", "金额", ftCurrency},
                {"day", "日期", ftDate}},
               {{QStringLiteral("甲公司"), 3, QVariant::fromValue(qv::Currency::fromRaw(125000)), QDate(2026, 1, 2)},
                {QStringLiteral("say \"hi\" {x}\\"), qv::Null(), qv::Null(), qv::Null()},
                {QStringLiteral("a<b&c"), -7, QVariant::fromValue(qv::Currency::fromRaw(1000)), QDate(2026, 12, 31)}});
    // One footer row: a count under the names, a sum under the amounts and static text under the
    // dates.
    g.data->setFooterRowCount(1);
    g.column(0)->Footer()->setValueType(fvtCount);
    g.column(2)->Footer()->setValueType(fvtSum);
    g.column(3)->Footer()->setValueType(fvtStaticText);
    g.column(3)->Footer()->setValue(QStringLiteral("合计"));
    g.io->look.name = QStringLiteral("grd_ht_company");
    return g;
}

// One record of the Excel stream: its record number and body bytes.
struct Record {
    quint16 number;
    QByteArray data;
};

// Splits the stream into records. Each record starts with a 4-byte header holding a little-endian
// record number and body length, so a body length of 10 moves on by 14 bytes. The final check
// fails if the last header or body is cut short.
std::vector<Record> records(const QByteArray& bytes) {
    std::vector<Record> out;
    qsizetype at = 0;
    while (at + 4 <= bytes.size()) {
        const quint16 n = qFromLittleEndian<quint16>(bytes.constData() + at);
        const quint16 len = qFromLittleEndian<quint16>(bytes.constData() + at + 2);
        out.push_back({n, bytes.mid(at + 4, len)});
        at += 4 + len;
    }
    EXPECT_EQ(at, bytes.size());
    return out;
}

// Little-endian 16-bit value at a byte offset within a record body.
quint16 u16At(const QByteArray& d, int at) {
    return qFromLittleEndian<quint16>(d.constData() + at);
}

} // namespace

TEST(GridExport, EachFormatMatchesItsGoldenFile) {
    const struct {
        TExportFileType type;
        const char* file;
    } cases[] = {{csText, "sample.txt"}, {csCsv, "sample.csv"}, {csXls, "sample.xls"},
                 {csHtml, "sample.htm"}, {csRtf, "sample.rtf"}, {csDBIf, "sample.vcldbif"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // A new sample grid per format, so nothing from one export carries into the next.
        TestGrid g = sampleGrid();
        gridio::expectGolden(exportBytes(c.type, g.io.get()), QString::fromLatin1(c.file));
    }
}

TEST(GridExport, MultiLineTitlesGroupNeighboursInHtmlAndRtf) {
    for (auto [type, file] : {std::pair{csHtml, "multititle.htm"}, std::pair{csRtf, "multititle.rtf"}}) {
        // The first three titles share the outer part, and the first two also share the middle
        // part. These titles are split into levels only when useMultiTitle is set.
        TestGrid g({{"a", "合同|应收|金额", ftFloat}, {"b", "合同|应收|日期", ftDate}, {"c", "合同|备注", ftString},
                    {"d", "名称", ftString}},
                   {{1.5, QDate(2026, 3, 4), QStringLiteral("x"), QStringLiteral("y")}});
        g.io->look.useMultiTitle = true;
        gridio::expectGolden(exportBytes(type, g.io.get()), QString::fromLatin1(file));
    }
}

TEST(GridExport, TitleLevelsSpanRowsAndColumns) {
    const TGridTitleTree tree =
        TGridTitleTree::build({QStringLiteral("a|x"), QStringLiteral("a|y"), QStringLiteral("b|z"), QStringLiteral("w")});
    const auto levels = titleLevels(tree);
    ASSERT_EQ(levels.size(), 2u);
    auto text = [&](int l, int c) {
        // A negative node marks a slot covered by a neighbour's span or left empty below a shorter
        // title.
        const int n = levels[std::size_t(l)][std::size_t(c)].node;
        return n < 0 ? QString() : tree.nodes[std::size_t(n)].text;
    };
    EXPECT_EQ(text(0, 0), "a");
    // "a|x" and "a|y" are neighbours, so "a" spans two columns, and slot (0,1) has no node of its
    // own.
    EXPECT_EQ(levels[0][0].colSpan, 2);
    EXPECT_EQ(text(0, 1), QString());
    EXPECT_EQ(text(0, 2), "b");
    EXPECT_EQ(text(0, 3), "w");
    // "w" has no second part, so it spans both title rows, and slot (1,3) is empty.
    EXPECT_EQ(levels[0][3].rowSpan, 2);
    EXPECT_EQ(text(1, 0), "x");
    EXPECT_EQ(text(1, 1), "y");
    EXPECT_EQ(text(1, 2), "z");
    EXPECT_EQ(text(1, 3), QString());
    // Only neighbours group: a, b, a gives two cells "a".
    const auto apart = titleLevels(TGridTitleTree::build({"a|x", "b|y", "a|z"}));
    EXPECT_EQ(apart[0][0].colSpan, 1);
    EXPECT_GE(apart[0][2].node, 0);
}

TEST(GridExport, NothingIsWrittenWithoutSelectionUnlessAllRows) {
    for (TExportFileType type : {csText, csCsv, csXls, csHtml, csRtf, csDBIf}) {
        TestGrid g = sampleGrid();
        // No selection and allRows false give no bytes at all for every format, without even
        // titles.
        EXPECT_TRUE(exportBytes(type, g.io.get(), false).isEmpty()) << int(type);
    }
}

TEST(GridExport, SelectionKindsChooseRowsAndColumns) {
    TestGrid g({{"k", "K", ftInteger}, {"t", "T", ftString}, {"u", "U", ftString}},
               {{1, "a", "x"}, {2, "b", "y"}, {3, "c", "z"}, {4, "d", "w"}});
    g.io->look.titles = false;
    qv::RecordSet* rs = g.rs();
    TGridSelection rows;
    rows.kind = gstRecordBookmarks;
    // Bookmark rows are written in the order given, so row 4 comes before row 2.
    rows.rows = {rs->bookmarkAt(3), rs->bookmarkAt(1)};
    TGridSelection rect;
    rect.kind = gstRectangle;
    // The rectangle takes columns 1 to 2 and the rows from the top bookmark to the bottom one,
    // both inclusive.
    rect.left = 1;
    rect.right = 2;
    rect.top = rs->bookmarkAt(1);
    rect.bottom = rs->bookmarkAt(2);
    TGridSelection cols;
    cols.kind = gstColumns;
    // A column selection writes every row, with the columns in the order listed.
    cols.columns = {g.column(2), g.column(0)};
    const struct {
        TGridSelection sel;
        const char* want;
    } cases[] = {{rows, "4\td\tw\r\n2\tb\ty"},
                 {rect, "b\ty\r\nc\tz"},
                 {cols, "x\t1\r\ny\t2\r\nz\t3\r\nw\t4"}};
    for (const auto& c : cases) {
        rs->setRecNo(3);
        g.io->selection = c.sel;
        // Fields are separated by tabs and rows by CRLF, with no line break after the last row.
        EXPECT_EQ(exportBytes(csText, g.io.get(), false), QByteArray(c.want));
        EXPECT_EQ(rs->recNo(), 3) << "the current row is kept";
    }
}

TEST(GridExport, FooterSumsAreFixedPointAndCountsIncludeNulls) {
    TestGrid g({{"f", "F", ftFloat}}, {{0.1}, {0.2}, {qv::Null()}});
    g.data->setFooterRowCount(2);
    // Two footers on one column fill the two footer rows in the order they are added.
    g.column(0)->AddFooter()->setValueType(fvtSum);
    g.column(0)->AddFooter()->setValueType(fvtCount);
    g.io->look.titles = false;
    // The null cell writes an empty line. The sum prints 0.3 exactly rather than a binary
    // floating-point result, and the count includes the null row, giving 3.
    EXPECT_EQ(exportBytes(csText, g.io.get()), QByteArray("0.1\r\n0.2\r\n\r\n0.3\r\n3"));
}

TEST(GridExport, ExcelCellsFollowTheFieldKinds) {
    TestGrid g({{"a", "A", ftString}, {"b", "B", ftInteger}, {"c", "C", ftFloat}},
               {{QStringLiteral("中"), 536870911, 2.5}, {qv::Null(), 536870912, qv::Null()},
                {QStringLiteral("x"), -536870913, 1.0}});
    const std::vector<Record> recs = records(exportBytes(csXls, g.io.get()));
    // 15 records: BOF and the code page record, three title labels, nine cells and EOF.
    ASSERT_EQ(recs.size(), 2u + 3 + 9 + 1);
    EXPECT_EQ(recs[0].number, qv::XlsWriter::recBof);
    EXPECT_EQ(recs[1].number, qv::XlsWriter::recCodePage);
    EXPECT_EQ(u16At(recs[1].data, 0), 936);
    for (int i = 2; i < 5; ++i) EXPECT_EQ(recs[std::size_t(i)].number, qv::XlsWriter::recLabel);
    // Record 5 is row 1, column a. Its label text starts at byte 8 and is GBK-encoded, which
    // matches code page 936.
    EXPECT_EQ(recs[5].data.mid(8), qv::toGbk(QStringLiteral("中")));
    EXPECT_EQ(recs[6].number, qv::XlsWriter::recRk);
    // 536870911 fits the integer cell and is stored as value*4+2 at offset 6. 536870912 and
    // -536870913 in the same column fall back to number cells.
    EXPECT_EQ(qFromLittleEndian<quint32>(recs[6].data.constData() + 6), quint32(536870911) * 4 + 2);
    EXPECT_EQ(recs[8].number, qv::XlsWriter::recBlank);
    EXPECT_EQ(u16At(recs[8].data, 4), 0x17);
    EXPECT_EQ(recs[9].number, qv::XlsWriter::recNumber) << "beyond the integer cell's range";
    EXPECT_EQ(recs[10].number, qv::XlsWriter::recBlank);
    EXPECT_EQ(recs[12].number, qv::XlsWriter::recNumber);
    // Record 12 is the third data row's integer cell. Its row is 3 because the title row takes row
    // 0, and its column is 1.
    EXPECT_EQ(u16At(recs[12].data, 0), 3);
    EXPECT_EQ(u16At(recs[12].data, 2), 1);
    EXPECT_EQ(recs.back().number, qv::XlsWriter::recEof);
}

TEST(GridExport, FailedSaveKeepsTheOldFileAndSaysSo) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.xls"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    QList<QVariantList> many;
    for (int i = 0; i < 65536; ++i) many << QVariantList{i};
    // 65536 data rows plus the title row give 65537 rows, which the Excel stream refuses.
    TestGrid g({{"n", "N", ftInteger}}, many); // the title row makes 65537 rows
    TExportDialog dlg(g.io.get());
    dlg.SetExportType(csXls);
    try {
        dlg.SaveGrid(path);
        FAIL() << "no error";
    } catch (const EGridExportError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Please Provide DataSource！Or Could not Open！"));
    }
    // The failed save leaves the existing file untouched instead of truncating it.
    EXPECT_EQ(gridtest::readFile(path), QByteArray("old"));
    g.io->look.titles = false; // 65536 rows fit
    dlg.SaveGrid(path);
    // With titles off, the 65536 rows are written, at more than 14 bytes per row.
    EXPECT_GT(QFileInfo(path).size(), 65536 * 14);
    TExportDialog none;
    // A dialog with no grid io throws on save instead of writing an empty file.
    EXPECT_THROW(none.SaveGrid(path), EGridExportError);
}

TEST(GridExport, RtfEscapesWhatWouldBreakTheDocument) {
    // Braces and backslashes get a backslash in front.
    EXPECT_EQ(rtfEscape(QByteArray("a{b}c\\d")), QByteArray("a\\{b\\}c\\\\d"));
    // Bytes outside ASCII become \' followed by two lower-case hex digits, one escape per GBK
    // byte.
    EXPECT_EQ(rtfEscape(qv::toGbk(QStringLiteral("中"))), QByteArray("\\'d6\\'d0"));
}
