/*
 * Tests the edit-button helpers: the TEditButton settings object (glyph kinds, clamped glyph
 * count, what Assign copies), the TEditButtonControl widget's up-down auto-repeat and its shared
 * face cache, the flat button width, and how a TSizeGrip moves around its parent. The face cache
 * is global to all controls, so the cache test empties it before and after.
 */
#include "controls/ClassCtrls.h"
#include "controls/QvCustomDBEdit.h"
#include "tests/controls/testform.h"

#include <QStyle>
#include <QTimer>
#include <gtest/gtest.h>

// set_GlyphKind only takes effect once the style is ebsGlyph. gkGloss then loads the same picture
// as LoadGlyphBitmap("GLOSS"), and going back to gkCustom drops the picture.
TEST(EditButton, GlyphKindActsOnlyOnGlyphButtons) {
    QWidget owner;
    TEditButton b(&owner);
    int changes = 0;
    QObject::connect(&b, &TEditButton::Changed, [&] { ++changes; });
    b.set_GlyphKind(gkGloss); // drop-down style: nothing changes
    EXPECT_EQ(b.GlyphKind(), gkCustom);
    EXPECT_TRUE(b.Glyph().isNull());
    EXPECT_EQ(changes, 0);

    b.set_Style(ebsGlyph);
    b.set_GlyphKind(gkGloss);
    EXPECT_EQ(b.GlyphKind(), gkGloss);
    EXPECT_FALSE(b.Glyph().isNull());
    EXPECT_EQ(b.Glyph().toImage(), LoadGlyphBitmap(QStringLiteral("GLOSS")).toImage());

    b.set_GlyphKind(gkCustom);
    EXPECT_TRUE(b.Glyph().isNull());
}

TEST(EditButton, EveryStockGlyphHasAPicture) {
    // Loops over the enum values from gkSearch to gkFdown as ints. Every kind must have a resource
    // name and a bitmap, while an unknown name loads a null pixmap.
    for (int k = gkSearch; k <= gkFdown; ++k) {
        const QString name = GlyphKindResourceName(TGlyphKind(k));
        EXPECT_FALSE(name.isEmpty()) << k;
        EXPECT_FALSE(GlyphKindBitmap(TGlyphKind(k)).isNull()) << name.toStdString();
    }
    EXPECT_TRUE(LoadGlyphBitmap(QStringLiteral("nosuchglyph")).isNull());
}

TEST(EditButton, SettingsClampCopyAndDefault) {
    QWidget owner;
    TEditButton b(&owner);
    // Each pair is a requested count and the stored count. The count is held between 1 and 4, so 0
    // and -2 become 1, 9 becomes 4, and 3 stays 3.
    const std::pair<int, int> numGlyphs[] = {{0, 1}, {9, 4}, {3, 3}, {-2, 1}};
    for (auto [in, out] : numGlyphs) {
        b.set_NumGlyphs(in);
        EXPECT_EQ(b.NumGlyphs(), out) << in;
    }
    EXPECT_FALSE(b.Visible());
    EXPECT_TRUE(b.ShortCut().isEmpty());

    // A TVisibleEditButton starts visible with Alt+Down as its shortcut, while a plain TEditButton
    // starts hidden with no shortcut.
    TVisibleEditButton v(&owner);
    EXPECT_TRUE(v.Visible());
    EXPECT_TRUE(v.MatchesShortCut(Qt::Key_Down, Qt::AltModifier));
    EXPECT_FALSE(v.MatchesShortCut(Qt::Key_Down, Qt::NoModifier));

    b.set_Style(ebsGlyph);
    b.set_GlyphKind(gkCalc);
    b.set_Cursor(Qt::PointingHandCursor);
    b.set_Width(18);
    b.set_OnClick([](QObject*, bool&) {});
    // Assign takes width, style, visibility and click handler from b, so v ends up hidden like b.
    v.Assign(b);
    EXPECT_EQ(v.Width(), 18);
    EXPECT_EQ(v.Style(), ebsGlyph);
    EXPECT_FALSE(v.Visible());
    EXPECT_TRUE(bool(v.OnClick()));
    EXPECT_EQ(v.GlyphKind(), gkCustom); // kind and cursor are not copied
    EXPECT_EQ(v.Cursor(), Qt::ArrowCursor);
}

TEST(EditButtonControl, UpDownRepeatsUntilTheHandlerStopsIt) {
    TEditButtonControl c;
    c.SetStyle(ebsUpDown);
    c.resize(15, 20);
    c.show();
    QList<bool> tops;
    int clicks = 0;
    c.OnDownNotify = [&](TEditButtonControl*, bool top, bool& autoRepeat) {
        EXPECT_TRUE(autoRepeat);
        tops.append(top);
        if (tops.size() == 3) autoRepeat = false;
    };
    c.OnClickNotify = [&](TEditButtonControl*) { ++clicks; };
    // A press at y 17 of 20 falls in the lower half. It fires OnDownNotify once with top false and
    // starts the repeat timer at 400 ms.
    QTest::mousePress(&c, Qt::LeftButton, {}, QPoint(5, 17)); // the lower half
    ASSERT_NE(c.RepeatTimer(), nullptr);
    EXPECT_TRUE(c.RepeatTimer()->isActive());
    EXPECT_EQ(c.RepeatTimer()->interval(), 400);
    EXPECT_EQ(c.Pressed(), TEditButtonControl::ppLower);
    // RepeatTick is called directly so the test does not wait on real time. The first tick is the
    // second notification and shortens the interval to 100 ms. The second tick is the third
    // notification, which clears autoRepeat and stops the timer.
    c.RepeatTick();
    EXPECT_EQ(c.RepeatTimer()->interval(), 100);
    c.RepeatTick();
    EXPECT_FALSE(c.RepeatTimer()->isActive());
    EXPECT_EQ(tops, (QList<bool>{false, false, false}));
    QTest::mouseRelease(&c, Qt::LeftButton, {}, QPoint(5, 17));
    EXPECT_EQ(clicks, 0); // an up-down face steps, it does not click

    tops.clear();
    QTest::mousePress(&c, Qt::LeftButton, {}, QPoint(5, 2));
    EXPECT_EQ(tops, QList<bool>{true});
    QTest::mouseRelease(&c, Qt::LeftButton, {}, QPoint(5, 2));
    // After a single step from the upper half, the release leaves the timer inactive.
    EXPECT_FALSE(c.RepeatTimer()->isActive());
}

// grab() forces a paint, and the paint fills the cache. Two ellipsis controls of the same size
// share one entry, and a plus face adds a second.
TEST(EditButtonControl, FacesArePaintedOncePerKind) {
    ClearButtonFaceCache();
    TEditButtonControl a, b;
    for (TEditButtonControl* c : {&a, &b}) {
        c->SetStyle(ebsEllipsis);
        c->resize(17, 17);
        c->grab();
    }
    EXPECT_EQ(ButtonFaceCacheSize(), 1);
    b.SetStyle(ebsPlus);
    b.grab();
    EXPECT_EQ(ButtonFaceCacheSize(), 2);
    ClearButtonFaceCache();
    EXPECT_EQ(ButtonFaceCacheSize(), 0);
}

TEST(EditButtonControl, FlatButtonWidthIsOddAndNoWiderThanAScrollBar) {
    const int w = FlatButtonWidth();
    EXPECT_EQ(w % 2, 1);
    EXPECT_LE(w, QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent));
}

// On a 200×150 parent the grip starts flush with pixel (199,149). A move to a side keeps the
// grip's other coordinate, so left turns bottom-right into bottom-left and top then gives
// top-left. Moving to the side it already sits on changes nothing.
TEST(SizeGrip, MovingToASideMirrorsTheCorner) {
    QWidget drop;
    drop.resize(200, 150);
    TSizeGrip g(&drop);
    EXPECT_EQ(g.GripCorner(), TSizeGrip::gcBottomRight);
    EXPECT_EQ(g.geometry().bottomRight(), QPoint(199, 149));
    struct Case {
        TSizeGrip::Side side;
        TSizeGrip::Corner corner;
    };
    const Case steps[] = {{TSizeGrip::gsLeft, TSizeGrip::gcBottomLeft},
                          {TSizeGrip::gsTop, TSizeGrip::gcTopLeft},
                          {TSizeGrip::gsRight, TSizeGrip::gcTopRight},
                          {TSizeGrip::gsBottom, TSizeGrip::gcBottomRight},
                          {TSizeGrip::gsBottom, TSizeGrip::gcBottomRight}};
    for (const Case& s : steps) {
        g.MoveToSide(s.side);
        EXPECT_EQ(g.GripCorner(), s.corner);
    }
    // From bottom-right, a move to the top puts the grip at the right end of the top edge and sets
    // the diagonal cursor for that corner.
    g.MoveToSide(TSizeGrip::gsTop);
    EXPECT_EQ(g.pos(), QPoint(200 - g.width(), 0));
    EXPECT_EQ(g.cursor().shape(), Qt::SizeBDiagCursor);
}
