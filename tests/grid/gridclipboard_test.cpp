// Copy, paste and delete of every selection kind, through the clipboard's
// MIME formats (no system clipboard needed) and the delete questions.
#include "core/ui/services.h"
#include "grid/gridclipboard.h"
#include "gridiotest.h"

#include <QMimeData>

using gridio::TestGrid;

namespace {

TestGrid numbers() {
    return TestGrid({{"a", "A", ftString}, {"b", "B", ftInteger}, {"c", "C", ftString}},
                    {{"a1", 1, "c1"}, {"a2", 2, "c2"}, {"a3", 3, "c3"}, {"a4", 4, "c4"}});
}

QStringList column(const TestGrid& g, int field) {
    QStringList out;
    for (int i = 0; i < g.rs()->recordCount(); ++i) out << g.cell(i, field).toString();
    return out;
}

TGridSelection rect(const TestGrid& g, int left, int right, int top, int bottom) {
    TGridSelection s;
    s.kind = gstRectangle;
    s.left = left;
    s.right = right;
    s.top = g.rs()->bookmarkAt(top);
    s.bottom = g.rs()->bookmarkAt(bottom);
    return s;
}

} // namespace

TEST(GridClipboard, CopyPutsFourFormatsWithoutTerminators) {
    TestGrid g = numbers();
    g.io->selection = rect(g, 0, 1, 1, 2);
    const auto mime = GridSelectionMimeData(g.io.get(), false);
    ASSERT_TRUE(mime);
    EXPECT_EQ(mime->text(), QStringLiteral("A\tB\r\na2\t2\r\na3\t3"));
    EXPECT_EQ(mime->data(QString::fromLatin1(qv::MimeCsv)), QByteArray("\"A\";\"B\"\r\n\"a2\";\"2\"\r\n\"a3\";\"3\""));
    EXPECT_TRUE(mime->data(QString::fromLatin1(qv::MimeRtf)).startsWith("{\\rtf"));
    EXPECT_TRUE(mime->data(QString::fromLatin1(qv::MimeVclDbIf)).startsWith("VCLDBIF\x01"));
    for (const char* f : {"text/plain", qv::MimeCsv, qv::MimeRtf})
        EXPECT_FALSE(mime->data(QString::fromLatin1(f)).endsWith('\0')) << f;
    g.io->selection = TGridSelection();
    EXPECT_FALSE(GridSelectionMimeData(g.io.get(), false));
}

TEST(GridClipboard, PasteOfARectanglePrefersTheInterchangeFormat) {
    TestGrid from = numbers();
    from.io->selection = rect(from, 1, 2, 0, 1); // B and C of rows 1-2
    from.io->look.titles = false;
    auto mime = GridSelectionMimeData(from.io.get(), false);
    // The text says otherwise: only the interchange format may be read.
    mime->setText(QStringLiteral("wrong\twrong"));
    TestGrid to = numbers();
    to.io->selection = rect(to, 1, 2, 2, 3);
    PasteMimeDataIntoGrid(to.io.get(), mime.get(), false);
    EXPECT_EQ(column(to, 0), QStringList({"a1", "a2", "a3", "a4"}));
    EXPECT_EQ(column(to, 1), QStringList({"1", "2", "1", "2"}));
    EXPECT_EQ(column(to, 2), QStringList({"c1", "c2", "c1", "c2"}));
    EXPECT_EQ(to.rs()->recordCount(), 4);
}

TEST(GridClipboard, PastedPlainTextEndsAtItsEnd) {
    TestGrid to = numbers();
    QMimeData mime;
    mime.setText(QStringLiteral("x\t9\r\n"));
    to.rs()->setRecNo(4);
    PasteMimeDataIntoGrid(to.io.get(), &mime, false);
    EXPECT_EQ(column(to, 0), QStringList({"a1", "a2", "a3", "x"}));
    EXPECT_EQ(to.rs()->recordCount(), 4);
}

TEST(GridClipboard, DeleteAsksByKindOnlyWithConfirmDelete) {
    const struct {
        const char* name;
        std::function<TGridSelection(const TestGrid&)> sel;
        bool whole;
        const char* question;
        int rowsLeft;
        QStringList columnA;
    } cases[] = {
        {"one row", [](const TestGrid& g) { TGridSelection s; s.kind = gstRecordBookmarks; s.rows = {g.rs()->bookmarkAt(1)}; return s; },
         false, "Delete record?", 3, {"a1", "a3", "a4"}},
        {"rows", [](const TestGrid& g) { TGridSelection s; s.kind = gstRecordBookmarks; s.rows = {g.rs()->bookmarkAt(3), g.rs()->bookmarkAt(0)}; return s; },
         false, "Delete all selected records?", 2, {"a2", "a3"}},
        {"rectangle", [](const TestGrid& g) { return rect(g, 0, 0, 1, 2); }, false, "清除选择的单元?", 4, {"a1", "", "", "a4"}},
        {"columns", [](const TestGrid& g) { TGridSelection s; s.kind = gstColumns; s.columns = {g.column(0)}; return s; },
         false, nullptr, 4, {"", "", "", ""}},
        {"whole grid", [](const TestGrid& g) { return rect(g, 0, 0, 1, 2); }, true, nullptr, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool confirm : {true, false}) {
            qv::ScopedScriptedServices fake;
            TestGrid g = numbers();
            g.io->look.confirmDelete = confirm;
            g.io->selection = c.sel(g);
            DeleteGridSelection(g.io.get(), c.whole);
            EXPECT_EQ(g.rs()->recordCount(), c.rowsLeft);
            EXPECT_EQ(column(g, 0), c.columnA);
            if (confirm && c.question) {
                ASSERT_EQ(fake->messages.size(), 1);
                EXPECT_EQ(fake->messages[0].text, QString::fromUtf8(c.question));
            } else {
                EXPECT_TRUE(fake->messages.isEmpty());
            }
        }
    }
    // Cancel keeps everything.
    qv::ScopedScriptedServices fake;
    fake->answers = {qv::IdCancel};
    TestGrid g = numbers();
    g.io->selection = rect(g, 0, 2, 0, 3);
    DeleteGridSelection(g.io.get(), false);
    EXPECT_EQ(column(g, 0), QStringList({"a1", "a2", "a3", "a4"}));
}
