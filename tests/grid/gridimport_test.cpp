// Reading rows into a grid: the text reader's state machine and encodings,
// the import walk by selection, refused values, and the interchange format
// read back from the export, damaged or whole.
#include "core/text/gbk.h"
#include "core/ui/services.h"
#include "grid/gridexport.h"
#include "grid/gridimport.h"
#include "gridiotest.h"

#include <QRandomGenerator>

using gridio::TestGrid;

namespace {

QStringList texts(const TestGrid& g, int field) {
    QStringList out;
    for (int i = 0; i < g.rs()->recordCount(); ++i) out << g.cell(i, field).toString();
    return out;
}

TestGrid threeTextColumns() {
    return TestGrid({{"a", "A", ftString}, {"b", "B", ftString}, {"c", "C", ftString}}, {});
}

// Reads the text into three text columns: the rows must be these, cell for cell.
void expectRows(const QByteArray& in, const QList<QStringList>& rows) {
    TestGrid g = threeTextColumns();
    ImportTextIntoGrid(g.io.get(), in, true);
    ASSERT_EQ(g.rs()->recordCount(), rows.size());
    for (int r = 0; r < rows.size(); ++r)
        for (int f = 0; f < 3; ++f) EXPECT_EQ(g.cell(r, f).toString(), rows[r][f]) << r << "," << f;
}

QByteArray dbif(TGridIo* io, bool allRows = true) {
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    WriteGridToStream(csDBIf, io, &buf, allRows);
    return buf.data();
}

} // namespace

TEST(GridImportText, LinesAndCellsFollowTheStateMachine) {
    const struct {
        QByteArray in;
        QList<QStringList> rows; // a, b, c per row
    } cases[] = {
        {"x\ty\tz\r\n1\t2\t3", {{"x", "y", "z"}, {"1", "2", "3"}}},
        {"x\ty\tz\r\n", {{"x", "y", "z"}}},                  // no row after the last line end
        {"x\t\tz", {{"x", "", "z"}}},                         // an empty cell between
        {"\ty", {{"", "y", ""}}},                             // a leading TAB
        {"x\t\r\ny", {{"x", "", ""}, {"y", "", ""}}},         // a TAB before the line end adds no cell
        {"1\t2\t3\t4\t5", {{"1", "2", "3"}}},                 // surplus cells dropped
        {"\xEF\xBB\xBF中\t文", {{"中", "文", ""}}},           // UTF-8 with its mark
        {qv::toGbk(QStringLiteral("甲\t乙")), {{"甲", "乙", ""}}}, // GBK
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in.toStdString());
        expectRows(c.in, c.rows);
    }
}

// Whatever program wrote the lines, they give the same rows: Windows ends
// them with CR LF, Linux with LF, old Macs with CR.
TEST(GridImportText, EveryLineEndGivesTheSameRows) {
    const QList<QStringList> rows = {{"x", "y", "z"}, {"1", "", "3"}, {"", "", ""}, {"甲", "乙", ""}};
    const struct {
        const char* what;
        QByteArray in;
    } cases[] = {
        {"CR LF", "x\ty\tz\r\n1\t\t3\r\n\r\n甲\t乙\r\n"},
        {"LF", "x\ty\tz\n1\t\t3\n\n甲\t乙\n"},
        {"CR", "x\ty\tz\r1\t\t3\r\r甲\t乙\r"},
        {"mixed", "x\ty\tz\n1\t\t3\r\r\n甲\t乙\r\n"},
        {"last line without an end", "x\ty\tz\n1\t\t3\r\n\r甲\t乙"},
        {"quoted cells", "\"x\"\t\"y\"\tz\n1\t\"\"\t3\n\n\"甲\"\t乙\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        expectRows(c.in, rows);
    }
}

// A quoted cell keeps its TABs, line ends and doubled quotes as text; a
// quote anywhere else is an ordinary character.
TEST(GridImportText, QuotedCellsKeepWhatTheyHold) {
    const struct {
        QByteArray in;
        QList<QStringList> rows;
    } cases[] = {
        {"\"a\nb\"\tc\n", {{"a\nb", "c", ""}}},
        {"\"a\r\nb\"\tc\r\nd", {{"a\r\nb", "c", ""}, {"d", "", ""}}},
        {"\"a\tb\"\tc", {{"a\tb", "c", ""}}},
        {"\"say \"\"hi\"\"\"\t\"\"\"\"", {{"say \"hi\"", "\"", ""}}},
        {"a\"b\t\"c\"d\t5\" x", {{"a\"b", "\"c\"d", "5\" x"}}}, // not quoted cells
        {"\"open\tx\ny", {{"\"open", "x", ""}, {"y", "", ""}}},      // never closed: as it stands
        {"\"\"\"\"\ta", {{"\"", "a", ""}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in.toStdString());
        expectRows(c.in, c.rows);
    }
}

TEST(GridImportText, PasteFillsFromTheCurrentColumnAndAppendsBeyondTheRows) {
    TestGrid g({{"a", "A", ftString}, {"b", "B", ftString}, {"c", "C", ftString}}, {{"1", "2", "3"}, {"4", "5", "6"}});
    g.io->currentColumn = 1;
    g.rs()->setRecNo(2);
    ImportTextIntoGrid(g.io.get(), "x\ty\tsurplus\r\nz", false);
    EXPECT_EQ(texts(g, 0), QStringList({"1", "4", ""}));
    EXPECT_EQ(texts(g, 1), QStringList({"2", "x", "z"}));
    EXPECT_EQ(texts(g, 2), QStringList({"3", "y", ""}));
    // Without appending the lines past the last row are dropped.
    g.io->look.canAppend = false;
    g.rs()->setRecNo(3);
    ImportTextIntoGrid(g.io.get(), "p\r\nq\r\nr", false);
    EXPECT_EQ(texts(g, 1), QStringList({"2", "x", "p"}));
}

TEST(GridImportText, RectangleAndRowSelectionsReceiveTheLines) {
    TestGrid g({{"a", "A", ftString}, {"b", "B", ftString}, {"c", "C", ftString}},
               {{"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "9"}});
    TGridSelection rect;
    rect.kind = gstRectangle;
    rect.left = 1;
    rect.right = 2;
    rect.top = g.rs()->bookmarkAt(1);
    rect.bottom = g.rs()->bookmarkAt(2);
    g.io->selection = rect;
    ImportTextIntoGrid(g.io.get(), "p\tq\tr\r\ns\tt\r\nnever", false);
    EXPECT_EQ(texts(g, 0), QStringList({"1", "4", "7"}));
    EXPECT_EQ(texts(g, 1), QStringList({"2", "p", "s"}));
    EXPECT_EQ(texts(g, 2), QStringList({"3", "q", "t"}));
    EXPECT_EQ(g.rs()->recordCount(), 3);
    TGridSelection rows;
    rows.kind = gstRecordBookmarks;
    rows.rows = {g.rs()->bookmarkAt(2), g.rs()->bookmarkAt(0)};
    g.io->selection = rows;
    ImportTextIntoGrid(g.io.get(), "u\r\nv", false);
    EXPECT_EQ(texts(g, 0), QStringList({"v", "4", "u"}));
}

TEST(GridImportText, RefusedValuesAskYesNoOrAll) {
    const struct {
        QList<int> answers;
        int rows;
        int boxes;
    } cases[] = {
        {{qv::IdYes, qv::IdYes}, 4, 2}, // every row stays, the refused cells empty
        {{qv::IdNo}, 1, 1},             // stops at once; the row read before stays
        {{qv::IdAll}, 4, 1},            // no more questions
    };
    for (const auto& c : cases) {
        qv::ScopedScriptedServices fake;
        fake->answers = c.answers;
        TestGrid g({{"n", "最低库存", ftInteger}, {"t", "T", ftString}}, {});
        ImportTextIntoGrid(g.io.get(), "1\ta\r\nx\tb\r\n3\tc\r\ny\td", true);
        EXPECT_EQ(g.rs()->recordCount(), c.rows);
        ASSERT_EQ(fake->messages.size(), c.boxes);
        // The column by its caption, in the program's words.
        EXPECT_EQ(fake->messages[0].text,
                  QStringLiteral("插入值过程中出错:\n[最低库存]的值\"x\"不是有效的整数\n\n忽略错误?"));
        EXPECT_EQ(fake->messages[0].buttons, qv::mbYes | qv::mbNo | qv::mbAll);
        EXPECT_EQ(g.cell(0, 0).toInt(), 1);
    }
}

TEST(GridImportText, KeyPickListColumnsStoreTheKey) {
    TestGrid g({{"k", "K", ftString}}, {});
    g.column(0)->PickList = {QStringLiteral("是"), QStringLiteral("否")};
    g.column(0)->KeyList = {QStringLiteral("1"), QStringLiteral("0")};
    ImportTextIntoGrid(g.io.get(), qv::toGbk(QStringLiteral("否\r\n是\r\n也许")), true);
    EXPECT_EQ(texts(g, 0), QStringList({"0", "1", ""}));
}

TEST(GridInterchange, RoundTripKeepsKindsNullsAndText) {
    const QList<gridio::ColSpec> cols = {{"t", "T", ftString}, {"i", "I", ftInteger}, {"f", "F", ftFloat},
                                         {"m", "M", ftCurrency}, {"d", "D", ftDate}, {"", "none", ftString}};
    TestGrid from(cols, {{QStringLiteral("中\"{x}"), 42, 2.5, QVariant::fromValue(qv::Currency::fromRaw(123456)),
                          QDate(2026, 2, 28)},
                         {qv::Null(), -1, qv::Null(), qv::Null(), qv::Null()}});
    TestGrid to(cols, {});
    TDBGridQvImportAsVCLDBIF reader(to.io.get());
    reader.LoadFromBytes(dbif(from.io.get()), true);
    ASSERT_EQ(to.rs()->recordCount(), 2);
    for (int r = 0; r < 2; ++r)
        for (int f = 0; f < 5; ++f) EXPECT_EQ(to.cell(r, f), from.cell(r, f)) << r << "," << f;
    EXPECT_EQ(reader.Entries().size(), 6u);
}

TEST(GridInterchange, DamagedBlocksFailClearlyAndKeepTheRowsRead) {
    TestGrid from({{"t", "T", ftString}, {"i", "I", ftInteger}},
                  {{"a", 1}, {"b", 2}, {"c", 3}});
    const QByteArray whole = dbif(from.io.get());
    // Every cut: either the rows it holds, or the format error.
    for (int n = 0; n < whole.size(); ++n) {
        TestGrid to({{"t", "T", ftString}, {"i", "I", ftInteger}}, {});
        TDBGridQvImportAsVCLDBIF reader(to.io.get());
        try {
            reader.LoadFromBytes(whole.left(n), true);
            FAIL() << "cut at " << n << " accepted";
        } catch (const EGridImportError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("TDBGridQvImportAsVCLDBIF.ReadPrefix: 错误的 VCLDBIF 格式"));
        }
        EXPECT_LE(to.rs()->recordCount(), 3);
        EXPECT_EQ(to.rs()->state(), qv::EditState::Browse);
    }
    // Claimed sizes beyond the data, and random bytes after the signature.
    QByteArray huge = whole;
    huge[8] = '\xFF';
    huge[9] = '\xFF';
    huge[10] = '\xFF';
    huge[11] = '\x7F';
    QByteArray longText("VCLDBIF\x01\x01\0\0\0\x01\0\x05\xFF\xFF\xFF\x7F", 19);
    QRandomGenerator rng(21);
    for (const QByteArray& bad : {huge, longText}) {
        TestGrid to({{"t", "T", ftString}}, {});
        TDBGridQvImportAsVCLDBIF reader(to.io.get());
        EXPECT_THROW(reader.LoadFromBytes(bad, true), EGridImportError);
    }
    for (int i = 0; i < 300; ++i) {
        QByteArray noise("VCLDBIF\x01", 8);
        for (int k = 0; k < 40; ++k) noise += char(rng.bounded(256));
        TestGrid to({{"t", "T", ftString}, {"i", "I", ftInteger}}, {});
        TDBGridQvImportAsVCLDBIF reader(to.io.get());
        qv::ScopedScriptedServices fake;
        fake->answers = {qv::IdAll};
        try {
            reader.LoadFromBytes(noise, true);
        } catch (const EGridImportError&) {
        }
    }
}

TEST(GridInterchange, NoColumnsEndsTheRead) {
    TestGrid to({{"t", "T", ftString}}, {});
    TDBGridQvImportAsVCLDBIF reader(to.io.get());
    reader.LoadFromBytes(QByteArray("VCLDBIF\x01\0\0\0\0\x02\x02\x02\0", 14), true);
    EXPECT_EQ(to.rs()->recordCount(), 0);
}
