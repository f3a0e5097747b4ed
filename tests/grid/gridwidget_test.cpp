// The list grid widget: defaults, the model's roles, shown and footer texts,
// title clicks, option setters, highlight blends, layout, painted colours and
// the in-cell editor.
#include "controls/ClassCtrls.h"
#include "controls/QvCurrencyEdit.h"
#include "core/ui/services.h"
#include "grid/dbgridqv.h"
#include "grid/griddelegate.h"
#include "grid/gridfilterrow.h"
#include "grid/gridfooterstrip.h"
#include "grid/gridheaders.h"
#include "grid/gridinplaceedit.h"
#include "grid/gridtext.h"
#include "tests/grid/gridtest.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QHelpEvent>
#include <QImage>
#include <QListWidget>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <gtest/gtest.h>

using gridtest::col;
using qv::Currency;
using qv::FieldDef;
using qv::FieldKind;

namespace {

// Parses the text into a Currency and wraps it in a QVariant for a record-set cell. The result of
// Currency::fromString is dereferenced without a check, so callers pass only literals that parse,
// such as "1234.5" or "0.1".
QVariant money(const char* text) {
    return QVariant::fromValue(*Currency::fromString(QString::fromLatin1(text)));
}

// A grid over a sequence column, code (text), rate (float, 2 decimals),
// amount (money, summed), pic (blob), note (memo) and chk (check column).
class GridWidget : public ::testing::Test {
protected:
    // Builds the seven columns, whose indexes the tests use throughout: 0 seq, 1 code, 2 rate, 3
    // amount, 4 pic, 5 note, 6 chk. The query text carries the $Columns placeholder.
    void SetUp() override {
        const QString columns =
            col({{"name", "seq"}, {"label", "序号"}, {"datatype", "整形"}, {"columntype", "序号"}}) +
            col({{"name", "code"}, {"label", "编号"}, {"datatype", "字符"}, {"length", "20"}, {"field", "t.code"}}) +
            col({{"name", "rate"}, {"label", "比率"}, {"datatype", "浮点"}, {"dispprecision", "2"}, {"field", "t.rate"}}) +
            col({{"name", "amount"},
                 {"label", "金额"},
                 {"datatype", "货币"},
                 {"dispprecision", "2"},
                 {"field", "t.amount"},
                 {"sumflag", "合计"}}) +
            col({{"name", "pic"}, {"datatype", "二进制"}, {"field", "t.pic"}}) +
            col({{"name", "note"}, {"datatype", "文本"}, {"field", "t.note"}}) +
            col({{"name", "chk"}, {"label", "选"}, {"datatype", "布尔"}, {"columntype", "选中"}});
        // A fresh grid for each test, sized before the definition is loaded.
        grid = std::make_unique<TDBGridQv>();
        grid->resize(700, 400);
        grid->LoadGridDefinition(gridtest::definition(columns, QStringLiteral("select $Columns from t")));
        // Stops the test here if the definition did not yield all seven columns, since every later
        // index would then point at the wrong column.
        ASSERT_EQ(grid->Columns()->Count(), 7);
    }

    // Clears first, so a test may load more than once. The record set has the fields code, rate,
    // amount and chk in that order, and each row's values follow that order. seq, pic and note
    // have no field in this record set.
    void load(const QList<QVariantList>& rows) {
        grid->ClearData();
        grid->LoadRecordset(qv::toVariant(gridtest::rows({FieldDef(QStringLiteral("code"), FieldKind::Text, 20),
                                                          FieldDef(QStringLiteral("rate"), FieldKind::Float),
                                                          FieldDef(QStringLiteral("amount"), FieldKind::Currency),
                                                          FieldDef(QStringLiteral("chk"), FieldKind::Boolean)},
                                                         rows)));
    }
    // Each row tests a display rule. Code "0" against "0.00" tests the hidden zero, rate 1234.5
    // the thousands separator and two decimals, and amounts 0.1 and 0.2 the exact money sum.
    void loadThree() {
        load({{QStringLiteral("0"), 1234.5, money("1234.5"), true},
              {QStringLiteral("0.00"), 0.0, money("0.1"), false},
              {QStringLiteral("c"), 2.0, money("0.2"), true}});
    }
    // The display-role text of one model cell, as the grid's model produces it.
    QString shown(int row, int column) { return grid->Model()->index(row, column).data().toString(); }
    // Each column's sort marker in column order, so a test can compare all seven at once.
    QList<TSortMarkerEh> markers() {
        QList<TSortMarkerEh> out;
        for (int i = 0; i < grid->Columns()->Count(); ++i)
            out << grid->Columns()->GetColumn(i)->Title()->SortMarker();
        return out;
    }
    // show() and processEvents() let pending layout and painting run before the grab. The image is
    // in grid coordinates.
    QImage shot() {
        grid->show();
        QApplication::processEvents();
        // The returned image is what the pixel checks read, so its coordinates must be mapped from
        // viewport or header coordinates first.
        return grid->grab().toImage();
    }
    // Columns 120 wide in a grid 400 wide, three rows, the first current.
    void wideGrid() {
        // Seven columns of 120 make 840 pixels, far wider than the 400-wide grid, so the view can
        // scroll horizontally.
        for (int i = 0; i < grid->Columns()->Count(); ++i)
            grid->Columns()->GetColumn(i)->setWidth(120);
        grid->resize(400, 300);
        loadThree();
        // Leaving the view-empty state and choosing record 1 makes the first data row current,
        // rather than the placeholder row.
        grid->SetViewEmpty(false);
        grid->SetCurrentRecNo(1);
    }
    // The code column's cells in a colour of their own, to find them on screen.
    QColor markCodeColumn() {
        // A green that no default colour of the grid uses, so a pixel of it can only come from
        // this handler.
        const QColor marked(10, 200, 30);
        // The handler runs for each painted cell. It recolours only cells whose column index is 1,
        // the code column. The grid is the context object, so the connection ends with the grid.
        QObject::connect(grid.get(), &TDBGridQv::OnGetCellParams, grid.get(),
                         [marked](TColumnQv* c, TColCellParamsQv& params) {
                             if (c->Index() == 1) params.Background = marked;
                         });
        return marked;
    }
    // A point inside the cell of a row and column, in grid coordinates.
    QPoint cellPoint(int row, int column) {
        // visualRect is in viewport coordinates. mapTo turns it into grid coordinates, which match
        // the pixels of grab(). The QPoint(0, 0) offset adds nothing.
        const QRect r = grid->visualRect(grid->Model()->index(row, column));
        return grid->viewport()->mapTo(grid.get(), r.center() + QPoint(0, 0));
    }

    // Made anew in SetUp for each test, so no test sees another's changes.
    std::unique_ptr<TDBGridQv> grid;
};

// Checks the defaults of a grid built without any definition, and that RowOneColor copies the
// widget colour once and then keeps it.
TEST_F(GridWidget, NewGridDefaults) {
    // A grid of its own, untouched by SetUp's definition.
    TDBGridQv fresh;
    // Taken before any colour change, to compare against after setColor.
    const QColor colorAtStart = fresh.Color();
    EXPECT_EQ(fresh.RowTwoColor(), QColor(255, 251, 240));
    EXPECT_EQ(fresh.SelColColor(), QColor(255, 251, 240));
    EXPECT_EQ(fresh.RowOneColor(), colorAtStart);
    EXPECT_EQ(fresh.CurrencySymBol(), QStringLiteral("￥"));
    EXPECT_EQ(fresh.CurDeciNumber(), 2);
    EXPECT_TRUE(fresh.HideZeros());
    EXPECT_EQ(fresh.InitRecordMode(), int(irmCopy));
    EXPECT_TRUE(fresh.IsViewEmpty());
    EXPECT_FALSE(fresh.CurrencyDraw());
    EXPECT_TRUE(fresh.UseEmptyRow());
    // The same settings, read through the Qt property system by name. They must agree with the
    // getters above.
    EXPECT_TRUE(fresh.property("_HideZeros").toBool());
    EXPECT_EQ(fresh.property("_SelColColor").value<QColor>(), QColor(255, 251, 240));
    fresh.setColor(QColor(200, 200, 255));
    EXPECT_EQ(fresh.RowOneColor(), colorAtStart); // a later colour change leaves it
}

// The tester in Fatal mode checks the model's invariants each time the model changes, for as long
// as it lives.
TEST_F(GridWidget, ModelRolesFollowTheShownCells) {
    loadThree();
    QAbstractItemModelTester tester(grid->Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    struct Case {
        int row, column;
        const char* text;
    };
    // Worked values: the sequence column is 1-based, so row 2 reads "3". Rate 1234.5 with display
    // precision 2 reads "1,234.50", and rate 0.0 is hidden like the zero code.
    const Case cases[] = {
        {0, 0, "1"}, {2, 0, "3"},                 // sequence: the record number
        {0, 1, ""},  {1, 1, "0.00"},              // exactly "0" is hidden, "0.00" is not
        {0, 2, "1,234.50"}, {1, 2, ""},           // float with its display precision
        {0, 3, "￥1,234.50"}, {2, 3, "￥0.20"},   // currency behind the grid's symbol
    };
    // Row and column go into the failure message, so a failing case can be told apart in the loop.
    for (const Case& c : cases)
        EXPECT_EQ(shown(c.row, c.column), QString::fromUtf8(c.text)) << c.row << "," << c.column;
    // Row 0 is the first row and row 1 the second. The two take the two alternating row colours.
    const QModelIndex odd = grid->Model()->index(0, 1), even = grid->Model()->index(1, 1);
    EXPECT_EQ(odd.data(Qt::BackgroundRole).value<QColor>(), grid->RowOneColor());
    EXPECT_EQ(even.data(Qt::BackgroundRole).value<QColor>(), grid->RowTwoColor());
    // Check columns start unmarked: they hold the operator's marks.
    EXPECT_EQ(grid->Model()->index(1, 6).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    // After CheckAll, every row's check cell reports Qt::Checked.
    grid->CheckAll();
    EXPECT_EQ(grid->Model()->index(0, 6).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    // Columns that are not check columns give no check state at all, an invalid QVariant, rather
    // than Qt::Unchecked.
    EXPECT_FALSE(grid->Model()->index(0, 1).data(Qt::CheckStateRole).isValid());
    // AmountRole hands out the Currency value itself, not the formatted text. It must equal the
    // amount loaded for row 0.
    EXPECT_EQ(grid->Model()->index(0, 3).data(TDBGridQvModel::AmountRole).value<Currency>(),
              *Currency::fromString(QStringLiteral("1234.5")));
    // The header shows the column's label, not its name.
    EXPECT_EQ(grid->Model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("金额"));
    // Selecting column 1 paints its cells in SelColColor over the row colour, even on row 0.
    grid->setSelectedColumn(1);
    EXPECT_EQ(odd.data(Qt::BackgroundRole).value<QColor>(), grid->SelColColor());
    // With HideZeros off, the same "0" of row 0 is shown again.
    grid->set_HideZeros(false);
    EXPECT_EQ(shown(0, 1), QStringLiteral("0"));
}

TEST_F(GridWidget, ModelStaysConsistentThroughDataChanges) {
    // Attached before the first load, so the tester also watches the reset, insert and remove
    // signals of every step below.
    QAbstractItemModelTester tester(grid->Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    loadThree();
    EXPECT_EQ(grid->Model()->rowCount(), 3);
    // The appended record set has only the code field. Row count: 3 + 2 = 5.
    grid->AppendRecords(qv::toVariant(gridtest::rows({FieldDef(QStringLiteral("code"), FieldKind::Text, 20)},
                                                     {{QStringLiteral("d")}, {QStringLiteral("e")}})));
    EXPECT_EQ(grid->Model()->rowCount(), 5);
    grid->SetCurrentRecNo(2);
    // Deletes the current record: 5 - 1 = 4 rows.
    grid->DeleteRecord();
    EXPECT_EQ(grid->Model()->rowCount(), 4);
    // Only the row whose code is "c" passes the filter, leaving 1 row, which is then row 0.
    grid->SetFilter(QStringLiteral("code = 'c'"));
    EXPECT_EQ(grid->Model()->rowCount(), 1);
    EXPECT_EQ(shown(0, 1), QStringLiteral("c"));
    // Filter off brings back all 4 rows. The sort that follows reorders them without changing the
    // count.
    grid->SetFiltered(false);
    grid->TitleBtnClick(1);
    EXPECT_EQ(grid->Model()->rowCount(), 4);
    // Moves the code column from index 1 to index 3. Header 3 then reads code's label.
    grid->ColumnMoved(1, 3);
    EXPECT_EQ(grid->Model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("编号"));
    grid->ClearData();
    EXPECT_EQ(grid->Model()->rowCount(), 0);
}

TEST_F(GridWidget, SumRowTextsAreReadBackWithTheDisplayPrecision) {
    // The sum row must be on before the load for the footer to hold sums.
    grid->set_UseSumRow(true);
    load({{QStringLiteral("a"), 1.0, money("0.1"), true}, {QStringLiteral("b"), 2.0, money("0.2"), false}});
    TColumnQv* amount = grid->Columns()->GetColumn(3);
    // 0.1 + 0.2 summed as money gives exactly 0.30, shown with two decimals and the grid's symbol.
    EXPECT_EQ(grid->FooterText(0, amount), QStringLiteral("￥0.30"));
    EXPECT_EQ(grid->FooterText(1, amount), QString()); // rows below the sum row are blank

    TColumnQv* rate = grid->Columns()->GetColumn(2);
    // The rate column is turned into a sum footer after the load. 1.0 + 2.0 = 3, shown as "3.00"
    // by its display precision of 2.
    rate->Footer()->setValueType(fvtSum);
    EXPECT_EQ(grid->FooterText(0, rate), QStringLiteral("3.00"));
    TColumnQv* code = grid->Columns()->GetColumn(1);
    code->Footer()->setValueType(fvtStaticText);
    // A static footer text of exactly "0" falls under HideZeros like a cell.
    code->Footer()->setValue(QStringLiteral("0"));
    EXPECT_EQ(grid->FooterText(0, code), QString()); // "0" hidden
    // A text that reads as no amount shows as it came.
    rate->Footer()->setValueType(fvtStaticText);
    rate->Footer()->setValue(QStringLiteral("1.2.3"));
    EXPECT_EQ(grid->FooterText(0, rate), QStringLiteral("1.2.3"));
    // This text is read as zero, as the GridText.ParseAmountText table shows, so it is formatted
    // as "0.00" with the column's precision, not shown as written.
    rate->Footer()->setValue(QStringLiteral("合计"));
    EXPECT_EQ(grid->FooterText(0, rate), QStringLiteral("0.00"));
}

TEST_F(GridWidget, TitleClickCyclesTheSortAndKeepsTheRecord) {
    // Code order b, c, a, so each sort direction and the unsorted order give different first rows.
    load({{QStringLiteral("b"), 1.0, money("1"), false},
          {QStringLiteral("c"), 2.0, money("2"), false},
          {QStringLiteral("a"), 3.0, money("3"), false}});
    // GetCurrentRecNo must still read 2 after each reorder below.
    grid->SetCurrentRecNo(2);
    grid->TitleBtnClick(2); // rate: ascending
    EXPECT_EQ(grid->Columns()->GetColumn(2)->Title()->SortMarker(), smUpEh);
    // Only one column carries a sort marker at a time: sorting by code clears the marker on rate.
    grid->TitleBtnClick(1); // code: ascending, rate cleared
    const QList<TSortMarkerEh> expected{smNoneEh, smUpEh, smNoneEh, smNoneEh, smNoneEh, smNoneEh, smNoneEh};
    EXPECT_EQ(markers(), expected);
    EXPECT_EQ(grid->GetCurrentRecNo(), 2);
    // Ascending by code puts "a" first.
    EXPECT_EQ(shown(0, 1), QStringLiteral("a"));
    grid->TitleBtnClick(1);
    EXPECT_EQ(grid->Columns()->GetColumn(1)->Title()->SortMarker(), smDownEh);
    // The second click turns the order descending, so "c" comes first.
    EXPECT_EQ(shown(0, 1), QStringLiteral("c"));
    grid->TitleBtnClick(1);
    EXPECT_EQ(grid->Columns()->GetColumn(1)->Title()->SortMarker(), smNoneEh);
    // The third click removes the sort, and the loaded order returns with "b" first.
    EXPECT_EQ(shown(0, 1), QStringLiteral("b"));
    // Blob and memo titles do nothing.
    for (int column : {4, 5}) {
        // Blob and memo columns never get a sort marker from a title click.
        grid->TitleBtnClick(column);
        EXPECT_EQ(grid->Columns()->GetColumn(column)->Title()->SortMarker(), smNoneEh);
    }
}

TEST_F(GridWidget, ClickOnTheLeafPartOfATitleSorts) {
    // The pipe in a caption splits group text from leaf text. Two columns under the same group
    // make the header draw one group cell above both leaves.
    loadThree();
    grid->Columns()->GetColumn(1)->Title()->setCaption(QStringLiteral("合同|编号"));
    grid->Columns()->GetColumn(2)->Title()->setCaption(QStringLiteral("合同|比率"));
    grid->set_UseMultiTitle(true);
    // The header needs real geometry before clicks can be placed on it.
    grid->show();
    QApplication::processEvents();
    QHeaderView* header = grid->horizontalHeader();
    // The middle of column 1 horizontally. The vertical position then picks the group part (y = 3)
    // or the leaf part (3 pixels above the bottom).
    const int x = header->sectionViewportPosition(1) + header->sectionSize(1) / 2;
    // The group cell above the leaf is no button of the column.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, 3));
    EXPECT_EQ(grid->Columns()->GetColumn(1)->Title()->SortMarker(), smNoneEh);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() - 3));
    EXPECT_EQ(grid->Columns()->GetColumn(1)->Title()->SortMarker(), smUpEh);
}

// Clicking a title sorts and then scrolls the data. A throwing OnDataScroll handler must be
// reported as one message and must not escape the event loop.
TEST_F(GridWidget, AFailingTitleClickStaysInsideTheGrid) {
    loadThree();
    grid->show();
    QApplication::processEvents();
    // A window's handler of the data scroll that follows the sort fails.
    QObject::connect(grid.get(), &TDBGridQv::OnDataScroll, [] { throw EGridError(QStringLiteral("坏了")); });
    // Made after the throwing handler is connected and before the click, so it catches the message
    // the grid shows.
    qv::ScopedScriptedServices fake;
    QHeaderView* header = grid->horizontalHeader();
    // Five pixels into column 1, in the leaf part of the title.
    const QPoint at(header->sectionViewportPosition(1) + 5, header->height() - 3);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    // Exactly one message: the failure is reported once, with the thrown text.
    ASSERT_EQ(fake->messages.size(), 1);
    EXPECT_EQ(fake->lastText(), QStringLiteral("坏了"));
}

TEST_F(GridWidget, ShowImageDrawsBlobPictures) {
    // An 8×8 red PNG made in memory serves as the picture. The second row holds bytes that are not
    // an image.
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    red.save(&buffer, "PNG");
    // Cleared first because SetUp's grid already holds a definition whose record set is replaced
    // here.
    grid->ClearData();
    grid->LoadRecordset(qv::toVariant(gridtest::rows(
        {FieldDef(QStringLiteral("code"), FieldKind::Text, 20), FieldDef(QStringLiteral("pic"), FieldKind::Blob)},
        {{QStringLiteral("a"), png}, {QStringLiteral("b"), QByteArray("no picture")}})));
    // The picture is scaled to the cell's height and stands at its left.
    const QPoint centre = cellPoint(0, 4) - QPoint(grid->columnWidth(4) / 2 - 6, 0);
    // Without ShowImage the blob cell is not drawn as a picture, so no red shows at that point.
    EXPECT_NE(shot().pixelColor(centre), QColor(Qt::red));
    grid->setShowImage(true);
    EXPECT_EQ(shot().pixelColor(centre), QColor(Qt::red));
    // The bytes that do not decode leave the cell in the second row's colour, with no picture over
    // it.
    EXPECT_EQ(shot().pixelColor(cellPoint(1, 4)), grid->RowTwoColor()); // unreadable: filled only
}

// Clicking the check column's title toggles all rows at once, and the current record stays put.
TEST_F(GridWidget, CheckColumnTitleChecksAllThenUnchecks) {
    loadThree();
    // The third record is current, so the test can show the toggling leaves it there.
    grid->SetCurrentRecNo(3);
    auto checks = [&] {
        QList<int> out;
        for (int r = 0; r < grid->Model()->rowCount(); ++r)
            out << grid->Model()->index(r, 6).data(Qt::CheckStateRole).toInt();
        return out;
    };
    grid->TitleBtnClick(6);
    // 2 is Qt::Checked and 0 below is Qt::Unchecked, for each of the three rows.
    EXPECT_EQ(checks(), (QList<int>{2, 2, 2}));
    EXPECT_EQ(grid->GetCurrentRecNo(), 3);
    grid->TitleBtnClick(6);
    EXPECT_EQ(checks(), (QList<int>{0, 0, 0}));
    EXPECT_EQ(grid->GetCurrentRecNo(), 3);
}

TEST_F(GridWidget, OptionSetters) {
    // The symbol rule: columns with the old symbol follow, others keep theirs.
    grid->Columns()->GetColumn(3)->setCurSymbol(QStringLiteral("￥"));
    // The amount column holds the grid's present symbol ￥ and the rate column a different one, so
    // the two fall on different sides of the rule.
    grid->Columns()->GetColumn(2)->setCurSymbol(QStringLiteral("$"));
    grid->setCurrencySymBol(QStringLiteral("€"));
    EXPECT_EQ(grid->Columns()->GetColumn(3)->CurSymbol(), QStringLiteral("€"));
    EXPECT_EQ(grid->Columns()->GetColumn(2)->CurSymbol(), QStringLiteral("$"));
    // A symbol of spaces leaves the rate column, which kept "$" above, with an empty symbol.
    grid->setCurrencySymBol(QStringLiteral("  "));
    EXPECT_EQ(grid->Columns()->GetColumn(2)->CurSymbol(), QString());

    // Negative row heights are stored as 0.
    grid->setRowHeight(-5);
    EXPECT_EQ(grid->RowHeight(), 0);
    grid->setRowLines(-1);
    EXPECT_EQ(grid->RowLines(), 0);

    // AutoSort carries SortOnColumnClick along.
    grid->setAutoSort(false);
    // Turning AutoSort off also turns column-click sorting off.
    EXPECT_FALSE(grid->SortOnColumnClick());

    // Auto-fit then back: every column has its width again.
    QList<int> before;
    for (int i = 0; i < grid->Columns()->Count(); ++i)
        before << grid->horizontalHeader()->sectionSize(i);
    grid->setAutoFitColWidths(true);
    // Auto-fit acts once the grid is shown and laid out.
    grid->show();
    QApplication::processEvents();
    int total = 0;
    for (int i = 0; i < grid->Columns()->Count(); ++i)
        if (!grid->isColumnHidden(i)) total += grid->horizontalHeader()->sectionSize(i);
    // The visible widths fill the viewport exactly.
    EXPECT_EQ(total, grid->viewport()->width());
    grid->setAutoFitColWidths(false);
    for (int i = 0; i < grid->Columns()->Count(); ++i)
        EXPECT_EQ(grid->horizontalHeader()->sectionSize(i), before[i]) << i;
}

// The grid-line colours and these two properties are only stored. A pixel-for-pixel compare shows
// that nothing painted changes.
TEST_F(GridWidget, StoredOnlyOptionsChangeNothingShown) {
    loadThree();
    const QImage before = shot();
    grid->FixGridlinecolor = Qt::red;
    grid->Gridlinecolor = Qt::red;
    grid->setProperty("FooterDisplayStyle", true);
    grid->setProperty("UseMenu", false);
    // Forces a repaint, so any effect of the settings would show in the second grab.
    grid->viewport()->update();
    EXPECT_EQ(shot(), before);
}

TEST(GridHighlight, BlendTable) {
    struct Case {
        QColor a, b;
        bool dark;
        QColor expected;
    };
    // Expected results of BlendColor for each pair of colours, with and without the dark flag.
    const Case cases[] = {
        {Qt::white, QColor(0, 0, 0), false, QColor(186, 186, 186)},
        {Qt::white, QColor(0, 0, 0), true, QColor(202, 202, 202)},
        {QColor(0, 0, 0), QColor(0, 0, 0), false, QColor(135, 135, 135)},
        {QColor(255, 0, 255), QColor(0, 120, 215), false, QColor(186, 159, 229)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qvgrid::BlendColor(c.a, c.b, c.dark), c.expected) << c.expected.name().toStdString();
    // 80 and 160 rise by an eighth, to 90 and 180, while 255 stays at the top of the range.
    EXPECT_EQ(qvgrid::LightenColor(QColor(80, 160, 255), 8), QColor(90, 180, 255));
}

TEST(GridText, ParseAmountText) {
    struct Case {
        const char* text;
        std::optional<qint64> raw;
    };
    // raw() carries four decimal places: 1234.50 gives 12345000 and -12 gives -120000. The symbol,
    // separators and surrounding spaces are skipped, empty text reads as 0, and "1.2.3" gives no
    // value.
    const Case cases[] = {
        {"￥1,234.50", 12345000}, {"合计", 0}, {" -12 ", -120000}, {"", 0}, {"1.2.3", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto got = qvgrid::ParseAmountText(QString::fromUtf8(c.text));
        // Presence is checked first, so raw() is read only when a value came back.
        ASSERT_EQ(got.has_value(), c.raw.has_value()) << c.text;
        if (got) EXPECT_EQ(got->raw(), *c.raw) << c.text;
    }
    const QFontMetrics fm(QApplication::font());
    const QString ten = QStringLiteral("abcdefghij");
    // A width that holds exactly seven letters and the dots, so the result keeps "abcdefg".
    const int fits = fm.horizontalAdvance(QStringLiteral("abcdefg..."));
    EXPECT_EQ(qvgrid::ShortenWithDots(ten, fm, fits), QStringLiteral("abcdefg..."));
    // Even when nothing fits, the dots stay and no letter does.
    EXPECT_EQ(qvgrid::ShortenWithDots(ten, fm, 1), QStringLiteral("..."));
}

TEST_F(GridWidget, RowsAndStripLayOutToTheBottomEdge) {
    loadThree();
    // Single-line titles and a sum row, so the title and strip heights follow the plain formulas
    // below.
    grid->set_UseMultiTitle(false);
    grid->set_UseSumRow(true);
    grid->resize(600, 500);
    grid->show();
    QApplication::processEvents();
    const QFontMetrics fm(grid->font());
    // Worked rule: the row height is the bounding height of "Wg" in the grid font plus 3. Each row
    // section is one pixel taller than that.
    EXPECT_EQ(grid->DefaultRowHeight(), fm.boundingRect(QStringLiteral("Wg")).height() + 3);
    EXPECT_EQ(grid->verticalHeader()->defaultSectionSize(), grid->DefaultRowHeight() + 1);
    EXPECT_EQ(grid->TitleRowHeight(), QFontMetrics(grid->TitleFont()).boundingRect(QStringLiteral("Wg")).height() + 4);
    // Titles, three rows, the filler, the placeholder row and the sum row at the bottom edge.
    const QRect strip = grid->FooterStrip()->geometry();
    // Two row pitches, the placeholder row and the sum row, plus 1.
    EXPECT_EQ(strip.height(), 2 * grid->RowPitch() + 1);
    // The strip ends just above the horizontal scroll bar when that is visible, otherwise at the
    // bottom of the contents.
    const int bottom = grid->horizontalScrollBar()->isVisible() ? grid->horizontalScrollBar()->geometry().top() - 1
                                                                : grid->contentsRect().bottom();
    EXPECT_EQ(strip.bottom(), bottom);
    // Viewport and strip touch, with no gap between them.
    EXPECT_EQ(grid->viewport()->geometry().bottom() + 1, strip.top());
    const int lastRowBottom = grid->visualRect(grid->Model()->index(2, 1)).bottom();
    // The three rows plus one more pitch still end above the viewport's bottom, so filler space
    // remains below the data.
    EXPECT_LT(lastRowBottom + grid->RowPitch(), grid->viewport()->height()); // the filler stands between
    // Grouped titles make the title row the tree's height.
    grid->Columns()->GetColumn(1)->Title()->setCaption(QStringLiteral("合同|编号"));
    grid->Columns()->GetColumn(2)->Title()->setCaption(QStringLiteral("合同|比率"));
    grid->set_UseMultiTitle(true);
    // With grouped captions, the title row takes the height of the title tree, which holds two
    // text lines and more.
    EXPECT_EQ(grid->TitleRowHeight(), grid->TitleTree()->Height);
    EXPECT_GT(grid->TitleRowHeight(), QFontMetrics(grid->TitleFont()).height() * 2);
    EXPECT_EQ(grid->horizontalHeader()->height(), grid->TitleRowHeight());
}

TEST_F(GridWidget, PaintedColoursOfPlaceholderMenuColumnAndMoneyCells) {
    grid->set_UseSumRow(true);
    // The grid has no rows yet and is view-empty when this grab is taken.
    QImage image = shot();
    // A new grid is view-empty: the placeholder row carries _SelColColor.
    auto placeholderPixel = [&](const QImage& img) {
        const QRect row = grid->FooterStrip()->PlaceholderRect();
        // Twenty pixels right of the indicator column, in the placeholder row's middle, in strip
        // coordinates.
        const QPoint local(grid->verticalHeader()->width() + 20, row.center().y());
        return img.pixelColor(grid->FooterStrip()->mapTo(grid.get(), local));
    };
    EXPECT_EQ(placeholderPixel(image), grid->SelColColor());

    loadThree();
    grid->SetViewEmpty(false);
    grid->SetCurrentRecNo(1);
    image = shot();
    // Once a data row is current, the placeholder row takes the palette's button colour instead.
    EXPECT_EQ(placeholderPixel(image), grid->palette().color(QPalette::Button));

    // The menu column's cells on an unselected row.
    grid->setSelectedColumn(1);
    image = shot();
    // Row 1 is not current, since record 1 is row 0, and the point lies 20 pixels right of the
    // cell's centre. This shows the selected column's colour without the current-row highlight.
    EXPECT_EQ(image.pixelColor(cellPoint(1, 1) + QPoint(20, 0)), grid->SelColColor());

    // A money cell takes its column's colour, not the row colour, in its empty cells.
    grid->setCurrencyDraw(true);
    image = shot();
    const QRect r = grid->visualRect(grid->Model()->index(1, 3));
    // Two pixels inside the cell's corner, away from the painted amount.
    const QPoint left = grid->viewport()->mapTo(grid.get(), QPoint(r.left() + 2, r.top() + 2));
    EXPECT_EQ(image.pixelColor(left), grid->Columns()->GetColumn(3)->Color());
    // The column colour differs from the row colour, so the check above really tells the two
    // apart.
    EXPECT_NE(grid->Columns()->GetColumn(3)->Color(), grid->RowTwoColor());
}

TEST_F(GridWidget, IndicatorArrowStandsAtTheCurrentRowOrThePlaceholder) {
    loadThree();
    // Back to view-empty after the load, so the indicator arrow belongs to the placeholder.
    grid->SetViewEmpty(true);
    // True if any pixel in the area is pure black, which the arrow is drawn in.
    auto blackIn = [](const QImage& img, const QRect& area) {
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (img.pixelColor(x, y) == QColor(Qt::black)) return true;
        return false;
    };
    auto indicatorCell = [&](int row) {
        const QRect r = grid->visualRect(grid->Model()->index(row, 1));
        const QPoint top = grid->viewport()->mapTo(grid.get(), QPoint(0, r.top()));
        // A strip 6 pixels wide, 2 pixels into the indicator column at the row's height. It is
        // shrunk top and bottom to stay clear of grid lines.
        return QRect(grid->verticalHeader()->mapTo(grid.get(), QPoint(2, 0)).x(), top.y() + 2, 6, r.height() - 5);
    };
    QRect placeholder = grid->FooterStrip()->PlaceholderRect();
    // The same strip for the placeholder row, mapped from footer-strip to grid coordinates.
    placeholder = QRect(grid->FooterStrip()->mapTo(grid.get(), QPoint(2, placeholder.top() + 2)), QSize(6, placeholder.height() - 5));
    QImage image = shot();
    EXPECT_TRUE(blackIn(image, placeholder));
    EXPECT_FALSE(blackIn(image, indicatorCell(0)));
    // While view-empty, no data row is selected.
    EXPECT_FALSE(grid->selectionModel()->hasSelection()); // no data row highlighted
    grid->SetViewEmpty(false);
    grid->SetCurrentRecNo(2);
    image = shot();
    EXPECT_FALSE(blackIn(image, placeholder));
    // Record 2 is row 1, so the arrow and the row selection move there.
    EXPECT_TRUE(blackIn(image, indicatorCell(1)));
    EXPECT_TRUE(grid->selectionModel()->isRowSelected(1, QModelIndex()));
}

TEST_F(GridWidget, DataLinesAreSilverOrGreyOnASilverGrid) {
    loadThree();
    const QRect r = grid->visualRect(grid->Model()->index(0, 1));
    // The right edge of a data cell, where its vertical grid line is drawn.
    const QPoint line = grid->viewport()->mapTo(grid.get(), QPoint(r.right(), r.center().y()));
    EXPECT_EQ(shot().pixelColor(line), QColor(192, 192, 192));
    grid->setColor(QColor(192, 192, 192));
    // When the grid's colour is that same silver, the lines are drawn grey so they stay visible.
    EXPECT_EQ(shot().pixelColor(line), QColor(128, 128, 128));
}

TEST_F(GridWidget, MoneyCellsUseTheirOwnColumnsSymbol) {
    loadThree();
    grid->setCurrencyDraw(true);
    TColumnQv* dollars = grid->Columns()->GetColumn(3);
    TColumnQv* plain = grid->Columns()->GetColumn(2);
    dollars->setCurSymbol(QStringLiteral("$"));
    plain->setCurSymbol(QString());
    // An off-screen image, so PaintMoneyCell can be called directly without showing the grid.
    QImage image(200, 30, QImage::Format_RGB32);
    QPainter p(&image);
    // The shared currency painter takes the symbol of the column being painted.
    grid->CellDelegate()->PaintMoneyCell(p, image.rect(), *dollars, Currency(), Qt::white);
    EXPECT_EQ(grid->CurrencyPainter()->CurrencySymbol(), QStringLiteral("$"));
    grid->CellDelegate()->PaintMoneyCell(p, image.rect(), *plain, Currency(), Qt::white);
    // A column with an empty symbol falls back to the grid's symbol.
    EXPECT_EQ(grid->CurrencyPainter()->CurrencySymbol(), QStringLiteral("￥"));
    // The settings are copied again only after one of them changed.
    EXPECT_TRUE(grid->PainterSynced());
    // Changing a grid setting only marks the painter as stale. It still holds 2 decimals until the
    // next money cell is painted.
    grid->setCurDeciNumber(4);
    EXPECT_FALSE(grid->PainterSynced());
    EXPECT_EQ(grid->CurrencyPainter()->DecimalNumber(), 2);
    grid->CellDelegate()->PaintMoneyCell(p, image.rect(), *plain, Currency(), Qt::white);
    EXPECT_TRUE(grid->PainterSynced());
    EXPECT_EQ(grid->CurrencyPainter()->DecimalNumber(), 4);
}

TEST_F(GridWidget, DraggedTitleMovesColumnAndDefinition) {
    loadThree();
    grid->show();
    // The grid turns the header's move into a column move of its own and puts the header back in
    // model order.
    grid->horizontalHeader()->moveSection(1, 2); // as a drag of the title does
    EXPECT_EQ(grid->horizontalHeader()->visualIndex(1), 1); // the header keeps model order
    EXPECT_EQ(grid->Columns()->GetColumn(2)->FieldName(), QStringLiteral("code"));
    // Column 2 is now code. Row 0's code "0" is hidden, so it reads empty, and row 2 reads "c".
    EXPECT_EQ(grid->Model()->index(0, 2).data().toString(), QString());
    EXPECT_EQ(grid->Model()->index(2, 2).data().toString(), QStringLiteral("c"));
    QVariant saved;
    // The saved definition lists the columns in their new order: rate before code.
    grid->SaveGridDefinition(saved);
    const QString xml = QString::fromUtf8(saved.toByteArray());
    EXPECT_LT(xml.indexOf(QStringLiteral("<name>rate</name>")), xml.indexOf(QStringLiteral("<name>code</name>")));
}

// ---- the in-cell editor ---------------------------------------------------------------------------

TEST_F(GridWidget, FrozenColumnsStayAtTheLeftWhileTheOthersScroll) {
    // Two frozen columns of 120 make a band of 240 pixels at the left. The view is then scrolled
    // to its right end.
    wideGrid();
    const QColor marked = markCodeColumn();
    // Two columns give a band of 240 pixels, below the 400-wide view, so the freeze takes effect.
    grid->setFrozenCols(2);
    shot();
    EXPECT_EQ(grid->FrozenColumnCount(), 2);
    EXPECT_EQ(grid->FrozenWidth(), 240);
    grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum());
    // Guards the rest of the test: the view really scrolled.
    ASSERT_GT(grid->horizontalHeader()->offset(), 0);
    QImage image = shot();
    // Row 1's top plus 5 pixels, inside the row and clear of its text.
    const int y = grid->rowViewportPosition(1) + 5;
    // Still at its place: on screen, under the mouse and for its editor.
    EXPECT_EQ(image.pixelColor(grid->viewport()->mapTo(grid.get(), QPoint(150, y))), marked);
    EXPECT_EQ(grid->indexAt(QPoint(150, y)), grid->Model()->index(1, 1));
    EXPECT_EQ(grid->visualRect(grid->Model()->index(1, 1)).left(), 120);
    EXPECT_EQ(grid->ColumnViewportX(1), 120);
    // The sum row and the titles keep the frozen columns too: a click on the
    // code title there sorts the code column.
    QTest::mouseClick(grid->horizontalHeader()->viewport(), Qt::LeftButton, {}, QPoint(150, grid->TitleRowHeight() - 4));
    EXPECT_EQ(grid->Columns()->GetColumn(1)->Title()->SortMarker(), smUpEh);
    EXPECT_EQ(grid->MenuColumn(), 1); // the column marked is the one pressed
    // The strip's x includes the indicator column's width, since the strip spans it.
    EXPECT_EQ(grid->FooterStrip()->ColumnAt(grid->IndicatorHeader()->width() + 150), 1);

    // A scrolled column moved to comes out from under the band.
    grid->horizontalScrollBar()->setValue(0);
    // Column 3 is first brought into view from scroll 0. The view is then scrolled to the end
    // before column 2 is asked for.
    grid->scrollTo(grid->Model()->index(0, 3));
    grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum());
    grid->scrollTo(grid->Model()->index(0, 2));
    // The scrolled column is placed at or right of the band's edge, not under it.
    EXPECT_GE(grid->horizontalHeader()->sectionViewportPosition(2), 240);
    // A frozen column moved to scrolls nothing.
    const int before = grid->horizontalScrollBar()->value();
    grid->scrollTo(grid->Model()->index(0, 0));
    EXPECT_EQ(grid->horizontalScrollBar()->value(), before);

    // A band that would fill the view freezes nothing.
    grid->setFrozenCols(4);
    EXPECT_EQ(grid->FrozenColumnCount(), 0);
}

TEST_F(GridWidget, FrozenColumnsStayAtTheRightWithRightToLeftReading) {
    // The same band mirrored: with right-to-left layout, the frozen columns stand at the
    // viewport's right edge.
    wideGrid();
    const QColor marked = markCodeColumn();
    grid->setLayoutDirection(Qt::RightToLeft);
    grid->setFrozenCols(2);
    shot();
    ASSERT_EQ(grid->FrozenColumnCount(), 2);
    const int right = grid->viewport()->width();
    // FrozenBand takes a height and returns the band's rectangle, here the rightmost 240 pixels.
    EXPECT_EQ(grid->FrozenBand(10), QRect(right - 240, 0, 240, 10));
    grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum());
    ASSERT_GT(grid->horizontalHeader()->offset(), 0);
    const QImage image = shot();
    const int y = grid->rowViewportPosition(1) + 5;
    // The seq column covers right - 120 to right, and code right - 240 to right - 120.
    const int x = right - 200; // inside the code column, the second from the right edge, clear of its text
    EXPECT_EQ(image.pixelColor(grid->viewport()->mapTo(grid.get(), QPoint(x, y))), marked);
    EXPECT_EQ(grid->indexAt(QPoint(x, y)), grid->Model()->index(1, 1));
    EXPECT_EQ(grid->visualRect(grid->Model()->index(1, 1)).left(), right - 240);
    // Its title, sum cell and filter cell stand there too.
    QTest::mouseClick(grid->horizontalHeader()->viewport(), Qt::LeftButton, {}, QPoint(x, grid->TitleRowHeight() - 4));
    EXPECT_EQ(grid->Columns()->GetColumn(1)->Title()->SortMarker(), smUpEh);
    EXPECT_EQ(grid->MenuColumn(), 1);
    EXPECT_EQ(grid->FooterStrip()->ColumnAt(x), 1);
    // Turning the filter row on lets the test check that its cells follow the band as well.
    grid->setSTFilterVisible(true);
    EXPECT_EQ(grid->FilterRow()->CellRect(1).left(), right - 240);
    EXPECT_EQ(grid->FilterRow()->ColumnAt(x), 1);
    // A scrolled column moved to comes out from under the band, to its left.
    grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum());
    grid->scrollTo(grid->Model()->index(0, 2));
    const QHeaderView* header = grid->horizontalHeader();
    // In this direction the scrolled column ends at or left of the band's inner edge, and stays
    // inside the view.
    EXPECT_LE(header->sectionViewportPosition(2) + header->sectionSize(2), right - 240);
    EXPECT_GE(header->sectionViewportPosition(2), 0);
}

TEST_F(GridWidget, AFrozenTitleIsSizedWhileTheViewIsScrolled) {
    wideGrid();
    // Both directions run on the same grid, so column 1's width is reset to 120 at the start of
    // each pass.
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(direction == Qt::LeftToRight ? "left to right" : "right to left");
        grid->setLayoutDirection(direction);
        grid->Columns()->GetColumn(1)->setWidth(120);
        grid->setFrozenCols(2);
        shot();
        grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum());
        ASSERT_GT(grid->horizontalHeader()->offset(), 0);
        QWidget* titles = grid->horizontalHeader()->viewport();
        const bool rtl = direction == Qt::RightToLeft;
        // Worked values: with 400 wide and two frozen columns of 120, the band's inner edge is at
        // 240 from the left, or 240 from the right edge in right-to-left layout.
        const int edge = rtl ? grid->viewport()->width() - 240 : 240; // the band's inner edge
        const int y = grid->TitleRowHeight() - 4;
        // Pressed just inside the band on the code column's border, dragged 30
        // pixels outwards, beyond the band's old edge.
        const QPoint from(rtl ? edge + 1 : edge - 2, y), to(rtl ? edge - 29 : edge + 28, y);
        auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
            // Events are sent directly to the header's viewport, so each is handled before the
            // next line.
            QMouseEvent e(type, at, titles->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
            QApplication::sendEvent(titles, &e);
        };
        send(QEvent::MouseButtonPress, from, Qt::LeftButton);
        // A move halfway along comes before the final one, as a real drag has.
        send(QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
        send(QEvent::MouseMove, to, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, to, Qt::NoButton);
        // The 30-pixel drag widens code from 120 to 150, leaves rate alone and widens the band
        // from 240 to 270.
        EXPECT_EQ(grid->Columns()->GetColumn(1)->Width(), 150);
        EXPECT_EQ(grid->Columns()->GetColumn(2)->Width(), 120);
        EXPECT_EQ(grid->FrozenWidth(), 270);
    }
}

TEST_F(GridWidget, TheFrozenBandCoversOnlyItsOwnPartOfTitlesAndFilterRow) {
    for (int i = 0; i < grid->Columns()->Count(); ++i)
        grid->Columns()->GetColumn(i)->setWidth(120);
    // A group caption over rate and amount gives the title row a group cell that crosses the
    // band's edge once two columns are frozen.
    grid->Columns()->GetColumn(2)->Title()->setCaption(QStringLiteral("g|rate"));
    grid->Columns()->GetColumn(3)->Title()->setCaption(QStringLiteral("g|amount"));
    grid->set_UseMultiTitle(true);
    grid->resize(400, 300);
    loadThree();
    grid->setSTFilterVisible(true);
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(direction == Qt::LeftToRight ? "left to right" : "right to left");
        grid->setLayoutDirection(direction);
        // Unfrozen first, so the reference image has no band in it.
        grid->setFrozenCols(0);
        shot();
        grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum());
        const QImage plain = grid->horizontalHeader()->viewport()->grab().toImage();
        grid->setFrozenCols(2);
        shot();
        // Freezing must not move the scroll position, or the two images would not be comparable.
        ASSERT_EQ(grid->horizontalScrollBar()->value(), grid->horizontalScrollBar()->maximum());
        const QImage banded = grid->horizontalHeader()->viewport()->grab().toImage();
        // Outside the band the titles are the scrolled ones, untouched by the frozen ones.
        const QRect band = grid->FrozenBand(plain.height());
        int differing = 0;
        for (int y = 0; y < plain.height(); ++y)
            for (int x = 0; x < plain.width(); ++x)
                if (!band.adjusted(-1, 0, 1, 0).contains(x, y) && plain.pixel(x, y) != banded.pixel(x, y)) ++differing;
        EXPECT_EQ(differing, 0);
        EXPECT_GT(band.width(), 0);

        // An open filter editor follows its column when the view scrolls.
        grid->FilterRow()->OpenEditor(4);
        grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum() - 30);
        EXPECT_EQ(grid->FilterRow()->EditorBox()->geometry(), grid->FilterRow()->CellRect(4).adjusted(0, 0, -1, -1));
        // Closed so the next pass opens a new editor.
        grid->FilterRow()->CloseEditor();
    }
}

TEST_F(GridWidget, AHeldTitleButtonIsDrawnPressedWhileTheMouseIsInside) {
    loadThree();
    shot();
    TGridTitleHeader* titles = grid->TitleHeader();
    QWidget* vp = titles->viewport();
    // The sort tests below hold only if column 1's title acts as a button.
    ASSERT_TRUE(grid->Columns()->GetColumn(1)->Title()->TitleButton());
    const QRect cell(titles->sectionViewportPosition(1), 0, titles->sectionSize(1), titles->height());
    // The title's own drawing, without the image of a dragged title floating over it.
    auto topEdge = [&] {
        // Renders only the viewport's own drawing, without the floating image of a dragged title.
        QImage own(vp->size(), QImage::Format_RGB32);
        vp->render(&own, QPoint(), QRegion(), QWidget::DrawWindowBackground);
        // Five pixels into the cell's top edge, where raised and sunken drawing differ.
        return own.pixelColor(cell.left() + 5, cell.top());
    };
    auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent e(type, at, vp->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(vp, &e);
    };
    // The top edge before any press, to compare with later.
    const QColor raised = topEdge();
    send(QEvent::MouseButtonPress, cell.center(), Qt::LeftButton);
    EXPECT_EQ(titles->PressedTitle(), 1);
    // Held down, the title is drawn sunken with a grey top edge.
    EXPECT_EQ(topEdge(), QColor(128, 128, 128));
    // Twenty pixels below the header, outside the title.
    send(QEvent::MouseMove, QPoint(cell.center().x(), titles->height() + 20), Qt::LeftButton); // out of it
    EXPECT_EQ(titles->PressedTitle(), -1);
    EXPECT_EQ(topEdge(), raised);
    // Coming back in while still held makes it pressed again.
    send(QEvent::MouseMove, cell.center(), Qt::LeftButton);
    EXPECT_EQ(titles->PressedTitle(), 1);
    send(QEvent::MouseButtonRelease, cell.center(), Qt::NoButton);
    EXPECT_EQ(titles->PressedTitle(), -1);
    // Releasing inside counts as a click, so the column sorts ascending.
    EXPECT_EQ(grid->Columns()->GetColumn(1)->Title()->SortMarker(), smUpEh); // and it was clicked

    // Dragged towards a new place the title is no button any more: it comes
    // up as the drag starts, even while still over its own cell, stays up
    // back over it, and the release clicks nothing.
    const int far = QApplication::startDragDistance() + 1;
    // The move must stay inside the cell, so the test shows a drag lifts the button even over its
    // own title.
    ASSERT_GT(cell.width() / 2, far);
    send(QEvent::MouseButtonPress, cell.center(), Qt::LeftButton);
    EXPECT_EQ(titles->PressedTitle(), 1);
    send(QEvent::MouseMove, cell.center() + QPoint(far, 0), Qt::LeftButton);
    EXPECT_EQ(titles->PressedTitle(), -1);
    EXPECT_EQ(topEdge(), raised);
    const QPoint third(titles->sectionViewportPosition(3) + titles->sectionSize(3) / 2, cell.center().y());
    send(QEvent::MouseMove, third, Qt::LeftButton);
    EXPECT_EQ(titles->PressedTitle(), -1);
    send(QEvent::MouseMove, cell.center(), Qt::LeftButton);
    EXPECT_EQ(titles->PressedTitle(), -1);
    EXPECT_EQ(topEdge(), raised);
    // Released over its own cell: nothing is clicked, so the marker stays ascending and the column
    // stays in place.
    send(QEvent::MouseButtonRelease, cell.center(), Qt::NoButton);
    EXPECT_EQ(grid->Columns()->GetColumn(1)->Title()->SortMarker(), smUpEh);
    EXPECT_EQ(titles->visualIndex(1), 1);
    // A small tremble while held is no drag.
    send(QEvent::MouseButtonPress, cell.center(), Qt::LeftButton);
    // Two pixels short of the drag distance, so this stays a press.
    send(QEvent::MouseMove, cell.center() + QPoint(far - 2, 0), Qt::LeftButton);
    EXPECT_EQ(titles->PressedTitle(), 1);
    send(QEvent::MouseButtonRelease, cell.center(), Qt::NoButton);
    // This release clicks, and the second click sorts descending.
    EXPECT_EQ(grid->Columns()->GetColumn(1)->Title()->SortMarker(), smDownEh);

    // Its sizing border is no button.
    send(QEvent::MouseButtonPress, QPoint(cell.right() - 1, cell.center().y()), Qt::LeftButton);
    EXPECT_EQ(titles->PressedTitle(), -1);
    send(QEvent::MouseButtonRelease, QPoint(cell.right() - 1, cell.center().y()), Qt::NoButton);
}

TEST_F(GridWidget, TheScrollBarMovesTheViewNotTheCurrentRow) {
    QList<QVariantList> rows;
    // Sixty rows, far more than the viewport holds, so the vertical scroll bar has a range.
    for (int i = 0; i < 60; ++i) rows.append({QStringLiteral("c%1").arg(i), 1.0, money("1"), false});
    load(rows);
    grid->SetViewEmpty(false);
    grid->SetCurrentRecNo(2);
    shot();
    QScrollBar* bar = grid->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    // The page step spans more than one row.
    EXPECT_GT(bar->pageStep(), 1); // proportional: a page of rows
    bar->setValue(bar->maximum());
    // Scrolling to the end changes the rows shown but leaves the current record at 2.
    EXPECT_EQ(grid->GetCurrentRecNo(), 2);
    // The first visible row is past the rows at the top.
    EXPECT_GT(grid->rowAt(0), 1);
}

TEST(GridText, TextOverflowsCell) {
    const QFontMetrics fm{QFont()};
    const QString text = QStringLiteral("abcdefghij");
    const int w = fm.horizontalAdvance(text);
    const int h = fm.height();
    // Margin 2: the text fits while it is no wider than the cell less 4.
    EXPECT_FALSE(qvgrid::TextOverflowsCell(fm, 2, 0, false, QSize(w + 4, h + 4), text));
    EXPECT_TRUE(qvgrid::TextOverflowsCell(fm, 2, 0, false, QSize(w + 3, h + 4), text));
    EXPECT_TRUE(qvgrid::TextOverflowsCell(fm, 2, 0, false, QSize(w + 40, h - 4), text));
}

TEST_F(GridWidget, ToolTipsShowTextsThatDoNotFit) {
    loadThree();
    grid->SetViewEmpty(false);
    grid->SetCurrentRecNo(1);
    TColumnQv* code = grid->Columns()->GetColumn(1);
    // Thirty pixels wide, so the long text cannot fit while "c" can.
    code->setWidth(30);
    shot();
    const QModelIndex cell = grid->Model()->index(2, 1);
    const QRect r = grid->visualRect(cell);
    // A hidden tip fades out for a while; each question starts without one.
    auto noTip = [] {
        QToolTip::hideText();
        // Waits up to three seconds for the fade to finish, so the next check does not see the old
        // tip.
        QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 3000);
    };
    auto cellTip = [&](const QString& text) {
        noTip();
        // Replaces the code of record 3, the cell at row 2, with the text under test.
        grid->UpdateRecord(qv::toVariant(gridtest::rows({FieldDef(QStringLiteral("code"), FieldKind::Text, 20)},
                                                        {{text}})),
                           3);
        // A tool-tip help event at the cell's centre, with local and global positions, as the
        // platform would send it.
        QHelpEvent help(QEvent::ToolTip, r.center(), grid->viewport()->mapToGlobal(r.center()));
        QApplication::sendEvent(grid->viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    const QString longText = QStringLiteral("a text far too long for its cell");
    // Cell tool tips are off until the column turns them on.
    EXPECT_EQ(cellTip(longText), QString()); // tool tips off
    code->setToolTips(true);
    EXPECT_EQ(cellTip(longText), longText);
    EXPECT_EQ(cellTip(QStringLiteral("c")), QString()); // it fits

    // Titles: the hint's short part, else a caption that does not fit.
    auto titleTip = [&] {
        noTip();
        // Ten pixels into the code title, half way down the title row.
        const QPoint at(grid->horizontalHeader()->sectionViewportPosition(1) + 10, grid->TitleRowHeight() / 2);
        QHelpEvent help(QEvent::ToolTip, at, grid->horizontalHeader()->viewport()->mapToGlobal(at));
        QApplication::sendEvent(grid->horizontalHeader()->viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    code->Title()->setCaption(QStringLiteral("a caption far too long"));
    EXPECT_EQ(titleTip(), QString()); // tool tips off
    // Title tool tips are a separate switch on the title, a plain field.
    code->Title()->ToolTips = true;
    EXPECT_EQ(titleTip(), QStringLiteral("a caption far too long"));
    code->Title()->setCaption(QStringLiteral("c"));
    EXPECT_EQ(titleTip(), QString()); // it fits
    code->Title()->Hint = QStringLiteral("short|a long help text");
    // A hint comes before the caption, and only its part before the pipe is shown.
    EXPECT_EQ(titleTip(), QStringLiteral("short"));
    QToolTip::hideText();
}

TEST_F(GridWidget, TitleImagesStandBesideTheCaption) {
    // One picture, 12 wide and 30 tall, so only index 0 names a picture.
    QPixmap red(12, 30);
    red.fill(QColor(255, 0, 0));
    grid->setTitleImages({red});
    const int plain = grid->TitleRowHeight();
    grid->Columns()->GetColumn(1)->Title()->ImageIndex = 0;
    // ImageIndex is a plain field, so the rows are laid out again by hand.
    grid->LayoutRows();
    // The picture's 30 pixels plus 4 make 34, unless the plain title row is already taller.
    EXPECT_EQ(grid->TitleRowHeight(), std::max(plain, 34));
    const QImage image = shot();
    const QPoint at = grid->horizontalHeader()->mapTo(
        grid.get(), QPoint(grid->horizontalHeader()->sectionViewportPosition(1) + 6, grid->TitleRowHeight() / 2));
    EXPECT_EQ(image.pixelColor(at), QColor(255, 0, 0));
    // Index 5 names no picture, so the title is drawn without one and its height returns to the
    // plain value.
    grid->Columns()->GetColumn(1)->Title()->ImageIndex = 5; // none such: no picture
    grid->LayoutRows();
    EXPECT_EQ(grid->TitleRowHeight(), plain);
}

TEST_F(GridWidget, VerticalTitlesAreAsTallAsTheirText) {
    TColumnQv* code = grid->Columns()->GetColumn(1);
    code->Title()->setCaption(QStringLiteral("a rather long caption"));
    const int plain = grid->TitleRowHeight();
    // The caption's width in the title font becomes the height of a vertical title.
    const int length = QFontMetrics(grid->TitleFont()).horizontalAdvance(code->Title()->Caption());
    code->Title()->setOrientation(tohVertical);
    // Worked rule: the text length plus 6 gives the vertical title row's height.
    EXPECT_EQ(grid->TitleRowHeight(), length + 6);
    EXPECT_GT(grid->TitleRowHeight(), plain);
    // The grid's column defaults decide until a title is set.
    TColumnQv* rate = grid->Columns()->GetColumn(2);
    EXPECT_EQ(rate->Title()->Orientation(), tohHorizontal);
    // Rate's own orientation was never set, so it follows the grid's column default both ways.
    grid->Data()->ColumnDefValues.Title.Vertical = true;
    EXPECT_EQ(rate->Title()->Orientation(), tohVertical);
    // Reset, so the grouped part below starts from horizontal defaults.
    grid->Data()->ColumnDefValues.Title.Vertical = false;
    // Grouped: the vertical leaf measures its text's length below its group.
    code->Title()->setCaption(QStringLiteral("g|a rather long caption"));
    rate->Title()->setCaption(QStringLiteral("g|r"));
    grid->set_UseMultiTitle(true);
    grid->LayoutRows();
    ASSERT_GT(grid->TitleLeaves().size(), 2u);
    // Leaf 1 is code's leaf: its height is again the text length plus 6, and its host is the group
    // "g".
    EXPECT_EQ(grid->TitleLeaves()[1]->Height, length + 6);
    EXPECT_EQ(grid->TitleLeaves()[1]->Host->Text, QStringLiteral("g"));
}

TEST_F(GridWidget, RightToLeftWritesLeftAlignedTextAtTheRightEdge) {
    loadThree();
    grid->SetViewEmpty(false);
    grid->SetCurrentRecNo(1);
    grid->setLayoutDirection(Qt::RightToLeft);
    const QImage image = shot();
    const QRect r = grid->visualRect(grid->Model()->index(2, 1)); // "c", left-aligned
    const QRect cell(grid->viewport()->mapTo(grid.get(), r.topLeft()), r.size());
    int left = 0, right = 0;
    // Counts dark pixels in the left and right halves of the cell, one pixel in from each edge.
    for (int y = cell.top() + 1; y < cell.bottom() - 1; ++y)
        for (int x = cell.left() + 1; x < cell.right() - 1; ++x)
            if (image.pixelColor(x, y).lightness() < 100) (x < cell.center().x() ? left : right)++;
    // In right-to-left layout, the left-aligned "c" is drawn only in the right half.
    EXPECT_EQ(left, 0);
    EXPECT_GT(right, 0);
    // The indicator column and the strip's indicator cells stand at the right edge.
    EXPECT_GT(grid->IndicatorHeader()->geometry().left(), grid->viewport()->geometry().right());
    // Three pixels in from the strip's right edge lies an indicator cell, which belongs to no
    // column.
    EXPECT_EQ(grid->FooterStrip()->ColumnAt(grid->FooterStrip()->width() - 3), -1);
    // Alignment is mirrored only when the right-to-left flag is set. Centre stays centre either
    // way.
    EXPECT_EQ(qvgrid::HorizontalAlignment(taLeftJustify, true), Qt::AlignRight);
    EXPECT_EQ(qvgrid::HorizontalAlignment(taRightJustify, true), Qt::AlignLeft);
    EXPECT_EQ(qvgrid::HorizontalAlignment(taCenter, true), Qt::AlignHCenter);
    EXPECT_EQ(qvgrid::HorizontalAlignment(taLeftJustify, false), Qt::AlignLeft);
}

TEST_F(GridWidget, ShowBmpDrawsTheCornerBitmap) {
    ASSERT_NE(grid->CornerCell(), nullptr);
    auto cornerPixel = [&] {
        const QImage image = shot();
        // Two pixels into the corner cell, inside the bitmap's area when it is drawn.
        return image.pixelColor(grid->CornerCell()->geometry().topLeft() + QPoint(2, 2));
    };
    // Without ShowBmp the corner is plain fixed colour.
    EXPECT_EQ(cornerPixel(), grid->FixedColor());
    grid->setShowBmp(true);
    EXPECT_EQ(cornerPixel(), QColor(64, 64, 64));
    EXPECT_EQ(TDBGridQv::CornerBitmap().size(), QSize(6, 11));
    // Turning it off restores the plain corner.
    grid->setShowBmp(false);
    EXPECT_EQ(cornerPixel(), grid->FixedColor());
}

TEST(GridInplaceEdit, DropDownGeometry) {
    // Worked rule: visible items times item height plus 4, with items capped at the third
    // argument. 3 × 16 + 4 = 52, and 10 items capped at 7 give 7 × 16 + 4 = 116.
    EXPECT_EQ(PickListHeight(3, 16, 7), 3 * 16 + 4);
    EXPECT_EQ(PickListHeight(10, 16, 7), 7 * 16 + 4);
    const QRect work(0, 0, 1000, 800);
    struct Case {
        QRect editor;
        QSize size;
        QRect expected;
    };
    // The list opens below the editor when it fits, else above. When neither side fits, it goes
    // where there is more room and is cut to that room. It is moved left to stay in the work area,
    // and its width comes from the requested size.
    const Case cases[] = {
        {QRect(100, 100, 120, 20), QSize(120, 100), QRect(100, 120, 120, 100)}, // below
        {QRect(100, 750, 120, 20), QSize(120, 100), QRect(100, 650, 120, 100)}, // above
        {QRect(100, 300, 120, 20), QSize(120, 700), QRect(100, 320, 120, 480)}, // more room below, cut
        {QRect(100, 500, 120, 20), QSize(120, 700), QRect(100, 0, 120, 500)},   // more room above, cut
        {QRect(950, 100, 40, 20), QSize(120, 50), QRect(880, 120, 120, 50)},    // moved left to stay inside
    };
    // Worked case: an editor at y 500 has 500 pixels above and 280 below (800 − 520), so a
    // 700-tall list goes above, cut to 500, from y 0.
    for (const Case& c : cases) EXPECT_EQ(PlaceDropDown(c.editor, c.size, work), c.expected);
}

// A grid with a text column "kind" and a date column "day", over one record with kind "x" and no
// date.
class GridEditing : public ::testing::Test {
protected:
    void SetUp() override {
        const QString columns = col({{"name", "kind"}, {"datatype", "字符"}, {"length", "10"}, {"field", "kind"}}) +
                                col({{"name", "day"}, {"datatype", "日期"}, {"field", "day"}});
        grid = std::make_unique<TDBGridQv>();
        grid->LoadGridDefinition(gridtest::definition(columns, QStringLiteral("select $Columns")));
        grid->LoadRecordset(qv::toVariant(gridtest::rows(
            {FieldDef(QStringLiteral("kind"), FieldKind::Text, 10), FieldDef(QStringLiteral("day"), FieldKind::Date)},
            {{QStringLiteral("x"), QVariant()}})));
        // Two choices, so a typed "B" has one completion and the open list two items.
        grid->Columns()->GetColumn(0)->PickList = {QStringLiteral("Alpha"), QStringLiteral("Beta")};
        grid->resize(400, 300);
        // Shown so an editor can open and take keys.
        grid->show();
        grid->SetViewEmpty(false);
        grid->SetCurrentRecNo(1);
    }
    // Makes the cell current, asks for its editor and returns the in-place editor found under the
    // viewport, or null when none opened.
    TDBGridInplaceEdit* edit(int column) {
        const QModelIndex at = grid->Model()->index(0, column);
        grid->setCurrentIndex(at);
        grid->edit(at);
        return grid->viewport()->findChild<TDBGridInplaceEdit*>();
    }
    std::unique_ptr<TDBGridQv> grid;
};

TEST_F(GridEditing, EditorOpensOnlyWhereEditingIsOn) {
    // Row selection without dgEditing opens no editor.
    grid->setOptions(grid->Options() | dgRowSelect); // the list windows: no editing
    EXPECT_EQ(edit(0), nullptr);
    // Row selection off and editing on: now an editor opens.
    grid->setOptions((grid->Options() & ~dgRowSelect) | dgEditing);
    ASSERT_NE(edit(0), nullptr);
}

TEST_F(GridEditing, TypedKeyCompletesFromThePickList) {
    // A column with a pick list gets the pick-list edit style.
    TDBGridInplaceEdit* e = edit(0);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->EditStyle(), esPickList);
    // Emptied so the typed key starts a new text.
    e->clear();
    QTest::keyClick(e, Qt::Key_B);
    EXPECT_EQ(e->text(), QStringLiteral("Beta"));
    // The completed part stays selected, so the next key typed replaces it.
    EXPECT_EQ(e->selectedText(), QStringLiteral("eta"));
    e->OpenList();
    ASSERT_NE(e->PickList(), nullptr);
    EXPECT_TRUE(e->ListVisible());
    const int itemHeight = e->PickList()->item(0)->sizeHint().height();
    // Two items plus 4 pixels, the same rule as PickListHeight.
    EXPECT_EQ(e->PickList()->height(), 2 * itemHeight + 4);
    // The open list takes the keys; they move it and Enter takes its item.
    QTest::keyClick(e->PickList(), Qt::Key_Up);
    // Moving up the list from "Beta" puts "Alpha" in the editor at once.
    EXPECT_EQ(e->text(), QStringLiteral("Alpha"));
    QTest::keyClick(e->PickList(), Qt::Key_Return);
    EXPECT_FALSE(e->ListVisible());
    EXPECT_EQ(e->text(), QStringLiteral("Alpha"));
    // Taking an item counts as an edit.
    EXPECT_TRUE(e->isModified());
}

TEST_F(GridEditing, EmptyDateOpensTheCalendarOnToday) {
    TDBGridInplaceEdit* e = edit(1);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->EditStyle(), esDateCalendar);
    EXPECT_EQ(e->text(), QString());
    e->OpenList();
    ASSERT_NE(e->CalendarList(), nullptr);
    EXPECT_EQ(e->CalendarList()->Date(), qv::services().now().date());
    e->CloseList(false);
}

TEST_F(GridEditing, RecentlyTypedValuesOpenBelowTheEditor) {
    TColumnQv* kind = grid->Columns()->GetColumn(0);
    // The pick list is emptied so the editor offers the recently typed values instead.
    kind->PickList.clear();
    kind->MRUList.Active = true;
    kind->MRUList.Items = {QStringLiteral("Delta"), QStringLiteral("dawn"), QStringLiteral("Echo")};
    TDBGridInplaceEdit* e = edit(0);
    ASSERT_NE(e, nullptr);
    e->clear();
    QTest::keyClick(e, Qt::Key_D);
    ASSERT_TRUE(e->MRUListVisible());
    // "d" matches "Delta" and "dawn" without regard to case, but not "Echo".
    EXPECT_EQ(e->MRUListBox()->count(), 2);
    EXPECT_EQ(e->MRUListBox()->item(1)->text(), QStringLiteral("dawn"));
    // The list is a separate window, placed at or below the editor's bottom in global coordinates.
    EXPECT_GE(e->MRUListBox()->geometry().top(), e->mapToGlobal(QPoint(0, e->height())).y());
    QTest::keyClick(e, Qt::Key_E);
    // "de" leaves only "Delta".
    EXPECT_EQ(e->MRUListBox()->count(), 1);
    QTest::keyClick(e, Qt::Key_X);
    // "dex" matches nothing, so the list hides.
    EXPECT_FALSE(e->MRUListVisible()) << "nothing left to offer";
    e->clear();
    QTest::keyClick(e, Qt::Key_D);
    QTest::keyClick(e, Qt::Key_Down);
    QTest::keyClick(e, Qt::Key_Down);
    // Two Down keys reach the second match, "dawn", and Return takes it.
    QTest::keyClick(e, Qt::Key_Return);
    EXPECT_FALSE(e->MRUListVisible());
    EXPECT_EQ(e->text(), QStringLiteral("dawn"));
    // The taken value is selected whole.
    EXPECT_EQ(e->selectedText(), QStringLiteral("dawn"));
    EXPECT_TRUE(e->isModified());
    // Esc closes it and keeps the typed text.
    e->clear();
    QTest::keyClick(e, Qt::Key_E);
    ASSERT_TRUE(e->MRUListVisible());
    // Escape only closes the list. The typed "e" stays.
    QTest::keyClick(e, Qt::Key_Escape);
    EXPECT_FALSE(e->MRUListVisible());
    EXPECT_EQ(e->text(), QStringLiteral("e"));
}

TEST_F(GridEditing, ExtraEditButtonsStandLeftOfTheMainOne) {
    TColumnQv* kind = grid->Columns()->GetColumn(0);
    int clicks = 0, downs = 0;
    TEditButtonQv plus;
    plus.Style = ebsPlusEh;
    plus.Width = 14;
    // The shortcut lets the button be clicked from the keyboard as well.
    plus.ShortCut = QKeySequence(Qt::CTRL | Qt::Key_P);
    plus.OnClick = [&](bool& handled) {
        ++clicks;
        handled = true;
    };
    // OnDown counts presses separately from clicks, to show that a mouse click fires both.
    plus.OnDown = [&](bool, bool&, bool&) { ++downs; };
    TEditButtonQv hidden;
    hidden.Visible = false;
    // The invisible button gets no widget: only one extra button is made.
    kind->EditButtons = {plus, hidden};
    TDBGridInplaceEdit* e = edit(0);
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->ExtraButtons().size(), 1u);
    QToolButton* b = e->ExtraButtons().front();
    ASSERT_FALSE(e->MainButton()->isHidden());
    // The main button takes the editor's right edge, and the extra one stands right before it.
    EXPECT_EQ(e->MainButton()->geometry().right(), e->width() - 1);
    EXPECT_EQ(b->width(), 14);
    EXPECT_EQ(b->geometry().right() + 1, e->MainButton()->geometry().left());
    // Text stops short of both buttons: 14 for the extra one plus the main button's width.
    EXPECT_EQ(e->textMargins().right(), 14 + e->MainButton()->width());
    QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(downs, 1);
    QTest::keyClick(e, Qt::Key_P, Qt::ControlModifier);
    // The shortcut fires OnClick again, taking the count to 2.
    EXPECT_EQ(clicks, 2);
}

} // namespace

// One grid uses a placeholder row and has its first row chosen by hand, the other has no
// placeholder row. Both must draw the first row the same way.
TEST(GridWidgetNoPlaceholder, FirstRowOfAGridWithoutPlaceholderIsDrawnCurrent) {
    // Two grids over the same rows: one whose operator chose the first row,
    // one without a placeholder row, where the first row is current at once.
    const QString columns =
        col({{"name", "code"}, {"label", "编号"}, {"datatype", "字符"}, {"length", "20"}, {"field", "t.code"}});
    auto make = [&](bool placeholder) {
        auto g = std::make_unique<TDBGridQv>();
        g->resize(300, 200);
        g->LoadGridDefinition(gridtest::definition(columns, QStringLiteral("select $Columns from t")));
        // Row selection with selection always shown, so the current row's colour is visible in the
        // pixels.
        g->setOptions(g->Options() | dgAlwaysShowSelection | dgRowSelect);
        g->set_UseEmptyRow(placeholder);
        g->LoadRecordset(qv::toVariant(gridtest::rows({FieldDef(QStringLiteral("code"), FieldKind::Text, 20)},
                                                      {{QStringLiteral("a")}, {QStringLiteral("b")}})));
        // Only the placeholder grid starts view-empty, so only it needs its first row chosen.
        if (placeholder) g->SetViewEmpty(false);
        g->SetCurrentRecNo(1);
        g->show();
        QApplication::processEvents();
        return g;
    };
    auto chosen = make(true);
    auto plain = make(false);
    auto firstCellPixel = [](TDBGridQv* g) {
        const QRect r = g->visualRect(g->Model()->index(0, 0));
        // Two pixels inside the first cell's corner, clear of its text.
        return g->grab().toImage().pixelColor(g->viewport()->mapTo(g, QPoint(r.left() + 2, r.top() + 2)));
    };
    EXPECT_FALSE(plain->IsViewEmpty());
    // The current row is drawn in a colour other than the plain first-row colour.
    EXPECT_NE(firstCellPixel(chosen.get()), chosen->RowOneColor());
    EXPECT_EQ(firstCellPixel(plain.get()), firstCellPixel(chosen.get()));
    // Page Down from row 1 of two rows lands on the last record, 2.
    QTest::keyClick(plain.get(), Qt::Key_PageDown); // pages from that row, too
    EXPECT_EQ(plain->GetCurrentRecNo(), 2);
}
