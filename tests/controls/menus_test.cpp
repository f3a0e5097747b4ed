/*
 * Exercises the popup menu, the menu item and the progress form. The popup-menu tests add lines in
 * mixed group order and then check three things: where each line lands, which tag it gets, and
 * what the selection handler receives. The menu-item test covers its job name, code, hint, the
 * sub-menu that grows on the first Add, and lookup by caption. The progress-form test checks its
 * window defaults and how its texts and bar visibility are set.
 */
#include "controls/QvMenus.h"
#include "controls/QvProgressBar.h"

#include <QLabel>
#include <QProgressBar>
#include <gtest/gtest.h>

namespace {

// One menu action reduced to caption, integer tag and separator flag, so a whole menu can be
// compared with a plain vector. The defaulted equality and the stream operator let gtest print
// both sides when a comparison fails.
struct Line {
    QString caption;
    int tag;
    bool separator;
    friend bool operator==(const Line&, const Line&) = default;
    friend std::ostream& operator<<(std::ostream& os, const Line& l) {
        return os << l.caption.toStdString() << "#" << l.tag << (l.separator ? "(sep)" : "");
    }
};

// Reads the actions in the menu's own order and takes the tag from each action's data() as an int.
std::vector<Line> linesOf(const QMenu& menu) {
    std::vector<Line> lines;
    for (QAction* a : menu.actions()) lines.push_back({a->text(), a->data().toInt(), a->isSeparator()});
    return lines;
}

} // namespace

// Traced order: 打开 and 上移 (group 2) get tags 0 and 1. Group 3 starts a new group, so a separator
// takes tag 2 and 其他 takes 3. 下移 is group 2, so it goes after 上移 and before that separator, taking
// tag 4 because four lines existed. Group 5 brings separator 5 and 最后 6.
TEST(PopupMenu, LinesStayWithTheirGroupBehindOneSeparatorPerGroup) {
    TQvPopupMenu menu;
    menu.AddItem(2, 0, 0, QStringLiteral("打开"));
    menu.AddItem(2, 1, 2, QStringLiteral("上移"));
    menu.AddItem(3, 7, 8, QStringLiteral("其他"));
    menu.AddItem(2, 2, 1, QStringLiteral("下移"));
    menu.AddItem(5, 9, 9, QStringLiteral("最后"));

    // Tags count the lines that existed when each line was made, so they stay
    // unique although "下移" went in before lines made earlier.
    const std::vector<Line> want = {
        {QStringLiteral("打开"), 0, false}, {QStringLiteral("上移"), 1, false},
        {QStringLiteral("下移"), 4, false}, {QStringLiteral("-"), 2, true},
        {QStringLiteral("其他"), 3, false}, {QStringLiteral("-"), 5, true},
        {QStringLiteral("最后"), 6, false},
    };
    EXPECT_EQ(linesOf(menu), want);

    // The list of records follows the menu's order.
    ASSERT_EQ(menu.Count(), 7);
    // Each record holds group, value, data and index. The index of a line equals the tag its
    // action carries (4 for 下移). A separator record holds QvSeparatorMark in group, value and
    // data, and "-" as caption.
    const TQvList& list = menu.List();
    EXPECT_EQ(list[2].group, 2);
    EXPECT_EQ(list[2].value, 2);
    EXPECT_EQ(list[2].data, 1);
    EXPECT_EQ(list[2].index, 4);
    EXPECT_EQ(list[3].group, QvSeparatorMark);
    EXPECT_EQ(list[3].value, QvSeparatorMark);
    EXPECT_EQ(list[3].data, QvSeparatorMark);
    EXPECT_EQ(list[3].caption, QStringLiteral("-"));
    // ItemAt indexes the same order as actions(), separators included.
    for (int i = 0; i < menu.Count(); ++i) EXPECT_EQ(menu.ItemAt(i), menu.actions()[i]);
}

// The handler receives the menu as sender, then the group, value and data that were passed to
// AddItem, in that order.
TEST(PopupMenu, ChoosingALineReportsItsGroupValueAndData) {
    TQvPopupMenu menu;
    QList<QList<int>> chosen;
    menu.setOnPopupSelected([&](QObject* sender, int group, int before, int after) {
        EXPECT_EQ(sender, &menu);
        chosen.append({group, before, after});
    });
    menu.AddItem(2, 0, 0, QStringLiteral("打开"));
    menu.AddItem(2, 1, 2, QStringLiteral("上移"));
    menu.AddItem(4, 5, 6, QStringLiteral("别组"));
    QAction* down = menu.AddItem(2, 2, 1, QStringLiteral("下移"));

    // Every real line is enabled, so trigger() reaches the handler.
    for (QAction* a : menu.actions())
        if (!a->isSeparator()) EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
    down->trigger();
    // Tag 1 is 上移. Tag 3 is 别组, because the separator before group 4 took tag 2. 下移 came later and
    // took tag 4.
    menu.FindItemByTag(1)->trigger();
    menu.FindItemByTag(3)->trigger();
    menu.ItemAt(0)->trigger();
    const QList<QList<int>> want = {{2, 2, 1}, {2, 1, 2}, {4, 5, 6}, {2, 0, 0}};
    EXPECT_EQ(chosen, want);

    // Without a handler a choice does nothing.
    menu.setOnPopupSelected(nullptr);
    down->trigger();
    EXPECT_EQ(chosen.size(), 4);
}

// A new item starts with empty job name and code and no sub-menu. SetHint shows up as the action's
// statusTip.
TEST(MenuItem, KeepsJobNameAndCodeAndGrowsASubMenu) {
    TQvMenuItem top(QStringLiteral("系统管理"), nullptr);
    EXPECT_TRUE(top.JobName().isEmpty());
    EXPECT_TRUE(top.Code().isEmpty());
    EXPECT_EQ(top.SubMenu(), nullptr);
    top.SetJobName(QStringLiteral("frm_sm_opr_mtn"));
    top.SetCode(QStringLiteral("01"));
    top.SetTag(7);
    top.SetHint(QStringLiteral("操作员"));
    EXPECT_EQ(top.JobName(), QStringLiteral("frm_sm_opr_mtn"));
    EXPECT_EQ(top.Code(), QStringLiteral("01"));
    EXPECT_EQ(top.Tag(), 7);
    EXPECT_EQ(top.statusTip(), QStringLiteral("操作员"));

    auto* group = new TQvMenuItem(QStringLiteral("设置"), nullptr);
    // The first Add creates the sub-menu, and Qt's menu() returns that same object.
    top.Add(group);
    ASSERT_NE(top.SubMenu(), nullptr);
    EXPECT_EQ(top.menu(), top.SubMenu());
    TQvMenuItem* sep = group->AddSeparator();
    auto* entry = new TQvMenuItem(QStringLiteral("操作员(&O)"), nullptr);
    group->Add(entry);
    EXPECT_TRUE(sep->isSeparator());
    // Count and Items include separators: the separator is index 0 and the entry is index 1.
    EXPECT_EQ(group->Count(), 2);
    EXPECT_EQ(group->Items(1), entry);
    EXPECT_EQ(group->SubMenu()->actions(), (QList<QAction*>{sep, entry}));

    // Found by the exact caption only; separators are never found.
    EXPECT_EQ(top.Find(QStringLiteral("设置")), group);
    // A trailing space is enough to miss, so captions are compared without trimming.
    EXPECT_EQ(top.Find(QStringLiteral("设置 ")), nullptr);
    EXPECT_EQ(group->Find(QStringLiteral("-")), nullptr);

    // A caption of "-" makes the item a separator, and changing the caption to other text turns it
    // back into a normal item.
    TQvMenuItem line(QStringLiteral("-"), nullptr);
    EXPECT_TRUE(line.isSeparator());
    line.SetCaption(QStringLiteral("帮助"));
    EXPECT_FALSE(line.isSeparator());
}

// Defaults: fixed title, size 281x67, stays on top without a close button, bar range 0 to 100, and
// an empty hit text.
TEST(ProgressForm, TextsBarAndWindow) {
    TQvProgressForm form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("正在处理数据"));
    EXPECT_EQ(form.size(), QSize(281, 67));
    EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(form.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(form.prb->minimum(), 0);
    EXPECT_EQ(form.prb->maximum(), 100);
    EXPECT_TRUE(form.HitText().isEmpty());

    // The form is shown first because isVisible() is false for any widget whose window is not
    // shown, which would make the bar checks meaningless.
    form.show();
    form.SetCaption(QStringLiteral("正在装载数据"));
    form.SetHitText(QStringLiteral("系统管理"));
    form.SetProText(QStringLiteral("操作员设置"));
    EXPECT_EQ(form.Caption(), QStringLiteral("正在装载数据"));
    EXPECT_EQ(form.lbhit->text(), QStringLiteral("系统管理"));
    EXPECT_EQ(form.lbpro->text(), QStringLiteral("操作员设置"));
    EXPECT_TRUE(form.lbhit->alignment() & Qt::AlignHCenter);
    EXPECT_TRUE(form.prb->isVisible());
    // SetBarVisible hides and re-shows only the bar, and the form stays up.
    form.SetBarVisible(false);
    EXPECT_FALSE(form.prb->isVisible());
    form.SetBarVisible(true);
    EXPECT_TRUE(form.prb->isVisible());
}
