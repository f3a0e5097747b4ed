/*
 * Builds the list's filter strings for a category and the search box, and counts documents by
 * category prefix. CategoryCounts gathers folded texts with their row counts through add; finish
 * then sorts them and builds running totals, so Count answers any path with two searches over the
 * sorted texts. Each constructor calls finish after its last add, and Count relies on that.
 */
#include "sysmgmt/office/doccategories.h"

#include "core/records/recorddata.h"

#include <algorithm>
#include <unordered_map>

namespace office {

QStringList CategoryLevels(const QString& path) {
    return path.split(kCategorySeparator, Qt::SkipEmptyParts);
}

QString FilterQuoted(const QString& text) {
    // Example: O'Neil becomes 'O''Neil'.
    return QLatin1Char('\'') + QString(text).replace(QLatin1String("'"), QLatin1String("''")) + QLatin1Char('\'');
}

QString CategoryFilter(const QString& field, const QString& path) {
    return QStringLiteral("%1 like %2").arg(field, FilterQuoted(path + QLatin1Char('%')));
}

// Example: with columns a and b, text x and category C, the result is " (C AND a LIKE '%x%') OR
// (C AND b LIKE '%x%')". With no columns the result is empty.
QString SearchFilter(const QStringList& columns, const QString& text, const QString& categoryFilter) {
    if (text.isEmpty()) return categoryFilter;
    const QString pattern = FilterQuoted(QLatin1Char('%') + text + QLatin1Char('%'));
    QString out;
    for (const QString& column : columns) {
        const QString term = QStringLiteral("%1 LIKE %2").arg(column, pattern);
        if (categoryFilter.isEmpty()) {
            if (!out.isEmpty()) out += QStringLiteral(" OR ");
            out += term;
        } else {
            if (!out.isEmpty()) out += QStringLiteral(" OR ");
            out += QStringLiteral(" (%1 AND %2)").arg(categoryFilter, term);
        }
    }
    return out;
}

CategoryCounts::CategoryCounts(const qv::RecordData& rows, int field) {
    // Equal texts are counted first and folded once each: a list holds many
    // documents of few categories.
    std::unordered_map<std::string_view, int> seen;
    for (std::uint32_t r = 0, n = rows.rowCount(); r < n; ++r) {
        if (rows.isDeleted(r)) continue;
        // The keys view the rows' own bytes, and a null text counts under the empty view. Texts
        // that differ but fold alike stay as separate entries, which Count sums together.
        ++seen[rows.isNull(r, field) ? std::string_view() : rows.bytes(r, field)];
    }
    for (const auto& [text, n] : seen)
        add(text, n);
    finish();
}

CategoryCounts::CategoryCounts(const QStringList& texts) {
    for (const QString& t : texts)
        add(t.toStdString(), 1);
    finish();
}

void CategoryCounts::add(std::string_view text, int n) {
    std::string folded;
    qv::foldUtf8(text, folded);
    texts_.emplace_back(std::move(folded), n);
    total_ += n;
}

void CategoryCounts::finish() {
    std::sort(texts_.begin(), texts_.end());
    // before_[i] holds the rows of texts_[0..i). Example: ("a",2), ("ab",3), ("b",1) gives 0, 2,
    // 5, 6, so the last entry equals the total.
    before_.assign(texts_.size() + 1, 0);
    for (std::size_t i = 0; i < texts_.size(); ++i)
        before_[i + 1] = before_[i] + texts_[i].second;
}

int CategoryCounts::Count(const QString& path) const {
    std::string prefix;
    qv::foldUtf8(path.toStdString(), prefix);
    // The texts that begin with the prefix follow one another in sorted order.
    const auto from = std::lower_bound(texts_.begin(), texts_.end(), prefix,
                                       [](const auto& entry, const std::string& p) { return entry.first < p; });
    const auto to = std::partition_point(from, texts_.end(),
                                         [&](const auto& entry) { return entry.first.starts_with(prefix); });
    // With the example above, the path "a" gives from 0 and to 2, so 5 − 0 = 5 rows; an empty path
    // spans all texts and gives the total.
    return before_[std::size_t(to - texts_.begin())] - before_[std::size_t(from - texts_.begin())];
}

} // namespace office
