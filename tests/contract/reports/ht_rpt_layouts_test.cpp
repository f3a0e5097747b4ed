// The shipped grid layouts of the contract reports, on both databases: each
// loads, its SQL runs with every condition set (text conditions quoting the
// value), the contract lists give the columns the windows need and the result
// grids take the rows the report functions compute.
#include "contract/reports/ht_araplist_rows.h"
#include "contract/reports/ht_ardtl_rows.h"
#include "contract/reports/ht_billandar_rows.h"
#include "contract/reports/ht_exchange_rows.h"
#include "contract/reports/ht_rows_sheet.h"
#include "rows_fixture.h"

#include "core/files/ufo_QvDbGrid.h"
#include "grid/columnqv.h"
#include "grid/dbgridqvdata.h"

#include <QFile>
#include <memory>

using namespace rptest;

class RptLayoutsTest : public RowsTest {
protected:
    // The grid of a shipped layout; fails the test when it does not load.
    std::unique_ptr<TDBGridQvData> load(const QString& file) {
        QFile f(QStringLiteral(QV_SOURCE_DIR "/program/Console/RunTimeData/grid/") + file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
        auto grid = std::make_unique<TDBGridQvData>();
        QString error;
        QObject::connect(grid.get(), &TDBGridQvData::OnXMLInitError, [&](const QString& m) { error = m; });
        grid->LoadGridDefinition(QVariant(f.readAll()));
        EXPECT_EQ(error, QString()) << file.toStdString();
        return grid;
    }
    // The grid's rows after running its composed SQL; nullptr when the query failed.
    qv::RecordSetPtr run(TDBGridQvData& grid) {
        qv::ScopedScriptedServices fake;
        QVariant result;
        const bool ok = RunGridQuery(env(), grid.ComposeSql(), result);
        EXPECT_TRUE(ok) << grid.ComposeSql().toStdString() << " " << fake->lastText().toStdString();
        return ok ? qv::recordSetFrom(result) : nullptr;
    }
    static QStringList names(const TDBGridQvData& grid) {
        QStringList n;
        for (int i = 0; i < grid.Columns()->Count(); ++i)
            n << (*grid.Columns())[i]->FieldName();
        return n;
    }
};
QVTEST_ON_BOTH_DATABASES(RptLayoutsTest);

// The contract lists: open contracts only, every condition the filter panel
// sets, the values quoted; the detail lists also give the computed columns.
TEST_P(RptLayoutsTest, ContractLists) {
    const int obrien = addPerson(QStringLiteral("O'Brien\\"));
    const int closed = addPact(QStringLiteral("HT-3"), obrien);
    exec(QStringLiteral("update ht_pact set saler=:s where rid=:r"), {{"s", obrien}, {"r", pact}});
    exec(QStringLiteral("update ht_pact set vocstate='关闭' where rid=:r"), {{"r", closed}});
    const QString openOnly = QStringLiteral("ht_pact.vocstate <> ") + qv::rpt::quoted(QStringLiteral("关闭"));

    struct Layout {
        const char* file;
        QStringList computed;
    };
    const std::vector<Layout> layouts = {
        {"grd_ht_pact_exchange_rpt.txt", {}},
        {"grd_ht_ardtl_rpt.txt", ht_ardtl_columns()},
        {"grd_ht_arapdtl_rpt.txt", ht_arapdtl_columns()},
    };
    for (const Layout& l : layouts) {
        SCOPED_TRACE(l.file);
        const std::unique_ptr<TDBGridQvData> grid = load(QString::fromLatin1(l.file));
        EXPECT_TRUE(grid->QueryAfterInit());
        for (const QString& c : l.computed + QStringList{"ht_pact_rid", "ht_pact_vocno", "ht_person_hname",
                                                         "ht_companysale_hname", "ht_pact_tmoney"})
            EXPECT_TRUE(names(*grid).contains(c)) << c.toStdString();

        grid->FixedWhere = openOnly;
        qv::RecordSetPtr rows = run(*grid);
        ASSERT_TRUE(rows);
        EXPECT_EQ(texts(rows, {"ht_pact_vocno"}), (std::vector<QStringList>{{"HT-1"}, {"HT-2"}}));
        for (const QString& c : l.computed)
            EXPECT_EQ(cell(rows, 1, c), QStringLiteral("0")) << c.toStdString();

        // The name conditions match the typed text anywhere, a quote in it as itself;
        // the key conditions the rid.
        grid->SetColumnParam(QStringLiteral("ht_person_hname"), QStringLiteral("O'Brien"));
        grid->SetColumnParam(QStringLiteral("ht_pact_saler"), obrien);
        rows = run(*grid);
        ASSERT_TRUE(rows);
        EXPECT_EQ(texts(rows, {"ht_pact_vocno"}), (std::vector<QStringList>{{"HT-1"}}));
        grid->ClearConditions();
        for (const char* column : {"ht_companysale_hname", "ht_companypur_hname", "ht_pact_voctype"})
            grid->SetColumnParam(QString::fromLatin1(column), QStringLiteral("x' OR 'a'='a"));
        grid->SetColumnParam(QStringLiteral("ht_pact_salecomp"), 0);
        grid->SetColumnParam(QStringLiteral("ht_pact_purcomp"), 0);
        rows = run(*grid);
        ASSERT_TRUE(rows);
        EXPECT_EQ(rows->recordCount(), 0);
    }
    // The settlement statement's list carries the tick column of 打印选中.
    const std::unique_ptr<TDBGridQvData> exchange = load(QStringLiteral("grd_ht_pact_exchange_rpt.txt"));
    bool ticks = false;
    for (int i = 0; i < exchange->Columns()->Count(); ++i)
        ticks = ticks || (*exchange->Columns())[i]->ColumnType == ctCheck;
    EXPECT_TRUE(ticks);
}

// The result grids take the rows the report functions compute, field by field.
TEST_P(RptLayoutsTest, ResultGrids) {
    write(
        {{'R', "设备款", "1000.5", "2007-01-01"}, {'r', "设备款", "600", "2007-01-02"}, {'F', "运费", "3"}});
    struct Layout {
        const char* file;
        qv::RecordSetPtr rows;
        const char* field; // a field of record 1 and its text in the grid
        const char* text;
    };
    const std::vector<Layout> layouts = {
        {"grd_ht_araplist_sum_rpt.txt", ht_araplist_rows(env(), pact).sums, "ht_pactapar_arvalidmoney",
         "400.5"},
        {"grd_ht_araplist_dtl_rpt.txt", ht_araplist_rows(env(), pact).details, "ht_pactapar_erdate",
         "2007-01-02"},
        {"grd_ht_exchange_rpt.txt", ht_exchange_rows(env(), pact), "ht_pact_validsetup", "-3"},
        {"grd_ht_billandar_rpt.txt", ht_billandar_rows(env(), pact)->rows, "ht_pactapar_remark", "验收:"},
    };
    for (const Layout& l : layouts) {
        SCOPED_TRACE(l.file);
        const std::unique_ptr<TDBGridQvData> grid = load(QString::fromLatin1(l.file));
        EXPECT_FALSE(grid->QueryAfterInit());
        for (const QString& f : l.rows->fieldNames())
            EXPECT_TRUE(names(*grid).contains(f)) << f.toStdString();
        // The layout's SQL runs and gives nothing: the window fills the grid.
        const qv::RecordSetPtr none = run(*grid);
        ASSERT_TRUE(none);
        EXPECT_EQ(none->recordCount(), 0);

        grid->LoadRecordset(qv::toVariant(l.rows));
        ASSERT_EQ(grid->GetRecordCount(), l.rows->recordCount());
        grid->SetViewEmpty(false);
        grid->GotoRecord(1);
        EXPECT_EQ(grid->GetFieldValue(QString::fromLatin1(l.field)).toString(), QString::fromUtf8(l.text));
    }
}
