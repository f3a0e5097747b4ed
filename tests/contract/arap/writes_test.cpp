// Receivables, payables, receipts and payments on both databases: the contract
// a write names must exist, refused writes leave nothing behind (dictionary
// uses included), and the deletes that would orphan a receipt or a contract's
// rows are refused.
#include "arap_fixture.h"

#include "core/sql/dberror.h"
#include "core/ui/services.h"

#include <functional>
#include <vector>

using namespace artest;

class ArapWriteTest : public ArapTest {};
QVTEST_ON_BOTH_DATABASES(ArapWriteTest);

// Inserts and updates of both tables: the contract is found first (on update
// only when the values name one), a receipt needs its relapar key but insert
// and update do not look it up, and list positions stay unique.
TEST_P(ArapWriteTest, WritesFindTheirContract) {
    using Write = std::function<int(Out&)>;
    const QVariant e = env();
    const auto insertApar = [&](const QVariant& v) -> Write {
        return [=](Out& o) { return ht_pactapar_insert(e, v, o.code, o.msg, o.result); };
    };
    const auto insertFeeinc = [&](const QVariant& v) -> Write {
        return [=](Out& o) { return ht_pactfeeinc_insert(e, v, o.code, o.msg, o.result); };
    };
    const auto updateApar = [&](int rid, const QVariant& v) -> Write {
        return [=](Out& o) { return ht_pactapar_update(e, rid, v, o.code, o.msg, o.result); };
    };
    const auto updateFeeinc = [&](int rid, const QVariant& v) -> Write {
        return [=](Out& o) { return ht_pactfeeinc_update(e, rid, v, o.code, o.msg, o.result); };
    };
    struct Case {
        const char* what;
        Write write;
        QString refusal; // empty: written
    };
    const std::vector<Case> cases = {
        {"receivable",
         insertApar(bag({{"vocno", pact},
                         {"rectype", "应收帐款"},
                         {"inctype", "货款"},
                         {"feetype", ""},
                         {"hname", "首付"},
                         {"armoney", "100.5"}})),
         QString()},
        {"receivable without a contract", insertApar(bag({{"rectype", "坏账"}, {"hname", "x"}})),
         kPactMissing},
        {"receivable of no contract", insertApar(bag({{"vocno", 99}, {"inctype", "坏账"}})), kPactMissing},
        {"receivable at a taken position", insertApar(bag({{"vocno", other}, {"orderno", 1}})),
         duplicateKey(kApar, QStringLiteral("新增"))},
        {"receipt settling a row that is not there",
         insertFeeinc(bag({{"vocno", pact}, {"relapar", 99}, {"rectype", "已收"}, {"inctype", "货款"}})),
         QString()},
        {"receipt without a contract", insertFeeinc(bag({{"relapar", 0}, {"rectype", "坏账"}})),
         kPactMissing},
        {"receipt without relapar", insertFeeinc(bag({{"vocno", pact}, {"rectype", "坏账"}})),
         notNull(kFeeinc, QStringLiteral("新增"), QStringLiteral("关联单号"))},
        {"receivable moved to no contract", updateApar(1, bag({{"vocno", 99}, {"inctype", "坏账"}})),
         kPactMissing},
        {"receivable moved to a free position", updateApar(1, bag({{"orderno", 5}})), QString()},
        {"receipt moved to no contract", updateFeeinc(1, bag({{"vocno", 99}})), kPactMissing},
        {"receipt settling another row", updateFeeinc(1, bag({{"relapar", 98}, {"hname", "尾款"}})),
         QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = count(QStringLiteral("ht_pactapar")) + count(QStringLiteral("ht_pactfeeinc"));
        Out o;
        const int r = c.write(o);
        EXPECT_EQ(o.msg, c.refusal);
        EXPECT_EQ(r, c.refusal.isEmpty() ? 1 : 0);
        if (!c.refusal.isEmpty()) {
            EXPECT_FALSE(o.result.isValid());
            EXPECT_EQ(count(QStringLiteral("ht_pactapar")) + count(QStringLiteral("ht_pactfeeinc")), before);
        }
    }
    const qv::RecordSetPtr apar =
        query(QStringLiteral("select rid, orderno, vocno, armoney, apmoney, feetype from ht_pactapar"));
    ASSERT_EQ(apar->recordCount(), 1);
    apar->first();
    EXPECT_EQ(apar->value(0).toInt(), 1);
    EXPECT_EQ(apar->value(1).toInt(), 5);
    EXPECT_EQ(apar->value(2).toInt(), pact);
    EXPECT_EQ(apar->value(3).toDouble(), 100.5);
    EXPECT_EQ(apar->value(4).toDouble(), 0.0);
    EXPECT_EQ(apar->value(5).toString(), QString());
    EXPECT_EQ(scalar(QStringLiteral("select relapar from ht_pactfeeinc where rid=1")).toInt(), 98);

    // Each table files its types under its own categories, once per write
    // that was kept; refused writes and empty values leave nothing.
    EXPECT_EQ(uses(QStringLiteral("应收应付"), QStringLiteral("应收帐款")), 0);
    EXPECT_EQ(uses(QStringLiteral("应收类型"), QStringLiteral("货款")), 1);
    EXPECT_EQ(uses(QStringLiteral("已收已付"), QStringLiteral("已收")), 0);
    EXPECT_EQ(count(QStringLiteral("sm_datadic_desc where name='坏账'")), 0);
    EXPECT_EQ(count(QStringLiteral("sm_datadic_desc where datadictype='应付类型'")), 0);

    // Moving a position onto another row's is refused, since orderno alone is the key.
    const int second = addApar(pact, QStringLiteral("尾款"));
    Out o;
    EXPECT_EQ(ht_pactapar_update(e, second, bag({{"orderno", 5}}), o.code, o.msg, o.result), 0);
    EXPECT_EQ(o.msg, duplicateKey(kApar, QStringLiteral("修改")));

    // Without vocno in the values the contract is not looked up, so rows of a
    // contract that went without the checks can still be changed.
    exec(QStringLiteral("delete from ht_pact where rid=%1").arg(pact));
    EXPECT_EQ(ht_pactapar_update(e, 1, bag({{"hname", "预付"}}), o.code, o.msg, o.result), 1)
        << o.msg.toStdString();
    EXPECT_EQ(ht_pactfeeinc_update(e, 1, bag({{"hname", "预付"}}), o.code, o.msg, o.result), 1)
        << o.msg.toStdString();
}

// A receivable is kept while a receipt settles it, a contract while any of
// its receivables, payables, receipts or payments exists; a receipt is
// deleted freely. The refusal reaches the operator once through the facade.
TEST_P(ArapWriteTest, DeletesThatWouldOrphanAreRefused) {
    const int settled = addApar(pact, QStringLiteral("首付"));
    const int free = addApar(other, QStringLiteral("尾款"));
    const int receipt = addFeeinc(other, settled);
    const int unsettled = addFeeinc(other, 0);

    struct Step {
        const char* what;
        std::function<int(Out&)> remove;
        QString refusal;
    };
    const QVariant e = env();
    const auto apar = [&](int rid) {
        return [=](Out& o) { return ht_pactapar_delete(e, rid, o.code, o.msg, o.result); };
    };
    const auto feeinc = [&](int rid) {
        return [=](Out& o) { return ht_pactfeeinc_delete(e, rid, o.code, o.msg, o.result); };
    };
    const auto contract = [&](int rid) {
        return [=](Out& o) { return ht_pact_delete(e, rid, o.code, o.msg, o.result); };
    };
    const std::vector<Step> steps = {
        {"settled receivable", apar(settled), inUse(kFeeinc, QStringLiteral("relapar"))},
        {"contract with a receivable", contract(pact), inUse(kApar, QStringLiteral("vocno"))},
        {"unsettled receivable", apar(free), QString()},
        {"receivable that has gone", apar(free),
         QStringLiteral(
             "在按主键进行[合同应收应付(ht_pactapar)]的记录删除前的记录查询时，查询记录不存在，可能被"
             "别人删除!")},
        {"contract with receipts only", contract(other), inUse(kFeeinc, QStringLiteral("vocno"))},
        {"receipt", feeinc(receipt), QString()},
        {"receivable no longer settled", apar(settled), QString()},
        {"receipt settling nothing", feeinc(unsettled), QString()},
        {"contract without rows", contract(other), QString()},
        {"contract whose rows have gone", contract(pact), QString()},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        const int before = count(QStringLiteral("ht_pactapar")) + count(QStringLiteral("ht_pactfeeinc")) +
                           count(QStringLiteral("ht_pact"));
        Out o;
        EXPECT_EQ(s.remove(o), s.refusal.isEmpty() ? 1 : 0);
        EXPECT_EQ(o.msg, s.refusal);
        EXPECT_EQ(count(QStringLiteral("ht_pactapar")) + count(QStringLiteral("ht_pactfeeinc")) +
                      count(QStringLiteral("ht_pact")),
                  before - (s.refusal.isEmpty() ? 1 : 0));
    }

    const int third = addPact(QStringLiteral("HT-3"));
    const int again = addApar(third, QStringLiteral("首付"));
    addFeeinc(third, again);
    qv::ScopedScriptedServices ui;
    Out o;
    EXPECT_EQ(Tcio_ht_pactapar().Delete(env(), again, o.code, o.msg, o.result), 0);
    ASSERT_EQ(ui->messages.size(), 1);
    EXPECT_EQ(ui->lastText(), inUse(kFeeinc, QStringLiteral("relapar")));
    EXPECT_EQ(o.code, 7);
}

// The usage checks as the contract delete calls them on the persistence
// objects: a check without its key set is a fault of the caller, not a "no".
TEST_P(ArapWriteTest, UsageChecksOfThePersistenceObjects) {
    const int apar = addApar(pact, QStringLiteral("首付"));
    addFeeinc(pact, apar);
    Tdpo_connect c(connStr());
    Tdpo_ht_pactapar aparDpo(c.GetConnection());
    Tdpo_ht_pactfeeinc feeincDpo(c.GetConnection());
    const auto mustSet = [](const QString& label, const QString& column) {
        return QStringLiteral("在进行%1的外键约束关联检查时，[%2]字段必须赋值!").arg(label, column);
    };
    struct Case {
        const char* what;
        std::function<void()> check;
        QString refusal; // empty: passes
    };
    const std::vector<Case> cases = {
        {"receivables of no contract set",
         [&] {
             aparDpo.Clear();
             aparDpo.ChkFk_vocno();
         },
         mustSet(kApar, QStringLiteral("vocno"))},
        {"receivables of the contract",
         [&] {
             aparDpo.Clear();
             aparDpo.Set_vocno(pact);
             aparDpo.ChkFk_vocno();
         },
         inUse(kApar, QStringLiteral("vocno"))},
        {"receivables of the other contract",
         [&] {
             aparDpo.Clear();
             aparDpo.Set_vocno(other);
             aparDpo.ChkFk_vocno();
         },
         QString()},
        {"receipts of no receivable set",
         [&] {
             feeincDpo.Clear();
             feeincDpo.ChkFk_relapar();
         },
         mustSet(kFeeinc, QStringLiteral("relapar"))},
        {"receipts of no contract set",
         [&] {
             feeincDpo.Clear();
             feeincDpo.ChkFk_vocno();
         },
         mustSet(kFeeinc, QStringLiteral("vocno"))},
        {"receipts of the receivable",
         [&] {
             feeincDpo.Clear();
             feeincDpo.Set_relapar(apar);
             feeincDpo.ChkFk_relapar();
         },
         inUse(kFeeinc, QStringLiteral("relapar"))},
        {"receipts of another receivable",
         [&] {
             feeincDpo.Clear();
             feeincDpo.Set_relapar(apar + 1);
             feeincDpo.ChkFk_relapar();
         },
         QString()},
        {"receipts of the other contract",
         [&] {
             feeincDpo.Clear();
             feeincDpo.Set_vocno(other);
             feeincDpo.ChkFk_vocno();
         },
         QString()},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        QString msg;
        try {
            k.check();
        } catch (const qv::DbError& e) {
            msg = e.message();
        }
        EXPECT_EQ(msg, k.refusal);
    }
}
