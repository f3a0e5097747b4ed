// Shared set-up of the reference-data tests: one fresh database per test on
// SQLite or on the run's PostgreSQL cluster, tables made from descriptors,
// bags, and two test-only tables that exercise what the reference tables do
// not (search, usage and reference checks, dictionary columns, money).
#pragma once

#include "tests/support/printto.h"

#include "core/records/QvParameters.h"
#include "core/sql/dpo_connect.h"
#include "core/sql/sqldialect.h"
#include "core/sql/sqlexec.h"
#include "sysmgmt/refdata/entity/entity.h"
#include "sysmgmt/refdata/entity/entity_ddl.h"
#include "sysmgmt/refdata/tables/refdata_tables.h"
#include "tests/support/dbfixture.h"
#include "tests/support/testenv.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <utility>

#include <ostream>

namespace rdtest {

using qvtest::Backend;

// A bag's data from name/value pairs.
inline QVariant bag(std::initializer_list<std::pair<QString, QVariant>> entries) {
    TQvParameters b;
    for (const auto& [k, v] : entries)
        b.SetParam(k, v);
    return b.GetData();
}

inline qv::RecordSetPtr rows(const QVariant& result) {
    return qv::recordSetFrom(result);
}

// The outputs of an operation call; ErrCode starts at a value no operation may change.
struct Out {
    int code = 7;
    QString msg;
    QVariant result;
};

// A counterparty-like table: alternate key hname, search form, dictionary
// columns, money, a display column, and refused deletes while a row of
// testDealTable() names it.
inline const qv::TableDesc& testPartyTable() {
    static const qv::TableDesc t = [] {
        qv::TableDesc d(QStringLiteral("ht_company"), QStringLiteral("单位设置(客户/供应商)"));
        d.text(QStringLiteral("hname"), QStringLiteral("单位名称"), 100)
            .text(QStringLiteral("hcode"), QStringLiteral("单位编码"), 40)
            .text(QStringLiteral("firstpy"), QStringLiteral("拼音"), 40)
            .text(QStringLiteral("comptype"), QStringLiteral("单位类型"), 40)
            .money(QStringLiteral("credit"), QStringLiteral("信用额度"))
            .text(QStringLiteral("remark"), QStringLiteral("备注"), 255)
            .key({QStringLiteral("hname")})
            .dictionary({{QStringLiteral("firstpy"), QStringLiteral("拼音")},
                         {QStringLiteral("comptype"), QStringLiteral("单位类型")}});
        d.blurForm = qv::BlurForm::Search;
        d.blurEquals =
            QStringList{QStringLiteral("rid"),     QStringLiteral("hname"),    QStringLiteral("hcode"),
                        QStringLiteral("firstpy"), QStringLiteral("comptype"), QStringLiteral("remark")};
        d.searchTerms = {{QStringLiteral("hname"), qv::SearchCompare::Like},
                         {QStringLiteral("hcode"), qv::SearchCompare::Like},
                         {QStringLiteral("firstpy"), qv::SearchCompare::Equal},
                         {QStringLiteral("comptype"), qv::SearchCompare::Equal},
                         {QStringLiteral("remark"), qv::SearchCompare::Like}};
        d.displayColumns = QStringList{QStringLiteral("hname"), QStringLiteral("hcode")};
        d.defaultByOrderno = true;
        d.usageChecks = {
            {QStringLiteral("ht_pactapar"), QStringLiteral("合同应收应付"), QStringLiteral("vocno")}};
        return d;
    }();
    return t;
}

// A receivable-like table: alternate key orderno alone, a reference column
// checked against testPartyTable(), and import categories of its own.
inline const qv::TableDesc& testDealTable() {
    static const qv::TableDesc t = [] {
        qv::TableDesc d(QStringLiteral("ht_pactapar"), QStringLiteral("合同应收应付"));
        d.reference(QStringLiteral("vocno"), QStringLiteral("合同编号"))
            .text(QStringLiteral("rectype"), QStringLiteral("应收应付"), 20)
            .text(QStringLiteral("hname"), QStringLiteral("名称"), 100)
            .money(QStringLiteral("armoney"), QStringLiteral("应收金额"))
            .key({QStringLiteral("orderno")});
        d.dictColumns = {{QStringLiteral("rectype"), QStringLiteral("应收应付")}};
        d.dictImportColumns = {{QStringLiteral("rectype"), QStringLiteral("导入类型")}};
        d.referenceChecks = {
            {QStringLiteral("vocno"), QStringLiteral("ht_company"), QStringLiteral("单位设置(客户/供应商)")}};
        d.displayColumns = QStringList{QStringLiteral("hname"), QStringLiteral("rectype")};
        return d;
    }();
    return t;
}

// A tree-node-like table searched in the parameter form.
inline const qv::TableDesc& testNodeTable() {
    static const qv::TableDesc t = [] {
        qv::TableDesc d(QStringLiteral("sm_subsystem"), QStringLiteral("子系统"));
        d.integer(QStringLiteral("pid"), QStringLiteral("父节点"))
            .text(QStringLiteral("name"), QStringLiteral("名称"), 60)
            .text(QStringLiteral("code"), QStringLiteral("编码"), 40)
            .key({QStringLiteral("name")});
        d.blurForm = qv::BlurForm::Parameter;
        d.paramTerms = {{QStringLiteral("rid"), qv::ParamCompare::Equal},
                        {QStringLiteral("pid"), qv::ParamCompare::Equal},
                        {QStringLiteral("name"), qv::ParamCompare::LikeAnywhere},
                        {QStringLiteral("code"), qv::ParamCompare::LikePrefix}};
        d.deleteMatchColumns = QStringList{QStringLiteral("pid"), QStringLiteral("code")};
        return d;
    }();
    return t;
}

// A test on both databases (each gets a fresh one) with every reference table
// and the test tables created from their descriptors.
class RefdataTest : public qvtest::DbTest {
protected:
    void SetUp() override {
        qvtest::DbTest::SetUp();
        if (IsSkipped()) return;
        QList<const qv::TableDesc*> tables = refdataTables();
        tables << &testPartyTable() << &testDealTable() << &testNodeTable();
        Tdpo_connect c(connStr());
        for (const qv::TableDesc* t : tables)
            for (const QString& sql : qv::createTableStatements(*t, qv::SqlDialect::of(c.GetConnection())))
                qv::execSql(c.GetConnection(), sql);
    }

    QString connStr() { return db().connStr(); }
    QVariant env() { return bag({{QStringLiteral("DBconnStr"), db().connStr()}}); }

    qv::RecordSetPtr query(const QString& sql, const qv::SqlParams& params = {}) {
        Tdpo_connect c(connStr());
        return qv::readSql(c.GetConnection(), sql, params);
    }
    void exec(const QString& sql, const qv::SqlParams& params = {}) {
        Tdpo_connect c(connStr());
        qv::execSql(c.GetConnection(), sql, params);
    }
    // The single value of a one-row, one-column select; unassigned without a row.
    QVariant scalar(const QString& sql, const qv::SqlParams& params = {}) {
        const qv::RecordSetPtr rs = query(sql, params);
        if (rs->recordCount() != 1) return QVariant();
        rs->first();
        return rs->value(0);
    }
    int count(const QString& table) {
        return scalar(QStringLiteral("select count(*) from ") + table).toInt();
    }
};

} // namespace rdtest
