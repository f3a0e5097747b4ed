// The report-data bridge: item names, binding the grid's own rows, and what
// a TDataModels frees.
#include "report/qvxDataModel.h"
#include "report_fixture.h"

#include <gtest/gtest.h>

using qv::report::ReportError;

// A refused name must throw ReportError with the exact message and keep the last accepted name;
// the item's data set follows every accepted rename.
TEST(DataModel, ItemNamesMustBeIdentifiers) {
    TDataModels models;
    TDataModelItem* item = models.Items().Add();
    EXPECT_EQ(item->Name(), QStringLiteral("DataModelItem"));
    item->SetName(QStringLiteral("ht_araplist"));
    EXPECT_EQ(item->Name(), QStringLiteral("ht_araplist"));
    EXPECT_EQ(item->ReportDataSet()->Name(), QStringLiteral("ht_araplist"));
    const struct {
        const char* name;
        const char* message;
    } refused[] = {{"", "数据项名称不能为空"},
                   {"   ", "数据项名称不能为空"},
                   {"1abc", "\"1abc\" 不是有效的数据项名称"},
                   {"ht araplist", "\"ht araplist\" 不是有效的数据项名称"},
                   {"收付", "\"收付\" 不是有效的数据项名称"},
                   {"a-b", "\"a-b\" 不是有效的数据项名称"}};
    for (const auto& c : refused) {
        try {
            item->SetName(QString::fromUtf8(c.name));
            // Reached only when SetName returns without throwing.
            ADD_FAILURE() << c.name;
        } catch (const ReportError& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        }
        EXPECT_EQ(item->Name(), QStringLiteral("ht_araplist")) << "a refused name leaves the old one";
    }
}

// use_count shows the models share the grid's recordset rather than copying it, and let go of it
// when destroyed.
TEST(DataModel, BindsTheGridsOwnRowsWithoutCopy) {
    const auto rs = reporttest::numberedRows(3);
    // Set before binding so that a move caused by binding would show.
    rs->setRecNo(2);
    {
        TDataModels models;
        TDataModelItem* item = models.Items().Add();
        item->SetRecordset(rs);
        EXPECT_EQ(item->ReportDataSet()->Recordset().get(), rs.get());
        EXPECT_EQ(rs->recNo(), 2) << "binding does not move the grid's row";
        // Add() runs before the throw, so the refused item still counts, giving two items.
        EXPECT_THROW(models.Items().Add()->SetRecordset(nullptr), ReportError);
        EXPECT_EQ(models.Items().Count(), 2);
        EXPECT_GT(rs.use_count(), 1);
    }
    EXPECT_EQ(rs.use_count(), 1) << "the models free every item with its data set";
}

TEST(DataModel, DescendantsChooseTheirItems) {
    struct CountingItems : TDataModelItems {};
    struct Models : TDataModels {
        bool created = false;
        std::unique_ptr<TDataModelItems> CreateItems() override {
            created = true;
            return std::make_unique<CountingItems>();
        }
    } models;
    // Only the override makes this collection, and a virtual call in TDataModels' own constructor
    // would not reach it, so the test expects it to run after construction.
    EXPECT_NE(dynamic_cast<CountingItems*>(&models.Items()), nullptr);
    EXPECT_TRUE(models.created);
    // A new collection is empty, so GetItem(0) gives nullptr.
    EXPECT_EQ(models.Items().GetItem(0), nullptr);
}
