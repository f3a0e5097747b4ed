// The lookup field's rules on a bare lookup edit with scripted operations:
// display texts, the search that settles or asks, the default on entry, the
// fixed value, and failing reads that leave the field as it was.
#include "controls/QvPublishedEdits.h"
#include "core/records/QvParameters.h"
#include "core/ui/services.h"
#include "sysmgmt/refdata/maintenance/lookupfield.h"

#include <QTest>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// The referenced table: rid -> display text; a search settles a text that
// names exactly one row.
struct FakeTable {
    QMap<int, QString> rows{{5, QStringLiteral("张三")}, {7, QStringLiteral("李四")}, {8, QStringLiteral("李五")}};
    bool failing = false;
    int pickerAnswer = 2;     // what the picker answers
    QVariant pickerRid;       // the rid it hands back on 1
    QStringList pickerTexts;  // the texts it was opened with
    TQvParameters lastParams;
    QVariant defaultRid;

    qv::LookupOps ops() {
        qv::LookupOps o;
        o.PropertyStr = [this](const QVariant& rid, const QVariant&, QString& text) {
            if (failing) throw std::runtime_error("数据库连接失败");
            text = rows.value(rid.toInt(), QStringLiteral("请选择"));
        };
        o.Search = [this](const QVariant&, const QString& typed, const QVariant& params, QVariant& result) {
            if (failing) throw std::runtime_error("数据库连接失败");
            lastParams.SetData(params);
            QList<int> hits;
            for (auto it = rows.cbegin(); it != rows.cend(); ++it)
                if (it.value().contains(typed)) hits << it.key();
            TQvParameters bag;
            if (hits.size() == 1 && !typed.isEmpty()) {
                bag.SetParam(QStringLiteral("rid"), hits.first());
                bag.SetParam(QStringLiteral("SearchValue"), typed);
                result = bag.GetData();
                return 1;
            }
            pickerTexts << typed;
            if (pickerAnswer == 1 && pickerRid.isValid()) bag.SetParam(QStringLiteral("rid"), pickerRid);
            result = bag.GetData();
            return pickerAnswer;
        };
        o.Default = [this](const QVariant&, QVariant& rid) {
            if (failing) throw std::runtime_error("数据库连接失败");
            rid = defaultRid;
        };
        o.SearchParams = {{QStringLiteral("comptype"), QStringLiteral("客户")}};
        return o;
    }
};

class LookupFieldTest : public ::testing::Test {
protected:
    void SetUp() override {
        edit.set_EditLabelCaption(QStringLiteral("销售员"));
        field = new qv::LookupField(&edit, table.ops(), [] { return QVariant(); }, true);
        field->Init(QVariant());
    }
    QString after() const { return edit.AftLabel()->Text(); }
    void typeAndEnter(const QString& text) {
        edit.setFocus();
        edit.SetValue(text);
        QTest::keyClick(&edit, Qt::Key_Return);
    }

    qv::ScopedScriptedServices fake;
    TQvLookUpEdit edit;
    FakeTable table;
    qv::LookupField* field = nullptr;
};

TEST_F(LookupFieldTest, DisplayTextFollowsTheKey) {
    EXPECT_FALSE(edit.EditButtons()->GetItem(1)->Visible());
    EXPECT_TRUE(edit.AftLabel()->ShowHint());
    edit.SetKeyValue(5);
    EXPECT_EQ(after(), QStringLiteral("张三"));
    edit.SetKeyValue(QVariant());
    EXPECT_EQ(after(), QStringLiteral("请选择"));
    // A stored 0 (and a stored Null) is nothing chosen.
    for (const QVariant& nothing : {QVariant(0), QVariant(QStringLiteral("0")), qv::Null()}) {
        edit.SetKeyValue(7);
        edit.SetKeyValue(nothing);
        EXPECT_FALSE(edit.GetKeyValue().isValid());
        EXPECT_EQ(after(), QStringLiteral("请选择"));
    }
}

TEST_F(LookupFieldTest, EnterSettlesOneMatchAndKeepsTheTypedText) {
    typeAndEnter(QStringLiteral("张"));
    EXPECT_EQ(edit.GetKeyValue().toInt(), 5);
    EXPECT_EQ(edit.Text(), QStringLiteral("张"));
    EXPECT_EQ(after(), QStringLiteral("张三"));
    EXPECT_TRUE(table.pickerTexts.isEmpty());
    EXPECT_TRUE(field->SearchText.isEmpty());
    // The filter bag: the caption of the picker and the table's own entries.
    EXPECT_EQ(table.lastParams.GetParam(QStringLiteral("Pgmcaption")).toString(), QStringLiteral("请选择销售员"));
    EXPECT_EQ(table.lastParams.GetParam(QStringLiteral("comptype")).toString(), QStringLiteral("客户"));
}

TEST_F(LookupFieldTest, NoneOrSeveralOpenThePicker) {
    edit.SetKeyValue(5);
    // Cancelled: nothing changes.
    for (const QString& typed : {QStringLiteral("李"), QStringLiteral("王")}) {
        typeAndEnter(typed);
        EXPECT_EQ(edit.GetKeyValue().toInt(), 5);
        EXPECT_EQ(after(), QStringLiteral("张三"));
    }
    EXPECT_EQ(table.pickerTexts, QStringList({QStringLiteral("李"), QStringLiteral("王")}));
    // Confirmed: the chosen row, and the field's text is emptied.
    table.pickerAnswer = 1;
    table.pickerRid = 8;
    typeAndEnter(QStringLiteral("李"));
    EXPECT_EQ(edit.GetKeyValue().toInt(), 8);
    EXPECT_EQ(edit.Text(), QString());
    EXPECT_EQ(after(), QStringLiteral("李五"));
    // The button searches with an empty text, whatever was typed before.
    field->EditButtons0_OnClick();
    EXPECT_EQ(table.pickerTexts.last(), QString());
    // Confirmed on an empty list: no key.
    table.pickerRid = QVariant();
    field->EditButtons0_OnClick();
    EXPECT_FALSE(edit.GetKeyValue().isValid());
    EXPECT_EQ(after(), QStringLiteral("请选择"));
}

TEST_F(LookupFieldTest, EnteringWithoutKeyTakesTheDefault) {
    table.defaultRid = QVariant();
    field->OnEnter();
    EXPECT_FALSE(edit.GetKeyValue().isValid());
    table.defaultRid = 7;
    field->OnEnter();
    EXPECT_EQ(edit.GetKeyValue().toInt(), 7);
    table.defaultRid = 5;
    field->OnEnter(); // a key is held: kept
    EXPECT_EQ(edit.GetKeyValue().toInt(), 7);
    // Space clears the key.
    edit.setFocus();
    QTest::keyClick(&edit, Qt::Key_Space);
    EXPECT_FALSE(edit.GetKeyValue().isValid());
}

TEST_F(LookupFieldTest, FixedValueLocksTheField) {
    struct Case {
        QVariant fixed;
        bool raises;
        QVariant key;
    };
    const Case cases[] = {
        {QStringLiteral("7"), false, 7},
        {QStringLiteral("0"), false, QVariant()},
        {QStringLiteral("abc"), true, QVariant()},
    };
    for (const Case& c : cases) {
        TQvLookUpEdit e;
        e.set_EditLabelCaption(QStringLiteral("销售员"));
        auto* f = new qv::LookupField(&e, table.ops(), [] { return QVariant(); }, false);
        if (c.raises) {
            EXPECT_THROW(f->Init(c.fixed), std::exception);
            continue;
        }
        f->Init(c.fixed);
        EXPECT_EQ(e.GetKeyValue().isValid(), c.key.isValid());
        if (c.key.isValid()) EXPECT_EQ(e.GetKeyValue().toInt(), c.key.toInt());
        EXPECT_FALSE(e.isEnabled());
        EXPECT_EQ(e.AftLabel()->Width(), 0);
        EXPECT_EQ(e.Text(), QString());
    }
}

TEST_F(LookupFieldTest, FailingReadsShowTheirTextAndKeepTheField) {
    edit.SetKeyValue(5);
    table.failing = true;
    typeAndEnter(QStringLiteral("张"));
    field->EditButtons0_OnClick();
    edit.SetKeyValue(QVariant());
    field->OnEnter();
    ASSERT_EQ(fake->messages.size(), 3);
    for (const auto& m : fake->messages)
        EXPECT_EQ(m.text, QStringLiteral("数据库连接失败"));
    EXPECT_FALSE(edit.GetKeyValue().isValid());
    edit.SetKeyValue(7); // the display text fails: the label keeps its text
    EXPECT_EQ(after(), QStringLiteral("请选择"));
    EXPECT_EQ(fake->messages.size(), 4);
}

} // namespace
