// Receivables and receipts as their lists use them, on both databases: up and
// down exchange two rows' positions although the position is the whole key,
// the reads a fee's lookup and picker make of receivables, and the imports,
// which overwrite by list position and find every row they name.
#include "arap_fixture.h"

#include <functional>
#include <vector>

using namespace artest;

class ArapListTest : public ArapTest {};
QVTEST_ON_BOTH_DATABASES(ArapListTest);

// Up then down restores both rows, each exchange giving back the positions
// held before it; a row that has gone leaves both rows as they were.
TEST_P(ArapListTest, OrderExchange) {
    using Exchange = int (*)(const QVariant&, int, int, int&, int&, int&, QString&, QVariant&);
    struct Table {
        const char* table;
        const char* caption;
        Exchange exchange;
        std::function<int()> add;
    };
    const std::vector<Table> tables = {
        {"ht_pactapar", "合同应收应付", ht_pactapar_exchgordno,
         [&] { return addApar(pact, QStringLiteral("首付")); }},
        {"ht_pactfeeinc", "合同已收已付", ht_pactfeeinc_exchgordno, [&] { return addFeeinc(pact, 0); }},
    };
    for (const Table& t : tables) {
        SCOPED_TRACE(t.table);
        const QString table = QString::fromLatin1(t.table);
        const int a = t.add();
        const int b = t.add();
        const int c = t.add();
        exec(QStringLiteral("update %1 set orderno=5 where rid=%2").arg(table).arg(a));
        exec(QStringLiteral("update %1 set orderno=7 where rid=%2").arg(table).arg(b));
        Out o;
        int n1 = 0, n2 = 0;
        ASSERT_EQ(t.exchange(env(), a, b, n1, n2, o.code, o.msg, o.result), 1) << o.msg.toStdString();
        EXPECT_EQ(std::make_pair(n1, n2), std::make_pair(7, 5));
        EXPECT_EQ(std::make_pair(orderOf(table, a), orderOf(table, b)), std::make_pair(7, 5));
        ASSERT_EQ(t.exchange(env(), a, b, n1, n2, o.code, o.msg, o.result), 1) << o.msg.toStdString();
        EXPECT_EQ(std::make_pair(n1, n2), std::make_pair(5, 7));
        EXPECT_EQ(std::make_pair(orderOf(table, a), orderOf(table, b)), std::make_pair(5, 7));
        EXPECT_FALSE(o.result.isValid());

        EXPECT_EQ(t.exchange(env(), c, 99, n1, n2, o.code, o.msg, o.result), 0);
        EXPECT_EQ(o.msg,
                  QStringLiteral("按照主键进行[%1(%2)]的记录定位时，未定位到记录，可能记录已被别人删除!")
                      .arg(QString::fromUtf8(t.caption), table));
        EXPECT_EQ(orderOf(table, c), c);
        // The exchange left each position held once: a row keeps its own on update.
        EXPECT_EQ(count(table + QStringLiteral(" where orderno=7")), 1);
    }
    Out o;
    EXPECT_EQ(ht_pactapar_update(env(), 1, bag({{"orderno", 5}}), o.code, o.msg, o.result), 1)
        << o.msg.toStdString();
}

// The reads of receivables: display text, search with its filters, default
// list (or the row at one position) and the query of one row.
TEST_P(ArapListTest, ReceivableReads) {
    const int first = addApar(pact, QStringLiteral("首付"), QStringLiteral("F001"));
    const int nameless = addApar(other, QString(), QStringLiteral("F'2"));
    const int third = add(ht_pactapar_insert, bag({{"vocno", other},
                                                   {"rectype", "应付帐款"},
                                                   {"feetype", "运费"},
                                                   {"hname", "运费首付"},
                                                   {"tdate", "2024-03-01"}}));
    Out o;
    QString text;
    const auto display = [&](int rid) {
        EXPECT_EQ(ht_pactapar_getpropertystr(env(), rid, text, o.code, o.msg, o.result), 1);
        return text;
    };
    EXPECT_EQ(display(first), QStringLiteral("首付:F001"));
    EXPECT_EQ(display(nameless), QStringLiteral(":F'2"));
    EXPECT_EQ(display(99), QStringLiteral("请选择"));

    struct Case {
        const char* what;
        QString text;
        QVariant filter;
        QStringList rids;
    };
    const QString none;
    const std::vector<Case> cases = {
        {"everything", none, bag({}), {"1", "2", "3"}},
        {"a name anywhere", QStringLiteral("首付"), bag({}), {"1", "3"}},
        {"of one contract", QStringLiteral("首付"), bag({{"vocno", other}}), {"3"}},
        {"a filter of empty text filters nothing", QStringLiteral("首付"), bag({{"hname", ""}}), {"1", "3"}},
        {"a kind, whole", QStringLiteral("应付帐款"), bag({}), {"3"}},
        {"a kind, not a part of it", QStringLiteral("应付"), bag({}), {}},
        {"a due date, whole", QStringLiteral("2024-03-01"), bag({}), {"3"}},
        {"a quote in the text", QStringLiteral("F'2"), bag({}), {"2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(ht_pactapar_search(env(), c.text, c.filter, o.code, o.msg, o.result), 1);
        QStringList got = columnOf(o.result, QStringLiteral("rid"));
        got.sort();
        EXPECT_EQ(got, c.rids);
    }
    // The picker's search through the facade, with the bag the lookup hands it.
    ASSERT_EQ(
        Tcio_ht_pactapar().Search(env(), QStringLiteral("F001"), QStringLiteral(""), o.code, o.msg, o.result),
        1);
    EXPECT_EQ(columnOf(o.result, QStringLiteral("rid")), QStringList{"1"});

    int was1 = 0, was2 = 0;
    ASSERT_EQ(ht_pactapar_exchgordno(env(), first, third, was1, was2, o.code, o.msg, o.result), 1);
    ASSERT_EQ(ht_pactapar_getdefault(env(), QStringLiteral(""), o.code, o.msg, o.result), 1);
    EXPECT_EQ(columnOf(o.result, QStringLiteral("rid")), (QStringList{"3", "2", "1"}));
    ASSERT_EQ(ht_pactapar_getdefault(env(), bag({{"orderno", 1}}), o.code, o.msg, o.result), 1);
    EXPECT_EQ(columnOf(o.result, QStringLiteral("rid")), QStringList{"3"});

    ASSERT_EQ(ht_pactapar_query(env(), nameless, o.code, o.msg, o.result), 1);
    EXPECT_EQ(columnOf(o.result, QStringLiteral("vocnum")), QStringList{"F'2"});
    ASSERT_EQ(ht_pactapar_query(env(), 99, o.code, o.msg, o.result), 1);
    EXPECT_EQ(rows(o.result)->recordCount(), 0);
}

// One imported receivable per call: its contract must exist; a row without a
// position is added, one at a taken position overwrites that row whole; the
// types go to the import's own categories, and a refused row keeps none.
TEST_P(ArapListTest, ReceivableImport) {
    const int first = add(ht_pactapar_insert,
                          bag({{"vocno", pact}, {"hname", "首付"}, {"armoney", "100"}, {"vocnum", "F001"}}));
    importEach(
        ht_pactapar_loadexcel, QStringLiteral("ht_pactapar"),
        {
            {"a new row", bag({{"vocno", pact}, {"feetype", "运费"}, {"inctype", "货款"}, {"hname", "尾款"}}),
             QString(), 2},
            {"the same again",
             bag({{"vocno", pact}, {"feetype", "运费"}, {"inctype", "货款"}, {"hname", "尾款"}}), QString(),
             3},
            {"no contract", bag({{"vocno", 99}, {"feetype", "杂费"}}), kPactMissing, 3},
            {"without a contract", bag({{"feetype", "杂费"}}), kPactMissing, 3},
            {"over the first row, moved to the other contract",
             bag({{"orderno", first}, {"vocno", other}, {"apmoney", "12.34"}}), QString(), 3},
        });
    const qv::RecordSetPtr row = query(QStringLiteral(
        "select vocno, hname, armoney, apmoney, vocnum, orderno from ht_pactapar where rid=1"));
    row->first();
    EXPECT_EQ(row->value(0).toInt(), other);
    EXPECT_EQ(row->value(1).toString(), QString());
    EXPECT_EQ(row->value(2).toDouble(), 0.0);
    EXPECT_EQ(row->value(3).toDouble(), 12.34);
    EXPECT_EQ(row->value(4).toString(), QString());
    EXPECT_EQ(row->value(5).toInt(), first);
    EXPECT_EQ(uses(QStringLiteral("费用类型"), QStringLiteral("运费")), 1);
    EXPECT_EQ(uses(QStringLiteral("收入类型"), QStringLiteral("货款")), 1);
    EXPECT_EQ(count(QStringLiteral("sm_datadic_desc where datadictype in ('应付类型','应收类型')")), 0);
    EXPECT_EQ(count(QStringLiteral("sm_datadic_desc where name='杂费'")), 0);
}

// One imported receipt per call: its contract must exist, and so must the
// row it settles unless relapar is 0 (settles none, as the window stores it,
// so an exported list imports again); a refused row keeps no dictionary use.
TEST_P(ArapListTest, ReceiptImport) {
    const int apar = addApar(pact, QStringLiteral("首付"));
    importEach(
        ht_pactfeeinc_loadexcel, QStringLiteral("ht_pactfeeinc"),
        {
            {"settling the receivable", bag({{"vocno", pact}, {"relapar", apar}, {"rectype", "已收"}}),
             QString(), 1},
            {"settling none", bag({{"vocno", pact}, {"relapar", 0}, {"inctype", "货款"}}), QString(), 2},
            {"settling none, twice", bag({{"vocno", pact}, {"relapar", "0"}, {"inctype", "货款"}}), QString(),
             3},
            {"settling a row that is not there", bag({{"vocno", pact}, {"relapar", 99}, {"rectype", "坏账"}}),
             kAparMissing, 3},
            {"no contract", bag({{"vocno", 99}, {"relapar", apar}, {"rectype", "坏账"}}), kPactMissing, 3},
            {"without relapar", bag({{"vocno", pact}, {"rectype", "坏账"}}),
             notNull(kFeeinc, QStringLiteral("新增"), QStringLiteral("关联单号")), 3},
            {"over the first row",
             bag({{"orderno", 1}, {"vocno", other}, {"relapar", apar}, {"incmoney", "5"}}), QString(), 3},
        });
    EXPECT_EQ(scalar(QStringLiteral("select vocno from ht_pactfeeinc where rid=1")).toInt(), other);
    EXPECT_EQ(scalar(QStringLiteral("select incmoney from ht_pactfeeinc where rid=1")).toDouble(), 5.0);
    EXPECT_EQ(scalar(QStringLiteral("select rectype from ht_pactfeeinc where rid=1")).toString(), QString());
    EXPECT_EQ(uses(QStringLiteral("已收已付"), QStringLiteral("已收")), 0);
    EXPECT_EQ(uses(QStringLiteral("应收类型"), QStringLiteral("货款")), 1);
    EXPECT_EQ(count(QStringLiteral("sm_datadic_desc where name='坏账'")), 0);
}
