// The composed SQL of the golden definitions run on both databases: the rows
// each case must give, hostile values that must leave the statement and the
// tables alone, and the grid's exact sums over what the query returned.
#include "core/files/ufo_QvDbGrid.h"
#include "core/records/QvParameters.h"
#include "core/sql/dpo_connect.h"
#include "core/sql/sqlexec.h"
#include "tests/grid/goldencases.h"
#include "tests/support/dbfixture.h"

#include <gtest/gtest.h>

namespace {

class GridOnDatabase : public qvtest::DbTest {
protected:
    void SetUp() override {
        qvtest::DbTest::SetUp();
        if (IsSkipped()) return;
        db().exec(QString::fromUtf8(
            gridtest::readFile(gridtest::goldenFolder() + QStringLiteral("/golden_tables.sql"))));
        TQvParameters bag;
        bag.SetParam(QStringLiteral("DBconnStr"), db().connStr());
        env = bag.GetData();
    }

    // The rows of the composed query, loaded into the grid.
    void load(TDBGridQvData& grid) {
        QVariant result;
        ASSERT_TRUE(RunGridQuery(env, grid.ComposeSql(), result)) << grid.ComposeSql().toStdString();
        grid.ClearData();
        grid.LoadRecordset(result);
    }

    QVariantList keys(TDBGridQvData& grid, const QString& key) {
        QVariantList out;
        const qv::RecordSet* rs = grid.DataSet();
        const int f = rs->fieldIndex(key);
        for (int i = 0; i < rs->recordCount(); ++i)
            out << rs->cellValue(rs->bookmarkAt(i), f).toLongLong();
        return out;
    }

    QVariant env;
};

} // namespace

TEST_P(GridOnDatabase, GoldenCasesGiveTheirRowsAndLeaveTheTablesAlone) {
    for (const gridtest::GoldenCase& c : gridtest::goldenCases()) {
        auto grid = gridtest::goldenGrid(c);
        load(*grid);
        QVariantList expect;
        for (const QVariant& v : c.expect)
            expect << v.toLongLong();
        EXPECT_EQ(keys(*grid, c.key), expect) << c.name.toStdString();
    }
    QVariant result;
    ASSERT_TRUE(RunGridQuery(env, QStringLiteral("SELECT count(*) AS n FROM sm_post"), result));
    const qv::RecordSetPtr rs = qv::recordSetFrom(result);
    EXPECT_EQ(rs->value(0).toInt(), 7);
}

TEST_P(GridOnDatabase, SumsOfTheLoadedRowsAreExact) {
    gridtest::GoldenCase c;
    c.definition = QStringLiteral("grd_ht_pactapar_mtn.txt");
    c.params = {{QStringLiteral("ht_pactapar_vocno"), 7}};
    auto grid = gridtest::goldenGrid(c);
    load(*grid);
    ASSERT_EQ(grid->GetRecordCount(), 3);
    const TDBGridColumnsQv& cols = *grid->Columns();
    EXPECT_EQ(grid->SumList()->Sum(QStringLiteral("ht_pactapar_armoney")),
              *qv::Currency::fromString(QStringLiteral("1500.75")));
    EXPECT_EQ(grid->FormatFooterValue(0, cols[3]), QStringLiteral("¥1,500.75"));
    EXPECT_EQ(grid->FormatFooterValue(0, cols[4]), QStringLiteral("¥66.75"));
    // A computed column (the embedded database computes no money in SQL: its
    // money columns hold counts of ten-thousandths).
    EXPECT_EQ(grid->FormatFooterValue(0, cols[5]), QStringLiteral("¥2,100.00"));
    EXPECT_EQ(grid->FormatFooterValue(0, cols[2]), QStringLiteral("合计"));
    grid->SetViewEmpty(false);
    EXPECT_EQ(grid->GetFieldValue(QStringLiteral("ht_pactapar_hname")), QVariant(QStringLiteral("李四")));
    EXPECT_EQ(grid->GetFieldValue(QStringLiteral("ht_pactapar_armoney")).value<qv::Currency>(),
              *qv::Currency::fromString(QStringLiteral("200.25")));

    // A refreshed row follows an update without a new query.
    grid->ClearConditions();
    grid->SetColumnParam(QStringLiteral("ht_pactapar_rid"), 2);
    {
        Tdpo_connect c(db().connStr());
        qv::execSql(c.GetConnection(), QStringLiteral("UPDATE ht_pactapar SET armoney = :m WHERE rid = 2"),
                    {{QStringLiteral(":m"), QVariant::fromValue(qv::Currency::fromRaw(500))}});
    }
    QVariant row;
    ASSERT_TRUE(RunGridQuery(env, grid->ComposeSql(), row));
    grid->UpdateRecord(row, 1);
    EXPECT_EQ(grid->FormatFooterValue(0, cols[3]), QStringLiteral("¥1,300.55"));
}

// A money column's condition finds the amount exactly on both databases (the
// embedded one keeps counts of ten-thousandths).
TEST_P(GridOnDatabase, AMoneyConditionFindsItsAmount) {
    gridtest::GoldenCase c;
    c.definition = QStringLiteral("grd_ht_pactapar_mtn.txt");
    auto grid = gridtest::goldenGrid(c);
    TColumnQv* money = (*grid->Columns())[grid->FindColumnIndex(QStringLiteral("ht_pactapar_armoney"))];
    money->QueryWhere = QStringLiteral("a.armoney = $Columnparam");
    for (const auto& [amount, rids] : std::vector<std::pair<QVariant, QVariantList>>{
             {QStringLiteral("200.25"), {2}},
             {QStringLiteral("1,000.50"), {1}},
             {QVariant::fromValue(qv::Currency::fromRaw(3000000)), {3}},
             {QStringLiteral("200.250049"), {2}},
             {QStringLiteral("200.2"), {}},
             {QStringLiteral("1000000000000000"), {}},
         }) {
        SCOPED_TRACE(amount.toString().toStdString());
        grid->ClearConditions();
        grid->SetColumnParam(QStringLiteral("ht_pactapar_armoney"), amount);
        load(*grid);
        EXPECT_EQ(keys(*grid, QStringLiteral("ht_pactapar_rid")), rids);
    }
}

QVTEST_ON_BOTH_DATABASES(GridOnDatabase);
