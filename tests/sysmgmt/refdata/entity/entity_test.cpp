// The entity engine on both databases: integrity messages, the three states of
// a column value, new keys, order exchange, searches, imports, usage and
// reference checks, and the operation and facade frames.
#include "tests/sysmgmt/refdata/refdata_fixture.h"

#include "core/sql/dberror.h"
#include "core/sql/sqlbind.h"
#include "core/ui/services.h"
#include "sysmgmt/refdata/entity/entity_bfo.h"
#include "sysmgmt/refdata/entity/entity_dpo.h"
#include "sysmgmt/refdata/entity/entity_messages.h"
#include "sysmgmt/refdata/entity/entity_ops.h"
#include "sysmgmt/refdata/tables/sm_datadic.h"
#include "sysmgmt/refdata/tables/sm_glossary.h"
#include "sysmgmt/refdata/tables/sm_parameter.h"
#include "sysmgmt/refdata/tables/sm_post.h"
#include "sysmgmt/refdata/tables/sm_seqno.h"
#include "sysmgmt/refdata/tables/sm_sysctrl.h"

#include <functional>
#include <limits>

using namespace rdtest;
using qv::entity::runWriting;

namespace {

// Short aliases for the fixture's two tables. The refusal texts below show that party is
// ht_company and that deal is ht_pactapar, whose vocno column names a party row.
const qv::TableDesc& party() {
    return testPartyTable();
}
const qv::TableDesc& deal() {
    return testDealTable();
}

// comptype is set only when a non-null string is given, so the default leaves the column unset
// rather than empty; the test of unset, Null and empty text shows these lead to different writes.
int insertParty(const QVariant& env, const QString& name, Out& o, const QString& comptype = QString()) {
    TQvParameters b;
    b.SetParam(QStringLiteral("hname"), name);
    if (!comptype.isNull()) b.SetParam(QStringLiteral("comptype"), comptype);
    return qv::entity::Insert(party(), env, b.GetData(), o.code, o.msg, o.result);
}

// Reads rid from the first row of the operation's result, so it only works after an operation that
// returned 1 and handed back its written row.
int ridOf(const Out& o) {
    const qv::RecordSetPtr rs = rows(o.result);
    rs->first();
    return rs->value(QStringLiteral("rid")).toInt();
}

} // namespace

class EntityTest : public RefdataTest {};
QVTEST_ON_BOTH_DATABASES(EntityTest);

// A column's value for binding and for writing is what the statement
// layer's binding of its kind and length makes of the value, refusals
// included, for text passed on as it stands as for every other value.
TEST(ColumnValues, AsTheStatementLayerBindsThem) {
    // This text sits at five and six repeats in the values below, beside the five- and
    // six-character texts, to check how the length limit of name counts it.
    const QString pair = QString::fromUtf8("\xF0\x9F\x98\x80");
    // The columns cover each kind the loop compares: name with a length of 5, memo with length 0
    // and no label, Money, Integer, Float, and an unlabelled Key.
    const QList<qv::ColumnDesc> columns{
        {QStringLiteral("name"), QStringLiteral("名称"), qv::ColumnKind::Text, 5},
        {QStringLiteral("memo"), QString(), qv::ColumnKind::Text, 0},
        {QStringLiteral("amt"), QStringLiteral("金额"), qv::ColumnKind::Money},
        {QStringLiteral("qty"), QStringLiteral("数量"), qv::ColumnKind::Integer},
        {QStringLiteral("rate"), QStringLiteral("比率"), qv::ColumnKind::Float},
        {QStringLiteral("rid"), QString(), qv::ColumnKind::Key},
    };
    // The values mix empty, null and typed-but-null strings, texts at and past five characters,
    // embedded NULs, padded and boundary numeric text, extreme integers and currency, bytes,
    // qv::Null and an invalid QVariant.
    const QList<QVariant> values{
        QStringLiteral("abc"),
        QStringLiteral(""),
        QString(),
        QVariant(QMetaType::fromType<QString>()),
        QStringLiteral("甲乙丙丁戊"),
        QStringLiteral("甲乙丙丁戊己"),
        QString(pair + pair + pair + pair + pair),
        QString(pair + pair + pair + pair + pair + pair),
        QString(QStringLiteral("a") + QChar(0) + QStringLiteral("b")),
        QString(QStringLiteral("abcdef") + QChar(0)),
        QStringLiteral(" 12.5 "),
        QStringLiteral("922337203685477.5807"),
        QStringLiteral("9223372036854775807"),
        5,
        qlonglong(std::numeric_limits<qint64>::min()),
        1.5,
        QVariant::fromValue(qv::Currency::fromRaw(std::numeric_limits<qint64>::max())),
        QByteArray("abc"),
        qv::Null(),
        QVariant(),
    };
    // Turns a thrown DbError into an invalid value plus its message, so a refusal can be compared
    // as text with the reference refusal.
    const auto outcome = [](const std::function<QVariant()>& bind) -> std::pair<QVariant, QString> {
        try {
            return {bind(), QString()};
        } catch (const qv::DbError& e) {
            return {QVariant(), e.message()};
        }
    };
    for (const qv::ColumnDesc& c : columns) {
        for (const QVariant& v : values) {
            SCOPED_TRACE(c.name.toStdString() + " " + v.toString().toStdString());
            // Like bindValue's reference call, memo and rid fall back to their names because they
            // have no label.
            const QString label = c.label.isEmpty() ? c.name : c.label;
            const qv::FieldKind kind = qv::columnFieldKind(c.kind);
            for (const bool writing : {false, true}) {
                // Only writing a Text column passes its length to bindValue; binding, and writing
                // any other kind, passes 0. For name, "甲乙丙丁戊己" is therefore compared against a
                // length of 5 only when writing.
                const int size = writing && c.kind == qv::ColumnKind::Text ? c.size : 0;
                // The expected outcome comes straight from the statement layer's bindValue; the
                // function under test must match it exactly, refusal text included.
                const auto [want, refusal] = outcome([&] {
                    return qv::bindValue(v, {c.name, label, kind, size});
                });
                const auto [got, gotRefusal] = outcome([&] {
                    return writing ? qv::columnValueForWriting(c, v) : qv::columnValueForBinding(c, v);
                });
                EXPECT_EQ(gotRefusal, refusal) << writing;
                EXPECT_EQ(got.metaType(), want.metaType()) << writing;
                EXPECT_EQ(got, want) << writing;
                // Equal QVariants can still differ in whether their text is null, because a null
                // and an empty QString compare equal. This separate check keeps a null string from
                // passing for "".
                EXPECT_EQ(got.toString().isNull(), want.toString().isNull()) << writing;
            }
        }
    }
}

// Every refusal comes back from its operation as 0 with the template's text,
// naming the table by caption and name; ErrCode passes through untouched.
TEST_P(EntityTest, RefusalsCarryTheTemplateTexts) {
    Out o;
    ASSERT_EQ(insertParty(env(), QStringLiteral("华为"), o), 1) << o.msg.toStdString();
    // huawei and zte are the rids of the two parties. huawei becomes in use through the deal row
    // below, which the in-use delete case relies on.
    const int huawei = ridOf(o);
    ASSERT_EQ(insertParty(env(), QStringLiteral("中兴"), o), 1);
    const int zte = ridOf(o);
    Out d;
    ASSERT_EQ(qv::entity::Insert(deal(), env(), bag({{"vocno", huawei}, {"hname", "首付"}}), d.code, d.msg,
                                 d.result),
              1)
        << d.msg.toStdString();

    struct Case {
        const char* what;
        std::function<int(Out&)> run;
        QString expected;
        int code = 7; // ErrCode: untouched, or why the row was not written
    };
    // The label that the templates use for ht_company, its caption followed by its table name in
    // brackets. Several of the expected texts are built from it.
    const QString L = QStringLiteral("[单位设置(客户/供应商)(ht_company)]");
    const QVariant e = env();
    const std::vector<Case> cases = {
        {"duplicate key on insert", [&](Out& x) { return insertParty(e, QStringLiteral("华为"), x); },
         QStringLiteral(
             "在记录[新增]时，[单位设置(客户/供应商)(ht_company)]的唯一关键字重复，不可以进行记录的[新增]!")},
        {"duplicate key on update",
         [&](Out& x) {
             // Renaming zte to huawei's name collides with the unique key, so the update is
             // refused.
             return qv::entity::Update(party(), e, zte, bag({{"hname", "华为"}}), x.code, x.msg, x.result);
         },
         QStringLiteral("在记录[修改]时，") + L +
             QStringLiteral("的唯一关键字重复，不可以进行记录的[修改]!")},
        {"update of a row that has gone",
         [&](Out& x) {
             // No row with rid 99 was inserted, so the update finds nothing and reports
             // ErrRowGone.
             return qv::entity::Update(party(), e, 99, bag({{"remark", "x"}}), x.code, x.msg, x.result);
         },
         QStringLiteral("按照主键进行") + L +
             QStringLiteral("表的记录更新时，未更新到记录，可能记录已被别人删除!"),
         qv::ErrRowGone},
        {"delete of a row that has gone",
         [&](Out& x) { return qv::entity::Delete(party(), e, 99, x.code, x.msg, x.result); },
         QStringLiteral("在按主键进行") + L +
             QStringLiteral("的记录删除前的记录查询时，查询记录不存在，可能被别人删除!"),
         qv::ErrRowGone},
        {"delete of a row in use",
         [&](Out& x) { return qv::entity::Delete(party(), e, huawei, x.code, x.msg, x.result); },
         QStringLiteral(
             "[合同应收应付(ht_pactapar)]的[vocno]字段已经使用了您要删除的记录的值,删除[合同应收应付(ht_"
             "pactapar)]的相关记录后再删除!")},
        {"exchange with a row that has gone",
         [&](Out& x) {
             // Only the failure matters here, so the two order-number out values are never read.
             int a = 0, b = 0;
             return qv::entity::ExchgOrdNo(party(), e, huawei, 99, a, b, x.code, x.msg, x.result);
         },
         QStringLiteral("按照主键进行") + L +
             QStringLiteral("的记录定位时，未定位到记录，可能记录已被别人删除!"),
         qv::ErrRowGone},
        {"insert naming a row that does not exist",
         [&](Out& x) {
             // The missing vocno target is reported with the locate text of ht_company, the table
             // it refers to, and not with a text naming the deal table.
             return qv::entity::Insert(deal(), e, bag({{"vocno", 99}}), x.code, x.msg, x.result);
         },
         QStringLiteral("按照主键进行") + L +
             QStringLiteral("的记录定位时，未定位到记录，可能记录已被别人删除!")},
        {"insert without its key",
         [&](Out& x) {
             // Only the category is given, so the unique key of sm_sysctrl_desc has no value and
             // the insert is refused before any write.
             return sm_sysctrl_desc_insert(e, bag({{"sysctrltype", "打印"}}), x.code, x.msg, x.result);
         },
         QStringLiteral("在记录[新增]时必须对[系统控制说明(sm_sysctrl_desc)]的唯一关键字字段进行赋值!")},
        {"insert without a reference column",
         [&](Out& x) {
             // The persistence object is driven directly. FillEmpty gives the missing vocno an
             // empty value, and the insert refuses it by the column's label, 合同编号.
             return runWriting(e, x.msg, x.result, [](Tdpo_connect& c) {
                 qv::EntityDpo p(deal(), c.GetConnection());
                 p.Set(QStringLiteral("hname"), QStringLiteral("尾款"));
                 p.FillEmpty();
                 p.Insert();
             });
         },
         QStringLiteral("在记录[新增]时[合同应收应付(ht_pactapar)]的[合同编号]字段不能为空，必须进行赋值!")},
    };
    for (const Case& c : cases) {
        Out x;
        // Each case must return 0, give exactly its template text, leave result invalid, and leave
        // code as 7 unless the case states ErrRowGone.
        EXPECT_EQ(c.run(x), 0) << c.what;
        EXPECT_EQ(x.msg, c.expected) << c.what;
        EXPECT_FALSE(x.result.isValid()) << c.what;
        EXPECT_EQ(x.code, c.code) << c.what;
    }
    // A value that is no number names the column by its label.
    Out x;
    // credit takes numbers, so "abc" is refused with a message that starts with the column's label
    // and not its name.
    EXPECT_EQ(qv::entity::Update(party(), e, zte, bag({{"credit", "abc"}}), x.code, x.msg, x.result), 0);
    EXPECT_TRUE(x.msg.startsWith(QStringLiteral("[信用额度]"))) << x.msg.toStdString();

    // None of the refusals wrote anything: there are still two parties and one deal, and zte keeps
    // its name.
    EXPECT_EQ(count(QStringLiteral("ht_company")), 2);
    EXPECT_EQ(count(QStringLiteral("ht_pactapar")), 1);
    EXPECT_EQ(scalar(QStringLiteral("select hname from ht_company where rid=%1").arg(zte)).toString(),
              QStringLiteral("中兴"));
}

// Unset leaves a column out, Null stores NULL, empty text stores '' (0 in a
// numeric column): the three never merge, on either database.
TEST_P(EntityTest, UnsetNullAndEmptyStayApart) {
    Out o;
    ASSERT_EQ(qv::entity::Insert(party(), env(),
                                 bag({{"hname", "甲"}, {"remark", "备注"}, {"credit", "12.5"}}), o.code,
                                 o.msg, o.result),
              1);
    const int rid = ridOf(o);
    // Reads one column of the inserted row straight from the table, so NULL and '' can be told
    // apart.
    const auto state = [&](const QString& column) {
        const qv::RecordSetPtr rs =
            query(QStringLiteral("select %1 from ht_company where rid=%2").arg(column).arg(rid));
        rs->first();
        return rs->value(0);
    };

    // Insert: absent columns take their empty value, never NULL.
    EXPECT_EQ(state(QStringLiteral("hcode")).toString(), QString());
    EXPECT_FALSE(qv::isNull(state(QStringLiteral("hcode"))));
    // 12.5 is stored as a Currency with raw value 125000, that is 12.5 × 10000.
    EXPECT_EQ(state(QStringLiteral("credit")).value<qv::Currency>(), qv::Currency::fromRaw(125000));

    // Update: an absent column stays as it was; empty text stores '' and 0.
    ASSERT_EQ(qv::entity::Update(party(), env(), rid, bag({{"hcode", "H1"}}), o.code, o.msg, o.result), 1);
    EXPECT_EQ(state(QStringLiteral("remark")).toString(), QStringLiteral("备注"));
    ASSERT_EQ(qv::entity::Update(party(), env(), rid, bag({{"remark", ""}, {"credit", ""}}), o.code, o.msg,
                                 o.result),
              1);
    EXPECT_FALSE(qv::isNull(state(QStringLiteral("remark"))));
    EXPECT_EQ(state(QStringLiteral("remark")).toString(), QString());
    // Empty text in the Money column stores a value equal to a default-constructed Currency, not
    // NULL.
    EXPECT_EQ(state(QStringLiteral("credit")).value<qv::Currency>(), qv::Currency());
    EXPECT_EQ(state(QStringLiteral("hcode")).toString(), QStringLiteral("H1"));

    // The persistence object itself: Null binds NULL, empty text binds ''.
    ASSERT_EQ(runWriting(env(), o.msg, o.result,
                         [&](Tdpo_connect& c) {
                             // Set(0, rid) sets the first column by index, which here gives the
                             // update its key. remark is set to Null and hcode to empty text, and
                             // the checks below show that these bind as NULL and ''.
                             qv::EntityDpo p(party(), c.GetConnection());
                             p.Set(0, rid);
                             p.Set(QStringLiteral("remark"), qv::Null());
                             p.Set(QStringLiteral("hcode"), QStringLiteral(""));
                             p.Update();
                         }),
              1)
        << o.msg.toStdString();
    EXPECT_TRUE(qv::isNull(state(QStringLiteral("remark"))));
    EXPECT_FALSE(qv::isNull(state(QStringLiteral("hcode"))));

    // NullToEmpty turns Null and empty text into empty values and leaves unset alone.
    ASSERT_EQ(runWriting(env(), o.msg, o.result,
                         [&](Tdpo_connect& c) {
                             qv::EntityDpo p(party(), c.GetConnection());
                             p.Set(0, rid);
                             p.Set(QStringLiteral("remark"), qv::Null());
                             p.Set(QStringLiteral("credit"), QStringLiteral(""));
                             // After NullToEmpty, the Null remark and the empty credit hold empty
                             // values ('' and 0). hcode was never set and stays unset, so Update
                             // does not touch it.
                             p.NullToEmpty();
                             EXPECT_EQ(p.Get(QStringLiteral("remark")).toString(), QString());
                             EXPECT_FALSE(qv::isNull(p.Get(QStringLiteral("remark"))));
                             EXPECT_EQ(p.Get(QStringLiteral("credit")).toInt(), 0);
                             EXPECT_FALSE(p.isSet(p.desc().columnIndex(QStringLiteral("hcode"))));
                             p.Update();
                         }),
              1);
    // The NULL stored by the previous step is replaced by '', because NullToEmpty turned the Null
    // into empty text.
    EXPECT_FALSE(qv::isNull(state(QStringLiteral("remark"))));
}

// New rows take max(rid)+1 as rid and orderno, whatever the caller gave; the
// dictionary values keep the count they are given.
TEST_P(EntityTest, NewKeysFollowTheLargestRid) {
    Out o;
    // The rid of 40 and orderno of 3 given here are ignored. On the empty table both become 1.
    ASSERT_EQ(sm_post_insert(env(), bag({{"province", "江苏"}, {"rid", 40}, {"orderno", 3}}), o.code, o.msg,
                             o.result),
              1);
    qv::RecordSetPtr r = rows(o.result);
    r->first();
    EXPECT_EQ(r->value(QStringLiteral("rid")).toInt(), 1);
    EXPECT_EQ(r->value(QStringLiteral("orderno")).toInt(), 1);

    // A row inserted directly with rid 7 leaves 2 to 6 unused. The next insert takes max(rid)+1 =
    // 8 for both rid and orderno.
    exec(QStringLiteral("insert into sm_post(rid,orderno,country,province,city,post,code) "
                        "values(7,7,'','浙江','','','')"));
    ASSERT_EQ(sm_post_insert(env(), bag({{"province", "上海"}}), o.code, o.msg, o.result), 1);
    r = rows(o.result);
    r->first();
    EXPECT_EQ(r->value(QStringLiteral("rid")).toInt(), 8);
    EXPECT_EQ(r->value(QStringLiteral("orderno")).toInt(), 8);

    // Outside any transaction the insert hands back its own row too.
    {
        // A connection of its own, outside runWriting and any transaction. The largest rid is now
        // 8, so the row gets 9.
        Tdpo_connect c(connStr());
        ASSERT_FALSE(c.InTransaction());
        qv::EntityDpo p(sm_post_table(), c.GetConnection());
        p.Set(QStringLiteral("province"), QStringLiteral("广东"));
        p.FillEmpty();
        p.Insert();
        // The record set holds the inserted row, and Get reads the orderno that Insert assigned
        // back in the object.
        r = p.GetRecordset();
        ASSERT_EQ(r->recordCount(), 1);
        r->first();
        EXPECT_EQ(r->value(QStringLiteral("rid")).toInt(), 9);
        EXPECT_EQ(r->value(QStringLiteral("province")).toString(), QStringLiteral("广东"));
        EXPECT_EQ(p.Get(QStringLiteral("orderno")).toInt(), 9);
    }

    // A dictionary value keeps the orderno it is given (5), while its rid still comes from the
    // empty table's max(rid)+1 = 1.
    ASSERT_EQ(sm_datadic_desc_insert(env(),
                                     bag({{"datadictype", "部门"}, {"name", "销售部"}, {"orderno", 5}}),
                                     o.code, o.msg, o.result),
              1);
    r = rows(o.result);
    r->first();
    EXPECT_EQ(r->value(QStringLiteral("rid")).toInt(), 1);
    EXPECT_EQ(r->value(QStringLiteral("orderno")).toInt(), 5);
}

// After an exchange and the delete of the highest rid, the lower rid keeps
// the order number the next insert's rid would give: the new row goes after
// it instead of sharing it, on a table whose key is orderno alone.
TEST_P(EntityTest, NewRowNeverSharesAnOrderNumber) {
    Out p;
    ASSERT_EQ(insertParty(env(), QStringLiteral("甲"), p), 1);
    const int owner = ridOf(p);
    Out a, b, x;
    ASSERT_EQ(qv::entity::Insert(deal(), env(), bag({{"vocno", owner}, {"hname", "A"}}), a.code, a.msg, a.result), 1);
    ASSERT_EQ(qv::entity::Insert(deal(), env(), bag({{"vocno", owner}, {"hname", "B"}}), b.code, b.msg, b.result), 1);
    const int ra = ridOf(a), rb = ridOf(b);
    int n1 = 0, n2 = 0;
    // The exchange swaps the order numbers of A and B, so A now holds rb as its orderno.
    ASSERT_EQ(qv::entity::ExchgOrdNo(deal(), env(), ra, rb, n1, n2, x.code, x.msg, x.result), 1) << x.msg.toStdString();
    // Deleting B, the highest rid, leaves A holding orderno rb.
    ASSERT_EQ(qv::entity::Delete(deal(), env(), rb, x.code, x.msg, x.result), 1) << x.msg.toStdString();

    Out c;
    // C takes rid max(rid)+1 = rb, but orderno rb is taken by A, so it goes one past. With A and B
    // at rids 1 and 2, C gets rid 2 and orderno 3.
    ASSERT_EQ(qv::entity::Insert(deal(), env(), bag({{"vocno", owner}, {"hname", "C"}}), c.code, c.msg, c.result), 1);
    const qv::RecordSetPtr r = rows(c.result);
    r->first();
    EXPECT_EQ(r->value(QStringLiteral("rid")).toInt(), rb);
    EXPECT_EQ(r->value(QStringLiteral("orderno")).toInt(), rb + 1);
    // Exactly one row still holds orderno rb, so the new row does not share it.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ht_pactapar where orderno=%1").arg(rb)).toInt(), 1);
}

// Up and down exchange two rows' orderno on every table that offers it,
// including one whose alternate key is orderno alone.
TEST_P(EntityTest, OrderExchangeOnEveryTable) {
    // Each entry pairs a table with its exchange function of the common signature, plus two insert
    // bags. The deal table has no such function, so a lambda wraps the engine's ExchgOrdNo.
    struct Table {
        const qv::TableDesc* t;
        std::function<int(const QVariant&, int, int, int&, int&, int&, QString&, QVariant&)> exchange;
        QVariant first, second;
    };
    Out p;
    ASSERT_EQ(insertParty(env(), QStringLiteral("甲"), p), 1);
    const int owner = ridOf(p);
    // The dictionary rows are given order numbers 3 and 9, which they keep, so the swap is also
    // checked on numbers that are not their rids.
    const std::vector<Table> tables = {
        {&sm_seqno_table(), sm_seqno_exchgordno, bag({{"name", "A"}}), bag({{"name", "B"}})},
        {&sm_parameter_table(), sm_parameter_exchgordno, bag({{"name", "A"}}), bag({{"name", "B"}})},
        {&sm_glossary_desc_table(), sm_glossary_desc_exchgordno, bag({{"glossarytype", "T"}, {"name", "A"}}),
         bag({{"glossarytype", "T"}, {"name", "B"}})},
        {&sm_sysctrl_desc_table(), sm_sysctrl_desc_exchgordno, bag({{"sysctrltype", "T"}, {"name", "A"}}),
         bag({{"sysctrltype", "T"}, {"name", "B"}})},
        {&sm_datadic_desc_table(), sm_datadic_desc_exchgordno,
         bag({{"datadictype", "T"}, {"name", "A"}, {"orderno", 3}}),
         bag({{"datadictype", "T"}, {"name", "B"}, {"orderno", 9}})},
        {&deal(),
         [](const QVariant& e, int a, int b, int& o1, int& o2, int& c, QString& m, QVariant& r) {
             return qv::entity::ExchgOrdNo(deal(), e, a, b, o1, o2, c, m, r);
         },
         bag({{"vocno", owner}, {"hname", "A"}}), bag({{"vocno", owner}, {"hname", "B"}})},
    };
    for (const Table& t : tables) {
        const QString name = t.t->table;
        Out a, b;
        ASSERT_EQ(qv::entity::Insert(*t.t, env(), t.first, a.code, a.msg, a.result), 1)
            << a.msg.toStdString();
        ASSERT_EQ(qv::entity::Insert(*t.t, env(), t.second, b.code, b.msg, b.result), 1)
            << b.msg.toStdString();
        const int ra = ridOf(a), rb = ridOf(b);
        const auto orderOf = [&](int rid) {
            return scalar(QStringLiteral("select orderno from %1 where rid=%2").arg(name).arg(rid)).toInt();
        };
        // The order numbers are read before the exchange, because n1 and n2 must come back
        // swapped: n1 is b's old orderno and n2 is a's.
        const int oa = orderOf(ra), ob = orderOf(rb);

        Out x;
        int n1 = 0, n2 = 0;
        EXPECT_EQ(t.exchange(env(), ra, rb, n1, n2, x.code, x.msg, x.result), 1)
            << name.toStdString() << ": " << x.msg.toStdString();
        EXPECT_EQ(n1, ob) << name.toStdString();
        EXPECT_EQ(n2, oa) << name.toStdString();
        EXPECT_EQ(orderOf(ra), ob) << name.toStdString();
        EXPECT_EQ(orderOf(rb), oa) << name.toStdString();

        // A row that has gone: 0, the locate text, nothing changed.
        EXPECT_EQ(t.exchange(env(), ra, 999, n1, n2, x.code, x.msg, x.result), 0) << name.toStdString();
        // With rid 999 absent, the exchange returns 0 with the locate text, which starts with the
        // table's caption. The check below shows that ra keeps the orderno it got from the first
        // swap.
        EXPECT_TRUE(x.msg.startsWith(QStringLiteral("按照主键进行[") + t.t->caption)) << x.msg.toStdString();
        EXPECT_EQ(orderOf(ra), ob) << name.toStdString();
    }
}

// The search matches like terms anywhere and ignoring letter case, equality
// terms exactly, filters by the set equality columns, and takes a quote in
// the search text as text.
TEST_P(EntityTest, SearchCombinesFiltersAndSearchText) {
    Out o;
    ASSERT_EQ(qv::entity::Insert(party(), env(), bag({{"hname", "Apple 贸易"}, {"comptype", "客户"}}), o.code,
                                 o.msg, o.result),
              1);
    ASSERT_EQ(qv::entity::Insert(party(), env(), bag({{"hname", "O'Neil"}, {"comptype", "供应商"}}), o.code,
                                 o.msg, o.result),
              1);
    ASSERT_EQ(qv::entity::Insert(party(), env(),
                                 bag({{"hname", "东方"}, {"firstpy", "df"}, {"comptype", "供应商"}}), o.code,
                                 o.msg, o.result),
              1);

    struct Case {
        QString text;
        QVariant values;
        QStringList expected;
    };
    // Lowercase "apple" matches "Apple 贸易", "O'Nei" matches with its quote kept as text, and "df"
    // matches firstpy only when whole. "供应商" matches comptype whole. An empty comptype filter
    // restricts nothing.
    const std::vector<Case> cases = {
        {QStringLiteral("apple"), bag({}), {QStringLiteral("Apple 贸易")}},
        {QStringLiteral("O'Nei"), bag({}), {QStringLiteral("O'Neil")}},
        {QStringLiteral("df"), bag({}), {QStringLiteral("东方")}},
        {QStringLiteral("d"), bag({}), {}}, // an equality term matches whole values only
        {QStringLiteral("供应商"), bag({}), {QStringLiteral("O'Neil"), QStringLiteral("东方")}},
        {QString(), bag({{"comptype", "供应商"}}), {QStringLiteral("O'Neil"), QStringLiteral("东方")}},
        {QStringLiteral("n"), bag({{"comptype", "供应商"}}), {QStringLiteral("O'Neil")}},
        {QString(),
         bag({{"comptype", ""}}),
         {QStringLiteral("Apple 贸易"), QStringLiteral("O'Neil"), QStringLiteral("东方")}},
    };
    for (const Case& c : cases) {
        Out x;
        ASSERT_EQ(qv::entity::Search(party(), env(), c.text, c.values, x.code, x.msg, x.result), 1);
        QStringList got;
        const qv::RecordSetPtr rs = rows(x.result);
        for (rs->first(); !rs->eof(); rs->next())
            got << rs->value(QStringLiteral("hname")).toString();
        // Both lists are sorted, so only the set of matches is checked and not the order of the
        // search.
        got.sort();
        QStringList want = c.expected;
        want.sort();
        EXPECT_EQ(got, want) << c.text.toStdString();
    }
}

// The parameter form compares each set column by its own rule and orders by orderno.
TEST_P(EntityTest, ParameterFormSearch) {
    Out o;
    // The third insert, 合同, gets rid 3. Each row's code is "C" followed by its name.
    for (const char* n : {"财务管理", "财务报表", "合同"})
        ASSERT_EQ(qv::entity::Insert(testNodeTable(), env(),
                                     bag({{"name", n}, {"code", QStringLiteral("C%1").arg(n)}}), o.code,
                                     o.msg, o.result),
                  1);
    struct Case {
        QVariant values;
        QStringList expected;
    };
    // name matches anywhere ("报表"), while code matches only from its start: "C财务" finds two rows
    // and "财务" finds none. rid matches exactly.
    const std::vector<Case> cases = {
        {bag({}), {QStringLiteral("财务管理"), QStringLiteral("财务报表"), QStringLiteral("合同")}},
        {bag({{"name", "报表"}}), {QStringLiteral("财务报表")}},
        {bag({{"code", "C财务"}}), {QStringLiteral("财务管理"), QStringLiteral("财务报表")}},
        {bag({{"code", "财务"}}), {}},
        {bag({{"rid", 3}}), {QStringLiteral("合同")}},
    };
    for (const Case& c : cases) {
        Out x;
        ASSERT_EQ(qv::entity::QueryBlurBy(testNodeTable(), env(), c.values, x.code, x.msg, x.result), 1);
        QStringList got;
        const qv::RecordSetPtr rs = rows(x.result);
        for (rs->first(); !rs->eof(); rs->next())
            got << rs->value(QStringLiteral("name")).toString();
        // The lists are compared unsorted, so the rows must come back in orderno order, here the
        // order of insert.
        EXPECT_EQ(got, c.expected);
    }
}

// DeleteMatchBy deletes every row matching the set match columns, and nothing
// when none is set.
TEST_P(EntityTest, DeleteMatchingRows) {
    Out o;
    for (const auto& [pid, name] : {std::pair{0, "甲"}, std::pair{5, "乙"}, std::pair{5, "丙"}})
        ASSERT_EQ(qv::entity::Insert(testNodeTable(), env(), bag({{"pid", pid}, {"name", name}}), o.code,
                                     o.msg, o.result),
                  1);
    // name is set to 甲, but it is not a match column and does not narrow the delete. Only pid
    // decides which rows go.
    const auto deleteWhere = [&](const QVariant& pid) {
        return runWriting(env(), o.msg, o.result, [&](Tdpo_connect& c) {
            qv::EntityDpo p(testNodeTable(), c.GetConnection());
            p.Set(QStringLiteral("name"), QStringLiteral("甲")); // not a match column
            p.Set(QStringLiteral("pid"), pid);
            p.DeleteMatchBy();
        });
    };
    // With pid given as an invalid QVariant, no match column is set, and the call succeeds without
    // deleting any of the three rows.
    ASSERT_EQ(deleteWhere(QVariant()), 1);
    EXPECT_EQ(count(QStringLiteral("sm_subsystem")), 3);
    // pid 5 deletes 乙 and 丙 and leaves 甲, even though name was set to 甲.
    ASSERT_EQ(deleteWhere(5), 1);
    EXPECT_EQ(count(QStringLiteral("sm_subsystem")), 1);
}

// The values a save counts in the dictionary follow the table's dictionary
// columns when they change between saves, given anew or changed in place.
TEST_P(EntityTest, DictionaryColumnsFollowAChangedDescription) {
    // The table is static so the capture-less change lambdas below can reach it. The reassignment
    // on the next line restores it on each run, because the static keeps edits from the run on the
    // other database.
    static qv::TableDesc table = party();
    table = party();
    // Returns the orderno, that is the use count, of one value in one category, or -1 when that
    // value was never registered there.
    const auto uses = [&](const char* category, const char* value) {
        const QVariant v =
            scalar(QStringLiteral("select orderno from sm_datadic_desc where datadictype='%1' and "
                                  "name='%2'")
                       .arg(QString::fromUtf8(category), QString::fromUtf8(value)));
        return v.isValid() ? v.toInt() : -1;
    };
    const QVariant values = bag({{"hname", QStringLiteral("HT1")},
                                 {"firstpy", QStringLiteral("p")},
                                 {"comptype", QStringLiteral("c")}});
    Out o;
    ASSERT_EQ(qv::entity::Insert(table, env(), values, o.code, o.msg, o.result), 1) << o.msg.toStdString();
    const int rid = ridOf(o);
    // Counts after the insert, then after a save of the same values following
    // each change: 拼音 and 单位类型 of p and of c (-1: unknown).
    const struct {
        std::function<void()> change;
        int pinyinP, typeP, pinyinC, typeC;
    } saves[] = {
        {[] {}, 0, -1, -1, 0},
        // The same number of columns, each taking the other's category.
        {[] {
             // With the categories swapped, the update registers c under 拼音 and p under 单位类型 at 0,
             // and the values registered earlier are not counted again.
             table.dictColumns = {{QStringLiteral("comptype"), QStringLiteral("拼音")},
                                  {QStringLiteral("firstpy"), QStringLiteral("单位类型")}};
         },
         0, 0, 0, 0},
        {[] { table.dictColumns[0].column = QStringLiteral("firstpy"); }, 1, 1, 0, 0},
    };
    for (const auto& save : saves) {
        SCOPED_TRACE(save.pinyinP);
        save.change();
        // The first entry checks the state right after the insert, so only the later entries save
        // again.
        if (&save != saves)
            ASSERT_EQ(qv::entity::Update(table, env(), rid, values, o.code, o.msg, o.result), 1)
                << o.msg.toStdString();
        EXPECT_EQ(uses("拼音", "p"), save.pinyinP);
        EXPECT_EQ(uses("单位类型", "p"), save.typeP);
        EXPECT_EQ(uses("拼音", "c"), save.pinyinC);
        EXPECT_EQ(uses("单位类型", "c"), save.typeC);
    }
}

// One imported row: a new key inserts, a known key updates every column
// (absent ones emptied), several matches write nothing.
TEST_P(EntityTest, ImportInsertsOrUpdatesByAlternateKey) {
    Out o;
    const QVariant row = bag(
        {{"country", "中国"}, {"province", "江苏"}, {"city", "南京"}, {"post", "210000"}, {"code", "025"}});
    // This key is new, so the imported row is inserted and takes rid 1.
    ASSERT_EQ(sm_post_loadexcel(env(), row, o.code, o.msg, o.result), 1);
    ASSERT_EQ(sm_post_insert(env(), bag({{"province", "浙江"}}), o.code, o.msg, o.result), 1);
    const int rid = 1;
    EXPECT_EQ(scalar(QStringLiteral("select orderno from sm_post where rid=1")).toInt(), 1);

    // The same key without country matches row 1 and updates it. Every column the row leaves out
    // is emptied, orderno included, which becomes 0, while the row count stays 2.
    ASSERT_EQ(sm_post_loadexcel(
                  env(), bag({{"province", "江苏"}, {"city", "南京"}, {"post", "210000"}, {"code", "025"}}),
                  o.code, o.msg, o.result),
              1)
        << o.msg.toStdString();
    EXPECT_EQ(count(QStringLiteral("sm_post")), 2);
    EXPECT_EQ(scalar(QStringLiteral("select country from sm_post where rid=%1").arg(rid)).toString(),
              QString());
    EXPECT_EQ(scalar(QStringLiteral("select orderno from sm_post where rid=%1").arg(rid)).toInt(), 0);

    // The dictionary categories of an import are its own.
    ASSERT_EQ(insertParty(env(), QStringLiteral("甲"), o), 1);
    // Importing a deal with rectype registers the value under 导入类型. The zero count under 应收应付
    // shows the import did not use that category.
    ASSERT_EQ(qv::entity::LoadExcel(deal(), env(), bag({{"vocno", ridOf(o)}, {"rectype", "应收帐款"}}),
                                    o.code, o.msg, o.result),
              1)
        << o.msg.toStdString();
    EXPECT_EQ(
        scalar(QStringLiteral("select count(*) from sm_datadic_desc where datadictype='导入类型'")).toInt(),
        1);
    EXPECT_EQ(
        scalar(QStringLiteral("select count(*) from sm_datadic_desc where datadictype='应收应付'")).toInt(),
        0);
}

// Reference checks run always on insert and only for carried columns on
// update; usage checks guard the delete until the using row is gone.
TEST_P(EntityTest, ReferenceAndUsageChecks) {
    Out o;
    ASSERT_EQ(insertParty(env(), QStringLiteral("甲"), o), 1);
    const int owner = ridOf(o);
    Out d;
    ASSERT_EQ(qv::entity::Insert(deal(), env(), bag({{"vocno", owner}, {"hname", "首付"}}), d.code, d.msg,
                                 d.result),
              1);
    const int dealRid = ridOf(d);
    // An insert checks the reference even when vocno is not given, so a deal without an owner is
    // refused.
    EXPECT_EQ(qv::entity::Insert(deal(), env(), bag({{"hname", "无主"}}), d.code, d.msg, d.result), 0);
    // An update that does not carry vocno skips the reference check and succeeds. The next update
    // carries a vocno that names no party and is refused.
    EXPECT_EQ(qv::entity::Update(deal(), env(), dealRid, bag({{"hname", "二付"}}), d.code, d.msg, d.result),
              1);
    EXPECT_EQ(qv::entity::Update(deal(), env(), dealRid, bag({{"vocno", 42}}), d.code, d.msg, d.result), 0);

    // The party is still used by the deal, so its delete is refused. Once the deal is deleted, the
    // same delete succeeds.
    EXPECT_EQ(qv::entity::Delete(party(), env(), owner, o.code, o.msg, o.result), 0);
    EXPECT_EQ(count(QStringLiteral("ht_company")), 1);
    ASSERT_EQ(qv::entity::Delete(deal(), env(), dealRid, d.code, d.msg, d.result), 1);
    EXPECT_EQ(qv::entity::Delete(party(), env(), owner, o.code, o.msg, o.result), 1) << o.msg.toStdString();
    EXPECT_EQ(count(QStringLiteral("ht_company")), 0);
}

// Display text, default rows and the by-key query.
TEST_P(EntityTest, ReadingOperations) {
    Out o;
    ASSERT_EQ(insertParty(env(), QStringLiteral("甲"), o), 1);
    ASSERT_EQ(
        qv::entity::Insert(party(), env(), bag({{"hname", "乙"}, {"hcode", "B"}}), o.code, o.msg, o.result),
        1);
    QString text;
    // The display text is the name and hcode joined by a colon. An empty hcode leaves "甲:", and a
    // rid that is absent still returns 1 with the text 请选择.
    ASSERT_EQ(qv::entity::GetPropertyStr(party(), env(), 2, text, o.code, o.msg, o.result), 1);
    EXPECT_EQ(text, QStringLiteral("乙:B"));
    ASSERT_EQ(qv::entity::GetPropertyStr(party(), env(), 1, text, o.code, o.msg, o.result), 1);
    EXPECT_EQ(text, QStringLiteral("甲:"));
    ASSERT_EQ(qv::entity::GetPropertyStr(party(), env(), 9, text, o.code, o.msg, o.result), 1);
    EXPECT_EQ(text, QStringLiteral("请选择"));

    // An empty bag returns both rows, and an orderno of 2 narrows the default rows to one.
    ASSERT_EQ(qv::entity::GetDefault(party(), env(), bag({}), o.code, o.msg, o.result), 1);
    EXPECT_EQ(rows(o.result)->recordCount(), 2);
    ASSERT_EQ(qv::entity::GetDefault(party(), env(), bag({{"orderno", 2}}), o.code, o.msg, o.result), 1);
    EXPECT_EQ(rows(o.result)->recordCount(), 1);

    // A query by an absent key still succeeds, but returns an empty record set.
    ASSERT_EQ(qv::entity::Query(party(), env(), 9, o.code, o.msg, o.result), 1);
    EXPECT_EQ(rows(o.result)->recordCount(), 0);

    // A reading operation lets its failure pass as an exception.
    EXPECT_THROW(sm_sysctrl_locate(env(), 5, o.code, o.msg, o.result), qv::DbError);
}

// A connection that does not open raises out of writing and reading operations alike.
TEST_P(EntityTest, UnreachableDatabaseRaises) {
    const QVariant bad = bag({{"DBconnStr", db().unreachableConnStr()}});
    Out o;
    // Both the writing and the reading operation throw a DbError instead of returning 0, and msg
    // is left empty.
    EXPECT_THROW(sm_post_insert(bad, bag({{"province", "x"}}), o.code, o.msg, o.result), qv::DbError);
    EXPECT_THROW(sm_seqno_querymatchby(bad, bag({}), o.code, o.msg, o.result), qv::DbError);
    EXPECT_TRUE(o.msg.isEmpty());
}

// A facade shows a failing operation's text once in an information box and
// nothing when it succeeds.
TEST_P(EntityTest, FacadeShowsFailureOnce) {
    // The scripted services collect every message box into ui->messages, so the test can count and
    // read them.
    qv::ScopedScriptedServices ui;
    Tcio_sm_post cio(QStringLiteral("server"));
    Out o;
    ASSERT_EQ(cio.Insert(env(), bag({{"province", "江苏"}}), o.code, o.msg, o.result), 1);
    EXPECT_TRUE(ui->messages.isEmpty());
    // The second 江苏 breaks the unique key. The facade returns 0, shows the operation's text in
    // exactly one information box, and leaves result invalid.
    ASSERT_EQ(cio.Insert(env(), bag({{"province", "江苏"}}), o.code, o.msg, o.result), 0);
    ASSERT_EQ(ui->messages.size(), 1);
    EXPECT_EQ(ui->messages.first().text,
              QStringLiteral("在记录[新增]时，[邮政编码(sm_post)]的唯一关键字重复，不可以进行记录的[新增]!"));
    EXPECT_EQ(ui->messages.first().icon, qv::MsgIcon::Information);
    EXPECT_FALSE(o.result.isValid());
}
