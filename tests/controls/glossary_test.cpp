/*
 * Tests TPopupGlossary, the checklist picker, together with CommaTextSplit and CommaTextJoin,
 * which turn its comma-separated value into phrases and back. Owner stands in for the drop-down
 * owner. Its CloseUp records the accept flag and the picker's value at the moment of closing,
 * which is what a real owner would read. The Picker fixture fills three items, and tick sets an
 * item's check state directly in the list.
 */
#include "controls/QvGsy.h"

#include <QListWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Reads the picker's value while it closes, as the glossary edit does.
class Owner : public QWidget, public IDropDownOwner {
public:
    // Set in SetUp once the picker exists.
    TPopupGlossary* popup = nullptr;
    QList<bool> closes;
    QList<QVariant> values;
    void CloseUp(bool accept) override {
        closes.append(accept);
        values.append(popup->GetValue());
    }
};

struct Picker : ::testing::Test {
    Owner owner;
    // Parented to the owner, which deletes it.
    TPopupGlossary* g = new TPopupGlossary(&owner);
    void SetUp() override {
        owner.popup = g;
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

    // SetValue replaces all the ticks, so the earlier two are cleared. "办公" matches no item and is
    // ignored.
    g->SetValue(QStringLiteral("办公,网络")); // a phrase that names no item ticks nothing
    EXPECT_EQ(g->GetValue(), QVariant(QStringLiteral("网络")));
    g->SetValue(QVariant());
    EXPECT_EQ(g->GetValue(), QVariant(QString()));
    // Even an empty value is a QString, never an invalid QVariant.
    EXPECT_EQ(g->GetValue().metaType().id(), QMetaType::QString);
}

// Both close with acceptance: Esc and the cancel button ("c") hand back the
// value given, Enter and the OK button ("o") the ticked phrases.
TEST_F(Picker, EscHandsBackTheOldValueEnterTheTicked) {
    const std::pair<const char*, std::function<void()>> closes[] = {
        {"Esc", [&] { QTest::keyClick(g, Qt::Key_Escape); }},
        {"c", [&] { QTest::mouseClick(g->cbCancel(), Qt::LeftButton); }},
        {"Enter", [&] { QTest::keyClick(g, Qt::Key_Return); }},
        {"o", [&] { QTest::mouseClick(g->cbOk(), Qt::LeftButton); }},
    };
    for (const auto& [what, close] : closes) {
        // Each round starts from the first item only and then ticks the third, so the cancel and
        // accept outcomes differ.
        g->SetValue(QStringLiteral("软件"));
        tick(2);
        close();
        const bool cancel = std::string(what) == "Esc" || std::string(what) == "c";
        // All four ways of closing report true to CloseUp, so the owner tells them apart only by
        // the value it reads.
        EXPECT_EQ(owner.closes.last(), true) << what;
        EXPECT_EQ(owner.values.last(),
                  QVariant(cancel ? QStringLiteral("软件") : QStringLiteral("软件,网络")))
            << what;
        EXPECT_EQ(g->GetValue(), owner.values.last()) << what;
    }
    EXPECT_EQ(owner.closes.size(), 4);
}

TEST_F(Picker, ItemsAddedAsSelectedStartTickedAndWidthZeroIsIgnored) {
    // A second argument of "选中" makes the new item start ticked, which puts the picker in the OK
    // state.
    g->AddItem(QStringLiteral("咨询"), QStringLiteral("选中"));
    EXPECT_EQ(g->clbGlosary()->item(3)->checkState(), Qt::Checked);
    EXPECT_TRUE(g->IsOkState());
    const int w = g->GetWidth();
    // A width of 0 is ignored and the current width stays.
    g->SetWidth(0);
    EXPECT_EQ(g->GetWidth(), w);
    g->SetWidth(300);
    EXPECT_EQ(g->GetWidth(), 300);
    g->SetFlat(true);
    EXPECT_TRUE(g->cbOk()->Flat());
    g->Clear();
    EXPECT_EQ(g->clbGlosary()->count(), 0);
}

// Blanks inside a phrase are kept, and blanks around an unquoted phrase are trimmed. Quotes
// protect commas and outer blanks, and a doubled quote inside quotes stands for one quote. A quote
// in the middle of an unquoted phrase is kept as it is, and empty phrases are dropped, so "" gives
// an empty list.
TEST(CommaText, SplitsAtCommasOnlyAndQuotesWhatWouldNotComeBack) {
    struct Case {
        const char* text;
        QStringList phrases;
    };
    const Case cases[] = {
        {"A,B", {"A", "B"}},
        {"售后 服务,软件", {"售后 服务", "软件"}},
        {" New York , \"New York\" ", {"New York", "New York"}},
        {"\"a,b\",c", {"a,b", "c"}},
        {"\"say \"\"hi\"\"\",x,", {"say \"hi\"", "x"}},
        {"he said \"hi\",x", {"he said \"hi\"", "x"}},
        {"\" padded \",,  ,", {" padded "}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CommaTextSplit(QString::fromUtf8(c.text)), c.phrases) << c.text;

    const QStringList items{"A", "售后 服务", "a,b", "q\"q", "\"quoted\"", " padded "};
    // Join quotes only the phrases that would not split back the same: those holding a comma,
    // starting with a quote, or having outer blanks. "q\"q" stays bare, and the round trip gives
    // back the same list.
    EXPECT_EQ(CommaTextJoin(items),
              QStringLiteral("A,售后 服务,\"a,b\",q\"q,\"\"\"quoted\"\"\",\" padded \""));
    EXPECT_EQ(CommaTextSplit(CommaTextJoin(items)), items);
}

TEST_F(Picker, PhrasesWithBlanksOrCommasAreTickedWhole) {
    g->AddItem(QStringLiteral("售后 服务"), QString());
    g->AddItem(QStringLiteral("安装,调试"), QString());
    g->SetValue(QStringLiteral("售后 服务,软件"));
    EXPECT_EQ(g->clbGlosary()->item(3)->checkState(), Qt::Checked);
    // The value lists ticked phrases in list order (item 0 before item 3), not in the order they
    // were given.
    EXPECT_EQ(g->GetValue(), QVariant(QStringLiteral("软件,售后 服务")));

    // A phrase holding a comma comes back quoted, so that it reads back whole.
    tick(4);
    // The value quotes "安装,调试" so that splitting it gives the three phrases back.
    const QString value = g->GetValue().toString();
    EXPECT_EQ(CommaTextSplit(value), (QStringList{"软件", "售后 服务", "安装,调试"}));
    g->SetValue(value);
    EXPECT_EQ(g->clbGlosary()->item(4)->checkState(), Qt::Checked);
}

// Esc drops the ticks of one drop-down; a phrase added afterwards reads back
// among the ticked phrases, not as the value from before the cancel.
TEST_F(Picker, ACancelLastsOnlyForItsCloseUp) {
    // Esc restores the value given before the drop-down. Adding a ticked item afterwards reads the
    // current ticks again.
    g->SetValue(QStringLiteral("软件"));
    tick(2);
    QTest::keyClick(g, Qt::Key_Escape);
    EXPECT_EQ(g->GetValue(), QVariant(QStringLiteral("软件")));
    g->AddItem(QStringLiteral("咨询"), QStringLiteral("选中"));
    EXPECT_EQ(g->GetValue(), QVariant(QStringLiteral("软件,咨询")));
}
