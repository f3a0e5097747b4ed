/*
 * Tests lookup fields, which addLookupField adds to one record set to read a value from another
 * set by matching key fields. The Lookup fixture builds companies and contracts, whose stored
 * compid is the key, and adds the company lookup field as the third field. The tests edit either
 * set, then sort, filter, locate, copy and clone. They check that the lookup follows the current
 * rows and view of the looked-up set, that it cannot be written, and that a bad definition throws
 * without adding a field.
 */
#include "core/records/recordset.h"

#include <gtest/gtest.h>

using namespace qv;

namespace {

QString txt(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Companies (the looked-up set) and contracts naming a company by rid, with
// a lookup field "company" reading its name.
class Lookup : public ::testing::Test {
protected:
    void SetUp() override {
        // hname's size of 40 is checked later as the lookup field's own size.
        companies = RecordSet::create({{"rid", FieldKind::Integer}, {"hname", FieldKind::Text, 40}});
        addCompany(10, "华东公司");
        addCompany(20, "Beta");
        addCompany(30, "alpha");
        contracts = RecordSet::create({{"vocno", FieldKind::Text, 20}, {"compid", FieldKind::Integer}});
        addContract("C1", 20);
        addContract("C2", 10);
        // C3 has a null key and C4 a key that no company holds; both must read null.
        addContract("C3", QVariant());
        addContract("C4", 99);
        addContract("C5", 30);
        // The definition is, in order: key fields here, the looked-up set, its key fields, and the
        // result field.
        contracts->addLookupField("company", LookupDef{"compid", companies, "rid", "hname"});
        // The lookup field comes after the two stored fields, so its index is 2.
        company = contracts->fieldIndex("company");
    }
    void addCompany(int rid, const char* name) {
        companies->append();
        companies->setValue("rid", rid);
        companies->setValue("hname", txt(name));
        companies->post();
    }
    void addContract(const char* vocno, const QVariant& company) {
        contracts->append();
        contracts->setValue("vocno", QString::fromLatin1(vocno));
        // An invalid QVariant marks a missing key, which is stored as Null().
        contracts->setValue("compid", company.isValid() ? company : Null());
        contracts->post();
    }
    // Reads each row of the current view through its bookmark, in view order.
    QStringList column(const RecordSetPtr& rs, const QString& field) {
        QStringList out;
        for (int i = 0; i < rs->recordCount(); ++i)
            out << rs->cellValue(rs->bookmarkAt(i), rs->fieldIndex(field)).toString();
        return out;
    }

    RecordSetPtr companies, contracts;
    int company = -1;
};

TEST_F(Lookup, ReadsTheResultOfTheRowItsKeyFinds) {
    ASSERT_EQ(company, 2);
    EXPECT_TRUE(contracts->fieldDef(company).isLookup());
    EXPECT_EQ(contracts->fieldDef(company).kind, FieldKind::Text);
    EXPECT_EQ(contracts->fieldDef(company).size, 40);
    // A null key and a key not found read null.
    EXPECT_EQ(column(contracts, "company"), (QStringList{"Beta", txt("华东公司"), "", "", "alpha"}));
    contracts->setRecNo(3);
    EXPECT_TRUE(contracts->isNull(company));
    EXPECT_TRUE(contracts->cellIsNull(contracts->bookmark(), company));
    contracts->setRecNo(1);
    // Field names are matched with case ignored.
    EXPECT_EQ(contracts->fieldByName("COMPANY").asString(), "Beta");
    EXPECT_EQ(contracts->cellBytes(contracts->bookmark(), company), "Beta");
}

TEST_F(Lookup, FollowsTheKeyAsEditedAndTheLookedUpRows) {
    contracts->setRecNo(1);
    // The lookup reads the edited key even before post.
    contracts->setValue("compid", 30);
    // Before the post: the key as edited.
    EXPECT_EQ(contracts->value(company).toString(), "alpha");
    contracts->post();
    EXPECT_EQ(contracts->value(company).toString(), "alpha");
    // A change in the looked-up set shows at once: renamed, added, deleted.
    companies->locate("rid", 30);
    companies->setValue("hname", QStringLiteral("Alpha Ltd"));
    companies->post();
    EXPECT_EQ(contracts->value(company).toString(), "Alpha Ltd");
    // Adding rid 99 lets C4's key find a row, with no change to contracts.
    addCompany(99, "Late");
    EXPECT_EQ(column(contracts, "company").at(3), "Late");
    companies->locate("rid", 99);
    companies->deleteRecord();
    EXPECT_EQ(column(contracts, "company").at(3), "");
}

TEST_F(Lookup, TheFirstRowInTheLookedUpViewWinsAndItsFilterApplies) {
    // A second company with rid 20. The first one added still comes first in unsorted view order.
    addCompany(20, "Second Beta");
    EXPECT_EQ(column(contracts, "company").at(0), "Beta");
    // Sorted descending, "Second Beta" comes before "Beta", so it becomes the first match.
    companies->setSort("hname DESC");
    EXPECT_EQ(column(contracts, "company").at(0), "Second Beta");
    companies->setFilter("hname <> 'Second Beta'");
    EXPECT_EQ(column(contracts, "company").at(0), "Beta");
    companies->setFilter("rid <> 20");
    // With both rid 20 rows filtered out, C1's key finds nothing, and the lookup reads null.
    EXPECT_EQ(column(contracts, "company").at(0), "");
}

TEST_F(Lookup, KeysOfSeveralFieldsAndOfOtherKinds) {
    auto prices = RecordSet::create(
        {{"code", FieldKind::Text, 10}, {"day", FieldKind::Date}, {"price", FieldKind::Currency}});
    auto addPrice = [&](const char* code, QDate day, const char* price) {
        prices->append();
        prices->setValue("code", QString::fromLatin1(code));
        prices->setValue("day", day);
        prices->setValue("price", QString::fromLatin1(price));
        prices->post();
    };
    addPrice("A", QDate(2025, 1, 1), "1.50");
    addPrice("A", QDate(2025, 1, 2), "1.75");
    addPrice("b", QDate(2025, 1, 1), "9");
    auto sales = RecordSet::create({{"code", FieldKind::Text, 10}, {"day", FieldKind::Text, 10}});
    // Several key fields are joined by ";", and a space after the separator is allowed.
    sales->addLookupField("price", LookupDef{"code;day", prices, "code; day", "price"});
    const int price = sales->fieldIndex("price");
    // The lookup field takes the result field's kind, here Currency.
    EXPECT_EQ(sales->fieldDef(price).kind, FieldKind::Currency);
    for (auto [code, day] : {std::pair{"A", "2025-01-02"}, {"B", "2025-01-01"}, {"A", "2025-01-03"}}) {
        sales->append();
        sales->setValue("code", QString::fromLatin1(code));
        // A key text is converted to the looked-up field's kind.
        sales->setValue("day", QString::fromLatin1(day));
        sales->post();
    }
    // The first sale matches the second price row exactly, giving 1.75.
    EXPECT_EQ(sales->cellValue(sales->bookmarkAt(0), price).value<Currency>().toString(), "1.75");
    // Text keys match exactly, letter case included.
    EXPECT_TRUE(sales->cellIsNull(sales->bookmarkAt(1), price));
    EXPECT_TRUE(sales->cellIsNull(sales->bookmarkAt(2), price));
}

TEST_F(Lookup, SortFilterAndLocateReadTheLookedUpValues) {
    contracts->setSort("company");
    // Nulls first, then the program's text order: Chinese before Latin,
    // letter case ignored.
    EXPECT_EQ(column(contracts, "vocno"), (QStringList{"C3", "C4", "C2", "C5", "C1"}));
    contracts->setSort("company DESC, vocno");
    // Sorted descending, Beta is the largest name, so C1 comes first.
    EXPECT_EQ(column(contracts, "vocno").first(), "C1");
    contracts->setSort(QString());
    contracts->setFilter("company LIKE 'a%' OR company = 'beta'");
    // 'a%' matches alpha, and '= beta' matches Beta with case ignored.
    EXPECT_EQ(column(contracts, "vocno"), (QStringList{"C1", "C5"}));
    contracts->setFilter(QString());
    ASSERT_TRUE(contracts->locate("company", QStringLiteral("ALP"), LocateCaseInsensitive | LocatePartialKey));
    EXPECT_EQ(contracts->value("vocno").toString(), "C5");
    EXPECT_FALSE(contracts->locate("company", QStringLiteral("nobody")));
}

TEST_F(Lookup, CopiesAndClonesKeepTheLookupField) {
    auto copy = contracts->copy();
    EXPECT_TRUE(copy->fieldDef(company).isLookup());
    EXPECT_EQ(column(copy, "company"), column(contracts, "company"));
    // The lookup definition is part of the field definitions, so an empty copy of the structure
    // carries it too.
    EXPECT_EQ(contracts->copyStructure()->fieldDefs(), contracts->fieldDefs());
    auto clone = contracts->clone();
    EXPECT_EQ(column(clone, "company"), column(contracts, "company"));
    // Added to one view, the field is in every view of the same rows.
    auto other = contracts->clone();
    contracts->addLookupField("again", LookupDef{"compid", companies, "rid", "hname"});
    // "again" follows vocno, compid and company, so it gets index 3 in the other clone as well.
    EXPECT_EQ(other->fieldIndex("again"), 3);
}

TEST_F(Lookup, IsReadNeverWritten) {
    // All four write paths throw, and the looked-up value stays as it was.
    contracts->setRecNo(1);
    EXPECT_THROW(contracts->setValue(company, QStringLiteral("x")), RecordSetError);
    EXPECT_THROW(contracts->setCellValue(contracts->bookmark(), company, QStringLiteral("x")), RecordSetError);
    EXPECT_THROW(contracts->setCellNull(contracts->bookmark(), company), RecordSetError);
    EXPECT_THROW(contracts->setCellText(contracts->bookmark(), company, "x"), RecordSetError);
    EXPECT_EQ(contracts->value(company).toString(), "Beta");
}

TEST_F(Lookup, BadDefinitionsAreRefusedAndLeaveTheFields) {
    const int before = contracts->fieldCount();
    const struct {
        const char* name;
        LookupDef def;
    } bad[] = {
        {"vocno", {"compid", companies, "rid", "hname"}},   // name taken
        {"x", {"nokey", companies, "rid", "hname"}},         // key field missing
        {"x", {"company", companies, "rid", "hname"}},       // key field is a lookup field
        {"x", {"compid", companies, "norid", "hname"}},      // lookup key missing
        {"x", {"compid", companies, "rid", "noname"}},       // result missing
        {"x", {"compid;vocno", companies, "rid", "hname"}},  // key counts differ
        {"x", {"compid", nullptr, "rid", "hname"}},          // no record set
        {"x", {"", companies, "", "hname"}},                 // no key
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(std::string(b.name) + " " + b.def.keyFields.toStdString());
        EXPECT_THROW(contracts->addLookupField(QString::fromLatin1(b.name), b.def), RecordSetError);
        // An unchanged field count shows that a refused definition leaves nothing behind.
        EXPECT_EQ(contracts->fieldCount(), before);
    }
    // A result field that is itself a lookup field.
    auto second = RecordSet::create({{"id", FieldKind::Integer}});
    // A lookup field may not serve as another lookup's result field.
    EXPECT_THROW(second->addLookupField("x", LookupDef{"id", contracts, "compid", "company"}), RecordSetError);
}

TEST_F(Lookup, DeletedRowsAndAnEmptiedSetReadNothing) {
    contracts->setRecNo(2);
    contracts->deleteRecord();
    EXPECT_EQ(column(contracts, "company"), (QStringList{"Beta", "", "", "alpha"}));
    // With companies emptied, every key misses. A company added afterwards is found again.
    companies->deleteAll();
    EXPECT_EQ(column(contracts, "company"), (QStringList{"", "", "", ""}));
    addCompany(20, "Beta again");
    EXPECT_EQ(column(contracts, "company").first(), "Beta again");
}

} // namespace

namespace {

TEST_F(Lookup, LookupBookmarkNamesTheRowFound) {
    // The bookmark belongs to the looked-up set, so companies->gotoBookmark reaches the row found.
    const Bookmark b = contracts->lookupBookmark(company, {30});
    ASSERT_NE(b, NoBookmark);
    ASSERT_TRUE(companies->gotoBookmark(b));
    EXPECT_EQ(companies->value("hname").toString(), "alpha");
    EXPECT_EQ(contracts->lookupBookmark(company, {99}), NoBookmark);
    EXPECT_EQ(contracts->lookupBookmark(company, {Null()}), NoBookmark);
    // A key that is not found, a null key, or a field that is not a lookup field gives NoBookmark.
    EXPECT_EQ(contracts->lookupBookmark(contracts->fieldIndex("compid"), {30}), NoBookmark);
}

} // namespace
