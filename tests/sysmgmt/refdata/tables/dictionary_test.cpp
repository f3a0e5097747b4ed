// The data dictionary on both databases: registration inside the caller's
// transaction, pick lists and defaults, categories created on first use.
#include "tests/sysmgmt/refdata/refdata_fixture.h"

#include "core/ui/services.h"
#include "sysmgmt/refdata/entity/entity_ops.h"
#include "sysmgmt/refdata/tables/sm_datadic.h"
#include "sysmgmt/refdata/tables/ufo_datadic.h"

using namespace rdtest;

class DictionaryTest : public RefdataTest {
protected:
    // The count of a value, -1 when the category does not hold it.
    int uses(const QString& category, const QString& value) {
        const QVariant v =
            scalar(QStringLiteral("select orderno from sm_datadic_desc where datadictype=:t and name=:n"),
                   {{QStringLiteral("t"), category}, {QStringLiteral("n"), value}});
        return v.isValid() ? v.toInt() : -1;
    }
    // The names of a category's pick list, in the order it offers them.
    QStringList pickList(const QString& category) {
        QVariant items;
        EXPECT_TRUE(GetDictionaryItems(env(), category, items));
        QStringList names;
        if (const qv::RecordSetPtr rs = rows(items))
            for (rs->first(); !rs->eof(); rs->next())
                names << rs->value(QStringLiteral("name")).toString();
        return names;
    }
    int insertParty(const QVariant& values) {
        Out o;
        return qv::entity::Insert(testPartyTable(), env(), values, o.code, o.msg, o.result);
    }
};
QVTEST_ON_BOTH_DATABASES(DictionaryTest);

// A write registers each dictionary column it carries in the same
// transaction: new values start at 0, known ones count up, and a write that
// fails leaves every count as it was.
TEST_P(DictionaryTest, RegistrationFollowsTheWrite) {
    const QString type = QStringLiteral("单位类型");
    ASSERT_EQ(insertParty(bag({{"hname", "甲"}, {"comptype", "客户"}})), 1);
    EXPECT_EQ(uses(type, QStringLiteral("客户")), 0);
    EXPECT_EQ(uses(QStringLiteral("拼音"), QString()), -1); // absent: nothing registered
    ASSERT_EQ(insertParty(bag({{"hname", "乙"}, {"comptype", "客户"}, {"firstpy", ""}})), 1);
    EXPECT_EQ(uses(type, QStringLiteral("客户")), 1);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from sm_datadic_desc where datadictype='拼音'")).toInt(),
              0);

    // The duplicate name fails after the registrations ran: all taken back.
    EXPECT_EQ(insertParty(bag({{"hname", "甲"}, {"comptype", "客户"}, {"firstpy", "j"}})), 0);
    EXPECT_EQ(uses(type, QStringLiteral("客户")), 1);
    EXPECT_EQ(uses(QStringLiteral("拼音"), QStringLiteral("j")), -1);

    // Values are taken as they stand: a trailing blank makes another value.
    ASSERT_EQ(insertParty(bag({{"hname", "丙"}, {"comptype", "客户 "}})), 1);
    EXPECT_EQ(uses(type, QStringLiteral("客户 ")), 0);
    EXPECT_EQ(uses(type, QStringLiteral("客户")), 1);

    // An update registers too.
    Out o;
    ASSERT_EQ(
        qv::entity::Update(testPartyTable(), env(), 1, bag({{"comptype", "客户"}}), o.code, o.msg, o.result),
        1);
    EXPECT_EQ(uses(type, QStringLiteral("客户")), 2);

    // A count at the largest integer fails the whole write.
    exec(QStringLiteral("update sm_datadic_desc set orderno=2147483647 where name='客户'"));
    EXPECT_EQ(insertParty(bag({{"hname", "丁"}, {"comptype", "客户"}})), 0);
    EXPECT_EQ(count(QStringLiteral("ht_company")), 3);
}

// One write may use a value more than once (two columns of one category):
// each use counts, a new value is stored once, a count without a value counts
// from 0, and a use past the largest integer fails the whole write.
TEST_P(DictionaryTest, EveryUseInOneWriteCounts) {
    const QString kind = QStringLiteral("类"), other = QStringLiteral("别");
    const QList<qv::DictColumn> columns = {{QStringLiteral("a"), kind},
                                           {QStringLiteral("b"), kind},
                                           {QStringLiteral("c"), kind},
                                           {QStringLiteral("d"), other}};
    const QVariant values = bag({{"a", "x"}, {"b", "x"}, {"c", "y"}, {"d", "x"}});
    const auto registerAll = [&] {
        Out o;
        const QVariant e = env();
        return qv::entity::runWriting(e, o.msg, o.result, [&](Tdpo_connect& c) {
            qv::entity::registerDictionary(c.GetConnection(), columns, e, values, o.code);
        });
    };
    const struct {
        const char* before; // run first
        int ok;
        int x, y, otherX;
    } cases[] = {
        {"", 1, 1, 0, 0}, // new: stored at 0, the second use counts 1
        {"", 1, 3, 1, 1},
        {"update sm_datadic_desc set orderno=null where name='y'", 1, 5, 1, 2},
        {"update sm_datadic_desc set orderno=2147483645 where datadictype='类' and name='x'", 1, 2147483647, 2, 3},
        {"update sm_datadic_desc set orderno=2147483646 where datadictype='类' and name='x'", 0, 2147483646, 2, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        if (*c.before) exec(QString::fromUtf8(c.before));
        EXPECT_EQ(registerAll(), c.ok);
        EXPECT_EQ(uses(kind, QStringLiteral("x")), c.x);
        EXPECT_EQ(uses(kind, QStringLiteral("y")), c.y);
        EXPECT_EQ(uses(other, QStringLiteral("x")), c.otherX);
    }
    EXPECT_EQ(count(QStringLiteral("sm_datadic_desc")), 3);
}

// A save carrying values of two categories counts both, whatever each
// value's state: known, new, counted from nothing, at the edge of the
// integer range; one past it fails the save and leaves every count and the
// row as they were.
TEST_P(DictionaryTest, ASaveCountsEachOfItsValuesWhateverTheOthersState) {
    const QString type = QStringLiteral("单位类型"), py = QStringLiteral("拼音");
    ASSERT_EQ(insertParty(bag({{"hname", "甲"}, {"comptype", "客户"}, {"firstpy", "j"}})), 1);
    const struct {
        const char* before; // run first
        const char* firstpy;
        int ok;
        int customer, pinyin; // the counts afterwards
    } cases[] = {
        {"", "j", 1, 1, 1},                                                           // both known
        {"", "jia", 1, 2, 0},                                                         // one new
        {"update sm_datadic_desc set orderno=null where name='jia'", "jia", 1, 3, 1}, // counted from nothing
        {"update sm_datadic_desc set orderno=2147483646 where name='jia'", "jia", 1, 4, 2147483647},
        {"", "jia", 0, 4, 2147483647}, // past the range: nothing counted, nothing written
        {"update sm_datadic_desc set orderno=5 where name='jia'", "jia", 1, 5, 6},
    };
    int saved = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before + std::string(" ") + c.firstpy);
        if (*c.before) exec(QString::fromUtf8(c.before));
        const QString remark = QString::number(++saved);
        Out o;
        EXPECT_EQ(
            qv::entity::Update(
                testPartyTable(), env(), 1,
                bag({{"hname", "甲"}, {"comptype", "客户"}, {"firstpy", c.firstpy}, {"remark", remark}}),
                o.code, o.msg, o.result),
            c.ok);
        EXPECT_EQ(uses(type, QStringLiteral("客户")), c.customer);
        EXPECT_EQ(uses(py, QString::fromUtf8(c.firstpy)), c.pinyin);
        EXPECT_EQ(scalar(QStringLiteral("select remark from ht_company where rid=1")).toString() == remark,
                  c.ok == 1);
    }
    EXPECT_EQ(uses(py, QStringLiteral("j")), 1);
}

// Pick lists come most used first, the default is the most used value, and
// the category text is trimmed for both.
TEST_P(DictionaryTest, PickListAndDefault) {
    qv::ScopedScriptedServices ui;
    const QVariant e = env();
    QVariant value = QStringLiteral("old");
    GetDictionaryDefault(e, QStringLiteral("部门"), value);
    EXPECT_FALSE(value.isValid());

    Out o;
    const struct {
        const char* name;
        int count;
    } values[] = {{"财务部", 1}, {"销售部", 7}, {"采购部", 3}};
    for (const auto& v : values)
        ASSERT_EQ(
            sm_datadic_desc_insert(e, bag({{"datadictype", "部门"}, {"name", v.name}, {"orderno", v.count}}),
                                   o.code, o.msg, o.result),
            1);

    EXPECT_EQ(pickList(QStringLiteral(" 部门\t")),
              (QStringList{QStringLiteral("销售部"), QStringLiteral("采购部"), QStringLiteral("财务部")}));

    GetDictionaryDefault(e, QStringLiteral("部门 "), value);
    EXPECT_EQ(value.toString(), QStringLiteral("销售部"));
    EXPECT_TRUE(ui->messages.isEmpty());
}

// Values used equally often come in the order they were added, the same on
// both databases (the sort alone leaves them in whatever order each finds).
TEST_P(DictionaryTest, ValuesUsedEquallyOftenKeepTheOrderTheyWereAddedIn) {
    qv::ScopedScriptedServices ui;
    const QVariant e = env();
    Out o;
    const QStringList added{QStringLiteral("供应商"), QStringLiteral("客户"), QStringLiteral("代理"),
                            QStringLiteral("其他")};
    for (const QString& name : added)
        ASSERT_EQ(sm_datadic_desc_insert(e, bag({{"datadictype", "单位类型"}, {"name", name}, {"orderno", 0}}),
                                         o.code, o.msg, o.result),
                  1);
    ASSERT_EQ(sm_datadic_desc_insert(e, bag({{"datadictype", "单位类型"}, {"name", "合作方"}, {"orderno", 2}}),
                                     o.code, o.msg, o.result),
              1);

    EXPECT_EQ(pickList(QStringLiteral("单位类型")), QStringList{QStringLiteral("合作方")} + added);
}

// A category asked about for the first time is created accepting new values,
// once, and its "是" counts in "逻辑标志"; another canNew text refuses them.
TEST_P(DictionaryTest, CanNewCreatesMissingCategory) {
    qv::ScopedScriptedServices ui;
    const QVariant e = env();
    EXPECT_TRUE(DictionaryCanNew(e, QStringLiteral("人员类型")));
    EXPECT_TRUE(DictionaryCanNew(e, QStringLiteral("人员类型")));
    EXPECT_TRUE(DictionaryCanNew(e, QStringLiteral("单位状态")));
    EXPECT_EQ(count(QStringLiteral("sm_datadic")), 2);
    EXPECT_EQ(uses(QStringLiteral("逻辑标志"), QStringLiteral("是")), 1);

    Out o;
    ASSERT_EQ(sm_datadic_insert(e, bag({{"name", "性别"}, {"canNew", "否"}}), o.code, o.msg, o.result), 1);
    EXPECT_FALSE(DictionaryCanNew(e, QStringLiteral("性别")));
    EXPECT_TRUE(ui->messages.isEmpty());
}

// Maintaining values by hand: an update without a count keeps it, an import
// without one resets it, a rename onto another value is refused.
TEST_P(DictionaryTest, MaintainingValues) {
    Out o;
    const QVariant e = env();
    ASSERT_EQ(sm_datadic_desc_insert(e, bag({{"datadictype", "币种"}, {"name", "人民币"}, {"orderno", 4}}),
                                     o.code, o.msg, o.result),
              1);
    ASSERT_EQ(
        sm_datadic_desc_insert(e, bag({{"datadictype", "币种"}, {"name", "美元"}}), o.code, o.msg, o.result),
        1);
    EXPECT_EQ(uses(QStringLiteral("币种"), QStringLiteral("美元")), 0);

    ASSERT_EQ(sm_datadic_desc_update(e, 1, bag({{"name", "RMB"}}), o.code, o.msg, o.result), 1);
    EXPECT_EQ(uses(QStringLiteral("币种"), QStringLiteral("RMB")), 4);
    EXPECT_EQ(sm_datadic_desc_update(e, 1, bag({{"datadictype", "币种"}, {"name", "美元"}}), o.code, o.msg,
                                     o.result),
              0);
    EXPECT_EQ(
        o.msg,
        QStringLiteral(
            "在记录[修改]时，[数据字典说明(sm_datadic_desc)]的唯一关键字重复，不可以进行记录的[修改]!"));

    ASSERT_EQ(sm_datadic_desc_loadexcel(e, bag({{"datadictype", "币种"}, {"name", "RMB"}}), o.code, o.msg,
                                        o.result),
              1);
    EXPECT_EQ(uses(QStringLiteral("币种"), QStringLiteral("RMB")), 0);
    ASSERT_EQ(sm_datadic_desc_delete(e, 2, o.code, o.msg, o.result), 1);
    EXPECT_EQ(uses(QStringLiteral("币种"), QStringLiteral("美元")), -1);
}
