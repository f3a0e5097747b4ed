// A contract's product lines and fees on both databases: the rows they name
// are found before a write, list positions are unique over the whole table and
// exchanged by up and down, and the fee import overwrites by list position.
#include "pact_fixture.h"

#include "core/ui/services.h"

#include <functional>
#include <vector>

using namespace ptest;

class DetailTest : public PactTest {
protected:
    void SetUp() override {
        PactTest::SetUp();
        if (IsSkipped()) return;
        pact = addPact(QStringLiteral("HT-1"));
        other = addPact(QStringLiteral("HT-2"));
        product = addProduct(QStringLiteral("泵"));
        exec(QStringLiteral(
            "insert into ht_pactapar(rid,orderno,vocno,hname,vocnum) values(7,7,1,'首付','F7')"));
    }
    int pact = 0, other = 0, product = 0;
};
QVTEST_ON_BOTH_DATABASES(DetailTest);

namespace {
const QString kPactMissing =
    QStringLiteral("按照主键进行[合同设置(ht_pact)]的记录定位时，未定位到记录，可能记录已被别人删除!");
const QString kProductMissing =
    QStringLiteral("按照主键进行[产品设置(ht_product)]的记录定位时，未定位到记录，可能记录已被别人删除!");
const QString kAparMissing = QStringLiteral(
    "按照主键进行[合同应收应付(ht_pactapar)]的记录定位时，未定位到记录，可能记录已被别人删除!");
} // namespace

// Inserts and updates of lines and fees: the contract (and a line's product)
// must exist, a refused write leaves nothing behind, list positions are unique
// over the table, and a fee needs its relapar key but not a matching row.
TEST_P(DetailTest, WritesFindWhatTheyName) {
    using Write = std::function<int(Out&)>;
    const QVariant e = env();
    const auto insertLine = [&](const QVariant& v) -> Write {
        return [=](Out& o) { return ht_pactproduct_insert(e, v, o.code, o.msg, o.result); };
    };
    const auto insertFee = [&](const QVariant& v) -> Write {
        return [=](Out& o) { return ht_pactfee_insert(e, v, o.code, o.msg, o.result); };
    };
    struct Case {
        const char* what;
        Write write;
        QString refusal; // empty: written
    };
    const std::vector<Case> cases = {
        {"line", insertLine(bag({{"vocno", pact}, {"item", product}, {"qty", "2.5"}})), QString()},
        {"line of no contract", insertLine(bag({{"vocno", 99}, {"item", product}})), kPactMissing},
        {"line of no product", insertLine(bag({{"vocno", pact}, {"item", 99}})), kProductMissing},
        {"line without a product", insertLine(bag({{"vocno", pact}})), kProductMissing},
        {"line of a contract that is no number", insertLine(bag({{"vocno", "abc"}, {"item", product}})),
         kPactMissing},
        {"line at a taken position", insertLine(bag({{"vocno", other}, {"item", product}, {"orderno", 1}})),
         QStringLiteral(
             "在记录[新增]时，[合同产品明细(ht_pactproduct)]的唯一关键字重复，不可以进行记录的[新增]!")},
        {"fee", insertFee(bag({{"vocno", pact}, {"relapar", 99}, {"feetype", "运费"}})), QString()},
        {"fee of no contract", insertFee(bag({{"vocno", 99}, {"relapar", 0}, {"feetype", "杂费"}})),
         kPactMissing},
        {"fee without relapar", insertFee(bag({{"vocno", pact}, {"feetype", "杂费"}})),
         QStringLiteral("在记录[新增]时[合同费用(ht_pactfee)]的[关联单号]字段不能为空，必须进行赋值!")},
        {"update of a line's price",
         [&](Out& o) {
             return ht_pactproduct_update(e, 1, bag({{"price", "9.5"}}), o.code, o.msg, o.result);
         },
         QString()},
        {"update of a line to no product",
         [&](Out& o) {
             return ht_pactproduct_update(e, 1, bag({{"item", 99}}), o.code, o.msg, o.result);
         },
         kProductMissing},
        {"update of a fee to no contract",
         [&](Out& o) {
             return ht_pactfee_update(e, 1, bag({{"vocno", 99}, {"feetype", "杂费"}}), o.code, o.msg,
                                      o.result);
         },
         kPactMissing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = count(QStringLiteral("ht_pactproduct")) + count(QStringLiteral("ht_pactfee"));
        Out o;
        const int r = c.write(o);
        EXPECT_EQ(o.msg, c.refusal);
        EXPECT_EQ(r, c.refusal.isEmpty() ? 1 : 0);
        if (!c.refusal.isEmpty()) {
            EXPECT_FALSE(o.result.isValid());
            EXPECT_EQ(count(QStringLiteral("ht_pactproduct")) + count(QStringLiteral("ht_pactfee")), before);
        }
    }
    EXPECT_EQ(scalar(QStringLiteral("select qty from ht_pactproduct where rid=1")).toDouble(), 2.5);
    EXPECT_EQ(scalar(QStringLiteral("select item from ht_pactproduct where rid=1")).toInt(), product);
    EXPECT_EQ(scalar(QStringLiteral("select relapar from ht_pactfee where rid=1")).toInt(), 99);
    EXPECT_EQ(scalar(QStringLiteral("select vocno from ht_pactfee where rid=1")).toInt(), pact);
    // The fee type counts once: the refused writes took their registrations back.
    EXPECT_EQ(uses(QStringLiteral("费用类型"), QStringLiteral("运费")), 0);
    EXPECT_EQ(uses(QStringLiteral("费用类型"), QStringLiteral("杂费")), -1);

    // Rows of a contract that went without the checks (an older database)
    // can still be changed and deleted, as long as the contract is not named.
    exec(QStringLiteral("delete from ht_pact where rid=%1").arg(pact));
    Out o;
    EXPECT_EQ(ht_pactfee_update(env(), 1, bag({{"hname", "运费"}}), o.code, o.msg, o.result), 1)
        << o.msg.toStdString();
    EXPECT_EQ(ht_pactproduct_update(env(), 1, bag({{"vocno", pact}}), o.code, o.msg, o.result), 0);
    EXPECT_EQ(o.msg, kPactMissing);
    EXPECT_EQ(ht_pactfee_delete(env(), 1, o.code, o.msg, o.result), 1) << o.msg.toStdString();
    EXPECT_EQ(ht_pactproduct_delete(env(), 1, o.code, o.msg, o.result), 1) << o.msg.toStdString();
}

// Up and down exchange two rows' positions although the position is the whole
// key; a row that has gone changes nothing.
TEST_P(DetailTest, OrderExchange) {
    using Exchange = int (*)(const QVariant&, int, int, int&, int&, int&, QString&, QVariant&);
    struct Table {
        const char* table;
        const char* caption;
        Exchange exchange;
        QVariant row;
    };
    const std::vector<Table> tables = {
        {"ht_pactproduct", "合同产品明细", ht_pactproduct_exchgordno,
         bag({{"vocno", pact}, {"item", product}})},
        {"ht_pactfee", "合同费用", ht_pactfee_exchgordno, bag({{"vocno", pact}, {"relapar", 0}})},
    };
    for (const Table& t : tables) {
        SCOPED_TRACE(t.table);
        const QString table = QString::fromLatin1(t.table);
        const auto insert = t.exchange == ht_pactproduct_exchgordno ? InsertOp(ht_pactproduct_insert)
                                                                    : InsertOp(ht_pactfee_insert);
        const int a = add(insert, t.row);
        const int b = add(insert, t.row);
        exec(QStringLiteral("update %1 set orderno=3 where rid=%2").arg(table).arg(a));
        exec(QStringLiteral("update %1 set orderno=7 where rid=%2").arg(table).arg(b));
        Out o;
        int n1 = 0, n2 = 0;
        ASSERT_EQ(t.exchange(env(), a, b, n1, n2, o.code, o.msg, o.result), 1) << o.msg.toStdString();
        EXPECT_EQ(n1, 7);
        EXPECT_EQ(n2, 3);
        EXPECT_EQ(scalar(QStringLiteral("select orderno from %1 where rid=%2").arg(table).arg(a)).toInt(), 7);
        EXPECT_EQ(scalar(QStringLiteral("select orderno from %1 where rid=%2").arg(table).arg(b)).toInt(), 3);

        EXPECT_EQ(t.exchange(env(), a, 99, n1, n2, o.code, o.msg, o.result), 0);
        EXPECT_EQ(o.msg,
                  QStringLiteral("按照主键进行[%1(%2)]的记录定位时，未定位到记录，可能记录已被别人删除!")
                      .arg(QString::fromUtf8(t.caption), table));
        EXPECT_EQ(scalar(QStringLiteral("select orderno from %1 where rid=%2").arg(table).arg(a)).toInt(), 7);
    }
}

// One imported fee row: its contract must exist, and its receivable or payable
// unless relapar is 0, the value of a fee that has none (so an exported list
// imports again); it overwrites the fee at its list position, of whatever
// contract, and a row without a position is always added.
TEST_P(DetailTest, FeeImport) {
    const int fee = add(ht_pactfee_insert, bag({{"vocno", pact}, {"relapar", 7}, {"hname", "运费"}}));
    ASSERT_EQ(fee, 1);
    struct Case {
        const char* what;
        QVariant row;
        QString refusal; // empty: imported
        int fees;        // fees afterwards
    };
    const std::vector<Case> cases = {
        {"no related row", bag({{"vocno", pact}, {"relapar", 0}, {"hname", "杂费"}}), QString(), 2},
        {"no related row, as empty text", bag({{"vocno", pact}, {"relapar", ""}, {"hname", "杂费"}}),
         QString(), 3},
        {"the receivable", bag({{"vocno", pact}, {"relapar", 7}, {"feetype", "运费"}}), QString(), 4},
        {"a receivable that is not there", bag({{"vocno", pact}, {"relapar", 99}, {"feetype", "杂费"}}),
         kAparMissing, 4},
        {"no contract", bag({{"vocno", 99}, {"relapar", 0}}), kPactMissing, 4},
        {"without relapar", bag({{"vocno", pact}}),
         QStringLiteral("在记录[新增]时[合同费用(ht_pactfee)]的[关联单号]字段不能为空，必须进行赋值!"), 4},
        {"relapar that is no number", bag({{"vocno", pact}, {"relapar", "x"}}), QStringLiteral("[关联单号]"),
         4},
        {"over the first fee, moved to the other contract",
         bag({{"orderno", 1}, {"vocno", other}, {"relapar", 0}, {"feemoney", "12.34"}}), QString(), 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Out o;
        const int r = ht_pactfee_loadexcel(env(), c.row, o.code, o.msg, o.result);
        if (c.refusal.startsWith(QLatin1Char('[')) && !c.refusal.contains(QLatin1Char('(')))
            EXPECT_TRUE(o.msg.startsWith(c.refusal)) << o.msg.toStdString();
        else
            EXPECT_EQ(o.msg, c.refusal);
        EXPECT_EQ(r, c.refusal.isEmpty() ? 1 : 0);
        EXPECT_EQ(count(QStringLiteral("ht_pactfee")), c.fees);
    }
    const qv::RecordSetPtr first =
        query(QStringLiteral("select vocno, relapar, hname, feemoney from ht_pactfee where rid=1"));
    first->first();
    EXPECT_EQ(first->value(0).toInt(), other);
    EXPECT_EQ(first->value(1).toInt(), 0);
    EXPECT_EQ(first->value(2).toString(), QString()); // the sheet had no name
    EXPECT_EQ(first->value(3).toDouble(), 12.34);
    EXPECT_EQ(uses(QStringLiteral("费用类型"), QStringLiteral("运费")), 0);
    EXPECT_EQ(uses(QStringLiteral("费用类型"), QStringLiteral("杂费")), -1);

    // Through the facade the operator sees a refusal once.
    qv::ScopedScriptedServices ui;
    Out o;
    EXPECT_EQ(Tcio_ht_pactfee().LoadExcel(env(), bag({{"vocno", 99}}), o.code, o.msg, o.result), 0);
    ASSERT_EQ(ui->messages.size(), 1);
    EXPECT_EQ(ui->lastText(), kPactMissing);
}
