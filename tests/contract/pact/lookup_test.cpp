// The lookup objects of the contract tables on both databases: display texts,
// searches that settle one row at once or ask the selection dialog, and
// defaults that exist only while the referenced table holds a single row.
#include "pact_fixture.h"

#include "contract/pact/ufo_ht_pact.h"
#include "contract/pact/ufo_ht_pactfee.h"
#include "contract/pact/ufo_ht_pactproduct.h"

#include <functional>
#include <vector>

using namespace ptest;

namespace {

// A selection dialog that records what it was opened with and answers as told.
struct ScriptedPicker {
    QString name;
    int answer = 1;
    QVariant chosen;
    int calls = 0;
    QString searchText;
    QVariant params;

    cttest::ScopedSelection registered;

    explicit ScriptedPicker(const QString& entry, int ans = 1, const QVariant& rid = QVariant())
        : name(entry), answer(ans), chosen(rid),
          registered(entry, [this](const QVariant&, const QString& text, const QVariant& p, QVariant& r) {
              ++calls;
              searchText = text;
              params = p;
              if (answer == 1 && chosen.isValid()) r = bag({{QStringLiteral("rid"), chosen}});
              return answer;
          }) {}
};

QString bagValue(const QVariant& data, const char* key) {
    TQvParameters b;
    b.SetData(data);
    return b.GetParam(QString::fromLatin1(key)).toString();
}

} // namespace

class LookupTest : public PactTest {};
QVTEST_ON_BOTH_DATABASES(LookupTest);

// Each reference column shows the referenced row's display text, and "请选择"
// for a key that names no row.
TEST_P(LookupTest, DisplayTexts) {
    const int saler = addPerson(QStringLiteral("张三"));
    const int buyer = addCompany(QStringLiteral("甲方"));
    const int seller = addCompany(QStringLiteral("乙方"), QStringLiteral("供应商"));
    const int product = addProduct(QStringLiteral("泵"));
    const int pact = addPact(QStringLiteral("HT-1"), saler, buyer, seller);

    Tufo_ht_pact pactLookup;
    Tufo_ht_pactproduct lineLookup;
    Tufo_ht_pactfee feeLookup;
    using Get = std::function<void(const QVariant&, QString&)>;
    const QVariant e = env();
    struct Case {
        const char* what;
        Get get;
        QVariant rid;
        QString text;
    };
    const std::vector<Case> cases = {
        {"salesperson", [&](const QVariant& r, QString& t) { pactLookup.GetSalerPropertyStr(r, e, t); },
         saler, QStringLiteral("张三")},
        {"buyer", [&](const QVariant& r, QString& t) { pactLookup.GetSalecompPropertyStr(r, e, t); }, buyer,
         QStringLiteral("甲方")},
        {"seller as text", [&](const QVariant& r, QString& t) { pactLookup.GetPurcompPropertyStr(r, e, t); },
         QString::number(seller), QStringLiteral("乙方")},
        {"related contract",
         [&](const QVariant& r, QString& t) { pactLookup.GetRelvocnoPropertyStr(r, e, t); }, pact,
         QStringLiteral("HT-1")},
        {"no related contract",
         [&](const QVariant& r, QString& t) { pactLookup.GetRelvocnoPropertyStr(r, e, t); }, 0,
         QStringLiteral("请选择")},
        {"line's contract", [&](const QVariant& r, QString& t) { lineLookup.GetVocnoPropertyStr(r, e, t); },
         pact, QStringLiteral("HT-1")},
        {"line's product", [&](const QVariant& r, QString& t) { lineLookup.GetItemPropertyStr(r, e, t); },
         product, QStringLiteral("泵")},
        {"a product that has gone",
         [&](const QVariant& r, QString& t) { lineLookup.GetItemPropertyStr(r, e, t); }, 99,
         QStringLiteral("请选择")},
        {"fee's contract", [&](const QVariant& r, QString& t) { feeLookup.GetVocnoPropertyStr(r, e, t); },
         pact, QStringLiteral("HT-1")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QString text = QStringLiteral("old");
        c.get(c.rid, text);
        EXPECT_EQ(text, c.text);
    }
    EXPECT_EQ(pactLookup.LastResult, 1);
}

// A typed text that finds exactly one row settles without a dialog, handing
// back that row and the text as typed; otherwise the table's selection dialog
// opens with the text and the filter bag, and its answer is the search's.
TEST_P(LookupTest, SearchesSettleOrAsk) {
    addPerson(QStringLiteral("张三"));
    addPerson(QStringLiteral("张四"));
    const int buyer = addCompany(QStringLiteral("华为"));
    addCompany(QStringLiteral("华为供应链"), QStringLiteral("供应商"));
    const int product = addProduct(QStringLiteral("泵"));
    Tufo_ht_pact pactLookup;
    Tufo_ht_pactproduct lineLookup;
    const QVariant e = env();
    const QVariant customers = bag({{"Pgmcaption", "请选择客户"}, {"comptype", "客户"}});

    { // One customer named like 华为: settled.
        ScriptedPicker picker(QStringLiteral("ht_company_sel"));
        QVariant result;
        EXPECT_EQ(pactLookup.SearchSalecomp(e, QStringLiteral("华为"), customers, result), 1);
        EXPECT_EQ(bagValue(result, "rid"), QString::number(buyer));
        EXPECT_EQ(bagValue(result, "SearchValue"), QStringLiteral("华为"));
        EXPECT_EQ(picker.calls, 0);
    }
    { // Two salespersons: the dialog decides, seeing the text and the bag.
        ScriptedPicker picker(QStringLiteral("ht_person_sel"), 1, 2);
        QVariant result;
        const QVariant params = bag({{"Pgmcaption", "请选择销售员"}});
        EXPECT_EQ(pactLookup.SearchSaler(e, QStringLiteral("张"), params, result), 1);
        EXPECT_EQ(picker.calls, 1);
        EXPECT_EQ(picker.searchText, QStringLiteral("张"));
        EXPECT_EQ(bagValue(picker.params, "Pgmcaption"), QStringLiteral("请选择销售员"));
        EXPECT_EQ(bagValue(result, "rid"), QStringLiteral("2"));
        EXPECT_EQ(bagValue(result, "SearchValue"), QString());
    }
    { // Nothing found and the dialog cancelled.
        ScriptedPicker picker(QStringLiteral("ht_product_sel"), 2);
        QVariant result = QStringLiteral("old");
        EXPECT_EQ(lineLookup.SearchItem(e, QStringLiteral("阀"), bag({}), result), 2);
        EXPECT_EQ(picker.calls, 1);
        EXPECT_FALSE(result.isValid());
        EXPECT_EQ(lineLookup.SearchItem(e, QStringLiteral("泵"), bag({}), result), 1);
        EXPECT_EQ(bagValue(result, "rid"), QString::number(product));
    }
    // A dialog no library has registered shows nothing and counts as cancelled
    // (whatever the tests before this one registered).
    const cttest::ScopedSelection none(QStringLiteral("ht_pact_sel"), {});
    QVariant result;
    EXPECT_EQ(pactLookup.SearchRelvocno(e, QString(), bag({}), result), 2);
    EXPECT_FALSE(result.isValid());
}

// A default exists only while the referenced table holds exactly one row.
TEST_P(LookupTest, DefaultsOnlyForASingleRow) {
    Tufo_ht_pact pactLookup;
    Tufo_ht_pactproduct lineLookup;
    const QVariant e = env();
    QVariant rid = 5;
    pactLookup.GetSalerDefault(e, rid);
    EXPECT_FALSE(rid.isValid());
    const int saler = addPerson(QStringLiteral("张三"));
    pactLookup.GetSalerDefault(e, rid);
    EXPECT_EQ(rid.toInt(), saler);
    addPerson(QStringLiteral("李四"));
    pactLookup.GetSalerDefault(e, rid);
    EXPECT_FALSE(rid.isValid());

    const int pact = addPact(QStringLiteral("HT-1"));
    lineLookup.GetVocnoDefault(e, rid);
    EXPECT_EQ(rid.toInt(), pact);
    addCompany(QStringLiteral("甲方"));
    pactLookup.GetSalecompDefault(e, rid);
    EXPECT_TRUE(rid.isValid());
    addCompany(QStringLiteral("乙方"));
    pactLookup.GetPurcompDefault(e, rid);
    EXPECT_FALSE(rid.isValid());
}
