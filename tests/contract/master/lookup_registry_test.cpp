// The lookup registry: lookups of tables in libraries above, reached by name.
#include "contract/master/ufo_lookup.h"

#include <gtest/gtest.h>

namespace {

const QString kTable = QStringLiteral("ht_pactapar");

TEST(LookupRegistry, NothingRegisteredShowsTheHintCancelsAndHasNoDefault) {
    // An empty entry takes away anything registered under this name, so the answers below are
    // those of an unregistered table.
    qv::RegisterLookup(kTable, {});
    QString text = QStringLiteral("old");
    qv::LookupPropertyStr(kTable, 5, QVariant(), text);
    EXPECT_EQ(text, QStringLiteral("请选择"));
    // Starting from 7 shows that a cancelled search clears the caller's result rather than leaving
    // it as it was.
    QVariant result = 7;
    EXPECT_EQ(qv::LookupSearch(kTable, QVariant(), QStringLiteral("x"), QVariant(), result), 2);
    EXPECT_FALSE(result.isValid());
    // Likewise, starting from 3 shows that the missing default clears the id.
    QVariant rid = 3;
    qv::LookupDefault(kTable, QVariant(), rid);
    EXPECT_FALSE(rid.isValid());
}

TEST(LookupRegistry, RegisteredOpsAreReachedByNameEvenFromOpsTakenBefore) {
    // A field built before the receivables library registered still finds it.
    const qv::LookupOps early = qv::RegisteredLookupOps(kTable);
    QString seenSearch;
    qv::LookupOps ops;
    ops.PropertyStr = [](const QVariant& Rid, const QVariant&, QString& Text) {
        Text = QStringLiteral("甲公司:R%1").arg(Rid.toInt());
    };
    // The search captures seenSearch by reference, so the test can check that the text given to
    // early reaches the registered function unchanged.
    ops.Search = [&](const QVariant&, const QString& SearchText, const QVariant&, QVariant& Result) {
        seenSearch = SearchText;
        Result = 42;
        return 1;
    };
    ops.Default = [](const QVariant&, QVariant& Rid) { Rid = 9; };
    qv::RegisterLookup(kTable, ops);

    QString text;
    early.PropertyStr(12, QVariant(), text);
    EXPECT_EQ(text, QStringLiteral("甲公司:R12"));
    QVariant result;
    EXPECT_EQ(early.Search(QVariant(), QStringLiteral("R1"), QVariant(), result), 1);
    EXPECT_EQ(seenSearch, QStringLiteral("R1"));
    EXPECT_EQ(result.toInt(), 42);
    QVariant rid;
    early.Default(QVariant(), rid);
    EXPECT_EQ(rid.toInt(), 9);

    // Another table stays unregistered; forgetting the name hands back what
    // was registered and restores the hint.
    qv::LookupPropertyStr(QStringLiteral("ht_other"), 1, QVariant(), text);
    EXPECT_EQ(text, QStringLiteral("请选择"));
    // Registering returns the entry it replaces, which still works after being taken away.
    const qv::LookupOps previous = qv::RegisterLookup(kTable, {});
    ASSERT_TRUE(previous.PropertyStr);
    previous.PropertyStr(3, QVariant(), text);
    EXPECT_EQ(text, QStringLiteral("甲公司:R3"));
    // Once the name is forgotten, early answers as if nothing had ever been registered: the hint,
    // and 2 from search.
    early.PropertyStr(12, QVariant(), text);
    EXPECT_EQ(text, QStringLiteral("请选择"));
    EXPECT_EQ(early.Search(QVariant(), QString(), QVariant(), result), 2);
}

} // namespace
