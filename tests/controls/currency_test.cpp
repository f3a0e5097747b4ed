/*
 * Checks the currency cell layout, the currency painter, the currency edit's settings and its
 * Chinese amount text. A fixture lays amounts out in a rectangle sized for ten 10-pixel cells,
 * nine 1-pixel lines and 3 pixels of slack. Each test compares the returned CurrencyLayout's cell
 * text, symbol box and line kinds. Settings changed on the shared TQvCurrencyEdit before layout()
 * is called change the result, so each test sets what it needs first.
 */
#include "controls/QvCurrencyEdit.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

using qv::Currency;

// The parsed value is dereferenced directly, so every literal passed here must be a readable
// amount.
Currency money(const char* text) {
    return *Currency::fromString(QString::fromLatin1(text));
}

// Cells 10 pixels wide, lines 1 pixel: a rectangle of 10 cells with 3 pixels of slack.
struct MoneyLine : ::testing::Test {
    TQvCurrencyEdit s;
    CurrencyMetrics m{10, 12, 14};
    // The width is 10 * 10 + 9 + 3 = 112: ten cells, nine lines between them and 3 pixels left
    // over as slack.
    QRect rect{100, 20, 10 * 10 + 9 + 3, 20};

    void SetUp() override {
        // Fixed column width is off, so the cell width comes from the rectangle's width rather
        // than from the font. Ten cells are asked for.
        s.SetFixColWidth(false);
        s.SetDigitalNumber(10);
    }
    CurrencyLayout layout(const char* amount) { return LayoutCurrency(s, rect, money(amount), m); }
};

} // namespace

TEST_F(MoneyLine, DigitsLandInTheirColumnsWithTheSymbolBeforeThem) {
    const CurrencyLayout L = layout("1234.5");
    ASSERT_EQ(L.cellCount, 10);
    EXPECT_EQ(L.cellWidth, 10);
    EXPECT_EQ(L.slack, 3);
    // With two decimals, 1234.5 becomes the six digits 123450, right-aligned in cells 4 to 9.
    // Cells 0 to 3 stay blank.
    EXPECT_EQ(L.cells, QStringLiteral("    123450"));
    // The symbol sits in cell 3, centred.
    EXPECT_EQ(L.symbolBox, L.CellRect(3));
    // The expectation centres a 12-pixel glyph in a 10-pixel cell. (10 - 12) / 2 is -1 in integer
    // division, so the symbol starts one pixel left of the cell.
    EXPECT_EQ(L.symbolX, L.CellRect(3).left() + (10 - 12) / 2);
    // Cells are right-aligned: the slack lies left of cell 0.
    EXPECT_EQ(L.CellRect(0).left(), rect.left() + 3);
    EXPECT_EQ(L.CellRect(9).right(), rect.right());

    // Nine lines; the one after cell 7 marks the decimal point, the one after
    // cell 4 the thousands, after cell 1 the millions.
    ASSERT_EQ(L.lines.size(), 9);
    for (int i = 1; i < 10; ++i) {
        const CurrencyLayout::Line& line = L.lines[i - 1];
        EXPECT_EQ(line.x, L.CellRect(i - 1).right() + 1) << i;
        // Line i follows cell i - 1. Cells 8 and 9 hold the decimals, so i == 8 is the decimal
        // line, and i == 5 and i == 2 are the group lines.
        const CurrencyLayout::LineKind want = i == 8               ? CurrencyLayout::DecimalLine
                                              : (i == 5 || i == 2) ? CurrencyLayout::KilobitLine
                                                                   : CurrencyLayout::GridLine;
        EXPECT_EQ(line.kind, want) << i;
    }
}

TEST_F(MoneyLine, SymbolAlignedOrInTheFirstCellTakesTheSlackBlock) {
    s.SetCurrencySymbolAligned(true);
    CurrencyLayout L = layout("1234.5");
    EXPECT_EQ(L.cells, QStringLiteral("    123450"));
    EXPECT_EQ(L.symbolBox, QRect(rect.left(), rect.top(), 3 + 10, rect.height()));
    // 3 / 2 is 1, which centres the symbol in the 13-pixel block made of the slack plus cell 0.
    EXPECT_EQ(L.symbolX, rect.left() + 3 / 2 + (10 - 12) / 2);

    // Not aligned, but only one cell free: the symbol also takes the block.
    s.SetCurrencySymbolAligned(false);
    // 1234567.89 fills nine cells, leaving only cell 0 free before the digits.
    L = layout("1234567.89");
    EXPECT_EQ(L.cells, QStringLiteral(" 123456789"));
    EXPECT_EQ(L.symbolBox, QRect(rect.left(), rect.top(), 3 + 10, rect.height()));
}

TEST_F(MoneyLine, AmountsTooLongForTheCellsShowStars) {
    struct Case {
        const char* amount;
        QString symbol;
        QString cells;
    };
    const Case cases[] = {
        // With a symbol the digits may use N - 1 cells: nine characters fit, ten do not.
        {"1234567.89", QStringLiteral("￥"), QStringLiteral(" 123456789")},
        {"12345678.9", QStringLiteral("￥"), QStringLiteral(" *********")},
        // Without a symbol all N cells are available.
        {"12345678.9", QString(), QStringLiteral("1234567890")},
        {"123456789", QString(), QStringLiteral("**********")},
    };
    for (const Case& c : cases) {
        s.SetCurrencySymbol(c.symbol);
        const CurrencyLayout L = layout(c.amount);
        EXPECT_EQ(L.cells, c.cells) << c.amount;
        // A symbol box exists exactly when a symbol is set, whether or not the digits overflowed.
        EXPECT_EQ(L.symbolBox.isEmpty(), c.symbol.isEmpty()) << c.amount;
    }
}

TEST_F(MoneyLine, ZeroAndNegativeAmounts) {
    CurrencyLayout L = layout("0");
    // With the default zero-is-empty setting, a zero amount leaves every cell blank.
    EXPECT_TRUE(L.empty);
    EXPECT_EQ(L.cells.trimmed(), QString());
    EXPECT_EQ(L.lines.size(), 9); // the lines still show

    s.SetZeroEmpty(false);
    L = layout("0");
    EXPECT_FALSE(L.empty);
    // 0 with two decimals shows as 000 in cells 7 to 9, and the symbol goes right before them in
    // cell 6.
    EXPECT_EQ(L.cells, QStringLiteral("       000"));
    EXPECT_EQ(L.symbolBox, L.CellRect(6));

    L = layout("-12.5");
    EXPECT_TRUE(L.negative);
    // The minus sign takes a cell of its own, which pushes the symbol to cell 4.
    EXPECT_EQ(L.cells, QStringLiteral("     -1250"));
    EXPECT_EQ(L.symbolBox, L.CellRect(4));

    s.SetShowNegativeSign(false);
    L = layout("-12.5");
    EXPECT_TRUE(L.negative);
    // Hiding the sign frees its cell, but the layout still flags the amount as negative.
    EXPECT_EQ(L.cells, QStringLiteral("      1250"));
}

TEST_F(MoneyLine, FixedCellWidthTakesAsManyCellsAsFitAndNeverAddressesMissingOnes) {
    s.SetFixColWidth(true);
    CurrencyLayout L = LayoutCurrency(s, QRect(0, 0, 200, 20), money("5"), m);
    // Each fixed cell takes 10 pixels plus 1 for its line, so 200 pixels give 200 / 11 = 18 cells.
    EXPECT_EQ(L.cellCount, 200 / 11);
    EXPECT_EQ(L.cells.size(), 200 / 11);
    EXPECT_EQ(L.cells.right(3), QStringLiteral("500"));

    // Room for the decimals only, or for nothing at all.
    L = LayoutCurrency(s, QRect(0, 0, 22, 20), money("5"), m);
    // 22 pixels give 2 cells. That is room only for the two decimals of 5.00, so the whole amount
    // shows as stars.
    EXPECT_EQ(L.cellCount, 2);
    EXPECT_EQ(L.cells, QStringLiteral("**"));
    L = LayoutCurrency(s, QRect(0, 0, 5, 20), money("5"), m);
    // 5 pixels give no cell at all, and the cell text is empty.
    EXPECT_EQ(L.cellCount, 0);
    EXPECT_TRUE(L.cells.isEmpty());
}

TEST(CurrencyPainter, PaintingAFixedWidthRectangleStoresTheCellCountAndRestoresThePainter) {
    TQvCurrencyEdit s;
    QImage img(300, 24, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    QFont f(QStringLiteral("Noto Sans CJK SC"));
    p.setFont(f);
    p.setPen(QPen(Qt::blue, 3));
    p.setBrush(Qt::green);
    const QFont before = p.font();
    PaintCurrency(p, QRect(0, 0, 300, 24), s, -1234.5);
    const int zero = QFontMetrics(s.Font()).horizontalAdvance(QLatin1Char('0'));
    // Painting writes the fitted cell count back to the control. The count is 300 pixels divided
    // by the width of '0' in the control's font plus a 1-pixel line.
    EXPECT_EQ(s.DigitalNumber(), 300 / (1 + zero));
    // Font, pen and brush set before painting must come back unchanged.
    EXPECT_EQ(p.font(), before);
    EXPECT_EQ(p.pen().color(), QColor(Qt::blue));
    EXPECT_EQ(p.pen().width(), 3);
    EXPECT_EQ(p.brush().color(), QColor(Qt::green));
    p.end();

    // With ShowNegativeColor the cells are painted on the negative colour.
    s.SetShowNegativeColor(true);
    s.SetNegativeColor(QColor(0xFF, 0x00, 0x00));
    QPainter q(&img);
    PaintCurrency(q, QRect(0, 0, 300, 24), s, -1.0);
    q.end();
    // Pixel (0, 0) lies inside the painted area, so it carries the negative colour.
    EXPECT_EQ(img.pixelColor(0, 0), QColor(0xFF, 0x00, 0x00));
}

TEST(CurrencySettings, LimitsOfTheCellCounts) {
    TQvCurrencyEdit s;
    // The defaults are 14 cells and 2 decimals. Out-of-range values are refused and the old value
    // is kept.
    EXPECT_EQ(s.DigitalNumber(), 14);
    s.SetDigitalNumber(15);
    EXPECT_EQ(s.DigitalNumber(), 14);
    s.SetDecimalNumber(14);
    EXPECT_EQ(s.DecimalNumber(), 2);
    s.SetDecimalNumber(4);
    EXPECT_EQ(s.DecimalNumber(), 4);
    s.SetDigitalNumber(3);
    // Three cells are refused as well, leaving 14.
    EXPECT_EQ(s.DigitalNumber(), 14);
    s.SetMaxLength(-1);
    // A negative maximum length reads back as the cell count, 14.
    EXPECT_EQ(s.MaxLength(), 14);
}

TEST(CurrencySettings, ValueKeepsTwoDecimalsAndItsChineseText) {
    TQvCurrencyEdit s;
    EXPECT_EQ(s.ChineseCurrencyStr(), QStringLiteral("零元零角零分整"));
    s.SetValue(money("-12.346"));
    // Setting a value keeps two decimals, rounding -12.346 to -12.35.
    EXPECT_EQ(s.Value(), money("-12.35"));
    EXPECT_EQ(s.ChineseCurrencyStr(), QStringLiteral("壹拾贰元叁角伍分整"));
    // The Chinese text follows the value, so setting it directly has no effect.
    s.SetChineseCurrencyStr(QStringLiteral("whatever"));
    EXPECT_EQ(s.ChineseCurrencyStr(), QStringLiteral("壹拾贰元叁角伍分整"));

    struct Case {
        const char* amount;
        QString text;
    };
    const Case cases[] = {
        {"1234.5", QStringLiteral("壹千贰佰叁拾肆元伍角零分整")},
        {"0.07", QStringLiteral("零元零角柒分整")},
        {"100000000", QStringLiteral("壹亿零千零佰零拾零万零千零佰零拾零元零角零分整")},
        {"900000000000", QStringLiteral("玖千零佰零十零亿零千零佰零拾零万零千零佰零拾零元零角零分整")},
        // Past the twelfth integer digit the myriad groups go on.
        {"1000000000000", QStringLiteral("壹万零千零佰零十零亿零千零佰零拾零万零千零佰零拾零元零角零分整")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChineseCurrencyText(money(c.amount)), c.text) << c.amount;
}
