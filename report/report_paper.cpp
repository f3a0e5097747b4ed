/*
 * Holds the report papers in one fixed table and finds them by position, by name or by Qt page
 * size; the table's order is the choosers' order.
 */
#include "report/report_paper.h"

#include <array>

namespace qv::report {

namespace {
// ISO B5, as QPageSize::B5 is; Letter is 8.5 by 11 inches.
constexpr Paper kPapers[] = {{"A4", QPageSize::A4, 210, 297},
                             {"A5", QPageSize::A5, 148, 210},
                             {"B5", QPageSize::B5, 176, 250},
                             {"Letter", QPageSize::Letter, 215.9, 279.4}};
} // namespace

std::span<const Paper> papers() {
    return kPapers;
}

std::span<const char* const> paperNames() {
    // Filled once on the first call, so the returned span points at storage that outlives every
    // caller.
    static const auto names = [] {
        std::array<const char*, std::size(kPapers)> n{};
        for (std::size_t i = 0; i < n.size(); ++i) n[i] = kPapers[i].name;
        return n;
    }();
    return names;
}

const Paper* paperNamed(QStringView name) {
    // Case-sensitive: "a4" finds nothing.
    for (const Paper& p : kPapers)
        if (name == QLatin1String(p.name)) return &p;
    return nullptr;
}

const Paper& paperOf(QPageSize::PageSizeId id) {
    for (const Paper& p : kPapers)
        if (p.id == id) return p;
    return kPapers[0];
}

} // namespace qv::report
