// Contracts on both databases: the insert's required references, keys and
// dictionary categories, the refusals that keep a contract while rows belong
// to it (fees included), and those that keep its salesperson, counterparties
// and products.
#include "pact_fixture.h"

#include "core/sql/dberror.h"
#include "core/ui/services.h"

#include <functional>
#include <vector>

using namespace ptest;

class PactTableTest : public PactTest {};
QVTEST_ON_BOTH_DATABASES(PactTableTest);

namespace {
const QString kPact = QStringLiteral("[合同设置(ht_pact)]");

QString inUse(const QString& caption, const QString& column) {
    return QStringLiteral("[%1]的[%2]字段已经使用了您要删除的记录的值,删除[%1]的相关记录后再删除!")
        .arg(caption, column);
}
} // namespace

// The insert needs the four reference keys (an empty one as "0") but looks
// none of them up; the contract number is unique per contract type.
TEST_P(PactTableTest, InsertRules) {
    const int saler = addPerson(QStringLiteral("张三"));
    const int buyer = addCompany(QStringLiteral("甲方"));
    ASSERT_GT(addPact(QStringLiteral("HT-1"), saler, buyer), 0);

    const auto without = [&](const QStringList& keys) {
        TQvParameters b;
        b.SetData(contract(QStringLiteral("HT-2"), saler, buyer));
        for (const QString& k : keys)
            b.SetParam(k, QVariant());
        return b.GetData();
    };
    const auto notNull = [](const QString& label) -> QString {
        return QStringLiteral("在记录[新增]时") + kPact + QStringLiteral("的[") + label +
               QStringLiteral("]字段不能为空，必须进行赋值!");
    };
    struct Case {
        const char* what;
        QVariant values;
        QString refusal;
    };
    const std::vector<Case> cases = {
        {"no reference keys", without({"relvocno", "saler", "salecomp", "purcomp"}), notNull("关联编号")},
        {"no salesperson", without({"saler"}), notNull("销售员")},
        {"no seller", without({"purcomp"}), notNull("卖家")},
        {"the same number and type", contract(QStringLiteral("HT-1")),
         QStringLiteral("在记录[新增]时，") + kPact +
             QStringLiteral("的唯一关键字重复，不可以进行记录的[新增]!")},
        {"references to nothing", contract(QStringLiteral("HT-3"), 98, 99, 97), QString()},
        {"the same number of another type",
         [] {
             TQvParameters b;
             b.SetParam(QStringLiteral("vocno"), QStringLiteral("HT-1"));
             b.SetParam(QStringLiteral("voctype"), QStringLiteral("采购合同"));
             for (const char* k : {"relvocno", "saler", "salecomp", "purcomp"})
                 b.SetParam(QString::fromLatin1(k), QStringLiteral("0"));
             return b.GetData();
         }(),
         QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Out o;
        const int before = count(QStringLiteral("ht_pact"));
        const int r = ht_pact_insert(env(), c.values, o.code, o.msg, o.result);
        EXPECT_EQ(o.msg, c.refusal);
        EXPECT_EQ(r, c.refusal.isEmpty() ? 1 : 0);
        EXPECT_EQ(count(QStringLiteral("ht_pact")), before + (c.refusal.isEmpty() ? 1 : 0));
    }
    const qv::RecordSetPtr stored = query(QStringLiteral("select saler, salecomp, purcomp, orderno, tmoney "
                                                         "from ht_pact where vocno='HT-3'"));
    stored->first();
    EXPECT_EQ(stored->value(0).toInt(), 98);
    EXPECT_EQ(stored->value(1).toInt(), 99);
    EXPECT_EQ(stored->value(2).toInt(), 97);
    EXPECT_EQ(stored->value(3).toInt(), 2);
    EXPECT_EQ(stored->value(4).toDouble(), 0.0);
    EXPECT_EQ(uses(QStringLiteral("合同类型"), QStringLiteral("销售合同")), 1); // HT-1 and HT-3
    EXPECT_EQ(uses(QStringLiteral("合同类型"), QStringLiteral("采购合同")), 0);
}

// The contract delete asks receivables and payables, receipts and payments,
// product lines and fees, in this order; the first that names the contract
// refuses and nothing is deleted anywhere. A contract with fees alone stays
// too, so its fees are never left to a later contract of the same rid.
TEST_P(PactTableTest, DeleteIsRefusedWhileRowsBelongToTheContract) {
    const int product = addProduct(QStringLiteral("泵"));
    const int pact = addPact(QStringLiteral("HT-1"));
    ASSERT_EQ(pact, 1);
    exec(QStringLiteral("insert into ht_pactapar(rid,orderno,vocno) values(1,1,1)"));
    exec(QStringLiteral("insert into ht_pactfeeinc(rid,orderno,vocno) values(1,1,1)"));
    add(ht_pactproduct_insert, bag({{"vocno", pact}, {"item", product}}));
    add(ht_pactfee_insert, bag({{"vocno", pact}, {"relapar", 0}, {"hname", "运费"}}));

    struct Step {
        QString refusal;  // what the delete says now
        QString clearing; // what is then removed
    };
    const std::vector<Step> steps = {
        {inUse("合同应收应付(ht_pactapar)", "vocno"), "delete from ht_pactapar"},
        {inUse("合同已收已付(ht_pactfeeinc)", "vocno"), "delete from ht_pactfeeinc"},
        {inUse("合同产品明细(ht_pactproduct)", "vocno"), "delete from ht_pactproduct"},
        {inUse("合同费用(ht_pactfee)", "vocno"), "delete from ht_pactfee"},
        {QString(), QString()},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.refusal.toStdString());
        Out o;
        const int r = ht_pact_delete(env(), pact, o.code, o.msg, o.result);
        EXPECT_EQ(o.msg, s.refusal);
        EXPECT_EQ(r, s.refusal.isEmpty() ? 1 : 0);
        EXPECT_EQ(count(QStringLiteral("ht_pact")), s.refusal.isEmpty() ? 0 : 1);
        if (!s.clearing.isEmpty()) exec(s.clearing);
    }

    // The freed rid goes to the next contract, which starts with no fees.
    EXPECT_EQ(addPact(QStringLiteral("HT-2")), 1);
    EXPECT_EQ(count(QStringLiteral("ht_pactfee where vocno=1")), 0);
}

// The master rows a contract names stay while it names them, whatever the
// contract's state; the buyer role is reported before the seller role.
TEST_P(PactTableTest, MasterRowsStayWhileContractsNameThem) {
    const int saler = addPerson(QStringLiteral("张三"));
    const int both = addCompany(QStringLiteral("甲方"));
    const int product = addProduct(QStringLiteral("泵"));
    const int sale = addPact(QStringLiteral("HT-1"), saler, both, 0);
    const int purchase = addPact(QStringLiteral("HT-2"), 0, 0, both);
    Out o;
    ASSERT_EQ(ht_pact_update(env(), sale, bag({{"vocstate", "关闭"}}), o.code, o.msg, o.result), 1);
    add(ht_pactproduct_insert, bag({{"vocno", purchase}, {"item", product}}));

    using DeleteOp = int (*)(const QVariant&, int, int&, QString&, QVariant&);
    struct Case {
        const char* what;
        DeleteOp remove;
        int rid;
        QString refusal;
    };
    const std::vector<Case> cases = {
        {"buyer and seller", ht_company_delete, both, inUse("合同设置(ht_pact)", "salecomp")},
        {"salesperson of a closed contract", ht_person_delete, saler, inUse("合同设置(ht_pact)", "saler")},
        {"product of a line", ht_product_delete, product, inUse("合同产品明细(ht_pactproduct)", "item")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.remove(env(), c.rid, o.code, o.msg, o.result), 0);
        EXPECT_EQ(o.msg, c.refusal);
    }
    ASSERT_EQ(ht_pact_update(env(), sale, bag({{"salecomp", 0}}), o.code, o.msg, o.result), 1);
    EXPECT_EQ(ht_company_delete(env(), both, o.code, o.msg, o.result), 0);
    EXPECT_EQ(o.msg, inUse("合同设置(ht_pact)", "purcomp"));
    EXPECT_EQ(count(QStringLiteral("ht_company")) + count(QStringLiteral("ht_person")) +
                  count(QStringLiteral("ht_product")) + count(QStringLiteral("ht_pact")),
              5);
}

// An update writes what it carries and registers it; the display text is the
// contract number; the default lists every contract whatever the bag; the
// search filters by the set columns and matches numbers anywhere and dates whole.
TEST_P(PactTableTest, UpdateDisplaySearchAndDefault) {
    const int buyer = addCompany(QStringLiteral("甲方"));
    const int a = addPact(QStringLiteral("HT-2024-01"), 0, buyer);
    const int b = addPact(QStringLiteral("HT-2024-02"));
    Out o;
    ASSERT_EQ(ht_pact_update(env(), a, bag({{"vocstate", "执行中"}, {"vocdate", "2024-03-01"}}), o.code,
                             o.msg, o.result),
              1)
        << o.msg.toStdString();
    EXPECT_EQ(uses(QStringLiteral("合同状态"), QStringLiteral("执行中")), 0);
    EXPECT_EQ(columnOf(o.result, QStringLiteral("vocno")), QStringList{QStringLiteral("HT-2024-01")});
    EXPECT_EQ(columnOf(o.result, QStringLiteral("salecomp")), QStringList{QString::number(buyer)});

    QString text;
    ASSERT_EQ(ht_pact_getpropertystr(env(), b, text, o.code, o.msg, o.result), 1);
    EXPECT_EQ(text, QStringLiteral("HT-2024-02"));
    ASSERT_EQ(ht_pact_getpropertystr(env(), 0, text, o.code, o.msg, o.result), 1);
    EXPECT_EQ(text, QStringLiteral("请选择"));
    // What the detail rows' writes call to prove their contract: rid 0 is no contract.
    const auto locate = [&](int rid) {
        return qv::entity::runReading(env(), o.msg, o.result, [&](Tdpo_connect& c) {
            Tbfo_ht_pact(c.GetConnection()).Locate(env(), rid, o.code, o.msg, o.result);
        });
    };
    EXPECT_EQ(locate(b), 1);
    EXPECT_EQ(columnOf(o.result, QStringLiteral("vocno")), QStringList{QStringLiteral("HT-2024-02")});
    try {
        locate(0);
        ADD_FAILURE() << "rid 0 located";
    } catch (const qv::DbError& e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral(
                      "按照主键进行[合同设置(ht_pact)]的记录定位时，未定位到记录，可能记录已被别人删除!"));
    }
    ASSERT_EQ(ht_pact_getdefault(env(), bag({{"rid", a}, {"orderno", a}}), o.code, o.msg, o.result), 1);
    EXPECT_EQ(columnOf(o.result, QStringLiteral("vocno")),
              (QStringList{QStringLiteral("HT-2024-01"), QStringLiteral("HT-2024-02")}));

    struct Case {
        QString text;
        QVariant filter;
        QStringList vocnos;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("ht-2024"), bag({}), {"HT-2024-01", "HT-2024-02"}},
        {QStringLiteral("2024-03-01"), bag({}), {"HT-2024-01"}},
        {QStringLiteral("2024-03"), bag({}), {}},
        {QStringLiteral("执行中"), bag({}), {"HT-2024-01"}},
        {QString(), bag({{"salecomp", buyer}}), {"HT-2024-01"}},
        {QString(), bag({{"tmoney", 5}, {"remark", "x"}}), {"HT-2024-01", "HT-2024-02"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        ASSERT_EQ(ht_pact_search(env(), c.text, c.filter, o.code, o.msg, o.result), 1);
        QStringList got = columnOf(o.result, QStringLiteral("vocno"));
        got.sort();
        EXPECT_EQ(got, c.vocnos);
    }
}
