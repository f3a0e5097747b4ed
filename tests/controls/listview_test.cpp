/*
 * Drives a TQvListView through real header clicks and viewport grabs to check header sorting, the
 * sort arrow painted in the header, and the tiled background picture with its custom-draw handler.
 * The ListView fixture fills three rows whose caption and two sub-items give a different order in
 * each column. It shows the widget and flushes events so that clickHeader can work out a section's
 * centre from laid-out header geometry. Every order check reads the captions back with column0, so
 * it tests where the top-level items actually end up.
 */
#include "controls/QvListView.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct ListView : ::testing::Test {
    TQvListView list;

    void SetUp() override {
        list.setHeaderLabels({QStringLiteral("名称"), QStringLiteral("编号"), QStringLiteral("金额")});
        list.AddItem(QStringLiteral("banana"), {QStringLiteral("2"), QStringLiteral("9")});
        list.AddItem(QStringLiteral("apple"), {QStringLiteral("3"), QStringLiteral("10")});
        list.AddItem(QStringLiteral("cherry"), {QStringLiteral("1"), QStringLiteral("100")});
        list.resize(400, 200);
        list.show();
        // Flushing events after show() gives the header its laid-out sizes before any test
        // computes click positions from them.
        QApplication::processEvents();
    }
    QStringList column0() const {
        QStringList s;
        // Column 0 holds the caption passed to AddItem, so this lists the rows in their current
        // visible order.
        for (int i = 0; i < list.topLevelItemCount(); ++i) s << list.topLevelItem(i)->text(0);
        return s;
    }
    void clickHeader(int column) {
        QHeaderView* h = list.header();
        // sectionViewportPosition is in viewport coordinates, which is also what mouseClick on the
        // header viewport expects, so the click lands mid-section.
        const QPoint p(h->sectionViewportPosition(column) + h->sectionSize(column) / 2, h->height() / 2);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, p);
    }
};

} // namespace

TEST_F(ListView, HeaderClicksSortAndFlipTheDirection) {
    // A fresh list starts on column 0, descending (SortDirection false).
    EXPECT_FALSE(list.SortDirection());
    EXPECT_EQ(list.SortColumn(), 0);

    // The first click on column 0 flips the initial descending to ascending.
    clickHeader(0);
    EXPECT_TRUE(list.SortDirection());
    EXPECT_EQ(column0(), (QStringList{"apple", "banana", "cherry"}));
    clickHeader(0);
    EXPECT_FALSE(list.SortDirection());
    EXPECT_EQ(column0(), (QStringList{"cherry", "banana", "apple"}));

    // Another column keeps the direction; column 2 is the second sub-item,
    // compared as text.
    clickHeader(2);
    EXPECT_EQ(list.SortColumn(), 2);
    EXPECT_FALSE(list.SortDirection());
    // Column 2 compares the strings "9", "10" and "100", so descending gives "9" > "100" > "10",
    // which is banana, cherry, apple, not numeric order.
    EXPECT_EQ(column0(), (QStringList{"banana", "cherry", "apple"}));
    clickHeader(2);
    EXPECT_EQ(column0(), (QStringList{"apple", "cherry", "banana"}));
    clickHeader(1);
    // The previous click left the direction ascending, and switching to column 1 keeps it: keys 1,
    // 2 and 3 give cherry, banana, apple.
    EXPECT_EQ(column0(), (QStringList{"cherry", "banana", "apple"}));
}

TEST_F(ListView, SortingOffLeavesTheRowsAndTheirSelection) {
    list.setCurrentItem(list.topLevelItem(1));
    QTreeWidgetItem* picked = list.currentItem();
    clickHeader(0);
    // Reordering moves the item, and the current item and its selection follow it.
    EXPECT_EQ(list.currentItem(), picked);
    EXPECT_TRUE(picked->isSelected());

    list.SetSortEnabled(false);
    const QStringList before = column0();
    clickHeader(0);
    clickHeader(1);
    EXPECT_EQ(column0(), before);
    // With sorting off, header clicks neither reorder the rows nor change the remembered sort
    // column.
    EXPECT_EQ(list.SortColumn(), 0);
}

TEST_F(ListView, BackgroundPictureTilesAndAFormHandlerReplacesIt) {
    // Near the bottom-right corner, below three short rows, so this point shows background rather
    // than an item.
    const QPoint empty(list.viewport()->width() - 5, list.viewport()->height() - 5);
    const QColor base = list.viewport()->grab().toImage().pixelColor(empty);

    QPixmap tile(7, 5);
    tile.fill(QColor(0xC0, 0x20, 0x20));
    list.SetPicture(tile);
    QImage shot = list.viewport()->grab().toImage();
    EXPECT_EQ(shot.pixelColor(empty), QColor(0xC0, 0x20, 0x20));
    // The second probe sits at the left edge in the last pixel rows, so the 7 by 5 tile must have
    // been repeated down the whole viewport.
    EXPECT_EQ(shot.pixelColor(QPoint(3, list.viewport()->height() - 2)), QColor(0xC0, 0x20, 0x20));

    int calls = 0;
    // Once a handler is installed, the picture no longer shows at the empty point, even though the
    // handler sets defaultDraw to true.
    list.setOnCustomDraw([&](QObject* sender, const QRect& rect, bool& defaultDraw) {
        EXPECT_EQ(sender, &list);
        EXPECT_EQ(rect, list.viewport()->rect());
        defaultDraw = true;
        ++calls;
    });
    shot = list.viewport()->grab().toImage();
    EXPECT_GT(calls, 0);
    EXPECT_EQ(shot.pixelColor(empty), base);

    list.setOnCustomDraw(nullptr);
    list.SetPicture(QPixmap());
    EXPECT_EQ(list.viewport()->grab().toImage().pixelColor(empty), base);
}

TEST_F(ListView, SortArrowFollowsTheCaptionInTheHeaderFont) {
    QFont big = list.font();
    big.setPointSize(big.pointSize() + 4);
    list.SetHeaderFont(big);
    EXPECT_EQ(list.HeaderFont(), big);

    QHeaderView* h = list.header();
    const int tw = QFontMetrics(big).horizontalAdvance(QStringLiteral("名称"));
    const int tip = tw + 19, top = 5, bottom = h->height() - 1 - 5;
    const QRgb light = h->palette().color(QPalette::Light).rgb();
    const QRgb shadow = h->palette().color(QPalette::Dark).rgb();

    clickHeader(0); // ascending: base line light at the bottom
    QImage shot = h->viewport()->grab().toImage();
    EXPECT_EQ(shot.pixel(tip, bottom), light);
    clickHeader(0); // descending: base line in shadow at the top
    shot = h->viewport()->grab().toImage();
    EXPECT_EQ(shot.pixel(tip, top), shadow);

    // No arrow on the other columns, none while sorting is off.
    const int x1 = h->sectionViewportPosition(1);
    // Column 1 is probed at the same offset from its own caption, and no shadow line is expected
    // there.
    EXPECT_NE(shot.pixel(x1 + QFontMetrics(big).horizontalAdvance(QStringLiteral("编号")) + 19, top), shadow);
    list.SetSortEnabled(false);
    shot = h->viewport()->grab().toImage();
    EXPECT_NE(shot.pixel(tip, top), shadow);
}

// Captions sort as a Chinese reader expects: digits first, Chinese by pinyin,
// Latin letters without regard to case.
TEST(ListViewOrder, HeaderClickSortsChineseByPinyin) {
    TQvListView list;
    list.setHeaderLabels({QStringLiteral("名称")});
    for (const char* t : {"乙", "abc", "章", "甲", "123", "ABD", "张三", "丙"})
        list.AddItem(QString::fromUtf8(t), {});
    list.resize(300, 300);
    list.show();
    QApplication::processEvents();
    QHeaderView* h = list.header();
    // One click on the only column flips the initial descending order to ascending.
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionSize(0) / 2, h->height() / 2));
    QStringList order;
    for (int i = 0; i < list.topLevelItemCount(); ++i)
        order << list.topLevelItem(i)->text(0);
    // Digits come first, then Chinese, with 张三 before 章, then Latin letters, with abc before ABD
    // regardless of case.
    EXPECT_EQ(order, (QStringList{"123", "丙", "甲", "乙", "张三", "章", "abc", "ABD"}));
}
