// The document window's categories without its widgets: the levels of a
// category path, the list filters of a category and of the search box, and
// the counts of the category tree taken in one pass over the loaded rows.
//
// A category is a path of levels joined by "\" ("合同\销售"); a document
// belongs to every category whose path begins its own category text, letter
// case ignored, as the list's "like" filter compares them.
#pragma once

#include <QString>
#include <QStringList>

#include <string>
#include <utility>
#include <vector>

namespace qv {
class RecordData;
}

namespace office {

inline const QString kCategorySeparator = QStringLiteral("\\");

// The levels of a path, split at "\" with empty levels dropped; blanks kept.
QStringList CategoryLevels(const QString& path);

// A text as a quoted literal of the list's filter: single quotes, inner ones doubled.
QString FilterQuoted(const QString& text);

// The filter of a category: "<field> like '<path>%'".
QString CategoryFilter(const QString& field, const QString& path);

// The search box's filter over the given columns. Without a category filter:
// "<col> LIKE '%text%'" joined by " OR " (empty text: no filter). With one:
// " (<category> AND <term>)" per column joined by " OR " (empty text: the
// category filter alone).
QString SearchFilter(const QStringList& columns, const QString& text, const QString& categoryFilter);

// The documents of each category, counted once over the rows: the texts are
// folded and sorted once, so every category's count is a range of them.
class CategoryCounts {
public:
    // Counts the live rows of `rows` by their text in `field`; a null text
    // counts as the empty category.
    CategoryCounts(const qv::RecordData& rows, int field);
    // From texts directly (the documents' categories).
    explicit CategoryCounts(const QStringList& texts);

    // Every counted row.
    int Total() const { return total_; }
    // The rows whose category begins with the path, letter case ignored; the
    // empty path counts every row.
    int Count(const QString& path) const;

private:
    void add(std::string_view text, int n);
    void finish();

    std::vector<std::pair<std::string, int>> texts_; // folded text, rows holding it; sorted
    std::vector<int> before_;                        // rows of the texts before each one
    int total_ = 0;
};

} // namespace office
