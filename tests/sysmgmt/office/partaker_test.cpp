// The contact book: every contact belongs to an operator that exists, one
// operator holds one contact of a name and birthday, dictionary-backed
// columns are registered, and the import overwrites the contact it matches.
#include "office_fixture.h"

#include "core/ui/services.h"
#include "sysmgmt/office/sm_partaker.h"

using namespace oftest;

namespace {

const QString kOperatorGone =
    QStringLiteral("按照主键进行[人员(sm_opr)]的记录定位时，未定位到记录，可能记录已被别人删除!");

} // namespace

class PartakerTest : public OfficeTest {
protected:
    QVariant contact(const QString& name, const QString& birthday, const QVariant& creator) {
        TQvParameters b;
        b.SetParam(QStringLiteral("name"), name);
        b.SetParam(QStringLiteral("birthday"), birthday);
        b.SetParam(QStringLiteral("creator"), creator);
        return b.GetData();
    }
    int add(const QVariant& values) {
        Out o;
        EXPECT_EQ(sm_partaker_insert(env(), values, o.code, o.msg, o.result), 1) << o.msg.toStdString();
        return o.result.isValid() ? ridOf(o.result) : 0;
    }
    qv::ScopedScriptedServices ui;
};
QVTEST_ON_BOTH_DATABASES(PartakerTest);

// The owner must be an operator: a missing or unknown one refuses the insert
// and the import, and takes the dictionary registrations back with it.
TEST_P(PartakerTest, ContactNeedsAnOperatorThatExists) {
    Tcio_sm_partaker facade;
    Out o;
    const QVariant cases[] = {
        bag({{QStringLiteral("name"), QStringLiteral("王五")},
             {QStringLiteral("symbol"), QStringLiteral("先生")}}),
        bag({{QStringLiteral("name"), QStringLiteral("王五")},
             {QStringLiteral("symbol"), QStringLiteral("先生")},
             {QStringLiteral("creator"), 99}}),
    };
    for (const QVariant& values : cases) {
        EXPECT_EQ(facade.Insert(env(), values, o.code, o.msg, o.result), 0);
        EXPECT_EQ(o.msg, kOperatorGone);
        EXPECT_EQ(ui->lastText(), kOperatorGone);
        EXPECT_EQ(facade.LoadExcel(env(), values, o.code, o.msg, o.result), 0);
        EXPECT_EQ(o.msg, kOperatorGone);
    }
    EXPECT_EQ(count(QStringLiteral("sm_partaker")), 0);
    EXPECT_EQ(count(QStringLiteral("sm_datadic_desc")), 0);
}

// Two operators may each keep the same person; one operator only once.
TEST_P(PartakerTest, OneContactOfANameAndBirthdayPerOperator) {
    add(contact(QStringLiteral("王五"), QStringLiteral("1970-01-01"), zhang));
    add(contact(QStringLiteral("王五"), QStringLiteral("1970-01-01"), li));
    add(contact(QStringLiteral("王五"), QStringLiteral("1980-01-01"), zhang));
    Out o;
    EXPECT_EQ(sm_partaker_insert(env(), contact(QStringLiteral("王五"), QStringLiteral("1970-01-01"), zhang),
                                 o.code, o.msg, o.result),
              0);
    EXPECT_EQ(o.msg, QStringLiteral(
                         "在记录[新增]时，[通讯录(sm_partaker)]的唯一关键字重复，不可以进行记录的[新增]!"));
    EXPECT_EQ(count(QStringLiteral("sm_partaker")), 3);

    // An update into another contact's key is refused the same way.
    EXPECT_EQ(sm_partaker_update(env(), 3,
                                 contact(QStringLiteral("王五"), QStringLiteral("1970-01-01"), zhang), o.code,
                                 o.msg, o.result),
              0);
    EXPECT_EQ(o.msg, QStringLiteral(
                         "在记录[修改]时，[通讯录(sm_partaker)]的唯一关键字重复，不可以进行记录的[修改]!"));
    EXPECT_EQ(scalar(QStringLiteral("select birthday from sm_partaker where rid=3")).toString(),
              QStringLiteral("1980-01-01"));
}

// Insert fills the empties and registers the four dictionary columns; an
// update without owner keeps the owner and writes values as they come; an
// update naming an unknown owner writes nothing.
TEST_P(PartakerTest, InsertAndUpdate) {
    TQvParameters b;
    b.SetData(contact(QStringLiteral("王五"), QStringLiteral("1970-01-01"), zhang));
    b.SetParam(QStringLiteral("symbol"), QStringLiteral("先生"));
    b.SetParam(QStringLiteral("relatype"), QStringLiteral("客户"));
    b.SetParam(QStringLiteral("relagrade"), QStringLiteral("密切"));
    b.SetParam(QStringLiteral("duty"), QStringLiteral("经理"));
    b.SetParam(QStringLiteral("tel"), QStringLiteral("123"));
    Out o;
    ASSERT_EQ(sm_partaker_insert(env(), b.GetData(), o.code, o.msg, o.result), 1) << o.msg.toStdString();
    const qv::RecordSetPtr rs = rows(o.result);
    rs->first();
    EXPECT_EQ(rs->value(QStringLiteral("creator")).toInt(), zhang);
    for (const char* c :
         {"code", "mobile", "email", "company", "precinct", "kidney", "fancy", "homeaddr", "business"})
        EXPECT_EQ(rs->value(QLatin1String(c)), QVariant(QString())) << c;
    for (const auto& [category, value] : {std::pair("称谓", "先生"), std::pair("关系类型", "客户"),
                                          std::pair("关系程度", "密切"), std::pair("职务", "经理")})
        EXPECT_EQ(uses(QString::fromUtf8(category), QString::fromUtf8(value)), 0) << category;

    ASSERT_EQ(sm_partaker_update(env(), 1,
                                 bag({{QStringLiteral("tel"), QStringLiteral("")},
                                      {QStringLiteral("duty"), QStringLiteral("经理")}}),
                                 o.code, o.msg, o.result),
              1)
        << o.msg.toStdString();
    EXPECT_EQ(columnOf(o.result, QStringLiteral("tel")), QStringList{QString()});
    EXPECT_EQ(columnOf(o.result, QStringLiteral("creator")), QStringList{QString::number(zhang)});
    EXPECT_EQ(uses(QStringLiteral("职务"), QStringLiteral("经理")), 1);

    EXPECT_EQ(sm_partaker_update(
                  env(), 1,
                  bag({{QStringLiteral("creator"), 99}, {QStringLiteral("duty"), QStringLiteral("经理")}}),
                  o.code, o.msg, o.result),
              0);
    EXPECT_EQ(o.msg, kOperatorGone);
    EXPECT_EQ(uses(QStringLiteral("职务"), QStringLiteral("经理")), 1);
    ASSERT_EQ(sm_partaker_update(env(), 1, bag({{QStringLiteral("creator"), li}}), o.code, o.msg, o.result),
              1)
        << o.msg.toStdString();
    EXPECT_EQ(columnOf(o.result, QStringLiteral("creator")), QStringList{QString::number(li)});
}

// Up then down restores both orders; deleting a contact meets no usage check.
TEST_P(PartakerTest, ExchangeAndDelete) {
    const int a = add(contact(QStringLiteral("甲"), QString(), zhang));
    const int b = add(contact(QStringLiteral("乙"), QString(), zhang));
    Tcio_sm_partaker facade;
    Out o;
    int o1 = 0, o2 = 0;
    ASSERT_EQ(facade.ExchgOrdNo(env(), a, b, o1, o2, o.code, o.msg, o.result), 1) << o.msg.toStdString();
    EXPECT_EQ(std::pair(o1, o2), std::pair(b, a));
    ASSERT_EQ(facade.ExchgOrdNo(env(), a, b, o1, o2, o.code, o.msg, o.result), 1) << o.msg.toStdString();
    EXPECT_EQ(
        scalar(QStringLiteral("select orderno from sm_partaker where rid=") + QString::number(a)).toInt(), a);
    EXPECT_EQ(
        scalar(QStringLiteral("select orderno from sm_partaker where rid=") + QString::number(b)).toInt(), b);

    ASSERT_EQ(facade.Delete(env(), a, o.code, o.msg, o.result), 1) << o.msg.toStdString();
    EXPECT_EQ(count(QStringLiteral("sm_partaker")), 1);
}

// An imported row matching a contact by name, birthday and owner overwrites
// it, columns it lacks becoming empty; another row is added.
TEST_P(PartakerTest, ImportOverwritesTheContactItMatches) {
    TQvParameters b;
    b.SetData(contact(QStringLiteral("王五"), QStringLiteral("1970-01-01"), zhang));
    b.SetParam(QStringLiteral("tel"), QStringLiteral("123"));
    const int rid = add(b.GetData());
    Tcio_sm_partaker facade;
    Out o;
    TQvParameters row;
    row.SetData(contact(QStringLiteral("王五"), QStringLiteral("1970-01-01"), zhang));
    row.SetParam(QStringLiteral("mobile"), QStringLiteral("139"));
    row.SetParam(QStringLiteral("relatype"), QStringLiteral("朋友"));
    ASSERT_EQ(facade.LoadExcel(env(), row.GetData(), o.code, o.msg, o.result), 1) << o.msg.toStdString();
    EXPECT_EQ(count(QStringLiteral("sm_partaker")), 1);
    EXPECT_EQ(ridOf(o.result), rid);
    EXPECT_EQ(columnOf(o.result, QStringLiteral("tel")), QStringList{QString()});
    EXPECT_EQ(columnOf(o.result, QStringLiteral("mobile")), QStringList{QStringLiteral("139")});
    EXPECT_EQ(uses(QStringLiteral("关系类型"), QStringLiteral("朋友")), 0);

    // Without a birthday it matches the empty birthday: a new contact.
    ASSERT_EQ(facade.LoadExcel(
                  env(),
                  bag({{QStringLiteral("name"), QStringLiteral("王五")}, {QStringLiteral("creator"), zhang}}),
                  o.code, o.msg, o.result),
              1)
        << o.msg.toStdString();
    EXPECT_EQ(count(QStringLiteral("sm_partaker")), 2);
    EXPECT_EQ(columnOf(o.result, QStringLiteral("birthday")), QStringList{QString()});
}
