// Counterparties, salespersons and products on both databases: what each
// table's descriptor gives its stack (keys, search, defaults, import,
// dictionary categories) and the refusals that keep rows that contracts name.
#include "master_fixture.h"

#include "core/ui/services.h"
#include "sysmgmt/refdata/entity/entity_messages.h"

#include <functional>
#include <vector>

using namespace mtest;

class MasterTablesTest : public MasterTest {};
QVTEST_ON_BOTH_DATABASES(MasterTablesTest);

namespace {

// A row each table accepts, named `name`.
QVariant rowNamed(const Stack& s, const QString& name) {
    if (&s == &productStack()) return bag({{"hcode", QString("P-" + name)}, {"hname", name}});
    return bag({{"hname", name}});
}

const std::vector<const Stack*>& stacks() {
    static const std::vector<const Stack*> all{&companyStack(), &personStack(), &productStack()};
    return all;
}

} // namespace

// The template on each table: new keys follow the largest rid, absent columns
// take their empty value (0 or '', never NULL), an update writes only what it
// carries, the display text is the name or "请选择", and up/down swaps orders.
TEST_P(MasterTablesTest, EveryTableRunsTheTemplate) {
    for (const Stack* s : stacks()) {
        SCOPED_TRACE(s->name);
        const QString table = QString::fromLatin1(s->name);
        const int first = add(*s, rowNamed(*s, QStringLiteral("甲")));
        EXPECT_EQ(first, 1);
        exec(QStringLiteral("update %1 set rid=57, orderno=57 where rid=1").arg(table));
        TQvParameters b;
        b.SetData(rowNamed(*s, QStringLiteral("乙")));
        b.SetParam(QStringLiteral("orderno"), 3);
        b.SetParam(QStringLiteral("rid"), 7);
        const int second = add(*s, b.GetData());
        EXPECT_EQ(second, 58);
        EXPECT_EQ(scalar(QStringLiteral("select orderno from %1 where rid=58").arg(table)).toInt(), 58);

        // Every column but the two given is empty, and empty is a value.
        const qv::RecordSetPtr row = query(QStringLiteral("select * from %1 where rid=58").arg(table));
        row->first();
        for (const qv::ColumnDesc& c : s->table().columns) {
            const QVariant v = row->value(c.name);
            EXPECT_FALSE(qv::isEmptyValue(v)) << c.name.toStdString();
            const bool given = c.name == QLatin1String("hname") || c.name == QLatin1String("hcode") ||
                               c.kind == qv::ColumnKind::Key || c.name == QLatin1String("orderno");
            if (given) continue;
            if (c.kind == qv::ColumnKind::Text) {
                EXPECT_EQ(v.toString(), QString()) << c.name.toStdString();
            } else {
                EXPECT_EQ(v.toDouble(), 0.0) << c.name.toStdString();
            }
        }

        // An update carries one column: the others stay.
        Out o;
        ASSERT_EQ(s->update(env(), 58, bag({{"remark", "备注"}}), o.code, o.msg, o.result), 1)
            << o.msg.toStdString();
        EXPECT_EQ(columnOf(o.result, QStringLiteral("hname")), QStringList{QStringLiteral("乙")});
        EXPECT_EQ(columnOf(o.result, QStringLiteral("remark")), QStringList{QStringLiteral("备注")});

        QString text;
        EXPECT_EQ(s->propertyStr(env(), 58, text, o.code, o.msg, o.result), 1);
        EXPECT_EQ(text, QStringLiteral("乙"));
        EXPECT_EQ(s->propertyStr(env(), 99, text, o.code, o.msg, o.result), 1);
        EXPECT_EQ(text, QStringLiteral("请选择"));
        EXPECT_EQ(s->query(env(), 99, o.code, o.msg, o.result), 1);
        EXPECT_EQ(rows(o.result)->recordCount(), 0);

        int n1 = 0, n2 = 0;
        ASSERT_EQ(s->exchange(env(), 57, 58, n1, n2, o.code, o.msg, o.result), 1) << o.msg.toStdString();
        EXPECT_EQ(n1, 58);
        EXPECT_EQ(n2, 57);
        EXPECT_EQ(scalar(QStringLiteral("select orderno from %1 where rid=57").arg(table)).toInt(), 58);
        EXPECT_EQ(o.code, 7);
    }
}

// A delete is refused while a contract (or a product line) names the row, by
// the table's own checks in their order, and leaves every row in place; a
// value in another column of the contract does not count; nothing cascades.
TEST_P(MasterTablesTest, DeleteIsRefusedWhileAContractNamesTheRow) {
    const QString inUse = QStringLiteral("]字段已经使用了您要删除的记录的值,删除[");
    const QString pact = QStringLiteral("[合同设置(ht_pact)]的[");
    const QString line = QStringLiteral("[合同产品明细(ht_pactproduct)]的[");
    struct Case {
        const char* what;
        const Stack* stack;
        QStringList references; // statements naming the row (its rid is 1)
        QString refusal;        // empty: the delete succeeds
    };
    const std::vector<Case> cases = {
        {"buyer of one contract, seller of another",
         &companyStack(),
         {"insert into ht_pact(rid,saler,salecomp,purcomp) values(1,0,0,1)",
          "insert into ht_pact(rid,saler,salecomp,purcomp) values(2,0,1,0)"},
         pact + "salecomp" + inUse + "合同设置(ht_pact)]的相关记录后再删除!"},
        {"seller only",
         &companyStack(),
         {"insert into ht_pact(rid,saler,salecomp,purcomp) values(1,0,0,1)"},
         pact + "purcomp" + inUse + "合同设置(ht_pact)]的相关记录后再删除!"},
        {"counterparty rid held as a salesperson",
         &companyStack(),
         {"insert into ht_pact(rid,saler,salecomp,purcomp) values(1,1,0,0)"},
         QString()},
        {"salesperson of a contract",
         &personStack(),
         {"insert into ht_pact(rid,saler,salecomp,purcomp) values(1,1,0,0)"},
         pact + "saler" + inUse + "合同设置(ht_pact)]的相关记录后再删除!"},
        {"salesperson rid held as a buyer",
         &personStack(),
         {"insert into ht_pact(rid,saler,salecomp,purcomp) values(1,0,1,1)"},
         QString()},
        {"product of a line",
         &productStack(),
         {"insert into ht_pactproduct(rid,orderno,vocno,item) values(1,1,5,1)"},
         line + "item" + inUse + "合同产品明细(ht_pactproduct)]的相关记录后再删除!"},
        {"product rid held as a line's contract",
         &productStack(),
         {"insert into ht_pactproduct(rid,orderno,vocno,item) values(1,1,1,5)"},
         QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString table = QString::fromLatin1(c.stack->name);
        exec(QStringLiteral("delete from ") + table);
        exec(QStringLiteral("delete from ht_pact"));
        exec(QStringLiteral("delete from ht_pactproduct"));
        ASSERT_EQ(add(*c.stack, rowNamed(*c.stack, QStringLiteral("甲"))), 1);
        for (const QString& sql : c.references)
            exec(sql);

        qv::ScopedScriptedServices ui;
        Out o;
        const int r = c.stack->remove(env(), 1, o.code, o.msg, o.result);
        if (c.refusal.isEmpty()) {
            EXPECT_EQ(r, 1) << o.msg.toStdString();
            EXPECT_EQ(count(table), 0);
        } else {
            EXPECT_EQ(r, 0);
            EXPECT_EQ(o.msg, c.refusal);
            EXPECT_EQ(count(table), 1);
        }
        EXPECT_EQ(count(QStringLiteral("ht_pact")) + count(QStringLiteral("ht_pactproduct")),
                  int(c.references.size()));
    }

    // Through the facade the operator sees the refusal once.
    exec(QStringLiteral("delete from ht_pactproduct"));
    exec(QStringLiteral("insert into ht_pact(rid,saler,salecomp,purcomp) values(9,0,1,0)"));
    qv::ScopedScriptedServices ui;
    Out o;
    EXPECT_EQ(Tcio_ht_company().Delete(env(), 1, o.code, o.msg, o.result), 0);
    ASSERT_EQ(ui->messages.size(), 1);
    EXPECT_TRUE(ui->lastText().contains(QStringLiteral("[salecomp]")));
}

// The alternate keys: a counterparty is unique by list position and name (so
// two of one name can be added), a salesperson by name, a product by code,
// name, hspec and htype together.
TEST_P(MasterTablesTest, AlternateKeys) {
    const auto duplicate = [](const QString& caption, const QString& op) {
        return QStringLiteral("在记录[%1]时，[%2]的唯一关键字重复，不可以进行记录的[%1]!").arg(op, caption);
    };
    const QString company = QStringLiteral("单位设置(客户/供应商)(ht_company)");
    const QString person = QStringLiteral("销售员设置(ht_person)");
    const QString product = QStringLiteral("产品设置(ht_product)");
    const QString insert = qv::entitymsg::opInsert;
    const QString update = qv::entitymsg::opUpdate;
    struct Case {
        const char* what;
        const Stack* stack;
        int rid; // 0: insert, else update of that row
        QVariant values;
        QString refusal; // empty: accepted; "*": refused by the database
    };
    // Each table starts with two rows: rid 1 (甲) and rid 2 (乙).
    const std::vector<Case> cases = {
        {"company: a second 甲", &companyStack(), 0, bag({{"hname", "甲"}}), QString()},
        {"company: 甲 at 甲's position", &companyStack(), 0, bag({{"hname", "甲"}, {"orderno", 1}}),
         duplicate(company, insert)},
        {"company: 乙 renamed 甲", &companyStack(), 2, bag({{"hname", "甲"}}), QString()},
        {"company: 乙 to 甲's name and position", &companyStack(), 2, bag({{"hname", "甲"}, {"orderno", 1}}),
         duplicate(company, update)},
        {"person: a second 甲", &personStack(), 0, bag({{"hname", "甲"}}), duplicate(person, insert)},
        {"person: 乙 renamed 甲", &personStack(), 2, bag({{"hname", "甲"}}), duplicate(person, update)},
        {"person: 乙 keeps its name", &personStack(), 2, bag({{"hname", "乙"}, {"dept", "销售部"}}),
         QString()},
        {"product: 甲 of another model", &productStack(), 0,
         bag({{"hcode", "P-甲"}, {"hname", "甲"}, {"htype", "X2"}}), QString()},
        {"product: 甲 again", &productStack(), 0, bag({{"hcode", "P-甲"}, {"hname", "甲"}}),
         duplicate(product, insert)},
        {"product: 乙 made 甲", &productStack(), 2,
         bag({{"hcode", "P-甲"}, {"hname", "甲"}, {"hspec", ""}, {"htype", ""}}), duplicate(product, update)},
        // The object's check binds the unset key columns and passes; the
        // database's unique index still keeps the two products apart.
        {"product: 乙 given 甲's code and name only", &productStack(), 2,
         bag({{"hcode", "P-甲"}, {"hname", "甲"}}), QStringLiteral("*")},
        {"product: 乙 with a new remark", &productStack(), 2, bag({{"remark", "新"}}), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString table = QString::fromLatin1(c.stack->name);
        exec(QStringLiteral("delete from ") + table);
        ASSERT_EQ(add(*c.stack, rowNamed(*c.stack, QStringLiteral("甲"))), 1);
        ASSERT_EQ(add(*c.stack, rowNamed(*c.stack, QStringLiteral("乙"))), 2);
        Out o;
        const int r = c.rid == 0 ? c.stack->insert(env(), c.values, o.code, o.msg, o.result)
                                 : c.stack->update(env(), c.rid, c.values, o.code, o.msg, o.result);
        EXPECT_EQ(r, c.refusal.isEmpty() ? 1 : 0) << o.msg.toStdString();
        if (c.refusal != QLatin1String("*")) {
            EXPECT_EQ(o.msg, c.refusal);
        }
        if (!c.refusal.isEmpty()) {
            EXPECT_EQ(scalar(QStringLiteral("select hname from %1 where rid=2").arg(table)).toString(),
                      QStringLiteral("乙"));
        }
    }
}

// The search: the filter entries that name a filter column and hold a value
// become equalities; the search text matches the coded columns whole and the
// free texts anywhere, ignoring letter case; the rest is never compared.
TEST_P(MasterTablesTest, SearchColumns) {
    add(companyStack(), bag({{"hname", "北京机电"}, {"harea", "华北"}, {"comptype", "客户"}, {"credit", 5}}));
    add(companyStack(), bag({{"hname", "天津港"}, {"harea", "北京"}, {"comptype", "供应商"}}));
    add(companyStack(), bag({{"hname", "上海电气"}, {"harea", "北京市"}, {"addr", "Beijing Road"}}));
    add(personStack(), bag({{"hname", "张三"}, {"dept", "销售部"}, {"mobile", "139"}}));
    add(personStack(), bag({{"hname", "李四"}, {"dept", "销售"}, {"MSN", "li@msn"}}));
    add(productStack(), bag({{"hcode", "A1"}, {"hname", "泵"}, {"uom", "台"}, {"warepos", "台架"}}));
    add(productStack(), bag({{"hcode", "a2"}, {"hname", "阀"}, {"warehouse", "一库"}, {"minqty", 3}}));

    struct Case {
        const Stack* stack;
        QString text;
        QVariant filter;
        QStringList names;
    };
    const std::vector<Case> cases = {
        // 北京: harea exactly, or the name anywhere; "北京市" is neither.
        {&companyStack(),
         QStringLiteral("北京"),
         bag({}),
         {QStringLiteral("北京机电"), QStringLiteral("天津港")}},
        {&companyStack(), QStringLiteral("beijing"), bag({}), {QStringLiteral("上海电气")}},
        {&companyStack(), QString(), bag({{"comptype", "供应商"}}), {QStringLiteral("天津港")}},
        {&companyStack(),
         QString(),
         bag({{"comptype", ""}}),
         {QStringLiteral("北京机电"), QStringLiteral("天津港"), QStringLiteral("上海电气")}},
        {&companyStack(),
         QString(),
         bag({{"credit", 5}, {"orderno", 2}}),
         {QStringLiteral("北京机电"), QStringLiteral("天津港"), QStringLiteral("上海电气")}},
        {&companyStack(), QStringLiteral("北京"), bag({{"comptype", "客户"}}), {QStringLiteral("北京机电")}},
        {&personStack(), QStringLiteral("销售"), bag({}), {QStringLiteral("李四")}},
        {&personStack(), QStringLiteral("MSN"), bag({}), {QStringLiteral("李四")}},
        {&personStack(), QStringLiteral("13"), bag({{"orderno", 2}}), {QStringLiteral("张三")}},
        {&personStack(), QString(), bag({{"dept", "销售部"}}), {QStringLiteral("张三")}},
        {&productStack(), QStringLiteral("a"), bag({}), {QStringLiteral("泵"), QStringLiteral("阀")}},
        {&productStack(), QStringLiteral("台"), bag({}), {QStringLiteral("泵")}},
        {&productStack(), QStringLiteral("台架"), bag({}), {}},
        {&productStack(), QStringLiteral("一"), bag({}), {}},
        {&productStack(), QStringLiteral("一库"), bag({}), {QStringLiteral("阀")}},
        {&productStack(),
         QString(),
         bag({{"minqty", 3}, {"warepos", "台架"}}),
         {QStringLiteral("泵"), QStringLiteral("阀")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stack->name) + " \"" + c.text.toStdString() + "\"");
        Out o;
        ASSERT_EQ(c.stack->search(env(), c.text, c.filter, o.code, o.msg, o.result), 1);
        QStringList names = columnOf(o.result, QStringLiteral("hname"));
        names.sort();
        QStringList want = c.names;
        want.sort();
        EXPECT_EQ(names, want);
    }
}

// The default query lists every row by list position; only the counterparty
// table narrows it to the bag's "orderno".
TEST_P(MasterTablesTest, DefaultRows) {
    for (const Stack* s : stacks()) {
        SCOPED_TRACE(s->name);
        add(*s, rowNamed(*s, QStringLiteral("甲")));
        add(*s, rowNamed(*s, QStringLiteral("乙")));
        exec(QStringLiteral("update %1 set orderno=0 where rid=2").arg(QString::fromLatin1(s->name)));
        Out o;
        ASSERT_EQ(s->getDefault(env(), bag({}), o.code, o.msg, o.result), 1);
        EXPECT_EQ(columnOf(o.result, QStringLiteral("hname")), (QStringList{"乙", "甲"}));
        ASSERT_EQ(s->getDefault(env(), bag({{"orderno", 1}}), o.code, o.msg, o.result), 1);
        const QStringList expected =
            s == &companyStack() ? QStringList{QStringLiteral("甲")} : QStringList{"乙", "甲"};
        EXPECT_EQ(columnOf(o.result, QStringLiteral("hname")), expected);
    }
}

// One imported row is matched on the table's alternate key: a match is written
// over in place, every column the row lacks made empty; no match inserts at the
// end of the list. A counterparty row without a list position never matches.
TEST_P(MasterTablesTest, ImportMatchesOnTheAlternateKey) {
    add(companyStack(), bag({{"hname", "甲"}, {"tel", "010"}, {"credit", 100}}));
    add(personStack(), bag({{"hname", "甲"}, {"mobile", "139"}}));
    add(productStack(), bag({{"hcode", "P1"}, {"hname", "泵"}, {"remark", "旧"}, {"maxqty", 9}}));
    add(productStack(), bag({{"hcode", "P1"}, {"hname", "泵"}, {"htype", "X2"}}));

    struct Case {
        const char* what;
        const Stack* stack;
        QVariant row;
        int rid;     // the row written
        int orderno; // its list position afterwards
        int rows;    // rows of the table afterwards
    };
    // A matched salesperson or product takes list position 0: the import
    // writes every column, and the row carries none.
    const std::vector<Case> cases = {
        {"company at its position", &companyStack(), bag({{"orderno", 1}, {"hname", "甲"}, {"fax", "020"}}),
         1, 1, 1},
        {"company without a position", &companyStack(), bag({{"hname", "甲"}}), 2, 2, 2},
        {"the same row again", &companyStack(), bag({{"hname", "甲"}}), 3, 3, 3},
        {"person by name", &personStack(), bag({{"hname", "甲"}, {"dept", "一部"}}), 1, 0, 1},
        {"new person", &personStack(), bag({{"hname", "乙"}}), 2, 2, 2},
        {"product without hspec or htype", &productStack(),
         bag({{"hcode", "P1"}, {"hname", "泵"}, {"uom", "台"}}), 1, 0, 2},
        {"product of the other model", &productStack(),
         bag({{"hcode", "P1"}, {"hname", "泵"}, {"htype", "X2"}}), 2, 0, 2},
        {"new product", &productStack(), bag({{"hcode", "P2"}, {"hname", "泵"}}), 3, 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Out o;
        ASSERT_EQ(c.stack->loadExcel(env(), c.row, o.code, o.msg, o.result), 1) << o.msg.toStdString();
        EXPECT_EQ(ridOf(o.result), c.rid);
        EXPECT_EQ(count(QString::fromLatin1(c.stack->name)), c.rows);
        const qv::RecordSetPtr r = query(QStringLiteral("select * from %1 where rid=%2")
                                             .arg(QString::fromLatin1(c.stack->name))
                                             .arg(c.rid));
        r->first();
        EXPECT_EQ(r->value(QStringLiteral("orderno")).toInt(), c.orderno);
    }
    // What the matched rows lost: every column the import did not carry.
    EXPECT_EQ(scalar(QStringLiteral("select tel from ht_company where rid=1")).toString(), QString());
    EXPECT_EQ(scalar(QStringLiteral("select fax from ht_company where rid=1")).toString(),
              QStringLiteral("020"));
    EXPECT_EQ(scalar(QStringLiteral("select credit from ht_company where rid=1")).toDouble(), 0.0);
    EXPECT_EQ(scalar(QStringLiteral("select mobile from ht_person where rid=1")).toString(), QString());
    EXPECT_EQ(scalar(QStringLiteral("select remark from ht_product where rid=1")).toString(), QString());
    EXPECT_EQ(scalar(QStringLiteral("select maxqty from ht_product where rid=1")).toDouble(), 0.0);
    EXPECT_EQ(scalar(QStringLiteral("select uom from ht_product where rid=1")).toString(),
              QStringLiteral("台"));
}

// Each write registers the dictionary columns it carries in the table's
// categories, in its own transaction: an empty value registers nothing, and a
// write that fails takes its registrations back.
TEST_P(MasterTablesTest, DictionaryCategories) {
    struct Case {
        const Stack* stack;
        QList<std::pair<QString, QString>> columns; // column, category
    };
    const std::vector<Case> cases = {
        {&companyStack(),
         {{"firstpy", "拼音"},
          {"comptype", "单位类型"},
          {"hkind", "客户分类"},
          {"harea", "地域"},
          {"htrade", "行业"},
          {"setmode", "结算方式"},
          {"setmoney", "结算货币"},
          {"hstate", "单位状态"}}},
        {&personStack(), {{"hsex", "性别"}, {"hkind", "人员类型"}, {"dept", "部门"}, {"duty", "人员职务"}}},
        {&productStack(),
         {{"firstpy", "拼音"}, {"hkind", "物料分类"}, {"uom", "物料计量单位"}, {"warehouse", "仓库"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stack->name);
        exec(QStringLiteral("delete from sm_datadic_desc"));
        const QString value = QString::fromLatin1(c.stack->name) + QStringLiteral("值");
        TQvParameters b;
        b.SetData(rowNamed(*c.stack, QStringLiteral("甲")));
        for (const auto& [column, category] : c.columns)
            b.SetParam(column, column == c.columns.last().first ? QStringLiteral("") : value + column);
        ASSERT_GT(add(*c.stack, b.GetData()), 0);
        for (const auto& [column, category] : c.columns) {
            if (column == c.columns.last().first)
                EXPECT_EQ(scalar(QStringLiteral("select count(*) from sm_datadic_desc where datadictype=:t"),
                                 {{QStringLiteral("t"), category}})
                              .toInt(),
                          0);
            else
                EXPECT_EQ(uses(category, value + column), 0) << column.toStdString();
        }

        // The same row again: a duplicate for a salesperson or product, whose
        // registrations go back; an import counts them once more.
        Out o;
        if (c.stack != &companyStack()) {
            EXPECT_EQ(c.stack->insert(env(), b.GetData(), o.code, o.msg, o.result), 0);
            EXPECT_EQ(uses(c.columns.first().second, value + c.columns.first().first), 0);
        }
        ASSERT_EQ(c.stack->loadExcel(env(), b.GetData(), o.code, o.msg, o.result), 1) << o.msg.toStdString();
        EXPECT_EQ(uses(c.columns.first().second, value + c.columns.first().first), 1);
        ASSERT_EQ(c.stack->update(env(), 1,
                                  bag({{c.columns.first().first, QString(value + c.columns.first().first)}}),
                                  o.code, o.msg, o.result),
                  1);
        EXPECT_EQ(uses(c.columns.first().second, value + c.columns.first().first), 2);
    }
}

// The product lines' reference check: the product's business object finds
// exactly one row or refuses with the product table's locate text.
TEST_P(MasterTablesTest, ProductLocate) {
    add(productStack(), bag({{"hcode", "P1"}, {"hname", "泵"}}));
    Out o;
    const auto locate = [&](int rid) {
        return qv::entity::runWriting(env(), o.msg, o.result, [&](Tdpo_connect& c) {
            Tbfo_ht_product(c.GetConnection()).Locate(env(), rid, o.code, o.msg, o.result);
        });
    };
    ASSERT_EQ(locate(1), 1) << o.msg.toStdString();
    EXPECT_EQ(columnOf(o.result, QStringLiteral("hname")), QStringList{QStringLiteral("泵")});
    EXPECT_EQ(locate(2), 0);
    EXPECT_EQ(o.msg,
              QStringLiteral(
                  "按照主键进行[产品设置(ht_product)]的记录定位时，未定位到记录，可能记录已被别人删除!"));
}
