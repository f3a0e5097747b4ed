// Shared set-up of the receivables tests: the contract tests' tables and
// helpers with the real receivable/payable and received/paid tables, two
// contracts, and the texts the tests expect.
#pragma once

#include "contract/arap/arap_tables.h"
#include "contract/arap/ht_pactapar.h"
#include "contract/arap/ht_pactfeeinc.h"
#include "tests/contract/pact/pact_fixture.h"

#include <vector>

namespace artest {

using ptest::bag;
using ptest::columnOf;
using ptest::Out;
using ptest::ridOf;
using ptest::rows;

inline const QString kPactMissing =
    QStringLiteral("按照主键进行[合同设置(ht_pact)]的记录定位时，未定位到记录，可能记录已被别人删除!");
inline const QString kAparMissing = QStringLiteral(
    "按照主键进行[合同应收应付(ht_pactapar)]的记录定位时，未定位到记录，可能记录已被别人删除!");

// The refusal of a delete while a row of `caption(table)` holds the key in `column`.
inline QString inUse(const QString& label, const QString& column) {
    return QStringLiteral("%1的[%2]字段已经使用了您要删除的记录的值,删除%1的相关记录后再删除!")
        .arg(label, column);
}
inline const QString kApar = QStringLiteral("[合同应收应付(ht_pactapar)]");
inline const QString kFeeinc = QStringLiteral("[合同已收已付(ht_pactfeeinc)]");

inline QString notNull(const QString& table, const QString& op, const QString& label) {
    return QStringLiteral("在记录[%1]时%2的[%3]字段不能为空，必须进行赋值!").arg(op, table, label);
}
inline QString duplicateKey(const QString& table, const QString& op) {
    return QStringLiteral("在记录[%1]时，%2的唯一关键字重复，不可以进行记录的[%1]!").arg(op, table);
}

class ArapTest : public ptest::PactTest {
protected:
    void SetUp() override {
        PactTest::SetUp();
        if (IsSkipped()) return;
        pact = addPact(QStringLiteral("HT-1"));
        other = addPact(QStringLiteral("HT-2"));
    }
    void createArapTables() override { createTables(arapTables(), {}); }

    // A receivable of a contract, as the window writes it; its rid.
    int addApar(int vocno, const QString& hname, const QString& vocnum = QString()) {
        return add(ht_pactapar_insert, bag({{QStringLiteral("vocno"), vocno},
                                            {QStringLiteral("rectype"), QStringLiteral("应收帐款")},
                                            {QStringLiteral("hname"), hname},
                                            {QStringLiteral("vocnum"), vocnum}}));
    }
    // A receipt of a contract settling `relapar` (0: none); its rid.
    int addFeeinc(int vocno, int relapar) {
        return add(ht_pactfeeinc_insert, bag({{QStringLiteral("vocno"), vocno},
                                              {QStringLiteral("relapar"), relapar},
                                              {QStringLiteral("rectype"), QStringLiteral("已收")}}));
    }
    // Rows imported one per call: each refused with exactly its text (or
    // written when it has none), and the table holding `rows` rows after it.
    struct ImportCase {
        const char* what;
        QVariant row;
        QString refusal;
        int rows;
    };
    void importEach(InsertOp import, const QString& table, const std::vector<ImportCase>& cases) {
        for (const ImportCase& c : cases) {
            SCOPED_TRACE(c.what);
            Out o;
            const int r = import(env(), c.row, o.code, o.msg, o.result);
            EXPECT_EQ(o.msg, c.refusal);
            EXPECT_EQ(r, c.refusal.isEmpty() ? 1 : 0);
            EXPECT_EQ(count(table), c.rows);
        }
    }
    int orderOf(const QString& table, int rid) {
        return scalar(QStringLiteral("select orderno from %1 where rid=%2").arg(table).arg(rid)).toInt();
    }

    int pact = 0, other = 0;
};

} // namespace artest
