// The document categories without the window: path levels, the list filters
// of a category and of the search box as the list's filter reads them, and
// the counts of a tree taken in one pass, compared with the filter's own count.
#include "core/records/recordset.h"
#include "sysmgmt/office/doccategories.h"

#include <gtest/gtest.h>

using namespace office;

TEST(DocCategories, LevelsDropEmptyOnesAndKeepBlanks) {
    EXPECT_EQ(CategoryLevels(QStringLiteral("合同\\\\销售 \\")), (QStringList{QStringLiteral("合同"), QStringLiteral("销售 ")}));
    EXPECT_EQ(CategoryLevels(QString()), QStringList());
}

TEST(DocCategories, FiltersQuoteTheirTexts) {
    EXPECT_EQ(CategoryFilter(QStringLiteral("sm_document_hkind"), QStringLiteral("A'\\B")),
              QStringLiteral("sm_document_hkind like 'A''\\B%'"));
    const QStringList columns{QStringLiteral("a"), QStringLiteral("b")};
    struct Case {
        const char* text;
        const char* tree;
        const char* filter;
    } cases[] = {
        {"", "", ""},
        {"", "h like 'A%'", "h like 'A%'"},
        {"x'y", "", "a LIKE '%x''y%' OR b LIKE '%x''y%'"},
        // Two blanks between " OR " and "(", and a leading blank.
        {"x", "h like 'A%'", " (h like 'A%' AND a LIKE '%x%') OR  (h like 'A%' AND b LIKE '%x%')"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SearchFilter(columns, QString::fromUtf8(c.text), QString::fromUtf8(c.tree)), QString::fromUtf8(c.filter))
            << c.text << " / " << c.tree;
}

// Every category's count equals the number of rows its filter leaves, a
// category "AB" counting under "A" too and letter case ignored.
TEST(DocCategories, CountsMatchTheCategoryFilter) {
    qv::FieldDefs defs;
    defs.push_back({QStringLiteral("hkind"), qv::FieldKind::Text, 200});
    auto rows = qv::RecordSet::create(defs);
    const QStringList texts{QStringLiteral("A"), QStringLiteral("A\\B"), QStringLiteral("a\\b\\c"), QStringLiteral("AB"),
                            QStringLiteral("C\\D"), QString(), QStringLiteral("合同\\销售"), QStringLiteral("合同")};
    for (const QString& t : texts) {
        rows->append();
        if (!t.isNull()) rows->setValue(QStringLiteral("hkind"), t);
        rows->post();
    }
    rows->append();
    rows->post();
    rows->deleteRecord(); // a deleted row counts nowhere
    const CategoryCounts counts(*rows->data(), 0);
    EXPECT_EQ(counts.Total(), texts.size());
    for (const char* path : {"A", "A\\B", "a\\B\\c", "AB", "C", "C\\D", "D", "合同", "合同\\销售", "Z"}) {
        const QString p = QString::fromUtf8(path);
        rows->setFilter(CategoryFilter(QStringLiteral("hkind"), p));
        EXPECT_EQ(counts.Count(p), rows->recordCount()) << path;
    }
    EXPECT_EQ(counts.Count(QStringLiteral("A")), 4);
    EXPECT_EQ(counts.Count(QString()), texts.size());
    EXPECT_EQ(CategoryCounts(texts).Count(QStringLiteral("合同")), 2);
}
