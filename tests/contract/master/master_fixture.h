// Shared set-up of the master-data tests: the reference-data and master
// tables made from their descriptors, small stand-ins of the contract tables
// whose rows keep a master row from being deleted, and one call table per
// master table so that a behaviour is tested on all three at once.
#pragma once

#include "contract/master/ht_company.h"
#include "contract/master/ht_person.h"
#include "contract/master/ht_product.h"
#include "contract/master/master_tables.h"
#include "sysmgmt/refdata/tables/refdata_tables.h"
#include "tests/contract/contract_fixture.h"

namespace mtest {

using cttest::bag;
using cttest::columnOf;
using cttest::Out;
using cttest::ridOf;
using cttest::rows;

// The operations of one master table, as the facades and windows call them.
struct Stack {
    const char* name;
    const qv::TableDesc& (*table)();
    int (*insert)(const QVariant&, const QVariant&, int&, QString&, QVariant&);
    int (*update)(const QVariant&, int, const QVariant&, int&, QString&, QVariant&);
    int (*remove)(const QVariant&, int, int&, QString&, QVariant&);
    int (*query)(const QVariant&, int, int&, QString&, QVariant&);
    int (*search)(const QVariant&, const QString&, const QVariant&, int&, QString&, QVariant&);
    int (*exchange)(const QVariant&, int, int, int&, int&, int&, QString&, QVariant&);
    int (*propertyStr)(const QVariant&, int, QString&, int&, QString&, QVariant&);
    int (*getDefault)(const QVariant&, const QVariant&, int&, QString&, QVariant&);
    int (*loadExcel)(const QVariant&, const QVariant&, int&, QString&, QVariant&);
};

inline const Stack& companyStack() {
    static const Stack s{"ht_company",          ht_company_table,      ht_company_insert,
                         ht_company_update,     ht_company_delete,     ht_company_query,
                         ht_company_search,     ht_company_exchgordno, ht_company_getpropertystr,
                         ht_company_getdefault, ht_company_loadexcel};
    return s;
}
inline const Stack& personStack() {
    static const Stack s{"ht_person",          ht_person_table,      ht_person_insert,
                         ht_person_update,     ht_person_delete,     ht_person_query,
                         ht_person_search,     ht_person_exchgordno, ht_person_getpropertystr,
                         ht_person_getdefault, ht_person_loadexcel};
    return s;
}
inline const Stack& productStack() {
    static const Stack s{"ht_product",          ht_product_table,      ht_product_insert,
                         ht_product_update,     ht_product_delete,     ht_product_query,
                         ht_product_search,     ht_product_exchgordno, ht_product_getpropertystr,
                         ht_product_getdefault, ht_product_loadexcel};
    return s;
}

// A test on both databases with the reference-data and master tables.
class MasterTest : public cttest::ContractTest {
protected:
    void SetUp() override {
        ContractTest::SetUp();
        if (IsSkipped()) return;
        // Only the columns by which contracts and their lines name master rows.
        createTables(refdataTables() + masterTables(),
                     {"create table ht_pact (rid integer not null primary key, orderno integer, "
                      "saler integer, salecomp integer, purcomp integer)",
                      "create table ht_pactproduct (rid integer not null primary key, orderno integer, "
                      "vocno integer, item integer)"});
    }

    // Adds a row through the stack's insert; its rid (0 when refused).
    int add(const Stack& s, const QVariant& values) {
        Out o;
        EXPECT_EQ(s.insert(env(), values, o.code, o.msg, o.result), 1)
            << s.name << ": " << o.msg.toStdString();
        return o.result.isValid() ? ridOf(o.result) : 0;
    }
};

} // namespace mtest
