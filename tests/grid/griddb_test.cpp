// The composed SQL of the golden definitions run on both databases: the rows
// each case must give, hostile values that must leave the statement and the
// tables alone, and the grid's exact sums over what the query returned.
#include "core/QvParameters.h"
#include "core/sqlexec.h"
#include "core/ufo_QvDbGrid.h"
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
    EXPECT_EQ(grid->FormatFooterValue(0, cols[5]), QStringLiteral("¥1,300.50"));
    EXPECT_EQ(grid->FormatFooterValue(0, cols[2]), QStringLiteral("合计"));
    grid->SetViewEmpty(false);
    EXPECT_EQ(grid->GetFieldValue(QStringLiteral("ht_pactapar_hname")), QVariant(QStringLiteral("李四")));
    EXPECT_EQ(grid->GetFieldValue(QStringLiteral("ht_pactapar_armoney")).value<qv::Currency>(),
              *qv::Currency::fromString(QStringLiteral("200.25")));

    // A refreshed row follows an update without a new query.
    grid->ClearConditions();
    grid->SetColumnParam(QStringLiteral("ht_pactapar_rid"), 2);
    db().exec(QStringLiteral("UPDATE ht_pactapar SET armoney = 0.05 WHERE rid = 2"));
    QVariant row;
    ASSERT_TRUE(RunGridQuery(env, grid->ComposeSql(), row));
    grid->UpdateRecord(row, 1);
    EXPECT_EQ(grid->FormatFooterValue(0, cols[3]), QStringLiteral("¥1,300.55"));
}

QVTEST_ON_BOTH_DATABASES(GridOnDatabase);
