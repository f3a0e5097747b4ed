/*
 * Tests how TQvCustomDBEdit lays out its client area: the before and after labels, the edit
 * buttons and their separators, button size across fonts, and alignment while focused. It also
 * covers where a drop-down opens, computed by the static CalcDropDownPlacement, and how button and
 * label events reach handlers. setClientSize turns off automatic sizing and adds the border's
 * width and height to the wanted client size, so later checks can use plain client coordinates.
 */
#include "controls/QvCustomDBEdit.h"
#include "controls/QvDateTimeEdit.h"
#include "controls/QvDicComboEdit.h"
#include "core/ui/services.h"
#include "tests/controls/testform.h"

#include <QStyle>
#include <gtest/gtest.h>

using qvtest::TestForm;

namespace {

// Sizes an edit so that its client area (inside the border) is w × h.
void setClientSize(TQvCustomDBEdit* e, int w, int h) {
    // Without this the edit would reset its own height after the resize.
    e->SetAutoSize(false);
    const QRect c = e->ClientRect();
    e->resize(w + e->width() - c.width(), h + e->height() - c.height());
}

} // namespace

TEST(EditLayout, AfterLabelInPercentOfTheClientWidth) {
    TestForm form;
    auto* e = form.add<TQvCustomDBEdit>(QStringLiteral("e"));
    form.open();
    setClientSize(e, 200, 21);
    e->AftLabel()->SetPercent(true);
    e->AftLabel()->SetWidth(60);
    e->AftLabel()->SetVisible(true);
    e->AftLabel()->SetText(QStringLiteral("北京分公司"));
    // Making the label visible creates its control, and hiding it below destroys that control
    // again.
    ASSERT_NE(e->AftLabel()->Control(), nullptr);
    EXPECT_EQ(e->AftLabel()->Control()->width(), 124);
    EXPECT_EQ(e->AftLabel()->Control()->text(), QStringLiteral("北京分公司"));
    // The after-label sits between the text area and the buttons, so the text area ends 124 pixels
    // plus the button width from the right edge.
    EXPECT_EQ(e->GetTextArea().right() + 1, 200 - 124 - e->ButtonWidth());

    e->AftLabel()->SetVisible(false);
    EXPECT_EQ(e->AftLabel()->Control(), nullptr);
    EXPECT_EQ(e->GetTextArea().right() + 1, 200 - e->ButtonWidth());
}

TEST(EditLayout, OnlyTheHintOfALabelLeavesTheLayoutAlone) {
    QWidget owner;
    TEditLabel l(&owner);
    int layouts = 0;
    QObject::connect(&l, &TEditLabel::Changed, [&] { ++layouts; });
    QObject::connect(&l, &TEditLabel::TextChanged, [&] { ++layouts; });
    // A hint alone emits neither signal. Each of the four other setters emits one of the two
    // signals, and setting an unchanged value emits nothing.
    l.SetHint(QStringLiteral("提示"));
    EXPECT_EQ(layouts, 0);
    l.SetWidth(10);
    l.SetText(QStringLiteral("x"));
    l.SetPercent(true);
    l.SetVisible(true);
    EXPECT_EQ(layouts, 4);
    l.SetWidth(10); // the same value again
    EXPECT_EQ(layouts, 4);
}

TEST(EditLayout, ButtonWidthsHeightsAndOrder) {
    TestForm form;
    auto* e = form.add<TQvCustomDBEdit>(QStringLiteral("e"));
    form.open();
    e->EditButton()->set_Visible(true);
    // Left at width 0: as wide as the edit is high inside at its automatic
    // height, a width that a changed height keeps.
    const int standard = e->ClientRect().height();
    EXPECT_EQ(e->ButtonControl(0)->width(), standard);
    setClientSize(e, 200, 21);
    EXPECT_EQ(e->ButtonControl(0)->width(), standard);
    e->set_Flat(true);
    setClientSize(e, 200, 21);
    // A flat edit uses FlatButtonWidth instead.
    EXPECT_EQ(e->ButtonControl(0)->width(), FlatButtonWidth());

    // A 10-pixel button is as high as wide unless 1.5 times its width does
    // not fit the client height.
    e->EditButton()->set_Width(10);
    EXPECT_EQ(e->ButtonControl(0)->height(), 10);
    setClientSize(e, 200, 15);
    EXPECT_EQ(e->ButtonControl(0)->height(), 15);

    // From the right edge: the last list button, the first, then the main
    // button, each with a one-pixel separator on its left in a flat edit.
    setClientSize(e, 200, 21);
    // Each Add appends a list button. Its control is ButtonControl(1), (2) and so on, after the
    // main button at 0.
    e->EditButtons()->Add()->set_Width(12);
    e->EditButtons()->Add()->set_Width(14);
    const QRect client = e->ClientRect();
    QWidget* second = e->ButtonControl(2);
    QWidget* first = e->ButtonControl(1);
    QWidget* main = e->ButtonControl(0);
    EXPECT_EQ(second->geometry().right(), client.right());
    EXPECT_EQ(e->ButtonSeparator(2)->geometry(), QRect(second->x() - 1, client.top(), 1, second->height()));
    EXPECT_EQ(first->geometry().right(), second->x() - 2);
    EXPECT_EQ(main->geometry().right(), first->x() - 2);
    // Three visible buttons of 10, 12 and 14 pixels plus one separator pixel each give 39.
    EXPECT_EQ(e->ButtonWidth(), 10 + 12 + 14 + 3);
    EXPECT_EQ(e->GetTextArea().right() + 1, 200 - e->ButtonWidth());

    e->EditButtons()->GetItem(0)->set_Visible(false);
    // A hidden list button gets width 0 and its separator is hidden, so its 12 pixels and one
    // separator pixel drop out of the total.
    EXPECT_EQ(e->ButtonControl(1)->width(), 0);
    EXPECT_FALSE(e->ButtonSeparator(1)->isVisible());
    EXPECT_EQ(e->ButtonWidth(), 10 + 14 + 2);
}

// A button the form leaves at width 0 fills a field of automatic height from
// top to bottom, whatever the font: a tall CJK font makes the field taller,
// and the button grows with it instead of turning into a square at the top.
// Only a field made taller by hand gets the square button.
TEST(EditLayout, DefaultWidthButtonsFillTheFieldHeight) {
    QFont cjk(QStringLiteral("Noto Sans CJK SC"));
    struct Case {
        const char* what;
        // With 0 the edit keeps the application's font and setFont is not called.
        int pointSize; // 0: the application's font
    };
    const Case cases[] = {{"application font", 0}, {"CJK 9 pt", 9}, {"CJK 12 pt", 12}, {"CJK 16 pt", 16}};
    for (const Case& c : cases) {
        TestForm form;
        auto* date = form.add<TQvCustomDBDateTimeEdit>(QStringLiteral("dtpSignDate"));
        date->set_Kind(dtkDate);
        auto* dic = form.add<TQvCustomDBComboBox>(QStringLiteral("dicKind"));
        for (TQvCustomDBEdit* e : {static_cast<TQvCustomDBEdit*>(date), static_cast<TQvCustomDBEdit*>(dic)}) {
            if (c.pointSize > 0) {
                cjk.setPointSize(c.pointSize);
                e->setFont(cjk);
            }
        }
        form.open();
        for (TQvCustomDBEdit* e : {static_cast<TQvCustomDBEdit*>(date), static_cast<TQvCustomDBEdit*>(dic)}) {
            SCOPED_TRACE(std::string(c.what) + " " + e->objectName().toStdString());
            const QRect client = e->ClientRect();
            QWidget* b = e->ButtonControl(0);
            ASSERT_TRUE(b->isVisible());
            EXPECT_EQ(b->y(), client.top());
            EXPECT_EQ(b->height(), client.height());
            EXPECT_EQ(b->geometry().right(), client.right());
            // However small the font, the button is at least as wide as a scroll bar.
            EXPECT_GE(b->width(), e->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, e));
        }

        // Twice as high by hand: the same button, square at the top.
        const int w = date->ButtonControl(0)->width();
        // Doubling the client height by hand turns the button into a w × w square at the top.
        setClientSize(date, 200, 2 * date->ClientRect().height());
        EXPECT_EQ(date->ButtonControl(0)->size(), QSize(w, w)) << c.what;
        EXPECT_EQ(date->ButtonControl(0)->y(), date->ClientRect().top()) << c.what;
    }
}

TEST(EditLayout, RightAlignedTextOnlyWhileNotTyping) {
    TestForm form;
    auto* a = form.add<TQvCustomDBEdit>(QStringLiteral("a"));
    auto* b = form.add<TQvCustomDBEdit>(QStringLiteral("b"));
    form.open();
    TestForm::focus(b);
    // Right alignment shows only while the edit is not focused. Typing always runs from the left.
    a->SetAlignment(taRightJustify);
    EXPECT_TRUE(a->alignment() & Qt::AlignRight);
    TestForm::focus(a);
    EXPECT_TRUE(a->alignment() & Qt::AlignLeft);
    TestForm::focus(b);
    EXPECT_TRUE(a->alignment() & Qt::AlignRight);
}

TEST(DropDownPlacement, OpensWhereThereIsRoom) {
    // All cases use a 1000×700 work area.
    const QRect work(0, 0, 1000, 700);
    using P = TQvCustomDBEdit::DropDownPlacement;
    struct Case {
        const char* what;
        QRect edit;
        QSize drop;
        int align;
        QPoint pos;
        QSize size;
        TSizeGrip::Side vertical, horizontal;
    };
    // Tracing the cases. "below": the edit ends at y 125, and 575 pixels are free below. "above,
    // fits": only 75 are free below, so the drop-down opens at 600 − 300. "above, cut" and "below,
    // cut": 600 fits neither way, so it goes to the larger side and is cut to that room. Alignment
    // 1 lines up right edges (450 − 200 = 250), and 2 centres (300 + (150 − 201) / 2 = 275). A
    // drop-down past a screen edge is moved back inside, and one wider than the screen is cut to
    // 1000. The horizontal grip ends up on the side the drop-down extends toward.
    const Case cases[] = {
        {"below",
         {100, 100, 150, 25},
         {200, 300},
         0,
         {100, 125},
         {200, 300},
         TSizeGrip::gsBottom,
         TSizeGrip::gsRight},
        {"above, fits",
         {100, 600, 150, 25},
         {200, 300},
         0,
         {100, 300},
         {200, 300},
         TSizeGrip::gsTop,
         TSizeGrip::gsRight},
        {"above, cut",
         {100, 450, 150, 25},
         {200, 600},
         0,
         {100, 0},
         {200, 450},
         TSizeGrip::gsTop,
         TSizeGrip::gsRight},
        {"below, cut",
         {100, 200, 150, 25},
         {200, 600},
         0,
         {100, 225},
         {200, 475},
         TSizeGrip::gsBottom,
         TSizeGrip::gsRight},
        {"right aligned",
         {300, 100, 150, 25},
         {200, 100},
         1,
         {250, 125},
         {200, 100},
         TSizeGrip::gsBottom,
         TSizeGrip::gsLeft},
        {"centred",
         {300, 100, 150, 25},
         {201, 100},
         2,
         {275, 125},
         {201, 100},
         TSizeGrip::gsBottom,
         TSizeGrip::gsRight},
        {"kept inside right",
         {900, 100, 80, 25},
         {200, 100},
         0,
         {800, 125},
         {200, 100},
         TSizeGrip::gsBottom,
         TSizeGrip::gsLeft},
        {"kept inside left",
         {20, 100, 80, 25},
         {200, 100},
         1,
         {0, 125},
         {200, 100},
         TSizeGrip::gsBottom,
         TSizeGrip::gsRight},
        {"wider than the screen",
         {0, 100, 80, 25},
         {1200, 100},
         0,
         {0, 125},
         {1000, 100},
         TSizeGrip::gsBottom,
         TSizeGrip::gsRight},
    };
    for (const Case& c : cases) {
        // A static call, so the placement is computed without any widget.
        const P p = TQvCustomDBEdit::CalcDropDownPlacement(c.edit, c.drop, c.align, work);
        EXPECT_EQ(p.pos, c.pos) << c.what;
        EXPECT_EQ(p.size, c.size) << c.what;
        EXPECT_EQ(p.gripVertical, c.vertical) << c.what;
        EXPECT_EQ(p.gripHorizontal, c.horizontal) << c.what;
    }
}

TEST(EditButtonEvents, ClicksCarryTheButtonControlAsSender) {
    qv::ScopedScriptedServices fake;
    TestForm form;
    auto* e = form.add<TQvCustomDBEdit>(QStringLiteral("lkp"));
    e->EditButton()->set_Visible(true);
    TVisibleEditButton* item = e->EditButtons()->Add();
    item->set_ShortCut(QKeySequence(Qt::Key_Insert));
    QList<QObject*> mainSenders, itemSenders, downSenders;
    e->setOnButtonClick([&](QObject* s, bool&) { mainSenders.append(s); });
    e->setOnButtonDown([&](QObject* s, bool top, bool&, bool&) {
        EXPECT_TRUE(top);
        downSenders.append(s);
    });
    item->set_OnClick([&](QObject* s, bool&) { itemSenders.append(s); });
    form.open();
    TestForm::focus(e);

    // Clicks land at (3,3), inside the button. The main button raises both the down and the click
    // handler, and each reports the button control, not the edit, as the sender.
    QTest::mouseClick(e->ButtonControl(0), Qt::LeftButton, {}, QPoint(3, 3));
    QTest::mouseClick(e->ButtonControl(1), Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(mainSenders, QList<QObject*>{e->ButtonControl(0)});
    EXPECT_EQ(downSenders, QList<QObject*>{e->ButtonControl(0)});
    EXPECT_EQ(itemSenders, QList<QObject*>{e->ButtonControl(1)});

    // A shortcut presses and clicks its button, also while the buttons are
    // not available (a field name without a data source).
    e->set_DataField(QStringLiteral("nofield"));
    EXPECT_FALSE(e->ButtonControl(1)->isEnabled());
    QTest::keyClick(e, Qt::Key_Insert);
    EXPECT_EQ(itemSenders.size(), 2);
}

TEST(EditButtonEvents, LabelClicksReachTheEdit) {
    TestForm form;
    auto* e = form.add<TQvCustomDBEdit>(QStringLiteral("e"));
    int clicks = 0, doubles = 0;
    // The label click reports the edit as the sender, not the label's control.
    e->set_OnLabelClick([&](QObject* s) {
        EXPECT_EQ(s, e);
        ++clicks;
    });
    e->set_OnLabelDblClick([&](QObject*) { ++doubles; });
    e->BefLabel()->SetText(QStringLiteral("￥"));
    e->BefLabel()->SetVisible(true);
    form.open();
    ASSERT_NE(e->BefLabel()->Control(), nullptr);
    // The visible before-label pushes the text area right of the client's left edge.
    EXPECT_GT(e->GetTextArea().left(), 0);
    QTest::mouseClick(e->BefLabel()->Control(), Qt::LeftButton);
    QTest::mouseDClick(e->BefLabel()->Control(), Qt::LeftButton);
    EXPECT_GE(clicks, 1);
    EXPECT_EQ(doubles, 1);
}
