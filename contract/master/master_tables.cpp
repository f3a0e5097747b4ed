/*
 * Lists the master tables and holds the two descriptor helpers that the table definitions call
 * while they are built.
 */
#include "contract/master/master_tables.h"

#include "contract/master/ht_company.h"
#include "contract/master/ht_person.h"
#include "contract/master/ht_product.h"

using namespace qv;

QList<const TableDesc*> masterTables() {
    return {&ht_company_table(), &ht_person_table(), &ht_product_table()};
}

// Numbering starts at 1, so a count of 4 gives custom1 … custom4, labelled 自定义1 …. A count of 0 or
// less adds nothing.
void addCustomColumns(TableDesc& d, int count) {
    for (int i = 1; i <= count; ++i)
        d.text(QStringLiteral("custom%1").arg(i), QStringLiteral("自定义%1").arg(i), 60);
}

void searchAllBut(TableDesc& d, const QStringList& notFiltered, const QStringList& moreEqualities) {
    d.blurForm = BlurForm::Search;
    // Both lists are cleared first, so a second call replaces the search instead of adding to it.
    d.blurEquals.clear();
    d.searchTerms.clear();
    const auto coded = [&](const QString& column) {
        if (moreEqualities.contains(column)) return true;
        for (const DictColumn& dc : d.dictColumns)
            if (dc.column == column) return true;
        return false;
    };
    for (const ColumnDesc& c : d.columns) {
        if (c.name == QLatin1String("orderno") || notFiltered.contains(c.name)) continue;
        d.blurEquals << c.name;
        // Non-text columns, such as the floating ones, filter by equality but are never searched.
        if (c.kind == ColumnKind::Text)
            d.searchTerms.append({c.name, coded(c.name) ? SearchCompare::Equal : SearchCompare::Like});
    }
}
