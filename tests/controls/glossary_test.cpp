#include "controls/QvGsy.h"

#include <QListWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class Owner : public QWidget, public IDropDownOwner {
public:
    QList<bool> closes;
    void CloseUp(bool accept) override { closes.append(accept); }
};

struct Picker : ::testing::Test {
    Owner owner;
    TPopupGlossary* g = new TPopupGlossary(&owner);
    void SetUp() override {
        g->AddItem(QStringLiteral("软件"), QString());
        g->AddItem(QStringLiteral("硬件"), QString());
        g->AddItem(QStringLiteral("网络"), QString());
    }
    void tick(int row, bool on = true) {
        g->clbGlosary()->item(row)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
};

} // namespace

TEST_F(Picker, ValueTicksTheNamedItemsAndReadsBackTheTicked) {
    g->SetValue(QStringLiteral("软件,硬件"));
    EXPECT_EQ(g->clbGlosary()->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(g->clbGlosary()->item(1)->checkState(), Qt::Checked);
    EXPECT_EQ(g->clbGlosary()->item(2)->checkState(), Qt::Unchecked);
    EXPECT_EQ(g->GetValue(), QVariant(QStringLiteral("软件,硬件")));

    g->SetValue(QStringLiteral("办公,网络")); // a piece that names no item ticks nothing
    EXPECT_EQ(g->GetValue(), QVariant(QStringLiteral("网络")));
    g->SetValue(QVariant());
    EXPECT_EQ(g->GetValue(), QVariant(QString()));
    EXPECT_EQ(g->GetValue().metaType().id(), QMetaType::QString);
}

TEST_F(Picker, EscKeepsTheOldValueEnterTakesTheTicked) {
    g->SetValue(QStringLiteral("软件"));
    tick(2);
    QTest::keyClick(g, Qt::Key_Escape);
    EXPECT_EQ(g->GetValue(), QVariant(QStringLiteral("软件")));
    QTest::keyClick(g, Qt::Key_Return);
    EXPECT_EQ(g->GetValue(), QVariant(QStringLiteral("软件,网络")));
    EXPECT_EQ(owner.closes, (QList<bool>{true, true}));

    // The buttons feed "c" and "o".
    g->SetValue(QStringLiteral("硬件"));
    tick(0);
    QTest::mouseClick(g->cbCancel(), Qt::LeftButton);
    EXPECT_EQ(g->GetValue(), QVariant(QStringLiteral("硬件")));
    QTest::mouseClick(g->cbOk(), Qt::LeftButton);
    EXPECT_EQ(g->GetValue(), QVariant(QStringLiteral("软件,硬件")));
}

TEST_F(Picker, ItemsAddedAsSelectedStartTickedAndWidthZeroIsIgnored) {
    g->AddItem(QStringLiteral("咨询"), QStringLiteral("选中"));
    EXPECT_EQ(g->clbGlosary()->item(3)->checkState(), Qt::Checked);
    EXPECT_TRUE(g->IsOkState());
    const int w = g->GetWidth();
    g->SetWidth(0);
    EXPECT_EQ(g->GetWidth(), w);
    g->SetWidth(300);
    EXPECT_EQ(g->GetWidth(), 300);
    g->SetFlat(true);
    EXPECT_TRUE(g->cbOk()->Flat());
    g->Clear();
    EXPECT_EQ(g->clbGlosary()->count(), 0);
}

TEST(CommaText, SplitsAndQuotesAsTheStringListDoes) {
    EXPECT_EQ(CommaTextSplit(QStringLiteral("A,B")), (QStringList{"A", "B"}));
    EXPECT_EQ(CommaTextSplit(QStringLiteral("New York,\"New York\"")),
              (QStringList{"New", "York", "New York"}));
    EXPECT_EQ(CommaTextSplit(QStringLiteral("\"say \"\"hi\"\"\",x,")), (QStringList{"say \"hi\"", "x", ""}));
    EXPECT_TRUE(CommaTextSplit(QString()).isEmpty());
    const QStringList items{"A", "New York", "a,b", "q\"q"};
    EXPECT_EQ(CommaTextJoin(items), QStringLiteral("A,\"New York\",\"a,b\",\"q\"\"q\""));
    EXPECT_EQ(CommaTextSplit(CommaTextJoin(items)), items);
}
