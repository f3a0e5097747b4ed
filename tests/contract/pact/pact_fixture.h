// Shared set-up of the contract tests: the reference-data, master and
// contract tables made from their descriptors, and small stand-ins of the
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
#include "sysmgmt/refdata/tables/refdata_tables.h"
#include "tests/contract/contract_fixture.h"

namespace ptest {

using cttest::bag;
using cttest::columnOf;
using cttest::Out;
using cttest::ridOf;
using cttest::rows;

class PactTest : public cttest::ContractTest {
protected:
    void SetUp() override {
        ContractTest::SetUp();
        if (IsSkipped()) return;
        createTables(refdataTables() + masterTables() + pactTables(), {});
        createArapTables();
    }

    // The receivable/payable and received/paid tables; the receivables tests make the real ones.
    virtual void createArapTables() {
        createTables({}, {"create table ht_pactapar (rid integer not null primary key, orderno integer, "
                          "vocno integer, hname varchar(30), vocnum varchar(60))",
                          "create table ht_pactfeeinc (rid integer not null primary key, orderno integer, "
                          "vocno integer)"});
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
