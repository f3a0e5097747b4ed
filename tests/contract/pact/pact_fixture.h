// Shared set-up of the contract tests: a fresh database per test on SQLite or
// on the run's PostgreSQL cluster, with the reference-data, master and
// contract tables made from their descriptors and small stand-ins of the
// receivable/payable and received/paid tables (only the columns that the
// contract delete and the fee import look at, and the display columns).
#pragma once

#include "contract/master/ht_company.h"
#include "contract/master/ht_person.h"
#include "contract/master/ht_product.h"
#include "contract/master/master_tables.h"
#include "contract/pact/ht_pact.h"
#include "contract/pact/ht_pactfee.h"
#include "contract/pact/ht_pactproduct.h"
#include "contract/pact/pact_tables.h"
#include "core/QvParameters.h"
#include "core/dpo_connect.h"
#include "core/sqlexec.h"
#include "sysmgmt/refdata/entity_ddl.h"
#include "sysmgmt/refdata/refdata_tables.h"
#include "tests/support/dbfixture.h"
#include "tests/sysmgmt/refdata/refdata_fixture.h"

#include <gtest/gtest.h>

namespace ptest {

using rdtest::bag;
using rdtest::Out;
using rdtest::rows;

inline int ridOf(const QVariant& result) {
    const qv::RecordSetPtr rs = rows(result);
    rs->first();
    return rs->value(QStringLiteral("rid")).toInt();
}

// The values of a result's rows in one column, in result order.
inline QStringList columnOf(const QVariant& result, const QString& column) {
    QStringList out;
    const qv::RecordSetPtr rs = rows(result);
    if (!rs) return out;
    for (rs->first(); !rs->eof(); rs->next())
        out << rs->value(column).toString();
    return out;
}

class PactTest : public qvtest::DbTest {
protected:
    void SetUp() override {
        qvtest::DbTest::SetUp();
        if (IsSkipped()) return;
        Tdpo_connect c(connStr());
        for (const qv::TableDesc* t : refdataTables() + masterTables() + pactTables())
            for (const QString& sql : qv::createTableStatements(*t, qv::SqlDialect::of(c.GetConnection())))
                qv::execSql(c.GetConnection(), sql);
        for (const char* sql :
             {"create table ht_pactapar (rid integer not null primary key, orderno integer, "
              "vocno integer, hname varchar(30), vocnum varchar(60))",
              "create table ht_pactfeeinc (rid integer not null primary key, orderno integer, "
              "vocno integer)"})
            qv::execSql(c.GetConnection(), QString::fromLatin1(sql));
    }

    QString connStr() { return db().connStr(); }
    QVariant env() { return bag({{QStringLiteral("DBconnStr"), connStr()}}); }

    qv::RecordSetPtr query(const QString& sql, const qv::SqlParams& params = {}) {
        Tdpo_connect c(connStr());
        return qv::readSql(c.GetConnection(), sql, params);
    }
    void exec(const QString& sql, const qv::SqlParams& params = {}) {
        Tdpo_connect c(connStr());
        qv::execSql(c.GetConnection(), sql, params);
    }
    QVariant scalar(const QString& sql, const qv::SqlParams& params = {}) {
        const qv::RecordSetPtr rs = query(sql, params);
        if (rs->recordCount() != 1) return QVariant();
        rs->first();
        return rs->value(0);
    }
    int count(const QString& tableAndWhere) {
        return scalar(QStringLiteral("select count(*) from ") + tableAndWhere).toInt();
    }
    int uses(const QString& category, const QString& value) {
        const QVariant v =
            scalar(QStringLiteral("select orderno from sm_datadic_desc where datadictype=:t and name=:n"),
                   {{QStringLiteral("t"), category}, {QStringLiteral("n"), value}});
        return v.isValid() ? v.toInt() : -1;
    }

    // Rows through their insert operations; the new rid (0 when refused).
    using InsertOp = int (*)(const QVariant&, const QVariant&, int&, QString&, QVariant&);
    int add(InsertOp insert, const QVariant& values) {
        Out o;
        EXPECT_EQ(insert(env(), values, o.code, o.msg, o.result), 1) << o.msg.toStdString();
        return o.result.isValid() ? ridOf(o.result) : 0;
    }
    int addPerson(const QString& name) {
        return add(ht_person_insert, bag({{QStringLiteral("hname"), name}}));
    }
    int addCompany(const QString& name, const QString& comptype = QStringLiteral("客户")) {
        return add(ht_company_insert,
                   bag({{QStringLiteral("hname"), name}, {QStringLiteral("comptype"), comptype}}));
    }
    int addProduct(const QString& name) {
        return add(ht_product_insert,
                   bag({{QStringLiteral("hcode"), name}, {QStringLiteral("hname"), name}}));
    }
    // A contract as the contract window writes it: every reference present, "0" when empty.
    QVariant contract(const QString& vocno, int saler = 0, int buyer = 0, int seller = 0) {
        return bag({{QStringLiteral("vocno"), vocno},
                    {QStringLiteral("voctype"), QStringLiteral("销售合同")},
                    {QStringLiteral("relvocno"), QStringLiteral("0")},
                    {QStringLiteral("saler"), QString::number(saler)},
                    {QStringLiteral("salecomp"), QString::number(buyer)},
                    {QStringLiteral("purcomp"), QString::number(seller)}});
    }
    int addPact(const QString& vocno, int saler = 0, int buyer = 0, int seller = 0) {
        return add(ht_pact_insert, contract(vocno, saler, buyer, seller));
    }
};

} // namespace ptest
